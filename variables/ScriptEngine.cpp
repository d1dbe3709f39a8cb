/*
 * Compiles a script text into owned statements and a symbol table, then runs it. Compile clears
 * all state and tokenises the whole text. It then passes each statement's first token to a
 * compiler for that kind, which returns the next token index, and finally CloseChecks resolves
 * GOTO labels and checks the RETURN, IF and FOR structure. Errors are gathered into message and
 * excerpt texts and mark the compile failed. After a compile, SetInput fills input symbols by name
 * and type; Run resets the other symbols, follows the statement indices that each Execute returns,
 * and takes the result of the last statement executed.
 */
#include "ScriptEngine.h"

CScriptEngine::CScriptEngine() = default;
CScriptEngine::~CScriptEngine() = default;

namespace {

// A damaged or generated script could report the same error endlessly; the
// error text keeps the first ones.
constexpr int kMaxReportedErrors = 20;
// The longest line excerpt shown with an error.
constexpr qsizetype kMaxExcerpt = 200;

} // namespace

void CScriptEngine::Clear()
{
    m_result.clear();
    m_forStack.clear();
    m_source = nullptr;
    // 0 means no error so far; ReportError sets -1, and Compile reads success from this.
    m_compileFailed = 0;
    m_errorLines.clear();
    m_errorMessages.clear();
    m_errorCount = 0;
    m_statements.clear();
    m_symbols.clear();
    m_tokens.clear();
    m_extraTokens.clear();
    // -1 marks no open IF, no pending ELSE and no IF token. CloseChecks uses m_openIf to detect a
    // missing ENDIF.
    m_openIf = -1;
    m_pendingElse = -1;
    m_openIfThen = -1;
    m_runError.clear();
    m_unreadNumbers.clear();
    m_unreadInputs.clear();
}

void CScriptEngine::ReportError(const QString& message, int tokenIndex)
{
    // The compile is marked failed on every error, even past the cap; only the error text stops
    // growing.
    m_compileFailed = -1;
    if (++m_errorCount > kMaxReportedErrors)
        return;
    m_errorMessages += message + u'\n';
    // A negative token index adds a message with no excerpt, as for errors about the script as a
    // whole.
    if (tokenIndex >= 0)
        m_errorLines += Excerpt(tokenIndex) + u'\n';
}

QString CScriptEngine::Excerpt(int tokenIndex) const
{
    if (!m_source || m_tokens.empty())
        return QString();
    const QString& text = *m_source;
    // Indices outside the token list are clamped to it, so any index still yields an excerpt.
    const int index = std::clamp(tokenIndex, 0, int(m_tokens.size()) - 1);
    const qsizetype end = std::clamp<qsizetype>(Token(index).m_start, 0, text.size());
    // The excerpt runs from the start of the token's line up to the token, without the token
    // itself. Example: in "A=1\nB=?" with the token at 6, the last newline before it is at 3, so
    // the excerpt is "B=".
    const qsizetype lineStart = end > 0 ? text.lastIndexOf(u'\n', end - 1) + 1 : 0;
    QString excerpt = text.mid(lineStart, end - lineStart);
    excerpt.remove(u'\r');
    // Long lines keep the characters nearest the token, after an ellipsis.
    if (excerpt.size() > kMaxExcerpt)
        excerpt = QStringLiteral("...") + excerpt.right(kMaxExcerpt);
    return excerpt;
}

CScriptStatement& CScriptEngine::AddStatement(int kind)
{
    // Each statement is held by a unique_ptr, so the reference returned here stays valid after
    // later push_backs.
    m_statements.push_back(std::make_unique<CScriptStatement>());
    m_statements.back()->m_kind = kind;
    return *m_statements.back();
}

CScriptSymbol* CScriptEngine::LookUpSymbol(const QString& name, int type, CScriptSymbol** existing)
{
    auto it = m_symbols.find(name);
    if (it != m_symbols.end()) {
        if (existing)
            *existing = it->second.get();
        // On a type mismatch the result is null, but existing still reports the held symbol, so a
        // caller can tell a type clash from a new name.
        return it->second->m_type == type ? it->second.get() : nullptr;
    }
    auto symbol = std::make_unique<CScriptSymbol>();
    symbol->m_name = name;
    symbol->m_type = type;
    CScriptSymbol* raw = symbol.get();
    m_symbols.emplace(name, std::move(symbol));
    if (existing)
        *existing = raw;
    return raw;
}

const CScriptSymbol* CScriptEngine::FindSymbol(const QString& name) const
{
    const auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : it->second.get();
}

BOOL CScriptEngine::Compile(const QString& text)
{
    Clear();
    m_source = &text;
    struct SourceReset
    {
        const QString*& source;
        // The guard resets m_source on every return path, so after Compile returns, Excerpt gives
        // an empty text instead of reading the caller's string.
        ~SourceReset() { source = nullptr; }
    } sourceReset{m_source};

    if (text.isEmpty()) {
        ReportError(QStringLiteral("No source code found"), -1);
        return FALSE;
    }
    if (text.size() > kMaxScriptLength) {
        ReportError(QStringLiteral("Script too long"), -1);
        return FALSE;
    }

    // Tokenise the whole text.
    qsizetype pos = 0;
    for (;;) {
        auto token = std::make_unique<CScriptToken>();
        const int tokenClass = ReadScriptToken(text, pos, *token);
        // The rejected or end token is stored as well, so the error excerpt can point at it and
        // the statement loop meets an end-of-text token last.
        m_tokens.push_back(std::move(token));
        if (tokenClass == SCRIPT_REJECTED) {
            ReportError(QStringLiteral("Invalid input"), int(m_tokens.size()) - 1);
            return FALSE;
        }
        if (tokenClass == SCRIPT_END_OF_TEXT)
            break;
    }

    // Compile statement by statement.
    const int count = int(m_tokens.size());
    int index = 0;
    // Each compiler returns the index after the tokens it used, or a negative value after
    // reporting its error.
    while (index < count) {
        int next = -1;
        switch (Token(index).m_class) {
        case SCRIPT_FOR:
            next = CompileFor(index);
            break;
        case SCRIPT_NEXT:
            next = CompileNext(index);
            break;
        case SCRIPT_IF:
            next = CompileIf(index);
            break;
        case SCRIPT_ELSE:
            next = CompileElse(index);
            break;
        case SCRIPT_ENDIF:
            next = CompileEndIf(index);
            break;
        case SCRIPT_GOTO:
            next = CompileGoto(index);
            break;
        case SCRIPT_RETURN:
            next = CompileReturn(index);
            break;
        case SCRIPT_NAME:
            next = CompileAssignment(index);
            break;
        case SCRIPT_LABEL:
            next = CompileLabel(index);
            break;
        case SCRIPT_END_OF_LINE:
        case SCRIPT_END_OF_TEXT:
            next = index + 1;
            break;
        default:
            ReportError(QStringLiteral("Invalid statement"), index);
            break;
        }
        if (next < 0)
            return FALSE;
        if (next <= index) { // every statement moves on; guards the walk
            ReportError(QStringLiteral("Invalid statement"), index);
            return FALSE;
        }
        index = next;
    }

    // A text of blank lines alone tokenises but makes no statement.
    if (m_statements.empty()) {
        ReportError(QStringLiteral("No source code found"), -1);
        return FALSE;
    }
    CloseChecks();
    // CloseChecks reports only through ReportError, so failure is read from m_compileFailed.
    return m_compileFailed == 0 ? TRUE : FALSE;
}

void CScriptEngine::CloseChecks()
{
    const int count = StatementCount();
    // Compile calls this only after checking that at least one statement exists, so back() is
    // valid.
    const int lastKind = m_statements.back()->m_kind;
    // Each check returns after its first error, so this pass reports at most one message.
    if (lastKind != SCRIPT_RETURN_STATEMENT && lastKind != SCRIPT_JUMP) {
        ReportError(QStringLiteral("Script must end with RETURN or GOTO"), -1);
        return;
    }
    bool hasReturn = false;
    for (const auto& statement : m_statements)
        hasReturn = hasReturn || statement->m_kind == SCRIPT_RETURN_STATEMENT;
    if (!hasReturn) {
        ReportError(QStringLiteral("Script must have a RETURN statement"), -1);
        return;
    }
    // Jumps that are already resolved (target >= 0) or have no label name are left alone; the
    // others get the statement index stored in the label symbol's m_intValue.
    for (const auto& statement : m_statements) {
        if (statement->m_kind != SCRIPT_JUMP || statement->m_target1 >= 0 ||
            statement->m_labelName.isEmpty())
            continue;
        const CScriptSymbol* label = FindSymbol(statement->m_labelName);
        if (!label || label->m_type != SCRIPT_TYPE_LABEL) {
            ReportError(QStringLiteral("Cannot find label - ") + statement->m_labelName, -1);
            return;
        }
        statement->m_target1 = label->m_intValue;
    }
    if (m_openIf >= 0) {
        ReportError(QStringLiteral("IF statement incomplete - no ENDIF found"), m_openIfThen);
        return;
    }
    for (const auto& statement : m_statements) {
        if (statement->m_kind != SCRIPT_IF_STATEMENT)
            continue;
        // Both branch targets must be statement indices from 0 to count - 1.
        if (statement->m_target1 < 0 || statement->m_target1 >= count || statement->m_target2 < 0 ||
            statement->m_target2 >= count) {
            ReportError(QStringLiteral("IF statement branch out of range"), -1);
            return;
        }
    }
    // The excerpt points at the FOR opened most recently that is still open.
    if (!m_forStack.empty())
        ReportError(QStringLiteral("FOR loop does not nave NEXT statement"),
                    m_forStack.back().tokenIndex);
}

QString CScriptEngine::GetErrorText() const
{
    if (m_errorLines.isEmpty())
        return m_errorMessages;
    return m_errorMessages + u'\n' + m_errorLines;
}

int CScriptEngine::GetInputs(QStringList& names, std::vector<int>& types) const
{
    names.clear();
    types.clear();
    // Symbol keys carry a type suffix that is stripped for display, so "NAME$" is listed as "NAME"
    // with the string type beside it.
    for (const auto& [key, symbol] : m_symbols) {
        if (!symbol->m_input || symbol->m_type == SCRIPT_TYPE_LABEL)
            continue;
        QString name = symbol->m_name;
        if (name.endsWith(u'$') || name.endsWith(u'#'))
            name.chop(1);
        names.append(name);
        types.push_back(symbol->m_type);
    }
    return int(names.size());
}

void CScriptEngine::SetInput(const QString& name, int type, const QString& value)
{
    // The key is upper-cased and given the type's suffix. Example: SetInput("price", float, "2.5")
    // looks up "PRICE#".
    QString key = name.toUpper();
    if (type == SCRIPT_TYPE_STRING)
        key += u'$';
    else if (type == SCRIPT_TYPE_FLOAT)
        key += u'#';
    else if (type != SCRIPT_TYPE_INTEGER)
        return;
    const auto it = m_symbols.find(key);
    // An unknown name or a type mismatch is ignored without any message.
    if (it == m_symbols.end() || it->second->m_type != type)
        return;
    CScriptSymbol& symbol = *it->second;
    // A number input given a text that is none reads as 0: kept to be told.
    m_unreadInputs.erase(key);
    // The value is still converted and stored below; only its first 200 characters are kept for
    // the report.
    if (type != SCRIPT_TYPE_STRING && !ScriptTextIsNumber(value))
        m_unreadInputs[key] = value.left(200);
    if (type == SCRIPT_TYPE_INTEGER)
        symbol.m_intValue = ScriptDecimal(value);
    else if (type == SCRIPT_TYPE_FLOAT)
        symbol.m_floatValue = ScriptTextFloat(value);
    else
        symbol.m_valueText = value;
}

void CScriptEngine::Run()
{
    m_result.clear();
    m_runError.clear();
    // Input symbols keep the values SetInput gave them; every other variable starts each run at
    // zero or empty.
    for (auto& [key, symbol] : m_symbols) {
        if (symbol->m_input || symbol->m_type == SCRIPT_TYPE_LABEL)
            continue;
        symbol->m_intValue = 0;
        symbol->m_floatValue = 0.0;
        symbol->m_valueText.clear();
    }
    ScriptRunState run;
    const int count = StatementCount();
    int index = 0;
    int last = -1;
    while (index >= 0 && index < count) {
        // Each statement costs one unit of the run state's budget, and stepping stops as soon as
        // Spend refuses.
        if (!run.Spend(1))
            break;
        // Execute returns the next statement index. Any index outside 0 to count - 1 ends the loop
        // without an error.
        const int next = m_statements[std::size_t(index)]->Execute(index, run);
        if (run.stopped)
            break;
        last = index;
        index = next;
    }
    m_unreadNumbers.clear();
    // The unread texts are merged without duplicates, input values first and then those met while
    // running.
    for (const auto& [key, value] : m_unreadInputs)
        if (!m_unreadNumbers.contains(value))
            m_unreadNumbers << value;
    for (const QString& text : run.unreadNumbers)
        if (!m_unreadNumbers.contains(text))
            m_unreadNumbers << text;
    if (run.stopped) {
        m_runError = run.error;
        return;
    }
    // The result comes from the last statement executed; if none was executed, it stays empty.
    if (last >= 0)
        m_result = m_statements[std::size_t(last)]->m_result;
}

QString CScriptEngine::GetResult() const
{
    return m_result;
}

QString CScriptEngine::GetRunError() const
{
    return m_runError;
}

QStringList CScriptEngine::GetUnreadNumbers() const
{
    return m_unreadNumbers;
}

bool CScriptEngine::ReadsAsNumber(const QString& inputName) const
{
    const QString key = inputName.toUpper();
    // A number input counts under the bare key (integer) or the "#" key (float).
    for (const QString& number : {key, key + u'#'}) {
        const auto it = m_symbols.find(number);
        if (it != m_symbols.end() && it->second->m_input &&
            it->second->m_type != SCRIPT_TYPE_STRING)
            return true;
    }
    const QString text = key + u'$';
    // Otherwise the tokens are searched for VAL or FVAL applied directly to the string input, as
    // in VAL(NAME$), with the name compared case-insensitively. A call cut off by the end of the
    // tokens also counts.
    for (std::size_t i = 0; i + 2 < m_tokens.size(); ++i) {
        const CScriptToken& function = *m_tokens[i];
        if ((function.m_id == SCRIPT_FVAL || function.m_id == SCRIPT_VAL) &&
            m_tokens[i + 1]->m_text == QLatin1String("(") &&
            m_tokens[i + 2]->m_text.compare(text, Qt::CaseInsensitive) == 0 &&
            (i + 3 == m_tokens.size() || m_tokens[i + 3]->m_text == QLatin1String(")")))
            return true;
    }
    return false;
}
