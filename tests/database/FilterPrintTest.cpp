// Through the designer's real main frame: a price list of a thousand
// records is filtered to one department, two of its records are taken out
// on the grid page, the filter is saved, and only the remaining records are
// printed, one label each; the printed PDF is read back and its labels
// counted, and the saved filter is in the program's filter file at exit.
#include "AppContext.h"
#include "ConnectionWizard.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "FilterList.h"
#include "FilterSheet.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintStation.h"
#include "Printer.h"
#include "RecordNavigator.h"
#include "ScopedEnv.h"
#include "SignApp.h"
#include "SignData.h"
#include "TestSupport.h"
#include "Text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

QString Code(int i)
{
    return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
}

// A thousand records in fifty departments of twenty.
void WritePriceList(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "price-list-fixture");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(q.exec("CREATE TABLE Prices (Id INTEGER PRIMARY KEY, Code TEXT, Name TEXT, "
                           "Dept TEXT, Price REAL)"));
        for (int i = 1; i <= 1000; ++i) {
            q.prepare("INSERT INTO Prices VALUES (?, ?, ?, ?, ?)");
            q.addBindValue(i);
            q.addBindValue(Code(i));
            q.addBindValue(QStringLiteral("Article %1").arg(i));
            q.addBindValue(QStringLiteral("Dept %1").arg(i % 50, 2, 10, QLatin1Char('0')));
            q.addBindValue(1 + (i % 97) * 0.25);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(q.exec("CREATE TABLE Loose (Code TEXT, Name TEXT)"));
        ASSERT_TRUE(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase("price-list-fixture");
}

template <class T> T* Child(QWidget* parent, int id)
{
    T* found = parent->findChild<T*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(found, nullptr) << id;
    return found;
}

TEST(FilterPrintTest, FilteredSavedAndOnlyTheRemainingRecordsPrinted)
{
    EnsureWidgetApp();
    RegisterPanes();
    CTestHome home;
    {
        ASSERT_TRUE(WriteLabelStockLibrary(home));
    }
    CMessageResponder messages;
    QTemporaryDir data;
    const QString database = data.filePath("prices.db");
    WritePriceList(database);
    const QString pdf = home.FilePath("labels.pdf");

    CAppContext context;
    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    ASSERT_TRUE(app.InitInstance({"tabrel"}));
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 860);
    ThePaper().SelectStock(QStringLiteral("Labels 3x8"));

    // The price list, linked as the connection wizard leaves it. Records
    // are picked by their key: a table without one is refused.
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeAccess);
    ASSERT_TRUE(link.Connect(database, TRUE)) << messages.LastText().toStdString();
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable("Loose"));
    frame->UpdateActionsNow();
    messages.Clear();
    frame->Action(ID_RECORD_FILTER)->trigger();
    EXPECT_EQ(messages.LastText(), "Advanced filtration is only available with a primary key.");
    ASSERT_TRUE(link.OpenTable("Prices"));
    link.m_keyField = "Id";
    auto* code = static_cast<CText*>(TheElementList().CreateElement("CText"));
    code->BeginCreate(nullptr, 20, 20);
    code->SetDataSource(SOURCE_DATABASE, "Code");
    auto* name = static_cast<CText*>(TheElementList().CreateElement("CText"));
    name->BeginCreate(nullptr, 20, 120);
    name->SetDataSource(SOURCE_DATABASE, "Name");

    // Database > Filter: one department on the statement page, two of its
    // records taken out on the grid page, and the result saved by name.
    frame->UpdateActionsNow();
    QAction* filter = frame->Action(ID_RECORD_FILTER);
    ASSERT_TRUE(filter->isEnabled());
    QString saved;
    CAnswer<CFilterSheet> answer([&saved](CFilterSheet* sheet) {
        sheet->Tabs()->setCurrentIndex(1);
        auto* fields = Child<QListWidget>(sheet, CFilterSheet::IDC_FIELDS);
        const QListWidgetItem* dept = fields->findItems("Dept", Qt::MatchExactly).front();
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                          fields->visualItemRect(dept).center());
        QTest::mouseClick(sheet->findChild<QPushButton*>(
                              QStringLiteral("token%1").arg(CFilterSheet::Tokens().indexOf("="))),
                          Qt::LeftButton);
        auto* value = Child<QLineEdit>(sheet, CFilterSheet::IDC_VALUE);
        QTest::keyClicks(value, "Dept 07");
        QTest::keyClick(value, Qt::Key_Return);
        QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_APPLY), Qt::LeftButton);

        sheet->Tabs()->setCurrentIndex(0);
        auto* grid = Child<QTableView>(sheet, CFilterSheet::IDC_GRID);
        EXPECT_EQ(grid->model()->rowCount(), 20);
        for (const int row : {0, 5}) {
            const QModelIndex index = grid->model()->index(row, 1);
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton,
                              row == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              grid->visualRect(index).center());
        }
        QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_EXCLUDING_SELECTION),
                          Qt::LeftButton);
        EXPECT_EQ(grid->model()->rowCount(), 18);

        sheet->Tabs()->setCurrentIndex(1);
        auto* list = Child<QComboBox>(sheet, CFilterSheet::IDC_FILTER_LIST);
        QTest::keyClicks(list->lineEdit(), "Dept 07 without two");
        QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_FILTER_ADD), Qt::LeftButton);
        saved = Child<QPlainTextEdit>(sheet, CFilterSheet::IDC_STATEMENT)->toPlainText();
        QTest::mouseClick(sheet->findChild<QPushButton*>("idClose"), Qt::LeftButton);
    });
    filter->trigger();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(saved.toStdString(), "SELECT * FROM [Prices] WHERE [Dept] = 'Dept 07' AND [Id] <> 7 "
                                   "AND [Id] <> 257 ORDER BY [Id] ASC");
    EXPECT_EQ(TheFilterList().Find("Dept 07 without two"), saved);
    EXPECT_EQ(link.GetRecordCount(), 18);

    // The print station, Print All to a file. Where the data-entry pane
    // offers the saved filters, the saved one is chosen there.
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    if (auto* filters = frame->findChild<QComboBox*>("id1348")) {
        const int at = filters->findText("Dept 07 without two");
        ASSERT_GE(at, 0);
        filters->setCurrentIndex(at);
        emit filters->activated(at);
        EXPECT_EQ(link.GetRecordCount(), 18);
        // The navigator's Filter button opens the same sheet on those
        // records.
        CAnswer<CFilterSheet> again([](CFilterSheet* sheet) {
            EXPECT_EQ(Child<QTableView>(sheet, CFilterSheet::IDC_GRID)->model()->rowCount(), 18);
            QTest::mouseClick(sheet->findChild<QPushButton*>("idClose"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(frame, 32773), Qt::LeftButton);
        EXPECT_TRUE(again.Answered());
    }
    EXPECT_EQ(link.GetRecordCount(), 18);
    CPrintCommands* commands = CPrintCommands::Of(frame);
    CPrintBatchDlg* batch = commands->BatchDialog();
    ASSERT_NE(batch, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
    PrintAllAnsweringYes(frame, messages);
    ASSERT_GE(messages.Count(), 1);
    EXPECT_EQ(messages.Messages().front().text, "Print 18 signs ?");
    EjectAndReturn(batch);
    FrameHooks().chooseFile = nullptr;

    // The labels read back: the department's twenty codes but the two.
    ASSERT_EQ(PdfPageCount(pdf), 1);
    QProcess process;
    process.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    std::multiset<QString> printed;
    const QRegularExpression codes(QStringLiteral("P\\d{4}"));
    for (auto it = codes.globalMatch(text); it.hasNext();)
        printed.insert(it.next().captured());
    std::multiset<QString> expected;
    for (int i = 7; i <= 1000; i += 50) {
        if (i != 7 && i != 257)
            expected.insert(Code(i));
    }
    EXPECT_EQ(printed.size(), 18u);
    EXPECT_TRUE(printed == expected);

    // The saved filter outlives the session in the program's filter file.
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
    CAppContext next;
    EXPECT_TRUE(LoadFilterFile());
    EXPECT_EQ(TheFilterList().Find("Dept 07 without two"), saved);
}

// A filtered run printed twice from the print station. Eject Sheet ends the
// run, and the end of a run takes the navigator back to the whole table,
// so that a filter no longer applies: the bar then counts every record and
// names no filter, and the filter chosen again prints its records again.
TEST(FilterPrintTest, AFilteredRunPrintedTwice)
{
    EnsureWidgetApp();
    RegisterPanes();
    CTestHome home;
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    CMessageResponder messages;
    QTemporaryDir data;
    const QString database = data.filePath("prices.db");
    WritePriceList(database);
    const QString pdf = home.FilePath("run.pdf");

    CAppContext context;
    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    ASSERT_TRUE(app.InitInstance({"tabrel"}));
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 860);
    ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeAccess);
    ASSERT_TRUE(link.Connect(database, TRUE)) << messages.LastText().toStdString();
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable("Prices"));
    link.m_keyField = "Id";
    auto* code = static_cast<CText*>(TheElementList().CreateElement("CText"));
    code->BeginCreate(nullptr, 20, 20);
    code->SetDataSource(SOURCE_DATABASE, "Code");
    TheFilterList().Set("First five", "SELECT * FROM [Prices] WHERE [Id] <= 5");

    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    auto* filters = Child<QComboBox>(frame, 1348);
    auto* count = Child<QLabel>(frame, 1315);
    ASSERT_TRUE(filters && count);
    auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        const int at = filters->findText("First five");
        ASSERT_GE(at, 0);
        filters->setCurrentIndex(at);
        emit filters->activated(at);
        EXPECT_EQ(count->text(), "5");
        PrintAllAnsweringYes(frame, messages);
        ASSERT_GE(messages.Count(), 1);
        EXPECT_EQ(messages.Messages().front().text, "Print 5 signs ?");
        EXPECT_EQ(back->text(), "Eject Sheet");
        back->click();
        EXPECT_TRUE(commands->IsStationOpen());
        EXPECT_EQ(count->text(), "1000");
        EXPECT_EQ(filters->currentIndex(), -1);
        EXPECT_EQ(filters->currentText(), "");

        std::set<QString> printed;
        const QRegularExpression codes(QStringLiteral("P\\d{4}"));
        for (auto it = codes.globalMatch(PdfText(pdf)); it.hasNext();)
            printed.insert(it.next().captured());
        EXPECT_EQ(printed, (std::set<QString>{Code(1), Code(2), Code(3), Code(4), Code(5)}));
    }
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    FrameHooks().chooseFile = nullptr;
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
}

// A till's price list as a German shop keeps it: semicolons between the
// fields, decimal commas in the numbers, and a price nobody knows yet.
void WriteGermanPrices(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Artikel;Preis;Gewicht\r\n"
               "Apfel;1,99;0,5\r\nBirne;12,50;1,25\r\nKiwi;0,49;0,1\r\nMango;2,19;0,75\r\n"
               "Pflaume;1,99;0,5\r\nTraube;0,89;1\r\nZitrone;0,99;0,2\r\nMelone;5,49;2,5\r\n"
               "Ananas;7,00;1,5\r\nFeige;k.A.;0,05\r\n");
}

// Database > Connect through the wizard: a text file, its first line the
// names (the delimiter the wizard found is checked), and on the last page
// the columns named in doubles made Double. *proposed gets the types the
// wizard proposed, *said what it said as the types were chosen.
void ConnectTextFile(CMainFrame* frame, CMessageResponder& messages, const QString& file,
                     int delimiterButton, const QStringList& doubles,
                     QMap<QString, QString>* proposed, QStringList* said)
{
    bool driven = false;
    std::function<void()> poll = [&] {
        auto* wizard = qobject_cast<CConnectionWizard*>(QApplication::activeModalWidget());
        if (!wizard) {
            QTimer::singleShot(10, poll);
            return;
        }
        driven = true;
        const auto next = [wizard](QWizard::WizardButton which = QWizard::NextButton) {
            QTest::mouseClick(wizard->button(which), Qt::LeftButton);
        };
        const auto on = [wizard](const char* name) {
            return wizard->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
        };
        static_cast<QListWidget*>(on("id1089"))->setCurrentRow(kDatabaseTypeText);
        next();
        auto* path = static_cast<QLineEdit*>(on("id1086"));
        path->clear();
        QTest::keyClicks(path, file);
        next();
        if (wizard->currentId() == CConnectionWizard::kTextPage) {
            EXPECT_TRUE(static_cast<QRadioButton*>(wizard->currentPage()->findChild<QWidget*>(
                                                       QStringLiteral("id%1").arg(delimiterButton)))
                            ->isChecked());
            // The names over numbers: the header row is proposed.
            EXPECT_TRUE(static_cast<QCheckBox*>(on("id1098"))->isChecked());
            next();
        }
        if (wizard->currentId() == CConnectionWizard::kSortPage) {
            auto* fields = static_cast<QTreeWidget*>(on("id1099"));
            for (int i = 0; i < fields->topLevelItemCount(); ++i)
                (*proposed)[fields->topLevelItem(i)->text(0)] = fields->topLevelItem(i)->text(1);
            auto* type = static_cast<QComboBox*>(on("id1130"));
            messages.Clear();
            for (const QString& name : doubles) {
                fields->setCurrentItem(fields->findItems(name, Qt::MatchExactly).value(0));
                type->setCurrentIndex(type->findText("Double"));
                emit type->activated(type->currentIndex());
            }
            for (const CMessageResponder::Message& m : messages.Messages())
                *said << m.text;
            fields->setCurrentItem(fields->topLevelItem(0));
            next(QWizard::FinishButton);
        }
        if (wizard->isVisible())
            wizard->reject();
    };
    QTimer::singleShot(0, poll);
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_DATABASE_CONNECT));
    ASSERT_TRUE(driven);
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
}

// A German shop's prices printed from two files linked one after the other
// through the wizard: the till's semicolon file with decimal commas, and a
// comma-separated one whose prices are written with a point. Each price
// column is proposed as Double, and a text element fed by it prints the
// digits the file wrote ("12,50", "7,00"; "16" as "16"), with the user's
// separator.
using FilterPrintDesignerTest = CDesignerFixture;

TEST_F(FilterPrintDesignerTest, PricesPrintWithTheDigitsTheFileWrote)
{
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    QTemporaryDir data;
    const QString till = data.filePath("kasse.csv");
    const QString dotted = data.filePath("export.csv");
    {
        QFile file(till);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Artikel;Preis\r\nApfel;1,99\r\nBirne;12,50\r\nAnanas;7,00\r\n");
        QFile other(dotted);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("Artikel,Preis\r\nKiwi,0.49\r\nMango,24.50\r\nMelone,16\r\n");
    }
    ASSERT_TRUE(StartDesigner(QSize(1200, 860)));
    ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));

    struct Road
    {
        QString file;
        int delimiterButton;
        QStringList printed;
    };
    const Road roads[] = {
        {till, 1093, {"1,99", "12,50", "7,00"}},
        // A whole price written bare stays bare.
        {dotted, 1094, {"0,49", "16", "24,50"}},
    };
    CText* price = nullptr;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.file.toStdString());
        QMap<QString, QString> proposed;
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(ConnectTextFile(frame, messages, road.file, road.delimiterButton,
                                                {}, &proposed, &said));
        EXPECT_EQ(proposed.value("Preis"), "Double");
        // A new link leaves the elements without their fields: the price
        // element is fed by the new file's.
        if (!price) {
            price = static_cast<CText*>(TheElementList().CreateElement("CText"));
            price->BeginCreate(nullptr, 20, 20);
        }
        price->SetDataSource(SOURCE_DATABASE, "Preis");
        const QString pdf = home.FilePath(QFileInfo(road.file).baseName() + ".pdf");
        FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
        PrintAllAnsweringYes(frame, messages);
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        FrameHooks().chooseFile = nullptr;
        QStringList printed;
        const QRegularExpression prices(QStringLiteral("\\d+(,\\d+)?"));
        for (auto it = prices.globalMatch(PdfText(pdf)); it.hasNext();)
            printed << it.next().captured();
        printed.sort();
        EXPECT_EQ(printed, road.printed);
    }
}

// The till's file rewritten while the print station is open, twice over.
// Print after the first rewrite tells the user that the file was read again
// and how many records it holds, and prints the record shown, found again
// by its key; after the second, which leaves that record out, it says so
// and prints nothing. The Filter... sheet and the window coming back to the
// user read a rewritten file first, so the navigator's count is the file's.
TEST_F(FilterPrintDesignerTest, ARewrittenFileIsToldAndFoundAgainByItsKey)
{
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    QTemporaryDir data;
    const QString till = data.filePath("kasse.csv");
    // The articles A01 to A28, A04 at the price given; extra articles that
    // sort before them; without: an article left out.
    const auto write = [&till](const char* price4, int extra, int without = 0) {
        QByteArray bytes = "Artikel;Preis\r\n";
        for (int i = 1; i <= extra; ++i)
            bytes += "0N" + QByteArray::number(i) + ";1,00\r\n";
        for (int i = 1; i <= 28; ++i) {
            if (i == without)
                continue;
            bytes += QStringLiteral("A%1;").arg(i, 2, 10, QChar(u'0')).toLatin1() +
                     (i == 4 ? QByteArray(price4) : QByteArray("2,50")) + "\r\n";
        }
        QFile file(till);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    ASSERT_NO_FATAL_FAILURE(write("6,99", 0));
    ASSERT_TRUE(StartDesigner(QSize(1200, 860)));
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    QMap<QString, QString> proposed;
    QStringList said;
    ASSERT_NO_FATAL_FAILURE(ConnectTextFile(frame, messages, till, 1093, {}, &proposed, &said));
    CDatabaseLink& link = TheDatabaseLink();
    ASSERT_EQ(link.GetKeyField(), "Artikel");
    for (const char* field : {"Artikel", "Preis"}) {
        auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
        text->BeginCreate(nullptr, 20, field[0] == 'A' ? 20 : 120);
        text->SetDataSource(SOURCE_DATABASE, field);
    }

    const QString pdf = home.FilePath("kasse.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    auto* bar = qobject_cast<CRecordNavigator*>(commands->DataView()->NavigatorBar());
    ASSERT_NE(bar, nullptr);
    auto* count = Child<QLabel>(bar, CRecordNavigator::IDC_COUNT);
    const auto press = [&] {
        messages.Clear();
        QTest::mouseClick(BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT),
                          Qt::LeftButton);
    };
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(Child<QPushButton>(bar, CRecordNavigator::IDC_NEXT), Qt::LeftButton);
    ASSERT_EQ(link.GetPosition(), 4);
    press();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    // Nine articles more, before it, and its price changed: it prints as
    // the file has it now.
    ASSERT_NO_FATAL_FAILURE(write("7,99", 9));
    press();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), "kasse.csv has changed since it was read, and has been read "
                                   "again: it now holds 37 records.\n\nThe record shown "
                                   "(Artikel A04) is record 13 now.");
    EXPECT_EQ(link.GetPosition(), 13);
    EXPECT_EQ(count->text(), "37");

    // Left out: nothing prints, and the user is told why.
    ASSERT_NO_FATAL_FAILURE(write("7,99", 9, 4));
    press();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(),
              "kasse.csv has changed since it was read, and has been read again: it now holds 36 "
              "records.\n\nThe record shown (Artikel A04) is no longer in it: record 13 is shown "
              "instead.\n\nNo sign was printed: check the record, then print again.");
    EXPECT_EQ(count->text(), "36");

    // Filter... shows the file as it is now.
    ASSERT_NO_FATAL_FAILURE(write("7,99", 2));
    int rows = -1;
    CAnswer<CFilterSheet> answer([&rows](CFilterSheet* sheet) {
        sheet->Tabs()->setCurrentIndex(0);
        rows = Child<QTableView>(sheet, CFilterSheet::IDC_GRID)->model()->rowCount();
        QTest::mouseClick(sheet->findChild<QPushButton*>("idClose"), Qt::LeftButton);
    });
    messages.Clear();
    QTest::mouseClick(Child<QPushButton>(bar, CRecordNavigator::IDC_FILTER_BUTTON), Qt::LeftButton);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(rows, 30);
    EXPECT_TRUE(messages.LastText().contains("it now holds 30 records"))
        << messages.LastText().toStdString();
    EXPECT_EQ(count->text(), "30");

    // Another program's window, then this one again: the count is the
    // file's as it is now.
    ASSERT_NO_FATAL_FAILURE(write("7,99", 5));
    {
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        messages.Clear();
    }
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_TRUE(QTest::qWaitFor([count] { return count->text() == "33"; }))
        << count->text().toStdString();
    EXPECT_TRUE(messages.LastText().contains("it now holds 33 records"))
        << messages.LastText().toStdString();

    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    FrameHooks().chooseFile = nullptr;
    QStringList printed;
    const QRegularExpression signs(QStringLiteral("A04\\s+\\d+,\\d+"));
    for (auto it = signs.globalMatch(PdfText(pdf)); it.hasNext();)
        printed << it.next().captured().simplified();
    EXPECT_EQ(printed, (QStringList{"A04 6,99", "A04 7,99"}));
}

// Connected through the wizard in a German locale, Preis declared Double:
// the numbers are read with the decimal comma, the one that is not a
// number is empty (the wizard says so as Double is chosen), and the filter
// sheet sorts and filters them as numbers, shown with the digits the file
// wrote.
TEST(FilterPrintTest, DecimalCommasAreNumbersOfTheirColumn)
{
    EnsureWidgetApp();
    RegisterPanes();
    CTestHome home;
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    CMessageResponder messages;
    QTemporaryDir data;
    const QString csv = data.filePath("preise.csv");
    ASSERT_NO_FATAL_FAILURE(WriteGermanPrices(csv));

    CAppContext context;
    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    ASSERT_TRUE(app.InitInstance({"tabrel"}));
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 860);
    frame->show();
    // The program takes the system's locale as it starts: the German one
    // is set after.
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));

    QMap<QString, QString> proposed;
    QStringList said;
    ASSERT_NO_FATAL_FAILURE(
        ConnectTextFile(frame, messages, csv, 1093, {"Preis"}, &proposed, &said));
    CDatabaseLink& link = TheDatabaseLink();
    // What the wizard found: the weights are numbers; the prices, one of
    // them not a number, text until the user said otherwise.
    EXPECT_EQ(proposed.value("Gewicht"), "Double");
    EXPECT_EQ(proposed.value("Preis"), "Text");
    EXPECT_EQ(proposed.value("Artikel"), "Text");
    EXPECT_EQ(said, QStringList{"1 of the 10 values of \"Preis\" cannot be read as Double and "
                                "will be empty (\"k.A.\")."});
    messages.Clear();
    auto* name = static_cast<CText*>(TheElementList().CreateElement("CText"));
    name->BeginCreate(nullptr, 20, 20);
    name->SetDataSource(SOURCE_DATABASE, "Artikel");

    // Database > Filter: Select sorts by the price as a number; the
    // conditions on the Filter page compare numbers.
    frame->UpdateActionsNow();
    QAction* filter = frame->Action(ID_RECORD_FILTER);
    ASSERT_TRUE(filter->isEnabled());
    QStringList sorted;
    std::vector<std::pair<QString, int>> found;
    CAnswer<CFilterSheet> answer([&](CFilterSheet* sheet) {
        sheet->Tabs()->setCurrentIndex(0);
        auto* grid = Child<QTableView>(sheet, CFilterSheet::IDC_GRID);
        QHeaderView* header = grid->horizontalHeader();
        int preis = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == "Preis")
                preis = c;
        EXPECT_GE(preis, 0);
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(preis) + header->sectionSize(preis) / 2,
                   header->height() / 2));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            sorted << grid->model()->index(row, preis).data().toString();

        sheet->Tabs()->setCurrentIndex(1);
        auto* fields = Child<QListWidget>(sheet, CFilterSheet::IDC_FIELDS);
        for (const auto& [op, typed] :
             {std::pair<const char*, const char*>{"<", "1"}, {">", "5"}, {"<", "2,5"}}) {
            QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_CLEAR), Qt::LeftButton);
            const QListWidgetItem* field = fields->findItems("Preis", Qt::MatchExactly).front();
            QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                              fields->visualItemRect(field).center());
            QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("token%1").arg(
                                  CFilterSheet::Tokens().indexOf(op))),
                              Qt::LeftButton);
            auto* value = Child<QLineEdit>(sheet, CFilterSheet::IDC_VALUE);
            QTest::keyClicks(value, typed);
            QTest::keyClick(value, Qt::Key_Return);
            QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_APPLY), Qt::LeftButton);
            found.push_back(
                {Child<QPlainTextEdit>(sheet, CFilterSheet::IDC_STATEMENT)->toPlainText(),
                 link.GetRecordCount()});
        }
        QTest::mouseClick(sheet->findChild<QPushButton*>("idClose"), Qt::LeftButton);
    });
    filter->trigger();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(sorted, (QStringList{"", "0,49", "0,89", "0,99", "1,99", "1,99", "2,19", "5,49",
                                   "7,00", "12,50"}));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(found[0].first.contains("WHERE [Preis] < 1")) << found[0].first.toStdString();
    EXPECT_EQ(found[0].second, 3);
    EXPECT_TRUE(found[1].first.contains("WHERE [Preis] > 5")) << found[1].first.toStdString();
    EXPECT_EQ(found[1].second, 3);
    EXPECT_TRUE(found[2].first.contains("WHERE [Preis] < 2.5")) << found[2].first.toStdString();
    EXPECT_EQ(found[2].second, 6);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
}

} // namespace

// A custom view whose comment names WHERE. The condition made on the
// statement page of Database > Filter... goes into the view's code, not into
// its comment: only the department's records are navigated and printed, and
// a second condition made after Clear likewise.
TEST_F(FilterPrintDesignerTest, AFilterOnAViewWithACommentFiltersItsRecords)
{
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    QTemporaryDir data;
    const QString database = data.filePath("prices.db");
    WritePriceList(database);
    ASSERT_TRUE(StartDesigner(QSize(1200, 860)));
    ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeAccess);
    ASSERT_TRUE(link.Connect(database, TRUE)) << messages.LastText().toStdString();
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable("Prices"));
    link.m_customViewQuery = "SELECT * FROM Prices -- no WHERE here";
    link.m_keyField = "Id";
    ASSERT_EQ(link.OpenRecordset(), 1000);
    auto* code = static_cast<CText*>(TheElementList().CreateElement("CText"));
    code->BeginCreate(nullptr, 20, 20);
    code->SetDataSource(SOURCE_DATABASE, "Code");

    // Each pass: Clear, the field, "=", the department typed, Apply.
    const auto filterTo = [&](const QString& dept, bool clear) {
        frame->UpdateActionsNow();
        QAction* filter = frame->Action(ID_RECORD_FILTER);
        ASSERT_TRUE(filter->isEnabled());
        CAnswer<CFilterSheet> answer([&](CFilterSheet* sheet) {
            sheet->Tabs()->setCurrentIndex(1);
            if (clear)
                QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_CLEAR),
                                  Qt::LeftButton);
            auto* fields = Child<QListWidget>(sheet, CFilterSheet::IDC_FIELDS);
            const QListWidgetItem* field = fields->findItems("Dept", Qt::MatchExactly).front();
            QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                              fields->visualItemRect(field).center());
            QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("token%1").arg(
                                  CFilterSheet::Tokens().indexOf("="))),
                              Qt::LeftButton);
            auto* value = Child<QLineEdit>(sheet, CFilterSheet::IDC_VALUE);
            QTest::keyClicks(value, dept);
            QTest::keyClick(value, Qt::Key_Return);
            QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_APPLY), Qt::LeftButton);
            // Saved under the department's name, for the print station.
            auto* list = Child<QComboBox>(sheet, CFilterSheet::IDC_FILTER_LIST);
            QTest::keyClicks(list->lineEdit(), dept);
            QTest::mouseClick(Child<QPushButton>(sheet, CFilterSheet::IDC_FILTER_ADD),
                              Qt::LeftButton);
            QTest::mouseClick(sheet->findChild<QPushButton*>("idClose"), Qt::LeftButton);
        });
        filter->trigger();
        ASSERT_TRUE(answer.Answered());
    };
    // The records the navigator walks, by their department.
    const auto departments = [&] {
        QStringList seen;
        if (link.GetRecordCount() > 0 && link.MoveFirst()) {
            do
                seen << link.GetFieldValue("Dept");
            while (link.MoveNext());
        }
        seen.removeDuplicates();
        return seen;
    };

    ASSERT_NO_FATAL_FAILURE(filterTo("Dept 07", false));
    EXPECT_EQ(link.GetRecordCount(), 20) << messages.LastText().toStdString();
    EXPECT_EQ(departments(), QStringList{"Dept 07"});
    link.MoveFirst();

    const QString pdf = home.FilePath("view.pdf");
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    // The station starts on the view's records; the saved filter is chosen
    // in the data-entry pane.
    auto* filters = frame->findChild<QComboBox*>("id1348");
    ASSERT_NE(filters, nullptr);
    const int at = filters->findText("Dept 07");
    ASSERT_GE(at, 0);
    filters->setCurrentIndex(at);
    emit filters->activated(at);
    EXPECT_EQ(link.GetRecordCount(), 20) << messages.LastText().toStdString();
    PrintAllAnsweringYes(frame, messages);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    FrameHooks().chooseFile = nullptr;
    std::multiset<QString> printed;
    const QRegularExpression codes(QStringLiteral("P\\d{4}"));
    for (auto it = codes.globalMatch(PdfText(pdf)); it.hasNext();)
        printed.insert(it.next().captured());
    std::multiset<QString> expected;
    for (int i = 7; i <= 1000; i += 50)
        expected.insert(Code(i));
    EXPECT_TRUE(printed == expected) << printed.size();

    ASSERT_NO_FATAL_FAILURE(filterTo("Dept 12", true));
    EXPECT_EQ(link.GetRecordCount(), 20) << messages.LastText().toStdString();
    EXPECT_EQ(departments(), QStringList{"Dept 12"});
}
