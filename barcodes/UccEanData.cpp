/*
 * Keeps a GS1 data variable as an ordered array of identifier entries and turns them into three
 * forms. BuildScript makes a macro script expression, which Build compiles and stores under a
 * GS1_n name. GetBarcodeData makes an element string for the symbol from each entry's m_value, and
 * GetHumanReadable makes a bracketed line from each entry's m_currentValue. The dialog hook edits
 * a copy of the entries, and Build must succeed before the change stands. While printing,
 * SetSourceValue updates entries fed by an element, EndPrintRun puts every entry back to its
 * m_value, and Serialize writes the macro script record before the entries.
 */
#include "UccEanData.h"

#include "AppContext.h"
#include "Archive.h"
#include "GS1AIInfo.h"
#include "ScriptStore.h"
#include "VariableList.h"

#include <algorithm>

IMPLEMENT_PERSISTENT(CUccEanData, CMacroScript, 1)

std::function<bool(QWidget*, CUccSubStringArray&, int)> CUccEanData::s_dialog;

namespace {

// Upper bound of FreeScriptName's search, so the names tried run from GS1_1 up to GS1_99999998.
constexpr int kLastScriptNumber = 99999999;

// A text as a string literal of the script language: a backslash takes the
// next character as it is, so quotes and backslashes cannot end it.
QString Quoted(const QString& text)
{
    // Example: a"b\c becomes "a\"b\\c", with the two outer quotes added around it.
    QString quoted = QStringLiteral("\"");
    quoted.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.append(u'"');
    return quoted;
}

// A value as the barcode reads it: a percent sign is not an escape.
QString Escaped(const QString& text)
{
    // Example: 10% becomes 10%%, so a percent sign in a value cannot be read as the "%1" separator
    // marker.
    return QString(text).replace(u'%', QStringLiteral("%%"));
}

bool SeparatorBefore(const CUccSubStringArray& entries, int i)
{
    // The first entry never takes a separator; for any later one, the previous entry's identifier
    // decides.
    return i >= 1 && GS1NeedsSeparatorAfter(entries[i - 1].m_ai);
}

QString AIOf(const CUccSubString& entry)
{
    return GS1AIText(entry.m_ai, entry.m_decimals);
}

// The key length before which the check digit of a document or asset
// identifier goes; -1 for the others, whose digit ends the field.
int CheckDigitKey(int ai)
{
    return ai == 253 ? 12 : ai == 8003 ? 13 : -1;
}

QString FieldText(const CUccSubString& entry, const QString& value)
{
    // The prefix and suffix are inside the field, so a check digit is worked out over prefix,
    // value and suffix together.
    const QString field = entry.m_prefix + value + entry.m_suffix;
    return entry.m_appendCheckDigit ? GS1WithCheckDigit(entry.m_ai, field) : field;
}

} // namespace

// --- the entry array ---------------------------------------------------------------

CUccSubStringArray& CUccSubStringArray::operator=(const CUccSubStringArray& other)
{
    // Self-assignment would otherwise copy entries out of the vector it is about to replace.
    if (this == &other)
        return *this;
    // The copies are built in full before the old entries go, so each array owns separate
    // CUccSubString objects.
    std::vector<std::unique_ptr<CUccSubString>> copies;
    copies.reserve(other.m_entries.size());
    for (const auto& entry : other.m_entries)
        copies.push_back(std::make_unique<CUccSubString>(*entry));
    m_entries = std::move(copies);
    return *this;
}

CUccSubString& CUccSubStringArray::Add(const CUccSubString& entry)
{
    m_entries.push_back(std::make_unique<CUccSubString>(entry));
    return *m_entries.back();
}

void CUccSubStringArray::RemoveAt(int i)
{
    // An index outside the array is ignored rather than erasing past the end.
    if (i >= 0 && i < GetSize())
        m_entries.erase(m_entries.begin() + i);
}

// --- the variable ------------------------------------------------------------------

CUccEanData::CUccEanData() = default;

// m_ownsScript is not copied and stays false, so destroying a copy never takes the shared script
// out of the store.
CUccEanData::CUccEanData(const CUccEanData& other)
    : CMacroScript(other), m_entries(other.m_entries)
{
}

CUccEanData& CUccEanData::operator=(const CUccEanData& other)
{
    if (this == &other)
        return *this;
    // Assignment keeps this object's own m_ownsScript, for the same reason the copy constructor
    // does.
    CMacroScript::operator=(other);
    m_entries = other.m_entries;
    return *this;
}

CUccEanData::~CUccEanData()
{
    // Only the owning variable removes its named script; when no script store is found, nothing is
    // removed.
    if (m_ownsScript && !m_scriptName.isEmpty()) {
        if (CScriptStore* store = App().Find<CScriptStore>())
            store->RemoveScript(m_scriptName);
    }
}

int CUccEanData::GetTypeCode() const
{
    return VARIABLE_GS1;
}

QString CUccEanData::GetName() const
{
    return m_name;
}

QString CUccEanData::GetTypeName() const
{
    return QStringLiteral("UCC/EAN");
}

QString CUccEanData::BuildScript() const
{
    // Example with a fixed entry for identifier 01 and value v: return "01" + "v". A second entry
    // adds " + " and, when the first entry's identifier needs one, a quoted "%1" before its own
    // identifier.
    QString text = QStringLiteral("return ");
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CUccSubString& entry = m_entries[i];
        if (i >= 1) {
            text += QStringLiteral(" + ");
            if (SeparatorBefore(m_entries, i))
                text += Quoted(QStringLiteral("%1")) + QStringLiteral(" + ");
        }
        text += Quoted(AIOf(entry)) + QStringLiteral(" + ");
        QString value;
        if (entry.m_sourceKind == CUccSubString::kElement) {
            QStringList parts;
            if (!entry.m_prefix.isEmpty())
                parts << Quoted(Escaped(entry.m_prefix));
            // An element entry reads that element's value at run time as its name followed by "$",
            // between its quoted prefix and suffix.
            parts << entry.m_sourceName + QStringLiteral("$");
            if (!entry.m_suffix.isEmpty())
                parts << Quoted(Escaped(entry.m_suffix));
            value = parts.join(QStringLiteral(" + "));
        } else {
            value = Quoted(Escaped(entry.m_value));
        }
        if (!entry.m_appendCheckDigit) {
            text += value;
            continue;
        }
        const int key = CheckDigitKey(entry.m_ai);
        if (key < 0) {
            // The digit ends the field: for value "v" this appends "v" + CSUM$(1,"v").
            text += value + QStringLiteral(" + CSUM$(1,%1)").arg(value);
        } else {
            // The digit belongs to the key, before the serial.
            const QString head = QStringLiteral("LEFT$(%1,%2)").arg(value).arg(key);
            // With key 13 and value "v" this gives LEFT$("v",13) + CSUM$(1,LEFT$("v",13)) +
            // MID$("v",14), so the digit goes between the key and the serial.
            text += QStringLiteral("%1 + CSUM$(1,%1) + MID$(%2,%3)").arg(head, value).arg(key + 1);
        }
    }
    return text;
}

QString CUccEanData::GetBarcodeData() const
{
    QString data;
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CUccSubString& entry = m_entries[i];
        // The marker goes in unescaped, while the field text after it is escaped, so only
        // separators remain as a single "%1".
        if (SeparatorBefore(m_entries, i))
            data += QStringLiteral("%1");
        data += AIOf(entry) + Escaped(FieldText(entry, entry.m_value));
    }
    return data;
}

QString CUccEanData::GetHumanReadable() const
{
    QString line;
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CUccSubString& entry = m_entries[i];
        // Unlike the barcode data, this line uses the value current in the print run, is not
        // escaped and has no separators.
        line += u'(' + AIOf(entry) + u')' + FieldText(entry, entry.m_currentValue);
    }
    return line;
}

QString CUccEanData::Fault() const
{
    // Entries are checked in order, and the first fault found is the one returned.
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        if (QString fault = GS1EntryFault(m_entries[i], m_entries[i].m_currentValue);
            !fault.isEmpty())
            return fault;
    }
    return QString();
}

QString CUccEanData::FreeScriptName()
{
    const CScriptStore& store = TheScriptStore();
    // A linear scan from 1, so a name freed by a removed script is taken again before any higher
    // number.
    for (int n = 1; n < kLastScriptNumber; ++n) {
        const QString name = QStringLiteral("GS1_%1").arg(n);
        if (!store.Contains(name))
            return name;
    }
    return QString();
}

bool CUccEanData::Build()
{
    const QString text = BuildScript();
    {
        // The trial engine lives only in this block, so a script that does not compile is refused
        // before the store or m_scriptName changes.
        CScriptEngine trial;
        if (!trial.Compile(text))
            return false;
    }
    // A variable that already has a script keeps its name, and its stored text is overwritten in
    // place.
    QString name = m_scriptName;
    if (name.isEmpty()) {
        name = FreeScriptName();
        if (name.isEmpty())
            return false;
    }
    // The text must be in the store before CompileFromStore, which compiles whatever is stored
    // under m_scriptName.
    TheScriptStore().SetScriptText(name, text);
    m_scriptName = name;
    m_ownsScript = true;
    CompileFromStore();
    std::vector<int> kinds;
    QStringList names;
    GetDataSources(kinds, names);
    // Set after a successful build so the script is run again before its result is next used.
    m_needsRun = true;
    return true;
}

BOOL CUccEanData::DoNewDialog(QWidget* parent)
{
    return DoNewDialog(parent, -1);
}

BOOL CUccEanData::DoEditDialog(QWidget* parent)
{
    return DoEditDialog(parent, -1);
}

BOOL CUccEanData::DoNewDialog(QWidget* parent, int forcedAI)
{
    CUccSubStringArray entries;
    // DoNewDialog starts the dialog from an empty array, so the variable's earlier entries are not
    // shown.
    if (!s_dialog || !s_dialog(parent, entries, forcedAI))
        return FALSE;
    m_entries = entries;
    // A fresh edit starts every current value from its sample value.
    for (int i = 0; i < m_entries.GetSize(); ++i)
        m_entries[i].m_currentValue = m_entries[i].m_value;
    return Build() ? TRUE : FALSE;
}

BOOL CUccEanData::DoEditDialog(QWidget* parent, int forcedAI)
{
    // The dialog edits a copy, so Cancel leaves m_entries untouched.
    CUccSubStringArray entries = m_entries;
    if (!s_dialog || !s_dialog(parent, entries, forcedAI))
        return FALSE;
    // Saved so a script that does not compile puts the old entries back and the variable keeps its
    // working script.
    const CUccSubStringArray before = m_entries;
    m_entries = entries;
    for (int i = 0; i < m_entries.GetSize(); ++i)
        m_entries[i].m_currentValue = m_entries[i].m_value;
    if (!Build()) {
        m_entries = before;
        return FALSE;
    }
    return TRUE;
}

void CUccEanData::SetSourceValue(const QString& value, int sourceKind, const QString& sourceName,
                                 BOOL refresh)
{
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        CUccSubString& entry = m_entries[i];
        // Element names are matched ignoring case, and every matching entry takes the value, not
        // just the first.
        if (entry.m_sourceKind == CUccSubString::kElement &&
            entry.m_sourceName.compare(sourceName, Qt::CaseInsensitive) == 0)
            entry.m_currentValue = value;
    }
    CMacroScript::SetSourceValue(value, sourceKind, sourceName, refresh);
}

void CUccEanData::EndPrintRun()
{
    // Puts every entry back to its stored sample value, so a value taken during the run does not
    // remain afterwards.
    for (int i = 0; i < m_entries.GetSize(); ++i)
        m_entries[i].m_currentValue = m_entries[i].m_value;
    CMacroScript::EndPrintRun();
}

void CUccEanData::Serialize(CArchive& ar)
{
    CMacroScript::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD(m_entries.GetSize());
        for (int i = 0; i < m_entries.GetSize(); ++i) {
            const CUccSubString& e = m_entries[i];
            // The nine fields are written in a fixed order that the loading branch below reads
            // back field by field.
            ar << DWORD(e.m_ai) << DWORD(e.m_sourceKind) << e.m_sourceName << e.m_prompt
               << e.m_value << e.m_prefix << e.m_suffix << DWORD(e.m_decimals)
               << DWORD(e.m_appendCheckDigit);
        }
        return;
    }
    // A loaded variable owns the script whose name the base record carried.
    m_ownsScript = !m_scriptName.isEmpty();
    // Every entry takes at least its fixed fields and five string lengths.
    const DWORD count = ar.ReadDWord();
    // Example: a count of 100 with 2000 bytes left exceeds 2000/21 = 95, so it throws before any
    // entry is read or the array is cleared.
    if (count > DWORD(ar.BytesRemaining() / 21))
        throw CArchiveException(CArchiveException::endOfFile, "GS1 data: bad entry count");
    m_entries.RemoveAll();
    for (DWORD i = 0; i < count; ++i) {
        CUccSubString e;
        // Loaded numbers are forced into range: the identifier to 0..9999, any source kind other
        // than kElement to kFixed, and decimals to 0..9.
        e.m_ai = std::clamp(ar.ReadInt(), 0, 9999);
        e.m_sourceKind = ar.ReadInt() == CUccSubString::kElement ? CUccSubString::kElement
                                                                  : CUccSubString::kFixed;
        ar >> e.m_sourceName >> e.m_prompt >> e.m_value >> e.m_prefix >> e.m_suffix;
        e.m_decimals = std::clamp(ar.ReadInt(), 0, 9);
        e.m_appendCheckDigit = ar.ReadInt() != 0 ? TRUE : FALSE;
        // A loaded entry starts its current value from its sample value, as after a dialog.
        e.m_currentValue = e.m_value;
        m_entries.Add(e);
    }
}

QString GS1EntryFault(const CUccSubString& entry, const QString& value)
{
    GS1Field field;
    field.row = GetGS1AIInfo(entry.m_ai);
    field.identifier = AIOf(entry);
    field.data = FieldText(entry, value);
    return GS1FieldFault(field);
}

CUccEanData* FindGS1Data(int sourceKind, const QString& name)
{
    if (sourceKind != SOURCE_GS1)
        return nullptr;
    // Only data-source kind SOURCE_GS1 names a GS1 variable; the cast gives null for a variable
    // found under that code that is not a CUccEanData.
    return dynamic_cast<CUccEanData*>(TheVariableList().FindVariable(VARIABLE_GS1, name));
}

CBarcode::DataFault GS1SymbolFault(int sourceKind, const QString& sourceName, const QString& data)
{
    // A linked variable takes precedence, and its fault is reported against its readable line, not
    // against the symbol's own data.
    if (const CUccEanData* gs1 = FindGS1Data(sourceKind, sourceName)) {
        QString reason = gs1->Fault();
        if (reason.isEmpty())
            return {};
        return {gs1->GetHumanReadable(), std::move(reason)};
    }
    // Symbol data without a link is checked as typed: bracketed text is first turned into an
    // element string.
    QString element = data.trimmed();
    if (element.startsWith(u'(')) {
        // Bracketed data that cannot be read is refused by the symbol itself.
        QString read;
        if (!GS1BracketedToElementString(element, read, nullptr))
            return {};
        element = read;
    }
    QString reason = GS1ElementStringFault(element);
    if (reason.isEmpty())
        return {};
    return {data, std::move(reason)};
}

void RegisterGS1DataVariable()
{
    CVariableList::RegisterVariableType(VARIABLE_GS1, &CUccEanData::Make);
}
