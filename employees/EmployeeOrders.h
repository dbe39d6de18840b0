#pragma once

#include "components/WindowDeclaration.h"

#include <vector>

class QTabWidget;

namespace orvalis {

class BrowseList;
class WindowControls;

// The two orders of an employee list, in tab order: by name (last, first, middle initial) with a
// locator on the last name, and by social security number with a locator on the number.
void addEmployeeOrders(BrowseList& list);

// The declared sheet "?CURRENTTAB" whose tabs "Name..." and "Social security number..." choose
// the order of the list "?BROWSE:1", which `makeList` makes and which starts on the first tab.
std::vector<ControlDeclaration> employeeOrderSheet(std::function<QWidget*(QWidget*)> makeList);

// Once the window is built from employeeOrderSheet(): the one list moves onto the page shown and
// reads that page's order. A tab other than the second chooses the name order.
QTabWidget* followEmployeeOrders(WindowControls& controls);

} // namespace orvalis
