#pragma once

#include "runtime/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvalis::test {

// Points the user's config and data directories at a temporary directory, so that project.INI,
// profile.ini and the register of a test never touch the user's own. Create it before start-up.
class PrivateHome {
public:
    PrivateHome() {
        QDir(dir_.path()).mkpath(QStringLiteral("config/orvalis"));
        QDir(dir_.path()).mkpath(QStringLiteral("data/orvalis"));
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
        qunsetenv("ORVALIS_DATA");
    }
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

    // Empties project.INI and profile.ini between tests.
    void forget() const {
        QFile::remove(Paths::projectIni());
        QFile::remove(Paths::userProfile());
    }

private:
    QTemporaryDir dir_;
};

} // namespace orvalis::test
