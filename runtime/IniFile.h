#pragma once

#include <QString>

namespace orvalis {

// Private stand-in until the shared INI reader lands; same interface.
class IniFile {
public:
    explicit IniFile(QString path);
    const QString& path() const { return path_; }
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    qint32 readInt(const QString& section, const QString& key, qint32 def) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, qint32 value);

private:
    bool lookup(const QString& section, const QString& key, QString* value) const;
    QString path_;
};

} // namespace orvalis
