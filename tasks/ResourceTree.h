#pragma once

#include "data/Context.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvalis {

class TableObject;

// One displayed row of the resource tree.
struct TreeRow {
    QString display;
    qint32 normalForeground = -1; // colour values; -1: the control's own
    qint32 normalBackground = -1;
    qint32 selectedForeground = -1;
    qint32 selectedBackground = -1;
    qint16 icon = 0;
    // The depth (0 the root, 1 a project, 2 a task, 3 an assignment), negative while the row is
    // shown collapsed with an expand box.
    qint32 level = 0;
    bool loaded = false; // the row's children follow it in the list
    QString position;    // the store's position of the row's record (empty for the root)
    qint32 id = 0;       // the project's, the task's or the assigned employee's number

    int depth() const { return level < 0 ? -level : level; }
};

// The planning register as a tree, in one list of rows in depth-first order: the root
// "Projects", each project, its tasks by level and start date, each task's assignments in
// employee order. A node's children are read only when the node is expanded; a collapsed node
// costs one read to learn whether it gets an expand box. The projects themselves are read a page
// at a time, as the view asks for more (fetchMore), so opening and rebuilding on a register of any
// size read about what is on screen. The rows need not begin at the first project: to show a
// record far down the register the rows are read again around its project, sought by key, and the
// projects before them are read a page at a time as the view scrolls up (fetchBefore).
//
// The set of expanded nodes, by depth and position, is kept apart from the rows: every rebuild
// expands them again. Reads go through the table objects in the window's Context, whose buffers
// they leave on the record read last (as the forms the tree calls expect).
class ResourceTree : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LevelRole = Qt::UserRole + 1,
        LoadedRole,
        PositionRole,
        SelectedForegroundRole,
        SelectedBackgroundRole,
    };
    enum Icon : qint16 { FileIcon = 1, FolderIcon = 2, GearIcon = 3 };

    explicit ResourceTree(Context& ctx, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int count() const { return int(rows_.size()); }
    const TreeRow& row(int r) const { return rows_.at(std::size_t(r)); }
    // Projects read per page.
    void setPageSize(int projects) { pageSize_ = projects; }

    // Empties the rows, keeps the expanded nodes, and reads a page again from the first project
    // shown (so the rows stay where the user has been).
    void refresh();
    // The same, from the first project of the register.
    void refreshFromStart();
    // Whether projects before the first one shown are still to be read, and reads a page of them
    // in between the root and that project; answers the rows put in.
    bool canFetchBefore() const { return !allBefore_ && !failed_; }
    int fetchBefore();
    // Forgets every expanded node and reads the first page: the root and the projects, collapsed.
    void contractAll();
    // Expand all, a page of projects per step so that the window stays responsive: every project
    // and task read is expanded and entered in the expanded nodes. step() answers false once the
    // last project is read; progress() is 0 to 1 by project number.
    void beginExpandAll();
    bool expandAllStep(int projects);
    double expandAllProgress() const;
    void endExpandAll();
    bool expandingAll() const { return expandAll_; }

    // Expands / contracts the row; expand answers the number of rows it inserted. The root takes
    // no part: its projects are always listed.
    int expand(int r);
    void contract(int r);
    bool isExpanded(int depth, const QString& position) const {
        return expanded_.count({depth, position}) != 0;
    }
    int expandedCount() const { return int(expanded_.size()); }

    // The row of this depth whose record has this position; -1 when there is none. When the
    // record's project lies outside the projects shown, the rows are read again around it (its
    // project sought by key, whatever the size of the register) before they are searched.
    int find(int depth, const QString& position);
    // The task row a row belongs to (itself for a task, the task above an assignment); -1 for the
    // root and projects.
    int taskRowOf(int r) const;

    // The tree moves of the toolbar and of the form loop; each answers the row to select.
    int nextRow(int r);
    int previousRow(int r);
    int nextAtDepth(int r) { return nextAtDepth(r, row(r).depth()); }
    int previousAtDepth(int r) { return previousAtDepth(r, row(r).depth()); }
    int parentRow(int r);
    int nextAtParentDepth(int r);

    // Reads the row's record again into its table's buffer (for an assignment also its task and
    // employee); false when it is gone.
    bool readRecord(int r);

    static QIcon icon(int which);

signals:
    // A read failed otherwise than at the end of a table; the load it was part of stopped.
    void readFailed();

private:
    int nextAtDepth(int r, int depth);
    int previousAtDepth(int r, int depth);
    // Appends the next page of projects, with the subtrees of those expanded.
    int readProjects(int projects);
    // Reads up to `projects` projects from number `from` on, none past `until`, with the subtrees
    // of those expanded, into `out`; answers how many were read, leaves `last` on the number of
    // the last one and sets `ended` when the end of the table was met.
    int readPage(qint32 from, qint32 until, int projects, std::vector<TreeRow>& out, qint32& last,
                 bool& ended);
    // Empties the rows but for the root; the next page read begins at project number `from`.
    void startRows(qint32 from, bool allBefore);
    // Reads the rows again from a little before the project numbered `project` (or the first one
    // after it).
    void buildAround(qint32 project);
    // The number of the project a record of this depth at this position belongs to.
    std::optional<qint32> projectOf(int depth, const QString& position);
    // The tasks of the page's projects and the assignments of their tasks, each table walked once
    // in its key order (see walkChildren) instead of a seek per parent.
    void loadPageTasks(std::vector<TreeRow>& projects, std::vector<TreeRow>& out);
    // Walks a child table once along `parents` (parent numbers, ascending): `start` places the
    // walk at a parent's first child, `parentOf` answers the parent number of the record read,
    // `visit(i)` takes a child of parents[i] and answers whether it wants more of them. Records
    // of parents not wanted are stepped over, or sought past when there are many.
    template <class Start, class ParentOf, class Visit>
    void walkChildren(TableObject& table, const std::vector<qint32>& parents, Start start,
                      ParentOf parentOf, Visit visit);
    void loadTasks(qint32 project, std::vector<TreeRow>& out);
    void loadAssignments(qint32 task, std::vector<TreeRow>& out);
    bool childless(int depth, qint32 id);
    TreeRow projectRow() const;
    TreeRow taskRow() const;
    TreeRow assignmentRow(); // reads the employee
    bool expandedOnBuild(int depth, const QString& position);
    bool readOk(const store::Status& status);
    void build();
    bool ensureMore();

    Context& ctx_;
    std::vector<TreeRow> rows_;
    struct NodeHash {
        std::size_t operator()(const std::pair<int, QString>& node) const {
            return qHash(node.second, std::size_t(node.first));
        }
    };
    std::unordered_set<std::pair<int, QString>, NodeHash> expanded_;
    int pageSize_ = 64;
    qint32 lastProject_ = -1; // the number of the last project read; -1 none yet
    qint32 firstProject_ = 0; // the rows begin with the first project numbered this or more
    bool allProjects_ = false;
    bool allBefore_ = true; // no project lies before the first one shown
    bool expandAll_ = false;
    bool failed_ = false;
    qint32 firstForProgress_ = 0, lastForProgress_ = 0;
    // Expand all meets the same employees on many tasks: their names, read once per pass.
    std::unordered_map<qint32, QString> names_;
};

} // namespace orvalis
