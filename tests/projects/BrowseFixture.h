#pragma once

#include "components/BrowseList.h"
#include "components/WindowProcedure.h"
#include "data/TableObject.h"
#include "runtime/window/WindowEngine.h"
#include "support/TemporaryRegister.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace orvalis::test {

// The register of a browse test: the tables stay closed, each window opening its own on a
// Context of its own; `location` names a register built once for several tests.
struct RegisterFixture : TemporaryRegister {
    explicit RegisterFixture(const QString& location = {})
        : TemporaryRegister({.openTables = false, .location = location}) {}
};

// A window procedure that only calls others: the caller side of a request.
class Caller : public WindowProcedure {
public:
    Caller(Context& ctx, TableId table)
        : WindowProcedure(ctx, QStringLiteral("Caller"), 2), table_(table) {}

protected:
    bool openTables() override { return tableObject(table_).open(ctx()); }
    void closeTables() override { tableObject(table_).close(ctx()); }
    void buildWindow() override {}

private:
    TableId table_;
};

// Closes a procedure's window and lets it finish and delete itself.
inline void closeAndFinish(WindowProcedure* procedure) {
    QPointer<WindowProcedure> p(procedure);
    if (p && p->isOpen())
        p->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline BrowseList* listOf(WindowProcedure* procedure) {
    return procedure->controls().widget<BrowseList>(procedure->controls().find("?BROWSE:1"));
}

inline QAbstractButton* buttonOf(WindowProcedure* procedure, const char* useLabel) {
    const int number = procedure->controls().find(QString::fromLatin1(useLabel));
    return procedure->controls().widget<QAbstractButton>(number);
}

// The texts of one column of the page on screen.
inline QStringList column(const BrowseList* list, int column = 0) {
    QStringList out;
    for (int r = 0; r < list->rows(); ++r)
        out << list->text(r, column);
    return out;
}

inline quint64 reads() {
    return theRegister().recordsRead();
}

} // namespace orvalis::test
