#pragma once

#include "projects/BrowseFixture.h"
#include "support/RegisterRows.h"

#include "store/Database.h"

#include <QLineEdit>

namespace orvalis::test {

// `count` telephone numbers of one employee, written in one transaction.
inline void addPhones(qint64 employee, int count) {
    Context c;
    QVERIFY(table::Phone.open(c));
    store::Transaction transaction(theRegister());
    QVERIFY(transaction.ok());
    for (int i = 0; i < count; ++i) {
        c.PHO.EMPLOYEEID = qint32(employee);
        c.PHO.PHONETYPE = QString("HWEO").at(i % 4);
        c.PHO.PHONENUMBER = 2125550000 + i;
        c.PHO.EXTENSION = 0;
        c.PHO.OTHERDESCRIPTION = QString("Line %1").arg(i);
        QVERIFY(table::Phone.tryInsert(c));
    }
    QVERIFY(transaction.commit());
    table::Phone.close(c);
}

template <class W> W* control(WindowProcedure* p, const char* useLabel) {
    return p->controls().widget<W>(p->controls().find(QString::fromLatin1(useLabel)));
}

// Types into an entry as the user does and leaves it (the form takes the value then).
inline void typeInto(QLineEdit* entry, const QString& text) {
    entry->setFocus();
    entry->selectAll();
    if (text.isEmpty())
        QTest::keyClick(entry, Qt::Key_Delete);
    else
        // Character by character with its text, which also carries letters beyond Latin-1.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    emit entry->editingFinished();
}

} // namespace orvalis::test
