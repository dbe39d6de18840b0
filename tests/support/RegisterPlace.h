#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>

#include <libpq-fe.h>

namespace orvalis::test {

// Where a test keeps its registers. A suite registered to run on the server (CTest sets
// ORVALIS_TEST_ON_SERVER) keeps each register in a schema of its own on the server that
// ORVALIS_TEST_PG names (scripts/with-postgres starts one); otherwise a register is a file in a
// temporary directory. A suite asked to run on the server without one fails: it never passes
// by testing nothing.
class RegisterPlace {
public:
    // Files go to `folder` when given, else to a temporary directory of its own.
    explicit RegisterPlace(const QString& folder = {}) : folder_(folder) {
        if (!onServer())
            return;
        if (serverAddress().isEmpty())
            qFatal("ORVALIS_TEST_ON_SERVER is set but ORVALIS_TEST_PG names no server: run the "
                   "tests through scripts/test or scripts/with-postgres");
    }
    ~RegisterPlace() {
        for (const QByteArray& schema : schemas_)
            serverExec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    }
    RegisterPlace(const RegisterPlace&) = delete;
    RegisterPlace& operator=(const RegisterPlace&) = delete;

    static bool onServer() { return qEnvironmentVariableIntValue("ORVALIS_TEST_ON_SERVER") != 0; }
    static QString serverAddress() { return qEnvironmentVariable("ORVALIS_TEST_PG"); }

    // The register called `name`: the same name gives the same register for as long as this
    // object lives.
    QString location(const QString& name = QStringLiteral("orvalis.db")) {
        return onServer() ? serverLocation(name) : fileLocation(name);
    }
    QString fileLocation(const QString& name) const {
        return folder_.isEmpty() ? dir.filePath(name) : folder_ + u'/' + name;
    }
    // A register on the test server whichever way the suite runs.
    QString serverLocation(const QString& name) {
        const auto known = named_.constFind(name);
        if (known != named_.cend())
            return *known;
        QByteArray schema = "t" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        for (QChar c : name)
            schema += c.isLetterOrNumber() && c.unicode() < 128 ? char(c.toLower().unicode()) : '_';
        schema = schema.left(60);
        if (!serverExec("CREATE SCHEMA " + schema))
            qFatal("cannot make a schema on the test server %s", qPrintable(serverAddress()));
        schemas_ << schema;
        const QString address = inSchema(serverAddress(), QString::fromLatin1(schema));
        named_.insert(name, address);
        return address;
    }

    // The address with the connection's schema set to `schema`.
    static QString inSchema(const QString& address, const QString& schema) {
        return address + (address.contains(u'?') ? u'&' : u'?') +
               QStringLiteral("options=-csearch_path%3D") + schema;
    }

    // Runs one statement without values on the test server; false when it fails.
    static bool serverExec(const QByteArray& sql, const QString& address = serverAddress()) {
        PGconn* conn = PQconnectdb(address.toUtf8().constData());
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        bool ok = PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            PGresult* result = PQexec(conn, sql.constData());
            ok = PQresultStatus(result) == PGRES_COMMAND_OK ||
                 PQresultStatus(result) == PGRES_TUPLES_OK;
            if (!ok)
                qWarning("%s: %s", sql.constData(), PQresultErrorMessage(result));
            PQclear(result);
        }
        PQfinish(conn);
        return ok;
    }

    QTemporaryDir dir;

private:
    QString folder_;
    QList<QByteArray> schemas_;
    QHash<QString, QString> named_;
};

} // namespace orvalis::test
