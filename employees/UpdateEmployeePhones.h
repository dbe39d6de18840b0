#pragma once

#include "components/Form.h"

namespace orvalis {

// The phone form: adds, changes, views or deletes the telephone number in the Phone buffer, for
// the employee whose number the caller put in PHO:EMPLOYEEID. Choosing a type, and saving, puts
// the type's own description in place of one that does not name the type.
class UpdateEmployeePhones : public FormProcedure {
    Q_OBJECT
public:
    explicit UpdateEmployeePhones(Context& ctx);

    // Chooses a type as a click on its radio button does (no button for an unknown code).
    void chooseType(const QString& code);

protected:
    void buildWindow() override;
    void primeRecord() override;
    void opened() override;
    bool acceptControl(int control) override;

private:
    void describe();
    void showType();

    int group_ = 0;
    QList<int> radios_;
};

} // namespace orvalis
