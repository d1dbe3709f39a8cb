#include "ElementList.h"

#include "AppContext.h"
#include "Codec1252.h"
#include "DC.h"
#include "Messages.h"
#include "OleObject.h"
#include "SpellOCX.h"
#include "TextExport.h"
#include "UndoHistory.h"
#include "WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

IMPLEMENT_PERSISTENT(CElementList, CObject, 1)

namespace {

const char* const kOleObjectLeftOut =
    "This sign holds an OLE object (an object of another Windows program). OLE objects "
    "cannot be shown or kept on this system, so it was left out. Everything else in the sign "
    "has been read.";
const char* const kOleObjectsLeftOut =
    "This sign holds %1 OLE objects (objects of other Windows programs). OLE objects "
    "cannot be shown or kept on this system, so they were left out. Everything else in the "
    "sign has been read.";

} // namespace

std::function<void(CElement*, CElementList&)> CElementList::s_registerTable;
std::function<void(CElement*, CElementList&)> CElementList::s_unregisterTable;

CElementList& TheElementList()
{
    return App().Get<CElementList>();
}

CElementList::CElementList() = default;

CElementList::~CElementList()
{
    DeleteAll();
}

const std::vector<const char*>& CElementList::ElementClassNames()
{
    static const std::vector<const char*> names = {
        "CLine",
        "CBox",
        "CEllipse",
        "CText",
        "CPriceField",
        "CImage",
        "CCode39",
        "CCode93",
        "CInterleaved2of5",
        "CEan13",
        "CEan8",
        "CUpcA",
        "CUpcE",
        "CCode128A",
        "CCode128B",
        "CCode128C",
        "CCode128Auto",
        "CCodabar",
        "CEan128",
        "CEan128A",
        "CEan128B",
        "CEan128C",
        "CPlessey",
        "CMsi",
        "CTelepen",
        "CTelepenNumeric",
        "CRoyalMail",
        "CPostnet",
        "CPDF417",
        "CMS7",
        "CUpcESys1",
        "CDataMatrix",
        "CUccEan128",
        "CITF14",
        "CGS1DMatrix",
        "CQRCode",
        "CGS1DataBar",
        "COleObject",
        "CSymbol",
        "CTable",
        "CArcText",
    };
    return names;
}

CElement* CElementList::CreateElement(const QString& className)
{
    CWaitCursor wait;
    const QByteArray name = className.toLatin1();
    for (const char* candidate : ElementClassNames()) {
        if (name != candidate)
            continue;
        const CRuntimeClass* cls = CRuntimeClass::FromName(candidate);
        if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CElement)))
            return nullptr; // a class this build does not have
        CElement* element = nullptr;
        try {
            element = static_cast<CElement*>(cls->CreateObject());
        } catch (const std::bad_alloc&) {
            AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
            return nullptr;
        }
        if (!element)
            return nullptr;
        if (!AddTail(element)) {
            delete element;
            return nullptr;
        }
        element->AssignDefaultName();
        return element;
    }
    return nullptr;
}

void CElementList::Registered(CElement* element)
{
    if (element->GetTypeCode() == TYPE_TABLE && s_registerTable)
        s_registerTable(element, *this);
}

void CElementList::Unregistered(CElement* element)
{
    if (element->GetTypeCode() == TYPE_TABLE && s_unregisterTable)
        s_unregisterTable(element, *this);
}

BOOL CElementList::Insert(std::size_t position, CElement* element, bool registerTable)
{
    try {
        m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(position), element);
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
        return FALSE;
    }
    if (registerTable) {
        const std::size_t listed = m_elements.size();
        Registered(element);
        KeepCellsAfter(position, listed);
    }
    return TRUE;
}

// The cells a table brought in (appended from index brought on) stand right
// after the table at position, as a read of the sign puts them.
void CElementList::KeepCellsAfter(std::size_t position, std::size_t brought)
{
    if (position + 1 < brought && brought < m_elements.size()) {
        const auto first = m_elements.begin();
        std::rotate(first + std::ptrdiff_t(position + 1), first + std::ptrdiff_t(brought),
                    m_elements.end());
    }
}

BOOL CElementList::AddHead(CElement* element)
{
    return Insert(0, element, true);
}

BOOL CElementList::AddTail(CElement* element)
{
    return Insert(m_elements.size(), element, true);
}

BOOL CElementList::AddTailSafe(CElement* element)
{
    return Insert(m_elements.size(), element, false);
}

CPaintPlace CElementList::PlaceOf(const CElement* element, CPaintPlace::Side side) const
{
    CPaintPlace place;
    const int position = Find(element);
    if (position < 0)
        return place;
    const std::size_t at = std::size_t(position);
    if (side == CPaintPlace::Nearer)
        side = at < m_elements.size() - at ? CPaintPlace::Under : CPaintPlace::Over;
    place.fromTop = side == CPaintPlace::Over;
    const auto counted = [](const CElement* e) { return !e->m_ownedByTable; };
    const auto first = m_elements.begin() + std::ptrdiff_t(at);
    place.count = place.fromTop ? int(std::count_if(first + 1, m_elements.end(), counted))
                                : int(std::count_if(m_elements.begin(), first, counted));
    return place;
}

BOOL CElementList::InsertAtPlace(const CPaintPlace& place, CElement* element)
{
    std::size_t at = m_elements.size();
    if (place.IsValid()) {
        // Counted from the bottom: before the first element beyond the
        // count (so after the cells of a table under it). From the top:
        // before the last element counted (and so under its cells).
        int seen = 0;
        if (place.fromTop) {
            for (std::size_t i = m_elements.size(); i-- > 0;) {
                if (m_elements[i]->m_ownedByTable)
                    continue;
                if (seen == place.count)
                    break;
                ++seen;
                at = i;
            }
            if (seen < place.count)
                at = 0;
        } else {
            for (std::size_t i = 0; i < m_elements.size(); ++i) {
                if (m_elements[i]->m_ownedByTable)
                    continue;
                if (seen++ == place.count) {
                    at = i;
                    break;
                }
            }
        }
    }
    return Insert(at, element, true);
}

void CElementList::SetAt(int position, CElement* element)
{
    if (position < 0 || position >= GetCount())
        return;
    // The element that held the place leaves the list: a table takes its
    // cells with it.
    CElement* replaced = m_elements[static_cast<std::size_t>(position)];
    m_elements[static_cast<std::size_t>(position)] = element;
    if (replaced && replaced != element)
        Unregistered(replaced);
    const std::size_t listed = m_elements.size();
    Registered(element);
    if (m_elements.size() > listed) {
        if (const int at = Find(element); at >= 0)
            KeepCellsAfter(std::size_t(at), listed);
    }
}

int CElementList::Find(const CElement* element) const
{
    // The elements looked for most lie at the tail (the one just added) or
    // next to the one found last (the next of a sign being deleted in
    // order, the steps of an undo replayed one after another, the checks a
    // step makes of the element it has just put in place): the tail first,
    // then outward from there, both ways at once.
    const std::size_t count = m_elements.size();
    if (count == 0)
        return -1;
    const auto found = [this](std::size_t at) {
        m_lastFound = at;
        return static_cast<int>(at);
    };
    ++m_positionsLookedAt;
    if (m_elements[count - 1] == element)
        return found(count - 1);
    const std::size_t from = std::min(m_lastFound, count - 1);
    for (std::size_t step = 0; step <= from || from + step < count; ++step) {
        if (from + step < count) {
            ++m_positionsLookedAt;
            if (m_elements[from + step] == element)
                return found(from + step);
        }
        if (step < from) {
            ++m_positionsLookedAt;
            if (m_elements[from - step - 1] == element)
                return found(from - step - 1);
        }
    }
    return -1;
}

BOOL CElementList::Contains(const CElement* element) const
{
    return Find(element) >= 0;
}

BOOL CElementList::Remove(CElement* element)
{
    const int position = Find(element);
    if (position < 0)
        return FALSE;
    m_elements.erase(m_elements.begin() + position);
    Unregistered(element);
    return TRUE;
}

BOOL CElementList::RemoveAndDelete(CElement* element)
{
    if (!Remove(element))
        return FALSE;
    if (!element->m_ownedByTable)
        delete element;
    return TRUE;
}

CElement* CElementList::RemoveHead()
{
    if (m_elements.empty())
        return nullptr;
    CElement* element = m_elements.front();
    m_elements.erase(m_elements.begin());
    Unregistered(element);
    return element;
}

void CElementList::DeleteAll()
{
    // Cells belong to their tables: collect the free elements first, so that
    // a table deleting its cells never leaves a dangling pointer behind here.
    std::vector<CElement*> owned;
    owned.reserve(m_elements.size());
    for (CElement* element : m_elements) {
        if (!element->m_ownedByTable)
            owned.push_back(element);
    }
    m_elements.clear();
    for (CElement* element : owned)
        delete element;
}

CElement* CElementList::FindByName(const QString& name) const
{
    for (CElement* element : m_elements) {
        ++m_namesLookedAt;
        if (element->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return element;
    }
    return nullptr;
}

// The number n when the name is prefix + n (case ignored, n written
// without leading zeros, at most nine digits), else 0.
static qlonglong NumberAfter(const QString& name, const QString& prefix)
{
    if (name.size() <= prefix.size() || !name.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    const QStringView digits = QStringView(name).mid(prefix.size());
    if (digits.front() == u'0' ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }) ||
        digits.size() > 9)
        return 0;
    return digits.toLongLong();
}

std::vector<bool> CElementList::TakenNameNumbers(const QString& prefix, const CElement* except,
                                                 size_t atLeast) const
{
    // No more numbers can be taken than there are elements.
    std::vector<bool> taken(std::max(m_elements.size() + 2, atLeast), false);
    for (const CElement* element : m_elements) {
        ++m_namesLookedAt;
        if (element == except)
            continue;
        const qlonglong n = NumberAfter(element->m_name, prefix);
        if (n >= 1 && n < qlonglong(taken.size()))
            taken[size_t(n)] = true;
    }
    return taken;
}

// The name case folded into key, as QString::toCaseFolded folds it, when it
// is all ASCII; false (key left as it was) when it is not.
static bool FoldAscii(const QString& name, QString& key)
{
    const qsizetype size = name.size();
    const QChar* from = name.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (from[i].unicode() >= 0x80)
            return false;
    }
    key.resize(size);
    QChar* to = key.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = from[i].unicode();
        to[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return true;
}

void CElementList::LookAtNames(const QSet<QString>& wanted, const QStringList& kinds,
                               size_t atLeast, QHash<QString, CElement*>& first,
                               std::map<QString, std::vector<bool>>& taken) const
{
    const size_t size = std::max(m_elements.size() + 2, atLeast);
    std::vector<std::vector<bool>*> numbers;
    for (const QString& kind : kinds) {
        auto& kindTaken = taken[kind];
        kindTaken.assign(size, false);
        numbers.push_back(&kindTaken);
    }
    // A name of plain ASCII letters is folded into one buffer, made once.
    QString key;
    for (CElement* element : m_elements) {
        ++m_namesLookedAt;
        const QString& name = element->m_name;
        if (!wanted.isEmpty()) {
            if (!FoldAscii(name, key))
                key = name.toCaseFolded();
            if (wanted.contains(key) && !first.contains(key))
                first.insert(key, element);
        }
        for (qsizetype k = 0; k < kinds.size(); ++k) {
            const qlonglong n = NumberAfter(name, kinds[k]);
            if (n >= 1 && n < qlonglong(size))
                (*numbers[size_t(k)])[size_t(n)] = true;
        }
    }
}

void CDefaultNames::TakeLookedUp(std::map<QString, std::vector<bool>>&& taken)
{
    for (auto& [type, numbers] : taken)
        m_taken.insert_or_assign(type, Taken{std::move(numbers), 1});
}

void CDefaultNames::Assign(CElement* element)
{
    const QString type = element->GetTypeName();
    // Every element there will be, and one more, bound the lowest number
    // free.
    const size_t bound = size_t(m_list.GetCount()) + m_adding + 2;
    auto it = m_taken.find(type);
    if (it == m_taken.end())
        it = m_taken.emplace(type, Taken{m_list.TakenNameNumbers(type, element, bound), 1}).first;
    Taken& taken = it->second;
    size_t n = taken.lowestFree;
    while (n < taken.numbers.size() && taken.numbers[n])
        ++n;
    if (n >= taken.numbers.size()) {
        // More elements came than were announced: the names are looked at
        // again, those given so far among them.
        taken.numbers = m_list.TakenNameNumbers(type, element, 2 * bound);
        n = 1;
        while (n < taken.numbers.size() && taken.numbers[n])
            ++n;
        if (n >= taken.numbers.size())
            taken.numbers.resize(n + 1, false);
    }
    taken.numbers[n] = true;
    taken.lowestFree = n + 1;
    const QString name = type + QString::number(n);
    element->m_name = name;
    element->m_prompt = name;
}

static qint64 Area(const CRect& r)
{
    return qint64(r.Width()) * qint64(r.Height());
}

CElement* CElementList::HitTest(int x, int y) const
{
    CElement* best = nullptr;
    qint64 bestArea = 0;
    for (CElement* element : m_elements) {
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

CElement* CElementList::FindSmallest() const
{
    CElement* best = nullptr;
    qint64 bestArea = 0;
    for (CElement* element : m_elements) {
        const qint64 area = Area(element->m_bounds);
        if (!best || area < bestArea) {
            best = element;
            bestArea = area;
        }
    }
    return best;
}

bool CElementList::IsPrintedAlone(const CElement& element)
{
    return !element.m_ownedByTable && !element.m_notPrinted;
}

bool CElementList::IsPrinted(const CElement& element)
{
    // Tables nest only a few deep; a longer chain is no table a sign holds.
    constexpr int kDeepest = 64;
    const CElement* drawn = &element;
    for (int depth = 0; drawn->m_ownedByTable && drawn->m_ownerTable && depth < kDeepest; ++depth)
        drawn = drawn->m_ownerTable;
    return IsPrintedAlone(*drawn);
}

void CElementList::Draw(CDC* dc, const CRect& clip, const CElement* leftOut) const
{
    Draw(dc, clip, leftOut, [dc, &clip](CElement& element) { element.Draw(dc, clip); });
}

void CElementList::Draw(CDC* dc, const CRect& clip, const CElement* leftOut,
                        const std::function<void(CElement&)>& draw) const
{
    const bool printing = dc->IsPrinting();
    for (CElement* element : m_elements) {
        if (element == leftOut || element->m_ownedByTable ||
            (printing && !IsPrintedAlone(*element)))
            continue;
        // On the screen only what meets the clip is drawn.
        if (!printing && !clip.Intersects(element->m_bounds))
            continue;
        ++m_elementsDrawn;
        draw(*element);
    }
}

void CElementList::UpdateAllRects(CView* view)
{
    for (CElement* element : m_elements)
        element->UpdateRects(view);
}

// A name also heads its field in files of single bytes (the print queue's
// job files): a letter Windows-1252 lacks would come back from them as
// '?', so only letters it holds count.
static bool IsStorable(QChar c)
{
    return ToWindows1252Char(c) != '?';
}

static bool IsNameStart(QChar c)
{
    return c.isLetter() && IsStorable(c);
}

static bool IsNameChar(QChar c)
{
    return (c.isLetterOrNumber() && IsStorable(c)) || c == u'_';
}

BOOL CElementList::ValidateName(const CElement* element, QString& name) const
{
    name = name.trimmed();
    bool valid = !name.isEmpty() && IsNameStart(name[0]);
    for (qsizetype i = 1; valid && i < name.size(); ++i)
        valid = IsNameChar(name[i]);
    if (valid && !(element && element->m_name.compare(name, Qt::CaseInsensitive) == 0)) {
        const CElement* other = FindByName(name);
        valid = other == nullptr || other == element;
    }
    if (!valid) {
        AppMessageBoxId(IDS_INVALID_ELEMENT_NAME);
        return FALSE;
    }
    return TRUE;
}

BOOL CElementList::HasLinkedElements() const
{
    for (const CElement* element : m_elements) {
        if (element->m_dataSource != SOURCE_FIXED)
            return TRUE;
    }
    return FALSE;
}

BOOL CElementList::HasDataEntryElements() const
{
    return HasSourceKind(SOURCE_KEYBOARD);
}

BOOL CElementList::HasFieldLink(const QString* name) const
{
    for (const CElement* element : m_elements) {
        if (element->m_dataSource != SOURCE_DATABASE)
            continue;
        if (!name || element->m_sourceName.compare(*name, Qt::CaseInsensitive) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CElementList::HasSourceKind(int kind) const
{
    for (const CElement* element : m_elements) {
        if (element->m_dataSource == kind)
            return TRUE;
    }
    return FALSE;
}

int CElementList::GetProgressWeight() const
{
    int weight = 0;
    for (const CElement* element : m_elements)
        weight += element->GetProgressWeight();
    return weight;
}

void CElementList::BeginDataEntry()
{
    for (CElement* element : m_elements)
        element->BeginDataEntry();
}

void CElementList::RestoreData()
{
    for (CElement* element : m_elements)
        element->RestoreData();
}

void CElementList::EndDataEntry()
{
    for (CElement* element : m_elements)
        element->EndDataEntry();
}

BOOL CElementList::ValidateData()
{
    for (CElement* element : m_elements) {
        if (!element->ValidateData())
            return FALSE;
    }
    return TRUE;
}

void CElementList::OnPrinterChanged(CPrinter* printer)
{
    for (CElement* element : m_elements)
        element->OnPrinterChanged(printer);
}

void CElementList::ScaleAllToPaper(CView* view, double factor)
{
    // An element in a table cell follows its cell when the table scales;
    // scaling it again on its own would shrink it twice and out of the cell.
    for (CElement* element : m_elements) {
        if (!element->m_ownedByTable)
            element->ScaleToPaper(view, factor);
    }
}

// The element's own rectangle, without the handles and outlines that its
// bounds take on while it is selected: the offsets below must not depend on
// the size of the decorations.
static CRect Geometry(CElement* element, CView* view)
{
    element->RecalcPosition(view);
    const CRect geometry = element->m_bounds;
    element->UpdateRects(view);
    return geometry;
}

void CElementList::RotateAllForOrientation(CView* view, bool landscape, int signWidth,
                                           int signHeight)
{
    if (m_elements.empty())
        return;
    CGeneralPreferences& prefs = App().general;
    const double savedAngle = prefs.rotationAngle;
    prefs.rotationAngle = landscape ? 3 * M_PI / 2 : M_PI / 2;

    // One undo step for the whole turn; each element is recorded before it
    // changes, so that the step has something to undo.
    CUndoHistory& history = TheUndoHistory();
    history.Record(UNDO_GROUP_BEGIN, nullptr);
    // A copy: rotating must not be disturbed by a change of the list.
    const std::vector<CElement*> elements = m_elements;
    for (CElement* element : elements) {
        if (element->m_ownedByTable)
            continue;
        history.Record(UNDO_CHANGED, element);
        element->Select(view, 2);
        const CRect old = Geometry(element, view);
        element->Rotate(view);
        if (landscape && element->GetTypeCode() == TYPE_BARCODE) {
            element->Rotate(view);
            element->Rotate(view);
        }
        const CRect now = Geometry(element, view);
        int dx, dy;
        if (landscape) {
            dx = old.top - now.left;
            dy = signHeight - now.bottom - old.left;
        } else {
            dx = signWidth - old.bottom - now.left;
            dy = old.left - now.top;
        }
        element->BeginMove(view);
        element->TrackMove(view, dx, dy);
        element->EndMove(view);
        element->Select(view, 0);
    }
    history.Record(UNDO_GROUP_END, nullptr);
    prefs.rotationAngle = savedAngle;
}

void CElementList::BreakDataLinks()
{
    for (CElement* element : m_elements) {
        if (element->m_dataSource == SOURCE_DATABASE)
            element->BreakDataLink();
    }
}

BOOL CElementList::CheckDataLinks()
{
    CDataLinkSeam* link = App().dataLink;
    BOOL allKept = TRUE;
    for (CElement* element : m_elements) {
        if (element->m_dataSource != SOURCE_DATABASE)
            continue;
        if (!link || !link->TableHasColumn(element->m_sourceName)) {
            element->BreakDataLink();
            allKept = FALSE;
        }
    }
    return allKept;
}

int CElementList::FillComboWithLinked(QStringList& items, const QString& name) const
{
    FillListWithLinked(items);
    if (items.isEmpty())
        return -1;
    const qsizetype index = items.indexOf(name);
    return index >= 0 ? static_cast<int>(index) : 0;
}

int CElementList::FillListWithLinked(QStringList& items) const
{
    items.clear();
    for (const CElement* element : m_elements) {
        if (element->m_dataSource != SOURCE_FIXED)
            items.append(element->m_name);
    }
    return static_cast<int>(items.size());
}

void CElementList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD count = 0;
        for (const CElement* element : m_elements) {
            if (!element->m_ownedByTable)
                ++count;
        }
        ar.WriteCount(count);
        for (const CElement* element : m_elements) {
            if (!element->m_ownedByTable)
                ar.WriteObject(element);
        }
        return;
    }
    // A damaged file may list one element twice; the elements listed so far
    // are kept in a hashed set so that the check stays linear in the file.
    std::unordered_set<const CElement*> listed(m_elements.begin(), m_elements.end());
    const DWORD count = ar.ReadCount(2);
    int leftOut = 0;
    for (DWORD i = 0; i < count; ++i) {
        COleObject::ElementsFollowing() = int(std::min<DWORD>(count - i - 1, 0x7FFFFFFF));
        CElement* element = ar.ReadObjectOf<CElement>();
        if (!element)
            continue;
        // An OLE object's own data cannot be read here: the object is left
        // out and the rest of the sign read as usual. The archive forgets it
        // too, so that a later reference to it reads as damage.
        if (const auto* object = dynamic_cast<const COleObject*>(element);
            object && object->WasLeftOut()) {
            ar.DiscardObject(element);
            ++leftOut;
            continue;
        }
        if (listed.contains(element))
            throw CArchiveException(CArchiveException::badIndex, "archive: element listed twice");
        const std::size_t before = m_elements.size();
        if (!AddTail(element)) {
            ar.DiscardObject(element);
            throw CArchiveException(CArchiveException::generic, "archive: out of memory");
        }
        // a table lists its cells as it is added
        for (std::size_t j = before; j < m_elements.size(); ++j)
            listed.insert(m_elements[j]);
    }
    if (leftOut > 0) {
        AppMessageBox(leftOut == 1 ? QString::fromLatin1(kOleObjectLeftOut)
                                   : QString::fromLatin1(kOleObjectsLeftOut).arg(leftOut),
                      MB_ICONINFORMATION);
        if (App().loadOutcome == 0)
            App().loadOutcome = 3;
    }
}

void CElementList::WriteXml(CTextExportFile& file)
{
    file.WriteString(QStringLiteral("<elements>\n\n"));
    const QString subject = file.GetTextSubject();
    for (CElement* element : m_elements) {
        file.SetTextSubject(element->m_name);
        element->WriteXml(file);
    }
    file.SetTextSubject(subject);
    file.WriteString(QStringLiteral("</elements>\n\n"));
}

BOOL CElementList::CheckSpelling(CView* view, int scope, BOOL& modified)
{
    CSpellOCX& speller = CSpellOCX::Current();
    // The list as it stands: a corrected text never adds or removes elements.
    const std::vector<CElement*> elements = m_elements;
    for (CElement* element : elements) {
        const int type = element->GetTypeCode();
        if ((type != TYPE_TEXT && type != TYPE_ARC_TEXT) || element->m_dataSource != SOURCE_FIXED)
            continue;
        if ((scope == 1 && !element->IsSelected()) || (scope == 2 && element->IsSelected()))
            continue;
        QString corrected;
        switch (speller.CheckText(element->GetSampleData(), corrected)) {
        case 1:
            element->SetSampleData(view, corrected);
            modified = TRUE;
            break;
        case 2:
            return FALSE;
        default:
            break;
        }
    }
    return TRUE;
}
