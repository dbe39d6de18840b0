#pragma once

#include <QListView>

namespace orvalis {

class ResourceTree;

// Shows the resource tree's rows as a tree: each row indented by its depth, with tree lines, an
// expand box on a collapsed node (and a contract box on an expanded one with rows under it), its
// icon and its colours (the row's own colours when selected). A click on a box, Ctrl+Right and
// Ctrl+Left, a double-click or Enter, and Insert and Delete are passed on as requests; the tree
// acts on them. It accepts drops of employees from the Resources list, and nothing else. When the
// rows begin past the first project, scrolling or moving up to the top reads the projects above.
class ResourceTreeView : public QListView {
    Q_OBJECT
public:
    explicit ResourceTreeView(QWidget* parent = nullptr);

    void setTree(ResourceTree* tree);
    ResourceTree* tree() const { return tree_; }

    // Where a row's expand box lies in the viewport (empty for a row without one).
    QRect boxRect(int row) const;
    // Scrolled to the top while projects before the rows are still to be read: a page of them
    // comes in above, and the rows seen stay where they were.
    void fillAbove();
    // The row a drag now hovers (-1: none).
    int dropRow() const { return dropRow_; }

signals:
    void expandRequested(int row);
    void contractRequested(int row);
    void changeRequested();
    void insertRequested();
    void deleteRequested();
    void employeeDropped(int row, qint32 employee);
    void contextMenuRequested(const QPoint& globalPos);
    // Home while the rows begin past the first project: the tree is to be read from its start.
    void homeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool carriesEmployee(const QDropEvent* event) const;
    void setDropRow(int row);

    ResourceTree* tree_ = nullptr;
    int dropRow_ = -1;
};

} // namespace orvalis
