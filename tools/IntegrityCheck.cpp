#include "tools/IntegrityCheck.h"

#include "data/TableObject.h"
#include "tools/RegisterTables.h"

#include <QHash>
#include <QSet>

namespace orvalis::tools {

namespace {

// The numbers held in one field of every record, with the positions of the records holding each.
store::Result<QHash<qint32, QStringList>> numbers(Context& ctx, TableId table,
                                                  const qint32& field) {
    QHash<qint32, QStringList> seen;
    const store::Status read = forEachRecord(ctx, table, [&] {
        seen[field] << tableObject(table).position(ctx);
        return true;
    });
    if (!read)
        return read.error();
    return seen;
}

void reportDuplicates(const QHash<qint32, QStringList>& seen, const QString& what,
                      QStringList& problems) {
    QList<qint32> twice;
    for (auto it = seen.begin(); it != seen.end(); ++it)
        if (it.value().size() > 1 && it.key() != 0)
            twice.append(it.key());
    std::sort(twice.begin(), twice.end());
    for (qint32 number : twice)
        problems << QStringLiteral("%1 number %2 is held by %3 records, at positions %4")
                        .arg(what)
                        .arg(number)
                        .arg(seen.value(number).size())
                        .arg(seen.value(number).join(QStringLiteral(", ")));
}

// Number 0 is no number: a record that holds it points nowhere.
bool exists(const QHash<qint32, QStringList>& seen, qint32 number) {
    return number != 0 && seen.contains(number);
}

// A record that every key of its table leaves out: no browse, lookup or relation can reach it.
bool inNoKey(const store::TableDef& def, const store::Record& record) {
    for (const auto& key : def.keys) {
        if (!key.excludeEmpty)
            return false;
        for (int c : key.components)
            if (!store::isEmptyValue(record.value(c)))
                return false;
    }
    return true;
}

// Values the store cannot read as their field's type, and records no key reaches, in every table.
store::Status checkRecords(Context& ctx, QStringList& problems) {
    for (const QString& label : tableLabels()) {
        const TableId table = *tableByLabel(label);
        const TableObject& t = tableObject(table);
        const store::TableDef& def = t.def();
        const store::Record& buffer = *ctx.state(table).buffer;
        // Values of the unique keys that the numbers below do not cover, with their records.
        std::vector<QHash<QString, QStringList>> held(def.keys.size());
        const store::Status read = forEachRecord(ctx, table, [&] {
            const QString record =
                QStringLiteral("%1 record at position %2").arg(def.label, t.position(ctx));
            for (const auto& odd : t.unreadable(ctx)) {
                const store::FieldDef& field = def.fields.at(std::size_t(odd.field));
                problems << QStringLiteral("%1: %2 holds %3, which is not %4")
                                .arg(record, field.name, odd.stored,
                                     field.isText() ? QStringLiteral("text")
                                     : isDateField(field)
                                         ? QStringLiteral("a date")
                                         : QStringLiteral("a number in the field's range"));
            }
            if (inNoKey(def, buffer))
                problems << QStringLiteral("%1 is in none of the table's keys, so the program "
                                           "cannot show it")
                                .arg(record);
            for (std::size_t k = 0; k < def.keys.size(); ++k) {
                const store::KeyDef& key = def.keys[k];
                if (!key.unique || key.autoNumber)
                    continue;
                QStringList parts;
                bool empty = true;
                for (int c : key.components) {
                    const store::Value v = buffer.value(c);
                    empty = empty && store::isEmptyValue(v);
                    parts << store::toText(store::storedValue(def.fields.at(std::size_t(c)), v))
                                 .toUpper();
                }
                if (!empty)
                    held[k][parts.join(u'|')] << t.position(ctx);
            }
            return true;
        });
        if (!read)
            return read;
        for (std::size_t k = 0; k < held.size(); ++k) {
            QStringList values = held[k].keys();
            values.sort();
            for (const QString& value : values)
                if (held[k].value(value).size() > 1)
                    problems << QStringLiteral("%1 records at positions %2 share the value \"%3\" "
                                               "of the unique key %4")
                                    .arg(def.label, held[k].value(value).join(QStringLiteral(", ")),
                                         value, def.keyLabel(int(k)));
        }
    }
    return {};
}

} // namespace

store::Result<QStringList> checkRegister(Context& ctx) {
    QStringList problems;
    if (store::Status s = checkRecords(ctx, problems); !s)
        return s.error();
    const auto projects = numbers(ctx, TableId::Project, ctx.PRO.PROJECTID);
    if (!projects)
        return projects.error();
    const auto tasks = numbers(ctx, TableId::Tasks, ctx.TAS.TASKID);
    if (!tasks)
        return tasks.error();
    const auto employees = numbers(ctx, TableId::Employee, ctx.EMP.EMPLOYEEID);
    if (!employees)
        return employees.error();
    reportDuplicates(projects.value(), QStringLiteral("Project"), problems);
    reportDuplicates(tasks.value(), QStringLiteral("Task"), problems);
    reportDuplicates(employees.value(), QStringLiteral("Employee"), problems);

    // Numbers reserved by copies of the program that ended without completing their record.
    const auto abandoned = theRegister().backend().abandonedReservations();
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

    store::Status read = forEachRecord(ctx, TableId::Tasks, [&] {
        if (!exists(projects.value(), ctx.TAS.PROJECTID))
            problems << QStringLiteral("Task %1 (\"%2\") belongs to project %3, which does not "
                                       "exist")
                            .arg(ctx.TAS.TASKID)
                            .arg(ctx.TAS.TITLE)
                            .arg(ctx.TAS.PROJECTID);
        return true;
    });
    if (!read)
        return read.error();
    read = forEachRecord(ctx, TableId::Assigned, [&] {
        if (!exists(tasks.value(), ctx.ASS.TASKID))
            problems << QStringLiteral("Employee %1 is assigned to task %2, which does not exist")
                            .arg(ctx.ASS.EMPLOYEEID)
                            .arg(ctx.ASS.TASKID);
        if (!exists(employees.value(), ctx.ASS.EMPLOYEEID))
            problems << QStringLiteral("Task %1 is assigned to employee %2, who does not exist")
                            .arg(ctx.ASS.TASKID)
                            .arg(ctx.ASS.EMPLOYEEID);
        return true;
    });
    if (!read)
        return read.error();
    read = forEachRecord(ctx, TableId::Phone, [&] {
        if (!exists(employees.value(), ctx.PHO.EMPLOYEEID))
            problems << QStringLiteral("A phone number of type \"%1\" belongs to employee %2, who "
                                       "does not exist")
                            .arg(ctx.PHO.PHONETYPE)
                            .arg(ctx.PHO.EMPLOYEEID);
        return true;
    });
    if (!read)
        return read.error();
    return problems;
}

} // namespace orvalis::tools
