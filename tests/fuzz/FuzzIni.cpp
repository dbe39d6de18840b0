// Feeds arbitrary bytes as a profile or style file to the INI reader: reading any key must not
// crash, and a key written into the file must read back as written while the other keys keep
// their values.
#include "runtime/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    orvalis::IniFile ini(path);
    const QString browse =
        ini.readString(QStringLiteral("Basic3 Browse"), QStringLiteral("WallPaper"));
    const qint32 colour =
        ini.readInt(QStringLiteral("Basic3 Browse"), QStringLiteral("BackGroundColor"), -1);
    ini.hasSection(QStringLiteral("project"));
    if (ini.writeString(QStringLiteral("Main"), QStringLiteral("XPos"), QStringLiteral("42"))) {
        if (ini.readInt(QStringLiteral("Main"), QStringLiteral("XPos"), 0) != 42)
            std::abort();
        if (ini.readString(QStringLiteral("Basic3 Browse"), QStringLiteral("WallPaper")) !=
                browse ||
            ini.readInt(QStringLiteral("Basic3 Browse"), QStringLiteral("BackGroundColor"), -1) !=
                colour)
            std::abort();
    }
    return 0;
}
