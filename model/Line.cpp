/*
 * Models a straight line element between two points, with a thickness, colour, line style and end
 * style. RecalcPosition derives three things from the ends and the thickness: a twelve-point
 * outline, the bounding box and an orientation. The constructor and Serialize call it themselves.
 * Draw fills polygons chosen from that outline by the end style, and ApplyTrackRect reads the
 * orientation to know which corner of the tracking rectangle each end sits on. Edits to the ends,
 * thickness and colour go through Redraw with a lambda that changes the fields.
 */
#include "Line.h"

#include "AppContext.h"
#include "DC.h"
#include "ElementDefaults.h"
#include "Helpers.h"
#include "Rounding.h"
#include "TextExport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

IMPLEMENT_PERSISTENT(CLine, CElement, 1)

namespace {

// Stored thicknesses beyond this cannot come from a sign; a record holding
// one is damaged.
constexpr int kMaxStoredThickness = 1 << 20;

// Passes the point through the application's snap seam when one is installed; without one the
// point is used as given.
CPoint SnapPoint(int x, int y)
{
    const CSnapSeam* snap = App().snap;
    return snap ? snap->SnapPoint(x, y) : CPoint(x, y);
}

// An end beyond what a sign file holds is brought to its edge: the strokes
// of a price follow its layout, and signs saved before kept such ends as
// they stood.
CPoint ReadStoredPoint(CArchive& ar)
{
    CPoint p;
    ar >> p;
    return CElement::StoredPoint(p);
}

// Direction from start to end in radians, from -pi to pi, with y as stored. The differences are
// taken in double so large coordinates cannot overflow int. Example: (0,0) to (0,10) gives pi/2.
double DirectionOf(CPoint start, CPoint end)
{
    return std::atan2(double(end.y) - start.y, double(end.x) - start.x);
}

CPoint Midpoint(CPoint a, CPoint b)
{
    return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

} // namespace

// Takes thickness, colour, line style and end style from the application's line defaults, then
// builds the outline so the bounds are valid before the first draw.
CLine::CLine()
{
    const CLineDefaults& d = App().Get<CLineDefaults>();
    m_thickness = d.thickness;
    m_colour = d.colour;
    m_lineValue = d.lineStyle;
    m_endStyle = d.endStyle;
    // There are no native line commands for this system's printers: lines
    // are always drawn through the device context.
    m_nativePrint = 0;
    RecalcPosition(nullptr);
}

CLine::~CLine() = default;

// Returns null for any element that is not a CLine; otherwise a new heap copy made by the copy
// constructor.
CElement* CopyLineElement(const CElement& element)
{
    if (!element.IsKindOf(RUNTIME_CLASS(CLine)))
        return nullptr;
    return new CLine(static_cast<const CLine&>(element));
}

// --- archive -----------------------------------------------------------------

void CLine::Serialize(CArchive& ar)
{
    // The base fields come first in both directions. The line's fields follow in the same order on
    // store and load: start, end, thickness, colour, line value, end style.
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        // Thickness is clamped on store to the range the loader accepts, so a record written here
        // always reads back.
        ar << StoredPoint(m_start) << StoredPoint(m_end)
           << DWORD(std::clamp(m_thickness, 0, kMaxStoredThickness)) << DWORD(m_colour)
           << DWORD(m_lineValue) << DWORD(m_endStyle);
        return;
    }
    // Every field is read into a local and checked before any member changes, so an out-of-range
    // thickness throws without leaving a half-loaded line.
    const CPoint start = ReadStoredPoint(ar);
    const CPoint end = ReadStoredPoint(ar);
    const int thickness = ar.ReadInt();
    if (thickness < 0 || thickness > kMaxStoredThickness)
        throw CArchiveException(CArchiveException::generic, "archive: line thickness out of range");
    const COLORREF colour = ar.ReadDWord();
    const int lineValue = ar.ReadInt();
    const int endStyle = ar.ReadInt();
    m_start = start;
    m_end = end;
    m_thickness = thickness;
    m_colour = colour;
    m_lineValue = lineValue;
    m_endStyle = endStyle;
    // Outline, orientation and bounds are not stored, so they are rebuilt from the loaded ends.
    RecalcPosition(nullptr);
}

// --- geometry ----------------------------------------------------------------

double CLine::GetLength() const
{
    return std::hypot(double(m_end.x) - m_start.x, double(m_end.y) - m_start.y);
}

int CLine::GetAngleDegrees() const
{
    // Rounds the direction to whole degrees and folds negatives up: (0,0) to (10,-10) is -45,
    // giving 315. The result lies in 0..359, since -0.4 rounds to 0 and -180 becomes 180.
    int degrees = RoundHalfAway(DirectionOf(m_start, m_end) * 180.0 / std::numbers::pi);
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

void CLine::RecalcPosition(CView*)
{
    const double theta = DirectionOf(m_start, m_end);
    m_direction = theta;

    // Orientation names the corner each end sits on: 0 start top-left, 90 start top-right, 180
    // start bottom-right, 270 start bottom-left. Equal y falls to the second choice, so (0,0) to
    // (100,0) gets 270, and a vertical line pointing down gets 90.
    if (m_start.x < m_end.x)
        m_orientation = m_end.y > m_start.y ? 0 : 270;
    else
        m_orientation = m_end.y > m_start.y ? 90 : 180;

    // Half the thickness across and along the line; the offsets can be
    // negative, so they round half away from zero.
    const double half = m_thickness * 0.5;
    const int c = RoundHalfAway(std::cos(theta) * half);
    const int s = RoundHalfAway(std::sin(theta) * half);
    const int x0 = m_start.x, y0 = m_start.y;
    const int x1 = m_end.x, y1 = m_end.y;
    // Points 0 to 5 run along one side from start to end, and 6 to 11 run back along the other
    // side; on each side they sit at the end, half a thickness inside and a whole thickness inside
    // each end. Example: (0,0) to (100,0), thickness 10: c = 5, s = 0, so p0 (0,-5), p1 (5,-5), p2
    // (10,-5), p3 (90,-5), p4 (95,-5), p5 (100,-5), and p6..p11 mirror them at y = 5.
    CPoint* p = m_outline;
    p[0] = CPoint(x0 + s, y0 - c);
    p[1] = CPoint(p[0].x + c, p[0].y + s);
    p[2] = CPoint(p[1].x + c, p[0].y + 2 * s);
    p[5] = CPoint(x1 + s, y1 - c);
    p[4] = CPoint(p[5].x - c, p[5].y - s);
    p[3] = CPoint(p[4].x - c, p[4].y - s);
    p[6] = CPoint(x1 - s, y1 + c);
    p[7] = CPoint(p[6].x - c, p[6].y - s);
    p[8] = CPoint(p[7].x - c, p[7].y - s);
    p[11] = CPoint(x0 - s, y0 + c);
    p[10] = CPoint(p[11].x + c, p[11].y + s);
    p[9] = CPoint(p[10].x + c, p[11].y + 2 * s);

    // Bounds are the box around all twelve points; the example above gives (0,-5) to (100,5).
    CRect bounds(p[0], p[0]);
    for (const CPoint& q : m_outline) {
        bounds.left = std::min(bounds.left, q.x);
        bounds.top = std::min(bounds.top, q.y);
        bounds.right = std::max(bounds.right, q.x);
        bounds.bottom = std::max(bounds.bottom, q.y);
    }
    m_bounds = bounds;
}

// --- creation ----------------------------------------------------------------

void CLine::BeginCreate(CView* view, int x, int y)
{
    const CPoint p = SnapPoint(x, y);
    // A new line starts with both ends on the snapped point, zero length, until TrackCreate moves
    // the end.
    Redraw(view, [this, p] { m_start = m_end = p; });
}

void CLine::TrackCreate(CView* view, int x, int y, BOOL constrain)
{
    CPoint p = SnapPoint(x, y);
    // Constraining keeps the larger of the two displacements: from (0,0), a pointer at (30,40)
    // gives a vertical line to (0,40). Equal displacements, including none, give a vertical line.
    // The differences are taken in long long so they cannot overflow.
    if (constrain) {
        const long long dx = std::llabs((long long)p.x - m_start.x);
        const long long dy = std::llabs((long long)p.y - m_start.y);
        if (dx <= dy)
            p.x = m_start.x; // vertical
        else
            p.y = m_start.y; // horizontal
    }
    Redraw(view, [this, p] { m_end = p; });
}

// --- moving, resizing and turning ----------------------------------------------

void CLine::ApplyTrackRect(CView*)
{
    // Each end follows the edges of the tracking rectangle that it lies on.
    const int dl = m_trackRect.left - m_startRect.left;
    const int dt = m_trackRect.top - m_startRect.top;
    const int dr = m_trackRect.right - m_startRect.right;
    const int db = m_trackRect.bottom - m_startRect.bottom;
    // Deltas are measured from m_startRect, the rectangle when tracking began, and the case uses
    // the orientation RecalcPosition last set. For example, at 90 the start sits top-right, so it
    // follows the right and top edges.
    switch (m_orientation) {
    case 90:
        m_start = m_start + CPoint(dr, dt);
        m_end = m_end + CPoint(dl, db);
        break;
    case 180:
        m_start = m_start + CPoint(dr, db);
        m_end = m_end + CPoint(dl, dt);
        break;
    case 270:
        m_start = m_start + CPoint(dl, db);
        m_end = m_end + CPoint(dr, dt);
        break;
    default:
        m_start = m_start + CPoint(dl, dt);
        m_end = m_end + CPoint(dr, db);
        break;
    }
}

void CLine::SetBounds(CView* view, const CRect& bounds)
{
    // The line is laid horizontally or vertically through the middle of the normalised rectangle,
    // keeping the quarter its direction lies in. From 0 to 89 degrees it runs left to right, 90 to
    // 179 top to bottom, 180 to 269 right to left, and 270 to 359 bottom to top. Example: a line
    // at 100 degrees becomes vertical at midX from r.top to r.bottom.
    Redraw(view, [this, bounds] {
        CRect r = bounds;
        r.NormalizeRect();
        double degrees = DirectionOf(m_start, m_end) * 180.0 / std::numbers::pi;
        if (degrees < 0)
            degrees += 360.0;
        // A direction just short of a full turn counts as pointing right.
        const int quadrant = (int(degrees + 0.5) / 90) % 4;
        const int midX = r.left + (r.right - r.left) / 2;
        const int midY = r.top + (r.bottom - r.top) / 2;
        switch (quadrant) {
        case 1:
            m_start = CPoint(midX, r.top);
            m_end = CPoint(midX, r.bottom);
            break;
        case 2:
            m_start = CPoint(r.right, midY);
            m_end = CPoint(r.left, midY);
            break;
        case 3:
            m_start = CPoint(midX, r.bottom);
            m_end = CPoint(midX, r.top);
            break;
        default:
            m_start = CPoint(r.left, midY);
            m_end = CPoint(r.right, midY);
            break;
        }
        // Both tracking rectangles become the new rectangle, so a later ApplyTrackRect starts from
        // zero deltas.
        m_trackRect = r;
        m_startRect = m_trackRect;
    });
}

void CLine::Rotate(CView* view)
{
    // Turns the line about its start by the application's rotation angle, which is in radians
    // since it is added to DirectionOf; std::remainder keeps the sum within -pi..pi. The new end
    // is rounded to whole units, so the length can change by a fraction.
    Redraw(view, [this] {
        const double length = GetLength();
        const double direction = std::remainder(
            DirectionOf(m_start, m_end) + App().general.rotationAngle, 2 * std::numbers::pi);
        m_end = m_start + CPoint(RoundHalfAway(std::cos(direction) * length),
                                 RoundHalfAway(std::sin(direction) * length));
    });
}

void CLine::RotateAbout(CView* view, CPoint centre)
{
    // Both ends turn about the same centre by the same angle, so length and shape are kept up to
    // rounding.
    Redraw(view, [this, centre] {
        const double angle = App().general.rotationAngle;
        RotatePointRadians(m_start, centre.x, centre.y, angle);
        RotatePointRadians(m_end, centre.x, centre.y, angle);
    });
}

BOOL CLine::IsHandleEnabled(int handle) const
{
    // A horizontal line offers only its left and right handles, and a vertical one only top and
    // bottom; a zero-length line counts as horizontal. Any other line enables every handle.
    if (m_start.y == m_end.y)
        return handle == HANDLE_RIGHT || handle == HANDLE_LEFT;
    if (m_start.x == m_end.x)
        return handle == HANDLE_TOP || handle == HANDLE_BOTTOM;
    return TRUE;
}

// --- drawing -----------------------------------------------------------------

void CLine::Draw(CDC* dc, const CRect& clip)
{
    if (!IsVisibleIn(dc, clip))
        return;
    // While tracking, only the tracker is drawn, not the filled line.
    if (IsTracking(dc)) {
        DrawTracker(dc);
        return;
    }

    const CPoint* p = m_outline;
    // Pen and brush are selected inside a saved state so RestoreDC returns the caller's objects.
    // The one-unit inside-frame pen in the fill colour keeps polygon edges the same colour as the
    // fill.
    const int saved = dc->SaveDC();
    dc->SelectPen(CPen(PS_INSIDEFRAME, 1, m_colour));
    dc->SelectBrush(CBrush::Solid(m_colour));

    // Lines thinner than kMinStyledThickness are drawn as one band from corner to corner and
    // ignore the end style.
    if (m_thickness < kMinStyledThickness) {
        const CPoint band[4] = {p[0], p[5], p[6], p[11]};
        dc->Polygon(band, 4);
    } else {
        // With round ends the body stops half a thickness inside each end, where the circles take
        // over. Other styles stop a whole thickness inside, and the end pieces below fill the
        // rest.
        if (m_endStyle == LINE_END_ROUND) {
            const CPoint body[4] = {p[1], p[4], p[7], p[10]};
            dc->Polygon(body, 4);
        } else {
            const CPoint body[4] = {p[2], p[3], p[8], p[9]};
            dc->Polygon(body, 4);
        }
        switch (m_endStyle) {
        case LINE_END_SQUARE: {
            const CPoint startEnd[4] = {p[0], p[2], p[9], p[11]};
            const CPoint endEnd[4] = {p[3], p[5], p[6], p[8]};
            dc->Polygon(startEnd, 4);
            dc->Polygon(endEnd, 4);
            break;
        }
        case LINE_END_ROUND: {
            // Circles of the line's thickness centred half a thickness
            // inside each end.
            for (const CPoint centre : {Midpoint(p[1], p[10]), Midpoint(p[4], p[7])}) {
                // Each centre is the midpoint of a pair of half-thickness points (p1 and p10, p4
                // and p7); the box runs from the centre less half a thickness, thickness + 1 units
                // across.
                const int left = centre.x - m_thickness / 2;
                const int top = centre.y - m_thickness / 2;
                dc->Ellipse(left, top, left + m_thickness + 1, top + m_thickness + 1);
            }
            break;
        }
        case LINE_END_NOTCHED: {
            // A V cut into each end, its point a whole thickness inside.
            const CPoint along(RoundHalfAway(std::cos(m_direction) * m_thickness),
                               RoundHalfAway(std::sin(m_direction) * m_thickness));
            const CPoint a = m_start + along;
            const CPoint b = m_end - along;
            const CPoint startEnd[5] = {a, p[0], p[2], p[9], p[11]};
            const CPoint endEnd[5] = {b, p[5], p[3], p[8], p[6]};
            dc->Polygon(startEnd, 5);
            dc->Polygon(endEnd, 5);
            break;
        }
        case LINE_END_POINTED: {
            // Triangles run from each end point to the inner corners of its end piece, so the tip
            // reaches the line's own ends.
            const CPoint startEnd[3] = {m_start, p[2], p[9]};
            const CPoint endEnd[3] = {m_end, p[3], p[8]};
            dc->Polygon(startEnd, 3);
            dc->Polygon(endEnd, 3);
            break;
        }
        // Any other end style draws only the body, which stops a thickness short of each end.
        default:
            break;
        }
    }
    dc->RestoreDC(saved);
    // The tracker is drawn after the state is restored, on top of the line.
    DrawTracker(dc);
}

// --- types, colours and setters ----------------------------------------------

int CLine::GetTypeCode() const
{
    return TYPE_LINE;
}

QString CLine::GetTypeName() const
{
    return QStringLiteral("Line");
}

int CLine::GetThickness() const
{
    return m_thickness;
}

void CLine::SetThickness(CView* view, int value)
{
    // Negative thicknesses become 0; the upper limit is applied only when the line is stored.
    Redraw(view, [this, value] { m_thickness = std::max(0, value); });
}

BOOL CLine::GetColour(COLORREF& colour) const
{
    colour = m_colour;
    return TRUE;
}

void CLine::CopyColoursFrom(const CElement* element)
{
    COLORREF colour = 0;
    // Nothing changes when there is no element or it reports no colour; the change is drawn in the
    // current view.
    if (!element || !element->GetColour(colour))
        return;
    Redraw(CurrentView(), [this, colour] { m_colour = colour; });
}

void CLine::SetPoints(CView* view, CPoint start, CPoint end)
{
    Redraw(view, [this, start, end] {
        m_start = start;
        m_end = end;
    });
}

void CLine::SetEndStyle(CView* view, int endStyle)
{
    Redraw(view, [this, endStyle] { m_endStyle = endStyle; });
}

void CLine::SetColour(CView* view, COLORREF colour)
{
    Redraw(view, [this, colour] { m_colour = colour; });
}

// --- text export -------------------------------------------------------------

void CLine::WriteXml(CTextExportFile& file)
{
    file.WriteString(QStringLiteral("  <line>\n\n"));
    CElement::WriteXml(file);
    // Position is the start point, and length is the distance to the end rounded half up. The
    // angle comes from GetAngleDegrees (0..359) and the colour is written in HTML form.
    file.WriteString(QString::asprintf("    <position units=\"TMM\" x=\"%d\" y=\"%d\"/>\n",
                                       m_start.x, m_start.y));
    file.WriteString(
        QString::asprintf("    <length units=\"TMM\" value=\"%d\"/>\n", RoundHalfUp(GetLength())));
    file.WriteString(ExportLine(4, "angle", GetAngleDegrees()));
    file.WriteString(
        QString::asprintf("    <thickness units=\"TMM\" value=\"%d\"/>\n", m_thickness));
    file.WriteString(ExportLine(4, "colour", ColourToHtml(m_colour)));
    file.WriteString(ExportLine(4, "end-style", m_endStyle));
    file.WriteString(QStringLiteral("\n  </line>\n\n"));
}
