/*
 * Owns the sign's variables as raw pointers and deletes each one it removes, creating new ones
 * through a table of creators that the kinds register by type code. Searches match a type code and
 * a name with only ASCII letters folded. The print-run calls pass to every variable in list order.
 * Clean-up uses the data-path map to drop variables that nothing depends on. Serialize writes the
 * list as an object list and, when loading, appends to it and refuses a variable read twice.
 */
#include "VariableList.h"

#include "AppContext.h"
#include "Messages.h"
#include "TextExport.h"

#include <array>
#include <new>
#include <unordered_set>

IMPLEMENT_PERSISTENT(CVariableList, CObject, 1)

std::function<void(CVariable&)> CVariableList::s_removeGeneratedScript;

CVariableList& TheVariableList()
{
    return App().Get<CVariableList>();
}

namespace {

// One slot per type code 11 to 17, seven in all; the slot is the code minus 11, so the macro type
// 15 uses slot 4. As a function-local static it exists before its first use, whenever a
// registration runs.
std::array<CVariableList::Creator, kLastVariableType - kFirstVariableType + 1>& Creators()
{
    static std::array<CVariableList::Creator, kLastVariableType - kFirstVariableType + 1> table{};
    return table;
}

bool IsTypeCode(int typeCode)
{
    return typeCode >= kFirstVariableType && typeCode <= kLastVariableType;
}

// Only a-z is folded; any other character, such as an accented letter, must match exactly.
char16_t FoldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Equal when only the letters a-z and A-Z differ in case.
bool EqualsIgnoringAsciiCase(const QString& a, const QString& b)
{
    // Folding maps one character to one, so texts of different lengths can never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

// Qt's case-insensitive test folds more than ASCII letters, unlike the name searches; an empty
// prefix matches the first item.
int FindStringPrefix(const QStringList& items, const QString& prefix)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].startsWith(prefix, Qt::CaseInsensitive))
            return static_cast<int>(i);
    }
    return -1;
}

CVariableList::CVariableList() = default;

CVariableList::~CVariableList()
{
    // The list owns its variables, so each one still listed is deleted here.
    DeleteAll();
}

// Returns the creator it replaces, or nullptr when the slot was empty, so the caller can put it
// back; a code outside 11 to 17 registers nothing, and a null creator clears the slot.
CVariableList::Creator CVariableList::RegisterVariableType(int typeCode, Creator create)
{
    if (!IsTypeCode(typeCode))
        return nullptr;
    Creator& slot = Creators()[static_cast<std::size_t>(typeCode - kFirstVariableType)];
    const Creator previous = slot;
    slot = create;
    return previous;
}

// --- ownership -----------------------------------------------------------------

CVariable* CVariableList::CreateVariable(int typeCode, const QString& name)
{
    if (!IsTypeCode(typeCode))
        return nullptr;
    const Creator create = Creators()[static_cast<std::size_t>(typeCode - kFirstVariableType)];
    if (!create)
        return nullptr;
    CVariable* variable = nullptr;
    // Running out of memory in the creator is shown to the user and ends in nullptr rather than an
    // exception.
    try {
        variable = create();
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
        return nullptr;
    }
    if (!variable)
        return nullptr;
    // A variable the list refused has no owner, so it is deleted here.
    if (!AddVariable(variable)) {
        delete variable;
        return nullptr;
    }
    variable->m_name = name;
    return variable;
}

BOOL CVariableList::AddVariable(CVariable* variable)
{
    // A variable listed twice would be deleted twice.
    if (!variable || Contains(variable))
        return FALSE;
    try {
        // If push_back throws, the list is unchanged and on FALSE the caller still owns the
        // variable.
        m_variables.push_back(variable);
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL CVariableList::RemoveVariable(CVariable* variable)
{
    // Only a variable found in this list is erased and deleted; any other pointer gets FALSE and
    // is left alone.
    const int position = Find(variable);
    if (position < 0)
        return FALSE;
    m_variables.erase(m_variables.begin() + position);
    delete variable;
    return TRUE;
}

void CVariableList::DeleteAll()
{
    // Each variable leaves the list before it is destroyed, so that a
    // destructor that looks at the list never finds a dying variable.
    while (!m_variables.empty()) {
        CVariable* variable = m_variables.front();
        m_variables.erase(m_variables.begin());
        delete variable;
    }
}

// Matches by pointer identity, not by name; nullptr gives -1.
int CVariableList::Find(const CVariable* variable) const
{
    if (!variable)
        return -1;
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        if (m_variables[i] == variable)
            return static_cast<int>(i);
    }
    return -1;
}

// --- searches ------------------------------------------------------------------

bool CVariableList::IsSameName(const QString& a, const QString& b)
{
    // The same rule as FindVariable uses: "Price" equals "PRICE".
    return EqualsIgnoringAsciiCase(a, b);
}

// Returns the first variable in list order with this type code and name.
CVariable* CVariableList::FindVariable(int typeCode, const QString& name) const
{
    for (CVariable* variable : m_variables) {
        if (variable->GetTypeCode() == typeCode &&
            EqualsIgnoringAsciiCase(variable->GetName(), name))
            return variable;
    }
    return nullptr;
}

int CVariableList::CountOfType(int typeCode) const
{
    int count = 0;
    for (const CVariable* variable : m_variables) {
        if (variable->GetTypeCode() == typeCode)
            ++count;
    }
    return count;
}

// The total of each variable's own count, e.g. three variables that take the base count of 1 give
// 3.
int CVariableList::GetItemCount() const
{
    int count = 0;
    for (const CVariable* variable : m_variables)
        count += variable->GetItemCount();
    return count;
}

// Lists the names of the type in list order and selects the first that begins with the name. With
// {"Alpha","Beta"}, "be" selects 1 and "x" falls back to 0; selected stays -1 only when no
// variable has the type.
int CVariableList::FillComboBox(QStringList& items, int& selected, int typeCode,
                                const QString& name) const
{
    items.clear();
    for (const CVariable* variable : m_variables) {
        if (variable->GetTypeCode() == typeCode)
            items << variable->GetName();
    }
    selected = FindStringPrefix(items, name);
    if (selected < 0 && !items.isEmpty())
        selected = 0;
    return static_cast<int>(items.size());
}

BOOL CVariableList::HasOptionList() const
{
    return CountOfType(VARIABLE_OPTION_LIST) > 0;
}

BOOL CVariableList::HasKeyboardDateTime() const
{
    for (const CVariable* variable : m_variables) {
        if (variable->GetTypeCode() == VARIABLE_DATE_TIME && variable->IsKeyboardSourced())
            return TRUE;
    }
    return FALSE;
}

// A null field name asks about any database-fed variable; otherwise field names are compared
// ignoring case.
BOOL CVariableList::HasDatabaseSource(const QString* fieldName) const
{
    for (const CVariable* variable : m_variables) {
        if (!variable->IsDatabaseSourced())
            continue;
        if (!fieldName ||
            variable->GetSourceFieldName().compare(*fieldName, Qt::CaseInsensitive) == 0)
            return TRUE;
    }
    return FALSE;
}

void CVariableList::BreakDatabaseLinks()
{
    // Only database-fed variables are asked to break their link.
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        if (m_variables[i]->IsDatabaseSourced())
            m_variables[i]->BreakDatabaseLink();
    }
}

// --- the print run ---------------------------------------------------------------
// The walkers go by position, so that a variable that reaches the list from
// its own operation cannot leave them on a stale iterator.

void CVariableList::ResetValues()
{
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        m_variables[i]->ResetValue();
}

BOOL CVariableList::UpdateForPrint()
{
    CDataPathSeam* map = App().dataPaths;
    if (!map)
        return TRUE; // no node, so nothing feeds anything
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        CVariable* variable = m_variables[i];
        // Only variables that something depends on are prepared. The first FALSE ends the loop, so
        // the variables after it are not prepared for this sign.
        if (map->GetDependentCount(variable) > 0 && !variable->PrepareForPrint())
            return FALSE;
    }
    return TRUE;
}

void CVariableList::AdvanceAfterPrint()
{
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        m_variables[i]->AdvanceAfterPrint();
}

void CVariableList::EndPrintRun()
{
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        m_variables[i]->EndPrintRun();
}

void CVariableList::BeginPrintJob()
{
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        m_variables[i]->BeginPrintJob();
}

void CVariableList::DiscardPrintJob()
{
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        m_variables[i]->DiscardPrintJob();
}

// --- clean-up --------------------------------------------------------------------

void CVariableList::RemoveCombinationScripts()
{
    // A static hook that may never have been set; without it the call does nothing.
    if (!s_removeGeneratedScript)
        return;
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        // Each combination variable is handed to the hook in turn.
        if (m_variables[i]->GetTypeCode() == VARIABLE_COMBINATION)
            s_removeGeneratedScript(*m_variables[i]);
    }
}

void CVariableList::RemoveUnusedVariables()
{
    CDataPathSeam* map = App().dataPaths;
    if (!map)
        return;
    // Removing a variable can leave one that fed only it feeding nothing, so
    // go round again until a pass removes nothing.
    bool removed = true;
    while (removed) {
        removed = false;
        for (std::size_t i = 0; i < m_variables.size();) {
            CVariable* variable = m_variables[i];
            // The index moves on only when nothing was erased, since erasing shifts the next
            // variable into position i.
            if (map->GetDependentCount(variable) > 0) {
                ++i;
                continue;
            }
            // Removed from the map before it is deleted. Suppose A feeds only B and B feeds
            // nothing. If A comes first, the first pass keeps A and removes B, the second pass
            // removes A, and the third pass removes nothing.
            map->RemoveVariable(variable);
            m_variables.erase(m_variables.begin() + static_cast<std::ptrdiff_t>(i));
            delete variable;
            removed = true;
        }
    }
}

// --- files -------------------------------------------------------------------------

void CVariableList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteObList(m_variables);
        return;
    }
    // For file versions below 110 nothing is read and the list stays as it is.
    if (App().fileVersion < 110)
        return;
    const DWORD count = ar.ReadCount(2);
    // Seeded with the variables already listed, because loading appends and must also catch a
    // variable that is already present.
    std::unordered_set<const CVariable*> listed(m_variables.begin(), m_variables.end());
    for (DWORD i = 0; i < count; ++i) {
        // A null entry is skipped.
        CVariable* variable = ar.ReadObjectOf<CVariable>();
        if (!variable)
            continue; // an empty entry holds nothing to keep
        // A second reference to one variable would make the list delete it twice.
        if (listed.count(variable))
            throw CArchiveException(CArchiveException::badIndex, "archive: variable listed twice");
        try {
            // If push_back throws after this insert, the local set is discarded along with the
            // exception.
            listed.insert(variable);
            m_variables.push_back(variable);
        } catch (const std::bad_alloc&) {
            // The exception ends the load; variables appended before it stay owned by the list.
            delete variable; // not in the list
            throw CArchiveException(CArchiveException::generic, "archive: out of memory");
        }
    }
}

void CVariableList::WriteXml(CTextExportFile& file)
{
    // Each variable writes its own tag between these two lines.
    file.WriteString(QStringLiteral("<variables>\n\n"));
    for (CVariable* variable : m_variables)
        variable->WriteXml(file);
    file.WriteString(QStringLiteral("</variables>\n\n"));
}
