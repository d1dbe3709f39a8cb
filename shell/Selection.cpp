/*
 * Keeps the design canvas's selection: a vector of chosen elements in pick order and one primary
 * element, drawn with state 2 while the others are drawn with state 1. SetElementState keeps the
 * primary in step with the elements' drawn states, and EnsurePrimary repairs it before most
 * commands. Moves and resizes run as Begin, Track and End calls that add each pointer step to an
 * offset from the start. Layout commands wrap their changes in undo group markers so several
 * elements undo as one step. Copy puts an archive of the elements on the clipboard and keeps
 * clones, which Paste clones again while the clipboard still holds the same bytes.
 */
#include "Selection.h"

#include <functional>

#include "AppContext.h"
#include "Archive.h"
#include "DC.h"
#include "DesignView.h"
#include "Element.h"
#include "ElementList.h"
#include "LogFont.h"
#include "MessageBox.h"
#include "Paper.h"
#include "Rounding.h"
#include "SignApp.h"
#include "Table.h"
#include "Text.h"
#include "UndoHistory.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace {

// Computed in 64 bits: a 50000 by 50000 rectangle gives 2500000000, which is beyond the range of
// int.
qint64 Area(const CRect& r)
{
    return qint64(r.Width()) * r.Height();
}

// Every step goes to the one shared undo history; a null element marks a group boundary.
void Record(int kind, CElement* element)
{
    TheUndoHistory().Record(kind, element);
}

// Group markers around an operation on more than one element.
class CUndoGroup
{
public:
    // Writes a begin marker now and an end marker when the scope closes, but only for several
    // elements, so a change to one element stays a plain step. The blocks below close the group
    // before the End calls and repaints that follow it.
    explicit CUndoGroup(bool several) : m_several(several)
    {
        if (m_several)
            Record(UNDO_GROUP_BEGIN, nullptr);
    }
    ~CUndoGroup()
    {
        if (m_several)
            Record(UNDO_GROUP_END, nullptr);
    }
    // Not copyable, so no copy can write a second end marker.
    CUndoGroup(const CUndoGroup&) = delete;
    CUndoGroup& operator=(const CUndoGroup&) = delete;

private:
    bool m_several;
};

// These fallback sizes are used when no paper stock is current, so centring still has a sign to
// centre in.
int SignWidth()
{
    return ThePaper().Current() ? ThePaper().GetSignWidth() : 2100;
}

int SignHeight()
{
    return ThePaper().Current() ? ThePaper().GetSignHeight() : 2970;
}

} // namespace

// The view may be null; Invalidate, RefreshPane and the frame notices then do nothing.
CSelection::CSelection(CDesignView* view) : m_view(view) {}

// While an element is being dragged, its live track rectangle counts. Otherwise its bounds count.
// For selected and data-linked elements not owned by a table, the drawn rectangle is used instead,
// pulled in by one unit at the left and top and two at the right and bottom. SelectInRect and
// Rotate use this, so selection frames do not change which elements a band holds or where a group
// turns.
CRect CSelection::PositionRect(const CElement* element)
{
    if (element->m_state & STATE_TRACKING)
        return element->m_trackRect;
    CRect r = element->m_bounds;
    // Selected elements and data-linked ones cover a frame round their
    // position; see CElement::UpdateRects.
    if ((element->m_state & STATE_SELECTED) && !element->m_ownedByTable) {
        r = element->m_invalidRect;
        r.InflateRect(-1, -1, -2, -2);
    } else if (element->m_dataSource != SOURCE_FIXED && !element->m_ownedByTable) {
        r.InflateRect(-1, -1, -2, -2);
    }
    return r;
}

void CSelection::Invalidate(const CRect& logical) const
{
    if (m_view)
        m_view->InvalidateLogical(logical);
}

void CSelection::RefreshPane() const
{
    if (m_view)
        m_view->RefreshPane();
}

// A linear search of the pick-ordered vector.
bool CSelection::Contains(const CElement* element) const
{
    return std::find(m_selected.begin(), m_selected.end(), element) != m_selected.end();
}

// --- membership ----------------------------------------------------------------

void CSelection::Reset()
{
    // Drops the pointers without redrawing any element or telling the frame. It also forgets the
    // copied clones and bytes, so a later Paste reads the clipboard data instead of cloning.
    m_selected.clear();
    m_primary = nullptr;
    m_copied.clear();
    m_copiedData.clear();
}

// Makes the primary agree with the selection: a primary that has left the selection is dropped,
// and the first element picked is promoted and drawn as primary. With an empty selection, a
// remaining primary is drawn unselected only if it is still in the element list, since it may have
// been deleted.
void CSelection::EnsurePrimary()
{
    if (!m_selected.empty()) {
        if (m_primary && !Contains(m_primary))
            m_primary = nullptr;
        if (!m_primary) {
            m_primary = m_selected.front();
            m_primary->Select(m_view, 2);
        }
        return;
    }
    if (m_primary && TheElementList().Contains(m_primary))
        m_primary->Select(m_view, 0);
    m_primary = nullptr;
}

// Draws the element in state 0, 1 or 2 but does not change m_selected; callers add or remove it.
// Setting 2 makes it primary and redraws the old primary as 1, if that still exists. Any other
// state on the primary leaves no primary. tellFrame lets batch callers report once at the end.
void CSelection::SetElementState(CElement* element, int state, bool tellFrame)
{
    element->Select(m_view, state);
    if (element == m_primary && state != 2) {
        m_primary = nullptr;
    } else if (element != m_primary && state == 2) {
        if (m_primary && TheElementList().Contains(m_primary))
            m_primary->Select(m_view, 1);
        m_primary = element;
    }
    if (tellFrame && m_view)
        m_view->TellFrame(m_primary);
}

// A right-click on a selected element narrows the selection to it (the smallest one under the
// point) and makes it primary. Elsewhere, the element under the point replaces the selection.
CElement* CSelection::PickForContextMenu(int x, int y)
{
    EnsurePrimary();
    CElement* element = HitTestSelectedElement(x, y);
    if (!element)
        return SelectAt(x, y, false);
    if (m_selected.size() > 1) {
        // Repaints the old group frame before the selection shrinks to one, or the dashed frame
        // would stay on screen.
        GetBoundingRect(true);
        for (CElement* other : m_selected) {
            if (other != element)
                SetElementState(other, 0, false);
        }
        m_selected.assign(1, element);
    }
    SetElementState(element, 2, true);
    return element;
}

// Ignores null and elements not in the list. An element already selected is not added twice but
// still becomes primary.
void CSelection::AddElement(CElement* element)
{
    if (!element || !TheElementList().Contains(element))
        return;
    if (!Contains(element))
        m_selected.push_back(element);
    SetElementState(element, 2, true);
}

void CSelection::DeselectAll()
{
    if (m_selected.empty())
        return;
    // The old group frame is repainted before the states change, so the dashed frame disappears
    // with them.
    GetBoundingRect(true);
    const std::vector<CElement*> selected = m_selected;
    for (CElement* element : selected)
        SetElementState(element, 0, false);
    m_selected.clear();
    m_primary = nullptr;
    // The frame hears of it once, not once an element.
    if (m_view)
        m_view->TellFrame(nullptr);
}

// Of the elements whose bounds hold the point, the one with the smallest area wins, so a small
// element lying on a large one can be picked. With equal areas the earlier one in list order
// stays. Example: a 100 by 100 box holding a 20 by 20 text at the point gives the text. Cells
// owned by a table are passed over. extend adds to the selection instead of replacing it.
CElement* CSelection::SelectAt(int x, int y, bool extend)
{
    CElement* best = nullptr;
    qint64 bestArea = 0;
    for (CElement* element : TheElementList()) {
        if (element->m_ownedByTable || !element->m_bounds.PtInRect(CPoint(x, y)))
            continue;
        const qint64 area = Area(element->m_bounds);
        if (!best || area < bestArea) {
            best = element;
            bestArea = area;
        }
    }
    if (!best)
        return nullptr;
    if (!Contains(best)) {
        if (!extend)
            DeselectAll();
        m_selected.push_back(best);
    }
    SetElementState(best, 2, true);
    return best;
}

// A rubber band: an element joins only when its position rectangle lies strictly inside, so one
// touching the band's edge stays out. Elements already selected stay and are not added again. Each
// new one becomes primary in turn, so the last added ends as primary and the frame hears once, of
// it.
void CSelection::SelectInRect(const CRect& rect)
{
    CElement* last = nullptr;
    const std::unordered_set<const CElement*> selected(m_selected.begin(), m_selected.end());
    for (CElement* element : TheElementList()) {
        if (element->m_ownedByTable || selected.count(element))
            continue;
        const CRect r = PositionRect(element);
        if (r.left > rect.left && r.top > rect.top && r.right < rect.right &&
            r.bottom < rect.bottom) {
            m_selected.push_back(element);
            SetElementState(element, 2, false);
            last = element;
        }
    }
    if (last && m_view)
        m_view->TellFrame(last);
}

// Steps from the primary through the element list, wrapping at either end. Backwards adds n minus
// 1, so with five elements the step back from index 0 lands on 4. Table cells are passed over, and
// when a full turn finds nothing else the call does nothing. It needs at least two elements and a
// selection.
void CSelection::SelectNext(bool backwards, bool extend)
{
    const CElementList& list = TheElementList();
    if (list.GetCount() < 2 || m_selected.empty())
        return;
    EnsurePrimary();
    const int start = list.Find(m_primary);
    if (start < 0)
        return;
    const int n = list.GetCount();
    int i = start;
    for (;;) {
        i = (i + (backwards ? n - 1 : 1)) % n;
        if (i == start)
            return;
        if (!list.GetAt(i)->m_ownedByTable)
            break;
    }
    CElement* next = list.GetAt(i);
    if (!extend)
        DeselectAll();
    if (!Contains(next))
        m_selected.push_back(next);
    SetElementState(next, 2, true);
}

// --- hit tests ---------------------------------------------------------------------

bool CSelection::HitTestSelected(int x, int y) const
{
    // True when the point lies in the bounds of any selected element.
    return std::any_of(m_selected.begin(), m_selected.end(),
                       [x, y](const CElement* e) { return e->m_bounds.PtInRect(CPoint(x, y)); });
}

// Applies the same smallest-area rule as SelectAt, looking only at the selection; null when no
// selected element holds the point.
CElement* CSelection::HitTestSelectedElement(int x, int y) const
{
    CElement* best = nullptr;
    qint64 bestArea = 0;
    for (CElement* element : m_selected) {
        if (!element->m_bounds.PtInRect(CPoint(x, y)))
            continue;
        const qint64 area = Area(element->m_bounds);
        if (!best || area < bestArea) {
            best = element;
            bestArea = area;
        }
    }
    return best;
}

// The first selected element, in pick order, with a handle at the point wins. With select, it
// becomes the only selection and the primary, which BeginResize then resizes.
int CSelection::HitTestHandle(int x, int y, bool select)
{
    for (CElement* element : m_selected) {
        const int handle = element->HitTestHandle(x, y);
        if (handle == HANDLE_NONE)
            continue;
        if (select) {
            if (m_selected.size() > 1) {
                DeselectAll();
                m_selected.push_back(element);
            }
            SetElementState(element, 2, true);
        }
        return handle;
    }
    return HANDLE_NONE;
}

// An empty selection gives an empty rectangle. With several elements the union is grown by one
// unit on each side, so the dashed frame Draw paints lies outside the elements. Callers invalidate
// before and after a change, so both the old and the new frame are repainted.
CRect CSelection::GetBoundingRect(bool invalidate) const
{
    if (m_selected.empty())
        return CRect();
    CRect r = m_selected.front()->m_bounds;
    for (const CElement* element : m_selected)
        r = CRect::Union(r, element->m_bounds);
    if (m_selected.size() > 1)
        r.InflateRect(1, 1, 1, 1);
    if (invalidate)
        Invalidate(r);
    return r;
}

void CSelection::Draw(CDC* dc) const
{
    // A single element shows no group frame; the pen and brush are put back after drawing.
    if (m_selected.size() < 2)
        return;
    const CPen oldPen = dc->SelectPen(CPen(PS_DASHDOT, 1, MakeRGB(0, 0, 0)));
    const CBrush oldBrush = dc->SelectBrush(CBrush::Null());
    dc->Rectangle(GetBoundingRect());
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
}

// --- dragging ------------------------------------------------------------------------

void CSelection::BeginMove(int x, int y)
{
    // m_dragStart keeps the starting area so EndMove can repaint where the group was.
    m_dragStart = GetBoundingRect(true);
    {
        CUndoGroup group(m_selected.size() > 1);
        for (CElement* element : m_selected) {
            element->BeginMove(m_view);
            Record(UNDO_CHANGED, element);
        }
    }
    // Track steps are measured from here, and m_offset sums them.
    m_anchor = CPoint(x, y);
    m_offset = CPoint(0, 0);
}

// Each call adds the pointer's step since the last call to m_offset, and every element moves by
// that total from where it began. Example: begun at (10, 10), a call at (15, 12) gives offset (5,
// 2), and a call at (20, 20) gives (10, 10). Returns the group's new top-left for the caller; with
// nothing selected, the point comes back as it is.
CPoint CSelection::TrackMove(int x, int y)
{
    if (m_selected.empty())
        return CPoint(x, y);
    GetBoundingRect(true);
    m_offset = m_offset + CPoint(x - m_anchor.x, y - m_anchor.y);
    for (CElement* element : m_selected)
        element->TrackMove(m_view, m_offset.x, m_offset.y);
    m_anchor = CPoint(x, y);
    return GetBoundingRect(true).TopLeft();
}

// Repaints where the drag started and where the group now is, then refreshes the pane.
void CSelection::EndMove()
{
    for (CElement* element : m_selected)
        element->EndMove(m_view);
    Invalidate(m_dragStart);
    m_dragStart = CRect();
    GetBoundingRect(true);
    RefreshPane();
}

// Only the primary is resized; without one, only the anchor is reset.
void CSelection::BeginResize(int x, int y, int handle)
{
    if (m_primary) {
        m_dragStart = m_primary->m_bounds;
        m_primary->BeginResize(m_view, handle);
        Record(UNDO_CHANGED, m_primary);
    }
    m_anchor = CPoint(x, y);
    m_offset = CPoint(0, 0);
}

// Returns where the dragged handle now stands. A corner handle gives that corner of the track
// rectangle; an edge handle gives the edge's coordinate with the pointer's other coordinate.
// Example: with the right handle, a track right edge of 200 and the pointer at (205, 80), the
// result is (200, 80).
CPoint CSelection::TrackResize(int x, int y, bool keepShape)
{
    if (!m_primary)
        return CPoint(x, y);
    m_primary->Invalidate(m_view, TRUE);
    m_offset = m_offset + CPoint(x - m_anchor.x, y - m_anchor.y);
    m_primary->TrackResize(m_view, m_offset.x, m_offset.y, keepShape);
    m_anchor = CPoint(x, y);
    m_primary->Invalidate(m_view, FALSE);
    const CRect& r = m_primary->m_trackRect;
    switch (m_primary->m_handle) {
    case HANDLE_TOP_LEFT:
        return CPoint(r.left, r.top);
    case HANDLE_TOP:
        return CPoint(x, r.top);
    case HANDLE_TOP_RIGHT:
        return CPoint(r.right, r.top);
    case HANDLE_RIGHT:
        return CPoint(r.right, y);
    case HANDLE_BOTTOM_RIGHT:
        return CPoint(r.right, r.bottom);
    case HANDLE_BOTTOM:
        return CPoint(x, r.bottom);
    case HANDLE_BOTTOM_LEFT:
        return CPoint(r.left, r.bottom);
    case HANDLE_LEFT:
        return CPoint(r.left, y);
    default:
        return CPoint(x, y);
    }
}

// Repaints the primary's final place and the rectangle it started from.
void CSelection::EndResize()
{
    if (m_primary) {
        m_primary->EndResize(m_view);
        m_primary->Invalidate(m_view, TRUE);
    }
    Invalidate(m_dragStart);
    m_dragStart = CRect();
    RefreshPane();
}

// During a drag, settles each element still tracking at its track rectangle. The union of their
// new bounds becomes the next starting area, so the area repainted now is the one they leave.
void CSelection::OnDragTimer()
{
    CRect placed;
    for (CElement* element : m_selected) {
        if (element->m_state & STATE_TRACKING) {
            element->CommitTrack(m_view);
            element->Invalidate(m_view, TRUE);
            placed = CRect::Union(placed, element->m_bounds);
        }
    }
    Invalidate(m_dragStart);
    m_dragStart = placed;
    RefreshPane();
}

// Each element is recorded and then moved by a full begin, track and end of its own, so a nudge
// needs no drag state.
void CSelection::Nudge(int dx, int dy)
{
    if (m_selected.empty())
        return;
    GetBoundingRect(true);
    {
        CUndoGroup group(m_selected.size() > 1);
        for (CElement* element : m_selected) {
            Record(UNDO_CHANGED, element);
            element->BeginMove(m_view);
            element->TrackMove(m_view, dx, dy);
            element->EndMove(m_view);
        }
    }
    GetBoundingRect(true);
}

// --- layout commands -----------------------------------------------------------------

CPoint CSelection::RotationOrigin(const CRect& b, int choice)
{
    // Midpoints of coordinates that may be negative round half away from
    // zero, so that a layout and its mirror image turn alike.
    const int midX = RoundHalfAway((double(b.left) + b.right) / 2.0);
    // Example: top -5 and bottom 0 give -2.5, which becomes -3; the mirror, 0 and 5, gives 3.
    const int midY = RoundHalfAway((double(b.top) + b.bottom) / 2.0);
    const int xs[3] = {b.left, midX, b.right};
    const int ys[3] = {b.top, midY, b.bottom};
    // choice picks one of nine points, row by row: choice % 3 is the column and choice / 3 the
    // row, so 5 gives the right edge at midY. Values out of range are clamped: -3 gives the
    // top-left and 12 the bottom-right.
    choice = std::clamp(choice, 0, 8);
    return CPoint(xs[choice % 3], ys[choice / 3]);
}

// One element turns on its own; several turn together about a point of their combined position
// rectangles. That rectangle comes from PositionRect rather than GetBoundingRect, so the one-unit
// group margin does not move the origin.
bool CSelection::Rotate(int originChoice)
{
    EnsurePrimary();
    if (m_selected.empty())
        return false;
    if (m_selected.size() == 1) {
        CElement* element = m_selected.front();
        element->Invalidate(m_view, TRUE);
        Record(UNDO_CHANGED, element);
        element->Rotate(m_view);
        element->Invalidate(m_view, TRUE);
    } else {
        CRect bounds;
        bool first = true;
        for (const CElement* element : m_selected) {
            bounds = first ? PositionRect(element) : CRect::Union(bounds, PositionRect(element));
            first = false;
        }
        const CPoint origin = RotationOrigin(bounds, originChoice);
        GetBoundingRect(true);
        {
            CUndoGroup group(true);
            for (CElement* element : m_selected) {
                Record(UNDO_CHANGED, element);
                element->RotateAbout(m_view, origin);
            }
        }
        GetBoundingRect(true);
    }
    RefreshPane();
    return true;
}

// Takes the element out of the selection only; it stays in the element list and is not deleted.
void CSelection::Remove(CElement* element)
{
    m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), element), m_selected.end());
}

// Loops over a copy because Remove changes m_selected. An element the data paths refuse to delete
// stays selected. Each deletion is recorded before the element leaves the list. If the primary was
// deleted and some elements remain, the first of them becomes primary. Returns true when at least
// one element went.
bool CSelection::DeleteSelected()
{
    EnsurePrimary();
    if (m_selected.empty())
        return false;
    bool deleted = false;
    GetBoundingRect(true);
    {
        CUndoGroup group(m_selected.size() > 1);
        const std::vector<CElement*> selected = m_selected;
        for (CElement* element : selected) {
            // An element that feeds another's data stays, and the user is
            // told which.
            CDataPathSeam* paths = App().dataPaths;
            if (paths && !paths->CanDeleteElement(element))
                continue;
            Record(UNDO_DELETED, element);
            Remove(element);
            if (paths)
                paths->RemoveElement(element);
            if (element == m_primary) {
                m_primary = nullptr;
                if (m_view)
                    m_view->TellFrame(nullptr);
            }
            element->Invalidate(m_view, TRUE);
            TheElementList().RemoveAndDelete(element);
            deleted = true;
        }
    }
    if (deleted && !m_primary && !m_selected.empty())
        SetElementState(m_selected.front(), 2, true);
    return deleted;
}

// Each selected element is replaced in its slot by its copy, so the selection ends on the copies
// and the originals are drawn unselected. Copies are moved by the duplicateX and duplicateY
// preferences and given new names. If the list refuses a copy, the copy is deleted and the loop
// stops, leaving the remaining originals selected.
bool CSelection::Duplicate()
{
    EnsurePrimary();
    if (m_selected.empty())
        return false;
    const CGeneralPreferences& prefs = App().general;
    bool made = false;
    CDefaultNames names(TheElementList(), m_selected.size());
    GetBoundingRect(true);
    {
        CUndoGroup group(m_selected.size() > 1);
        for (CElement*& slot : m_selected) {
            CElement* source = slot;
            CElement* copy = CloneElement(source);
            if (!copy)
                continue;
            // The copy's state is cleared before it joins the list and is drawn as selected.
            copy->m_state = 0;
            if (!TheElementList().AddTail(copy)) {
                delete copy;
                break;
            }
            SetElementState(source, 0, false);
            slot = copy;
            // Each copy becomes primary in turn, so the last one ends as primary.
            SetElementState(copy, 2, false);
            copy->BeginMove(m_view);
            copy->TrackMove(m_view, prefs.duplicateX, prefs.duplicateY);
            copy->EndMove(m_view);
            names.Assign(copy);
            // The cells copied bear the names of the cells of the table
            // copied, which stays.
            if (auto* table = dynamic_cast<CTable*>(copy))
                table->RenameCopiedCells([](const CElement*) { return false; }, names);
            Record(UNDO_ADDED, copy);
            if (App().dataPaths)
                App().dataPaths->AddElement(copy);
            made = true;
        }
    }
    GetBoundingRect(true);
    // The pane opens on the new primary once it stands where it goes.
    if (made && m_view)
        m_view->TellFrame(m_primary);
    return made;
}

// The list order is the paint order: toFront moves the primary to the tail, and sending it back
// moves it to the head. The undo step is recorded before the element leaves the list.
bool CSelection::MovePrimaryInPaintOrder(bool toFront)
{
    EnsurePrimary();
    if (!m_primary)
        return false;
    CElementList& list = TheElementList();
    // A step of the history unless the element already stands there.
    const CPaintPlace place =
        list.PlaceOf(m_primary, toFront ? CPaintPlace::Over : CPaintPlace::Under);
    if (place.IsValid() && place.count != 0)
        Record(UNDO_ORDER, m_primary);
    if (!list.Remove(m_primary))
        return false;
    if (!(toFront ? list.AddTail(m_primary) : list.AddHead(m_primary)))
        return false;
    m_primary->Invalidate(m_view, TRUE);
    return true;
}

bool CSelection::BringToFront()
{
    return MovePrimaryInPaintOrder(true);
}

bool CSelection::SendToBack()
{
    return MovePrimaryInPaintOrder(false);
}

// Shared by Align and CentreInSign. Every element begins its move first, so each track rectangle,
// including the primary's that Align measures against, is set before any offset is asked for.
// offsetOf gets an element's track rectangle and returns its shift. skipPrimary leaves the primary
// in place, and group controls the undo markers. Always returns true.
bool CSelection::MoveSelected(bool group, bool skipPrimary,
                              const std::function<CPoint(const CRect&)>& offsetOf)
{
    GetBoundingRect(true);
    {
        CUndoGroup undoGroup(group);
        for (CElement* element : m_selected)
            element->BeginMove(m_view);
        for (CElement* element : m_selected) {
            if (skipPrimary && element == m_primary)
                continue;
            const CPoint offset = offsetOf(element->m_trackRect);
            Record(UNDO_CHANGED, element);
            element->TrackMove(m_view, offset.x, offset.y);
        }
    }
    for (CElement* element : m_selected)
        element->EndMove(m_view);
    GetBoundingRect(true);
    RefreshPane();
    return true;
}

// Moves every other element to line up with the primary. For the centre kinds: a primary with left
// 100 and width 200, and an element with left 10 and width 50, give 100 - 25 - 10 + 100 = 165.
// That puts the element's left at 175 and both centres at 200.
bool CSelection::Align(int kind)
{
    EnsurePrimary();
    if (m_selected.size() < 2 || !m_primary)
        return false;
    return MoveSelected(true, true, [this, kind](const CRect& e) {
        const CRect p = m_primary->m_trackRect;
        switch (kind) {
        case ALIGN_TOP:
            return CPoint(0, p.top - e.top);
        case ALIGN_BOTTOM:
            return CPoint(0, p.bottom - e.bottom);
        case ALIGN_LEFT:
            return CPoint(p.left - e.left, 0);
        case ALIGN_RIGHT:
            return CPoint(p.right - e.right, 0);
        case ALIGN_VERT_CENTRE:
            return CPoint(p.Width() / 2 - e.Width() / 2 - e.left + p.left, 0);
        case ALIGN_HORZ_CENTRE:
            return CPoint(0, p.Height() / 2 - e.Height() / 2 - e.top + p.top);
        default:
            return CPoint(0, 0);
        }
    });
}

// kind 0 centres across the sign; any other kind centres down it. Each element is centred on its
// own, not as a group. Example: sign width 2100 and an element with left 50 and width 300 give
// 1050 - 150 - 50 = 850, so its left becomes 900.
bool CSelection::CentreInSign(int kind)
{
    EnsurePrimary();
    if (m_selected.empty())
        return false;
    const int w = SignWidth();
    const int h = SignHeight();
    return MoveSelected(m_selected.size() > 1, false, [kind, w, h](const CRect& e) {
        return kind == 0 ? CPoint(w / 2 - e.Width() / 2 - e.left, 0)
                         : CPoint(0, h / 2 - e.Height() / 2 - e.top);
    });
}

// Every element is resized from its bottom-right handle to the primary's width, height or both. An
// element that keeps its aspect ratio changes its other side by its own ratio: for same width with
// the primary 200 wide, a 100 by 50 element gets dx 100 and dy 50. For both sides, such an element
// follows the height only. A zero height counts as ratio 1.
bool CSelection::MakeSameSize(int kind)
{
    EnsurePrimary();
    if (m_selected.size() < 2 || !m_primary)
        return false;
    GetBoundingRect(true);
    {
        CUndoGroup group(true);
        for (CElement* element : m_selected)
            element->BeginResize(m_view, HANDLE_BOTTOM_RIGHT);
        const CRect p = m_primary->m_trackRect;
        for (CElement* element : m_selected) {
            if (element == m_primary)
                continue;
            const CRect e = element->m_trackRect;
            Record(UNDO_CHANGED, element);
            const double aspect = e.Height() != 0 ? double(e.Width()) / e.Height() : 1.0;
            const bool keeps = element->KeepsAspectRatio();
            int dx = 0;
            int dy = 0;
            // The differences can be negative: round half away from zero.
            switch (kind) {
            case SAME_WIDTH:
                dx = p.Width() - e.Width();
                dy = keeps && aspect != 0.0 ? RoundHalfAway(dx / aspect) : 0;
                break;
            case SAME_HEIGHT:
                dy = p.Height() - e.Height();
                dx = keeps ? RoundHalfAway(dy * aspect) : 0;
                break;
            default:
                dy = p.Height() - e.Height();
                dx = keeps ? RoundHalfAway(dy * aspect) : p.Width() - e.Width();
                break;
            }
            element->TrackResize(m_view, dx, dy, FALSE);
        }
    }
    for (CElement* element : m_selected)
        element->EndResize(m_view);
    GetBoundingRect(true);
    RefreshPane();
    return true;
}

// Orders the selection by left edge (kind 0) or top edge. The first and last stay in place, and
// each one between moves to first plus i steps. Example: four elements with edges 0, 10, 50 and
// 100 give a step of 33 (100 / 3 rounded), so the middle two go to 33 and 66. Needs three
// elements.
bool CSelection::SpaceEvenly(int kind)
{
    EnsurePrimary();
    const std::size_t n = m_selected.size();
    if (n < 3)
        return false;
    std::vector<CElement*> sorted = m_selected;
    for (CElement* element : sorted)
        element->BeginMove(m_view);
    auto edge = [kind](const CElement* e) {
        return kind == 0 ? e->m_trackRect.left : e->m_trackRect.top;
    };
    // A stable sort: equal edges keep the selection order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&edge](const CElement* a, const CElement* b) { return edge(a) < edge(b); });
    const int first = edge(sorted.front());
    const int last = edge(sorted.back());
    const int step = RoundHalfUp(double(last - first) / double(n - 1));
    // A step of zero beeps and ends the moves with nothing changed or recorded. This happens when
    // all edges match, or when edges 0 and 1 are spread over four elements.
    if (step <= 0) {
        QApplication::beep();
        for (CElement* element : sorted)
            element->EndMove(m_view);
        return false;
    }
    GetBoundingRect(true);
    {
        CUndoGroup group(true);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            CElement* element = sorted[i];
            Record(UNDO_CHANGED, element);
            const int target = first + int(i) * step;
            if (kind == 0)
                element->TrackMove(m_view, target - edge(element), 0);
            else
                element->TrackMove(m_view, 0, target - edge(element));
        }
    }
    for (CElement* element : sorted)
        element->EndMove(m_view);
    GetBoundingRect(true);
    RefreshPane();
    return true;
}

// The primary's typeface goes to each other element that has a font, but each keeps its own height
// and rotation. lfOrientation is in tenths of a degree, so 900 becomes a rotation of 360 - 90 =
// 270, and zero or negative gives 0. Fails when the primary has no font.
bool CSelection::MatchTypeface()
{
    EnsurePrimary();
    CLogFont model;
    if (m_selected.size() < 2 || !m_primary || !m_primary->GetFont(model))
        return false;
    CWaitCursor wait;
    bool changed = false;
    {
        CUndoGroup group(true);
        for (CElement* element : m_selected) {
            CLogFont own;
            if (element == m_primary || !element->GetFont(own))
                continue;
            Record(UNDO_CHANGED, element);
            CLogFont font(model);
            font.SetHeight(own.GetHeight());
            const LONG orientation = own.GetLogFont().lfOrientation;
            font.SetRotation(orientation > 0 ? 360 - orientation / 10 : 0);
            element->Invalidate(m_view, TRUE);
            element->SetFont(m_view, font);
            element->Invalidate(m_view, TRUE);
            changed = true;
        }
    }
    RefreshPane();
    return changed;
}

// Fails unless the primary's thickness is nonzero. Elements whose thickness is zero or below are
// passed over. Returns true even when none was changed.
bool CSelection::MatchLineThickness()
{
    EnsurePrimary();
    if (m_selected.size() < 2 || !m_primary || m_primary->GetThickness() == 0)
        return false;
    const int thickness = m_primary->GetThickness();
    {
        CUndoGroup group(true);
        for (CElement* element : m_selected) {
            if (element == m_primary || element->GetThickness() <= 0)
                continue;
            Record(UNDO_CHANGED, element);
            element->SetThickness(m_view, thickness);
        }
    }
    RefreshPane();
    return true;
}

// Every other selected element takes the primary's colours; this needs two elements and a primary.
bool CSelection::MatchColours()
{
    EnsurePrimary();
    if (m_selected.size() < 2 || !m_primary)
        return false;
    {
        CUndoGroup group(true);
        for (CElement* element : m_selected) {
            if (element == m_primary)
                continue;
            Record(UNDO_CHANGED, element);
            element->CopyColoursFrom(m_primary);
            element->Invalidate(m_view, TRUE);
        }
    }
    RefreshPane();
    return true;
}

// --- clipboard ---------------------------------------------------------------------

QByteArray CSelection::WriteElements(const std::vector<CElement*>& elements)
{
    // Writes in the fixed file version 514 with no progress window, restoring both afterwards, so
    // the clipboard bytes come out the same whatever file version is current. ReadElements reads
    // in the same version.
    QByteArray data;
    CAppContext& app = App();
    const int oldVersion = app.fileVersion;
    CProgressSeam* progress = app.progress;
    app.progress = nullptr; // no progress window for the clipboard
    app.fileVersion = 514;
    {
        CArchive ar(&data, CArchive::store);
        ar.WriteObList(elements);
    }
    app.fileVersion = oldVersion;
    app.progress = progress;
    return data;
}

// Reads under the same fixed version as WriteElements and returns either all of the elements or
// none. A thrown error or a damaged list deletes every distinct element read so far, and the set
// keeps a repeated pointer from being deleted twice.
std::vector<CElement*> CSelection::ReadElements(const QByteArray& data)
{
    std::vector<CElement*> elements;
    CAppContext& app = App();
    const int oldVersion = app.fileVersion;
    CProgressSeam* progress = app.progress;
    app.progress = nullptr;
    app.fileVersion = 514;
    bool whole = false;
    try {
        QByteArray bytes = data;
        CArchive ar(&bytes, CArchive::load);
        ar.ReadObList(elements);
        whole = true;
    } catch (const std::exception&) {
        whole = false;
    }
    // Every entry must be an element of its own: a missing one, or a second
    // reference to an element read before, means the data is damaged.
    std::set<CElement*> distinct;
    for (CElement* element : elements) {
        if (!element || !distinct.insert(element).second)
            whole = false;
    }
    if (!whole) {
        for (CElement* element : distinct)
            delete element;
        elements.clear();
    }
    app.fileVersion = oldVersion;
    app.progress = progress;
    return elements;
}

// The clipboard always gets the archive bytes. The clones in m_copied and the bytes in
// m_copiedData are kept only when every element cloned; otherwise both stay empty and Paste will
// read the bytes. Returns false only when there is no clipboard.
bool CSelection::Copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QByteArray data = WriteElements(m_selected);
    m_copied.clear();
    m_copiedData.clear();
    bool whole = true;
    for (const CElement* element : m_selected) {
        CElement* copy = CloneElement(element);
        if (!copy) {
            whole = false;
            break;
        }
        m_copied.emplace_back(copy);
    }
    if (whole)
        m_copiedData = data;
    else
        m_copied.clear();
    // setMimeData hands the object to the clipboard, which takes ownership of it.
    auto* mime = new QMimeData;
    mime->setData(CSignApp::GetClipboardFormat(), data);
    clipboard->setMimeData(mime);
    return true;
}

// Deletes only after a successful copy; elements the data paths keep stay on the canvas, selected.
bool CSelection::Cut()
{
    if (!Copy())
        return false;
    DeleteSelected();
    return true;
}

// Elements in the program's clipboard format are added as a single undoable paste and left
// unselected. Otherwise, plain text becomes a new text element. Returns false when the clipboard
// holds neither, or when nothing could be made.
bool CSelection::Paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime)
        return false;
    CElementList& list = TheElementList();
    const QString format = CSignApp::GetClipboardFormat();
    if (mime->hasFormat(format)) {
        // What this canvas copied is copied again; other data is read.
        const QByteArray data = mime->data(format);
        std::vector<CElement*> elements;
        // The kept clones are used only when the clipboard bytes equal those this canvas copied. A
        // failed clone discards the clones made so far and falls back to reading the bytes.
        if (!m_copiedData.isEmpty() && data == m_copiedData) {
            for (const auto& copied : m_copied) {
                CElement* copy = CloneElement(copied.get());
                if (!copy) {
                    for (CElement* made : elements)
                        delete made;
                    elements.clear();
                    break;
                }
                elements.push_back(copy);
            }
        }
        if (elements.empty())
            elements = ReadElements(data);
        if (elements.empty()) {
            // Nothing of damaged data is added, and the selection stays.
            AppMessageBox(QCoreApplication::translate(
                              "CSelection", "The elements on the clipboard cannot be read, so "
                                            "nothing was pasted."),
                          MB_ICONEXCLAMATION);
            return false;
        }
        DeselectAll();
        std::vector<CElement*> added;
        for (CElement* element : elements) {
            // Pasted elements start unselected. Outside tables, a data source above
            // SOURCE_KEYBOARD becomes SOURCE_KEYBOARD.
            element->m_state = 0;
            if (element->GetTypeCode() != TYPE_TABLE && element->m_dataSource > SOURCE_KEYBOARD)
                element->m_dataSource = SOURCE_KEYBOARD;
            // An element the list refuses is deleted here and takes no further part.
            if (list.AddTail(element))
                added.push_back(element);
            else
                delete element;
        }
        // Renamed only after all are in, so that a new name never takes the
        // name of an element pasted after it. A new name is one no element
        // has: the first element of each other name stays the first. One
        // look at the sign's names serves every element pasted, and the
        // cells of the tables among them.
        std::vector<CElement*> named;
        for (CElement* element : added) {
            named.push_back(element);
            if (auto* table = dynamic_cast<CTable*>(element))
                table->CollectCells(named);
        }
        QSet<QString> wanted;
        QStringList kinds;
        for (const CElement* element : named) {
            wanted.insert(element->m_name.toCaseFolded());
            const QString kind = element->GetTypeName();
            if (!kinds.contains(kind))
                kinds << kind;
        }
        QHash<QString, CElement*> first;
        std::map<QString, std::vector<bool>> taken;
        list.LookAtNames(wanted, kinds, size_t(list.GetCount()) + 2, first, taken);
        CDefaultNames names(list, 0);
        names.TakeLookedUp(std::move(taken));
        // An element keeps its name when the lookup found it as the first element of its
        // case-folded name.
        const auto keepsName = [&first](const CElement* element) {
            return first.value(element->m_name.toCaseFolded()) == element;
        };
        // Only where the new elements lie is painted again.
        CRect area;
        for (CElement* element : added) {
            if (!keepsName(element))
                names.Assign(element);
            if (auto* table = dynamic_cast<CTable*>(element))
                table->RenameCopiedCells(keepsName, names);
            element->UpdateRects(m_view);
            // An element with empty bounds is repainted by itself; the rest are gathered into one
            // rectangle.
            if (element->m_bounds.IsEmpty())
                element->Invalidate(m_view, TRUE);
            else
                area = CRect::Union(area, element->m_bounds);
            if (App().dataPaths)
                App().dataPaths->AddElement(element);
        }
        // The paste is one step of the history: Undo takes the copies away
        // again, and nothing else.
        {
            CUndoGroup group(added.size() > 1);
            for (CElement* element : added)
                Record(UNDO_ADDED, element);
        }
        Invalidate(area);
        // The paste ends with nothing selected.
        DeselectAll();
        return !elements.empty();
    }
    // Plain text makes a new text element, started at 0, 0, with the text as its sample data. It
    // is recorded for undo but not selected.
    if (mime->hasText()) {
        const QString text = mime->text();
        CElement* element = list.CreateElement(QStringLiteral("CText"));
        if (!element)
            return false;
        element->BeginCreate(m_view, 0, 0);
        element->SetSampleData(m_view, text);
        element->Invalidate(m_view, TRUE);
        Record(UNDO_ADDED, element);
        return true;
    }
    return false;
}
