#pragma once

#include <QString>

#include <array>

namespace orvalis {

// Window categories: the number by which a window asks for its style.
enum WindowCategory : int {
    CategoryBrowse = 1,
    CategoryForm,
    CategoryFrame,
    CategoryWindow,
    CategoryLookup,
    CategoryWizard,
    CategoryProcess,
    CategoryReport,
    CategoryBackground,
    CategoryAbout,
    CategorySplash,
    CategoryViewer,
    CategoryOther1,
    CategoryOther2,
    CategoryOther3,
    CategoryToolbox,
};
inline constexpr int CategoryCount = 16;

inline bool isCategory(int c) {
    return c >= 1 && c <= CategoryCount;
}
// "Browse", "Form", ... "Toolbox"; empty outside 1..16.
QString categoryName(int c);

// One value per window category, indexed by the category number 1..16.
template <class T> class PerCategory {
public:
    T& operator[](int c) { return values_.at(std::size_t(c - 1)); }
    const T& operator[](int c) const { return values_.at(std::size_t(c - 1)); }

private:
    std::array<T, CategoryCount> values_{};
};

// The styling's settings, one object for the whole program (styleSettings()). Written on the main
// thread at start-up and by the File menu's style commands; every window reads it when it is
// styled. Colours are Windows colour values (0x00BBGGRR); -1 is the control's default colour.
struct StyleSettings {
    qint32 COLORDEPTH = 0; // 0 styling off; 1 <= 16 colours; 2 256 colours; 3 more
    QString GRAPHICSPATH;  // ends with a separator once a style set is loaded (unless empty)
    QString ININAME;       // the style file
    QString SETNAME;       // the loaded style set, e.g. "Basic3"
    PerCategory<QString> WALLPAPER;
    PerCategory<quint8> WALLPAPERTYPE; // 1 centred, 2 tiled, else neither
    PerCategory<qint32> BACKGROUNDCOLOR;
    PerCategory<qint32> ACTIVETABCOLOR;
    PerCategory<qint32> INACTIVETABCOLOR;
    PerCategory<qint32> ENTRYCOLOR;
    PerCategory<qint32> REQUIREDENTRYCOLOR;
    PerCategory<qint32> READONLYCOLOR;
    PerCategory<qint32> LISTCOLOR;
    PerCategory<quint8> FLATBUTTONS;
    PerCategory<QString> BUTTONCURSOR;
    PerCategory<quint8> COOLBUTTONS;
    PerCategory<QString> COOLBUTTON;
    PerCategory<QString> COOLBUTTONSELECTED;
    QString TOOLBARBACKGROUND;
    quint8 TOOLBARBACKGROUNDTYPE = 0;
    PerCategory<quint8> TRANSPARENTSHEET;
    PerCategory<qint32> ACTIVETABFONTCOLOR;
    PerCategory<qint32> INACTIVETABFONTCOLOR;
    PerCategory<qint32> BUTTONFONTCOLOR;
    PerCategory<qint32> TEXTFONTCOLOR;
    PerCategory<qint32> ONTABFONTCOLOR;
    quint8 XP = 0; // the application manifest exists or was just written
};

// The program's one settings object.
StyleSettings& styleSettings();

// Makes the images and cursor the program carries ("~wood.bmp") loadable; idempotent.
void ensureCarriedImages();

} // namespace orvalis
