// The settings block: byte layout, tolerance of short and damaged blocks,
// and the mapping to paper sizes and to a QPrinter.
#include "DevMode.h"

#include "PrinterDevices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// A QPrinter needs an application object; the test program has no main of
// its own, so the first test that makes one creates it.
void EnsureApplication()
{
    // Only the first call builds the application; every later call finds an instance and returns
    // here, so tests may call this in any order.
    if (QCoreApplication::instance())
        return;
    // With no platform chosen, the offscreen one lets a QGuiApplication start without a display; a
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The argument count and vector are static because QApplication classes need them to stay
    // valid for the application's whole life.
    static int argc = 1;
    static char name[] = "printing_tests";
    static char* argv[] = {name, nullptr};
    // The application is made on the heap and never deleted, so it lasts until the program ends
    // and later tests reuse it.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Tests name the printer by this constant; the fresh block for it starts with the bytes "Tabrel
// PDF" and a terminator.
const QString kPdf = QString::fromLatin1(CPrinterDevices::kVirtualPrinterName);

// Gives the position of the named form in the virtual printer's list, or -1 when it is not listed.
int FormIndex(const QString& name)
{
    const QList<PrinterForm> forms = CPrinterDevices::Forms(kPdf);
    for (int i = 0; i < forms.size(); ++i) {
        if (forms[i].name == name)
            return i;
    }
    return -1;
}

// The cast to unsigned char keeps bytes above 0x7F in 0 to 255 instead of negative, so Word can
// shift them.
int Byte(const CDevMode& dm, int offset)
{
    return static_cast<unsigned char>(dm.Block().at(offset));
}

// Little-endian: the byte at offset is the low half; bytes 0x01 and 0x04 at offset 32 read as
// 0x401.
int Word(const CDevMode& dm, int offset)
{
    return Byte(dm, offset) | (Byte(dm, offset + 1) << 8);
}

// A block of the given length with dmSize and dmDriverExtra set by hand.
CDevMode RawBlock(int length, int dmSize, int driverExtra)
{
    // Each byte becomes 0x40 plus its offset modulo 16, so a field read from an untouched block
    // has a known value: bytes 44 and 45 hold 0x4C and 0x4D, read as 0x4D4C.
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(0x40 + i % 16);
    CDevMode dm(bytes);
    // The header words are set after the pattern is written, overwriting it at dmSize and
    // dmDriverExtra.
    dm.SetSize(static_cast<WORD>(dmSize));
    dm.SetDriverExtra(static_cast<WORD>(driverExtra));
    return dm;
}

TEST(DevModeTest, FreshBlockForVirtualPrinterHasWindowsLayout)
{
    const CDevMode dm = CDevMode::ForPrinter(kPdf);
    // 156 bytes is the public part alone, as dmDriverExtra is zero below.
    ASSERT_EQ(dm.BlockSize(), 156);

    // Read straight from the bytes at the Windows offsets.
    EXPECT_EQ(dm.Block().left(11), QByteArray("Tabrel PDF\0", 11));
    EXPECT_EQ(Word(dm, 32), 0x401);  // layout version
    EXPECT_EQ(Word(dm, 34), 1);      // driver version
    EXPECT_EQ(Word(dm, 36), 156);    // dmSize
    EXPECT_EQ(Word(dm, 38), 0);      // dmDriverExtra
    EXPECT_EQ(Word(dm, 40), 0xA70F); // dmFields, low word
    EXPECT_EQ(Word(dm, 42), 0x0001); // DM_FORMNAME
    EXPECT_EQ(Word(dm, 44), 1);      // portrait
    // The fresh block stores the form's position in the printer's list plus one as its paper
    // number.
    EXPECT_EQ(Word(dm, 46), FormIndex("A4") + 1);
    EXPECT_EQ(Word(dm, 48), 2970); // dmPaperLength
    EXPECT_EQ(Word(dm, 50), 2100); // dmPaperWidth
    EXPECT_EQ(Word(dm, 54), 1);    // dmCopies
    EXPECT_EQ(Word(dm, 56), 7);    // automatic source
    EXPECT_EQ(Word(dm, 58), 600);  // dmPrintQuality
    EXPECT_EQ(Word(dm, 64), 600);  // dmYResolution
    EXPECT_EQ(Word(dm, 68), 1);    // dmCollate
    EXPECT_EQ(dm.Block().mid(70, 3), QByteArray("A4\0", 3));
    // Everything after the 32-byte form name field, offsets 102 to 155, stays zero.
    EXPECT_EQ(dm.Block().mid(102), QByteArray(54, '\0'));

    // An unknown printer yields an empty block rather than a default one.
    EXPECT_TRUE(CDevMode::ForPrinter(QStringLiteral("No Such Printer")).IsEmpty());
}

TEST(DevModeTest, SettersWriteLittleEndianAtFieldOffsets)
{
    struct Case
    {
        const char* field;
        void (*set)(CDevMode&);
        int offset;
        QByteArray bytes;
    };
    // The form name case expects one byte per character, with é written as 0xE9, followed by a
    // terminator.
    const Case cases[] = {
        {"orientation", [](CDevMode& d) { d.SetOrientation(2); }, 44, QByteArray("\x02\x00", 2)},
        {"paper size", [](CDevMode& d) { d.SetPaperSize(0x0102); }, 46, "\x02\x01"},
        {"paper length", [](CDevMode& d) { d.SetPaperLength(0x0304); }, 48, "\x04\x03"},
        {"paper width", [](CDevMode& d) { d.SetPaperWidth(0x0506); }, 50, "\x06\x05"},
        {"copies", [](CDevMode& d) { d.SetCopies(0x0708); }, 54, "\x08\x07"},
        {"default source", [](CDevMode& d) { d.SetDefaultSource(0x090A); }, 56, "\x0A\x09"},
        {"print quality", [](CDevMode& d) { d.SetPrintQuality(-4); }, 58, "\xFC\xFF"},
        {"y resolution", [](CDevMode& d) { d.SetYResolution(0x0B0C); }, 64, "\x0C\x0B"},
        {"collate", [](CDevMode& d) { d.SetCollate(1); }, 68, QByteArray("\x01\x00", 2)},
        {"fields", [](CDevMode& d) { d.SetFields(0x11223344); }, 40, "\x44\x33\x22\x11"},
        {"driver extra", [](CDevMode& d) { d.SetDriverExtra(0x0D0E); }, 38, "\x0E\x0D"},
        {"form name", [](CDevMode& d) { d.SetFormName(QStringLiteral("Env \u00E9")); }, 70,
         QByteArray("Env \xE9\0", 6)},
    };
    for (const Case& c : cases) {
        // Each setter runs on an all-zero block, and the expected block differs only at the
        // field's offset, so a setter that touched any other byte would fail.
        CDevMode dm(QByteArray(156, '\0'));
        c.set(dm);
        QByteArray expected(156, '\0');
        // replace swaps exactly as many bytes as it inserts, so the expected block stays 156 bytes
        // long.
        expected.replace(c.offset, c.bytes.size(), c.bytes);
        EXPECT_EQ(dm.Block(), expected) << c.field;
    }
}

TEST(DevModeTest, NamesAreCutToThirtyOneCharactersAndClearTheField)
{
    // The 0x55 filler shows every byte a setter leaves untouched.
    CDevMode dm(QByteArray(156, '\x55'));
    dm.SetDeviceName(QString(40, QLatin1Char('x')));
    EXPECT_EQ(dm.DeviceName(), QString(31, QLatin1Char('x')));
    // Forty characters are cut to 31 so byte 31 of the 32-byte device name field holds the
    // terminator.
    EXPECT_EQ(dm.Block().at(31), '\0');
    EXPECT_EQ(dm.Block().at(32), '\x55'); // layout version untouched

    dm.SetFormName(QStringLiteral("A5"));
    // A short name zero-fills the rest of its field, clearing the filler.
    EXPECT_EQ(dm.Block().mid(70, 32), QByteArray("A5").leftJustified(32, '\0'));
    EXPECT_EQ(dm.FormName(), QStringLiteral("A5"));
}

TEST(DevModeTest, FieldsBeyondAShortBlockReadZeroAndIgnoreWrites)
{
    // An old driver's block that ends inside dmPaperLength.
    CDevMode dm = RawBlock(49, 49, 0);
    const QByteArray before = dm.Block();
    // Bytes 44 and 45 lie inside the 49-byte block, so orientation reads the pattern's 0x4D4C.
    EXPECT_EQ(dm.Orientation(), 0x4D4C); // bytes 44 and 45 exist
    // dmPaperLength needs bytes 48 and 49, but the block ends after byte 48, so the read gives
    // zero.
    EXPECT_EQ(dm.PaperLength(), 0);      // needs bytes 48 and 49
    EXPECT_EQ(dm.Copies(), 0);
    EXPECT_EQ(dm.FormName(), QString());
    dm.SetPaperLength(100);
    dm.SetCopies(2);
    dm.SetFormName(QStringLiteral("Letter"));
    // A four-byte write at 46 would end past the block; none of its bytes are written, as the
    // unchanged block shows.
    dm.SetDWord(46, 1);
    EXPECT_EQ(dm.Block(), before);

    // A name field that the block cuts short reads up to the block's end.
    CDevMode cut(QByteArray("Abc", 3));
    EXPECT_EQ(cut.DeviceName(), QStringLiteral("Abc"));
    // dmSize sits at offset 36, far beyond a 3-byte block, so it reads zero.
    EXPECT_EQ(cut.Size(), 0);

    const CDevMode empty;
    EXPECT_EQ(empty.Fields(), 0u);
    EXPECT_EQ(empty.DeviceName(), QString());
    EXPECT_EQ(empty.StoredSize(), 0);
    EXPECT_EQ(empty.PrivateSize(), 0);
    EXPECT_TRUE(empty.ReadPrivate(0, 0).isEmpty());
    EXPECT_FALSE(empty.IsWellFormed());
}

TEST(DevModeTest, PrivateAreaIsClampedToTheBlock)
{
    struct Case
    {
        const char* what;
        int length, dmSize, driverExtra;
        int privateOffset, privateSize, storedSize;
        bool wellFormed;
    };
    // The private area starts at dmSize, capped at the block's length, and holds dmDriverExtra
    // bytes, capped at what remains: with 200 bytes, dmSize 156 and extra 600, it is 200 minus
    // 156, 44 bytes, and the block is not well formed.
    const Case cases[] = {
        {"exact", 156 + 20, 156, 20, 156, 20, 176, true},
        {"extra bytes after the block", 200, 156, 20, 156, 20, 176, true},
        {"extra claims more than present", 200, 156, 600, 156, 44, 200, false},
        {"dmSize beyond the block", 156, 400, 10, 156, 0, 156, false},
        {"largest header values", 300, 0xFFFF, 0xFFFF, 300, 0, 300, false},
        {"small public part", 64 + 8, 64, 8, 64, 8, 72, true},
        {"dmSize inside the header", 156, 20, 0, 20, 0, 20, false},
    };
    for (const Case& c : cases) {
        CDevMode dm = RawBlock(c.length, c.dmSize, c.driverExtra);
        EXPECT_EQ(dm.PrivateOffset(), c.privateOffset) << c.what;
        EXPECT_EQ(dm.PrivateSize(), c.privateSize) << c.what;
        EXPECT_EQ(dm.StoredSize(), c.storedSize) << c.what;
        EXPECT_EQ(dm.IsWellFormed(), c.wellFormed) << c.what;

        // Reads and writes never leave the area that exists.
        const QByteArray before = dm.Block();
        // A read of the whole area succeeds; one byte more is refused entirely, not shortened.
        EXPECT_EQ(dm.ReadPrivate(0, c.privateSize).size(), c.privateSize) << c.what;
        EXPECT_TRUE(dm.ReadPrivate(0, c.privateSize + 1).isEmpty()) << c.what;
        EXPECT_TRUE(dm.ReadPrivate(-1, 1).isEmpty()) << c.what;
        // Writing at offset privateSize would start one past the area's end.
        EXPECT_FALSE(dm.WritePrivate(c.privateSize, QByteArray(1, 'z'))) << c.what;
        EXPECT_FALSE(dm.WritePrivate(-1, QByteArray(1, 'z'))) << c.what;
        EXPECT_EQ(dm.Block(), before) << c.what;
    }

    CDevMode dm = RawBlock(156 + 20, 156, 20);
    // The private area starts at 156, so offset 16 lands at byte 172 of the block.
    EXPECT_TRUE(dm.WritePrivate(16, QByteArray("wxyz")));
    EXPECT_EQ(dm.Block().mid(172), QByteArray("wxyz"));
    EXPECT_EQ(dm.ReadPrivate(16, 4), QByteArray("wxyz"));
}

TEST(DevModeTest, WindowsPaperNumbersMapToStandardSizes)
{
    const struct
    {
        int number;
        QPageSize::PageSizeId id;
    } cases[] = {
        {1, QPageSize::Letter},      {3, QPageSize::Tabloid},
        {5, QPageSize::Legal},       {7, QPageSize::ExecutiveStandard},
        {8, QPageSize::A3},          {9, QPageSize::A4},
        {11, QPageSize::A5},         {12, QPageSize::JisB4},
        {13, QPageSize::JisB5},      {27, QPageSize::EnvelopeDL},
        {28, QPageSize::EnvelopeC5}, {30, QPageSize::EnvelopeC4},
        {31, QPageSize::EnvelopeC6}, {66, QPageSize::A2},
        {70, QPageSize::A6},         {0, QPageSize::Custom},
        {-3, QPageSize::Custom},     {256, QPageSize::Custom},
    };
    // Numbers outside the table, including 0, negatives and 256, map to Custom.
    for (const auto& c : cases)
        EXPECT_EQ(CDevMode::PageSizeIdForPaperNumber(c.number), c.id) << c.number;
}

TEST(DevModeTest, PageSizeFromFormNameNumberOrDimensions)
{
    const QList<PrinterForm> forms = CPrinterDevices::Forms(kPdf);
    const QPageSize fallback(QPageSize::A4);

    CDevMode dm = CDevMode::ForPrinter(kPdf);
    dm.SetForm(FormIndex("Legal"), forms[FormIndex("Legal")]);
    EXPECT_EQ(dm.PageSize(forms, fallback).id(), QPageSize::Legal);

    // The form name wins over the paper number.
    dm.SetPaperSize(9);
    // Paper number 9 maps to A4, yet the stored Legal form name decides.
    EXPECT_EQ(dm.PageSize(forms, fallback).id(), QPageSize::Legal);

    // Without a form name, a Windows number whose size agrees.
    dm.SetFormName(QString());
    dm.SetPaperSize(1);
    // Dimensions are in tenths of a millimetre: 2159 by 2794 is 215.9 by 279.4 mm, matching
    // Letter, so number 1 is taken.
    dm.SetPaperWidth(2159);
    dm.SetPaperLength(2794);
    EXPECT_EQ(dm.PageSize(forms, fallback).id(), QPageSize::Letter);

    // A number that contradicts the dimensions gives way to them.
    dm.SetPaperSize(8);
    dm.SetPaperWidth(1000);
    dm.SetPaperLength(1500);
    const QPageSize custom = dm.PageSize(forms, fallback);
    EXPECT_EQ(custom.id(), QPageSize::Custom);
    EXPECT_NEAR(custom.size(QPageSize::Millimeter).width(), 100.0, 0.01);
    EXPECT_NEAR(custom.size(QPageSize::Millimeter).height(), 150.0, 0.01);

    // An unknown number with no dimensions falls back.
    dm.SetPaperSize(256);
    // Clearing the DM_PAPERWIDTH flag means the block no longer has dimensions, and 256 maps to
    // nothing, so the fallback given is returned.
    dm.SetFields(dm.Fields() & ~DWORD(DM_PAPERWIDTH));
    EXPECT_EQ(dm.PageSize(forms, QPageSize(QPageSize::A5)).id(), QPageSize::A5);
}

TEST(DevModeTest, SettingsCarryToAQPrinterAndBack)
{
    EnsureApplication();
    const QList<PrinterForm> forms = CPrinterDevices::Forms(kPdf);
    CDevMode dm = CDevMode::ForPrinter(kPdf);
    dm.SetForm(FormIndex("Letter"), forms[FormIndex("Letter")]);
    dm.SetOrientation(2);
    dm.SetCopies(3);
    dm.SetCollate(DMCOLLATE_FALSE);

    QPrinter qprinter(QPrinter::HighResolution);
    // Setting up the QPrinter for the virtual printer is what makes its output format PDF.
    CPrinterDevices::SetUpQPrinter(qprinter, kPdf);
    dm.ApplyTo(qprinter, forms);
    EXPECT_EQ(qprinter.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(qprinter.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(qprinter.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(qprinter.copyCount(), 3);
    EXPECT_FALSE(qprinter.collateCopies());
    // The fresh block's 600 print quality and y resolution carry over as the printer's resolution.
    EXPECT_EQ(qprinter.resolution(), 600);

    CDevMode back = CDevMode::ForPrinter(kPdf);
    back.ReadFrom(qprinter, forms);
    // Reading the printer back into a fresh block must give the same bytes as the one applied.
    EXPECT_EQ(back, dm);

    // A size the printer does not list keeps its dimensions and its Windows
    // number, without a form name.
    qprinter.setPageSize(QPageSize(QPageSize::A7));
    back.ReadFrom(qprinter, forms);
    // A7 is not in the printer's forms, so the block keeps the size's Windows number instead of a
    // form name.
    EXPECT_EQ(back.PaperSize(), QPageSize(QPageSize::A7).windowsId());
    EXPECT_EQ(back.FormName(), QString());
    // A7's 74 by 105 mm are stored in tenths as 740 by 1050.
    EXPECT_EQ(back.PaperWidth(), 740);
    EXPECT_EQ(back.PaperLength(), 1050);
    // With no form name, the number and dimensions map back to A7, not to the fallback.
    EXPECT_EQ(back.PageSize(forms, QPageSize(QPageSize::A4)).id(), QPageSize::A7);
}

} // namespace
