// The macro script run time: arithmetic, control flow, the built-in
// functions, the check sums, dates with the program's week rule, inputs.
#include "DateTimeFormat.h"
#include "ScriptEngine.h"
#include "ScriptExpression.h"
#include "ScopedEnv.h"

#include <QLocale>

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One input for RunScript: the name the script reads, one of the SCRIPT_TYPE_ codes, and the value
// as text, which the engine reads by that type.
struct Input
{
    const char* name;
    int type;
    const char* value;
};

// Compiles and runs a script with the inputs; the result text, or a note of
// the compile error.
QString RunScript(const QString& script, const std::vector<Input>& inputs = {})
{
    // Each call uses a new engine, so no variable or input carries over between cases. Inputs are
    // set only after a successful compile. The run error is checked before the result, so a
    // failing run comes back as its prefixed note rather than as whatever result it left.
    CScriptEngine engine;
    if (!engine.Compile(script))
        return QStringLiteral("<compile error> ") + engine.GetErrorText();
    for (const Input& input : inputs)
        engine.SetInput(QString::fromUtf8(input.name), input.type, QString::fromUtf8(input.value));
    engine.Run();
    if (!engine.GetRunError().isEmpty())
        return QStringLiteral("<run error> ") + engine.GetRunError();
    return engine.GetResult();
}

// A script and the exact text its run must give. A compile or run error comes back as the prefixed
// note from RunScript, so it fails the comparison.
struct RunCase
{
    const char* script;
    const char* result;
};

void CheckCases(const std::vector<RunCase>& cases)
{
    // Each case runs with no inputs. The script text goes into the failure message so the failing
    // case can be found in the list.
    for (const RunCase& c : cases)
        EXPECT_EQ(RunScript(QString::fromUtf8(c.script)).toStdString(), std::string(c.result))
            << c.script;
}

TEST(ScriptRun, ArithmeticAndPrecedence)
{
    // Integers divide toward zero and MOD takes the sign of the dividend: (0 - 7) / 2 is -3, and 7
    // MOD (0 - 3) is 1. MOD binds tighter than minus, so 0 - 7 MOD 3 is 0 - 1. *, / and MOD share
    // one level and group from the left: 2 * 3 MOD 4 is 6 MOD 4 = 2, where grouping on the right
    // would give 6. Division or MOD by zero gives 0, not an error, for integers and floats alike.
    CheckCases({
        {"RETURN 1", "1"},
        {"RETURN 7 / 2", "3"},
        {"RETURN (0 - 7) / 2", "-3"},
        {"RETURN FLOAT(7) / FLOAT(2)", "3.500000"},
        {"RETURN 7 / 0", "0"},
        {"RETURN 7 MOD 0", "0"},
        {"RETURN 0 - 7 MOD 3", "-1"},
        {"RETURN (0 - 7) MOD 3", "-1"},
        {"RETURN 7 MOD (0 - 3)", "1"},
        {"RETURN 2 + 3 * 4", "14"},
        {"RETURN (2 + 3) * 4", "20"},
        {"RETURN 10 - 4 - 3", "3"},
        {"RETURN 100 / 10 / 5", "2"},
        {"RETURN 2 * 3 MOD 4", "2"},
        {"RETURN ((((1))))", "1"},
        {"RETURN \"a\" + \"b\" + \"c\"", "abc"},
        {"RETURN 2.5", "2.500000"},
        {"RETURN 0.1 + 0.2", "0.300000"},
        {"RETURN FLOAT(1) / FLOAT(0)", "0.000000"},
        {"RETURN FLOAT(7) MOD FLOAT(2)", "1.000000"},
        {"RETURN FLOAT(7) MOD 0.0", "0.000000"},
        {"RETURN 1.5 * 2.0 - 0.25", "2.750000"},
        // 32-bit integers wrap and never trap.
        {"RETURN 2147483647 + 1", "-2147483648"},
        {"RETURN 65536 * 65536", "0"},
        {"RETURN 0 - 2147483647 - 2", "2147483647"},
        {"A = 0 - 2147483647 - 1\nRETURN A / (0 - 1)", "-2147483648"},
        {"A = 0 - 2147483647 - 1\nRETURN A MOD (0 - 1)", "0"},
        {"RETURN 99999999999", "2147483647"},
        {"RETURN INT(FVAL(\"1e300\") * FVAL(\"1e300\"))", "2147483647"},
        {"RETURN INT(FLOAT(0) - FVAL(\"1e300\"))", "-2147483648"},
        {"RETURN INT(FVAL(\"nan\"))", "0"},
    });
}

TEST(ScriptRun, ControlFlow)
{
    // STEP 4 from 1 visits 1, 5 and 9, building S = 1, 15, 159. STEP 0 - 3 from 10 visits 10, 7, 4
    // and 1, giving 10070401. A finished loop leaves the counter at the first value past the
    // bound, 4 for 1 TO 3. In the range case the counter takes 2147483640 and 2147483645; the next
    // step would pass 2147483647, so the body runs twice. String comparison is case-sensitive, and
    // a comparison's result can itself be compared.
    CheckCases({
        {"S = 0\nFOR I = 1 TO 10\nS = S + I\nNEXT I\nRETURN S", "55"},
        {"S = 0\nFOR I = 5 TO 1\nS = S + 1\nNEXT I\nRETURN S", "0"},
        {"S = 0\nFOR I = 1 TO 10 STEP 4\nS = S * 10 + I\nNEXT I\nRETURN S", "159"},
        {"S = 0\nFOR I = 1 TO 3\nFOR J = 1 TO I\nS = S + 1\nNEXT J\nNEXT I\nRETURN S", "6"},
        {"FOR I = 1 TO 3\nNEXT I\nRETURN I", "4"},
        // A negative step counts down; a step of 0 runs the body once.
        {"S = 0\nFOR I = 10 TO 1 STEP 0 - 3\nS = S * 100 + I\nNEXT I\nRETURN S", "10070401"},
        {"S = 0\nFOR I = 1 TO 3 STEP 0\nS = S + 1\nNEXT I\nRETURN S", "1"},
        {"S = 0\nFOR I = 3 TO 1 STEP 0\nS = S + 1\nNEXT I\nRETURN S", "0"},
        // A counter that would pass the integer range ends its loop.
        {"S = 0\nFOR I = 2147483640 TO 2147483647 STEP 5\nS = S + 1\nNEXT I\nRETURN S", "2"},
        {"I = 0\nTOP: I = I + 1\nIF I < 5 THEN GOTO TOP\nRETURN I", "5"},
        {"GOTO B\nA: RETURN \"a\"\nB: GOTO A", "a"},
        {"R$ = \"x\"\nIF 1 = 2 THEN\nR$ = \"y\"\nENDIF\nRETURN R$", "x"},
        {"IF 1 = 1 THEN\nRETURN \"first\"\nENDIF\nRETURN \"second\"", "first"},
        {"IF 2 > 1 THEN RETURN \"yes\"\nRETURN \"no\"", "yes"},
        {"IF \"a\" = \"A\" THEN RETURN \"same\"\nRETURN \"differs\"", "differs"},
        {"IF \"a\" <> \"A\" THEN RETURN \"differs\"\nRETURN \"same\"", "differs"},
        {"IF 2.5 >= 2.5 AND 1.0 < 2.0 THEN RETURN 1\nRETURN 0", "1"},
        {"IF (1 = 1) = (2 = 2) THEN RETURN 1\nRETURN 0", "1"},
        {"IF (1 = 1) <> (2 = 3) THEN RETURN 1\nRETURN 0", "1"},
    });

    // IF with ELSE, AND and OR (equal precedence, from the left).
    const QString choose = QStringLiteral(
        "IF A > 1 AND A < 5 OR A = 9 THEN\nR$ = \"in\"\nELSE\nR$ = \"out\"\nENDIF\nRETURN R$");
    // Each pair is an input value and the branch it must pick. 1 and 5 fail the strict bounds of A
    // > 1 AND A < 5, and 9 gets in only through OR.
    const std::pair<const char*, const char*> choices[] = {
        {"3", "in"}, {"9", "in"}, {"6", "out"}, {"0", "out"}, {"1", "out"}, {"5", "out"}};
    // The script is compiled again on every call, with A set as an integer input.
    for (const auto& [value, expected] : choices)
        EXPECT_EQ(RunScript(choose, {{"A", SCRIPT_TYPE_INTEGER, value}}),
                  QString::fromUtf8(expected))
            << value;
}

TEST(ScriptRun, StringFunctions)
{
    // Character codes are signed bytes, so CHR$(200) reads back as 200 - 256 = -56. CHR$ keeps the
    // low byte and drops any fraction: 321 gives 321 - 256 = 65, which is A, and 65.9 also gives
    // A. Code 128 maps to the euro sign in both directions. INSTR and MID$ count from 1. INSTR
    // gives -1 for a missing text or an empty pattern, and a start below 1 searches from the
    // beginning. Lengths past the end are clipped, and negative lengths give empty text.
    CheckCases({
        {"RETURN ASC(\"A\")", "65"},
        {"RETURN ASC(\"\")", "0"},
        {"RETURN ASC(CHR$(200))", "-56"},
        {"RETURN ASC(\"€\")", "-128"},
        {"RETURN LEN(\"abc\")", "3"},
        {"RETURN LEN(\"\")", "0"},
        {"RETURN LEN(CHR$(0))", "1"},
        {"RETURN VAL(\" -12x\")", "-12"},
        {"RETURN VAL(\"x\")", "0"},
        {"RETURN INSTR(\"ABC\", \"D\")", "-1"},
        {"RETURN INSTR(\"ABC\", \"\")", "-1"},
        {"RETURN INSTR(\"ABCABC\", \"BC\")", "2"},
        {"RETURN INSTR(\"ABCABC\", \"BC\", 3)", "5"},
        {"RETURN INSTR(\"ABCABC\", \"BC\", 0 - 4)", "2"},
        {"RETURN INSTR(\"ABCABC\", \"BC\", 99)", "-1"},
        {"RETURN INSTR(\"ABCABC\", \"abc\")", "-1"},
        {"RETURN INT(2.9)", "2"},
        {"RETURN INT(FLOAT(0) - 2.9)", "-2"},
        {"RETURN CHR$(65)", "A"},
        {"RETURN CHR$(321)", "A"},
        {"RETURN CHR$(65.9)", "A"},
        {"RETURN CHR$(128)", "€"},
        {"RETURN STR$(0 - 5)", "-5"},
        {"RETURN STR$(1.25)", "1.250000"},
        {"RETURN LEFT$(\"ABC\", 9)", "ABC"},
        {"RETURN LEFT$(\"ABC\", 2)", "AB"},
        {"RETURN LEFT$(\"ABC\", 0 - 1)", ""},
        {"RETURN RIGHT$(\"ABC\", 2)", "BC"},
        {"RETURN RIGHT$(\"ABC\", 7)", "ABC"},
        {"RETURN RIGHT$(\"ABC\", 0 - 7)", ""},
        {"RETURN MID$(\"ABC\", 5)", ""},
        {"RETURN MID$(\"ABC\", 4)", ""},
        {"RETURN MID$(\"ABCDE\", 2)", "BCDE"},
        {"RETURN MID$(\"ABCDE\", 2, 2)", "BC"},
        {"RETURN MID$(\"ABCDE\", 0, 2)", "AB"},
        {"RETURN MID$(\"ABCDE\", 4, 99)", "DE"},
        {"RETURN MID$(\"ABCDE\", 2, 0 - 1)", ""},
        {"RETURN UCASE$(\"aBc\")", "ABC"},
        {"RETURN LCASE$(\"aBc\")", "abc"},
        {"RETURN LTRIM$(\" \t a b \t \")", "a b \t "},
        {"RETURN RTRIM$(\" \t a b \t \")", " \t a b"},
        {"RETURN TRIM$(\" \t a b \t \")", "a b"},
        {"RETURN TRIM$(\"   \")", ""},
        {"RETURN FVAL(\" 2.5xyz\") * 2.0", "5.000000"},
        {"RETURN FVAL(\"abc\")", "0.000000"},
        {"RETURN FLOAT(3)", "3.000000"},
        {"RETURN \"say \\\"hi\\\"\"", "say \"hi\""},
        {"RETURN \"a\\nb\"", "aNb"},
        {"A$ = \"Hello\"\nB$ = A$ + \", \" + UCASE$(MID$(A$, 2, 3))\nRETURN B$", "Hello, ELL"},
    });
}

// A number in a text a script is given (FVAL's text, a floating input fed by
// a field or an element) is read as it was written: with either decimal
// separator, with grouping, on every locale alike; a separator open to both
// readings goes as the user's locale takes it. A text that begins with no
// number reads as 0, and the run keeps it to be told.
TEST(ScriptRun, ANumberInATextIsReadAsItIsWritten)
{
    // Each text with what FVAL and a float input must give under a German and under a US English
    // locale. The two columns differ only for 1.500 and 1,500, where a single separator followed
    // by three digits can be read either way.
    const struct
    {
        const char* text;
        const char* german;
        const char* english;
    } cases[] = {
        {"0,500", "0.500000", "0.500000"},
        {"0.500", "0.500000", "0.500000"},
        {"2,49", "2.490000", "2.490000"},
        {"2.49", "2.490000", "2.490000"},
        {"-2,5", "-2.500000", "-2.500000"},
        {"1.234,50", "1234.500000", "1234.500000"},
        {"1,234.50", "1234.500000", "1234.500000"},
        {"1 234,50", "1234.500000", "1234.500000"},
        {"1\u00a0234,50", "1234.500000", "1234.500000"},
        {"1'234.50", "1234.500000", "1234.500000"},
        {"2,49 EUR", "2.490000", "2.490000"},
        {"1.500", "1500.000000", "1.500000"},
        {"1,500", "1.500000", "1500.000000"},
        {"abc", "0.000000", "0.000000"},
        {"", "0.000000", "0.000000"},
        {"EUR 2,49", "0.000000", "0.000000"},
    };
    // Every case runs under both locales; the loop takes country and language from each pair.
    for (const auto& [country, language] : {std::pair{QLocale::Germany, QLocale::German},
                                            std::pair{QLocale::UnitedStates, QLocale::English}}) {
        const CScopedLocale user{QLocale(language, country)};
        const bool german = country == QLocale::Germany;
        for (const auto& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            const char* expected = german ? c.german : c.english;
            // The text is spliced into a script literal, so FVAL reads the same characters that
            // the float input gets below.
            EXPECT_EQ(RunScript(QStringLiteral("RETURN FVAL(\"%1\")").arg(text)).toStdString(),
                      expected)
                << c.text << (german ? " German" : " English");
            // The same text as a float input, read through the # suffix; it must give the value
            // FVAL gave.
            EXPECT_EQ(RunScript("RETURN Weight#", {{"Weight", SCRIPT_TYPE_FLOAT,
                                                     text.toUtf8().constData()}})
                          .toStdString(),
                      expected)
                << c.text << (german ? " German" : " English");
            // Only texts that begin with no number are expected in the unread list: abc, and EUR
            // 2,49, which the leading E catches. The empty text reads as 0 without being listed,
            // and 2,49 EUR still reads its leading number.
            const QStringList unread = text == QLatin1String("abc") || text.startsWith(u'E')
                                           ? QStringList{text}
                                           : QStringList{};
            CScriptEngine engine;
            ASSERT_TRUE(engine.Compile(QStringLiteral("RETURN FVAL(\"%1\") + Weight#").arg(text)));
            engine.SetInput(QStringLiteral("Weight"), SCRIPT_TYPE_FLOAT, text);
            engine.Run();
            // The script reads the text twice, through FVAL and through Weight#, yet the expected
            // list holds it once.
            EXPECT_EQ(engine.GetUnreadNumbers(), unread) << c.text;
            // Given a number again, the input is no longer told.
            engine.SetInput(QStringLiteral("Weight"), SCRIPT_TYPE_FLOAT, QStringLiteral("1"));
            engine.Run();
            // The expected list stays the same because the FVAL literal is compiled into the
            // script and still cannot be read.
            EXPECT_EQ(engine.GetUnreadNumbers(), unread) << c.text;
        }
    }
}

TEST(ScriptRun, CheckSums)
{
    // Each case: an algorithm number, the data, and the expected check text. Empty text marks data
    // the algorithm refuses, and the unknown numbers 8 and -1 give empty text too.
    const struct
    {
        int algorithm;
        const char* data;
        const char* check;
    } cases[] = {
        // Code 39 modulo 43.
        {0, "", ""},
        {0, "*", "0"},
        {0, "CODE39", "W"},
        {0, "code39", "W"},
        {0, "*AB*CD", "L"},
        {0, "a!b", ""},
        {0, "-. $/+%", "F"},
        // Modulo 10, weight 3 on the rightmost digit.
        {1, "400638133393", "1"},
        {3, "0 3600029145", "2"},
        {1, "12A", ""},
        {1, "", ""},
        {1, "   ", ""},
        {3, "9", "3"},
        // Modulo 10 over every character.
        {2, "", ""},
        {2, "1234", "8"},
        {2, "123", "6"},
        {2, "A", "9"},
        // Digit sum.
        {4, "123", "4"},
        {4, "", ""},
        {4, "1 2", "7"},
        {4, "1x", ""},
        {4, "55", "0"},
        // Four- and five-digit price fields.
        {5, "2875", "9"},
        {5, "1234", "9"},
        {5, "12", "6"},
        {5, "", "0"},
        {5, "$98.75", "8"},
        {5, "123456", "8"},
        {6, "14685", "6"},
        {6, "83", "0"},
        {6, "00000", "0"},
        {6, "2", "8"},
        // Eight-bit cyclic check.
        {7, "", "00"},
        {7, "1", "73"},
        {7, "X", "9F"},
        {7, "a", "9F"},
        {7, "G", ""},
        // Unknown algorithms.
        {8, "123", ""},
        {-1, "123", ""},
    };
    // Every case is checked twice: once by calling ScriptCheckSum directly and once through CSUM$
    // in a script.
    for (const auto& c : cases) {
        const QString data = QString::fromUtf8(c.data);
        EXPECT_EQ(ScriptCheckSum(c.algorithm, data).toStdString(), std::string(c.check))
            << c.algorithm << " " << c.data;
        // The same through a script, the algorithm from a variable.
        const QString script = QStringLiteral("N = %1 - %2\nRETURN CSUM$(N, D$)")
                                   .arg(std::max(c.algorithm, 0))
                                   .arg(std::max(-c.algorithm, 0));
        // The data goes in as a string input, so D$ in the script reads it unchanged.
        EXPECT_EQ(RunScript(script, {{"D", SCRIPT_TYPE_STRING, c.data}}).toStdString(),
                  std::string(c.check))
            << c.algorithm << " " << c.data;
    }
}

// Runs in UTC with a fixed clock.
class ScriptClockTest : public ::testing::Test
{
protected:
    // Saves TZ and whether it was set at all, then forces UTC. tzset makes the C library's local
    // time functions read the new value, so local and UTC dates agree for the fixed instants
    // below.
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz)
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Drops the fixed clock first so no later test keeps reading Now. Then it restores TZ, or
    // removes it if it was unset, and calls tzset again.
    void TearDown() override
    {
        SetScriptClock(nullptr);
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Builds an instant from UTC calendar fields with timegm, so TZ does not change it. The time
    // defaults to noon, which keeps every day well away from a date boundary.
    static std::time_t At(int year, int month, int day, int hour = 12, int minute = 0)
    {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return timegm(&t);
    }
    // Static because Now must be a plain function to be handed to SetScriptClock. A test that uses
    // the clock sets s_now before installing it.
    static std::time_t s_now;
    static std::time_t Now() { return s_now; }

    // Records whether TZ existed before SetUp, so TearDown can unset it instead of setting it to
    // an empty string.
    bool m_hadTz = false;
    std::string m_oldTz;
};

std::time_t ScriptClockTest::s_now = 0;

TEST_F(ScriptClockTest, ProgramWeekNumbers)
{
    // The program's weeks start on Monday, but its rule is not ISO 8601: Monday 31 December 2018
    // stays in week 53, where ISO would start week 1 of 2019.
    const struct
    {
        int year, month, day, week;
    } cases[] = {
        {2024, 1, 1, 1},    // Monday 1 January: week 1
        {2021, 1, 1, 53},   // Friday 1 January: the old year's last week
        {2021, 1, 3, 53},   // Sunday
        {2021, 1, 4, 1},    // Monday after
        {2022, 1, 1, 52},   // Saturday 1 January after a year with 52 weeks
        {2018, 12, 31, 53}, // Monday 31 December stays in the old year
        {2026, 1, 15, 3},   // 1 January 2026 is a Thursday
        {2026, 1, 1, 1},    {2026, 12, 31, 53},
        {2016, 1, 1, 53}, // Friday after a leap year ... 2015 had 53 weeks
    };
    for (const auto& c : cases) {
        // Each date is split back into calendar fields with gmtime_r, matching the UTC setting.
        // The week is then checked both through ProgramWeekNumber and through FormatDateTime's %W.
        const std::time_t when = At(c.year, c.month, c.day);
        std::tm local{};
        ASSERT_NE(gmtime_r(&when, &local), nullptr);
        EXPECT_EQ(ProgramWeekNumber(local), c.week) << c.year << "-" << c.month << "-" << c.day;
        // %02d pads one-digit weeks, so week 3 must print as 03.
        EXPECT_EQ(FormatDateTime(QStringLiteral("%W"), when), QString::asprintf("%02d", c.week));
    }
}

TEST_F(ScriptClockTest, DateAndTimeFunctions)
{
    // The clock is fixed at 12:34 on a Thursday before SetScriptClock is called, so every DATE$
    // and TIME$ call in this test reads that moment.
    s_now = At(2026, 1, 15, 12, 34);
    SetScriptClock(&ScriptClockTest::Now);
    // The optional second argument of DATE$ adds days. 0 - 20 goes 15 days back to the 31st of the
    // month before, then 5 more to the 26th. In DATE$, %U prints the program week like %W (03),
    // while TIME$ leaves %U to the C library's Sunday-based count (02). An empty format gives
    // empty text.
    CheckCases({
        {"RETURN DATE$(\"%Y-%m-%d\")", "2026-01-15"},
        {"RETURN DATE$(\"%Y-%m-%d\", 1)", "2026-01-16"},
        {"RETURN DATE$(\"%Y-%m-%d\", 0 - 20)", "2025-12-26"},
        {"RETURN DATE$(\"week %U/%W\")", "week 03/03"},
        {"RETURN TIME$(\"%H:%M\")", "12:34"},
        {"RETURN TIME$(\"%U\")", "02"},
        {"F$ = \"%d.%m.%y\"\nRETURN DATE$(F$, 7)", "22.01.26"},
        {"RETURN DATE$(\"\")", ""},
    });
    // Days far beyond any calendar neither overflow nor trap.
    RunScript(QStringLiteral("RETURN DATE$(\"%Y\", 2147483647)"));
    // The results of these two runs are not checked; the test only needs each run to return.
    RunScript(QStringLiteral("RETURN DATE$(\"%Y\", 0 - 2147483647 - 1)"));
}

TEST(ScriptRun, InputsAreTheNamesReadButNeverAssigned)
{
    CScriptEngine engine;
    ASSERT_EQ(engine.Compile(
                  QStringLiteral("T = 0\nFOR I = 1 TO QTY\nT = T + 1\nNEXT I\nDONE:\n"
                                 "RETURN PRICE$ + \" x\" + STR$(T) + \" @\" + STR$(RATE# * 2.0)")),
              TRUE);
    QStringList names;
    std::vector<int> types;
    // GetInputs fills the names and a parallel list of type codes and returns their count. Names
    // come back without their suffixes, in the order PRICE, QTY, RATE, which is not the order the
    // script first reads them.
    ASSERT_EQ(engine.GetInputs(names, types), 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("PRICE"), QStringLiteral("QTY"),
                                  QStringLiteral("RATE")}));
    EXPECT_EQ(types, (std::vector<int>{39, 37, 40}));

    // Names match regardless of case. The integer text " 3 pieces" reads as 3, so the loop runs
    // three times.
    engine.SetInput(QStringLiteral("price"), SCRIPT_TYPE_STRING, QStringLiteral("12"));
    engine.SetInput(QStringLiteral("Qty"), SCRIPT_TYPE_INTEGER, QStringLiteral(" 3 pieces"));
    engine.SetInput(QStringLiteral("rate"), SCRIPT_TYPE_FLOAT, QStringLiteral("1.25"));
    // Names of another type, and names that are no input, are ignored.
    engine.SetInput(QStringLiteral("price"), SCRIPT_TYPE_INTEGER, QStringLiteral("99"));
    engine.SetInput(QStringLiteral("unknown"), SCRIPT_TYPE_STRING, QStringLiteral("x"));
    // PRICE still gives 12 from its string input, which shows the integer 99 was dropped.
    engine.Run();
    EXPECT_EQ(engine.GetResult(), QStringLiteral("12 x3 @2.500000"));

    // Assigned names start from zero in every run; inputs keep their values.
    engine.Run();
    // If T kept its value between runs, this second run would count to 6 and give x6.
    EXPECT_EQ(engine.GetResult(), QStringLiteral("12 x3 @2.500000"));
}

TEST(ScriptRun, ResultIsThatOfTheLastStatement)
{
    CScriptEngine engine;
    // A run that ends at a GOTO beyond the last statement gives no result.
    ASSERT_EQ(
        engine.Compile(QStringLiteral("IF A = 1 THEN\nRETURN 1\nENDIF\nGOTO E\nRETURN 0\nE:")),
        TRUE);
    engine.SetInput(QStringLiteral("A"), SCRIPT_TYPE_INTEGER, QStringLiteral("2"));
    // With A = 2 the IF is skipped and GOTO E jumps to the label after the last statement. No
    // RETURN runs, so the result is a null string.
    engine.Run();
    EXPECT_EQ(engine.GetResult(), QString());
    engine.SetInput(QStringLiteral("A"), SCRIPT_TYPE_INTEGER, QStringLiteral("1"));
    // Setting A again on the same compiled engine needs no new compile, and this run reaches
    // RETURN 1.
    engine.Run();
    EXPECT_EQ(engine.GetResult(), QStringLiteral("1"));

    // A never compiled engine runs to an empty result.
    CScriptEngine empty;
    // Run on an engine with no compiled script does not fail and leaves the result empty.
    empty.Run();
    EXPECT_TRUE(empty.GetResult().isEmpty());
}

} // namespace
