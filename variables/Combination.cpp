/*
 * Holds a combination variable: a list of items, each an element name, a literal text or a
 * character code, that Build turns into a script returning their concatenation. Kinds and texts
 * live in two parallel arrays, which Serialize trims to equal length. Build makes the text with
 * MakeScriptText, compiles it in a separate trial engine, stores it under the combination's script
 * name (finding a free COMB name if it has none), then compiles from the store and marks the
 * variable to run again. The dialogs edit a copy through s_dialog; if none is set, both return
 * FALSE.
 */
#include "Combination.h"

#include "MessageBox.h"
#include "Messages.h"
#include "ScriptStore.h"

IMPLEMENT_PERSISTENT(CCombination, CMacroScript, 1)

std::function<bool(QWidget*, CCombination&)> CCombination::s_dialog;

namespace {

constexpr int kLastGeneratedNumber = 99999999;

// A free text as a string literal of the script language, whose backslash
// takes the next character as it is.
QString Quoted(const QString& text)
{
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

// The character code of an item, or -1 when it is not a number from 0 to
// 255.
int CharacterCode(const QString& text)
{
    const QString digits = text.trimmed();
    // At most nine digits always fit in an int, so toInt cannot overflow. For example, " 065 "
    // gives 65 and "256" gives -1.
    if (digits.isEmpty() || digits.size() > 9)
        return -1;
    for (const QChar c : digits) {
        // Only the ASCII digits 0 to 9 are accepted.
        if (c < u'0' || c > u'9')
            return -1;
    }
    const int code = digits.toInt();
    return code <= 255 ? code : -1;
}

void ReportBuildFailure(const QString& name, const QString& reason)
{
    AppMessageBox(QStringLiteral("The combination \"%1\" could not be made:\n%2")
                      .arg(ElideMiddle(name), reason),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CCombination::CCombination() = default;

CCombination::CCombination(const CCombination& other)
    : CMacroScript(other), m_itemKinds(other.m_itemKinds), m_itemTexts(other.m_itemTexts)
{
}

CCombination& CCombination::operator=(const CCombination& other)
{
    // Assigning an object to itself returns early.
    if (this == &other)
        return *this;
    CMacroScript::operator=(other);
    m_itemKinds = other.m_itemKinds;
    m_itemTexts = other.m_itemTexts;
    return *this;
}

CCombination::~CCombination() = default;

void CCombination::Serialize(CArchive& ar)
{
    CMacroScript::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WritePlainArray(m_itemKinds);
        ar.WriteCount(static_cast<DWORD>(m_itemTexts.size()));
        for (const QString& text : m_itemTexts)
            ar << text;
        return;
    }
    ar.ReadPlainArray(m_itemKinds);
    // Every string takes at least its length byte; the list grows with what
    // is read.
    const DWORD count = ar.ReadCount(1);
    m_itemTexts.clear();
    for (DWORD i = 0; i < count; ++i)
        m_itemTexts.append(ar.ReadString());
    // The arrays run parallel: an item lacking its kind or its text is
    // dropped.
    const std::size_t items = std::min(m_itemKinds.size(), std::size_t(m_itemTexts.size()));
    m_itemKinds.resize(items);
    while (std::size_t(m_itemTexts.size()) > items)
        m_itemTexts.removeLast();
}

int CCombination::GetTypeCode() const
{
    return VARIABLE_COMBINATION;
}

QString CCombination::GetName() const
{
    return m_name;
}

QString CCombination::GetTypeName() const
{
    return QStringLiteral("Combination");
}

BOOL CCombination::DoNewDialog(QWidget* parent)
{
    // The dialog fills a fresh combination that carries only the name, so a cancel leaves this one
    // unchanged.
    CCombination working;
    working.m_name = m_name;
    if (!s_dialog || !s_dialog(parent, working))
        return FALSE;
    *this = working;
    Build();
    return TRUE;
}

BOOL CCombination::DoEditDialog(QWidget* parent)
{
    // Works on a copy, so a cancel changes nothing.
    CCombination working(*this);
    if (!s_dialog || !s_dialog(parent, working))
        return FALSE;
    // The dialog changes the items only: the names stay.
    m_itemKinds = working.m_itemKinds;
    m_itemTexts = working.m_itemTexts;
    Build();
    return TRUE;
}

bool CCombination::MakeScriptText(QString& text, QString& reason) const
{
    if (m_itemKinds.empty()) {
        reason = QStringLiteral("It has no items.");
        return false;
    }
    QStringList parts;
    // Only the paired part of the arrays is used.
    const std::size_t count = std::min(m_itemKinds.size(), std::size_t(m_itemTexts.size()));
    for (std::size_t i = 0; i < count; ++i) {
        const QString& item = m_itemTexts[qsizetype(i)];
        switch (m_itemKinds[i]) {
        case ITEM_ELEMENT:
            // An element item becomes its name followed by $: A gives A$.
            parts << item + u'$';
            break;
        case ITEM_TEXT:
            parts << Quoted(item);
            break;
        case ITEM_CHARACTER: {
            const int code = CharacterCode(item);
            if (code < 0) {
                reason = QStringLiteral("The character code \"%1\" is not a number from 0 to 255.")
                             .arg(ElideMiddle(item));
                return false;
            }
            parts << QStringLiteral("CHR$(%1)").arg(code);
            break;
        }
        default:
            // An item of an unknown kind adds nothing.
            break;
        }
    }
    // Reached when every item was of an unknown kind.
    if (parts.isEmpty()) {
        reason = QStringLiteral("It has no items.");
        return false;
    }
    // For example, element A, text x and character 10 give RETURN A$ + "x" + CHR$(10).
    text = QStringLiteral("RETURN ") + parts.join(QStringLiteral(" + "));
    return true;
}

bool CCombination::Build()
{
    QString text;
    QString reason;
    if (!MakeScriptText(text, reason)) {
        ReportBuildFailure(m_name, reason);
        return false;
    }
    // Tried apart first, so that a failure leaves the script in use alone.
    {
        // The trial engine is destroyed at the end of this block, before the store changes.
        CScriptEngine trial;
        if (!trial.Compile(text)) {
            ReportBuildFailure(m_name, trial.GetErrorText());
            return false;
        }
    }
    QString scriptName = m_scriptName;
    // An existing script name is reused; only a combination without one gets a new name.
    if (scriptName.isEmpty()) {
        scriptName = FreeScriptName();
        if (scriptName.isEmpty()) {
            ReportBuildFailure(m_name, QStringLiteral("No free script name is left."));
            return false;
        }
    }
    // The text is stored before the name is recorded and compiled, so compiling from the store
    // finds it.
    TheScriptStore().SetScriptText(scriptName, text);
    m_scriptName = scriptName;
    CompileFromStore();
    std::vector<int> kinds;
    QStringList names;
    GetDataSources(kinds, names);
    // The new script's result must be computed again.
    m_needsRun = true;
    return true;
}

QString CCombination::FreeScriptName()
{
    const CScriptStore& store = TheScriptStore();
    for (int number = 0; number < kLastGeneratedNumber; ++number) {
        // Padded to at least three digits: 0 gives COMB000, 1234 gives COMB1234. Numbers up to
        // 99999998 are tried, and an empty string means all were taken.
        const QString name = QStringLiteral("COMB%1").arg(number, 3, 10, QChar(u'0'));
        if (!store.Contains(name))
            return name;
    }
    return QString();
}

QString CCombination::ItemDisplayText(int kind, const QString& text)
{
    // The text is not checked here: "65" is shown as CHR$(65).
    return kind == ITEM_CHARACTER ? QStringLiteral("CHR$(%1)").arg(text) : text;
}

void CCombination::AddItem(int kind, const QString& text)
{
    m_itemKinds.push_back(static_cast<WORD>(kind));
    m_itemTexts.append(text);
}

bool CCombination::RemoveItem(int index)
{
    // The index must be valid in both arrays, so the arrays stay parallel after removal.
    if (index < 0 || std::size_t(index) >= m_itemKinds.size() || index >= m_itemTexts.size())
        return false;
    m_itemKinds.erase(m_itemKinds.begin() + index);
    m_itemTexts.removeAt(index);
    return true;
}

void CCombination::ResolveScriptClash(const QString& loadedText)
{
    // The loaded text goes under a fresh name, so the script already stored under the old name
    // stays. If no name is free, CUserException is thrown.
    const QString fresh = FreeScriptName();
    if (fresh.isEmpty())
        throw CUserException();
    TheScriptStore().SetScriptText(fresh, loadedText);
    m_scriptName = fresh;
}
