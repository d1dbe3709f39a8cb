// Barcodes on thermal label printers: a scheduler of the test's own with
// CUPS's sample ZPL label printer, once printing at 203 dpi and once at
// 300 dpi by default and offering 203, 300 and 600 dpi either way. Its
// output is the CUPS raster the spooler makes for the printer, read back dot
// by dot: every bar and space of a symbol printed from the designer's real
// frame must be the symbol's own, in whole modules of the printer's dots,
// and every symbol must scan. "Tabrel PDF" offers the same resolutions.
#include "AppContext.h"
#include "Archive.h"
#include "Barcode.h"
#include "BarcodeScan.h"
#include "BarcodeStyle.h"
#include "Commands.h"
#include "ControlById.h"
#include "CupsServer.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "Paper.h"
#include "PrintSetupDlg.h"
#include "PrintToPdf.h"
#include "Printer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <vector>

namespace {

struct Symbol
{
    const char* className;
    const char* data;
    ZXing::BarcodeFormat format;
    const char* decoded;
    CPoint origin;
};

using F = ZXing::BarcodeFormat;
// EAN-13 and UPC-A at their nominal 0.33 mm module, Code 128 at 0.25 mm.
const Symbol kSymbols[] = {
    {"CEan13", "501234567890", F::EAN13, "5012345678900", {200, 200}},
    {"CUpcA", "03600029145", F::UPCA, "036000291452", {200, 700}},
    {"CCode128Auto", "TAB0000042", F::Code128, "TAB0000042", {200, 1200}},
};
constexpr float kCode128X = 0.25f / 25.4f;

QString Decode(const QImage& page, const CBarcode& barcode, int dpi, ZXing::BarcodeFormat format)
{
    const double px = dpi / 254.0;
    const CRect& r = barcode.m_barRect;
    const QRect area(QPoint(int((r.left - 50) * px), int((r.top - 50) * px)),
                     QPoint(int((r.right + 50) * px), int((r.bottom + 50) * px)));
    const QImage cell = page.copy(area.intersected(page.rect()));
    const ZXing::ImageView image(cell.constBits(), cell.width(), cell.height(),
                                 ZXing::ImageFormat::Lum, int(cell.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

// The label printer with its resolutions named across and down as well,
// "203x203dpi", as many printer descriptions name them.
QByteArray AcrossAndDown(QByteArray ppd)
{
    for (const char* dpi : {"203", "300", "600"})
        ppd.replace(QByteArray(dpi) + "dpi", QByteArray(dpi) + 'x' + dpi + "dpi");
    return ppd;
}

class LabelPrinterTest : public CDesignerFlow, public ::testing::Test
{
protected:
    LabelPrinterTest()
        : cups({{QStringLiteral("Label-203"), {}, false, CCupsServer::LabelPrinterPpd(203)},
                {QStringLiteral("Label-300"), {}, false, CCupsServer::LabelPrinterPpd(300)},
                {QStringLiteral("Label-XY"), {}, false, AcrossAndDown(CCupsServer::LabelPrinterPpd(203))}})
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(cups.Installed())
            << "CUPS is not installed (scripts/install-deps installs it): no test of printing "
               "through a spooler can run";
        ASSERT_FALSE(CCupsServer::LabelPrinterPpd(203).isEmpty())
            << "CUPS's driver tools did not make the sample ZPL label printer's description";
        ASSERT_TRUE(cups.Started())
            << "the test's CUPS scheduler did not start: " << cups.Error().toStdString();
    }
    void TearDown() override
    {
        FrameHooks().chooseFile = nullptr;
        Quit();
    }

    // The designer on an A4 sign with the three symbols.
    CMainFrame* StartOnSymbols()
    {
        CMainFrame* frame = Start();
        if (!frame)
            return nullptr;
        ThePaper().SelectStock(QStringLiteral("A4"));
        CBarcodeStyle narrow;
        narrow.name = QStringLiteral("0.25 mm");
        narrow.family = 2;
        narrow.xDimension = kCode128X;
        narrow.ratio = 300;
        CBarcodeStyle* code128Style = TheBarcodeStyleList().Add(narrow);
        barcodes.clear();
        for (const Symbol& s : kSymbols) {
            auto* barcode = dynamic_cast<CBarcode*>(
                TheElementList().CreateElement(QString::fromLatin1(s.className)));
            if (!barcode)
                return nullptr;
            if (s.format == F::Code128)
                barcode->SetStyle(code128Style);
            barcode->m_showHumanReadable = TRUE;
            barcode->m_origin = s.origin;
            barcode->m_data = QString::fromLatin1(s.data);
            barcode->ComputeLayout();
            barcode->Regenerate();
            barcode->RecalcPosition(nullptr);
            barcodes.push_back(barcode);
        }
        frame->Document().m_title = QStringLiteral("Shelf edge");
        return frame;
    }

    // File > Print Setup: the printer chosen by its name, A4 paper, and the
    // print quality of dpi (as the dialog shows it when 0). What the print
    // quality list offered, and what it showed when the printer was chosen.
    struct Quality
    {
        QStringList offered;
        QString shown;
    };
    static Quality ChoosePrinter(CMainFrame* frame, const QString& name, int dpi = 0)
    {
        Quality quality;
        CAnswer<CPrintSetupDlg> setup([&](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            printers->setCurrentIndex(printers->findText(name));
            auto* sizes = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE);
            sizes->setCurrentIndex(sizes->findText(QStringLiteral("A4")));
            auto* qualities = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINT_QUALITY);
            for (int i = 0; i < qualities->count(); ++i)
                quality.offered << qualities->itemText(i);
            quality.shown = qualities->currentText();
            if (dpi > 0)
                qualities->setCurrentIndex(qualities->findText(QStringLiteral("%1 dpi").arg(dpi)));
            Control<QRadioButton>(dialog, CPrintSetupDlg::IDC_PORTRAIT)->setChecked(true);
            dialog->accept();
        });
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_SETUP));
        EXPECT_TRUE(setup.Answered());
        EXPECT_EQ(ThePrinter().GetDeviceName(), name);
        return quality;
    }

    // Every symbol on the page printed at dpi: across its middle the page
    // has the bars and spaces of the symbol's bitmap dot for dot, each a
    // whole number (1 to 4) of modules of the printer's dots, and it scans.
    void ExpectSymbolsOnWholeDots(const QImage& page, int dpi)
    {
        for (std::size_t i = 0; i < barcodes.size(); ++i) {
            const CBarcode& barcode = *barcodes[i];
            SCOPED_TRACE(kSymbols[i].className);
            const int module = barcode.m_elementWidths[4];
            const float x = kSymbols[i].format == F::Code128 ? kCode128X : 0.01299f;
            EXPECT_EQ(module, (dpi * int(double(x) * 100000) + 49999) / 100000);
            const Scan printed = ScanPage(page, barcode, dpi);
            const Scan drawn = ScanBitmap(barcode, 1);
            EXPECT_EQ(printed.runs, drawn.runs);
            EXPECT_EQ(printed.grey, 0);
            ASSERT_FALSE(printed.runs.empty());
            for (const int run : printed.runs) {
                EXPECT_EQ(run % module, 0) << "a run of " << run << " dots, module " << module;
                EXPECT_GE(run, module);
                EXPECT_LE(run, 4 * module);
            }
            EXPECT_EQ(Decode(page, barcode, dpi, kSymbols[i].format), kSymbols[i].decoded);
        }
    }

    CCupsServer cups;
    std::vector<CBarcode*> barcodes;
};

} // namespace

// A 203 dpi and a 300 dpi label printer that also offer the other
// resolutions: printed with the queue's own setting, the symbols are drawn
// for the resolution CUPS prints at; printed with another quality chosen in
// Print Setup, the job says so and CUPS prints at that one, also where the
// printer names its resolutions across and down.
TEST_F(LabelPrinterTest, SymbolsAreDrawnForTheResolutionCupsPrintsAt)
{
    struct Case
    {
        const char* queue;
        int chosen; // 0: as the queue prints by default
        int dpi;
    };
    const Case cases[] = {
        {"Label-203", 0, 203},
        {"Label-300", 0, 300},
        {"Label-203", 300, 300},
        {"Label-300", 203, 203},
        {"Label-XY", 300, 300},
    };
    CMainFrame* frame = StartOnSymbols();
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        const QString queue = QString::fromLatin1(c.queue);
        SCOPED_TRACE(queue.toStdString() + " at " + std::to_string(c.dpi));
        const Quality quality = ChoosePrinter(frame, queue, c.chosen);
        EXPECT_EQ(quality.offered, QStringList({"203 dpi", "300 dpi", "600 dpi"}));
        EXPECT_EQ(quality.shown, c.queue == QLatin1String("Label-300") ? "300 dpi" : "203 dpi");
        EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), c.dpi);
        messages.Clear();
        ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        ASSERT_TRUE(cups.WaitForJobs(queue)) << cups.Error().toStdString();
        const QList<CCupsServer::RasterPage> pages = CCupsServer::ReadRaster(cups.Output(queue));
        ASSERT_EQ(pages.size(), 1) << cups.Error().toStdString();
        EXPECT_EQ(pages[0].dpiX, c.dpi);
        EXPECT_EQ(pages[0].dpiY, c.dpi);
        // A4 at the printer's resolution.
        EXPECT_NEAR(pages[0].image.width(), 8.2677 * c.dpi, 2);
        ExpectSymbolsOnWholeDots(pages[0].image, c.dpi);
    }
}

// "Tabrel PDF" offers the resolutions label printers print at, 600 dpi
// unless chosen otherwise: a PDF made at 203 dpi carries the symbols drawn
// for 203 dpi, on whole dots of a page rendered at 203 dpi.
TEST_F(LabelPrinterTest, TabrelPdfOffersLabelPrinterResolutions)
{
    CMainFrame* frame = StartOnSymbols();
    ASSERT_NE(frame, nullptr);
    const QString name = QString::fromLatin1(CPrinterDevices::kVirtualPrinterName);
    Quality quality = ChoosePrinter(frame, name);
    EXPECT_EQ(quality.offered, QStringList({"203 dpi", "300 dpi", "600 dpi"}));
    EXPECT_EQ(quality.shown, "600 dpi");
    EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), 600);

    quality = ChoosePrinter(frame, name, 203);
    EXPECT_EQ(quality.shown, "600 dpi");
    EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), 203);
    EXPECT_EQ(ThePrinter().GetDevMode().PrintQuality(), 203);
    // Kept with the sign's printer settings: Print Setup shows it again.
    EXPECT_EQ(ChoosePrinter(frame, name).shown, "203 dpi");

    const QString pdf = home.FilePath("labels.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    messages.Clear();
    ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // Rendered as the spooler's rasteriser renders it for a 203 dpi printer.
    const QList<QImage> pages = CCupsServer::Render(pdf, 203);
    ASSERT_EQ(pages.size(), 1);
    ExpectSymbolsOnWholeDots(pages[0], 203);
}

// Printer settings that hold no print quality, as a sign's may: Print Setup
// shows the printer's own, and a quality the user picks there is the sign's
// from then on, kept when the sign is saved and opened again.
TEST_F(LabelPrinterTest, AQualityPickedForSettingsWithoutOneIsKept)
{
    CMainFrame* frame = StartOnSymbols();
    ASSERT_NE(frame, nullptr);
    const QString name = QString::fromLatin1(CPrinterDevices::kVirtualPrinterName);
    CDevMode none = CDevMode::ForPrinter(name);
    none.SetPrintQuality(0);
    none.SetYResolution(0);
    none.SetDriverVersion(0);
    ASSERT_TRUE(ThePrinter().SetApplicationPrinter(name, none));

    EXPECT_EQ(ChoosePrinter(frame, name, 300).shown, "600 dpi");
    EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), 300);

    QByteArray record;
    {
        CArchive ar(&record, CArchive::store);
        ThePrinter().Serialize(ar);
    }
    ASSERT_TRUE(ThePrinter().SetApplicationPrinter(name, CDevMode::ForPrinter(name)));
    EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), 600);
    CArchive ar(&record, CArchive::load);
    ThePrinter().Serialize(ar);
    EXPECT_EQ(ThePrinter().GetPixelsPerInchX(), 300);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}
