#pragma once

#include "data/Context.h"
#include "store/Table.h"

namespace orvalis {

// The table object of one table: the store table under the register, reached per Context, with
// the record-layer messages for its failures. Every window procedure reaches its tables through
// these objects (and inserts, changes and deletes through the relation objects, which call the
// try... writes here and report themselves).
//
// Open failures are reported here: a register that cannot be created ("File Creation Error") or
// opened ("File Access Error") is fatal; one that cannot be written is opened read-only after
// "Access Denied", and its writes are refused from then on. A read that meets a damaged key
// reports "Invalid Key", rebuilds the table's keys and reads again; when the rebuild fails,
// "Key was not built" (fatal).
class TableObject {
public:
    TableObject(TableId id, store::Database& db);
    TableObject(const TableObject&) = delete;
    TableObject& operator=(const TableObject&) = delete;

    TableId id() const { return id_; }
    const store::TableDef& def() const { return table_.def(); }
    const QString& messageName() const { return table_.def().messageName; }
    store::Table& storeTable() { return table_; }

    // Opens the table in the context (counted). False when the open failed; the failure has
    // been reported.
    bool open(Context& ctx);
    void close(Context& ctx);
    bool isOpen(const Context& ctx) const { return table_.isOpen(ctx.state(id_)); }
    bool isReadOnly() const { return table_.isReadOnly(); }

    // Blank texts and zero numbers in the context's buffer.
    void clear(Context& ctx) const { table_.clear(ctx.state(id_)); }

    void setOrder(Context& ctx, Key key) const;
    // Every record once in the order they were stored, those that every key leaves out included.
    void setStoredOrder(Context& ctx) const { table_.setStoredOrder(ctx.state(id_)); }
    void setPosition(Context& ctx, Key key, int components = -1) const;
    store::Status setPositionAt(Context& ctx, Key key, QStringView position);
    // EndOfFile past the end of the order. A walk that needs only some fields names them: the
    // others (but the order's key components) are then empty, and the record cannot be changed
    // or deleted until it is read whole.
    store::Status next(Context& ctx, store::FieldSet fields = store::AllFields);
    store::Status previous(Context& ctx, store::FieldSet fields = store::AllFields);
    // NotFound when no record has the buffer's key value.
    store::Status fetch(Context& ctx, Key key);
    store::Status fetchAt(Context& ctx, QStringView position);
    QString position(const Context& ctx) const { return table_.position(ctx.state(id_)); }
    // The fields of the record read last that the store could not read as their type (they read
    // as empty in the buffer).
    const std::vector<store::Unreadable>& unreadable(const Context& ctx) const {
        return table_.unreadable(ctx.state(id_));
    }

    // Writes that report their failure ("Duplicate Key Error", "Record Insert Error", "Record
    // was not updated", "Record was not deleted") before returning it.
    store::Status insert(Context& ctx);
    store::Status update(Context& ctx);
    store::Status remove(Context& ctx);
    // The same writes without a message, for callers that report themselves.
    store::Status tryInsert(Context& ctx) { return table_.insert(ctx.state(id_)); }
    store::Status tryUpdate(Context& ctx) { return table_.update(ctx.state(id_)); }
    store::Status tryRemove(Context& ctx) { return table_.remove(ctx.state(id_)); }

    // Shows the message for a failed write of the given kind (what insert/update/remove do).
    enum class Write { Insert, Update, Remove };
    void reportWriteFailure(Write write, const store::Status& failure) const;

    store::Snapshot save(const Context& ctx) const { return table_.save(ctx.state(id_)); }
    void restore(Context& ctx, const store::Snapshot& snapshot) const {
        table_.restore(ctx.state(id_), snapshot);
    }
    store::HeldRecord hold(const Context& ctx) const { return table_.hold(ctx.state(id_)); }
    void takeBack(Context& ctx, store::HeldRecord&& held) const {
        table_.takeBack(ctx.state(id_), std::move(held));
    }

private:
    int keyIndex(Key key) const;
    template <class Read> store::Status reading(Read&& read);

    TableId id_;
    store::Table table_;
};

// The register every table lives in (one per process).
store::Database& theRegister();
// Points the register at another place (a file for SQLite); closes it if it was open, and every
// table opens it again when next opened.
void setRegisterLocation(const QString& location);
// The register's place for this user: $ORVALIS_DATA if set, else orvalis.db in the user's data
// directory ($XDG_DATA_HOME/orvalis, else ~/.local/share/orvalis), which is created if missing.
QString defaultRegisterLocation();

// The table objects, created at start-up in this order and living for the whole run.
namespace table {
extern TableObject Project;
extern TableObject Tasks;
extern TableObject Assigned;
extern TableObject Status;
extern TableObject State;
extern TableObject Employee;
extern TableObject Phone;
extern TableObject ALT; // the alias of Tasks: the same file, its own buffer and position
} // namespace table

// The table object of a table.
TableObject& tableObject(TableId table);

} // namespace orvalis
