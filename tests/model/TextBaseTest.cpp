/*
 * Tests the text record that holds a string, its origin, its colour and a font that it either owns
 * or borrows from a caller. Each test builds records through the constructors, setters and copies,
 * then checks that owning stays consistent. An owned font is copied and changed through the
 * setters; a borrowed one is never changed. The tests also check that the per-character advances
 * follow the font used for measuring. Other tests cover the archive layout, drawing into an image
 * context, an overlaid drawn font and ink-row measuring. Every fixture first makes sure a GUI
 * application exists, because fonts need one.
 */
#include "TextBase.h"
#include "AppContext.h"
#include "Archive.h"
#include "DC.h"

#include <QGuiApplication>

#include <climits>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Fonts need a GUI application; the test program has no main of its own,
// so the first font test makes one.
void EnsureGuiApp()
{
    // Any existing application is reused, so only the first test to run creates one.
    if (QCoreApplication::instance())
        return;
    // Qt keeps references to argc and argv for the whole life of the application, so both are
    // static rather than locals that would go out of scope.
    static int argc = 1;
    static char name[] = "model_tests";
    static char* argv[] = {name, nullptr};
    // The application is never deleted. It lives until the test program exits and serves every
    // later test.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Each test gets a fresh application context, built before the test body runs and destroyed after
// it, on top of the shared GUI application.
class TextBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureGuiApp(); }
    CAppContext context;
};

// Serializes the object into a new byte array, so tests can compare the exact stored bytes.
QByteArray Store(CObject& object)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    object.Serialize(ar);
    return bytes;
}

// Reads the object back and fails the test unless the read consumed every byte, which catches
// readers that stop short of the end of the record.
void Load(CObject& object, QByteArray bytes)
{
    CArchive ar(&bytes, CArchive::load);
    object.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0);
}

// Bounds of the pixels that are not white, or an empty rectangle.
QRect InkBounds(const QImage& image, QRgb* darkest = nullptr)
{
    // Starts empty. Each non-white pixel is joined in as a 1 by 1 rectangle, so a blank image
    // returns an empty rectangle.
    QRect bounds;
    // Set above the largest possible sum of 765, so the first non-white pixel always becomes the
    // darkest one.
    int least = 3 * 256;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int sum = qRed(p) + qGreen(p) + qBlue(p);
            // Only pure white counts as background. Any anti-aliased edge pixel widens the bounds.
            if (sum == 3 * 255)
                continue;
            bounds |= QRect(x, y, 1, 1);
            if (darkest && sum < least) {
                least = sum;
                *darkest = p;
            }
        }
    }
    return bounds;
}

// Progress sink that only counts StepIt calls, so a test can check how many steps the serializers
// report.
struct ProgressCounter : CProgressSeam
{
    int steps = 0;
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override { ++steps; }
    void SetPos(int) override {}
};

} // namespace

TEST_F(TextBaseTest, TextWithoutAFontOwnsTheDefaultOne)
{
    // The defaults are changed before construction, so the checks below show that new records copy
    // the current defaults.
    CTextDefaults::Current().colour = MakeRGB(0, 0, 200);
    CTextDefaults::Current().font.SetHeight(120);

    // Both a default-constructed record and one given a null font must end up owning a separate
    // copy of the default font.
    const CTextBase plain;
    const CTextBase fromNull(nullptr, "abc");
    for (const CTextBase* text : {&plain, &fromNull}) {
        EXPECT_TRUE(text->OwnsFont());
        // The font must be a different object from the default but have equal fields, so later
        // edits to either one stay apart.
        EXPECT_NE(&text->GetFont(), &CTextDefaults::Current().font);
        EXPECT_EQ(text->GetFont().GetLogFont(), CTextDefaults::Current().font.GetLogFont());
        EXPECT_EQ(text->GetColour(), MakeRGB(0, 0, 200));
        EXPECT_EQ(text->GetOrigin(), CPoint(0, 0));
    }
    EXPECT_EQ(fromNull.GetText(), "abc");
    EXPECT_EQ(fromNull.GetAdvances(), fromNull.GetFont().GetCharAdvances("abc"));
    // Without text there are no advances; with text there is one advance per character, taken from
    // the owned font.
    EXPECT_TRUE(plain.GetAdvances().empty());
}

TEST_F(TextBaseTest, BorrowedFontIsLeftAlone)
{
    CLogFont font;
    CTextBase text(&font, "12");
    EXPECT_FALSE(text.OwnsFont());
    EXPECT_EQ(&text.GetFont(), &font);

    // The setters still return a height, but afterwards the borrowed record is checked to be
    // unchanged from the default.
    EXPECT_EQ(text.SetHeight(200), 200);
    EXPECT_EQ(text.SetPointSize(30), 47);
    text.SetRotation(90);
    LogFontFields other = font.GetLogFont();
    other.lfWeight = 700;
    text.SetLogFont(other);
    // None of the four setters changed the caller's font, even the one that passed a heavier
    // weight.
    EXPECT_EQ(font.GetLogFont(), CLogFont::DefaultLogFont());

    // Another record is borrowed in its place and measures the text.
    CLogFont larger;
    larger.SetHeight(470);
    // SetFont on a borrowing record borrows the new pointer and measures the advances again with
    // it.
    text.SetFont(&larger);
    EXPECT_EQ(&text.GetFont(), &larger);
    EXPECT_EQ(text.GetAdvances(), larger.GetCharAdvances("12"));
}

TEST_F(TextBaseTest, OwnedFontFollowsTheSetters)
{
    CTextBase text;
    text.SetText("AVATAR");
    // Heights are clamped: 2 is raised to 3, and 4000 is cut down to 3527.
    EXPECT_EQ(text.SetHeight(2), 3);
    EXPECT_EQ(text.SetHeight(4000), 3527);
    const int height = text.SetPointSize(12);
    EXPECT_EQ(height, text.GetFont().PointsToHeight(12));
    EXPECT_EQ(text.GetFont().GetHeight(), height);
    // The drawing font fields follow the owned font's height.
    EXPECT_EQ(text.GetGdiFont().lfHeight, height);
    EXPECT_EQ(text.GetAdvances(), text.GetFont().GetCharAdvances("AVATAR"));

    text.SetRotation(90);
    // A turn of 90 degrees shows up as an escapement of 2700 in the drawing fields.
    EXPECT_EQ(text.GetGdiFont().lfEscapement, 2700);

    CLogFont bold;
    bold.SetBold(1);
    // An owning record copies the font it is given rather than borrowing it, so it still owns a
    // font afterwards. The advances and widths then follow that copy.
    text.SetFont(&bold);
    EXPECT_TRUE(text.OwnsFont());
    EXPECT_NE(&text.GetFont(), &bold);
    EXPECT_EQ(text.GetFont().GetLogFont(), bold.GetLogFont());
    EXPECT_EQ(text.GetGdiFont().lfWeight, 700);
    EXPECT_EQ(text.GetAdvances(), bold.GetCharAdvances("AVATAR"));
    EXPECT_EQ(text.GetTextWidth(), bold.GetTextWidth("AVATAR"));
    // GetTextWidth with a count measures only the first characters; 2 here measures "AV".
    EXPECT_EQ(text.GetTextWidth(2), bold.GetTextWidth("AV"));
}

TEST_F(TextBaseTest, CopiesOwnTheirOwnFontAndShareABorrowedOne)
{
    CTextBase owned;
    owned.SetText("Tabrel");
    owned.SetOrigin(10, 20);
    owned.SetColour(MakeRGB(1, 2, 3));
    CTextBase ownedCopy(owned);
    EXPECT_TRUE(ownedCopy.OwnsFont());
    EXPECT_NE(&ownedCopy.GetFont(), &owned.GetFont());
    // Changing the copy's height must leave the original at its height of 47, which shows the copy
    // has its own font object.
    ownedCopy.SetHeight(200);
    EXPECT_EQ(owned.GetFont().GetHeight(), 47);
    EXPECT_EQ(ownedCopy.GetText(), "Tabrel");
    EXPECT_EQ(ownedCopy.GetOrigin(), CPoint(10, 20));
    EXPECT_EQ(ownedCopy.GetColour(), MakeRGB(1, 2, 3));

    CLogFont font;
    CTextBase borrowed(&font, "x");
    CTextBase assigned;
    // Assigning from a borrowing record makes the target borrow the same font.
    assigned = borrowed;
    EXPECT_FALSE(assigned.OwnsFont());
    EXPECT_EQ(&assigned.GetFont(), &font);
    // Assigning from an owning record makes the target own a fresh copy of the font, even though
    // it was borrowing before.
    assigned = owned;
    EXPECT_TRUE(assigned.OwnsFont());
    EXPECT_NE(&assigned.GetFont(), &owned.GetFont());
    EXPECT_EQ(assigned.GetAdvances(), owned.GetAdvances());
    // Self-assignment must keep the text. The double operator *& keeps the compiler from flagging
    // an obvious self-assignment.
    assigned = *&assigned;
    EXPECT_EQ(assigned.GetText(), "Tabrel");
}

TEST_F(TextBaseTest, EditingTheText)
{
    CTextBase text;
    // SetText returns the new length. Setting the same text again returns the same length.
    EXPECT_EQ(text.SetText("AV"), 2);
    EXPECT_EQ(text.SetText("AV"), 2);
    EXPECT_EQ(text.SetText(""), 0);
    EXPECT_TRUE(text.GetAdvances().empty());
    // The text is held whole, also what Windows-1252 lacks; only a file
    // that is written turns that into "?".
    EXPECT_EQ(text.SetText(QString::fromUtf8("5 \u20AC \u03A9")), 5);
    // Characters outside Windows-1252 are kept in memory; only writing a file replaces them.
    EXPECT_EQ(text.GetText(), QString::fromUtf8("5 \u20AC \u03A9"));
    text.InsertChar(QChar(0x0416), 0);
    EXPECT_EQ(text.GetText(), QString::fromUtf8("\u04165 \u20AC \u03A9"));

    struct Insert
    {
        int position;
        const char* result;
    };
    // Positions past either end append: -1 and 9 both put X after "abc". Each insert measures
    // again, giving four advances.
    for (const Insert& c : {Insert{0, "Xabc"}, Insert{2, "abXc"}, Insert{3, "abcX"},
                            Insert{-1, "abcX"}, Insert{9, "abcX"}}) {
        text.SetText("abc");
        text.InsertChar(u'X', c.position);
        EXPECT_EQ(text.GetText(), c.result) << c.position;
        EXPECT_EQ(text.GetAdvances().size(), 4u);
    }

    struct Digits
    {
        const char* text;
        BOOL stripped;
        const char* afterStrip;
        BOOL kept;
        const char* afterKeep;
        int number;
    };
    // Each row checks GetNumber first, then StripLeadingZeros, then KeepDigitsOnly on what the
    // strip left. The BOOL columns say whether each step changed the text.
    const Digits cases[] = {
        {"007", TRUE, "7", FALSE, "7", 7},
        {"000", TRUE, "", FALSE, "", 0},
        {"70", FALSE, "70", FALSE, "70", 70},
        {"0a1b2", TRUE, "a1b2", TRUE, "12", 12},
        {"", FALSE, "", FALSE, "", 0},
        {"99999999999", FALSE, "99999999999", FALSE, "99999999999", INT_MAX},
    };
    for (const Digits& c : cases) {
        text.SetText(c.text);
        EXPECT_EQ(text.GetNumber(), c.number) << c.text;
        EXPECT_EQ(text.StripLeadingZeros(), c.stripped) << c.text;
        EXPECT_EQ(text.GetText(), c.afterStrip) << c.text;
        EXPECT_EQ(text.KeepDigitsOnly(), c.kept) << c.text;
        EXPECT_EQ(text.GetText(), c.afterKeep) << c.text;
        // Whatever the edits did, there is one advance per remaining character.
        EXPECT_EQ(text.GetAdvances().size(), size_t(text.GetLength())) << c.text;
    }
}

TEST_F(TextBaseTest, ArchiveRecord)
{
    CLogFont font;
    CTextBase borrowed(&font, "AB");
    // The borrowing record has neither font nor colour, so its expected bytes hold only the
    // ownership flag, the text and the origin.
    borrowed.SetOrigin(0x12, -1);
    // Neither font nor colour for a borrowed font.
    const QByteArray borrowedBytes = QByteArray::fromHex("00000000"
                                                         "024142"
                                                         "12000000"
                                                         "ffffffff");
    EXPECT_EQ(Store(borrowed), borrowedBytes);

    CTextBase owned;
    owned.SetText("Price");
    owned.SetOrigin(10, 20);
    owned.SetColour(0x00123456);
    owned.SetHeight(120);
    CLogFont ownedFont = owned.GetFont();
    QByteArray expected = QByteArray::fromHex("01000000"
                                              "055072696365"
                                              "0a000000"
                                              "14000000");
    // For an owned font, the bytes of its font record sit between the origin and the colour. Here
    // they are built by storing a copy of the font.
    expected += Store(ownedFont);
    expected += QByteArray::fromHex("56341200");

    ProgressCounter progress;
    // The counter is installed only for the store and the two loads below, and the test expects
    // three steps from them.
    App().progress = &progress;
    const QByteArray ownedBytes = Store(owned);
    EXPECT_EQ(ownedBytes, expected);

    // An owned record makes the reader own its font.
    CTextBase loaded(&font);
    Load(loaded, ownedBytes);
    EXPECT_TRUE(loaded.OwnsFont());
    EXPECT_NE(&loaded.GetFont(), &font);
    EXPECT_EQ(loaded.GetFont().GetLogFont(), owned.GetFont().GetLogFont());
    EXPECT_EQ(loaded.GetGdiFont().lfHeight, 120);
    EXPECT_EQ(loaded.GetText(), "Price");
    EXPECT_EQ(loaded.GetOrigin(), CPoint(10, 20));
    EXPECT_EQ(loaded.GetColour(), 0x00123456u);
    EXPECT_EQ(loaded.GetAdvances(), owned.GetAdvances());

    // A borrowed record leaves the font to the owner, who sets it afterwards.
    Load(loaded, borrowedBytes);
    EXPECT_FALSE(loaded.OwnsFont());
    EXPECT_EQ(loaded.GetText(), "AB");
    // After reading a borrowed record the reader stops owning, but it still shows the previous
    // font's height of 120 until the owner calls SetFont.
    EXPECT_EQ(loaded.GetFont().GetHeight(), 120);
    loaded.SetFont(&font);
    EXPECT_EQ(&loaded.GetFont(), &font);
    EXPECT_EQ(loaded.GetAdvances(), font.GetCharAdvances("AB"));
    EXPECT_EQ(progress.steps, 3);
    App().progress = nullptr;

    // Every strict prefix of the owned record, including an empty one, must make the reader throw
    // rather than return part of a record.
    for (qsizetype length = 0; length < ownedBytes.size(); ++length) {
        QByteArray cut = ownedBytes.left(length);
        CArchive ar(&cut, CArchive::load);
        CTextBase reader;
        EXPECT_THROW(reader.Serialize(ar), CArchiveException) << length;
    }
}

TEST_F(TextBaseTest, DrawsWhereItsCellIs)
{
    // One pixel per tenth of a millimetre.
    CImageDC dc(400, 200, 254, 254);
    // 254 pixels per inch at tenths of a millimetre gives exactly one pixel per logical unit: 254
    // / 25.4 is 10 pixels per millimetre.
    dc.SetTenthsMmMapping();
    CTextBase text;
    text.SetHeight(100);
    text.SetColour(MakeRGB(255, 0, 0));
    // The origin is the top-left of the text cell, not the baseline, so the ink starts at or below
    // y 40.
    text.SetOrigin(50, 40);
    text.SetText("HH");
    text.Draw(&dc);

    QRgb darkest = 0;
    const QRect ink = InkBounds(dc.Image(), &darkest);
    ASSERT_FALSE(ink.isEmpty());
    const int ascent = text.GetFont().GetTextMetrics().tmAscent;
    EXPECT_GE(ink.left(), 50);
    // The allowance of 12 pixels covers the glyph's side bearing before the first stem of "H".
    EXPECT_LE(ink.left(), 50 + 12);
    // Adding 5 and dividing by ten rounds the text width to whole pixels at this mapping.
    EXPECT_LE(ink.right(), 50 + (text.GetTextWidth() + 5) / 10);
    EXPECT_GE(ink.top(), 40);
    EXPECT_NEAR(ink.bottom(), 40 + ascent - 1, 2); // "H" stands on the baseline
    EXPECT_GT(qRed(darkest), 200);
    EXPECT_LT(qGreen(darkest), 60);
    // The context gets its own font and colour back.
    EXPECT_EQ(dc.GetTextColor(), 0u);
    EXPECT_EQ(dc.GetCurrentFont(), LogFontFields());

    // With a borrowed font, the caller's font and colour draw.
    CImageDC borrowedDc(400, 200, 254, 254);
    borrowedDc.SetTenthsMmMapping();
    const CTextBase borrowed(&text.GetFont(), "HH");
    CTextBase placed = borrowed;
    placed.SetOrigin(50, 40);
    // The caller selects the borrowed font and a blue colour itself. The record draws with what
    // the context holds and leaves the same ink box.
    borrowedDc.SelectFont(text.GetFont().GetDrawingFont());
    borrowedDc.SetTextColor(MakeRGB(0, 0, 255));
    placed.Draw(&borrowedDc);
    const QRect borrowedInk = InkBounds(borrowedDc.Image(), &darkest);
    EXPECT_EQ(borrowedInk, ink);
    EXPECT_GT(qBlue(darkest), 200);
    EXPECT_LT(qRed(darkest), 60);

    // An empty text draws nothing.
    CImageDC emptyDc(100, 100, 254, 254);
    CTextBase empty;
    empty.Draw(&emptyDc);
    EXPECT_TRUE(InkBounds(emptyDc.Image()).isEmpty());
}

// A smaller font laid over the own one is what the text is measured and
// drawn in; the own font stays what the record holds and copies keep, and
// every change of the own font goes back to drawing in it.
TEST_F(TextBaseTest, ADrawnFontMeasuresAndDrawsWhileTheOwnFontIsKept)
{
    CTextBase text;
    text.SetHeight(100);
    text.SetText("HH");
    // The record is stored before a drawn font is set, to prove that the drawn font never reaches
    // the archive.
    const QByteArray record = Store(text);
    CLogFont small = text.GetFont();
    small.SetHeight(50);
    // The half-height drawn font takes over measuring and the drawing fields, while GetFont still
    // reports the own height of 100.
    text.SetDrawnFont(&small);
    EXPECT_EQ(text.GetFont().GetHeight(), 100);
    EXPECT_EQ(Store(text), record);
    EXPECT_EQ(text.GetTextWidth(), small.GetTextWidth("HH"));
    EXPECT_EQ(text.GetAdvances(), small.GetCharAdvances("HH"));
    EXPECT_EQ(text.GetGdiFont().lfHeight, 50);

    CImageDC dc(400, 200, 254, 254);
    dc.SetTenthsMmMapping();
    text.SetOrigin(50, 40);
    text.Draw(&dc);
    const QRect ink = InkBounds(dc.Image());
    ASSERT_FALSE(ink.isEmpty());
    // The ink sits on the small font's baseline, not the own font's.
    EXPECT_NEAR(ink.bottom(), 40 + small.GetTextMetrics().tmAscent - 1, 2);
    EXPECT_EQ(dc.GetCurrentFont(), LogFontFields());

    // A copy keeps both fonts: it reports the own height and measures with the drawn font.
    const CTextBase copy(text);
    EXPECT_EQ(copy.GetFont().GetHeight(), 100);
    EXPECT_EQ(copy.GetTextWidth(), text.GetTextWidth());

    CLogFont bold;
    bold.SetBold(1);
    // Each entry changes a fresh copy of the record. Afterwards the drawn font must again be the
    // own font, for measuring and for the drawing fields.
    const std::pair<const char*, std::function<void(CTextBase&)>> changes[] = {
        {"no drawn font", [](CTextBase& t) { t.SetDrawnFont(nullptr); }},
        {"height", [](CTextBase& t) { t.SetHeight(120); }},
        {"points", [](CTextBase& t) { t.SetPointSize(10); }},
        {"turn", [](CTextBase& t) { t.SetRotation(90); }},
        {"font", [&bold](CTextBase& t) { t.SetFont(&bold); }},
        {"fields", [&bold](CTextBase& t) { t.SetLogFont(bold.GetLogFont()); }},
        {"new font", [](CTextBase& t) { t.CreateOwnFont(); }},
        {"read", [&record](CTextBase& t) { Load(t, record); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        CTextBase changed(copy);
        change(changed);
        EXPECT_EQ(&changed.GetDrawnFont(), &changed.GetFont());
        EXPECT_EQ(changed.GetTextWidth(), changed.GetFont().GetTextWidth("HH"));
        EXPECT_EQ(changed.GetGdiFont(), changed.GetFont().GetDrawingFont());
    }
}

TEST_F(TextBaseTest, MeasureTextFindsTheInkRows)
{
    CTextBase text;
    text.SetHeight(100);
    text.SetText("H");
    const int ascent = text.GetFont().GetTextMetrics().tmAscent;

    CRect h, x, g;
    // With no string given, MeasureText measures the record's own text. Given a string, it
    // measures that string and leaves the text alone.
    ASSERT_TRUE(text.MeasureText(h));
    const QString xText = "x", gText = "g";
    ASSERT_TRUE(text.MeasureText(x, &xText));
    ASSERT_TRUE(text.MeasureText(g, &gText));
    EXPECT_EQ(text.GetText(), "H");

    EXPECT_EQ(h.left, 0);
    // Rounding the width to pixels, then subtracting one, gives the last column of the measured
    // rectangle.
    EXPECT_EQ(h.right, (text.GetTextWidth() + 5) / 10 - 1);
    EXPECT_NEAR(h.bottom, ascent - 1, 2);
    EXPECT_GT(h.top, 5);
    EXPECT_GT(x.top, h.top + 10); // x-height below the capitals
    EXPECT_NEAR(x.bottom, h.bottom, 1);
    EXPECT_GT(g.bottom, h.bottom + 10); // the descender

    const QString none;
    CRect r;
    // A null QString has no ink, so measuring it fails.
    EXPECT_FALSE(text.MeasureText(r, &none));
}
