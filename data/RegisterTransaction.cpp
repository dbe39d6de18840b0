#include "data/RegisterTransaction.h"

#include "data/ErrorReporter.h"

namespace orvalis {

RegisterTransaction::RegisterTransaction(TableObject& table) : table_(table) {
    store::Database& db = table_.storeTable().database();
    const store::Status began = db.begin();
    if (began) {
        ok_ = open_ = true;
        return;
    }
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
    const store::Status done = table_.storeTable().database().commit();
    if (!done)
        table_.reportWriteFailure(TableObject::Write::Update, done);
    return done;
}

void RegisterTransaction::rollback() {
    if (!open_)
        return;
    open_ = false;
    table_.storeTable().database().rollback().ok();
}

} // namespace orvalis
