#pragma once

#include <QTableView>

namespace orvalis {

class TimeLineModel;

// The grid that shows a time line: two-line rows, a title column and 31 narrow day columns under
// a two-line heading (the group heading above the columns' own), every day cell painted in its
// own colours on its first line, the second line left in the list's background so that the bars
// of neighbouring tasks stand apart. Sizes are dialog units of the grid's font. Rows are all one
// height, so the grid scrolls a thousand tasks as smoothly as ten.
class TimeLineGrid : public QTableView {
    Q_OBJECT
public:
    explicit TimeLineGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applySizes();
};

} // namespace orvalis
