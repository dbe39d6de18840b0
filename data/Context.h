#pragma once

#include "data/Dictionary.h"
#include "data/Records.h"
#include "data/Requests.h"
#include "store/TableState.h"

#include <array>

namespace orvalis {

class Register;

// The request globals that a caller and the procedure it calls exchange.
struct Globals {
    quint8 Request = NoRequest; // RequestCode
    quint8 Response = 0;        // ResponseCode
    qint32 NavRequest = 0;      // 0, or the ToolbarButton to go on with
};

// A logical thread of the program: every table's record buffer, position and open count, and
// the request globals. Each procedure started from the frame on a thread of its own gets a new
// Context; a procedure called from another runs in its caller's Context. A procedure binds the
// buffers it uses: `auto& PRO = ctx.PRO;`. Not copyable: the table states point at the buffers.
//
// A Context works in one register for its whole life, as LevelDB's objects work in their Env:
// the table and relation objects reach the register through the Context they are given. One
// made without naming a register works in the program's register (Register::program()); a
// procedure started on a new Context by another gets its caller's register
// (`Context(caller.reg())`).
class Context {
public:
    Context();
    explicit Context(Register& in);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    ProjectRecord PRO;
    TasksRecord TAS;
    AssignedRecord ASS;
    StatusRecord STS;
    StateRecord STA;
    EmployeeRecord EMP;
    PhoneRecord PHO;
    TasksRecord ALT;
    Globals glo;

    // The register this Context reads and writes.
    Register& reg() const { return *register_; }

    store::TableState& state(TableId table) { return states_.at(std::size_t(table)); }
    const store::TableState& state(TableId table) const { return states_.at(std::size_t(table)); }

    // The record that begin insert stored to reserve an automatic number, from then until the
    // insert is stored or cancelled (empty when there is none). Kept by the relation objects.
    QString& reservedPosition(TableId table) { return reserved_.at(std::size_t(table)); }

private:
    Register* register_;
    std::array<store::TableState, kTableCount> states_;
    std::array<QString, kTableCount> reserved_;
};

} // namespace orvalis
