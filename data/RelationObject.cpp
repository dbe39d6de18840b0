/*
 * Declares the relations between tables and enforces them through one RelationObject per table,
 * around writes made by the table objects. change(), remove() and insert() first refuse a
 * read-only table, then open a Frame through beginFrame(), which retries on a busy or unreachable
 * register while the user asks. storeChange() and deleteRules() then go through the child entries,
 * find each parent's children by positioning on the child key's linking fields, and cascade, clear
 * or refuse recursively before the frame commits. Tables with a numbered key reserve their number
 * in beginInsert() by storing the record at once; insert() overwrites the reservation and
 * cancelInsert() or removeAbandonedReservations() removes it.
 */
#include "data/RelationObject.h"

#include "data/ErrorReporter.h"
#include "runtime/DayNumber.h"
#include "runtime/MessageService.h"
#include "store/CaseFold.h"

#include <algorithm>
#include <array>

namespace orvalis {

using store::ErrorKind;
using store::Status;
using store::Values;

namespace {

using Kind = RelationEntry::Kind;
using Rule = RelationRule;

// Turns a field enumerator into its 0-based field number. The tables below add 1 where fields are
// numbered from 1.
template <class E> constexpr int f(E field) {
    return int(field);
}

// A Children relation is declared on the parent table and names the child's key, which
// checkEntry() requires to lead with the child's linking fields.
Relation children(TableId parent, Key childKey, std::vector<FieldLink> links, Rule onUpdate,
                  Rule onDelete) {
    return {Relation::Kind::Children, parent, childKey, std::move(links), onUpdate, onDelete};
}

// A look-up has no update or delete rules, so storeChange() and deleteRules() pass over it. It
// still links the two tables for open() and close().
Relation lookup(TableId table, Key key, std::vector<FieldLink> links) {
    return {Relation::Kind::Lookup, table, key, std::move(links), Rule::None, Rule::None};
}

// The relations a table takes part in, in the order of relations(): its own children and look-ups
// with their keys, links and rules, and a bare entry for each table that has it as child or
// looks values up in it.
std::vector<RelationEntry> registrations(TableId table) {
    // Example: Employee gets Child entries for Phone and for Assigned, and Back entries for
    // Project, which looks up employees, and for State, whose children employees are. Back entries
    // carry key index -1 and no links; they only widen what open() and close() reach.
    std::vector<RelationEntry> entries;
    for (const Relation& r : relations()) {
        if (r.table == table)
            entries.push_back({r.kind == Relation::Kind::Children ? Kind::Child : Kind::Lookup,
                               r.other(), r.key, r.links, r.onUpdate, r.onDelete});
        else if (r.other() == table)
            entries.push_back({Kind::Back, r.table, Key{r.table, -1}, {}, Rule::None, Rule::None});
    }
    return entries;
}

} // namespace

const std::vector<Relation>& relations() {
    using P = ProjectField;
    using T = TasksField;
    using A = AssignedField;
    using E = EmployeeField;
    // The order of this list is the order in which a table's rules run.
    static const std::vector<Relation> declared{
        // An employee's phone numbers go with the employee and follow a new number.
        children(TableId::Employee, PHO_EMPLOYEEIDKEY,
                 {{f(E::EMPLOYEEID), f(PhoneField::EMPLOYEEID)}}, Rule::Cascade, Rule::Cascade),
        // A project's leader is an employee.
        lookup(TableId::Project, EMP_EmployeeIdKey, {{f(P::PROJECTLEADER), f(E::EMPLOYEEID)}}),
        // Projects hold a status code; a renamed or deleted code leaves them as they are.
        children(TableId::Status, PRO_BYSTATUS, {{f(StatusField::STATUS), f(P::STATUS)}},
                 Rule::None, Rule::None),
        // A task's status is a status code.
        lookup(TableId::Tasks, STS_KEYSTATUS, {{f(T::STATUS), f(StatusField::STATUS)}}),
        // A project's tasks follow a new project number; a project with tasks is not deleted.
        children(TableId::Project, TAS_ByProjectIdLevel, {{f(P::PROJECTID), f(T::PROJECTID)}},
                 Rule::Cascade, Rule::Restrict),
        // Through the alias, a task that has assignments is not deleted.
        children(TableId::ALT, ASS_ByTaskId, {{f(T::TASKID), f(A::TASKID)}}, Rule::None,
                 Rule::Restrict),
        // An employee's assignments follow a new number; an assigned employee is not deleted.
        children(TableId::Employee, ASS_ByEmployeeId, {{f(E::EMPLOYEEID), f(A::EMPLOYEEID)}},
                 Rule::Cascade, Rule::Restrict),
        // Employees hold a state code; a renamed or deleted code leaves them as they are.
        children(TableId::State, EMP_StateCodeKey, {{f(StateField::STATECODE), f(E::STATECODE)}},
                 Rule::None, Rule::None),
        // A task's assignments go with the task and follow a new task number.
        children(TableId::Tasks, ASS_ByTaskId, {{f(T::TASKID), f(A::TASKID)}}, Rule::Cascade,
                 Rule::Cascade),
    };
    return declared;
}

namespace {

// The dictionary's field checks: the value must be found in another table.
struct FieldCheck {
    TableId table;
    int field; // numbered from 1 within the record
    Key key;   // of the looked-up table; its single component receives the value
    // fieldText and fileText become the field and the message of the field-contents report.
    const char* fieldText;
    const char* fileText;
};

// Fields a record cannot be stored without. Every list of the table reads it through a key that
// leaves out the empty value, or only within its parent's number (and no parent has number 0),
// so a record without one would be in the register and in no list, where nobody could see,
// change or delete it.
struct RequiredValue {
    TableId table;
    int field; // numbered from 1 within the record
    const char* fieldText;
};

// Each field number is the enumerator plus 1, matching the 1-based numbers that validateField()
// receives.
constexpr RequiredValue kRequiredValues[] = {
    {TableId::State, f(StateField::STATECODE) + 1, "a state code"},
    {TableId::State, f(StateField::STATENAME) + 1, "a state name"},
    {TableId::Phone, f(PhoneField::EMPLOYEEID) + 1, "the employee it belongs to"},
};

constexpr FieldCheck kFieldChecks[] = {
    {TableId::Project, f(ProjectField::PROJECTLEADER) + 1, EMP_EmployeeIdKey,
     "Enter Project Leader", "Employee"},
    {TableId::Project, f(ProjectField::STATUS) + 1, STS_KEYSTATUS, "Select Project Status",
     "Status"},
};

// The child's key must lead with the child's linking fields, in link order: the children of a
// parent are found by positioning on them.
void checkEntry(TableId table, const RelationEntry& entry) {
    if (entry.kind == Kind::Back)
        return;
    const store::TableDef& other = tableDef(entry.other);
    const auto& components = other.keys.at(std::size_t(entry.key.index)).components;
    // Example: Project to Tasks passes because the first component of TAS_ByProjectIdLevel is
    // Tasks' PROJECTID. A key of another table, or one with fewer components than links, fails,
    // and qFatal ends the program.
    bool fits = entry.key.table == entry.other && entry.links.size() <= components.size();
    for (std::size_t i = 0; fits && i < entry.links.size(); ++i)
        fits = components[i] == entry.links[i].otherField;
    if (!fits)
        qFatal("The relation of %s with %s names a key that does not lead with its links",
               qPrintable(tableDef(table).label), qPrintable(other.label));
}

bool sameValue(const store::Value& a, const store::Value& b) {
    const QString* at = std::get_if<QString>(&a);
    const QString* bt = std::get_if<QString>(&b);
    if (!at || !bt)
        return store::toInteger(a) == store::toInteger(b) && !at && !bt;
    const QByteArray au = at->toUtf8();
    const QByteArray bu = bt->toUtf8();
    return store::caseFoldCompare(au.constData(), int(au.size()), bu.constData(), int(bu.size())) ==
           0;
}

Status failed(const QString& why) {
    return Status(ErrorKind::Failed, why);
}

// A looked-up value as the field-contents message names it.
QString missingValue(const store::Value& value) {
    // Texts are trimmed: "  " gives A blank value and " x " gives x in quotes. A number such as 17
    // gives The number 17.
    if (const QString* text = std::get_if<QString>(&value))
        return text->trimmed().isEmpty() ? QStringLiteral("A blank value")
                                         : QStringLiteral("\"%1\"").arg(text->trimmed());
    const qint64 n = store::toInteger(value);
    return n == 0 ? QStringLiteral("The number 0") : QStringLiteral("The number %1").arg(n);
}

// Runs `write` in a transaction of the register: committed when it succeeds, rolled back when it
// fails. Inside another transaction it is a save point of that one.
template <class F> Status inTransaction(Context& ctx, F&& write) {
    store::Database& db = ctx.reg().database();
    // When begin fails, `write` is never called and the begin status is returned. The rollback's
    // own status is ignored.
    if (Status began = db.begin(); !began)
        return began;
    Status done = write();
    if (done)
        return db.commit();
    db.rollback().ok();
    return done;
}

} // namespace

// A transaction begun by an operation, or none when the register cannot take part in them.
struct RelationObject::Frame {
    // Set by beginFrame(). began is true only when a transaction was really begun, so without
    // transactions commit() and rollback() do nothing.
    store::Database* db = nullptr;
    bool began = false;

    // began is cleared before committing, so the destructor does not roll back again after a
    // failed commit.
    Status commit() {
        if (!began)
            return {};
        began = false;
        return db->commit(); // a failed commit has already rolled back
    }
    void rollback() {
        if (began)
            db->rollback().ok();
        began = false;
    }
    ~Frame() { rollback(); }
};

RelationObject::RelationObject(const TableObject& table, std::vector<RelationEntry> entries)
    : id_(table.id()), hasOwn_(true), own_(std::move(entries)) {
    // Entries given here are checked at construction, so a bad key fails at once.
    for (const auto& entry : own_)
        checkEntry(id_, entry);
}

const std::vector<RelationEntry>& RelationObject::entries() const {
    if (hasOwn_)
        return own_;
    // Built once for every table together, on the first call from any object without entries of
    // its own. Each entry is checked there.
    static const std::array<std::vector<RelationEntry>, kTableCount> all = [] {
        std::array<std::vector<RelationEntry>, kTableCount> made;
        for (int i = 0; i < kTableCount; ++i) {
            made.at(std::size_t(i)) = registrations(TableId(i));
            for (const auto& entry : made.at(std::size_t(i)))
                checkEntry(TableId(i), entry);
        }
        return made;
    }();
    return all.at(std::size_t(id_));
}

bool RelationObject::open(Context& ctx) const {
    // Every table reached through the relations, each once, nearest first.
    std::vector<TableId> reached{id()};
    // Breadth-first over every entry kind, Back entries included, so opening one table opens each
    // table reachable through the relations. Example: Employee reaches Phone, Project, Assigned
    // and State, then the tables reachable from those.
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (const auto& entry : relationObject(reached[i]).entries())
            if (std::find(reached.begin(), reached.end(), entry.other) == reached.end())
                reached.push_back(entry.other);
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (!tableObject(reached[i]).open(ctx)) {
            // On a failure the tables already opened are closed again, latest first, so nothing
            // stays half open.
            while (i-- > 0)
                tableObject(reached[i]).close(ctx);
            return false;
        }
    }
    return true;
}

void RelationObject::close(Context& ctx) const {
    // Same traversal as open(), so close() closes the same tables that open() opened.
    std::vector<TableId> reached{id()};
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (const auto& entry : relationObject(reached[i]).entries())
            if (std::find(reached.begin(), reached.end(), entry.other) == reached.end())
                reached.push_back(entry.other);
    for (TableId table : reached)
        tableObject(table).close(ctx);
}

bool RelationObject::refuseReadOnly(const Context& ctx, TableObject::Write write) const {
    if (!table().isReadOnly(ctx))
        return false;
    // Reports the refusal as the kind of write attempted. The caller then returns the matching
    // read-only status.
    table().reportWriteFailure(
        write, Status(ErrorKind::ReadOnly, QStringLiteral("the file is read-only")));
    return true;
}

bool RelationObject::beginFrame(Context& ctx, Frame& frame) const {
    frame.db = &ctx.reg().database();
    // Once a register has said it has no transactions, later operations skip begin and write
    // without a frame.
    if (!usesTransactions(ctx))
        return true;
    for (;;) {
        const Status began = frame.db->begin();
        if (began) {
            frame.began = true;
            return true;
        }
        if (began.is(ErrorKind::NoTransactions)) {
            // Remembered on the register for this table. The frame stays empty, so its commit()
            // and rollback() do nothing.
            ctx.reg().stopTransactions(id_);
            return true;
        }
        if (began.is(ErrorKind::Unreachable)) {
            // The server is down or restarting: nothing was written, and the window keeps
            // what was typed until the user tries again or gives up.
            if (ErrorReporter::instance().report(
                    RecordMessage::ServerUnreachable,
                    {.file = table().messageName(), .errorText = began.text()}) != ButtonRetry)
                return false;
            continue;
        }
        // Any error other than busy, unreachable or no transactions gets the fatal cancellation
        // message and no retry.
        if (!began.is(ErrorKind::Locked)) {
            ErrorReporter::instance().report(
                RecordMessage::TransactionCancelled,
                {.file = table().messageName(), .errorText = began.text()});
            return false;
        }
        // Another station is busy writing: an ordinary failure the user may retry. Nothing
        // has been written, and the window keeps what was typed.
        if (ErrorReporter::instance().report(
                RecordMessage::RegisterBusy,
                {.file = table().messageName(), .errorText = began.text()}) != ButtonRetry)
            return false;
    }
}

store::Result<std::vector<QString>> RelationObject::children(Context& ctx,
                                                             const RelationEntry& entry,
                                                             const Values& values,
                                                             bool firstOnly) const {
    std::vector<QString> found;
    // A parent without linking values has no children; empty entries are in no key.
    if (std::all_of(entry.links.begin(), entry.links.end(),
                    [&](const FieldLink& l) { return store::isEmptyValue(values.at(l.field)); }))
        return found;
    // The child buffer is cleared and given only the parent's linking values, then positioned on
    // as many leading components as there are links, so next() starts at the first child. The
    // child's buffer and position change, and callers save and restore them.
    TableObject& childTable = tableObject(entry.other);
    store::TableState& state = ctx.state(entry.other);
    childTable.clear(ctx);
    for (const auto& link : entry.links)
        state.buffer->setValue(link.otherField, values.at(std::size_t(link.field)));
    childTable.setPosition(ctx, entry.key, int(entry.links.size()));
    for (;;) {
        const Status read = childTable.next(ctx);
        // End of file ends the scan normally. Any other read failure is returned for the caller to
        // report.
        if (read.is(ErrorKind::EndOfFile))
            break;
        if (!read)
            return read.error();
        const Values& image = state.cursor.image;
        // The first record whose linking fields no longer match the parent ends the scan, since
        // children sit together in the key.
        if (!std::all_of(entry.links.begin(), entry.links.end(), [&](const FieldLink& l) {
                return sameValue(image.at(std::size_t(l.otherField)),
                                 values.at(std::size_t(l.field)));
            }))
            break;
        found.push_back(childTable.position(ctx));
        // firstOnly serves the Restrict checks, where one child is enough to refuse.
        if (firstOnly)
            break;
    }
    return found;
}

// The table's buffer holds the edited record; store it and carry the update rules to the
// children, recursively. A refusal because children exist names the refused links when asked.
Status RelationObject::storeChange(Context& ctx, std::vector<FieldLink>* restricted) const {
    store::TableState& state = ctx.state(id());
    // before is the record as it was read, after is the record once stored. A rule runs only when
    // a linking field differs between them, and the comparison is exact, so a change of letter
    // case alone counts.
    const Values before = state.cursor.image;
    if (Status stored = table().tryUpdate(ctx); !stored) {
        table().reportWriteFailure(TableObject::Write::Update, stored);
        return stored;
    }
    const Values after = state.cursor.image;
    for (const auto& entry : entries()) {
        if (entry.kind != Kind::Child || entry.onUpdate == Rule::None)
            continue;
        if (std::all_of(entry.links.begin(), entry.links.end(), [&](const FieldLink& l) {
                return before.at(std::size_t(l.field)) == after.at(std::size_t(l.field));
            }))
            continue;
        TableObject& childTable = tableObject(entry.other);
        if (!childTable.open(ctx))
            return failed(QStringLiteral("%1 could not be opened").arg(childTable.messageName()));
        const store::Snapshot saved = childTable.save(ctx);
        const Status done = [&]() -> Status {
            // Children are found by the old linking values, which they still hold.
            const auto found = children(ctx, entry, before, entry.onUpdate == Rule::Restrict);
            if (!found) {
                childTable.reportWriteFailure(TableObject::Write::Update, found.status());
                return found.status();
            }
            if (entry.onUpdate == Rule::Restrict) {
                if (found.value().empty())
                    return {};
                ErrorReporter::instance().report(RecordMessage::RIUpdateError,
                                                 {.file = childTable.messageName()});
                // The refused links are handed back so that change() can show the record's old
                // values in them.
                if (restricted)
                    *restricted = entry.links;
                return failed(QStringLiteral("referenced from %1").arg(childTable.messageName()));
            }
            const store::TableDef& childDef = childTable.def();
            store::Record& childBuffer = *ctx.state(entry.other).buffer;
            // All positions are gathered before any child is written, so rewriting a child's links
            // cannot disturb the scan. Example: project 5 becomes 8, and each Tasks record holding
            // 5 gets 8 and is stored through Tasks' own storeChange(). That call sees TASKID
            // unchanged and leaves Assigned alone.
            for (const QString& position : found.value()) {
                if (Status read = childTable.fetchAt(ctx, position); !read) {
                    childTable.reportWriteFailure(TableObject::Write::Update, read);
                    return read;
                }
                // Cascade copies the new parent values. Any other rule that reaches here clears
                // the links to their fields' empty values.
                for (const auto& link : entry.links)
                    childBuffer.setValue(
                        link.otherField,
                        entry.onUpdate == Rule::Cascade
                            ? after.at(std::size_t(link.field))
                            : store::emptyValue(childDef.fields.at(std::size_t(link.otherField))));
                if (Status s = relationObject(entry.other).storeChange(ctx, nullptr); !s)
                    return s;
            }
            return {};
        }();
        // The child table's buffer and position are restored and the table is closed, whether or
        // not the rule succeeded.
        childTable.restore(ctx, saved);
        childTable.close(ctx);
        if (!done)
            return done;
    }
    return {};
}

// Applies the delete rules of the record read last to its children, recursively.
Status RelationObject::deleteRules(Context& ctx) const {
    // One copy of the record read last serves every child entry.
    const Values values = ctx.state(id()).cursor.image;
    for (const auto& entry : entries()) {
        if (entry.kind != Kind::Child || entry.onDelete == Rule::None)
            continue;
        TableObject& childTable = tableObject(entry.other);
        if (!childTable.open(ctx))
            return failed(QStringLiteral("%1 could not be opened").arg(childTable.messageName()));
        const store::Snapshot saved = childTable.save(ctx);
        const Status done = [&]() -> Status {
            const auto found = children(ctx, entry, values, entry.onDelete == Rule::Restrict);
            if (!found) {
                childTable.reportWriteFailure(TableObject::Write::Remove, found.status());
                return found.status();
            }
            if (entry.onDelete == Rule::Restrict) {
                if (found.value().empty())
                    return {};
                ErrorReporter::instance().report(RecordMessage::RIDeleteError,
                                                 {.file = childTable.messageName()});
                return failed(QStringLiteral("referenced from %1").arg(childTable.messageName()));
            }
            const store::TableDef& childDef = childTable.def();
            store::Record& childBuffer = *ctx.state(entry.other).buffer;
            RelationObject& childRelation = relationObject(entry.other);
            for (const QString& position : found.value()) {
                // The write kind names the failure in messages: a cascaded child is removed, a
                // cleared child is updated.
                const TableObject::Write write = entry.onDelete == Rule::Cascade
                                                     ? TableObject::Write::Remove
                                                     : TableObject::Write::Update;
                if (Status read = childTable.fetchAt(ctx, position); !read) {
                    childTable.reportWriteFailure(write, read);
                    return read;
                }
                // Clear empties the child's links and stores the child through its own update
                // rules, leaving it in place.
                if (entry.onDelete == Rule::Clear) {
                    for (const auto& link : entry.links)
                        childBuffer.setValue(link.otherField, store::emptyValue(childDef.fields.at(
                                                                  std::size_t(link.otherField))));
                    if (Status s = childRelation.storeChange(ctx, nullptr); !s)
                        return s;
                    continue;
                }
                // A child's own delete rules run before it is removed, so a Restrict further down
                // stops the whole delete. The caller's frame then rolls back whatever was already
                // removed.
                if (Status s = childRelation.deleteRules(ctx); !s)
                    return s;
                if (Status s = childTable.tryRemove(ctx); !s) {
                    childTable.reportWriteFailure(write, s);
                    return s;
                }
            }
            return {};
        }();
        childTable.restore(ctx, saved);
        childTable.close(ctx);
        if (!done)
            return done;
    }
    return {};
}

Status RelationObject::change(Context& ctx) const {
    if (refuseReadOnly(ctx, TableObject::Write::Update))
        return Status(ErrorKind::ReadOnly, QStringLiteral("the file is read-only"));
    // The snapshot lets a failed change put the buffer and position back as they were before the
    // attempt.
    const store::Snapshot saved = table().save(ctx);
    Frame frame;
    if (!beginFrame(ctx, frame))
        return failed(QStringLiteral("the transaction could not be begun"));
    std::vector<FieldLink> restricted;
    Status done = storeChange(ctx, &restricted);
    if (done) {
        // storeChange() reports its own failures, so only a failed commit is reported here.
        done = frame.commit();
        if (!done)
            table().reportWriteFailure(TableObject::Write::Update, done);
    }
    if (done)
        return done;
    frame.rollback();
    table().restore(ctx, saved);
    // A refused renumbering shows the numbers the record still has.
    store::Record& buffer = *ctx.state(id()).buffer;
    for (const auto& link : restricted)
        buffer.setValue(link.field, saved.cursor.image.at(std::size_t(link.field)));
    return done;
}

Status RelationObject::remove(Context& ctx) const {
    if (refuseReadOnly(ctx, TableObject::Write::Remove))
        return Status(ErrorKind::ReadOnly, QStringLiteral("the file is read-only"));
    // A current record of 0 means none has been read, so there is nothing to delete.
    if (ctx.state(id()).cursor.current == 0) {
        const Status none(ErrorKind::NoCurrentRecord, QStringLiteral("no record was read"));
        table().reportWriteFailure(TableObject::Write::Remove, none);
        return none;
    }
    // Each try takes a fresh snapshot and frame. A refusal by the delete rules has already been
    // reported and is returned without offering another try.
    for (;;) {
        const store::Snapshot saved = table().save(ctx);
        Frame frame;
        if (!beginFrame(ctx, frame))
            return failed(QStringLiteral("the transaction could not be begun"));
        if (Status ruled = deleteRules(ctx); !ruled) {
            frame.rollback();
            table().restore(ctx, saved);
            return ruled;
        }
        Status removed = table().tryRemove(ctx);
        if (removed)
            removed = frame.commit();
        if (removed)
            return removed;
        frame.rollback();
        table().restore(ctx, saved);
        table().reportWriteFailure(TableObject::Write::Remove, removed);
        // Only a failed removal or commit offers another attempt, with No as the default answer.
        const MessageButton again = showMessage(
            QStringLiteral("An error was experienced deleting this record. Do you want to try to "
                           "delete it again?"),
            QStringLiteral("Record Delete Error"), MessageIcon::Question, ButtonYes | ButtonNo,
            ButtonNo);
        if (again != ButtonYes)
            return removed;
    }
}

Status RelationObject::beginInsert(Context& ctx) const {
    // primeInsert() runs first, so a table without a numbered key still starts from a cleared
    // buffer with its defaults. Only the first key marked autoNumber reserves a number.
    primeInsert(ctx);
    const auto& keys = table().def().keys;
    const auto numbered =
        std::find_if(keys.begin(), keys.end(), [](const auto& k) { return k.autoNumber; });
    if (numbered == keys.end())
        return {};
    if (refuseReadOnly(ctx, TableObject::Write::Insert))
        return Status(ErrorKind::ReadOnly, QStringLiteral("the file is read-only"));
    return autoNumber(ctx, int(numbered - keys.begin()));
}

void RelationObject::primeInsert(Context& ctx) const {
    // A reservation left from an earlier insert is cancelled before the buffer is cleared, so a
    // table holds at most one reservation per Context.
    if (!ctx.reservedPosition(id()).isEmpty())
        cancelInsert(ctx);
    table().clear(ctx);
    // Defaults are day numbers: a new project starts today and is due 30 days later, and a new
    // employee gets marital status S and today as hire date.
    const qint32 today = todayDayNumber();
    if (id() == TableId::Project) {
        ctx.PRO.STARTDATE = today;
        ctx.PRO.COMPLETIONDATE = today + 30;
    } else if (id() == TableId::Employee) {
        ctx.EMP.MARITALSTATUS = QStringLiteral("S");
        ctx.EMP.DATEHIRED = today;
    }
}

// Reserves the next number of key `key` by storing the buffer under it at once. Another
// station that took the same number makes the store refuse it, and the number is read again.
Status RelationObject::autoNumber(Context& ctx, int key) const {
    store::TableState& state = ctx.state(id());
    // The number goes into the key's last component.
    const int field = table().def().keys.at(std::size_t(key)).components.back();
    for (;;) {
        Status attempt;
        // Up to three attempts per round. When all three fail the user is asked, and Yes starts
        // another three.
        for (int tries = 0; tries < 3; ++tries) {
            const store::Snapshot saved = table().save(ctx);
            table().setOrder(ctx, Key{id(), key});
            // Reading backwards from the end of the numbered order gives the highest number in
            // use.
            const Status last = table().previous(ctx);
            // Numbers start at 1 and never pass the largest the field holds: no number is
            // negative, and none wraps around.
            const qint64 number =
                last ? std::max<qint64>(
                           store::toInteger(state.cursor.image.at(std::size_t(field))) + 1, 1)
                     : 1;
            table().restore(ctx, saved);
            // Example: a last number of 41 gives 42, an empty order (end of file) gives 1, and a
            // last number of -5 also gives 1. A read failure other than end of file uses up an
            // attempt.
            if (!last && !last.is(ErrorKind::EndOfFile)) {
                attempt = last;
                continue;
            }
            const store::FieldDef& def = table().def().fields.at(std::size_t(field));
            // A number too large for the field ends the operation at once, without asking to
            // retry.
            if (!store::fitsField(def, number)) {
                const Status full(ErrorKind::Failed,
                                  QStringLiteral("the %1 numbers have reached %2, the largest "
                                                 "there is; no further record can be numbered")
                                      .arg(table().def().fieldLabel(field))
                                      .arg(number - 1));
                table().reportWriteFailure(TableObject::Write::Insert, full);
                return full;
            }
            state.buffer->setValue(field, number);
            // The reservation is noted with the record, so a copy that ends before completing
            // or cancelling it leaves a note by which the record is found and removed.
            attempt = inTransaction(ctx, [&] {
                Status stored = table().tryInsert(ctx);
                if (stored)
                    stored = table().storeTable(ctx).noteReservation(state);
                return stored;
            });
            if (attempt) {
                // The reserved record's position is kept so that insert() overwrites it and
                // cancelInsert() removes it.
                ctx.reservedPosition(id()) = table().position(ctx);
                return attempt;
            }
        }
        const MessageButton again = ErrorReporter::instance().report(
            RecordMessage::AutoIncrementError,
            {.file = table().messageName(), .errorText = attempt.text()});
        if (again != ButtonYes)
            return attempt;
    }
}

void RelationObject::cancelInsert(Context& ctx) const {
    QString& reserved = ctx.reservedPosition(id());
    if (reserved.isEmpty())
        return;
    store::Snapshot saved = table().save(ctx);
    Status removed = inTransaction(ctx, [&] {
        Status gone = table().fetchAt(ctx, reserved);
        if (gone)
            gone = table().tryRemove(ctx);
        if (gone || gone.is(ErrorKind::NotFound))
            if (Status dropped = table().storeTable(ctx).dropReservation(reserved.toLongLong());
                !dropped)
                return dropped;
        return gone;
    });
    // On NotFound the record was already gone and only its note is dropped, so that outcome is not
    // reported.
    if (!removed && !removed.is(ErrorKind::NotFound))
        table().reportWriteFailure(TableObject::Write::Remove, removed);
    // If the snapshot's current record is the removed reservation, compared as the decimal text of
    // its record number, the current record and image are cleared so restore() does not return to
    // it.
    if (QString::number(saved.cursor.current) == reserved) {
        saved.cursor.current = 0;
        saved.cursor.image.clear();
        saved.cursor.imageMark = 0;
    }
    table().restore(ctx, saved);
    // The reservation is forgotten whatever the outcome, so the next insert starts afresh.
    reserved.clear();
}

Status RelationObject::insert(Context& ctx) const {
    if (refuseReadOnly(ctx, TableObject::Write::Insert))
        return Status(ErrorKind::ReadOnly, QStringLiteral("the file is read-only"));
    // validateRecord() returns a 1-based field number, hence field - 1 for the label. It has
    // already shown its message.
    if (const int field = validateRecord(ctx, true))
        return failed(QStringLiteral("%1 was refused").arg(table().def().fieldLabel(field - 1)));
    QString& reserved = ctx.reservedPosition(id());
    if (reserved.isEmpty()) {
        const Status stored = table().tryInsert(ctx);
        if (!stored)
            table().reportWriteFailure(TableObject::Write::Insert, stored);
        return stored;
    }
    // The reserved record is read again (for change-watching) and overwritten with the buffer.
    const store::Snapshot saved = table().save(ctx);
    // Fetching the reservation replaces the buffer, so the typed values are copied back from the
    // snapshot before the update.
    Status stored = table().fetchAt(ctx, reserved);
    if (stored) {
        store::Record& buffer = *ctx.state(id()).buffer;
        for (std::size_t i = 0; i < saved.buffer.size(); ++i)
            buffer.setValue(int(i), saved.buffer[i]);
        // The update and the dropping of the reservation note are one transaction, so either both
        // happen or neither does.
        stored = inTransaction(ctx, [&] {
            Status written = table().tryUpdate(ctx);
            if (written)
                written = table().storeTable(ctx).dropReservation(reserved.toLongLong());
            return written;
        });
    }
    // On failure the reservation stays, so a later insert or cancelInsert() can still use it.
    if (!stored) {
        table().restore(ctx, saved);
        table().reportWriteFailure(TableObject::Write::Insert, stored);
        return stored;
    }
    reserved.clear();
    return stored;
}

int RelationObject::validateField(Context& ctx, int field, bool showMessage) const {
    for (const auto& required : kRequiredValues) {
        if (required.table != id() || required.field != field)
            continue;
        // A text passes when it holds more than blanks, a number when it is not 0. Example: a
        // STATECODE of "  " is refused.
        const store::Value value = ctx.state(id()).buffer->value(field - 1);
        const QString* text = std::get_if<QString>(&value);
        if (text ? !text->trimmed().isEmpty() : store::toInteger(value) != 0)
            break;
        if (showMessage)
            ErrorReporter::instance().report(
                RecordMessage::RequiredValue,
                {.file = table().messageName(), .field = QString::fromLatin1(required.fieldText)});
        return field;
    }
    for (const auto& check : kFieldChecks) {
        if (check.table != id() || check.field != field)
            continue;
        TableObject& other = tableObject(check.key.table);
        // A looked-up table that cannot be opened counts as a refusal, with no message.
        if (!other.open(ctx))
            return field;
        const store::Snapshot saved = other.save(ctx);
        const int into = other.def().keys.at(std::size_t(check.key.index)).components.front();
        const store::Value value = ctx.state(id()).buffer->value(field - 1);
        // The value is converted to the stored form of the key's first component and fetched, and
        // the other table's buffer and position are restored before it is closed. Example: a
        // project leader of 0 with no employee 0 is refused as The number 0.
        ctx.state(check.key.table)
            .buffer->setValue(into,
                              store::storedValue(other.def().fields.at(std::size_t(into)), value));
        const bool found = other.fetch(ctx, check.key).ok();
        other.restore(ctx, saved);
        other.close(ctx);
        if (found)
            return 0;
        if (showMessage)
            ErrorReporter::instance().report(RecordMessage::FieldContentsError,
                                             {.file = table().messageName(),
                                              .field = QString::fromLatin1(check.fieldText),
                                              .message = QString::fromLatin1(check.fileText),
                                              .missing = missingValue(value)});
        return field;
    }
    return 0;
}

int RelationObject::validateRecord(Context& ctx, bool showMessage) const {
    const int fields = int(table().def().fields.size());
    // Fields are tried in order and the first refusal stops the loop, so at most one message is
    // shown.
    for (int field = 1; field <= fields; ++field)
        if (validateField(ctx, field, showMessage) != 0)
            return field;
    return 0;
}

int removeAbandonedReservations(Context& ctx) {
    store::Database& db = ctx.reg().database();
    // Nothing is done, and 0 is returned, when the register cannot be opened, is read-only, or
    // cannot list its reservations.
    if (!db.ensureOpen() || db.isReadOnly())
        return 0;
    const auto abandoned = db.backend().abandonedReservations();
    if (!abandoned)
        return 0;
    int removed = 0;
    for (const store::Reservation& r : abandoned.value()) {
        // Only a table that numbers its records reserves them.
        for (TableId id : kFileTables) {
            TableObject& t = tableObject(id);
            const auto& keys = t.def().keys;
            // A reservation is matched to a table with a numbered key by physical name, ignoring
            // case. Its row number, as decimal text, is the record's position.
            if (std::none_of(keys.begin(), keys.end(),
                             [](const auto& k) { return k.autoNumber; }) ||
                t.def().physicalName.compare(r.table, Qt::CaseInsensitive) != 0 || !t.open(ctx))
                continue;
            const store::Snapshot saved = t.save(ctx);
            const Status done = inTransaction(ctx, [&] {
                Status gone = t.fetchAt(ctx, QString::number(r.row));
                if (gone)
                    gone = t.tryRemove(ctx);
                // A row already gone still has its note dropped. removed counts the tables whose
                // transaction succeeded.
                if (gone || gone.is(ErrorKind::NotFound))
                    return t.storeTable(ctx).dropReservation(r.row);
                return gone;
            });
            t.restore(ctx, saved);
            t.close(ctx);
            if (done)
                ++removed;
        }
    }
    return removed;
}

namespace relation {
// One object per table, made with only its TableId, so each uses the shared entries built from
// relations().
#define ORVALIS_RELATION_OBJECT(Name, ...) constinit RelationObject Name{TableId::Name};
ORVALIS_TABLES(ORVALIS_RELATION_OBJECT)
#undef ORVALIS_RELATION_OBJECT
} // namespace relation

RelationObject& relationObject(TableId id) {
#define ORVALIS_RELATION_OBJECT(Name, ...) &relation::Name,
    // Indexed by int(id), so the objects must appear in TableId order as ORVALIS_TABLES lists
    // them.
    static RelationObject* const objects[kTableCount] = {ORVALIS_TABLES(ORVALIS_RELATION_OBJECT)};
#undef ORVALIS_RELATION_OBJECT
    return *objects[int(id)];
}

} // namespace orvalis
