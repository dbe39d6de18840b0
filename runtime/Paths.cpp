#include "runtime/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvalis {

namespace {

// An XDG base directory counts only when set to an absolute path; anything else is ignored, as
// the convention requires, so a stray relative value cannot scatter files into the current
// directory.
QString xdgDirectory(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::homePath() + u'/' + fallbackUnderHome);
}

} // namespace

QString Paths::registerFile() {
    const QString chosen = qEnvironmentVariable("ORVALIS_DATA");
    if (!chosen.isEmpty()) {
        return chosen;
    }
    return dataDirectory() + QStringLiteral("/orvalis.db");
}

QString Paths::dataDirectory() {
    return xdgDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")) +
           QStringLiteral("/orvalis");
}

QString Paths::configDirectory() {
    return xdgDirectory("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/orvalis");
}

QString Paths::projectIni() {
    return configDirectory() + QStringLiteral("/project.INI");
}

QString Paths::userProfile() {
    return configDirectory() + QStringLiteral("/profile.ini");
}

QString Paths::programDirectory() {
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        if (!dir.isEmpty()) {
            return dir;
        }
    }
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!executable.isEmpty()) {
        return QFileInfo(executable).absolutePath();
    }
    return QDir::currentPath();
}

} // namespace orvalis
