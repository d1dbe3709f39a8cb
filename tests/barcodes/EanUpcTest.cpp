// EAN-13, EAN-8, UPC-A, UPC-E and the add-on symbols: accepted input, check
// digits, UPC-E expansion, add-on parity, digit groups and decoding.

#include "BarcodeTestSupport.h"

#include "BarcodeStyle.h"
#include "Code128.h"
#include "EanUpc.h"

#include <QDir>

using namespace barcode_test;

namespace {

// Maps a symbology constant to its symbol class. Anything outside the four listed cases falls to
// the default, so SYM_UPCE_SYS1, and any unknown value, yields a number-system-1 UPC-E.
std::unique_ptr<CEanUpc> Make(int symbology)
{
    switch (symbology) {
    case SYM_EAN13:
        return std::make_unique<CEan13>();
    case SYM_EAN8:
        return std::make_unique<CEan8>();
    case SYM_UPCA:
        return std::make_unique<CUpcA>();
    case SYM_UPCE:
        return std::make_unique<CUpcE>();
    default:
        return std::make_unique<CUpcESys1>();
    }
}

// Builds a symbol ready to inspect. It sets the add-on count, data and orientation, then runs
// ComputeLayout, Regenerate and RecalcPosition in that order. The tests read patterns, bitmaps,
// texts and rectangles only after these three steps; the style test repeats the same three after
// each SetStyle.
std::unique_ptr<CEanUpc> MakeWith(int symbology, const QString& data, int addOn = 0,
                                  int orientation = 0)
{
    auto barcode = Make(symbology);
    // Only 0, 2 and 5 are asked for here. A refused count is reported as a failure, but the symbol
    // is still built and returned.
    EXPECT_TRUE(barcode->SetAddOnDigits(addOn));
    barcode->m_data = data;
    barcode->m_orientation = orientation;
    barcode->ComputeLayout();
    barcode->Regenerate();
    barcode->RecalcPosition(nullptr);
    return barcode;
}

// Collects the text of each part of m_texts in order. The group tests expect four parts: the
// leading digit or mark, the left group, the right group, and the trailing digit or mark.
QStringList TextsOf(const CBarcode& barcode)
{
    QStringList texts;
    for (const CTextBase& part : barcode.m_texts)
        texts.append(part.GetText());
    return texts;
}

} // namespace

// Each case names the data and the full digit string it should give, or null when it must be
// refused. For EAN-13 "501234567890", the digits in odd places sum 5+1+3+5+7+9=30 and those in
// even places 0+2+4+6+8+0=20, weighted 3 to give 60. The total is 90, so the check digit is 0. For
// "400638133393" the sums are 20+3×23=89, giving 1.
TEST_F(BarcodeFixture, AcceptedDataAndCheckDigits)
{
    struct Case
    {
        const char* what;
        int symbology;
        const char* data;
        // The last character is the check digit and the rest is the encoded text, as the loop
        // below checks.
        const char* digits; // with the check digit; null: refused
        // With an add-on, the data is the base digits followed by this many add-on digits. For
        // example, 12+2=14 characters are accepted, while 13 characters with a 2-digit add-on are
        // refused.
        int addOn = 0;
    };
    // More worked checks. EAN-8 "0123456" weighted 3,1,3… sums to 45, giving 5. UPC-E "012345"
    // expands to "00123400005", whose weighted sum is 33, giving 7. Number system 1 puts a 1 in a
    // place weighted 3, so the sum becomes 36 and the check digit 4.
    const Case cases[] = {
        {"EAN-13, weighted sum 90", SYM_EAN13, "501234567890", "5012345678900"},
        {"EAN-13, a typed check digit is replaced", SYM_EAN13, "5012345678901", "5012345678900"},
        {"EAN-13, a 13th character that is no digit is dropped", SYM_EAN13, "501234567890X",
         "5012345678900"},
        {"EAN-13, real article number", SYM_EAN13, "400638133393", "4006381333931"},
        {"EAN-13, a letter among the twelve", SYM_EAN13, "50123456789A", nullptr},
        {"EAN-13, too short", SYM_EAN13, "50123456789", nullptr},
        {"EAN-13, too long", SYM_EAN13, "50123456789012", nullptr},
        {"EAN-13 with a 2-digit add-on", SYM_EAN13, "50123456789012", "5012345678900", 2},
        {"EAN-13 with a 2-digit add-on and 13 characters", SYM_EAN13, "5012345678901", nullptr, 2},
        {"EAN-13 with a 5-digit add-on", SYM_EAN13, "50123456789051234", "5012345678900", 5},
        {"EAN-13, add-on digits that are no digits", SYM_EAN13, "5012345678901X", nullptr, 2},
        {"EAN-8 of 0 to 6", SYM_EAN8, "0123456", "01234565"},
        {"EAN-8, typed check digit replaced", SYM_EAN8, "01234569", "01234565"},
        {"EAN-8, a non-digit eighth character", SYM_EAN8, "0123456X", nullptr},
        {"EAN-8, too short", SYM_EAN8, "012345", nullptr},
        {"UPC-A", SYM_UPCA, "03600029145", "036000291452"},
        {"UPC-A, typed check replaced", SYM_UPCA, "036000291459", "036000291452"},
        {"UPC-A, too long", SYM_UPCA, "0360002914521", nullptr},
        {"UPC-A with a 5-digit add-on", SYM_UPCA, "0360002914590000", "036000291452", 5},
        {"UPC-E of 012345", SYM_UPCE, "012345", "0123457"},
        {"UPC-E ending in 1", SYM_UPCE, "425261", "4252614"},
        {"UPC-E, seven digits", SYM_UPCE, "0123457", nullptr},
        {"UPC-E, a letter", SYM_UPCE, "01234A", nullptr},
        {"UPC-E number system 1 adds 3", SYM_UPCE_SYS1, "012345", "0123454"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.data), c.addOn);
        // A refused input must show the invalid state with every digit part empty. Any add-on must
        // also carry no text and an empty bar rectangle.
        if (!c.digits) {
            EXPECT_TRUE(barcode->IsShowingInvalid());
            for (const CTextBase& part : barcode->m_texts)
                EXPECT_TRUE(part.GetText().isEmpty());
            if (barcode->m_addOn) {
                EXPECT_TRUE(barcode->m_addOn->m_text.isEmpty());
                EXPECT_TRUE(barcode->m_addOn->m_barRect.IsEmpty());
            }
            continue;
        }
        // ASSERT ends the whole test here, since the fields below would mean nothing for a symbol
        // shown as invalid.
        ASSERT_FALSE(barcode->IsShowingInvalid());
        const QString digits = QString::fromLatin1(c.digits);
        // The human-readable string holds every digit including the check; for UPC-E that is the
        // six digits plus the check, with no number-system digit.
        EXPECT_EQ(barcode->m_humanReadable, digits);
        EXPECT_EQ(barcode->m_checkChars, digits.right(1));
        EXPECT_EQ(barcode->m_encodedText, digits.left(digits.size() - 1));
    }
}

// "5012345678901" carries a wrong typed check digit 1. It is replaced by the computed 0, so both
// inputs must yield exactly the same pattern and bitmap.
TEST_F(BarcodeFixture, ATypedCheckDigitGivesTheSameSymbol)
{
    const auto plain = MakeWith(SYM_EAN13, QStringLiteral("501234567890"));
    const auto typed = MakeWith(SYM_EAN13, QStringLiteral("5012345678901"));
    EXPECT_EQ(plain->m_pattern, typed->m_pattern);
    EXPECT_EQ(plain->m_bitmap, typed->m_bitmap);
}

// A typed check digit that is not the one the digits give is named with the
// number the label would scan as (the symbol carries the right digit, as
// ever); the right one, data without one, and UPC-E, which takes none, are
// not named.
TEST_F(BarcodeFixture, ATypedCheckDigitThatIsNotTheOneItsDigitsGiveIsNamed)
{
    // Each case gives data and the fault text expected. For "400001234537", the odd places sum to
    // 13 and the even places to 16×3=48. The total is 61, so the digits give 9, and a typed 8 or X
    // is named.
    struct Case
    {
        int symbology;
        const char* data;
        int addOn;
        const char* fault; // empty: none
    } cases[] = {
        {SYM_EAN13, "4000012345379", 0, ""},
        {SYM_EAN13, "400001234537", 0, ""},
        {SYM_EAN13, "4000012345378", 0,
         "EAN-13 has the check digit 8, where its first 12 digits give 9; the label would scan "
         "as 4000012345379."},
        {SYM_EAN13, "400001234537X", 0,
         "EAN-13 has the check digit X, where its first 12 digits give 9; the label would scan "
         "as 4000012345379."},
        {SYM_EAN13, "400001234537812", 2,
         "EAN-13 has the check digit 8, where its first 12 digits give 9; the label would scan "
         "as 4000012345379."},
        {SYM_EAN13, "400001234537912", 2, ""},
        {SYM_EAN8, "01234565", 0, ""},
        {SYM_EAN8, "01234560", 0,
         "EAN-8 has the check digit 0, where its first 7 digits give 5; the label would scan as "
         "01234565."},
        {SYM_UPCA, "036000291452", 0, ""},
        {SYM_UPCA, "036000291453", 0,
         "UPC-A has the check digit 3, where its first 11 digits give 2; the label would scan "
         "as 036000291452."},
        {SYM_UPCE, "012345", 0, ""},
        {SYM_UPCE_SYS1, "012345", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.data), c.addOn);
        // The streamed reason explains the failure if the data was refused outright.
        ASSERT_FALSE(barcode->IsShowingInvalid()) << barcode->InvalidReason().toStdString();
        const CBarcode::DataFault fault = barcode->FaultOfData();
        EXPECT_EQ(fault.reason.toStdString(), c.fault);
        // Only a named fault is expected to carry the symbol's own data and the CheckDigit kind.
        if (*c.fault) {
            EXPECT_EQ(fault.data, barcode->m_data);
            EXPECT_EQ(fault.kind, CBarcode::DataFault::CheckDigit);
        }
    }
    // Data that cannot be made is named as such, not for its check digit.
    const auto refused = MakeWith(SYM_EAN13, QStringLiteral("40000123453"));
    ASSERT_TRUE(refused->IsShowingInvalid());
    EXPECT_TRUE(refused->FaultOfData().reason.isEmpty());
}

// Under a symbol printed smaller than its nominal size the digits shrink
// with it where they would not fit: each group stays within its run of
// digit bars, apart from the other; at the nominal size and above they are
// drawn in the font they were given, and back at it they take that font
// again. The font given stays theirs throughout.
TEST_F(BarcodeFixture, TheDigitsShrinkWithANarrowSymbolAndStayUnderTheirBars)
{
    // Checks one digit part against its bar run and returns its left and right x. The width is
    // GetTextWidth() divided by ten, rounded to the nearest whole number, so 437 gives 44. That
    // width must fit in m_groupPlace, and the part's middle must lie within 1 of the bar
    // rectangle's left edge plus the given centre.
    const auto place = [](const CEanUpc& b, int i, int centre) {
        const CTextBase& part = b.m_texts[std::size_t(i)];
        const int width = (part.GetTextWidth() + 5) / 10;
        EXPECT_LE(width, b.m_groupPlace) << i;
        EXPECT_LE(std::abs(part.GetOrigin().x + width / 2 - (b.m_barRect.left + centre)), 1) << i;
        return std::pair(part.GetOrigin().x, part.GetOrigin().x + width);
    };
    struct Case
    {
        int symbology;
        const char* data;
    } cases[] = {
        {SYM_EAN13, "4000012345379"},
        {SYM_EAN8, "01234565"},
        {SYM_UPCA, "036000291452"},
        {SYM_UPCE, "012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.data));
        // Taken from the left group before any style is set; every pass is compared against it.
        const LONG given = barcode->m_texts[1].GetFont().GetHeight();
        // Shrinking to 80%, growing to 100% and 200%, then shrinking again and returning shows
        // that the drawn font is recomputed each time and not left small.
        for (const char* style : {"EAN 80%", "EAN 100%", "EAN 200%", "EAN 80%", "EAN 100%"}) {
            SCOPED_TRACE(style);
            barcode->SetStyle(TheBarcodeStyleList().Find(QString::fromLatin1(style), 3));
            // Confirms that the style was found and applied before the layout is judged.
            ASSERT_EQ(barcode->m_styleName, QString::fromLatin1(style));
            barcode->ComputeLayout();
            barcode->Regenerate();
            barcode->RecalcPosition(nullptr);
            const auto left = place(*barcode, 1, barcode->m_leftCentre);
            // UPC-E has no right group of digits; its part 2 holds only the check digit, so only
            // the left group is placed.
            if (c.symbology != SYM_UPCE) {
                const auto right = place(*barcode, 2, barcode->m_rightCentre);
                // The left group must end strictly before the right group starts.
                EXPECT_LT(left.second, right.first);
            }
            // UPC-A prints five digits where its half has six: they fit
            // in the font given.
            const LONG height = barcode->m_texts[1].GetDrawnFont().GetHeight();
            if (QByteArray(style) == "EAN 80%" && c.symbology != SYM_UPCA)
                EXPECT_LT(height, given);
            else
                EXPECT_EQ(height, given);
            // Every part is drawn in the font of the groups, or three
            // quarters of it; the font given stays the groups' own.
            EXPECT_LE(barcode->m_texts[0].GetDrawnFont().GetHeight(), height);
            EXPECT_EQ(barcode->m_texts[1].GetFont().GetHeight(), given);
        }
    }
}

// The last of the six digits picks the expansion. With 0 to 2: digits 1–2, that digit, 0000, then
// digits 3–5. With 3: digits 1–3, 00000, digits 4–5. With 4: digits 1–4, 00000, digit 5. With 5 to
// 9: digits 1–5, 0000, that digit. The number-system character leads.
TEST_F(BarcodeFixture, UpcEExpandsByItsLastDigit)
{
    struct Case
    {
        const char* six;
        const char* upcA;
    };
    const Case cases[] = {
        {"123450", "01200000345"}, {"123451", "01210000345"}, {"123452", "01220000345"},
        {"123453", "01230000045"}, {"123454", "01234000005"}, {"123455", "01234500005"},
        {"012345", "00123400005"}, {"123459", "01234500009"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CEanUpc::ExpandUpcE(QString::fromLatin1(c.six), u'0'),
                  QString::fromLatin1(c.upcA))
            << c.six;
    }
    // The number-system argument only replaces the leading character; the rest is the same as with
    // '0'.
    EXPECT_EQ(CEanUpc::ExpandUpcE(QStringLiteral("012345"), u'1'), QStringLiteral("10123400005"));
}

// Parities returns one flag per add-on digit, true meaning set B. Two digits take their value mod
// 4: 12 gives 0, which is AA, and 99 gives 3, which is BB. Five digits take the weighted sum shown
// beside each case, and its last digit picks the pattern; for example, 69 gives 9 and AABAB.
TEST_F(BarcodeFixture, AddOnParity)
{
    struct Case
    {
        const char* digits;
        const char* sets;
    };
    const Case checked[] = {
        {"00", "AA"},       {"01", "AB"}, {"02", "BA"},       {"03", "BB"},
        {"12", "AA"},       {"99", "BB"}, {"51234", "AABAB"}, // 3 x (5 + 2 + 4) + 9 x (1 + 3) = 69
        {"00000", "BBAAA"},                                   // 0
        {"00001", "BAAAB"},                                   // 3
        {"90000", "ABABA"},                                   // 27
        {"00200", "AAABB"},                                   // 6
    };
    for (const Case& c : checked) {
        // Turned into a string of A and B so that a mismatch prints readably.
        const std::vector<bool> setB = CBarcodeAddOn::Parities(QString::fromLatin1(c.digits));
        std::string sets;
        for (bool b : setB)
            sets += b ? 'B' : 'A';
        EXPECT_EQ(sets, c.sets) << c.digits;
    }
}

// EAN-13 and UPC-A have 3 guard elements, 6 digits of 4 elements, a centre of 5, another 6 digits
// of 4 and 3 guard elements, making 59 elements over 95 modules. EAN-8 has four digits per half,
// giving 43 elements and 67 modules. UPC-E has 3+24+6 elements, giving 33 elements and 51 modules.
TEST_F(BarcodeFixture, PatternsHaveTheirElementCounts)
{
    struct Case
    {
        int symbology;
        const char* data;
        std::size_t elements;
        int modules;
    };
    const Case cases[] = {
        {SYM_EAN13, "501234567890", 59, 95}, {SYM_EAN8, "0123456", 43, 67},
        {SYM_UPCA, "03600029145", 59, 95},   {SYM_UPCE, "012345", 33, 51},
        {SYM_UPCE_SYS1, "012345", 33, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.data));
        EXPECT_EQ(barcode->m_pattern.size(), c.elements);
        int modules = 0;
        // Codes 0–3 count as 1–4 modules, and codes from 4 up count as code minus 3; so code 2
        // adds 3 modules and code 5 adds 2.
        for (BYTE code : barcode->m_pattern)
            modules += code < 4 ? code + 1 : code - 3;
        EXPECT_EQ(modules, c.modules);
    }
    // A 2-digit add-on has 3 start elements, 2 digits of 4 and one 2-element separator, making 13.
    // A 5-digit add-on has 3 start elements, 5×4 digit elements and 4×2 separator elements, making
    // 31.
    const auto two = MakeWith(SYM_EAN13, QStringLiteral("50123456789012"), 2);
    EXPECT_EQ(two->m_addOn->m_pattern.size(), 13u);
    const auto five = MakeWith(SYM_EAN13, QStringLiteral("50123456789051234"), 5);
    EXPECT_EQ(five->m_addOn->m_pattern.size(), 31u);
}

// With an add-on, the EAN-13 ">" mark moves to the add-on, so the main symbol's last part is
// empty. EAN-8 has marks on both sides. UPC-A prints its number-system and check digits outside
// the groups, and UPC-E prints its check digit as part 2.
TEST_F(BarcodeFixture, DigitGroupsUnderTheHalvesOfTheSymbol)
{
    struct Case
    {
        int symbology;
        const char* data;
        QStringList parts;
        int addOn = 0;
    };
    const Case cases[] = {
        {SYM_EAN13, "501234567890", {"5", "012345", "678900", ">"}},
        {SYM_EAN13, "50123456789012", {"5", "012345", "678900", ""}, 2},
        {SYM_EAN8, "0123456", {"<", "0123", "4565", ">"}},
        {SYM_UPCA, "03600029145", {"0", "36000", "29145", "2"}},
        {SYM_UPCE, "012345", {"0", "012345", "7", ""}},
        {SYM_UPCE_SYS1, "012345", {"1", "012345", "4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.data), c.addOn);
        EXPECT_EQ(TextsOf(*barcode), c.parts);
        const CRect bars = barcode->m_barRect;
        const int groupHeight = barcode->m_texts[1].GetFont().GetHeight();
        // Empty parts are skipped. Each shown part must sit at or below the bar bottom, with its
        // own bottom on the groups' bottom line, bars.bottom plus the group font height.
        for (int i = 0; i < 4; ++i) {
            const CTextBase& part = barcode->m_texts[std::size_t(i)];
            if (part.GetText().isEmpty())
                continue;
            // Every digit hangs below the bars; the small ones share the
            // bottom line of the groups.
            const int height = part.GetFont().GetHeight();
            EXPECT_EQ(part.GetOrigin().y + height, bars.bottom + groupHeight) << i;
            EXPECT_GE(part.GetOrigin().y, bars.bottom) << i;
        }
        // The groups are centred under their halves, left before right.
        EXPECT_LT(barcode->m_texts[1].GetOrigin().x, bars.left + bars.Width() / 2);
        // The leading part starts exactly at the bars' left edge.
        EXPECT_EQ(barcode->m_texts[0].GetOrigin().x, bars.left);
        if (c.symbology == SYM_UPCA || c.symbology == SYM_UPCE || c.symbology == SYM_UPCE_SYS1) {
            // The UPC outer digits use SnapHeight of three quarters of the group height; a group
            // font of 40 asks for 30 before snapping.
            EXPECT_EQ(barcode->m_texts[0].GetFont().GetHeight(),
                      barcode->m_texts[0].GetFont().SnapHeight(groupHeight * 3 / 4));
        }
    }
}

TEST_F(BarcodeFixture, TheAddOnStandsRightOfTheSymbolWithItsDigitsAbove)
{
    // Seventeen characters with a 5-digit add-on: the base plus "12345".
    const auto barcode = MakeWith(SYM_EAN13, QStringLiteral("50123456789012345"), 5);
    barcode->m_origin = CPoint(0, 0);
    ASSERT_FALSE(barcode->IsShowingInvalid());
    const CBarcodeAddOn& addOn = *barcode->m_addOn;
    EXPECT_EQ(addOn.m_text, QStringLiteral("12345"));
    // The add-on bars start where the main bars end, share their bottom edge and are shorter.
    EXPECT_EQ(addOn.m_barRect.left, barcode->m_barRect.right);
    EXPECT_EQ(addOn.m_barRect.bottom, barcode->m_barRect.bottom);
    EXPECT_LT(addOn.m_barRect.Height(), barcode->m_barRect.Height());
    EXPECT_EQ(addOn.m_texts[0].GetText(), QStringLiteral("12345"));
    EXPECT_EQ(addOn.m_texts[1].GetText(), QStringLiteral(">"));
    const int height = addOn.m_texts[0].GetFont().GetHeight();
    // The add-on digits stand above their bars, with their bottom on the add-on's top edge.
    EXPECT_EQ(addOn.m_texts[0].GetOrigin().y + height, addOn.m_barRect.top);
    // The text rectangle takes in the add-on's, and nothing lies above the origin.
    EXPECT_EQ(CRect::Union(barcode->m_textRect, addOn.m_textRect), barcode->m_textRect);
    EXPECT_GE(barcode->m_bounds.top, barcode->m_origin.y);
    EXPECT_EQ(barcode->m_bounds.top, barcode->m_origin.y);
}

TEST_F(BarcodeFixture, UpsideDownTheDigitsLieAboveTheSymbol)
{
    const auto barcode = MakeWith(SYM_EAN13, QStringLiteral("501234567890"), 0, 180);
    const CRect bars = barcode->m_barRect;
    // Turned by 180, the digits lie above the bars, with the text rectangle ending at the bars'
    // top.
    EXPECT_EQ(barcode->m_textRect.bottom, bars.top);
    // Read upside down: the first digit stands at the right, the ">" at the left.
    EXPECT_GT(barcode->m_texts[0].GetOrigin().x, barcode->m_texts[3].GetOrigin().x);
    EXPECT_GT(barcode->m_texts[1].GetOrigin().x, barcode->m_texts[2].GetOrigin().x);
    // The font's escapement is 1800, which is 180 degrees in tenths of a degree.
    EXPECT_EQ(barcode->m_texts[0].GetFont().GetLogFont().lfEscapement, 1800);
}

TEST_F(BarcodeFixture, RetailSymbolsDecode)
{
    struct Case
    {
        const char* what;
        int symbology;
        const char* data;
        ZXing::BarcodeFormat format;
        std::string decoded;
        int addOn = 0;
        int orientation = 0;
    };
    const Case cases[] = {
        {"EAN-13", SYM_EAN13, "501234567890", ZXing::BarcodeFormat::EAN13, "5012345678900"},
        {"EAN-13 turned", SYM_EAN13, "400638133393", ZXing::BarcodeFormat::EAN13, "4006381333931",
         0, 90},
        {"EAN-8", SYM_EAN8, "0123456", ZXing::BarcodeFormat::EAN8, "01234565"},
        {"UPC-A", SYM_UPCA, "03600029145", ZXing::BarcodeFormat::UPCA, "036000291452"},
        {"UPC-E", SYM_UPCE, "425261", ZXing::BarcodeFormat::UPCE, "04252614"},
        {"UPC-E 012345", SYM_UPCE, "012345", ZXing::BarcodeFormat::UPCE, "00123457"},
        {"UPC-E number system 1", SYM_UPCE_SYS1, "012345", ZXing::BarcodeFormat::UPCE, "10123454"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto barcode =
            MakeWith(c.symbology, QString::fromLatin1(c.data), c.addOn, c.orientation);
        ASSERT_FALSE(barcode->IsShowingInvalid());
        // Two paths are decoded: the raw bitmap widened by a quiet zone, and the fully drawn
        // symbol. Both must read back the full number with its check digit.
        const Decoded bitmap = Decode(WithQuietZone(barcode->m_bitmap, 40), c.format);
        EXPECT_TRUE(bitmap.valid);
        EXPECT_EQ(bitmap.text, c.decoded);
        // The drawn path also checks the reported format, so an EAN-13 is not read back as some
        // other retail symbology.
        const Decoded drawn = Decode(Render(*barcode), c.format);
        EXPECT_TRUE(drawn.valid);
        EXPECT_EQ(drawn.format, c.format);
        EXPECT_EQ(drawn.text, c.decoded);
    }
}

TEST_F(BarcodeFixture, SymbolsWithAddOnsDecodeWithTheirAddOn)
{
    struct Case
    {
        int symbology;
        const char* data;
        int addOn;
        ZXing::BarcodeFormat format;
        std::string decoded;
    };
    const Case cases[] = {
        {SYM_EAN13, "50123456789012", 2, ZXing::BarcodeFormat::EAN13, "5012345678900 12"},
        {SYM_EAN13, "50123456789051234", 5, ZXing::BarcodeFormat::EAN13, "5012345678900 51234"},
        {SYM_UPCA, "0360002914590000", 5, ZXing::BarcodeFormat::UPCA, "036000291452 90000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.data), c.addOn);
        ASSERT_FALSE(barcode->IsShowingInvalid());
        // Require makes the decode fail unless the add-on is found. The decoded text joins the
        // main number and the add-on with a space.
        const Decoded decoded = Decode(Render(*barcode), c.format, ZXing::EanAddOnSymbol::Require);
        EXPECT_TRUE(decoded.valid);
        EXPECT_EQ(decoded.text, c.decoded);
    }
}

// Writes pictures of drawn symbols for a person to look at, when asked to
// with TABREL_BARCODE_PICTURES=<folder>.
TEST_F(BarcodeFixture, PicturesForALook)
{
    const QString folder = qEnvironmentVariable("TABREL_BARCODE_PICTURES");
    // Skipped unless the variable names a folder, so ordinary runs write nothing.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TABREL_BARCODE_PICTURES to a folder to get the pictures";
    // The folder is created if it is missing, along with any parents.
    QDir().mkpath(folder);
    struct Picture
    {
        const char* file;
        std::unique_ptr<CBarcode> barcode;
    };
    std::vector<Picture> pictures;
    pictures.push_back({"ean13.png", MakeWith(SYM_EAN13, QStringLiteral("501234567890"))});
    pictures.push_back(
        {"ean13-addon5.png", MakeWith(SYM_EAN13, QStringLiteral("50123456789051234"), 5)});
    pictures.push_back({"upca.png", MakeWith(SYM_UPCA, QStringLiteral("03600029145"))});
    pictures.push_back({"upce.png", MakeWith(SYM_UPCE, QStringLiteral("425261"))});
    pictures.push_back({"ean8.png", MakeWith(SYM_EAN8, QStringLiteral("0123456"))});
    pictures.push_back(
        {"ean13-180.png", MakeWith(SYM_EAN13, QStringLiteral("501234567890"), 0, 180)});
    // Five digits cannot make an EAN-13, so this picture shows the invalid symbol.
    pictures.push_back({"ean13-invalid.png", MakeWith(SYM_EAN13, QStringLiteral("12345"))});
    // The Code 128 symbol is only regenerated, not laid out, before it is drawn.
    auto code128 = std::make_unique<CCode128Auto>();
    code128->m_data = QStringLiteral("Tabrel 128 Auto 0123456789");
    code128->Regenerate();
    pictures.push_back({"code128.png", std::move(code128)});
    for (const Picture& p : pictures)
        EXPECT_TRUE(Render(*p.barcode).save(folder + u'/' + QString::fromLatin1(p.file)));
}

namespace {

// The printer's font measures, counted.
class CountingMetrics : public CPrinterFontMetrics
{
public:
    // Keeps a reference to the caller's counter, which must outlive this object.
    explicit CountingMetrics(int& measures) : m_measures(measures) {}
    // Counts every measurement, then measures exactly as the printer metrics do.
    bool Measure(const LogFontFields& lf, CFontMeasures& out) override
    {
        ++m_measures;
        return CPrinterFontMetrics::Measure(lf, out);
    }

private:
    int& m_measures;
};

} // namespace

// A run of shelf labels gives its EAN-13 a new number for every label: the
// digits are laid out in the fonts the symbol already has, and only the
// symbols that print smaller digits measure a smaller font.
TEST_F(BarcodeFixture, ANewNumberMeasuresOnlyTheFontsItsDigitsNeed)
{
    int measures = 0;
    // Every font measurement from here on goes through the counter, until it is cleared at the end
    // of the test.
    CFontMetricsProvider::Install(std::make_unique<CountingMetrics>(measures));
    struct Case
    {
        int symbology;
        const char* first;
        const char* second;
        int measuresPerNumber;
    };
    // UPC-A draws its outer digits at three quarters of the group font, and it is expected to
    // measure once per new number. EAN-13 and EAN-8 are expected to measure none.
    const Case cases[] = {
        {SYM_EAN13, "400000000001", "400000000002", 0},
        {SYM_EAN8, "0123456", "0123457", 0},
        {SYM_UPCA, "03600029145", "03600029146", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const auto barcode = MakeWith(c.symbology, QString::fromLatin1(c.first));
        const QStringList before = TextsOf(*barcode);
        // Reset after the symbol is built, so only the two data changes below are counted.
        measures = 0;
        barcode->SetDataText(QString::fromLatin1(c.second), SOURCE_KEYBOARD, QString(), TRUE);
        // The second number must change the digit texts, and switching back must restore them
        // exactly. Two changes give twice the count per number.
        EXPECT_NE(TextsOf(*barcode), before);
        barcode->SetDataText(QString::fromLatin1(c.first), SOURCE_KEYBOARD, QString(), TRUE);
        EXPECT_EQ(TextsOf(*barcode), before);
        EXPECT_EQ(measures, 2 * c.measuresPerNumber);
    }
    // Removes the counting metrics so later tests measure fonts as usual.
    CFontMetricsProvider::Install(nullptr);
}
