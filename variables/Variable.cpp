/*
 * Maps data-source kinds to the texts of the "Source" combo boxes, and gives the variable base its
 * common record and neutral defaults. Serialize and WriteXml carry the name, prompt and data-entry
 * index that every kind shares. Every other virtual operation here does nothing or returns an
 * empty, zero, FALSE or TRUE result, so a kind overrides only the operations it takes part in.
 */
#include "Variable.h"

#include "AppContext.h"
#include "Messages.h"
#include "TextExport.h"

IMPLEMENT_PERSISTENT(CVariable, CObject, 1)

namespace {

// Pairs a source kind with the string id of its combo text; SourceComboKinds and SourceComboTexts
// both walk kComboKinds in order, so index i of one matches index i of the other.
struct KindName
{
    int kind;
    int stringId;
};

// In the order of the "Source" combo boxes.
constexpr KindName kComboKinds[] = {
    {SOURCE_FIXED, IDS_SOURCE_FIXED},
    {SOURCE_KEYBOARD, IDS_SOURCE_KEYBOARD},
    {SOURCE_DATABASE, IDS_SOURCE_DATABASE},
    {SOURCE_OPTION_LIST, IDS_SOURCE_OPTION_LIST},
    {SOURCE_INCREMENTING, IDS_SOURCE_INCREMENTING_NUMBER},
    {SOURCE_DATE_TIME, IDS_SOURCE_DATE_TIME_STAMP},
    {SOURCE_PRICE_CALC, IDS_SOURCE_PRICE_CALCULATION},
    {SOURCE_COMBINATION, IDS_SOURCE_COMBINATION},
    {SOURCE_MACRO, IDS_SOURCE_MACRO_SCRIPT},
    {SOURCE_ELEMENT, IDS_SOURCE_ANOTHER_ELEMENT},
};

} // namespace

// Searched by kind rather than by position, so the result does not depend on where the kind sits
// in the combo order.
QString DataSourceKindName(int kind)
{
    for (const KindName& entry : kComboKinds) {
        if (entry.kind == kind)
            return LoadStringId(entry.stringId);
    }
    return QString();
}

const std::vector<int>& SourceComboKinds()
{
    // Built from kComboKinds on the first call only; callers get a reference to this static, which
    // stays valid for the rest of the program.
    static const std::vector<int> kinds = [] {
        std::vector<int> list;
        for (const KindName& entry : kComboKinds)
            list.push_back(entry.kind);
        return list;
    }();
    return kinds;
}

QStringList SourceComboTexts()
{
    QStringList texts;
    // The texts are loaded anew on each call, unlike the kinds, which are built once.
    for (const KindName& entry : kComboKinds)
        texts << LoadStringId(entry.stringId);
    return texts;
}

// --- the variable base ---------------------------------------------------------

CVariable::CVariable() = default;
CVariable::~CVariable() = default;

void CVariable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A kind's own Serialize reads its fields after this one, so name, prompt, index must come
        // in the same order when storing and when loading.
        ar << m_name << m_prompt << m_dataEntryIndex;
    } else {
        ar >> m_name >> m_prompt;
        m_dataEntryIndex = ar.ReadInt();
    }
    // One step per call, which is why GetItemCount returns 1 here.
    App().StepProgress();
}

int CVariable::GetTypeCode() const
{
    return VARIABLE_NONE;
}

QString CVariable::GetName() const
{
    return m_name;
}

QString CVariable::GetTypeName() const
{
    return QString();
}

int CVariable::GetItemCount() const
{
    return 1;
}

BOOL CVariable::DoNewDialog(QWidget*)
{
    return FALSE;
}

int CVariable::GetDataSources(std::vector<int>&, QStringList&)
{
    return 0;
}

BOOL CVariable::DoEditDialog(QWidget*)
{
    return FALSE;
}

void CVariable::Reserved() {}

void CVariable::SetSourceValue(const QString&, int, const QString&, BOOL) {}

QString CVariable::GetValue()
{
    return QString();
}

void CVariable::ResetValue() {}

// TRUE, so a variable of no kind never stops a print run.
BOOL CVariable::PrepareForPrint()
{
    return TRUE;
}

void CVariable::AdvanceAfterPrint() {}

void CVariable::EndPrintRun() {}

void CVariable::WriteXml(CTextExportFile& file)
{
    file.WriteString(ExportLine(4, "name", m_name));
    file.WriteString(ExportLine(4, "data-entry-index", m_dataEntryIndex));
    file.WriteString(ExportLine(4, "prompt", m_prompt));
}

BOOL CVariable::IsKeyboardSourced() const
{
    return FALSE;
}

BOOL CVariable::IsDatabaseSourced() const
{
    return FALSE;
}

QString CVariable::GetSourceFieldName() const
{
    return QString();
}

QString CVariable::GetStoredData(BOOL)
{
    return QString();
}

void CVariable::BreakDatabaseLink() {}

void CVariable::BeginPrintJob() {}

void CVariable::DiscardPrintJob() {}

std::vector<CUnreadNumber> CVariable::UnreadNumbers()
{
    return {};
}
