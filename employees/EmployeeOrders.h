#pragma once

class QTabWidget;

namespace orvalis {

class BrowseList;
class WindowControls;

// The two orders of an employee list, in tab order: by name (last, first, middle initial) with a
// locator on the last name, and by social security number with a locator on the number.
void addEmployeeOrders(BrowseList& list);

// The sheet whose tabs "Name..." and "Social security number..." choose the order of `list`:
// the one list moves onto the page shown and reads that page's order. A tab other than the
// second chooses the name order.
QTabWidget* addEmployeeOrderSheet(WindowControls& controls, BrowseList& list);

} // namespace orvalis
