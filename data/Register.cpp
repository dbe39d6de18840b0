#include "data/Register.h"

#include "runtime/Paths.h"

#include <QDir>

namespace orvalis {

Register::Register() {
    usesTransactions_.fill(true);
    tables_.reserve(kTableCount);
    for (int i = 0; i < kTableCount; ++i)
        tables_.emplace_back(db_, tableDef(TableId(i)));
}

Register::Register(const QString& location) : Register() {
    db_.setLocation(location);
}

Register::~Register() = default;

void Register::setLocation(const QString& location) {
    db_.close();
    db_.setLocation(location);
    // What was learnt about the register at the old place says nothing about the new one.
    usesTransactions_.fill(true);
}

Register& Register::program() {
    static Register theProgramsRegister;
    return theProgramsRegister;
}

QString defaultRegisterLocation() {
    const QString location = Paths::registerFile();
    const QString own = Paths::dataDirectory();
    if (location.startsWith(own + u'/'))
        QDir().mkpath(own);
    return location;
}

} // namespace orvalis
