/*
 * Loads the program's style settings. detectColorDepth sorts the display into a colour-depth
 * class, and a profile override can replace it. loadStyleSet reads one named style set, one
 * section per category, from the style file into StyleSettings, resolving image and cursor names
 * on the way. writeManifest sets XP by whether a manifest sits beside the program, and writes one
 * on request. The argument-less overloads use the shared styleSettings(), the primary screen, the
 * profile path and the command-line debug switch. With that switch on, trace messages are shown,
 * and an Abort answer runs the replaceable abort handler.
 */
#include "styling/StyleFile.h"

#include "runtime/MessageService.h"
#include "runtime/Paths.h"
#include "runtime/UserProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace orvalis {

// The arguments are joined with blanks before the search, so the switch is found in any argument,
// in any case, even inside a longer argument.
bool hasDebugSwitch(const QStringList& arguments) {
    return arguments.join(u' ').contains(QStringLiteral("/DebugVestoria"), Qt::CaseInsensitive);
}

// False before a QCoreApplication exists, since the arguments are read from the instance.
bool debugSwitchOn() {
    return QCoreApplication::instance() && hasDebugSwitch(QCoreApplication::arguments());
}

namespace {

// A function-local static, so the handler exists on first use. By default it ends the process with
// EXIT_FAILURE.
std::function<void()>& abortHandler() {
    static std::function<void()> handler = [] { std::exit(EXIT_FAILURE); };
    return handler;
}

const QString traceTitle = QStringLiteral("Vestoria");

} // namespace

// Returns the handler it replaces, so a caller can put it back. An empty handler makes an Abort
// answer do nothing, because detectColorDepth tests it before calling.
std::function<void()> setAbortHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(abortHandler());
    abortHandler() = std::move(handler);
    return previous;
}

void detectColorDepth(StyleSettings& settings, const DisplayInfo& display,
                      const QString& profilePath, bool debug) {
    // A display reporting 0 planes counts as one plane, so the product below is not zeroed.
    const int planes = display.planes == 0 ? 1 : display.planes;
    const qint64 bits = qint64(display.bitsPerPixel) * planes;
    // Bits per pixel times planes choose the class: up to 4 bits give 1, 5 to 8 give 2, and more
    // give 3. For example, 8 bits on one plane give 2, and 32 bits give 3.
    settings.COLORDEPTH = bits <= 4 ? 1 : bits > 8 ? 3 : 2;

    // Only a positive override replaces the detected class; 0 or a negative value keeps it.
    const qint32 forced = UserProfile(profilePath).colorDepthOverride();
    if (forced > 0)
        settings.COLORDEPTH = forced;

    if (!debug)
        return;
    const QString text = QStringLiteral("V2.0 : 32 bit - Color Depth = %1 planes = %2 bits = %3 "
                                        "SizePallette = %4 ColorRes = %5")
                             .arg(settings.COLORDEPTH)
                             .arg(display.planes)
                             .arg(display.bitsPerPixel)
                             .arg(display.paletteSize)
                             .arg(display.colorResolution);
    const MessageButton answer =
        showMessage(text, traceTitle, MessageIcon::Critical,
                    ButtonAbort | ButtonRetry | ButtonIgnore, ButtonIgnore);
    // Retry and Ignore both simply return; Abort runs the handler only when one is set.
    if (answer == ButtonAbort && abortHandler())
        abortHandler()();
}

void detectColorDepth() {
    detectColorDepth(styleSettings(), DisplayInfo::primaryScreen(), Paths::userProfile(),
                     debugSwitchOn());
}

// Names that start with ~, either slash or a dot, or that have a colon second, are kept as given.
// Any other name is put after the graphics path, so "sky.bmp" with "gfx/" becomes "gfx/sky.bmp".
QString resolveImageName(const QString& value, const QString& graphicsPath) {
    if (value.isEmpty())
        return {};
    const QChar first = value.at(0);
    if (first == u'~' || first == u'\\' || first == u'/' || first == u'.' ||
        (value.size() > 1 && value.at(1) == u':'))
        return value;
    return graphicsPath + value;
}

// A name that already starts with ~, ! or a blank is kept; any other name gets ~ put in front.
QString resolveCursorName(const QString& value) {
    if (value.isEmpty())
        return {};
    const QChar first = value.at(0);
    if (first == u'~' || first == u'!' || first == u' ')
        return value;
    return u'~' + value;
}

void loadStyleSet(StyleSettings& s, const QString& setName, bool debug) {
    ensureCarriedImages();
    // The trace shows the graphics path before the trailing separator is added below.
    if (debug) {
        showMessage(QStringLiteral("Vestoria using Stylefile - ") + s.ININAME, traceTitle);
        showMessage(QStringLiteral("The current path is set to ") + QDir::currentPath(),
                    traceTitle);
        showMessage(QStringLiteral("The Graphics path is set to ") + s.GRAPHICSPATH, traceTitle);
    }
    // Windows programs end the graphics path with "\"; here the separator is "/".
    if (!s.GRAPHICSPATH.isEmpty() && !s.GRAPHICSPATH.endsWith(u'/') &&
        !s.GRAPHICSPATH.endsWith(u'\\'))
        s.GRAPHICSPATH += u'/';
    s.SETNAME = setName;

    // A style file is a few kilobytes; every key is read from the file as it is now, so a huge
    // one would hold up every window. Beyond a sane size the built-in defaults are used.
    const qint64 size = QFileInfo(s.ININAME).size();
    const bool tooLarge = size > kMaxStyleFileBytes;
    if (tooLarge)
        showMessage(QStringLiteral("The style file %1 is %2 bytes, larger than a style file can "
                                   "be (%3 bytes). The built-in style is used instead.")
                        .arg(s.ININAME)
                        .arg(size)
                        .arg(kMaxStyleFileBytes),
                    QStringLiteral("Style File Too Large"), MessageIcon::Warning);
    const IniFile file(tooLarge ? QString() : s.ININAME);
    QString set = setName;
    // Trailing blanks are dropped only for building section names: set "Blue  " gives sections
    // "Blue <category>". SETNAME keeps the name as it was given.
    while (set.endsWith(u' '))
        set.chop(1);
    // Flag and type keys keep only their low 8 bits: 257 becomes 1, and -1 becomes 255.
    const auto byte = [](qint32 value) { return quint8(value & 0xFF); };

    // Categories run from 1 to CategoryCount inclusive, each read from its own section and stored
    // at index c.
    for (int c = 1; c <= CategoryCount; ++c) {
        const QString section = set + u' ' + categoryName(c);
        const auto text = [&](const char* key) {
            return file.readString(section, QLatin1String(key));
        };
        const auto number = [&](const char* key, qint32 def) {
            return file.readInt(section, QLatin1String(key), def);
        };

        s.WALLPAPER[c] = resolveImageName(text("WallPaper"), s.GRAPHICSPATH);
        s.BUTTONCURSOR[c] = resolveCursorName(text("ButtonCursor"));
        const QString cool = text("CoolButton");
        QString selected = text("CoolButtonSelected");
        // A missing selected image falls back to the plain one, so both resolve from the same
        // name.
        if (selected.isEmpty())
            selected = cool;
        s.COOLBUTTON[c] = resolveImageName(cool, s.GRAPHICSPATH);
        s.COOLBUTTONSELECTED[c] = resolveImageName(selected, s.GRAPHICSPATH);
        // The toolbar background and its type are read only from the frame category's section.
        if (c == CategoryFrame) {
            s.TOOLBARBACKGROUND = resolveImageName(text("ToolBarBackground"), s.GRAPHICSPATH);
            s.TOOLBARBACKGROUNDTYPE = byte(number("ToolBarBackgroundType", 0));
        }

        s.WALLPAPERTYPE[c] = byte(number("WallPaperType", 0));
        s.BACKGROUNDCOLOR[c] = number("BackGroundColor", 12632256);
        s.ACTIVETABCOLOR[c] = number("ActiveTabColor", 12632256);
        s.INACTIVETABCOLOR[c] = number("InActiveTabColor", 12632256);
        s.ENTRYCOLOR[c] = number("EntryColor", -1);
        s.READONLYCOLOR[c] = number("ReadOnlyColor", -1);
        s.REQUIREDENTRYCOLOR[c] = number("RequiredEntryColor", -1);
        s.LISTCOLOR[c] = number("ListColor", -1);
        s.FLATBUTTONS[c] = byte(number("FlatButtons", 0));
        s.COOLBUTTONS[c] = byte(number("CoolButtons", 0));
        s.TRANSPARENTSHEET[c] = byte(number("TransparentSheet", 0));
        s.ACTIVETABFONTCOLOR[c] = number("ActiveTabFontColor", -1);
        s.INACTIVETABFONTCOLOR[c] = number("InactiveTabFontColor", -1);
        s.BUTTONFONTCOLOR[c] = number("ButtonFontColor", -1);
        s.TEXTFONTCOLOR[c] = number("TextFontColor", -1);
        s.ONTABFONTCOLOR[c] = number("OnTabFontColor", -1);
    }
}

// Uses the shared styleSettings() and the command-line debug switch.
void loadStyleSet(const QString& setName) {
    loadStyleSet(styleSettings(), setName, debugSwitchOn());
}

// Trailing blanks are dropped before the suffix is added: "prog " gives "prog.manifest".
QString manifestPath(const QString& programFile) {
    QString name = programFile;
    while (name.endsWith(u' '))
        name.chop(1);
    return name + QStringLiteral(".manifest");
}

QByteArray manifestText() {
    static const char* const lines[] = {
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
        R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)",
        R"(<assemblyIdentity)",
        R"(    version="1.0.0.0")",
        R"(    processorArchitecture="X86")",
        R"(    name="Orvalis.exe")",
        R"(    type="win32")",
        R"(/>)",
        R"(<description>Your application description here.</description>)",
        R"(<dependency>)",
        R"(    <dependentAssembly>)",
        R"(        <assemblyIdentity)",
        R"(            type="win32")",
        R"(            name="Microsoft.Windows.Common-Controls")",
        R"(            version="6.0.0.0")",
        R"(            processorArchitecture="X86")",
        R"(            publicKeyToken="6595b64144ccf1df")",
        R"(            language="*")",
        R"(        />)",
        R"(    </dependentAssembly>)",
        R"(</dependency>)",
        R"(</assembly>)",
    };
    QByteArray text;
    // Every line ends in CR LF, the last one included.
    for (const char* line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

void writeManifest(StyleSettings& settings, const QString& programFile, bool create) {
    const QString path = manifestPath(programFile);
    // XP is 1 whenever a manifest exists at the path, and 0 only when none exists and create is
    // false.
    if (QFileInfo::exists(path)) {
        settings.XP = 1;
        return;
    }
    if (!create) {
        settings.XP = 0;
        return;
    }
    // Never replaces a file; a failed write is not reported.
    QFile file(path);
    // NewOnly makes the open fail if the file appeared since the check. XP is set to 1 whether or
    // not the open or the write succeeds.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.write(manifestText());
    settings.XP = 1;
}

// The manifest's path comes from the running program's own file path.
void writeManifest(bool create) {
    writeManifest(styleSettings(), QCoreApplication::applicationFilePath(), create);
}

} // namespace orvalis
