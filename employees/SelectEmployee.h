#pragma once

#include "components/BrowseProcedure.h"

class QTabWidget;

namespace orvalis {

// The list from which a caller picks an employee, by name or by social security number. With the
// select request it opens on the employee whose number the caller put in EMP:EMPLOYEEID (else
// where the buffer's name would be), and the chosen employee comes back in the Employee buffer;
// closing without a choice puts the buffer and position back. It never writes.
class SelectEmployee : public BrowseProcedure {
    Q_OBJECT
public:
    explicit SelectEmployee(Context& ctx);

    QTabWidget* sheet() const { return sheet_; }

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void opened() override;

private:
    QTabWidget* sheet_ = nullptr;
};

} // namespace orvalis
