// The sign's ordered list of elements. It owns them; list order is paint
// order, head first and tail on top.
#pragma once

#include "Element.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

// Where an element stands in the paint order: over count elements, or,
// counted from the top, under count elements.
struct CPaintPlace
{
    enum Side
    {
        Under,  // count the elements drawn before it
        Over,   // count the elements drawn after it
        Nearer, // from whichever end of the list it lies nearer
    };
    int count = -1; // -1: no place
    bool fromTop = false;

    bool IsValid() const { return count >= 0; }
    bool operator==(const CPaintPlace&) const = default;
};

class CElementList : public CObject
{
    DECLARE_PERSISTENT(CElementList)

public:
    CElementList();
    ~CElementList() override;
    CElementList(const CElementList&) = delete;
    CElementList& operator=(const CElementList&) = delete;

    // The element classes that the factory can make, in the order their
    // names are tried.
    static const std::vector<const char*>& ElementClassNames();

    CElement* CreateElement(const QString& className);
    BOOL AddHead(CElement* element);
    BOOL AddTail(CElement* element);
    BOOL AddTailSafe(CElement* element);
    // The element's place in the paint order, counted from the side asked
    // (or the nearer end of the list): how many elements are drawn under it,
    // or over it. Cells take no place of their own: their table draws them.
    // No place (count -1) when the element is not in the list.
    CPaintPlace PlaceOf(const CElement* element,
                        CPaintPlace::Side side = CPaintPlace::Nearer) const;
    // Puts the element at that place in the paint order: over as many
    // elements as the place counts under it, or under as many as it counts
    // over it; at an end when there are fewer. A table brings its cells.
    BOOL InsertAtPlace(const CPaintPlace& place, CElement* element);
    void SetAt(int position, CElement* element);
    BOOL Remove(CElement* element);
    BOOL RemoveAndDelete(CElement* element);
    CElement* RemoveHead();
    void DeleteAll();

    BOOL Contains(const CElement* element) const;
    int Find(const CElement* element) const; // list position, or -1
    // List positions looked at by Find (and so by Contains and Remove)
    // since the list was made.
    qint64 PositionsLookedAt() const { return m_positionsLookedAt; }
    CElement* FindByName(const QString& name) const;
    // The numbers n for which some element but the one given is named
    // prefix + n (case ignored, n written without leading zeros); index n
    // is true for a number taken. One look at each element's name. The
    // numbers looked at reach past the number of elements, to at least the
    // bound given.
    std::vector<bool> TakenNameNumbers(const QString& prefix, const CElement* except,
                                       size_t atLeast = 0) const;
    // For elements about to be named, in one look at each element's name:
    // the element FindByName gives for each of the names wanted (case
    // folded; a name no element bears is left out), and for each kind the
    // numbers TakenNameNumbers gives (no element excepted), reaching at
    // least to the bound given.
    void LookAtNames(const QSet<QString>& wanted, const QStringList& kinds, size_t atLeast,
                     QHash<QString, CElement*>& first,
                     std::map<QString, std::vector<bool>>& taken) const;
    // Element names looked at by FindByName, TakenNameNumbers and
    // LookAtNames since the list was made.
    qint64 NamesLookedAt() const { return m_namesLookedAt; }
    CElement* HitTest(int x, int y) const;
    CElement* FindSmallest() const;

    // Draws every element but the one given as left out (the element a tool
    // holds until the click that places it).
    void Draw(CDC* dc, const CRect& clip, const CElement* leftOut = nullptr) const;
    // The same elements in the same order, each drawn by draw (a canvas
    // that shows elements from its pictures of them).
    void Draw(CDC* dc, const CRect& clip, const CElement* leftOut,
              const std::function<void(CElement&)>& draw) const;
    // Whether printing the sign draws the element itself: not one set not
    // to print, nor a table's cell (its table draws it).
    static bool IsPrintedAlone(const CElement& element);
    // Whether printing the sign draws the element at all: printed alone, or
    // a cell of a table that is (the table draws every cell it holds).
    static bool IsPrinted(const CElement& element);
    // Elements drawn by Draw since the list was made.
    qint64 ElementsDrawn() const { return m_elementsDrawn; }
    void UpdateAllRects(CView* view);
    BOOL ValidateName(const CElement* element, QString& name) const;

    BOOL HasLinkedElements() const;
    BOOL HasDataEntryElements() const;
    BOOL HasFieldLink(const QString* name) const;
    BOOL HasSourceKind(int kind) const;
    int GetProgressWeight() const;

    void BeginDataEntry();
    void RestoreData();
    void EndDataEntry();
    BOOL ValidateData();
    void OnPrinterChanged(CPrinter* printer);
    void ScaleAllToPaper(CView* view, double factor);
    // Turns every element a quarter turn for a new page orientation and moves
    // it so the layout keeps its place on the turned sign.
    void RotateAllForOrientation(CView* view, bool landscape, int signWidth, int signHeight);

    void BreakDataLinks();
    BOOL CheckDataLinks();
    // Checks the spelling of the fixed texts (texts and arc texts) in list
    // order: scope 0 every element, 1 the selected ones, 2 the others. A
    // corrected text is put back and modified set to TRUE; FALSE when the
    // user cancelled.
    BOOL CheckSpelling(CView* view, int scope, BOOL& modified);
    // The names of the data-linked elements in list order, and the index of
    // the given name among them (else 0; -1 when there are none).
    int FillComboWithLinked(QStringList& items, const QString& name) const;
    int FillListWithLinked(QStringList& items) const;

    void Serialize(CArchive& ar) override;
    void WriteXml(CTextExportFile& file);

    int GetCount() const { return static_cast<int>(m_elements.size()); }
    bool IsEmpty() const { return m_elements.empty(); }
    CElement* GetAt(int position) const { return m_elements[static_cast<std::size_t>(position)]; }
    const std::vector<CElement*>& Elements() const { return m_elements; }
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

    // Tables register their cell elements when they enter the list and
    // unregister them when they leave; the table element sets these.
    static std::function<void(CElement* table, CElementList& list)> s_registerTable;
    static std::function<void(CElement* table, CElementList& list)> s_unregisterTable;

private:
    BOOL Insert(std::size_t position, CElement* element, bool registerTable);
    void Registered(CElement* element);
    void Unregistered(CElement* element);
    void KeepCellsAfter(std::size_t position, std::size_t brought);

    std::vector<CElement*> m_elements;
    // Where Find found an element last: it looks there first next time.
    mutable std::size_t m_lastFound = 0;
    mutable qint64 m_positionsLookedAt = 0;
    mutable qint64 m_namesLookedAt = 0;
    mutable qint64 m_elementsDrawn = 0;
};

// Default names for several new elements in turn (a paste, a duplicate):
// each kind's numbers are looked up in one look at the names, and every
// name given is taken for the next.
class CDefaultNames
{
public:
    // adding: how many elements are still to come into the list (none for
    // elements that are in it already).
    CDefaultNames(const CElementList& list, size_t adding) : m_list(list), m_adding(adding) {}
    // The element is named as CElement::AssignDefaultName names it.
    void Assign(CElement* element);
    // The numbers of each kind taken, as CElementList::LookAtNames gave
    // them for a bound of at least the list's elements and those to come,
    // and two: the kinds given are not looked up again.
    void TakeLookedUp(std::map<QString, std::vector<bool>>&& taken);

private:
    // The numbers of a kind taken, and the lowest that may be free: numbers
    // are only ever taken, so the search goes on from there.
    struct Taken
    {
        std::vector<bool> numbers;
        size_t lowestFree = 1;
    };
    const CElementList& m_list;
    size_t m_adding;
    std::map<QString, Taken> m_taken; // by the kind's name
};

// The sign's element list.
CElementList& TheElementList();
