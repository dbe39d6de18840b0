/*
 * Keeps one help file name and at most one help window for the whole program, each in a
 * function-local static made on first use. Every Help request goes through helpWindow(), which
 * checks the file, makes a window if none is alive, loads the file and brings the window forward.
 * The window deletes itself when closed, and the QPointer then reads null, so the next request
 * builds a fresh window. HelpWindow pairs a QTextBrowser with Back, Contents and a search field
 * whose Find wraps round once from the top.
 */
#include "components/Help.h"

#include "runtime/MessageService.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace orvalis {

namespace {

QString& helpFile() {
    static QString file;
    return file;
}

QPointer<HelpWindow>& openWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// The help window, opened on the file and brought forward; nullptr, after telling the user,
// when the file cannot be read.
HelpWindow* helpWindow() {
    const QString file = Help::file();
    // The file is checked on each request rather than at setFile(), so a missing file is only
    // reported when help is asked for.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) {
        showMessage(
            QStringLiteral("The help file \"%1\" could not be found, so no help can be shown.")
                .arg(file),
            QStringLiteral("Help"), MessageIcon::Warning);
        return nullptr;
    }
    QPointer<HelpWindow>& window = openWindow();
    // A closed window was deleted because of WA_DeleteOnClose, and the QPointer is null then, so a
    // new window is made here.
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!window->load(file)) {
        showMessage(QStringLiteral("The help file \"%1\" could not be read.").arg(file),
                    QStringLiteral("Help"), MessageIcon::Warning);
        // With WA_DeleteOnClose, closing also deletes the window.
        window->close();
        return nullptr;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

void Help::setFile(const QString& path) {
    QString name = path;
    // For example, "orvalis" becomes "orvalis.html", while "guide.htm" and an empty path are kept
    // as they are.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".html");
    helpFile() = name;
}

QString Help::file() {
    return helpFile();
}

QWidget* Help::showContents() {
    return showSubject(QString());
}

QWidget* Help::showSubject(const QString& subject) {
    HelpWindow* window = helpWindow();
    if (window)
        window->showSubject(subject);
    return window;
}

QWidget* Help::showSearch() {
    HelpWindow* window = helpWindow();
    if (window)
        window->focusSearch();
    return window;
}

QWidget* Help::showHowToUse() {
    return showSubject(QString::fromLatin1(HowToUseSubject));
}

void Help::closeWindow() {
    // The pointer is null when no window was made or the last one was closed and deleted, so there
    // is nothing to close then.
    if (openWindow())
        openWindow()->close();
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Orvalis Help"));
    resize(640, 560);

    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search for..."));
    search_->setClearButtonEnabled(true);
    search_->setAccessibleName(QStringLiteral("Search for"));
    auto* next = new QPushButton(QStringLiteral("&Find"), this);
    found_ = new QLabel(this);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(contents);
    bar->addSpacing(12);
    bar->addWidget(search_, 1);
    bar->addWidget(next);
    bar->addWidget(found_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);

    // Esc closes the help, wherever the focus is in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(contents, &QPushButton::clicked, this, [this] { showSubject(QString()); });
    const auto findTyped = [this] {
        // An empty search text makes find() return false, so it also shows "Not found".
        found_->setText(find(search_->text()) ? QString() : QStringLiteral("Not found"));
    };
    connect(search_, &QLineEdit::returnPressed, this, findTyped);
    connect(next, &QPushButton::clicked, this, findTyped);
}

bool HelpWindow::load(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The file is opened only to prove it can be read; the browser reads it itself through the
    // URL.
    in.close();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    // Only a different file is set as the source, so asking for help again keeps the page and its
    // Back history as the user left them.
    if (browser_->source() != url)
        browser_->setSource(url);
    return true;
}

void HelpWindow::showSubject(const QString& subject) {
    if (subject.isEmpty()) {
        // An empty subject means the top, so the cursor goes to the start and is scrolled into
        // view.
        browser_->moveCursor(QTextCursor::Start);
        browser_->ensureCursorVisible();
    } else {
        browser_->scrollToAnchor(subject);
    }
}

void HelpWindow::focusSearch() {
    search_->setFocus();
    search_->selectAll();
}

bool HelpWindow::find(const QString& text) {
    if (text.isEmpty())
        return false;
    if (browser_->find(text))
        return true;
    // The forward search from the cursor failed, so it runs once more from the start; a text found
    // nowhere fails both times.
    browser_->moveCursor(QTextCursor::Start);
    return browser_->find(text);
}

void showHelp(const QString& topic) {
    // A leading '~' is dropped before the anchor is looked up, so "~MainMenu" shows "MainMenu".
    Help::showSubject(topic.startsWith(u'~') ? topic.mid(1) : topic);
}

} // namespace orvalis
