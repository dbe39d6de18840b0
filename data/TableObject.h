#pragma once

#include "data/Context.h"
#include "data/Register.h"
#include "store/Table.h"

namespace orvalis {

// The table object of one table: the store table in the Context's register, with the
// record-layer messages for its failures. It holds no state: what an open table keeps lives in
// the Context (buffer, position) and in the register (the store table), so the one object serves
// every register. What is the same in every register (the definition, the name in messages) it
// answers without a Context. Every window procedure reaches its tables through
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
    constexpr explicit TableObject(TableId id) : id_(id) {}
    TableObject(const TableObject&) = delete;
    TableObject& operator=(const TableObject&) = delete;

    TableId id() const { return id_; }
    const store::TableDef& def() const { return tableDef(id_); }
    const QString& messageName() const { return def().messageName; }
    // The store table in the Context's register.
    store::Table& storeTable(const Context& ctx) const { return ctx.reg().table(id_); }

    // Opens the table in the context (counted). False when the open failed; the failure has
    // been reported.
    bool open(Context& ctx) const;
    void close(Context& ctx) const;
    bool isOpen(const Context& ctx) const { return storeTable(ctx).isOpen(ctx.state(id_)); }
    // Whether the Context's register is open for reading only.
    bool isReadOnly(const Context& ctx) const { return storeTable(ctx).isReadOnly(); }

    // Blank texts and zero numbers in the context's buffer.
    void clear(Context& ctx) const { storeTable(ctx).clear(ctx.state(id_)); }

    void setOrder(Context& ctx, Key key) const;
    // Every record once in the order they were stored, those that every key leaves out included.
    void setStoredOrder(Context& ctx) const { storeTable(ctx).setStoredOrder(ctx.state(id_)); }
    void setPosition(Context& ctx, Key key, int components = -1) const;
    store::Status setPositionAt(Context& ctx, Key key, QStringView position) const;
    // EndOfFile past the end of the order. A walk that needs only some fields names them: the
    // others (but the order's key components) are then empty, and the record cannot be changed
    // or deleted until it is read whole.
    store::Status next(Context& ctx, store::FieldSet fields = store::AllFields) const;
    store::Status previous(Context& ctx, store::FieldSet fields = store::AllFields) const;
    // NotFound when no record has the buffer's key value.
    store::Status fetch(Context& ctx, Key key) const;
    store::Status fetchAt(Context& ctx, QStringView position) const;
    QString position(const Context& ctx) const { return storeTable(ctx).position(ctx.state(id_)); }
    // The fields of the record read last that the store could not read as their type (they read
    // as empty in the buffer).
    const std::vector<store::Unreadable>& unreadable(const Context& ctx) const {
        return storeTable(ctx).unreadable(ctx.state(id_));
    }

    // Writes that report their failure ("Duplicate Key Error", "Record Insert Error", "Record
    // was not updated", "Record was not deleted") before returning it.
    store::Status insert(Context& ctx) const;
    store::Status update(Context& ctx) const;
    store::Status remove(Context& ctx) const;
    // The same writes without a message, for callers that report themselves.
    store::Status tryInsert(Context& ctx) const { return storeTable(ctx).insert(ctx.state(id_)); }
    store::Status tryUpdate(Context& ctx) const { return storeTable(ctx).update(ctx.state(id_)); }
    store::Status tryRemove(Context& ctx) const { return storeTable(ctx).remove(ctx.state(id_)); }

    // Shows the message for a failed write of the given kind (what insert/update/remove do).
    enum class Write { Insert, Update, Remove };
    void reportWriteFailure(Write write, const store::Status& failure) const;

    store::Snapshot save(const Context& ctx) const { return storeTable(ctx).save(ctx.state(id_)); }
    void restore(Context& ctx, const store::Snapshot& snapshot) const {
        storeTable(ctx).restore(ctx.state(id_), snapshot);
    }
    store::HeldRecord hold(const Context& ctx) const {
        return storeTable(ctx).hold(ctx.state(id_));
    }
    void takeBack(Context& ctx, store::HeldRecord&& held) const {
        storeTable(ctx).takeBack(ctx.state(id_), std::move(held));
    }

private:
    int keyIndex(Key key) const;
    template <class Read> store::Status reading(store::Table& table, Read&& read) const;

    const TableId id_;
};

// The program's register (Register::program()): the database start-up opens. Code that has a
// Context reaches its register as ctx.reg(); these serve start-up, the tools and the tests that
// work in the program's register.
store::Database& theRegister();
// Points the program's register at another place (Register::setLocation).
void setRegisterLocation(const QString& location);

// The table objects, one per table, stateless (see TableObject), constant-initialised.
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
