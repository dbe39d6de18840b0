#pragma once

#include "views/TimeLine.h"

#include <QAbstractTableModel>

#include <array>
#include <vector>

namespace orvalis {

// The time line's rows as a table: column 0 is the task's title, column n (1 to 31) day n of the
// shown month. Every cell gives its letter (display), its four colours as colour values
// (0x00BBGGRR, -1 for the list's default) under the roles below, and a tip naming the task and
// the day. The headers are two lines: the group heading ("Task Title" over the titles, the
// month's name and year over the days) under GroupHeadingRole, and the column's own heading
// (the day's number, or blank) as display text.
class TimeLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        NormalForegroundRole = Qt::UserRole + 1,
        NormalBackgroundRole,
        SelectedForegroundRole,
        SelectedBackgroundRole,
        GroupHeadingRole,
    };
    static constexpr int TitleColumn = 0;

    explicit TimeLineModel(QObject* parent = nullptr);

    // Shows `rows` for the month (its headings and the days of its columns).
    void show(const TimeLineMonth& month, std::vector<TimeLineRow> rows);
    void clear();
    // Hands the rows shown over, the model then showing none (see readTimeLine).
    std::vector<TimeLineRow> takeRows();

    const std::vector<TimeLineRow>& rows() const { return rows_; }
    QString monthHeading() const { return monthHeading_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<TimeLineRow> rows_;
    QString monthHeading_;
    std::array<QString, TimeLineDays> dayHeadings_;
    qint32 firstDay_ = 0;
};

} // namespace orvalis
