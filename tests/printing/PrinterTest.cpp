// The sign's printer settings on the virtual PDF printer: the device
// context and printable area, the record stored in signs and every older
// layout, damaged records, the partner driver's block, forms and sources.
#include "Printer.h"

#include "AppContext.h"
#include "Archive.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PrinterDevices.h"
#include "ResourceIds.h"
#include "Seams.h"
#include "Strings.h"
#include "TextExport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The virtual printer's name as a QString. It is the device, driver and form-list key in every
// test, and the printer the fixture makes the default.
const QString kPdf = QString::fromLatin1(CPrinterDevices::kVirtualPrinterName);

// Writes v as four bytes, low byte first, as the archive stores a DWORD; Dw(156) gives 9C 00 00
// 00.
QByteArray Dw(DWORD v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

// A short archive string: one length byte, then the bytes.
QByteArray Str(const QByteArray& s)
{
    // The length is one byte taken from s.size(), so only strings under 256 bytes come out right;
    // Str("PDF:") is the five bytes 0x04 'P' 'D' 'F' ':'.
    return QByteArray(1, static_cast<char>(s.size())) + s;
}

// Exact, case-sensitive search of the virtual printer's form list; -1 when no form has that name.
// The index plus one is the paper size a selected form sets (see the stock selection test).
int FormIndex(const QString& name)
{
    const QList<PrinterForm> forms = CPrinterDevices::Forms(kPdf);
    for (int i = 0; i < forms.size(); ++i) {
        if (forms[i].name == name)
            return i;
    }
    return -1;
}

CDevMode PdfSettings(const QString& form, int orientation)
{
    CDevMode dm = CDevMode::ForPrinter(kPdf);
    // The form name must be one the virtual printer lists, since the index is used to pick the
    // form itself.
    dm.SetForm(FormIndex(form), CPrinterDevices::Forms(kPdf)[FormIndex(form)]);
    dm.SetOrientation(static_cast<short>(orientation));
    return dm;
}

// The sign's printer record as version 250 and later store it.
QByteArray Record(const QByteArray& block, const QByteArray& device, DWORD platformId,
                  std::optional<DWORD> storeFlag)
{
    // Layout: block length, block, driver, device, port, platform id. With the 156-byte block this
    // is 4 + 156 + 11 + 11 + 5 + 4 = 191 bytes, and 195 with the flag.
    QByteArray r = Dw(static_cast<DWORD>(block.size())) + block + Str("Tabrel PDF") + Str(device) +
                   Str("PDF:") + Dw(platformId);
    // Records for version 420 and later carry the store flag. Without it a 514 load runs out of
    // bytes and throws end of file.
    if (storeFlag)
        r += Dw(*storeFlag);
    return r;
}

// A settings block carrying the partner driver's block in its private area
// (8 bytes in), privateLength bytes of which exist.
struct PartnerLayout
{
    // Value put in the header's driver-extra field; it may differ from the bytes that actually
    // follow.
    int driverExtra = 1019;
    // How many of the 1100 prepared area bytes are appended after the public block; less than
    // driverExtra makes a block cut short.
    int privateLength = 1019;
    WORD magic = 0xFCE2;
    // Copied into the 32 bytes at offsets 10 to 41 over zeros, so a shorter tag ends with a zero
    // byte and a 32-byte one has none.
    QByteArray tag = "Tabrel/Ostrel Enabled";
};

CDevMode PartnerSettings(const PartnerLayout& p = {})
{
    // Area layout: magic at 8 and 9 (low byte first), tag at 10, partner data from 42. Data byte
    // 518 is area byte 560, so 561 bytes is the smallest area holding it.
    QByteArray area(1100, '\0');
    area[8] = static_cast<char>(p.magic & 0xFF);
    area[9] = static_cast<char>(p.magic >> 8);
    area.replace(10, p.tag.size(), p.tag);
    const int data = 8 + 34;
    // Markers at partner offsets 0 and 261, which the tests read back through m_partnerBlock to
    // see whether the block was copied or cleared.
    area[data + 0] = '\xAB';
    area[data + 261] = '\xCD';
    area[data + 262] = 20; // symbologies printed natively
    // The second natively printed symbology the tests expect, beside the 20 at offset 262; 21 is
    // not set anywhere.
    area[data + 300] = 71;
    area[data + 517] = 0x05; // rotations 0 and 180 degrees
    area[data + 518] = 0x00;
    CDevMode dm = CDevMode::ForPrinter(kPdf);
    dm.SetDriverExtra(static_cast<WORD>(p.driverExtra));
    // The public block with its driver-extra field rewritten, then privateLength area bytes
    // appended.
    return CDevMode(dm.Block() + area.left(p.privateLength));
}

// Counts only StepIt calls; the store test expects exactly one step for one serialization.
class CountingProgress : public CProgressSeam
{
public:
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override { ++steps; }
    void SetPos(int) override {}
    int steps = 0;
};

class PrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept apart from the value so TearDown can tell an unset variable from an empty one and
        // unset it again.
        m_hadDefault = qEnvironmentVariableIsSet("TABREL_DEFAULT_PRINTER");
        m_savedDefault = qgetenv("TABREL_DEFAULT_PRINTER");
        // Set before the context is made, so each test starts with the virtual printer as default.
        qputenv("TABREL_DEFAULT_PRINTER", "Tabrel PDF");
        m_app = std::make_unique<CAppContext>();
    }

    void TearDown() override
    {
        // The context goes first, before the variable it may read is restored.
        m_app.reset();
        if (m_hadDefault)
            qputenv("TABREL_DEFAULT_PRINTER", m_savedDefault);
        else
            qunsetenv("TABREL_DEFAULT_PRINTER");
    }

    // Serializes the global printer into a fresh array. Tests that loaded an older version set
    // fileVersion back to 514 before comparing.
    static QByteArray Store()
    {
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        ThePrinter().Serialize(ar);
        return bytes;
    }

    // Loads a record as a sign of that version would hold it; the whole
    // record must be read.
    static void Load(QByteArray bytes, int version)
    {
        App().fileVersion = version;
        CArchive ar(&bytes, CArchive::load);
        ThePrinter().Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0) << "version " << version;
    }

    std::unique_ptr<CAppContext> m_app;
    // Collects every message box shown; Count() of 0 means the run gave no warning.
    CMessageResponder m_messages;

private:
    bool m_hadDefault = false;
    QByteArray m_savedDefault;
};

TEST_F(PrinterTest, VirtualPrinterMeasuresAt600DpiOnTheWholePage)
{
    CPrinter& printer = ThePrinter();
    // No device context before the printer is first ensured.
    EXPECT_FALSE(App().printerDC);
    ASSERT_TRUE(printer.EnsurePrinter());
    // Fonts measure on the printer's device context once it exists.
    ASSERT_TRUE(App().printerDC);
    // printerDC is a callable; once EnsurePrinter succeeds it yields the printer's own DC.
    EXPECT_EQ(App().printerDC(), printer.GetDC());
    EXPECT_EQ(printer.GetDeviceName(), kPdf);
    EXPECT_EQ(printer.GetDriver(), kPdf);
    EXPECT_EQ(printer.GetPort(), QStringLiteral("PDF:"));
    EXPECT_EQ(printer.GetPixelsPerInchX(), 600);
    EXPECT_EQ(printer.GetPixelsPerInchY(), 600);
    EXPECT_TRUE(printer.m_driverDoesCopies);
    EXPECT_EQ(printer.GetOrientation(), DMORIENT_PORTRAIT);
    // Printable area in tenths of a millimetre: A4 portrait is 2100 by 2970.
    EXPECT_EQ(printer.GetPrintableArea(), CRect(0, 0, 2100, 2970));

    CDC* dc = printer.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(dc->IsPrinting());
    EXPECT_EQ(dc->GetPainter(), nullptr);
    EXPECT_EQ(dc->GetDeviceDpiX(), 600.0);
    // A4 at 600 dpi: 210 / 25.4 * 600 = 4960.6 rounds to 4961, and 297 / 25.4 * 600 = 7015.7
    // rounds to 7016.
    EXPECT_EQ(dc->GetDeviceSizePx(), CSize(4961, 7016));
    // Tenths of a millimetre at the printer's resolution: 254 units an inch.
    EXPECT_EQ(dc->LPtoDP(CSize(254, 254)), CSize(600, 600));

    // Landscape swaps both the printable area and the pixel size, and the context callable follows
    // the new DC.
    ASSERT_TRUE(printer.SetOrientation(DMORIENT_LANDSCAPE));
    EXPECT_TRUE(printer.IsLandscape());
    EXPECT_EQ(printer.GetPrintableArea(), CRect(0, 0, 2970, 2100));
    ASSERT_NE(printer.GetDC(), nullptr);
    EXPECT_EQ(printer.GetDC()->GetDeviceSizePx(), CSize(7016, 4961));
    EXPECT_EQ(App().printerDC(), printer.GetDC());

    // Reset with TRUE and a portrait orientation rebuilds the DC at the portrait size.
    printer.Reset(TRUE, DMORIENT_PORTRAIT);
    EXPECT_EQ(printer.GetOrientation(), DMORIENT_PORTRAIT);
    EXPECT_EQ(printer.GetDC()->GetDeviceSizePx(), CSize(4961, 7016));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(PrinterTest, VirtualPrinterIsListedFirstWithItsForms)
{
    const QStringList names = CPrinterDevices::PrinterNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.front(), kPdf);
    EXPECT_EQ(CPrinterDevices::DefaultPrinterName(), kPdf);
    // Lookup ignores case and returns an empty string for an unknown name.
    EXPECT_EQ(CPrinterDevices::FindPrinter(QStringLiteral("tabrel pdf")), kPdf);
    EXPECT_EQ(CPrinterDevices::FindPrinter(QStringLiteral("No Such Printer")), QString());

    const QList<PrinterForm> forms = CPrinterDevices::Forms(kPdf);
    // Form sizes in micrometres, checked by name so their order in the list is free.
    const struct
    {
        const char* name;
        int widthUm, heightUm;
    } expected[] = {
        {"A0", 841000, 1189000},         {"A4", 210000, 297000},
        {"A6", 105000, 148000},          {"B4", 250000, 353000},
        {"B5", 176000, 250000},          {"Letter", 215900, 279400},
        {"Legal", 215900, 355600},       {"Executive", 184150, 266700},
        {"Tabloid", 279400, 431800},     {"Envelope DL", 110000, 220000},
        {"Envelope C4", 229000, 324000}, {"Envelope C6", 114000, 162000},
    };
    for (const auto& e : expected) {
        const int i = FormIndex(QString::fromLatin1(e.name));
        ASSERT_GE(i, 0) << e.name;
        EXPECT_EQ(forms[i].widthUm, e.widthUm) << e.name;
        EXPECT_EQ(forms[i].heightUm, e.heightUm) << e.name;
    }
    EXPECT_EQ(CPrinterDevices::DefaultFormIndex(kPdf), FormIndex("A4"));
}

TEST_F(PrinterTest, MissingDefaultPrinterReportsNoPrinterData)
{
    // Changed after SetUp made the context, yet EnsurePrinter fails, so the default name is read
    // when the printer is first needed.
    qputenv("TABREL_DEFAULT_PRINTER", "No Such Printer");
    CPrinter& printer = ThePrinter();
    EXPECT_FALSE(printer.EnsurePrinter());
    // Exactly one message, the no-printer-data text; the settings block stays empty and there is
    // no DC.
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.LastText(), LoadStringId(IDS_NO_PRINTER_DATA));
    EXPECT_EQ(printer.GetDC(), nullptr);
    EXPECT_TRUE(printer.GetDevMode().IsEmpty());

    CPaperStock stock;
    stock.selectionWidth = 2100;
    stock.selectionHeight = 2970;
    EXPECT_FALSE(printer.SelectFormForStock(stock));
    EXPECT_FALSE(printer.SelectPrinterByName(QStringLiteral("No Such Printer")));

    // Choosing a printer that exists recovers.
    EXPECT_TRUE(printer.SelectPrinterByName(QStringLiteral("tabrel pdf")));
    printer.Reset(TRUE);
    EXPECT_EQ(printer.GetDeviceName(), kPdf);
    EXPECT_NE(printer.GetDC(), nullptr);
}

TEST_F(PrinterTest, StoresTheSignRecordByteForByte)
{
    CountingProgress progress;
    App().progress = &progress;
    CPrinter& printer = ThePrinter();
    ASSERT_TRUE(printer.SetOrientation(DMORIENT_LANDSCAPE));
    const QByteArray block = printer.GetDevMode().Block();
    // The virtual printer's block is 156 bytes, all public part; the record below depends on that
    // size.
    ASSERT_EQ(block.size(), 156);

    const QByteArray expected =
        Dw(156) + block + Str("Tabrel PDF") + Str("Tabrel PDF") + Str("PDF:") + Dw(2) + Dw(1);
    EXPECT_EQ(Store(), expected);
    EXPECT_EQ(progress.steps, 1);

    App().general.storePrinterSettings = 0;
    // With storePrinterSettings cleared, the last DWORD, the store flag, is written as 0.
    EXPECT_EQ(Store().right(4), Dw(0));
    // Cleared because the counter is a local that dies with the test.
    App().progress = nullptr;
}

TEST_F(PrinterTest, CurrentRecordsApplyTheirSettings)
{
    CDevMode stored = PdfSettings("Letter", DMORIENT_LANDSCAPE);
    stored.SetCopies(4);
    const struct
    {
        int version;
        bool hasFlag;
    } versions[] = {{514, true}, {420, true}, {419, false}, {300, false}, {250, false}};
    for (const auto& v : versions) {
        // Reset first so a previous load cannot leave its settings behind.
        ThePrinter().Reset(TRUE);
        const QByteArray record = Record(stored.Block(), "Tabrel PDF", 2,
                                         v.hasFlag ? std::optional<DWORD>(1) : std::nullopt);
        Load(record, v.version);
        EXPECT_EQ(ThePrinter().GetDevMode(), stored) << v.version;
        // Letter landscape: 279.4 by 215.9 mm. At 600 dpi that is 11 in by 8.5 in, 6600 by 5100
        // pixels.
        EXPECT_EQ(ThePrinter().GetPrintableArea(), CRect(0, 0, 2794, 2159)) << v.version;
        ASSERT_NE(ThePrinter().GetDC(), nullptr);
        EXPECT_EQ(ThePrinter().GetDC()->GetDeviceSizePx(), CSize(6600, 5100)) << v.version;
    }
    EXPECT_EQ(m_messages.Count(), 0);

    // Stored again, the record comes back as it was read.
    App().fileVersion = 514;
    // Stored at 514 the record gains flag 1 and matches what was read.
    EXPECT_EQ(Store(), Record(stored.Block(), "Tabrel PDF", 2, 1));
}

TEST_F(PrinterTest, RecordWithoutStoredSettingsCarriesOnlyOrientation)
{
    const CDevMode stored = PdfSettings("Letter", DMORIENT_LANDSCAPE);
    // Flag 0: only the orientation is taken, so the form stays the default A4, laid landscape.
    Load(Record(stored.Block(), "Tabrel PDF", 2, 0), 420);
    const CDevMode& now = ThePrinter().GetDevMode();
    EXPECT_EQ(now.Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(now.FormName(), QStringLiteral("A4"));
    EXPECT_EQ(ThePrinter().GetPrintableArea(), CRect(0, 0, 2970, 2100));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(PrinterTest, RecordFromAnUnknownPrinterCarriesOnlyOrientation)
{
    const CDevMode stored = PdfSettings("Letter", DMORIENT_LANDSCAPE);
    // A device not installed keeps the virtual printer and, as with flag 0, takes only the
    // orientation.
    Load(Record(stored.Block(), "HP LaserJet 4", 2, 1), 514);
    EXPECT_EQ(ThePrinter().GetDeviceName(), kPdf);
    EXPECT_EQ(ThePrinter().GetDevMode().Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(ThePrinter().GetDevMode().FormName(), QStringLiteral("A4"));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(PrinterTest, RecordThatCannotBeAppliedWarnsAndKeepsSettings)
{
    // Every rejected record must leave the printer at these defaults.
    const CDevMode before = CDevMode::ForPrinter(kPdf);
    CDevMode claimsTooMuch = PdfSettings("Letter", DMORIENT_LANDSCAPE);
    // Claims 600 private bytes the block does not have.
    claimsTooMuch.SetDriverExtra(600);
    CDevMode headerBeyondBlock = PdfSettings("Letter", DMORIENT_LANDSCAPE);
    // Header size larger than the block that carries it.
    headerBeyondBlock.SetSize(0xFFFF);

    const struct
    {
        const char* what;
        QByteArray record;
    } cases[] = {
        {"other platform",
         Record(PdfSettings("Letter", DMORIENT_LANDSCAPE).Block(), "Tabrel PDF", 1, std::nullopt)},
        {"driver extra beyond the block",
         Record(claimsTooMuch.Block(), "Tabrel PDF", 2, std::nullopt)},
        {"dmSize beyond the block",
         Record(headerBeyondBlock.Block(), "Tabrel PDF", 2, std::nullopt)},
        {"empty block", Record(QByteArray(), "Tabrel PDF", 2, std::nullopt)},
    };
    // The printer name replaces %1 in the first string, and the review hint is appended.
    const QString warning =
        LoadStringId(IDS_PRINTER_SETTINGS_NOT_APPLIED).replace(QStringLiteral("%1"), kPdf) +
        LoadStringId(IDS_REVIEW_PRINTER_SETTINGS);
    for (const auto& c : cases) {
        ThePrinter().Reset(TRUE);
        m_messages.Clear();
        // Version 300 records have no store flag, matching Record(..., std::nullopt).
        Load(c.record, 300);
        ASSERT_EQ(m_messages.Count(), 1) << c.what;
        EXPECT_EQ(m_messages.LastText(), warning) << c.what;
        // The warning uses the exclamation icon.
        EXPECT_EQ(m_messages.Messages().back().style & MB_ICONMASK, MB_ICONEXCLAMATION) << c.what;
        EXPECT_EQ(ThePrinter().GetDevMode(), before) << c.what;
        EXPECT_EQ(ThePrinter().GetPrintableArea(), CRect(0, 0, 2100, 2970)) << c.what;
    }
}

TEST_F(PrinterTest, OlderLayoutsSetOrientationAndPaper)
{
    // From 210 on: orientation, device, paper size, length, width, source.
    const QByteArray v240 = Dw(DMORIENT_LANDSCAPE) + Str("TABREL PDF") + Dw(1) + Dw(2794) +
                            Dw(2159) + Dw(CPrinterDevices::kAutoSelectBin);
    Load(v240, 240);
    const CDevMode& dm = ThePrinter().GetDevMode();
    EXPECT_EQ(dm.Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.PaperSize(), 1);
    EXPECT_EQ(dm.PaperLength(), 2794);
    EXPECT_EQ(dm.PaperWidth(), 2159);
    EXPECT_EQ(dm.DefaultSource(), CPrinterDevices::kAutoSelectBin);
    // No form name: paper comes from size, length and width alone, and the area is 2794 by 2159.
    EXPECT_EQ(dm.FormName(), QString());
    EXPECT_EQ(ThePrinter().GetPrintableArea(), CRect(0, 0, 2794, 2159));

    // Before 210 only the orientation was stored.
    ThePrinter().Reset(TRUE);
    // Version 200: a single DWORD, the orientation.
    Load(Dw(DMORIENT_LANDSCAPE), 200);
    EXPECT_EQ(ThePrinter().GetDevMode().Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(ThePrinter().GetDevMode().FormName(), QStringLiteral("A4"));
    EXPECT_EQ(ThePrinter().GetPrintableArea(), CRect(0, 0, 2970, 2100));

    // Another printer that cannot be had: the orientation alone.
    ThePrinter().Reset(TRUE);
    Load(Dw(DMORIENT_LANDSCAPE) + Str("Old Printer") + Dw(1) + Dw(2794) + Dw(2159) + Dw(1), 210);
    EXPECT_EQ(ThePrinter().GetDevMode().Orientation(), DMORIENT_LANDSCAPE);
    // The unknown printer's paper is ignored, so the length stays A4's 2970.
    EXPECT_EQ(ThePrinter().GetDevMode().PaperLength(), 2970);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(PrinterTest, TruncatedOrHostileRecordsRaiseEndOfFile)
{
    const QByteArray block = CDevMode::ForPrinter(kPdf).Block();
    // In order: a huge length, a length with no bytes, 157 claimed with 156 present, a 514 record
    // without its flag, and a 240 record cut after the paper size.
    const QByteArray cases[] = {
        Dw(0xFFFFFFFFu) + block,
        Dw(0x7FFFFFFFu),
        Dw(157) + block,
        Record(block, "Tabrel PDF", 2, std::nullopt), // 514 expects the flag
        Dw(DMORIENT_LANDSCAPE) + Str("Tabrel PDF") + Dw(1),
    };
    const int versions[] = {514, 514, 514, 514, 240};
    // Five cases pair with five versions by index.
    for (int i = 0; i < 5; ++i) {
        ThePrinter().Reset(TRUE);
        App().fileVersion = versions[i];
        QByteArray bytes = cases[i];
        CArchive ar(&bytes, CArchive::load);
        try {
            ThePrinter().Serialize(ar);
            ADD_FAILURE() << "case " << i << " loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << "case " << i;
        }
        // After the exception the settings are the defaults set by Reset, not a partial record.
        EXPECT_EQ(ThePrinter().GetDevMode(), CDevMode::ForPrinter(kPdf)) << "case " << i;
    }
}

// The print quality of a sign's settings: one saved before it was the
// printer's own or the user's choice (driver version 0) takes the printer's
// resolution, one chosen since stays, and either is saved so.
TEST_F(PrinterTest, StoredPrintQualityIsKeptOnlyWhereSomeoneChoseIt)
{
    const struct
    {
        WORD driverVersion;
        short quality;
        int expected;
    } cases[] = {{0, 300, 600}, {0, 203, 600}, {1, 203, 203}, {1, 300, 300}, {1, 600, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.driverVersion << " at " << c.quality);
        CDevMode stored = PdfSettings("A4", DMORIENT_PORTRAIT);
        // Driver version 0 marks a quality nobody chose: both cases of it load as 600.
        stored.SetDriverVersion(c.driverVersion);
        stored.SetPrintQuality(c.quality);
        stored.SetYResolution(c.quality);
        ThePrinter().Reset(TRUE);
        Load(Record(stored.Block(), "Tabrel PDF", 2, 1), 514);
        const CDevMode& now = ThePrinter().GetDevMode();
        EXPECT_EQ(now.PrintQuality(), c.expected);
        EXPECT_EQ(now.YResolution(), c.expected);
        // Loading stamps the current driver version, so the quality saved next counts as chosen
        // and survives the reload below.
        EXPECT_EQ(now.DriverVersion(), CDevMode::kDriverVersion);
        EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), c.expected);

        // Saved and opened again, it stays.
        App().fileVersion = 514;
        const QByteArray saved = Store();
        ThePrinter().Reset(TRUE);
        Load(saved, 514);
        EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), c.expected);
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(PrinterTest, OldDriverBlockWithShortPublicPartIsKept)
{
    // 64 bytes of public part, as an old driver wrote it: no form name.
    CDevMode old(CDevMode::ForPrinter(kPdf).Block().left(64));
    // Header size matches the 64 bytes kept, so the block reads whole without a form name.
    old.SetSize(64);
    old.SetOrientation(DMORIENT_LANDSCAPE);
    old.SetPaperSize(1);
    old.SetPaperWidth(2159);
    old.SetPaperLength(2794);
    Load(Record(old.Block(), "Tabrel PDF", 2, 1), 514);
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_EQ(ThePrinter().GetDevMode(), old);
    EXPECT_EQ(ThePrinter().GetPrintableArea(), CRect(0, 0, 2794, 2159));
    // The short block is written back as it was read, not widened.
    EXPECT_EQ(Store(), Record(old.Block(), "Tabrel PDF", 2, 1));
}

TEST_F(PrinterTest, PartnerBlockIsRecognisedOnlyWhenWhole)
{
    const struct
    {
        const char* what;
        PartnerLayout layout;
        bool valid;
    } cases[] = {
        {"whole", {}, true},
        {"tag in capitals", {1019, 1019, 0xFCE2, "TABREL/OSTREL ENABLED"}, true},
        {"smallest area that holds it", {561, 561}, true},
        {"driver extra 552", {552, 1019}, false},
        {"553 bytes do not hold it 8 bytes in", {553, 553}, false},
        {"magic bytes swapped", {1019, 1019, 0xE2FC}, false},
        {"other tag", {1019, 1019, 0xFCE2, "Tabrel/Ostrel"}, false},
        {"tag without its end",
         {1019, 1019, 0xFCE2, QByteArray("Tabrel/Ostrel Enabled").leftJustified(32, 'X')},
         false},
        {"block cut short", {1019, 300}, false},
    };
    CPrinter& printer = ThePrinter();
    for (const auto& c : cases) {
        // A valid block first, so that a failed read must clear it.
        ASSERT_TRUE(printer.ReadPartnerBlock(PartnerSettings()));
        EXPECT_EQ(printer.ReadPartnerBlock(PartnerSettings(c.layout)), c.valid) << c.what;
        EXPECT_EQ(printer.m_partnerBlockPresent, c.valid) << c.what;
        // On failure the copy is zeroed, not left holding the previous block.
        EXPECT_EQ(printer.m_partnerBlock[0], c.valid ? 0xAB : 0) << c.what;
        EXPECT_EQ(printer.m_partnerBlock[261], c.valid ? 0xCD : 0) << c.what;
        EXPECT_EQ(printer.IsNativeBarcodeSupported(71), c.valid) << c.what;
    }
}

TEST_F(PrinterTest, PartnerBlockDeclaresNativeSymbologiesAndRotations)
{
    CPrinter& printer = ThePrinter();
    ASSERT_TRUE(printer.ReadPartnerBlock(PartnerSettings()));
    const struct
    {
        int symbology;
        bool native;
    } symbologies[] = {{20, true}, {71, true}, {21, false}, {0, false}, {276, false}, {-1, false}};
    for (const auto& s : symbologies)
        EXPECT_EQ(printer.IsNativeBarcodeSupported(s.symbology), s.native) << s.symbology;

    const struct
    {
        int quarterTurns;
        bool native;
    } rotations[] = {{0, true},  {1, false},  {2, true},   {3, false}, {34, true},
                     {32, true}, {-30, true}, {-1, false}, {16, false}};
    for (const auto& r : rotations)
        EXPECT_EQ(printer.IsNativeRotationSupported(r.quarterTurns), r.native) << r.quarterTurns;

    // Reset(FALSE) drops the partner block, so nothing is native afterwards.
    printer.Reset(FALSE);
    EXPECT_FALSE(printer.IsNativeBarcodeSupported(20));
    EXPECT_FALSE(printer.IsNativeRotationSupported(0));
}

TEST_F(PrinterTest, HostTagIsWrittenOnlyWhereItFits)
{
    CPrinter& printer = ThePrinter();
    ASSERT_TRUE(printer.SetApplicationPrinter(kPdf, PartnerSettings()));
    EXPECT_TRUE(printer.m_partnerBlockPresent);
    const CDevMode& dm = printer.GetDevMode();
    // 156 public bytes plus the partner's 1019 private ones.
    EXPECT_EQ(dm.BlockSize(), 156 + 1019);
    // Sixteen bytes ending at 1019, the end of the private area, so the tag fits only in an area
    // that long.
    EXPECT_EQ(dm.ReadPrivate(1003, 16), QByteArray("Tabrel/Ostrel\0\0\0", 16));

    // A valid block in an area too short for the tag is left as it was.
    const CDevMode shortArea = PartnerSettings({700, 700});
    ASSERT_TRUE(printer.SetApplicationPrinter(kPdf, shortArea));
    EXPECT_TRUE(printer.m_partnerBlockPresent);
    // A 700-byte area is still valid but too short for the tag, so the block is kept byte for
    // byte.
    EXPECT_EQ(printer.GetDevMode().Block(), shortArea.Block());
}

TEST_F(PrinterTest, StoredPartnerSettingsApplyAndAreWrittenBackUnchanged)
{
    const CDevMode stored = PartnerSettings();
    const QByteArray record = Record(stored.Block(), "Tabrel PDF", 2, 1);
    Load(record, 514);
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_TRUE(ThePrinter().m_partnerBlockPresent);
    EXPECT_TRUE(ThePrinter().IsNativeBarcodeSupported(20));
    // Partner settings load without a warning and are stored back byte for byte.
    EXPECT_EQ(Store(), record);
}

TEST_F(PrinterTest, StockSelectionPicksTheMatchingForm)
{
    CPrinter& printer = ThePrinter();
    CPaperStock letter;
    letter.selectionWidth = 2159;
    letter.selectionHeight = 2794;
    ASSERT_TRUE(printer.SelectFormForStock(letter));
    const CDevMode& dm = printer.GetDevMode();
    // Paper size is the form's list index plus one.
    EXPECT_EQ(dm.PaperSize(), FormIndex("Letter") + 1);
    EXPECT_EQ(dm.FormName(), QStringLiteral("Letter"));
    EXPECT_EQ(dm.PaperWidth(), 2159);
    EXPECT_EQ(dm.PaperLength(), 2794);
    EXPECT_EQ(printer.GetPrintableArea(), CRect(0, 0, 2159, 2794));
    // Letter at 600 dpi: 8.5 in by 11 in, 5100 by 6600 pixels.
    EXPECT_EQ(printer.GetDC()->GetDeviceSizePx(), CSize(5100, 6600));

    const CDevMode before = dm;
    // Neither the landscape order nor a size one tenth of a millimetre off matches, and a failed
    // match leaves the settings untouched.
    for (const CSize selection : {CSize(1234, 567), CSize(2794, 2159), CSize(2160, 2794)}) {
        CPaperStock other;
        other.selectionWidth = selection.cx;
        other.selectionHeight = selection.cy;
        EXPECT_FALSE(printer.SelectFormForStock(other)) << selection.cx << "x" << selection.cy;
        EXPECT_EQ(printer.GetDevMode(), before);
    }
}

TEST_F(PrinterTest, PaperSourceIsChosenByName)
{
    CPrinter& printer = ThePrinter();
    EXPECT_EQ(printer.GetPaperSourceName(), QStringLiteral("Automatically Select"));
    QStringList items{QStringLiteral("stale")};
    // The only source is the one offered; stale items are replaced, and 0 is its index.
    EXPECT_EQ(printer.FillPaperSourceCombo(items), 0);
    EXPECT_EQ(items, QStringList{QStringLiteral("Automatically Select")});

    printer.DevMode().SetDefaultSource(1);
    // A source number the printer does not list has no name.
    EXPECT_EQ(printer.GetPaperSourceName(), QString());
    // Source names are matched regardless of case; an unknown one leaves the source as it was.
    EXPECT_TRUE(printer.SelectPaperSource(QStringLiteral("automatically select")));
    EXPECT_EQ(printer.GetDevMode().DefaultSource(), CPrinterDevices::kAutoSelectBin);
    EXPECT_FALSE(printer.SelectPaperSource(QStringLiteral("Tray 9")));
    EXPECT_EQ(printer.GetDevMode().DefaultSource(), CPrinterDevices::kAutoSelectBin);
}

TEST_F(PrinterTest, WritesItsTextExport)
{
    ThePrinter().SetOrientation(DMORIENT_LANDSCAPE);
    QByteArray out;
    {
        // The scope ends the export file before out is compared.
        CTextExportFile file(&out);
        ThePrinter().WriteXml(file);
    }
    // CRLF line ends; DMORIENT_LANDSCAPE is written as 2.
    EXPECT_EQ(out, QByteArray("<printer>\r\n\r\n"
                              "  <driver=\"Tabrel PDF\"/>\r\n"
                              "  <device=\"Tabrel PDF\"/>\r\n"
                              "  <port=\"PDF:\"/>\r\n"
                              "  <orientation=\"2\"/>\r\n"
                              "\r\n</printer>\r\n\r\n"));
}

} // namespace
