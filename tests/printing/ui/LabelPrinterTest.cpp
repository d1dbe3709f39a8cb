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
#include "Box.h"
#include "Commands.h"
#include "ControlById.h"
#include "CupsServer.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PrintQueue.h"
#include "PrintSetupDlg.h"
#include "PrintSignDlg.h"
#include "PrintToPdf.h"
#include "Printer.h"
#include "SelectStock.h"
#include "SymbolRead.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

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

// A symbol of the sign read from a page, with room around its bars.
QString Decode(const QImage& page, const CBarcode& barcode, int dpi, ZXing::BarcodeFormat format)
{
    CRect around = barcode.m_barRect;
    around.InflateRect(50, 50, 50, 50);
    return ReadSymbolIn(page, around, dpi, format);
}

// The label printer with its resolutions named across and down as well,
// "203x203dpi", as many printer descriptions name them.
QByteArray AcrossAndDown(QByteArray ppd)
{
    for (const char* dpi : {"203", "300", "600"})
        ppd.replace(QByteArray(dpi) + "dpi", QByteArray(dpi) + 'x' + dpi + "dpi");
    return ppd;
}

// Rolls of labels beside the thermal roll of 100 x 150 mm: one of a size
// the label printer has (4 x 6 in), and one a tenth of a millimetre larger
// each way than its 80 x 50 mm labels, which are 142 x 227 points.
constexpr char kRollStocks[] = "Thermal,Thermal roll 4 x 6 in,1016,1524,1,0,0,0,0,1016,1,0,1524,1,0\r\n"
                               "Thermal,Thermal roll 50.1 x 80.1 mm,501,801,1,0,0,0,0,501,1,0,801,1,0\r\n";

class LabelPrinterTest : public CDesignerFlow, public ::testing::Test
{
protected:
    LabelPrinterTest()
        : cups({{QStringLiteral("Label-203"), {}, false, CCupsServer::LabelPrinterPpd(203)},
                {QStringLiteral("Label-300"), {}, false, CCupsServer::LabelPrinterPpd(300)},
                {QStringLiteral("Label-XY"), {}, false, AcrossAndDown(CCupsServer::LabelPrinterPpd(203))},
                {QStringLiteral("Office"), {QStringLiteral("Letter"), QStringLiteral("A4")}}})
    {
        AddThermalRollStock(home);
        QFile library(home.FilePath(QStringLiteral("Stock.zel")));
        if (library.open(QIODevice::Append))
            library.write(kRollStocks);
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

    // File > Print Setup: the printer chosen by its name and OK, its paper
    // left as the dialog shows it for the sign. What the size list offered
    // and showed.
    struct Sizes
    {
        QStringList offered;
        QString shown;
    };
    static Sizes ChoosePrinterOnly(CMainFrame* frame, const QString& name)
    {
        Sizes sizes;
        CAnswer<CPrintSetupDlg> setup([&](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            printers->setCurrentIndex(printers->findText(name));
            auto* list = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE);
            for (int i = 0; i < list->count(); ++i)
                sizes.offered << list->itemText(i);
            sizes.shown = list->currentText();
            Control<QPushButton>(dialog, IDOK)->click();
        });
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_SETUP));
        EXPECT_TRUE(setup.Answered());
        EXPECT_EQ(ThePrinter().GetDeviceName(), name);
        return sizes;
    }

    // The queue's newest job: what the scheduler holds of it.
    struct Received
    {
        QString media;
        QSizeF document; // the page size of the PDF it received, in points
        QList<CCupsServer::RasterPage> raster;
    };
    Received LastJob(const QString& queue)
    {
        Received job;
        EXPECT_TRUE(cups.WaitForJobs(queue)) << cups.Error().toStdString();
        const QList<CCupsServer::Job> jobs = cups.Jobs(queue);
        if (jobs.isEmpty())
            return job;
        job.media = cups.JobAttribute(jobs.back().id, QStringLiteral("media"));
        job.document = PdfPageSize(cups.JobDocument(jobs.back().id));
        job.raster = CCupsServer::ReadRaster(cups.Output(queue));
        return job;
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

// A new sign on a roll of labels, printed with File > Print to the label
// printer chosen in Print Setup: the roll goes out at its own size, on the
// printer's paper of that size where it has one (also one that is a
// fraction of a millimetre off, as whole points make it), else as a size of
// its own, which the label printer takes and Print Setup offers. What the
// scheduler received says so: the job's media, the page of its PDF, and the
// printer's raster.
TEST_F(LabelPrinterTest, ARollIsSentAtItsOwnSize)
{
    struct Case
    {
        const char* stock;
        const char* shown; // in Print Setup's size list
        const char* media;
        QSizeF points;
    };
    const Case cases[] = {
        {kThermalRollStock, "100 x 150 mm (Thermal roll 100 x 150 mm)", "Custom.100x150mm",
         {283.46, 425.2}},
        {"Thermal roll 4 x 6 in", "4.00x6.00\"", "w288h432", {288, 432}},
        {"Thermal roll 50.1 x 80.1 mm", "80x50mm", "w142h227", {142, 227}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        ASSERT_NO_FATAL_FAILURE(SelectStockInPaperDialog(frame, QStringLiteral("Thermal"), c.stock));
        auto* text = TheElementList().CreateElement(QStringLiteral("CText"));
        ASSERT_NE(text, nullptr);
        text->BeginCreate(nullptr, 100, 100);
        const Sizes sizes = ChoosePrinterOnly(frame, QStringLiteral("Label-203"));
        EXPECT_EQ(sizes.shown.toStdString(), c.shown);
        EXPECT_EQ(sizes.offered.count(c.shown), 1) << sizes.offered.join(", ").toStdString();

        messages.Clear();
        ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        const Received job = LastJob(QStringLiteral("Label-203"));
        EXPECT_EQ(job.media.toStdString(), c.media);
        EXPECT_NEAR(job.document.width(), c.points.width(), 0.5);
        EXPECT_NEAR(job.document.height(), c.points.height(), 0.5);
        ASSERT_EQ(job.raster.size(), 1);
        EXPECT_NEAR(job.raster[0].points.width(), c.points.width(), 1);
        EXPECT_NEAR(job.raster[0].points.height(), c.points.height(), 1);
        EXPECT_NEAR(job.raster[0].image.width(), c.points.width() / 72 * 203, 2);
        Quit();
    }
}

// The roll on a printer that has no paper of its size and takes none of a
// size of its own: the labels would go on the printer's own paper, as it
// prints by default (Letter), not on the A4 the sign's stock before chose.
// Before anything is sent the person is told both sizes, and chooses: No
// sends nothing; Yes prints on the printer's paper.
TEST_F(LabelPrinterTest, APrinterWithoutTheRollsSizeAsksFirst)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ThePaper().GetPaperName(), "A4");
    const Sizes sizes = ChoosePrinterOnly(frame, QStringLiteral("Office"));
    EXPECT_EQ(sizes.shown, "A4");
    ASSERT_NO_FATAL_FAILURE(SelectStockInPaperDialog(frame, QStringLiteral("Thermal"), kThermalRollStock));
    EXPECT_FALSE(ChoosePrinterOnly(frame, QStringLiteral("Office")).offered.join(u',').contains(
        QStringLiteral("150 mm")));

    const QString question =
        QStringLiteral("The roll stock \"Thermal roll 100 x 150 mm\" is 100 x 150 mm, and the "
                       "printer \"Office\" has no paper of that size and takes none of a size of "
                       "its own: it would print the labels on its paper of 215.9 x 279.4 mm.\n\n"
                       "Print on that paper anyway?");
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(answer);
        ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText().toStdString(), question.toStdString());
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        ASSERT_EQ(cups.Jobs(QStringLiteral("Office")).size(), answer == IDYES ? 1 : 0);
    }
    const Received job = LastJob(QStringLiteral("Office"));
    EXPECT_EQ(job.media.toStdString(), "Letter");
    EXPECT_NEAR(job.document.width(), 612, 1);
    EXPECT_NEAR(job.document.height(), 792, 1);
}

// The stock library's own rolls on the sample ZPL label printer, which has
// a paper of each roll's size within half a millimetre (57 x 32 mm goes on
// its 2.25 x 1.25 in, 57.2 x 31.8 mm): printed from File > Print, or handed
// to the print queue that prints on that printer, nothing is asked, since
// no label would be cut off. The roll on the office printer, which has no
// paper of its size, is asked about on the queue's road as on the
// printer's: No hands nothing over, Yes hands the sign over.
TEST_F(LabelPrinterTest, TheLibrarysRollsAreAskedAboutOnlyWhereThePaperDiffers)
{
    // The rolls as the shipped library has them.
    QFile shipped(QStringLiteral(TABREL_SOURCE_DIR "/resources/files/Stock.zel"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray rolls;
    QStringList names;
    for (const QByteArray& line : shipped.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 15 && fields[4] == "1" && !fields[1].startsWith("Thermal roll 100")) {
            rolls += line.trimmed() + "\r\n";
            names << QString::fromLatin1(fields[1]);
        }
    }
    ASSERT_TRUE(names.contains(QStringLiteral("Thermal roll 57 x 32 mm"))) << names.join(u',').toStdString();
    names << QString::fromLatin1(kThermalRollStock);
    QFile library(home.FilePath(QStringLiteral("Stock.zel")));
    ASSERT_TRUE(library.open(QIODevice::Append));
    ASSERT_EQ(library.write(rolls), rolls.size());
    library.close();

    const QString queue = home.FilePath(QStringLiteral("queue"));
    ASSERT_TRUE(QDir().mkpath(queue));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
              QStringLiteral("Pellox"))
        .setValue(QStringLiteral("Location"), queue);
    const auto queued = [&queue] {
        return QDir(queue).entryList({QStringLiteral("*.PJD")}, QDir::Files).size();
    };
    // File > Print to the printer or to the queue, the answer given to any
    // question; what was asked.
    const auto print = [this](CMainFrame* frame, int destination, int answer) {
        messages.Clear();
        messages.SetDefaultAnswer(answer);
        CAnswer<CPrintSignDlg> dialog([destination](CPrintSignDlg* dlg) {
            auto* to = dlg->findChild<QComboBox*>(
                QStringLiteral("id%1").arg(int(CPrintSignDlg::IDC_DESTINATION)));
            to->setCurrentIndex(destination);
            dlg->findChild<QPushButton*>(QStringLiteral("id1"))->click();
        });
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        EXPECT_TRUE(dialog.Answered());
        QStringList asked;
        for (const auto& message : messages.Messages())
            asked << message.text;
        return asked;
    };

    for (const QString& name : std::as_const(names)) {
        SCOPED_TRACE(name.toStdString());
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        ThePrintQueue().SetFolder(CPrintQueue::ReadFolderSetting());
        frame->Document().SetPathName(home.FilePath(QStringLiteral("Roll.sgn")));
        ASSERT_NO_FATAL_FAILURE(SelectStockInPaperDialog(frame, QStringLiteral("Thermal"), name));
        auto* text = TheElementList().CreateElement(QStringLiteral("CText"));
        ASSERT_NE(text, nullptr);
        text->BeginCreate(nullptr, 20, 20);
        ChoosePrinterOnly(frame, QStringLiteral("Label-203"));

        const qsizetype jobs = cups.Jobs(QStringLiteral("Label-203")).size();
        EXPECT_EQ(print(frame, CPrintSignDlg::DEST_PRINTER, IDNO).join(u'\n').toStdString(), "");
        EXPECT_TRUE(cups.WaitForJobs(QStringLiteral("Label-203")));
        EXPECT_EQ(cups.Jobs(QStringLiteral("Label-203")).size(), jobs + 1);
        const qsizetype handed = queued();
        EXPECT_EQ(print(frame, CPrintSignDlg::DEST_QUEUE, IDNO).join(u'\n').toStdString(), "");
        EXPECT_EQ(queued(), handed + 1);

        // The office printer has no paper of the roll's size.
        ChoosePrinterOnly(frame, QStringLiteral("Office"));
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
            const qsizetype before = queued();
            QStringList asked = print(frame, CPrintSignDlg::DEST_QUEUE, answer);
            EXPECT_EQ(asked.size(), 1);
            asked << QString();
            EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The roll stock \"%1\" is ").arg(name)))
                << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(QStringLiteral("the printer \"Office\"")))
                << asked[0].toStdString();
            EXPECT_TRUE(asked[0].endsWith(QStringLiteral("\n\nPrint on that paper anyway?")))
                << asked[0].toStdString();
            EXPECT_EQ(queued(), before + (answer == IDYES ? 1 : 0));
        }
        Quit();
    }
}

// Print Setup with the thermal roll, opened on the office printer, and the
// label printer chosen in it: the size box grows to every size the label
// printer offers, the roll's own among them, so that none is cut short.
TEST_F(LabelPrinterTest, PrintSetupShowsEverySizeWhole)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        SelectStockInPaperDialog(frame, QStringLiteral("Thermal"), kThermalRollStock));
    ChoosePrinterOnly(frame, QStringLiteral("Office"));
    QStringList cut;
    QStringList offered;
    CAnswer<CPrintSetupDlg> setup([&](CPrintSetupDlg* dialog) {
        auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
        printers->setCurrentIndex(printers->findText(QStringLiteral("Label-203")));
        QApplication::processEvents();
        auto* sizes = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE);
        QStyleOptionComboBox option;
        option.initFrom(sizes);
        option.editable = false;
        const QRect field = sizes->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, sizes);
        for (int i = 0; i < sizes->count(); ++i) {
            offered << sizes->itemText(i);
            if (sizes->fontMetrics().horizontalAdvance(sizes->itemText(i)) > field.width())
                cut << sizes->itemText(i);
        }
        Control<QPushButton>(dialog, IDCANCEL)->click();
    });
    frame->UpdateActionsNow();
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(setup.Answered());
    EXPECT_TRUE(offered.contains(QStringLiteral("100 x 150 mm (Thermal roll 100 x 150 mm)")))
        << offered.join(u',').toStdString();
    EXPECT_EQ(cut.join(u',').toStdString(), "");
}

// The stock library's roll of 57 x 32 mm labels goes on the label
// printer's paper of 2.25 x 1.25 in, 0.25 mm shorter than the label: a box
// drawn to the label's edges reaches past the paper's bottom edge. The
// question says how far past which edge of which paper, not that the
// printer cannot print within 0 mm of its edges; No sends nothing.
TEST_F(LabelPrinterTest, ALabelPastANearSizeRollsPaperIsToldByWhatIsCut)
{
    {
        QFile library(home.FilePath(QStringLiteral("Stock.zel")));
        ASSERT_TRUE(library.open(QIODevice::Append));
        library.write("Thermal,Thermal roll 57 x 32 mm,570,320,1,0,0,0,0,570,1,0,320,1,0\r\n");
    }
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(SelectStockInPaperDialog(frame, QStringLiteral("Thermal"),
                                                     QStringLiteral("Thermal roll 57 x 32 mm")));
    auto* box = static_cast<CBox*>(TheElementList().CreateElement("CBox"));
    ASSERT_NE(box, nullptr);
    box->SetBounds(nullptr, CRect(0, 0, 570, 320));
    box->m_thickness = 5;
    ChoosePrinterOnly(frame, QStringLiteral("Label-203"));

    const qsizetype jobs = cups.Jobs(QStringLiteral("Label-203")).size();
    messages.Clear();
    messages.QueueAnswer(IDNO);
    ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
    ASSERT_EQ(messages.Count(), 1);
    const std::string question = messages.LastText().toStdString();
    EXPECT_EQ(question.find("within 0 mm"), std::string::npos) << question;
    EXPECT_EQ(question.find("What label 1 of each sheet draws reaches 0."), 0u) << question;
    EXPECT_NE(question.find(" mm past the bottom edge of the 57.2 x 31.8 mm paper of the printer "
                            "\"Label-203\": that much of it would be cut off.\n\nPrint anyway?"),
              std::string::npos)
        << question;
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_EQ(cups.Jobs(QStringLiteral("Label-203")).size(), jobs);
}

// The label printer's queue stopped by its scheduler, with its reason:
// File > Print says so before anything is sent, as a print dialog does.
// No sends nothing; Yes hands the job over, and it waits in the queue.
TEST_F(LabelPrinterTest, AStoppedPrinterIsToldBeforeTheJobIsSent)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        SelectStockInPaperDialog(frame, QStringLiteral("Thermal"), kThermalRollStock));
    auto* text = TheElementList().CreateElement(QStringLiteral("CText"));
    ASSERT_NE(text, nullptr);
    text->BeginCreate(nullptr, 100, 100);
    ChoosePrinterOnly(frame, QStringLiteral("Label-203"));
    ASSERT_TRUE(cups.Stop(QStringLiteral("Label-203"), QStringLiteral("Out of labels")))
        << cups.Error().toStdString();

    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(answer);
        ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText().toStdString(),
                  "The printer \"Label-203\" is stopped: it keeps the jobs it is sent and prints "
                  "none of them until it is started again. Its queue says: \"Out of labels\".\n\n"
                  "Send the job to it anyway?");
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        const QList<CCupsServer::Job> jobs = cups.Jobs(QStringLiteral("Label-203"));
        ASSERT_EQ(jobs.size(), answer == IDYES ? 1 : 0);
        if (answer == IDYES) {
            EXPECT_FALSE(jobs[0].finished);
        }
    }
}

// A paper size chosen in Print Setup is kept with the sign: saved, a new
// sign, and the sign opened again, Print Setup shows it and the sign prints
// on it.
TEST_F(LabelPrinterTest, ThePaperChosenInPrintSetupIsKeptWithTheSign)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ThePaper().GetPaperName(), "A4");
    auto* text = TheElementList().CreateElement(QStringLiteral("CText"));
    ASSERT_NE(text, nullptr);
    text->BeginCreate(nullptr, 100, 100);
    const auto setUp = [frame](const QString& size) {
        QString shown;
        CAnswer<CPrintSetupDlg> setup([&](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            printers->setCurrentIndex(printers->findText(QStringLiteral("Tabrel PDF")));
            auto* sizes = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE);
            shown = sizes->currentText();
            if (!size.isEmpty())
                sizes->setCurrentIndex(sizes->findText(size));
            Control<QPushButton>(dialog, size.isEmpty() ? IDCANCEL : IDOK)->click();
        });
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_SETUP));
        EXPECT_TRUE(setup.Answered());
        return shown;
    };
    setUp(QStringLiteral("Letter"));

    const QString sign = home.FilePath(QStringLiteral("Letter.sgn"));
    FrameHooks().chooseFile = [&sign](QWidget*, const CFileChoice&) { return sign; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    ASSERT_TRUE(QFile::exists(sign));
    frame->Document().SetModifiedFlag(false);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    ASSERT_EQ(TheElementList().GetCount(), 0);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    ASSERT_EQ(TheElementList().GetCount(), 1);
    FrameHooks().chooseFile = nullptr;
    EXPECT_EQ(setUp(QString()).toStdString(), "Letter");

    const QString pdf = home.FilePath(QStringLiteral("Letter.pdf"));
    QImage page;
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    ASSERT_NO_FATAL_FAILURE(PrintSignToPdf(frame, pdf, 72, page));
    messages.SetDefaultAnswer(0);
    EXPECT_NEAR(PdfPageSize(pdf).width(), 612, 1);
    EXPECT_NEAR(PdfPageSize(pdf).height(), 792, 1);
}

// The label printer's queue set to refuse jobs, as a shop does while the
// printer is moved: File > Print names it with the scheduler's reason
// before anything is sent, and nothing is sent, where the refusal came
// only after the run, without the reason.
TEST_F(LabelPrinterTest, AQueueThatRefusesJobsIsToldBeforeTheRun)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        SelectStockInPaperDialog(frame, QStringLiteral("Thermal"), kThermalRollStock));
    auto* text = TheElementList().CreateElement(QStringLiteral("CText"));
    ASSERT_NE(text, nullptr);
    text->BeginCreate(nullptr, 100, 100);
    ChoosePrinterOnly(frame, QStringLiteral("Label-203"));
    ASSERT_TRUE(
        cups.Reject(QStringLiteral("Label-203"), QStringLiteral("Moved to the packing room")))
        << cups.Error().toStdString();
    messages.Clear();
    ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
    ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    EXPECT_EQ(messages.LastText().toStdString(),
              "The printer \"Label-203\" is not accepting jobs: its scheduler refuses every job "
              "sent to it until it is set to accept them again. Its queue says: \"Moved to the "
              "packing room\".\n\nNothing is sent to it.");
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_TRUE(ThePrinter().RunStoppedBeforeItBegan());
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Label-203")).isEmpty());
}
