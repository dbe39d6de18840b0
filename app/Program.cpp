#include "app/Program.h"

#include "app/Main.h"
#include "app/Procedures.h"
#include "components/Help.h"
#include "components/TextMatching.h"
#include "data/Context.h"
#include "data/ErrorReporter.h"
#include "data/RelationObject.h"
#include "data/TableObject.h"
#include "runtime/IniFile.h"
#include "runtime/MessageService.h"
#include "runtime/Paths.h"
#include "runtime/UserProfile.h"
#include "runtime/window/ScreenMessages.h"
#include "seeding/Seeding.h"
#include "styling/StyleFile.h"
#include "styling/StyleSettings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace orvalis {

Program::Program() = default;

Program::~Program() {
    if (started_)
        shutDown();
}

QString Program::helpFile() {
    return Paths::programDirectory() + QStringLiteral("/PROJECT.html");
}

void Program::startUp() {
    if (started_)
        return;
    started_ = true;

    Help::setFile(helpFile());
    step(QStringLiteral("help file"));

    ErrorReporter::instance().setProcedureName(QString());
    step(QStringLiteral("error reporter"));

    Register& reg = Register::program();
    reg.setLocation(defaultRegisterLocation());
    for (TableId id : kTables)
        (void)tableObject(id);
    step(QStringLiteral("table objects"));

    if (writeSampleOnFirstStart())
        step(QStringLiteral("sample register"));

    // A copy of the program killed with a new record's form open left its reserved record. A
    // register on a server is always looked at; a file only when there is one.
    if (reg.location().contains(QLatin1String("://")) || QFileInfo::exists(reg.location())) {
        Context ctx(reg);
        removeAbandonedReservations(ctx);
    }

    textMatching() = TextMatching{.ignoreCase = true, .wholeWordsOnly = false};
    step(QStringLiteral("text matching"));

    settings_ = std::make_unique<IniFile>(Paths::projectIni());
    step(QStringLiteral("settings"));

    StyleSettings& style = styleSettings();
    ensureCarriedImages();
    style.GRAPHICSPATH = Paths::programDirectory() + u'/';
    style.ININAME = Paths::programDirectory() + QStringLiteral("/Style.Ini");
    detectColorDepth();
    // Switched off for the whole run; only the File menu switches it on again.
    if (!UserProfile().stylingEnabled())
        style.COLORDEPTH = 0;
    loadStyleSet(basicStyleSet(style.COLORDEPTH));
    writeManifest(true);
    step(QStringLiteral("styling ") + style.SETNAME);

    drag_.emplace();
    drag_->suspend();
    step(QStringLiteral("drag setting"));

    registerProcedures();
}

bool Program::writeSampleOnFirstStart() {
    // The very first start, with no register yet, gets the sample register, so that there is
    // something to look at; an existing register (and one on a server) is never touched.
    const QString location = theRegister().location();
    if (location.isEmpty() || location.contains(QLatin1String("://")) ||
        QFileInfo::exists(location))
        return false;
    constexpr TableId kTables[] = {TableId::Project, TableId::Tasks, TableId::Assigned,
                                   TableId::Status,  TableId::State, TableId::Employee,
                                   TableId::Phone,   TableId::ALT};
    Context ctx;
    std::vector<TableId> opened;
    bool written = true;
    for (TableId id : kTables) {
        if (!relationObject(id).open(ctx)) {
            written = false;
            break;
        }
        opened.push_back(id);
    }
    // A record the sample could not write has been told about as it was refused.
    written = written && seedSample(ctx).ok();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        relationObject(*it).close(ctx);
    if (written)
        return true;
    // Half a sample is no sample: the program starts on an empty register instead.
    setRegisterLocation(location);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(location + QLatin1String(suffix));
    showMessage(QStringLiteral("The sample register could not be written; Orvalis starts with "
                               "an empty one."),
                QStringLiteral("First start"), MessageIcon::Warning);
    return false;
}

Main* Program::openFrame() {
    if (!started_)
        return nullptr;
    auto ctx = std::make_unique<Context>();
    Context& c = *ctx;
    frame_ = static_cast<Main*>(
        WindowProcedure::startOnNewContext(std::move(ctx), std::make_unique<Main>(c), nullptr));
    step(QStringLiteral("frame"));
    return frame_;
}

Main* Program::frame() const {
    return frame_;
}

void Program::shutDown() {
    if (!started_)
        return;
    started_ = false;
    Help::closeWindow();

    // project.INI is written as each window closes; nothing is left to write.
    step(QStringLiteral("settings finished"));

    if (drag_)
        drag_->restore();
    step(QStringLiteral("drag setting restored"));

    settings_.reset();
    step(QStringLiteral("settings and text matching released"));

    Register::program().close();
    step(QStringLiteral("table objects"));

    ErrorReporter::instance().setProcedureName(QString());
    step(QStringLiteral("error reporter"));
}

int Program::run() {
    startUp();
    Main* main = openFrame();
    int code = 0;
    if (main) {
        QObject::connect(main, &WindowProcedure::finished, qApp, [] { QCoreApplication::quit(); });
        code = QApplication::exec();
    }
    shutDown();
    return code;
}

int runProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis"));
    QApplication::setOrganizationName(QStringLiteral("orvalis"));
    QApplication::setApplicationDisplayName(QString());
    // The frame decides when the program ends, not the last window that happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    useScreenMessages();
    Program program;
    return program.run();
}

} // namespace orvalis
