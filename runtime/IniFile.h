#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace orvalis {

// A settings file in the classic INI layout ("[Section]" headers, "Key=Value" lines, ";"
// comments), read and written the way the program has always treated its profile files:
//
// - section and key names match without regard to case; when a name occurs twice, the first
//   occurrence counts;
// - a value is the text after the first "=", blanks removed at both ends, and one pair of
//   surrounding double quotes removed; there is no escaping;
// - lines without "=", lines before the first section, text after a NUL byte and undecodable
//   bytes are passed over: a damaged file is read as far as it makes sense;
// - the file is decoded as UTF-8, or as Latin-1 when it is not valid UTF-8.
//
// The file is parsed once and its values are read from memory; every read still looks at the
// file's identity, size and change time, so a change made by another program (or another IniFile
// on the same path) is seen at the next read, and any write from this process makes every
// IniFile read its file afresh. Writing replaces the file atomically, so a crash never leaves it
// half written; writes from this process are serialised, so two threads never lose each other's
// keys. One IniFile object is used by one thread at a time.
struct IniDocument;

class IniFile {
public:
    explicit IniFile(QString path); // nothing read yet
    const QString& path() const;

    // Missing file, section or key -> def.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Missing key -> def; a value starting with an optional sign and decimal digits -> that number
    // (saturated to 32 bits; trailing junk ignored); anything else -> def.
    qint32 readInt(const QString& section, const QString& key, qint32 def) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Writes one key keeping the rest of the file (comments, order, other sections); creates the
    // file and its directory when missing. Returns false when it could not write, and also for
    // names or values that cannot be stored faithfully: an empty section or key, a line break or
    // NUL anywhere, "]" in a section name, "=" in a key, or a key starting with "[" or ";".
    // A value with blanks at either end, or wrapped in double quotes, is stored quoted so that it
    // reads back exactly as given.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, qint32 value);
    // Writes several keys of one section in a single replacement of the file, so a reader never
    // sees some of them without the others. All or nothing: one bad name or value writes none.
    bool writeStrings(const QString& section, const QList<std::pair<QString, QString>>& entries);
    // Removes the key's line, and the section's header when nothing else is left in it; true
    // when the key is gone afterwards (also when it never existed).
    bool removeKey(const QString& section, const QString& key);

private:
    // The file as parsed at the last read, while it is still the file on disk.
    const IniDocument& current() const;

    QString m_path;
    mutable std::shared_ptr<const IniDocument> m_read;
};

} // namespace orvalis
