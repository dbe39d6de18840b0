#include "runtime/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <limits>

#include <sys/stat.h>

namespace orvalis {

namespace {

// A profile file is a few kilobytes. Anything beyond this is not one; we read the start of it and
// refuse to rewrite it, rather than load an arbitrary amount of memory or cut the file short.
constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;

constexpr qint64 kSettledNs = qint64(1000) * 1000 * 1000;

// Serialises read-modify-write cycles within the process: windows on different threads save their
// positions into the same file, and each must see the other's keys when it rewrites the file.
QMutex& writeMutex() {
    static QMutex mutex;
    return mutex;
}

struct Entry {
    QString key;
    QString value;
    qsizetype line = 0;
};

struct Section {
    QString name;
    qsizetype lastEntryLine = 0; // header line while the section has no entries
    QList<Entry> entries;

    const Entry* find(const QString& key) const {
        const QString wanted = key.trimmed();
        for (const Entry& entry : entries) {
            if (entry.key.compare(wanted, Qt::CaseInsensitive) == 0) {
                return &entry;
            }
        }
        return nullptr;
    }
};

enum class Encoding { Utf8, Latin1, Utf16LE, Utf16BE };

// What tells one state of a file from another without reading it: a file replaced (as every write
// here replaces it) gets a new identity, one rewritten in place a new size or change time; and
// a write from this process, which may come within the file system's time resolution, counts
// itself.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 writesHere = 0;
    bool operator==(const FileStamp&) const = default;
};

// Writes of any profile file by this process so far.
std::atomic<quint64>& writesHere() {
    static std::atomic<quint64> count{0};
    return count;
}

FileStamp stampOf(const QString& path) {
    FileStamp stamp;
    stamp.writesHere = writesHere().load();
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

// The file as lines (line ends removed) plus what it takes to write it back the way it was.
struct IniDocument {
    FileStamp stamp; // the file's state when it was read
    // A file changed within the file system's time resolution of being read may change again
    // without a new time; it is read again until it has lain still for a while.
    bool settled = false;
    bool unreadable = false; // exists but could not be opened
    bool truncated = false;  // larger than kMaxFileBytes; only its start was read
    Encoding encoding = Encoding::Utf8;
    bool bom = false;
    QString eol = QStringLiteral("\n");
    bool endsWithEol = true;
    QStringList lines;
    QList<Section> sections;

    const Section* find(const QString& name) const {
        const QString wanted = name.trimmed();
        for (const Section& section : sections) {
            if (section.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                return &section;
            }
        }
        return nullptr;
    }

    // Rebuilds the section index from the lines.
    void index() {
        sections.clear();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QStringView text = lines.at(i);
            // Whatever follows a NUL byte on a line is debris, not text.
            const qsizetype nul = text.indexOf(QChar(0));
            if (nul >= 0) {
                text = text.left(nul);
            }
            text = text.trimmed();
            if (text.isEmpty() || text.startsWith(u';')) {
                continue;
            }
            if (text.startsWith(u'[')) {
                const qsizetype close = text.indexOf(u']');
                const QStringView name = close < 0 ? text.mid(1) : text.mid(1, close - 1);
                sections.append(Section{name.trimmed().toString(), i, {}});
                continue;
            }
            const qsizetype equals = text.indexOf(u'=');
            if (equals <= 0 || sections.isEmpty()) {
                continue;
            }
            const QStringView key = text.left(equals).trimmed();
            if (key.isEmpty()) {
                continue;
            }
            QStringView value = text.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
                value = value.mid(1, value.size() - 2);
            }
            Section& section = sections.last();
            section.entries.append(Entry{key.toString(), value.toString(), i});
            section.lastEntryLine = i;
        }
    }
};

namespace {

using Document = IniDocument;

QString decode(const QByteArray& bytes, Document& doc) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.encoding = Encoding::Utf8;
        doc.bom = true;
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.at(0) == '\xFF';
        doc.encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        doc.bom = true;
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        doc.encoding = Encoding::Utf8;
        return text;
    }
    doc.encoding = Encoding::Latin1;
    return QString::fromLatin1(bytes);
}

QByteArray encode(const QString& text, const Document& doc) {
    Encoding encoding = doc.encoding;
    if (encoding == Encoding::Latin1) {
        for (QChar ch : text) {
            if (ch.unicode() > 0xFF) {
                // A value Latin-1 cannot hold turns the whole file into UTF-8, which reads back
                // the same text for every other line.
                encoding = Encoding::Utf8;
                break;
            }
        }
    }
    switch (encoding) {
    case Encoding::Latin1:
        return text.toLatin1();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder encoder(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                             : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case Encoding::Utf8:
        break;
    }
    return (doc.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

Document load(const QString& path) {
    Document doc;
    doc.stamp = stampOf(path);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    doc.settled = !doc.stamp.exists || now - doc.stamp.modifiedNs > kSettledNs;
    QFile file(path);
    if (!file.exists()) {
        return doc;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        doc.unreadable = true;
        return doc;
    }
    // Read what the file holds, not a buffer of the largest size allowed: a file that tells no
    // size (a device, a pipe) is read a piece at a time.
    QByteArray bytes;
    for (;;) {
        const qint64 room = kMaxFileBytes + 1 - bytes.size();
        const qint64 piece = std::min(room, std::max<qint64>(file.size() - bytes.size() + 1, 4096));
        const QByteArray more = file.read(piece);
        bytes += more;
        if (more.isEmpty() || bytes.size() > kMaxFileBytes)
            break;
    }
    if (bytes.size() > kMaxFileBytes) {
        doc.truncated = true;
        bytes.truncate(kMaxFileBytes);
        // Drop the partial last line rather than read half a key.
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    const QString text = decode(bytes, doc);
    doc.lines = text.split(u'\n');
    doc.endsWithEol = doc.lines.last().isEmpty();
    if (doc.endsWithEol) {
        doc.lines.removeLast();
    }
    bool firstEnd = true;
    for (QString& line : doc.lines) {
        const bool crlf = line.endsWith(u'\r');
        if (crlf) {
            line.chop(1);
        }
        if (firstEnd) {
            // New lines get the line end the file already uses.
            doc.eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            firstEnd = false;
        }
    }
    doc.index();
    return doc;
}

bool save(const QString& path, const Document& doc) {
    QString text = doc.lines.join(doc.eol);
    if (doc.endsWithEol && !doc.lines.isEmpty()) {
        text += doc.eol;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = encode(text, doc);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    const bool written = file.commit();
    ++writesHere();
    return written;
}

bool hasLineBreakOrNul(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

bool storableSection(const QString& section) {
    return !section.trimmed().isEmpty() && !hasLineBreakOrNul(section) && !section.contains(u']');
}

bool storableKey(const QString& key) {
    const QString trimmed = key.trimmed();
    return !trimmed.isEmpty() && !hasLineBreakOrNul(key) && !key.contains(u'=') &&
           !trimmed.startsWith(u'[') && !trimmed.startsWith(u';');
}

// The text to put after "=" so that reading gives back exactly `value`.
QString storedValue(const QString& value) {
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    return padded || quoted ? u'"' + value + u'"' : value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

const QString& IniFile::path() const {
    return m_path;
}

const IniDocument& IniFile::current() const {
    if (!m_read || !m_read->settled || !(m_read->stamp == stampOf(m_path)))
        m_read = std::make_shared<const IniDocument>(load(m_path));
    return *m_read;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Document& doc = current();
    const Section* found = doc.find(section);
    const Entry* entry = found ? found->find(key) : nullptr;
    return entry ? entry->value : def;
}

qint32 IniFile::readInt(const QString& section, const QString& key, qint32 def) const {
    const Document& doc = current();
    const Section* found = doc.find(section);
    const Entry* entry = found ? found->find(key) : nullptr;
    if (!entry) {
        return def;
    }
    const QString& text = entry->value;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    const auto isDigit = [&](qsizetype at) {
        return at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9';
    };
    if (!isDigit(i)) {
        return def;
    }
    // Accumulate with a ceiling just past the 32-bit range, so long digit runs cannot overflow.
    constexpr qint64 ceiling = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; isDigit(i); ++i) {
        magnitude = std::min(ceiling, magnitude * 10 + (text.at(i).unicode() - u'0'));
    }
    const qint64 number = negative ? -magnitude : magnitude;
    return qint32(std::clamp<qint64>(number, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

bool IniFile::hasSection(const QString& section) const {
    return current().find(section) != nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const Document& doc = current();
    const Section* found = doc.find(section);
    return found && found->find(key);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeInt(const QString& section, const QString& key, qint32 value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeStrings(const QString& section,
                           const QList<std::pair<QString, QString>>& entries) {
    if (!storableSection(section)) {
        return false;
    }
    for (const auto& [key, value] : entries) {
        if (!storableKey(key) || hasLineBreakOrNul(value)) {
            return false;
        }
    }
    QMutexLocker lock(&writeMutex());
    Document doc = load(m_path);
    if (doc.unreadable || doc.truncated) {
        return false; // rewriting would lose what we could not read
    }
    const QStringList before = doc.lines;
    for (const auto& [key, value] : entries) {
        const Section* found = doc.find(section);
        if (!found) {
            doc.lines.append(u'[' + section.trimmed() + u']');
            doc.endsWithEol = true;
            doc.index();
            found = doc.find(section);
        }
        const QString stored = storedValue(value);
        if (const Entry* entry = found->find(key)) {
            // Keep the key as the file spells it.
            doc.lines[entry->line] = entry->key + u'=' + stored;
        } else {
            const qsizetype at = found->lastEntryLine + 1;
            if (at == doc.lines.size()) {
                doc.endsWithEol = true; // the new line ends the file; give it a proper end
            }
            doc.lines.insert(at, key.trimmed() + u'=' + stored);
        }
        doc.index();
    }
    if (doc.lines == before) {
        return true;
    }
    return save(m_path, doc);
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    QMutexLocker lock(&writeMutex());
    Document doc = load(m_path);
    if (doc.unreadable || doc.truncated) {
        return false;
    }
    bool removed = false;
    for (;;) {
        const Section* found = doc.find(section);
        const Entry* entry = found ? found->find(key) : nullptr;
        if (!entry) {
            break;
        }
        doc.lines.removeAt(entry->line);
        doc.index();
        removed = true;
    }
    if (!removed) {
        return true;
    }
    // A section left with nothing in it (no keys, no comments) goes too, so that a key written
    // into a new section and removed again leaves the file as it was.
    if (const Section* found = doc.find(section); found && found->entries.isEmpty()) {
        const qsizetype header = found->lastEntryLine;
        qsizetype next = header + 1;
        while (next < doc.lines.size() && doc.lines.at(next).trimmed().isEmpty()) {
            ++next;
        }
        if (next == doc.lines.size() || doc.lines.at(next).trimmed().startsWith(u'[')) {
            doc.lines.removeAt(header);
            doc.index();
        }
    }
    return save(m_path, doc);
}

} // namespace orvalis
