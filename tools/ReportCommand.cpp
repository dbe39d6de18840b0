/*
 * Runs the report subcommand of the admin tool. parse turns the arguments into Options or throws
 * BadLine, readingFor picks the reading for the report kind, and reportCommand renders that
 * reading into a PDF through a QSaveFile. A bad command line returns ExitUsage. A missing
 * QGuiApplication, a missing register, an empty or failed render, or a failed write returns
 * ExitFailed and leaves no file. Once the register check passes, the shared ErrorReporter gets a
 * fatal handler and a procedure name and the register location is set; all three are reset before
 * returning.
 */
#include "tools/ReportCommand.h"

#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "reporting/EmployeeTasksReading.h"
#include "reporting/ProjectSummaryReading.h"
#include "reporting/TaskListReading.h"
#include "runtime/DayNumber.h"
#include "tools/AdminCommand.h"
#include "tools/ConsoleMessages.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>
#include <optional>

namespace orvalis::tools {

QString reportUsage() {
    return QStringLiteral(
        "  report summary --pdf FILE\n"
        "  report daterange --from YYYY-MM-DD --to YYYY-MM-DD --pdf FILE\n"
        "  report employee-tasks --pdf FILE\n"
        "  report task TASKID --pdf FILE\n"
        "                           print a report into a PDF file; prints the number of\n"
        "                           pages (nothing to print is a failure, and leaves no file)\n");
}

namespace {

// Carries the message for a command-line error; reportCommand prints it after the tool's prefix
// and returns ExitUsage.
struct BadLine {
    QString text;
};

struct Options {
    QString kind;
    QString pdf;
    // from and to hold day numbers, or NoDate for "0", and parse lets them through only for
    // daterange; task is set only for task reports.
    std::optional<qint32> from, to;
    std::optional<qint32> task;
};

// When dayNumber gives no value for the parsed date, the text is refused with a message naming the
// option.
qint32 dateArgument(const QString& option, const QString& text) {
    if (text == QLatin1String("0"))
        return NoDate;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (const auto day = dayNumber(date))
        return *day;
    throw BadLine{QStringLiteral("%1 must be a date as YYYY-MM-DD (or 0 for no date), not \"%2\"")
                      .arg(option, text)};
}

// args[0] is the word report and args[1] the kind. Options may come in any order, and a repeated
// option keeps its last value.
Options parse(const QStringList& args) {
    const QString usage =
        QStringLiteral("usage: orvalis-admin report summary|daterange|employee-tasks|task ... "
                       "--pdf FILE (see orvalis-admin --help)");
    if (args.size() < 2)
        throw BadLine{usage};
    Options o;
    o.kind = args[1];
    if (o.kind != QLatin1String("summary") && o.kind != QLatin1String("daterange") &&
        o.kind != QLatin1String("employee-tasks") && o.kind != QLatin1String("task"))
        throw BadLine{QStringLiteral("unknown report \"%1\"; %2").arg(o.kind, usage)};
    // Starts at 2 because args[0] and args[1] were consumed above; a valued option advances i past
    // its value.
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool valued = a == QLatin1String("--pdf") || a == QLatin1String("--from") ||
                            a == QLatin1String("--to");
        if (valued) {
            if (++i >= args.size())
                throw BadLine{QStringLiteral("%1 needs a value").arg(a)};
            if (a == QLatin1String("--pdf"))
                o.pdf = args[i];
            else if (a == QLatin1String("--from"))
                o.from = dateArgument(a, args[i]);
            else
                o.to = dateArgument(a, args[i]);
            continue;
        }
        // Only the first bare word is taken as the task number: "report task 12 --pdf a.pdf" sets
        // task 12, while "0", "x" or a second number throws.
        if (o.kind == QLatin1String("task") && !o.task && !a.startsWith(u'-')) {
            bool ok = false;
            const int id = a.toInt(&ok);
            if (!ok || id < 1)
                throw BadLine{QStringLiteral("TASKID must be a task number, not \"%1\"").arg(a)};
            o.task = id;
            continue;
        }
        throw BadLine{QStringLiteral("unexpected \"%1\"; %2").arg(a, usage)};
    }
    // These checks run after the loop, so they do not depend on the order of the options.
    if (o.pdf.isEmpty())
        throw BadLine{QStringLiteral("report: --pdf FILE is needed")};
    const bool range = o.kind == QLatin1String("daterange");
    if (range && !(o.from && o.to))
        throw BadLine{QStringLiteral("report daterange: --from and --to are needed")};
    if (!range && (o.from || o.to))
        throw BadLine{QStringLiteral("report %1: --from and --to belong to daterange").arg(o.kind)};
    if (o.kind == QLatin1String("task") && !o.task)
        throw BadLine{QStringLiteral("report task: the task number is needed")};
    return o;
}

// The dereferences of from, to and task rely on parse having checked that they are set for their
// kind.
std::unique_ptr<ReportReading> readingFor(const Options& o, Context& ctx) {
    if (o.kind == QLatin1String("summary"))
        return std::make_unique<ProjectSummaryReading>(ctx);
    if (o.kind == QLatin1String("daterange")) {
        auto reading = std::make_unique<ProjectDateRangeReading>(ctx);
        reading->setRange(*o.from, *o.to);
        return reading;
    }
    if (o.kind == QLatin1String("employee-tasks"))
        return std::make_unique<EmployeeTasksReading>(ctx);
    // The task number goes into the context before the TaskListReading is made from it.
    ctx.TAS.TASKID = *o.task;
    return std::make_unique<TaskListReading>(ctx);
}

} // namespace

int reportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    Options options;
    try {
        options = parse(arguments);
    } catch (const BadLine& e) {
        err << "orvalis-admin: " << e.text << '\n';
        return ExitUsage;
    }
    // Creates no application itself; this fails unless the caller made a QGuiApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        err << "orvalis-admin: reports need the program's fonts (no QGuiApplication)\n";
        return ExitFailed;
    }
    const QString location = defaultRegisterLocation();
    // Only a plain path is checked for existence; a location containing "://" goes on unchecked.
    if (!location.contains(QLatin1String("://")) && !QFileInfo::exists(location)) {
        err << "orvalis-admin: there is no register at " << location
            << " (start orvalis once, or run orvalis-admin seed)\n";
        return ExitFailed;
    }

    ErrorReporter& reporter = ErrorReporter::instance();
    // Saved so the previous name can be restored once the report is done.
    const QString procedure = reporter.procedureName();
    bool fatal = false;
    // The handler only records that a fatal error happened; it is checked after open and again
    // after rendering, so such an error leaves no file.
    reporter.setFatalHandler([&fatal](RecordMessage) { fatal = true; });
    ConsoleMessages messages([&err](const Message& m) { err << ConsoleMessages::line(m) << '\n'; });
    setRegisterLocation(location);

    int code = ExitFailed;
    {
        // ctx and the reading are destroyed at the end of this block, before the register location
        // is cleared.
        Context ctx;
        std::unique_ptr<ReportReading> reading = readingFor(options, ctx);
        reporter.setProcedureName(reading->name());
        if (reading->open() && !fatal) {
            // QSaveFile writes to a temporary file and only replaces the target on commit, so
            // cancelWriting leaves nothing behind.
            QSaveFile file(options.pdf);
            if (!file.open(QIODevice::WriteOnly)) {
                err << "orvalis-admin: cannot write " << options.pdf << ": " << file.errorString()
                    << '\n';
            } else {
                int pages = 0;
                {
                    // The writer and device live in their own block so they are destroyed before
                    // the file is committed or cancelled.
                    QPdfWriter writer(&file);
                    writer.setTitle(reading->layout().title);
                    writer.setCreator(QStringLiteral("Orvalis"));
                    DevicePages device(writer, reading->layout().pageWidth,
                                       reading->layout().pageHeight);
                    pages = renderAll(*reading, device);
                    // A failed end turns the page count into -1, which is reported as a failed
                    // print.
                    if (!device.end())
                        pages = -1;
                }
                // Zero pages counts as a failure, as the usage text promises.
                if (pages == 0) {
                    file.cancelWriting();
                    err << "orvalis-admin: nothing to print; no file written\n";
                } else if (pages < 0 || fatal) {
                    file.cancelWriting();
                    err << "orvalis-admin: the report could not be printed; no file written\n";
                } else if (!file.commit()) {
                    err << "orvalis-admin: cannot write " << options.pdf << ": "
                        << file.errorString() << '\n';
                } else {
                    out << pages << '\n';
                    code = ExitOk;
                }
            }
        }
    }
    // Resets the register location, fatal handler and procedure name on every path that set them.
    setRegisterLocation(QString());
    reporter.setFatalHandler({});
    reporter.setProcedureName(procedure);
    return code;
}

} // namespace orvalis::tools
