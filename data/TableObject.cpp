/*
 * Implements the table objects: each call finds the store table in the Context's register and the
 * table's own state in the Context by the object's TableId, forwards to the store, and adds the
 * record-layer messages. Opening is retried while the server is unreachable, for as long as the
 * user answers Retry. Every read goes through one wrapper that, on a damaged key, reports it,
 * rebuilds the keys unless the register is read-only, and reads once more. Writes come in a
 * reporting and a silent form; the reporting ones name the key behind a duplicate.
 */
#include "data/TableObject.h"

#include "data/ErrorReporter.h"
#include "runtime/MessageService.h"

namespace orvalis {

using store::ErrorKind;
using store::OpenState;

bool TableObject::open(Context& ctx) const {
    store::Table& table = storeTable(ctx);
    store::Result<OpenState> opened = table.open(ctx.state(id_));
    MessageFill fill{.file = messageName()};
    // A server that is down or restarting may be back in a moment: the user says when to try.
    while (opened.is(ErrorKind::Unreachable)) {
        fill.errorText = opened.error().text;
        // Any answer but Retry leaves the loop with the Unreachable result still in `opened`, so
        // it falls through to the failure report below and is shown as a file access error.
        if (ErrorReporter::instance().report(RecordMessage::ServerUnreachable, fill) != ButtonRetry)
            break;
        opened = table.open(ctx.state(id_));
    }
    if (opened) {
        // A register that cannot be written is one notice, for the first table opened.
        if (table.database().takeReadOnlyNotice())
            ErrorReporter::instance().report(RecordMessage::AccessDenied, fill);
        // A recreated table still counts as opened and open returns true; the warning only tells
        // the user that the new table is empty.
        if (opened.value() == OpenState::Recreated)
            showMessage(QStringLiteral("The register %1 had no %2 table. An empty one has been "
                                       "made; any records it held are not in this register.")
                            .arg(table.database().shownLocation(), messageName()),
                        QStringLiteral("Table Created"), MessageIcon::Warning);
        return true;
    }
    fill.errorText = opened.error().text;
    // Only CannotCreate gets the creation message; every other kind, including Unreachable after a
    // refused retry, gets the access message.
    if (opened.error().kind == ErrorKind::CannotCreate)
        ErrorReporter::instance().report(RecordMessage::FileCreationError, fill);
    else
        ErrorReporter::instance().report(RecordMessage::FileAccessError, fill);
    return false;
}

void TableObject::close(Context& ctx) const {
    storeTable(ctx).close(ctx.state(id_));
}

// A Key carries the table it belongs to; one from another table stops the program rather than
// being used as an index into this table's keys.
int TableObject::keyIndex(Key key) const {
    if (key.table != id_)
        qFatal("A key of another table was used with %s", qPrintable(def().label));
    return key.index;
}

void TableObject::setOrder(Context& ctx, Key key) const {
    storeTable(ctx).setOrder(ctx.state(id_), keyIndex(key));
}

void TableObject::setPosition(Context& ctx, Key key, int components) const {
    storeTable(ctx).setPosition(ctx.state(id_), keyIndex(key), components);
}

// The read runs at most twice. Only KeyDamaged leads to a repair, and a second KeyDamaged is
// returned without another rebuild. When the rebuild fails, its own status is returned, not the
// read's.
template <class Read> store::Status TableObject::reading(store::Table& table, Read&& read) const {
    store::Status status = read();
    if (!status.is(ErrorKind::KeyDamaged))
        return status;
    MessageFill fill{.file = messageName()};
    ErrorReporter::instance().report(RecordMessage::InvalidKey, fill);
    // A register open for reading is never rewritten; repairing it is asked for explicitly.
    if (table.isReadOnly())
        return status;
    const store::Status rebuilt = table.rebuildKeys();
    if (!rebuilt) {
        fill.errorText = rebuilt.text();
        ErrorReporter::instance().report(RecordMessage::KeyNotBuilt, fill);
        return rebuilt;
    }
    return read();
}

store::Status TableObject::setPositionAt(Context& ctx, Key key, QStringView position) const {
    // The index is taken before the read, so a key of another table aborts before the store is
    // touched or any repair is tried.
    const int index = keyIndex(key);
    store::Table& t = storeTable(ctx);
    return reading(t, [&] { return t.setPositionAt(ctx.state(id_), index, position); });
}

store::Status TableObject::next(Context& ctx, store::FieldSet fields) const {
    store::Table& t = storeTable(ctx);
    return reading(t, [&] { return t.next(ctx.state(id_), fields); });
}

store::Status TableObject::previous(Context& ctx, store::FieldSet fields) const {
    store::Table& t = storeTable(ctx);
    return reading(t, [&] { return t.previous(ctx.state(id_), fields); });
}

store::Status TableObject::fetch(Context& ctx, Key key) const {
    const int index = keyIndex(key);
    store::Table& t = storeTable(ctx);
    return reading(t, [&] { return t.fetch(ctx.state(id_), index); });
}

store::Status TableObject::fetchAt(Context& ctx, QStringView position) const {
    store::Table& t = storeTable(ctx);
    return reading(t, [&] { return t.fetchAt(ctx.state(id_), position); });
}

// A duplicate key takes precedence over the kind of write. The key index in the error selects that
// key's description from the definition. A negative index leaves the message empty.
void TableObject::reportWriteFailure(Write write, const store::Status& failure) const {
    MessageFill fill{.file = messageName(), .errorText = failure.text()};
    if (failure.is(ErrorKind::DuplicateKey)) {
        const int key = failure.error().key;
        fill.message = key >= 0 ? def().keys.at(std::size_t(key)).description : QString();
        ErrorReporter::instance().report(RecordMessage::DuplicateKey, fill);
        return;
    }
    switch (write) {
    case Write::Insert:
        ErrorReporter::instance().report(RecordMessage::RecordInsertError, fill);
        break;
    case Write::Update:
        ErrorReporter::instance().report(RecordMessage::RecordNotUpdated, fill);
        break;
    case Write::Remove:
        ErrorReporter::instance().report(RecordMessage::RecordNotDeleted, fill);
        break;
    }
}

// The message is shown only on failure, and the status is returned either way so the caller can
// still act on it.
store::Status TableObject::insert(Context& ctx) const {
    store::Status status = tryInsert(ctx);
    if (!status)
        reportWriteFailure(Write::Insert, status);
    return status;
}

store::Status TableObject::update(Context& ctx) const {
    store::Status status = tryUpdate(ctx);
    if (!status)
        reportWriteFailure(Write::Update, status);
    return status;
}

store::Status TableObject::remove(Context& ctx) const {
    store::Status status = tryRemove(ctx);
    if (!status)
        reportWriteFailure(Write::Remove, status);
    return status;
}

namespace table {
constinit TableObject Project{TableId::Project};
constinit TableObject Tasks{TableId::Tasks};
constinit TableObject Assigned{TableId::Assigned};
constinit TableObject Status{TableId::Status};
constinit TableObject State{TableId::State};
constinit TableObject Employee{TableId::Employee};
constinit TableObject Phone{TableId::Phone};
constinit TableObject ALT{TableId::ALT};
} // namespace table

store::Database& theRegister() {
    return Register::program().database();
}

void setRegisterLocation(const QString& location) {
    Register::program().setLocation(location);
}

// The array is indexed by int(id), so its entries must stay in TableId's order; ALT is an object
// of its own, not Tasks again.
TableObject& tableObject(TableId id) {
    static TableObject* const objects[kTableCount] = {
        &table::Project, &table::Tasks,    &table::Assigned, &table::Status,
        &table::State,   &table::Employee, &table::Phone,    &table::ALT};
    return *objects[int(id)];
}

} // namespace orvalis
