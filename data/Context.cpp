/*
 * Builds a Context in the program's register or a given one, and points each table's state at this
 * Context's own record buffer; ALT gets its own buffer of the Tasks record type.
 */
#include "data/Context.h"

#include "data/Register.h"

namespace orvalis {

Context::Context() : Context(Register::program()) {}

Context::Context(Register& in) : register_(&in) {
    state(TableId::Project).buffer = &PRO;
    state(TableId::Tasks).buffer = &TAS;
    state(TableId::Assigned).buffer = &ASS;
    state(TableId::Status).buffer = &STS;
    state(TableId::State).buffer = &STA;
    state(TableId::Employee).buffer = &EMP;
    state(TableId::Phone).buffer = &PHO;
    state(TableId::ALT).buffer = &ALT;
}

} // namespace orvalis
