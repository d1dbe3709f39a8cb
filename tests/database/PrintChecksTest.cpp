// The questions asked before anything prints, through the designer's real
// frame, on a sign whose records are read from a linked text file and on a
// sign of its own: every road (File > Print, the print station's Print and
// Print All) asks about the barcodes that cannot be made first, then warns
// about the reused sheet, then asks for the print file; No at the warning
// prints nothing and leaves the sheet's used cells at 0.
#include "Barcode.h"
#include "DatabaseLink.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintSignDlg.h"
#include "PrintStation.h"
#include "PrintStationWnd.h"
#include "Printer.h"
#include "SheetPreviewWnd.h"
#include "SheetReuseWarningDlg.h"
#include "TestSupport.h"
#include "Text.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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

    QTemporaryDir files;
    QString pdf = home.FilePath(QStringLiteral("labels.pdf"));
    int fileBoxes = 0;
    int fileBoxAfterMessages = -1;
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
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

} // namespace
