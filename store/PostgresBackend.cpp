#include "store/PostgresBackend.h"

#include <QSysInfo>
#include <QUrl>

#include <libpq-fe.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <map>
#include <unistd.h>

namespace orvalis::store {

namespace {

constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kBytea = 17;

QByteArray quoted(const QString& name) {
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

QByteArray foldColumn(const QString& field) {
    return quoted(QStringLiteral("_fold_") + field);
}

const QByteArray kPosition = "\"_position\"";
const QByteArray kLockCte = "WITH \"_lock\" AS MATERIALIZED (SELECT pg_advisory_xact_lock($1)) ";

// The connection settings an address gives, by keyword (host, port, dbname, user, password...).
QHash<QByteArray, QByteArray> settingsOf(const QString& location) {
    QHash<QByteArray, QByteArray> out;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(location.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options)
        return out;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            out.insert(o->keyword, o->val);
    PQconninfoFree(options);
    return out;
}

QString sqlState(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

// Whether a failed statement failed because the connection went: the server shut down or
// restarted, or the line dropped (libpq then gives no state of the server's).
bool connectionLost(PGconn* conn, const PGresult* result) {
    if (PQstatus(conn) == CONNECTION_BAD)
        return true;
    const QString state = sqlState(result);
    return state.isEmpty() || state.startsWith(QLatin1String("08")) ||
           state.startsWith(QLatin1String("57P"));
}

} // namespace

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

void PostgresBackend::Params::add(const Value& value) {
    if (const QString* s = std::get_if<QString>(&value))
        addText(*s);
    else
        addNumber(std::get<qint64>(value));
}

void PostgresBackend::Params::addField(const FieldDef& field, const Value& value) {
    if (field.isText())
        addText(toText(value));
    else
        addNumber(std::holds_alternative<qint64>(value) ? std::get<qint64>(value)
                                                        : toText(value).toLongLong());
}

void PostgresBackend::Params::addNumber(qint64 n) {
    data.push_back(QByteArray::number(n));
    types.push_back(kInt8);
    formats.push_back(0);
}

void PostgresBackend::Params::addText(const QString& text) {
    data.push_back(text.toUtf8());
    types.push_back(kText);
    formats.push_back(0);
}

void PostgresBackend::Params::addBytes(const QByteArray& bytes) {
    data.push_back(bytes);
    types.push_back(kBytea);
    formats.push_back(1);
}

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

PostgresBackend::PostgresBackend() = default;

PostgresBackend::~PostgresBackend() {
    close();
}

bool PostgresBackend::isServerAddress(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString PostgresBackend::maskedAddress(const QString& location) {
    if (!isServerAddress(location))
        return location;
    QUrl url(location, QUrl::StrictMode);
    if (!url.isValid()) {
        // Not something QUrl reads: hide whatever stands between "//user:" and "@".
        QString masked = location;
        const qsizetype start = masked.indexOf(QLatin1String("://")) + 3;
        const qsizetype at = masked.indexOf(u'@', start);
        const qsizetype colon = masked.indexOf(u':', start);
        if (at > 0 && colon > 0 && colon < at)
            masked.replace(colon + 1, at - colon - 1, QStringLiteral("*****"));
        return masked;
    }
    if (!url.password().isEmpty())
        url.setPassword(QStringLiteral("*****"));
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty()) {
        QStringList parts = query.split(u'&');
        for (QString& part : parts)
            if (part.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
                part = QStringLiteral("password=*****");
        url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    }
    return url.toString(QUrl::FullyEncoded);
}

QString PostgresBackend::serverName(const QString& location) {
    const auto s = settingsOf(location);
    QString host = QString::fromUtf8(s.value("host", s.value("hostaddr", "localhost")));
    const QString port = QString::fromUtf8(s.value("port", "5432"));
    const QString db = QString::fromUtf8(s.value("dbname", s.value("user")));
    if (host.startsWith(u'/'))
        host = QStringLiteral("the socket in %1").arg(host);
    else
        host += u':' + port;
    return db.isEmpty() ? host : QStringLiteral("database %1 on %2").arg(db, host);
}

QByteArray PostgresBackend::foldedKey(const QString& text) {
    const QString upper = text.toUpper();
    QByteArray out;
    out.reserve(upper.size() * 2);
    for (const QChar c : upper) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

Error PostgresBackend::connectionError() const {
    const QString server = serverName(location_);
    const QString said =
        conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("no memory");
    const QString user =
        conn_ && PQuser(conn_) ? QString::fromUtf8(PQuser(conn_)) : QStringLiteral("?");
    if (said.contains(QLatin1String("password authentication failed")) ||
        said.contains(QLatin1String("no password supplied")))
        return {ErrorKind::Failed,
                QStringLiteral("the server (%1) refused the password of user %2; the password "
                               "comes from ~/.pgpass, PGPASSWORD or the service file")
                    .arg(server, user)};
    if (said.contains(QLatin1String("Connection refused")))
        return {ErrorKind::Unreachable,
                QStringLiteral("the register's server (%1) refused the connection: it is not "
                               "running there, or not listening")
                    .arg(server)};
    if (said.contains(QLatin1String("does not exist")) ||
        said.contains(QLatin1String("no pg_hba.conf entry")) ||
        said.contains(QLatin1String("authentication")))
        return {ErrorKind::Failed,
                QStringLiteral("the register's server (%1) refused the connection: %2")
                    .arg(server, said)};
    return {ErrorKind::Unreachable,
            QStringLiteral("the register's server (%1) cannot be reached: %2").arg(server, said)};
}

Error PostgresBackend::errorOf(PGresult* result) const {
    if (!conn_ || connectionLost(conn_, result))
        return {ErrorKind::Unreachable,
                QStringLiteral("the connection to the register's server (%1) was lost; what was "
                               "not yet saved was not stored")
                    .arg(serverName(location_))};
    const QString state = sqlState(result);
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text =
        primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    if (state == QLatin1String("23505"))
        return {ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key")};
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001"))
        return {ErrorKind::Locked, text};
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return {ErrorKind::ReadOnly, text};
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return {ErrorKind::Unreachable,
                QStringLiteral("the register's server (%1): %2").arg(serverName(location_), text)};
    return {ErrorKind::Failed, text};
}

bool PostgresBackend::reconnect() {
    if (!conn_)
        return false;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        return false;
    prepared_.clear();
    depth_ = 0;
    reading_ = false;
    return setUpSession().ok();
}

Result<PostgresBackend::Answer> PostgresBackend::run(const QByteArray& sql, const Params& params,
                                                     bool keep) {
    if (!conn_)
        return Error{ErrorKind::NotOpen, QStringLiteral("the register is not open")};
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const QByteArray& d : params.data) {
        values.push_back(d.constData());
        lengths.push_back(int(d.size()));
    }
    const int n = int(params.data.size());
    for (int attempt = 0;; ++attempt) {
        PGresult* result = nullptr;
        if (keep) {
            auto it = prepared_.constFind(sql);
            if (it == prepared_.cend()) {
                const QByteArray name = "s" + QByteArray::number(prepared_.size());
                PGresult* made =
                    PQprepare(conn_, name.constData(), sql.constData(), n, params.types.data());
                if (PQresultStatus(made) == PGRES_COMMAND_OK)
                    it = prepared_.insert(sql, name);
                else
                    result = made;
                if (result == nullptr)
                    PQclear(made);
            }
            if (!result)
                result = PQexecPrepared(conn_, it->constData(), n, values.data(), lengths.data(),
                                        params.formats.data(), 0);
        } else {
            result = PQexecParams(conn_, sql.constData(), n, params.types.data(), values.data(),
                                  lengths.data(), params.formats.data(), 0);
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return Answer(result);
        // A connection the server dropped (a restart, a network fault) is made again once when
        // nothing of a transaction is lost by it.
        if (connectionLost(conn_, result) && attempt == 0 && depth_ == 0) {
            PQclear(result);
            if (reconnect())
                continue;
            return connectionError();
        }
        Error error = errorOf(result);
        PQclear(result);
        return error;
    }
}

Status PostgresBackend::runStatus(const QByteArray& sql, const Params& params, bool keep) {
    const Result<Answer> done = run(sql, params, keep);
    return done ? Status() : Status(done.error());
}

Status PostgresBackend::setUpSession() {
    PQsetClientEncoding(conn_, "UTF8");
    Params timeout;
    timeout.addText(QString::number(kLockWaitMs));
    if (Status s = runStatus("SELECT set_config('lock_timeout', $1, false)", timeout); !s)
        return s;
    if (readOnly_)
        if (Status s = runStatus("SET default_transaction_read_only = on"); !s)
            return s;
    const Result<Answer> key =
        run("SELECT current_schema() IS NOT NULL, hashtextextended(current_database() || '.' || "
            "coalesce(current_schema(), ''), 0)");
    if (!key)
        return key.status();
    if (key.value().bytes(0, 0) != "t")
        return Status(ErrorKind::CannotCreate,
                      QStringLiteral("the connection's search_path names no schema that exists "
                                     "to keep the register in"));
    lockKey_ = key.value().number(0, 1);
    return {};
}

Result<OpenState> PostgresBackend::open(const QString& location) {
    return connect(location, false);
}

Result<OpenState> PostgresBackend::openForReading(const QString& location) {
    return connect(location, true);
}

Result<OpenState> PostgresBackend::connect(const QString& location, bool reading) {
    close();
    location_ = location;
    // The address is handed to libpq whole, so every parameter it carries (sslmode,
    // connect_timeout, service...) counts, and passwords come from libpq's own places.
    const QByteArray address = location.toUtf8();
    const char* keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* values[] = {address.constData(), "orvalis", nullptr};
    conn_ = PQconnectdbParams(keywords, values, 1);
    // The server's notices ("already exists, skipping") are no news to the user.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn_) != CONNECTION_OK) {
        Error error = connectionError();
        close();
        location_ = location;
        return error;
    }
    readOnly_ = reading;
    Status s = setUpSession();
    auto fail = [&](Error error) -> Result<OpenState> {
        close();
        return error;
    };
    if (!s)
        return fail(s.error());

    Params format;
    format.addText(QStringLiteral("_orvalis_format"));
    const Result<Answer> present = run("SELECT count(*) FROM pg_catalog.pg_tables WHERE "
                                       "schemaname = current_schema() AND tablename = $1",
                                       format);
    if (!present)
        return fail(present.error());
    const bool existed = present.value().number(0, 0) > 0;
    if (!existed && reading)
        return fail(Error{ErrorKind::NotFound,
                          QStringLiteral("there is no register on %1").arg(serverName(location))});
    if (!existed) {
        Status made = writing([&]() -> Status {
            if (Status c = runStatus("CREATE TABLE IF NOT EXISTS \"_orvalis_format\" (format "
                                     "integer NOT NULL)");
                !c)
                return c;
            Params f;
            f.addNumber(kFormat);
            if (Status c = runStatus("INSERT INTO \"_orvalis_format\" SELECT $1 WHERE NOT EXISTS "
                                     "(SELECT 1 FROM \"_orvalis_format\")",
                                     f);
                !c)
                return c;
            return runStatus("CREATE TABLE IF NOT EXISTS \"_reserved\" (tbl text NOT NULL, row "
                             "bigint NOT NULL, host text NOT NULL, pid bigint NOT NULL, PRIMARY "
                             "KEY (tbl, row))");
        });
        if (!made) {
            Error error = made.error();
            if (error.kind != ErrorKind::Unreachable && error.kind != ErrorKind::Locked)
                error.kind = ErrorKind::CannotCreate;
            return fail(error);
        }
    }
    const Result<Answer> version = run("SELECT coalesce(max(format), 0) FROM \"_orvalis_format\"");
    if (!version)
        return fail(version.error());
    if (version.value().number(0, 0) > kFormat)
        return fail(Error{ErrorKind::LaterFormat,
                          QStringLiteral("the register was written by a later version of the "
                                         "program (format %1; this version knows formats up to "
                                         "%2)")
                              .arg(version.value().number(0, 0))
                              .arg(kFormat)});
    const Result<Answer> tables =
        run("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
            "tablename NOT IN ('_orvalis_format', '_reserved')");
    if (!tables)
        return fail(tables.error());
    hadTables_ = tables.value().number(0, 0) > 0;
    if (!reading) {
        // A login that may read but not write the register opens it for reading.
        const Result<Answer> writable =
            run("SELECT has_table_privilege('\"_orvalis_format\"', 'INSERT') AND NOT "
                "pg_is_in_recovery() AND has_schema_privilege(current_schema(), 'CREATE')");
        if (!writable)
            return fail(writable.error());
        if (writable.value().bytes(0, 0) != "t") {
            readOnly_ = true;
            if (Status ro = runStatus("SET default_transaction_read_only = on"); !ro)
                return fail(ro.error());
        }
    }
    if (readOnly_)
        return OpenState::ReadOnly;
    return existed ? OpenState::Opened : OpenState::Created;
}

void PostgresBackend::close() {
    tables_.clear();
    tableByName_.clear();
    prepared_.clear();
    depth_ = 0;
    reading_ = false;
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    readOnly_ = false;
}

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

QStringList PostgresBackend::presentColumns(const TableSql& table) {
    Params p;
    p.addText(table.def.physicalName);
    QStringList present;
    const Result<Answer> columns =
        run("SELECT column_name FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1",
            p);
    if (columns)
        for (int i = 0; i < columns.value().rows(); ++i)
            present << columns.value().text(i, 0);
    return present;
}

Status PostgresBackend::createSchema(TableSql& table, bool exists, const QStringList& missing) {
    auto columnDef = [&](int field) -> QByteArray {
        const FieldDef& f = table.def.fields.at(std::size_t(field));
        return f.isText() ? QByteArray(" text COLLATE \"C\" NOT NULL DEFAULT ''")
                          : QByteArray(" bigint NOT NULL DEFAULT 0");
    };
    if (!exists) {
        QByteArray ddl = "CREATE TABLE IF NOT EXISTS " + table.name + " (" + kPosition +
                         " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
            ddl += ", " + quoted(table.def.fields[i].name) + columnDef(int(i));
            if (table.caseFolded[i])
                ddl += ", " + foldColumn(table.def.fields[i].name) +
                       " bytea NOT NULL DEFAULT ''::bytea";
        }
        ddl += ')';
        if (Status s = runStatus(ddl); !s)
            return s;
    } else {
        // A register written by an older build may lack fields added since; they start empty.
        // A folded copy made afterwards is filled from the records.
        for (const QString& name : missing) {
            if (name.startsWith(QLatin1String("_fold_")))
                continue;
            const QByteArray alter = "ALTER TABLE " + table.name + " ADD COLUMN " + quoted(name) +
                                     columnDef(table.def.fieldIndex(name));
            if (Status s = runStatus(alter); !s)
                return s;
        }
        for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
            const QString fold = QStringLiteral("_fold_") + table.def.fields[i].name;
            if (!table.caseFolded[i] || !missing.contains(fold))
                continue;
            const QByteArray column = foldColumn(table.def.fields[i].name);
            if (Status s = runStatus("ALTER TABLE " + table.name + " ADD COLUMN " + column +
                                     " bytea NOT NULL DEFAULT ''::bytea");
                !s)
                return s;
            const Result<Answer> all =
                run("SELECT " + kPosition + ", " + quoted(table.def.fields[i].name) + " FROM " +
                        table.name,
                    {}, false);
            if (!all)
                return all.status();
            for (int r = 0; r < all.value().rows(); ++r) {
                Params p;
                p.addBytes(foldedKey(all.value().text(r, 1)));
                p.addNumber(all.value().number(r, 0));
                if (Status s = runStatus("UPDATE " + table.name + " SET " + column +
                                             " = $1 WHERE " + kPosition + " = $2",
                                         p, true);
                    !s)
                    return s;
            }
        }
    }
    for (const auto& key : table.keys) {
        QByteArray terms;
        for (std::size_t i = 0; i < key.terms.size(); ++i)
            terms += (i ? ", " : "") + key.terms[i];
        const QByteArray where = key.condition.isEmpty() ? QByteArray() : " WHERE " + key.condition;
        if (!key.def.unique)
            if (Status s = runStatus("CREATE INDEX IF NOT EXISTS " + key.indexName + " ON " +
                                     table.name + " (" + terms + ", " + kPosition + ')' + where);
                !s)
                return s;
        if (key.uniqueName.isEmpty())
            continue;
        // A register written before a key was kept unique may already repeat a value; it still
        // opens, and gets the index at an open after the repetition is gone.
        if (Status s = runStatus("SAVEPOINT unique_key"); !s)
            return s;
        const Status made = runStatus("CREATE UNIQUE INDEX IF NOT EXISTS " + key.uniqueName +
                                      " ON " + table.name + " (" + terms + ')' + where);
        if (made) {
            if (Status s = runStatus("RELEASE unique_key"); !s)
                return s;
            continue;
        }
        if (!made.is(ErrorKind::DuplicateKey))
            return made;
        if (Status s = runStatus("ROLLBACK TO unique_key"); !s)
            return s;
        if (key.def.unique)
            return Status(ErrorKind::DuplicateKey,
                          QStringLiteral("two or more %1 records hold the same value of the "
                                         "unique key %2:%3; \"orvalis-admin check\" lists them, "
                                         "and the register opens again once all but one of "
                                         "each are renumbered or deleted")
                              .arg(table.def.label, table.def.prefix, key.def.name),
                          int(&key - table.keys.data()));
    }
    return {};
}

Result<int> PostgresBackend::attach(const TableDef& def) {
    if (!conn_)
        return Error{ErrorKind::NotOpen, QStringLiteral("the register is not open")};
    if (auto it = tableByName_.constFind(def.physicalName); it != tableByName_.cend())
        return *it;

    auto table = std::make_unique<TableSql>();
    table->def = def;
    table->name = quoted(def.physicalName);
    table->columns = kPosition;
    for (const auto& f : def.fields)
        table->columns += ", " + quoted(f.name);
    table->caseFolded.assign(def.fields.size(), false);
    for (const auto& k : def.keys)
        for (int c : k.components)
            if (k.caseInsensitive && def.fields.at(std::size_t(c)).isText())
                table->caseFolded[std::size_t(c)] = true;
    for (const auto& k : def.keys) {
        KeySql key;
        key.def = k;
        key.indexName = quoted(def.physicalName + u'_' + k.name);
        // A unique key's own index orders it (no two records tie); a key kept unique only in
        // the store has an index of each kind, since an older register may repeat its values.
        if (k.unique)
            key.uniqueName = key.indexName;
        else if (k.uniqueInStore)
            key.uniqueName = quoted(def.physicalName + u'_' + k.name + QStringLiteral("_unique"));
        QByteArray empties;
        for (int c : k.components) {
            const FieldDef& f = def.fields.at(std::size_t(c));
            const bool folded = f.isText() && k.caseInsensitive;
            key.terms.push_back(folded ? foldColumn(f.name) : quoted(f.name));
            key.folded.push_back(folded);
            empties += (empties.isEmpty() ? "" : " AND ") + quoted(f.name) +
                       (f.isText() ? " = ''" : " = 0");
        }
        if (k.excludeEmpty)
            key.condition = "NOT (" + empties + ')';
        table->keys.push_back(std::move(key));
    }

    const QStringList present = presentColumns(*table);
    const bool exists = !present.isEmpty();
    QStringList missing;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (!present.contains(def.fields[i].name))
            missing << def.fields[i].name;
        if (table->caseFolded[i] &&
            !present.contains(QStringLiteral("_fold_") + def.fields[i].name))
            missing << QStringLiteral("_fold_") + def.fields[i].name;
    }
    Params p;
    p.addText(def.physicalName);
    const Result<Answer> indexes = run("SELECT indexname FROM pg_catalog.pg_indexes WHERE "
                                       "schemaname = current_schema() AND tablename = $1",
                                       p);
    if (!indexes)
        return indexes.error();
    QStringList indexNames;
    for (int i = 0; i < indexes.value().rows(); ++i)
        indexNames << QString::fromUtf8(quoted(indexes.value().text(i, 0)));
    bool complete = exists && missing.isEmpty();
    for (const auto& k : table->keys) {
        complete = complete && indexNames.contains(QString::fromUtf8(k.indexName));
        if (!k.uniqueName.isEmpty())
            complete = complete && indexNames.contains(QString::fromUtf8(k.uniqueName));
    }

    if (!complete && readOnly_) {
        if (!exists)
            return Error{ErrorKind::CannotCreate,
                         QStringLiteral("the register has no table %1").arg(def.physicalName)};
        if (!missing.isEmpty())
            return Error{ErrorKind::Failed, QStringLiteral("the table %1 has no column %2")
                                                .arg(def.physicalName, missing.join(u", "))};
    } else if (!complete) {
        TableSql& t = *table;
        Status created = writing([&] { return createSchema(t, exists, missing); });
        if (!created) {
            Error error = created.error();
            if (error.kind != ErrorKind::Locked && error.kind != ErrorKind::DuplicateKey &&
                error.kind != ErrorKind::Unreachable)
                error.kind = exists ? ErrorKind::Failed : ErrorKind::CannotCreate;
            return error;
        }
    }
    const int handle = int(tables_.size());
    table->createdAfterwards = !exists && hadTables_;
    tables_.push_back(std::move(table));
    tableByName_.insert(def.physicalName, handle);
    return handle;
}

bool PostgresBackend::tableCreated(int handle) const {
    return tables_.at(std::size_t(handle))->createdAfterwards;
}

Status PostgresBackend::rebuildKeys(int handle) {
    if (readOnly_)
        return Status(ErrorKind::RebuildFailed, QStringLiteral("the register is read-only"));
    const TableSql& table = *tables_.at(std::size_t(handle));
    const Status rebuilt = writing([&] { return runStatus("REINDEX TABLE " + table.name); });
    if (!rebuilt)
        return Status(ErrorKind::RebuildFailed, rebuilt.text());
    return {};
}

QByteArray PostgresBackend::seekSql(int handle, int keyIndex, Seek how, int components) const {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    const bool backwards = how == Seek::Last || how == Seek::Before || how == Seek::AtOrBefore ||
                           how == Seek::UpToValues;
    QByteArray order;
    for (const auto& term : key.terms)
        order += term + (backwards ? " DESC, " : ", ");
    if (key.def.unique)
        order.chop(2);
    else
        order += kPosition + (backwards ? " DESC" : "");
    // (k1, ..., kcount[, row]) op ($1, ..., $count[, $count+1])
    auto compare = [&](int count, bool withRow, const char* op) {
        QByteArray lhs;
        QByteArray rhs;
        for (int i = 0; i < count; ++i) {
            lhs += (i ? ", " : "") + key.terms[std::size_t(i)];
            rhs += (i ? ", $" : "$") + QByteArray::number(i + 1);
        }
        if (withRow) {
            lhs += ", " + kPosition;
            rhs += ", $" + QByteArray::number(count + 1);
        }
        return "ROW(" + lhs + ") " + op + " ROW(" + rhs + ')';
    };
    QByteArray condition;
    switch (how) {
    case Seek::First:
    case Seek::Last:
        break;
    case Seek::FromValues:
        condition = compare(components, false, ">=");
        break;
    case Seek::UpToValues:
        condition = compare(components, false, "<=");
        break;
    case Seek::After:
        condition = compare(n, true, ">");
        break;
    case Seek::AtOrAfter:
        condition = compare(n, true, ">=");
        break;
    case Seek::Before:
        condition = compare(n, true, "<");
        break;
    case Seek::AtOrBefore:
        condition = compare(n, true, "<=");
        break;
    }
    QByteArray where = key.condition;
    if (!condition.isEmpty())
        where += (where.isEmpty() ? "" : " AND ") + condition;
    return "SELECT " + table.columns + " FROM " + table.name +
           (where.isEmpty() ? QByteArray() : " WHERE " + where) + " ORDER BY " + order + " LIMIT 1";
}

void PostgresBackend::bindKey(Params& params, const TableSql& table, const KeySql& key,
                              const Values& keyValues, int count) const {
    for (int i = 0; i < count; ++i) {
        const Value& v = keyValues.at(std::size_t(i));
        if (key.folded[std::size_t(i)])
            params.addBytes(foldedKey(toText(v)));
        else
            params.addField(table.def.fields.at(std::size_t(key.def.components[std::size_t(i)])),
                            v);
    }
}

Result<Row> PostgresBackend::rowOf(const Answer& answer, int at, const TableSql& table) const {
    Row row;
    row.id = answer.number(at, 0);
    row.values.reserve(table.def.fields.size());
    for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
        const int column = int(i) + 1;
        if (table.def.fields[i].isText())
            row.values.emplace_back(answer.text(at, column));
        else
            row.values.emplace_back(answer.number(at, column));
    }
    return row;
}

Result<Row> PostgresBackend::firstRow(const QByteArray& sql, const Params& params,
                                      const TableSql& table) {
    const Result<Answer> found = run(sql, params);
    if (!found)
        return found.error();
    if (found.value().rows() == 0)
        return Error{ErrorKind::EndOfFile, {}};
    return rowOf(found.value(), 0, table);
}

PostgresBackend::Params PostgresBackend::seekParams(int handle, int keyIndex, Seek how,
                                                    const Values& keyValues, int& components,
                                                    qint64 row) const {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    if (how == Seek::FromValues || how == Seek::UpToValues)
        components = std::clamp(components, 1, n);
    Params params;
    switch (how) {
    case Seek::First:
    case Seek::Last:
        break;
    case Seek::FromValues:
    case Seek::UpToValues:
        bindKey(params, table, key, keyValues, components);
        break;
    default:
        bindKey(params, table, key, keyValues, n);
        params.addNumber(row);
        break;
    }
    return params;
}

Result<Row> PostgresBackend::seek(int handle, int keyIndex, Seek how, const Values& keyValues,
                                  int components, qint64 row) {
    const Params params = seekParams(handle, keyIndex, how, keyValues, components, row);
    return firstRow(seekSql(handle, keyIndex, how, components), params,
                    *tables_.at(std::size_t(handle)));
}

Result<Row> PostgresBackend::fetch(int handle, int keyIndex, const Values& keyValues) {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    QByteArray where = key.condition;
    QByteArray order;
    for (std::size_t i = 0; i < key.terms.size(); ++i) {
        where += (where.isEmpty() ? "" : " AND ") + key.terms[i] + " = $" +
                 QByteArray::number(qsizetype(i) + 1);
        order += key.terms[i] + ", ";
    }
    Params params;
    bindKey(params, table, key, keyValues, int(key.terms.size()));
    Result<Row> found = firstRow("SELECT " + table.columns + " FROM " + table.name + " WHERE " +
                                     where + " ORDER BY " + order + kPosition + " LIMIT 1",
                                 params, table);
    if (found.is(ErrorKind::EndOfFile))
        return Error{ErrorKind::NotFound, {}};
    return found;
}

Result<Row> PostgresBackend::read(int handle, qint64 row) {
    const TableSql& table = *tables_.at(std::size_t(handle));
    Params params;
    params.addNumber(row);
    Result<Row> found = firstRow("SELECT " + table.columns + " FROM " + table.name + " WHERE " +
                                     kPosition + " = $1",
                                 params, table);
    if (found.is(ErrorKind::EndOfFile))
        return Error{ErrorKind::NotFound, {}};
    return found;
}

Result<Row> PostgresBackend::readNext(int handle, qint64 row) {
    const TableSql& table = *tables_.at(std::size_t(handle));
    Params params;
    params.addNumber(row);
    return firstRow("SELECT " + table.columns + " FROM " + table.name + " WHERE " + kPosition +
                        " > $1 ORDER BY " + kPosition + " LIMIT 1",
                    params, table);
}

int PostgresBackend::findDuplicate(const TableSql& table, const Values& values, qint64 exceptRow) {
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
        const KeySql& key = table.keys[k];
        if (!key.def.refusesDuplicates())
            continue;
        QByteArray where = key.condition;
        Values keyValues;
        for (std::size_t i = 0; i < key.terms.size(); ++i) {
            where += (where.isEmpty() ? "" : " AND ") + key.terms[i] + " = $" +
                     QByteArray::number(qsizetype(i) + 1);
            keyValues.push_back(values.at(std::size_t(key.def.components[i])));
        }
        Params params;
        bindKey(params, table, key, keyValues, int(key.terms.size()));
        params.addNumber(exceptRow);
        const Result<Answer> found =
            run("SELECT " + kPosition + " FROM " + table.name + " WHERE " + where + " AND " +
                    kPosition + " <> $" + QByteArray::number(qsizetype(key.terms.size()) + 1) +
                    " LIMIT 1",
                params);
        if (found && found.value().rows() > 0)
            return int(k);
    }
    return -1;
}

Result<qint64> PostgresBackend::insert(int handle, const Values& values) {
    endReads(); // a write sees the register as it is now, and a read run cannot write
    if (readOnly_)
        return Error{ErrorKind::ReadOnly, QStringLiteral("the register is open read-only")};
    const TableSql& table = *tables_.at(std::size_t(handle));
    // One statement: the register's writer lock (held to the end of the transaction, or of the
    // statement outside one), then the record. A repeated unique value stores nothing and ends
    // no transaction.
    QByteArray cols;
    QByteArray marks;
    Params params;
    params.addNumber(lockKey_);
    for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
        cols += (i ? ", " : "") + quoted(table.def.fields[i].name);
        params.addField(table.def.fields[i], values.at(i));
        marks += (i ? ", $" : "$") + QByteArray::number(qsizetype(params.data.size()));
        if (table.caseFolded[i]) {
            cols += ", " + foldColumn(table.def.fields[i].name);
            params.addBytes(foldedKey(toText(values.at(i))));
            marks += ", $" + QByteArray::number(qsizetype(params.data.size()));
        }
    }
    const Result<Answer> done =
        run(kLockCte + "INSERT INTO " + table.name + " (" + cols + ") SELECT " + marks +
                " FROM \"_lock\" ON CONFLICT DO NOTHING RETURNING " + kPosition,
            params);
    if (!done)
        return done.error();
    if (done.value().rows() == 0)
        return Error{ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key"),
                     findDuplicate(table, values, -1)};
    return done.value().number(0, 0);
}

// The server compares the record with its image in the write itself, always: a read's mark is
// not used.
Status PostgresBackend::update(int handle, qint64 row, const Values& image, const Values& values,
                               quint64) {
    endReads(); // a write sees the register as it is now, and a read run cannot write
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    const int n = int(table.def.fields.size());
    quint64 changed = 0;
    for (int i = 0; i < n && i < 64; ++i)
        if (values.at(std::size_t(i)) != image.at(std::size_t(i)))
            changed |= quint64(1) << i;
    if (n > 64)
        changed = ~quint64(0);
    auto written = [&](int field) { return field >= 64 || (changed >> field) & 1; };
    // A repeated unique value is looked for first: inside a transaction a refused statement
    // would end the whole transaction on the server. The writer lock keeps the answer true.
    for (const KeySql& key : table.keys) {
        if (!key.def.refusesDuplicates())
            continue;
        bool touched = false;
        for (int c : key.def.components)
            touched = touched || written(c);
        if (touched) {
            if (Status s = writing([&]() -> Status {
                    if (const int k = findDuplicate(table, values, row); k >= 0)
                        return Status(ErrorKind::DuplicateKey,
                                      QStringLiteral("Creates Duplicate Key"), k);
                    return {};
                });
                !s)
                return s;
            break;
        }
    }
    QByteArray& sql = table.updates[changed];
    Params params;
    params.addNumber(lockKey_);
    QByteArray set;
    auto mark = [&] { return "$" + QByteArray::number(qsizetype(params.data.size())); };
    for (int i = 0; i < n; ++i) {
        if (!written(i))
            continue;
        const FieldDef& f = table.def.fields[std::size_t(i)];
        params.addField(f, values.at(std::size_t(i)));
        set += (set.isEmpty() ? "" : ", ") + quoted(f.name) + " = " + mark();
        if (table.caseFolded[std::size_t(i)]) {
            params.addBytes(foldedKey(toText(values.at(std::size_t(i)))));
            set += ", " + foldColumn(f.name) + " = " + mark();
        }
    }
    if (set.isEmpty()) { // nothing changed: still a write, of the row number's own record
        set = kPosition + " = " + kPosition;
    }
    params.addNumber(row);
    QByteArray where = kPosition + " = " + mark();
    // Change-watching: the record is written only while it is stored exactly as it was read (a
    // change of letter case by another station is a change).
    for (int i = 0; i < n; ++i) {
        params.addField(table.def.fields[std::size_t(i)], image.at(std::size_t(i)));
        where += " AND " + quoted(table.def.fields[std::size_t(i)].name) + " = " + mark();
    }
    if (sql.isEmpty())
        sql = kLockCte + "UPDATE " + table.name + " SET " + set + " FROM \"_lock\" WHERE " + where;
    const Result<Answer> done = run(sql, params);
    if (!done) {
        if (done.is(ErrorKind::DuplicateKey))
            return Status(ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key"),
                          depth_ == 0 ? findDuplicate(table, values, row) : -1);
        return done.status();
    }
    if (done.value().changed() == 0) {
        const Result<Row> now = read(handle, row);
        if (now.is(ErrorKind::NotFound))
            return Status(ErrorKind::DeletedElsewhere,
                          QStringLiteral("the record was deleted by another station"));
        if (!now)
            return now.status();
        return Status(ErrorKind::ChangedElsewhere,
                      QStringLiteral("the record was changed by another station"));
    }
    return {};
}

Status PostgresBackend::remove(int handle, qint64 row) {
    endReads(); // a write sees the register as it is now, and a read run cannot write
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    const TableSql& table = *tables_.at(std::size_t(handle));
    Params params;
    params.addNumber(lockKey_);
    params.addNumber(row);
    const Result<Answer> done = run(kLockCte + "DELETE FROM " + table.name +
                                        " USING \"_lock\" WHERE " + kPosition + " = $2",
                                    params);
    if (!done)
        return done.status();
    if (done.value().changed() == 0)
        return Status(ErrorKind::NotFound, QStringLiteral("the record is no longer there"));
    return {};
}

// One snapshot for a run of reads: a report sees the register as it was when it began.
void PostgresBackend::beginReads() {
    if (!conn_ || depth_ > 0 || reading_)
        return;
    reading_ = runStatus("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY").ok();
    if (reading_)
        depth_ = 0;
}

void PostgresBackend::endReads() {
    if (!reading_)
        return;
    reading_ = false;
    runStatus("COMMIT").ok();
}

Status PostgresBackend::begin() {
    if (!conn_)
        return Status(ErrorKind::NotOpen, QStringLiteral("the register is not open"));
    endReads(); // a write sees the register as it is now, not the reads' snapshot
    if (depth_ == 0) {
        if (PQstatus(conn_) == CONNECTION_BAD && !reconnect())
            return connectionError();
        if (Status s = runStatus("BEGIN"); !s)
            return s;
        ++depth_;
        // The register's writer lock, as the embedded register's write lock: waits up to the
        // lock wait for another station's transaction to end.
        Params key;
        key.addNumber(lockKey_);
        if (Status s = runStatus("SELECT pg_advisory_xact_lock($1)", key, true); !s) {
            rollback().ok();
            if (s.is(ErrorKind::Locked))
                return Status(ErrorKind::Locked,
                              QStringLiteral("another station held the register longer than %1 "
                                             "seconds")
                                  .arg(kLockWaitMs / 1000));
            return s;
        }
        return {};
    }
    if (Status s = runStatus("SAVEPOINT level" + QByteArray::number(depth_)); !s)
        return s;
    ++depth_;
    return {};
}

Status PostgresBackend::commit() {
    if (depth_ == 0)
        return Status(ErrorKind::Failed, QStringLiteral("no transaction to commit"));
    if (depth_ > 1) {
        Status s = runStatus("RELEASE level" + QByteArray::number(depth_ - 1));
        if (s)
            --depth_;
        return s;
    }
    const Result<Answer> done = run("COMMIT", {}, false);
    depth_ = 0;
    if (!done)
        return done.status();
    // A transaction that a failed statement spoilt answers COMMIT by rolling back.
    if (QByteArray(PQcmdStatus(done.value().get())) == "ROLLBACK")
        return Status(ErrorKind::Failed,
                      QStringLiteral("the transaction was cancelled by an earlier failure"));
    return {};
}

Status PostgresBackend::rollback() {
    if (depth_ == 0)
        return Status(ErrorKind::Failed, QStringLiteral("no transaction to roll back"));
    if (depth_ > 1) {
        const QByteArray level = QByteArray::number(depth_ - 1);
        --depth_;
        if (Status s = runStatus("ROLLBACK TO level" + level); !s)
            return s;
        return runStatus("RELEASE level" + level);
    }
    depth_ = 0;
    if (PQstatus(conn_) == CONNECTION_BAD)
        return {}; // the server has let go of the transaction with the connection
    if (PQtransactionStatus(conn_) == PQTRANS_UNKNOWN)
        return {};
    return runStatus("ROLLBACK");
}

Status PostgresBackend::noteReservation(int handle, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    Params p;
    p.addText(tables_.at(std::size_t(handle))->def.physicalName);
    p.addNumber(row);
    p.addText(QSysInfo::machineHostName());
    p.addNumber(qint64(getpid()));
    return writing([&] {
        return runStatus("INSERT INTO \"_reserved\" VALUES ($1, $2, $3, $4) ON CONFLICT (tbl, row) "
                         "DO UPDATE SET host = EXCLUDED.host, pid = EXCLUDED.pid",
                         p, true);
    });
}

Status PostgresBackend::dropReservation(const QString& table, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    Params p;
    p.addText(table);
    p.addNumber(row);
    return writing([&] {
        return runStatus("DELETE FROM \"_reserved\" WHERE tbl = $1 AND row = $2", p, true);
    });
}

Result<std::vector<Reservation>> PostgresBackend::abandonedReservations() {
    std::vector<Reservation> found;
    const Result<Answer> list =
        run("SELECT tbl, row, host, pid FROM \"_reserved\" ORDER BY tbl, row");
    if (!list)
        return list.error();
    const QString here = QSysInfo::machineHostName();
    for (int i = 0; i < list.value().rows(); ++i) {
        Reservation r;
        r.table = list.value().text(i, 0);
        r.row = list.value().number(i, 1);
        r.host = list.value().text(i, 2);
        r.process = list.value().number(i, 3);
        // Another host's copies cannot be asked; a process that answers a signal still runs.
        const bool running = r.host != here || r.process <= 0 ||
                             r.process > std::numeric_limits<pid_t>::max() ||
                             kill(pid_t(r.process), 0) == 0 || errno == EPERM;
        if (!running)
            found.push_back(std::move(r));
    }
    return found;
}

Result<QString> PostgresBackend::explainSeek(int table, int key, Seek how, const Values& keyValues,
                                             int components, qint64 row) {
    const Params params = seekParams(table, key, how, keyValues, components, row);
    const Result<Answer> plan =
        run("EXPLAIN " + seekSql(table, key, how, components), params, false);
    if (!plan)
        return plan.error();
    QString text;
    for (int i = 0; i < plan.value().rows(); ++i)
        text += plan.value().text(i, 0) + u'\n';
    return text;
}

} // namespace orvalis::store
