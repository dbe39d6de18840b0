// Showing a control's recorded look on its Qt widget: palettes for colours, a backdrop widget for
// wallpapers, a scaled pixmap for pictures, and tab bars painted in their tabs' colours.

#include "runtime/window/WindowEngine.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace orvalis {

namespace {

const QString backdropName = QStringLiteral("orvalis-wallpaper");

// Lies behind every other child of a window or toolbar and paints its wallpaper. It never takes
// the mouse, so the controls above it work as before.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QWidget* host) : QWidget(host) {
        setObjectName(backdropName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        host->installEventFilter(this);
        setGeometry(host->rect());
        lower();
    }

    void setImage(const QPixmap& image, int type) {
        image_ = image;
        type_ = type;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            lower();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        switch (type_) {
        case WallpaperCentred:
            painter.drawPixmap((width() - image_.width()) / 2, (height() - image_.height()) / 2,
                               image_);
            break;
        case WallpaperTiled:
            painter.drawTiledPixmap(rect(), image_);
            break;
        default:
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(rect(), image_);
            break;
        }
    }

private:
    QPixmap image_;
    int type_ = WallpaperStretched;
};

// A frame's client area fills itself with its own colour, which would hide the frame's wallpaper
// behind it: while the frame has a wallpaper the area lets it show through, and it gets its own
// fill back when the wallpaper goes.
void letClientAreaShowWallpaper(QWidget* host, bool wallpaper) {
    auto* frame = qobject_cast<QMainWindow*>(host);
    auto* area = frame ? qobject_cast<QMdiArea*>(frame->centralWidget()) : nullptr;
    if (!area)
        return;
    static const char* const ownFill = "orvalis-own-background";
    if (wallpaper) {
        if (!area->property(ownFill).isValid())
            area->setProperty(ownFill, QVariant::fromValue(area->background()));
        area->setBackground(Qt::NoBrush);
        area->viewport()->setAutoFillBackground(false);
    } else if (area->property(ownFill).isValid()) {
        area->setBackground(area->property(ownFill).value<QBrush>());
        area->setProperty(ownFill, QVariant());
        area->viewport()->setAutoFillBackground(true);
    }
}

void showWallpaper(QWidget* host, const QString& name, int type) {
    auto* backdrop = host->findChild<Backdrop*>(backdropName, Qt::FindDirectChildrenOnly);
    const QPixmap image = loadImage(name);
    letClientAreaShowWallpaper(host, !image.isNull());
    if (image.isNull()) {
        delete backdrop;
        return;
    }
    if (!backdrop)
        backdrop = new Backdrop(host);
    backdrop->setImage(image, type);
    backdrop->show();
}

// Paints the tabs of a sheet in the colours their pages were given; a sheet none of whose tabs
// has a colour is left to the style.
class TabPainter final : public QObject {
public:
    TabPainter(QTabWidget* sheet, QTabBar* bar) : QObject(bar), sheet_(sheet), bar_(bar) {
        setObjectName(QStringLiteral("orvalis-tab-painter"));
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bar_ || event->type() != QEvent::Paint)
            return false;
        auto* controls = WindowControls::holding(sheet_);
        if (!controls)
            return false;
        bool coloured = false;
        for (int i = 0; i < bar_->count(); ++i) {
            const int n = controls->number(sheet_->widget(i));
            coloured = coloured || (controls->kind(n) == ControlKind::Tab &&
                                    controls->background(n) != DefaultColor);
        }
        if (!coloured)
            return false;
        QPainter painter(bar_);
        painter.setRenderHint(QPainter::Antialiasing);
        const int current = bar_->currentIndex();
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < bar_->count(); ++i) {
                if ((i == current) != (pass == 1))
                    continue; // the selected tab last, over its neighbours
                paintTab(painter, *controls, i, i == current);
            }
        }
        return true;
    }

private:
    void paintTab(QPainter& painter, const WindowControls& controls, int index, bool selected) {
        const int n = controls.number(sheet_->widget(index));
        QRectF r = bar_->tabRect(index);
        r.adjust(0.5, selected ? 0.5 : 2.5, -0.5, selected ? 1.0 : -0.5);
        QColor fill = colorFromValue(controls.background(n));
        if (!fill.isValid())
            fill = bar_->palette().color(QPalette::Button);
        QColor ink = colorFromValue(controls.textColor(n));
        if (!ink.isValid())
            ink = bar_->palette().color(QPalette::ButtonText);
        if (!bar_->isTabEnabled(index))
            ink = bar_->palette().color(QPalette::Disabled, QPalette::ButtonText);

        QPainterPath path;
        const qreal radius = 4;
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + radius);
        path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
        path.lineTo(r.bottomRight());
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, fill.lighter(selected ? 108 : 104));
        shade.setColorAt(1, fill.darker(selected ? 100 : 106));
        painter.fillPath(path, shade);
        painter.setPen(QPen(fill.darker(160), 1));
        painter.drawPath(path);

        painter.setPen(ink);
        QFont font = bar_->font();
        font.setBold(selected);
        painter.setFont(font);
        QRectF textRect = r.adjusted(6, 0, -6, 0);
        const QIcon icon = bar_->tabIcon(index);
        if (!icon.isNull()) {
            const QSize size = bar_->iconSize();
            // Whole pixels: the icon's top sits half its height (rounded down) above the centre.
            const int halfHeight = size.height() / 2;
            icon.paint(&painter, QRect(int(textRect.left()), int(r.center().y() - halfHeight),
                                       size.width(), size.height()));
            textRect.setLeft(textRect.left() + size.width() + 4);
        }
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, bar_->tabText(index));
    }

    QTabWidget* sheet_;
    QTabBar* bar_;
};

void watchTabColours(QWidget* page, const QColor& ink) {
    // A page lives in the sheet's stack; its sheet is the stack's parent.
    QTabWidget* sheet = nullptr;
    for (QWidget* w = page->parentWidget(); w && !sheet; w = w->parentWidget())
        sheet = qobject_cast<QTabWidget*>(w);
    if (!sheet)
        return;
    QTabBar* bar = sheet->tabBar();
    if (!bar->findChild<TabPainter*>(QStringLiteral("orvalis-tab-painter"),
                                     Qt::FindDirectChildrenOnly))
        new TabPainter(sheet, bar);
    const int index = sheet->indexOf(page);
    if (index >= 0)
        bar->setTabTextColor(index, ink);
    bar->update();
}

QString buttonSheet(const QColor& ink) {
    QString sheet = QStringLiteral("* { background: transparent; border: none; padding: 2px;");
    if (ink.isValid())
        sheet += QStringLiteral(" color: %1;").arg(ink.name());
    // A button that cannot be used must look so, whatever ink the style gave it.
    const QColor faded = ink.isValid() ? ink : QColor(Qt::black);
    sheet += QStringLiteral(" } *:disabled { color: rgba(%1, %2, %3, 40%); }")
                 .arg(faded.red())
                 .arg(faded.green())
                 .arg(faded.blue());
    return sheet;
}

} // namespace

void WindowControls::showLook(Control& c) {
    QWidget* w = c.widget;
    if (!w)
        return;
    const QColor back = colorFromValue(c.background);
    const QColor ink = colorFromValue(c.textColor);

    // A palette that sets only the roles this control was given; the rest it inherits.
    QPalette palette;
    bool fills = false;
    switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
    case ControlKind::List:
        if (back.isValid())
            palette.setColor(QPalette::Base, back);
        if (ink.isValid())
            palette.setColor(QPalette::Text, ink);
        break;
    case ControlKind::Combo:
        if (back.isValid()) {
            palette.setColor(QPalette::Base, back);
            palette.setColor(QPalette::Button, back);
        }
        if (ink.isValid()) {
            palette.setColor(QPalette::Text, ink);
            palette.setColor(QPalette::ButtonText, ink);
        }
        break;
    case ControlKind::Button:
        if (back.isValid())
            palette.setColor(QPalette::Button, back);
        if (ink.isValid())
            palette.setColor(QPalette::ButtonText, ink);
        break;
    default:
        if (back.isValid())
            palette.setColor(QPalette::Window, back);
        if (ink.isValid()) {
            palette.setColor(QPalette::WindowText, ink);
            palette.setColor(QPalette::ButtonText, ink);
        }
        fills = back.isValid() && !c.transparent;
        break;
    }
    w->setPalette(palette);
    if (c.kind != ControlKind::Button && c.kind != ControlKind::Entry &&
        c.kind != ControlKind::Spin && c.kind != ControlKind::Combo &&
        c.kind != ControlKind::Text && c.kind != ControlKind::List && c.kind != ControlKind::Sheet)
        w->setAutoFillBackground(fills);

    if (auto* push = qobject_cast<QPushButton*>(w))
        push->setFlat(c.flat);
    else if (auto* tool = qobject_cast<QToolButton*>(w))
        tool->setAutoRaise(c.flat);
    // A transparent button shows whatever lies under it (its picture control).
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        w->setStyleSheet(c.transparent ? buttonSheet(ink) : QString());

    QCursor cursor;
    if (!c.cursor.isEmpty() && loadCursor(c.cursor, &cursor))
        w->setCursor(cursor);
    else
        w->unsetCursor();

    if (c.kind == ControlKind::Window || c.kind == ControlKind::Toolbar)
        showWallpaper(w, c.wallpaper, c.wallpaperType);

    if (auto* label = qobject_cast<QLabel*>(w); label && c.kind == ControlKind::Image) {
        const QPixmap image = loadImage(c.picture);
        label->setScaledContents(true);
        if (image.isNull())
            label->clear();
        else
            label->setPixmap(image);
    }

    if (c.kind == ControlKind::Tab)
        watchTabColours(w, ink);
}

} // namespace orvalis
