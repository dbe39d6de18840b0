/*
 * Turns an icon name into a QIcon whose picture is drawn by code rather than read from a file.
 * glyphIcon upper-cases the name, drops one leading "~" and looks it up in a static table of
 * drawing functions. It then hands the matching function to drawnIcon with one fixed ink colour.
 * Each table entry either draws with that ink or ignores it and uses a colour of its own, built
 * from the helpers above the table. Most helpers set the pen and brush they need and leave them
 * set; pencil alone saves and restores the painter state.
 */
#include "app/Glyphs.h"

#include "components/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace orvalis {

namespace {

// Each glyph draws itself on a 32 x 32 canvas; the engine scales it to the size asked for.
using Draw = std::function<void(QPainter&, const QColor& ink)>;

const QColor kNavy(0x2b, 0x55, 0x97);
const QColor kGreen(0x2e, 0x8b, 0x3e);
const QColor kRed(0xc6, 0x33, 0x2b);
const QColor kAmber(0xe8, 0x9b, 0x1e);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kOutline(0x4a, 0x4f, 0x57);

QPolygonF triangle(QPointF a, QPointF b, QPointF c) {
    return QPolygonF({a, b, c});
}

// The outline is a darker shade of the fill itself (darker(130)), with rounded caps and joins, so
// neighbouring shapes of one colour stay apart.
void fill(QPainter& p, const QPolygonF& shape, const QColor& colour) {
    p.setPen(QPen(colour.darker(130), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(shape);
}

// A rounded rectangle with a 1-unit corner, outlined like fill but with a thinner, square-ended
// pen.
void bar(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(QPen(colour.darker(130), 1.0));
    p.setBrush(colour);
    p.drawRoundedRect(r, 1, 1);
}

// Arrow heads pointing up (dir -1) or down (dir 1), `count` of them stacked.
void arrows(QPainter& p, const QColor& ink, int dir, int count, bool withBar) {
    // A lone arrow is 12 tall and stacked ones 9, with 1.5 between them and 5 for a bar, and the
    // whole group is centred on y 16. For one arrow with a bar, the total is 12 + 5 = 17, so top =
    // 16 - 8.5 = 7.5. For two arrows without a bar, it is 9 * 2 + 1.5 = 19.5, so top = 6.25.
    const double h = count == 1 ? 12 : 9;
    double top = 16 - (h * count + (count - 1) * 1.5 + (withBar ? 5 : 0)) / 2;
    // An upward group puts its bar above the arrows and moves them down by 5. With one arrow, the
    // bar covers 7.5 to 11 and the arrow 12.5 to 24.5.
    if (withBar && dir < 0) {
        bar(p, QRectF(7, top, 18, 3.5), ink);
        top += 5;
    }
    for (int i = 0; i < count; ++i) {
        const double y0 = top + i * (h + 1.5);
        // Up: the apex is at the top centre (16, y0) and the base at y0 + h from x 6 to 26. Down:
        // the same triangle flipped, base on top.
        if (dir < 0)
            fill(p, triangle({16, y0}, {26, y0 + h}, {6, y0 + h}), ink);
        else
            fill(p, triangle({6, y0}, {26, y0}, {16, y0 + h}), ink);
    }
    // A downward group puts its bar after the last arrow. With one arrow from 7.5, the bar starts
    // at 7.5 + 1 * 13.5 = 21.
    if (withBar && dir > 0)
        bar(p, QRectF(7, top + count * (h + 1.5), 18, 3.5), ink);
}

// A sheet whose top-right corner is cut off by `fold` units. The two lines after the path draw the
// crease of the turned-down corner.
void page(QPainter& p, const QRectF& r) {
    QPainterPath path;
    const double fold = 6;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// The rules are 4 units apart, starting at r.top(); only r's left, right and top are used, so
// callers pass a height of 0.
void lines(QPainter& p, const QRectF& r, int count) {
    p.setPen(QPen(QColor(0xa0, 0xa6, 0xb0), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(r.left(), r.top() + i * 4), QPointF(r.right(), r.top() + i * 4));
}

// The disc is drawn without a pen so it has no rim. Each white arm runs from c - r/2 to c + r/2,
// so the cross spans r.
void plus(QPainter& p, QPointF c, double r, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r / 2, c.y()), QPointF(c.x() + r / 2, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r / 2), QPointF(c.x(), c.y() + r / 2));
}

// The handle is drawn first so the lens, drawn after, covers its inner end. It starts at (19, 19),
// just inside the ring's edge, which lies about 5.7 units from (13, 13) along the diagonal.
void magnifier(QPainter& p, const QColor& ink) {
    p.setPen(QPen(kOutline, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
    p.setPen(QPen(ink, 2.6));
    p.setBrush(QColor(0xdd, 0xeb, 0xfa));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: a 70-degree highlight starting at 100 degrees, on
    // the lens's upper left.
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

// The same tick is stroked twice, wide and dark, then narrow and light, giving a two-tone stroke
// with a dark rim.
void check(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink.darker(120), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{6, 17}, {13, 24}, {26, 8}}));
    p.setPen(QPen(ink.lighter(125), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{6, 17}, {13, 24}, {26, 8}}));
}

void pencil(QPainter& p) {
    // save/restore bracket the translate and rotate, so the caller's transform and pen are back
    // afterwards. Coordinates below are along the pencil, which is turned 45 degrees about (16,
    // 16).
    p.save();
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(QPen(kOutline, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kAmber);
    p.drawRect(QRectF(-3.5, -13, 7, 18));
    p.setBrush(QColor(0xe9, 0x9e, 0x9e));
    p.drawRect(QRectF(-3.5, -15, 7, 3));
    p.setBrush(QColor(0xf1, 0xd7, 0xa8));
    p.drawPolygon(triangle({-3.5, 5}, {3.5, 5}, {0, 12}));
    p.setBrush(kOutline);
    p.drawPolygon(triangle({-1.2, 9.6}, {1.2, 9.6}, {0, 12}));
    p.restore();
}

// Two-tone like check: a wide dark stroke under a narrow light one.
void cross(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink.darker(125), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
    p.setPen(QPen(ink.lighter(120), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
}

void backArrow(QPainter& p, const QColor& ink) {
    // A turn to the left: the value that was there before.
    QPainterPath path;
    path.moveTo(9, 13);
    path.lineTo(20, 13);
    path.cubicTo(29, 13, 29, 27, 20, 27);
    path.lineTo(12, 27);
    p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The head's tip is at (3, 13) and its base at x 11, so it covers the path's round start cap
    // at x 9.
    fill(p, triangle({3, 13}, {11, 6.5}, {11, 19.5}), ink);
}

void question(QPainter& p, const QColor& ink) {
    // The shading centre is off to the upper left of the disc, giving a lit spot there.
    QRadialGradient shade(QPointF(12, 10), 18);
    shade.setColorAt(0, ink.lighter(150));
    shade.setColorAt(1, ink);
    p.setPen(QPen(ink.darker(130), 1.2));
    p.setBrush(shade);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A pixel size rather than a point size keeps the mark in proportion to the 32-unit canvas
    // whatever size the icon is drawn at.
    font.setPixelSize(19);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 27), Qt::AlignCenter, QStringLiteral("?"));
}

void scissors(QPainter& p, const QColor& ink) {
    p.setPen(QPen(kOutline, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The blade lines cross at about (16, 12.3), where the pivot dot is put last so it lies on top
    // of both.
    p.drawLine(QPointF(11, 19), QPointF(23, 3));
    p.drawLine(QPointF(21, 19), QPointF(9, 3));
    p.setPen(QPen(ink, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 24), 4.5, 4.5);
    p.drawEllipse(QPointF(23, 24), 4.5, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(16, 12.5), 1.4, 1.4);
}

void copies(QPainter& p) {
    // The back sheet is drawn first so the front one, drawn over it, hides the overlap.
    page(p, QRectF(4, 3, 15, 19));
    lines(p, QRectF(7, 10, 7, 0), 3);
    page(p, QRectF(12, 10, 15, 19));
    lines(p, QRectF(15, 17, 8, 0), 3);
}

void clipboard(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink.darker(140), 1.2));
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(4, 5, 19, 24), 2, 2);
    p.setBrush(QColor(0xc9, 0xcd, 0xd3));
    p.setPen(QPen(kOutline, 1.1));
    p.drawRoundedRect(QRectF(9, 2.5, 9, 5), 1.5, 1.5);
    // The sheet hangs off the board's lower right (board ends at x 23, sheet runs to 28).
    page(p, QRectF(13, 12, 15, 18));
    lines(p, QRectF(16, 19, 8, 0), 3);
}

void programIcon(QPainter& p) {
    // A planning sheet: task bars laid against a clock.
    QLinearGradient back(0, 0, 0, 32);
    back.setColorAt(0, QColor(0x2f, 0x6e, 0x9f));
    back.setColorAt(1, QColor(0x1d, 0x44, 0x6e));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    bar(p, QRectF(5, 7, 12, 4), QColor(0xf2, 0xb3, 0x3d));
    bar(p, QRectF(9, 14, 11, 4), QColor(0x7c, 0xc6, 0x6a));
    bar(p, QRectF(5, 21, 8, 4), QColor(0xe8, 0x74, 0x5a));
    p.setPen(QPen(Qt::white, 1.8));
    p.setBrush(QColor(0xfd, 0xfd, 0xfa));
    // The clock is drawn after the bars so it overlaps the second one, which runs to x 20 while
    // the face starts at 14.
    p.drawEllipse(QPointF(21.5, 21.5), 7.5, 7.5);
    p.setPen(QPen(QColor(0x1d, 0x44, 0x6e), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 21.5), QPointF(21.5, 16.5));
    p.drawLine(QPointF(21.5, 21.5), QPointF(25, 23));
}

const std::map<QString, Draw>& glyphs() {
    // Built once, on the first call, as a function-local static. Keys are upper case because
    // glyphIcon upper-cases the name before the lookup, so a key with a lower-case letter could
    // never be found.
    static const std::map<QString, Draw> table = {
        {"ATIME.ICO", [](QPainter& p, const QColor&) { programIcon(p); }},
        {"VCRFIRST.ICO", [](QPainter& p, const QColor& c) { arrows(p, c, -1, 1, true); }},
        {"VCRPRIOR.ICO", [](QPainter& p, const QColor& c) { arrows(p, c, -1, 2, false); }},
        {"VCRUP.ICO", [](QPainter& p, const QColor& c) { arrows(p, c, -1, 1, false); }},
        {"VCRDOWN.ICO", [](QPainter& p, const QColor& c) { arrows(p, c, 1, 1, false); }},
        {"VCRNEXT.ICO", [](QPainter& p, const QColor& c) { arrows(p, c, 1, 2, false); }},
        {"VCRLAST.ICO", [](QPainter& p, const QColor& c) { arrows(p, c, 1, 1, true); }},
        {"LOCATE", [](QPainter& p, const QColor& c) { magnifier(p, c); }},
        {"MARK.ICO", [](QPainter& p, const QColor&) { check(p, kGreen); }},
        {"INSERT.ICO",
         [](QPainter& p, const QColor&) {
             page(p, QRectF(5, 3, 17, 23));
             lines(p, QRectF(8, 11, 9, 0), 3);
             // The badge's centre sits on the sheet's right edge (x 22), overlapping its lower
             // corner.
             plus(p, QPointF(22, 22), 7, kGreen);
         }},
        {"EDIT.ICO",
         [](QPainter& p, const QColor&) {
             page(p, QRectF(4, 3, 17, 23));
             lines(p, QRectF(7, 11, 9, 0), 3);
             // Moves the pencil, drawn about (16, 16), to be centred on (21, 19). The translation
             // is not undone, since nothing is drawn after it.
             p.translate(5, 3);
             pencil(p);
         }},
        {"DELETE.ICO", [](QPainter& p, const QColor&) { cross(p, kRed); }},
        {"DITTO.ICO", [](QPainter& p, const QColor& c) { backArrow(p, c); }},
        {"HELP.ICO", [](QPainter& p, const QColor& c) { question(p, c); }},
        {"CUT", [](QPainter& p, const QColor& c) { scissors(p, c); }},
        {"COPY", [](QPainter& p, const QColor&) { copies(p); }},
        {"PASTE", [](QPainter& p, const QColor&) { clipboard(p, QColor(0xb0, 0x7a, 0x45)); }},
    };
    return table;
}

} // namespace

QIcon glyphIcon(const QString& name) {
    // For example, "~atime.ico" becomes "~ATIME.ICO" and then "ATIME.ICO". Only one "~" is
    // removed.
    QString key = name.toUpper();
    if (key.startsWith(u'~'))
        key.remove(0, 1);
    auto it = glyphs().find(key);
    if (it == glyphs().end())
        return QIcon();
    // The drawing function is copied into the lambda. Every glyph gets kNavy as ink; the entries
    // that pick their own colour ignore it.
    return drawnIcon([draw = it->second](QPainter& p) { draw(p, kNavy); });
}

} // namespace orvalis
