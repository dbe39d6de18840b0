#pragma once

#include "data/TableObject.h"

namespace orvalis {

// A group of writes that the Context's register takes as one: what the writes made through the
// table and relation objects while it lives is committed together, or not at all. Another copy of
// the program sees either none of the group's changes or all of them, and a crash in the middle
// leaves the register as it was before the group began. The relation objects' own transactions
// nest inside it.
//
// Begun when made; ended without commit() (a failure, or the scope left early), it rolls back.
// Beginning waits for another station's writes up to the lock wait. If the register cannot take
// part in transactions the writes are made one by one, as the relation objects make them then.
// Any other failure to begin is the fatal "Transaction cancelled", naming `table`, and ok() is
// false: the caller writes nothing.
class RegisterTransaction {
public:
    RegisterTransaction(const Context& ctx, const TableObject& table);
    ~RegisterTransaction();
    RegisterTransaction(const RegisterTransaction&) = delete;
    RegisterTransaction& operator=(const RegisterTransaction&) = delete;

    bool ok() const { return ok_; }
    // Makes the group's writes lasting. A failed commit has rolled everything back; it is
    // reported as "Record was not updated" on `table` and returned.
    store::Status commit();
    // Undoes the group's writes (nothing when already committed or rolled back).
    void rollback();

private:
    store::Database& db_;
    const TableObject& table_;
    bool ok_ = false;
    bool open_ = false; // a transaction was begun and not yet ended
};

} // namespace orvalis
