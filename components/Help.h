#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace orvalis {

// The program's help: one HTML file, named at start-up and shown in a help window when the user
// asks for it. A file that is missing is no error until then; asking for help without it tells
// the user which file was looked for.
class Help {
public:
    // Makes `path` the help file; a name without an extension gets ".html".
    static void setFile(const QString& path);
    static QString file();

    // The help window at the top of the file, at a subject (an anchor of the file, such as
    // "MainMenu"), with the search field ready, or at the page on using help. Each returns the
    // window shown, or nullptr when the file is missing (the user has been told).
    static QWidget* showContents();
    static QWidget* showSubject(const QString& subject);
    static QWidget* showSearch();
    static QWidget* showHowToUse();

    // The subject of the page on using help.
    static constexpr const char* HowToUseSubject = "HowToUseHelp";

    // Closes the help window if one is open (the program is ending).
    static void closeWindow();
};

// The window that shows the help file: a page with links, Back and Contents, and a search field
// that finds the next place where its text occurs (case ignored).
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads `file`; false when it cannot be read.
    bool load(const QString& file);
    void showSubject(const QString& subject); // empty: the top
    void focusSearch();
    // Finds the next occurrence of `text` after the cursor, wrapping round once; false when the
    // text occurs nowhere.
    bool find(const QString& text);

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QLineEdit* search_;
    QLabel* found_;
};

} // namespace orvalis
