// The undo history of element changes, and the element copy that its
// snapshots (and the Duplicate command) are made with.
#pragma once

#include "Element.h"
#include "ElementList.h"

#include <memory>
#include <unordered_map>
#include <vector>

enum UndoKind : int
{
    UNDO_ADDED = 0,
    UNDO_DELETED = 1,
    UNDO_CHANGED = 2,
    UNDO_GROUP_BEGIN = 3,
    UNDO_GROUP_END = 4,
    // An element moved in the paint order (Bring to Front, Send to Back).
    UNDO_ORDER = 5,
};

// A new element of the same class with the same content, or null when the
// class has no copy (or memory runs out). The copy is a new element: it has
// no identity in the undo history.
CElement* CloneElement(const CElement* element);

// Element classes register how they are copied, by type code; barcodes
// choose their class by symbology inside their copy function.
using ElementCopyFunction = CElement* (*)(const CElement& element);
void RegisterElementCopy(int typeCode, ElementCopyFunction copy);

struct CUndoRecord
{
    int kind = UNDO_ADDED;
    // The element the step concerns, by its identity in the history (0 for
    // group markers): the object in the list changes as steps are replayed.
    quint64 identity = 0;
    std::unique_ptr<CElement> copy; // the saved snapshot, if any
    // Where the element stood in the paint order when it left the list (a
    // step that removed it, or one undone that had added it), or where it
    // goes back to from another place (an order step).
    CPaintPlace place;
    // A change step found to change nothing once the next step came (a
    // pane opened and left without an edit): no step of the depth.
    bool noStep = false;
};

class CUndoHistory
{
public:
    CUndoHistory();
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Records a step: kind 0 after adding an element to the list, 1 before
    // removing one, 2 before changing one, 5 before moving one in the paint
    // order, 3 and 4 (with no element) around an operation on several
    // elements.
    void Record(int kind, CElement* element);
    BOOL Undo(CView* view);
    BOOL Redo(CView* view);
    void Clear();
    // Records that name the old element now name the new one.
    void ReplaceElement(CElement* oldElement, CElement* newElement);

    // Whether Undo or Redo has a step to replay; steps that plainly change
    // nothing (their element has left the sign) do not count.
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    // Listed elements looked at to find the elements of the steps replayed,
    // since the history was made.
    qint64 ElementsLookedAt() const { return m_elementsLookedAt; }
    // A number that changes whenever a step is recorded, undone or redone,
    // or the history is cleared: whoever made the last step can tell that
    // none was made since.
    quint64 Mark() const { return m_mark; }
    int GetCount() const { return static_cast<int>(m_records.size()); }
    int GetCurrent() const { return m_current; }
    const CUndoRecord& GetRecord(int index) const { return *m_records[std::size_t(index)]; }

private:
    CElement* LiveElement(quint64 identity) const;
    bool IsEmptyStep(const CUndoRecord& record) const;
    bool IsStepOfGoneElement(const CUndoRecord& record) const;
    bool HasStep(int index) const { return index >= 0 && index < GetCount(); }
    void UndoRecord(CUndoRecord& record, CView* view);
    void RedoRecord(CUndoRecord& record, CView* view);
    void Exchange(CUndoRecord& record, CView* view);
    void TakeOut(CUndoRecord& record);
    void PutBack(CUndoRecord& record, CView* view);
    void Reorder(CUndoRecord& record);
    void TrimToDepth();
    int StepCount();
    // The listed elements by identity while a step of many records is
    // replayed, so that each record finds its element without a look
    // through the whole list; null otherwise.
    void IndexLiveElements(bool on);
    void LiveElementChanged(quint64 identity, CElement* element);

    std::vector<std::unique_ptr<CUndoRecord>> m_records;
    int m_current = -1;
    quint64 m_mark = 0;
    quint64 m_nextIdentity = 1;
    // The steps the records hold (a group counts as one), and whether the
    // last record leaves a group open.
    int m_steps = 0;
    bool m_groupOpen = false;
    std::unique_ptr<std::unordered_map<quint64, CElement*>> m_live;
    bool m_liveStale = false;
    mutable qint64 m_elementsLookedAt = 0;
};

// The sign's undo history.
CUndoHistory& TheUndoHistory();
