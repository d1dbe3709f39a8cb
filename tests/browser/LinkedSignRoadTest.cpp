// Signs linked as a shop links them: Database > Connect in the designer,
// the sign saved, opened again with File > Open and printed from the print
// station of the designer and of the print front end. A PostgreSQL server of
// the test's own is reached once through Qt's PostgreSQL driver and once
// through the PostgreSQL ODBC driver, each in a designer started afresh, and
// stopped and started under the open sign; a custom view is written over a
// worksheet. The boxes shown on the way are counted, and the printed PDF is
// read back.
#include "AppContext.h"
#include "BrowseInfoPane.h"
#include "BrowseView.h"
#include "Commands.h"
#include "CompoundFilterDlg.h"
#include "ConnectionPropertiesDlg.h"
#include "ConnectionWizard.h"
#include "CustomViewsDlg.h"
#include "DataCtrl.h"
#include "DataSourceMap.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "FilterSheet.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PriceField.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintFrame.h"
#include "PrintQueue.h"
#include "PrintStation.h"
#include "Printer.h"
#include "RecordNavigator.h"
#include "ScopedEnv.h"
#include "ServerLink.h"
#include "SignApp.h"
#include "SignData.h"
#include "SocketRelay.h"
#include "TestSupport.h"
#include "Text.h"
#include "ThrowawayServer.h"
#include "WizardSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString Fixture(const char* name)
{
    return QDir::cleanPath(QStringLiteral(TABREL_DATABASE_FIXTURES "/") + QLatin1String(name));
}

constexpr char kUnreachable[] = "The database server cannot be reached";

// The navigator's Field box listing the fields of "products" with the key
// chosen, and its Data box the key of the first record.
const QString kFirstRecordShown = QStringLiteral("code,name,price,weight|code|A1");

// A print station as the person at it sees it, in either program.
struct CStation
{
    std::function<void()> open;
    std::function<void()> leave;
    std::function<CPrintBatchDlg*()> batch;
    std::function<CRecordNavigator*()> navigator;
};

class LinkedSignRoadTest : public CDesignerFlow, public ::testing::Test
{
protected:
    LinkedSignRoadTest()
    {
        QDir(home.Path()).mkpath(QStringLiteral("signs"));
        folder = home.FilePath(QStringLiteral("signs"));
        sign = QDir(folder).filePath(QStringLiteral("products.sgn"));
    }
    ~LinkedSignRoadTest() override { FrameHooks().chooseFile = nullptr; }

    // The designer started afresh, in a context of its own, with the
    // test's user's locale.
    CMainFrame* StartDesigner()
    {
        frontEnd = nullptr;
        designer = Start();
        UseLocale();
        if (designer) {
            designer->resize(1200, 860);
            designer->show();
        }
        return designer;
    }

    // The print front end started so.
    CPrintFrame* StartFrontEnd()
    {
        designer = nullptr;
        frontEnd = qobject_cast<CPrintFrame*>(StartProgram(
            CSignApp::Program::PrintFrontEnd, CPrintFrame::Template(), {"tabrel-print"}));
        UseLocale();
        if (frontEnd) {
            frontEnd->resize(1200, 860);
            frontEnd->show();
        }
        return frontEnd;
    }

    // The user's locale, for the programs started after: each takes the
    // system's as it starts, and the test's user has this one.
    void SetLocale(const QLocale& locale) { m_locale = locale; }
    void UseLocale()
    {
        if (m_locale)
            QLocale::setDefault(*m_locale);
    }

    // A one-line text fed by a field of the record.
    static void FieldText(const QString& name, const QString& field, int y)
    {
        auto* text = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        text->BeginCreate(nullptr, 20, y);
        text->m_name = name;
        text->m_prompt = name;
        text->m_maxLines = 1;
        text->m_useSampleData = 0;
        text->SetDataSource(SOURCE_DATABASE, field);
    }

    // Database > Connect as the user goes: the kind of database, the file
    // or connection text typed, then onViewPage on the page of tables and
    // views (none for a source of one table), the key field chosen, Finish.
    // True when the wizard finished.
    bool LinkInWizard(int type, const QString& source,
                      const std::function<void(CConnectionWizard&)>& onViewPage,
                      const QString& key)
    {
        bool finished = false;
        const bool met = WhileModal<CConnectionWizard>(
            [this] {
                designer->UpdateActionsNow();
                designer->ExecuteCommand(ID_DATABASE_CONNECT);
            },
            [&](CConnectionWizard& wizard) {
                const auto on = [&wizard](const char* name) {
                    return wizard.currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
                };
                const auto click = [&wizard](QWizard::WizardButton which) {
                    QTest::mouseClick(wizard.button(which), Qt::LeftButton);
                };
                qobject_cast<QListWidget*>(on("id1089"))->setCurrentRow(type);
                click(QWizard::NextButton);
                auto* edit = qobject_cast<QLineEdit*>(on("id1086"));
                if (!edit)
                    return;
                edit->clear();
                QTest::keyClicks(edit, source);
                click(QWizard::NextButton);
                if (wizard.currentId() == CConnectionWizard::kViewPage)
                    onViewPage(wizard);
                if (wizard.currentId() != CConnectionWizard::kSortPage)
                    return;
                auto* fields = qobject_cast<QTreeWidget*>(on("id1099"));
                const QList<QTreeWidgetItem*> rows = fields->findItems(key, Qt::MatchFixedString);
                if (rows.size() != 1)
                    return;
                fields->setCurrentItem(rows.front());
                click(QWizard::FinishButton);
                finished = !wizard.isVisible();
            });
        return met && finished;
    }

    // The table of that name chosen on the wizard's page of tables, and Next.
    static std::function<void(CConnectionWizard&)> ChooseTable(const QString& table)
    {
        return [table](CConnectionWizard& wizard) {
            auto* list = wizard.currentPage()->findChild<QListWidget*>(QStringLiteral("id1090"));
            const QList<QListWidgetItem*> items = list->findItems(table, Qt::MatchExactly);
            if (items.size() != 1)
                return;
            list->setCurrentItem(items.front());
            QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        };
    }

    // The designer's sign saved, a new one made, and the saved one opened
    // with File > Open.
    void SaveAndOpenAgain()
    {
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
        designer->UpdateActionsNow();
        ASSERT_TRUE(designer->ExecuteCommand(ID_FILE_SAVE_AS));
        ASSERT_TRUE(QFile::exists(sign));
        designer->Document().SetModifiedFlag(false);
        ASSERT_TRUE(designer->ExecuteCommand(ID_FILE_NEW));
        ASSERT_FALSE(TheDatabaseLink().IsConnected());
        ASSERT_TRUE(designer->ExecuteCommand(ID_FILE_OPEN));
        FrameHooks().chooseFile = nullptr;
    }

    // File > Open of the saved sign in the designer.
    void OpenSign()
    {
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
        designer->UpdateActionsNow();
        ASSERT_TRUE(designer->ExecuteCommand(ID_FILE_OPEN));
        FrameHooks().chooseFile = nullptr;
        ASSERT_EQ(designer->Document().GetPathName(), sign);
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    }

    // The designer's station: File > Print, and Return to leave it.
    CStation DesignerStation()
    {
        CStation station;
        station.open = [this] {
            designer->UpdateActionsNow();
            designer->ExecuteCommand(ID_FILE_PRINT);
        };
        station.batch = [this]() -> CPrintBatchDlg* {
            CPrintCommands* commands = CPrintCommands::Of(designer);
            return commands && commands->IsStationOpen() ? commands->BatchDialog() : nullptr;
        };
        station.navigator = [this]() -> CRecordNavigator* {
            CPrintCommands* commands = CPrintCommands::Of(designer);
            return commands && commands->IsStationOpen()
                       ? qobject_cast<CRecordNavigator*>(commands->DataView()->NavigatorBar())
                       : nullptr;
        };
        station.leave = [this, batch = station.batch] {
            if (CPrintBatchDlg* shown = batch())
                EjectAndLeaveStation(CPrintCommands::Of(designer), shown);
        };
        return station;
    }

    // The front end's station: the sign clicked in the list of its folder,
    // the info pane's Data Entry; Return to leave it.
    CStation FrontEndStation()
    {
        CStation station;
        station.open = [this] {
            CBrowseView* view = frontEnd->View();
            if (view->CurrentFolder() != folder)
                view->SelectPath(folder);
            QListView* list = view->IconList();
            const QAbstractItemModel* model = list->model();
            const auto row = [model, name = QFileInfo(sign).fileName()] {
                for (int i = 0; i < model->rowCount(); ++i)
                    if (model->index(i, 0).data().toString() == name)
                        return model->index(i, 0);
                return QModelIndex();
            };
            ASSERT_TRUE(QTest::qWaitFor([&row] { return row().isValid(); }, 10000));
            list->scrollTo(row());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(row()).center());
            QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([view] { return view->IsStationOpen(); }, 10000));
            QApplication::processEvents();
        };
        station.batch = [this]() -> CPrintBatchDlg* {
            CBrowseView* view = frontEnd->View();
            return view->IsStationOpen() ? view->BatchDialog() : nullptr;
        };
        station.navigator = [this]() -> CRecordNavigator* {
            auto* data = qobject_cast<CDataView*>(frontEnd->DataView());
            return frontEnd->View()->IsStationOpen() && data
                       ? qobject_cast<CRecordNavigator*>(data->NavigatorBar())
                       : nullptr;
        };
        station.leave = [this, batch = station.batch] {
            if (CPrintBatchDlg* shown = batch()) {
                auto* back = BatchControl<QPushButton>(shown, CPrintBatchDlg::IDC_RETURN);
                if (ThePrinter().m_jobOpen)
                    back->click();
                back->click();
            }
            EXPECT_FALSE(frontEnd->View()->IsStationOpen());
        };
        return station;
    }

    // The texts of the boxes the action showed.
    QStringList BoxesOf(const std::function<void()>& action)
    {
        messages.Clear();
        action();
        QStringList texts;
        for (const CMessageResponder::Message& message : messages.Messages())
            texts << message.text;
        return texts;
    }

    // The print bar's Print, pressed as the user does; the boxes it showed.
    QStringList Print(const CStation& station)
    {
        return BoxesOf([&station] {
            CPrintBatchDlg* batch = station.batch();
            ASSERT_NE(batch, nullptr);
            QTest::mouseClick(BatchControl<QAbstractButton>(batch, CPrintBatchDlg::IDC_PRINT),
                              Qt::LeftButton);
        });
    }

    // What the navigator's Field and Data boxes show: the fields listed, the
    // one chosen and its value.
    static QString FieldAndData(const CStation& station)
    {
        CRecordNavigator* navigator = station.navigator();
        if (!navigator)
            return QStringLiteral("no station");
        auto* fields = navigator->findChild<QComboBox*>(
            QStringLiteral("id%1").arg(CRecordNavigator::IDC_FIELD));
        auto* data = navigator->findChild<QComboBox*>(
            QStringLiteral("id%1").arg(CRecordNavigator::IDC_DATA));
        QStringList listed;
        for (int i = 0; i < fields->count(); ++i)
            listed << fields->itemText(i);
        return listed.join(u',') + u'|' + fields->currentText() + u'|' + data->currentText();
    }

    // The station of the open sign over the products of the server: opened
    // to print into the file, printed, the server stopped and started under
    // it twice, then stopped for a while twice (the station left and opened
    // again meanwhile) and started again; then every record printed.
    void PrintThroughRestarts(CThrowawayServer& server, const CStation& station,
                              const QString& pdf)
    {
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        EXPECT_EQ(BoxesOf(station.open), QStringList());
        CPrintBatchDlg* batch = station.batch();
        ASSERT_NE(batch, nullptr);
        ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
        EXPECT_EQ(FieldAndData(station), kFirstRecordShown);
        EXPECT_EQ(Print(station), QStringList());

        // Stopped and started again between two prints: nothing to tell.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(server.Stop());
            ASSERT_TRUE(server.Start()) << server.Error().toStdString();
            EXPECT_EQ(Print(station), QStringList());
            EXPECT_EQ(FieldAndData(station), kFirstRecordShown);
        }

        // Down: each Print says so, and so does the station opened meanwhile.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(server.Stop());
            for (int press = 0; press < 2; ++press) {
                const QStringList boxes = Print(station);
                ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
                EXPECT_TRUE(boxes.front().startsWith(kUnreachable)) << boxes.front().toStdString();
            }
            station.leave();
            const QStringList opening = BoxesOf(station.open);
            ASSERT_EQ(opening.size(), 1) << opening.join(u'\n').toStdString();
            EXPECT_TRUE(opening.front().startsWith(kUnreachable)) << opening.front().toStdString();
            batch = station.batch();
            ASSERT_NE(batch, nullptr);
            ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));

            // Back: Print prints, and the navigator shows the records again.
            ASSERT_TRUE(server.Start()) << server.Error().toStdString();
            EXPECT_EQ(Print(station), QStringList());
            EXPECT_EQ(FieldAndData(station), kFirstRecordShown);
        }

        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                              QStringLiteral("id%1").arg(CRecordNavigator::IDC_PRINT_ALL)),
                          Qt::LeftButton);
        messages.SetDefaultAnswer(0);
        EXPECT_EQ(messages.LastText(), "Print 3 signs ?");
        EXPECT_EQ(messages.Count(), 1);
        station.leave();
        FrameHooks().chooseFile = nullptr;
    }

    // Every record of the open sign printed from the station into the
    // file: the station opened, its destination a file, Print All answered
    // Yes, the station left. The folder the print-to-file box opened in.
    QString PrintEveryRecord(const CStation& station, const QString& pdf)
    {
        QString boxFolder;
        FrameHooks().chooseFile = [pdf, &boxFolder](QWidget*, const CFileChoice& choice) {
            boxFolder = QFileInfo(choice.suggested).absolutePath();
            return pdf;
        };
        EXPECT_EQ(BoxesOf(station.open), QStringList());
        CPrintBatchDlg* batch = station.batch();
        EXPECT_NE(batch, nullptr);
        if (!batch)
            return boxFolder;
        ChooseFileDestination(batch);
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                              QStringLiteral("id%1").arg(CRecordNavigator::IDC_PRINT_ALL)),
                          Qt::LeftButton);
        messages.SetDefaultAnswer(0);
        EXPECT_EQ(messages.LastText(), "Print 2 signs ?");
        EXPECT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        station.leave();
        FrameHooks().chooseFile = nullptr;
        return boxFolder;
    }

    // The designer started with a sign of a name and a code, linked in the
    // wizard to the sales table of the SQLite file at path, named through
    // SQLite's ODBC text.
    void LinkSalesSign(const QString& path)
    {
        ASSERT_NE(StartDesigner(), nullptr);
        FieldText(QStringLiteral("Name"), QStringLiteral("name"), 20);
        FieldText(QStringLiteral("Code"), QStringLiteral("code"), 60);
        ASSERT_TRUE(TheDataSourceMap().Rebuild());
        ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString,
                                 QStringLiteral("Driver={SQLite3};Database=") + path,
                                 ChooseTable(QStringLiteral("sales")), QStringLiteral("code")))
            << messages.LastText().toStdString();
    }

    QString folder;
    QString sign;
    CMainFrame* designer = nullptr;
    CPrintFrame* frontEnd = nullptr;

private:
    std::optional<QLocale> m_locale;
};

class ServerSignRoadTest : public LinkedSignRoadTest,
                           public ::testing::WithParamInterface<const char*>
{
protected:
    bool ThroughOdbc() const { return QLatin1String(GetParam()) == QLatin1String("Odbc"); }
    // What keeps the road of the test's parameter from running here; empty
    // when it can run.
    QString Missing(const CThrowawayServer& server) const
    {
        if (const QString missing = server.Missing(); !missing.isEmpty())
            return missing;
        if (ThroughOdbc() && (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) ||
                              !RegisteredOdbcDrivers().contains(QStringLiteral("PostgreSQL Unicode"))))
            return QStringLiteral("Qt's ODBC driver or the PostgreSQL ODBC driver is not installed");
        return QString();
    }
    // The link to the server by the road of the test's parameter.
    QString Connection(const CThrowawayServer& server) const
    {
        return ThroughOdbc() ? server.OdbcConnectionText() : server.ConnectionText();
    }
};

// The last job of the station: the first record printed by the Print after
// the server came back, then the three at Print All, each price with its
// two decimals and the user's decimal comma.
void ExpectPrinted(const QString& pdf, int firstOnly = 1)
{
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("Bolt")), firstOnly + 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("7,00")), firstOnly + 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Nut")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("12,50")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Washer")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("2,10")), 1) << text.toStdString();
    // A numeric of no declared scale prints its value, with no digits the
    // server does not hold, through every link.
    EXPECT_EQ(text.count(QStringLiteral("0,25")), firstOnly + 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("1,5")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("00000"))) << text.toStdString();
}

TEST_P(ServerSignRoadTest, SignLinkedToAServerPrintsThroughItsRestarts)
{
    CThrowawayServer server;
    if (const QString missing = Missing(server); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const QString connection = Connection(server);
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text, "
                              "price numeric(8,2), weight numeric)",
                              "INSERT INTO products VALUES ('A1', 'Bolt', 7, 0.25), "
                              "('A2', 'Nut', 12.5, 1.5), ('A3', 'Washer', 2.1, 8)"}),
              QString());
    const QLocale german(QLocale::German, QLocale::Germany);
    const CScopedLocale before{QLocale()};
    SetLocale(german);

    // A designer started afresh: the link it makes is its first.
    ASSERT_NE(StartDesigner(), nullptr);
    ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
    FieldText(QStringLiteral("Name"), QStringLiteral("name"), 20);
    FieldText(QStringLiteral("Price"), QStringLiteral("price"), 60);
    FieldText(QStringLiteral("Weight"), QStringLiteral("weight"), 100);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, connection,
                             ChooseTable(QStringLiteral("products")), QStringLiteral("code")))
        << messages.LastText().toStdString();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0);
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    const QString designed = home.FilePath(QStringLiteral("designer.pdf"));
    ASSERT_NO_FATAL_FAILURE(PrintThroughRestarts(server, DesignerStation(), designed));
    ExpectPrinted(designed);

    // The same sign in the print front end.
    ASSERT_NE(StartFrontEnd(), nullptr);
    const QString printed = home.FilePath(QStringLiteral("front-end.pdf"));
    ASSERT_NO_FATAL_FAILURE(PrintThroughRestarts(server, FrontEndStation(), printed));
    ExpectPrinted(printed);
}

// Dates typed into Filter... in a German shop, on a field of dates, as the
// shop writes them (short, without leading zeros, long, or in ISO form):
// each selects the records of that day and no other, whatever order of day
// and month the database reads dates in; a text that is no date is told,
// and the filter is left as it was.
struct TypedDate
{
    const char* typed;
    // The keys of the records selected, in order; empty when refused.
    const char* selected;
};

const TypedDate kGermanDates[] = {
    {"05.01.2024", "D1,D3"},
    {"5.1.2024", "D1,D3"},
    {"5.1.24", "D1,D3"},
    {"3.4.24", "D4"},
    {"06.01.2024", "D2"},
    {"03.04.2024", "D4"},
    {"04.03.2024", "D5"},
    {"2024-04-03", "D4"},
    {"Mittwoch, 3. April 2024", "D4"},
    {"3. April 2024", "D4"},
    {"31.02.2024", ""},
    {"morgen", ""},
};

// Database > Filter..., on its statement page: Clear, the field of dates
// chosen, "=", the date typed and Return, Apply, Close. The boxes shown.
// The value edit keeps what it did not take.
QStringList FilterByTypedDate(CMainFrame* designer, CMessageResponder& messages,
                              const QString& typed)
{
    messages.Clear();
    QStringList boxes;
    const bool met = WhileModal<CFilterSheet>(
        [designer] {
            designer->UpdateActionsNow();
            designer->ExecuteCommand(ID_RECORD_FILTER);
        },
        [&](CFilterSheet& sheet) {
            sheet.Tabs()->setCurrentIndex(1);
            sheet.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(CFilterSheet::IDC_CLEAR))
                ->click();
            auto* fields =
                sheet.findChild<QListWidget*>(QStringLiteral("id%1").arg(CFilterSheet::IDC_FIELDS));
            const QList<QListWidgetItem*> due = fields->findItems("due", Qt::MatchExactly);
            ASSERT_EQ(due.size(), 1);
            QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                              fields->visualItemRect(due.front()).center());
            QTest::mouseClick(sheet.findChild<QAbstractButton*>(QStringLiteral("token%1").arg(
                                  CFilterSheet::Tokens().indexOf("="))),
                              Qt::LeftButton);
            auto* value =
                sheet.findChild<QLineEdit*>(QStringLiteral("id%1").arg(CFilterSheet::IDC_VALUE));
            QTest::keyClicks(value, typed);
            QTest::keyClick(value, Qt::Key_Return);
            // Told that the value was not taken, the person closes the
            // sheet without applying the half-written statement.
            if (messages.Count() > 0)
                EXPECT_EQ(value->text(), typed);
            else
                QTest::mouseClick(sheet.findChild<QAbstractButton*>(
                                      QStringLiteral("id%1").arg(CFilterSheet::IDC_APPLY)),
                                  Qt::LeftButton);
            QTest::mouseClick(sheet.findChild<QAbstractButton*>(QStringLiteral("idClose")),
                              Qt::LeftButton);
        });
    EXPECT_TRUE(met);
    for (const CMessageResponder::Message& message : messages.Messages())
        boxes << message.text;
    return boxes;
}

// The keys of the records the link's recordset holds, in order.
QString SelectedKeys()
{
    CDatabaseLink& link = TheDatabaseLink();
    QStringList keys;
    for (const QString& key : link.GetColumnValues(QStringLiteral("code")))
        keys << key;
    return keys.join(u',');
}

// Each date of the table typed into Filter... in turn, in the designer of
// a German shop whose sign is linked to deliveries with a field "due".
void ExpectDatesSelect(CMainFrame* designer, CMessageResponder& messages)
{
    for (const TypedDate& date : kGermanDates) {
        SCOPED_TRACE(date.typed);
        const QString before = SelectedKeys();
        const QStringList boxes = FilterByTypedDate(designer, messages, QString::fromUtf8(date.typed));
        if (*date.selected) {
            EXPECT_EQ(boxes, QStringList());
            EXPECT_EQ(SelectedKeys(), QLatin1String(date.selected));
        } else {
            ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
            EXPECT_TRUE(boxes.front().startsWith(
                QStringLiteral("\"%1\" is not a date.").arg(QString::fromUtf8(date.typed))))
                << boxes.front().toStdString();
            EXPECT_EQ(SelectedKeys(), before);
        }
    }
}

TEST_P(ServerSignRoadTest, ADateTypedIntoTheFilterSelectsItsRecords)
{
    CThrowawayServer server;
    if (const QString missing = Missing(server); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const QString connection = Connection(server);
    // The server reads a date of numbers as its default style does, the
    // month first.
    ASSERT_EQ(server.Execute({"CREATE TABLE deliveries (code text PRIMARY KEY, due date)",
                              "INSERT INTO deliveries VALUES ('D1', '2024-01-05'), "
                              "('D2', '2024-01-06'), ('D3', '2024-01-05'), "
                              "('D4', '2024-04-03'), ('D5', '2024-03-04')"}),
              QString());
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Code"), QStringLiteral("code"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, connection,
                             ChooseTable(QStringLiteral("deliveries")), QStringLiteral("code")))
        << messages.LastText().toStdString();
    ASSERT_EQ(SelectedKeys(), "D1,D2,D3,D4,D5");
    ExpectDatesSelect(designer, messages);
}

// The same dates typed into Filter... over a text file of deliveries.
TEST_F(LinkedSignRoadTest, ADateTypedIntoTheFilterOfAFileSelectsItsRecords)
{
    const QString file = home.FilePath(QStringLiteral("deliveries.csv"));
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("code,due\r\nD1,2024-01-05\r\nD2,2024-01-06\r\nD3,2024-01-05\r\n"
                  "D4,2024-04-03\r\nD5,2024-03-04\r\n");
    }
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Code"), QStringLiteral("code"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ConnectTextFile(designer, file);
    FrameHooks().chooseFile = nullptr;
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    ASSERT_EQ(SelectedKeys(), "D1,D2,D3,D4,D5");
    ExpectDatesSelect(designer, messages);
}

// The Compound Filter of Filter...'s grid page over a server's field of
// dates and one of numbers, in a German shop: a date typed as the shop
// writes it selects the records of that day, a number those whose amount
// starts with it, both together those of both; a text that starts no date
// or number generates no record, and says so.
struct CompoundCase
{
    const char* field1;
    const char* data1;
    const char* field2;
    const char* data2;
    // The records generated; the box shown, if any, starts so.
    const char* count;
    const char* refusal;
};

const CompoundCase kCompoundCases[] = {
    {"datum", "03.04.2024", "", "", "2", ""},
    {"datum", "3.4.2024", "", "", "2", ""},
    {"datum", "2024-03-04", "", "", "1", ""},
    {"preis", "12", "", "", "3", ""},
    {"preis", "12,5", "", "", "1", ""},
    {"datum", "03.04.2024", "preis", "120", "1", ""},
    {"gestempelt", "03.04.2024", "", "", "2", ""},
    {"datum", "morgen", "", "", "0", "No records generated by this filter."},
    {"preis", "zwanzig", "", "", "0", "No records generated by this filter."},
};

TEST_P(ServerSignRoadTest, TheCompoundFilterFindsTheDatesAndNumbersAGermanShopTypes)
{
    CThrowawayServer server;
    if (const QString missing = Missing(server); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const QString connection = Connection(server);
    ASSERT_EQ(server.Execute({"CREATE TABLE lieferungen (code text PRIMARY KEY, datum date, "
                              "preis numeric(8,2), gestempelt timestamp)",
                              "INSERT INTO lieferungen VALUES "
                              "('L1', '2024-04-03', 12, '2024-04-03 08:15'), "
                              "('L2', '2024-03-04', 12.5, '2024-03-04 00:00'), "
                              "('L3', '2024-04-03', 120, '2024-04-03 23:59:59'), "
                              "('L4', '2024-01-05', 7, '2024-04-04 00:00')"}),
              QString());
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Code"), QStringLiteral("code"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, connection,
                             ChooseTable(QStringLiteral("lieferungen")), QStringLiteral("code")))
        << messages.LastText().toStdString();
    ASSERT_EQ(SelectedKeys(), "L1,L2,L3,L4");

    // Database > Filter..., Compound Filter... on the grid page, the fields
    // chosen and the data typed, Apply; the count and the boxes; OK when
    // it generated records (the last case), else Cancel.
    const auto compound = [this](const CompoundCase& filter, bool ok) {
        messages.Clear();
        QString count;
        bool answered = false;
        EXPECT_TRUE(WhileModal<CFilterSheet>(
            [this] {
                designer->UpdateActionsNow();
                designer->ExecuteCommand(ID_RECORD_FILTER);
            },
            [&](CFilterSheet& sheet) {
                sheet.Tabs()->setCurrentIndex(0);
                CAnswer<CCompoundFilterDlg> answer([&](CCompoundFilterDlg* dialog) {
                    const auto child = [dialog](int id) {
                        return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
                    };
                    const std::pair<const char*, const char*> rows[] = {
                        {filter.field1, filter.data1}, {filter.field2, filter.data2}};
                    for (int i = 0; i < 2; ++i) {
                        if (!*rows[i].first)
                            continue;
                        auto* field =
                            qobject_cast<QComboBox*>(child(CCompoundFilterDlg::IDC_FIELD1 + i));
                        field->setCurrentIndex(field->findText(QLatin1String(rows[i].first)));
                        QTest::keyClicks(
                            qobject_cast<QLineEdit*>(child(CCompoundFilterDlg::IDC_DATA1 + i)),
                            QString::fromUtf8(rows[i].second));
                    }
                    QTest::mouseClick(
                        qobject_cast<QAbstractButton*>(child(CCompoundFilterDlg::IDC_APPLY)),
                        Qt::LeftButton);
                    count = qobject_cast<QLabel*>(child(CCompoundFilterDlg::IDC_COUNT))->text();
                    QTest::mouseClick(dialog->findChild<QPushButton*>(
                                          ok ? QStringLiteral("idOK") : QStringLiteral("idCancel")),
                                      Qt::LeftButton);
                });
                QTest::mouseClick(sheet.findChild<QAbstractButton*>(
                                      QStringLiteral("id%1").arg(CFilterSheet::IDC_COMPOUND)),
                                  Qt::LeftButton);
                answered = answer.Answered();
                QTest::mouseClick(sheet.findChild<QAbstractButton*>(QStringLiteral("idClose")),
                                  Qt::LeftButton);
            }));
        EXPECT_TRUE(answered);
        return count;
    };
    for (const CompoundCase& filter : kCompoundCases) {
        SCOPED_TRACE(std::string(filter.field1) + " " + filter.data1 + " " + filter.field2 + " " +
                     filter.data2);
        EXPECT_EQ(compound(filter, false), QLatin1String(filter.count));
        if (*filter.refusal) {
            ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
            EXPECT_TRUE(messages.LastText().startsWith(QString::fromUtf8(filter.refusal)))
                << messages.LastText().toStdString();
        } else {
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        }
        EXPECT_EQ(SelectedKeys(), "L1,L2,L3,L4");
    }
    // OK: the sign's records are those the filter generated.
    EXPECT_EQ(compound(kCompoundCases[0], true), "2");
    EXPECT_EQ(SelectedKeys(), "L1,L3");
}

// "Starts with" in the Compound Filter and in the navigator's search, as a
// shop uses them on its sales linked through each kind of link (a text
// file, an SQLite file, PostgreSQL through its own link and its ODBC
// driver), under German and under English: the sign linked in the wizard,
// saved and opened with File > Open; Database > Filter..., Compound
// Filter... with the field chosen and the text typed; then the navigator's
// Data box at the designer's print station. A text starts a name; a number
// is found by its first digits and, typed with the user's decimal
// separator, by the digits it shows; a date by its ISO form, as a whole
// date typed as the user writes one, and, where its dates are shown in the
// user's short form, by the first characters of that form.
struct StartCase
{
    const char* language; // "de", "en", or empty for both
    const char* field;
    const char* typed;
    // The keys found; where the link shows its dates as it holds them (in
    // ISO form) heldKeys when given.
    const char* keys;
    const char* heldKeys = nullptr;
};

const StartCase kStartCases[] = {
    {"", "name", "Wa", "A3"},
    {"", "name", "B", "A1,A4"},
    {"", "name", "Z", ""},
    {"", "price", "12", "A1,A2"},
    {"", "price", "11", "A4"},
    {"de", "price", "12,5", "A1"},
    {"de", "price", "12,50", "A1"},
    {"de", "price", "1,2", "A3"},
    {"en", "price", "12.5", "A1"},
    {"en", "price", "12.50", "A1"},
    {"en", "price", "1.2", "A3"},
    {"", "price", "abc", ""},
    {"", "sold", "2026-12", "A1,A2"},
    {"", "sold", "2026-11-30", "A3"},
    {"de", "sold", "30.11.2026", "A3"},
    {"de", "sold", "30.11.26", "A3"},
    {"de", "sold", "30.11.", "A3,A4", ""},
    {"de", "sold", "01.12", "A1", ""},
    {"en", "sold", "11/30/2026", "A3"},
    {"en", "sold", "11/30", "A3,A4", ""},
    {"en", "sold", "12/1", "A1,A2", ""},
    {"", "sold", "abc", ""},
};

class StartsWithRoadTest
    : public LinkedSignRoadTest,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*>>
{
protected:
    QString Link() const { return QLatin1String(std::get<0>(GetParam())); }
    bool German() const { return QLatin1String(std::get<1>(GetParam())) == QLatin1String("de"); }
    bool OnServer() const { return Link() == "Postgres" || Link() == "Odbc"; }

    // The keys sorted, joined by commas.
    static QString Sorted(QStringList keys)
    {
        keys.sort();
        return keys.join(u',');
    }

    // Database > Filter..., Compound Filter... on the grid page: the field
    // chosen, the text typed, Apply. OK when it generated records, and the
    // sign's records then read; the statement page's Clear and Apply bring
    // back every record. The count shown, the boxes, the keys selected.
    struct CCompound
    {
        QString count;
        QStringList boxes;
        QString keys;
    };
    CCompound Compound(const QString& field, const QString& typed)
    {
        CCompound result;
        messages.Clear();
        bool answered = false;
        EXPECT_TRUE(WhileModal<CFilterSheet>(
            [this] {
                designer->UpdateActionsNow();
                designer->ExecuteCommand(ID_RECORD_FILTER);
            },
            [&](CFilterSheet& sheet) {
                sheet.Tabs()->setCurrentIndex(0);
                CAnswer<CCompoundFilterDlg> answer([&](CCompoundFilterDlg* dialog) {
                    const auto child = [dialog](int id) {
                        return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
                    };
                    auto* fields = qobject_cast<QComboBox*>(child(CCompoundFilterDlg::IDC_FIELD1));
                    fields->setCurrentIndex(fields->findText(field));
                    QTest::keyClicks(qobject_cast<QLineEdit*>(child(CCompoundFilterDlg::IDC_DATA1)),
                                     typed);
                    QTest::mouseClick(
                        qobject_cast<QAbstractButton*>(child(CCompoundFilterDlg::IDC_APPLY)),
                        Qt::LeftButton);
                    result.count =
                        qobject_cast<QLabel*>(child(CCompoundFilterDlg::IDC_COUNT))->text();
                    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("idOK"));
                    QTest::mouseClick(ok->isEnabled() ? ok
                                                      : dialog->findChild<QPushButton*>(
                                                            QStringLiteral("idCancel")),
                                      Qt::LeftButton);
                });
                QTest::mouseClick(sheet.findChild<QAbstractButton*>(
                                      QStringLiteral("id%1").arg(CFilterSheet::IDC_COMPOUND)),
                                  Qt::LeftButton);
                answered = answer.Answered();
                for (const CMessageResponder::Message& message : messages.Messages())
                    result.boxes << message.text;
                result.keys = Sorted(SelectedKeys().split(u',', Qt::SkipEmptyParts));
                sheet.Tabs()->setCurrentIndex(1);
                sheet.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(CFilterSheet::IDC_CLEAR))
                    ->click();
                sheet.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(CFilterSheet::IDC_APPLY))
                    ->click();
                QTest::mouseClick(sheet.findChild<QAbstractButton*>(QStringLiteral("idClose")),
                                  Qt::LeftButton);
            }));
        EXPECT_TRUE(answered);
        return result;
    }
};

TEST_P(StartsWithRoadTest, TheCompoundFilterAndTheSearchFindWhatStartsWithTheTypedText)
{
    std::optional<CThrowawayServer> server;
    QString source;
    int type = kDatabaseTypeConnectionString;
    const char* rows[4][4] = {{"A1", "Bolt", "12.50", "2026-12-01"},
                              {"A2", "Nut", "12.90", "2026-12-15"},
                              {"A3", "Washer", "1.25", "2026-11-30"},
                              {"A4", "Bracket", "112.00", "2025-11-30"}};
    if (OnServer()) {
        server.emplace();
        if (const QString missing = server->Missing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        if (Link() == "Odbc" &&
            (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) ||
             !RegisteredOdbcDrivers().contains(QStringLiteral("PostgreSQL Unicode"))))
            GTEST_SKIP() << "Qt's ODBC driver or the PostgreSQL ODBC driver is not installed";
        ASSERT_TRUE(server->Started()) << server->Error().toStdString();
        QByteArray insert = "INSERT INTO sales VALUES ";
        for (const auto& row : rows)
            insert += QStringLiteral("('%1', '%2', %3, '%4'),")
                          .arg(row[0], row[1], row[2], row[3])
                          .toUtf8();
        insert.chop(1);
        ASSERT_EQ(server->Execute({"CREATE TABLE sales (code text PRIMARY KEY, name text, "
                                   "price numeric(8,2), sold date)",
                                   insert.constData()}),
                  QString());
        source = Link() == "Odbc" ? server->OdbcConnectionText() : server->ConnectionText();
    } else if (Link() == "Sqlite") {
        const QString path = QDir(folder).filePath(QStringLiteral("sales.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "sales-fixture");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE sales (code TEXT PRIMARY KEY, name TEXT, "
                               "price REAL, sold DATE)"));
            for (const auto& row : rows) {
                q.prepare("INSERT INTO sales VALUES (?, ?, ?, ?)");
                q.addBindValue(QLatin1String(row[0]));
                q.addBindValue(QLatin1String(row[1]));
                q.addBindValue(QByteArray(row[2]).toDouble());
                q.addBindValue(QLatin1String(row[3]));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("sales-fixture");
        source = QStringLiteral("Driver={SQLite3};Database=") + path;
    } else {
        // The shop's own file, its prices written as its language writes
        // them.
        source = QDir(folder).filePath(QStringLiteral("sales.csv"));
        QFile csv(source);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("code;name;price;sold\r\n");
        for (const auto& row : rows) {
            QString price = QLatin1String(row[2]);
            if (German())
                price.replace(u'.', u',');
            csv.write(QStringLiteral("%1;%2;%3;%4\r\n")
                          .arg(row[0], row[1], price, row[3])
                          .toUtf8());
        }
        type = kDatabaseTypeText;
    }

    const CScopedLocale before{QLocale()};
    SetLocale(German() ? QLocale(QLocale::German, QLocale::Germany)
                       : QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Code"), QStringLiteral("code"), 20);
    FieldText(QStringLiteral("Name"), QStringLiteral("name"), 60);
    FieldText(QStringLiteral("Price"), QStringLiteral("price"), 100);
    FieldText(QStringLiteral("Sold"), QStringLiteral("sold"), 140);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    if (type == kDatabaseTypeText) {
        ConnectTextFile(designer, source);
        FrameHooks().chooseFile = nullptr;
    } else {
        ASSERT_TRUE(LinkInWizard(type, source, ChooseTable(QStringLiteral("sales")),
                                 QStringLiteral("code")))
            << messages.LastText().toStdString();
    }
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    ASSERT_EQ(Sorted(SelectedKeys().split(u',')), "A1,A2,A3,A4");
    // How the sign shows its dates: in the user's short form, or as the
    // link holds them.
    TheDatabaseLink().MoveFirst();
    const bool heldAsIso =
        TheDatabaseLink().GetFieldValue(QStringLiteral("sold")).startsWith(QLatin1String("20"));
    // A server's dates are dates; a text file's are held as the file writes
    // them.
    if (OnServer() || Link() == "Csv") {
        EXPECT_EQ(heldAsIso, !OnServer());
    }

    const QString language = German() ? QStringLiteral("de") : QStringLiteral("en");
    QVector<const StartCase*> cases;
    for (const StartCase& c : kStartCases) {
        if (!*c.language || language == QLatin1String(c.language))
            cases << &c;
    }
    const auto expected = [heldAsIso](const StartCase& c) {
        return QLatin1String(heldAsIso && c.heldKeys ? c.heldKeys : c.keys);
    };
    for (const StartCase* c : std::as_const(cases)) {
        SCOPED_TRACE(std::string("Compound Filter: ") + c->field + " " + c->typed);
        const CCompound found = Compound(QLatin1String(c->field), QString::fromUtf8(c->typed));
        const QString keys = expected(*c);
        if (keys.isEmpty()) {
            EXPECT_EQ(found.count, "0");
            EXPECT_EQ(found.boxes, QStringList{"No records generated by this filter."});
            EXPECT_EQ(found.keys, "A1,A2,A3,A4");
        } else {
            EXPECT_EQ(found.count, QString::number(keys.count(u',') + 1));
            EXPECT_EQ(found.boxes, QStringList());
            EXPECT_EQ(found.keys, keys);
        }
    }

    // The navigator's Data box at the station: typed, and the search runs
    // once the typing pauses.
    const CStation station = DesignerStation();
    EXPECT_EQ(BoxesOf(station.open), QStringList());
    CRecordNavigator* navigator = station.navigator();
    ASSERT_NE(navigator, nullptr);
    const auto control = [navigator](int id) {
        return navigator->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
    };
    auto* fields = qobject_cast<QComboBox*>(control(CRecordNavigator::IDC_FIELD));
    auto* data = qobject_cast<QComboBox*>(control(CRecordNavigator::IDC_DATA));
    auto* count = qobject_cast<QLabel*>(control(CRecordNavigator::IDC_COUNT));
    ASSERT_TRUE(fields && data && count);
    for (const StartCase* c : std::as_const(cases)) {
        SCOPED_TRACE(std::string("search: ") + c->field + " " + c->typed);
        const int index = fields->findText(QLatin1String(c->field));
        ASSERT_GE(index, 0);
        if (fields->currentIndex() != index) {
            fields->setCurrentIndex(index);
            emit fields->activated(index);
        }
        data->lineEdit()->clear();
        messages.Clear();
        QTest::keyClicks(data->lineEdit(), QString::fromUtf8(c->typed));
        ASSERT_TRUE(QTest::qWaitFor([navigator] { return !navigator->IsSearchPending(); }, 10000));
        const QString keys = expected(*c);
        if (keys.isEmpty()) {
            EXPECT_EQ(messages.LastText(), QStringLiteral("No records found where \"%1\" starts "
                                                          "with \"%2\"")
                                               .arg(QLatin1String(c->field),
                                                    QString::fromUtf8(c->typed)));
        } else {
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            EXPECT_EQ(Sorted(SelectedKeys().split(u',', Qt::SkipEmptyParts)), keys);
            EXPECT_EQ(count->text(), QString::number(keys.count(u',') + 1));
        }
    }
    station.leave();
}

INSTANTIATE_TEST_SUITE_P(
    Links, StartsWithRoadTest,
    ::testing::Combine(::testing::Values("Csv", "Sqlite", "Postgres", "Odbc"),
                       ::testing::Values("de", "en")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
    });

// A server linked in the wizard through a custom view written in its Custom
// Views box is the user's own: the sign saved and opened again, twice, asks
// nothing and reads through the view.
TEST_P(ServerSignRoadTest, AViewChosenInTheWizardIsAgreedWithItsServer)
{
    CThrowawayServer server;
    if (const QString missing = Missing(server); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const QString connection = Connection(server);
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text)",
                              "INSERT INTO products VALUES ('A1', 'Bolt'), ('A2', 'Nut')"}),
              QString());
    const QString view = QStringLiteral("Nuts only");
    const QString query = QStringLiteral("SELECT code, name FROM products WHERE name = 'Nut'");
    ASSERT_NE(StartDesigner(), nullptr);
    messages.Clear();
    FieldText(QStringLiteral("Name"), QStringLiteral("name"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    const auto useView = [&](CConnectionWizard& wizard) {
        CAnswer<CCustomViewsDlg> answer([&](CCustomViewsDlg* dialog) {
            const auto child = [dialog](int id) {
                return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
            };
            qobject_cast<QLineEdit*>(child(CCustomViewsDlg::IDC_NAME))->setText(view);
            qobject_cast<QPlainTextEdit*>(child(CCustomViewsDlg::IDC_QUERY))->setPlainText(query);
            QTest::mouseClick(qobject_cast<QAbstractButton*>(child(CCustomViewsDlg::IDC_ADD)),
                              Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("idOK")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(wizard.currentPage()->findChild<QPushButton*>(QStringLiteral("id1260")),
                          Qt::LeftButton);
        EXPECT_TRUE(answer.Answered());
    };
    ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, connection, useView,
                             QStringLiteral("code")))
        << messages.LastText().toStdString();
    EXPECT_EQ(TheDatabaseLink().m_customViewQuery, query);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        messages.Clear();
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        ASSERT_TRUE(TheDatabaseLink().IsConnected());
        EXPECT_EQ(TheDatabaseLink().GetRecordCount(), 1);
        EXPECT_EQ(TheDatabaseLink().GetFieldValue(QStringLiteral("name")), "Nut");
    }
}

// A value past what the link reads, held by a table and made by a view of
// the server: the sign linked to each in the wizard and browsed at the
// designer's station stops with the field named, and the value never
// reaches the program (what the server sends passes through a relay that
// counts it).
TEST_P(ServerSignRoadTest, AValueTooLongForTheLinkNeverLeavesTheServer)
{
    CThrowawayServer server;
    if (const QString missing = Missing(server); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    CSocketRelay relay(
        QDir(server.Socket()).filePath(QStringLiteral(".s.PGSQL.%1").arg(server.Port())));
    ASSERT_TRUE(relay.Listening());
    const QString connection = Connection(server).replace(server.Socket(), relay.Folder());
    // One megabyte past the bound, of characters of one byte each.
    constexpr int kLength = CDatabaseLink::kMaxValueBytes + (1 << 20);
    const QByteArray fill = QStringLiteral("repeat('x', %1)").arg(kLength).toLatin1();
    ASSERT_EQ(
        server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text, "
                        "price numeric(8,2), note text)",
                        "INSERT INTO products VALUES ('A1', 'Bolt', 7, 'short')",
                        QByteArray("INSERT INTO products VALUES ('A2', 'Nut', 12.5, " + fill + ")")
                            .constData(),
                        QByteArray("CREATE VIEW made AS SELECT code, name, price, 'short' "
                                   "AS note FROM products WHERE code = 'A1' UNION ALL "
                                   "SELECT 'A9', 'Pin', 1, " +
                                   fill)
                            .constData()}),
        QString());
    ASSERT_EQ(server.Value(QStringLiteral("SELECT max(octet_length(note)) FROM products")).toInt(),
              kLength);
    for (const char* table : {"products", "made"}) {
        SCOPED_TRACE(table);
        ASSERT_NE(StartDesigner(), nullptr);
        FieldText(QStringLiteral("Name"), QStringLiteral("name"), 20);
        FieldText(QStringLiteral("Note"), QStringLiteral("note"), 60);
        ASSERT_TRUE(TheDataSourceMap().Rebuild());
        messages.Clear();
        const qint64 before = relay.BytesToClients();
        ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, connection,
                                 ChooseTable(QString::fromLatin1(table)), QStringLiteral("code")))
            << messages.LastText().toStdString();
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        const CStation station = DesignerStation();
        const QStringList told = BoxesOf(station.open);
        station.leave();
        EXPECT_LT(relay.BytesToClients() - before, kLength / 4);
        // The failed reading is told once, naming the field.
        ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
        for (const QString& box : told)
            EXPECT_TRUE(box.contains(
                QStringLiteral("The query was stopped: its field \"note\" holds a value longer "
                               "than 16 MB, more than any element shows.")))
                << box.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ServerSignRoadTest, ::testing::Values("Postgres", "Odbc"),
                         [](const auto& info) { return std::string(info.param); });

// A custom view over a worksheet, written in the wizard's Custom Views box
// with the sheet's name as the wizard lists it: the sign links through it,
// opens again and prints the records the view selects.
TEST_F(LinkedSignRoadTest, CustomViewOverAWorksheetPrintsItsRecords)
{
    const struct
    {
        const char* fixture;
        const char* sheet;
    } workbooks[] = {{"prices.xlsx", "Price List$"}, {"prices.xls", "Prices$"}};
    for (const auto& workbook : workbooks) {
        SCOPED_TRACE(workbook.fixture);
        const QString book = QDir(folder).filePath(QString::fromLatin1(workbook.fixture));
        QFile::remove(book);
        ASSERT_TRUE(QFile::copy(Fixture(workbook.fixture), book));
        const QString view = QStringLiteral("Under 100 %1").arg(workbook.fixture);
        const QString query =
            QStringLiteral("SELECT Name, Price FROM [%1] WHERE Price < 100 ORDER BY Price")
                .arg(QLatin1String(workbook.sheet));
        ASSERT_NE(StartDesigner(), nullptr);
        messages.Clear();
        FieldText(QStringLiteral("Name"), QStringLiteral("Name"), 20);
        ASSERT_TRUE(TheDataSourceMap().Rebuild());
        const auto useView = [&](CConnectionWizard& wizard) {
            // The sheet as the page lists it.
            auto* list = wizard.currentPage()->findChild<QListWidget*>(QStringLiteral("id1090"));
            EXPECT_EQ(list->findItems(QString::fromLatin1(workbook.sheet), Qt::MatchExactly).size(),
                      1);
            CAnswer<CCustomViewsDlg> answer([&](CCustomViewsDlg* dialog) {
                const auto child = [dialog](int id) {
                    return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
                };
                qobject_cast<QLineEdit*>(child(CCustomViewsDlg::IDC_NAME))->setText(view);
                qobject_cast<QPlainTextEdit*>(child(CCustomViewsDlg::IDC_QUERY))
                    ->setPlainText(query);
                QTest::mouseClick(qobject_cast<QAbstractButton*>(child(CCustomViewsDlg::IDC_ADD)),
                                  Qt::LeftButton);
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("idOK")),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(
                wizard.currentPage()->findChild<QPushButton*>(QStringLiteral("id1260")),
                Qt::LeftButton);
            EXPECT_TRUE(answer.Answered());
        };
        ASSERT_TRUE(LinkInWizard(kDatabaseTypeExcel, book, useView, QStringLiteral("Name")))
            << messages.LastText().toStdString();
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(TheDatabaseLink().m_customViewQuery, query);
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        ASSERT_TRUE(TheDatabaseLink().IsConnected());

        const QString pdf = home.FilePath(QStringLiteral("view-%1.pdf").arg(workbook.fixture));
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenStationToFile(designer, commands, batch));
        PrintAllAnsweringYes(designer, messages);
        EXPECT_EQ(messages.LastText(), "Print 2 signs ?");
        EXPECT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        FrameHooks().chooseFile = nullptr;
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8("Crème brûlée"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Widget, large"))) << text.toStdString();
        EXPECT_EQ(text.count(u'\u263A'), 0) << text.toStdString();
        messages.SetDefaultAnswer(0);
    }
}

// A data source the shop's IT person defined in odbc.ini, and the driver
// manager reads there ([Laden] for the PostgreSQL server, through
// PostgreSQL's ODBC driver): Database > Connect with DSN=Laden, alone and
// with the user and a password, links the sign; it is saved, opened again
// with File > Open and prints every record from the designer's station and
// from the print front end's. Its yes/no column prints TRUE and FALSE, as
// through PostgreSQL's own link, and the front end's print-to-file box
// opens in the sign's folder.
TEST_F(LinkedSignRoadTest, DataSourceDefinedInOdbcIniPrintsFromBothStations)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) ||
        !RegisteredOdbcDrivers().contains(QStringLiteral("PostgreSQL Unicode")))
        GTEST_SKIP() << "Qt's ODBC driver or the PostgreSQL ODBC driver is not installed";
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text, "
                              "price numeric(8,2), organic boolean)",
                              "INSERT INTO products VALUES ('A1', 'Bolt', 7, true), "
                              "('A2', 'Nut', 12.5, false)"}),
              QString());
    const QString odbcIni = home.FilePath(QStringLiteral("odbc.ini"));
    {
        QFile ini(odbcIni);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Laden]\nDriver = PostgreSQL Unicode\nServername = %1\n"
                                 "Port = %2\nDatabase = postgres\nUsername = tabrel\n")
                      .arg(server.Socket())
                      .arg(server.Port())
                      .toUtf8());
    }
    const CScopedEnv userDataSources("ODBCINI", QFile::encodeName(odbcIni));

    for (const QString& connection :
         {QStringLiteral("DSN=Laden"), QStringLiteral("DSN=Laden;UID=tabrel;PWD=geheim")}) {
        SCOPED_TRACE(connection.toStdString());
        ASSERT_NE(StartDesigner(), nullptr);
        messages.Clear();
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        FieldText(QStringLiteral("Name"), QStringLiteral("name"), 20);
        FieldText(QStringLiteral("Organic"), QStringLiteral("organic"), 60);
        ASSERT_TRUE(TheDataSourceMap().Rebuild());
        ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, connection,
                                 ChooseTable(QStringLiteral("products")), QStringLiteral("code")))
            << messages.LastText().toStdString();
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(TheDatabaseLink().m_dataSource, connection);

        const QString designed = home.FilePath(QStringLiteral("designer.pdf"));
        QFile::remove(designed);
        PrintEveryRecord(DesignerStation(), designed);
        const QString byDesigner = PdfText(designed);
        EXPECT_EQ(byDesigner.count(QStringLiteral("Bolt")), 1) << byDesigner.toStdString();
        EXPECT_EQ(byDesigner.count(QStringLiteral("Nut")), 1) << byDesigner.toStdString();
        EXPECT_EQ(byDesigner.count(QStringLiteral("TRUE")), 1) << byDesigner.toStdString();
        EXPECT_EQ(byDesigner.count(QStringLiteral("FALSE")), 1) << byDesigner.toStdString();

        ASSERT_NE(StartFrontEnd(), nullptr);
        const QString printed = home.FilePath(QStringLiteral("front-end.pdf"));
        QFile::remove(printed);
        const QString boxFolder = PrintEveryRecord(FrontEndStation(), printed);
        EXPECT_EQ(QDir::cleanPath(boxFolder), QDir::cleanPath(folder));
        const QString byFrontEnd = PdfText(printed);
        EXPECT_EQ(byFrontEnd.count(QStringLiteral("Bolt")), 1) << byFrontEnd.toStdString();
        EXPECT_EQ(byFrontEnd.count(QStringLiteral("TRUE")), 1) << byFrontEnd.toStdString();
        EXPECT_EQ(byFrontEnd.count(QStringLiteral("FALSE")), 1) << byFrontEnd.toStdString();
    }
}

// A data source taken out of odbc.ini while the station is open on its
// sign, its server stopped: Print says that the data source is not
// defined, not that the server cannot be reached; defined again and the
// server back, Print prints.
TEST_F(LinkedSignRoadTest, ADataSourceTakenOutOfOdbcIniUnderTheStationIsToldSo)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) ||
        !RegisteredOdbcDrivers().contains(QStringLiteral("PostgreSQL Unicode")))
        GTEST_SKIP() << "Qt's ODBC driver or the PostgreSQL ODBC driver is not installed";
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text)",
                              "INSERT INTO products VALUES ('A1', 'Bolt'), ('A2', 'Nut')"}),
              QString());
    const QString odbcIni = home.FilePath(QStringLiteral("odbc.ini"));
    // A name of its own: the driver manager keeps what it read of a data
    // source's settings for a while, whatever file it read them from.
    const QByteArray markt = QStringLiteral("[Markt]\nDriver = PostgreSQL Unicode\n"
                                            "Servername = %1\nPort = %2\nDatabase = postgres\n"
                                            "Username = tabrel\n")
                                 .arg(server.Socket())
                                 .arg(server.Port())
                                 .toUtf8();
    const auto define = [&odbcIni](const QByteArray& sections) {
        QFile ini(odbcIni);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(sections);
    };
    ASSERT_NO_FATAL_FAILURE(define(markt));
    const CScopedEnv userDataSources("ODBCINI", QFile::encodeName(odbcIni));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Name"), QStringLiteral("name"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ASSERT_TRUE(LinkInWizard(kDatabaseTypeConnectionString, QStringLiteral("DSN=Markt"),
                             ChooseTable(QStringLiteral("products")), QStringLiteral("code")))
        << messages.LastText().toStdString();

    const QString pdf = home.FilePath(QStringLiteral("taken-out.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    const CStation station = DesignerStation();
    EXPECT_EQ(BoxesOf(station.open), QStringList());
    CPrintBatchDlg* batch = station.batch();
    ASSERT_NE(batch, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
    EXPECT_EQ(Print(station), QStringList());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(define("[Elsewhere]\nDriver = PostgreSQL Unicode\n"));
        ASSERT_TRUE(server.Stop());
        const QStringList boxes = Print(station);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.front().contains(QStringLiteral("\"Markt\" is not defined")))
            << boxes.front().toStdString();
        EXPECT_TRUE(boxes.front().contains(odbcIni)) << boxes.front().toStdString();
        EXPECT_FALSE(boxes.front().contains(QStringLiteral("cannot be reached")))
            << boxes.front().toStdString();

        ASSERT_NO_FATAL_FAILURE(define(markt));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        EXPECT_EQ(Print(station), QStringList());
    }
    station.leave();
    FrameHooks().chooseFile = nullptr;
}

// The report a person sees of the last error told, met while linking in
// the wizard: what the database said, and nothing of a sign linked before
// nor of a server to start.
void ExpectLinkingReport(const CMessageResponder& messages)
{
    ASSERT_FALSE(messages.Messages().empty());
    const CMessageResponder::Message& told = messages.Messages().back();
    EXPECT_EQ(told.helpId, CMdacErrorDlg::kLinkingReport);
    const CMdacErrorDlg report(told.text, nullptr,
                               told.helpId == CMdacErrorDlg::kLinkingReport);
    QStringList texts;
    for (const QLabel* label : report.findChildren<QLabel*>())
        texts << label->text();
    const QString shown = texts.join(u'\n');
    for (const char* words : {"The sign's data", "since the sign was linked", "is running"})
        EXPECT_FALSE(shown.contains(QLatin1String(words))) << words << "\n"
                                                           << shown.toStdString();
}

// A data source that no odbc.ini defines: the wizard says that it is not
// defined and names the files the driver manager looked in, the user's
// (ODBCINI) and the system's; it keeps the page, and a second try says so
// again.
TEST_F(LinkedSignRoadTest, ADataSourceNoOdbcIniDefinesIsToldSo)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC driver is not installed";
    const QString odbcIni = home.FilePath(QStringLiteral("odbc.ini"));
    {
        QFile ini(odbcIni);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Elsewhere]\nDriver = PostgreSQL Unicode\nServername = /nowhere\n");
    }
    const CScopedEnv userDataSources("ODBCINI", QFile::encodeName(odbcIni));
    ASSERT_NE(StartDesigner(), nullptr);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        messages.Clear();
        EXPECT_FALSE(LinkInWizard(kDatabaseTypeConnectionString,
                                  QStringLiteral("DSN=Nirgends;UID=anna;PWD=geheim"),
                                  ChooseTable(QStringLiteral("products")), QStringLiteral("code")));
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        const QString said = messages.LastText();
        for (const QString& words :
             {QStringLiteral("\"Nirgends\" is not defined"), odbcIni,
              QDir(qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc")))
                  .filePath(QStringLiteral("odbc.ini"))})
            EXPECT_TRUE(said.contains(words)) << words.toStdString() << "\n" << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("cannot be reached"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("geheim"))) << said.toStdString();
        ExpectLinkingReport(messages);
        EXPECT_FALSE(TheDatabaseLink().IsConnected());
    }
}

// A workbook and a text file typed in the wizard that are not there: the
// wizard says so, as an error met linking, and keeps the page.
TEST_F(LinkedSignRoadTest, AFileThatIsNotThereIsToldAsMetLinking)
{
    ASSERT_NE(StartDesigner(), nullptr);
    for (const auto& [type, name] : {std::pair{kDatabaseTypeExcel, "gone.xlsx"},
                                     std::pair{kDatabaseTypeText, "gone.csv"}}) {
        SCOPED_TRACE(name);
        messages.Clear();
        const QString gone = QDir(folder).filePath(QString::fromLatin1(name));
        EXPECT_FALSE(LinkInWizard(type, gone, ChooseTable(QStringLiteral("Sheet1$")),
                                  QStringLiteral("Name")));
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        EXPECT_TRUE(messages.LastText().contains(QString::fromLatin1(name)))
            << messages.LastText().toStdString();
        ExpectLinkingReport(messages);
        EXPECT_FALSE(TheDatabaseLink().IsConnected());
    }
}

// A text file linked with its three columns, then written anew with six
// while its schema file was deleted: Database > Connect leaves the schema
// file deleted until the file is read in the wizard, on the same file
// lists all six on the last page, and the sign, saved and opened again,
// reads all six; so with the field names in the first row and without.
TEST_F(LinkedSignRoadTest, TextFileRewrittenWithMoreColumnsShowsThemWhenLinkedAgain)
{
    const QString file = QDir(folder).filePath(QStringLiteral("stock.csv"));
    const QString schemaFile = QDir(folder).filePath(QStringLiteral("SCHEMA.INI"));
    const auto write = [&file](const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    const struct
    {
        bool header;
        const char* three;
        const char* six;
        QStringList threeNames;
        QStringList sixNames;
    } files[] = {
        {true, "code,name,price\nA1,Bolt,7\nA2,Nut,12\n",
         "code,name,price,weight,origin,organic\nA1,Bolt,7,1,DE,yes\nA2,Nut,12,2,PL,no\n",
         {"code", "name", "price"},
         {"code", "name", "price", "weight", "origin", "organic"}},
        {false, "A1,Bolt,7\nA2,Nut,12\n", "A1,Bolt,7,1,DE,yes\nA2,Nut,12,2,PL,no\n",
         {"F1", "F2", "F3"},
         {"F1", "F2", "F3", "F4", "F5", "F6"}},
    };
    for (const auto& each : files) {
        SCOPED_TRACE(each.header);
        QFile::remove(schemaFile);
        ASSERT_NO_FATAL_FAILURE(write(each.three));
        ASSERT_NE(StartDesigner(), nullptr);
        // Database > Connect, the file chosen, the first row taken as the
        // file has it; the fields the last page lists, and whether the
        // schema file was there when the wizard opened.
        const auto link = [&](QStringList* listed, bool* schemaAtOpening) {
            FrameHooks().chooseFile = [&file](QWidget*, const CFileChoice&) { return file; };
            CAnswer<CConnectionWizard> wizard([&](CConnectionWizard* w) {
                *schemaAtOpening = QFile::exists(schemaFile);
                const CWizardSteps steps(w);
                steps.ChooseTextFile();
                ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
                steps.On<QCheckBox>("id1098")->setChecked(each.header);
                steps.Press(QWizard::NextButton);
                ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
                auto* fields = steps.On<QTreeWidget>("id1099");
                for (int i = 0; i < fields->topLevelItemCount(); ++i)
                    *listed << fields->topLevelItem(i)->text(0);
                steps.Press(QWizard::FinishButton);
            });
            designer->UpdateActionsNow();
            designer->Action(ID_DATABASE_CONNECT)->trigger();
            FrameHooks().chooseFile = nullptr;
            EXPECT_TRUE(wizard.Answered());
        };
        QStringList listed;
        bool schemaAtOpening = false;
        link(&listed, &schemaAtOpening);
        EXPECT_EQ(listed, each.threeNames);
        EXPECT_EQ(TheDatabaseLink().FieldNames(), each.threeNames);

        ASSERT_NO_FATAL_FAILURE(write(each.six));
        ASSERT_TRUE(QFile::remove(schemaFile));
        listed.clear();
        link(&listed, &schemaAtOpening);
        EXPECT_FALSE(schemaAtOpening) << "the schema file was written back before the wizard";
        EXPECT_EQ(listed, each.sixNames);
        EXPECT_EQ(TheDatabaseLink().FieldNames(), each.sixNames);
        QSettings schema(schemaFile, QSettings::IniFormat);
        schema.beginGroup(QStringLiteral("stock.csv"));
        EXPECT_FALSE(schema.contains(QStringLiteral("Col3")) &&
                     !schema.contains(QStringLiteral("Col6")))
            << "the schema file declares the three old columns";

        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
        EXPECT_EQ(TheDatabaseLink().FieldNames(), each.sixNames);
    }
}

// A custom view over a workbook that names a sheet the workbook does not
// have: the wizard says so, naming the sheet and the workbook, and keeps
// the page of views.
TEST_F(LinkedSignRoadTest, ACustomViewNamingASheetNotInTheWorkbookSaysSo)
{
    for (const char* fixture : {"prices.xlsx", "prices.xls"}) {
        SCOPED_TRACE(fixture);
        const QString book = QDir(folder).filePath(QString::fromLatin1(fixture));
        QFile::remove(book);
        ASSERT_TRUE(QFile::copy(Fixture(fixture), book));
        ASSERT_NE(StartDesigner(), nullptr);
        messages.Clear();
        const QString view = QStringLiteral("Old prices %1").arg(QLatin1String(fixture));
        QString said;
        int page = -1;
        const auto useView = [&](CConnectionWizard& wizard) {
            CAnswer<CCustomViewsDlg> answer([&](CCustomViewsDlg* dialog) {
                const auto child = [dialog](int id) {
                    return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
                };
                qobject_cast<QLineEdit*>(child(CCustomViewsDlg::IDC_NAME))->setText(view);
                qobject_cast<QPlainTextEdit*>(child(CCustomViewsDlg::IDC_QUERY))
                    ->setPlainText(QStringLiteral("SELECT Name FROM [Old Prices$]"));
                QTest::mouseClick(qobject_cast<QAbstractButton*>(child(CCustomViewsDlg::IDC_ADD)),
                                  Qt::LeftButton);
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("idOK")),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(
                wizard.currentPage()->findChild<QPushButton*>(QStringLiteral("id1260")),
                Qt::LeftButton);
            ASSERT_TRUE(answer.Answered());
            said = messages.LastText();
            page = wizard.currentId();
        };
        EXPECT_FALSE(LinkInWizard(kDatabaseTypeExcel, book, useView, QStringLiteral("Name")));
        EXPECT_EQ(page, CConnectionWizard::kViewPage);
        for (const QString& words : {QStringLiteral("\"Old Prices$\""), QStringLiteral("sheet"),
                                     QString::fromLatin1(fixture)})
            EXPECT_TRUE(said.contains(words)) << words.toStdString() << "\n" << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("no such table"))) << said.toStdString();
        ExpectLinkingReport(messages);
    }
}

// A German shop's fruit list, its weights and prices written with decimal
// commas, linked in the wizard under German (typed Double as it proposes),
// saved, and opened and printed on the shop's second computer, set to
// English, from the designer and from the front end: every amount prints
// with the digits the file wrote; back on a German computer too.
TEST_F(LinkedSignRoadTest, AFileOfDecimalCommasPrintsItsAmountsUnderAnotherLanguage)
{
    const QString file = QDir(folder).filePath(QStringLiteral("obst.csv"));
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(QStringLiteral(u"Name;Gewicht;Preis\r\n\u00C4pfel Boskop;0,500;2,49\r\n"
                                 u"Birnen Williams;1,250;13,10\r\n")
                      .toUtf8());
    }
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Name"), QStringLiteral("Name"), 20);
    FieldText(QStringLiteral("Weight"), QStringLiteral("Gewicht"), 60);
    FieldText(QStringLiteral("Price"), QStringLiteral("Preis"), 100);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ConnectTextFile(designer, file);
    FrameHooks().chooseFile = nullptr;
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    QStringList types;
    for (const CTextField& field : TheDatabaseLink().m_textFields)
        types << field.type;
    EXPECT_EQ(types, (QStringList{"Text", "Double", "Double"}));
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());

    const struct
    {
        QLocale locale;
        const char* amounts[4];
    } computers[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), {"0.500", "2.49", "1.250", "13.10"}},
        {QLocale(QLocale::German, QLocale::Germany), {"0,500", "2,49", "1,250", "13,10"}},
    };
    // The sign opened on a computer of the locale, every record printed from
    // the designer's station and from the front end's: the two files.
    QStringList pdfs;
    const auto printFromBoth = [&](const QLocale& locale, const QString& stem) {
        SetLocale(locale);
        pdfs = {home.FilePath(stem + QStringLiteral(".pdf")),
                home.FilePath(stem + QStringLiteral("-front-end.pdf"))};
        for (const QString& pdf : pdfs)
            QFile::remove(pdf);
        ASSERT_NE(StartDesigner(), nullptr);
        ASSERT_NO_FATAL_FAILURE(OpenSign());
        PrintEveryRecord(DesignerStation(), pdfs[0]);
        ASSERT_NE(StartFrontEnd(), nullptr);
        PrintEveryRecord(FrontEndStation(), pdfs[1]);
    };
    for (const auto& computer : computers) {
        SCOPED_TRACE(computer.locale.name().toStdString());
        ASSERT_NO_FATAL_FAILURE(printFromBoth(computer.locale, QStringLiteral("designer")));
        for (const QString& pdf : pdfs) {
            SCOPED_TRACE(pdf.toStdString());
            const QString text = PdfText(pdf);
            EXPECT_TRUE(text.contains(QStringLiteral(u"\u00C4pfel Boskop"))) << text.toStdString();
            for (const char* amount : computer.amounts)
                EXPECT_EQ(text.count(QLatin1String(amount)), 1)
                    << amount << "\n" << text.toStdString();
        }
    }

    // A link made before the form of the numbers was kept: its section
    // names none, and a computer opening it, German or of another language,
    // reads the commas its file's numbers show, from the designer and from
    // the front end, and leaves the section as it was.
    const QString schemaFile = QDir(folder).filePath(QStringLiteral("SCHEMA.INI"));
    QByteArray schema;
    {
        QFile in(schemaFile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        schema = in.readAll();
    }
    ASSERT_TRUE(schema.contains("DecimalSymbol=,\r\n")) << schema.toStdString();
    schema.replace("DecimalSymbol=,\r\n", "");
    {
        QFile out(schemaFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(schema);
    }
    for (const auto& computer : computers) {
        SCOPED_TRACE(computer.locale.name().toStdString());
        ASSERT_NO_FATAL_FAILURE(printFromBoth(computer.locale, QStringLiteral("earlier")));
        for (const QString& pdf : pdfs) {
            SCOPED_TRACE(pdf.toStdString());
            const QString text = PdfText(pdf);
            for (const char* amount : computer.amounts)
                EXPECT_EQ(text.count(QLatin1String(amount)), 1) << amount << "\n"
                                                                << text.toStdString();
        }
    }
    QFile in(schemaFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), schema);
}

// A bakery's pre-packed labels, their prices from a list whose croissant
// has none and whose brioche reads "abc", linked in the wizard under French
// (the records in the order of their names), saved and opened again: Print
// All from the designer's station and from the front end's names the price
// element, both records and the value before anything prints. No prints
// nothing; Yes prints every label, the two prices blank, with nothing more
// asked.
TEST_F(LinkedSignRoadTest, APriceThatIsNoNumberOrEmptyIsNamedOnEveryStation)
{
    const QString file = QDir(folder).filePath(QStringLiteral("boulangerie.csv"));
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Nom;Prix\r\nBaguette;1,20\r\nCroissant;\r\nBrioche;abc\r\n");
    }
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::French, QLocale::France));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Nom"), QStringLiteral("Nom"), 20);
    auto* price =
        static_cast<CPriceField*>(TheElementList().CreateElement(QStringLiteral("CPriceField")));
    ASSERT_NE(price, nullptr);
    price->SetBounds(nullptr, CRect(300, 100, 600, 300));
    price->m_name = QStringLiteral("Prix");
    price->SetDataSource(SOURCE_DATABASE, QStringLiteral("Prix"));
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ConnectTextFile(designer, file);
    FrameHooks().chooseFile = nullptr;
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());

    const std::string question =
        "2 of the 3 records have values the sign reads as numbers that are no numbers, or "
        "prices left empty; their signs would print them blank or as 0:\nRecord 2, \"Prix\": "
        "\"abc\" is not a price.\nRecord 3, \"Prix\": the price is empty.\n\nPrint anyway?";
    for (const bool frontEnd : {false, true}) {
        SCOPED_TRACE(frontEnd ? "the front end" : "the designer");
        if (frontEnd) {
            ASSERT_NE(StartFrontEnd(), nullptr);
        } else {
            ASSERT_NE(StartDesigner(), nullptr);
            ASSERT_NO_FATAL_FAILURE(OpenSign());
        }
        const CStation station = frontEnd ? FrontEndStation() : DesignerStation();
        const QString pdf = home.FilePath(QStringLiteral("prix.pdf"));
        QFile::remove(pdf);
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        EXPECT_EQ(BoxesOf(station.open), QStringList());
        CPrintBatchDlg* batch = station.batch();
        ASSERT_NE(batch, nullptr);
        ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
            messages.Clear();
            messages.QueueAnswer(IDYES); // "Print 3 signs ?"
            messages.QueueAnswer(answer);
            QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                                  QStringLiteral("id%1").arg(CRecordNavigator::IDC_PRINT_ALL)),
                              Qt::LeftButton);
            ASSERT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
            EXPECT_EQ(messages.Messages()[0].text, "Print 3 signs ?");
            EXPECT_EQ(messages.LastText().toStdString(), question);
            EXPECT_EQ(QFile::exists(pdf), answer == IDYES);
        }
        station.leave();
        FrameHooks().chooseFile = nullptr;
        const QString text = PdfText(pdf);
        for (const char* name : {"Baguette", "Croissant", "Brioche"})
            EXPECT_TRUE(text.contains(QLatin1String(name))) << name << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("20"))) << text.toStdString();
    }
}

// A file's column of dates written as ISO dates, linked in the wizard as it
// proposes (DateTime) and as the earlier build typed it (Text), saved, and
// opened and printed under another language: every date prints as the file
// writes it, with no time, from the designer and from the front end, and
// the Filter... grid shows it so.
TEST_F(LinkedSignRoadTest, AFilesDatesPrintWithoutATimeTheyDoNotHold)
{
    const QString file = QDir(folder).filePath(QStringLiteral("aktionen.csv"));
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Code;Bis\r\nA1;2026-11-30\r\nA2;2026-12-24\r\n");
    }
    for (const char* typed : {"DateTime", "Text"}) {
        SCOPED_TRACE(typed);
        const CScopedLocale before{QLocale()};
        SetLocale(QLocale(QLocale::German, QLocale::Germany));
        ASSERT_NE(StartDesigner(), nullptr);
        QFile::remove(QDir(folder).filePath(QStringLiteral("SCHEMA.INI")));
        FieldText(QStringLiteral("Code"), QStringLiteral("Code"), 20);
        FieldText(QStringLiteral("Until"), QStringLiteral("Bis"), 60);
        ASSERT_TRUE(TheDataSourceMap().Rebuild());
        QString proposed;
        FrameHooks().chooseFile = [&file](QWidget*, const CFileChoice&) { return file; };
        CAnswer<CConnectionWizard> wizard([&](CConnectionWizard* w) {
            const CWizardSteps steps(w);
            steps.ChooseTextFile();
            ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
            steps.On<QCheckBox>("id1098")->setChecked(true);
            steps.Press(QWizard::NextButton);
            ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
            auto* fields = steps.On<QTreeWidget>("id1099");
            const QList<QTreeWidgetItem*> bis = fields->findItems("Bis", Qt::MatchExactly);
            ASSERT_EQ(bis.size(), 1);
            proposed = bis.front()->text(1);
            if (QLatin1String(typed) == QLatin1String("Text")) {
                // Chosen in the type box as a person does, with the keys.
                fields->setCurrentItem(bis.front());
                auto* type = steps.On<QComboBox>("id1130");
                type->setFocus();
                while (type->currentText() != QLatin1String("Text") &&
                       type->currentIndex() + 1 < type->count())
                    QTest::keyClick(type, Qt::Key_Down);
                EXPECT_EQ(bis.front()->text(1), "Text");
            }
            fields->setCurrentItem(fields->topLevelItem(0));
            steps.Press(QWizard::FinishButton);
        });
        designer->UpdateActionsNow();
        designer->Action(ID_DATABASE_CONNECT)->trigger();
        FrameHooks().chooseFile = nullptr;
        ASSERT_TRUE(wizard.Answered());
        EXPECT_EQ(proposed, "DateTime");
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());

        SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NE(StartDesigner(), nullptr);
        ASSERT_NO_FATAL_FAILURE(OpenSign());
        QStringList shown;
        EXPECT_TRUE(WhileModal<CFilterSheet>(
            [this] {
                designer->UpdateActionsNow();
                designer->ExecuteCommand(ID_RECORD_FILTER);
            },
            [&shown](CFilterSheet& sheet) {
                sheet.Tabs()->setCurrentIndex(0);
                auto* grid = sheet.findChild<QTableView*>(
                    QStringLiteral("id%1").arg(CFilterSheet::IDC_GRID));
                ASSERT_NE(grid, nullptr);
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    shown << grid->model()->index(row, 1).data().toString();
            }));
        EXPECT_EQ(shown, (QStringList{"2026-11-30", "2026-12-24"}));
        const QString designed = home.FilePath(QStringLiteral("designer.pdf"));
        QFile::remove(designed);
        PrintEveryRecord(DesignerStation(), designed);
        ASSERT_NE(StartFrontEnd(), nullptr);
        const QString printed = home.FilePath(QStringLiteral("front-end.pdf"));
        QFile::remove(printed);
        PrintEveryRecord(FrontEndStation(), printed);
        for (const QString& pdf : {designed, printed}) {
            SCOPED_TRACE(pdf.toStdString());
            const QString text = PdfText(pdf);
            EXPECT_EQ(text.count(QStringLiteral("2026-11-30")), 1) << text.toStdString();
            EXPECT_EQ(text.count(QStringLiteral("2026-12-24")), 1) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("00:00"))) << text.toStdString();
        }
    }
}

// Signs the earlier build saved over a bakery's SQLite file, one linked
// through SQLite's ODBC driver (Driver={SQLite3}), one as an SQLite file,
// opened with File > Open on a German computer and printed from the
// designer and the front end: each prints as the earlier build printed it,
// the first its dates and times in the short form the driver gave them
// ("01.12.26"), the second as the file holds them ("2026-12-01"); both
// their numbers with the user's decimal comma.
TEST_F(LinkedSignRoadTest, SignsOfTheEarlierBuildOverSqlitePrintAsTheyDid)
{
    const QString database = QDir(folder).filePath(QStringLiteral("backstube.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backstube"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE backwaren (Item TEXT PRIMARY KEY, "
                                          "Baked DATE, Sold DATETIME, Price NUMERIC)")));
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO backwaren VALUES ('Bread', '2026-12-01', '2026-11-30 14:05:00', "
            "'6.50'), ('Cake', '2026-12-24', '2026-12-23 09:30:00', 0.8)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backstube"));
    // Where the signs were saved from: the file they name.
    const QString savedAt = QStringLiteral("/tmp/tabrel-fixture/backstube.db");
    const struct
    {
        const char* fixture;
        const char* linkPrefix;
        QStringList printed;
    } signs[] = {
        {"backstube-odbc.sgn",
         "Driver={SQLite3};Database=",
         {"01.12.26", "24.12.26", "30.11.26 14:05", "23.12.26 09:30", "6,5", "0,8"}},
        {"backstube-sqlite.sgn",
         "",
         {"2026-12-01", "2026-12-24", "2026-11-30 14:05:00", "2026-12-23 09:30:00", "6,5", "0,8"}},
    };
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& s : signs) {
        SCOPED_TRACE(s.fixture);
        {
            // The archive holds the link's text as its length in one byte,
            // then its characters: the file the sign names is the test's.
            const auto stored = [](const QString& text) {
                const QByteArray bytes = text.toLatin1();
                return char(bytes.size()) + bytes;
            };
            const QString from = QLatin1String(s.linkPrefix) + savedAt;
            const QString to = QLatin1String(s.linkPrefix) + database;
            ASSERT_LT(to.size(), 255);
            QFile in(Fixture(s.fixture));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            ASSERT_EQ(bytes.count(stored(from)), 1);
            bytes.replace(stored(from), stored(to));
            QFile out(sign);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        ASSERT_NE(StartDesigner(), nullptr);
        messages.Clear();
        ASSERT_NO_FATAL_FAILURE(OpenSign());
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        const QString designed = home.FilePath(QStringLiteral("designer.pdf"));
        QFile::remove(designed);
        PrintEveryRecord(DesignerStation(), designed);
        ASSERT_NE(StartFrontEnd(), nullptr);
        const QString printed = home.FilePath(QStringLiteral("front-end.pdf"));
        QFile::remove(printed);
        PrintEveryRecord(FrontEndStation(), printed);
        for (const QString& pdf : {designed, printed}) {
            SCOPED_TRACE(pdf.toStdString());
            const QString text = PdfText(pdf);
            for (const QString& value : s.printed)
                EXPECT_EQ(text.count(value), 1) << value.toStdString() << "\n"
                                                << text.toStdString();
        }
    }
}

// A Lyon bakery's workbook whose weight column holds numbers and a word
// ("pièce" for goods sold by the piece), linked in the wizard on a French
// computer, saved and opened again: the station's data pane shows the
// weight of the bread with the user's decimal comma, and the labels print
// it so, from the designer and from the front end.
TEST_F(LinkedSignRoadTest, AWorkbooksNumbersAmongWordsShowInTheUsersSeparator)
{
    const QString book = QDir(folder).filePath(QStringLiteral("tarifs.xlsx"));
    QFile::remove(book);
    ASSERT_TRUE(QFile::copy(Fixture("tarifs.xlsx"), book));
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::French, QLocale::France));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Nom"), QStringLiteral("Nom"), 20);
    FieldText(QStringLiteral("Poids"), QStringLiteral("Poids"), 60);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ASSERT_TRUE(LinkInWizard(kDatabaseTypeExcel, book, ChooseTable(QStringLiteral("Tarifs$")),
                             QStringLiteral("Nom")))
        << messages.LastText().toStdString();
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
    for (const bool front : {false, true}) {
        SCOPED_TRACE(front ? "front end" : "designer");
        if (front) {
            ASSERT_NE(StartFrontEnd(), nullptr);
        } else {
            ASSERT_NE(StartDesigner(), nullptr);
            ASSERT_NO_FATAL_FAILURE(OpenSign());
        }
        const CStation station = front ? FrontEndStation() : DesignerStation();
        // The pane's rows on the second record, the bread's.
        EXPECT_EQ(BoxesOf(station.open), QStringList());
        QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                              QStringLiteral("id%1").arg(CRecordNavigator::IDC_NEXT)),
                          Qt::LeftButton);
        const CDataView* pane = front ? qobject_cast<CDataView*>(frontEnd->DataView())
                                      : CPrintCommands::Of(designer)->DataView();
        ASSERT_NE(pane, nullptr);
        QStringList shown;
        for (int i = 0; i < pane->Panel()->RowCount(); ++i)
            if (const QLineEdit* edit = pane->Panel()->Row(i).edit)
                shown << edit->text();
        EXPECT_EQ(shown, (QStringList{"Pain", "0,8"}));
        station.leave();

        const QString pdf = home.FilePath(QStringLiteral("tarifs.pdf"));
        QFile::remove(pdf);
        PrintEveryRecord(station, pdf);
        const QString text = PdfText(pdf);
        EXPECT_EQ(text.count(QStringLiteral("0,8")), 1) << text.toStdString();
        EXPECT_EQ(text.count(QString::fromUtf8("pièce")), 1) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("0.8"))) << text.toStdString();
    }
}

// Files linked in the wizard with the box First Row Contains Field Names as
// the person leaves it: one the folder's SCHEMA.INI already knows as a file
// without names (F1 and F2), the box ticked; one it knows with the names of
// its first row, the box cleared; one of words and times written to the
// minute, the box ticked as the wizard proposes it. The last page lists the
// names as the box says, and the sign saved and opened again prints the two
// records alone, every time as the file writes it, from the designer and
// the front end.
TEST_F(LinkedSignRoadTest, TheFirstRowNamesTheColumnsAsTheBoxSays)
{
    const struct
    {
        const char* file;
        const char* bytes;
        const char* section; // in SCHEMA.INI before linking; none when empty
        bool proposed;       // the box as the wizard proposes it
        bool names;          // the box as the person leaves it
        QStringList fields;
        QStringList printed;
    } files[] = {
        {"artikel.csv",
         "Code;Name\r\nA1;Bolt\r\nA2;Nut\r\n",
         "[artikel.csv]\r\nColNameHeader=False\r\nFormat=Delimited(;)\r\n"
         "Col1=F1 Text\r\nCol2=F2 Text\r\n",
         false,
         true,
         {"Code", "Name"},
         {"A1", "Bolt", "A2", "Nut"}},
        {"teile.csv",
         "Code;Name\r\nA1;Bolt\r\n",
         "[teile.csv]\r\nColNameHeader=True\r\nFormat=Delimited(;)\r\n"
         "Col1=Code Text\r\nCol2=Name Text\r\n",
         true,
         false,
         {"F1", "F2"},
         {"Code", "Name", "A1", "Bolt"}},
        {"backstube.csv",
         "Item;Baked\r\nBread;2026-11-30 14:05\r\nCake;2026-12-01 09:30\r\n",
         "",
         true,
         true,
         {"Item", "Baked"},
         {"Bread", "2026-11-30 14:05", "Cake", "2026-12-01 09:30"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const QString file = QDir(folder).filePath(QString::fromLatin1(f.file));
        {
            QFile csv(file);
            ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
            csv.write(f.bytes);
            QFile schema(QDir(folder).filePath(QStringLiteral("SCHEMA.INI")));
            ASSERT_TRUE(schema.open(QIODevice::WriteOnly | QIODevice::Truncate));
            schema.write(f.section);
        }
        ASSERT_NE(StartDesigner(), nullptr);
        FieldText(QStringLiteral("First"), f.fields[0], 20);
        FieldText(QStringLiteral("Second"), f.fields[1], 60);
        ASSERT_TRUE(TheDataSourceMap().Rebuild());
        bool proposed = !f.proposed;
        QStringList listed;
        FrameHooks().chooseFile = [&file](QWidget*, const CFileChoice&) { return file; };
        CAnswer<CConnectionWizard> wizard([&](CConnectionWizard* w) {
            const CWizardSteps steps(w);
            steps.ChooseTextFile();
            ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
            auto* header = steps.On<QCheckBox>("id1098");
            proposed = header->isChecked();
            if (header->isChecked() != f.names) {
                header->setFocus();
                QTest::keyClick(header, Qt::Key_Space);
            }
            EXPECT_EQ(header->isChecked(), f.names);
            steps.Press(QWizard::NextButton);
            ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
            auto* fields = steps.On<QTreeWidget>("id1099");
            for (int i = 0; i < fields->topLevelItemCount(); ++i)
                listed << fields->topLevelItem(i)->text(0);
            fields->setCurrentItem(fields->topLevelItem(0));
            steps.Press(QWizard::FinishButton);
        });
        designer->UpdateActionsNow();
        designer->Action(ID_DATABASE_CONNECT)->trigger();
        FrameHooks().chooseFile = nullptr;
        ASSERT_TRUE(wizard.Answered());
        EXPECT_EQ(proposed, f.proposed);
        EXPECT_EQ(listed, f.fields);
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());

        const QString designed = home.FilePath(QStringLiteral("designer.pdf"));
        QFile::remove(designed);
        PrintEveryRecord(DesignerStation(), designed);
        ASSERT_NE(StartFrontEnd(), nullptr);
        const QString printed = home.FilePath(QStringLiteral("front-end.pdf"));
        QFile::remove(printed);
        PrintEveryRecord(FrontEndStation(), printed);
        for (const QString& pdf : {designed, printed}) {
            SCOPED_TRACE(pdf.toStdString());
            const QString text = PdfText(pdf);
            for (const QString& value : f.printed)
                EXPECT_EQ(text.count(value), 1) << value.toStdString() << "\n"
                                                << text.toStdString();
            for (const QString& name : f.fields)
                EXPECT_FALSE(text.contains(name)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral(":00"))) << text.toStdString();
        }
    }
}

// A Polish shop's customer list linked as UTF-8, then written again by an
// older tool in Windows-1250: Print All in the print front end tells the
// records it does not read and points to the designer's Database >
// Properties, the front end having no Database menu.
TEST_F(LinkedSignRoadTest, TheFrontEndsCharacterSetQuestionPointsToTheDesigner)
{
    const QString file = QDir(folder).filePath(QStringLiteral("kunden.csv"));
    const auto write = [&file](const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    ASSERT_NO_FATAL_FAILURE(
        write(QStringLiteral(u"Name\r\n\u0141ukasz W\u0119\u017Cyk\r\nJi\u0159\u00ED Dvo\u0159\u00E1k\r\n")
                  .toUtf8()));
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::Polish, QLocale::Poland));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Name"), QStringLiteral("Name"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    EXPECT_EQ(ConnectTextFile(designer, file), "Unicode (UTF-8)");
    FrameHooks().chooseFile = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
    ASSERT_NO_FATAL_FAILURE(
        write("Name\r\n\xA3ukasz W\xEA\xBFyk\r\nJi\xF8\xED Dvo\xF8\xE1k\r\n"));

    ASSERT_NE(StartFrontEnd(), nullptr);
    const QString pdf = home.FilePath(QStringLiteral("front-end.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    const CStation station = FrontEndStation();
    EXPECT_EQ(BoxesOf(station.open), QStringList());
    CPrintBatchDlg* batch = station.batch();
    ASSERT_NE(batch, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
    messages.Clear();
    messages.QueueAnswer(IDYES);
    messages.QueueAnswer(IDCANCEL);
    QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                          QStringLiteral("id%1").arg(CRecordNavigator::IDC_PRINT_ALL)),
                      Qt::LeftButton);
    ASSERT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
    const QString asked = messages.LastText();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("2 of the 2 records of kunden.csv")))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(
        QStringLiteral("The designer's Database > Properties reads it in another code page.")))
        << asked.toStdString();
    station.leave();
    FrameHooks().chooseFile = nullptr;
}

// A Polish shop's customer list linked and saved, printed with Print All to
// the print queue from the designer's station and from the front end's:
// what the queue's files cannot hold is asked with the run's other
// questions, before anything is queued; No queues nothing and leaving the
// station asks nothing more, Yes queues every record and is not asked
// again when the job is handed over.
TEST_F(LinkedSignRoadTest, TheQueuesCharacterSetQuestionComesBeforeTheRun)
{
    const QString file = QDir(folder).filePath(QStringLiteral("kunden.csv"));
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(QStringLiteral(u"Name\r\n\u0141ukasz W\u0119\u017Cyk\r\nAnna Nowak\r\n").toUtf8());
    }
    const QString queue = home.FilePath(QStringLiteral("queue"));
    ASSERT_TRUE(QDir().mkpath(queue));
    const CScopedLocale before{QLocale()};
    SetLocale(QLocale(QLocale::Polish, QLocale::Poland));
    ASSERT_NE(StartDesigner(), nullptr);
    FieldText(QStringLiteral("Name"), QStringLiteral("Name"), 20);
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    ConnectTextFile(designer, file);
    FrameHooks().chooseFile = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());

    const auto queued = [&queue] {
        return QDir(queue).entryList(QDir::Files, QDir::Name);
    };
    for (const bool frontEnd : {false, true}) {
        SCOPED_TRACE(frontEnd ? "front end" : "designer");
        if (frontEnd) {
            ASSERT_NE(StartFrontEnd(), nullptr);
        }
        ThePrintQueue().SetFolder(queue);
        const CStation station = frontEnd ? FrontEndStation() : DesignerStation();
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(answer);
            for (const QString& name : queued())
                QFile::remove(QDir(queue).filePath(name));
            EXPECT_EQ(BoxesOf(station.open), QStringList());
            CPrintBatchDlg* batch = station.batch();
            ASSERT_NE(batch, nullptr);
            auto* destination = batch->findChild<QComboBox*>(
                QStringLiteral("id%1").arg(CPrintBatchDlg::IDC_DESTINATION));
            destination->setFocus();
            QTest::keyClick(destination, Qt::Key_End);
            ASSERT_EQ(batch->Destination(), 2);
            messages.Clear();
            messages.QueueAnswer(IDYES);
            messages.QueueAnswer(answer);
            QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                                  QStringLiteral("id%1").arg(CRecordNavigator::IDC_PRINT_ALL)),
                              Qt::LeftButton);
            ASSERT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
            EXPECT_EQ(messages.Messages().front().text, "Print 2 signs ?");
            const QString asked = messages.LastText();
            EXPECT_TRUE(asked.contains(QStringLiteral("keeps only Windows-1252 text")))
                << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral(u"\u0141"))) << asked.toStdString();
            EXPECT_EQ(ThePrintQueue().IsPending(), answer == IDYES);
            if (answer == IDYES) {
                EXPECT_EQ(ThePrintQueue().GetLines().size(), 2);
            }
            // Return hands a pending job over, then leaves the station.
            messages.Clear();
            for (int press = 0; press < 2 && station.batch(); ++press)
                BatchControl<QPushButton>(station.batch(), CPrintBatchDlg::IDC_RETURN)->click();
            EXPECT_EQ(station.batch(), nullptr);
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            EXPECT_FALSE(ThePrintQueue().IsPending());
            EXPECT_EQ(queued().size(), answer == IDYES ? 2 : 0) << queued().join(u' ').toStdString();
        }
    }
}

} // namespace

// Writes an SQLite file of two sales, A1 "Bolt" and A2 "Nut", at path;
// its bytes as written (empty when it could not be written).
static QByteArray WriteSalesDatabase(const QString& path)
{
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "sales-fixture");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            written = q.exec("CREATE TABLE sales (code TEXT PRIMARY KEY, name TEXT)") &&
                      q.exec("INSERT INTO sales VALUES ('A1', 'Bolt'), ('A2', 'Nut')");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("sales-fixture");
    if (!written)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An SQLite file linked through its ODBC text, the sign saved and opened
// again with File > Open, then the file spoiled under the open sign: the
// designer's station opened, each Print and Print All pressed, tell once
// that the records cannot be read (not once for each element and the
// navigator reading them), and nothing prints. The file put back, the next Print
// reads again and prints, and the navigator moves on through the records.
TEST_F(LinkedSignRoadTest, RecordsThatCannotBeReadAreToldOnceEachTimeTheyAreAskedFor)
{
    const QString path = QDir(folder).filePath(QStringLiteral("sales.db"));
    const QByteArray whole = WriteSalesDatabase(path);
    ASSERT_FALSE(whole.isEmpty());
    // Written over where it lies: the link keeps the file open.
    const auto overwrite = [&path](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    ASSERT_NO_FATAL_FAILURE(LinkSalesSign(path));
    messages.Clear();
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain());
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_NO_FATAL_FAILURE(overwrite(QByteArray(100, 'x')));

    const QString pdf = home.FilePath(QStringLiteral("spoiled.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    const CStation station = DesignerStation();
    const auto toldOnce = [](const QStringList& boxes) {
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.front().contains(QStringLiteral("file is not a database")))
            << boxes.front().toStdString();
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(toldOnce(BoxesOf(station.open)));
        CPrintBatchDlg* batch = station.batch();
        ASSERT_NE(batch, nullptr);
        ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
        // Print twice, then Print All from the toolbar.
        const std::function<QStringList()> presses[] = {
            [&] { return Print(station); }, [&] { return Print(station); },
            [&] {
                return BoxesOf([this] {
                    designer->UpdateActionsNow();
                    EXPECT_TRUE(designer->ExecuteCommand(ID_RECORD_PRINT_ALL));
                });
            }};
        for (const auto& press : presses)
            ASSERT_NO_FATAL_FAILURE(toldOnce(press()));
        if (round == 1) {
            station.leave();
            EXPECT_FALSE(QFile::exists(pdf));
        }
    }

    // Put back under the open station.
    ASSERT_NO_FATAL_FAILURE(overwrite(whole));
    EXPECT_EQ(Print(station), QStringList());
    EXPECT_EQ(FieldAndData(station), "code,name|code|A1");
    QTest::mouseClick(station.navigator()->findChild<QAbstractButton*>(
                          QStringLiteral("id%1").arg(CRecordNavigator::IDC_NEXT)),
                      Qt::LeftButton);
    EXPECT_EQ(FieldAndData(station), "code,name|code|A2");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    station.leave();
    FrameHooks().chooseFile = nullptr;
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Bolt"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Nut"))) << printed.toStdString();
}

// An SQLite file spoiled before its sign is opened is told as a file that
// cannot be read as a database, named, not as a table that is missing.
TEST_F(LinkedSignRoadTest, SpoiledDatabaseFileIsToldAsNoDatabaseAtOpen)
{
    const QString path = QDir(folder).filePath(QStringLiteral("sales.db"));
    const QByteArray whole = WriteSalesDatabase(path);
    ASSERT_FALSE(whole.isEmpty());
    ASSERT_NO_FATAL_FAILURE(LinkSalesSign(path));
    FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
    designer->UpdateActionsNow();
    ASSERT_TRUE(designer->ExecuteCommand(ID_FILE_SAVE_AS));
    FrameHooks().chooseFile = nullptr;

    const struct
    {
        const char* name;
        QByteArray bytes;
        QString why;
    } spoils[] = {
        {"junk", QByteArray(whole.size(), 'x'), QStringLiteral("file is not a database")},
        {"cut to half", whole.left(whole.size() / 2),
         QStringLiteral("database disk image is malformed")},
        {"empty", QByteArray(), QStringLiteral("the file is empty")},
    };
    for (const auto& spoil : spoils) {
        SCOPED_TRACE(spoil.name);
        designer->Document().SetModifiedFlag(false);
        ASSERT_TRUE(designer->ExecuteCommand(ID_FILE_NEW));
        ASSERT_FALSE(TheDatabaseLink().IsConnected());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(spoil.bytes), spoil.bytes.size());
        }
        const QStringList boxes = BoxesOf([this] {
            FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
            designer->UpdateActionsNow();
            EXPECT_TRUE(designer->ExecuteCommand(ID_FILE_OPEN));
            FrameHooks().chooseFile = nullptr;
        });
        // Told, then asked whether to open the sign with its links broken.
        ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.front().contains(
            QStringLiteral("The file \"%1\" cannot be read as a database: %2.")
                .arg(path, spoil.why)))
            << boxes.front().toStdString();
        EXPECT_FALSE(boxes.front().contains(QStringLiteral("table")))
            << boxes.front().toStdString();
        EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("Unable to re-create link")))
            << boxes.back().toStdString();
        EXPECT_FALSE(TheDatabaseLink().IsConnected());
    }
}
