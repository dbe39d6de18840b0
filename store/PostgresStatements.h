#pragma once

// What the files of the PostgreSQL engine share: the SQL built once for each table and key, the
// server's answers, and the names every statement is written with. Private to store/: nothing
// outside the engine includes it.

#include "store/PostgresBackend.h"

#include <libpq-fe.h>

#include <map>
#include <memory>

namespace orvalis::store {

namespace postgres {

inline QByteArray quoted(const QString& name) {
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

inline QByteArray foldColumn(const QString& field) {
    return quoted(QStringLiteral("_fold_") + field);
}

inline const QByteArray kPosition = "\"_position\"";
inline const QByteArray kLockCte =
    "WITH \"_lock\" AS MATERIALIZED (SELECT pg_advisory_xact_lock($1)) ";

} // namespace postgres

// A statement's answer, freed when the last copy goes.
class PostgresBackend::Answer {
public:
    explicit Answer(PGresult* result) : result_(result, PQclear) {}
    PGresult* get() const { return result_.get(); }
    int rows() const { return PQntuples(result_.get()); }
    bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column); }
    QByteArray bytes(int row, int column) const {
        return {PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column)};
    }
    QString text(int row, int column) const {
        return QString::fromUtf8(PQgetvalue(result_.get(), row, column),
                                 PQgetlength(result_.get(), row, column));
    }
    qint64 number(int row, int column) const {
        return QByteArray(PQgetvalue(result_.get(), row, column)).toLongLong();
    }
    qint64 changed() const { return QByteArray(PQcmdTuples(result_.get())).toLongLong(); }

private:
    std::shared_ptr<PGresult> result_;
};

struct PostgresBackend::KeySql {
    KeyDef def;
    QByteArray indexName;
    QByteArray uniqueName;         // the index that refuses a repeated value, or empty
    QByteArray condition;          // "NOT (... all empty)", or empty when all are kept
    std::vector<QByteArray> terms; // each component as ordered: a column or its folded form
    std::vector<bool> folded;      // per component: bound in folded form
};

struct PostgresBackend::TableSql {
    TableDef def;
    QByteArray name;
    QByteArray columns;           // the row number, then every field
    std::vector<bool> caseFolded; // per field: kept a second time in folded form
    std::vector<KeySql> keys;
    bool createdAfterwards = false;
    std::map<quint64, QByteArray> updates; // by the set of fields written (bit per field)
};

// Runs `write` in a transaction of its own unless one is open, so that a write of several
// statements is all or nothing.
template <class F> Status PostgresBackend::writing(F&& write) {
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
