#include "tools/IntegrityCheck.h"

#include "data/RelationObject.h"
#include "data/TableObject.h"
#include "runtime/Picture.h"
#include "tools/RegisterTables.h"

#include <algorithm>
#include <utility>

namespace orvalis::tools {

namespace {

// Every question is one read of the register that the store answers as a whole, so the check
// costs about what the same questions cost asked of the register directly, and holds only what
// it reports.

int field(TableId table, const char* name) {
    return fieldByName(table, QLatin1String(name));
}

qint64 number(const store::Row& row, int field) {
    return store::toInteger(row.values.at(std::size_t(field)));
}

QString text(const store::Row& row, int field) {
    return store::toText(row.values.at(std::size_t(field)));
}

// The records sharing a value of key `key`, each group with that value as the check names it (the
// key's components joined by "|", in capitals) and its records' positions in stored order,
// sorted by that value.
store::Result<std::vector<std::pair<QString, QStringList>>> repeated(Context& ctx, TableId table,
                                                                     int key) {
    TableObject& t = tableObject(table);
    const store::TableDef& def = t.def();
    const auto groups = t.storeTable(ctx).repeatedKeyValues(ctx.state(table), key);
    if (!groups)
        return reportedRead(table, groups.status()).error();
    std::vector<std::pair<QString, QStringList>> found;
    const store::Record& buffer = *ctx.state(table).buffer;
    for (const std::vector<qint64>& rows : groups.value()) {
        QStringList positions;
        for (qint64 row : rows)
            positions << QString::number(row);
        if (store::Status read = t.fetchAt(ctx, positions.front()); !read)
            return read.error();
        QStringList parts;
        for (int c : def.keys.at(std::size_t(key)).components)
            parts << store::toText(
                         store::storedValue(def.fields.at(std::size_t(c)), buffer.value(c)))
                         .toUpper();
        found.emplace_back(parts.join(u'|'), positions);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

// Numbers held by more than one record of a table, in the key that gives them out.
store::Status reportDuplicates(Context& ctx, TableId table, const QString& what,
                               QStringList& problems) {
    const store::TableDef& def = tableDef(table);
    const auto numbered = std::find_if(def.keys.begin(), def.keys.end(),
                                       [](const store::KeyDef& k) { return k.autoNumber; });
    const auto groups = repeated(ctx, table, int(numbered - def.keys.begin()));
    if (!groups)
        return groups.error();
    std::vector<std::pair<qint64, QStringList>> twice;
    for (const auto& [value, positions] : groups.value())
        twice.emplace_back(value.toLongLong(), positions);
    std::sort(twice.begin(), twice.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [value, positions] : twice)
        problems << QStringLiteral("%1 number %2 is held by %3 records, at positions %4")
                        .arg(what)
                        .arg(value)
                        .arg(positions.size())
                        .arg(positions.join(QStringLiteral(", ")));
    return {};
}

// Values the store cannot read as their field's type, records no key reaches, and values of
// unique keys held twice, in every table.
store::Status checkRecords(Context& ctx, QStringList& problems) {
    for (const QString& label : tableLabels()) {
        const TableId table = *tableByLabel(label);
        store::Table& t = tableObject(table).storeTable(ctx);
        const store::TableDef& def = t.def();
        const store::Status read = t.scanUnsound(ctx.state(table), [&](const store::Row& row) {
            const QString record =
                QStringLiteral("%1 record at position %2").arg(def.label).arg(row.id);
            for (const auto& odd : row.unreadable) {
                const store::FieldDef& field = def.fields.at(std::size_t(odd.field));
                problems << QStringLiteral("%1: %2 holds %3, which is not %4")
                                .arg(record, field.name, odd.stored,
                                     field.isText() ? QStringLiteral("text")
                                     : isDateField(field)
                                         ? QStringLiteral("a date")
                                         : QStringLiteral("a number in the field's range"));
            }
            if (t.inNoKey(row.values))
                problems << QStringLiteral("%1 is in none of the table's keys, so the program "
                                           "cannot show it")
                                .arg(record);
            return true;
        });
        if (!read)
            return reportedRead(table, read);
        // The numbers below are reported on their own.
        for (std::size_t k = 0; k < def.keys.size(); ++k) {
            if (!def.keys[k].unique || def.keys[k].autoNumber)
                continue;
            const auto groups = repeated(ctx, table, int(k));
            if (!groups)
                return groups.error();
            for (const auto& [value, positions] : groups.value())
                problems << QStringLiteral("%1 records at positions %2 share the value \"%3\" "
                                           "of the unique key %4")
                                .arg(def.label, positions.join(QStringLiteral(", ")), value,
                                     def.keyLabel(int(k)));
        }
    }
    return {};
}

// What the check says of a record whose relation names a parent record that does not exist, by
// child and parent table. A relation without its own words here is reported by position.
struct OrphanText {
    TableId child;
    TableId parent;
    QString (*say)(const store::Row& row);
};

const OrphanText kOrphanTexts[] = {
    {TableId::Tasks, TableId::Project,
     [](const store::Row& row) {
         return QStringLiteral("Task %1 (\"%2\") belongs to project %3, which does not exist")
             .arg(number(row, field(TableId::Tasks, "TASKID")))
             .arg(text(row, field(TableId::Tasks, "TITLE")))
             .arg(number(row, field(TableId::Tasks, "PROJECTID")));
     }},
    {TableId::Assigned, TableId::Tasks,
     [](const store::Row& row) {
         return QStringLiteral("Employee %1 is assigned to task %2, which does not exist")
             .arg(number(row, field(TableId::Assigned, "EMPLOYEEID")))
             .arg(number(row, field(TableId::Assigned, "TASKID")));
     }},
    {TableId::Assigned, TableId::Employee,
     [](const store::Row& row) {
         return QStringLiteral("Task %1 is assigned to employee %2, who does not exist")
             .arg(number(row, field(TableId::Assigned, "TASKID")))
             .arg(number(row, field(TableId::Assigned, "EMPLOYEEID")));
     }},
    {TableId::Phone, TableId::Employee,
     [](const store::Row& row) {
         return QStringLiteral("A phone number of type \"%1\" belongs to employee %2, who does "
                               "not exist")
             .arg(text(row, field(TableId::Phone, "PHONETYPE")))
             .arg(number(row, field(TableId::Phone, "EMPLOYEEID")));
     }},
};

QString orphanText(TableId child, TableId parent, const store::Row& row) {
    for (const OrphanText& t : kOrphanTexts)
        if (t.child == child && t.parent == parent)
            return t.say(row);
    return QStringLiteral("The %1 record at position %2 names a %3 record that does not exist")
        .arg(tableDef(child).label)
        .arg(row.id)
        .arg(tableDef(parent).label);
}

// The relations whose children may not outlive their parent (a delete of the parent cascades or
// is refused), a child table's with their parents in table order. A relation of the alias that
// repeats one of its file's own is asked once, as the file's own.
std::vector<const Relation*> guardedRelations(TableId child) {
    std::vector<const Relation*> guarded;
    for (const Relation& r : relations())
        if (r.kind == Relation::Kind::Children && r.other() == child &&
            (r.onDelete == RelationRule::Cascade || r.onDelete == RelationRule::Restrict))
            guarded.push_back(&r);
    std::stable_sort(guarded.begin(), guarded.end(),
                     [](const Relation* a, const Relation* b) { return a->table < b->table; });
    std::vector<const Relation*> found;
    for (const Relation* r : guarded)
        if (std::none_of(found.begin(), found.end(), [&](const Relation* seen) {
                return tableDef(seen->table).physicalName == tableDef(r->table).physicalName;
            }))
            found.push_back(r);
    return found;
}

// The records of every table that name, through a relation, a record of another table that does
// not exist.
store::Status checkReferences(Context& ctx, QStringList& problems) {
    for (const QString& label : tableLabels()) {
        const TableId table = *tableByLabel(label);
        const std::vector<const Relation*> guarded = guardedRelations(table);
        if (guarded.empty())
            continue;
        std::vector<store::Table::Link> links;
        std::vector<const Relation*> owners; // the relation of each link
        for (const Relation* r : guarded)
            for (const FieldLink& link : r->links) {
                links.push_back(
                    {link.otherField, &tableObject(r->table).storeTable(ctx), link.field});
                owners.push_back(r);
            }
        const store::Status read = tableObject(table).storeTable(ctx).scanOrphans(
            ctx.state(table), links, [&](const store::Row& row, quint32 missing) {
                const Relation* said = nullptr;
                for (std::size_t i = 0; i < owners.size(); ++i)
                    if ((missing & (quint32(1) << i)) && owners[i] != said) {
                        problems << orphanText(table, owners[i]->table, row);
                        said = owners[i];
                    }
                return true;
            });
        if (!read)
            return reportedRead(table, read);
    }
    return {};
}

// Tasks that complete before they start: the task form refuses them and the level pass never
// makes them, so one found here was written around the program.
store::Status checkTaskDates(Context& ctx, QStringList& problems) {
    const int id = field(TableId::Tasks, "TASKID");
    const int title = field(TableId::Tasks, "TITLE");
    const int start = field(TableId::Tasks, "STARTDATE");
    const int completion = field(TableId::Tasks, "COMPLETIONDATE");
    const Picture shown = *Picture::fromText(QStringLiteral("d2"));
    const auto dateText = [&shown](qint64 day) {
        const QString date = shown.format(day);
        return date.isEmpty() ? QString::number(day) : date;
    };
    return reportedRead(
        TableId::Tasks,
        tableObject(TableId::Tasks)
            .storeTable(ctx)
            .scan(ctx.state(TableId::Tasks), [&](const store::Row& row) {
                const qint64 from = number(row, start);
                const qint64 to = number(row, completion);
                if (from > 0 && to > 0 && to < from)
                    problems << QStringLiteral("Task %1 (\"%2\") completes on %3, before it "
                                               "starts on %4")
                                    .arg(number(row, id))
                                    .arg(text(row, title), dateText(to), dateText(from));
                return true;
            }));
}

} // namespace

store::Result<QStringList> checkRegister(Context& ctx) {
    // Every question asked of one snapshot of the register.
    const store::ReadRun snapshot(ctx.reg().database());
    QStringList problems;
    if (store::Status s = checkRecords(ctx, problems); !s)
        return s.error();
    if (store::Status s =
            reportDuplicates(ctx, TableId::Project, QStringLiteral("Project"), problems);
        !s)
        return s.error();
    if (store::Status s = reportDuplicates(ctx, TableId::Tasks, QStringLiteral("Task"), problems);
        !s)
        return s.error();
    if (store::Status s =
            reportDuplicates(ctx, TableId::Employee, QStringLiteral("Employee"), problems);
        !s)
        return s.error();

    // Numbers reserved by copies of the program that ended without completing their record.
    const auto abandoned = ctx.reg().database().backend().abandonedReservations();
    if (!abandoned)
        return abandoned.error();
    for (const store::Reservation& r : abandoned.value())
        problems << QStringLiteral("The %1 record at position %2 was reserved for a new record by "
                                   "a copy of the program that is no longer running (process %3 "
                                   "on %4); the program removes it when it next starts")
                        .arg(r.table)
                        .arg(r.row)
                        .arg(r.process)
                        .arg(r.host);

    if (store::Status s = checkReferences(ctx, problems); !s)
        return s.error();
    if (store::Status s = checkTaskDates(ctx, problems); !s)
        return s.error();
    return problems;
}

} // namespace orvalis::tools
