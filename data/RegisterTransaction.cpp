/*
 * Begins the register's transaction when the object is made. open_ tracks whether one is live, so
 * commit() and rollback() each act once and the destructor rolls back anything left uncommitted.
 */
#include "data/RegisterTransaction.h"

#include "data/ErrorReporter.h"

namespace orvalis {

RegisterTransaction::RegisterTransaction(const Context& ctx, const TableObject& table)
    : db_(ctx.reg().database()), table_(table) {
    const store::Status began = db_.begin();
    if (began) {
        ok_ = open_ = true;
        return;
    }
    // A register without transactions still counts as ok. open_ stays false, so commit() returns
    // success without writing.
    if (began.is(store::ErrorKind::NoTransactions)) {
        ok_ = true;
        return;
    }
    ErrorReporter::instance().report(RecordMessage::TransactionCancelled,
                                     {.file = table_.messageName(), .errorText = began.text()});
}

RegisterTransaction::~RegisterTransaction() {
    rollback();
}

store::Status RegisterTransaction::commit() {
    if (!open_)
        return {};
    open_ = false;
    const store::Status done = db_.commit();
    if (!done)
        table_.reportWriteFailure(TableObject::Write::Update, done);
    return done;
}

void RegisterTransaction::rollback() {
    if (!open_)
        return;
    open_ = false;
    db_.rollback().ok();
}

} // namespace orvalis
