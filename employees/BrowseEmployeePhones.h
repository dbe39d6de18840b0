#pragma once

#include "components/BrowseProcedure.h"

namespace orvalis {

class BrowseList;

// The telephone numbers of the employee in the Employee buffer, by type, edited where they stand:
// the type is chosen from a drop-down list and stored as its letter; the description is kept as
// typed. A new number belongs to that employee.
class BrowseEmployeePhones : public BrowseProcedure {
    Q_OBJECT
public:
    explicit BrowseEmployeePhones(Context& ctx);

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
};

// The columns and order of an employee's telephone numbers, shared by the stand-alone list and
// the employee form's tab (`standAlone` false: its narrower columns).
void addPhoneColumns(BrowseList& list, bool standAlone);

} // namespace orvalis
