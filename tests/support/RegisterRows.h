#pragma once

#include "data/Context.h"
#include "data/TableObject.h"

#include <QStringList>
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

// An employee record as the test writes it: the fields the windows show, in record order.
inline void addEmployee(qint64 id, qint64 ssn, const QString& first, const QString& last,
                        const QString& state = {}, const QString& initial = {}) {
    addRow(TableId::Employee,
           {id, ssn, first, initial, last, QString("1 Main St"), QString(), QString("Springfield"),
            state, QString("12345"), QString("S"), qint64(0), qint64(73000)});
}

inline void addPhone(qint64 employee, const QString& type, qint64 number, qint64 extension = 0,
                     const QString& description = {}) {
    addRow(TableId::Phone, {employee, type, number, extension, description});
}

// The rows of a table, each as its values joined by "|", in the order of `key`.
inline QStringList rowsOf(TableId table, Key key) {
    Context c;
    QStringList out;
    TableObject& t = tableObject(table);
    t.open(c);
    t.setOrder(c, key);
    while (t.next(c)) {
        QStringList values;
        const store::Record& buffer = *c.state(table).buffer;
        for (std::size_t f = 0; f < t.def().fields.size(); ++f)
            values << store::toText(buffer.value(int(f)));
        out << values.join('|');
    }
    t.close(c);
    return out;
}

inline int countOf(TableId table, Key key) {
    Context c;
    int n = 0;
    TableObject& t = tableObject(table);
    t.open(c);
    t.setOrder(c, key);
    while (t.next(c))
        ++n;
    t.close(c);
    return n;
}

} // namespace orvalis::test
