// Numbers as people write them, read by the one reader every pane, dialog,
// script and filter reads them with.
#include "ScopedEnv.h"
#include "TypedAmount.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What ReadUserNumber gives, as text: the number, or "none".
std::string Read(const char* text)
{
    const std::optional<double> value = ReadUserNumber(QString::fromUtf8(text));
    return value ? QString::number(*value, 'g', 15).toStdString() : std::string("none");
}

// Groupings set apart by blanks, no-break spaces and apostrophes, either
// decimal separator, and a separator open to both readings as the user's
// locale takes it; a blank groups only before three digits, so that two
// numbers are never read as one.
TEST(TypedAmount, ANumberIsReadAsPeopleWriteIt)
{
    const struct
    {
        const char* text;
        const char* german;
        const char* english;
        const char* polish;
    } cases[] = {
        {"1234.50", "1234.5", "1234.5", "1234.5"},
        {"1234,50", "1234.5", "1234.5", "1234.5"},
        {"1 234,50", "1234.5", "1234.5", "1234.5"},
        {"1 234.50", "1234.5", "1234.5", "1234.5"},
        {"1\u00a0234,50", "1234.5", "1234.5", "1234.5"},
        {"1\u202f234,50", "1234.5", "1234.5", "1234.5"},
        {"1'234.50", "1234.5", "1234.5", "1234.5"},
        {"1\u2019234.50", "1234.5", "1234.5", "1234.5"},
        {"1 234 567", "1234567", "1234567", "1234567"},
        {"1.234,5", "1234.5", "1234.5", "1234.5"},
        {"1,234.5", "1234.5", "1234.5", "1234.5"},
        {" -0,5 ", "-0.5", "-0.5", "-0.5"},
        {"0,500", "0.5", "0.5", "0.5"},
        {"1.500", "1500", "1.5", "1.5"},
        {"1,500", "1.5", "1500", "1.5"},
        {"2 3", "none", "none", "none"},
        {"12 34", "none", "none", "none"},
        {"1 2345", "none", "none", "none"},
        {"abc", "none", "none", "none"},
        {"", "none", "none", "none"},
        {"10 kg", "none", "none", "none"},
    };
    const QLocale locales[] = {QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Polish, QLocale::Poland)};
    for (int which = 0; which < 3; ++which) {
        const CScopedLocale user(locales[which]);
        for (const auto& c : cases) {
            const char* expected = which == 0 ? c.german : which == 1 ? c.english : c.polish;
            EXPECT_EQ(Read(c.text), expected) << c.text << " " << locales[which].name().toStdString();
        }
    }
}

// Whatever a number is shown as, typed back unchanged it is the same number,
// under the user's separators of numbers: no grouping the reader could take
// for a decimal separator, no point where the user writes a comma.
TEST(TypedAmount, ANumberShownReadsBackAsTheSameNumber)
{
    const struct
    {
        QLocale locale;
        const char* half; // 0.5 as shown
    } locales[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.5"},
        {QLocale(QLocale::German, QLocale::Germany), "0,5"},
        {QLocale(QLocale::German, QLocale::Switzerland), "0.5"},
        {QLocale(QLocale::French, QLocale::France), "0,5"},
        {QLocale(QLocale::Polish, QLocale::Poland), "0,5"},
    };
    const struct
    {
        double value;
        int decimals;
    } values[] = {{0.5, -1},   {1234.5, -1}, {-3.25, -1}, {10, -1},    {0.001, -1},
                  {1.125, -1}, {1234.5, 2},  {-3.25, 2},  {1234567, 0}, {0.001, 3}};
    for (const auto& l : locales) {
        const CScopedLocale user(l.locale);
        EXPECT_EQ(UserNumberText(0.5).toStdString(), l.half) << l.locale.name().toStdString();
        for (const auto& v : values) {
            const QString shown = UserNumberText(v.value, v.decimals);
            const std::optional<double> read = ReadUserNumber(shown);
            ASSERT_TRUE(read.has_value()) << shown.toStdString() << " " << l.locale.name().toStdString();
            EXPECT_DOUBLE_EQ(*read, v.value) << shown.toStdString() << " " << l.locale.name().toStdString();
        }
        EXPECT_EQ(UserNumberText(-0.001, 1).toStdString(), UserNumberText(0, 1).toStdString());
    }
}

} // namespace
