/*
 * Presents one table of the register over the database's engine, with the per-user state (open
 * count, field buffer, cursor) held in a TableState the caller passes in. The table is attached to
 * the engine once per opening of the database, and every use checks that opening again through
 * attached() or ensureUsable(). Reads end in load(), which fills the buffer and keeps the record's
 * image, read mark and opening. update() and remove() need a record read whole, and they hand that
 * image and mark to the engine so it can detect changes made elsewhere. Key-order walks read ahead
 * in batches that grow while the walk goes on unchanged.
 */
#include "store/Table.h"

namespace orvalis::store {

namespace {

// The most records a walk reads ahead at once.
constexpr int kMostAhead = 256;

} // namespace

Table::Table(Database& db, TableDef def) : db_(db), def_(std::move(def)) {}

// The handle is good only for the opening it was got in: once the database's generation moves on
// after a reopen, the table is attached again.
Status Table::attached() {
    if (handle_ >= 0 && db_.isOpen() && attachedGeneration_ == db_.generation())
        return {};
    const Result<OpenState> opened = db_.ensureOpen();
    if (!opened)
        return opened.status();
    const Result<int> handle = db_.backend().attach(def_);
    if (!handle)
        return handle.status();
    handle_ = handle.value();
    attachedGeneration_ = db_.generation();
    return {};
}

// Opened covers a table that was already attached. Recreated means the engine made the table on
// this attach. ReadOnly means the database fell back to read-only without being asked. Otherwise
// the result is the database's own open state, when this call opened it.
Result<OpenState> Table::open(TableState& state) {
    if (state.openCount > 0 && handle_ >= 0 && attachedGeneration_ == db_.generation() &&
        db_.isOpen()) {
        ++state.openCount;
        return OpenState::Opened;
    }
    const bool wasOpen = db_.isOpen();
    // Taken before ensureOpen, which can start a new generation and so end the old attachment.
    const bool wasAttached = handle_ >= 0 && attachedGeneration_ == db_.generation() && wasOpen;
    Result<OpenState> opened = db_.ensureOpen();
    if (!opened)
        return opened;
    if (Status s = attached(); !s)
        return s;
    ++state.openCount;
    if (wasAttached)
        return OpenState::Opened;
    if (db_.backend().tableCreated(handle_))
        return OpenState::Recreated;
    if (db_.isReadOnly() && !db_.readOnlyWanted())
        return OpenState::ReadOnly;
    return wasOpen ? OpenState::Opened : opened.value();
}

// A close with nothing open is ignored. The last close forgets the position, so the next open
// starts afresh.
void Table::close(TableState& state) {
    if (state.openCount == 0)
        return;
    if (--state.openCount == 0)
        state.cursor = Cursor{};
}

Status Table::ensureUsable(const TableState& state) {
    if (state.openCount == 0)
        return Status(ErrorKind::NotOpen, def_.label + QStringLiteral(" is not open"));
    return attached();
}

void Table::clear(TableState& state) const {
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        state.buffer->setValue(int(i), emptyValue(def_.fields[i]));
}

// The buffer's values in their stored form, as every engine call takes them.
Values Table::bufferValues(const TableState& state) const {
    Values values;
    values.reserve(def_.fields.size());
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        values.push_back(storedValue(def_.fields[i], state.buffer->value(int(i))));
    return values;
}

Values Table::keyValues(int key, const Values& values) const {
    Values out;
    for (int c : def_.keys.at(std::size_t(key)).components)
        out.push_back(values.at(std::size_t(c)));
    return out;
}

// With the Ends anchor, the next walk starts from the first or last record of this key.
void Table::setOrder(TableState& state, int key) const {
    Cursor& c = state.cursor;
    c.order = key;
    c.anchor = Cursor::Anchor::Ends;
    c.key.clear();
}

// Row 0 makes the first forward walk start at the beginning of the stored order.
void Table::setStoredOrder(TableState& state) const {
    Cursor& c = state.cursor;
    c.order = -1;
    c.anchor = Cursor::Anchor::Stored;
    c.key.clear();
    c.row = 0;
}

// A count below 1 or above the key's size means all components: for a three-part key, 0 or 5
// becomes 3.
void Table::setPosition(TableState& state, int key, int components) const {
    Cursor& c = state.cursor;
    const int n = int(def_.keys.at(std::size_t(key)).components.size());
    c.order = key;
    c.anchor = Cursor::Anchor::Values;
    c.components = components < 1 || components > n ? n : components;
    c.key = keyValues(key, bufferValues(state));
}

// The position is a record number as given by position(). Texts such as "0", "-4" or "abc" are
// NotFound. The record is read for its key values, so the next walk starts at it (AtOrAfter) or
// ends at it (AtOrBefore).
Status Table::setPositionAt(TableState& state, int key, QStringView position) {
    if (Status s = ensureUsable(state); !s)
        return s;
    bool valid = false;
    const qint64 row = position.toLongLong(&valid);
    if (!valid || row <= 0)
        return Status(ErrorKind::NotFound, QStringLiteral("no record at that position"));
    Result<Row> found = db_.backend().read(handle_, row);
    if (!found)
        return found.status();
    db_.countRead();
    Cursor& c = state.cursor;
    c.order = key;
    c.anchor = Cursor::Anchor::AtRecord;
    c.key = keyValues(key, found.value().values);
    c.row = row;
    return {};
}

// The mark and opening kept here let update() pass the engine a mark that is still meaningful. The
// partial flag makes writable() refuse a record read in part.
void Table::load(TableState& state, Row&& row, FieldSet fields) const {
    db_.countRead();
    bool partial = false;
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        if (!holdsField(fields, int(i))) {
            // Whatever the engine read besides is dropped, so that a part read is the same on
            // every engine.
            if (!isEmptyValue(row.values[i]))
                row.values[i] = emptyValue(def_.fields[i]);
            partial = true;
        }
        state.buffer->setValue(int(i), row.values[i]);
    }
    state.cursor.current = row.id;
    state.cursor.image = std::move(row.values);
    state.cursor.partial = partial;
    state.cursor.imageMark = row.readMark;
    state.cursor.imageOpening = db_.generation();
    state.cursor.unreadable = std::move(row.unreadable);
}

Status Table::walk(TableState& state, bool forward, FieldSet fields) {
    if (Status s = ensureUsable(state); !s)
        return s;
    Cursor& c = state.cursor;
    // The stored order can only go forward, one record at a time through readNext.
    if (c.anchor == Cursor::Anchor::Stored) {
        if (!forward)
            return Status(ErrorKind::EndOfFile);
        Result<Row> found = db_.backend().readNext(handle_, c.row);
        if (!found)
            return found.status();
        c.row = found.value().id;
        load(state, std::move(found.value()), fields);
        return {};
    }
    if (c.order < 0)
        c.order = 0;
    // The key's components place the walk, so they are always read.
    const std::vector<int>& components = def_.keys.at(std::size_t(c.order)).components;
    FieldSet read = fields;
    for (int k : components)
        read |= fieldSet({k});
    // The batch read ahead serves only a walk in the same direction, with no change since it was
    // read, that needs no field the batch lacks.
    const bool onward = c.anchor == Cursor::Anchor::Record && c.ahead &&
                        c.aheadForward == forward && c.aheadMark == db_.changeMark() &&
                        (read & ~c.aheadFields) == 0;
    // When the batch is used up, onward still holds, so the seek below asks for a larger batch.
    if (onward && c.aheadAt < c.ahead->size()) {
        // Taken over when no saved cursor shares the records, copied otherwise.
        Row row =
            c.ahead.use_count() == 1 ? std::move((*c.ahead)[c.aheadAt++]) : (*c.ahead)[c.aheadAt++];
        c.key.clear();
        for (int k : components)
            c.key.push_back(row.values.at(std::size_t(k)));
        c.row = row.id;
        load(state, std::move(row), read);
        return {};
    }
    Seek how = forward ? Seek::First : Seek::Last;
    switch (c.anchor) {
    case Cursor::Anchor::Ends:
        break;
    case Cursor::Anchor::Values:
        how = forward ? Seek::FromValues : Seek::UpToValues;
        break;
    case Cursor::Anchor::Record:
        how = forward ? Seek::After : Seek::Before;
        break;
    case Cursor::Anchor::AtRecord:
        how = forward ? Seek::AtOrAfter : Seek::AtOrBefore;
        break;
    case Cursor::Anchor::Stored:
        break;
    }
    // A walk's first seek reads 1 record. Each later seek while onward holds asks for twice the
    // last batch: 2, 4, 8 and so on, up to 256.
    const int count = onward ? std::min(2 * c.aheadCount, kMostAhead) : 1;
    Result<std::vector<Row>> found =
        db_.backend().seekMany(handle_, c.order, how, c.key, c.components, c.row, count, read);
    if (!found)
        return found.status();
    // Shared, so that save() can copy the cursor without copying the rows.
    auto rows = std::make_shared<std::vector<Row>>(std::move(found.value()));
    Row first = std::move(rows->front());
    // From here the walk continues After or Before this record's key and row.
    c.anchor = Cursor::Anchor::Record;
    c.key = keyValues(c.order, first.values);
    c.row = first.id;
    c.ahead = std::move(rows);
    c.aheadAt = 1;
    c.aheadForward = forward;
    c.aheadCount = count;
    c.aheadMark = db_.changeMark();
    c.aheadFields = read;
    load(state, std::move(first), read);
    return {};
}

Status Table::next(TableState& state, FieldSet fields) {
    return walk(state, true, fields);
}

Status Table::previous(TableState& state, FieldSet fields) {
    return walk(state, false, fields);
}

Status Table::fetch(TableState& state, int key) {
    if (Status s = ensureUsable(state); !s)
        return s;
    // The key values come from the buffer, so the caller sets them before fetching.
    Result<Row> found = db_.backend().fetch(handle_, key, keyValues(key, bufferValues(state)));
    if (!found)
        return found.status();
    load(state, std::move(found.value()));
    return {};
}

Status Table::fetchAt(TableState& state, QStringView position) {
    if (Status s = ensureUsable(state); !s)
        return s;
    bool valid = false;
    const qint64 row = position.toLongLong(&valid);
    if (!valid || row <= 0)
        return Status(ErrorKind::NotFound, QStringLiteral("no record at that position"));
    Result<Row> found = db_.backend().read(handle_, row);
    if (!found)
        return found.status();
    load(state, std::move(found.value()));
    return {};
}

// The text of the current record number, or an empty text when there is none. fetchAt and
// setPositionAt take it back.
QString Table::position(const TableState& state) const {
    return state.cursor.current > 0 ? QString::number(state.cursor.current) : QString();
}

// Only number values are checked. The first that its field cannot hold is reported.
Status Table::fits(const Values& values) const {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (const qint64* n = std::get_if<qint64>(&values[i]); n && !fitsField(def_.fields[i], *n))
            return Status(ErrorKind::Failed, QStringLiteral("%1 cannot hold the number %2")
                                                 .arg(def_.fieldLabel(int(i)))
                                                 .arg(*n));
    return {};
}

Status Table::insert(TableState& state) {
    if (Status s = ensureUsable(state); !s)
        return s;
    Values values = bufferValues(state);
    if (Status s = fits(values); !s)
        return s;
    // The buffer is rewritten with the stored form, so it shows exactly what was written.
    for (std::size_t i = 0; i < values.size(); ++i)
        state.buffer->setValue(int(i), values[i]);
    db_.countWrite();
    Result<qint64> stored = db_.backend().insert(handle_, values);
    if (!stored)
        return stored.status();
    state.cursor.current = stored.value();
    state.cursor.image = std::move(values);
    state.cursor.partial = false;
    // A mark of 0 never passes the engine's unchanged check, so a later update compares every
    // field.
    state.cursor.imageMark = 0;
    state.cursor.unreadable.clear();
    return {};
}

Status Table::writable(const TableState& state) const {
    // Zero means no current record, as after remove().
    if (state.cursor.current == 0)
        return Status(ErrorKind::NoCurrentRecord, QStringLiteral("no record was read"));
    // The fields not read are empty in the buffer and in the image: written back, they would
    // blank the stored record.
    if (state.cursor.partial)
        return Status(ErrorKind::NoCurrentRecord,
                      QStringLiteral("the record was read in part, not whole"));
    return {};
}

Status Table::update(TableState& state) {
    if (Status s = ensureUsable(state); !s)
        return s;
    if (Status s = writable(state); !s)
        return s;
    Values values = bufferValues(state);
    if (Status s = fits(values); !s)
        return s;
    for (std::size_t i = 0; i < values.size(); ++i)
        state.buffer->setValue(int(i), values[i]);
    db_.countWrite();
    // A read's mark means something only to the engine that made it, in the opening it read in.
    const quint64 mark = state.cursor.imageOpening == db_.generation() ? state.cursor.imageMark : 0;
    if (Status s =
            db_.backend().update(handle_, state.cursor.current, state.cursor.image, values, mark);
        !s)
        return s;
    // The values are what was written, not what a read found.
    state.cursor.image = std::move(values);
    state.cursor.imageMark = 0;
    state.cursor.unreadable.clear();
    return {};
}

Status Table::remove(TableState& state) {
    if (Status s = ensureUsable(state); !s)
        return s;
    if (Status s = writable(state); !s)
        return s;
    db_.countWrite();
    if (Status s = db_.backend().remove(handle_, state.cursor.current); !s)
        return s;
    // With no current record left, a further update or remove is refused by writable().
    state.cursor.current = 0;
    state.cursor.image.clear();
    state.cursor.imageMark = 0;
    state.cursor.unreadable.clear();
    return {};
}

Status Table::noteReservation(const TableState& state) {
    if (Status s = ensureUsable(state); !s)
        return s;
    // The note reserves the current record's number.
    return db_.backend().noteReservation(handle_, state.cursor.current);
}

Status Table::dropReservation(qint64 row) {
    // Needs only the attachment, not an open state: the note is found by the table's physical
    // name.
    if (Status s = attached(); !s)
        return s;
    return db_.backend().dropReservation(def_.physicalName, row);
}

// The cursor copy shares the read-ahead batch with the live cursor (see walk).
Snapshot Table::save(const TableState& state) const {
    Snapshot snapshot;
    snapshot.buffer.reserve(def_.fields.size());
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        snapshot.buffer.push_back(state.buffer->value(int(i)));
    snapshot.cursor = state.cursor;
    return snapshot;
}

void Table::restore(TableState& state, const Snapshot& snapshot) const {
    for (std::size_t i = 0; i < snapshot.buffer.size(); ++i)
        state.buffer->setValue(int(i), snapshot.buffer[i]);
    state.cursor = snapshot.cursor;
}

// Only the current record and its image are held. The cursor's position in the walk stays as it
// is.
HeldRecord Table::hold(const TableState& state) const {
    const Cursor& c = state.cursor;
    return {c.current, c.image, c.unreadable, c.imageMark, c.imageOpening};
}

void Table::takeBack(TableState& state, HeldRecord&& held) const {
    Cursor& c = state.cursor;
    // The buffer is filled from the held image, so it shows the record as read.
    for (std::size_t i = 0; i < held.image.size(); ++i)
        state.buffer->setValue(int(i), held.image[i]);
    c.current = held.row;
    c.image = std::move(held.image);
    c.unreadable = std::move(held.unreadable);
    c.imageMark = held.imageMark;
    c.imageOpening = held.imageOpening;
}

Status Table::rebuildKeys() {
    if (Status s = attached(); !s)
        return s;
    // Counted as a write, since the engine rewrites the keys.
    db_.countWrite();
    return db_.backend().rebuildKeys(handle_);
}

Status Table::deferKeys() {
    if (Status s = attached(); !s)
        return s;
    return db_.backend().deferKeys(handle_);
}

Status Table::restoreKeys() {
    if (Status s = attached(); !s)
        return s;
    return db_.backend().restoreKeys(handle_);
}

Status Table::scan(const TableState& state, const RowVisitor& visit) {
    if (Status s = ensureUsable(state); !s)
        return s;
    return db_.backend().scan(handle_, visit);
}

// True when every key leaves out empty values and each of its components is empty in these values.
// With no keys at all, every record is in no key. One key that keeps empty values makes it false.
bool Table::inNoKey(const Values& values) const {
    for (const KeyDef& key : def_.keys) {
        if (!key.excludeEmpty)
            return false;
        for (int c : key.components)
            if (!isEmptyValue(values.at(std::size_t(c))))
                return false;
    }
    return true;
}

Status Table::scanUnsound(const TableState& state, const RowVisitor& visit) {
    if (Status s = ensureUsable(state); !s)
        return s;
    return db_.backend().scanUnsound(handle_, [&](const Row& row) {
        // The engine also hands over records that merely may be unsound. Those with no unreadable
        // field that sit in some key are passed over, and the scan goes on.
        return (row.unreadable.empty() && !inNoKey(row.values)) || visit(row);
    });
}

Status Table::scanOrphans(const TableState& state, const std::vector<Link>& links,
                          const OrphanVisitor& visit) {
    if (Status s = ensureUsable(state); !s)
        return s;
    std::vector<Reference> references;
    // Each parent is attached first so its handle belongs to the current opening. Bit i of the
    // missing mask stands for links[i], and the engine reads nothing for no links or for more than
    // 32.
    for (const Link& link : links) {
        if (Status s = link.parent->attached(); !s)
            return s;
        references.push_back({link.field, link.parent->handle_, link.parentField});
    }
    return db_.backend().scanOrphans(handle_, references, visit);
}

// Each group holds the record numbers of records that share one set of values for this key.
Result<std::vector<std::vector<qint64>>> Table::repeatedKeyValues(const TableState& state,
                                                                  int key) {
    if (Status s = ensureUsable(state); !s)
        return s;
    return db_.backend().repeatedKeyValues(handle_, key, def_.keys.at(std::size_t(key)));
}

} // namespace orvalis::store
