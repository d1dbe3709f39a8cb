// The barcode element base, the symbology table and the barcode styles.

#include "BarcodeTestSupport.h"

#include "Archive.h"
#include "BarcodeStyle.h"
#include "Code128.h"
#include "EanUpc.h"
#include "ElementList.h"
#include "LogFont.h"
#include "Messages.h"
#include "SmallDisk.h"
#include "TextExport.h"
#include "UndoHistory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace barcode_test;

namespace {

// A symbology of the ratio family with a fixed five-element pattern: narrow
// bar, narrow space, wide bar, wide space, narrow bar. Data with "!" cannot
// be encoded.
class CTestBarcode : public CBarcode
{
public:
    // The element is built as a Code 39 one, so it takes ratio-family styles, with "ABC" as its
    // starting data.
    CTestBarcode() : CBarcode(SYM_CODE39)
    {
        InitFromPreferences(QStringLiteral("ABC"), FALSE, FALSE, TRUE);
    }
    BOOL PrepareData() override
    {
        // Escapes are expanded into a copy, so m_data keeps exactly what was typed, while the
        // human-readable text shows the expanded form.
        m_expandedData = m_data;
        ExpandEscapes(m_expandedData);
        // A false return marks the data as unencodable. The placeholder test relies on the "!" in
        // "A!B" to take this path.
        if (m_data.isEmpty() || m_expandedData.contains(u'!'))
            return FALSE;
        m_humanReadable = m_expandedData;
        return TRUE;
    }
    // The entries are indices into m_elementWidths: 0 is a narrow bar, 4 a narrow space, 2 a wide
    // bar and 6 a wide space. With the Standard ratio style at 600 dpi, these come to 9 + 10 + 27
    // + 28 + 9 = 83 pixels.
    void BuildPattern() override { m_pattern = {0, 4, 2, 6, 0}; }

    // Sets an orientation and then lays out, regenerates and positions the element, in the order
    // the tests use elsewhere. Each turn is therefore checked on a fully rebuilt element.
    void Turn(int orientation)
    {
        m_orientation = orientation;
        ComputeLayout();
        Regenerate();
        RecalcPosition(nullptr);
    }
};

bool IsBlack(const QImage& mono, int x, int y)
{
    // Index 1 of a mono image is taken as black. The bar test checks that the bitmap format is
    // Format_Mono before relying on this.
    return mono.pixelIndex(x, y) == 1;
}

int BlackPixels(const QImage& image)
{
    // Converting to 8-bit grey lets an image of any format be counted. Any pixel darker than 128
    // counts as black.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int count = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            count += line[x] < 128;
    }
    return count;
}

QByteArray Store(CObject& object)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    // The object is written through the archive's object path, which records its class. That is
    // what lets Load give back a CCode128B rather than just a CBarcode.
    ar.WriteObject(&object);
    return bytes;
}

std::unique_ptr<CBarcode> Load(QByteArray bytes)
{
    CArchive ar(&bytes, CArchive::load);
    // The caller owns the object read. A stream that has been cut short throws CArchiveException,
    // as the damaged-record test checks.
    return std::unique_ptr<CBarcode>(ar.ReadObjectOf<CBarcode>());
}

QString Export(CBarcode& barcode)
{
    QByteArray bytes;
    {
        // The export file is destroyed at the end of the inner scope, before its bytes are read
        // back as Latin-1 text.
        CTextExportFile file(&bytes);
        barcode.WriteXml(file);
    }
    return QString::fromLatin1(bytes);
}

} // namespace

// --- symbology table and styles --------------------------------------------------

TEST_F(BarcodeFixture, EverySymbologyFindsItsDefaultStyleInItsOwnFamily)
{
    const CBarcodeStyleList& styles = TheBarcodeStyleList();
    // Walks every symbology id. The table must be indexed by its own id, and each default style
    // must exist within its own family. Symbologies with no family must have neither a default
    // style nor a default height, marked by null and -1.
    for (int id = 0; id < kSymbologyCount; ++id) {
        const SymbologyInfo& info = GetSymbology(id);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.id, id);
        if (info.family == FAMILY_NONE) {
            EXPECT_EQ(info.defaultStyle, nullptr);
            EXPECT_EQ(info.defaultHeight, -1);
            continue;
        }
        ASSERT_NE(info.defaultStyle, nullptr);
        const CBarcodeStyle* style =
            styles.Find(QString::fromLatin1(info.defaultStyle), info.family);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->name, QString::fromLatin1(info.defaultStyle));
    }
    // Ids just outside the range 0..kSymbologyCount - 1 find nothing.
    EXPECT_EQ(FindSymbology(-1), nullptr);
    EXPECT_EQ(FindSymbology(kSymbologyCount), nullptr);
}

TEST_F(BarcodeFixture, StyleLookupByNameAndFamily)
{
    const CBarcodeStyleList& styles = TheBarcodeStyleList();
    struct Case
    {
        const char* name;
        int family;
        const char* found; // null: none
        const char* description;
    };
    // An unknown name within a known family gives a fallback style of that family. For example,
    // "Standard" in family 3 gives "EAN 100%", and "high density" in family 2 gives "Standard"
    // because the lookup is case-sensitive. An unknown family such as 7 gives null.
    const Case cases[] = {
        {"Standard", 3, "EAN 100%", "Nominal 100%"}, // no family-3 style of that name
        {"Standard", 1, "Standard",
         "15 mil X Dimension, Nominal 3:1 ratio (ideal for use on laser printers)"},
        {"Standard", 2, "Standard", "13 mil X Dimension (standard for Code128)"},
        {"Standard", 0, "Standard", "Dimensions are set by symbology specification"},
        {"high density", 2, "Standard", "13 mil X Dimension (standard for Code128)"}, // case counts
        {"EAN 175%", 3, "EAN 175%", "Nominal 175%"},
        {"EAN 175%", 2, "Standard", "13 mil X Dimension (standard for Code128)"},
        {"Standard", 7, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in family " + std::to_string(c.family));
        const CBarcodeStyle* style = styles.Find(QString::fromLatin1(c.name), c.family);
        if (!c.found) {
            EXPECT_EQ(style, nullptr);
            continue;
        }
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->name, QString::fromLatin1(c.found));
        EXPECT_EQ(style->description, QString::fromLatin1(c.description));
    }
    // Family 0 has the single style "Standard", and family 3 has six styles.
    EXPECT_EQ(styles.StyleNames(0), QStringList{QStringLiteral("Standard")});
    EXPECT_EQ(styles.StyleNames(3).size(), 6);
    // A style with an empty name is refused, and Add returns null.
    EXPECT_EQ(TheBarcodeStyleList().Add(CBarcodeStyle()), nullptr) << "a style needs a name";
}

TEST_F(BarcodeFixture, ElementWidthsComeFromStyleAndResolution)
{
    CBarcodeStyleList& styles = TheBarcodeStyleList();
    // A Code 128 style with a print gain, added so that the table below shows the gain widening
    // the spaces.
    CBarcodeStyle gain;
    gain.name = QStringLiteral("Gain");
    gain.family = FAMILY_CODE128;
    gain.xDimension = 0.01f;
    gain.ratio = 300;
    gain.printGain = 0.002f;
    styles.Add(gain);

    using Widths = std::array<WORD, 8>;
    struct Case
    {
        const char* what;
        int symbology;
        const char* style; // null: no style
        int family;
        Widths widths;
    };
    // For Code 128 styles, the first four entries are bars of one to four modules and the last
    // four are spaces of the same sizes. Each space is widened by the gain in pixels. The Gain
    // style's 0.01 in module is 6 px at 600 dpi, and its 0.002 in gain adds 1 px to each space,
    // giving 6, 12, 18, 24 and then 7, 13, 19, 25. The 13 mil Standard module comes to 8 px.
    const Case cases[] = {
        // 0.015 in is the float 0.01499999..., so 1499 hundred-thousandths:
        // n = (600 * 1499 + 49999) / 100000 = 9; the gain 0.0017 gives 1;
        // the wide element (300 * 9 + 50) / 100 = 27.
        {"ratio family", SYM_CODE39, "Standard", 1, {9, 0, 27, 54, 10, 0, 28, 0}},
        {"ratio 2:1", SYM_CODE39, "2:1 Low density", 1, {9, 0, 18, 36, 10, 0, 19, 0}},
        {"Code 128 standard", SYM_CODE128_B, "Standard", 2, {8, 16, 24, 32, 8, 16, 24, 32}},
        {"Code 128 low density", SYM_CODE128_B, "Low density", 2, {12, 24, 36, 48, 12, 24, 36, 48}},
        {"print gain widens spaces", SYM_CODE128_B, "Gain", 2, {6, 12, 18, 24, 7, 13, 19, 25}},
        {"no style", SYM_CODE128_B, nullptr, 2, {4, 8, 12, 16, 5, 9, 13, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBarcode> barcode;
        // The Code 39 cases use the test symbology with its fixed pattern. Every other case uses a
        // Code 128 B element.
        if (c.symbology == SYM_CODE39)
            barcode = std::make_unique<CTestBarcode>();
        else
            barcode = std::make_unique<CCode128B>();
        // ComputeLayout is called after the style is set, and it is what fills m_elementWidths
        // from the style and the printer resolution. A null style still yields widths, as the last
        // case shows.
        barcode->SetStyle(c.style ? styles.Find(QString::fromLatin1(c.style), c.family) : nullptr);
        barcode->ComputeLayout();
        EXPECT_EQ(barcode->m_elementWidths, c.widths);
    }
}

// --- escapes ---------------------------------------------------------------------

TEST_F(BarcodeFixture, PercentEscapes)
{
    CTestBarcode barcode;
    struct Case
    {
        const char* typed;
        QString expanded;
    };
    // %D takes exactly three decimal digits and %H exactly two hexadecimal digits, in either
    // letter case, and each gives one character. Text with too few digits, a wrong digit or a
    // value above 255 stays as typed, and "%%" stands for a single percent that starts nothing.
    // For example, "%d0650" expands to "A0", of length 2.
    const Case cases[] = {
        {"50%", QStringLiteral("50%")},     // at the end it stays
        {"%D6", QStringLiteral("%D6")},     // too short
        {"x%D06", QStringLiteral("x%D06")}, // still too short
        {"%D065", QStringLiteral("A")},
        {"%d0650", QStringLiteral("A0")},
        {"%h4a", QStringLiteral("J")},
        {"%H4A%H4", QStringLiteral("J%H4")},
        {"%Q", QStringLiteral("%Q")},
        {"%%D065", QStringLiteral("%D065")}, // an escaped percent starts nothing
        {"%D0A5", QStringLiteral("%D0A5")},  // a non-digit stops the escape
        {"%HG1", QStringLiteral("%HG1")},
        {"%D300", QStringLiteral("%D300")}, // no byte has that value
        {"%D255", QString(QChar(char16_t(255)))},
        {"%D%%", QStringLiteral("%D%")}, // scanning resumes at the letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString text = QString::fromLatin1(c.typed);
        // Both the returned length and the text changed in place are checked, so a wrong return
        // value and a wrong expansion fail separately.
        EXPECT_EQ(barcode.ExpandEscapes(text), c.expanded.size());
        EXPECT_EQ(text, c.expanded);
    }
}

// --- bars, placeholder and text layout ---------------------------------------------

TEST_F(BarcodeFixture, BarsAreDrawnFromThePatternAtPrinterResolution)
{
    CTestBarcode barcode;
    // The default "ABC" encodes, so the real symbol is drawn and not the placeholder.
    ASSERT_FALSE(barcode.IsShowingInvalid());
    const QImage& bits = barcode.m_bitmap;
    ASSERT_EQ(bits.format(), QImage::Format_Mono);
    // 9 + 10 + 27 + 28 + 9 pixels; 12.7 mm of bars at 600 dpi.
    EXPECT_EQ(bits.width(), 83);
    EXPECT_EQ(bits.height(), 300);
    struct Run
    {
        int from, to;
        bool black;
    };
    // Every column is checked on both the top and the bottom row. This shows that each run of the
    // pattern covers the whole height of the bitmap.
    for (const Run& run : {Run{0, 9, true}, Run{9, 19, false}, Run{19, 46, true},
                           Run{46, 74, false}, Run{74, 83, true}}) {
        for (int x = run.from; x < run.to; ++x) {
            EXPECT_EQ(IsBlack(bits, x, 0), run.black) << "column " << x;
            EXPECT_EQ(IsBlack(bits, x, 299), run.black) << "column " << x;
        }
    }
    // 83 px and 300 px in tenths of a millimetre at 600 dpi.
    EXPECT_EQ(barcode.m_barRect.Width(), 35);
    EXPECT_EQ(barcode.m_barRect.Height(), 127);
}

TEST_F(BarcodeFixture, UnencodableDataShowsThePlaceholder)
{
    CTestBarcode barcode;
    // An origin away from zero shows that the placeholder's rectangle is placed from the origin as
    // well.
    barcode.m_origin = CPoint(200, 300);
    barcode.m_data = QStringLiteral("A!B");
    // Regenerate makes the bitmap and RecalcPosition places it. Both run before m_barRect is read.
    barcode.Regenerate();
    barcode.RecalcPosition(nullptr);
    ASSERT_TRUE(barcode.IsShowingInvalid());
    const QImage& bits = barcode.m_bitmap;
    EXPECT_EQ(bits.width(), 900); // an inch and a half
    EXPECT_EQ(bits.height(), 300);
    // The corner pixel is white and the frame begins one pixel in. The point halfway along the top
    // edge shows the frame runs the whole width, not just at the corners.
    EXPECT_FALSE(IsBlack(bits, 0, 0));
    EXPECT_TRUE(IsBlack(bits, 1, 1)); // the frame
    EXPECT_TRUE(IsBlack(bits, 898, 298));
    EXPECT_TRUE(IsBlack(bits, 450, 1));
    // The message is written inside the frame.
    QImage inside = bits.copy(3, 3, 894, 294);
    // More than 500 dark pixels inside the frame show that the message text was drawn.
    EXPECT_GT(BlackPixels(inside), 500);
    for (const CTextBase& part : barcode.m_texts)
        EXPECT_TRUE(part.GetText().isEmpty());
    EXPECT_TRUE(barcode.m_textRect.IsEmpty());
    // 900 by 300 pixels at 600 dpi is 381 by 127 tenths of a millimetre, set down at the origin
    // 200, 300.
    EXPECT_EQ(barcode.m_barRect, CRect(200, 300, 581, 427));

    // And back to a symbol once the data can be encoded.
    barcode.m_data = QStringLiteral("AB");
    // Regenerate alone is enough to return to the 83-pixel symbol once the data encodes.
    barcode.Regenerate();
    EXPECT_FALSE(barcode.IsShowingInvalid());
    EXPECT_EQ(barcode.m_bitmap.width(), 83);
}

TEST_F(BarcodeFixture, ASymbolOfNoSizeShowsThePlaceholderInstead)
{
    CTestBarcode barcode;
    // A zero height, a negative one and one far too large to draw all fall back to the
    // placeholder. Its bitmap still exists and no side exceeds kMaxBitmapSide.
    for (int height : {0, -50, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(height);
        barcode.m_height = height;
        barcode.Regenerate();
        EXPECT_TRUE(barcode.IsShowingInvalid());
        EXPECT_FALSE(barcode.m_bitmap.isNull());
        EXPECT_LE(barcode.m_bitmap.height(), CBarcode::kMaxBitmapSide);
    }
}

TEST_F(BarcodeFixture, EmptyDataDrawsNothingButTheTracker)
{
    CTestBarcode barcode;
    barcode.m_origin = CPoint(100, 100);
    barcode.Regenerate();
    // A symbol is drawn first, so the zero count that follows can only come from the data being
    // cleared.
    ASSERT_GT(BlackPixels(Render(barcode)), 1000);

    // Clearing the data through SetDataText makes the element empty, and an empty element renders
    // no dark pixels at all.
    barcode.SetDataText(QString(), SOURCE_FIXED, QString(), FALSE);
    EXPECT_TRUE(barcode.IsEmpty());
    EXPECT_EQ(BlackPixels(Render(barcode)), 0);
}

TEST_F(BarcodeFixture, TextLiesAlongTheSymbolsBottomAndTheOriginStaysItsTopLeft)
{
    CTestBarcode barcode;
    // A large origin leaves room on every side for the symbol in each of its turns.
    barcode.m_origin = CPoint(1000, 1000);
    barcode.m_hJustify = 0;
    const CPoint o = barcode.m_origin;
    // m_vJustify 0 puts the text below the bars and 1 puts it above them, in the symbol's own
    // frame. Each of the four turns must keep that relation and keep the symbol's own top-left
    // corner on the origin.
    for (int vertical : {0, 1}) {
        for (int orientation : {0, 90, 180, 270}) {
            SCOPED_TRACE("vertical " + std::to_string(vertical) + ", orientation " +
                         std::to_string(orientation));
            barcode.m_vJustify = vertical;
            barcode.Turn(orientation);
            const CRect bars = barcode.m_barRect;
            const CRect text = barcode.m_textRect;
            const CRect all = barcode.m_bounds;
            ASSERT_FALSE(text.IsEmpty());
            // The font height is the thickness of the text band across the bars. That thickness
            // shows as the band's height at 0 degrees and as its width at 90.
            const int h = barcode.m_texts[0].GetFont().GetHeight();
            // The symbol's own top-left corner, wherever the turn puts it.
            switch (orientation) {
            case 0:
                EXPECT_EQ(all.TopLeft(), o);
                EXPECT_EQ(vertical ? text.bottom : text.top, vertical ? bars.top : bars.bottom);
                EXPECT_EQ(text.Height(), h);
                break;
            case 90:
                EXPECT_EQ(CPoint(all.right, all.top), o);
                EXPECT_EQ(vertical ? text.left : text.right, vertical ? bars.right : bars.left);
                EXPECT_EQ(text.Width(), h);
                break;
            case 180:
                EXPECT_EQ(all.BottomRight(), o);
                EXPECT_EQ(vertical ? text.top : text.bottom, vertical ? bars.bottom : bars.top);
                break;
            default:
                EXPECT_EQ(CPoint(all.left, all.bottom), o);
                EXPECT_EQ(vertical ? text.right : text.left, vertical ? bars.left : bars.right);
                break;
            }
            // The text starts at the symbol's own left end.
            const CPoint start = barcode.m_texts[0].GetOrigin();
            switch (orientation) {
            case 0:
                EXPECT_EQ(start.x, bars.left);
                break;
            case 90:
                EXPECT_EQ(start.y, bars.top);
                break;
            case 180:
                EXPECT_EQ(start.x, bars.right);
                break;
            default:
                EXPECT_EQ(start.y, bars.bottom);
                break;
            }
        }
    }
}

TEST_F(BarcodeFixture, HorizontalJustificationOfTheText)
{
    CTestBarcode barcode;
    barcode.m_data = QStringLiteral("A");
    barcode.m_height = 100;
    // A narrow symbol under a wide text and the other way round.
    for (const char* data : {"A", "WIDE TEXT UNDER BARS"}) {
        barcode.m_data = QString::fromLatin1(data);
        // 0, 1 and 2 stand for left, centred and right, as the three checks that follow show.
        for (int justify : {0, 1, 2}) {
            SCOPED_TRACE(std::string(data) + " justified " + std::to_string(justify));
            barcode.m_hJustify = justify;
            barcode.Regenerate();
            barcode.RecalcPosition(nullptr);
            const CRect bars = barcode.m_barRect;
            const CRect text = barcode.m_textRect;
            if (justify == 0)
                EXPECT_EQ(text.left, bars.left);
            else if (justify == 2)
                EXPECT_EQ(text.right, bars.right);
            else
                EXPECT_LE(std::abs((text.left + text.right) - (bars.left + bars.right)), 1);
            // This holds for the wide text as well, whichever way it is justified.
            EXPECT_EQ(barcode.m_bounds.TopLeft(), CPoint(0, 0)) << "nothing left of the origin";
        }
    }
}

// --- moving, resizing and turning ---------------------------------------------------

TEST_F(BarcodeFixture, ResizingAcrossTheBarsChangesTheHeightButNeverBelowOneMillimetre)
{
    CTestBarcode barcode;
    barcode.m_origin = CPoint(500, 500);
    barcode.Regenerate();
    barcode.RecalcPosition(nullptr);
    const CRect start = barcode.m_bounds;

    // Dragging the bottom handle down by 50.
    barcode.m_startRect = start;
    barcode.m_trackRect = start;
    // Only the bottom edge moves, as when the handle across the bars is dragged.
    barcode.m_trackRect.bottom += 50;
    barcode.ApplyTrackRect(nullptr);
    barcode.RecalcPosition(nullptr);
    // The height grows by the 50 dragged, from 127 to 177, and the top-left corner stays where it
    // was.
    EXPECT_EQ(barcode.m_height, 177);
    EXPECT_EQ(barcode.m_bounds.TopLeft(), start.TopLeft());

    // Dragging the top handle far below the bottom.
    barcode.m_startRect = barcode.m_bounds;
    barcode.m_trackRect = barcode.m_bounds;
    // Moving the top edge far past the bottom would give a negative height, which is clamped to
    // kMinHeight.
    barcode.m_trackRect.top += 5000;
    barcode.ApplyTrackRect(nullptr);
    EXPECT_EQ(barcode.m_height, CBarcode::kMinHeight);
}

TEST_F(BarcodeFixture, AMovedSymbolStaysWhereItWasPutWhenItsDataChanges)
{
    CTestBarcode barcode;
    barcode.RecalcPosition(nullptr);
    // Start and track rectangles that differ only by an offset make ApplyTrackRect a move rather
    // than a resize.
    barcode.m_startRect = barcode.m_bounds;
    barcode.m_trackRect = barcode.m_bounds;
    barcode.m_trackRect.OffsetRect(300, 200);
    barcode.ApplyTrackRect(nullptr);
    // The element starts at 0, 0, so the offset of 300, 200 becomes the new origin.
    EXPECT_EQ(barcode.m_origin, CPoint(300, 200));
    const CRect moved = barcode.m_barRect;

    // New data rebuilds the symbol, and the bars stay exactly where the move put them instead of
    // returning to a computed spot.
    barcode.SetDataText(QStringLiteral("ABD"), SOURCE_FIXED, QString(), FALSE);
    EXPECT_EQ(barcode.m_barRect, moved);
}

TEST_F(BarcodeFixture, RotationKeepsQuarterTurnsAndTurnsTheOriginAboutAPoint)
{
    CTestBarcode barcode;
    barcode.m_origin = CPoint(100, 0);
    struct Case
    {
        double degrees;
        int orientation; // after the turn, from the one before
    };
    // Rotate reads the angle in radians from App().general.rotationAngle and works in whole
    // quarter turns. Each case starts from the orientation the case before it left. A 45-degree
    // angle leaves the orientation at 90, and -450 acts as -90, turning 90 back to 0.
    const Case cases[] = {{90, 90}, {90, 180}, {-90, 90}, {45, 90}, {-450, 0}, {270, 270}};
    for (const Case& c : cases) {
        // The angle is converted from degrees into the radians the setting holds.
        App().general.rotationAngle = c.degrees * M_PI / 180.0;
        barcode.Rotate(nullptr);
        EXPECT_EQ(barcode.m_orientation, c.orientation) << c.degrees;
    }

    barcode.m_orientation = 0;
    App().general.rotationAngle = M_PI / 2;
    // RotateAbout moves the origin as well as the orientation: the origin 100, 0 turned a quarter
    // about 0, 0 lands on 0, 100.
    barcode.RotateAbout(nullptr, CPoint(0, 0));
    EXPECT_EQ(barcode.m_orientation, 90);
    EXPECT_EQ(barcode.m_origin, CPoint(0, 100)); // a quarter turn clockwise
}

TEST_F(BarcodeFixture, ResizeHandlesAreTheTwoAcrossTheBars)
{
    CTestBarcode barcode;
    // Of the eight handles, 0 through 7, only two may be enabled. At 0 and 180 degrees they are 1
    // and 5, and at 90 and 270 they are 3 and 7.
    for (int orientation : {0, 90, 180, 270}) {
        barcode.m_orientation = orientation;
        std::vector<int> enabled;
        for (int h = 0; h < 8; ++h) {
            if (barcode.IsHandleEnabled(h))
                enabled.push_back(h);
        }
        const std::vector<int> expected =
            orientation % 180 == 0 ? std::vector<int>{1, 5} : std::vector<int>{3, 7};
        EXPECT_EQ(enabled, expected) << orientation;
    }
}

// --- data entry -----------------------------------------------------------------------

TEST_F(BarcodeFixture, DataDuringAPrintRunAndAfterDataEntry)
{
    CTestBarcode barcode;
    barcode.m_dataSource = SOURCE_KEYBOARD;
    barcode.m_sampleData = QStringLiteral("SAMPLE");
    barcode.m_prefix = QStringLiteral("<");
    // Keyboard data goes through the data-entry rules, which put the prefix in front, so "TYPED"
    // is stored and shown as "<TYPED".
    barcode.SetDataText(QStringLiteral("TYPED"), SOURCE_KEYBOARD, QString(), FALSE);
    EXPECT_EQ(barcode.m_data, QStringLiteral("<TYPED")) << "the data-entry rules apply";
    EXPECT_EQ(barcode.m_texts[0].GetText(), QStringLiteral("<TYPED"));

    // Past the first label of a run, start-data-only elements keep their data
    // unless an incrementing number feeds them.
    ThePrinter().m_labelPosition = 2;
    barcode.m_startDataOnly = TRUE;
    barcode.SetDataText(QStringLiteral("LATER"), SOURCE_KEYBOARD, QString(), FALSE);
    EXPECT_EQ(barcode.m_data, QStringLiteral("<TYPED"));
    barcode.m_dataSource = SOURCE_INCREMENTING;
    // A start-data-only element still takes incrementing data past the first label, with the
    // prefix: "7" becomes "<7".
    barcode.SetDataText(QStringLiteral("7"), SOURCE_INCREMENTING, QString(), FALSE);
    EXPECT_EQ(barcode.m_data, QStringLiteral("<7"));
    // The printer's label position is shared state, so it is put back to 0 here.
    ThePrinter().m_labelPosition = 0;

    // Ending data entry replaces the typed data with the sample, prefix included, giving "<SAMPLE"
    // in both the data and the text.
    barcode.EndDataEntry();
    EXPECT_EQ(barcode.m_data, QStringLiteral("<SAMPLE"));
    EXPECT_EQ(barcode.m_texts[0].GetText(), QStringLiteral("<SAMPLE"));
}

// --- the last-used settings -------------------------------------------------------------

TEST_F(BarcodeFixture, NewElementsTakeTheLastUsedSettingsOfTheirOwnSymbologyOnly)
{
    // These preferences are shared and are read by the constructor of every new barcode element,
    // so they must be set before the elements are made.
    CBarcodePreferences& prefs = CBarcodePreferences::Current();
    prefs.type = SYM_CODE128_B;
    prefs.style = QStringLiteral("Low density");
    prefs.height = 200;
    prefs.showHuman = 0;
    prefs.horzJustify = 2;

    CCode128B same;
    EXPECT_EQ(same.m_styleName, QStringLiteral("Low density"));
    EXPECT_EQ(same.m_height, 200);
    EXPECT_FALSE(same.m_showHumanReadable);
    EXPECT_TRUE(same.m_calculateCheck); // -1: the symbology's own
    EXPECT_EQ(same.m_hJustify, 2);

    // Code 128 A is another symbology, so it keeps its own Standard style, height 130 and
    // human-readable text. Only the justification of 2 carries over.
    CCode128A other;
    EXPECT_EQ(other.m_styleName, QStringLiteral("Standard"));
    EXPECT_EQ(other.m_height, 130);
    EXPECT_TRUE(other.m_showHumanReadable);
    EXPECT_EQ(other.m_hJustify, 2); // justification is shared by all

    // The design face is kept, and drawn and measured with OCR-B.
    const QString face = same.m_texts[0].GetFont().GetFaceName();
    EXPECT_EQ(face, QStringLiteral("Tabrel OCRB"));
    EXPECT_EQ(CPrinterFontMetrics::ResolveFace(face), QStringLiteral("OCR B"));
}

// --- factory, copy and archive ---------------------------------------------------------

TEST_F(BarcodeFixture, TheFactoryMakesEveryBarcodeClassAndTheCopyKeepsIt)
{
    // The names of every barcode class the factory must be able to make, each checked for its type
    // code and for default data that encodes.
    const char* const names[] = {"CCode128A", "CCode128B", "CCode128C", "CCode128Auto", "CEan128",
                                 "CEan128A",  "CEan128B",  "CEan128C",  "CUccEan128",   "CEan13",
                                 "CEan8",     "CUpcA",     "CUpcE",     "CUpcESys1"};
    CElementList& list = TheElementList();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CElement* element = list.CreateElement(QString::fromLatin1(name));
        ASSERT_NE(element, nullptr);
        auto* barcode = dynamic_cast<CBarcode*>(element);
        ASSERT_NE(barcode, nullptr);
        EXPECT_FALSE(barcode->IsShowingInvalid()) << "the default data encodes";
        EXPECT_EQ(element->GetTypeCode(), TYPE_BARCODE);
        EXPECT_EQ(element->GetContextMenuId(), 189);
        EXPECT_TRUE(element->m_name.startsWith(QStringLiteral("Barcode")));

        // The copy is checked against its source on class, symbology, data, bitmap, bar rectangle
        // and style. This shows it carries the drawn state and not only the data.
        std::unique_ptr<CElement> copy(CloneElement(element));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetRuntimeClass()->m_className, name);
        auto* copied = static_cast<CBarcode*>(copy.get());
        EXPECT_EQ(copied->GetSymbologyId(), barcode->GetSymbologyId());
        EXPECT_EQ(copied->m_data, barcode->m_data);
        EXPECT_EQ(copied->m_bitmap, barcode->m_bitmap);
        EXPECT_EQ(copied->m_barRect, barcode->m_barRect);
        EXPECT_EQ(copied->m_style, barcode->m_style);
    }
    // Asked by name, or through their runtime class, CBarcode and CCode128 create nothing.
    EXPECT_EQ(list.CreateElement(QStringLiteral("CBarcode")), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CBarcode")->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CCode128")->CreateObject(), nullptr);
}

// A copy (a duplicate, an undo step's snapshot) shares the symbol's picture
// instead of copying its pixels; new data for either makes a picture of its
// own and leaves the other's as it was.
TEST_F(BarcodeFixture, ACopySharesTheSymbolUntilEitherMakesANewOne)
{
    auto* barcode =
        dynamic_cast<CBarcode*>(TheElementList().CreateElement(QStringLiteral("CEan13")));
    ASSERT_NE(barcode, nullptr);
    barcode->SetDataText(QStringLiteral("400000000001"), SOURCE_FIXED, QString(), TRUE);
    // copy() takes the pixels out of the shared image, so the later checks compare against the
    // picture as it was.
    const QImage before = barcode->m_bitmap.copy();
    std::unique_ptr<CElement> copy(CloneElement(barcode));
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<CBarcode*>(copy.get());
    // Equal cache keys mean the two QImages share one set of pixel data.
    EXPECT_EQ(copied->m_bitmap.cacheKey(), barcode->m_bitmap.cacheKey());

    copied->SetDataText(QStringLiteral("400000000002"), SOURCE_FIXED, QString(), TRUE);
    // Only the copy's picture changes. The original still matches the pixels saved before the copy
    // was made.
    EXPECT_NE(copied->m_bitmap, before);
    EXPECT_EQ(barcode->m_bitmap, before);
}

TEST_F(BarcodeFixture, ArchiveRoundTripOfAnElement)
{
    CCode128B original;
    original.m_data = QStringLiteral("Round trip");
    original.m_sampleData = QStringLiteral("sample <1>");
    original.m_height = 155;
    original.m_origin = CPoint(321, 654);
    original.m_orientation = 270;
    original.m_hJustify = 0;
    original.m_vJustify = 1;
    original.m_showCheck = TRUE;
    original.m_name = QStringLiteral("Barcode7");
    // A style other than the default must be found again by name and family when the element is
    // loaded.
    original.SetStyle(TheBarcodeStyleList().Find(QStringLiteral("High density"), FAMILY_CODE128));
    // The element is laid out, drawn and positioned before it is stored, so the loaded element's
    // computed widths, bitmap and rectangles can be compared.
    original.ComputeLayout();
    original.Regenerate();
    original.RecalcPosition(nullptr);

    const std::unique_ptr<CBarcode> loaded = Load(Store(original));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetRuntimeClass()->m_className, "CCode128B");
    EXPECT_EQ(loaded->m_name, original.m_name);
    EXPECT_EQ(loaded->m_data, original.m_data);
    EXPECT_EQ(loaded->m_sampleData, original.m_sampleData);
    EXPECT_EQ(loaded->m_height, 155);
    EXPECT_EQ(loaded->m_origin, original.m_origin);
    EXPECT_EQ(loaded->m_orientation, 270);
    EXPECT_EQ(loaded->m_hJustify, 0);
    EXPECT_EQ(loaded->m_vJustify, 1);
    EXPECT_TRUE(loaded->m_showCheck);
    EXPECT_EQ(loaded->m_style, original.m_style);
    EXPECT_EQ(loaded->m_elementWidths, original.m_elementWidths);
    EXPECT_EQ(loaded->m_bitmap, original.m_bitmap);
    EXPECT_EQ(loaded->m_barRect, original.m_barRect);
    EXPECT_EQ(loaded->m_textRect, original.m_textRect);
    EXPECT_EQ(loaded->m_texts[0].GetText(), QStringLiteral("Round trip"));

    // Stored again it gives the same bytes.
    EXPECT_EQ(Store(*loaded), Store(original));
}

TEST_F(BarcodeFixture, AnOldSignIsReadThroughItsVersionGates)
{
    // A barcode record as version 240 wrote it: a rectangle after the height,
    // the origin, two words nobody reads, one font for all the texts.
    CLogFont oldFont(CBarcodePreferences::Current().DefaultFont());
    // A height of 50 marks the one old font, so every text part of the loaded element can be
    // checked for it.
    oldFont.SetHeight(50);
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        CElement common;
        common.m_name = QStringLiteral("Old");
        common.Serialize(ar);
        ar << QStringLiteral("OLD DATA") << QStringLiteral("OLD SAMPLE") << DWORD(140);
        // The rectangle is read past. 70 and 80 become the origin, and the word after them is not
        // read as anything.
        ar << CRect(1, 2, 3, 4) << 70 << 80 << DWORD(0xAAAA);
        ar << DWORD(1) << DWORD(1) << DWORD(0) << DWORD(0xBBBB);
        ar << QStringLiteral("Standard");
        ar.WritePlainArray(std::vector<WORD>{0, 0, 0, 0});
        // 90 is read as the orientation, and the font written after it is used for every text
        // part.
        ar << DWORD(90);
        oldFont.Serialize(ar);
        CBarcodeStyle wide;
        wide.name = QStringLiteral("Old style");
        wide.family = FAMILY_CODE128;
        wide.xDimension = 0.01f;
        wide.userDefined = TRUE;
        // The style record's fields are written in the order the old reader expects, so that the
        // style joins the global list on loading.
        ar << wide.name << wide.description << DWORD(wide.family) << wide.xDimension << DWORD(0)
           << 0.0f << DWORD(1);
    }
    // The file version is global state that selects the old reading path. It is set back to 514
    // before any check, so a failing ASSERT cannot leave it at 240.
    App().fileVersion = 240;
    CCode128B barcode;
    CArchive ar(&bytes, CArchive::load);
    barcode.Serialize(ar);
    App().fileVersion = 514;
    // No bytes left over shows that every field of the old layout was consumed.
    EXPECT_EQ(ar.BytesRemaining(), 0);
    EXPECT_EQ(barcode.m_name, QStringLiteral("Old"));
    EXPECT_EQ(barcode.m_data, QStringLiteral("OLD DATA"));
    EXPECT_EQ(barcode.m_height, 140);
    EXPECT_EQ(barcode.m_origin, CPoint(70, 80));
    EXPECT_EQ(barcode.m_orientation, 90);
    for (const CTextBase& part : barcode.m_texts)
        EXPECT_EQ(part.GetFont().GetHeight(), 50);
    EXPECT_EQ(barcode.m_texts[0].GetText(), QStringLiteral("OLD DATA"));
    // The style the sign brought along joined the list.
    const CBarcodeStyle* added = TheBarcodeStyleList().Find(QStringLiteral("Old style"), 2);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, QStringLiteral("Old style"));
}

TEST_F(BarcodeFixture, ADamagedRecordRaisesTheArchiveError)
{
    CEan13 original;
    // A two-digit add-on with 14 characters of data leaves 12 for the main symbol.
    original.SetAddOnDigits(2);
    original.m_data = QStringLiteral("50123456789012");
    original.Regenerate();
    const QByteArray good = Store(original);

    // Cut short anywhere: an archive error, never a crash.
    for (qsizetype length : {good.size() - 1, good.size() / 2, qsizetype(40)})
        EXPECT_THROW(Load(good.left(length)), CArchiveException) << length;

    // A record written field by field, with the origin and add-on size given.
    CEan13 plain;
    plain.m_data = QStringLiteral("501234567890");
    // Writes an EAN-13 record field by field in the current layout. The origin and the add-on size
    // can then be given values the element itself never writes.
    auto record = [&plain](CPoint origin, DWORD addOn) {
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        plain.CElement::Serialize(ar);
        ar << plain.m_data << plain.m_sampleData << DWORD(plain.m_height) << origin.x << origin.y
           << DWORD(1) << DWORD(1) << DWORD(1) << plain.m_styleName;
        ar.WritePlainArray(plain.m_margins);
        ar << DWORD(0);
        for (CTextBase& part : plain.m_texts)
            part.Serialize(ar);
        ar << DWORD(1) << DWORD(0) << addOn;
        TheBarcodeStyleList().SerializeStyle(ar, plain.m_style, FAMILY_EAN_UPC);
        return bytes;
    };
    {
        // An add-on of a size that does not exist.
        QByteArray bytes = record(CPoint(0, 0), 7);
        CEan13 target;
        CArchive ar(&bytes, CArchive::load);
        // The unknown add-on size makes the read throw, where an out-of-range origin is clamped
        // instead.
        EXPECT_THROW(target.Serialize(ar), CArchiveException);
    }
    {
        // An origin far beyond any sign is brought within reach.
        QByteArray bytes =
            record(CPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()), 2);
        CEan13 target;
        CArchive ar(&bytes, CArchive::load);
        target.Serialize(ar);
        // Each coordinate is clamped into the range -kMaxCoordinate to kMaxCoordinate, keeping its
        // sign.
        EXPECT_EQ(target.m_origin, CPoint(CBarcode::kMaxCoordinate, -CBarcode::kMaxCoordinate));
        EXPECT_EQ(target.GetAddOnDigits(), 2);
        EXPECT_TRUE(target.IsShowingInvalid()) << "12 characters leave 10 for the symbol";
    }
}

TEST_F(BarcodeFixture, AStyleOfNoSenseFromASignStillDrawsSomething)
{
    CCode128B barcode;
    CBarcodeStyle odd;
    odd.name = QStringLiteral("Odd");
    odd.family = FAMILY_CODE128;
    // A NaN module and a huge gain, as a sign file could bring. The element must still compute
    // widths of at least one pixel and produce a bitmap.
    odd.xDimension = std::numeric_limits<float>::quiet_NaN();
    odd.printGain = 1e30f;
    barcode.SetStyle(TheBarcodeStyleList().Add(odd));
    barcode.ComputeLayout();
    barcode.Regenerate();
    EXPECT_FALSE(barcode.m_bitmap.isNull());
    EXPECT_GE(barcode.m_elementWidths[0], 1);
}

// --- side file of user styles -------------------------------------------------------------

TEST_F(BarcodeFixture, UserStylesSurviveTheSideFileAndOnlyThemAreWritten)
{
    const QString path = CBarcodeStyleList::FilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("Tabrel.cbs")));

    // Nothing of the user's: no file, and an existing one is left alone.
    EXPECT_TRUE(TheBarcodeStyleList().Save());
    EXPECT_FALSE(QFile::exists(path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    EXPECT_TRUE(TheBarcodeStyleList().Save());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("keep"));
    }

    CBarcodeStyle wide;
    wide.name = QStringLiteral("Wide");
    wide.description = QStringLiteral("Wide bars, 2.5:1");
    wide.family = FAMILY_RATIO;
    wide.xDimension = 0.0213f;
    wide.ratio = 250;
    wide.printGain = 0.0011f;
    wide.userDefined = TRUE;
    CBarcodeStyle ean = wide;
    ean.name = QStringLiteral("EAN 90%");
    ean.family = FAMILY_EAN_UPC;
    TheBarcodeStyleList().Add(wide);
    TheBarcodeStyleList().Add(ean);
    ASSERT_TRUE(TheBarcodeStyleList().Save());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Version 514, two records.
        EXPECT_EQ(bytes.left(8), QByteArray::fromHex("0202000002000000"));
    }

    // A fresh context rebuilds the list with only the built-in styles, so what Load adds can be
    // counted.
    CAppContext fresh;
    CBarcodeStyleList& list = TheBarcodeStyleList();
    const int builtIn = list.GetCount();
    list.Load();
    ASSERT_EQ(list.GetCount(), builtIn + 2);
    // The user styles come back after the built-in ones, in the order they were saved, equal field
    // by field.
    EXPECT_EQ(*list.GetAt(builtIn), wide);
    EXPECT_EQ(*list.GetAt(builtIn + 1), ean);
}

TEST_F(BarcodeFixture, ASideFileThatCannotBeWrittenIsReported)
{
    CBarcodeStyle mine;
    mine.name = QStringLiteral("Mine");
    mine.family = FAMILY_CODE128;
    mine.userDefined = TRUE;
    TheBarcodeStyleList().Add(mine);
    // A path under folders that do not exist cannot be written. SaveTo returns false and shows
    // exactly one message.
    EXPECT_FALSE(
        TheBarcodeStyleList().SaveTo(home.filePath(QStringLiteral("no/such/folder/x.cbs"))));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("could not be saved")));
}

TEST_F(BarcodeFixture, ADamagedSideFileKeepsTheStylesReadBeforeTheDamage)
{
    CBarcodeStyle first;
    first.name = QStringLiteral("First");
    first.family = FAMILY_CODE128;
    first.xDimension = 0.01f;
    first.userDefined = TRUE;
    CBarcodeStyle second = first;
    second.name = QStringLiteral("Second");
    TheBarcodeStyleList().Add(first);
    TheBarcodeStyleList().Add(second);
    const QString path = home.filePath(QStringLiteral("styles.cbs"));
    ASSERT_TRUE(TheBarcodeStyleList().SaveTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Cutting off the last 5 bytes damages only the second record, so the first one can still be
    // read.
    file.resize(bytes.size() - 5);
    file.close();

    CAppContext fresh;
    const int builtIn = TheBarcodeStyleList().GetCount();
    TheBarcodeStyleList().LoadFrom(path);
    ASSERT_EQ(TheBarcodeStyleList().GetCount(), builtIn + 1);
    EXPECT_EQ(TheBarcodeStyleList().GetAt(builtIn)->name, QStringLiteral("First"));
    // named once, and kept as it is however the session's styles change
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(path));
    // KeptFile names the damaged file, and from then on it is not overwritten. Saving with a new
    // style fails, and the file keeps its cut-short bytes.
    EXPECT_EQ(TheBarcodeStyleList().KeptFile(), path);
    CBarcodeStyle third = first;
    third.name = QStringLiteral("Third");
    TheBarcodeStyleList().Add(third);
    EXPECT_FALSE(TheBarcodeStyleList().SaveTo(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes.left(bytes.size() - 5));
    file.close();
    // Loading a missing file adds nothing and shows no new message. The two styles counted are
    // First and Third.
    TheBarcodeStyleList().LoadFrom(home.filePath(QStringLiteral("missing.cbs")));
    EXPECT_EQ(TheBarcodeStyleList().GetCount(), builtIn + 2);
    EXPECT_EQ(messages.Count(), 1);
}

// A style file there but not readable (here a folder in its place) is named
// once and left alone.
TEST_F(BarcodeFixture, AStyleFileThatCannotBeOpenedIsNamedOnceAndLeftAlone)
{
    const QString path = CBarcodeStyleList::FilePath();
    // A folder made at the style file's path makes the file impossible to open for reading or
    // writing.
    ASSERT_TRUE(QDir().mkpath(path));
    TheBarcodeStyleList().Load();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(path));
    CBarcodeStyle mine;
    mine.name = QStringLiteral("Mine");
    mine.family = FAMILY_CODE128;
    mine.xDimension = 0.01f;
    mine.userDefined = TRUE;
    TheBarcodeStyleList().Add(mine);
    // Saving fails without a second message, and the folder is left where it was.
    EXPECT_FALSE(TheBarcodeStyleList().Save());
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// On a full disk saving fails with a message and the old file stays whole.
TEST_F(BarcodeFixture, AFullDiskLeavesTheOldStyleFileWhole)
{
    // The small disk may not be available on every machine, and then the test is skipped with the
    // reason it gives.
    CSmallDisk disk(256);
    if (!disk.Available())
        GTEST_SKIP() << disk.Why().toStdString();
    const QString path = disk.FilePath(QStringLiteral("Tabrel.cbs"));
    CBarcodeStyle style;
    style.name = QStringLiteral("Mine");
    style.family = FAMILY_CODE128;
    style.xDimension = 0.01f;
    style.userDefined = TRUE;
    TheBarcodeStyleList().Add(style);
    ASSERT_TRUE(TheBarcodeStyleList().SaveTo(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    // 400 styles with 200-character descriptions make the new contents much larger than the first
    // save, so they cannot fit once the disk is filled.
    for (int i = 0; i < 400; ++i) {
        style.name = QStringLiteral("Style %1").arg(i);
        style.description = QString(200, QChar('d'));
        TheBarcodeStyleList().Add(style);
    }
    disk.Fill();
    EXPECT_FALSE(TheBarcodeStyleList().SaveTo(path));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The earlier file must be byte for byte unchanged after the failed save.
    EXPECT_EQ(saved.readAll(), before);
    saved.close();
    // Only the style file remains on the disk, so the failed save leaves no partial or extra file
    // beside it.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("Tabrel.cbs")}));
}

TEST_F(BarcodeFixture, AStyleBroughtByASignIsAddedOnce)
{
    CBarcodeStyle wide;
    wide.name = QStringLiteral("Wide");
    wide.family = FAMILY_CODE128;
    wide.xDimension = 0.02f;
    wide.ratio = 300;
    wide.userDefined = TRUE;
    QByteArray bytes;
    {
        CBarcodeStyleList other;
        CArchive ar(&bytes, CArchive::store);
        other.SerializeStyle(ar, &wide, FAMILY_CODE128);
        other.SerializeStyle(ar, &wide, FAMILY_CODE128);
        // An element without a style writes an empty one, which adds nothing.
        other.SerializeStyle(ar, nullptr, FAMILY_CODE128);
    }
    CBarcodeStyleList& list = TheBarcodeStyleList();
    const int before = list.GetCount();
    CArchive ar(&bytes, CArchive::load);
    // Reading all three records adds Wide once. The repeated record matches the style already
    // added, and the empty record adds nothing.
    for (int i = 0; i < 3; ++i)
        list.SerializeStyle(ar, nullptr, FAMILY_CODE128);
    EXPECT_EQ(list.GetCount(), before + 1);
    EXPECT_EQ(*list.Find(QStringLiteral("Wide"), FAMILY_CODE128), wide);
}

// --- text export and native printing ----------------------------------------------------------

TEST_F(BarcodeFixture, TextExportBlock)
{
    CCode128B barcode;
    // "<" and "&" are characters the export must escape, as the expected sample-data line shows.
    barcode.m_sampleData = QStringLiteral("a<b&c");
    barcode.m_origin = CPoint(12, 34);
    const QString text = Export(barcode);
    EXPECT_TRUE(text.startsWith(QStringLiteral("  <barcode>\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n  </barcode>\r\n\r\n")));
    // Each line must appear exactly as written, with CR LF endings and a four-space indent. The
    // Code 128 B defaults show as height 130, a 13.33 mil module and a 3:1 ratio.
    for (const char* line : {
             "    <type=\"5\"/>\r\n",
             "    <position units=\"TMM\" x=\"12\" y=\"34\"/>\r\n",
             "    <height units=\"TMM\" value=\"130\"/>\r\n",
             "    <orientation=\"0\"/>\r\n",
             "    <checksum generate=\"1\" show=\"0\"/>\r\n",
             "    <human-readable=\"1\"/>\r\n\r\n    <font>\r\n",
             "    <justification horizontal=\"1\" vertical=\"0\"/>\r\n",
             "    <x-dimension units=\"mil\" value=\"13.33\"/>\r\n",
             "    <ratio=\"3.00:1\"/>\r\n",
             "    <print-gain=\"mil\" value=\"0.00\"/>\r\n",
             "    <sample-data>a&lt;b&amp;c</sample-data>\r\n",
         }) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    }
    // The add-on line appears only for an element that has an add-on. Code 128 B writes none, and
    // the EAN-13 element with 5 digits writes it.
    EXPECT_FALSE(text.contains(QStringLiteral("add-on")));
    CEan13 ean;
    ean.SetAddOnDigits(5);
    EXPECT_TRUE(Export(ean).contains(QStringLiteral("    <add-on=\"5\"/>\r\n")));
}

TEST_F(BarcodeFixture, NativeRecordForAPrinterThatDrawsTheSymbology)
{
    CCode128C barcode;
    barcode.m_origin = CPoint(100, 200);
    barcode.Regenerate();
    const QByteArray record = barcode.NativeRecord(CPoint(5, 7));
    // 44 bytes of fixed fields, the six data characters and one final byte.
    ASSERT_EQ(record.size(), 44 + 6 + 1);
    // Reads the little-endian 16-bit value that starts at the given byte offset.
    auto word = [&record](int offset) {
        return int(quint8(record[offset])) | (int(quint8(record[offset + 1])) << 8);
    };
    // The first two words are the origin plus the offset passed in: 100 + 5 and 200 + 7.
    EXPECT_EQ(word(0), 105);
    EXPECT_EQ(word(2), 207);
    EXPECT_EQ(word(4), SYM_CODE128_C);
    EXPECT_EQ(word(6), 8); // the first element width
    EXPECT_EQ(word(22), 130);
    EXPECT_EQ(word(28), 1);
    EXPECT_EQ(word(30), barcode.m_bitmap.width());
    EXPECT_EQ(record[36], 1);
    EXPECT_EQ(word(38), 1);
    // Offset 40 holds 6, matching the six data characters that follow at offset 44.
    EXPECT_EQ(word(40), 6);
    EXPECT_EQ(record.mid(44, 6), QByteArray("012345"));
    // Nothing on this platform takes the record: the bitmap is always drawn.
    CImageDC dc(10, 10);
    EXPECT_FALSE(barcode.CanPrintNatively(&dc));
}

// --- preview --------------------------------------------------------------------------

TEST_F(BarcodeFixture, PreviewFitsTheSymbolIntoTheRectangleCentred)
{
    CEan8 barcode;
    CImageDC dc(400, 400);
    barcode.RenderPreview(&dc, CRect(10, 10, 390, 390));
    const QImage image = dc.Image().convertToFormat(QImage::Format_Grayscale8);
    // Finds the bounding box of every dark pixel in the rendered preview.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.constScanLine(y)[x] < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(bottom, 0);
    EXPECT_GE(left, 10);
    EXPECT_LE(right, 390);
    // The symbol is scaled so that its wide side spans more than 250 of the 380 pixels available.
    EXPECT_GT(right - left, 250) << "the wide side fills the rectangle";
    // The vertical middle of the dark area must lie within 40 pixels of 200, the centre of the
    // rectangle.
    EXPECT_LE(std::abs((top + bottom) / 2 - 200), 40) << "centred";
}

// --- limits of a style's geometry ---------------------------------------------------------

namespace {

// Builds a user-defined style from its geometry. The limit tests pass both valid and invalid
// values through it.
CBarcodeStyle StyleOf(const char* name, int family, float xDimension, int ratio, float printGain)
{
    CBarcodeStyle style;
    style.name = QString::fromLatin1(name);
    style.family = family;
    style.xDimension = xDimension;
    style.ratio = ratio;
    style.printGain = printGain;
    style.userDefined = TRUE;
    return style;
}

} // namespace

TEST_F(BarcodeFixture, ATypedStyleOutsideTheLimitsIsRefusedWithItsReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        CBarcodeStyle style;
        const char* reason; // a word of the message; null: accepted
    };
    // Typed limits, from the cases: the name needs a non-blank character and the X dimension must
    // be finite and above 0. The ratio must run from 100 to 10000, so 99 and 10001 are refused.
    // The gain must lie from 0 up to the X dimension itself, so 0.0101 is refused against 0.01.
    // NaN is refused wherever it appears. The postal family is not checked.
    const Case cases[] = {
        {"a usual style", StyleOf("Usual", FAMILY_CODE128, 0.01f, 300, 0.001f), nullptr},
        {"ratio exactly 1:1", StyleOf("Even", FAMILY_RATIO, 0.01f, 100, 0.0f), nullptr},
        {"gain as wide as a module", StyleOf("Fat", FAMILY_EAN_UPC, 0.01f, 300, 0.01f), nullptr},
        {"no name", StyleOf("", FAMILY_CODE128, 0.01f, 300, 0.0f), "name"},
        {"a blank name", StyleOf("   ", FAMILY_CODE128, 0.01f, 300, 0.0f), "name"},
        {"X dimension 0", StyleOf("Zero", FAMILY_CODE128, 0.0f, 300, 0.0f), "X dimension"},
        {"negative X dimension", StyleOf("Neg", FAMILY_RATIO, -0.01f, 300, 0.0f), "X dimension"},
        {"X dimension NaN", StyleOf("NaN", FAMILY_RATIO, nan, 300, 0.0f), "X dimension"},
        {"X dimension infinite", StyleOf("Inf", FAMILY_RATIO, inf, 300, 0.0f), "X dimension"},
        {"ratio below 1:1", StyleOf("Thin", FAMILY_RATIO, 0.01f, 99, 0.0f), "ratio"},
        {"ratio 0", StyleOf("None", FAMILY_CODE128, 0.01f, 0, 0.0f), "ratio"},
        {"ratio far too wide", StyleOf("Wide", FAMILY_RATIO, 0.01f, 10001, 0.0f), "ratio"},
        {"negative gain", StyleOf("Shrink", FAMILY_EAN_UPC, 0.01f, 300, -0.0001f), "print gain"},
        {"gain beyond a module", StyleOf("Bleed", FAMILY_EAN_UPC, 0.01f, 300, 0.0101f),
         "print gain"},
        {"gain NaN", StyleOf("Odd", FAMILY_CODE128, 0.01f, 300, nan), "print gain"},
        // The postal family's dimensions are fixed by the symbology.
        {"postal style of no dimensions", StyleOf("Post", FAMILY_POSTAL, 0.0f, 0, 0.0f), nullptr},
    };
    CBarcodeStyleList& list = TheBarcodeStyleList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = list.GetCount();
        // The reason starts as "stale", so the test can see AddTyped empty it when a style is
        // accepted.
        QString reason = QStringLiteral("stale");
        const CBarcodeStyle* added = list.AddTyped(c.style, reason);
        // AddTyped reports exactly the text that Validate gives for the same style.
        EXPECT_EQ(c.style.Validate(), reason);
        if (!c.reason) {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(*added, c.style);
            EXPECT_EQ(list.GetCount(), before + 1);
            continue;
        }
        EXPECT_EQ(added, nullptr);
        EXPECT_EQ(list.GetCount(), before) << "a refused style is not added";
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.reason))) << reason.toStdString();
    }
    EXPECT_EQ(messages.Count(), 0) << "the dialog shows the reason, not the list";
}

TEST_F(BarcodeFixture, AStyleReadFromAFileIsClampedOrLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        CBarcodeStyle stored;
        bool kept;
        int ratio;  // after reading
        float gain; // after reading
    };
    // When styles are read, the ratio is clamped into 100..10000 and the gain into 0..the X
    // dimension, with a NaN gain read as 0. A style whose X dimension is not above 0 or whose name
    // is blank is left out, and reading goes on with the next record.
    const Case cases[] = {
        {"within the limits", StyleOf("Fine", FAMILY_CODE128, 0.01f, 250, 0.002f), true, 250,
         0.002f},
        {"ratio below 1:1", StyleOf("Thin", FAMILY_RATIO, 0.01f, 50, 0.0f), true, 100, 0.0f},
        {"negative ratio", StyleOf("Minus", FAMILY_RATIO, 0.01f, -300, 0.0f), true, 100, 0.0f},
        {"ratio far too wide", StyleOf("Huge", FAMILY_RATIO, 0.01f, 1 << 30, 0.0f), true, 10000,
         0.0f},
        {"negative gain", StyleOf("Shrink", FAMILY_EAN_UPC, 0.01f, 300, -0.5f), true, 300, 0.0f},
        {"gain beyond a module", StyleOf("Bleed", FAMILY_EAN_UPC, 0.01f, 300, 0.5f), true, 300,
         0.01f},
        {"gain NaN", StyleOf("Odd", FAMILY_CODE128, 0.01f, 300, nan), true, 300, 0.0f},
        {"X dimension 0", StyleOf("Zero", FAMILY_CODE128, 0.0f, 300, 0.0f), false, 0, 0.0f},
        {"negative X dimension", StyleOf("Neg", FAMILY_RATIO, -1.0f, 300, 0.0f), false, 0, 0.0f},
        {"X dimension NaN", StyleOf("NaN", FAMILY_RATIO, nan, 300, 0.0f), false, 0, 0.0f},
        {"postal, as stored", StyleOf("Post", FAMILY_POSTAL, 0.0f, 0, 0.0f), true, 0, 0.0f},
        {"name of blanks", StyleOf("  ", FAMILY_CODE128, 0.01f, 300, 0.0f), false, 0, 0.0f},
        {"read on after it", StyleOf("After", FAMILY_CODE128, 0.01f, 300, 0.0f), true, 300, 0.0f},
    };

    // Every case in one side file, and each in a sign's style record; the
    // list that writes them takes anything.
    const QString path = home.filePath(QStringLiteral("limits.cbs"));
    QByteArray records;
    {
        CBarcodeStyleList writer;
        CArchive ar(&records, CArchive::store);
        for (const Case& c : cases) {
            ASSERT_NE(writer.Add(c.stored), nullptr);
            writer.SerializeStyle(ar, &c.stored, c.stored.family);
        }
        ASSERT_TRUE(writer.SaveTo(path));
    }

    // Walks the cases in order. Looking up a left-out style's name must give some other style of
    // its family. Each kept style must be the next entry after the built-in ones, with its clamped
    // values passing Validate.
    auto check = [&cases](const CBarcodeStyleList& list, int builtIn) {
        int at = builtIn;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const CBarcodeStyle* found = list.Find(c.stored.name, c.stored.family);
            ASSERT_NE(found, nullptr);
            if (!c.kept) {
                EXPECT_NE(found->name, c.stored.name) << "left out";
                continue;
            }
            ASSERT_LT(at, list.GetCount());
            const CBarcodeStyle* read = list.GetAt(at++);
            EXPECT_EQ(read->name, c.stored.name);
            EXPECT_EQ(read->xDimension, c.stored.xDimension);
            EXPECT_EQ(read->ratio, c.ratio);
            EXPECT_EQ(read->printGain, c.gain);
            EXPECT_TRUE(read->Validate().isEmpty()) << read->Validate().toStdString();
        }
        // No styles were added beyond the kept ones.
        EXPECT_EQ(at, list.GetCount());
    };
    {
        SCOPED_TRACE("side file");
        CAppContext fresh;
        const int builtIn = TheBarcodeStyleList().GetCount();
        TheBarcodeStyleList().LoadFrom(path);
        check(TheBarcodeStyleList(), builtIn);
        // the file, with styles left out of the list, is kept as it is
        EXPECT_EQ(TheBarcodeStyleList().KeptFile(), path);
        EXPECT_EQ(messages.Count(), 1);
        messages.Clear();
    }
    {
        SCOPED_TRACE("sign records");
        CAppContext fresh;
        CBarcodeStyleList& list = TheBarcodeStyleList();
        const int builtIn = list.GetCount();
        CArchive ar(&records, CArchive::load);
        // One record is read for each case, each with no current style, so the list itself decides
        // what to keep.
        for (std::size_t i = 0; i < std::size(cases); ++i)
            list.SerializeStyle(ar, nullptr, FAMILY_CODE128);
        EXPECT_EQ(ar.BytesRemaining(), 0) << "a left-out record is still read through";
        check(list, builtIn);
    }
}

TEST_F(BarcodeFixture, AnElementWhoseStyleIsLeftOutTakesItsFamilysFirst)
{
    CCode128B original;
    // The zero X dimension is added here without checks, but it is left out when the record is
    // read into a fresh list.
    original.SetStyle(TheBarcodeStyleList().Add(StyleOf("Zero", FAMILY_CODE128, 0.0f, 300, 0.0f)));
    original.ComputeLayout();
    original.Regenerate();
    const QByteArray bytes = Store(original);

    CAppContext fresh;
    RegisterBarcodeClasses();
    const std::unique_ptr<CBarcode> loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    // The element falls back to the family-2 Standard style, so its first width is the 8 pixels of
    // Code 128 Standard.
    EXPECT_EQ(loaded->m_style, TheBarcodeStyleList().Find(QStringLiteral("Standard"), 2));
    EXPECT_FALSE(loaded->IsShowingInvalid());
    EXPECT_EQ(loaded->m_elementWidths[0], 8);
}

TEST_F(BarcodeFixture, AStoredOrientationIsReadAsAQuarterTurn)
{
    struct Case
    {
        int stored;
        int read;
    };
    // Any stored angle is taken down to the quarter turn at or below it, then brought into 0..359.
    // So 359 falls to 270, -1 to -90, which reads as 270, and 450 to 90. Even the int limits read
    // as a quarter turn.
    const Case cases[] = {{0, 0},
                          {90, 90},
                          {-90, 270},
                          {-180, 180},
                          {-270, 90},
                          {-360, 0},
                          {-450, 270},
                          {450, 90},
                          {720, 0},
                          {-720, 0},
                          {-1, 270},
                          {359, 270},
                          {std::numeric_limits<int>::min(), 180},
                          {std::numeric_limits<int>::max(), 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CCode128B original;
        original.m_orientation = c.stored;
        const std::unique_ptr<CBarcode> loaded = Load(Store(original));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_orientation, c.read);
        EXPECT_FALSE(loaded->IsShowingInvalid());
        // Turned a quarter or three, the symbol lies across the sign.
        const bool across = c.read == 90 || c.read == 270;
        EXPECT_EQ(loaded->m_barRect.Height() > loaded->m_barRect.Width(), across);
    }
}
