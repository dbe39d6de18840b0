#pragma once

#include "data/Context.h"
#include "data/KeyWalker.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace orvalis {

// The type of the drag that carries an employee from the Resources list onto the resource tree;
// its data is the employee's number as text.
inline constexpr char kEmployeeDragType[] = "application/x-orvalis-fromemployee";

// The employees not yet assigned to one task, in name order (EMP:LASTNAMEKEY): the Resources
// list beside the resource tree. It reads a page of employees at a time as the view asks for more,
// passing over those already on the task, so choosing a task costs about a page of reads whatever
// the number of employees. It reads through a Context of its own and writes nothing. Its entries
// can be dragged (kEmployeeDragType).
class ResourceList : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        QString name; // first name, a blank and last name, cut to 25 characters
        qint32 employee = 0;
        QString position;
    };

    explicit ResourceList(QObject* parent = nullptr);
    ~ResourceList() override;

    // Opens the tables it reads; false when they cannot be opened (the store has said why).
    bool open();
    void close();

    // Lists the employees not on `task`; 0 empties the list.
    void setTask(qint32 task);
    qint32 task() const { return task_; }
    // Takes the employee out of the list (just assigned).
    void remove(qint32 employee);
    void setPageSize(int entries) { pageSize_ = entries; }

    int count() const { return int(entries_.size()); }
    const Entry& entry(int r) const { return entries_.at(std::size_t(r)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    bool onTask(const Context& employee);
    void append(std::vector<WalkedRecord> records);

    std::unique_ptr<Context> ctx_;    // walks the employees
    std::unique_ptr<Context> lookup_; // looks the assignments up
    std::unique_ptr<KeyWalker> walker_;
    bool open_ = false;
    qint32 task_ = 0;
    bool atEnd_ = true;
    int pageSize_ = 50;
    std::vector<Entry> entries_;
};

} // namespace orvalis
