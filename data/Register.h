#pragma once

#include "data/Dictionary.h"
#include "store/Database.h"
#include "store/Table.h"

#include <array>
#include <vector>

namespace orvalis {

// One register: the store database at its location, the store table of every table in it, and
// what the relation objects have learnt about it. Everything that changes while a register is in
// use lives here, so one process can hold several side by side (a copy from one register into
// another, a preview into a scratch register), each seeing only its own records.
//
// A Context names the register it works in; the table objects (table::Project, tableObject())
// and the relation objects (relation::Project, relationObject()) hold no state of their own and
// act on the register of the Context they are given.
//
// Not copyable nor movable: the store tables refer to the database. Close every Context's tables
// in a register (or let the Contexts go) before the register itself goes.
class Register {
public:
    // A register without a location: set one before the first table is opened.
    Register();
    explicit Register(const QString& location);
    ~Register();
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

    store::Database& database() { return db_; }
    const QString& location() const { return db_.location(); }
    // Points the register at another place (a file for SQLite, an address for a server); closes
    // it if it was open, and every table opens it again when next opened. What the relation
    // objects learnt about the old place is forgotten.
    void setLocation(const QString& location);
    void close() { db_.close(); }

    store::Table& table(TableId id) { return tables_.at(std::size_t(id)); }

    // False once the register has said it cannot take part in transactions when a relation
    // object of the table began one; the relation object writes without them from then on.
    bool usesTransactions(TableId id) const { return usesTransactions_.at(std::size_t(id)); }
    void stopTransactions(TableId id) { usesTransactions_.at(std::size_t(id)) = false; }

    // The program's register: the one start-up points at the user's register, and the one a
    // Context made without naming a register works in. It is the process's single default, made
    // on first use and living until exit, so that the window procedures, which make their
    // Contexts without knowing of registers, keep working as one program on one register; any
    // further register is an object its owner makes and hands to the Contexts that use it.
    static Register& program();

private:
    store::Database db_;
    std::vector<store::Table> tables_; // in TableId order, bound to db_
    std::array<bool, kTableCount> usesTransactions_;
};

// The register's place for this user (Paths::registerFile); the user's own data directory is
// created when the register is to be there and it is missing.
QString defaultRegisterLocation();

} // namespace orvalis
