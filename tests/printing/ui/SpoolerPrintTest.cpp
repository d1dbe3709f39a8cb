// Printing through a real spooler, as a shop prints on an office printer
// behind CUPS: a scheduler of the test's own with an office printer (A4 and
// Letter, 4.23 mm margins it cannot print in) and a Letter-only printer,
// both printing PostScript to files that are read back, driven through the
// designer's real frame. What the spooler printed is compared with what
// "Tabrel PDF" writes for the same job.
#include "AppContext.h"
#include "Barcode.h"
#include "Box.h"
#include "Commands.h"
#include "ControlById.h"
#include "CupsServer.h"
#include "DatabaseLink.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PersonCancels.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintSetupDlg.h"
#include "PrintStation.h"
#include "PrintToPdf.h"
#include "RecordPrintDriver.h"
#include "Printer.h"
#include "ScopedEnv.h"
#include "SignData.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>
#include <gtest/gtest.h>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <cmath>
#include <functional>
#include <cstdlib>

namespace {

constexpr int kDpi = 300;

QString Code(int i)
{
    return QStringLiteral("TAB%1").arg(i, 7, 10, QLatin1Char('0'));
}

void WriteCsv(const QString& path, int records)
{
    QByteArray bytes = "Name,Code\r\n";
    for (int i = 1; i <= records; ++i)
        bytes += "Item " + QByteArray::number(i) + ',' + Code(i).toLatin1() + "\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The dark pixels' bounding box inside a rectangle of the page (tenths of
// a millimetre from the paper's corner).
QRect InkBox(const QImage& page, const CRect& r)
{
    const auto px = [](int tmm) { return int(std::lround(tmm * kDpi / 254.0)); };
    const QRect area = QRect(QPoint(px(r.left), px(r.top)), QPoint(px(r.right), px(r.bottom)))
                           .intersected(page.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool Near(const QRect& a, const QRect& b)
{
    return !a.isNull() && std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
           std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

QString DecodeCode128(const QImage& page, const QRect& area)
{
    const QImage cell = page.copy(area).convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView image(cell.constBits(), cell.width(), cell.height(),
                                 ZXing::ImageFormat::Lum, int(cell.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

// Presses Escape in the Printing window once the condition holds, asked
// each time the window queue runs; then calls done, before the key.
class CCancelPrintingWhen
{
public:
    CCancelPrintingWhen(std::function<bool()> condition, std::function<void()> done = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, condition, done] {
            if (m_cancelled || !condition())
                return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!m_cancelled && window->inherits("CPrintAbortDlg") && window->isVisible()) {
                    m_cancelled = true;
                    if (done)
                        done();
                    QTest::keyClick(window, Qt::Key_Escape);
                }
            }
        });
        m_timer.start(0);
    }
    bool Cancelled() const { return m_cancelled; }

private:
    QTimer m_timer;
    bool m_cancelled = false;
};

class SpoolerPrintTest : public CDesignerFlow, public ::testing::Test
{
protected:
    SpoolerPrintTest()
        : cups({{"Office", {"A4", "Letter"}},
                {"Office-Letter", {"Letter"}},
                {"Office-PDF", {"A4"}, true}})
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(cups.Installed())
            << "CUPS is not installed (scripts/install-deps installs it): no test of printing "
               "through a spooler can run";
        ASSERT_TRUE(cups.Started())
            << "the test's CUPS scheduler did not start: " << cups.Error().toStdString();
    }
    void TearDown() override
    {
        FrameHooks().chooseFile = nullptr;
        Quit();
    }

    // The 3 x 8 labels linked to the records of a CSV file.
    static bool LinkToLabels(const QString& csv, const char* table)
    {
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeText);
        link.m_textHeader = TRUE;
        if (!link.Connect(csv, TRUE))
            return false;
        link.m_linkKind = 0;
        return link.OpenTable(table);
    }

    // The designer on the 3 x 8 labels, linked to records whose code each
    // label prints as a Code 128 symbol.
    CMainFrame* StartOnLinkedLabels(int records)
    {
        CMainFrame* frame = Start();
        if (!frame)
            return nullptr;
        frame->resize(1200, 860);
        const QString csv = data.filePath("stock.csv");
        WriteCsv(csv, records);
        if (!LinkToLabels(csv, "stock#csv"))
            return nullptr;
        auto* code = static_cast<CBarcode*>(TheElementList().CreateElement("CCode128Auto"));
        code->SetDataSource(SOURCE_DATABASE, "Code");
        code->m_origin = CPoint(40, 100);
        code->SetDataText(Code(1), SOURCE_DATABASE, "Code", TRUE);
        code->RecalcPosition(nullptr);
        frame->Document().m_title = QStringLiteral("Shelf labels");
        return frame;
    }

    // File > Print Setup, the printer chosen by its name in the list, the
    // page turned when asked.
    static void ChoosePrinter(CMainFrame* frame, const QString& name, bool landscape = false)
    {
        QStringList listed;
        CAnswer<CPrintSetupDlg> setup([&](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            for (int i = 0; i < printers->count(); ++i)
                listed << printers->itemText(i);
            printers->setCurrentIndex(printers->findText(name));
            Control<QRadioButton>(dialog, landscape ? CPrintSetupDlg::IDC_LANDSCAPE
                                                    : CPrintSetupDlg::IDC_PORTRAIT)
                ->setChecked(true);
            dialog->accept();
        });
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_SETUP));
        ASSERT_TRUE(setup.Answered());
        ASSERT_TRUE(listed.contains(name)) << listed.join(", ").toStdString();
        ASSERT_EQ(ThePrinter().GetDeviceName(), name);
    }

    // The print station opened on the current printer; Print All of the
    // records, its question answered Yes.
    void PrintAll(CMainFrame* frame, CPrintCommands*& commands, CPrintBatchDlg*& batch)
    {
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        commands = CPrintCommands::Of(frame);
        ASSERT_TRUE(commands && commands->IsStationOpen());
        batch = commands->BatchDialog();
        ASSERT_NE(batch, nullptr);
        PrintAllAnsweringYes(frame, messages);
    }

    // A run on the linked labels: the designer started on them, a queue
    // chosen, and Print All from the print station.
    struct CRun
    {
        CMainFrame* frame = nullptr;
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
    };
    void PrintAllOn(const QString& printer, CRun& run)
    {
        ASSERT_NO_FATAL_FAILURE(ChoosePrinter(run.frame, printer));
        ASSERT_NO_FATAL_FAILURE(PrintAll(run.frame, run.commands, run.batch));
    }
    void PrintAllOnOffice(int labels, CRun& run, bool endJobWithPage = false)
    {
        run.frame = StartOnLinkedLabels(labels);
        ASSERT_NE(run.frame, nullptr) << messages.LastText().toStdString();
        if (endJobWithPage)
            App().general.endJobWithPage = 1;
        ASSERT_NO_FATAL_FAILURE(PrintAllOn(QStringLiteral("Office"), run));
    }

    // The pages a print produced: the spooler's output once its jobs are
    // done, or a PDF file.
    QList<QImage> SpooledPages(const QString& queue)
    {
        EXPECT_TRUE(cups.WaitForJobs(queue)) << cups.Error().toStdString();
        return CCupsServer::Render(cups.Output(queue), kDpi);
    }

    QTemporaryDir data;
    CCupsServer cups;
};

} // namespace

// A run of 30 linked labels and an A4 sign with a 10 mm box, each printed
// on the office printer and on "Tabrel PDF": the spooler's pages hold every
// label where the PDF has it, to the pixel at 300 dpi, and every barcode
// scans.
TEST_F(SpoolerPrintTest, LabelsAndSignLandWhereTabrelPdfPutsThem)
{
    constexpr int kLabels = 30;
    CMainFrame* frame = StartOnLinkedLabels(kLabels);
    ASSERT_NE(frame, nullptr) << messages.LastText().toStdString();
    const QString pdf = home.FilePath("labels.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };

    QList<QImage> pages[2];
    const QString printers[2] = {QStringLiteral("Tabrel PDF"), QStringLiteral("Office")};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(printers[p].toStdString());
        ASSERT_NO_FATAL_FAILURE(ChoosePrinter(frame, printers[p]));
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        ASSERT_NO_FATAL_FAILURE(PrintAll(frame, commands, batch));
        ASSERT_EQ(ThePrinter().m_labelPosition, kLabels);
        // The printer has the first sheet when the run ends; the second
        // holds six labels and waits until Return ejects it.
        if (p == 1)
            pages[p] = SpooledPages(printers[p]);
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        pages[p] += p == 0 ? CCupsServer::Render(pdf, kDpi) : SpooledPages(printers[p]);
        ASSERT_EQ(pages[p].size(), 2);
    }
    const QList<CCupsServer::Job> jobs = cups.Jobs("Office");
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0].title, "Shelf labels");
    EXPECT_EQ(jobs[1].title, "Shelf labels");

    const CPaperStock* stock = ThePaper().Current();
    ASSERT_NE(stock, nullptr);
    int scanned = 0;
    for (int label = 0; label < kLabels; ++label) {
        const CPoint origin = stock->LabelOrigin(label, false);
        const CRect cell(origin.x, origin.y, origin.x + stock->labelWidth,
                         origin.y + stock->labelHeight);
        const QImage& spooled = pages[1][label / 24];
        const QRect printed = InkBox(spooled, cell);
        const QRect written = InkBox(pages[0][label / 24], cell);
        EXPECT_TRUE(Near(printed, written)) << "label " << label + 1;
        const QString text = DecodeCode128(spooled, printed.adjusted(-40, -40, 40, 40));
        EXPECT_EQ(text, Code(label + 1));
        scanned += text == Code(label + 1);
    }
    EXPECT_EQ(scanned, kLabels);

    // An A4 sign with a box 10 mm from the paper's corner, printed from
    // File > Print on both printers.
    Quit();
    frame = Start();
    ASSERT_NE(frame, nullptr);
    ThePaper().SelectStock(QStringLiteral("A4"));
    auto* box = static_cast<CBox*>(TheElementList().CreateElement("CBox"));
    box->SetBounds(nullptr, CRect(100, 100, 200, 200));
    box->m_thickness = 5;
    QImage sign[2];
    const QString signPdf = home.FilePath("sign.pdf");
    FrameHooks().chooseFile = [&signPdf](QWidget*, const CFileChoice&) { return signPdf; };
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(printers[p].toStdString());
        ASSERT_NO_FATAL_FAILURE(ChoosePrinter(frame, printers[p]));
        ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
        const QList<QImage> signPages =
            p == 0 ? CCupsServer::Render(signPdf, kDpi) : SpooledPages(printers[p]);
        ASSERT_EQ(signPages.size(), 1);
        sign[p] = signPages[0];
    }
    const QRect written = InkBox(sign[0], CRect(0, 0, 2100, 2970));
    const QRect printed = InkBox(sign[1], CRect(0, 0, 2100, 2970));
    EXPECT_TRUE(Near(printed, written));
    // 10 mm is 118 pixels at 300 dpi.
    EXPECT_NEAR(written.left(), 118, 4);
    EXPECT_NEAR(written.top(), 118, 4);
    EXPECT_EQ(cups.Jobs("Office").size(), 3);
}

// Cancel in the Printing window part way through a run: nothing reaches the
// spooler, neither then nor when the sheet is ejected.
TEST_F(SpoolerPrintTest, ACancelledRunSendsNothingToThePrinter)
{
    constexpr int kLabels = 1100;
    CRun run;
    {
        const CCancelPrintingWhen cancel([] { return ThePrinter().m_labelPosition >= 30; });
        ASSERT_NO_FATAL_FAILURE(PrintAllOnOffice(kLabels, run));
        ASSERT_TRUE(cancel.Cancelled());
    }
    EXPECT_LT(ThePrinter().m_labelPosition, kLabels);
    EXPECT_TRUE(cups.Jobs("Office").isEmpty());
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(run.commands, run.batch));
    EXPECT_TRUE(cups.Jobs("Office").isEmpty());
}

// Print All of two full sheets: the job is in the spooler when the run
// ends, before the user leaves the station, and the print bar offers
// nothing to eject.
TEST_F(SpoolerPrintTest, FullSheetsReachTheSpoolerWhenTheRunEnds)
{
    constexpr int kLabels = 48;
    CRun run;
    ASSERT_NO_FATAL_FAILURE(PrintAllOnOffice(kLabels, run));
    CPrintCommands* commands = run.commands;
    CPrintBatchDlg* batch = run.batch;
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    ASSERT_EQ(cups.Jobs("Office").size(), 1);
    auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    EXPECT_EQ(back->text(), "Return to Label Design");
    EXPECT_FALSE(batch->IsBlinking());
    const QList<QImage> pages = SpooledPages("Office");
    EXPECT_EQ(pages.size(), 2);
    back->click();
    EXPECT_FALSE(commands->IsStationOpen());
    EXPECT_EQ(cups.Jobs("Office").size(), 1);
}

// A run whose last sheet is partly used: the sheets before it are printed
// when the run ends, that sheet waits for more signs, and the print bar
// says so; Return prints it.
TEST_F(SpoolerPrintTest, APartlyUsedLastSheetWaitsAndThePrintBarSaysSo)
{
    constexpr int kLabels = 30;
    CRun run;
    ASSERT_NO_FATAL_FAILURE(PrintAllOnOffice(kLabels, run));
    CPrintCommands* commands = run.commands;
    CPrintBatchDlg* batch = run.batch;
    EXPECT_TRUE(ThePrinter().m_jobOpen);
    ASSERT_EQ(cups.Jobs("Office").size(), 1);
    const QList<QImage> first = SpooledPages("Office");
    ASSERT_EQ(first.size(), 1);
    const CPaperStock* stock = ThePaper().Current();
    ASSERT_NE(stock, nullptr);
    const auto scan = [stock](const QImage& page, int label) {
        const CPoint origin = stock->LabelOrigin(label, false);
        const QRect ink = InkBox(page, CRect(origin.x, origin.y, origin.x + stock->labelWidth,
                                             origin.y + stock->labelHeight));
        return DecodeCode128(page, ink.adjusted(-40, -40, 40, 40));
    };
    int scanned = 0;
    for (int label = 0; label < 24; ++label)
        scanned += scan(first[0], label) == Code(label + 1);
    EXPECT_EQ(scanned, 24);
    auto* waiting = batch->findChild<QLabel*>(QStringLiteral("sheetWaiting"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(), "The last sheet waits for more signs: Eject Sheet prints it.");

    auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    ASSERT_EQ(cups.Jobs("Office").size(), 2);
    EXPECT_FALSE(waiting->isVisible());
    const QList<QImage> last = SpooledPages("Office");
    ASSERT_EQ(last.size(), 1);
    scanned = 0;
    for (int label = 24; label < kLabels; ++label)
        scanned += scan(last[0], label) == Code(label + 1);
    EXPECT_EQ(scanned, kLabels - 24);
    back->click();
    EXPECT_FALSE(commands->IsStationOpen());
}

// The user closes the designer while the last sheet of a run waits for
// more signs: the sheet goes to the printer as the program ends, as Eject
// Sheet would have sent it.
TEST_F(SpoolerPrintTest, ASheetStillWaitingPrintsWhenTheDesignerCloses)
{
    constexpr int kLabels = 30;
    CRun run;
    ASSERT_NO_FATAL_FAILURE(PrintAllOnOffice(kLabels, run));
    CMainFrame* frame = run.frame;
    ASSERT_TRUE(ThePrinter().m_jobOpen);
    ASSERT_EQ(cups.Jobs("Office").size(), 1);

    frame->Document().SetModifiedFlag(false);
    EXPECT_TRUE(frame->close());
    Quit();
    ASSERT_EQ(cups.Jobs("Office").size(), 2);
    const QList<QImage> last = SpooledPages("Office");
    EXPECT_EQ(last.size(), 1);
}

// The A4 label sheet on a printer that has only Letter paper: before the
// run starts the user is told the sizes and which labels would be cut off,
// and either prints anyway or prints nothing.
TEST_F(SpoolerPrintTest, AStockLargerThanThePaperIsNamedFirst)
{
    constexpr int kLabels = 24;
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        CMainFrame* frame = StartOnLinkedLabels(kLabels);
        ASSERT_NE(frame, nullptr) << messages.LastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(ChoosePrinter(frame, QStringLiteral("Office-Letter")));
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        CPrintCommands* commands = CPrintCommands::Of(frame);
        ASSERT_TRUE(commands && commands->IsStationOpen());
        CPrintBatchDlg* batch = commands->BatchDialog();
        messages.Clear();
        messages.QueueAnswer(IDYES); // print 24 signs
        messages.QueueAnswer(goOn ? IDYES : IDNO);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        ASSERT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
        const QString question = messages.LastText();
        EXPECT_TRUE(question.contains("\"Labels 3x8\" is 210 x 297 mm")) << question.toStdString();
        // Only its height is larger than the Letter paper's: the question
        // says so, and never calls 210 larger than 215.9.
        EXPECT_TRUE(question.contains("297 mm, taller than the 215.9 x 279.4 mm paper"))
            << question.toStdString();
        EXPECT_TRUE(question.contains("215.9 x 279.4 mm paper of the printer \"Office-Letter\""))
            << question.toStdString();
        EXPECT_TRUE(question.contains("labels 22 to 24 of each sheet would be cut off"))
            << question.toStdString();
        EXPECT_EQ(ThePrinter().m_labelPosition, 0);
        EXPECT_EQ(cups.Jobs("Office-Letter").size(), goOn ? 1 : 0);
        auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
        back->click();
        EXPECT_FALSE(commands->IsStationOpen());
        EXPECT_EQ(cups.Jobs("Office-Letter").size(), goOn ? 1 : 0);
        Quit();
    }
}

// A sign on the office printer: one drawn in the margin the printer cannot
// print in is named before it prints, and prints nothing when the user
// stops; a sign on the turned page prints where "Tabrel PDF" puts it.
TEST_F(SpoolerPrintTest, SignsInTheMarginAndOnTheTurnedPage)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ThePaper().SelectStock(QStringLiteral("A4"));
    auto* box = static_cast<CBox*>(TheElementList().CreateElement("CBox"));
    box->SetBounds(nullptr, CRect(20, 20, 300, 200));
    box->m_thickness = 5;
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(frame, QStringLiteral("Office")));
    messages.Clear();
    messages.QueueAnswer(IDNO);
    ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains("The printer \"Office\" cannot print within 4.2 mm "
                                             "of the paper's edges: label 1 of each sheet reaches"))
        << messages.LastText().toStdString();
    EXPECT_TRUE(cups.Jobs("Office").isEmpty());

    // Away from the edges, on the turned page.
    box->SetBounds(nullptr, CRect(100, 100, 300, 200));
    const QString pdf = home.FilePath("turned.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    QImage pages[2];
    const QString printers[2] = {QStringLiteral("Tabrel PDF"), QStringLiteral("Office")};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(printers[p].toStdString());
        ASSERT_NO_FATAL_FAILURE(ChoosePrinter(frame, printers[p], true));
        messages.Clear();
        ASSERT_NO_FATAL_FAILURE(PrintSignToPrinter(frame));
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        const QList<QImage> rendered =
            p == 0 ? CCupsServer::Render(pdf, kDpi) : SpooledPages(printers[p]);
        ASSERT_EQ(rendered.size(), 1);
        pages[p] = rendered[0];
    }
    // The printer takes the paper as it stands and turns what it prints:
    // turned back, the sheet is the PDF's page.
    EXPECT_GT(pages[0].width(), pages[0].height());
    EXPECT_LT(pages[1].width(), pages[1].height());
    const QImage turned = pages[1].transformed(QTransform().rotate(90));
    EXPECT_EQ(turned.size(), pages[0].size());
    const QRect written = InkBox(pages[0], CRect(0, 0, 2970, 2100));
    const QRect printed = InkBox(turned, CRect(0, 0, 2970, 2100));
    EXPECT_TRUE(Near(printed, written))
        << printed.x() << "," << printed.y() << " " << written.x() << "," << written.y();
}

// With "End Print Job Each Page" every sheet is a job that goes to the
// spooler as it is finished: Cancel part way stops the rest, and what was
// handed over before it is all that prints.
TEST_F(SpoolerPrintTest, EverySheetItsOwnJobUntilCancel)
{
    constexpr int kLabels = 1100;
    CRun run;
    int sheetsAtCancel = -1;
    {
        const CCancelPrintingWhen cancel([this] { return cups.Jobs("Office").size() >= 2; },
                                         [&] { sheetsAtCancel = int(cups.Jobs("Office").size()); });
        ASSERT_NO_FATAL_FAILURE(PrintAllOnOffice(kLabels, run, true));
    }
    ASSERT_GE(sheetsAtCancel, 2);
    EXPECT_LT(ThePrinter().m_labelPosition, kLabels);
    // The sheet being drawn when Cancel came is not among them.
    const qsizetype sent = cups.Jobs("Office").size();
    EXPECT_LE(sent, sheetsAtCancel + 1);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(run.commands, run.batch));
    EXPECT_EQ(cups.Jobs("Office").size(), sent);
    for (const CCupsServer::Job& job : cups.Jobs("Office"))
        EXPECT_EQ(job.title, "Shelf labels");
}

// With "End Print Job Each Page" a person stops a run in the Printing
// window as sheets go: by a click on Cancel (once, or three times), by the
// close box or by Escape, on Print All of the records and on the print
// bar's Print of 1,100 identical copies. One window stays up for the whole
// run, the rest of the run never reaches the spooler, the sheet files go at
// once, and the print bar says what was printed and that nothing waits.
TEST_F(SpoolerPrintTest, APersonCancelsARunOfOneJobPerSheet)
{
    struct Case
    {
        const char* name;
        CancelBy way;
        int clicks;
        bool printAll;
    };
    const Case cases[] = {
        {"Cancel clicked", CancelBy::Button, 1, true},
        {"Cancel clicked three times", CancelBy::Button, 3, true},
        {"close box", CancelBy::CloseBox, 1, true},
        {"Escape", CancelBy::Escape, 1, true},
        {"Cancel clicked on 1,100 copies", CancelBy::Button, 1, false},
    };
    const QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const CScopedEnv tmpdir("TMPDIR", QFile::encodeName(temporary.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = cups.Jobs("Office").size();
        CRun run;
        run.frame = StartOnLinkedLabels(1100);
        ASSERT_NE(run.frame, nullptr) << messages.LastText().toStdString();
        App().general.endJobWithPage = 1;
        ASSERT_NO_FATAL_FAILURE(ChoosePrinter(run.frame, QStringLiteral("Office")));
        int sheetsAtCancel = -1;
        qsizetype sheetsSeen = -1;
        {
            // The person takes two more sheets to reach Cancel.
            const CPersonCancels person(
                c.way, [&] { sheetsSeen = cups.Jobs("Office").size(); },
                [&] { return cups.Jobs("Office").size() >= sheetsSeen + 2; },
                [&] { sheetsAtCancel = int(cups.Jobs("Office").size() - before); }, c.clicks);
            if (c.printAll) {
                ASSERT_NO_FATAL_FAILURE(PrintAll(run.frame, run.commands, run.batch));
            } else {
                run.frame->UpdateActionsNow();
                ASSERT_TRUE(run.frame->ExecuteCommand(ID_FILE_PRINT));
                run.commands = CPrintCommands::Of(run.frame);
                ASSERT_TRUE(run.commands && run.commands->IsStationOpen());
                run.batch = run.commands->BatchDialog();
                BatchControl<QSpinBox>(run.batch, CPrintBatchDlg::IDC_COPIES)->setValue(1100);
                QTest::mouseClick(BatchControl<QPushButton>(run.batch, CPrintBatchDlg::IDC_PRINT),
                                  Qt::LeftButton);
            }
            ASSERT_TRUE(person.Cancelled());
            EXPECT_TRUE(person.SameWindow()) << "the Printing window was built again";
            EXPECT_TRUE(person.ButtonShown());
        }
        const qsizetype sent = cups.Jobs("Office").size() - before;
        ASSERT_NO_FATAL_FAILURE(
            ExpectCancelledRun(run.batch, sheetsAtCancel, sent, temporary.path()));
        if (!c.printAll) {
            // The next Print is a run of its own: one whose sign is refused
            // says why, and not that printing was cancelled.
            auto* code = dynamic_cast<CBarcode*>(TheElementList().GetAt(0));
            ASSERT_NE(code, nullptr);
            code->m_lengthConstraint = 2;
            code->m_lengthLimit = 3;
            messages.Clear();
            QTest::mouseClick(BatchControl<QPushButton>(run.batch, CPrintBatchDlg::IDC_PRINT),
                              Qt::LeftButton);
            EXPECT_EQ(messages.Count(), 1);
            auto* waiting = run.batch->findChild<QLabel*>(QStringLiteral("sheetWaiting"));
            EXPECT_FALSE(waiting->isVisible()) << waiting->text().toStdString();
            code->m_lengthConstraint = 0;
        }
        auto* back = BatchControl<QPushButton>(run.batch, CPrintBatchDlg::IDC_RETURN);
        EXPECT_EQ(back->text(), "Return to Label Design");
        // Return leaves at once: nothing is ejected.
        back->click();
        EXPECT_FALSE(run.commands->IsStationOpen());
        EXPECT_EQ(cups.Jobs("Office").size() - before, sent);
        App().general.endJobWithPage = 0;
    }
}

// With "End Print Job Each Page" a run to a file writes every sheet to a
// file of its own (labels.pdf, labels-2.pdf, ...): the run's one Printing
// window names the file of the sheet being written, whole, as the sheets go.
TEST_F(SpoolerPrintTest, ThePrintingWindowOfARunOfOneJobPerSheetNamesEachSheetsFile)
{
    CRun run;
    run.frame = StartOnLinkedLabels(2400);
    ASSERT_NE(run.frame, nullptr) << messages.LastText().toStdString();
    App().general.endJobWithPage = 1;
    const QString pdf = home.FilePath("labels.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    // What the window says each time the window queue runs while a sheet's
    // job is open, beside the file that job writes.
    QStringList shown;
    QStringList written;
    bool whole = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const CPrinter& printer = ThePrinter();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->inherits("CPrintAbortDlg") || !window->isVisible() || !printer.m_jobOpen)
                continue;
            const QString file = "to " + printer.GetJobOutputFile();
            auto* line = window->findChild<QLabel*>(QStringLiteral("id1160"));
            if (!line || (!written.isEmpty() && written.back() == file))
                continue;
            written << file;
            shown << line->text();
            whole = whole && line->width() >= line->sizeHint().width();
        }
    });
    watch.start(0);
    {
        // Three sheets' files are enough to watch.
        const CPersonCancels person(
            CancelBy::Button, [] {}, [&] { return written.size() >= 3; }, {}, 1);
        ASSERT_NO_FATAL_FAILURE(PrintAllOn(QStringLiteral("Tabrel PDF"), run));
        ASSERT_TRUE(person.Cancelled());
    }
    watch.stop();
    ASSERT_GE(written.size(), 3);
    EXPECT_EQ(shown.join('\n').toStdString(), written.join('\n').toStdString());
    EXPECT_TRUE(whole);
    EXPECT_TRUE(shown.back().endsWith(".pdf") && !shown.back().endsWith("/labels.pdf"))
        << shown.back().toStdString();
    auto* back = BatchControl<QPushButton>(run.batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    EXPECT_FALSE(run.commands->IsStationOpen());
    App().general.endJobWithPage = 0;
}

// Records whose EAN-13 cannot be made from their data: before anything
// reaches the spooler the user is told how many, the first five with the
// data and the encoder's reason, and either stops (nothing prints) or
// prints anyway (every record prints).
TEST_F(SpoolerPrintTest, RecordsWhoseBarcodesCannotBeMadeAreNamedFirst)
{
    constexpr int kRecords = 30;
    const QList<int> spoiled = {7, 12, 13, 20, 25, 28};
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const QString csv = data.filePath("ean.csv");
    {
        QByteArray bytes = "Name,Ean\r\n";
        for (int i = 1; i <= kRecords; ++i)
            bytes += "Item " + QByteArray::number(i) + ',' +
                     (spoiled.contains(i) ? "40000123A6482" : "4006381333931") + "\r\n";
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(LinkToLabels(csv, "ean#csv")) << messages.LastText().toStdString();
    CDatabaseLink& link = TheDatabaseLink();
    auto* ean = dynamic_cast<CBarcode*>(TheElementList().CreateElement("CEan13"));
    ASSERT_NE(ean, nullptr);
    ean->SetDataSource(SOURCE_DATABASE, "Ean");
    ean->m_origin = CPoint(40, 60);
    ean->SetDataText(QStringLiteral("4006381333931"), SOURCE_DATABASE, "Ean", TRUE);
    ean->RecalcPosition(nullptr);
    frame->Document().m_title = QStringLiteral("Shelf labels");
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(frame, QStringLiteral("Office")));
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_TRUE(commands && commands->IsStationOpen());
    CPrintBatchDlg* batch = commands->BatchDialog();

    for (const bool printAnyway : {false, true}) {
        SCOPED_TRACE(printAnyway ? "printed anyway" : "stopped");
        messages.Clear();
        messages.QueueAnswer(IDYES);
        messages.QueueAnswer(printAnyway ? IDYES : IDNO);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        ASSERT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
        const QString named = messages.Messages().back().text;
        EXPECT_TRUE(named.startsWith("6 of the 30 records have barcodes that cannot be made"))
            << named.toStdString();
        for (const int record : {7, 12, 13, 20, 25})
            EXPECT_TRUE(named.contains(QStringLiteral("Record %1, \"40000123A6482\": ").arg(record)))
                << record << ": " << named.toStdString();
        EXPECT_FALSE(named.contains(QStringLiteral("Record 28"))) << named.toStdString();
        EXPECT_TRUE(named.contains(QStringLiteral("and 1 more."))) << named.toStdString();
        EXPECT_TRUE(named.endsWith(QStringLiteral("Print anyway?")));
        // The reason in the encoder's own words, as the barcode gives it.
        ASSERT_TRUE(link.MoveFirst());
        for (int i = 1; i < 7; ++i)
            ASSERT_TRUE(link.MoveNext());
        CRecordPrintDriver::LoadRecord();
        ASSERT_TRUE(ean->IsShowingInvalid());
        EXPECT_TRUE(named.contains(ean->InvalidReason())) << named.toStdString();
        if (!printAnyway) {
            EXPECT_EQ(ThePrinter().m_labelPosition, 0);
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            EXPECT_TRUE(cups.Jobs("Office").isEmpty());
        } else {
            EXPECT_EQ(ThePrinter().m_labelPosition, kRecords);
        }
    }
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    EXPECT_EQ(cups.Jobs("Office").size(), 2);
}

// A queue that keeps the PDF it is given: a sheet of 24 linked labels
// printed there is a PDF with every label where "Tabrel PDF" puts it for
// the same run, to the pixel at 300 dpi, and every barcode scans.
TEST_F(SpoolerPrintTest, APdfQueueKeepsWhatTabrelPdfWrites)
{
    constexpr int kLabels = 24;
    CRun run;
    run.frame = StartOnLinkedLabels(kLabels);
    ASSERT_NE(run.frame, nullptr) << messages.LastText().toStdString();
    const QString pdf = home.FilePath("labels.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    QList<QImage> pages[2];
    const QString printers[2] = {QStringLiteral("Tabrel PDF"), QStringLiteral("Office-PDF")};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(printers[p].toStdString());
        ASSERT_NO_FATAL_FAILURE(PrintAllOn(printers[p], run));
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(run.commands, run.batch));
        pages[p] = p == 0 ? CCupsServer::Render(pdf, kDpi) : SpooledPages(printers[p]);
    }
    ASSERT_EQ(cups.Jobs("Office-PDF").size(), 1);
    QFile kept(cups.Output("Office-PDF"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.read(5) == "%PDF-");
    ASSERT_EQ(pages[0].size(), 1);
    ASSERT_EQ(pages[1].size(), 1);
    const CPaperStock* stock = ThePaper().Current();
    ASSERT_NE(stock, nullptr);
    for (int label = 0; label < kLabels; ++label) {
        const CPoint origin = stock->LabelOrigin(label, false);
        const CRect cell(origin.x, origin.y, origin.x + stock->labelWidth,
                         origin.y + stock->labelHeight);
        const QRect written = InkBox(pages[0][0], cell);
        const QRect printed = InkBox(pages[1][0], cell);
        EXPECT_TRUE(Near(printed, written)) << "label " << label + 1;
        EXPECT_EQ(DecodeCode128(pages[1][0], printed.adjusted(-40, -40, 40, 40)), Code(label + 1));
    }
}
