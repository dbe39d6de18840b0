#pragma once

#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "support/RegisterPlace.h"
#include "support/RegisterRows.h"
#include "support/ScriptedMessages.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace orvalis::test {

// A register of its own (a file in a temporary directory, or a schema on the test server when the
// suite runs there, see RegisterPlace), for as long as it lives: every table open in
// `ctx` (unless asked otherwise), scripted message boxes, and fatal record-layer messages recorded
// in `fatal` instead of ending the test. Window positions (project.INI) go to the directory too.
// On destruction the tables are closed, the register is let go and the earlier settings return.
class TemporaryRegister {
public:
    struct Options {
        bool openTables = true;
        QString file = QStringLiteral("orvalis.db");
        // A register kept outside `dir` (one built once for several tests) instead of `file`.
        QString location;
        // An engine to put under the register (a test double wrapping the real one); the
        // default engine returns afterwards.
        std::unique_ptr<store::Backend> backend;
    };

    TemporaryRegister() : TemporaryRegister(Options{}) {}
    explicit TemporaryRegister(Options options)
        : configHome_(qgetenv("XDG_CONFIG_HOME")), ownBackend_(options.backend != nullptr) {
        if (!dir.isValid())
            qFatal("no temporary directory");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        if (ownBackend_)
            theRegister().setBackend(std::move(options.backend));
        setRegisterLocation(options.location.isEmpty() ? place.location(options.file)
                                                       : options.location);
        ErrorReporter::instance().setFatalHandler([this](RecordMessage m) { fatal << m; });
        if (options.openTables)
            for (int t = 0; t < kTableCount; ++t)
                if (!tableObject(TableId(t)).open(ctx))
                    qFatal("cannot open the tables of the test register");
    }
    ~TemporaryRegister() {
        for (int t = 0; t < kTableCount; ++t)
            while (tableObject(TableId(t)).isOpen(ctx))
                tableObject(TableId(t)).close(ctx);
        ErrorReporter::instance().setFatalHandler({});
        if (ownBackend_)
            theRegister().setBackend(nullptr);
        setRegisterLocation(QString());
        if (configHome_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome_);
    }
    TemporaryRegister(const TemporaryRegister&) = delete;
    TemporaryRegister& operator=(const TemporaryRegister&) = delete;

    // The register's location: a file name, or a server address.
    QString path(const QString& file = QStringLiteral("orvalis.db")) {
        return place.location(file);
    }

    // Stores one record (see addRow): the relation rules are skipped and `ctx` is untouched.
    void add(TableId table, std::initializer_list<store::Value> values) { addRow(table, values); }

    QTemporaryDir dir;
    RegisterPlace place{dir.path()};
    ScriptedMessages messages;
    QList<RecordMessage> fatal;
    Context ctx;

private:
    QByteArray configHome_;
    bool ownBackend_;
};

} // namespace orvalis::test
