#include "components/Form.h"

#include "components/DatePicker.h"
#include "components/DropList.h"
#include "components/Help.h"
#include "components/PictureSpinBox.h"
#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "runtime/MessageService.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"
#include "styling/WindowStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>

namespace orvalis {

namespace {

const char* const kTouched = "touched";

} // namespace

FormProcedure::FormProcedure(Context& ctx, QString name, TableId table)
    : WindowProcedure(ctx, std::move(name), CategoryForm), table_(table) {}

FormProcedure::~FormProcedure() = default;

// ---- set-up ----

void FormProcedure::bindField(int control, int field, const QString& picture) {
    Binding b;
    b.control = control;
    b.field = field;
    b.picture = Picture::fromText(picture);
    bindings_.push_back(b);
    QWidget* w = controls().widget(control);
    if (auto* entry = qobject_cast<QLineEdit*>(w)) {
        if (b.picture && b.picture->kind() == Picture::Kind::Text)
            entry->setMaxLength(b.picture->width());
        connect(entry, &QLineEdit::textEdited, this,
                [this, control] { markTouched(control, true); });
        connect(entry, &QLineEdit::editingFinished, this, [this, control, entry] {
            // A form that is closing takes nothing more as the focus leaves it. Enter finishes
            // the editing with the focus kept: the OK it presses takes the value, and a value
            // that cannot be read is refused once, not once for the key and again for OK.
            if (!touched(control) || taking_ || acceptingAll_ || !isOpen() || entry->hasFocus())
                return;
            // Input the picture cannot read only beeps here: a box would take the keys the user
            // goes on typing into the next field. It stays as typed, and OK says what is wrong.
            if (Binding* found = binding(control); found && takeValue(*found, false))
                acceptControl(control);
        });
    } else if (auto* spin = qobject_cast<PictureSpinBox*>(w)) {
        connect(spin, &PictureSpinBox::edited, this,
                [this, control] { markTouched(control, true); });
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this, control, spin] {
            if (!touched(control) || taking_ || acceptingAll_ || !isOpen() || spin->hasFocus())
                return;
            if (Binding* found = binding(control); found && takeValue(*found))
                acceptControl(control);
        });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        // A memo has no moment of leaving worth waiting for: the buffer follows the typing. It
        // holds no more than its field does, so nothing typed is cut off unseen when it is saved.
        const int limit = tableObject(table_).def().fields.at(std::size_t(field)).size;
        connect(text, &QPlainTextEdit::textChanged, this, [this, control, text, limit] {
            if (taking_)
                return;
            QString all = text->toPlainText();
            if (const int overflow = int(all.size()) - limit; overflow > 0) {
                // What was just typed or pasted before the cursor is refused, as an entry
                // refuses characters beyond its length.
                int at = text->textCursor().position();
                if (at >= overflow) {
                    all.remove(at - overflow, overflow);
                    at -= overflow;
                } else {
                    all.truncate(limit);
                    at = std::min(at, limit);
                }
                taking_ = true;
                text->setPlainText(all);
                taking_ = false;
                QTextCursor cursor = text->textCursor();
                cursor.setPosition(at);
                text->setTextCursor(cursor);
                QApplication::beep();
            }
            if (Binding* found = binding(control))
                takeValue(*found);
        });
    }
}

void FormProcedure::checkField(int control, int field) {
    for (Binding& b : bindings_)
        if (b.control == control && b.field == field) {
            b.checked = true;
            return;
        }
    Binding b;
    b.control = control;
    b.field = field;
    b.checked = true;
    bindings_.push_back(b);
}

void FormProcedure::addDropList(DropList* list) {
    dropLists_.push_back(list);
}

void FormProcedure::addCalendar(int control, const QString& caption, qint32& date) {
    pickers_.push_back({control, caption, &date});
    QWidget* w = controls().widget(control);
    w->installEventFilter(this);
    if (auto* edit = w->findChild<QLineEdit*>())
        edit->installEventFilter(this);
}

void FormProcedure::addCalendar(int control, const QString& caption, int field) {
    pickers_.push_back({control, caption, nullptr, field});
    QWidget* w = controls().widget(control);
    w->installEventFilter(this);
    if (auto* edit = w->findChild<QLineEdit*>())
        edit->installEventFilter(this);
}

void FormProcedure::setRequestTitles(QString insert, QString change, QString view) {
    titles_[0] = std::move(insert);
    titles_[1] = std::move(change);
    titles_[2] = std::move(view);
}

void FormProcedure::setButtons(int ok, int cancel, int help, QString helpTopic) {
    ok_ = ok;
    cancel_ = cancel;
    help_ = help;
    helpTopic_ = std::move(helpTopic);
    for (int button : {ok, cancel, help})
        if (button)
            acceptOnClick(button);
    if (ok)
        controls().setDefault(ok, true);
}

// ---- lifecycle ----

bool FormProcedure::openTables() {
    if (!relationObject(table_).open(ctx()))
        return false;
    if (!declaration())
        return true;
    std::vector<TableId> opened;
    for (TableId t : declaration()->tables) {
        if (t == table_)
            continue;
        if (!tableObject(t).open(ctx())) {
            for (TableId o : opened)
                tableObject(o).close(ctx());
            relationObject(table_).close(ctx());
            return false;
        }
        opened.push_back(t);
    }
    return true;
}

void FormProcedure::buildWindow() {
    const WindowDeclaration* d = declaration();
    if (!d)
        return;
    WindowProcedure::buildWindow();
    WindowControls& c = controls();
    for (const ControlDeclaration& row : d->controls) {
        const int number = c.find(row.useLabel);
        if (!number || row.field < 0)
            continue;
        switch (row.kind) {
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::Text:
            bindField(number, row.field, row.picture);
            if (row.flags & Checked)
                checkField(number, row.field);
            break;
        default:
            checkField(number, row.field);
            break;
        }
        if (auto* list = c.widget<DropList>(number))
            addDropList(list);
        if (!row.calendar.isEmpty())
            addCalendar(number, row.calendar, row.field);
    }
    setRequestTitles(d->insertTitle, d->changeTitle, d->viewTitle);
    setButtons(c.find(QStringLiteral("?OK")), c.find(QStringLiteral("?CANCEL")),
               c.find(QStringLiteral("?HELP")), d->helpTopic);
}

void FormProcedure::closeTables() {
    // A new record that was never completed gives its reserved number back.
    if (request() == InsertRecord && response() != RequestCompleted)
        relationObject(table_).cancelInsert(ctx());
    if (const WindowDeclaration* d = declaration())
        for (auto it = d->tables.rbegin(); it != d->tables.rend(); ++it)
            if (*it != table_ && tableObject(*it).isOpen(ctx()))
                tableObject(*it).close(ctx());
    // A change that was not made leaves the caller's buffer as it was passed: the form edits the
    // buffer as the user types, and the caller must not find unsaved values there.
    if (!asCalled_.empty() && response() != RequestCompleted) {
        store::Record& buffer = *ctx().state(table_).buffer;
        for (std::size_t i = 0; i < asCalled_.size(); ++i)
            buffer.setValue(int(i), asCalled_[i]);
    }
    relationObject(table_).close(ctx());
}

bool FormProcedure::takeRequest() {
    RelationObject& relation = relationObject(table_);
    if (request() == ChangeRecord || request() == ViewRecord) {
        const store::Record& buffer = *ctx().state(table_).buffer;
        const std::size_t fields = tableObject(table_).def().fields.size();
        for (std::size_t i = 0; i < fields; ++i)
            asCalled_.push_back(buffer.value(int(i)));
    }
    switch (request()) {
    case InsertRecord: {
        // A browse primes the new record and reserves its number before calling the form; starting
        // the insert again would give that number back and take it anew for nothing.
        if (ctx().reservedPosition(table_).isEmpty()) {
            store::Record& buffer = *ctx().state(table_).buffer;
            std::vector<store::Value> kept;
            for (int field : keptOnInsert_)
                kept.push_back(buffer.value(field));
            if (!relation.beginInsert(ctx())) {
                setResponse(RequestCancelled);
                return false;
            }
            for (std::size_t i = 0; i < keptOnInsert_.size(); ++i)
                buffer.setValue(keptOnInsert_[i], kept[i]);
        }
        primeRecord();
        return true;
    }
    case DeleteRecord: {
        const MessageButton answer =
            showMessage(QStringLiteral("Are you sure you want to delete the highlighted record?"),
                        QStringLiteral("Confirm Delete"), MessageIcon::Question,
                        ButtonYes | ButtonNo, ButtonYes);
        const bool deleted = answer == ButtonYes && storeRecord().ok();
        setResponse(deleted ? RequestCompleted : RequestCancelled);
        return false;
    }
    default:
        return true;
    }
}

void FormProcedure::opened() {
    switch (request()) {
    case InsertRecord:
        window()->setWindowTitle(titles_[0]);
        break;
    case ChangeRecord:
        window()->setWindowTitle(titles_[1]);
        break;
    case ViewRecord:
        window()->setWindowTitle(titles_[2]);
        break;
    default:
        window()->setWindowTitle(QString());
        break;
    }
    for (DropList* list : dropLists_)
        list->fill();
    display();
    realignButtonImages(controls());
    rememberShown();
}

void FormProcedure::rememberShown() {
    shown_.clear();
    const store::Record& buffer = *ctx().state(table_).buffer;
    const std::size_t fields = tableObject(table_).def().fields.size();
    for (std::size_t i = 0; i < fields; ++i)
        shown_.push_back(buffer.value(int(i)));
}

bool FormProcedure::hasUnsavedChanges() const {
    if (viewOnly() || !window())
        return false;
    for (const Binding& b : bindings_)
        if (touched(b.control))
            return true;
    const store::Record& buffer = *ctx().state(table_).buffer;
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (!(buffer.value(int(i)) == shown_[i]))
            return true;
    return false;
}

bool FormProcedure::takeEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Reached the window: no control used it (a memo keeps Enter for its new lines).
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            button && window()->isAncestorOf(button) && button->isEnabled()) {
            button->click();
        } else if (ok_ && !controls().disabled(ok_)) {
            pressOk();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        pressCancel();
        return true;
    }
    return false;
}

void FormProcedure::takeAccepted(int control) {
    if (control == ok_ && ok_) {
        pressOk();
    } else if (control == cancel_ && cancel_) {
        pressCancel();
    } else if ((control == help_ && help_) || control == ToolHelp) {
        if (!helpTopic_.isEmpty())
            showHelp(helpTopic_);
    } else if (isNavigationButton(control) && !viewOnly()) {
        save(control);
    }
}

bool FormProcedure::closing() {
    if (!leaving_ && response() != RequestCompleted && hasUnsavedChanges()) {
        // Yes is the default, so Enter keeps what was typed.
        const MessageButton answer =
            showMessage(QStringLiteral("Save changes?"), window()->windowTitle(),
                        MessageIcon::Question, ButtonYes | ButtonNo | ButtonCancel, ButtonYes);
        if (answer == ButtonCancel)
            return false;
        if (answer == ButtonYes) {
            if (!store())
                return false;
            ctx().glo.NavRequest = 0;
            setResponse(RequestCompleted);
        }
    }
    if (response() != RequestCompleted)
        ctx().glo.NavRequest = 0;
    return true;
}

void FormProcedure::pressOk() {
    if (viewOnly()) {
        setResponse(RequestCancelled);
        leaving_ = true;
        closeWindow();
        return;
    }
    save(0);
}

void FormProcedure::pressCancel() {
    setResponse(RequestCancelled);
    leaving_ = true;
    closeWindow();
    leaving_ = false; // a window that stayed open (waiting for a callee) asks again later
}

bool FormProcedure::acceptFocused() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !window()->isAncestorOf(focus))
        return true;
    for (const Binding& b : bindings_) {
        QWidget* w = controls().widget(b.control);
        if (b.field < 0 || !w || (w != focus && !w->isAncestorOf(focus)) || !touched(b.control))
            continue;
        return takeValue(b) && acceptControl(b.control);
    }
    return true;
}

bool FormProcedure::store() {
    // A save waits while a window this form called (a lookup) is open: what it chooses is part
    // of the record.
    if (innermost() != this)
        return false;
    // A toolbar button takes no focus, and Enter leaves it where it is: the control the user is
    // in is accepted as leaving it would accept it, its lookups included, before the rest.
    if (!acceptFocused() || innermost() != this)
        return false;
    if (!readyToSave() || !acceptAll())
        return false;
    // The dictionary's checks apply to a change as they do to an insert.
    if (request() != InsertRecord && relationObject(table_).validateRecord(ctx(), true) != 0)
        return false;
    const store::Status saved = storeRecord();
    if (!saved) {
        display(); // a refused renumbering shows the values the record kept
        return false;
    }
    return true;
}

void FormProcedure::save(qint32 nav) {
    if (!store())
        return;
    ctx().glo.NavRequest = nav;
    setResponse(RequestCompleted);
    leaving_ = true;
    closeWindow();
}

store::Status FormProcedure::storeRecord() {
    RelationObject& relation = relationObject(table_);
    switch (request()) {
    case InsertRecord:
        return relation.insert(ctx());
    case DeleteRecord:
        return relation.remove(ctx());
    default:
        return relation.change(ctx());
    }
}

bool FormProcedure::acceptAll() {
    acceptingAll_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{acceptingAll_};
    WindowControls& c = controls();
    const store::Record& buffer = *ctx().state(table_).buffer;
    for (int number : c.numbers()) {
        Binding* b = binding(number);
        const bool usable = !c.hidden(number) && !c.disabled(number);
        if (b && b->field >= 0 && usable) {
            if (!takeValue(*b)) {
                focusControl(number);
                return false;
            }
            if (c.required(number) && store::isEmptyValue(buffer.value(b->field))) {
                // Said, not only shown by the focus: the field is named by its prompt.
                const QString name = c.widget(number)->accessibleName();
                showMessage(name.isEmpty() ? QStringLiteral("This field must be filled in.")
                                           : QStringLiteral("Enter the %1.").arg(name),
                            window()->windowTitle(), MessageIcon::Warning, ButtonOk, ButtonOk);
                focusControl(number);
                return false;
            }
            if (b->checked && relationObject(table_).validateField(ctx(), b->field + 1, true)) {
                focusControl(number);
                return false;
            }
        }
        if (!acceptControl(number)) {
            focusControl(number);
            return false;
        }
    }
    return true;
}

void FormProcedure::acceptTouched() {
    for (const Binding& b : bindings_)
        if (touched(b.control))
            takeValue(b);
}

// ---- values ----

FormProcedure::Binding* FormProcedure::binding(int control) {
    for (Binding& b : bindings_)
        if (b.control == control)
            return &b;
    return nullptr;
}

bool FormProcedure::touched(int control) const {
    const QWidget* w = controls().widget(control);
    if (!w)
        return false;
    if (w->property(kTouched).toBool())
        return true;
    const auto* edit = w->findChild<QLineEdit*>();
    return edit && edit->property(kTouched).toBool();
}

void FormProcedure::markTouched(int control, bool on) {
    QWidget* w = controls().widget(control);
    if (!w)
        return;
    w->setProperty(kTouched, on);
    if (auto* edit = w->findChild<QLineEdit*>())
        edit->setProperty(kTouched, on);
}

bool FormProcedure::takeValue(const Binding& b, bool tell) {
    QWidget* w = controls().widget(b.control);
    store::Record& buffer = *ctx().state(table_).buffer;
    const store::FieldDef& def = tableObject(table_).def().fields.at(std::size_t(b.field));
    ParsedInput in;
    if (auto* entry = qobject_cast<QLineEdit*>(w)) {
        in = b.picture ? b.picture->parse(entry->text()) : ParsedInput{0, entry->text(), {}};
    } else if (auto* spin = qobject_cast<PictureSpinBox*>(w)) {
        in = spin->readText();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        in.text = text->toPlainText();
    } else {
        return true; // drop-down lists set the buffer when an entry is chosen
    }
    if (!in.ok()) {
        if (tell)
            showMessage(in.error, window()->windowTitle(), MessageIcon::Warning, ButtonOk,
                        ButtonOk);
        else
            QApplication::beep();
        return false;
    }
    const bool isText = def.type == store::FieldType::String || def.type == store::FieldType::Memo;
    const store::Value typed = isText ? store::Value(in.text) : store::Value(in.number);
    buffer.setValue(b.field, store::storedValue(def, typed));
    markTouched(b.control, false);
    if (auto* spin = qobject_cast<PictureSpinBox*>(w))
        spin->setValue(store::toInteger(buffer.value(b.field)));
    return true;
}

void FormProcedure::showValue(const Binding& b) {
    if (b.field < 0)
        return;
    QWidget* w = controls().widget(b.control);
    const store::Value value = ctx().state(table_).buffer->value(b.field);
    taking_ = true;
    if (auto* entry = qobject_cast<QLineEdit*>(w)) {
        // A pattern of zeros is no number anybody would type over: a field without a number
        // (a new record's) is empty, so the digits typed into it fill the pattern from its start.
        const bool noNumber =
            b.picture && b.picture->kind() == Picture::Kind::Pattern && store::isEmptyValue(value);
        entry->setText(noNumber    ? QString()
                       : b.picture ? b.picture->format(store::toText(value))
                                   : store::toText(value));
    } else if (auto* spin = qobject_cast<PictureSpinBox*>(w))
        spin->setValue(store::toInteger(value));
    else if (auto* text = qobject_cast<QPlainTextEdit*>(w);
             text && text->toPlainText() != store::toText(value))
        text->setPlainText(store::toText(value));
    taking_ = false;
}

void FormProcedure::display() {
    // A field the user has typed in and that was not taken (it could not be read, or it has not
    // been left yet) keeps the typing: shown over, it would be lost, or saved as the old value.
    for (const Binding& b : bindings_)
        if (!touched(b.control))
            showValue(b);
    for (DropList* list : dropLists_)
        list->display();
}

// ---- focus and the date picker ----

void FormProcedure::focusControl(int control) {
    QWidget* w = controls().widget(control);
    if (!w)
        return;
    // Bring forward every tab the control lies on, outermost last.
    for (QWidget* child = w; child && child != window(); child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        auto* sheet = parent ? qobject_cast<QTabWidget*>(parent->parentWidget()) : nullptr;
        if (sheet && sheet->indexOf(child) >= 0)
            sheet->setCurrentWidget(child);
    }
    w->setFocus(Qt::OtherFocusReason);
    // What the field holds is there to be typed over (a primed value, a value refused), as when
    // the field is reached with Tab.
    if (auto* entry = qobject_cast<QLineEdit*>(w))
        entry->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spin->selectAll();
}

bool FormProcedure::eventFilter(QObject* watched, QEvent* event) {
    // The calendar opens on a double-click, and from the keyboard on F4 or Alt+Down, as a
    // drop-down list opens.
    const auto opensCalendar = [event] {
        if (event->type() == QEvent::MouseButtonDblClick)
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        return (key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
               (key->key() == Qt::Key_Down && mods == Qt::AltModifier);
    };
    if (opensCalendar()) {
        for (const DatePicker& picker : pickers_) {
            QWidget* w = controls().widget(picker.control);
            if (w && (watched == w || w->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
                if (w->isEnabled())
                    openPicker(picker);
                return true;
            }
        }
    }
    return WindowProcedure::eventFilter(watched, event);
}

std::unique_ptr<WindowProcedure> FormProcedure::makeCalendar(const QString& caption, qint32& date) {
    return makeDatePicker(ctx(), caption, date);
}

void FormProcedure::openPicker(const DatePicker& picker) {
    // What was typed elsewhere must not be lost when the form shows the buffer again.
    acceptTouched();
    // A field of the table is picked through a variable of the form's own, written back once a
    // date was accepted.
    const int field = picker.date ? -1 : picker.field;
    if (field >= 0)
        pickedDate_ = qint32(store::toInteger(ctx().state(table_).buffer->value(field)));
    qint32& date = picker.date ? *picker.date : pickedDate_;
    const qint32 before = date;
    controls().widget(picker.control)->setFocus(Qt::MouseFocusReason);
    std::unique_ptr<WindowProcedure> calendar = makeCalendar(picker.caption, date);
    if (!calendar)
        return;
    if (auto* datePicker = qobject_cast<orvalis::DatePicker*>(calendar.get()))
        datePicker->setField(controls().widget(picker.control));
    QPointer<FormProcedure> self(this);
    call(std::move(calendar), NoRequest, [self, field, before, control = picker.control](int) {
        if (!self)
            return;
        if (field >= 0 && self->pickedDate_ != before) {
            store::Record& buffer = *self->ctx().state(self->table_).buffer;
            buffer.setValue(field, store::Value(qint64(self->pickedDate_)));
        }
        self->display();
        // The field counts as edited, picked or not, so that the date is accepted (and what
        // follows from it worked out) when the field is left or OK is pressed. Marked now: the
        // focus leaving it for the picker has taken what the field held before.
        self->markTouched(control, true);
    });
}

} // namespace orvalis
