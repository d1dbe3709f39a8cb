#include "UndoHistory.h"

#include "AppContext.h"
#include "Archive.h"
#include "ElementList.h"
#include "SignData.h"
#include "Table.h"

#include <array>
#include <new>

namespace {

constexpr int kTypeCodes = TYPE_ARC_TEXT + 1;

std::array<ElementCopyFunction, kTypeCodes>& CopyFunctions()
{
    static std::array<ElementCopyFunction, kTypeCodes> functions{};
    return functions;
}

// A snapshot of the element for the history: the same identity.
CElement* Snapshot(const CElement* element)
{
    CElement* copy = CloneElement(element);
    if (copy) {
        copy->m_undoIdentity = element->m_undoIdentity;
        if (const auto* table = dynamic_cast<const CTable*>(element))
            table->LendCellIdentities(*static_cast<CTable*>(copy));
    }
    return copy;
}

void AddToDataPaths(CElement* element)
{
    if (CDataPathSeam* paths = App().dataPaths)
        paths->AddElement(element);
}

void RemoveFromDataPaths(CElement* element)
{
    if (CDataPathSeam* paths = App().dataPaths)
        paths->RemoveElement(element);
}

// What the element would write into a sign: two elements that write the
// same bytes show and print the same. Empty when it cannot be written.
QByteArray Content(const CElement* element)
{
    QByteArray data;
    CAppContext& app = App();
    const int oldVersion = app.fileVersion;
    CProgressSeam* progress = app.progress;
    app.progress = nullptr;
    app.fileVersion = CSignData::kFileVersion;
    try {
        CArchive ar(&data, CArchive::store);
        ar.WriteObList(std::vector<CElement*>{const_cast<CElement*>(element)});
    } catch (...) {
        data.clear();
    }
    app.fileVersion = oldVersion;
    app.progress = progress;
    return data;
}

} // namespace

void RegisterElementCopy(int typeCode, ElementCopyFunction copy)
{
    if (typeCode >= 0 && typeCode < kTypeCodes)
        CopyFunctions()[std::size_t(typeCode)] = copy;
}

CElement* CloneElement(const CElement* element)
{
    if (!element)
        return nullptr;
    const int type = element->GetTypeCode();
    if (type < 0 || type >= kTypeCodes)
        return nullptr;
    const ElementCopyFunction copy = CopyFunctions()[std::size_t(type)];
    if (!copy)
        return nullptr;
    try {
        CElement* clone = copy(*element);
        if (clone)
            clone->m_undoIdentity = 0;
        return clone;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CUndoHistory& TheUndoHistory()
{
    return App().Get<CUndoHistory>();
}

CUndoHistory::CUndoHistory() = default;
CUndoHistory::~CUndoHistory() = default;

void CUndoHistory::Clear()
{
    m_records.clear();
    m_current = -1;
    ++m_mark;
    m_steps = 0;
    m_groupOpen = false;
}

void CUndoHistory::IndexLiveElements(bool on)
{
    m_live.reset();
    m_liveStale = false;
    if (!on)
        return;
    m_live = std::make_unique<std::unordered_map<quint64, CElement*>>();
    for (CElement* element : TheElementList()) {
        ++m_elementsLookedAt;
        if (element->m_undoIdentity != 0)
            m_live->emplace(element->m_undoIdentity, element);
    }
}

// A record replayed: the identity names another element of the list, or
// none. A table brings its cells in or takes them out with it: the index is
// made again before it is next used.
void CUndoHistory::LiveElementChanged(quint64 identity, CElement* element)
{
    if (!m_live)
        return;
    if (element && element->GetTypeCode() == TYPE_TABLE)
        m_liveStale = true;
    if (element)
        (*m_live)[identity] = element;
    else
        m_live->erase(identity);
}

CElement* CUndoHistory::LiveElement(quint64 identity) const
{
    if (identity == 0)
        return nullptr;
    if (m_live) {
        if (m_liveStale)
            const_cast<CUndoHistory*>(this)->IndexLiveElements(true);
        const auto it = m_live->find(identity);
        return it != m_live->end() ? it->second : nullptr;
    }
    for (CElement* element : TheElementList()) {
        ++m_elementsLookedAt;
        if (element->m_undoIdentity == identity)
            return element;
    }
    return nullptr;
}

void CUndoHistory::Record(int kind, CElement* element)
{
    const bool namesElement = kind == UNDO_ADDED || kind == UNDO_DELETED ||
                              kind == UNDO_CHANGED || kind == UNDO_ORDER;
    if (namesElement && !element)
        return;
    if (namesElement && element->m_undoIdentity == 0)
        element->m_undoIdentity = m_nextIdentity++;

    auto record = std::make_unique<CUndoRecord>();
    record->kind = kind;
    record->identity = namesElement ? element->m_undoIdentity : 0;
    if (kind == UNDO_ORDER || kind == UNDO_DELETED) {
        record->place = TheElementList().PlaceOf(
            element, kind == UNDO_ORDER ? CPaintPlace::Under : CPaintPlace::Nearer);
        if (!record->place.IsValid() && kind == UNDO_ORDER)
            return;
    }
    if (kind == UNDO_DELETED || kind == UNDO_CHANGED) {
        record->copy.reset(Snapshot(element));
        if (!record->copy)
            return; // no copy, no step; the change itself goes ahead
        record->copy->ReleaseCachedData();
    }

    // A new step loses the redo branch.
    if (std::size_t(m_current + 1) != m_records.size()) {
        m_records.resize(std::size_t(m_current + 1));
        m_steps = StepCount();
    }
    // A change step that changed nothing once the next comes (a pane opened
    // on an element and left without an edit) is no step of the person's:
    // Max Undo Levels does not count it, as Undo passes over it.
    if (!m_groupOpen && !m_records.empty()) {
        CUndoRecord& last = *m_records.back();
        if (last.kind == UNDO_CHANGED && !last.noStep && IsEmptyStep(last)) {
            last.noStep = true;
            --m_steps;
        }
    }
    try {
        m_records.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (kind == UNDO_GROUP_BEGIN) {
        ++m_steps;
        m_groupOpen = true;
    } else if (kind == UNDO_GROUP_END) {
        m_groupOpen = false;
    } else if (!m_groupOpen) {
        ++m_steps;
    }
    TrimToDepth();
    m_current = GetCount() - 1;
    ++m_mark;
}

// A change step whose element is gone, or holds what the step saved (a
// pane opened and left without an edit), changes nothing when it is
// replayed: Undo and Redo pass over it, so that each press shows a change.
bool CUndoHistory::IsEmptyStep(const CUndoRecord& record) const
{
    if (record.kind == UNDO_ORDER) {
        const CElement* listed = LiveElement(record.identity);
        return !listed || TheElementList().PlaceOf(listed, CPaintPlace::Under) == record.place;
    }
    if (record.kind != UNDO_CHANGED)
        return false;
    const CElement* listed = LiveElement(record.identity);
    if (!listed || !record.copy)
        return true;
    const QByteArray now = Content(listed);
    return !now.isEmpty() && now == Content(record.copy.get());
}

// The number of steps that Undo can take (a group counts as one), counted
// afresh; it also sets whether the last record leaves a group open.
int CUndoHistory::StepCount()
{
    int steps = 0;
    bool inGroup = false;
    for (const auto& record : m_records) {
        if (record->kind == UNDO_GROUP_BEGIN) {
            inGroup = true;
            ++steps;
        } else if (record->kind == UNDO_GROUP_END) {
            inGroup = false;
        } else if (!inGroup && !record->noStep) {
            ++steps;
        }
    }
    m_groupOpen = inGroup;
    return steps;
}

// Drops the oldest steps beyond the configured depth. A group goes whole, so
// that no group ever loses its beginning.
void CUndoHistory::TrimToDepth()
{
    const int depth = std::max(1, App().general.undoLevels);
    if (m_steps <= depth || m_records.empty())
        return;
    std::size_t drop = 0;
    int dropped = 0;
    while (m_steps - dropped > depth && drop < m_records.size()) {
        const int kind = m_records[drop]->kind;
        const bool noStep = m_records[drop]->noStep;
        ++drop;
        if (kind == UNDO_GROUP_BEGIN) {
            while (drop < m_records.size() && m_records[drop - 1]->kind != UNDO_GROUP_END)
                ++drop;
        }
        // A group end without its beginning is no step.
        if (kind != UNDO_GROUP_END && !noStep)
            ++dropped;
    }
    m_records.erase(m_records.begin(), m_records.begin() + std::ptrdiff_t(drop));
    m_steps = StepCount();
}

// The snapshot and the listed element change places.
void CUndoHistory::Exchange(CUndoRecord& record, CView* view)
{
    CElement* listed = LiveElement(record.identity);
    if (!listed || !record.copy)
        return;
    CElementList& list = TheElementList();
    CElement* restored = record.copy.release();
    // A cell's earlier state takes its place in its table as well.
    if (listed->m_ownedByTable) {
        if (auto* owner = dynamic_cast<CTable*>(listed->m_ownerTable))
            owner->ReplaceCellElement(listed, restored);
    }
    list.SetAt(list.Find(listed), restored);
    LiveElementChanged(record.identity, restored);
    restored->ResetState(view);
    if (CDataPathSeam* paths = App().dataPaths)
        paths->ReplaceElement(listed, restored);
    record.copy.reset(listed);
    listed->ReleaseCachedData();
}

// The listed element leaves the list; the record keeps it, and where it
// stood.
void CUndoHistory::TakeOut(CUndoRecord& record)
{
    if (CElement* element = LiveElement(record.identity)) {
        CElementList& list = TheElementList();
        record.place = list.PlaceOf(element);
        list.Remove(element);
        LiveElementChanged(record.identity, nullptr);
        if (element->GetTypeCode() == TYPE_TABLE)
            m_liveStale = true;
        RemoveFromDataPaths(element);
        record.copy.reset(element);
        element->ReleaseCachedData();
    }
}

// The record's element comes back where it stood in the paint order (on
// top when that is not known); nothing happens when it never left.
void CUndoHistory::PutBack(CUndoRecord& record, CView* view)
{
    if (!record.copy || LiveElement(record.identity))
        return;
    CElement* restored = record.copy.release();
    CElementList& list = TheElementList();
    if (!(record.place.IsValid() ? list.InsertAtPlace(record.place, restored)
                                 : list.AddTail(restored))) {
        record.copy.reset(restored);
        return;
    }
    LiveElementChanged(record.identity, restored);
    restored->ResetState(view);
    AddToDataPaths(restored);
}

// The element and the place the record keeps change places: it goes back
// to where it stood among the others, and the record keeps where it was.
void CUndoHistory::Reorder(CUndoRecord& record)
{
    CElement* element = LiveElement(record.identity);
    CElementList& list = TheElementList();
    const CPaintPlace place =
        element ? list.PlaceOf(element, CPaintPlace::Under) : CPaintPlace();
    if (!place.IsValid() || place == record.place)
        return;
    list.Remove(element);
    if (!list.InsertAtPlace(record.place, element)) {
        // Where it cannot go back, it stays on top rather than leave the sign.
        if (!list.AddTail(element))
            return;
    }
    if (element->GetTypeCode() == TYPE_TABLE)
        m_liveStale = true;
    record.place = place;
}

void CUndoHistory::UndoRecord(CUndoRecord& record, CView* view)
{
    switch (record.kind) {
    case UNDO_ADDED:
        TakeOut(record);
        break;
    case UNDO_DELETED:
        PutBack(record, view);
        break;
    case UNDO_CHANGED:
        Exchange(record, view);
        break;
    case UNDO_ORDER:
        Reorder(record);
        break;
    default:
        break;
    }
}

void CUndoHistory::RedoRecord(CUndoRecord& record, CView* view)
{
    switch (record.kind) {
    case UNDO_ADDED:
        PutBack(record, view);
        break;
    case UNDO_DELETED:
        TakeOut(record);
        break;
    case UNDO_CHANGED:
        Exchange(record, view);
        break;
    case UNDO_ORDER:
        Reorder(record);
        break;
    default:
        break;
    }
}

bool CUndoHistory::IsStepOfGoneElement(const CUndoRecord& record) const
{
    return (record.kind == UNDO_CHANGED || record.kind == UNDO_ORDER) &&
           !LiveElement(record.identity);
}

BOOL CUndoHistory::CanUndo() const
{
    int index = m_current;
    while (HasStep(index) && IsStepOfGoneElement(*m_records[std::size_t(index)]))
        --index;
    return HasStep(index);
}

BOOL CUndoHistory::CanRedo() const
{
    int index = m_current + 1;
    while (HasStep(index) && IsStepOfGoneElement(*m_records[std::size_t(index)]))
        ++index;
    return HasStep(index);
}

BOOL CUndoHistory::Undo(CView* view)
{
    ++m_mark;
    while (HasStep(m_current) && IsEmptyStep(*m_records[std::size_t(m_current)]))
        --m_current;
    if (!HasStep(m_current))
        return FALSE;
    if (m_records[std::size_t(m_current)]->kind == UNDO_GROUP_END) {
        --m_current;
        IndexLiveElements(true);
        while (m_current >= 0) {
            CUndoRecord& record = *m_records[std::size_t(m_current)];
            if (record.kind == UNDO_GROUP_BEGIN)
                break;
            UndoRecord(record, view);
            --m_current;
        }
        IndexLiveElements(false);
        if (m_current >= 0)
            --m_current; // past the group begin
    } else {
        UndoRecord(*m_records[std::size_t(m_current)], view);
        --m_current;
    }
    return TRUE;
}

BOOL CUndoHistory::Redo(CView* view)
{
    ++m_mark;
    while (HasStep(m_current + 1) && IsEmptyStep(*m_records[std::size_t(m_current + 1)]))
        ++m_current;
    if (!HasStep(m_current + 1))
        return FALSE;
    ++m_current;
    if (m_records[std::size_t(m_current)]->kind == UNDO_GROUP_BEGIN) {
        IndexLiveElements(true);
        while (m_current + 1 < GetCount()) {
            ++m_current;
            CUndoRecord& record = *m_records[std::size_t(m_current)];
            if (record.kind == UNDO_GROUP_END)
                break;
            RedoRecord(record, view);
        }
        IndexLiveElements(false);
    } else {
        RedoRecord(*m_records[std::size_t(m_current)], view);
    }
    return TRUE;
}

void CUndoHistory::ReplaceElement(CElement* oldElement, CElement* newElement)
{
    if (!oldElement || !newElement)
        return;
    if (oldElement->m_undoIdentity == 0)
        oldElement->m_undoIdentity = m_nextIdentity++;
    newElement->m_undoIdentity = oldElement->m_undoIdentity;
    oldElement->m_undoIdentity = 0;
}
