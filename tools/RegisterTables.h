#pragma once

#include "data/Context.h"
#include "store/Result.h"
#include "store/Value.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvalis::tools {

// The tables the command line names, by their labels (Project, Tasks, Assigned, Status, State,
// Employee, Phone) matched without regard to case. The alias ALT is not one of them: it is the
// tasks file again.
std::optional<TableId> tableByLabel(const QString& label);
QStringList tableLabels();

// The field of `table` named `name`, with or without the table's prefix ("TITLE", "pro:title"),
// without regard to case; -1 when there is none.
int fieldByName(TableId table, const QString& name);

// Dates are day numbers in LONG fields whose names say so.
bool isDateField(const store::FieldDef& field);

// A field's value as the command line writes it: numbers in decimal, dates as YYYY-MM-DD (empty
// for no date; a value that is no calendar date stays a plain number), texts as they are.
QString fieldText(const store::FieldDef& field, const store::Value& value);

// The value that fieldText wrote, read back; an explanation when the text does not fit the field
// (not a number, negative or beyond the field's range, longer than the field, not a calendar date
// written YYYY-MM-DD). An empty text is 0 for numbers and dates.
struct FieldValue {
    store::Value value;
    QString error; // empty when the text was good
};
FieldValue fieldValue(const store::FieldDef& field, const QString& text);

// Visits every record of the table once, in the order they were stored, the records that every
// key leaves out included, the record being in the context's buffer and read last. Stops early when
// `visit` returns false. A read that fails is returned (after the table object has reported it).
store::Status forEachRecord(Context& ctx, TableId table, const std::function<bool()>& visit);

// Reports a whole-table read that failed (a damaged key as the table object reports it) and
// returns it.
store::Status reportedRead(TableId table, store::Status read);

} // namespace orvalis::tools
