#include "runtime/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orvalis {

namespace {

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4 * 1024 * 1024)).split(u'\n');
}

bool isSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const int end = t.indexOf(u']');
    *name = t.mid(1, end < 0 ? -1 : end - 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::lookup(const QString& section, const QString& key, QString* value) const {
    bool inSection = false;
    for (const QString& line : readLines(path_)) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = line.mid(eq + 1).trimmed();
            return true;
        }
    }
    return false;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    QString value;
    return lookup(section, key, &value) ? value : def;
}

qint32 IniFile::readInt(const QString& section, const QString& key, qint32 def) const {
    QString value;
    if (!lookup(section, key, &value))
        return def;
    bool ok = false;
    const qint32 n = value.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::hasSection(const QString& section) const {
    for (const QString& line : readLines(path_)) {
        QString name;
        if (isSection(line, &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return lookup(section, key, nullptr);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = readLines(path_);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int sectionAt = -1, insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i + 1;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!lines[i].trimmed().isEmpty())
            insertAt = i + 1;
        const int eq = lines[i].indexOf(u'=');
        if (eq >= 0 && lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = key + u'=' + value;
            insertAt = -2;
            break;
        }
    }
    if (sectionAt < 0)
        lines << QStringLiteral("[%1]").arg(section) << key + u'=' + value;
    else if (insertAt >= 0)
        lines.insert(insertAt, key + u'=' + value);
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write((lines.join(u'\n') + u'\n').toUtf8()) >= 0;
}

bool IniFile::writeInt(const QString& section, const QString& key, qint32 value) {
    return writeString(section, key, QString::number(value));
}

} // namespace orvalis
