#pragma once

#include "data/Context.h"
#include "data/TableObject.h"

#include <QTest>

#include <initializer_list>

namespace orvalis::test {

// Stores one record, its fields given in order (those left out stay empty), through a Context of
// its own so that the test's buffers are untouched; the relation rules are deliberately skipped,
// so a test can set up any state, including what a form should refuse.
inline void addRow(TableId table, std::initializer_list<store::Value> values) {
    Context c;
    TableObject& t = tableObject(table);
    QVERIFY(t.open(c));
    int field = 0;
    for (const auto& v : values)
        c.state(table).buffer->setValue(field++, v);
    QVERIFY(t.tryInsert(c).ok());
    t.close(c);
}

} // namespace orvalis::test
