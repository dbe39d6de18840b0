#pragma once

// What the files of the SQLite engine share: the SQL built once for each table and key, the
// statements prepared from it, and the small helpers every statement is bound and reset with.
// Private to store/: nothing outside the engine includes it.

#include "store/CaseFold.h"
#include "store/SqliteBackend.h"

#include <QHash>

#include <map>

#include <sqlite3.h>

namespace orvalis::store {

namespace sqlite {

inline QByteArray quoted(const QString& name) {
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

inline void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (const QString* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(stmt, index, std::get<qint64>(value));
    }
}

// Resets a statement when the operation that used it ends, so no read stays open.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        if (stmt)
            sqlite3_reset(stmt);
    }
};

// The places of a key's prepared reads in KeySql::stmts: the fixed kinds first, then one for each
// number of components a read from or up to values holds.
enum SlotKind {
    kFirst,
    kLast,
    kAfter,
    kAtOrAfter,
    kBefore,
    kAtOrBefore,
    kFetch,
    kDuplicate,
    kFixedSlots
};

inline int slotOf(Seek how, int components, int keyComponents) {
    switch (how) {
    case Seek::First:
        return kFirst;
    case Seek::Last:
        return kLast;
    case Seek::After:
        return kAfter;
    case Seek::AtOrAfter:
        return kAtOrAfter;
    case Seek::Before:
        return kBefore;
    case Seek::AtOrBefore:
        return kAtOrBefore;
    case Seek::FromValues:
        return kFixedSlots + components - 1;
    case Seek::UpToValues:
        return kFixedSlots + keyComponents + components - 1;
    }
    return kFirst;
}

} // namespace sqlite

// The SQL of one key, built once.
struct SqliteBackend::KeySql {
    KeyDef def;
    QByteArray indexName;
    QByteArray olderTwin;          // a uniqueInStore key's separate unique index of older registers
    QByteArray condition;          // "NOT (... all empty)", or empty when all are kept
    std::vector<QByteArray> terms; // each component as compared: "TITLE" COLLATE CASEFOLD
    std::vector<sqlite3_stmt*> stmts; // prepared on first use, see slotOf()
    // The same reads of several records (seekMany), by the fields they read and slot; past a
    // record, `beyond` reads the records beyond its value.
    std::map<std::pair<FieldSet, int>, sqlite3_stmt*> many;
    std::map<std::pair<FieldSet, int>, sqlite3_stmt*> beyond;
    void finalizeMany() {
        for (auto* reads : {&many, &beyond}) {
            for (auto& [which, stmt] : *reads)
                sqlite3_finalize(stmt);
            reads->clear();
        }
    }
};

struct SqliteBackend::TableSql {
    TableDef def;
    std::vector<bool> caseFolded; // per field: the column compares case-insensitively
    QByteArray columnType(int field) const {
        if (!def.fields.at(std::size_t(field)).isText())
            return " INTEGER NOT NULL DEFAULT 0";
        QByteArray type = " TEXT NOT NULL DEFAULT ''";
        if (caseFolded.at(std::size_t(field)))
            type += QByteArray(" COLLATE ") + kCaseFoldCollation;
        return type;
    }
    QByteArray name;
    QByteArray columns; // rowid, then every field
    Values empties;     // every field's empty value, where a record read starts
    // The columns of a read of only some fields: NULL in place of the others.
    QByteArray columnsOf(FieldSet fields) const {
        if (fields == AllFields)
            return columns;
        QByteArray chosen = "rowid";
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            chosen +=
                ", " + (holdsField(fields, int(i)) ? sqlite::quoted(def.fields[i].name) : "NULL");
        return chosen;
    }
    // The fields as a read asks for them: AllFields when they are every field of the table.
    FieldSet chosen(FieldSet fields) const {
        const std::size_t n = def.fields.size();
        const FieldSet every = n >= 64 ? AllFields : (FieldSet(1) << n) - 1;
        return (fields & every) == every ? AllFields : fields & every;
    }
    std::vector<KeySql> keys;
    sqlite3_stmt* insert = nullptr;
    std::map<quint64, sqlite3_stmt*> updates; // by the set of fields written (bit per field)
    std::map<quint64, sqlite3_stmt*> writes;  // the same without comparing the record first
    // Rows written, by the count of their last write. A count from an earlier era is below
    // every mark that counts, so the rows need not be forgotten when an era starts; they are
    // only let go of when there are many.
    QHash<qint64, quint64> writtenAt;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* readNext = nullptr;

    // The stored values of fields read as empty because the store could not read them, by row:
    // a walk past such a record, or a change of it, must compare with what is really stored,
    // or the walk would find the same record again for ever. Only such records are kept here.
    std::map<qint64, std::vector<sqlite3_value*>> stored;
    bool createdAfterwards = false; // made at attach in a register that had other tables
    void rememberStored(qint64 row, std::vector<sqlite3_value*> raws) {
        forgetStored(row);
        if (stored.size() >= 4096)
            forgetStored();
        stored.emplace(row, std::move(raws));
    }
    void forgetStored(qint64 row) {
        auto it = stored.find(row);
        if (it == stored.end())
            return;
        for (sqlite3_value* v : it->second)
            sqlite3_value_free(v);
        stored.erase(it);
    }
    void forgetStored() {
        while (!stored.empty())
            forgetStored(stored.begin()->first);
    }
    // The stored value of `field` in `row` when it was read as `given` (its empty value).
    sqlite3_value* storedValueOf(qint64 row, int field, const Value& given) const {
        auto it = stored.find(row);
        if (it == stored.end() || !isEmptyValue(given) || std::size_t(field) >= it->second.size())
            return nullptr;
        return it->second[std::size_t(field)];
    }
    ~TableSql() { forgetStored(); }
};

// Runs `write` in a transaction of its own unless one is open, so that a write of several
// statements is all or nothing.
template <class F> Status SqliteBackend::writing(F&& write) {
    if (depth_ > 0)
        return write();
    if (Status s = begin(); !s)
        return s;
    Status done = write();
    if (!done) {
        rollback().ok();
        return done;
    }
    return commit();
}

} // namespace orvalis::store
