// The PostgreSQL engine's connection: the server's address, connecting and the session's
// settings, every statement's run and its failures, and the transactions
// (store/PostgresStatements.h holds what the engine's files share).

#include "store/PostgresStatements.h"

#include <QUrl>

namespace orvalis::store {

namespace {

// Type OIDs handed to libpq with each parameter, so the server does not infer parameter types from
// the statement.
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kBytea = 17;

// The connection settings an address gives, by keyword (host, port, dbname, user, password...).
QHash<QByteArray, QByteArray> settingsOf(const QString& location) {
    // PQconninfoParse reads both the URI form and the keyword form. If parsing fails, the hash
    // comes back empty. Only options that carry a value are inserted, so callers supply their own
    // defaults for absent keys.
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

// Empty when there is no result or the result carries no SQLSTATE field.
QString sqlState(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

// Whether a failed statement failed because the connection went: the server shut down or
// restarted, or the line dropped (libpq then gives no state of the server's).
bool connectionLost(PGconn* conn, const PGresult* result) {
    // An empty state counts as lost, since failures on libpq's side carry no server state. States
    // of class 08 (connection exception) and 57P (operator intervention, such as a shutdown) also
    // count.
    if (PQstatus(conn) == CONNECTION_BAD)
        return true;
    const QString state = sqlState(result);
    return state.isEmpty() || state.startsWith(QLatin1String("08")) ||
           state.startsWith(QLatin1String("57P"));
}

} // namespace

// Sends the value as the type it holds: a text as text, anything else as a 64-bit number.
void PostgresBackend::Params::add(const Value& value) {
    if (const QString* s = std::get_if<QString>(&value))
        addText(*s);
    else
        addNumber(std::get<qint64>(value));
}

// Follows the field's declared type rather than the value's. A number for a text field goes as its
// text. A text for a number field goes through toLongLong, which gives 0 for text that is not a
// number.
void PostgresBackend::Params::addField(const FieldDef& field, const Value& value) {
    if (field.isText())
        addText(toText(value));
    else
        addNumber(std::holds_alternative<qint64>(value) ? std::get<qint64>(value)
                                                        : toText(value).toLongLong());
}

// data, types and formats grow together so that index i describes parameter i; run passes the
// three as parallel arrays. Format 0 is libpq's text format, so the number travels as decimal text
// typed int8.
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

// Format 1 is binary, so the bytes go as they are, with their length taken from lengths in run.
void PostgresBackend::Params::addBytes(const QByteArray& bytes) {
    data.push_back(bytes);
    types.push_back(kBytea);
    formats.push_back(1);
}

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
        // isServerAddress has already found "://", so start points just past the scheme.
        const qsizetype start = masked.indexOf(QLatin1String("://")) + 3;
        const qsizetype at = masked.indexOf(u'@', start);
        const qsizetype colon = masked.indexOf(u':', start);
        if (at > 0 && colon > 0 && colon < at)
            masked.replace(colon + 1, at - colon - 1, QStringLiteral("*****"));
        return masked;
    }
    // Set only when there was a password, so an address without one is shown unchanged.
    if (!url.password().isEmpty())
        url.setPassword(QStringLiteral("*****"));
    // A password can also travel as a query parameter. Each "password=" part is replaced
    // case-insensitively, and the other parts are kept in order.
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

// Upper-cases the text and then writes each UTF-16 code unit as two bytes, high byte first.
// Comparing these bytes therefore orders texts as comparing their upper-cased code units does,
// which is how caseFoldCompare finishes. For example, "ab" gives 00 41 00 42, and a prefix sorts
// before the longer text.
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

// Matches libpq's message text. The two password checks come before the general "authentication"
// check, which would also match them and give the less specific message. Refusals of the login or
// the database are Failed; a server that is down or unreachable is Unreachable. A null conn_ means
// libpq could not even allocate a connection.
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

// A lost connection is checked first, so a missing state reads as Unreachable. Among the known
// states: 23505 is a unique violation. 55P03 (lock timeout), 40P01 (deadlock) and 40001
// (serialization failure) become Locked. 25006 (read-only transaction) and 42501 (insufficient
// privilege) become ReadOnly.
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

// PQreset reconnects with the same parameters. The new session has no prepared statements,
// transaction or read snapshot, so the local records of these are cleared. The session settings
// and lock key are then set up again.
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

// With keep, each distinct SQL text is prepared once per session and cached. Its name ("s0", "s1",
// ...) comes from the cache size, which close and reconnect reset along with the session. The
// value and length arrays are built once and reused on a retry.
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
                // On success, made is cleared below and the prepared statement runs. On failure,
                // made becomes the result and is reported through the error path.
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
        // A null result, for example when memory ran out, does not count as success and falls to
        // the error path.
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return Answer(result);
        // A connection the server dropped (a restart, a network fault) is made again once when
        // nothing of a transaction is lost by it.
        if (connectionLost(conn_, result) && attempt == 0 && depth_ == 0) {
            PQclear(result);
            if (reconnect())
                continue;
            // Reconnecting failed, so the error says why the server could not be reached rather
            // than why the statement failed.
            return connectionError();
        }
        Error error = errorOf(result);
        PQclear(result);
        return error;
    }
}

// Drops any rows and keeps only success or the error.
Status PostgresBackend::runStatus(const QByteArray& sql, const Params& params, bool keep) {
    const Result<Answer> done = run(sql, params, keep);
    return done ? Status() : Status(done.error());
}

// The encoding is set first so that text parameters are read as UTF-8. lock_timeout goes through
// set_config because SET takes no bind parameters; false makes it last for the session. The final
// query refuses a search_path with no existing schema. It also hashes "database.schema" into the
// advisory-lock key, so registers in different schemas or databases do not block each other.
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
    // "t" is the text form of a true boolean.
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

// close comes first so that any earlier connection and its caches go. The 1 passed to
// PQconnectdbParams lets the whole address, given as dbname, expand into its parameters.
// fallback_application_name applies only when the address names no application.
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
    // Set before setUpSession so that a reading session defaults to read-only transactions.
    readOnly_ = reading;
    Status s = setUpSession();
    auto fail = [&](Error error) -> Result<OpenState> {
        close();
        return error;
    };
    if (!s)
        return fail(s.error());

    // The register exists when the format table is in the current schema. Opened for reading, a
    // missing register fails with NotFound and nothing is created.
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
            // The IF NOT EXISTS clauses and the guarded insert leave one format row even if two
            // stations create the register at once.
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
            // Errors other than a lost server or a lock are reported as CannotCreate.
            if (error.kind != ErrorKind::Unreachable && error.kind != ErrorKind::Locked)
                error.kind = ErrorKind::CannotCreate;
            return fail(error);
        }
    }
    // An empty format table reads as format 0. Only a format above kFormat is refused.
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
    // Counts tables other than the register's own two.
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

// The cached tables and prepared names belong to this connection, so they go with it. When there
// is no connection, PQfinish is skipped.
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

// One snapshot for a run of reads: a report sees the register as it was when it began.
void PostgresBackend::beginReads() {
    // Nothing is done inside a write transaction or an existing run. During a run depth_ stays 0,
    // and begin ends the run before writing.
    if (!conn_ || depth_ > 0 || reading_)
        return;
    reading_ = runStatus("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY").ok();
    if (reading_)
        depth_ = 0;
}

// The snapshot transaction only read, so committing it just ends it; a failure is ignored.
void PostgresBackend::endReads() {
    if (!reading_)
        return;
    reading_ = false;
    runStatus("COMMIT").ok();
}

// Only the outermost level is a real transaction. Inner levels are savepoints: at depth 1, begin
// issues "SAVEPOINT level1" and depth becomes 2. A dropped connection is remade before BEGIN, when
// no transaction can be lost.
Status PostgresBackend::begin() {
    if (!conn_)
        return Status(ErrorKind::NotOpen, QStringLiteral("the register is not open"));
    endReads(); // a write sees the register as it is now, not the reads' snapshot
    if (depth_ == 0) {
        if (PQstatus(conn_) == CONNECTION_BAD && !reconnect())
            return connectionError();
        if (Status s = runStatus("BEGIN"); !s)
            return s;
        // depth_ is counted before the lock, so the rollback below issues a real ROLLBACK. The
        // advisory lock is released when the transaction ends. A wait past lock_timeout arrives as
        // Locked.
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

// At depth 2, "RELEASE level1" brings depth to 1; a failed release leaves the depth as it was. At
// the top level, depth_ is reset whatever COMMIT answers, so the backend never counts a
// transaction as open afterwards.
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
    // The level is counted gone before the statements run, so a failure still leaves it gone.
    // ROLLBACK TO keeps the savepoint, and RELEASE then removes it.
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
    // The transaction state is unknown when the connection is bad, so there is nothing to send.
    if (PQtransactionStatus(conn_) == PQTRANS_UNKNOWN)
        return {};
    return runStatus("ROLLBACK");
}

} // namespace orvalis::store
