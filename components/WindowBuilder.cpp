#include "components/WindowBuilder.h"

#include "components/DialogUnits.h"
#include "components/PictureSpinBox.h"
#include "components/WindowButton.h"
#include "components/WindowProcedure.h"
#include "runtime/Picture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace orvalis {

namespace {

bool isPrompt(ControlKind kind) {
    return kind == ControlKind::Prompt || kind == ControlKind::String;
}

// Controls that take what the window has left over: they fill their tab or the window.
bool fills(ControlKind kind) {
    return kind == ControlKind::Sheet || kind == ControlKind::List || kind == ControlKind::Text;
}

bool isField(ControlKind kind) {
    return !isPrompt(kind) && kind != ControlKind::Button && kind != ControlKind::Tab &&
           kind != ControlKind::Sheet;
}

// A typed text kept in capitals, or with each word starting with one, as it is typed.
void keepCase(QLineEdit* entry, bool upper) {
    QObject::connect(entry, &QLineEdit::textEdited, entry, [entry, upper](const QString& text) {
        QString cased = text;
        if (upper) {
            cased = text.toUpper();
        } else {
            for (qsizetype i = 0; i < cased.size(); ++i)
                if (cased[i].isLetter() && (i == 0 || cased[i - 1].isSpace()))
                    cased[i] = cased[i].toUpper();
        }
        if (cased == text)
            return;
        const int at = entry->cursorPosition();
        entry->setText(cased);
        entry->setCursorPosition(at);
    });
}

// The width an entry needs to show a whole value of its picture when the picture lays out digits
// (a pattern, a number): the picture's places in the entry's own font, with the frame, the margins
// and the room for the cursor that the entry keeps round its text. 0 for other entries.
int pictureWidth(QWidget* w, const QString& pictureText) {
    auto* entry = qobject_cast<QLineEdit*>(w);
    const std::optional<Picture> picture = Picture::fromText(pictureText);
    if (!entry || !picture ||
        (picture->kind() != Picture::Kind::Pattern && picture->kind() != Picture::Kind::Number))
        return 0;
    const QFontMetrics fm(entry->font());
    // A digit is at least as wide as the signs a pattern puts between the digits.
    const int text = fm.horizontalAdvance(QString(picture->width(), u'0'));
    QStyleOptionFrame option;
    option.initFrom(entry);
    option.lineWidth = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
    const QMargins margins = entry->textMargins();
    const int inner = 2 * 2 + 1; // the entry's own margin either side, and the cursor
    const int contents = text + inner + margins.left() + margins.right();
    const QSize styled = entry->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                          QSize(contents, fm.height()), entry);
    return std::max(styled.width(), contents + 2 * option.lineWidth);
}

QWidget* makeWidget(const ControlDeclaration& d, QWidget* parent) {
    if (d.make)
        return d.make(parent);
    switch (d.kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
        return new QLabel(d.text, parent);
    case ControlKind::Entry: {
        auto* entry = new QLineEdit(parent);
        if (d.flags & (Upper | Capitalise))
            keepCase(entry, d.flags & Upper);
        entry->setReadOnly(d.flags & ReadOnly);
        return entry;
    }
    case ControlKind::Spin: {
        const std::optional<Picture> picture = Picture::fromText(d.picture);
        return new PictureSpinBox(picture ? *picture : *Picture::fromText(QStringLiteral("n9")),
                                  parent);
    }
    case ControlKind::Text: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setReadOnly(d.flags & ReadOnly);
        return memo;
    }
    case ControlKind::Check:
        return new QCheckBox(d.text, parent);
    case ControlKind::Sheet:
        return new QTabWidget(parent);
    default:
        return new QWidget(parent);
    }
}

// One line of a prompt-and-field grid: its widgets and the column each starts in.
struct Cell {
    QWidget* widget;
    int column;
    bool field;
};

// Lays out the controls of one tab (or of the window) in declaration order: a page with a list,
// a memo or a sheet gives it the room left over; other pages are a grid of prompt and field rows
// whose fields keep their own widths, so a larger window does not stretch them.
void layOutPage(QWidget* page,
                const std::vector<std::pair<const ControlDeclaration*, QWidget*>>& rows,
                QBoxLayout* outer) {
    bool anyFill = false;
    for (const auto& [d, w] : rows)
        anyFill = anyFill || fills(d->kind);
    if (anyFill) {
        QBoxLayout* box = outer ? outer : new QVBoxLayout(page);
        for (const auto& [d, w] : rows)
            box->addWidget(w, fills(d->kind) ? 1 : 0);
        return;
    }
    std::vector<std::vector<Cell>> lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlDeclaration* d = rows[i].first;
        const bool paired =
            isPrompt(d->kind) && i + 1 < rows.size() && isField(rows[i + 1].first->kind);
        const bool beside = (d->flags & Beside) && !lines.empty();
        if (!beside)
            lines.emplace_back();
        std::vector<Cell>& line = lines.back();
        int column = line.empty() ? 0 : line.back().column + 1;
        if (paired) {
            line.push_back({rows[i].second, column, false});
            line.push_back({rows[i + 1].second, column + 1, true});
            ++i;
        } else {
            // A field or text of its own stands in the fields' column.
            line.push_back({rows[i].second, std::max(column, 1), isField(d->kind)});
        }
    }
    int lastColumn = 1;
    for (const auto& line : lines)
        lastColumn = std::max(lastColumn, line.back().column);
    auto* grid = new QGridLayout;
    if (outer)
        outer->addLayout(grid);
    else
        page->setLayout(grid);
    int row = 0;
    for (const auto& line : lines) {
        for (std::size_t k = 0; k < line.size(); ++k) {
            const Cell& p = line[k];
            const int span = k + 1 == line.size() ? lastColumn - p.column + 1 : 1;
            grid->addWidget(p.widget, row, p.column, 1, span,
                            p.field ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment());
        }
        ++row;
    }
    grid->setColumnStretch(lastColumn + 1, 1);
    grid->setRowStretch(row, 1);
    if (outer)
        outer->addStretch(1);
}

} // namespace

QString WindowBuilder::nameOf(const QString& text) {
    QString name = text;
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    while (name.endsWith(u':') || name.endsWith(u'.'))
        name.chop(1);
    return name.trimmed();
}

void WindowBuilder::build(WindowProcedure& procedure, const WindowDeclaration& declaration) {
    QWidget* window = procedure.window();
    WindowControls& c = procedure.controls();
    if (!declaration.font.isEmpty()) {
        QFont font = window->font();
        font.setFamily(declaration.font);
        window->setFont(font);
    }
    if (!declaration.title.isEmpty())
        window->setWindowTitle(declaration.title);
    if (!declaration.helpTopic.isEmpty())
        window->setProperty("helpTopic", declaration.helpTopic);

    // Made and registered in the table's order.
    std::map<QString, QWidget*> tabs; // by use label
    std::map<QString, QString> tabTexts;
    std::vector<std::pair<const ControlDeclaration*, QWidget*>> made;
    std::vector<QWidget*> lists;
    int sheet = 0;
    for (const ControlDeclaration& d : declaration.controls) {
        if (d.kind == ControlKind::Tab) {
            QWidget* page = c.addTab(sheet, d.useLabel, d.text);
            tabs[d.useLabel.toUpper()] = page;
            tabTexts[d.useLabel.toUpper()] = d.text;
            made.emplace_back(&d, page);
            continue;
        }
        const int parentTab = d.tab.isEmpty() ? 0 : c.find(d.tab);
        QWidget* parent = parentTab ? c.widget(parentTab) : window;
        QWidget* w = nullptr;
        if (d.kind == ControlKind::Button && !d.make) {
            w = addWindowButton(c, d.useLabel, d.text, d.icon);
            if (parentTab)
                w->setParent(parent);
        } else {
            w = makeWidget(d, parent);
            c.add(d.kind, w, d.useLabel, parentTab);
        }
        const int number = c.number(w);
        if (d.kind == ControlKind::Sheet)
            sheet = number;
        if (d.kind == ControlKind::List)
            lists.push_back(w);
        if (!d.tip.isEmpty()) {
            w->setToolTip(d.tip);
            w->setAccessibleDescription(d.tip);
        }
        if (!d.status.isEmpty())
            w->setStatusTip(d.status);
        if (d.width > 0 && d.kind != ControlKind::Button) {
            const int width = std::max(dialogUnitsX(w, d.width), pictureWidth(w, d.picture));
            w->setMinimumWidth(width);
            if (!fills(d.kind) && !isPrompt(d.kind))
                w->setMaximumWidth(width);
        }
        if (d.flags & Required)
            c.setRequired(number, true);
        if (d.flags & Hidden)
            w->hide();
        if (d.kind == ControlKind::Button) {
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                w->setAccessibleName(nameOf(button->text()).isEmpty() ? nameOf(d.tip)
                                                                      : nameOf(button->text()));
            procedure.acceptOnClick(number);
        }
        made.emplace_back(&d, w);
    }

    // Names: a field takes its prompt's, a field without one its tab's or its tip's.
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& [d, w] = made[i];
        if (!isField(d->kind) || d->kind == ControlKind::List || d->kind == ControlKind::Button)
            continue;
        QString name;
        if (i > 0 && isPrompt(made[i - 1].first->kind)) {
            name = nameOf(made[i - 1].first->text);
            if (auto* label = qobject_cast<QLabel*>(made[i - 1].second))
                label->setBuddy(w);
        } else if (d->kind == ControlKind::Check) {
            name = nameOf(d->text);
        } else if (auto it = tabTexts.find(d->tab.toUpper()); it != tabTexts.end()) {
            name = nameOf(it->second);
        }
        if (name.isEmpty())
            name = nameOf(d->tip.isEmpty() ? d->status : d->tip);
        w->setAccessibleName(name);
    }
    // A list is named by its window's title, which a form sets by request once it opens.
    // So is the item view inside it, which is what takes the focus and what a screen reader meets.
    const auto nameLists = [lists](const QString& title) {
        for (QWidget* list : lists) {
            if (!list)
                continue;
            list->setAccessibleName(title);
            for (auto* view : list->findChildren<QAbstractItemView*>())
                view->setAccessibleName(title);
        }
    };
    nameLists(window->windowTitle());
    QObject::connect(window, &QWidget::windowTitleChanged, window, nameLists);

    // Layout: each tab's controls on it, the window's own above its row of buttons.
    std::map<QWidget*, std::vector<std::pair<const ControlDeclaration*, QWidget*>>> pages;
    std::vector<std::pair<const ControlDeclaration*, QWidget*>> onWindow;
    std::vector<QWidget*> leading, trailing;
    for (const auto& [d, w] : made) {
        if (d->kind == ControlKind::Tab || (d->flags & SelfPlaced))
            continue;
        if (d->kind == ControlKind::Button && d->tab.isEmpty()) {
            if (!(d->flags & Hidden))
                (d->flags & Leading ? leading : trailing).push_back(w);
            continue;
        }
        if (d->tab.isEmpty())
            onWindow.emplace_back(d, w);
        else if (auto it = tabs.find(d->tab.toUpper()); it != tabs.end())
            pages[it->second].emplace_back(d, w);
    }
    for (const auto& [page, rows] : pages)
        layOutPage(page, rows, nullptr);
    auto* outer = new QVBoxLayout(window);
    layOutPage(window, onWindow, outer);
    if (!leading.empty() || !trailing.empty()) {
        auto* row = new QHBoxLayout;
        for (QWidget* b : leading)
            row->addWidget(b);
        row->addStretch();
        for (QWidget* b : trailing)
            row->addWidget(b);
        outer->addLayout(row);
        // Tab goes along the row the way its buttons lie, whatever their place in the table.
        std::vector<QWidget*> inRow = leading;
        inRow.insert(inRow.end(), trailing.begin(), trailing.end());
        for (std::size_t i = 1; i < inRow.size(); ++i)
            QWidget::setTabOrder(inRow[i - 1], inRow[i]);
    }

    // Ctrl+Tab / Ctrl+PgDn and Ctrl+Shift+Tab / Ctrl+PgUp step through the tabs of the sheet
    // that holds the focus (the window's first sheet when none does), wrapping round.
    if (sheet) {
        const auto step = [window](int by) {
            QTabWidget* target = nullptr;
            for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
                if ((target = qobject_cast<QTabWidget*>(w)))
                    break;
            if (!target)
                target = window->findChild<QTabWidget*>();
            if (!target || target->count() < 2)
                return;
            int index = target->currentIndex();
            for (int n = 0; n < target->count(); ++n) {
                index = (index + by + target->count()) % target->count();
                if (target->isTabEnabled(index))
                    break;
            }
            target->setCurrentIndex(index);
            // The focus goes onto the page now shown, to its first control, unless the window
            // has put it on a control of that page itself (a list that follows the tab).
            QWidget* page = target->currentWidget();
            QWidget* focus = QApplication::focusWidget();
            if (page && !(focus && page->isAncestorOf(focus))) {
                page->setFocus(Qt::TabFocusReason);
                if (QWidget* next = page->nextInFocusChain(); next && page->isAncestorOf(next))
                    next->setFocus(Qt::TabFocusReason);
            }
        };
        const std::pair<QKeySequence, int> keys[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
            {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
            {QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1},
            {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
        };
        for (const auto& [sequence, by] : keys) {
            auto* shortcut = new QShortcut(sequence, window);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, window,
                             [step, by = by] { step(by); });
        }
    }

    if (declaration.minWidth > 0 || declaration.minHeight > 0)
        window->setMinimumSize(dialogUnitsX(window, declaration.minWidth),
                               dialogUnitsY(window, declaration.minHeight));
    if (declaration.width > 0 && declaration.height > 0)
        window->resize(dialogUnitsX(window, declaration.width),
                       dialogUnitsY(window, declaration.height));
}

} // namespace orvalis
