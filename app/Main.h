#pragma once

#include "components/WindowProcedure.h"
#include "data/Requests.h"

#include <QPointer>

#include <functional>

class QMainWindow;
class QMdiArea;
class QMenu;
class QToolBar;

namespace orvalis {

class SplashWindow;

// The name of the style set the styling loads for a colour depth: "Basic" and the depth.
QString basicStyleSet(int colorDepth);

// The program's frame, "Project manager...": the MDI area the windows open in, the menu bar that
// is the way into every window, and the toolbar whose navigation buttons act on the active child
// window. Its File menu also switches the styling off and on and picks another style file.
//
// Menu items are numbered -1 (Print setup) to -24 (About), the "&Reports" menu itself being -14;
// toolbar buttons 3001 to 3016 and the prompt 3017. An item that starts a procedure is enabled
// only while the procedure catalog holds that procedure.
class Main : public WindowProcedure {
    Q_OBJECT
public:
    enum Item : int {
        PrintSetup = -1,
        DisableVestoria = -2,
        ReEnableVestoria = -3,
        SelectStyle = -4,
        Exit = -5,
        Cut = -6,
        Copy = -7,
        Paste = -8,
        BrowseProjects = -9,
        BrowseEmployees = -10,
        BrowseResources = -11,
        BrowseStatus = -12,
        BrowseStates = -13,
        ReportMenu = -14,
        EmployeeTasks = -15,
        ProjectSummary = -16,
        ProjectDateRange = -17,
        Tile = -18,
        Cascade = -19,
        ArrangeIcons = -20,
        HelpContents = -21,
        HelpSearch = -22,
        HelpOnHelp = -23,
        About = -24,
    };
    // The toolbar's navigation buttons, 3001..3013, are passed on to the active child window.
    static constexpr int FirstNavigationButton = ToolInsert;
    static constexpr int LastNavigationButton = ToolHelp;
    static constexpr int CutButton = ToolCut;
    static constexpr int CopyButton = ToolCopy;
    static constexpr int PasteButton = ToolPaste;
    static constexpr int PromptControl = ToolPrompt;

    // Asks the user for a style file, starting from `current`, and calls `chosen` with the file
    // picked or with an empty name when the user cancelled. It may return before `chosen` runs.
    using StyleFileChooser = std::function<void(QWidget* parent, const QString& current,
                                                std::function<void(const QString& file)> chosen)>;

    explicit Main(Context& ctx);

    QMainWindow* frame() const;
    QMdiArea* mdiArea() const { return area_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The splash started when the frame opened, while it is open.
    SplashWindow* splash() const;

    // Starts the catalogued procedure `name` on a Context of its own as a child window; nullptr
    // when the catalog has no such procedure.
    WindowProcedure* startProcedure(const QString& name);

    // Replaces the open-file dialog of "Select Style" (tests answer it themselves).
    void setStyleFileChooser(StyleFileChooser chooser) { chooseStyleFile_ = std::move(chooser); }
    // Whether opening the frame starts the splash (on by default).
    void setShowsSplash(bool shows) { showsSplash_ = shows; }

    // The accepted event of a menu item or toolbar button, as if the user chose it.
    void choose(int control) { takeAccepted(control); }

protected:
    QWidget* createWindow() override;
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    bool closing() override;
    QMdiArea* childArea() const override;
    void setWaiting(bool waiting) override;

private:
    void buildMenus();
    void buildToolBar();
    void updateProcedureItems();
    void fillWindowMenu();
    void forwardToActiveChild(int button);
    void editFocused(int control);
    void arrangeIcons();
    void reloadStyle();
    void selectStyle();

    QMdiArea* area_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QPointer<SplashWindow> splash_;
    StyleFileChooser chooseStyleFile_;
    bool showsSplash_ = true;
};

} // namespace orvalis
