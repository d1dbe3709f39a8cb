/*
 * Rectangular and elliptical shape elements kept as four corner points that run clockwise on
 * screen from points[0], with an orientation of 0, 90, 180 or 270 read from where points[0] and
 * points[2] stand against each other. Creation, turning and resizing set points[0] and points[2]
 * first and then derive the two side corners from them and the stored orientation, so
 * m_orientation must be current before PlaceSideCorners runs. Both shapes share the archive
 * record, pen and fill handling, colour data entry and text export; the ellipse differs in its
 * defaults, drawing, type and export tag.
 */
#include "Box.h"

#include "AppContext.h"
#include "DC.h"
#include "ElementDefaults.h"
#include "Helpers.h"
#include "Rounding.h"
#include "TextExport.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numbers>

IMPLEMENT_PERSISTENT(CBox, CElement, 1)
IMPLEMENT_PERSISTENT(CEllipse, CBox, 1)

namespace {

// Creation keeps a box between these sizes in each direction.
constexpr int kMinCreateOffset = 3;
// ClampOffset's range: a dragged corner ends at least 3 and at most 32766 units from points[0] on
// each axis, whichever way it is dragged.
constexpr int kMaxCreateOffset = 32766;

// Stored thicknesses beyond this cannot come from a sign; a record holding
// one is damaged.
constexpr int kMaxStoredThickness = 1 << 20;

// Passes the point through the snap service when one is set, else returns it unchanged.
CPoint SnapPoint(int x, int y)
{
    const CSnapSeam* snap = App().snap;
    return snap ? snap->SnapPoint(x, y) : CPoint(x, y);
}

// The orientation of a box whose creation ran from p0 to p2.
int OrientationOf(CPoint p0, CPoint p2)
{
    // Equal x counts as not left of p2, so a zero-width box reads 90 or 180. Example: p0 (100,0)
    // and p2 (60,30) give 90, with p0 on the top-right corner.
    if (p0.x < p2.x)
        return p0.y < p2.y ? 0 : 270;
    return p0.y < p2.y ? 90 : 180;
}

// Keeps the sign and brings the size into 3 to 32766, zero counting as positive. Example: 0 gives
// 3, -1 gives -3, 40000 gives 32766.
int ClampOffset(long long offset)
{
    if (offset >= 0)
        return int(std::clamp<long long>(offset, kMinCreateOffset, kMaxCreateOffset));
    return int(std::clamp<long long>(offset, -kMaxCreateOffset, -kMinCreateOffset));
}

// A corner beyond what a sign file holds is brought to its edge: the frame
// of a text fed a long value reaches past it, and signs saved before kept
// such corners as they stood.
CPoint ReadStoredPoint(CArchive& ar)
{
    CPoint p;
    ar >> p;
    return CElement::StoredPoint(p);
}

} // namespace

// --- construction ------------------------------------------------------------

CBox::CBox()
{
    // Defaults come from the application's box settings, and the saved colours start equal to the
    // current ones.
    const CBoxDefaults& d = App().Get<CBoxDefaults>();
    m_thickness = d.thickness;
    m_outlineColour = d.outlineColour;
    m_fillInterior = d.fillInterior;
    m_fillColour = d.fillColour;
    m_cornerType = d.cornerType;
    m_cornerRadius = d.cornerRadius;
    m_savedOutlineColour = m_outlineColour;
    m_savedFillColour = m_fillColour;
    // There are no native box commands for this system's printers: boxes
    // are always drawn through the device context.
    m_nativePrint = 0;
}

CBox::~CBox() = default;

CEllipse::CEllipse()
{
    const CEllipseDefaults& d = App().Get<CEllipseDefaults>();
    m_thickness = d.thickness;
    m_outlineColour = d.outlineColour;
    m_fillInterior = d.fillInterior;
    m_fillColour = d.fillColour;
    m_savedOutlineColour = m_outlineColour;
    m_savedFillColour = m_fillColour;
}

// The ellipse copy takes every box field, corner type and radius included, though the ellipse
// neither draws nor exports them.
CEllipse::CEllipse(const CBox& box) : CBox(box) {}

CEllipse::~CEllipse() = default;

CElement* CopyBoxElement(const CElement& element)
{
    // Any element of CBox's kind, ellipses included, is accepted; anything else gives null.
    if (!element.IsKindOf(RUNTIME_CLASS(CBox)))
        return nullptr;
    return new CBox(static_cast<const CBox&>(element));
}

CElement* CopyEllipseElement(const CElement& element)
{
    if (!element.IsKindOf(RUNTIME_CLASS(CBox)))
        return nullptr;
    return new CEllipse(static_cast<const CBox&>(element));
}

// --- archive -----------------------------------------------------------------

void CBox::Serialize(CArchive& ar)
{
    // The common element record comes first, then four points, thickness, outline colour, fill
    // flag, fill colour, corner type and corner radius, each as a DWORD.
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        // Points and thickness are clamped on the way out, so a stored thickness is always one the
        // loader below accepts.
        for (const CPoint& p : m_points)
            ar << StoredPoint(p);
        ar << DWORD(std::clamp(m_thickness, 0, kMaxStoredThickness)) << DWORD(m_outlineColour)
           << DWORD(m_fillInterior) << DWORD(m_fillColour) << DWORD(m_cornerType)
           << DWORD(m_cornerRadius);
        return;
    }

    // Everything is read into locals first, so a thickness out of range throws before any box
    // field changes; the common fields read above have already been replaced by then.
    CPoint points[4];
    for (CPoint& p : points)
        p = ReadStoredPoint(ar);
    const int thickness = ar.ReadInt();
    if (thickness < 0 || thickness > kMaxStoredThickness)
        throw CArchiveException(CArchiveException::generic, "archive: box thickness out of range");
    const COLORREF outline = ar.ReadDWord();
    const BOOL fillInterior = ar.ReadInt();
    const COLORREF fill = ar.ReadDWord();
    const int cornerType = ar.ReadInt();
    // Files before version 105 keep the default corner radius.
    const int cornerRadius = App().fileVersion >= 105 ? ar.ReadInt() : m_cornerRadius;

    std::copy(std::begin(points), std::end(points), std::begin(m_points));
    m_thickness = thickness;
    // Loaded colours also become the saved ones, so EndDataEntry on a variable box restores what
    // the file held.
    m_outlineColour = m_savedOutlineColour = outline;
    m_fillInterior = fillInterior;
    m_fillColour = m_savedFillColour = fill;
    m_cornerType = cornerType;
    m_cornerRadius = cornerRadius;
    // Orientation and bounds are derived from the loaded points, with no view.
    RecalcPosition(nullptr);
}

// --- geometry ----------------------------------------------------------------

CRect CBox::GetPointRect() const
{
    // Points 0 and 2 are opposite corners in every orientation, so their normalised rectangle is
    // the box's extent.
    CRect r(m_points[0], m_points[2]);
    r.NormalizeRect();
    return r;
}

CSize CBox::GetUnturnedSize() const
{
    // The size before turning: for 90 and 270 the on-screen width is the unturned height. Example:
    // p0 (100,0), p2 (60,30) is orientation 90 with dx 40 and dy 30, so the unturned size is 30 by
    // 40.
    const int dx = std::abs(m_points[2].x - m_points[0].x);
    const int dy = std::abs(m_points[2].y - m_points[0].y);
    const int orientation = OrientationOf(m_points[0], m_points[2]);
    if (orientation == 90 || orientation == 270)
        return CSize(dy, dx);
    return CSize(dx, dy);
}

void CBox::PlaceSideCorners()
{
    const CPoint p0 = m_points[0];
    const CPoint p2 = m_points[2];
    // Reads the stored m_orientation, not the points, so callers set it first. Each branch places
    // points 1 and 3 so the four run clockwise from p0: for 0 that is top-left, top-right,
    // bottom-right, bottom-left; for 90 the run starts at the top-right.
    if (m_orientation == 90 || m_orientation == 270) {
        m_points[1] = CPoint(p0.x, p2.y);
        m_points[3] = CPoint(p2.x, p0.y);
    } else {
        m_points[1] = CPoint(p2.x, p0.y);
        m_points[3] = CPoint(p0.x, p2.y);
    }
}

void CBox::LayOnRect(const CRect& rect)
{
    // Keeps the box's orientation on a new rectangle by putting p0 on the corner that orientation
    // starts from (top-right for 90, bottom-right for 180, bottom-left for 270); the rectangle
    // must already be normalised.
    switch (m_orientation) {
    case 90:
        m_points[0] = CPoint(rect.right, rect.top);
        m_points[2] = CPoint(rect.left, rect.bottom);
        break;
    case 180:
        m_points[0] = CPoint(rect.right, rect.bottom);
        m_points[2] = CPoint(rect.left, rect.top);
        break;
    case 270:
        m_points[0] = CPoint(rect.left, rect.bottom);
        m_points[2] = CPoint(rect.right, rect.top);
        break;
    default:
        m_points[0] = CPoint(rect.left, rect.top);
        m_points[2] = CPoint(rect.right, rect.bottom);
        break;
    }
    PlaceSideCorners();
}

void CBox::RecalcPosition(CView*)
{
    m_orientation = OrientationOf(m_points[0], m_points[2]);
    m_bounds = GetPointRect();
}

// --- creation ----------------------------------------------------------------

void CBox::BeginCreate(CView* view, int x, int y)
{
    // A new box starts with all four corners on the snapped press point.
    const CPoint p = SnapPoint(x, y);
    Redraw(view, [this, p] { std::fill(std::begin(m_points), std::end(m_points), p); });
}

void CBox::TrackCreate(CView* view, int x, int y, BOOL constrain)
{
    const CPoint p = SnapPoint(x, y);
    // Offsets are taken in 64 bits so a far pointer cannot overflow before clamping. With
    // constrain the box becomes a square of the larger side, each axis keeping its sign. Example:
    // p0 (100,100) and pointer (90,150) give dx -10 and dy 50, then -50 and 50, so the corner
    // lands at (50,150).
    long long dx = (long long)p.x - m_points[0].x;
    long long dy = (long long)p.y - m_points[0].y;
    if (constrain) {
        const long long side = std::max(std::llabs(dx), std::llabs(dy));
        dx = dx < 0 ? -side : side;
        dy = dy < 0 ? -side : side;
    }
    const CPoint corner(m_points[0].x + ClampOffset(dx), m_points[0].y + ClampOffset(dy));
    Redraw(view, [this, view, corner] {
        m_points[2] = corner;
        // The orientation is recomputed from the new corner before PlaceSideCorners reads it; the
        // other order would place the side corners for the previous orientation.
        RecalcPosition(view);
        PlaceSideCorners();
    });
}

void CBox::EndCreate(CView* view, unsigned)
{
    Redraw(view, [this] {
        const CPoint old[4] = {m_points[0], m_points[1], m_points[2], m_points[3]};
        // Renumbers the corners so p0 ends on the top-left whatever way the drag ran, with the
        // order still clockwise. Example: for 90, old p3 is the top-left and becomes p0, and old
        // p0, the top-right, becomes p1. A finished box thus reads as orientation 0.
        switch (m_orientation) {
        case 90:
            m_points[0] = old[3];
            m_points[1] = old[0];
            m_points[2] = old[1];
            m_points[3] = old[2];
            break;
        case 180:
            m_points[0] = old[2];
            m_points[1] = old[3];
            m_points[2] = old[0];
            m_points[3] = old[1];
            break;
        case 270:
            m_points[0] = old[1];
            m_points[1] = old[2];
            m_points[2] = old[3];
            m_points[3] = old[0];
            break;
        default:
            break;
        }
    });
}

// --- moving, resizing and turning ----------------------------------------------

void CBox::ApplyTrackRect(CView*)
{
    // A resize that crosses edges leaves the track rectangle inverted; it is normalised, and the
    // box keeps its orientation on it.
    CRect r = m_trackRect;
    r.NormalizeRect();
    LayOnRect(r);
}

void CBox::SetBounds(CView* view, const CRect& bounds)
{
    Redraw(view, [this, bounds] {
        CRect r = bounds;
        r.NormalizeRect();
        LayOnRect(r);
        // The new bounds also become the track and start rectangles, so a later aspect-ratio
        // resize starts from them.
        m_trackRect = r;
        m_startRect = m_trackRect;
    });
}

void CBox::Rotate(CView* view)
{
    Redraw(view, [this, view] {
        // The size is taken before turning, because the turned points no longer give it.
        const CSize size = GetUnturnedSize();
        const int w = size.cx;
        const int h = size.cy;
        const CPoint p0 = m_points[0];
        for (int i = 1; i < 4; ++i)
            RotatePointRadians(m_points[i], p0.x, p0.y, App().general.rotationAngle);
        // The orientation is read from wherever the turned p2 landed, then p2 is set exactly from
        // p0 and the old size, so any angle yields an axis-aligned box without rounding drift.
        // Example: a 40 by 30 box landing in orientation 90 gets p2 at p0 plus (-30, 40).
        RecalcPosition(view);
        // Square the turned points to an exact rectangle of the old size.
        switch (m_orientation) {
        case 90:
            m_points[2] = CPoint(p0.x - h, p0.y + w);
            break;
        case 180:
            m_points[2] = CPoint(p0.x - w, p0.y - h);
            break;
        case 270:
            m_points[2] = CPoint(p0.x + h, p0.y - w);
            break;
        default:
            m_points[2] = CPoint(p0.x + w, p0.y + h);
            break;
        }
        PlaceSideCorners();
    });
}

void CBox::RotateAbout(CView* view, CPoint centre)
{
    // Boxes turn about a point only by whole quarter turns: the nearest one
    // to the rotation angle.
    const double degrees = App().general.rotationAngle * 180.0 / std::numbers::pi;
    // Adding 45 and dividing rounds to the nearest quarter. Example: 100 degrees gives 145 and a
    // quarter of 90; -50 gives -5, which the negative branch rounds down to -90; 400 gives 360,
    // passed on as 0. All four points turn, p0 included.
    const int nearest = RoundHalfAway(degrees) + 45;
    const int quarter = (nearest >= 0 ? nearest / 90 : -((-nearest + 89) / 90)) * 90;
    Redraw(view, [this, centre, quarter] {
        for (CPoint& p : m_points)
            RotatePoint(p, centre.x, centre.y, quarter % 360);
    });
}

BOOL CBox::IsHandleEnabled(int) const
{
    return TRUE;
}

// --- drawing -----------------------------------------------------------------

void CBox::SelectPenAndBrush(CDC* dc, int penWidth) const
{
    // PS_INSIDEFRAME keeps the stroke inside the shape's rectangle; without a fill the brush is
    // null, leaving the interior unpainted.
    dc->SelectPen(CPen(PS_INSIDEFRAME, penWidth, m_outlineColour));
    dc->SelectBrush(m_fillInterior ? CBrush::Solid(m_fillColour) : CBrush::Null());
}

void CBox::Draw(CDC* dc, const CRect& clip)
{
    // Boxes outside the clip are skipped, but a printer DC always draws. While a drag is live only
    // the tracker is drawn.
    if (!IsVisibleIn(dc, clip))
        return;
    if (IsTracking(dc)) {
        DrawTracker(dc);
        return;
    }

    // The box covers its corner points: right and bottom are one past them.
    // Working from the normalised rectangle keeps a turned box on the same
    // units as an unturned one.
    const CRect r = GetPointRect();
    const int w = r.Width() + 1;
    const int h = r.Height() + 1;
    // The pen never exceeds half the smaller side. Example: corners 0 to 9 and 0 to 5 give 10 by
    // 6, so a thickness of 8 draws with a 3-unit pen.
    const int penWidth = std::max(0, std::min({m_thickness, w / 2, h / 2}));
    const int radius = std::clamp(m_cornerRadius, 0, 100);

    const int saved = dc->SaveDC();
    SelectPenAndBrush(dc, penWidth);
    switch (m_cornerType) {
    case CORNER_ROUNDED: {
        // The corner ellipse is the radius per cent of each side, the smaller used for both axes.
        // Example: 200 by 100 at 20 per cent gives 40 and 20, so 20.
        const int ew = RoundHalfUp(w * radius * 0.01);
        const int eh = RoundHalfUp(h * radius * 0.01);
        const int e = std::min(ew, eh);
        dc->RoundRect(r.left, r.top, r.right + 1, r.bottom + 1, e, e);
        break;
    }
    case CORNER_CHAMFERED: {
        // The chamfer cut is half that: 200 by 100 at 20 per cent gives min(20, 10) = 10 units
        // from every corner along each side. The straight sides sit half the pen width in from r.
        const int c = std::min(RoundHalfUp(w * radius * 0.005), RoundHalfUp(h * radius * 0.005));
        const int p = penWidth / 2;
        const CPoint outline[8] = {
            {r.left + c, r.top + p},     {r.right - c, r.top + p},    {r.right - p, r.top + c},
            {r.right - p, r.bottom - c}, {r.right - c, r.bottom - p}, {r.left + c, r.bottom - p},
            {r.left + p, r.bottom - c},  {r.left + p, r.top + c},
        };
        dc->Polygon(outline, 8);
        break;
    }
    default:
        dc->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
        break;
    }
    // The DC's pen and brush are restored before the tracker draws over the shape.
    dc->RestoreDC(saved);
    DrawTracker(dc);
}

void CEllipse::Draw(CDC* dc, const CRect& clip)
{
    if (!IsVisibleIn(dc, clip))
        return;
    if (IsTracking(dc)) {
        DrawTracker(dc);
        return;
    }
    const CRect r = GetPointRect();
    // The ellipse's pen limit is half each side plus one, unlike the box's.
    const int penWidth =
        std::max(0, std::min({m_thickness, r.Width() / 2 + 1, r.Height() / 2 + 1}));
    const int saved = dc->SaveDC();
    SelectPenAndBrush(dc, penWidth);
    dc->Ellipse(r.left, r.top, r.right + 1, r.bottom + 1);
    dc->RestoreDC(saved);
    DrawTracker(dc);
}

// --- types -------------------------------------------------------------------

int CBox::GetTypeCode() const
{
    return TYPE_BOX;
}

QString CBox::GetTypeName() const
{
    return QStringLiteral("Box");
}

int CEllipse::GetTypeCode() const
{
    return TYPE_ELLIPSE;
}

QString CEllipse::GetTypeName() const
{
    return QStringLiteral("Ellipse");
}

// --- colours and data --------------------------------------------------------

int CBox::GetThickness() const
{
    return m_thickness;
}

void CBox::SetThickness(CView* view, int value)
{
    // A negative thickness is stored as 0.
    Redraw(view, [this, value] { m_thickness = std::max(0, value); });
}

void CBox::SetOutlineColour(CView* view, COLORREF colour)
{
    Redraw(view, [this, colour] { m_outlineColour = colour; });
}

void CBox::SetFill(CView* view, BOOL fillInterior, COLORREF colour)
{
    Redraw(view, [this, fillInterior, colour] {
        m_fillInterior = fillInterior;
        m_fillColour = colour;
    });
}

void CBox::SetCornerType(CView* view, int cornerType)
{
    Redraw(view, [this, cornerType] { m_cornerType = cornerType; });
}

void CBox::SetCornerRadius(CView* view, int percent)
{
    // Per cent, held in 0 to 100.
    Redraw(view, [this, percent] { m_cornerRadius = std::clamp(percent, 0, 100); });
}

BOOL CBox::GetColour(COLORREF& colour) const
{
    // A box always reports its outline colour.
    colour = m_outlineColour;
    return TRUE;
}

BOOL CBox::GetFill(COLORREF& colour) const
{
    // The fill colour is written even when the box is unfilled; the return tells whether it is
    // filled.
    colour = m_fillColour;
    return m_fillInterior;
}

void CBox::CopyColoursFrom(const CElement* element)
{
    // A null source is ignored. Fill is copied only from an element that reports one, and the
    // box's own fill flag is left as it was.
    if (!element)
        return;
    Redraw(CurrentView(), [this, element] {
        COLORREF colour = 0;
        if (element->GetColour(colour))
            m_outlineColour = colour;
        if (element->GetFill(colour))
            m_fillColour = colour;
    });
}

QString CBox::GetSampleData() const
{
    // Six two-digit upper-case hex components, outline then fill, 17 characters: the form
    // SetDataText reads back. Example: a red outline on a white fill gives "FF 00 00 FF FF FF".
    return QString::asprintf("%02X %02X %02X %02X %02X %02X", GetRValue(m_outlineColour),
                             GetGValue(m_outlineColour), GetBValue(m_outlineColour),
                             GetRValue(m_fillColour), GetGValue(m_fillColour),
                             GetBValue(m_fillColour));
}

void CBox::SetDataText(const QString& text, int, const QString&, BOOL)
{
    // While KeepsStartOnlyData holds, the box keeps the colours it has.
    if (KeepsStartOnlyData())
        return;
    // "RR GG BB RR GG BB": the outline's components, then the fill's.
    if (text.size() != 17)
        return;
    const QByteArray bytes = text.toLatin1();
    unsigned v[6] = {};
    if (std::sscanf(bytes.constData(), "%x %x %x %x %x %x", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5]) != 6)
        return;
    // A component is one byte: a larger (or negative) number is refused, not
    // cut down to its last two digits.
    if (std::any_of(std::begin(v), std::end(v), [](unsigned c) { return c > 0xFF; }))
        return;
    Redraw(CurrentView(), [this, &v] {
        m_outlineColour = MakeRGB(int(v[0]), int(v[1]), int(v[2]));
        m_fillColour = MakeRGB(int(v[3]), int(v[4]), int(v[5]));
    });
    // The owning table, when there is one, is told its cell changed.
    if (m_ownerTable)
        m_ownerTable->OnCellDataChanged();
}

void CBox::BeginDataEntry()
{
    // Colours are saved so EndDataEntry can put them back; a variable box then takes the data's
    // colours, as a non-final entry, for the time of entry.
    m_savedOutlineColour = m_outlineColour;
    m_savedFillColour = m_fillColour;
    if (m_dataSource != SOURCE_FIXED)
        SetDataText(GetDataText(FALSE), m_dataSource, m_sourceName, FALSE);
    CElement::BeginDataEntry();
}

void CBox::EndDataEntry()
{
    // Only a variable box can have taken colours from data, so only it is restored.
    if (m_dataSource != SOURCE_FIXED) {
        m_outlineColour = m_savedOutlineColour;
        m_fillColour = m_savedFillColour;
    }
    CElement::EndDataEntry();
}

// --- text export -------------------------------------------------------------

void CBox::WriteShapeXml(CTextExportFile& file, const char* tag, bool corners)
{
    file.WriteString(QStringLiteral("  <%1>\n\n").arg(QLatin1String(tag)));
    CElement::WriteXml(file);
    // Position is p0 and size the unturned size, with the orientation recomputed from the points
    // rather than taken from m_orientation.
    const CPoint p0 = m_points[0];
    const CSize size = GetUnturnedSize();
    file.WriteString(
        QString::asprintf("    <position units=\"TMM\" x=\"%d\" y=\"%d\"/>\n", p0.x, p0.y));
    file.WriteString(QString::asprintf("    <size units=\"TMM\" width=\"%d\" height=\"%d\"/>\n",
                                       size.cx, size.cy));
    file.WriteString(ExportLine(4, "orientation", OrientationOf(m_points[0], m_points[2])));
    file.WriteString(
        QString::asprintf("    <thickness units=\"TMM\" value=\"%d\"/>\n", m_thickness));
    file.WriteString(ExportLine(4, "outline-colour", ColourToHtml(m_outlineColour)));
    file.WriteString(ExportLine(4, "fill-interior", m_fillInterior));
    file.WriteString(ExportLine(4, "fill-colour", ColourToHtml(m_fillColour)));
    // Corner fields are exported for boxes only; ellipses pass false.
    if (corners) {
        file.WriteString(ExportLine(4, "corner-type", m_cornerType));
        file.WriteString(ExportLine(4, "corner-radius", m_cornerRadius));
    }
    file.WriteString(QStringLiteral("\n  </%1>\n\n").arg(QLatin1String(tag)));
}

void CBox::WriteXml(CTextExportFile& file)
{
    WriteShapeXml(file, "box", true);
}

void CEllipse::WriteXml(CTextExportFile& file)
{
    WriteShapeXml(file, "ellipse", false);
}
