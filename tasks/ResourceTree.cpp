/*
 * Shows projects, their tasks and each task's assignments as one flat list of rows in tree order,
 * behind a "Projects" root row; a row's depth (1 project, 2 task, 3 assignment) and the sign of
 * its level tell the view where it sits and whether it has an expand box. Projects are read a page
 * at a time by project number, forward as the view asks for more and backward through fetchBefore,
 * and each page's tasks and assignments come from one merged walk per child table rather than one
 * seek per parent. Expanded nodes are recorded in expanded_ by depth and record position, and each
 * build asks whether a node is expanded before reading its children. All reads share the ctx_
 * buffers: a read leaves its record in ctx_.PRO, TAS, ASS or EMP, where the row builders copy it
 * from.
 */
#include "tasks/ResourceTree.h"

#include "components/DrawnIcon.h"
#include "data/KeyWalker.h"
#include "data/TableObject.h"
#include "runtime/window/WindowEngine.h"
#include "store/Database.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace orvalis {

namespace {

constexpr qint32 kNavy = 0x800000;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr int kTextRoom = 255; // the work field the texts are made in
constexpr int kShown = 200;    // and what the row keeps of it
// Projects shown before the one a record is sought in, so that it is seen among its neighbours.
constexpr int kShownBefore = 16;
// Records of parents not wanted that a walk through a child table reads on through before it
// seeks past them.
constexpr int kMostPassed = 16;

// Keeps at most kShown (200) characters of a row's text; shorter text is returned unchanged.
QString cut(QString text) {
    static_assert(kShown <= kTextRoom);
    if (text.size() > kShown)
        text.truncate(kShown);
    return text;
}

// Paints the folder as a back outline with a tab and a lighter front flap drawn over it; its
// coordinates stay within 0 to 32.
void drawFolder(QPainter& p) {
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1e), 1.5));
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xfb, 0xdf, 0x7e));
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(7, 15);
    front.lineTo(31, 15);
    front.lineTo(28, 26);
    front.closeSubpath();
    p.drawPath(front);
}

// Paints a sheet with a folded corner and three lines of text at y 14, 19 and 24.
void drawFile(QPainter& p) {
    p.setPen(QPen(QColor(0x44, 0x55, 0x66), 1.5));
    p.setBrush(Qt::white);
    QPainterPath sheet;
    sheet.moveTo(7, 3);
    sheet.lineTo(20, 3);
    sheet.lineTo(26, 9);
    sheet.lineTo(26, 29);
    sheet.lineTo(7, 29);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
    p.setPen(QPen(QColor(0x5b, 0x8d, 0xd6), 1.5));
    for (int y = 14; y <= 24; y += 5)
        p.drawLine(QPointF(10, y), QPointF(23, y));
}

void drawGear(QPainter& p) {
    p.setPen(QPen(QColor(0x33, 0x44, 0x55), 1.2));
    p.setBrush(QColor(0x9a, 0xa8, 0xb6));
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen corners alternate between the tooth radius 14 and the gap radius 10.5: corner i sits
    // at angle pi*i/8, so i 0 is a tooth at 0 and i 1 a gap at pi/8, and each corner is widened
    // into two points pi/20.8 either side of it.
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = M_PI * i / teeth;
        const double outer = (i % 2 == 0) ? 14.0 : 10.5;
        const double a0 = angle - M_PI / (teeth * 2.6);
        const double a1 = angle + M_PI / (teeth * 2.6);
        const QPointF p0(16 + outer * std::cos(a0), 16 + outer * std::sin(a0));
        const QPointF p1(16 + outer * std::cos(a1), 16 + outer * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    // With the odd-even fill rule the hub circle is left unpainted, so the gear shows a hole.
    gear.addEllipse(QPointF(16, 16), 4.5, 4.5);
    gear.setFillRule(Qt::OddEvenFill);
    p.drawPath(gear);
}

} // namespace

ResourceTree::ResourceTree(Context& ctx, QObject* parent) : QAbstractListModel(parent), ctx_(ctx) {}

// Each icon is drawn once, on its first request, and kept in a function-local static; an unknown
// number gives an empty icon.
QIcon ResourceTree::icon(int which) {
    switch (which) {
    case FileIcon: {
        static const QIcon file = drawnIcon(drawFile);
        return file;
    }
    case FolderIcon: {
        static const QIcon folder = drawnIcon(drawFolder);
        return folder;
    }
    case GearIcon: {
        static const QIcon gear = drawnIcon(drawGear);
        return gear;
    }
    default:
        return {};
    }
}

int ResourceTree::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ResourceTree::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const TreeRow& r = row(index.row());
    // A negative colour value means none, so the view keeps its own colour for that role.
    const auto colour = [](qint32 value) -> QVariant {
        if (value < 0)
            return {};
        return colorFromValue(value);
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.display;
    case Qt::DecorationRole:
        return icon(r.icon);
    case Qt::ForegroundRole:
        return colour(r.normalForeground);
    case Qt::BackgroundRole:
        return colour(r.normalBackground);
    case SelectedForegroundRole:
        return colour(r.selectedForeground);
    case SelectedBackgroundRole:
        return colour(r.selectedBackground);
    case LevelRole:
        return r.level;
    case LoadedRole:
        return r.loaded;
    case PositionRole:
        return r.position;
    default:
        return {};
    }
}

Qt::ItemFlags ResourceTree::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

bool ResourceTree::canFetchMore(const QModelIndex& parent) const {
    // More projects are read only at the top level, until a read reaches the end, and never after
    // a read failed until startRows clears failed_.
    return !parent.isValid() && !allProjects_ && !failed_;
}

void ResourceTree::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        readProjects(pageSize_);
}

// True only when the next page added at least one project, so callers can tell whether there is a
// row past the last.
bool ResourceTree::ensureMore() {
    return canFetchMore({}) && readProjects(pageSize_) > 0;
}

bool ResourceTree::readOk(const store::Status& status) {
    if (status.ok())
        return true;
    // Reaching the end of a table is the normal end of a walk, not a failure; any other failure is
    // announced once per build, and failed_ then stops further fetching.
    if (!status.is(store::ErrorKind::EndOfFile) && !failed_) {
        failed_ = true;
        emit readFailed();
    }
    return false;
}

// ---- rows ----

TreeRow ResourceTree::projectRow() const {
    // Built from the project in ctx_.PRO, so the project must be read first; level -1 shows it
    // collapsed with an expand box until a later step decides otherwise.
    const auto& PRO = ctx_.PRO;
    TreeRow r;
    r.display = cut(QStringLiteral("Project: ") + PRO.TITLE);
    r.icon = FolderIcon;
    r.normalForeground = kNavy;
    r.selectedForeground = kNavy;
    r.selectedBackground = kWhite;
    r.level = -1;
    r.position = table::Project.position(ctx_);
    r.id = PRO.PROJECTID;
    return r;
}

TreeRow ResourceTree::taskRow() const {
    TreeRow r;
    // Built from ctx_.TAS; level -2 shows it collapsed.
    r.display = cut(QStringLiteral("Task: ") + ctx_.TAS.TITLE);
    r.icon = FileIcon;
    r.level = -2;
    r.position = table::Tasks.position(ctx_);
    r.id = ctx_.TAS.TASKID;
    return r;
}

TreeRow ResourceTree::assignmentRow() {
    auto& EMP = ctx_.EMP;
    TreeRow r;
    r.position = table::Assigned.position(ctx_);
    r.id = ctx_.ASS.EMPLOYEEID;
    r.icon = GearIcon;
    r.level = 3;
    // During expand-all the text is kept by employee number, so an employee's many assignments
    // cost one Employee read.
    if (expandAll_) {
        if (auto known = names_.find(r.id); known != names_.end()) {
            r.display = known->second;
            return r;
        }
    }
    EMP.EMPLOYEEID = ctx_.ASS.EMPLOYEEID;
    // An employee that cannot be read leaves a cleared buffer, so the row shows no name rather
    // than the previous employee's.
    if (!table::Employee.fetch(ctx_, EMP_EmployeeIdKey))
        table::Employee.clear(ctx_);
    r.display =
        cut(QStringLiteral("Assigned to: ") + EMP.FIRSTNAME.trimmed() + u' ' + EMP.LASTNAME);
    if (expandAll_)
        names_.emplace(r.id, r.display);
    return r;
}

bool ResourceTree::expandedOnBuild(int depth, const QString& position) {
    // During expand-all every node met while building is recorded in expanded_ and treated as
    // expanded.
    if (expandAll_) {
        expanded_.insert({depth, position});
        return true;
    }
    return isExpanded(depth, position);
}

// One read tells whether a node has a child: the first task of the project, the first
// assignment of the task.
bool ResourceTree::childless(int depth, qint32 id) {
    // The table is placed at the parent's number with the lowest remaining key parts, so the next
    // record is its first child if it has any; a read failure also counts as no child.
    if (depth == 1) {
        ctx_.TAS.PROJECTID = id;
        ctx_.TAS.LEVEL = 0;
        ctx_.TAS.STARTDATE = 0;
        table::Tasks.setPosition(ctx_, TAS_ByProjectIdLevel, 1);
        return !readOk(table::Tasks.next(ctx_)) || ctx_.TAS.PROJECTID != id;
    }
    ctx_.ASS.TASKID = id;
    ctx_.ASS.EMPLOYEEID = 0;
    table::Assigned.setPosition(ctx_, ASS_ByTaskId, 1);
    return !readOk(table::Assigned.next(ctx_)) || ctx_.ASS.TASKID != id;
}

void ResourceTree::loadTasks(qint32 project, std::vector<TreeRow>& out) {
    auto& TAS = ctx_.TAS;
    TAS.PROJECTID = project;
    TAS.LEVEL = 0;
    TAS.STARTDATE = 0;
    table::Tasks.setPosition(ctx_, TAS_ByProjectIdLevel, 1);
    while (readOk(table::Tasks.next(ctx_)) && TAS.PROJECTID == project) {
        TreeRow r = taskRow();
        // An expanded task is marked loaded with a positive level and its assignments follow it at
        // once; a collapsed one keeps level -2 unless the probe finds no assignment.
        if (expandedOnBuild(2, r.position)) {
            r.level = 2;
            r.loaded = true;
            out.push_back(r);
            loadAssignments(r.id, out);
        } else {
            // The probe reads Assigned, not Tasks: the walk through the tasks goes on from here.
            if (childless(2, r.id))
                r.level = 2;
            out.push_back(r);
        }
    }
}

void ResourceTree::loadAssignments(qint32 task, std::vector<TreeRow>& out) {
    auto& ASS = ctx_.ASS;
    ASS.TASKID = task;
    ASS.EMPLOYEEID = 0;
    table::Assigned.setPosition(ctx_, ASS_ByTaskId, 1);
    while (readOk(table::Assigned.next(ctx_)) && ASS.TASKID == task)
        out.push_back(assignmentRow());
}

// Walks a child table once in key order for parents sorted ascending, calling visit with the index
// of the parent each record belongs to; a visit returning false drops that parent's remaining
// children. Records of parents not wanted are read past, and once more than kMostPassed have gone
// by since the last accepted record the walk seeks to the current parent's first child: for
// parents {5, 9}, after 5's children the walk reads those of 6, 7 and 8, and on the 17th seeks to
// 9's. It ends when the table or the parent list runs out.
template <class Start, class ParentOf, class Visit>
void ResourceTree::walkChildren(TableObject& table, const std::vector<qint32>& parents, Start start,
                                ParentOf parentOf, Visit visit) {
    std::size_t at = 0;  // the parent whose children the walk is on or before
    bool placed = false; // the walk runs from a parent's first child
    int passed = 0;      // records stepped over since the walk was placed or last took one
    while (at < parents.size()) {
        if (!placed) {
            start(parents[at]);
            placed = true;
            passed = 0;
        }
        if (!readOk(table.next(ctx_)))
            return; // past the last record: no parent left has a child
        const qint32 parent = parentOf();
        // Parents numbered below the record's parent have no children ahead, so the walk moves
        // past them.
        while (at < parents.size() && parents[at] < parent)
            ++at;
        if (at == parents.size())
            return;
        if (parents[at] == parent && visit(at)) {
            passed = 0;
            continue;
        }
        if (parents[at] == parent)
            ++at; // a parent that wants no more children: its others are stepped over
        // Reading on through many records nobody wants costs more than one seek past them.
        if (++passed > kMostPassed)
            placed = false;
    }
}

// Reads the tasks of a page of projects and the assignments of those tasks with one walk each,
// then lays the rows out in tree order into out.
void ResourceTree::loadPageTasks(std::vector<TreeRow>& projects, std::vector<TreeRow>& out) {
    auto& TAS = ctx_.TAS;
    auto& ASS = ctx_.ASS;
    // The projects come in number order: the walk through the tasks follows them.
    std::vector<qint32> projectIds;
    projectIds.reserve(projects.size());
    for (TreeRow& p : projects) {
        projectIds.push_back(p.id);
        if (!p.loaded)
            p.level = 1; // no expand box unless a task turns up
    }
    std::vector<TreeRow> tasks;
    std::vector<std::size_t> taskEnd(projects.size(), 0); // each project's tasks end there
    walkChildren(
        table::Tasks, projectIds,
        [&](qint32 project) {
            TAS.PROJECTID = project;
            TAS.LEVEL = 0;
            TAS.STARTDATE = 0;
            table::Tasks.setPosition(ctx_, TAS_ByProjectIdLevel, 1);
        },
        [&] { return TAS.PROJECTID; },
        [&](std::size_t i) {
            TreeRow& p = projects[i];
            if (!p.loaded) {
                // A collapsed project only needs to know it has a task: level -1 gives it an
                // expand box, and false skips its other tasks.
                p.level = -1;
                return false;
            }
            TreeRow r = taskRow();
            if (expandedOnBuild(2, r.position)) {
                r.level = 2;
                r.loaded = true;
            }
            tasks.push_back(std::move(r));
            taskEnd[i] = tasks.size();
            return true;
        });
    // Projects without tasks kept 0; carrying the previous end forward gives them an empty range:
    // ends {2, 0, 5} become {2, 2, 5}, so project 0 takes tasks 0 and 1, project 1 none and
    // project 2 tasks 2 to 4.
    for (std::size_t i = 1; i < taskEnd.size(); ++i)
        taskEnd[i] = std::max(taskEnd[i], taskEnd[i - 1]);

    // The assignments walk follows the task numbers, which need not be the order shown.
    std::vector<std::pair<qint32, std::size_t>> byNumber;
    byNumber.reserve(tasks.size());
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        byNumber.emplace_back(tasks[t].id, t);
        // A collapsed task starts without an expand box; the assignments walk gives it level -2
        // when one turns up.
        if (!tasks[t].loaded)
            tasks[t].level = 2;
    }
    // Sorting by task number, then slot, puts equal numbers together in the ascending order
    // walkChildren needs.
    std::sort(byNumber.begin(), byNumber.end());
    // A number held by two tasks lists its assignments under both, as reading each task would.
    std::vector<qint32> taskIds;
    std::vector<std::size_t> firstOf; // each number's first entry in byNumber
    taskIds.reserve(byNumber.size());
    firstOf.reserve(byNumber.size() + 1);
    // firstOf marks where each distinct number's run starts in byNumber, with a final end entry:
    // task numbers {7, 3, 7} in slots 0 to 2 sort to {(3,1), (7,0), (7,2)}, giving taskIds {3, 7}
    // and firstOf {0, 1, 3}.
    for (std::size_t b = 0; b < byNumber.size(); ++b) {
        if (taskIds.empty() || taskIds.back() != byNumber[b].first) {
            taskIds.push_back(byNumber[b].first);
            firstOf.push_back(b);
        }
    }
    firstOf.push_back(byNumber.size());
    std::vector<std::vector<TreeRow>> assignments(tasks.size());
    walkChildren(
        table::Assigned, taskIds,
        [&](qint32 task) {
            ASS.TASKID = task;
            ASS.EMPLOYEEID = 0;
            table::Assigned.setPosition(ctx_, ASS_ByTaskId, 1);
        },
        [&] { return ASS.TASKID; },
        [&](std::size_t i) {
            // The assignment row is built at most once per record, for the first expanded task
            // that takes it, and copied to the others; false when no slot took it, so that
            // number's other assignments are passed over.
            bool more = false;
            std::optional<TreeRow> row;
            for (std::size_t b = firstOf[i]; b < firstOf[i + 1]; ++b) {
                const std::size_t slot = byNumber[b].second;
                if (!tasks[slot].loaded) {
                    tasks[slot].level = -2;
                    continue;
                }
                if (!row)
                    row = assignmentRow();
                assignments[slot].push_back(*row);
                more = true;
            }
            return more;
        });

    // Each project is followed by its tasks and each task by its assignments; t carries on across
    // projects because taskEnd never decreases.
    std::size_t t = 0;
    for (std::size_t p = 0; p < projects.size(); ++p) {
        out.push_back(std::move(projects[p]));
        for (; t < taskEnd[p]; ++t) {
            out.push_back(std::move(tasks[t]));
            std::move(assignments[t].begin(), assignments[t].end(), std::back_inserter(out));
        }
    }
}

// Reads up to `projects` projects in number order from `from`, stopping before any numbered above
// `until`, and leaves the last number read in `last`. `ended` is set when a read fails or the
// table ends, not when `until` stops the page. Returns the projects read, while out takes their
// rows with tasks and assignments.
int ResourceTree::readPage(qint32 from, qint32 until, int projects, std::vector<TreeRow>& out,
                           qint32& last, bool& ended) {
    auto& PRO = ctx_.PRO;
    std::vector<TreeRow> page;
    PRO.PROJECTID = from;
    table::Project.setPosition(ctx_, PRO_ByProjectId);
    int read = 0;
    while (read < projects) {
        if (!readOk(table::Project.next(ctx_))) {
            ended = true;
            break;
        }
        if (PRO.PROJECTID > until)
            break;
        ++read;
        last = PRO.PROJECTID;
        TreeRow r = projectRow();
        if (expandedOnBuild(1, r.position)) {
            r.level = 1;
            r.loaded = true;
        }
        page.push_back(std::move(r));
    }
    loadPageTasks(page, out);
    return read;
}

int ResourceTree::readProjects(int projects) {
    // One snapshot for the page: the register is not locked again for every read.
    const store::ReadRun run(ctx_.reg().database());
    std::vector<TreeRow> out;
    bool ended = false;
    // Reading resumes after the last project already shown; lastProject_ goes to readPage and
    // moves to the last one read.
    const int read = readPage(lastProject_ + 1, std::numeric_limits<qint32>::max(), projects, out,
                              lastProject_, ended);
    // A failed read also sets ended, so fetching stops after a failure too.
    if (ended)
        allProjects_ = true;
    if (!out.empty()) {
        beginInsertRows({}, count(), count() + int(out.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(out.begin()),
                     std::make_move_iterator(out.end()));
        endInsertRows();
    }
    return read;
}

namespace {

qint32 projectNumber(const WalkedRecord& r) {
    return qint32(store::toInteger(r.values.at(std::size_t(ProjectField::PROJECTID))));
}

} // namespace

// Reads the page of projects just before the first shown and inserts their rows right after the
// root row, returning how many rows went in; callers add that to their row indexes.
int ResourceTree::fetchBefore() {
    if (!canFetchBefore())
        return 0;
    std::vector<TreeRow> out;
    qint32 from = firstProject_;
    {
        const store::ReadRun run(ctx_.reg().database());
        // The page before the first project shown, sought by key from that project.
        KeyWalker walker(ctx_, PRO_ByProjectId);
        const std::optional<WalkedRecord> first = walker.locate(qint64(firstProject_));
        const std::vector<WalkedRecord> before =
            first ? walker.before(first->position, pageSize_) : walker.last(pageSize_);
        // A page shorter than pageSize_ reaches the start, and allBefore_ records that nothing
        // remains before it.
        if (int(before.size()) < pageSize_)
            allBefore_ = true;
        if (before.empty())
            return 0;
        from = projectNumber(before.front());
        qint32 last = 0;
        bool ended = false;
        // The range ends at the project before firstProject_, so no project already shown is read
        // twice.
        readPage(from, firstProject_ - 1, pageSize_, out, last, ended);
    }
    // firstProject_ moves back even when no rows came, since the projects in the range were read.
    firstProject_ = from;
    if (out.empty())
        return 0;
    beginInsertRows({}, 1, int(out.size()));
    rows_.insert(rows_.begin() + 1, std::make_move_iterator(out.begin()),
                 std::make_move_iterator(out.end()));
    endInsertRows();
    return int(out.size());
}

// Empties the model down to the root row and sets the range so that the next readProjects starts
// at `from`, lastProject_ being one below it; clearing failed_ lets a build after a read failure
// read again.
void ResourceTree::startRows(qint32 from, bool allBefore) {
    beginResetModel();
    rows_.clear();
    TreeRow root;
    root.display = QStringLiteral("Projects");
    root.icon = FolderIcon;
    rows_.push_back(root);
    firstProject_ = from;
    lastProject_ = from - 1;
    allBefore_ = allBefore;
    allProjects_ = false;
    failed_ = false;
    endResetModel();
}

// Rebuilds the rows so that `project` comes after up to kShownBefore projects before it. With 10
// before it, the first of them starts the rows and allBefore is true; with 16 or more, the 16th
// before it starts them and earlier ones are left to fetchBefore. A project that cannot be located
// rebuilds from the start.
void ResourceTree::buildAround(qint32 project) {
    qint32 from = 0;
    bool allBefore = true;
    {
        const store::ReadRun run(ctx_.reg().database());
        KeyWalker walker(ctx_, PRO_ByProjectId);
        const std::optional<WalkedRecord> at = walker.locate(qint64(project));
        if (at) {
            const std::vector<WalkedRecord> before = walker.before(at->position, kShownBefore);
            from = projectNumber(before.empty() ? *at : before.front());
            allBefore = int(before.size()) < kShownBefore;
        }
    }
    startRows(from, allBefore);
    readProjects(pageSize_);
}

void ResourceTree::build() {
    startRows(0, true);
    readProjects(pageSize_);
}

// Reads the rows again from the same first project, so the view keeps its place; only the first
// page is read back.
void ResourceTree::refresh() {
    startRows(firstProject_, allBefore_);
    readProjects(pageSize_);
}

void ResourceTree::refreshFromStart() {
    build();
}

// Clears the record of expanded nodes before building from the first project.
void ResourceTree::contractAll() {
    expanded_.clear();
    build();
}

// Expand-all builds from the first project with every node treated as expanded; the caller then
// reads pages with expandAllStep and ends with endExpandAll.
void ResourceTree::beginExpandAll() {
    expanded_.clear();
    names_.clear();
    expandAll_ = true;
    // Progress is measured by project number between the first and the last project.
    table::Project.setOrder(ctx_, PRO_ByProjectId);
    // Bounds for the progress figure: the numbers of the projects read by next and by previous
    // after the order is set; 0 when a read fails.
    firstForProgress_ = table::Project.next(ctx_) ? ctx_.PRO.PROJECTID : 0;
    table::Project.setOrder(ctx_, PRO_ByProjectId);
    lastForProgress_ = table::Project.previous(ctx_) ? ctx_.PRO.PROJECTID : 0;
    startRows(0, true);
}

// Returns true while more projects remain, so a caller can loop until it is false.
bool ResourceTree::expandAllStep(int projects) {
    if (!canFetchMore({}))
        return false;
    readProjects(projects);
    return canFetchMore({});
}

// Progress is the share of the number range covered by the last project read: first 100, last 300
// and lastProject_ 150 give 0.25. With no range it stays 0 until every project is read, then
// becomes 1.
double ResourceTree::expandAllProgress() const {
    if (allProjects_ || lastForProgress_ <= firstForProgress_)
        return allProjects_ ? 1.0 : 0.0;
    return std::clamp(double(lastProject_ - firstForProgress_) /
                          double(lastForProgress_ - firstForProgress_),
                      0.0, 1.0);
}

// The name cache holds only during expand-all and is emptied here.
void ResourceTree::endExpandAll() {
    expandAll_ = false;
    names_.clear();
}

// ---- expanding and contracting ----

bool ResourceTree::readRecord(int r) {
    // Loads the row's record into ctx_ from its stored position; an assignment also loads its task
    // into TAS without checking that read. The root row and records that cannot be read give
    // false.
    const TreeRow& at = row(r);
    switch (at.depth()) {
    case 1:
        return table::Project.fetchAt(ctx_, at.position).ok();
    case 2:
        return table::Tasks.fetchAt(ctx_, at.position).ok();
    case 3: {
        if (!table::Assigned.fetchAt(ctx_, at.position).ok())
            return false;
        ctx_.TAS.TASKID = ctx_.ASS.TASKID;
        table::Tasks.fetch(ctx_, TAS_BYTASKID).ok();
        return true;
    }
    default:
        return false;
    }
}

// Opens a collapsed row and inserts its children below it, returning how many rows went in. The
// row is marked expanded before the read, so a record that can no longer be read leaves it open
// with no children; an assignment has none to load. The row's text is renewed from the record just
// read.
int ResourceTree::expand(int r) {
    TreeRow& at = rows_.at(std::size_t(r));
    const int depth = at.depth();
    if (at.loaded || depth == 0)
        return 0;
    at.level = depth;
    at.loaded = true;
    expanded_.insert({depth, at.position});
    const store::ReadRun run(ctx_.reg().database());
    std::vector<TreeRow> children;
    if (readRecord(r)) {
        TreeRow fresh = depth == 1 ? projectRow() : depth == 2 ? taskRow() : assignmentRow();
        rows_[std::size_t(r)].display = fresh.display;
        if (depth == 1)
            loadTasks(fresh.id, children);
        else if (depth == 2)
            loadAssignments(fresh.id, children);
    }
    emit dataChanged(index(r), index(r));
    if (!children.empty()) {
        beginInsertRows({}, r + 1, r + int(children.size()));
        rows_.insert(rows_.begin() + r + 1, std::make_move_iterator(children.begin()),
                     std::make_move_iterator(children.end()));
        endInsertRows();
    }
    return int(children.size());
}

// Closes an open row; since the rows are in tree order, the rows after it with greater depth are
// its descendants and are removed up to the next row of its depth or less.
void ResourceTree::contract(int r) {
    TreeRow& at = rows_.at(std::size_t(r));
    const int depth = at.depth();
    if (!at.loaded || depth == 0)
        return;
    at.level = -depth;
    at.loaded = false;
    expanded_.erase({depth, at.position});
    if (readRecord(r)) {
        TreeRow fresh = depth == 1 ? projectRow() : depth == 2 ? taskRow() : assignmentRow();
        rows_[std::size_t(r)].display = fresh.display;
    }
    emit dataChanged(index(r), index(r));
    int end = r + 1;
    while (end < count() && row(end).depth() > depth)
        ++end;
    if (end > r + 1) {
        beginRemoveRows({}, r + 1, end - 1);
        rows_.erase(rows_.begin() + r + 1, rows_.begin() + end);
        endRemoveRows();
    }
}

// ---- finding rows ----

std::optional<qint32> ResourceTree::projectOf(int depth, const QString& position) {
    // Finds the project a record belongs to by reading it at its position, an assignment by way of
    // its task; no value when the record or its task cannot be read.
    if (depth == 1 && table::Project.fetchAt(ctx_, position))
        return ctx_.PRO.PROJECTID;
    if (depth == 2 && table::Tasks.fetchAt(ctx_, position))
        return ctx_.TAS.PROJECTID;
    if (depth == 3 && table::Assigned.fetchAt(ctx_, position)) {
        ctx_.TAS.TASKID = ctx_.ASS.TASKID;
        if (table::Tasks.fetch(ctx_, TAS_BYTASKID))
            return ctx_.TAS.PROJECTID;
    }
    return std::nullopt;
}

// Returns the row showing the record at `position`, or -1. When no row shows it but its project
// lies inside the range already read, the record sits under a collapsed node and -1 stands;
// otherwise the rows are rebuilt around its project and searched again.
int ResourceTree::find(int depth, const QString& position) {
    const auto scan = [&] {
        for (int r = 0; r < count(); ++r)
            if (row(r).depth() == depth && row(r).position == position)
                return r;
        return -1;
    };
    const int found = scan();
    // The root, unknown depths and empty positions are only searched among the rows.
    if (found >= 0 || depth < 1 || depth > 3 || position.isEmpty())
        return found;
    std::optional<qint32> project;
    {
        const store::ReadRun run(ctx_.reg().database());
        project = projectOf(depth, position);
    }
    if (!project)
        return -1; // gone
    const bool shown =
        (allBefore_ || *project >= firstProject_) && (allProjects_ || *project <= lastProject_);
    if (shown)
        return -1; // its project is among the rows, the record is not (a node collapsed)
    // Far from the rows read: they are read again around its project, found by key.
    buildAround(*project);
    return scan();
}

// An assignment row leads back to the task row above it; a task row gives itself, any other row
// -1.
int ResourceTree::taskRowOf(int r) const {
    while (r >= 0 && row(r).depth() == 3)
        --r;
    return r >= 0 && row(r).depth() == 2 ? r : -1;
}

// ---- moves ----

int ResourceTree::nextRow(int r) {
    // Steps to the next row in tree order: the current row is expanded first so its first child
    // comes next, and another page is read at the end; stays on r when no row follows.
    expand(r);
    if (r + 1 >= count())
        ensureMore();
    return r + 1 < count() ? r + 1 : r;
}

// Steps to the previous row in tree order: the row above, opened again and again down to its last
// descendant.
int ResourceTree::previousRow(int r) {
    if (r == 1)
        r += fetchBefore(); // the project before the first shown, not the root
    if (r <= 0)
        return r;
    int at = r - 1;
    // Each expand inserts its children right below `at`, so at + inserted is the last of them, and
    // the walk goes on from there until a row has nothing more to open.
    for (int inserted = expand(at); inserted > 0; inserted = expand(at))
        at += inserted;
    return at;
}

// Finds the next row at `depth`, passing deeper rows and expanding shallower ones so their
// children are searched too; reads more pages as needed and stays on r when none is left.
int ResourceTree::nextAtDepth(int r, int depth) {
    for (int at = r + 1;; ++at) {
        if (at >= count() && !ensureMore())
            return r;
        const int d = row(at).depth();
        if (d == depth)
            return at;
        if (d < depth)
            expand(at); // the walk goes on with its first child
    }
}

// Finds the previous row at `depth`, passing deeper rows and expanding shallower ones, then
// resuming from the last row inserted. Rows inserted above r move it down, so a returned r still
// points at the row the search began at.
int ResourceTree::previousAtDepth(int r, int depth) {
    int at = r - 1;
    while (at >= 0) {
        if (at == 0 && depth > 0 && canFetchBefore()) {
            // Past the first project shown: the projects before it are read in first.
            const int inserted = fetchBefore();
            // fetchBefore inserts right after the root, so `at` lands on the last row inserted.
            r += inserted;
            at += inserted;
            if (inserted > 0)
                continue;
        }
        const int d = row(at).depth();
        if (d == depth)
            return at;
        if (d > depth) {
            --at;
            continue;
        }
        const int inserted = expand(at);
        if (inserted > 0) {
            r += inserted; // the row the walk began at has moved down
            at += inserted;
        } else {
            --at;
        }
    }
    return r;
}

// The nearest row one level up before r is its parent, since rows are in tree order; projects and
// the root give r.
int ResourceTree::parentRow(int r) {
    const int depth = row(r).depth();
    return depth > 1 ? previousAtDepth(r, depth - 1) : r;
}

// Moves to the next row at the level above r, such as the task after an assignment's task;
// projects and the root give r.
int ResourceTree::nextAtParentDepth(int r) {
    const int depth = row(r).depth();
    return depth > 1 ? nextAtDepth(r, depth - 1) : r;
}

} // namespace orvalis
