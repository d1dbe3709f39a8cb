/*
 * The base of all sign elements: the common archive record with its version-dependent reading, the
 * shared text export, do-nothing defaults for the operations element classes override, and the
 * state flags that drive drawing. UpdateRects derives the bounds, invalidation rectangle, track
 * rectangle and eight handles from the state; moving and resizing then work on m_trackRect between
 * BeginMove or BeginResize and EndMove, with ApplyTrackRect handing the result to the element
 * class. Data entry fetches text from a data link or sample data, formats it by filter, case,
 * length and affixes, and validates it.
 */
#include "Element.h"

#include "AppContext.h"
#include "Codec1252.h"
#include "DC.h"
#include "ElementDefaults.h"
#include "ElementList.h"
#include "Helpers.h"
#include "Messages.h"
#include "Rounding.h"
#include "TextExport.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_PERSISTENT(CElement, CObject, 1)

CElement::CElement() = default;
CElement::~CElement() = default;

CView* CElement::CurrentView()
{
    // The view recorded in the application context; it may be null, which EndDataEntry checks.
    return App().currentView;
}

// --- the common record -------------------------------------------------------

void CElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name << DWORD(m_dataSource) << DWORD(m_dataEntryIndex) << m_prompt << m_sourceName
           << DWORD(m_dbReadOnly) << DWORD(m_notPrinted) << DWORD(m_startDataOnly)
           << DWORD(m_mustEnterData) << DWORD(m_useSampleData) << DWORD(m_filterType)
           << m_filterList << DWORD(m_caseCoercion) << m_prefix << m_suffix
           << DWORD(m_lengthConstraint) << DWORD(m_lengthLimit) << DWORD(m_truncation)
           << DWORD(m_paddingMode) << m_paddingChar << DWORD(m_nativePrint);
        App().StepProgress();
        return;
    }

    // Files below version 110 end after the not-printed flag and those below 240 lack the
    // native-print flag; missing fields keep the values they had.
    const int version = App().fileVersion;
    ar >> m_name;
    int kind = ar.ReadInt();
    m_dataEntryIndex = ar.ReadInt();
    ar >> m_prompt >> m_sourceName;
    m_dbReadOnly = ar.ReadInt();
    m_notPrinted = ar.ReadInt();
    if (version >= 110) {
        m_startDataOnly = ar.ReadInt();
        m_mustEnterData = ar.ReadInt();
        m_useSampleData = ar.ReadInt();
        m_filterType = ar.ReadInt();
        ar >> m_filterList;
        m_caseCoercion = ar.ReadInt();
        ar >> m_prefix >> m_suffix;
        m_lengthConstraint = ar.ReadInt();
        m_lengthLimit = ar.ReadInt();
        m_truncation = ar.ReadInt();
        m_paddingMode = ar.ReadInt();
        ar >> m_paddingChar;
        if (version >= 240)
            m_nativePrint = ar.ReadInt();
    }
    // Older files numbered the variable kinds differently.
    if (version < 330) {
        // Example: in a version 300 file kind 8 becomes 10; in a version 350 file kind 9 becomes
        // 10. Kinds below the cut stay.
        if (kind >= 8)
            kind += 2;
    } else if (version < 400) {
        if (kind >= 9)
            kind += 1;
    }
    m_dataSource = kind;
    App().StepProgress();
}

int CElement::StoredCoordinate(qint64 value)
{
    // Taking 64 bits lets a value beyond int range clamp to the nearer end rather than wrap.
    return int(std::clamp<qint64>(value, -kMaxStoredCoordinate, kMaxStoredCoordinate));
}

CPoint CElement::StoredPoint(const CPoint& p)
{
    return CPoint(StoredCoordinate(p.x), StoredCoordinate(p.y));
}

CRect CElement::StoredRect(const CRect& r)
{
    return CRect(StoredCoordinate(r.left), StoredCoordinate(r.top), StoredCoordinate(r.right),
                 StoredCoordinate(r.bottom));
}

void CElement::WriteXml(CTextExportFile& file)
{
    file.WriteString(ExportLine(4, "name", m_name));
    file.WriteString(ExportLine(4, "data-source", m_dataSource));
    file.WriteString(ExportLine(4, "source-name", m_sourceName));
    file.WriteString(ExportLine(4, "data-entry-index", m_dataEntryIndex));
    file.WriteString(ExportLine(4, "prompt", m_prompt));
    file.WriteString(ExportLine(4, "not-printed", m_notPrinted));
    file.WriteString(ExportLine(4, "database-read-only", m_dbReadOnly));
    file.WriteString(ExportLine(4, "start-data-only", m_startDataOnly));
    file.WriteString(ExportLine(4, "must-enter-data", m_mustEnterData));
    file.WriteString(ExportLine(4, "use-sample-data", m_useSampleData));
    file.WriteString(ExportLine(4, "filter-type", m_filterType));
    file.WriteString(ExportLine(4, "filter-list", m_filterList));
    file.WriteString(ExportLine(4, "case-coercion", m_caseCoercion));
    file.WriteString(ExportLine(4, "prefix", m_prefix));
    file.WriteString(ExportLine(4, "suffix", m_suffix));
    file.WriteString(ExportLine(4, "length-constraint", m_lengthConstraint));
    file.WriteString(ExportLine(4, "length-limit", m_lengthLimit));
    file.WriteString(ExportLine(4, "truncation", m_truncation));
    file.WriteString(ExportLine(4, "padding-mode", m_paddingMode));
    // The padding character is exported as its number.
    file.WriteString(ExportLine(4, "padding-char", int(m_paddingChar)));
    file.WriteString(ExportLine(4, "native-print", m_nativePrint));
}

// --- the operations that element classes override -------------------------------

void CElement::SetDataSource(int kind, const QString& sourceName)
{
    m_dataSource = kind;
    m_sourceName = sourceName;
}

// Defaults: an element class that does not override these creates, draws and turns nothing, keeps
// no aspect ratio and has every handle enabled.
void CElement::BeginCreate(CView*, int, int) {}
void CElement::TrackCreate(CView*, int, int, BOOL) {}
void CElement::EndCreate(CView*, unsigned) {}
void CElement::RecalcPosition(CView*) {}
void CElement::Draw(CDC*, const CRect&) {}
BOOL CElement::KeepsAspectRatio() const
{
    return FALSE;
}
void CElement::ApplyTrackRect(CView*) {}
void CElement::Rotate(CView*) {}
void CElement::RotateAbout(CView*, CPoint) {}
BOOL CElement::IsHandleEnabled(int) const
{
    return TRUE;
}
int CElement::GetContextMenuId() const
{
    return kElementContextMenu;
}
void CElement::Reserved1() {}
void CElement::Reserved2() {}
void CElement::Reserved3() {}
void CElement::Reserved4() {}
int CElement::GetTypeCode() const
{
    return TYPE_BASE;
}
QString CElement::GetTypeName() const
{
    return QString();
}
BOOL CElement::ResamplePicture(CView*)
{
    return FALSE;
}
BOOL CElement::InvertPicture(CView*)
{
    return FALSE;
}
BOOL CElement::GreyscalePicture(CView*)
{
    return FALSE;
}
void CElement::SetDataText(const QString&, int, const QString&, BOOL) {}
void CElement::RestoreData() {}
void CElement::OnPrinterChanged(CPrinter*) {}
int CElement::GetProgressWeight() const
{
    return 1;
}
BOOL CElement::GetFont(CLogFont&) const
{
    return FALSE;
}
void CElement::SetFont(CView*, const CLogFont&) {}
int CElement::GetThickness() const
{
    return 0;
}
void CElement::SetThickness(CView*, int) {}
void CElement::ReleaseCachedData() {}
void CElement::Reformat() {}
QString CElement::GetText() const
{
    return QString();
}
QString CElement::GetSampleData() const
{
    return QString();
}
void CElement::SetSampleData(CView*, const QString&) {}
BOOL CElement::IsEmpty() const
{
    return FALSE;
}
BOOL CElement::IsSpellCheckForced() const
{
    return FALSE;
}
BOOL CElement::EditObject()
{
    return FALSE;
}
BOOL CElement::OpenObject()
{
    return FALSE;
}
BOOL CElement::GetColour(COLORREF&) const
{
    return FALSE;
}
BOOL CElement::GetFill(COLORREF&) const
{
    return FALSE;
}
BOOL CElement::GetOutlineColour(COLORREF&) const
{
    return FALSE;
}
BOOL CElement::GetBulletColour(COLORREF&) const
{
    return FALSE;
}
BOOL CElement::GetCrossOutColour(COLORREF&) const
{
    return FALSE;
}
void CElement::CopyColoursFrom(const CElement*) {}
void CElement::SetBounds(CView*, const CRect&) {}
void CElement::OnCellDataChanged() {}

void CElement::BreakDataLink()
{
    // Only a database link is broken; the element then takes data from the keyboard.
    if (m_dataSource == SOURCE_DATABASE)
        m_dataSource = SOURCE_KEYBOARD;
}

void CElement::Refresh()
{
    CView* view = CurrentView();
    // Runs Redraw with no change, leaving the repaint to it.
    Redraw(view, [] {});
}

void CElement::ResetState(CView* view)
{
    // Clears every state flag at once, selection and data entry included.
    m_state = 0;
    UpdateRects(view);
}

QString CElement::GetEnteredData() const
{
    const QString text = GetText();
    // Strips the affixes by length alone, without checking them. Example: prefix "No. " and text
    // "No. 12" give "12"; a text no longer than both affixes gives empty.
    const qsizetype strip = m_prefix.size() + m_suffix.size();
    if (text.size() <= strip)
        return QString();
    return text.mid(m_prefix.size(), text.size() - strip);
}

QString CElement::GetStoredData() const
{
    return GetEnteredData();
}

QString CElement::StoredToShown(const QString& stored) const
{
    return stored;
}

QString CElement::TypedToStored(const QString& typed) const
{
    return typed;
}

// --- rectangles and handles --------------------------------------------------

void CElement::UpdateRects(CView* view)
{
    // The element class sets m_bounds first; everything below grows it.
    RecalcPosition(view);

    // Unselected elements outside tables get only a one-unit margin, two on the right and bottom,
    // and only when variable, room for the dotted outline.
    if (!(m_state & STATE_SELECTED) && !m_ownedByTable) {
        if (m_dataSource != SOURCE_FIXED) {
            m_invalidRect = m_bounds;
            m_invalidRect.InflateRect(1, 1, 2, 2);
            m_bounds = m_invalidRect;
        }
        return;
    }
    if (m_state & STATE_TRACKING) {
        // A dragged element keeps its unmargined rectangle as the track rectangle.
        m_trackRect = m_bounds;
        m_bounds.InflateRect(1, 1, 2, 2);
        return;
    }
    if (m_ownedByTable)
        return;

    m_invalidRect = m_bounds;
    m_invalidRect.InflateRect(1, 1, 2, 2);
    // Handles are 8 by 8 device pixels in logical units, numbered clockwise from the top-left
    // corner: 1 top middle, 2 top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6
    // bottom-left, 7 left middle, as kHandleEdges expects. Example: a 100-wide rectangle from 0
    // with 8-unit handles puts handle 0 at -8 to 0, handle 2 at 100 to 108 and handle 1 at 46 to
    // 54.
    const CSize handle = WindowDPtoLPSize(view, CSize(8, 8));
    const int cx = handle.cx;
    const int cy = handle.cy;
    const int w = m_invalidRect.Width();
    const int h = m_invalidRect.Height();

    auto moved = [](CRect r, int dx, int dy) {
        r.OffsetRect(dx, dy);
        return r;
    };
    m_handles[0] = CRect(m_invalidRect.left - cx, m_invalidRect.top - cy, m_invalidRect.left,
                         m_invalidRect.top);
    m_handles[2] = moved(m_handles[0], w + cx, 0);
    m_handles[4] = moved(m_handles[2], 0, h + cy);
    m_handles[6] = moved(m_handles[4], -(w + cx), 0);
    m_handles[1] = moved(m_handles[0], (w + cx) / 2, 0);
    m_handles[3] = moved(m_handles[2], 0, (h + cy) / 2);
    m_handles[5] = moved(m_handles[4], -((w + cx) / 2), 0);
    m_handles[7] = moved(m_handles[6], 0, -((h + cy) / 2));
    for (CRect& r : m_handles) {
        r.right += 1;
        r.bottom += 1;
    }
    // The bounds cover all the handles, so invalidating the bounds takes in the handles too.
    m_bounds = CRect(m_handles[0].TopLeft(), m_handles[4].BottomRight());
}

void CElement::Invalidate(CView* view, BOOL erase)
{
    // A null view has nothing to invalidate.
    if (!view)
        return;
    view->InvalidateRect(WindowLPtoDPRect(view, m_bounds.TopLeft(), m_bounds.BottomRight()),
                         erase != 0);
}

BOOL CElement::IsVisibleIn(const CDC* dc, const CRect& clip) const
{
    // A printer gets every element; the screen only those meeting the clip.
    if (dc->IsPrinting())
        return TRUE;
    return clip.Intersects(m_bounds);
}

BOOL CElement::IsTracking(const CDC* dc) const
{
    if (dc->IsPrinting())
        return FALSE;
    // A committed track counts as not tracking, so the element draws itself again while the drag
    // goes on.
    return (m_state & STATE_TRACKING) && !(m_state & STATE_TRACK_COMMITTED);
}

void CElement::DrawTracker(CDC* dc)
{
    // Nothing is drawn when printing, inside a table or when the DC leaves out marks. Otherwise
    // the checks run in priority order: data entry, tracking, selection, then the plain outline of
    // a variable element.
    if (dc->IsPrinting() || m_ownedByTable || dc->LeavesOutMark())
        return;
    const COLORREF outline = App().general.variableOutline;
    const COLORREF grey = MakeRGB(128, 128, 128);

    auto outlineRect = [dc](const CRect& r, const CPen& pen) {
        const CPen oldPen = dc->SelectPen(pen);
        const CBrush oldBrush = dc->SelectBrush(CBrush::Null());
        dc->Rectangle(r);
        dc->SelectBrush(oldBrush);
        dc->SelectPen(oldPen);
    };

    if (m_state & STATE_DATA_ENTRY) {
        if (m_state & STATE_CURRENT_FIELD)
            outlineRect(m_invalidRect, CPen(PS_DOT, 0, outline));
        return;
    }
    if (m_state & STATE_TRACKING) {
        outlineRect(m_trackRect, CPen(PS_DOT, 0, grey));
        return;
    }
    if (m_state & STATE_SELECTED) {
        const CPen framePen(PS_INSIDEFRAME, 1, grey);
        // The primary selection has grey handles, others white.
        const CBrush fill =
            CBrush::Solid((m_state & STATE_PRIMARY) ? grey : MakeRGB(255, 255, 255));
        const CPen oldPen = dc->SelectPen(framePen);
        const CBrush oldBrush = dc->SelectBrush(fill);
        for (int i = 0; i < 8; ++i) {
            if (IsHandleEnabled(i))
                dc->Rectangle(m_handles[i]);
        }
        dc->SelectBrush(CBrush::Null());
        dc->Rectangle(m_invalidRect);
        dc->SelectBrush(oldBrush);
        dc->SelectPen(oldPen);
        return;
    }
    if (m_dataSource != SOURCE_FIXED)
        outlineRect(m_invalidRect, CPen(PS_DOT, 0, outline));
}

int CElement::HitTestHandle(int x, int y) const
{
    if (!(m_state & STATE_SELECTED))
        return HANDLE_NONE;
    // The lower-numbered handle wins where handles overlap.
    for (int i = 0; i < 8; ++i) {
        if (IsHandleEnabled(i) && m_handles[i].PtInRect(CPoint(x, y)))
            return i;
    }
    return HANDLE_NONE;
}

// --- selection, moving and resizing ------------------------------------------

void CElement::Select(CView* view, int mode)
{
    Redraw(view, [this, mode] {
        // Mode 0 deselects, 1 selects as secondary, 2 as primary; other modes leave the state.
        switch (mode) {
        case 0:
            m_state &= ~DWORD(STATE_SELECTED | STATE_PRIMARY);
            break;
        case 1:
            m_state |= STATE_SELECTED;
            m_state &= ~DWORD(STATE_PRIMARY);
            break;
        case 2:
            m_state |= STATE_SELECTED | STATE_PRIMARY;
            break;
        default:
            break;
        }
    });
}

void CElement::BeginMove(CView* view)
{
    // The tracking flag is set before UpdateRects, so for a selected or table-owned element it
    // copies the bounds into m_trackRect.
    m_state |= STATE_TRACKING;
    UpdateRects(view);
    m_startRect = m_trackRect;
    // m_dragPoint stays at the start, so TrackMove's offsets count from where the drag began.
    m_dragPoint = m_trackRect.TopLeft();
}

static CPoint SnapPoint(int x, int y)
{
    const CSnapSeam* snap = App().snap;
    return snap ? snap->SnapPoint(x, y) : CPoint(x, y);
}

void CElement::TrackMove(CView* view, int dx, int dy)
{
    // Example: a drag begun with the rectangle at (100,50) and moved by (12,-4) puts its top-left
    // at the snap of (112,46); the guides may then shift it further.
    const CPoint p = SnapPoint(m_dragPoint.x + dx, m_dragPoint.y + dy);
    m_trackRect.OffsetRect(p.x - m_trackRect.left, p.y - m_trackRect.top);
    if (const CSnapSeam* snap = App().snap)
        snap->SnapRectToGuides(view, m_trackRect);
    m_bounds = m_trackRect;
    // Any movement withdraws an earlier commit.
    m_state &= ~DWORD(STATE_TRACK_COMMITTED);
}

void CElement::EndMove(CView* view)
{
    ApplyTrackRect(view);
    m_state &= ~DWORD(STATE_TRACKING | STATE_TRACK_COMMITTED);
    UpdateRects(view);
}

void CElement::EndResize(CView* view)
{
    EndMove(view);
}

void CElement::CommitTrack(CView* view)
{
    // Applies the drag without ending it: the start rectangle moves to the committed one, and the
    // committed flag lets the element draw itself until the next movement.
    ApplyTrackRect(view);
    UpdateRects(view);
    m_startRect = m_trackRect;
    m_state |= STATE_TRACK_COMMITTED;
}

namespace {

// The edges of the tracking rectangle that each handle drags.
struct HandleEdges
{
    bool left, top, right, bottom;
};

constexpr HandleEdges kHandleEdges[8] = {
    {true, true, false, false},  // top-left
    {false, true, false, false}, // top
    {false, true, true, false},  // top-right
    {false, false, true, false}, // right
    {false, false, true, true},  // bottom-right
    {false, false, false, true}, // bottom
    {true, false, false, true},  // bottom-left
    {true, false, false, false}, // left
};

} // namespace

void CElement::BeginResize(CView* view, int handle)
{
    BeginMove(view);
    // An out-of-range handle leaves the anchor as it was, and TrackResize then moves no edge.
    // Example: handle 3 (right) on (0,0,100,60) anchors at (100,30).
    if (handle >= 0 && handle < 8) {
        // The handle's point on the tracking rectangle: a dragged edge, or
        // the middle of the side for the edge handles.
        const CRect& r = m_trackRect;
        const HandleEdges& e = kHandleEdges[handle];
        m_anchor.x = e.left ? r.left : e.right ? r.right : r.left + (r.right - r.left) / 2;
        m_anchor.y = e.top ? r.top : e.bottom ? r.bottom : r.top + (r.bottom - r.top) / 2;
    }
    m_handle = handle;
}

void CElement::TrackResize(CView*, int dx, int dy, BOOL keepAspect)
{
    // An element that always keeps its aspect ratio overrides the caller.
    if (KeepsAspectRatio())
        keepAspect = TRUE;
    // Only the edges the handle drags take the snapped point; dx and dy count from the anchor, not
    // from the previous step.
    const CPoint p = SnapPoint(m_anchor.x + dx, m_anchor.y + dy);
    if (m_handle >= 0 && m_handle < 8) {
        const HandleEdges& e = kHandleEdges[m_handle];
        CRect& r = m_trackRect;
        if (e.left)
            r.left = p.x;
        if (e.top)
            r.top = p.y;
        if (e.right)
            r.right = p.x;
        if (e.bottom)
            r.bottom = p.y;
    }
    if (keepAspect)
        ConstrainAspect();
    m_bounds = m_trackRect;
    m_state &= ~DWORD(STATE_TRACK_COMMITTED);
}

void CElement::ConstrainAspect()
{
    const bool corner = m_handle == HANDLE_TOP_LEFT || m_handle == HANDLE_TOP_RIGHT ||
                        m_handle == HANDLE_BOTTOM_RIGHT || m_handle == HANDLE_BOTTOM_LEFT;
    // Only corner handles keep the ratio, taken from the start rectangle; a zero-height or
    // zero-width start leaves the rectangle free.
    if (!corner || m_startRect.Height() == 0)
        return;
    const double ratio = double(m_startRect.Width()) / double(m_startRect.Height());
    if (ratio == 0.0)
        return;
    CRect& r = m_trackRect;
    const double width = r.Width();
    const double height = r.Height();
    // The side that is short for the ratio follows the other. Example: start 200 by 100 (ratio 2)
    // dragged to 150 by 100: 1.5 is not above 2, so the width becomes 200, moved on the side the
    // handle drags. A zero height always lets the height follow.
    const bool widthFollows = height != 0.0 && width / height <= ratio;
    // A dragged edge can cross the opposite one, so lengths may be negative.
    if (widthFollows) {
        const int w = RoundHalfAway(height * ratio);
        if (m_handle == HANDLE_TOP_LEFT || m_handle == HANDLE_BOTTOM_LEFT)
            r.left = r.right - w;
        else
            r.right = r.left + w;
    } else {
        const int h = RoundHalfAway(width / ratio);
        if (m_handle == HANDLE_TOP_LEFT || m_handle == HANDLE_TOP_RIGHT)
            r.top = r.bottom - h;
        else
            r.bottom = r.top + h;
    }
}

// --- paper changes -----------------------------------------------------------

double CElement::ScaleFactor(int newWidth, int newHeight, int oldWidth, int oldHeight,
                             bool portrait)
{
    // Landscape paper swaps the new sizes before comparing, and a non-positive old size gives 1.
    // The smaller ratio makes the layout fit both ways. Example: new 2100 by 2970, old 2970 by
    // 2100, portrait: min(0.707, 1.414) = 0.707.
    if (!portrait)
        std::swap(newWidth, newHeight);
    if (oldWidth <= 0 || oldHeight <= 0)
        return 1.0;
    return std::min(double(newWidth) / oldWidth, double(newHeight) / oldHeight);
}

CRect CElement::GetPrintedRect() const
{
    CRect r = m_bounds;
    r.NormalizeRect();
    return r;
}

void CElement::ScaleToPaper(CView* view, double factor)
{
    // The element is marked selected and tracking so UpdateRects fills m_trackRect; it ends
    // unselected whatever it was before.
    m_state |= STATE_SELECTED | STATE_TRACKING;
    UpdateRects(view);
    m_startRect = m_trackRect;
    CRect& r = m_trackRect;
    const int width = r.Width();
    const int height = r.Height();
    // Position and size are scaled separately. Example: factor 0.5 on a 100-wide rectangle from
    // 101 gives left 51 (50.5 rounded away from zero), width 50, right 101.
    r.left = RoundHalfAway(r.left * factor);
    r.top = RoundHalfAway(r.top * factor);
    r.right = r.left + RoundHalfAway(width * factor);
    r.bottom = r.top + RoundHalfAway(height * factor);
    ApplyTrackRect(view);
    m_state &= ~DWORD(STATE_SELECTED | STATE_PRIMARY | STATE_TRACKING);
    UpdateRects(view);
}

// --- names -------------------------------------------------------------------

void CElement::AssignDefaultName()
{
    // The lowest number after the type's name that no other element has,
    // found in one look at the names.
    const QString type = GetTypeName();
    // taken[n] tells whether number n is used by another element of the type; the search stops at
    // the first free number or the end. Example: with 1 and 2 taken and 3 free, the name is the
    // type name plus 3. The prompt gets the same text.
    const std::vector<bool> taken = TheElementList().TakenNameNumbers(type, this);
    size_t n = 1;
    while (n < taken.size() && taken[n])
        ++n;
    const QString candidate = type + QString::number(n);
    m_name = candidate;
    m_prompt = candidate;
}

// --- data entry --------------------------------------------------------------

CPoint QuarterTurnCorner(const CRect& r, int degrees)
{
    // The corner a quarter turn starts from, the same one CBox::LayOnRect puts points[0] on.
    switch (degrees) {
    case 90:
        return CPoint(r.right, r.top);
    case 180:
        return CPoint(r.right, r.bottom);
    case 270:
        return CPoint(r.left, r.bottom);
    default:
        return CPoint(r.left, r.top);
    }
}

bool CElement::KeepsStartOnlyData() const
{
    // True when the label position is above 0 and the element takes data only at the start, unless
    // it is incrementing.
    return App().Get<CElementPrintState>().LabelPosition() > 0 && m_startDataOnly &&
           m_dataSource != SOURCE_INCREMENTING;
}

void CElement::TakeUpEntryData(BOOL final, bool propagate)
{
    // Only keyboard and database elements take up entry data; the text goes through SetDataText,
    // then to the data-path service when asked and one is set.
    if (m_dataSource != SOURCE_KEYBOARD && m_dataSource != SOURCE_DATABASE)
        return;
    SetDataText(GetDataText(FALSE), m_dataSource, m_sourceName, final);
    if (!propagate)
        return;
    if (CDataPathSeam* paths = App().dataPaths)
        paths->PropagateElement(this);
}

void CElement::BeginDataEntry()
{
    // Replaces the whole state, so selection and tracking end when entry begins.
    Redraw(CurrentView(), [this] { m_state = STATE_DATA_ENTRY; });
}

void CElement::EndDataEntry()
{
    CView* view = CurrentView();
    // Without a view the entry flags are left set.
    if (!view)
        return;
    Redraw(view, [this] { m_state &= ~DWORD(STATE_DATA_ENTRY | STATE_CURRENT_FIELD); });
}

void CElement::SetDataEntryHighlight(BOOL on)
{
    Redraw(CurrentView(), [this, on] {
        if (on)
            m_state |= STATE_CURRENT_FIELD;
        else
            m_state &= ~DWORD(STATE_CURRENT_FIELD);
    });
}

QString CElement::GetDataText(BOOL sampleOnly)
{
    CDataLinkSeam* link = App().dataLink;
    switch (m_dataSource) {
    // A database element reads its source field, empty without a link. A keyboard element reads
    // the field named after itself only when sampleOnly is FALSE and a kind 1 link holds stored
    // records; otherwise its sample data if it uses it, else empty.
    case SOURCE_DATABASE:
        return link ? link->GetFieldValue(m_sourceName) : QString();
    case SOURCE_KEYBOARD:
        if (!sampleOnly && link && link->GetLinkKind() == 1 && link->GetStoreRecordCount() > 0)
            return link->GetFieldValue(m_name);
        return m_useSampleData ? GetSampleData() : QString();
    default:
        return QString();
    }
}

BOOL CElement::ValidateData()
{
    if (m_dataSource == SOURCE_FIXED)
        return TRUE;
    // Limits count the entered data without prefix and suffix; constraint 1 sets both ends, 2 only
    // a maximum, 3 only a minimum. The first failure shows its message and stops.
    const QString text = GetEnteredData();
    if (text.isEmpty() && m_mustEnterData) {
        AppMessageBoxIdArgs(IDS_DATA_MUST_BE_SUPPLIED, {m_name});
        return FALSE;
    }
    const QString limit = QString::number(m_lengthLimit);
    if ((m_lengthConstraint == 1 || m_lengthConstraint == 2) && text.size() > m_lengthLimit) {
        AppMessageBoxIdArgs(IDS_DATA_TOO_LONG, {m_name, limit});
        return FALSE;
    }
    if ((m_lengthConstraint == 1 || m_lengthConstraint == 3) && text.size() < m_lengthLimit) {
        AppMessageBoxIdArgs(IDS_DATA_TOO_SHORT, {m_name, limit});
        return FALSE;
    }
    return TRUE;
}

namespace {

bool IsLineBreakChar(QChar c)
{
    // Code points 10 to 13: line feed, vertical tab, form feed and carriage return.
    return c.unicode() >= 10 && c.unicode() <= 13;
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsWordEnd(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ' || c == u',' ||
           c == u'.';
}

} // namespace

void CElement::FormatDataText(QString& text) const
{
    if (m_dataSource == SOURCE_FIXED)
        return;

    // Steps run in order: filter, case, truncation, padding, then affixes. Line breaks pass every
    // filter; type 1 keeps letters and spaces, 2 ASCII digits, 3 both, 4 the characters of the
    // filter list, any other type everything.
    if (m_filterType != 0) {
        QString kept;
        kept.reserve(text.size());
        for (QChar c : text) {
            bool keep = IsLineBreakChar(c);
            if (!keep) {
                switch (m_filterType) {
                case 1:
                    keep = c.isLetter() || c == u' ';
                    break;
                case 2:
                    keep = IsAsciiDigit(c);
                    break;
                case 3:
                    keep = c.isLetter() || IsAsciiDigit(c) || c == u' ';
                    break;
                case 4:
                    keep = m_filterList.contains(c);
                    break;
                default:
                    keep = true;
                    break;
                }
            }
            if (keep)
                kept += c;
        }
        text = kept;
    }

    switch (m_caseCoercion) {
    case 1:
        text = text.toUpper();
        break;
    case 2:
        text = text.toLower();
        break;
    // Word case: a word already all upper-case stays, so "ABC" is kept while "eXAMPLE" becomes
    // "Example".
    case 3: {
        qsizetype i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsWordEnd(text[i]))
                ++i;
            qsizetype end = i;
            while (end < text.size() && !IsWordEnd(text[end]))
                ++end;
            if (end > i) {
                const QString word = text.mid(i, end - i);
                if (word != word.toUpper()) {
                    text.replace(i, end - i, word.left(1).toUpper() + word.mid(1).toLower());
                }
            }
            i = end;
        }
        break;
    }
    // Sentence case: "HELLO. WORLD" becomes "Hello. World", the first letter after a full stop or
    // newline starting a sentence.
    case 4: {
        text = text.toLower();
        bool capitalise = true;
        for (QChar& c : text) {
            if (capitalise && c.isLetter()) {
                c = c.toUpper();
                capitalise = false;
            } else if (c == u'.' || c == u'\n') {
                capitalise = true;
            }
        }
        break;
    }
    default:
        break;
    }

    const bool maxLimited = m_lengthConstraint == 1 || m_lengthConstraint == 2;
    const bool minLimited = m_lengthConstraint == 1 || m_lengthConstraint == 3;
    // Truncation 1 keeps the end, any other non-zero value the start. Example: limit 5 on
    // "abcdefg" gives "cdefg" or "abcde".
    if (maxLimited && m_truncation != 0 && m_lengthLimit >= 0 && text.size() > m_lengthLimit)
        text = m_truncation == 1 ? text.right(m_lengthLimit) : text.left(m_lengthLimit);
    // A padding character of 0 would put control characters into the data.
    if (minLimited && m_paddingMode != 0 && m_paddingChar != 0 && text.size() < m_lengthLimit) {
        // Padding mode 1 pads in front, any other non-zero mode behind; the byte is read as
        // Windows-1252. Example: limit 5, "42" and padding '0' in mode 1 give "00042".
        const char byte = static_cast<char>(m_paddingChar);
        const QString pad(m_lengthLimit - text.size(), FromWindows1252(&byte, 1).at(0));
        text = m_paddingMode == 1 ? pad + text : text + pad;
    }

    // Empty data gets no affixes, so an empty field stays empty.
    if (!text.isEmpty())
        text = m_prefix + text + m_suffix;
}
