// The questions asked before anything prints, through the designer's real
// frame, on a sign whose records are read from a linked text file and on a
// sign of its own: every road (File > Print, the print station's Print and
// Print All) asks about the barcodes that cannot be made first, then warns
// about the reused sheet, then asks for the print file; No at the warning
// prints nothing and leaves the sheet's used cells at 0.
#include "Barcode.h"
#include "BarcodeStyle.h"
#include "Commands.h"
#include "ControlById.h"
#include "CutSigns.h"
#include "DatabaseLink.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PriceField.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintQueue.h"
#include "PrintSetupDlg.h"
#include "PrintSignDlg.h"
#include "PrintStation.h"
#include "PrintStationWnd.h"
#include "PrintToPdf.h"
#include "Printer.h"
#include "SheetPreviewWnd.h"
#include "SheetReuseWarningDlg.h"
#include "SymbolRead.h"
#include "TestSupport.h"
#include "Text.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRecords = 30;
constexpr char kBadCode[] = "NOT DIGITS";

QString Name(int i)
{
    return QStringLiteral("Item %1").arg(i);
}

// Twelve digits: the symbol adds its check digit.
QString Ean(int i)
{
    return QStringLiteral("4000012%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The records as a comma-separated text file; the record numbered bad (from
// 1) has a code no EAN-13 can be made of.
void WriteRecords(const QString& path, int bad)
{
    QByteArray bytes = "Name,Ean\r\n";
    for (int i = 1; i <= kRecords; ++i)
        bytes += Name(i).toLatin1() + ',' + (i == bad ? QByteArray(kBadCode) : Ean(i).toLatin1()) +
                 "\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Types a number into a spin box as the user does, in its window.
void TypeNumber(QSpinBox* box, int value)
{
    box->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
}

class PrintChecksTest : public CDesignerFlow, public ::testing::Test
{
protected:
    PrintChecksTest()
    {
        // The virtual printer's file box, counted, and where the questions
        // stood when it came.
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) {
            ++fileBoxes;
            fileBoxAfterMessages = messages.Count();
            return pdf;
        };
    }
    ~PrintChecksTest() override
    {
        FrameHooks().chooseFile = nullptr;
        Quit();
    }

    // The designer on the 3 x 8 label sheet with a name and an EAN-13;
    // linked, both come from the records of the text file (bad: the record
    // whose code cannot be made, 0 for none), else the EAN-13 holds the bad
    // code itself.
    CMainFrame* StartOnSign(bool linked, int bad)
    {
        CMainFrame* frame = Start();
        if (!frame)
            return nullptr;
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        auto* name = static_cast<CText*>(TheElementList().CreateElement("CText"));
        name->BeginCreate(nullptr, 20, 20);
        auto* ean = static_cast<CBarcode*>(TheElementList().CreateElement("CEan13"));
        ean->m_origin = CPoint(40, 100);
        if (linked) {
            const QString data = files.filePath(QStringLiteral("items.csv"));
            WriteRecords(data, bad);
            CDatabaseLink& link = TheDatabaseLink();
            link.SetDatabaseType(kDatabaseTypeText);
            link.m_textHeader = TRUE;
            if (!link.Connect(data, TRUE))
                return nullptr;
            link.m_linkKind = 0;
            if (!link.OpenTable(QStringLiteral("items#csv")))
                return nullptr;
            name->SetDataSource(SOURCE_DATABASE, QStringLiteral("Name"));
            ean->SetDataSource(SOURCE_DATABASE, QStringLiteral("Ean"));
            ean->SetDataText(Ean(1), SOURCE_DATABASE, QStringLiteral("Ean"), TRUE);
        } else {
            name->SetSampleData(nullptr, Name(1));
            ean->m_data = ean->m_sampleData = QString::fromLatin1(kBadCode);
        }
        ean->Regenerate();
        ean->RecalcPosition(nullptr);
        return frame;
    }

    // File > Print on a linked sign: the print station, printing to the
    // printer (the virtual one, which asks for its file), with the used
    // cells typed into Sheet Usage.
    bool OpenStation(CMainFrame* frame, int used)
    {
        frame->UpdateActionsNow();
        if (!frame->ExecuteCommand(ID_FILE_PRINT))
            return false;
        commands = CPrintCommands::Of(frame);
        if (!commands || !commands->IsStationOpen())
            return false;
        batch = commands->BatchDialog();
        TypeNumber(BatchControl<QSpinBox>(batch, CPrintBatchDlg::IDC_SHEET_USAGE), used);
        return batch->Destination() == 0 && commands->Station()->Sheet()->UsedCount() == used;
    }

    // The designer on a roll of 57 x 32 mm labels with a GS1-128 of a
    // GTIN, an expiry date and a lot, (01)(17)(10), at its standard X
    // dimension: wider than the label. Linked, each record gives its lot.
    CMainFrame* StartOnRoll(bool linked)
    {
        QFile library(home.FilePath(QStringLiteral("Stock.zel")));
        if (!library.open(QIODevice::ReadWrite))
            return nullptr;
        if (!library.readAll().contains("Thermal roll 57 x 32 mm") &&
            library.write(
                "Thermal,Thermal roll 57 x 32 mm,570,320,1,0,0,0,0,570,1,0,320,1,0\r\n") <= 0)
            return nullptr;
        library.close();
        CMainFrame* frame = Start();
        if (!frame || !ThePaper().SelectStock(QStringLiteral("Thermal roll 57 x 32 mm")))
            return nullptr;
        roll = static_cast<CBarcode*>(TheElementList().CreateElement("CUccEan128"));
        if (!roll)
            return nullptr;
        roll->m_origin = CPoint(20, 40);
        if (linked) {
            QByteArray bytes = "Lot,Code\r\n";
            for (int i = 1; i <= kLots; ++i)
                bytes += QByteArray::number(i) + ',' + Lot(i).toLatin1() + "\r\n";
            const QString data = files.filePath(QStringLiteral("lots.csv"));
            QFile file(data);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return nullptr;
            file.close();
            CDatabaseLink& link = TheDatabaseLink();
            link.SetDatabaseType(kDatabaseTypeText);
            link.m_textHeader = TRUE;
            if (!link.Connect(data, TRUE))
                return nullptr;
            link.m_linkKind = 0;
            if (!link.OpenTable(QStringLiteral("lots#csv")))
                return nullptr;
            roll->SetDataSource(SOURCE_DATABASE, QStringLiteral("Code"));
            roll->SetDataText(Lot(1), SOURCE_DATABASE, QStringLiteral("Code"), TRUE);
        } else {
            roll->m_data = roll->m_sampleData = Lot(1);
        }
        roll->Regenerate();
        roll->RecalcPosition(nullptr);
        return frame;
    }

    // The GS1 data of the lot of record i, as its element string.
    static QString Lot(int i)
    {
        return QStringLiteral("01095011015300031726113010LOT%1").arg(i, 3, 10, QLatin1Char('0'));
    }

    // The lot as people read it.
    static QString Readable(int i)
    {
        return QStringLiteral("(01)09501101530003(17)261130(10)LOT%1")
            .arg(i, 3, 10, QLatin1Char('0'));
    }

    QTemporaryDir files;
    CBarcode* roll = nullptr;
    static constexpr int kLots = 45;
    QString pdf = home.FilePath(QStringLiteral("labels.pdf"));
    int fileBoxes = 0;
    int fileBoxAfterMessages = -1;
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;

    // The sign shown printed on one road, every question answered Yes: File
    // > Print with its dialog's OK, or the station's Print or Print All,
    // leaving the station after.
    void PrintOnRoad(CMainFrame* frame, bool station, bool all)
    {
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        if (!station) {
            CAnswer<CPrintSignDlg> dialog([](CPrintSignDlg* print) {
                QTest::mouseClick(print->findChild<QPushButton*>(QStringLiteral("id1")),
                                  Qt::LeftButton);
            });
            frame->UpdateActionsNow();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
            ASSERT_TRUE(dialog.Answered());
            return;
        }
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        commands = CPrintCommands::Of(frame);
        ASSERT_TRUE(commands && commands->IsStationOpen());
        batch = commands->BatchDialog();
        ASSERT_EQ(batch->Destination(), 0);
        if (all) {
            frame->UpdateActionsNow();
            frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        } else {
            BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
        }
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    }
};

// Sheet Usage 9 on the 3 x 8 sheet, and No at the sheet-reuse warning,
// clicked or taken by Return as its default button, from the station's
// Print and from Print All (after Yes to printing every record): nothing is
// printed, no file is asked for, Sheet Usage and the sheet preview's used
// cells are 0. The second time, from a fresh sheet, every record prints
// from the first cell.
TEST_F(PrintChecksTest, NoAtTheSheetReuseWarningPrintsNothing)
{
    struct Road
    {
        const char* name;
        bool all;
    };
    struct Answer
    {
        const char* name;
        std::function<void(CSheetReuseWarningDlg*)> answer;
    };
    const Road roads[] = {{"Print", false}, {"Print All", true}};
    const Answer answers[] = {
        {"No clicked",
         [](CSheetReuseWarningDlg* dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id2")),
                               Qt::LeftButton);
         }},
        {"Return on the default",
         [](CSheetReuseWarningDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }},
    };
    const auto print = [this](CMainFrame* frame, const Road& road) {
        messages.Clear();
        if (road.all)
            PrintAllAnsweringYes(frame, messages);
        else
            BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
    };
    for (const Road& road : roads) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(road.name) + ", " + answer.name);
            fileBoxes = 0;
            QFile::remove(pdf);
            CMainFrame* frame = StartOnSign(true, 0);
            ASSERT_NE(frame, nullptr) << messages.LastText().toStdString();
            ASSERT_TRUE(OpenStation(frame, 9));
            auto* usage = BatchControl<QSpinBox>(batch, CPrintBatchDlg::IDC_SHEET_USAGE);
            {
                CAnswer<CSheetReuseWarningDlg> warning(answer.answer);
                print(frame, road);
                EXPECT_TRUE(warning.Answered());
            }
            EXPECT_EQ(messages.Count(), road.all ? 1 : 0) << messages.LastText().toStdString();
            EXPECT_EQ(fileBoxes, 0);
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            EXPECT_EQ(ThePrinter().m_labelPosition, 0);
            EXPECT_EQ(usage->value(), 0);
            EXPECT_EQ(commands->Station()->Sheet()->UsedCount(), 0);
            EXPECT_FALSE(QFile::exists(pdf));

            // Again, on a fresh sheet: no warning, the first record in the
            // first cell.
            {
                CAnswer<CSheetReuseWarningDlg> warning(answer.answer);
                print(frame, road);
                EXPECT_FALSE(warning.Answered());
            }
            EXPECT_EQ(fileBoxes, 1);
            EXPECT_EQ(ThePrinter().m_labelPosition, road.all ? kRecords : 1);
            ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
            ASSERT_TRUE(QFile::exists(pdf));
            EXPECT_TRUE(CellText(pdf, 1, 0).startsWith(QStringLiteral("Item1")))
                << CellText(pdf, 1, 0).toStdString();
            if (road.all) {
                EXPECT_TRUE(CellText(pdf, 2, 5).startsWith(QStringLiteral("Item30")))
                    << CellText(pdf, 2, 5).toStdString();
            }
            Quit();
        }
    }
}

// A barcode that cannot be made, with cells of the sheet already used: every
// road names the barcode first, then warns about the reused sheet, then
// asks for the print file, and prints once each is answered Yes.
TEST_F(PrintChecksTest, EveryRoadAsksTheSameQuestionsInTheSameOrder)
{
    struct Road
    {
        const char* name;
        bool linked;
        bool all;
        const char* question; // how the barcode is named
    };
    const Road roads[] = {
        {"File > Print", false, false,
         "A barcode of the sign cannot be made; the label would print \"BARCODE DATA INVALID\" "
         "in its place:\n\"NOT DIGITS\": "},
        {"the station's Print", true, false,
         "A barcode of the sign cannot be made; the label would print \"BARCODE DATA INVALID\" "
         "in its place:\n\"NOT DIGITS\": "},
        {"the station's Print All", true, true,
         "1 of the 30 records has a barcode that cannot be made; its label would print "
         "\"BARCODE DATA INVALID\" in its place:\nRecord 1, \"NOT DIGITS\": "},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        fileBoxes = 0;
        fileBoxAfterMessages = -1;
        CMainFrame* frame = StartOnSign(road.linked, 1);
        ASSERT_NE(frame, nullptr) << messages.LastText().toStdString();
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        int warnedAfterMessages = -1;
        CAnswer<CSheetReuseWarningDlg> warning([&](CSheetReuseWarningDlg* dialog) {
            warnedAfterMessages = messages.Count();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id1")),
                              Qt::LeftButton);
        });
        if (!road.linked) {
            CAnswer<CPrintSignDlg> dialog([](CPrintSignDlg* print) {
                TypeNumber(print->findChild<QSpinBox*>(
                               QStringLiteral("id%1").arg(int(CPrintSignDlg::IDC_SKIP))),
                           9);
                QTest::mouseClick(print->findChild<QPushButton*>(QStringLiteral("id1")),
                                  Qt::LeftButton);
            });
            frame->UpdateActionsNow();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
            EXPECT_TRUE(dialog.Answered());
        } else {
            ASSERT_TRUE(OpenStation(frame, 9));
            messages.Clear();
            if (road.all)
                frame->Action(ID_RECORD_PRINT_ALL)->trigger();
            else
                BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
        }
        const int counted = road.all ? 1 : 0; // "Print 30 signs ?"
        EXPECT_EQ(messages.Count(), counted + 1) << messages.LastText().toStdString();
        EXPECT_TRUE(messages.LastText().startsWith(QString::fromUtf8(road.question)))
            << messages.LastText().toStdString();
        EXPECT_TRUE(messages.LastText().endsWith(QStringLiteral("\n\nPrint anyway?")));
        EXPECT_EQ(warnedAfterMessages, counted + 1);
        EXPECT_EQ(fileBoxes, 1);
        EXPECT_EQ(fileBoxAfterMessages, counted + 1);
        if (road.linked) {
            EXPECT_EQ(ThePrinter().m_labelPosition, road.all ? 9 + kRecords : 9 + 1);
            ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        }
        EXPECT_TRUE(QFile::exists(pdf));
        Quit();
    }
}

// A GS1-128 wider than the 57 x 32 mm roll's label, whose edge would cut
// its bars on every label: File > Print (to the printer and to the print
// queue), the station's Print and its Print All name the symbol (and the
// records) first, before the file box; No prints or queues nothing and asks
// nothing more. Yes prints or queues the sign. The same symbol at the
// "EAN-128 25%" style, without its line of digits, fits the label: nothing
// is asked, and the label printed to the PDF scans.
TEST_F(PrintChecksTest, ASymbolTheLabelCutsIsNamedBeforeAnythingPrints)
{
    struct Road
    {
        const char* name;
        bool linked;
        bool all;
        bool queue = false;
    };
    const Road roads[] = {
        {"File > Print", false, false},
        {"File > Print to the queue", false, false, true},
        {"the station's Print", true, false},
        {"the station's Print All", true, true},
    };
    const QString queueFolder = home.FilePath(QStringLiteral("queue"));
    ASSERT_TRUE(QDir().mkpath(queueFolder));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
              QStringLiteral("Pellox"))
        .setValue(QStringLiteral("Location"), queueFolder);
    const auto queued = [&queueFolder] {
        return QDir(queueFolder).entryList({QStringLiteral("*.PJD")}, QDir::Files).size();
    };
    const auto print = [this](CMainFrame* frame, const Road& road) {
        if (!road.linked) {
            CAnswer<CPrintSignDlg> dialog([&road](CPrintSignDlg* print) {
                print
                    ->findChild<QComboBox*>(
                        QStringLiteral("id%1").arg(int(CPrintSignDlg::IDC_DESTINATION)))
                    ->setCurrentIndex(road.queue ? CPrintSignDlg::DEST_QUEUE
                                                 : CPrintSignDlg::DEST_PRINTER);
                QTest::mouseClick(print->findChild<QPushButton*>(QStringLiteral("id1")),
                                  Qt::LeftButton);
            });
            frame->UpdateActionsNow();
            EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
            EXPECT_TRUE(dialog.Answered());
        } else if (road.all) {
            frame->UpdateActionsNow();
            frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        } else {
            BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
        }
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        fileBoxes = 0;
        fileBoxAfterMessages = -1;
        QFile::remove(pdf);
        CMainFrame* frame = StartOnRoll(road.linked);
        ASSERT_NE(frame, nullptr) << messages.LastText().toStdString();
        ThePrintQueue().SetFolder(CPrintQueue::ReadFolderSetting());
        frame->Document().SetPathName(home.FilePath(QStringLiteral("Lots.sgn")));
        const qsizetype queuedBefore = queued();
        ASSERT_FALSE(roll->IsShowingInvalid()) << roll->InvalidReason().toStdString();
        ASSERT_GT(roll->PrintedBarsRect().right, 570);
        ASSERT_LT(roll->PrintedBarsRect().left, 570);
        if (road.linked) {
            // A roll has no sheet to reuse: the station as it opens.
            frame->UpdateActionsNow();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
            commands = CPrintCommands::Of(frame);
            ASSERT_TRUE(commands && commands->IsStationOpen());
            batch = commands->BatchDialog();
            ASSERT_EQ(batch->Destination(), 0);
        }
        const int counted = road.all ? 1 : 0; // "Print 45 signs ?"
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
            messages.Clear();
            if (road.all)
                messages.QueueAnswer(IDYES);
            messages.QueueAnswer(answer);
            print(frame, road);
            ASSERT_EQ(messages.Count(), counted + 1) << messages.LastText().toStdString();
            const QString question = messages.LastText();
            const QString reach =
                QStringLiteral("\"%1\" (\"%2\"): its bars reach ").arg(roll->m_name, Readable(1));
            if (road.all) {
                EXPECT_TRUE(question.startsWith(
                    QStringLiteral("45 of the 45 records have barcodes or texts that reach past "
                                   "the edge of the 57 x 32 mm label; their signs would print "
                                   "them cut off:\nRecord 1, ") +
                    reach))
                    << question.toStdString();
                EXPECT_TRUE(question.contains(
                    QStringLiteral("\nRecord 5, \"%1\" (\"%2\")").arg(roll->m_name, Readable(5))))
                    << question.toStdString();
                EXPECT_TRUE(question.contains(QStringLiteral("\nand 40 more.\n\nPrint anyway?")))
                    << question.toStdString();
            } else {
                EXPECT_TRUE(question.startsWith(
                    QStringLiteral("An element of the sign reaches past the edge of the 57 x 32 "
                                   "mm label and would print cut off:\n") +
                    reach))
                    << question.toStdString();
            }
            EXPECT_TRUE(question.contains(
                QStringLiteral(" mm past the right edge, and no reader could scan what is left.")))
                << question.toStdString();
            EXPECT_TRUE(question.endsWith(QStringLiteral("\n\nPrint anyway?")));
            EXPECT_EQ(fileBoxes, answer == IDYES && !road.queue ? 1 : 0);
            EXPECT_EQ(queued(), queuedBefore + (answer == IDYES && road.queue ? 1 : 0));
            if (answer == IDYES && !road.queue) {
                EXPECT_EQ(fileBoxAfterMessages, counted + 1);
            } else {
                EXPECT_FALSE(ThePrinter().m_jobOpen);
                EXPECT_EQ(ThePrinter().m_labelPosition, 0);
                EXPECT_FALSE(QFile::exists(pdf));
            }
        }
        if (road.linked) {
            ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        }
        // A label a record.
        if (!road.queue) {
            EXPECT_EQ(PdfPageCount(pdf), road.all ? kLots : 1);
        }

        // At the "EAN-128 25%" style the symbol fits: nothing is asked, and
        // the label scans.
        if (!road.linked && !road.queue) {
            CBarcodeStyle* narrow = TheBarcodeStyleList().Find(QStringLiteral("EAN-128 25%"), 2);
            ASSERT_NE(narrow, nullptr);
            roll->SetStyle(narrow);
            // Its line of digits alone would be wider than the label.
            roll->m_showHumanReadable = FALSE;
            roll->ComputeLayout();
            roll->Regenerate();
            roll->RecalcPosition(nullptr);
            ASSERT_LE(roll->PrintedBarsRect().right, 570);
            QFile::remove(pdf);
            messages.Clear();
            messages.SetDefaultAnswer(IDNO);
            print(frame, road);
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            ASSERT_TRUE(QFile::exists(pdf));
            const QImage page = RenderPdfPage(pdf, 1, 600);
            CRect around = roll->m_barRect;
            around.InflateRect(20, 20, 20, 20);
            EXPECT_EQ(ReadSymbolIn(page, around, 600, ZXing::BarcodeFormat::Code128),
                      QStringLiteral("01095011015300031726113010LOT001"));
            messages.SetDefaultAnswer(0);
        }
        Quit();
    }
}

// After No at the sheet-reuse warning or at the paper question, with a run
// of two sheets printed before, the print bar says that nothing was
// printed, not the sheets of the run before.
TEST_F(PrintChecksTest, AfterNoAtARunsQuestionTheBarSaysNothingWasPrinted)
{
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "the paper question" : "the sheet-reuse warning");
        CMainFrame* frame = StartOnSign(true, 0);
        ASSERT_NE(frame, nullptr) << messages.LastText().toStdString();
        if (paper) {
            // Letter paper, shorter than the A4 sheet of labels.
            CAnswer<CPrintSetupDlg> setup([](CPrintSetupDlg* dialog) {
                Choose(Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE),
                       QStringLiteral("Letter"));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                                  Qt::LeftButton);
            });
            frame->UpdateActionsNow();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_SETUP));
            ASSERT_TRUE(setup.Answered());
        }
        ASSERT_TRUE(OpenStation(frame, 0));
        // Every record: a full sheet and a part of the next, ejected (on
        // Letter paper, after Yes to the paper question).
        PrintAllAnsweringYes(frame, messages);
        EXPECT_EQ(messages.Count(), paper ? 2 : 1) << messages.LastText().toStdString();
        BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN)->click();
        ASSERT_FALSE(ThePrinter().m_jobOpen);
        auto* says = batch->findChild<QLabel*>(QStringLiteral("sheetWaiting"));
        ASSERT_NE(says, nullptr);
        ASSERT_EQ(ThePrinter().RunSheetsOut(), 2);

        messages.Clear();
        CAnswer<CSheetReuseWarningDlg> warning([](CSheetReuseWarningDlg* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id2")),
                              Qt::LeftButton);
        });
        if (paper) {
            messages.SetDefaultAnswer(0);
            messages.QueueAnswer(IDNO);
        } else {
            TypeNumber(BatchControl<QSpinBox>(batch, CPrintBatchDlg::IDC_SHEET_USAGE), 9);
        }
        fileBoxes = 0;
        BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
        EXPECT_EQ(warning.Answered(), !paper);
        if (paper) {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_TRUE(messages.LastText().contains("would be cut off"))
                << messages.LastText().toStdString();
        }
        EXPECT_EQ(fileBoxes, 0);
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_TRUE(says->isVisible());
        EXPECT_EQ(says->text().toStdString(),
                  "Printing was stopped before it began: nothing was printed.");
        BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN)->click();
        EXPECT_FALSE(commands->IsStationOpen());
        Quit();
    }
}

// A price on an A4 poster whose box runs 40 mm past the page's right edge:
// File > Print names it as the page's edge cutting it, before the file box;
// No prints nothing. Moved onto the page, it prints without a word.
TEST_F(PrintChecksTest, APriceThatRunsOffThePosterIsNamedBeforeAnythingPrints)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ThePaper().SelectStock(QStringLiteral("A4")));
    auto* price =
        static_cast<CPriceField*>(TheElementList().CreateElement(QStringLiteral("CPriceField")));
    ASSERT_NE(price, nullptr);
    price->SetSampleData(nullptr, QStringLiteral("103.20"));
    price->SetBounds(nullptr, CRect(1200, 1000, 2500, 1600));
    ASSERT_GT(price->m_bounds.right, 2100);
    const auto print = [frame] {
        CAnswer<CPrintSignDlg> dialog([](CPrintSignDlg* print) {
            QTest::mouseClick(print->findChild<QPushButton*>(QStringLiteral("id1")),
                              Qt::LeftButton);
        });
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        EXPECT_TRUE(dialog.Answered());
    };
    messages.Clear();
    messages.QueueAnswer(IDNO);
    print();
    ASSERT_EQ(messages.Count(), 1);
    const QString question = messages.LastText();
    EXPECT_TRUE(question.startsWith(
        QStringLiteral(
            "An element of the sign reaches past the edge of the 210 x 297 mm page and would "
            "print cut off:\n\"%1\" (")
            .arg(price->m_name)))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith(
        QStringLiteral("): it reaches %1 mm past the right edge.\n\nPrint anyway?")
            .arg(MillimetresText(price->m_bounds.right - 2100))))
        << question.toStdString();
    EXPECT_EQ(fileBoxes, 0);
    EXPECT_FALSE(QFile::exists(pdf));

    price->SetBounds(nullptr, CRect(700, 1000, 2000, 1600));
    ASSERT_LE(price->m_bounds.right, 2100);
    messages.Clear();
    print();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(fileBoxes, 1);
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

// Signs that shops build with an element across the label's edge, saved and
// opened again with File > Open, printed on every road of the designer (File
// > Print, the station's Print and its Print All), Yes to every question:
// the check names the sign as cut exactly when its printed label shows a
// letter at the edge. A text set not to print, a copy-fit frame longer than
// the label (upright or turned) and an arc text whose circle reaches past it
// print whole and are not named; a text whose letters run off the label is.
TEST_F(PrintChecksTest, ASignIsNamedAsCutExactlyWhenItsPrintedLabelIsCut)
{
    ASSERT_TRUE(AddThermalRollStock(home));
    struct Road
    {
        const char* name;
        bool linked;
        bool all;
    };
    const Road roads[] = {
        {"File > Print", false, false},
        {"the station's Print", true, false},
        {"the station's Print All", true, true},
    };
    constexpr int kBreads = 3;
    const QString data = files.filePath(QStringLiteral("breads.csv"));
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name\r\nBaguette\r\nCroissant\r\nBrioche\r\n");
    }
    const QString signPath = home.FilePath(QStringLiteral("bread.sgn"));
    constexpr int kDpi = 300;
    for (const Road& road : roads) {
        for (const CCutSign& sign : kCutSigns) {
            SCOPED_TRACE(std::string(road.name) + ", " + sign.what);
            CMainFrame* frame = Start();
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(SelectCutSignStock());
            CText* bread = cut_signs::AddText(50, 50, QStringLiteral("Baguette"));
            if (road.linked) {
                CDatabaseLink& link = TheDatabaseLink();
                link.SetDatabaseType(kDatabaseTypeText);
                link.m_textHeader = TRUE;
                ASSERT_TRUE(link.Connect(data, TRUE)) << messages.LastText().toStdString();
                link.m_linkKind = 0;
                ASSERT_TRUE(link.OpenTable(QStringLiteral("breads#csv")));
                bread->SetDataSource(SOURCE_DATABASE, QStringLiteral("Name"));
            }
            const QString name = sign.make();

            // Saved, a new sign, and the saved one opened again.
            QString chosen = signPath;
            FrameHooks().chooseFile = [&](QWidget*, const CFileChoice&) {
                ++fileBoxes;
                return chosen;
            };
            frame->UpdateActionsNow();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
            frame->Document().SetModifiedFlag(false);
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
            ASSERT_EQ(TheElementList().FindByName(name), nullptr);
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
            ASSERT_NE(TheElementList().FindByName(name), nullptr);
            ASSERT_EQ(TheDatabaseLink().IsConnected(), road.linked);

            chosen = pdf;
            QFile::remove(pdf);
            fileBoxes = 0;
            ASSERT_NO_FATAL_FAILURE(PrintOnRoad(frame, road.linked, road.all));
            EXPECT_EQ(fileBoxes, 1);
            ASSERT_EQ(PdfPageCount(pdf), road.all ? kBreads : 1);

            // What the check said, against what the printed label shows.
            QStringList asked;
            for (const CMessageResponder::Message& message : messages.Messages())
                asked << message.text;
            const auto cutQuestion =
                std::find_if(asked.begin(), asked.end(), [](const QString& text) {
                    return text.contains(QStringLiteral("would print them cut off:")) ||
                           text.contains(QStringLiteral("would print cut off:"));
                });
            const bool named = cutQuestion != asked.end();
            const QImage page = RenderPdfPage(pdf, 1, kDpi);
            ASSERT_FALSE(page.isNull());
            const bool shown = PageShowsCut(page, kDpi, FirstLabelOrigin());
            EXPECT_EQ(named, shown) << asked.join(u'\n').toStdString();
            EXPECT_EQ(shown, sign.cut);
            EXPECT_EQ(asked.size(), (road.all ? 1 : 0) + (sign.cut ? 1 : 0))
                << asked.join(u'\n').toStdString();
            if (named) {
                const QString line =
                    QStringLiteral("%1\"%2\" (\"Baked this morning in Lyon\"): it reaches ")
                        .arg(road.all ? QStringLiteral("Record 1, ") : QString(), name);
                EXPECT_TRUE(cutQuestion->contains(u'\n' + line)) << cutQuestion->toStdString();
                EXPECT_TRUE(cutQuestion->contains(QStringLiteral(" mm past the right edge")))
                    << cutQuestion->toStdString();
                if (road.all) {
                    EXPECT_TRUE(cutQuestion->startsWith(
                        QStringLiteral("3 of the 3 records have barcodes or texts that reach "
                                       "past the edge of the 100 x 150 mm label")))
                        << cutQuestion->toStdString();
                }
            }
            Quit();
        }
    }
}

// A price list whose record 1 holds "abc" for its price and record 3 none:
// the station's Print (on record 1) and its Print All name the price
// element, the record and the value before anything prints, in the same
// question as the other checks; No prints nothing. Yes prints every sign
// asked, the prices that read as none blank, and nothing more is asked.
TEST_F(PrintChecksTest, APriceThatIsNoNumberOrEmptyIsNamedBeforeAnythingPrints)
{
    struct Road
    {
        const char* name;
        bool all;
    };
    const Road roads[] = {{"the station's Print", false}, {"the station's Print All", true}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        QByteArray bytes = "Name,Price\r\n";
        for (int i = 1; i <= kRecords; ++i)
            bytes += Name(i).toLatin1() + ',' +
                     (i == 1   ? QByteArray("abc")
                      : i == 3 ? QByteArray()
                               : QByteArray::number(i) + ".49") +
                     "\r\n";
        const QString data = files.filePath(QStringLiteral("prices.csv"));
        {
            QFile file(data);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeText);
        link.m_textHeader = TRUE;
        ASSERT_TRUE(link.Connect(data, TRUE)) << messages.LastText().toStdString();
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable(QStringLiteral("prices#csv")));
        auto* name = static_cast<CText*>(TheElementList().CreateElement("CText"));
        name->BeginCreate(nullptr, 20, 20);
        name->SetDataSource(SOURCE_DATABASE, QStringLiteral("Name"));
        auto* price = static_cast<CPriceField*>(
            TheElementList().CreateElement(QStringLiteral("CPriceField")));
        ASSERT_NE(price, nullptr);
        price->SetBounds(nullptr, CRect(300, 100, 600, 300));
        price->SetDataSource(SOURCE_DATABASE, QStringLiteral("Price"));
        ASSERT_TRUE(OpenStation(frame, 0));
        const QString question =
            road.all
                ? QStringLiteral("2 of the 30 records have values the sign reads as numbers that "
                                 "are no numbers, or prices left empty; their signs would print "
                                 "them blank or as 0:\nRecord 1, \"%1\": \"abc\" is not a "
                                 "price.\nRecord 3, \"%1\": the price is empty.\n\nPrint anyway?")
                      .arg(price->m_name)
                : QStringLiteral("A value the sign reads as a number is no number, or a price is "
                                 "left empty; the sign would print it blank or as 0:\n\"%1\": "
                                 "\"abc\" is not a price.\n\nPrint anyway?")
                      .arg(price->m_name);
        const int counted = road.all ? 1 : 0; // "Print 30 signs ?"
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
            fileBoxes = 0;
            QFile::remove(pdf);
            messages.Clear();
            if (road.all)
                messages.QueueAnswer(IDYES);
            messages.QueueAnswer(answer);
            if (road.all) {
                frame->UpdateActionsNow();
                frame->Action(ID_RECORD_PRINT_ALL)->trigger();
            } else {
                BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
            }
            // Asked once, with nothing after it: no refusal record by record.
            ASSERT_EQ(messages.Count(), counted + 1) << messages.LastText().toStdString();
            EXPECT_EQ(messages.LastText().toStdString(), question.toStdString());
            EXPECT_EQ(fileBoxes, answer == IDYES ? 1 : 0);
            if (answer == IDNO) {
                EXPECT_FALSE(ThePrinter().m_jobOpen);
                EXPECT_EQ(ThePrinter().m_labelPosition, 0);
            } else {
                EXPECT_EQ(fileBoxAfterMessages, counted + 1);
                EXPECT_EQ(ThePrinter().m_labelPosition, road.all ? kRecords : 1);
            }
        }
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        ASSERT_TRUE(QFile::exists(pdf));
        // Record 1's label carries its name and no price; record 2's its
        // price.
        EXPECT_EQ(CellText(pdf, 1, 0), QStringLiteral("Item1"))
            << CellText(pdf, 1, 0).toStdString();
        if (road.all) {
            EXPECT_TRUE(CellText(pdf, 1, 1).startsWith(QStringLiteral("Item2")))
                << CellText(pdf, 1, 1).toStdString();
            EXPECT_TRUE(CellText(pdf, 1, 1).contains(QStringLiteral("49")))
                << CellText(pdf, 1, 1).toStdString();
            EXPECT_TRUE(CellText(pdf, 2, 5).startsWith(QStringLiteral("Item30")))
                << CellText(pdf, 2, 5).toStdString();
        }
        Quit();
    }
}

// A sign with two helper EAN-13s set not to print (one whose typed check
// digit is wrong, one of letters no EAN-13 is made of) beside an EAN-13
// that prints, saved and opened again with File > Open, printed on every
// road of the designer (File > Print, the station's Print and its Print
// All), Yes to every question: nothing is asked about the helpers, which
// the label never shows; the printing one is named when its check digit is
// wrong, and only then.
TEST_F(PrintChecksTest, ABarcodeSetNotToPrintIsNotNamedBeforePrinting)
{
    struct Road
    {
        const char* name;
        bool linked;
        bool all;
    };
    const Road roads[] = {
        {"File > Print", false, false},
        {"the station's Print", true, false},
        {"the station's Print All", true, true},
    };
    // 400001200001 takes 8 for its check digit, 400001200002 takes 5.
    const QString right = QStringLiteral("4000012000018");
    const QString wrong = QStringLiteral("4000012000017");
    const QString helperWrong = QStringLiteral("4000012000029");
    const QString helperLetters = QString::fromLatin1(kBadCode);
    const QString data = files.filePath(QStringLiteral("items.csv"));
    WriteRecords(data, 0);
    const QString signPath = home.FilePath(QStringLiteral("helpers.sgn"));
    const auto addEan = [](const QString& name, const QString& code, int y, bool printed) {
        auto* ean = static_cast<CBarcode*>(TheElementList().CreateElement("CEan13"));
        ean->m_name = name;
        ean->m_origin = CPoint(40, y);
        ean->m_data = ean->m_sampleData = code;
        ean->m_notPrinted = printed ? FALSE : TRUE;
        ean->Regenerate();
        ean->RecalcPosition(nullptr);
    };
    for (const Road& road : roads) {
        for (const bool printedWrong : {false, true}) {
            SCOPED_TRACE(std::string(road.name) +
                         (printedWrong ? ", the printed one wrong" : ", the printed one right"));
            CMainFrame* frame = Start();
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(ThePaper().SelectStock(QStringLiteral("Labels 3x8")));
            auto* name = static_cast<CText*>(TheElementList().CreateElement("CText"));
            name->BeginCreate(nullptr, 20, 20);
            name->SetSampleData(nullptr, Name(1));
            if (road.linked) {
                CDatabaseLink& link = TheDatabaseLink();
                link.SetDatabaseType(kDatabaseTypeText);
                link.m_textHeader = TRUE;
                ASSERT_TRUE(link.Connect(data, TRUE)) << messages.LastText().toStdString();
                link.m_linkKind = 0;
                ASSERT_TRUE(link.OpenTable(QStringLiteral("items#csv")));
                name->SetDataSource(SOURCE_DATABASE, QStringLiteral("Name"));
            }
            addEan(QStringLiteral("Helper check"), helperWrong, 100, false);
            addEan(QStringLiteral("Helper letters"), helperLetters, 100, false);
            addEan(QStringLiteral("Printed"), printedWrong ? wrong : right, 100, true);

            // Saved, a new sign, and the saved one opened again.
            QString chosen = signPath;
            FrameHooks().chooseFile = [&](QWidget*, const CFileChoice&) {
                ++fileBoxes;
                return chosen;
            };
            frame->UpdateActionsNow();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
            frame->Document().SetModifiedFlag(false);
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
            ASSERT_EQ(TheElementList().FindByName(QStringLiteral("Helper check")), nullptr);
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
            for (const char* helper : {"Helper check", "Helper letters"}) {
                const CElement* opened = TheElementList().FindByName(QString::fromLatin1(helper));
                ASSERT_NE(opened, nullptr) << helper;
                EXPECT_TRUE(opened->m_notPrinted) << helper;
            }
            ASSERT_NE(TheElementList().FindByName(QStringLiteral("Printed")), nullptr);
            ASSERT_EQ(TheDatabaseLink().IsConnected(), road.linked);

            chosen = pdf;
            QFile::remove(pdf);
            fileBoxes = 0;
            ASSERT_NO_FATAL_FAILURE(PrintOnRoad(frame, road.linked, road.all));
            EXPECT_EQ(fileBoxes, 1);
            EXPECT_TRUE(QFile::exists(pdf));

            QStringList asked;
            for (const CMessageResponder::Message& message : messages.Messages())
                asked << message.text;
            const QString all = asked.join(u'\n');
            EXPECT_FALSE(all.contains(helperWrong)) << all.toStdString();
            EXPECT_FALSE(all.contains(helperLetters)) << all.toStdString();
            EXPECT_FALSE(all.contains(QStringLiteral("cannot be made"))) << all.toStdString();
            EXPECT_EQ(asked.size(), (road.all ? 1 : 0) + (printedWrong ? 1 : 0))
                << all.toStdString();
            if (printedWrong) {
                const QString question = asked.back();
                EXPECT_TRUE(question.startsWith(
                    road.all ? QStringLiteral("%1 of the %1 records have barcodes whose check "
                                              "digits are not the ones their digits give")
                                   .arg(kRecords)
                             : QStringLiteral("A barcode of the sign has a check digit that is "
                                              "not the one its digits give")))
                    << question.toStdString();
                EXPECT_TRUE(question.contains(
                    QStringLiteral("%1\"%2\": ")
                        .arg(road.all ? QStringLiteral("Record 1, ") : QString(), wrong)))
                    << question.toStdString();
                EXPECT_TRUE(question.endsWith(QStringLiteral("\n\nPrint anyway?")))
                    << question.toStdString();
            }
            Quit();
        }
    }
}

} // namespace
