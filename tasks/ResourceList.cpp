/*
 * Lists, page by page in last-name key order, the employees with no assignment to the chosen task.
 * A KeyWalker over Employee on ctx_ does the reading, and its filter looks each employee up in
 * Assigned through the second context lookup_, so the lookup never moves the walk's buffer or
 * position. setTask resets the list and reads the first page; fetchMore reads on from the position
 * of the last entry, and a page shorter than pageSize_ marks the end. open must succeed before
 * setTask lists anything.
 */
#include "tasks/ResourceList.h"

#include "data/TableObject.h"
#include "store/Database.h"

#include <QMimeData>

#include <algorithm>

namespace orvalis {

namespace {

// Characters kept of the combined name: a first and last name that together run to 30 characters
// show as their first 25.
constexpr int kNameRoom = 25;

} // namespace

ResourceList::ResourceList(QObject* parent)
    : QAbstractListModel(parent), ctx_(std::make_unique<Context>()),
      lookup_(std::make_unique<Context>()) {}

ResourceList::~ResourceList() {
    close();
}

bool ResourceList::open() {
    if (open_)
        return true;
    if (!table::Employee.open(*ctx_))
        return false;
    // Employee was opened first, so a failure here closes it again and leaves the list shut with
    // open_ still false.
    if (!table::Assigned.open(*lookup_)) {
        table::Employee.close(*ctx_);
        return false;
    }
    // The walker is made only once both tables are open; close resets it before closing them.
    walker_ = std::make_unique<KeyWalker>(*ctx_, EMP_LASTNAMEKEY);
    walker_->setFilter([this](const Context& c) { return !onTask(c); });
    open_ = true;
    return true;
}

void ResourceList::close() {
    if (!open_)
        return;
    walker_.reset();
    table::Assigned.close(*lookup_);
    table::Employee.close(*ctx_);
    open_ = false;
}

// An employee is on the task when Assigned holds a record for the task and employee numbers set
// here; the read uses lookup_, so the employee walk in ctx_ is not disturbed.
bool ResourceList::onTask(const Context& employee) {
    lookup_->ASS.TASKID = task_;
    lookup_->ASS.EMPLOYEEID = employee.EMP.EMPLOYEEID;
    return table::Assigned.fetch(*lookup_, ASS_ByTaskId).ok();
}

void ResourceList::setTask(qint32 task) {
    beginResetModel();
    entries_.clear();
    task_ = task;
    // With no task, or with the tables closed, nothing is read and canFetchMore stays false.
    atEnd_ = task == 0 || !open_;
    endResetModel();
    if (!atEnd_) {
        const store::ReadRun run(ctx_->reg().database());
        append(walker_->first(pageSize_));
    }
}

void ResourceList::append(std::vector<WalkedRecord> records) {
    // A short page means the walker ran out: with a page size of 50, a page of 12 ends the list,
    // and so does an empty one.
    if (int(records.size()) < pageSize_)
        atEnd_ = true;
    if (records.empty())
        return;
    const auto value = [](const WalkedRecord& r, EmployeeField f) {
        return r.values.at(std::size_t(f));
    };
    beginInsertRows({}, count(), count() + int(records.size()) - 1);
    for (const WalkedRecord& r : records) {
        Entry e;
        e.name = (store::toText(value(r, EmployeeField::FIRSTNAME)).trimmed() + u' ' +
                  store::toText(value(r, EmployeeField::LASTNAME)))
                     .left(kNameRoom);
        e.employee = qint32(store::toInteger(value(r, EmployeeField::EMPLOYEEID)));
        e.position = r.position;
        entries_.push_back(std::move(e));
    }
    endInsertRows();
}

void ResourceList::remove(qint32 employee) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [employee](const Entry& e) { return e.employee == employee; });
    if (it == entries_.end())
        return;
    const int r = int(it - entries_.begin());
    beginRemoveRows({}, r, r);
    entries_.erase(it);
    endRemoveRows();
}

int ResourceList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ResourceList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return entry(index.row()).name;
    return {};
}

QVariant ResourceList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Employee Name");
    return {};
}

Qt::ItemFlags ResourceList::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ResourceList::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void ResourceList::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const store::ReadRun run(ctx_->reg().database());
    // With no entries the walk starts from the first key; otherwise it goes on after the last
    // entry's stored position, so order and filter carry across pages.
    if (entries_.empty())
        append(walker_->first(pageSize_));
    else
        append(walker_->after(entries_.back().position, pageSize_));
}

QStringList ResourceList::mimeTypes() const {
    return {QString::fromLatin1(kEmployeeDragType)};
}

QMimeData* ResourceList::mimeData(const QModelIndexList& indexes) const {
    // Only the first selected row is carried, its employee number as decimal text.
    if (indexes.isEmpty() || indexes.first().row() >= count())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kEmployeeDragType),
                  QByteArray::number(entry(indexes.first().row()).employee));
    return data;
}

} // namespace orvalis
