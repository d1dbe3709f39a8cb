/*
 * Exercises the price format record and the list that owns the formats: the record's setters, the
 * standard format built from locale items, adding, finding and deleting, the dialog hooks in
 * s_dialogs, the library file in the folder named by TABREL_HOME, the block a sign stores through
 * Serialize, and text export. The helpers write archive bytes field by field, so the readers can
 * be fed any version's layout and damaged or lying data. The fixture points TABREL_HOME at a
 * temporary folder, restores it afterwards and clears the static hooks. Tests that need a list
 * holding only the standard format open a fresh CAppContext and reach the list through
 * ThePriceFormatList().
 */
#include "AppContext.h"
#include "Archive.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "PriceFormatList.h"
#include "SmallDisk.h"
#include "TextExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

using P = CPriceFormat;

// A format whose every field differs from the standard format's.
CPriceFormat SampleFormat(const QString& name)
{
    CPriceFormat f;
    f.m_name = name;
    f.m_partText[P::PART_PRIMARY_SYMBOL] = QString::fromUtf8("\u00a3");
    f.m_partText[P::PART_DECIMAL_SEPARATOR] = ",";
    f.m_partText[P::PART_SECONDARY_SYMBOL] = "p";
    // Index 0 is the primary symbol and index 4 the secondary symbol; 0.29 is picked because 0.29
    // * 100 is 28.999999999999996, so any percentage taken from it by truncation alone would read
    // 28 where the export test expects 29.
    f.m_partRatio = {0.5, 1.0, 0.29, 0.29, 0.4};
    f.m_partAlignment = {P::ALIGN_TOP, P::ALIGN_BASELINE, P::ALIGN_CENTRE, P::ALIGN_CENTRE,
                         P::ALIGN_BOTTOM};
    f.m_thousandsSeparator = "'";
    f.m_secondaryAlwaysShow = TRUE;
    f.m_secondaryNeverShow = FALSE;
    f.m_symbolAfterAmount = TRUE;
    f.m_showPrimaryAmount = FALSE;
    f.m_showZeroSecondary = FALSE;
    return f;
}

// One record laid out field by field as a program of some version wrote it;
// flags holds only the flags that version carries.
struct RawRecord
{
    // The name is written as it stands, including empty, so tests can put an unnamed or clashing
    // record into the data.
    QString name;
    // Only part 0 gets this text; every other part is written with an empty one.
    QString symbol;
    double ratio = 1.0; // of every part
    int alignment = 3;  // of every part
    // Written in order after the thousands separator: always-show, never-show, symbol-after,
    // show-primary, show-zero-secondary; the list's length is the version's flag count.
    std::vector<int> flags;
};

// Mirrors the order the loader reads: name, then text, ratio and alignment for each of the
// PART_COUNT parts, then the thousands separator, which is always ",", then the flags.
void PutRecord(CArchive& ar, const RawRecord& r)
{
    ar << r.name;
    for (int part = 0; part < P::PART_COUNT; ++part)
        ar << (part == 0 ? r.symbol : QString()) << r.ratio << r.alignment;
    ar << QString(",");
    for (int flag : r.flags)
        ar << flag;
}

// The count is written as given and need not match the records that follow, so a header can claim
// more or fewer records than the data holds, or a negative number.
QByteArray LibraryBytes(DWORD version, int count, const std::vector<RawRecord>& records)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    ar << version << count;
    for (const RawRecord& r : records)
        PutRecord(ar, r);
    return bytes;
}

// Unlike the library, the sign block carries no version word; how its flags are read depends on
// App().fileVersion.
QByteArray SignBlock(int count, const std::vector<RawRecord>& records)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    ar << count;
    for (const RawRecord& r : records)
        PutRecord(ar, r);
    return bytes;
}

// A load archive makes Serialize read a block and add its formats; damaged data comes out of here
// as a CArchiveException.
void ReadSignBlock(CPriceFormatList& list, QByteArray bytes)
{
    CArchive ar(&bytes, CArchive::load);
    list.Serialize(ar);
}

// A store archive makes Serialize write a count and then the records of the formats that
// s_isFormatUsed reports as used.
QByteArray WriteSignBlock(CPriceFormatList& list)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    list.Serialize(ar);
    return bytes;
}

// Counts StepIt calls so tests can check how often Serialize advances the progress; the other
// calls are ignored.
class CCountingProgress : public CProgressSeam
{
public:
    int steps = 0;
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override { ++steps; }
    void SetPos(int) override {}
};

// A stand-in for a combo or list box.
struct FakeControl
{
    // Starts with an item so the tests prove that filling a control clears it first.
    QStringList items{"left over"};
    void clear() { items.clear(); }
    void addItem(const QString& text) { items << text; }
};

// Every test runs in a fresh context with a program folder of its own.
class PriceFormatTest : public ::testing::Test
{
protected:
    // Creating the context and list in the member initialisers comes before this, so the list must
    // take its library path when it loads, not when it is made.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set and set-to-empty differ, so both whether the variable exists and its value are kept
        // for TearDown.
        homeWasSet = qEnvironmentVariableIsSet("TABREL_HOME");
        savedHome = qgetenv("TABREL_HOME");
        qputenv("TABREL_HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override
    {
        if (homeWasSet)
            qputenv("TABREL_HOME", savedHome);
        else
            qunsetenv("TABREL_HOME");
        // The hooks are static and outlive the test; lambdas left here capture locals of a
        // finished test and would be called by the next one.
        CPriceFormatList::s_isFormatUsed = nullptr;
        CPriceFormatList::s_dialogs = {};
    }

    // Matches GetLibraryPath once the list has loaded, as the round-trip test checks.
    QString LibraryPath() const { return home.path() + "/Tabrel.pff"; }
    void WriteLibrary(const QByteArray& bytes) const
    {
        QFile file(LibraryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An ASSERT inside this helper returns only from the helper, so a failed write does not
        // stop the calling test.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray ReadLibrary() const
    {
        QFile file(LibraryPath());
        // A missing or unopenable file reads as an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    bool homeWasSet = false;
    QByteArray savedHome;
    CAppContext context;
    // Catches message boxes so tests can count them and read the last text instead of a dialog
    // appearing.
    CMessageResponder messages;
    CPriceFormatList& list = ThePriceFormatList();
};

} // namespace

// --- the format record -----------------------------------------------------

TEST(PriceFormatRecord, SettersKeepTheFormatsOwnRules)
{
    CPriceFormat f;
    // The secondary amount and the decimal separator share ratio and alignment: setting the
    // amount's value sets the separator's too.
    f.SetPartRatio(P::PART_SECONDARY_AMOUNT, 0.5);
    f.SetPartAlignment(P::PART_SECONDARY_AMOUNT, P::ALIGN_TOP);
    EXPECT_EQ(f.GetPartRatio(P::PART_DECIMAL_SEPARATOR), 0.5);
    EXPECT_EQ(f.GetPartAlignment(P::PART_DECIMAL_SEPARATOR), P::ALIGN_TOP);
    // Other parts do not drag the separator along.
    f.SetPartRatio(P::PART_SECONDARY_SYMBOL, 0.3);
    EXPECT_EQ(f.GetPartRatio(P::PART_DECIMAL_SEPARATOR), 0.5);

    // Setting the secondary symbol's text also sets m_showPrimaryAmount: a non-empty text turns it
    // off, an empty one back on.
    f.SetPartText(P::PART_SECONDARY_SYMBOL, "c");
    EXPECT_EQ(f.m_showPrimaryAmount, FALSE);
    f.SetPartText(P::PART_SECONDARY_SYMBOL, "");
    EXPECT_EQ(f.m_showPrimaryAmount, TRUE);

    // The thousands separator is kept in m_thousandsSeparator rather than in the five-part arrays,
    // and the part setter and getter both route to it.
    f.SetPartText(P::PART_THOUSANDS_SEPARATOR, ".");
    EXPECT_EQ(f.m_thousandsSeparator, ".");
    EXPECT_EQ(f.GetPartText(P::PART_THOUSANDS_SEPARATOR), ".");

    const CPriceFormat before = f;
    // Out-of-range indices are ignored by every setter; the getters answer an empty text and a
    // ratio of 1.0 for them.
    for (int bad : {-1, 6, 1000}) {
        f.SetPartText(bad, "x");
        f.SetPartRatio(bad, 0.1);
        f.SetPartAlignment(bad, 0);
        EXPECT_EQ(f.GetPartText(bad), QString()) << bad;
        EXPECT_EQ(f.GetPartRatio(bad), 1.0) << bad;
    }
    // Whole-record equality proves no bad index wrote into any field.
    EXPECT_EQ(f, before);
}

TEST(PriceFormatRecord, EveryWholePercentageComesBackAsItself)
{
    // The wizard stores size * 0.01; 29 * 0.01 * 100 is 28.999999999999996.
    CPriceFormat f;
    // Each ratio stored as percent * 0.01 must read back as that same whole percent, even where
    // the product falls just under it.
    for (int percent = 10; percent <= 100; ++percent) {
        f.SetPartRatio(P::PART_PRIMARY_SYMBOL, percent * 0.01);
        EXPECT_EQ(f.GetRatioPercent(P::PART_PRIMARY_SYMBOL), percent);
    }
    // 0.555 * 100 is 55.5 or just under; a rounding conversion would give 56, so only tiny errors
    // below a whole number are absorbed.
    f.SetPartRatio(P::PART_PRIMARY_SYMBOL, 0.555);
    EXPECT_EQ(f.GetRatioPercent(P::PART_PRIMARY_SYMBOL), 55); // still the integer part
}

// --- the standard format ---------------------------------------------------

TEST_F(PriceFormatTest, StandardFormatComesFromTheSystemLocale)
{
    // QLocale::system() cannot be pinned inside a running test, so this holds
    // whatever the machine's locale is; the table test below pins the rules.
    const CPriceFormat* standard = list.GetStandardFormat();
    // A new list holds the standard format and nothing else, found under its fixed name.
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.FindFormat("Standard Format"), standard);
    EXPECT_EQ(standard->m_name, "Standard Format");
    EXPECT_EQ(standard->GetPartText(P::PART_PRIMARY_SYMBOL), GetLocaleString(LOCALE_SCURRENCY));
    EXPECT_EQ(standard->GetPartText(P::PART_DECIMAL_SEPARATOR),
              GetLocaleString(LOCALE_SMONDECIMALSEP));
    EXPECT_EQ(standard->m_thousandsSeparator, GetLocaleString(LOCALE_SMONTHOUSANDSEP));
    const int mode = GetLocaleString(LOCALE_ICURRENCY).toInt();
    // Currency modes 1 and 3 put the symbol after the amount; 0 and 2 before it.
    EXPECT_EQ(standard->m_symbolAfterAmount, (mode == 1 || mode == 3) ? TRUE : FALSE);
    // Passing GetLocaleString as the lookup rebuilds exactly the list's own standard format.
    EXPECT_EQ(*standard, CPriceFormatList::MakeStandardFormat(GetLocaleString));
}

TEST(PriceFormatStandard, MadeFromTheMonetaryLocaleItems)
{
    struct Case
    {
        const char* currencyMode;
        BOOL after;
    };
    // An empty mode is taken like mode 0, putting the symbol before the amount.
    const Case cases[] = {{"0", FALSE}, {"1", TRUE}, {"2", FALSE}, {"3", TRUE}, {"", FALSE}};
    for (const Case& c : cases) {
        // Each item answers a text of its own, so a wrong item shows.
        const std::map<int, QString> items = {
            {LOCALE_SDECIMAL, "d"},        {LOCALE_STHOUSAND, "t"},
            {LOCALE_SCURRENCY, "kr"},      {LOCALE_SMONDECIMALSEP, ":"},
            {LOCALE_SMONTHOUSANDSEP, "_"}, {LOCALE_ICURRENCY, c.currencyMode},
        };
        const CPriceFormat f = CPriceFormatList::MakeStandardFormat([&items](int item) {
            const auto it = items.find(item);
            return it != items.end() ? it->second : QString();
        });
        SCOPED_TRACE(c.currencyMode);
        EXPECT_EQ(f.m_name, "Standard Format");
        // Only the currency symbol at index 0 and the monetary decimal separator at index 2 carry
        // text; the monetary thousands separator goes to its own field.
        EXPECT_EQ(f.m_partText, (std::array<QString, 5>{"kr", "", ":", "", ""}));
        EXPECT_EQ(f.m_thousandsSeparator, "_");
        // Every ratio 1.0 and every alignment 3 are the defaults for all five parts.
        EXPECT_EQ(f.m_partRatio, (std::array<double, 5>{1.0, 1.0, 1.0, 1.0, 1.0}));
        EXPECT_EQ(f.m_partAlignment, (std::array<int, 5>{3, 3, 3, 3, 3}));
        EXPECT_EQ(f.m_symbolAfterAmount, c.after);
        EXPECT_EQ(f.m_secondaryAlwaysShow, FALSE);
        EXPECT_EQ(f.m_secondaryNeverShow, FALSE);
        EXPECT_EQ(f.m_showPrimaryAmount, TRUE);
        EXPECT_EQ(f.m_showZeroSecondary, TRUE);
    }
}

// --- adding, finding and deleting ------------------------------------------

TEST_F(PriceFormatTest, AddStoresACopyUnderItsExactName)
{
    CPriceFormat sale = SampleFormat("Sale");
    CPriceFormat* stored = list.AddFormat(sale);
    ASSERT_NE(stored, nullptr);
    // The list keeps its own copy; the returned pointer is not the caller's object.
    EXPECT_NE(stored, &sale);
    EXPECT_EQ(*stored, sale);
    EXPECT_EQ(list.FindFormat("Sale"), stored);
    // Names match exactly: case and trailing spaces both count.
    EXPECT_EQ(list.FindFormat("sale"), nullptr);
    EXPECT_EQ(list.FindFormat("Sale "), nullptr);

    // The same name again replaces the settings, and the format stays where
    // price elements may point at it.
    sale.m_partText[0] = "$";
    // Adding an existing name overwrites that format in place and returns the same pointer, so the
    // count stays 2.
    EXPECT_EQ(list.AddFormat(sale), stored);
    EXPECT_EQ(stored->m_partText[0], "$");
    EXPECT_EQ(list.GetCount(), 2);

    // An empty name is refused with nullptr and without any message.
    EXPECT_EQ(list.AddFormat(SampleFormat("")), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(PriceFormatTest, TheBuiltInFormatIsNeitherReplacedNorDeleted)
{
    CPriceFormat* standard = list.GetStandardFormat();
    const CPriceFormat before = *standard;
    // Both adding a format under the standard name and deleting the standard are refused, and the
    // standard's settings are unchanged.
    EXPECT_EQ(list.AddFormat(SampleFormat("Standard Format")), nullptr);
    EXPECT_FALSE(list.DeleteFormat(standard));
    EXPECT_EQ(list.FindFormat("Standard Format"), standard);
    EXPECT_EQ(*standard, before);
}

TEST_F(PriceFormatTest, DeleteFreesOnlyWhatTheListHolds)
{
    CPriceFormat* stored = list.AddFormat(SampleFormat("Sale"));
    CPriceFormat lookalike = SampleFormat("Sale");
    // Deleting compares addresses, not contents: an equal copy elsewhere and nullptr are both
    // refused.
    EXPECT_FALSE(list.DeleteFormat(&lookalike));
    EXPECT_FALSE(list.DeleteFormat(nullptr));
    EXPECT_EQ(list.FindFormat("Sale"), stored);

    EXPECT_TRUE(list.DeleteFormat(stored));
    EXPECT_EQ(list.FindFormat("Sale"), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(PriceFormatTest, ControlsListTheNamesWithTheStandardOnlyWhenAsked)
{
    list.AddFormat(SampleFormat("Zed"));
    list.AddFormat(SampleFormat("Alpha"));
    FakeControl combo;
    // The second argument decides whether the standard format is listed; names come out sorted and
    // the left-over item is gone.
    list.FillComboBox(&combo, true);
    EXPECT_EQ(combo.items, (QStringList{"Alpha", "Standard Format", "Zed"}));
    FakeControl box;
    list.FillListBox(&box, false);
    EXPECT_EQ(box.items, (QStringList{"Alpha", "Zed"}));
}

// --- the dialogs' operations -----------------------------------------------

TEST_F(PriceFormatTest, SelectWithOnlyTheStandardFormatAsksNobody)
{
    int asked = 0;
    CPriceFormatList::s_dialogs.select = [&asked](QWidget*, const QString&, bool, QString&) {
        ++asked;
        return true;
    };
    // With no format but the standard there is nothing to choose: the result is the standard when
    // it may be included, nullptr otherwise, and the dialog is never shown.
    EXPECT_EQ(list.SelectFormat(nullptr, QString(), true), list.GetStandardFormat());
    EXPECT_EQ(list.SelectFormat(nullptr, QString(), false), nullptr);
    EXPECT_EQ(asked, 0);
}

TEST_F(PriceFormatTest, SelectReturnsTheChosenFormatOrNothingOnCancel)
{
    CPriceFormat* sale = list.AddFormat(SampleFormat("Sale"));
    list.AddFormat(SampleFormat("Offer"));
    QString seenInitial;
    bool seenInclude = true;
    bool pressOk = true;
    QString answer = "Sale";
    CPriceFormatList::s_dialogs.select = [&](QWidget*, const QString& initial, bool include,
                                             QString& chosen) {
        seenInitial = initial;
        seenInclude = include;
        chosen = answer;
        return pressOk;
    };
    // The name the dialog hands back decides the result, not the initial name, which is only
    // passed through with the include flag.
    EXPECT_EQ(list.SelectFormat(nullptr, "Offer", false), sale);
    EXPECT_EQ(seenInitial, "Offer");
    EXPECT_FALSE(seenInclude);

    answer = "Standard Format"; // not offered without the standard format
    // Choosing the standard name when it was not offered gives nullptr; offered, it gives the
    // standard.
    EXPECT_EQ(list.SelectFormat(nullptr, QString(), false), nullptr);
    EXPECT_EQ(list.SelectFormat(nullptr, QString(), true), list.GetStandardFormat());

    pressOk = false;
    answer = "Sale";
    // Cancel gives nullptr even though the chosen name is valid.
    EXPECT_EQ(list.SelectFormat(nullptr, QString(), true), nullptr);
}

TEST_F(PriceFormatTest, NewFormatStartsFromTheStandardAndAddsOnFinish)
{
    const CPriceFormat standard = *list.GetStandardFormat();
    CPriceFormat seen;
    bool finish = false;
    QString name = "Fresh";
    // The wizard gets a working copy that starts as the standard format.
    CPriceFormatList::s_dialogs.wizard = [&](QWidget*, CPriceFormat& working) {
        seen = working;
        working.m_name = name;
        working.SetPartText(P::PART_SECONDARY_SYMBOL, "c");
        return finish;
    };
    // Cancelling adds nothing.
    EXPECT_EQ(list.NewFormat(nullptr), nullptr); // cancelled
    EXPECT_EQ(seen, standard);
    EXPECT_EQ(list.GetCount(), 1);

    finish = true;
    CPriceFormat* made = list.NewFormat(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(list.FindFormat("Fresh"), made);
    EXPECT_EQ(made->GetPartText(P::PART_PRIMARY_SYMBOL), standard.m_partText[0]);
    EXPECT_EQ(made->GetPartText(P::PART_SECONDARY_SYMBOL), "c");
    // The wizard's SetPartText turned showPrimaryAmount off, and that flag is kept in the added
    // format.
    EXPECT_EQ(made->m_showPrimaryAmount, FALSE);

    // A wizard that leaves the standard name makes nothing and spoils nothing.
    name = "Standard Format";
    // Finishing under the standard name goes through the add rules, which refuse it, so nullptr
    // comes back and the standard is unchanged.
    EXPECT_EQ(list.NewFormat(nullptr), nullptr);
    EXPECT_EQ(*list.GetStandardFormat(), standard);
}

TEST_F(PriceFormatTest, EditCopiesEverythingButTheNameBackOnOk)
{
    CPriceFormat* sale = list.AddFormat(SampleFormat("Sale"));
    bool ok = false;
    // The sheet edits a working copy: cancel leaves the format as it was; OK copies every field
    // except the name, so the pointer and lookups by the old name stay valid.
    CPriceFormatList::s_dialogs.propertySheet = [&ok](QWidget*, CPriceFormat& working) {
        working.m_name = "Renamed";
        working.m_secondaryNeverShow = TRUE;
        working.SetPartRatio(P::PART_SECONDARY_AMOUNT, 0.6);
        return ok;
    };
    EXPECT_FALSE(list.EditFormat(nullptr, sale));
    EXPECT_EQ(*sale, SampleFormat("Sale"));

    ok = true;
    EXPECT_TRUE(list.EditFormat(nullptr, sale));
    EXPECT_EQ(sale->m_name, "Sale");
    EXPECT_EQ(sale->m_secondaryNeverShow, TRUE);
    EXPECT_EQ(sale->GetPartRatio(P::PART_DECIMAL_SEPARATOR), 0.6);
    EXPECT_EQ(list.FindFormat("Sale"), sale);
    EXPECT_EQ(list.FindFormat("Renamed"), nullptr);
}

// --- the library file ------------------------------------------------------

TEST_F(PriceFormatTest, LibraryRoundTripsThroughTheProgramFolder)
{
    // A missing file is not an error: false comes back and no message is shown.
    EXPECT_FALSE(list.LoadLibrary()); // no file yet: nothing read, no message
    EXPECT_EQ(list.GetLibraryPath(), LibraryPath());
    list.AddFormat(SampleFormat("Sale"));
    CPriceFormat plain = SampleFormat("Plain");
    // All texts empty so the round trip also covers empty strings.
    plain.m_partText = {"", "", "", "", ""};
    plain.m_thousandsSeparator.clear();
    list.AddFormat(plain);
    ASSERT_TRUE(list.SaveLibrary());

    const QByteArray bytes = ReadLibrary();
    // Header: a 32-bit little-endian version, then a 32-bit record count.
    ASSERT_GE(bytes.size(), 8);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), 514u);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 4), 2); // the standard is not saved

    {
        // The fresh context gives a separate list, which loads the two saved records next to its
        // own standard format.
        CAppContext fresh;
        CPriceFormatList& loaded = ThePriceFormatList();
        EXPECT_TRUE(loaded.LoadLibrary());
        EXPECT_EQ(loaded.GetCount(), 3);
        ASSERT_NE(loaded.FindFormat("Sale"), nullptr);
        ASSERT_NE(loaded.FindFormat("Plain"), nullptr);
        EXPECT_EQ(*loaded.FindFormat("Sale"), SampleFormat("Sale"));
        EXPECT_EQ(*loaded.FindFormat("Plain"), plain);
        EXPECT_EQ(loaded.FindFormat("Standard Format"), loaded.GetStandardFormat());
    }
    EXPECT_EQ(messages.Count(), 0);
}

// A format named and made in any language is written whole without a
// question and comes back as one format of that name.
TEST_F(PriceFormatTest, FormatsInEveryLanguageAreKeptWhole)
{
    // Saving is refused until the library has been loaded, so the test loads first.
    list.LoadLibrary();
    list.AddFormat(SampleFormat("Sale"));
    // The layout test writes texts as single bytes; this name and symbol use a character outside
    // that byte range, and must still be saved without a message and read back whole.
    CPriceFormat zloty = SampleFormat(QStringLiteral(u"Z\u0142oty"));
    zloty.m_partText[0] = QStringLiteral(u"z\u0142");
    list.AddFormat(zloty);
    ASSERT_TRUE(list.SaveLibrary());
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    CPriceFormatList again;
    ASSERT_TRUE(again.LoadLibrary());
    const CPriceFormat* read = again.FindFormat(QStringLiteral(u"Z\u0142oty"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_partText[0], QStringLiteral(u"z\u0142"));
    // The name appears once, so reading does not turn it into two formats.
    EXPECT_EQ(again.GetFormatNames(true).count(QStringLiteral(u"Z\u0142oty")), 1);
    EXPECT_NE(again.FindFormat("Sale"), nullptr);
}

TEST_F(PriceFormatTest, LibraryRecordLayout)
{
    CPriceFormat f;
    f.m_name = "A";
    f.m_partText[0] = QString::fromUtf8("\u20ac");
    f.m_partText[2] = ".";
    f.m_partRatio[0] = 0.5;
    f.m_partAlignment[0] = 0;
    f.m_thousandsSeparator = ",";
    f.m_secondaryAlwaysShow = TRUE;
    f.m_secondaryNeverShow = FALSE;
    f.m_symbolAfterAmount = TRUE;
    f.m_showPrimaryAmount = FALSE;
    f.m_showZeroSecondary = TRUE;
    // Loading first, even with no file, is what allows SaveLibrary to write.
    list.LoadLibrary();
    list.AddFormat(f);
    ASSERT_TRUE(list.SaveLibrary());

    QByteArray expected;
    const auto i32 = [&expected](qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        expected.append(b, 4);
    };
    const auto f64 = [&expected](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        expected.append(b, 8);
    };
    // A single length byte, enough for these short strings, then the bytes.
    const auto str = [&expected](const QByteArray& s) {
        expected.append(char(s.size()));
        expected.append(s);
    };
    // Version 514, then a count of 1.
    i32(514);
    i32(1);
    str("A");
    const QByteArray texts[5] = {"\x80", "", ".", "", ""}; // the euro sign in Windows-1252
    for (int part = 0; part < 5; ++part) {
        str(texts[part]);
        // Part 0 holds the values set above; parts 1 to 4 keep the defaults 1.0 and 3.
        f64(part == 0 ? 0.5 : 1.0);
        i32(part == 0 ? 0 : 3);
    }
    // The thousands separator follows the five parts.
    str(",");
    // The five flags as 32-bit ints in the record's order: always-show 1, never-show 0,
    // symbol-after 1, show-primary 0, show-zero-secondary 1.
    for (int flag : {1, 0, 1, 0, 1})
        i32(flag);
    // Comparing hex text makes a failure print the differing bytes readably.
    EXPECT_EQ(ReadLibrary().toHex(' '), expected.toHex(' '));
}

TEST_F(PriceFormatTest, FlagsMissingFromOlderFilesTakeTheirDefaults)
{
    // Every flag that a version carries is written as the opposite of its
    // default; the ones it lacks must come back as the defaults.
    const int written[5] = {1, 1, 1, 0, 0};
    const int defaults[5] = {0, 0, 0, 1, 1};
    // A flag is in the data from its gate version on; the versions tried sit on each side of every
    // gate. For version 249 the record carries the first two flags, so symbol-after reads its
    // default 0 and the last two read 1.
    const DWORD gates[5] = {104, 230, 250, 264, 400};
    for (DWORD version : {0u, 103u, 104u, 229u, 230u, 249u, 250u, 263u, 264u, 399u, 400u, 514u}) {
        SCOPED_TRACE(version);
        // Ratio 0.75 and alignment 1 go to every part, so checking part 4 shows the whole record
        // was parsed in step.
        RawRecord r{"Old", "$", 0.75, 1, {}};
        int expected[5];
        for (int i = 0; i < 5; ++i) {
            const bool present = version >= gates[i];
            if (present)
                r.flags.push_back(written[i]);
            expected[i] = present ? written[i] : defaults[i];
        }
        const auto check = [&expected](const CPriceFormat* f) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetPartText(0), "$");
            EXPECT_EQ(f->GetPartRatio(4), 0.75);
            EXPECT_EQ(f->GetPartAlignment(4), 1);
            EXPECT_EQ(f->m_thousandsSeparator, ",");
            EXPECT_EQ(f->m_secondaryAlwaysShow, expected[0]);
            EXPECT_EQ(f->m_secondaryNeverShow, expected[1]);
            EXPECT_EQ(f->m_symbolAfterAmount, expected[2]);
            EXPECT_EQ(f->m_showPrimaryAmount, expected[3]);
            EXPECT_EQ(f->m_showZeroSecondary, expected[4]);
        };

        // A library of that version.
        WriteLibrary(LibraryBytes(version, 1, {r}));
        {
            CAppContext fresh;
            EXPECT_TRUE(ThePriceFormatList().LoadLibrary());
            check(ThePriceFormatList().FindFormat("Old"));
        }
        // A sign of that version: the sign's version gates, not the library's.
        {
            CAppContext fresh;
            // The sign block's flags are gated by App().fileVersion, not by any library version.
            App().fileVersion = int(version);
            ReadSignBlock(ThePriceFormatList(), SignBlock(1, {r}));
            check(ThePriceFormatList().FindFormat("Old"));
        }
    }
}

// A library record named like the built-in format cannot replace it: the
// other records are used, and the file, which holds a record the program
// cannot use, is kept as it is with a word, also when it holds nothing else.
TEST_F(PriceFormatTest, LibraryRecordNamedLikeTheStandardFormatKeepsTheFile)
{
    // Its flags are the opposite of the defaults, so any leak into the standard format would show.
    const RawRecord clash{"Standard Format", "X", 0.2, 0, {1, 1, 1, 0, 0}};
    const struct
    {
        const char* what;
        QByteArray bytes;
        QStringList names;
    } cases[] = {
        {"beside others",
         LibraryBytes(514, 3,
                      {{"Before", "b", 1.0, 3, {0, 0, 0, 1, 1}},
                       clash,
                       {"After", "a", 1.0, 3, {0, 0, 0, 1, 1}}}),
         {"After", "Before"}},
        {"alone", LibraryBytes(514, 1, {clash}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLibrary(c.bytes);
        messages.Clear();
        CAppContext fresh;
        CPriceFormatList& loaded = ThePriceFormatList();
        CPriceFormat* standard = loaded.GetStandardFormat();
        const CPriceFormat before = *standard;
        // The clash makes the load incomplete: false comes back, the other records are still
        // added, and the names come back sorted.
        EXPECT_FALSE(loaded.LoadLibrary());
        EXPECT_EQ(loaded.FindFormat("Standard Format"), standard);
        EXPECT_EQ(*standard, before);
        EXPECT_EQ(loaded.GetFormatNames(false), c.names);
        // One message naming the file's path and the quoted clashing name.
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_TRUE(messages.LastText().contains(LibraryPath()));
        EXPECT_TRUE(messages.LastText().contains("\"Standard Format\""));
        // The file is kept, so the save is refused and the bytes stay as written.
        EXPECT_FALSE(loaded.SaveLibrary());
        EXPECT_EQ(ReadLibrary(), c.bytes);
    }
}

TEST_F(PriceFormatTest, LibraryReadingStopsAtAnEmptyNameOrDamage)
{
    const RawRecord one{"One", "1", 1.0, 3, {0, 0, 0, 1, 1}};
    const RawRecord two{"Two", "2", 1.0, 3, {0, 0, 0, 1, 1}};
    const RawRecord unnamed{"", "?", 1.0, 3, {0, 0, 0, 1, 1}};
    const QByteArray whole = LibraryBytes(514, 2, {one, two});

    struct Case
    {
        const char* what;
        QByteArray bytes;
        QStringList names; // what the list holds afterwards, standard excepted
        bool complete;
    };
    // A cut record is dropped while earlier whole records stay; a count that is negative or larger
    // than the data can hold keeps nothing at all; leftover bytes or a count below the records
    // marks the file incomplete although what was read is used.
    const Case cases[] = {
        {"whole file", whole, {"One", "Two"}, true},
        {"empty name", LibraryBytes(514, 3, {one, unnamed, two}), {"One"}, false},
        {"cut inside the second record", whole.left(whole.size() - 5), {"One"}, false},
        {"count beyond the data", LibraryBytes(514, 0x7FFFFFFF, {one}), {}, false},
        {"negative count", LibraryBytes(514, -1, {one}), {}, false},
        {"cut inside the header", whole.left(6), {}, false},
        {"empty file", QByteArray(), {}, false},
        // A record count of 0 before records, and data after the last
        // record: the file holds more than was read.
        {"count reads 0 before records", LibraryBytes(514, 0, {one, two}), {}, false},
        {"data after the last record", whole + QByteArray("\x01\x02", 2), {"One", "Two"}, false},
        {"a record after the count's last", LibraryBytes(514, 1, {one, two}), {"One"}, false},
        // Both records of one name stay in the file, which is kept.
        {"same name twice: the later is used",
         LibraryBytes(514, 3, {one, {"One", "later", 1.0, 3, {0, 0, 0, 1, 1}}, two}),
         {"One", "Two"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLibrary(c.bytes);
        messages.Clear();
        CAppContext fresh;
        CPriceFormatList& loaded = ThePriceFormatList();
        // The result is true only when the file was read whole with nothing left over.
        EXPECT_EQ(loaded.LoadLibrary(), c.complete);
        EXPECT_EQ(loaded.GetFormatNames(false), c.names);
        EXPECT_NE(loaded.GetStandardFormat(), nullptr);
        // A library not read whole is named once and kept as it is, even
        // when the session changes the formats and saves at exit.
        EXPECT_EQ(messages.Count(), c.complete ? 0 : 1);
        // A kept library is one the list will not overwrite.
        EXPECT_EQ(loaded.IsLibraryKept(), !c.complete);
        if (!c.complete) {
            EXPECT_TRUE(messages.LastText().contains(LibraryPath()));
            loaded.AddFormat(SampleFormat("Session"));
            // Even with a new format in memory the save is refused, the file keeps its bytes, and
            // no second message is added.
            EXPECT_FALSE(loaded.SaveLibrary());
            EXPECT_EQ(ReadLibrary(), c.bytes);
            EXPECT_EQ(messages.Count(), 1);
        }
    }
    // None of the cases' records reached the list reached here, which holds only the standard
    // format.
    EXPECT_EQ(ThePriceFormatList().GetCount(), 1);
    messages.Clear();

    WriteLibrary(LibraryBytes(514, 2, {one, {"One", "later", 1.0, 3, {0, 0, 0, 1, 1}}}));
    list.LoadLibrary();
    // Of two records with one name the later settings win, and the message says so.
    EXPECT_EQ(list.FindFormat("One")->GetPartText(0), "later");
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(
        "it holds two price formats named \"One\"; the later one is used"))
        << messages.LastText().toStdString();
}

TEST_F(PriceFormatTest, SavingWithOnlyTheStandardFormatRemovesTheFile)
{
    WriteLibrary(LibraryBytes(514, 1, {{"Old", "o", 1.0, 3, {0, 0, 0, 1, 1}}}));
    ASSERT_TRUE(list.LoadLibrary());
    // Once only the standard format is left there is nothing to store.
    ASSERT_TRUE(list.DeleteFormat(list.FindFormat("Old")));
    EXPECT_TRUE(list.SaveLibrary());
    // Saving then removes the file instead of writing an empty library.
    EXPECT_FALSE(QFile::exists(LibraryPath()));
    // A second save, with no file to remove, still succeeds without a message.
    EXPECT_TRUE(list.SaveLibrary()); // nothing to remove is no failure
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(PriceFormatTest, SavingBeforeLoadingLeavesTheUsersFileAlone)
{
    const QByteArray bytes = LibraryBytes(514, 1, {{"Mine", "m", 1.0, 3, {0, 0, 0, 1, 1}}});
    WriteLibrary(bytes);
    list.AddFormat(SampleFormat("Session"));
    // Without a load the list does not know the file's contents, so the save is refused and the
    // user's file keeps its bytes.
    EXPECT_FALSE(list.SaveLibrary());
    EXPECT_EQ(ReadLibrary(), bytes);
}

TEST_F(PriceFormatTest, ALibraryThatCannotBeOpenedIsNamedOnceAndLeftAlone)
{
    // A folder at the file's path makes opening fail.
    ASSERT_TRUE(QDir(home.path()).mkdir("Tabrel.pff")); // a folder where the file belongs
    EXPECT_FALSE(list.LoadLibrary());
    // The failure is reported once with the path; the later refused save adds no message and
    // leaves the folder, while formats added in memory still work.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(LibraryPath()));
    list.AddFormat(SampleFormat("Sale"));
    EXPECT_FALSE(list.SaveLibrary());
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_TRUE(QFileInfo(LibraryPath()).isDir());
    EXPECT_NE(list.FindFormat("Sale"), nullptr);
}

// On a full disk the save fails with a message and the old library is left
// whole, and so it is when the formats were all deleted.
TEST_F(PriceFormatTest, AFullDiskLeavesTheOldLibraryWhole)
{
    CSmallDisk disk(256);
    // Where a small disk cannot be made here the test is skipped with the reason.
    if (!disk.Available())
        GTEST_SKIP() << disk.Why().toStdString();
    // TearDown restores the variable set by SetUp, so this redirect ends with the test.
    qputenv("TABREL_HOME", QFile::encodeName(disk.Path()));
    const QString path = disk.FilePath("Tabrel.pff");
    list.LoadLibrary();
    ASSERT_EQ(list.GetLibraryPath(), path);
    list.AddFormat(SampleFormat("Sale"));
    ASSERT_TRUE(list.SaveLibrary());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    // a library larger than the room left
    for (int i = 0; i < 400; ++i) {
        CPriceFormat big = SampleFormat(QString("Format %1").arg(i));
        big.m_partText[P::PART_SECONDARY_SYMBOL] = QString(200, QChar('x'));
        list.AddFormat(big);
    }
    disk.Fill();
    EXPECT_FALSE(list.SaveLibrary());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The failed save leaves the earlier library byte for byte.
    EXPECT_EQ(saved.readAll(), before);
    saved.close();
    // Only the library remains in the folder, so the failed save leaves nothing of its own behind.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({"Tabrel.pff"}))
        << "no temporary file left behind";
}

// --- inside a sign ---------------------------------------------------------

TEST_F(PriceFormatTest, SignStoresOnlyTheFormatsItsPricesUse)
{
    CCountingProgress progress;
    context.progress = &progress;
    list.AddFormat(SampleFormat("Used"));
    list.AddFormat(SampleFormat("Unused"));

    // Without price elements nothing is used.
    EXPECT_EQ(WriteSignBlock(list), QByteArray(4, '\0'));
    // The standard format is never stored, even when prices use it.
    CPriceFormatList::s_isFormatUsed = [](const QString& name) {
        return name == "Used" || name == "Standard Format";
    };
    const QByteArray block = WriteSignBlock(list);
    EXPECT_EQ(qFromLittleEndian<qint32>(block.constData()), 1);
    // Writing steps once for each format other than the standard, Used and Unused, while storing
    // only Used.
    EXPECT_EQ(progress.steps, 2);

    CAppContext fresh;
    CCountingProgress freshProgress;
    fresh.progress = &freshProgress;
    CPriceFormatList& opened = ThePriceFormatList();
    ReadSignBlock(opened, block);
    // Reading steps once for the one record in the block.
    EXPECT_EQ(freshProgress.steps, 1);
    EXPECT_EQ(opened.GetFormatNames(false), QStringList{"Used"});
    EXPECT_EQ(*opened.FindFormat("Used"), SampleFormat("Used"));
}

TEST_F(PriceFormatTest, OpeningASignKeepsTheLibrarysSettings)
{
    CPriceFormat* shared = list.AddFormat(SampleFormat("Shared"));
    CPriceFormat* standard = list.GetStandardFormat();
    const CPriceFormat standardBefore = *standard;
    // The block holds a format the list already has, one named like the standard, and a new one.
    ReadSignBlock(list, SignBlock(3, {{"Shared", "S", 0.3, 0, {0, 0, 0, 1, 1}},
                                      {"Standard Format", "X", 0.3, 0, {1, 1, 1, 0, 0}},
                                      {"Brought", "B", 1.0, 3, {0, 0, 0, 1, 1}}}));
    // An existing format keeps the list's settings, not the sign's; the standard is untouched, and
    // only the new format is added, giving a count of 3.
    EXPECT_EQ(list.FindFormat("Shared"), shared);
    EXPECT_EQ(*shared, SampleFormat("Shared"));
    EXPECT_EQ(*standard, standardBefore);
    ASSERT_NE(list.FindFormat("Brought"), nullptr);
    EXPECT_EQ(list.FindFormat("Brought")->GetPartText(0), "B");
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(PriceFormatTest, DamagedSignDataRaisesTheArchiveError)
{
    const RawRecord r{"Sale", "$", 1.0, 3, {0, 0, 0, 1, 1}};
    const QByteArray whole = SignBlock(2, {r, {"Other", "o", 1.0, 3, {0, 0, 0, 1, 1}}});
    // Every proper prefix of the block, including the empty one, must throw.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        CAppContext fresh;
        EXPECT_THROW(ReadSignBlock(ThePriceFormatList(), whole.left(cut)), CArchiveException)
            << cut;
    }
    // A count that is negative, larger than the records, or far beyond the data throws, and even
    // the one whole record is not kept, so the count stays 1.
    for (int count : {-1, std::numeric_limits<int>::min(), 3, 0x7FFFFFFF}) {
        CAppContext fresh;
        EXPECT_THROW(ReadSignBlock(ThePriceFormatList(), SignBlock(count, {r})), CArchiveException)
            << count;
        EXPECT_EQ(ThePriceFormatList().GetCount(), 1) << count;
    }
    // A long name whose length runs past the end of the data.
    QByteArray longName = SignBlock(1, {});
    // These bytes claim a name length far beyond the 80 that follow, so reading the name must
    // throw.
    longName.append("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7);
    longName.append(QByteArray(80, 'x'));
    EXPECT_THROW(ReadSignBlock(list, longName), CArchiveException);
}

TEST_F(PriceFormatTest, UnusableRatiosAndAlignmentsAreBroughtBackIntoRange)
{
    struct Case
    {
        double ratio;
        int alignment;
        double readRatio;
        int readAlignment;
    };
    // Finite ratios above zero are kept up to 10.0, larger ones become 10.0, and zero, negative or
    // non-finite ones become 1.0; alignments 0 to 3 are kept and any other becomes 3. For example
    // -0.5 and -1 read back as 1.0 and 3.
    const Case cases[] = {
        {0.35, 2, 0.35, 2},
        {std::numeric_limits<double>::quiet_NaN(), 3, 1.0, 3},
        {std::numeric_limits<double>::infinity(), 0, 1.0, 0},
        {-0.5, -1, 1.0, 3},
        {0.0, 4, 1.0, 3},
        {1e300, 99, 10.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        CAppContext fresh;
        ReadSignBlock(ThePriceFormatList(),
                      SignBlock(1, {{"Odd", "$", c.ratio, c.alignment, {0, 0, 0, 1, 1}}}));
        const CPriceFormat* f = ThePriceFormatList().FindFormat("Odd");
        ASSERT_NE(f, nullptr);
        for (int part = 0; part < P::PART_COUNT; ++part) {
            EXPECT_EQ(f->GetPartRatio(part), c.readRatio);
            EXPECT_EQ(f->GetPartAlignment(part), c.readAlignment);
        }
    }
}

// --- text export -----------------------------------------------------------

TEST_F(PriceFormatTest, TextExportBlock)
{
    QByteArray out;
    {
        CTextExportFile file(&out);
        list.WriteXml(file, SampleFormat("Sale"));
    }
    // The format's name is not written; the pound sign is the single byte A3, ratios are whole
    // percentages (0.29 gives 29), and lines end with CR LF.
    const QByteArray expected =
        "    <format>\r\n\r\n"
        "        <primary-symbol symbol=\"\xA3\" ratio=\"50\" alignment=\"0\" suffix=\"1\" "
        "always-show=\"0\"/>\r\n"
        "        <digit-separator=\"'\">\r\n"
        "        <decimal-separator=\",\">\r\n"
        "        <secondary-amount ratio=\"29\" alignment=\"1\" never-show=\"0\" "
        "always-show=\"1\"/>\r\n"
        "        <secondary-symbol symbol=\"p\" ratio=\"40\" alignment=\"2\"/>\r\n"
        "\r\n    </format>\r\n\r\n";
    EXPECT_EQ(out, expected);
}

TEST_F(PriceFormatTest, TextExportWritesTheTextsAsTheyAre)
{
    CPriceFormat awkward = SampleFormat("Awkward");
    awkward.m_partText[P::PART_PRIMARY_SYMBOL] = "\"<%1>\"";
    // An ampersand would become "&amp;" under XML escaping, which the last check rules out.
    awkward.m_thousandsSeparator = "&";
    QByteArray out;
    {
        CTextExportFile file(&out);
        list.WriteXml(file, awkward);
    }
    // Not escaped, and a "%1" in a text is not taken for a place holder.
    EXPECT_TRUE(out.contains("symbol=\"\"<%1>\"\" ratio=\"50\"")) << out.constData();
    EXPECT_TRUE(out.contains("<digit-separator=\"&\">")) << out.constData();
    EXPECT_FALSE(out.contains("&amp;")) << out.constData();
}
