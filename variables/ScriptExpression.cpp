/*
 * Runs the compiled postfix expressions of a macro script. Evaluate walks the tokens with a stack
 * of token pointers; each function and operator stores its result in its own token, and IntOf,
 * FloatOf and StringOf read it from there. TypeCheck does the same walk over types alone, so type
 * mixes are rejected before any run. Every step charges a shared ScriptRunState: Spend counts work
 * and Make counts characters made. Once either limit is passed the state stays stopped, every
 * later Spend or Make returns false, and the evaluation unwinds with false.
 */
#include "ScriptExpression.h"

#include "Codec1252.h"
#include "DateTimeFormat.h"
#include "ScriptSymbol.h"
#include "ScriptToken.h"

#include <charconv>
#include <cmath>
#include <limits>

bool ScriptRunState::Spend(std::int64_t units)
{
    // Once stopped, every later call fails without adding work, so callers unwind all the way up.
    if (stopped)
        return false;
    work += units;
    // The test is strictly greater, so reaching exactly kWorkBudget still passes: 3,999,999 plus 1
    // continues, plus 2 stops.
    if (work > kWorkBudget) {
        Stop(ScriptTooManyStepsMessage());
        return false;
    }
    return true;
}

bool ScriptRunState::Make(qsizetype characters)
{
    if (stopped)
        return false;
    // A refused text is not added to charactersMade; the per-text cap and the run's total are both
    // checked before counting.
    if (characters > kMaxTextLength || charactersMade + characters > kMaxCharactersMade) {
        Stop(ScriptTextTooLongMessage());
        return false;
    }
    charactersMade += characters;
    // Making text also costs work, one unit plus one per 256 characters: a 1,000-character text
    // spends 1 + 3 = 4 units.
    return Spend(1 + characters / 256);
}

void ScriptRunState::NoteUnreadNumber(const QString& text)
{
    // Keeps at most kMaxUnreadNumbers texts, each cut to its first 200 characters; the duplicate
    // test compares the full text with the stored ones.
    if (unreadNumbers.size() < kMaxUnreadNumbers && !unreadNumbers.contains(text))
        unreadNumbers << text.left(200);
}

void ScriptRunState::Stop(const QString& message)
{
    // Only the first message is kept, so the reason reported is the limit that was hit first.
    if (!stopped)
        error = message;
    stopped = true;
}

QString ScriptTooManyStepsMessage()
{
    return QStringLiteral("Script stopped - it ran too many steps");
}

QString ScriptTextTooLongMessage()
{
    return QStringLiteral("Script stopped - it made too long a text");
}

namespace {

// A comparison operator applied to two numbers of one kind: 1 true, 0 false.
template <class T> int Compare(int id, T a, T b)
{
    // An id that is no comparison gives 0, read as false, rather than failing.
    switch (id) {
    case SCRIPT_GREATER_EQUAL:
        return a >= b;
    case SCRIPT_LESS_EQUAL:
        return a <= b;
    case SCRIPT_EQUAL:
        return a == b;
    case SCRIPT_NOT_EQUAL:
        return a != b;
    case SCRIPT_GREATER:
        return a > b;
    case SCRIPT_LESS:
        return a < b;
    default:
        return 0;
    }
}

// Null means the system clock; only SetScriptClock changes it.
ScriptClock g_clock = nullptr;

// --- reading values from tokens ---------------------------------------------

bool IsOperatorClass(int tokenClass)
{
    return tokenClass == SCRIPT_LOGICAL || tokenClass == SCRIPT_COMPARISON ||
           tokenClass == SCRIPT_ADDITIVE || tokenClass == SCRIPT_MULTIPLICATIVE;
}

// Operator tokens are read like literals because ApplyOperator leaves their result in m_intValue.
// A name reads its symbol only when it is an integer name; any other token reads 0.
int IntOf(const CScriptToken& t)
{
    switch (t.m_class) {
    case SCRIPT_INT_FUNCTION:
    case SCRIPT_INT_LITERAL:
    case SCRIPT_LOGICAL:
    case SCRIPT_COMPARISON:
    case SCRIPT_ADDITIVE:
    case SCRIPT_MULTIPLICATIVE:
        return t.m_intValue;
    case SCRIPT_NAME:
        return t.m_id == SCRIPT_INT_NAME && t.m_symbol ? t.m_symbol->m_intValue : 0;
    case SCRIPT_LABEL:
        return t.m_symbol ? t.m_symbol->m_intValue : 0;
    default:
        return 0;
    }
}

// Logical and comparison operators are absent because ApplyOperator always stores integers for
// them.
double FloatOf(const CScriptToken& t)
{
    switch (t.m_class) {
    case SCRIPT_FLOAT_FUNCTION:
    case SCRIPT_FLOAT_LITERAL:
    case SCRIPT_ADDITIVE:
    case SCRIPT_MULTIPLICATIVE:
        return t.m_floatValue;
    case SCRIPT_NAME:
        return t.m_id == SCRIPT_FLOAT_NAME && t.m_symbol ? t.m_symbol->m_floatValue : 0.0;
    default:
        return 0.0;
    }
}

QString StringOf(const CScriptToken& t)
{
    switch (t.m_class) {
    case SCRIPT_STRING_LITERAL:
        return t.m_text;
    case SCRIPT_NAME:
        return t.m_id == SCRIPT_STRING_NAME && t.m_symbol ? t.m_symbol->m_valueText : QString();
    case SCRIPT_STRING_FUNCTION:
        return t.m_stringValue;
    case SCRIPT_ADDITIVE:
        // PLUS is the one operator that joins texts, so any other additive token reads as empty
        // text.
        return t.m_id == SCRIPT_PLUS ? t.m_stringValue : QString();
    default:
        return QString();
    }
}

// The type of the value a token holds: 37, 39 or 40.
int ValueTypeOf(const CScriptToken& t)
{
    switch (t.m_class) {
    case SCRIPT_NAME:
        // For a name the id itself is the value type, the same value TypeOfOperand gives.
        return t.m_id;
    case SCRIPT_INT_FUNCTION:
    case SCRIPT_INT_LITERAL:
    case SCRIPT_LABEL:
        return SCRIPT_TYPE_INTEGER;
    case SCRIPT_FLOAT_FUNCTION:
    case SCRIPT_FLOAT_LITERAL:
        return SCRIPT_TYPE_FLOAT;
    case SCRIPT_STRING_FUNCTION:
    case SCRIPT_STRING_LITERAL:
        return SCRIPT_TYPE_STRING;
    default:
        // An operator reports the type its last ApplyOperator stored, so a nested operator passes
        // its result type up to the one that uses it.
        return t.m_valueType;
    }
}

// --- integer arithmetic: 32 bits, wrapping, never trapping --------------------

int Wrap(std::int64_t value)
{
    // Keeps the low 32 bits as two's complement: 2,147,483,647 + 1 is 2,147,483,648 in 64 bits and
    // becomes -2,147,483,648.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

int IntegerQuotient(int a, int b)
{
    // Dividing by 0 gives 0 instead of trapping. Dividing by -1 negates through 64 bits, so
    // INT_MIN / -1 wraps back to INT_MIN instead of overflowing.
    if (b == 0)
        return 0;
    if (b == -1)
        return Wrap(-std::int64_t(a));
    return a / b;
}

int IntegerRemainder(int a, int b)
{
    // x % -1 is 0 for every x, and INT_MIN % -1 would trap, so a divisor of -1 is answered like 0.
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

void StoreInt(CScriptToken& t, int value)
{
    t.m_intValue = value;
    t.m_valueType = SCRIPT_TYPE_INTEGER;
}

void StoreFloat(CScriptToken& t, double value)
{
    t.m_floatValue = value;
    t.m_valueType = SCRIPT_TYPE_FLOAT;
}

bool StoreString(CScriptToken& t, QString value, ScriptRunState& run)
{
    // The text is accounted for before it is stored; when Make refuses, the token keeps its
    // earlier value and type.
    if (!run.Make(value.size()))
        return false;
    t.m_stringValue = std::move(value);
    t.m_valueType = SCRIPT_TYPE_STRING;
    return true;
}

bool ApplyOperator(CScriptToken& op, const CScriptToken& left, const CScriptToken& right,
                   ScriptRunState& run)
{
    // The left operand's type chooses the arithmetic; TypeCheck has already required both sides to
    // have one type.
    const int type = ValueTypeOf(left);
    if (op.m_class == SCRIPT_LOGICAL) {
        const bool a = IntOf(left) != 0;
        const bool b = IntOf(right) != 0;
        StoreInt(op, op.m_id == SCRIPT_AND ? (a && b) : (a || b));
        return true;
    }
    if (op.m_class == SCRIPT_COMPARISON) {
        int result = 0;
        if (type == SCRIPT_TYPE_STRING) {
            const QString a = StringOf(left);
            const QString b = StringOf(right);
            // Comparing texts costs one unit per 256 characters of both together: two texts of 300
            // characters spend 2.
            if (!run.Spend((a.size() + b.size()) / 256))
                return false;
            // Only = and <> are computed for texts; any other comparison leaves 0, and TypeCheck
            // rejects those anyway.
            if (op.m_id == SCRIPT_EQUAL)
                result = a == b;
            else if (op.m_id == SCRIPT_NOT_EQUAL)
                result = a != b;
        } else if (type == SCRIPT_TYPE_FLOAT) {
            result = Compare(op.m_id, FloatOf(left), FloatOf(right));
        } else {
            result = Compare(op.m_id, IntOf(left), IntOf(right));
        }
        StoreInt(op, result);
        return true;
    }
    if (type == SCRIPT_TYPE_STRING) {
        // Only + joins texts; any other operator fails the evaluation.
        if (op.m_id != SCRIPT_PLUS)
            return false;
        const QString a = StringOf(left);
        const QString b = StringOf(right);
        // The joined length is checked before concatenating, so an oversized text is never built.
        if (a.size() + b.size() > ScriptRunState::kMaxTextLength) {
            run.Stop(ScriptTextTooLongMessage());
            return false;
        }
        return StoreString(op, a + b, run);
    }
    if (type == SCRIPT_TYPE_FLOAT) {
        const double a = FloatOf(left);
        const double b = FloatOf(right);
        double result = 0.0;
        switch (op.m_id) {
        case SCRIPT_PLUS:
            result = a + b;
            break;
        case SCRIPT_MINUS:
            result = a - b;
            break;
        case SCRIPT_TIMES:
            result = a * b;
            break;
        case SCRIPT_DIVIDE:
            // Division and modulo by 0.0 give 0.0 instead of an infinity or NaN.
            result = b == 0.0 ? 0.0 : a / b;
            break;
        case SCRIPT_MOD:
            result = b == 0.0 ? 0.0 : std::fmod(a, b);
            break;
        default:
            break;
        }
        StoreFloat(op, result);
        return true;
    }
    // The operands are widened to 64 bits, so a sum, difference or product is exact before Wrap
    // cuts it: 65,536 * 65,536 = 4,294,967,296 wraps to 0.
    const std::int64_t a = IntOf(left);
    const std::int64_t b = IntOf(right);
    int result = 0;
    switch (op.m_id) {
    case SCRIPT_PLUS:
        result = Wrap(a + b);
        break;
    case SCRIPT_MINUS:
        result = Wrap(a - b);
        break;
    case SCRIPT_TIMES:
        result = Wrap(a * b);
        break;
    case SCRIPT_DIVIDE:
        result = IntegerQuotient(int(a), int(b));
        break;
    case SCRIPT_MOD:
        result = IntegerRemainder(int(a), int(b));
        break;
    default:
        break;
    }
    StoreInt(op, result);
    return true;
}

// --- built-in functions ---------------------------------------------------------

bool IsCSpace(QChar c)
{
    // The same six characters C isspace accepts in the C locale; other Unicode spaces, such as the
    // no-break space, are not trimmed.
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

QString TrimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && IsCSpace(s.at(i)))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && IsCSpace(s.at(n - 1)))
        --n;
    return s.left(n);
}

int ClampLength(qsizetype n)
{
    // Lengths and positions above INT_MAX are capped there instead of wrapping negative.
    return int(std::min<qsizetype>(n, std::numeric_limits<int>::max()));
}

bool EvaluateFunction(CScriptToken& f, ScriptRunState& run)
{
    CScriptExpression* e1 = f.m_argExpr1.get();
    CScriptExpression* e2 = f.m_argExpr2.get();
    // Arguments are evaluated first, in order; a failure or stop in either abandons the call, and
    // the token keeps its old value.
    if (e1 && !e1->Evaluate(run))
        return false;
    if (e2 && !e2->Evaluate(run))
        return false;
    // Missing arguments read as empty text and 0.
    const QString s1 = e1 ? e1->m_stringValue : QString();
    const int i1 = e1 ? e1->m_intValue : 0;
    switch (f.m_id) {
    case SCRIPT_ASC: {
        // The first character is mapped to Windows-1252 and read as a signed byte, so codes above
        // 127 come out negative: byte 0xE9 gives 233 - 256 = -23. Empty text gives 0.
        const int code =
            s1.isEmpty() ? 0 : int(static_cast<signed char>(ToWindows1252Char(s1.at(0))));
        StoreInt(f, code);
        return true;
    }
    case SCRIPT_LEN:
        StoreInt(f, ClampLength(s1.size()));
        // LEN and VAL store their result before charging the work, so the token holds the new
        // value even when that charge stops the run.
        return run.Spend(s1.size() / 256);
    case SCRIPT_VAL:
        StoreInt(f, ScriptDecimal(s1));
        return run.Spend(s1.size() / 256);
    case SCRIPT_INSTR: {
        // INSTR takes its texts from the argument tokens, and the optional first expression is a
        // 1-based start, below 1 taken as 1. For "abcabc", "c" and start 4: from is 3, indexOf
        // finds 5, and 6 is stored. An empty needle or a start past the end gives -1.
        const QString haystack = f.m_argToken1 ? StringOf(*f.m_argToken1) : QString();
        const QString needle = f.m_argToken2 ? StringOf(*f.m_argToken2) : QString();
        if (!run.Spend((haystack.size() + needle.size()) / 256))
            return false;
        const qsizetype from = e1 ? std::max(i1, 1) - 1 : 0;
        qsizetype found = -1;
        if (!needle.isEmpty() && from <= haystack.size())
            found = haystack.indexOf(needle, from);
        StoreInt(f, found < 0 ? -1 : ClampLength(found + 1));
        return true;
    }
    case SCRIPT_INT:
        // Truncates toward zero with clamping: -2.7 gives -2.
        StoreInt(f, ScriptTruncate(e1 ? e1->m_floatValue : 0.0));
        return true;
    case SCRIPT_FLOAT:
        StoreFloat(f, double(i1));
        return true;
    case SCRIPT_FVAL:
        // A text that is no number is noted, yet it is still converted, and the converted value is
        // stored.
        if (!ScriptTextIsNumber(s1))
            run.NoteUnreadNumber(s1);
        StoreFloat(f, ScriptTextFloat(s1));
        return run.Spend(s1.size() / 256);
    case SCRIPT_CHR: {
        // A float argument is truncated; only the low byte is kept: 321 & 0xFF is 65.
        const int code =
            e1 && e1->m_resultType == SCRIPT_RESULT_FLOAT ? ScriptTruncate(e1->m_floatValue) : i1;
        const char byte = char(code & 0xFF);
        return StoreString(f, FromWindows1252(&byte, 1), run);
    }
    case SCRIPT_STR:
        // A float is written with six decimals by ScriptFloatText, so STR$ of 2.5 gives 2.500000.
        return StoreString(f,
                           e1 && e1->m_resultType == SCRIPT_RESULT_FLOAT
                               ? ScriptFloatText(e1->m_floatValue)
                               : QString::number(i1),
                           run);
    case SCRIPT_LEFT:
    case SCRIPT_RIGHT: {
        const QString s = f.m_argToken1 ? StringOf(*f.m_argToken1) : QString();
        // The count is clamped to 0 up to the length, so a count of 5 on "abc" gives "abc" and a
        // negative count gives empty text.
        const qsizetype n = std::clamp<qsizetype>(i1, 0, s.size());
        return StoreString(f, f.m_id == SCRIPT_LEFT ? s.left(n) : s.right(n), run);
    }
    case SCRIPT_MID: {
        const QString s = f.m_argToken1 ? StringOf(*f.m_argToken1) : QString();
        // The start is 1-based, with values below 1 taken as 1. A start past the end gives empty
        // text, and without a count the rest is taken. Otherwise the count is cut to what remains:
        // "abcdef", 3, 10 gives "cdef".
        const qsizetype from = qsizetype(std::max(i1, 1)) - 1;
        if (from >= s.size())
            return StoreString(f, QString(), run);
        if (!e2)
            return StoreString(f, s.mid(from), run);
        const qsizetype n = std::max(e2->m_intValue, 0);
        return StoreString(f, s.mid(from, std::min(n, s.size() - from)), run);
    }
    case SCRIPT_UCASE:
        return StoreString(f, s1.toUpper(), run);
    case SCRIPT_LCASE:
        return StoreString(f, s1.toLower(), run);
    case SCRIPT_LTRIM:
        return StoreString(f, TrimLeft(s1), run);
    case SCRIPT_RTRIM:
        return StoreString(f, TrimRight(s1), run);
    case SCRIPT_TRIM:
        return StoreString(f, TrimRight(TrimLeft(s1)), run);
    case SCRIPT_DATE:
    case SCRIPT_TIME: {
        const QString format = f.m_argToken1 ? StringOf(*f.m_argToken1) : QString();
        // Formats cost one unit per 16 characters.
        if (!run.Spend(format.size() / 16))
            return false;
        if (f.m_id == SCRIPT_TIME)
            return StoreString(f, FormatLocalTime(format, ScriptNow()), run);
        // DATE$ moves the current time by the argument in days of 86,400 seconds, so -1 formats
        // this time yesterday; the sum is computed in 64 bits.
        const std::int64_t when = std::int64_t(ScriptNow()) + std::int64_t(i1) * 86400;
        return StoreString(f, FormatDateTime(format, std::time_t(when)), run);
    }
    case SCRIPT_CSUM: {
        // Without an algorithm token the algorithm is -1, which lies outside 0 to 7 and so gives
        // empty text.
        const int algorithm = f.m_argToken1 ? IntOf(*f.m_argToken1) : -1;
        if (!run.Spend(s1.size() / 64))
            return false;
        return StoreString(f, ScriptCheckSum(algorithm, s1), run);
    }
    default:
        // An unknown function id fails the evaluation.
        return false;
    }
}

// -1 marks a token that is not an operand, so TypeCheck handles it as an operator.
int TypeOfOperand(const CScriptToken& t)
{
    switch (t.m_class) {
    case SCRIPT_INT_FUNCTION:
    case SCRIPT_INT_LITERAL:
        return SCRIPT_TYPE_INTEGER;
    case SCRIPT_STRING_FUNCTION:
    case SCRIPT_STRING_LITERAL:
        return SCRIPT_TYPE_STRING;
    case SCRIPT_FLOAT_FUNCTION:
    case SCRIPT_FLOAT_LITERAL:
        return SCRIPT_TYPE_FLOAT;
    case SCRIPT_NAME:
        return t.m_id;
    default:
        return -1;
    }
}

} // namespace

CScriptExpression::CScriptExpression(int resultType) : m_resultType(resultType) {}

CScriptExpression::~CScriptExpression() = default;

bool CScriptExpression::Evaluate(ScriptRunState& run)
{
    // Every token evaluated counts, so that a long expression in a loop
    // cannot outlast the budget.
    if (!run.Spend(std::int64_t(m_postfix.size())))
        return false;
    // The stack holds pointers, not values: operators and functions write their results into their
    // own tokens, and the tokens are read later through IntOf, FloatOf and StringOf.
    std::vector<CScriptToken*> stack;
    stack.reserve(m_postfix.size());
    for (CScriptToken* t : m_postfix) {
        switch (t->m_class) {
        case SCRIPT_INT_LITERAL:
        case SCRIPT_FLOAT_LITERAL:
        case SCRIPT_STRING_LITERAL:
        case SCRIPT_NAME:
            stack.push_back(t);
            break;
        case SCRIPT_INT_FUNCTION:
        case SCRIPT_STRING_FUNCTION:
        case SCRIPT_FLOAT_FUNCTION:
            if (!EvaluateFunction(*t, run))
                return false;
            stack.push_back(t);
            break;
        default:
            // An unknown token class, or an operator with fewer than two operands, fails the
            // evaluation and leaves the stored results untouched.
            if (!IsOperatorClass(t->m_class) || stack.size() < 2)
                return false;
            {
                const CScriptToken* right = stack.back();
                stack.pop_back();
                const CScriptToken* left = stack.back();
                stack.pop_back();
                if (!ApplyOperator(*t, *left, *right, run))
                    return false;
            }
            stack.push_back(t);
            break;
        }
    }
    if (stack.size() != 1)
        return false;
    // A well-formed postfix leaves one token; its value is read into all four fields, and the
    // fields of the other types read 0 or empty.
    const CScriptToken& top = *stack.front();
    m_intValue = IntOf(top);
    m_floatValue = FloatOf(top);
    // Truth follows the integer value, which is what comparisons and logical operators store.
    m_truth = m_intValue != 0;
    m_stringValue = StringOf(top);
    return true;
}

// Replays the evaluation stack with types. Both operands must have one type, logical operators
// need truth values, and texts allow only =, <> and +. Comparisons yield truth. A float name + 1
// fails, since the literal 1 is an integer.
bool CScriptExpression::TypeCheck(const std::vector<CScriptToken*>& postfix, int& resultType)
{
    std::vector<int> stack;
    for (const CScriptToken* t : postfix) {
        const int operand = TypeOfOperand(*t);
        if (operand >= 0) {
            stack.push_back(operand);
            continue;
        }
        if (!IsOperatorClass(t->m_class) || stack.size() < 2)
            return false;
        const int right = stack.back();
        stack.pop_back();
        const int left = stack.back();
        stack.pop_back();
        if (left != right)
            return false;
        switch (t->m_class) {
        case SCRIPT_LOGICAL:
            if (left != SCRIPT_TYPE_TRUTH)
                return false;
            stack.push_back(SCRIPT_TYPE_TRUTH);
            break;
        case SCRIPT_COMPARISON:
            if (left == SCRIPT_TYPE_STRING && t->m_id != SCRIPT_EQUAL &&
                t->m_id != SCRIPT_NOT_EQUAL)
                return false;
            stack.push_back(SCRIPT_TYPE_TRUTH);
            break;
        default:
            if (left == SCRIPT_TYPE_STRING && t->m_id != SCRIPT_PLUS)
                return false;
            stack.push_back(left);
            break;
        }
    }
    if (stack.size() != 1)
        return false;
    // The one type left is mapped to a result type; a type outside the four is rejected.
    switch (stack.front()) {
    case SCRIPT_TYPE_INTEGER:
        resultType = SCRIPT_RESULT_INTEGER;
        return true;
    case SCRIPT_TYPE_FLOAT:
        resultType = SCRIPT_RESULT_FLOAT;
        return true;
    case SCRIPT_TYPE_STRING:
        resultType = SCRIPT_RESULT_STRING;
        return true;
    case SCRIPT_TYPE_TRUTH:
        resultType = SCRIPT_RESULT_CONDITION;
        return true;
    default:
        return false;
    }
}

void SetScriptClock(ScriptClock clock)
{
    g_clock = clock;
}

std::time_t ScriptNow()
{
    return g_clock ? g_clock() : std::time(nullptr);
}

int ScriptTruncate(double value)
{
    // Casting a double outside the int range is undefined, so NaN gives 0 and values at or beyond
    // either limit clamp to it. Within the range it truncates toward zero: 3.9 gives 3 and -3.9
    // gives -3.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

QString ScriptFloatText(double value)
{
    // Fixed notation with six decimals, like printf "%f". 400 characters hold even the largest
    // double, whose 309 digits need about 317 characters with sign, point and decimals. On failure
    // the text is empty.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, end - buffer);
}
