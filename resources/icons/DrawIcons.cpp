// Draws the toolbar pictures of the designer into PNG files: each picture at
// 20 by 20 pixels and at twice that size ("@2x"), for high-density screens;
// and the two programs' own pictures at the sizes of the desktop's icon
// themes ("tabrel-48.png", "tabrel-print-48.png", ...).
// The pictures are checked in; run this after changing one:
//   cmake --build <build dir> --target tabrel_draw_icons
//   <build dir>/shell/tabrel_draw_icons <source dir>/resources/icons
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <vector>

namespace {

const QColor kInk(0x26, 0x32, 0x3c);
const QColor kBlue(0x2f, 0x6f, 0xc4);
const QColor kLightBlue(0xcf, 0xe0, 0xf6);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kEdge(0x6a, 0x77, 0x84);
const QColor kYellow(0xf2, 0xc4, 0x4c);
const QColor kDarkYellow(0xc8, 0x93, 0x1e);
const QColor kRed(0xd2, 0x3c, 0x3c);
const QColor kGreen(0x3a, 0x9a, 0x4a);
const QColor kGrey(0x9a, 0xa4, 0xae);
const QColor kLightGrey(0xe4, 0xe8, 0xec);
const QColor kBrown(0xa8, 0x74, 0x3c);
const QColor kOrange(0xec, 0x8a, 0x2a);

// Round caps and joins make each stroke reach half its width past its end points. Most pictures
// place one-unit lines on half-unit coordinates such as 3.5, so at scale 1 a line covers exactly
// one pixel column instead of blurring across two.
QPen Pen(const QColor& colour, double width = 1.0, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// A sheet of paper with its top-right corner folded over.
void Page(QPainter& p, QRectF r, double fold = 4)
{
    // The outline skips the folded corner, running diagonally from (right - fold, top) to (right,
    // top + fold).
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kEdge));
    p.setBrush(kPaper);
    p.drawPath(path);
    // This path is left open: its fill still covers the triangle, but its stroke adds only the two
    // inner fold edges. The diagonal edge comes from the page outline above.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(kLightGrey);
    p.drawPath(corner);
}

// Lines of text on a page.
void TextLines(QPainter& p, double left, double top, double width, int count, double gap = 2.5)
{
    p.setPen(Pen(kGrey, 1.0, Qt::SolidLine));
    // Lines are spaced gap apart, and every third one (i == 2, 5, ...) is 60% wide. For example,
    // top 7, gap 2.5 and count 4 give lines at y 7, 9.5, 12 and 14.5, and the one at 12 is
    // shortened.
    for (int i = 0; i < count; ++i) {
        const double w = (i % 3 == 2) ? width * 0.6 : width;
        p.drawLine(QPointF(left, top + i * gap), QPointF(left + w, top + i * gap));
    }
}

// An arrow from a to b with a filled head.
void Arrow(QPainter& p, QPointF a, QPointF b, const QColor& colour, double width = 2.0,
           double head = 4.0)
{
    // The shaft stops 0.8 * head short of b, so its round cap stays hidden under the filled head
    // and does not poke past the tip. For (11,14) to (18.5,14) with head 5, the angle is 0 and the
    // shaft ends at (14.5,14).
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QPointF back(b.x() - head * 0.8 * std::cos(angle), b.y() - head * 0.8 * std::sin(angle));
    p.setPen(Pen(colour, width));
    p.drawLine(a, back);
    QPolygonF tip;
    // The head's back corners lie head away from b, at 0.5 radian on either side of the shaft.
    // With head 5 pointing right at (18.5,14), they land near (14.1,16.4) and (14.1,11.6).
    tip << b << QPointF(b.x() - head * std::cos(angle - 0.5), b.y() - head * std::sin(angle - 0.5))
        << QPointF(b.x() - head * std::cos(angle + 0.5), b.y() - head * std::sin(angle + 0.5));
    p.setPen(Pen(colour, 1.0));
    p.setBrush(colour);
    p.drawPolygon(tip);
}

// A curved arrow along a circle from one angle to another (degrees,
// counter-clockwise from three o'clock), with its head at the end.
void CurvedArrow(QPainter& p, QPointF centre, double radius, double from, double to,
                 const QColor& colour, double width = 2.0)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(Pen(colour, width));
    p.setBrush(Qt::NoBrush);
    // A positive sweep runs counter-clockwise and a negative one clockwise. The arc itself stops
    // 25 degrees short of to, leaving room for the head. For Undo (0 to 160) the arc runs 0 to 135
    // degrees and the tip sits at 160.
    const double sweep = to - from;
    const double shortened = sweep > 0 ? sweep - 25 : sweep + 25;
    QPainterPath path;
    // arcMoveTo places the path's start on the ellipse at from, so arcTo draws no straight line in
    // from the box's centre.
    path.arcMoveTo(box, from);
    path.arcTo(box, from, shortened);
    p.drawPath(path);
    const double end = to * M_PI / 180.0;
    // The y term is subtracted because screen y grows downward, while the angles follow Qt's
    // counter-clockwise convention.
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    // The head points along the circle's direction of travel.
    const double dir = sweep > 0 ? 1.0 : -1.0;
    // On screen, a point at angle t moves in direction (-sin t, -cos t) as t grows. atan2 of that,
    // flipped by dir for clockwise sweeps, gives the heading the tip is travelling in.
    const double tangent = std::atan2(-std::cos(end) * dir, -std::sin(end) * dir);
    // The head is a triangle whose sides are 4.5 units long, spread 0.55 radian on either side of
    // the tangent.
    const double head = 4.5;
    QPolygonF tri;
    tri << tip
        << QPointF(tip.x() - head * std::cos(tangent - 0.55),
                   tip.y() - head * std::sin(tangent - 0.55))
        << QPointF(tip.x() - head * std::cos(tangent + 0.55),
                   tip.y() - head * std::sin(tangent + 0.55));
    p.setPen(Pen(colour, 1.0));
    p.setBrush(colour);
    p.drawPolygon(tri);
}

// Fills and outlines a rectangle. With no colours given it uses the light-blue fill and blue edge
// that most arrange pictures share.
void Bar(QPainter& p, QRectF r, const QColor& fill = kLightBlue, const QColor& edge = kBlue)
{
    p.setPen(Pen(edge));
    p.setBrush(fill);
    p.drawRect(r);
}

// The font's pixel size is truncated to an int, so 8.5 becomes 8. Text is centred in r, which is
// why several callers pass boxes a little taller than the grid, such as 20 by 21: that moves the
// glyph half a unit down.
void Glyph(QPainter& p, QRectF r, const QString& text, double pixelSize, const QColor& colour,
           bool serif = false, bool bold = true)
{
    QFont font(serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans"));
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// A dashed guide line.
void Guide(QPainter& p, QPointF a, QPointF b)
{
    QPen pen(QColor(0x1c, 0x9c, 0xc8), 1.0, Qt::DashLine);
    // Dash lengths are in multiples of the pen width: 2 units on, 1.5 units off.
    pen.setDashPattern({2, 1.5});
    p.setPen(pen);
    p.drawLine(a, b);
}

// The pictures, on a 20 by 20 grid ------------------------------------------

void New(QPainter& p)
{
    // The page's lower-right corner is at (15.5,17.5). The spark is centred just inside it, at
    // (15.5,14.5).
    Page(p, QRectF(3.5, 1.5, 12, 16), 4);
    // A spark: the sign is new.
    p.setPen(Pen(kOrange, 1.4));
    const QPointF c(15.5, 14.5);
    // Four lines through c at 0, 45, 90 and 135 degrees, each 6 units long, make an eight-pointed
    // spark.
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(c.x() - 3 * std::cos(a), c.y() - 3 * std::sin(a)),
                   QPointF(c.x() + 3 * std::cos(a), c.y() + 3 * std::sin(a)));
    }
}

void Open(QPainter& p)
{
    // The back of the folder has a raised tab between x 1.5 and 8.5 along its top edge.
    QPainterPath back;
    back.moveTo(1.5, 4.5);
    back.lineTo(7, 4.5);
    back.lineTo(8.5, 6);
    back.lineTo(16.5, 6);
    back.lineTo(16.5, 16.5);
    back.lineTo(1.5, 16.5);
    back.closeSubpath();
    p.setPen(Pen(kDarkYellow));
    p.setBrush(kDarkYellow.lighter(120));
    p.drawPath(back);
    QPolygonF front;
    // The front is drawn after the back so it covers it. Its top edge is shifted right, reaching x
    // 19, so the flap leans open.
    front << QPointF(1.5, 16.5) << QPointF(4.5, 9) << QPointF(19, 9) << QPointF(16.5, 16.5);
    p.setBrush(kYellow);
    p.drawPolygon(front);
}

void Save(QPainter& p)
{
    // Shapes are stacked in order: the rounded body, the upper white label with a dark block
    // inside it, and then the lower grey label, each covering what is beneath.
    p.setPen(Pen(kInk));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 2.5, 9, 6));
    p.setBrush(kInk);
    p.drawRect(QRectF(11, 3.5, 2, 4));
    p.setBrush(kLightGrey);
    p.drawRect(QRectF(5.5, 11.5, 9, 6));
}

void Archive(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kBrown.lighter(130));
    p.drawRect(QRectF(2.5, 6.5, 11, 11));
    p.setBrush(kBrown);
    p.drawRect(QRectF(1.5, 4.5, 13, 3));
    // The zip down its middle.
    p.setPen(Pen(kInk, 1.0));
    // The zip dashes sit at y 9, 11, 13 and 15; the loop stops before 17, the bottom of the box.
    for (double y = 9; y < 17; y += 2)
        p.drawLine(QPointF(7, y), QPointF(9, y));
}

void ExportZip(QPainter& p)
{
    Archive(p);
    // Same box as ImportZip; only the arrow's direction differs. Here it leaves the box toward the
    // top right.
    Arrow(p, QPointF(12, 12), QPointF(18.5, 3.5), kGreen, 2.2, 5);
}

void ImportZip(QPainter& p)
{
    Archive(p);
    // The arrow runs from the top right into the box, the opposite way to ExportZip.
    Arrow(p, QPointF(18.5, 1.5), QPointF(12.5, 9.5), kGreen, 2.2, 5);
}

void ExportText(QPainter& p)
{
    Page(p, QRectF(2.5, 1.5, 11, 16), 3.5);
    TextLines(p, 4.5, 7, 6, 4);
    Arrow(p, QPointF(11, 14), QPointF(18.5, 14), kGreen, 2.2, 5);
}

void Print(QPainter& p)
{
    // The sheet going in.
    p.setPen(Pen(kEdge));
    p.setBrush(kPaper);
    // The order matters: the incoming sheet, then the body over its lower edge, then the printed
    // sheet over the body's bottom.
    p.drawRect(QRectF(5.5, 1.5, 9, 6));
    // The body.
    p.setPen(Pen(kInk));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(1.5, 7.5, 17, 7), 1.5, 1.5);
    p.setBrush(kGreen);
    // The status light is drawn with no outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(15.5, 10), 1, 1);
    // The printed sheet.
    p.setPen(Pen(kEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 12.5, 11, 6));
    TextLines(p, 6.5, 14.5, 7, 2, 2);
}

void Cut(QPainter& p)
{
    p.setPen(Pen(kInk, 1.6));
    // The blades cross near (10,6.7); the red rings drawn afterwards sit at their lower ends.
    p.drawLine(QPointF(6.5, 12), QPointF(14, 2));
    p.drawLine(QPointF(13.5, 12), QPointF(6, 2));
    p.setPen(Pen(kRed, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(5.5, 15), 2.8, 2.8);
    p.drawEllipse(QPointF(14.5, 15), 2.8, 2.8);
}

void Copy(QPainter& p)
{
    Page(p, QRectF(1.5, 1.5, 10, 13), 3);
    TextLines(p, 3.5, 6, 5, 3);
    // The second page is drawn after the first, so it overlaps the first page's lower-right part.
    Page(p, QRectF(8.5, 5.5, 10, 13), 3);
    TextLines(p, 10.5, 10, 5, 3);
}

void Paste(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kBrown);
    p.drawRoundedRect(QRectF(2.5, 3.5, 12, 15), 1.5, 1.5);
    p.setBrush(kGrey);
    // The clip is drawn after the board so it sits on the board's top edge.
    p.drawRoundedRect(QRectF(5.5, 1.5, 6, 4), 1, 1);
    Page(p, QRectF(8.5, 7.5, 10, 11), 3);
    TextLines(p, 10.5, 12, 5, 2);
}

void Undo(QPainter& p)
{
    // A counter-clockwise arc from 0 to 160 degrees (drawn 0 to 135), so the head ends up on the
    // left.
    CurvedArrow(p, QPointF(10, 11), 6.5, 0, 160, kBlue, 2.4);
}

void Redo(QPainter& p)
{
    // A sweep of -160 makes the arc run clockwise. It is drawn from 180 to 45 degrees, with the
    // head at 20 degrees on the right.
    CurvedArrow(p, QPointF(10, 11), 6.5, 180, 20, kBlue, 2.4);
}

void WholeSign(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(5.5, 5.5, 9, 9), 1.5, 1.5);
    // Corner marks: fitted to the window.
    p.setPen(Pen(kBlue, 1.6));
    // a and b are the inner and outer limits of the corner marks, and each leg of a mark is l = 4
    // units long.
    const double a = 1.5, b = 18.5, l = 4;
    p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
}

void FullSize(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(1.5, 3.5, 17, 13), 1.5, 1.5);
    Glyph(p, QRectF(1, 3, 18, 14), QStringLiteral("1:1"), 10, kBlue);
}

void Magnifier(QPainter& p)
{
    p.setPen(Pen(kInk, 2.6));
    // The handle is drawn first so the lens, filled afterwards, covers its inner end.
    p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
    p.setPen(Pen(kInk, 1.6));
    p.setBrush(kLightBlue);
    p.drawEllipse(QPointF(8.5, 8.5), 6, 6);
    p.setPen(Pen(kPaper, 1.4));
    // Qt's arc angles are in sixteenths of a degree, so this highlight runs from 100 to 170
    // degrees, across the lens's upper left.
    p.drawArc(QRectF(5, 5, 7, 7), 100 * 16, 70 * 16);
}

void LabelSheet(QPainter& p, QRectF sheet, int across, int down)
{
    p.setPen(Pen(kEdge));
    p.setBrush(kPaper);
    p.drawRect(sheet);
    const double gap = 1.5;
    // Labels share the space left after across + 1 gaps of 1.5. Paper's sheet (13 by 17, 2 by 3)
    // gives labels 4.25 by about 3.67. across and down must be at least 1, or this divides by
    // zero.
    const double w = (sheet.width() - gap * (across + 1)) / across;
    const double h = (sheet.height() - gap * (down + 1)) / down;
    p.setPen(Pen(kBlue, 0.8));
    p.setBrush(kLightBlue);
    for (int i = 0; i < across; ++i) {
        for (int j = 0; j < down; ++j) {
            p.drawRoundedRect(
                QRectF(sheet.left() + gap + i * (w + gap), sheet.top() + gap + j * (h + gap), w, h),
                1, 1);
        }
    }
}

void Paper(QPainter& p)
{
    LabelSheet(p, QRectF(3.5, 1.5, 13, 17), 2, 3);
}

void RotatePaper(QPainter& p)
{
    p.setPen(Pen(kEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 8.5, 15, 10));
    TextLines(p, 3.5, 11.5, 9, 3);
    // A clockwise arc from 170 to 10 degrees above the landscape sheet.
    CurvedArrow(p, QPointF(12, 7), 5, 170, 10, kBlue, 1.8);
}

void Delete(QPainter& p)
{
    p.setPen(Pen(kRed, 3.0));
    p.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(15.5, 4.5), QPointF(4.5, 15.5));
}

void Rotate(QPainter& p)
{
    // Only the bar is rotated: save and restore keep the translate and rotate away from the arrow.
    // A rotation of -20 degrees turns counter-clockwise on screen, because y grows downward.
    p.save();
    p.translate(10, 11);
    p.rotate(-20);
    Bar(p, QRectF(-4.5, -3, 9, 6));
    p.restore();
    // A sweep of -220 degrees runs clockwise from 200 to -20, drawn to -5, with the head at -20.
    CurvedArrow(p, QPointF(10, 10), 8, 200, -20, kGreen, 1.8);
}

void Duplicate(QPainter& p)
{
    // The grey original is drawn first, so the blue copy drawn second overlaps it. The plus sign
    // is centred on (12,12).
    Bar(p, QRectF(1.5, 1.5, 11, 9), kLightGrey, kEdge);
    Bar(p, QRectF(6.5, 7.5, 11, 9));
    p.setPen(Pen(kGreen, 2.0));
    p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 12));
}

void Front(QPainter& p)
{
    // Which square looks in front depends only on drawing order: here the blue square comes second
    // and covers the grey one.
    Bar(p, QRectF(1.5, 1.5, 10, 10), kLightGrey, kEdge);
    Bar(p, QRectF(7.5, 7.5, 11, 11), kBlue, kInk);
}

void Back(QPainter& p)
{
    // The reverse of Front: the blue square is drawn first, and the white one drawn second covers
    // it.
    Bar(p, QRectF(1.5, 1.5, 10, 10), kBlue, kInk);
    Bar(p, QRectF(7.5, 7.5, 11, 11), kPaper, kEdge);
}

void Database(QPainter& p)
{
    const QRectF body(2.5, 3.5, 11, 12);
    p.setPen(Pen(kInk));
    p.setBrush(kBlue);
    // The side walls start 2 units below the top, at the centre of the top ellipse. The bottom
    // ellipse then rounds off the base.
    p.drawRect(QRectF(body.left(), body.top() + 2, body.width(), body.height() - 2));
    p.drawEllipse(QRectF(body.left(), body.bottom() - 2, body.width(), 4));
    p.setPen(Qt::NoPen);
    // A strip filled with no outline paints over the upper half of the bottom ellipse's outline,
    // which would otherwise show as a line across the body.
    p.drawRect(QRectF(body.left() + 0.5, body.bottom() - 3, body.width() - 1, 3));
    p.setPen(Pen(kInk));
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), 4));
    p.setPen(Pen(kLightBlue, 0.8));
    p.setBrush(Qt::NoBrush);
    // The lower half (180 to 360 degrees) of an ellipse just under the lid draws one light band
    // across the body.
    p.drawArc(QRectF(body.left(), body.top() + 4, body.width(), 4), 180 * 16, 180 * 16);
    // The plug: connects the sign to it.
    p.setPen(Pen(kGreen, 2.0));
    p.drawLine(QPointF(13, 13), QPointF(18.5, 13));
    p.setBrush(kGreen);
    p.setPen(Pen(kInk, 0.8));
    p.drawRect(QRectF(15.5, 10.5, 3, 5));
}

void Spelling(QPainter& p)
{
    // A pixel size of 8.5 is truncated to 8 by Glyph.
    Glyph(p, QRectF(0, 0, 20, 11), QStringLiteral("ABC"), 8.5, kInk);
    p.setPen(Pen(kGreen, 2.4));
    p.drawPolyline(QPolygonF({QPointF(5, 14), QPointF(8.5, 17.5), QPointF(16, 10.5)}));
}

void Help(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(10, 10), 8, 8);
    // The box is 16.5 tall, not 16, which lowers the centred question mark by a quarter unit
    // inside the circle.
    Glyph(p, QRectF(2, 2, 16, 16.5), QStringLiteral("?"), 13, kPaper);
}

void Single(QPainter& p)
{
    p.setPen(Pen(kBlue));
    p.setBrush(kLightBlue);
    p.drawRoundedRect(QRectF(2.5, 4.5, 15, 11), 2, 2);
    TextLines(p, 5, 8, 10, 3);
}

void Sheet(QPainter& p)
{
    LabelSheet(p, QRectF(2.5, 1.5, 15, 17), 3, 4);
}

void Docking(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 17, 15));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(12.5, 2.5, 6, 15));
    Arrow(p, QPointF(9.5, 7), QPointF(9.5, 15.5), kGreen, 1.8, 4);
}

void Select(QPainter& p)
{
    QPolygonF arrow;
    // Seven corners trace the pointer: the tip at (5,2), down the left edge, out along the tail,
    // and back to the right-hand point at (15.5,12).
    arrow << QPointF(5, 2) << QPointF(5, 16) << QPointF(8.5, 12.8) << QPointF(11, 18)
          << QPointF(13.2, 17) << QPointF(10.8, 12) << QPointF(15.5, 12);
    p.setPen(Pen(kPaper, 1.0));
    p.setBrush(kInk);
    p.drawPolygon(arrow);
}

void Line(QPainter& p)
{
    p.setPen(Pen(kInk, 2.0));
    p.drawLine(QPointF(3.5, 16.5), QPointF(16.5, 3.5));
}

void Box(QPainter& p)
{
    p.setPen(Pen(kInk, 1.6));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(2.5, 4.5, 15, 11));
}

void Ellipse(QPainter& p)
{
    p.setPen(Pen(kInk, 1.6));
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(1.5, 4.5, 17, 11));
}

void Text(QPainter& p)
{
    // A 21-unit-high box lowers the serif letter half a unit to balance it vertically.
    Glyph(p, QRectF(0, 0, 20, 21), QStringLiteral("A"), 18, kInk, true);
}

void TextBox(QPainter& p)
{
    QPen pen(kBlue, 1.0, Qt::DashLine);
    pen.setDashPattern({2, 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 17, 17));
    Glyph(p, QRectF(0, 0, 20, 21), QStringLiteral("A"), 14, kInk, true);
}

void ArcText(QPainter& p)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    const QString letters = QStringLiteral("ABCD");
    const QPointF centre(10, 16);
    const double radius = 10;
    // Letters are placed every 36 degrees from 145 down to 37 on a circle of radius 10 about
    // (10,16). For the first letter (145 degrees) the origin moves to about (1.8,10.3).
    for (int i = 0; i < letters.size(); ++i) {
        const double angle = 145 - i * 36.0;
        const double rad = angle * M_PI / 180;
        p.save();
        p.translate(centre.x() + radius * std::cos(rad), centre.y() - radius * std::sin(rad));
        // A rotation of 90 - angle tilts each letter so its top points away from the circle's
        // centre. For example, 145 degrees gives -55 and 37 degrees gives 53.
        p.rotate(90 - angle);
        p.drawText(QRectF(-4, -4, 8, 8), Qt::AlignCenter, letters.mid(i, 1));
        p.restore();
    }
    p.setPen(Pen(kBlue, 1.0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // A dotted arc of radius 5 from 20 to 160 degrees, drawn inside the letters.
    p.drawArc(QRectF(centre.x() - 5, centre.y() - 5, 10, 10), 20 * 16, 140 * 16);
}

void Price(QPainter& p)
{
    QPolygonF tag;
    // Five corners: the pointed left end at (1.5,10), then the rectangular body to the right.
    tag << QPointF(1.5, 10) << QPointF(7, 4.5) << QPointF(18.5, 4.5) << QPointF(18.5, 15.5)
        << QPointF(7, 15.5);
    p.setPen(Pen(kInk));
    p.setBrush(kYellow);
    p.drawPolygon(tag);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(6, 10), 1.3, 1.3);
    // The sign is centred in the tag's body, to the right of the hole.
    Glyph(p, QRectF(7.5, 4.5, 11, 11.5), QStringLiteral("$"), 10, kInk);
}

void Picture(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(QColor(0xbf, 0xe3, 0xfa));
    // The frame is filled first and outlined again at the end, so its border stays over the edges
    // of the sun and the hills.
    p.drawRect(QRectF(1.5, 3.5, 17, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(14, 7.5), 2, 2);
    QPolygonF hills;
    hills << QPointF(2, 16) << QPointF(7, 9) << QPointF(10.5, 13) << QPointF(12.5, 11)
          << QPointF(18, 16);
    p.setBrush(kGreen);
    p.drawPolygon(hills);
    p.setPen(Pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 3.5, 17, 13));
}

void Barcode(QPainter& p)
{
    // Parallel arrays of bar widths and the gaps after each bar. The loop stops either after 12
    // bars or once x reaches 18.5. Traced, x runs 2, 4, 6, 9, 12, 16, 18, 20, so seven bars are
    // drawn and the last one covers 18 to 19.
    const double widths[] = {1, 1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 1};
    const double gaps[] = {1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 0};
    double x = 2;
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int i = 0; i < 12 && x < 18.5; ++i) {
        p.drawRect(QRectF(x, 3, widths[i], 14));
        x += widths[i] + gaps[i];
    }
}

void Symbol(QPainter& p)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners alternate between an outer radius of 8.5 and an inner radius of 3.6.
        // Starting straight up (-pi/2) and stepping 36 degrees, they make a five-pointed star
        // centred at (10,10.5).
        const double r = (i % 2 == 0) ? 8.5 : 3.6;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(10 + r * std::cos(a), 10.5 + r * std::sin(a));
    }
    p.setPen(Pen(kDarkYellow));
    p.setBrush(kYellow);
    p.drawPolygon(star);
}

void Table(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 17, 15));
    p.setBrush(kLightBlue);
    // The header row is the top 4 units, filled light blue. Two column lines at x 7.5 and 13 and
    // one row line at y 12 divide the rest.
    p.drawRect(QRectF(1.5, 2.5, 17, 4));
    p.drawLine(QPointF(7.5, 2.5), QPointF(7.5, 17.5));
    p.drawLine(QPointF(13, 2.5), QPointF(13, 17.5));
    p.drawLine(QPointF(1.5, 12), QPointF(18.5, 12));
}

void Guides(QPainter& p)
{
    // A ruler along the top with guides dropped from it.
    p.setPen(Pen(kInk));
    p.setBrush(kYellow);
    p.drawRect(QRectF(1.5, 1.5, 17, 4));
    p.setPen(Pen(kInk, 0.8));
    // Ruler ticks at x 4, 7, 10, 13 and 16.
    for (double x = 4; x < 18; x += 3)
        p.drawLine(QPointF(x, 1.5), QPointF(x, 3.5));
    Guide(p, QPointF(7, 6), QPointF(7, 18.5));
    Guide(p, QPointF(1.5, 13), QPointF(18.5, 13));
    // The bar's top-left corner (7.5,8.5) lies just inside the corner where the two guides cross,
    // at (7,13) and below the ruler.
    Bar(p, QRectF(7.5, 8.5, 7, 4.5));
}

void AlignLeft(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 18.5));
    Bar(p, QRectF(3.5, 3.5, 13, 5));
    Bar(p, QRectF(3.5, 11.5, 8, 5));
}

void AlignRight(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(17.5, 1.5), QPointF(17.5, 18.5));
    Bar(p, QRectF(3.5, 3.5, 13, 5));
    Bar(p, QRectF(8.5, 11.5, 8, 5));
}

void AlignTop(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(1.5, 2.5), QPointF(18.5, 2.5));
    Bar(p, QRectF(3.5, 3.5, 5, 13));
    Bar(p, QRectF(11.5, 3.5, 5, 8));
}

void AlignBottom(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(1.5, 17.5), QPointF(18.5, 17.5));
    Bar(p, QRectF(3.5, 3.5, 5, 13));
    Bar(p, QRectF(11.5, 8.5, 5, 8));
}

void AlignVerticalCentre(QPainter& p)
{
    // The line is drawn after the bars so it stays visible across them.
    Bar(p, QRectF(3.5, 3.5, 13, 5));
    Bar(p, QRectF(6.5, 11.5, 7, 5));
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(10, 1.5), QPointF(10, 18.5));
}

void AlignHorizontalCentre(QPainter& p)
{
    Bar(p, QRectF(3.5, 3.5, 5, 13));
    Bar(p, QRectF(11.5, 6.5, 5, 7));
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(1.5, 10), QPointF(18.5, 10));
}

// The sign's outline, for the centre-in-sign pictures.
void SignOutline(QPainter& p)
{
    p.setPen(Pen(kEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 17, 17));
}

void CentreHorizontal(QPainter& p)
{
    SignOutline(p);
    Bar(p, QRectF(7.5, 6.5, 5, 7));
    // The arrows point inward from both edges of the sign to the centred bar.
    Arrow(p, QPointF(2.5, 10), QPointF(6.5, 10), kGreen, 1.4, 3);
    Arrow(p, QPointF(17.5, 10), QPointF(13.5, 10), kGreen, 1.4, 3);
}

void CentreVertical(QPainter& p)
{
    SignOutline(p);
    Bar(p, QRectF(6.5, 7.5, 7, 5));
    Arrow(p, QPointF(10, 2.5), QPointF(10, 6.5), kGreen, 1.4, 3);
    Arrow(p, QPointF(10, 17.5), QPointF(10, 13.5), kGreen, 1.4, 3);
}

// A two-headed measuring arrow.
void Span(QPainter& p, QPointF a, QPointF b)
{
    // Two arrows start at the midpoint and point outward, giving one line with a head at each end.
    const QPointF mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    Arrow(p, mid, a, kGreen, 1.2, 3);
    Arrow(p, mid, b, kGreen, 1.2, 3);
}

void SameWidth(QPainter& p)
{
    Span(p, QPointF(2, 3), QPointF(18, 3));
    Bar(p, QRectF(2.5, 6.5, 15, 4.5));
    Bar(p, QRectF(2.5, 13.5, 15, 4.5));
}

void SameHeight(QPainter& p)
{
    Span(p, QPointF(3, 2), QPointF(3, 18));
    Bar(p, QRectF(6.5, 2.5, 4.5, 15));
    Bar(p, QRectF(13.5, 2.5, 4.5, 15));
}

void SameSize(QPainter& p)
{
    Span(p, QPointF(6.5, 2.5), QPointF(18.5, 2.5));
    Span(p, QPointF(2.5, 6.5), QPointF(2.5, 18.5));
    Bar(p, QRectF(6.5, 6.5, 5, 5));
    Bar(p, QRectF(13.5, 13.5, 5, 5));
}

void SpaceHorizontal(QPainter& p)
{
    // Bars span 1.5 to 5.5, 8 to 12 and 14.5 to 18.5, leaving equal 2.5-unit gaps. The green marks
    // sit in those gaps, above and below the bars.
    Bar(p, QRectF(1.5, 5.5, 4, 9));
    Bar(p, QRectF(8, 5.5, 4, 9));
    Bar(p, QRectF(14.5, 5.5, 4, 9));
    p.setPen(Pen(kGreen, 1.2));
    p.drawLine(QPointF(6, 17.5), QPointF(7.5, 17.5));
    p.drawLine(QPointF(12.5, 17.5), QPointF(14, 17.5));
    p.drawLine(QPointF(6, 2.5), QPointF(7.5, 2.5));
    p.drawLine(QPointF(12.5, 2.5), QPointF(14, 2.5));
}

void SpaceVertical(QPainter& p)
{
    Bar(p, QRectF(5.5, 1.5, 9, 4));
    Bar(p, QRectF(5.5, 8, 9, 4));
    Bar(p, QRectF(5.5, 14.5, 9, 4));
    p.setPen(Pen(kGreen, 1.2));
    p.drawLine(QPointF(2.5, 6), QPointF(2.5, 7.5));
    p.drawLine(QPointF(2.5, 12.5), QPointF(2.5, 14));
    p.drawLine(QPointF(17.5, 6), QPointF(17.5, 7.5));
    p.drawLine(QPointF(17.5, 12.5), QPointF(17.5, 14));
}

void SameTypeface(QPainter& p)
{
    Glyph(p, QRectF(0, 0, 11, 19), QStringLiteral("A"), 13, kInk, true);
    Glyph(p, QRectF(9, 2, 11, 19), QStringLiteral("a"), 13, kBlue, true);
}

void SameThickness(QPainter& p)
{
    // A flat cap, unlike the rounded pens from Pen, makes both lines end exactly at x 2 and 18, so
    // they read as equal bars.
    p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(2, 5), QPointF(18, 5));
    p.drawLine(QPointF(2, 15), QPointF(18, 15));
    p.setPen(Pen(kGreen, 1.2));
    p.drawLine(QPointF(8, 9), QPointF(12, 9));
    p.drawLine(QPointF(8, 11), QPointF(12, 11));
}

void SameColours(QPainter& p)
{
    p.setPen(Pen(kInk));
    p.setBrush(kOrange);
    p.drawRect(QRectF(1.5, 5.5, 7, 9));
    p.drawEllipse(QRectF(11, 5.5, 7.5, 9));
}

// The programs' own pictures, for their windows, the About box and the
// desktop's menus. They are drawn on a 64-unit square and scaled to each
// size; the smallest sizes leave out what would only blur.

// The shelf sign both programs make: a card with a coloured header and a
// hole to hang it by, a price, and a barcode.
void SignCard(QPainter& p, QRectF card, double unit, bool small)
{
    // unit is one output pixel in the 64-unit space. At 16 pixels it is 4 and the outline is 4
    // units wide; at 256 pixels it is 0.25, and the floor keeps the outline at 2.
    const double edge = std::max(2.0, unit);
    p.setPen(Pen(kInk, edge));
    p.setBrush(kPaper);
    p.drawRoundedRect(card, 4, 4);
    // The header band, inside the outline.
    const double inset = edge / 2;
    QPainterPath band;
    // The band starts inside the outline's inner edge, by half the outline width, and takes 26% of
    // the card's height. For the designer's card (6,3,40,56) with edge 2, the band spans y 4 to
    // 18.56.
    const QRectF top(card.left() + inset, card.top() + inset, card.width() - 2 * inset,
                     card.height() * 0.26);
    band.addRoundedRect(top, 3.5, 3.5);
    QPainterPath square;
    // Joining a plain rectangle over the band's lower half squares off its bottom corners, so only
    // the top two are rounded.
    square.addRect(QRectF(top.left(), top.center().y(), top.width(), top.height() / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(band.united(square));
    // The hanging hole is left out at small sizes.
    if (!small) {
        p.setBrush(kPaper);
        p.setPen(Pen(kInk, edge * 0.6));
        p.drawEllipse(QPointF(top.center().x(), top.top() + top.height() * 0.45),
                      top.height() * 0.2, top.height() * 0.2);
    }
    // The price, in red.
    const QRectF priceArea(card.left() + 4, top.bottom() + 1, card.width() - 8,
                           card.height() * 0.3);
    // At small sizes a red block stands in for the digits. It is inset 12% from each side and 20%
    // from the top and bottom of the price area.
    if (small) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(priceArea.left() + priceArea.width() * 0.12,
                          priceArea.top() + priceArea.height() * 0.2,
                          priceArea.width() * 0.76, priceArea.height() * 0.6));
    } else {
        // The text's pixel size is 90% of the area's height, truncated by Glyph. For the
        // designer's card that is 16.8 * 0.9, so 15 pixels.
        Glyph(p, priceArea, QStringLiteral("4.99"), priceArea.height() * 0.9, kRed);
    }
    // The barcode.
    const QRectF codeArea(card.left() + 5, priceArea.bottom() + 2, card.width() - 10,
                          card.bottom() - priceArea.bottom() - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    if (small) {
        const int bars = 4;
        // Four bars and three equal gaps split the width into seven steps; bar i starts at step
        // 2i.
        const double step = codeArea.width() / (2 * bars - 1);
        for (int i = 0; i < bars; ++i)
            p.drawRect(QRectF(codeArea.left() + 2 * i * step, codeArea.top(), step, codeArea.height()));
    } else {
        const double widths[] = {1, 1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 1, 3, 1, 2, 1};
        double modules = 0;
        for (double w : widths)
            modules += w;
        // The widths add up to 24 modules: even entries are bars, odd entries are gaps. The
        // designer's 30-unit-wide code gets modules of 1.25.
        const double module = codeArea.width() / modules;
        double x = codeArea.left();
        for (std::size_t i = 0; i < std::size(widths); ++i) {
            if (i % 2 == 0)
                p.drawRect(QRectF(x, codeArea.top(), widths[i] * module, codeArea.height()));
            x += widths[i] * module;
        }
    }
}

// A pencil lying from the top right down to its point at the bottom left.
void Pencil(QPainter& p, QPointF point, QPointF end, double thickness, double unit)
{
    // The painter is moved to the point and turned along the pencil, so afterwards x runs from the
    // point (0) to the eraser end (length) and y runs across the pencil.
    const double angle = std::atan2(end.y() - point.y(), end.x() - point.x());
    const double length = std::hypot(end.x() - point.x(), end.y() - point.y());
    p.save();
    p.translate(point);
    p.rotate(angle * 180.0 / M_PI);
    const double half = thickness / 2;
    // The sharpened wood is a triangle 1.3 times as long as the pencil is thick. Its first 38% is
    // filled dark as the lead.
    const double tip = thickness * 1.3;
    const double edge = std::max(1.5, unit * 0.75);
    // The wood and the lead.
    QPolygonF wood;
    wood << QPointF(0, 0) << QPointF(tip, -half) << QPointF(tip, half);
    p.setPen(Pen(kInk, edge));
    p.setBrush(QColor(0xf3, 0xd9, 0xb1));
    p.drawPolygon(wood);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(tip * 0.38, -half * 0.38),
                             QPointF(tip * 0.38, half * 0.38)}));
    // The painted body and the eraser.
    p.setPen(Pen(kInk, edge));
    p.setBrush(kYellow);
    // The body runs from the end of the wood to one thickness short of the end, leaving room for
    // the eraser. In the designer, the length is about 47.2 and the thickness 10, so the body is
    // about 24.2 long.
    p.drawRect(QRectF(tip, -half, length - tip - thickness, thickness));
    p.setBrush(kDarkYellow);
    p.setPen(Qt::NoPen);
    // A shading strip covers the lower part of the body with no outline. The outline is then
    // stroked again with no brush so the strip does not hide it.
    p.drawRect(QRectF(tip, half * 0.2, length - tip - thickness, half * 0.8));
    p.setPen(Pen(kInk, edge));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(tip, -half, length - tip - thickness, thickness));
    p.setBrush(QColor(0xe8, 0x8a, 0x9a));
    // The eraser is a square as long as the pencil is thick, at the far end.
    p.drawRoundedRect(QRectF(length - thickness, -half, thickness, thickness), 2, 2);
    p.restore();
}

// The designer: a sign being drawn.
void DesignerIcon(QPainter& p, double unit, bool small)
{
    SignCard(p, QRectF(6, 3, 40, 56), unit, small);
    // The pencil's point lands on the card's bottom edge. It is drawn thicker at small sizes.
    Pencil(p, QPointF(29, 59), QPointF(57, 21), small ? 12 : 10, unit);
}

// The print front end: a sign coming out of a printer.
void PrintFrontEndIcon(QPainter& p, double unit, bool small)
{
    const double edge = std::max(2.0, unit);
    // The printer's back, behind the sign.
    p.setPen(Pen(kInk, edge));
    p.setBrush(kGrey);
    // Drawing order builds the overlap: the printer's back, then the sign over it, then the front,
    // which covers the sign below y 36.
    p.drawRoundedRect(QRectF(10, 26, 44, 10), 3, 3);
    SignCard(p, QRectF(14, 2, 36, 44), unit, small);
    // The printer's front hides the lower part of the sign.
    p.setPen(Pen(kInk, edge));
    p.setBrush(kLightGrey);
    p.drawRoundedRect(QRectF(3, 36, 58, 24), 5, 5);
    p.setBrush(kInk);
    // The slot and the status light are larger at small sizes.
    p.drawRect(QRectF(12, 40, 40, small ? 4 : 3));
    p.setPen(Pen(kInk, edge * 0.7));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(51, 52), small ? 4 : 3, small ? 4 : 3);
}

// A program picture's name prefixes its file names ("name-size.png"). draw takes the painter, the
// size of one output pixel in picture units, and whether the size is small.
struct ProgramPicture
{
    const char* name;
    std::function<void(QPainter&, double, bool)> draw;
};

const std::vector<ProgramPicture> kProgramPictures = {
    {"tabrel", DesignerIcon},
    {"tabrel-print", PrintFrontEndIcon},
};

// The sizes of the programs' pictures: those the desktop's icon themes use.
const int kProgramSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Returns a size by size image with the 64-unit picture scaled to fit. For example, 48 gives a
// scale of 0.75 and a unit of about 1.33. Sizes up to 24 (16, 22 and 24) take the small variant.
QImage RenderProgram(const ProgramPicture& picture, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the image is cleared to transparent before
    // anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = size / 64.0;
    painter.scale(scale, scale);
    // One pixel in the picture's units: lines never get thinner than that.
    picture.draw(painter, 1.0 / scale, size <= 24);
    // Ending the painter finishes painting before the image is returned and saved.
    painter.end();
    return image;
}

// A toolbar picture's name is the base of its two file names; draw paints on the 20-unit grid.
struct IconPicture
{
    const char* name;
    std::function<void(QPainter&)> draw;
};

// Files and resource entries are written in this order.
const std::vector<IconPicture> kPictures = {
    {"new", New},
    {"open", Open},
    {"save", Save},
    {"exportzip", ExportZip},
    {"importzip", ImportZip},
    {"exporttext", ExportText},
    {"print", Print},
    {"cut", Cut},
    {"copy", Copy},
    {"paste", Paste},
    {"undo", Undo},
    {"redo", Redo},
    {"wholesign", WholeSign},
    {"fullsize", FullSize},
    {"magnifier", Magnifier},
    {"paper", Paper},
    {"rotatepaper", RotatePaper},
    {"delete", Delete},
    {"rotate", Rotate},
    {"duplicate", Duplicate},
    {"front", Front},
    {"back", Back},
    {"database", Database},
    {"spelling", Spelling},
    {"help", Help},
    {"single", Single},
    {"sheet", Sheet},
    {"docking", Docking},
    {"select", Select},
    {"line", Line},
    {"box", Box},
    {"ellipse", Ellipse},
    {"text", Text},
    {"textbox", TextBox},
    {"arctext", ArcText},
    {"price", Price},
    {"picture", Picture},
    {"barcode", Barcode},
    {"symbol", Symbol},
    {"table", Table},
    {"guides", Guides},
    {"alignleft", AlignLeft},
    {"alignright", AlignRight},
    {"aligntop", AlignTop},
    {"alignbottom", AlignBottom},
    {"alignvcentre", AlignVerticalCentre},
    {"alignhcentre", AlignHorizontalCentre},
    {"centrehorz", CentreHorizontal},
    {"centrevert", CentreVertical},
    {"samewidth", SameWidth},
    {"sameheight", SameHeight},
    {"samesize", SameSize},
    {"spacehorz", SpaceHorizontal},
    {"spacevert", SpaceVertical},
    {"sametypeface", SameTypeface},
    {"samethickness", SameThickness},
    {"samecolours", SameColours},
};

// Gives a 20 * scale square image: 20 pixels for scale 1 and 40 for scale 2, the "@2x" file.
// Drawing commands stay in grid units because the painter is scaled.
QImage Render(const IconPicture& picture, int scale)
{
    QImage image(20 * scale, 20 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    picture.draw(painter);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    // A QGuiApplication has to exist before QPainter can render fonts, which Glyph and ArcText
    // use.
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, or the current directory if none is given.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QTextStream out(stdout);
    // The resource file is built up in memory while the PNGs are written and saved only at the
    // end.
    QString resources = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
                                       "<qresource prefix=\"/icons\">\n");
    for (const IconPicture& picture : kPictures) {
        const QString name = QString::fromLatin1(picture.name);
        for (int scale : {1, 2}) {
            const QString file =
                name + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
            // The first failed save stops the run with exit code 1. PNGs already written stay, and
            // no icons.qrc is written.
            if (!Render(picture, scale).save(folder.filePath(file))) {
                out << "cannot write " << folder.filePath(file) << "\n";
                return 1;
            }
            resources += QStringLiteral("  <file>") + file + QStringLiteral("</file>\n");
        }
    }
    for (const ProgramPicture& picture : kProgramPictures) {
        const QString name = QString::fromLatin1(picture.name);
        for (int size : kProgramSizes) {
            // Program files are named "name-size.png", for example "tabrel-48.png".
            const QString file = QStringLiteral("%1-%2.png").arg(name).arg(size);
            if (!RenderProgram(picture, size).save(folder.filePath(file))) {
                out << "cannot write " << folder.filePath(file) << "\n";
                return 1;
            }
            resources += QStringLiteral("  <file>") + file + QStringLiteral("</file>\n");
        }
    }
    resources += QStringLiteral("</qresource>\n</RCC>\n");
    // icons.qrc is rewritten in full from the list built above.
    QFile qrc(folder.filePath(QStringLiteral("icons.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text)) {
        out << "cannot write " << qrc.fileName() << "\n";
        return 1;
    }
    qrc.write(resources.toUtf8());
    // The count is the number of toolbar pictures only, not the number of files written.
    out << kPictures.size() << " pictures written to " << folder.absolutePath() << "\n";
    return 0;
}
