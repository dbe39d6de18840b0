/*
 * Runs the orvalis-admin command line. runAdmin takes the first argument as the command and hands
 * it to one function per command; a UsageError thrown while arguments are checked is printed and
 * turned into the bad-command-line status. Most commands build a Session, which points the
 * program's register at the default location, opens every table into one Context, routes
 * record-layer messages to the error stream and puts that global state back when destroyed. Level,
 * import and delete change records inside transactions, while export and check open the register
 * for reading. Copy instead opens two registers of its own through CopyEnd.
 */
#include "tools/AdminCommand.h"

#include "data/ErrorReporter.h"
#include "data/RegisterTransaction.h"
#include "data/RelationObject.h"
#include "seeding/Seeding.h"
#include "store/PostgresBackend.h"
#include "store/Table.h"
#include "tasks/ProcessLevels.h"
#include "tools/ConsoleMessages.h"
#include "tools/Csv.h"
#include "tools/IntegrityCheck.h"
#include "tools/RegisterTables.h"
#include "tools/ReportCommand.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace orvalis::tools {

using store::Status;

// The text of --help: %1 takes the table labels and %2 the report command's own usage, both filled
// in one arg call, so text in either is not substituted again.
QString adminUsage() {
    return QStringLiteral(
               "Usage: orvalis-admin COMMAND [ARGUMENTS]\n"
               "\n"
               "Batch access to an Orvalis register. Every change goes through the register's\n"
               "own rules (numbering, field checks, restrictions and cascades).\n"
               "\n"
               "Commands:\n"
               "  seed --sample            write the sample register into an empty register\n"
               "  seed --projects N --tasks-per-project M --assignments-per-task K\n"
               "       [--employees E]     write a large synthetic register (E defaults to the\n"
               "                           larger of K and 100)\n"
               "  level PROJECTID          run the level pass on one project; prints how many\n"
               "                           tasks it changed\n"
               "  export TABLE             write a table as CSV to standard output\n"
               "  import TABLE FILE.csv    insert the rows of a CSV file; refused rows are\n"
               "                           reported by line, the others kept\n"
               "  delete TABLE FIELD=VALUE delete the matching records (with their cascades, in\n"
               "                           one transaction; a restriction deletes nothing)\n"
               "  check                    report records that point nowhere, numbers given\n"
               "                           twice and values the register cannot read\n"
               "  repair                   copy the register aside, then rebuild every table's\n"
               "                           keys\n"
               "  where                    print where the register is (a password hidden)\n"
               "  copy --to PLACE          copy the register into an empty register at PLACE (a\n"
               "                           file, or a postgresql:// address), in one\n"
               "                           transaction, and compare the counts of every table\n"
               "%2"
               "\n"
               "TABLE is one of %1\n"
               "(any case). The CSV header names the fields without their prefix; dates are\n"
               "YYYY-MM-DD from 1801-01-01 to 9999-12-31, empty for no date; numbers are never\n"
               "negative; text is UTF-8. An import refuses a row whose parent record does not\n"
               "exist and a row that leaves every key of its table empty. A file to import is\n"
               "a regular file of at most 1 GiB with records of at most 64 KiB.\n"
               "\n"
               "The register is $ORVALIS_DATA when set, else orvalis.db in\n"
               "$XDG_DATA_HOME/orvalis (~/.local/share/orvalis). A postgresql:// or\n"
               "postgres:// address puts it on a PostgreSQL server; its password comes from\n"
               "~/.pgpass, PGPASSWORD or a service file.\n"
               "\n"
               "Exit status: 0 done, 1 something was refused or found wrong, 2 bad command line.\n")
        .arg(tableLabels().join(QStringLiteral(", ")), reportUsage());
}

namespace {

// Thrown no further than runAdmin: a command line that cannot be run.
struct UsageError {
    // The message printed after the "orvalis-admin: " prefix, with the bad-command-line exit
    // status.
    QString text;
};

// Commands that read or change a register need one; only seed makes a new one.
bool registerExists() {
    // A file register exists when its file does; a server address is opened for reading, and any
    // result but NotFound, a failed connection included, counts as present.
    const QString location = defaultRegisterLocation();
    if (!store::PostgresBackend::isServerAddress(location))
        return QFileInfo::exists(location);
    // On a server it is there when the database holds one; a server that cannot be reached is
    // left to the command to report.
    store::PostgresBackend server;
    const auto opened = server.openForReading(location);
    return !opened.is(store::ErrorKind::NotFound);
}

// Checked after the command line, so that a wrong table or number is reported as such even when
// there is no register.
bool haveRegister(QTextStream& err) {
    // The location is printed through maskedAddress, so a password in a server address is not
    // shown.
    if (registerExists())
        return true;
    err << "orvalis-admin: there is no register at "
        << store::PostgresBackend::maskedAddress(defaultRegisterLocation())
        << " (start orvalis once, or run orvalis-admin seed)\n";
    return false;
}

// A whole number of at least `low` given on the command line.
int countArgument(const QString& name, const QString& text, int low) {
    // toInt fails on text that is not a number or does not fit an int, so "abc", or "-1" with low
    // 0, ends the run as a usage error.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low)
        throw UsageError{QStringLiteral("%1 must be a whole number of at least %2, not \"%3\"")
                             .arg(name)
                             .arg(low)
                             .arg(text)};
    return n;
}

// Maps a label to its table through tableByLabel and lists the labels when none matches.
TableId tableArgument(const QString& label) {
    if (const auto id = tableByLabel(label))
        return *id;
    throw UsageError{QStringLiteral("unknown table \"%1\" (the tables are %2)")
                         .arg(label, tableLabels().join(QStringLiteral(", ")))};
}

// The count includes the command word: export TABLE needs exactly 2 arguments, and any other count
// prints the form given.
void expectArguments(const QStringList& args, qsizetype count, const char* form) {
    if (args.size() != count)
        throw UsageError{QStringLiteral("usage: orvalis-admin %1").arg(QLatin1String(form))};
}

// The session of one command on the register: its messages, its context with every table open,
// and everything put back when it ends.
class Session {
public:
    // Reading sessions open the register only for reading: they never create, repair or
    // otherwise write it.
    enum Access { Writing, Reading };

    // err_ is declared before messages_, so it is bound before the lambda that prints through it
    // is stored; the procedure name in use is saved here for the destructor to put back.
    explicit Session(QTextStream& err, Access access = Writing)
        : err_(err), messages_([this](const Message& m) { print(m); }) {
        theRegister().setReadOnly(access == Reading);
        ErrorReporter& reporter = ErrorReporter::instance();
        procedure_ = reporter.procedureName();
        reporter.setProcedureName(QStringLiteral("orvalis-admin"));
        // A fatal record-layer message ends the command, not the process: the operation that
        // met it fails and the command exits with a failure.
        reporter.setFatalHandler([this](RecordMessage) { fatal_ = true; });
        // The program's register is pointed at the default location for the length of the session.
        setRegisterLocation(defaultRegisterLocation());
    }
    // Closes only the tables that open() recorded, then clears the location and undoes read-only,
    // the fatal handler and the procedure name, in that order.
    ~Session() {
        for (TableId id : opened_)
            relationObject(id).close(ctx);
        setRegisterLocation(QString());
        theRegister().setReadOnly(false);
        ErrorReporter::instance().setFatalHandler({});
        ErrorReporter::instance().setProcedureName(procedure_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Seeding writes a new register; every other command works on one that exists, so that a
    // mistyped ORVALIS_DATA does not quietly make an empty register.
    enum Missing { RefuseIfMissing, CreateIfMissing };

    // Unless the mode is CreateIfMissing, a missing register stops here with a message. Tables
    // then open in kTables order; the first one that fails to open, or a fatal message during an
    // open, makes this return false.
    bool open(Missing missing = RefuseIfMissing) {
        if (missing == RefuseIfMissing && !haveRegister(err_))
            return false;
        for (TableId id : kTables) {
            if (!relationObject(id).open(ctx) || fatal_)
                return false;
            // Recorded so that the destructor closes each table already opened, even when a later
            // one fails.
            opened_.push_back(id);
        }
        return true;
    }

    // Writes one message, as ConsoleMessages formats it, on a line of its own.
    void print(const Message& message) { err_ << ConsoleMessages::line(message) << '\n'; }
    ConsoleMessages& messages() { return messages_; }
    bool fatal() const { return fatal_; }

    // The context every command works in; its tables are open after a successful open().
    Context ctx;

private:
    QTextStream& err_;
    ConsoleMessages messages_;
    QString procedure_;
    std::vector<TableId> opened_;
    // Set by the fatal handler; commands check it after a step so that the command fails while the
    // process goes on.
    bool fatal_ = false;
};

// Rows an import commits together.
constexpr int kImportBatch = 1000;

// Begins a transaction, waiting as long as other stations keep the register busy: a batch job
// waits its turn rather than give up. Says once that it is waiting.
Status beginWaiting(store::Database& db, QTextStream& err) {
    // A Locked result retries the begin at once; success or any other failure is returned.
    bool told = false;
    for (;;) {
        Status began = db.begin();
        if (began || !began.is(store::ErrorKind::Locked))
            return began;
        if (!told) {
            err << "orvalis-admin: another station is writing to the register; waiting\n";
            // Flushed so that the notice shows while the wait goes on.
            err.flush();
            told = true;
        }
    }
}

// args[0] is "seed". It takes either --sample alone, or --projects, --tasks-per-project and
// --assignments-per-task with --employees optional; each number must be 0 or more.
int seedCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    bool sample = false;
    std::optional<int> projects, tasks, assignments, employees;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--sample")) {
            sample = true;
            continue;
        }
        std::optional<int>* into = option == QLatin1String("--projects")            ? &projects
                                   : option == QLatin1String("--tasks-per-project") ? &tasks
                                   : option == QLatin1String("--assignments-per-task")
                                       ? &assignments
                                   : option == QLatin1String("--employees") ? &employees
                                                                            : nullptr;
        if (!into)
            throw UsageError{QStringLiteral("seed: unknown option \"%1\"").arg(option)};
        // The value is the next argument, which the loop then steps past.
        if (++i >= args.size())
            throw UsageError{QStringLiteral("seed: %1 needs a number").arg(option)};
        *into = countArgument(option, args[i], 0);
    }
    const bool synthetic = projects || tasks || assignments || employees;
    // sample == synthetic refuses both forms given together and neither given; a synthetic run
    // also needs all three counts.
    if (sample == synthetic || (synthetic && !(projects && tasks && assignments)))
        throw UsageError{
            QStringLiteral("usage: orvalis-admin seed --sample\n"
                           "       orvalis-admin seed --projects N --tasks-per-project M "
                           "--assignments-per-task K [--employees E]")};
    SyntheticSize size;
    if (synthetic) {
        // Example: --projects 2 --tasks-per-project 3 --assignments-per-task 4 sets employees to
        // max(4, 100) = 100 and asks for 6 tasks and 24 assignments.
        size = {*projects, *tasks, *assignments, employees.value_or(std::max(*assignments, 100))};
        if (*tasks > 30000)
            throw UsageError{QStringLiteral("--tasks-per-project must be at most 30000")};
        if (size.employees < size.assignmentsPerTask)
            throw UsageError{QStringLiteral("--employees (%1) must be at least "
                                            "--assignments-per-task (%2): a task has each "
                                            "employee once")
                                 .arg(size.employees)
                                 .arg(size.assignmentsPerTask)};
        // Every task and every project takes a number of its own.
        const qint64 tasksTotal = qint64(size.projects) * size.tasksPerProject;
        // The product is taken in 64 bits: 100000 projects of 30000 tasks make 3000000000, above
        // the qint32 maximum of 2147483647, and are refused.
        if (tasksTotal > std::numeric_limits<qint32>::max())
            throw UsageError{QStringLiteral("%1 projects of %2 tasks are %3 tasks, more than the "
                                            "%4 task numbers there are")
                                 .arg(size.projects)
                                 .arg(size.tasksPerProject)
                                 .arg(tasksTotal)
                                 .arg(std::numeric_limits<qint32>::max())};
        // With no projects, no employees are needed.
        if (size.projects > 0 && size.employees == 0)
            throw UsageError{QStringLiteral("--employees must be at least 1: projects need a "
                                            "leader")};
    }

    Session session(err);
    // In this code, seed is the one command that may create a missing register.
    if (!session.open(Session::CreateIfMissing))
        return ExitFailed;
    QElapsedTimer timer;
    timer.start();
    if (sample) {
        // registerIsEmpty can itself fail, which ends the command; otherwise its value tells
        // whether the register is empty.
        const auto empty = registerIsEmpty(session.ctx);
        if (!empty)
            return ExitFailed;
        if (!empty.value()) {
            err << "orvalis-admin: the register " << theRegister().location()
                << " is not empty; seed --sample writes only into an empty register\n";
            return ExitFailed;
        }
        // A notice met on the way (a table made anew) has been printed; it fails nothing.
        if (!seedSample(session.ctx) || session.fatal()) {
            err << "orvalis-admin: the sample register was not written\n";
            return ExitFailed;
        }
        out << "Sample register written to " << theRegister().location() << '\n';
        return ExitOk;
    }
    if (!seedSynthetic(session.ctx, size) || session.fatal()) {
        err << "orvalis-admin: the synthetic register was not completed\n";
        return ExitFailed;
    }
    // Totals are multiplied in 64 bits, as checked above, and the time is given in seconds to one
    // decimal place.
    out << "Wrote " << size.employees << " employees, " << size.projects << " projects, "
        << qint64(size.projects) * size.tasksPerProject << " tasks and "
        << qint64(size.projects) * size.tasksPerProject * size.assignmentsPerTask
        << " assignments in " << QString::number(double(timer.elapsed()) / 1000.0, 'f', 1)
        << " s\n";
    return ExitOk;
}

int levelCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    expectArguments(args, 2, "level PROJECTID");
    // PROJECTID must be 1 or more, and the project is looked up by number before anything is
    // written.
    const int projectId = countArgument(QStringLiteral("PROJECTID"), args[1], 1);
    Session session(err);
    if (!session.open())
        return ExitFailed;
    Context& ctx = session.ctx;
    // Clearing first leaves no field of an earlier record in the key buffer.
    table::Project.clear(ctx);
    ctx.PRO.PROJECTID = projectId;
    if (!table::Project.fetch(ctx, PRO_ByProjectId)) {
        err << "orvalis-admin: there is no project " << projectId << '\n';
        return ExitFailed;
    }
    // The level pass runs as a change of existing records.
    ctx.glo.Request = ChangeRecord;
    // The project's schedule is written whole or not at all, as a task form writes it, and in
    // one commit rather than one per task.
    RegisterTransaction transaction(ctx, table::Tasks);
    if (!transaction.ok())
        return ExitFailed;
    // The pass starts from the project's start date; count.stopped tests false when the pass did
    // not finish, and the transaction is then rolled back.
    const LevelPassCount count = ProcessLevels(ctx, ctx.PRO.STARTDATE);
    if (!count.stopped) {
        transaction.rollback();
        err << "orvalis-admin: the level pass stopped (" << count.stopped.text()
            << "); the project's schedule is as it was\n";
        return ExitFailed;
    }
    if (!transaction.commit())
        return ExitFailed;
    out << count.changed << " of " << count.visited << " tasks changed\n";
    // A message printed along the way fails the command even though the schedule was committed.
    return session.messages().count() > 0 ? ExitFailed : ExitOk;
}

// Writes a header of field names, then one CSV line per record, each ended by CR LF.
int exportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    expectArguments(args, 2, "export TABLE");
    const TableId table = tableArgument(args[1]);
    Session session(err, Session::Reading);
    if (!session.open())
        return ExitFailed;
    const store::TableDef& def = tableDef(table);
    QStringList fields;
    for (const auto& field : def.fields)
        fields << field.name;
    out << csvRecord(fields);
    // Written as fieldText writes each field, with what it asks of each field's name asked once.
    std::vector<bool> plainNumber;
    // Fields that are neither text nor dates are written as plain integers without going through
    // fieldText.
    for (const auto& field : def.fields)
        plainNumber.push_back(!field.isText() && !isDateField(field));
    QString record; // one buffer for every record
    // One read of the table, as one snapshot of the register.
    const store::ReadRun snapshot(session.ctx.reg().database());
    const Status read =
        reportedRead(table, tableObject(table)
                                .storeTable(session.ctx)
                                .scan(session.ctx.state(table), [&](const store::Row& row) {
                                    record.resize(0);
                                    for (std::size_t i = 0; i < def.fields.size(); ++i) {
                                        if (i > 0)
                                            record += u',';
                                        const store::Value& value = row.values[i];
                                        // A text field holding a QString goes straight to CSV
                                        // quoting; dates and any other value are formatted by
                                        // fieldText first.
                                        if (plainNumber[i])
                                            record += QString::number(store::toInteger(value));
                                        else if (const QString* text = std::get_if<QString>(&value);
                                                 text && def.fields[i].isText())
                                            appendCsvField(record, *text);
                                        else
                                            appendCsvField(record, fieldText(def.fields[i], value));
                                    }
                                    record += QLatin1String("\r\n");
                                    out << record;
                                    return true;
                                }));
    // A failed read or any printed message gives the failure status, though the lines already
    // written stay on standard output.
    return read && session.messages().count() == 0 ? ExitOk : ExitFailed;
}

// Why the register's rules refuse an imported row before it is stored, or an empty text: a row
// whose parent record does not exist would point nowhere, and a row that leaves every key of its
// table empty could never be found again.
QString rowProblem(Context& ctx, TableId table, const std::vector<int>& columns,
                   const std::vector<store::Value>& values) {
    const store::TableDef& def = tableDef(table);
    // valueOf gives the row's value for a field, or that field's empty value when the header left
    // the field out.
    auto valueOf = [&](int field) {
        const auto at = std::find(columns.begin(), columns.end(), field);
        return at == columns.end() ? store::emptyValue(def.fields.at(std::size_t(field)))
                                   : values.at(std::size_t(at - columns.begin()));
    };
    // A table with an auto-numbered key can find a record by its number.
    const bool numbered = std::any_of(def.keys.begin(), def.keys.end(),
                                      [](const store::KeyDef& k) { return k.autoNumber; });
    // Otherwise the record can be found when some key keeps empty values, or when a component of a
    // key that excludes them is filled.
    const bool inSomeKey =
        numbered || std::any_of(def.keys.begin(), def.keys.end(), [&](const store::KeyDef& k) {
            return !k.excludeEmpty ||
                   std::any_of(k.components.begin(), k.components.end(),
                               [&](int c) { return !store::isEmptyValue(valueOf(c)); });
        });
    if (!inSomeKey) {
        // The message lists each key field once, in key order.
        QStringList fields;
        for (const auto& key : def.keys)
            for (int c : key.components)
                if (!fields.contains(def.fields.at(std::size_t(c)).name))
                    fields << def.fields.at(std::size_t(c)).name;
        return QStringLiteral("%1 are all empty, so no key of %2 could find the record")
            .arg(fields.join(QStringLiteral(", ")), def.label);
    }
    // Every table is tried as a parent, but only its child entries that point at this table and
    // carry an update or delete rule are checked.
    for (const QString& label : tableLabels()) {
        const TableId parent = *tableByLabel(label);
        for (const RelationEntry& entry : relationObject(parent).entries()) {
            if (entry.kind != RelationEntry::Kind::Child || entry.other != table ||
                (entry.onUpdate == RelationRule::None && entry.onDelete == RelationRule::None))
                continue;
            TableObject& parentTable = tableObject(parent);
            const store::TableDef& parentDef = parentTable.def();
            std::vector<int> parentFields;
            for (const FieldLink& link : entry.links)
                parentFields.push_back(link.field);
            // The parent is searched by the key whose components are exactly the linked fields, in
            // the same order; without such a key the link is not checked.
            int key = -1;
            for (std::size_t k = 0; k < parentDef.keys.size() && key < 0; ++k)
                if (parentDef.keys[k].components == parentFields)
                    key = int(k);
            if (key < 0)
                continue;
            // The parent's current record is saved and restored around the lookup, so the check
            // leaves the parent table as it found it.
            const store::Snapshot saved = parentTable.save(ctx);
            parentTable.clear(ctx);
            QStringList shown;
            for (const FieldLink& link : entry.links) {
                const store::Value v = valueOf(link.otherField);
                ctx.state(parent).buffer->setValue(link.field, v);
                shown << def.fields.at(std::size_t(link.otherField)).name + u' ' +
                             fieldText(def.fields.at(std::size_t(link.otherField)), v);
            }
            const store::Status found = parentTable.fetch(ctx, Key{parent, key});
            parentTable.restore(ctx, saved);
            // A NotFound result refuses the row, naming each linked field with its value.
            if (found.is(store::ErrorKind::NotFound))
                return QStringLiteral("there is no %1 record for %2").arg(label, shown.join(u", "));
        }
    }
    return {};
}

int importCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    // The arguments are import, TABLE and FILE.csv.
    expectArguments(args, 3, "import TABLE FILE.csv");
    const TableId table = tableArgument(args[1]);
    const store::TableDef& def = tableDef(table);
    // Only a regular file is read: a device or a pipe could be endless or never end at all.
    const QFileInfo info(args[2]);
    QFile file(args[2]);
    // A name that does not exist passes this test and then fails at open with the file's own
    // error.
    if (info.exists() && !info.isFile()) {
        err << "orvalis-admin: cannot read " << args[2] << ": not a regular file\n";
        return ExitFailed;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        err << "orvalis-admin: cannot read " << args[2] << ": " << file.errorString() << '\n';
        return ExitFailed;
    }

    // The whole file is read through and its header checked before anything is written; the
    // rows are then read again one at a time as they are stored.
    QList<QByteArray> header;
    int line = 0;
    {
        CsvReader check(file);
        if (!check.next(header, line)) {
            err << "orvalis-admin: " << args[2] << ": "
                << (check.error().isEmpty() ? QStringLiteral("no header row") : check.error())
                << '\n';
            return ExitFailed;
        }
        // The loop reads to the end so that CsvReader can report an error anywhere in the file
        // before any record is stored.
        for (QList<QByteArray> fields; check.next(fields, line);) {
        }
        if (!check.error().isEmpty()) {
            err << "orvalis-admin: " << args[2] << ": " << check.error() << '\n';
            return ExitFailed;
        }
    }
    std::vector<int> columns;
    // Each trimmed header name must name a field of the table, and none may appear twice;
    // columns[i] is the field of the i-th CSV field.
    for (const QByteArray& bytes : header) {
        const QString name = QString::fromUtf8(bytes);
        const int field = fieldByName(table, name.trimmed());
        if (field < 0 || std::find(columns.begin(), columns.end(), field) != columns.end()) {
            err << "orvalis-admin: " << args[2] << ": the header names "
                << (field < 0 ? "no field of " + def.label + " called" : QStringLiteral("twice"))
                << " \"" << name << "\"\n";
            return ExitFailed;
        }
        columns.push_back(field);
    }
    // The second pass reads the same file from the start and steps past the header it already
    // checked.
    if (!file.seek(0)) {
        err << "orvalis-admin: cannot read " << args[2] << " again: " << file.errorString() << '\n';
        return ExitFailed;
    }
    CsvReader reader(file);
    reader.next(header, line);

    Session session(err);
    if (!session.open())
        return ExitFailed;
    Context& ctx = session.ctx;
    store::Database& db = ctx.reg().database();
    // Rows are committed a batch at a time, so that other stations get their turn between
    // batches and a long import never holds the register for long.
    if (Status began = beginWaiting(db, err); !began) {
        err << "orvalis-admin: the register could not be locked for writing: " << began.text()
            << '\n';
        return ExitFailed;
    }
    int inBatch = 0;
    QList<Message> said;
    // While rows are stored, messages are collected per row in said rather than printed, so they
    // can be reported with the row's line.
    session.messages().setSink([&](const Message& m) { said.append(m); });
    int numbered = -1; // the field that takes the next free number, if the table has one
    // If more than one key is auto-numbered, the last one listed gives the field.
    for (const auto& key : def.keys)
        if (key.autoNumber)
            numbered = key.components.back();
    int imported = 0;
    int refused = 0;
    store::Record& buffer = *ctx.state(table).buffer;
    struct Row {
        int line = 0;
        QList<QByteArray> fields;
    } row;
    while (reader.next(row.fields, row.line)) {
        // A blank line reads as one empty field and counts neither as imported nor as refused.
        if (row.fields.size() == 1 && row.fields.front().isEmpty())
            continue; // a blank line
        // Every kImportBatch rows the batch is committed and the next one begun; a failure there
        // stops the import, leaving the batches before it committed.
        if (inBatch == kImportBatch) {
            Status next = db.commit();
            if (next)
                next = beginWaiting(db, err);
            if (!next) {
                err << "orvalis-admin: the rows from line " << row.line
                    << " on were not imported: " << next.text() << '\n';
                out << imported << " rows imported, " << refused << " refused\n";
                return ExitFailed;
            }
            inBatch = 0;
        }
        ++inBatch;
        said.clear();
        QString problem;
        // A row whose field count differs from the header's is refused without reading its values.
        if (row.fields.size() != qsizetype(columns.size()))
            problem = QStringLiteral("%1 fields where the header has %2")
                          .arg(row.fields.size())
                          .arg(columns.size());
        std::vector<store::Value> values;
        for (std::size_t i = 0; problem.isEmpty() && i < columns.size(); ++i) {
            const store::FieldDef& field = def.fields.at(std::size_t(columns[i]));
            const QByteArray& bytes = row.fields.at(qsizetype(i));
            if (!QUtf8StringView(bytes).isValidUtf8()) {
                problem = QStringLiteral("%1 is not valid UTF-8 text").arg(field.name);
                break;
            }
            FieldValue v = fieldValue(field, QString::fromUtf8(bytes));
            // fieldValue's error becomes the problem, and the loop stops at the first field that
            // has one.
            problem = v.error;
            values.push_back(std::move(v.value));
        }
        if (problem.isEmpty())
            problem = rowProblem(ctx, table, columns, values);
        bool stored = false;
        if (problem.isEmpty()) {
            // A number left 0 (or out) is the one the insert reserved: the next free one. A row
            // that brings its own number reserves none.
            bool ownNumber = false;
            for (std::size_t i = 0; i < columns.size(); ++i)
                ownNumber =
                    ownNumber || (columns[i] == numbered && !store::isEmptyValue(values[i]));
            const auto fill = [&] {
                for (std::size_t i = 0; i < columns.size(); ++i)
                    if (columns[i] != numbered || !store::isEmptyValue(values[i]))
                        buffer.setValue(columns[i], values[i]);
            };
            // A row with its own number is prepared with primeInsert and inserted directly; the
            // others go through insertRecord, which is handed fill.
            if (ownNumber) {
                relationObject(table).primeInsert(ctx);
                fill();
                stored = relationObject(table).insert(ctx).ok();
            } else {
                stored = insertRecord(ctx, table, fill).ok();
            }
        }
        if (stored) {
            ++imported;
            continue;
        }
        // A refused row is reported by its line with its problem and each message the register
        // gave, or with a plain note when there was neither.
        ++refused;
        if (!problem.isEmpty())
            err << "line " << row.line << ": " << problem << '\n';
        for (const Message& m : said)
            err << "line " << row.line << ": " << ConsoleMessages::line(m) << '\n';
        if (problem.isEmpty() && said.isEmpty())
            err << "line " << row.line << ": the record was not stored\n";
        err.flush();
    }
    // Messages are printed directly again once the rows are done.
    session.messages().setSink([&](const Message& m) { session.print(m); });
    // On a read error only the open batch is rolled back; batches committed earlier stay.
    if (!reader.error().isEmpty()) { // the file changed while it was read
        db.rollback().ok();
        err << "orvalis-admin: " << args[2] << ": " << reader.error() << '\n';
        return ExitFailed;
    }
    if (Status committed = db.commit(); !committed) {
        err << "orvalis-admin: the last " << inBatch
            << " rows were not imported: " << committed.text() << '\n';
        return ExitFailed;
    }
    out << imported << " rows imported, " << refused << " refused\n";
    // Exits with failure when a row was refused or a fatal message was met, even though the
    // accepted rows are stored.
    return refused > 0 || session.fatal() ? ExitFailed : ExitOk;
}

int deleteCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    expectArguments(args, 3, "delete TABLE FIELD=VALUE");
    const TableId table = tableArgument(args[1]);
    const store::TableDef& def = tableDef(table);
    const qsizetype equals = args[2].indexOf(u'=');
    // equals <= 0 refuses both a missing = and an empty field name before it.
    if (equals <= 0)
        throw UsageError{QStringLiteral("delete: \"%1\" is not FIELD=VALUE").arg(args[2])};
    const QString name = args[2].left(equals).trimmed();
    const int field = fieldByName(table, name);
    if (field < 0)
        throw UsageError{
            QStringLiteral("delete: %1 has no field called \"%2\"").arg(def.label, name)};
    const store::FieldDef& fieldDef = def.fields.at(std::size_t(field));
    // The value after = is read by the field's type, so a date or number in the wrong form is a
    // usage error.
    const FieldValue wanted = fieldValue(fieldDef, args[2].mid(equals + 1));
    if (!wanted.error.isEmpty())
        throw UsageError{QStringLiteral("delete: ") + wanted.error};

    Session session(err);
    if (!session.open())
        return ExitFailed;
    Context& ctx = session.ctx;
    const store::Record& buffer = *ctx.state(table).buffer;
    QStringList positions;
    // All matches are found first by their positions and deleted only afterwards, so deleting does
    // not disturb the scan.
    const Status read = forEachRecord(ctx, table, [&] {
        const store::Value v = buffer.value(field);
        // Text compares without regard to case; other fields compare as integers.
        const bool match =
            fieldDef.isText()
                ? store::toText(v).compare(store::toText(wanted.value), Qt::CaseInsensitive) == 0
                : store::toInteger(v) == store::toInteger(wanted.value);
        if (match)
            positions << tableObject(table).position(ctx);
        return true;
    });
    if (!read)
        return ExitFailed;
    if (positions.isEmpty()) {
        err << "orvalis-admin: no " << def.label << " record has " << fieldDef.name << '='
            << fieldText(fieldDef, wanted.value) << '\n';
        return ExitFailed;
    }
    // The deletions and their cascades share one transaction, so one failure rolls all of them
    // back.
    store::Transaction transaction(ctx.reg().database());
    if (!transaction.ok()) {
        err << "orvalis-admin: the register could not be locked for writing: "
            << transaction.began().text() << '\n';
        return ExitFailed;
    }
    int deleted = 0;
    for (const QString& position : positions) {
        const Status found = tableObject(table).fetchAt(ctx, position);
        if (found.is(store::ErrorKind::NotFound))
            continue; // already gone with an earlier record's cascade
        if (!found || !relationObject(table).remove(ctx)) {
            transaction.rollback().ok();
            err << "orvalis-admin: nothing was deleted\n";
            return ExitFailed;
        }
        ++deleted;
    }
    if (Status committed = transaction.commit(); !committed) {
        err << "orvalis-admin: nothing was deleted: " << committed.text() << '\n';
        return ExitFailed;
    }
    // Says "record" for exactly one and "records" otherwise.
    out << deleted << ' ' << def.label << (deleted == 1 ? " record" : " records") << " deleted\n";
    return ExitOk;
}

int checkCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    expectArguments(args, 1, "check");
    // The check opens the register for reading only.
    Session session(err, Session::Reading);
    if (!session.open())
        return ExitFailed;
    const auto problems = checkRegister(session.ctx);
    // A check that could not read the register is told apart from problems found; both give the
    // failure status.
    if (!problems) {
        err << "orvalis-admin: the check could not read the register: " << problems.error().text
            << '\n';
        return ExitFailed;
    }
    for (const QString& problem : problems.value())
        out << problem << '\n';
    // Exits OK only when nothing was found.
    if (problems.value().isEmpty()) {
        out << "No problems found\n";
        return ExitOk;
    }
    out << problems.value().size()
        << (problems.value().size() == 1 ? " problem found\n" : " problems found\n");
    return ExitFailed;
}

// Copies the register's file (and its log) aside before a repair, and says where.
bool backUp(const QString& location, QTextStream& out, QTextStream& err) {
    // The copy is made before the register is opened, so it is the register as it was found,
    // log included.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The backup name is the register's path with .before-repair- and the local time appended; its
    // log gets the same name with -wal added.
    const QString backup = location + QStringLiteral(".before-repair-") + stamp;
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        // A file that does not exist, such as an absent log, is skipped; QFile::copy does not
        // overwrite, so a backup name already taken also fails, and the repair stops first.
        if (!QFileInfo::exists(location + suffix))
            continue;
        if (!QFile::copy(location + suffix, backup + suffix)) {
            err << "orvalis-admin: cannot make the backup copy " << backup + suffix
                << "; nothing was repaired\n";
            return false;
        }
    }
    out << "Backup copy: " << backup << '\n';
    return true;
}

int repairCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    expectArguments(args, 1, "repair");
    // The register is checked before the backup, so a missing one is neither copied nor created.
    if (!haveRegister(err))
        return ExitFailed;
    const QString location = defaultRegisterLocation();
    if (store::PostgresBackend::isServerAddress(location)) {
        out << "No copy made: the register is on a server, whose own backups keep it\n";
    } else if (!backUp(location, out, err)) {
        return ExitFailed;
    }
    Session session(err);
    if (!session.open())
        return ExitFailed;
    int failed = 0;
    // A table whose keys fail to rebuild is reported and the remaining tables are still rebuilt;
    // any failure fails the command.
    for (const QString& label : tableLabels()) {
        TableObject& table = tableObject(*tableByLabel(label));
        if (Status rebuilt = table.storeTable(session.ctx).rebuildKeys(); !rebuilt) {
            err << "orvalis-admin: the keys of " << label << " were not rebuilt: " << rebuilt.text()
                << '\n';
            ++failed;
        }
    }
    if (failed > 0)
        return ExitFailed;
    out << "Every table's keys were rebuilt\n";
    return session.messages().count() > 0 ? ExitFailed : ExitOk;
}

// One end of a copy: a register of its own, apart from the one the program's tables use.
struct CopyEnd {
    // A database of its own, separate from the program's register.
    store::Database db;
    std::vector<std::unique_ptr<store::Table>> tables;
    // handles[i] is the attached table of tableLabels()[i].
    std::vector<int> handles;

    // Opens the register at location, read-only when reading, then attaches each table in
    // tableLabels order; the first failure is returned.
    Status open(const QString& location, bool reading) {
        db.setLocation(location);
        db.setReadOnly(reading);
        if (const auto opened = db.ensureOpen(); !opened)
            return opened.status();
        for (const QString& label : tableLabels()) {
            const auto attached = db.backend().attach(tableDef(*tableByLabel(label)));
            if (!attached)
                return attached.status();
            handles.push_back(attached.value());
        }
        return {};
    }

    // The records of the table at `index` (of tableLabels), each once, in the order stored.
    store::Result<qint64> count(std::size_t index,
                                const std::function<Status(const store::Row&)>& visit = {}) {
        // Walks the rows by id: each readNext asks for the row after the last id seen, starting
        // from 0, until EndOfFile; visit, when given, can stop the walk with its error.
        qint64 n = 0;
        qint64 after = 0;
        for (;;) {
            store::Result<store::Row> row = db.backend().readNext(handles.at(index), after);
            if (row.is(store::ErrorKind::EndOfFile))
                return n;
            if (!row)
                return row.error();
            if (visit)
                if (Status s = visit(row.value()); !s)
                    return s.error();
            after = row.value().id;
            ++n;
        }
    }
};

int copyCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Only copy --to PLACE with a non-empty PLACE is accepted.
    if (args.size() != 3 || args.at(1) != QLatin1String("--to") || args.at(2).isEmpty())
        throw UsageError{QStringLiteral("usage: orvalis-admin copy --to PLACE")};
    if (!haveRegister(err))
        return ExitFailed;
    const QString from = defaultRegisterLocation();
    const QString to = args.at(2);
    const QString shownTo = store::PostgresBackend::maskedAddress(to);
    // A place whose text equals the register's location is refused.
    if (to == from) {
        err << "orvalis-admin: the register cannot be copied onto itself\n";
        return ExitFailed;
    }
    CopyEnd source;
    CopyEnd target;
    if (Status s = source.open(from, true); !s) {
        err << "orvalis-admin: the register " << store::PostgresBackend::maskedAddress(from)
            << " cannot be read: " << s.text() << '\n';
        return ExitFailed;
    }
    if (Status s = target.open(to, false); !s) {
        err << "orvalis-admin: the register " << shownTo << " cannot be opened: " << s.text()
            << '\n';
        return ExitFailed;
    }
    // A target that opened for reading only is refused before anything is written.
    if (target.db.isReadOnly()) {
        err << "orvalis-admin: the register " << shownTo
            << " can only be read; nothing was copied\n";
        return ExitFailed;
    }
    const QStringList labels = tableLabels();
    for (std::size_t t = 0; t < std::size_t(labels.size()); ++t) {
        const auto held = target.db.backend().readNext(target.handles[t], 0);
        // A first row, or a read error other than EndOfFile, in any table refuses the copy.
        if (held.ok() || !held.is(store::ErrorKind::EndOfFile)) {
            err << "orvalis-admin: the register " << shownTo << " is not empty ("
                << labels[qsizetype(t)] << " holds records); nothing was copied\n";
            return ExitFailed;
        }
    }
    std::vector<qint64> copied(labels.size(), 0);
    // All inserts into the target run in one transaction inside this lambda, and a failure returns
    // before the commit.
    Status done = [&]() -> Status {
        store::Transaction transaction(target.db);
        if (!transaction.ok())
            return transaction.began();
        for (std::size_t t = 0; t < std::size_t(labels.size()); ++t) {
            // Each source row's values are inserted into the matching target table, and the rows
            // visited are counted.
            const auto n = source.count(t, [&](const store::Row& row) -> Status {
                return target.db.backend().insert(target.handles[t], row.values).status();
            });
            if (!n)
                return Status(n.error());
            copied[t] = n.value();
        }
        return transaction.commit();
    }();
    if (!done) {
        err << "orvalis-admin: nothing was copied: " << done.text() << '\n';
        return ExitFailed;
    }
    // After the commit both ends are counted again, and each table must hold as many records as
    // were copied, at both ends.
    bool same = true;
    for (std::size_t t = 0; t < std::size_t(labels.size()); ++t) {
        const auto there = target.count(t);
        const auto here = source.count(t);
        const QString label = labels[qsizetype(t)];
        if (!there || !here || there.value() != copied[t] || here.value() != copied[t]) {
            err << "orvalis-admin: " << label << ": " << copied[t] << " copied, but the copy holds "
                << (there ? QString::number(there.value()) : there.error().text)
                << " and the register "
                << (here ? QString::number(here.value()) : here.error().text) << '\n';
            same = false;
            continue;
        }
        out << label << ": " << copied[t] << (copied[t] == 1 ? " record\n" : " records\n");
    }
    if (!same)
        return ExitFailed;
    out << "Copied to " << shownTo << "; every table holds as many records as the register\n";
    return ExitOk;
}

} // namespace

// Both streams are flushed before the code is returned, whichever way the command ended.
int runAdmin(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const int code = [&] {
        // With no arguments the usage goes to the error stream as a bad command line, while asking
        // for help prints it on standard output with status OK.
        if (arguments.isEmpty()) {
            err << adminUsage();
            return int(ExitUsage);
        }
        const QString command = arguments.front();
        // --help anywhere on the line counts as asking for help.
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help") || arguments.contains(QStringLiteral("--help"))) {
            out << adminUsage();
            return int(ExitOk);
        }
        try {
            if (command == QLatin1String("where")) {
                expectArguments(arguments, 1, "where");
                out << store::PostgresBackend::maskedAddress(defaultRegisterLocation()) << '\n';
                return int(ExitOk);
            }
            if (command == QLatin1String("seed"))
                return seedCommand(arguments, out, err);
            using Command = int (*)(const QStringList&, QTextStream&, QTextStream&);
            // reportCommand takes the same arguments and streams as the commands here.
            Command run = command == QLatin1String("level")    ? levelCommand
                          : command == QLatin1String("export") ? exportCommand
                          : command == QLatin1String("import") ? importCommand
                          : command == QLatin1String("delete") ? deleteCommand
                          : command == QLatin1String("check")  ? checkCommand
                          : command == QLatin1String("report") ? reportCommand
                          : command == QLatin1String("repair") ? repairCommand
                          : command == QLatin1String("copy")   ? copyCommand
                                                               : nullptr;
            if (!run)
                throw UsageError{QStringLiteral("unknown command \"%1\" (see orvalis-admin --help)")
                                     .arg(command)};
            return run(arguments, out, err);
        } catch (const UsageError& e) {
            err << "orvalis-admin: " << e.text << '\n';
            return int(ExitUsage);
        }
    }();
    out.flush();
    err.flush();
    return code;
}

} // namespace orvalis::tools
