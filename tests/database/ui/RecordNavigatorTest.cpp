// The record navigator over an SQLite price list in the designer's context:
// moves and record numbers, the type-ahead search with quotes and
// wildcards typed as they stand, sorting by a field, the list of values
// around the current record, and a data store's Save and Delete; then the
// Database menu's Data Store and Properties dialogs with their refusals.
#include "RecordNavigator.h"
#include "PrintQueue.h"
#include "AppContext.h"
#include "Barcode.h"
#include "CompoundFilterDlg.h"
#include "ConnectionPropertiesDlg.h"
#include "CutSigns.h"
#include "DataCtrl.h"
#include "DataSourceMap.h"
#include "DataStore.h"
#include "DataStoreDlg.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "FilterList.h"
#include "FilterSheet.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OptionList.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PictureButton.h"
#include "PriceField.h"
#include "PriceFormatList.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintStation.h"
#include "Printer.h"
#include "ReadOnlySql.h"
#include "SheetPreviewWnd.h"
#include "SheetReuseWarningDlg.h"
#include "LabelStock.h"
#include "ScopedEnv.h"
#include "ServerLink.h"
#include "SignApp.h"
#include "SignData.h"
#include "TestSupport.h"
#include "Text.h"
#include "ThrowawayServer.h"
#include "VariableList.h"
#include "WholeTexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QDesktopServices>
#include <QSqlDatabase>
#include <QUrl>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <class W> W* Control(QWidget* parent, int id)
{
    return parent ? parent->findChild<W*>(QStringLiteral("id%1").arg(id)) : nullptr;
}

class RecordNavigatorTest : public CDesignerFixture
{
protected:
    RecordNavigatorTest()
    {
        database = home.FilePath("stock.db");
        const QString name = QStringLiteral("navigator-fixture");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("CREATE TABLE Products (Code TEXT PRIMARY KEY, Name TEXT, "
                               "Price REAL)"));
            const struct
            {
                const char* code;
                const char* name;
                double price;
            } rows[] = {{"A001", "Apple", 1.2},     {"A002", "O'Brien", 2.5},
                        {"A003", "50% off", 3},     {"A004", "500 Series", 0.5},
                        {"A005", "Under_score", 5}, {"A006", "Uncle", 6}};
            q.prepare("INSERT INTO Products VALUES (?, ?, ?)");
            for (const auto& row : rows) {
                q.addBindValue(QString::fromLatin1(row.code));
                q.addBindValue(QString::fromUtf8(row.name));
                q.addBindValue(row.price);
                EXPECT_TRUE(q.exec());
            }
            EXPECT_TRUE(q.exec("CREATE TABLE Many (Id INTEGER PRIMARY KEY, Label TEXT)"));
            EXPECT_TRUE(db.transaction());
            q.prepare("INSERT INTO Many VALUES (?, ?)");
            for (int i = 1; i <= 120; ++i) {
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("Item %1").arg(i, 3, 10, QChar(u'0')));
                EXPECT_TRUE(q.exec());
            }
            EXPECT_TRUE(db.commit());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    ~RecordNavigatorTest() override
    {
        delete navigator;
        FrameHooks().chooseFile = nullptr;
    }

    bool Start() { return StartDesigner(QSize(1100, 800)); }

    // The station's Print over a server row changed, the server stopped
    // and started, through one link; the signs printed into file.
    void PrintEachRunAsTheServerHasIt(CThrowawayServer& server, const QString& connection,
                                      const QString& file);

    // The designer started over a sign whose text shows "name", and the
    // test's server with a table "products" of three rows.
    void StartOverProducts(CThrowawayServer& server)
    {
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text)",
                                  "INSERT INTO products VALUES ('A1', 'Bolt'), ('A2', 'Nut'), "
                                  "('A3', 'Washer')"}),
                  QString());
        ASSERT_TRUE(Start());
        Text("Name", SOURCE_DATABASE, "name", 100);
    }

    // The links to the test's server a sign may hold: through Qt's
    // PostgreSQL driver, and through the PostgreSQL ODBC driver where it is
    // installed.
    static QStringList ServerLinks(const CThrowawayServer& server)
    {
        QStringList links = {server.ConnectionText()};
        if (QSqlDatabase::isDriverAvailable("QODBC") &&
            RegisteredOdbcDrivers().contains("PostgreSQL Unicode"))
            links << server.OdbcConnectionText();
        return links;
    }

    CText* Text(const QString& name, int kind, const QString& source, int y)
    {
        auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
        text->BeginCreate(nullptr, 20, y);
        text->m_name = name;
        text->m_prompt = name + QStringLiteral(":");
        text->m_maxLines = 1;
        text->m_useSampleData = 0;
        text->SetDataSource(kind, source);
        return text;
    }

    // The sign linked to a table of the fixture, with a text fed by a field.
    void Link(const QString& table)
    {
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeAccess);
        ASSERT_TRUE(link.Connect(database, TRUE));
        ASSERT_TRUE(link.OpenTable(table));
        link.m_linkKind = 0;
    }

    CRecordNavigator* Open()
    {
        navigator = new CRecordNavigator(TheDatabaseLink(), {});
        navigator->resize(420, 200);
        navigator->show();
        // A machine busy with other tests may take longer than Qt's five
        // seconds to hand the window the focus, and a window of the frame
        // that was still being activated after File > Open may take it back
        // in the meantime: ask again until the navigator has it.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                if (!navigator->isActiveWindow())
                    navigator->activateWindow();
                return navigator->isActiveWindow();
            },
            30000));
        return navigator;
    }

    QString Number() const
    {
        return Control<QLineEdit>(navigator, CRecordNavigator::IDC_NUMBER)->text();
    }
    QString Count() const
    {
        return Control<QLabel>(navigator, CRecordNavigator::IDC_COUNT)->text();
    }
    QComboBox* Data() const { return Control<QComboBox>(navigator, CRecordNavigator::IDC_DATA); }
    QString Value() const { return Data()->currentText(); }
    void Click(int id)
    {
        auto* button = Control<QAbstractButton>(navigator, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ChooseField(const QString& name)
    {
        auto* fields = Control<QComboBox>(navigator, CRecordNavigator::IDC_FIELD);
        const int index = fields->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        fields->setCurrentIndex(index);
        emit fields->activated(index);
    }
    // Types into the Data combo and tabs away, which runs the search at once.
    void Search(const QString& text)
    {
        QLineEdit* edit = Data()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // A letter no key of the test's keyboard gives comes as typed text.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            if (text[i].unicode() < 0x80)
                QTest::keyClick(edit, text[i].toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, units),
                                    Qt::NoModifier);
            i += units - 1;
        }
        Control<QComboBox>(navigator, CRecordNavigator::IDC_FIELD)->setFocus();
    }
    int RowsInTable()
    {
        QSqlQuery q(TheDatabaseLink().Database());
        return q.exec("SELECT COUNT(*) FROM Products") && q.next() ? q.value(0).toInt() : -1;
    }

    // The print bar's Return ejects a waiting sheet, then leaves the station.
    static void LeaveStation(CPrintCommands* commands)
    {
        auto* back = Control<QPushButton>(commands->BatchDialog(), CPrintBatchDlg::IDC_RETURN);
        back->click();
        if (commands->IsStationOpen())
            back->click();
        EXPECT_FALSE(commands->IsStationOpen());
    }

    CRecordNavigator* navigator = nullptr;
    QString database;
};

TEST_F(RecordNavigatorTest, MovesShowTheRecordAndItsNumber)
{
    ASSERT_TRUE(Start());
    CText* name = Text("Name", SOURCE_DATABASE, "Name", 100);
    Link("Products");
    Open();
    EXPECT_EQ(Count(), "6");
    EXPECT_EQ(Number(), "1");
    // The key field is the one searched and shown.
    EXPECT_EQ(navigator->CurrentField(), "Code");
    EXPECT_EQ(Value(), "A001");

    const struct
    {
        int button;
        const char* number;
        const char* name;
    } moves[] = {
        {CRecordNavigator::IDC_NEXT, "2", "O'Brien"},
        {CRecordNavigator::IDC_LAST, "6", "Uncle"},
        {CRecordNavigator::IDC_NEXT, "6", "Uncle"}, // past the last: stays
        {CRecordNavigator::IDC_PREVIOUS, "5", "Under_score"},
        {CRecordNavigator::IDC_FIRST, "1", "Apple"},
        {CRecordNavigator::IDC_PREVIOUS, "1", "Apple"}, // before the first: stays
    };
    for (const auto& move : moves) {
        // The move buttons are flat picture buttons.
        auto* picture = Control<CPictureButton>(navigator, move.button);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->IsFlat() && picture->HasIcon()) << move.button;
        Click(move.button);
        EXPECT_EQ(Number(), move.number) << move.button;
        EXPECT_EQ(TheDatabaseLink().GetFieldValue("Name"), move.name);
        // The record reaches the element fed by its field.
        EXPECT_EQ(name->GetEnteredData(), move.name) << move.button;
    }

    // A typed record number moves there; one out of range is refused.
    CMessageResponder responder;
    QLineEdit* number = Control<QLineEdit>(navigator, CRecordNavigator::IDC_NUMBER);
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, "4");
    EXPECT_EQ(TheDatabaseLink().GetPosition(), 4);
    EXPECT_EQ(Value(), "A004");
    EXPECT_EQ(name->GetEnteredData(), "500 Series");
    EXPECT_EQ(responder.Count(), 0);
    number->selectAll();
    QTest::keyClicks(number, "9");
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_EQ(responder.LastText(), LoadStringId(IDS_NO_SUCH_RECORD));
    EXPECT_EQ(number->text(), "4");
    EXPECT_EQ(TheDatabaseLink().GetPosition(), 4);
}

TEST_F(RecordNavigatorTest, SearchTakesTypedTextAsItStands)
{
    ASSERT_TRUE(Start());
    Link("Products");
    Open();
    ChooseField("Name");
    // Each search starts from the whole table: the searches replace each
    // other, they do not narrow down.
    const struct
    {
        const char* typed;
        int count; // 0: nothing found, the bar keeps what it showed
        const char* first;
    } cases[] = {
        {"O'", 1, "O'Brien"},
        {"o'b", 1, "O'Brien"},
        {"50%", 1, "50% off"}, // not "500 Series"
        {"50", 2, "50% off"},
        {"Under_", 1, "Under_score"}, // "_" is no wildcard
        {"Un", 2, "Uncle"},
        {"%", 0, nullptr},
        {"_", 0, nullptr},
        {"x' OR '1'='1", 0, nullptr},
        {"'; DROP TABLE Products; --", 0, nullptr},
        {"]", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CMessageResponder responder;
        navigator->Refresh();
        ChooseField("Name");
        Search(QString::fromUtf8(c.typed));
        EXPECT_FALSE(navigator->IsSearchPending());
        if (c.count > 0) {
            EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
            EXPECT_EQ(Count(), QString::number(c.count));
            EXPECT_EQ(TheDatabaseLink().GetFieldValue("Name"), c.first);
        } else {
            ASSERT_EQ(responder.Count(), 1);
            EXPECT_EQ(responder.LastText(),
                      FormatMessageText(LoadStringId(IDS_NO_RECORDS_STARTING_WITH),
                                        {"Name", QString::fromUtf8(c.typed)}));
            EXPECT_EQ(Count(), "6");
        }
        EXPECT_EQ(RowsInTable(), 6);
    }
}

TEST_F(RecordNavigatorTest, SearchWaitsForTheTypingToPause)
{
    ASSERT_TRUE(Start());
    Link("Products");
    Open();
    ChooseField("Name");
    QLineEdit* edit = Data()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Un");
    // Nothing is searched while the typing goes on.
    EXPECT_TRUE(navigator->IsSearchPending());
    EXPECT_EQ(Count(), "6");
    QTRY_COMPARE_WITH_TIMEOUT(Count(), QString("2"), 10000);
    EXPECT_FALSE(navigator->IsSearchPending());
    // The typed text is selected for the next search.
    EXPECT_EQ(edit->selectedText(), "Un");
}

TEST_F(RecordNavigatorTest, ChoosingAFieldSortsByIt)
{
    ASSERT_TRUE(Start());
    CText* name = Text("Name", SOURCE_DATABASE, "Name", 100);
    Link("Products");
    Open();
    const struct
    {
        const char* field;
        const char* first;
        const char* last;
    } sorts[] = {
        {"Price", "500 Series", "Uncle"},
        {"Name", "50% off", "Under_score"},
        {"Code", "Apple", "Uncle"},
    };
    for (const auto& sort : sorts) {
        ChooseField(sort.field);
        EXPECT_EQ(Number(), "1") << sort.field;
        EXPECT_EQ(name->GetEnteredData(), sort.first) << sort.field;
        EXPECT_EQ(Value(), TheDatabaseLink().GetFieldValue(sort.field));
        Click(CRecordNavigator::IDC_LAST);
        EXPECT_EQ(name->GetEnteredData(), sort.last) << sort.field;
        Click(CRecordNavigator::IDC_FIRST);
    }
}

// On a server, a search is the program's own condition: a ";" or a quote
// typed in the navigator is searched for, not refused as a second
// statement, while a filter the user writes is still checked whole.
TEST_F(RecordNavigatorTest, ServerSearchTakesASemicolonAsData)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const QString connection = server.ConnectionText();
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text)",
                              "INSERT INTO products VALUES ('A1', 'Salt; coarse')",
                              "INSERT INTO products VALUES ('A2', 'Salt')",
                              "INSERT INTO products VALUES ('A3', 'O''Brien; 2')"}),
              QString());
    ASSERT_TRUE(Start());
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    {
        CServerAgreement::CUserTyped typed;
        ASSERT_TRUE(link.Connect(connection, TRUE));
    }
    ASSERT_TRUE(link.OpenTable("products"));
    link.m_linkKind = 0;
    Open();
    const struct
    {
        const char* typed;
        int count;
        const char* first;
    } cases[] = {{"Salt;", 1, "Salt; coarse"}, {"O'Brien;", 1, "O'Brien; 2"}, {"Salt", 2, "Salt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CMessageResponder responder;
        navigator->Refresh();
        ChooseField("name");
        Search(QString::fromUtf8(c.typed));
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(Count(), QString::number(c.count));
        EXPECT_EQ(link.GetFieldValue("name"), c.first);
    }
    // A second statement written into a filter is refused as before.
    CMessageResponder responder;
    EXPECT_EQ(link.SetFilter("name = 'Salt'; DELETE FROM products"), 0);
    EXPECT_TRUE(responder.LastText().startsWith("The filter was not run: it holds more than one "
                                                "statement, and a second one begins at character "
                                                "16: \"DELETE FROM products\"."))
        << responder.LastText().toStdString();
    EXPECT_EQ(responder.LastHelpId(), kRefusedFilterBox);
    link.Disconnect();
}

// A server's dates and numbers are sought from their first characters on,
// as they read: a date by its ISO form, a number with its point, a time of
// day as the server writes it, through PostgreSQL's own link
// and its ODBC driver alike, where LIKE on the column itself is refused
// ("operator does not exist: date ~~ text").
TEST_F(RecordNavigatorTest, AServerSearchFindsDatesAndNumbersByTheirFirstCharacters)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text, "
                              "made date, price numeric(8,2), stock integer, opens time)",
                              "INSERT INTO products VALUES ('A1', 'Bolt', '2024-04-03', 12.50, 7, "
                              "'08:15'), "
                              "('A2', 'Nut', '2024-05-01', 1.25, 120, '17:30'), "
                              "('A3', 'Washer', '2024-04-30', 125.00, 12, '08:45')"}),
              QString());
    ASSERT_TRUE(Start());
    for (const QString& connection : ServerLinks(server)) {
        SCOPED_TRACE(connection.toStdString());
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        {
            CServerAgreement::CUserTyped typed;
            ASSERT_TRUE(link.Connect(connection, TRUE)) << messages.LastText().toStdString();
        }
        ASSERT_TRUE(link.OpenTable("products"));
        link.m_linkKind = 0;
        Open();
        const struct
        {
            const char* field;
            const char* typed;
            int count;
        } cases[] = {
            {"made", "2024-04", 2}, {"made", "2024-05-01", 1}, {"price", "12", 2},
            {"price", "1.2", 1},    {"stock", "12", 2},        {"stock", "7", 1},
            {"opens", "08", 2},     {"opens", "17:3", 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed);
            CMessageResponder responder;
            navigator->Refresh();
            ChooseField(c.field);
            Search(QString::fromLatin1(c.typed));
            EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
            EXPECT_EQ(Count(), QString::number(c.count));
        }
        {
            // A German shop types its decimal comma.
            const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
            CMessageResponder responder;
            navigator->Refresh();
            ChooseField("price");
            Search(QStringLiteral("1,2"));
            EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
            EXPECT_EQ(Count(), "1");
        }
        delete navigator;
        navigator = nullptr;
        link.Disconnect();
    }
}

// A sign keeps its SQL format, and a name delimiter may be any letter: "E"
// opens a string with backslash escapes in PostgreSQL's eyes. A column of
// the sign's view named so that it closes that string and calls a function
// is then code to the server when a search names it, wherever the sign's
// string delimiters say a value stands. The server runs nothing that was
// not checked: what goes as text is judged whole, values go bound.
TEST_F(RecordNavigatorTest, AServerSearchRunsNothingTheSignsDelimitersHid)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text)",
                              "INSERT INTO products VALUES ('A1', 'Bolt')",
                              "SELECT lo_from_bytea(4242, 'x')"}),
              QString());
    // A file the server would write, and a column name that writes it.
    const QString exported = server.Socket() + "/x";
    const QString column = "'\\''||lo_export(4242,'" + exported + "')IS NULL--";
    ASSERT_LT(column.size(), 64) << "PostgreSQL keeps names of 63 bytes";
    const QString sign = home.FilePath("Sent.sgn");
    ASSERT_TRUE(Start());
    Text("Name", SOURCE_DATABASE, "name", 100);
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    {
        CServerAgreement::CUserTyped typed;
        ASSERT_TRUE(link.Connect(server.ConnectionText(), TRUE));
    }
    ASSERT_TRUE(link.OpenTable("products"));
    link.m_linkKind = 0;
    link.m_nameDelimiters[0] = 'E';
    link.m_nameDelimiters[1] = '~';
    link.m_customViewQuery = "SELECT name AS \"" + column + "\" FROM products";
    FrameHooks().chooseFile = [&sign](QWidget*, const CFileChoice&) { return sign; };
    ASSERT_TRUE(frame->SaveSignAs());
    frame->Document().SetModifiedFlag(false);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    ASSERT_TRUE(link.IsConnected()) << messages.LastText().toStdString();
    Open();
    ChooseField(column);
    Search("B");
    EXPECT_FALSE(QFile::exists(exported));
    link.Disconnect();
}

// Through a driver of 8-bit text (PostgreSQL's ANSI ODBC driver) the ODBC
// driver manager narrows a statement's text. A search's values go as bound
// values, so that letters of every script are found as typed; a saved
// filter, a statement of the user's, is sent only when the driver receives
// it as written: one whose characters would be cut to 8 bits (and so
// narrowed into further statements) or that holds a lone surrogate is
// refused before it is sent, and the server's rows stay as they were.
TEST_F(RecordNavigatorTest, ServerSearchesAndFiltersReachAnEightBitDriverAsWritten)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (!QSqlDatabase::isDriverAvailable("QODBC") ||
        !RegisteredOdbcDrivers().contains("PostgreSQL ANSI"))
        GTEST_SKIP() << "PostgreSQL's ODBC driver is not installed";
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE products (code text PRIMARY KEY, name text)",
                              "INSERT INTO products VALUES ('A1', '\xc5\x81\xc3\xb3"
                              "d\xc5\xba'), "
                              "('A2', 'Krak\xc3\xb3"
                              "w'), ('A3', 'Smile \xf0\x9f\x98\x80'), "
                              "('A4', 'a')",
                              "CREATE TABLE ran (n int)",
                              "CREATE TABLE \"shelf\xf0\x9f\x98\x80\" (code text)"}),
              QString());
    ASSERT_TRUE(Start());
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    {
        CServerAgreement::CUserTyped typed;
        ASSERT_TRUE(link.Connect(QStringLiteral("Driver={PostgreSQL ANSI};Server=%1;Port=%2;"
                                                "Database=postgres;UID=tabrel")
                                     .arg(server.Socket())
                                     .arg(server.Port()),
                                 TRUE));
    }
    link.m_nameDelimiters[0] = link.m_nameDelimiters[1] = '"';
    ASSERT_TRUE(link.OpenTable("products"));
    link.m_linkKind = 0;
    const QString lodz = QString::fromUtf8("\xc5\x81\xc3\xb3"
                                           "d\xc5\xba");
    const QString smile = QString::fromUtf8("Smile \xf0\x9f\x98\x80");
    const QString wide = QString::fromUcs4(U"\U00020441");
    const QString semicolon(QChar(0x013B));
    const QString lone(QChar(0xD83B));
    TheFilterList().RemoveAll();
    TheFilterList().Set("Polish", "name = '" + lodz + "'");
    TheFilterList().Set("Narrowed", "name = '" + wide + "' OR name = 'x" + QChar(0x0127) +
                                        semicolon + " DELETE FROM products" + semicolon +
                                        " INSERT INTO ran VALUES (1)" + semicolon + " --'");
    TheFilterList().Set("Lone", "name = 'a'" + lone + " OR name = 'b'");
    Open();
    const struct
    {
        QString typed;
        QString first;
    } searches[] = {{lodz.left(2), lodz},
                    {smile, smile},
                    {"Krak", QString::fromUtf8("Krak\xc3\xb3"
                                               "w")}};
    for (const auto& c : searches) {
        SCOPED_TRACE(c.typed.toStdString());
        CMessageResponder responder;
        navigator->Refresh();
        ChooseField("name");
        Search(c.typed);
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(Count(), "1");
        EXPECT_EQ(link.GetFieldValue("name"), c.first);
    }
    const struct
    {
        const char* filter;
        const char* refusal; // empty: the filter finds its record
    } filters[] = {{"Polish", ""}, {"Narrowed", "U+20441"}, {"Lone", "U+D83B"}};
    auto* combo = Control<QComboBox>(navigator, CRecordNavigator::IDC_FILTER);
    ASSERT_NE(combo, nullptr);
    for (const auto& f : filters) {
        SCOPED_TRACE(f.filter);
        CMessageResponder responder;
        navigator->Refresh();
        const int index = combo->findText(f.filter);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        if (QString(f.refusal).isEmpty()) {
            EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
            EXPECT_EQ(link.GetFieldValue("name"), lodz);
            continue;
        }
        // The refusal alone, in its own box, naming the filter: it found
        // nothing because it was not sent.
        ASSERT_EQ(responder.Count(), 1);
        const QString told = responder.LastText();
        EXPECT_TRUE(
            told.startsWith(
                QStringLiteral("The filter \"%1\" was not sent: ").arg(QLatin1String(f.filter))) &&
            told.contains(f.refusal))
            << told.toStdString();
        EXPECT_EQ(responder.LastHelpId(), kRefusedFilterBox);
    }
    // A search pasted with a lone surrogate (no key types one) is refused in
    // a box of its own that names what was searched for and where: it is
    // not followed by a word that nothing starts with it, and the records
    // stay.
    {
        CMessageResponder responder;
        navigator->Refresh();
        ChooseField("name");
        const int before = link.GetRecordCount();
        QApplication::clipboard()->setText(lone);
        QLineEdit* edit = Data()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, 'a');
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(edit->text(), "a" + lone);
        Control<QComboBox>(navigator, CRecordNavigator::IDC_FIELD)->setFocus();
        ASSERT_EQ(responder.Count(), 1) << responder.LastText().toStdString();
        EXPECT_TRUE(responder.LastText().startsWith(
            "The search for \"a<U+D83B>\" in \"name\" was not sent: at character 2"))
            << responder.LastText().toStdString();
        EXPECT_EQ(responder.LastHelpId(), kRefusedSearchBox);
        EXPECT_EQ(link.GetRecordCount(), before);
    }
    // A table whose name the driver manager would narrow is refused for its
    // name, not as a filter.
    {
        CMessageResponder responder;
        const QString shelf = QString::fromUtf8("shelf\xf0\x9f\x98\x80");
        ASSERT_TRUE(link.OpenTable(shelf)) << responder.LastText().toStdString();
        EXPECT_EQ(link.OpenRecordset(), 0);
        ASSERT_EQ(responder.Count(), 1) << responder.LastText().toStdString();
        EXPECT_TRUE(responder.LastText().startsWith("The table \"" + shelf +
                                                    "\" was not read: at character 6"))
            << responder.LastText().toStdString();
        EXPECT_TRUE(responder.LastText().contains("Provider=QPSQL"))
            << responder.LastText().toStdString();
        EXPECT_EQ(responder.LastHelpId(), kRefusedTableBox);
    }
    EXPECT_EQ(server.Value("SELECT count(*) FROM products").toInt(), 4);
    EXPECT_EQ(server.Value("SELECT count(*) FROM ran").toInt(), 0);
    TheFilterList().RemoveAll();
    link.Disconnect();
}

// File > Print on a sign linked to a server that stopped and started again
// since the last print: the station reads the records as before, without a
// word, the second time too; with the server left down one message says so,
// and the station opens without records. The same through Qt's PostgreSQL
// driver and through the PostgreSQL ODBC driver.
TEST_F(RecordNavigatorTest, PrintAfterTheServerRestartedReadsTheRecordsAgain)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartOverProducts(server));
    for (const QString& text : ServerLinks(server)) {
        SCOPED_TRACE(text.toStdString());
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        {
            CServerAgreement::CUserTyped typed;
            ASSERT_TRUE(link.Connect(text, TRUE));
        }
        ASSERT_TRUE(link.OpenTable("products"));
        link.m_linkKind = 0;

        CMessageResponder responder;
        // File > Print: the records the station shows, then Return.
        const auto print = [&] {
            frame->UpdateActionsNow();
            EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
            CPrintCommands* commands = CPrintCommands::Of(frame);
            if (!commands || !commands->IsStationOpen())
                return QStringLiteral("no station");
            auto* bar = qobject_cast<CRecordNavigator*>(commands->DataView()->NavigatorBar());
            const QString count =
                bar ? Control<QLabel>(bar, CRecordNavigator::IDC_COUNT)->text() : QString();
            auto* back = Control<QPushButton>(commands->BatchDialog(), CPrintBatchDlg::IDC_RETURN);
            back->click();
            if (commands->IsStationOpen())
                back->click();
            EXPECT_FALSE(commands->IsStationOpen());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return count;
        };
        EXPECT_EQ(print(), "3");
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(server.Stop());
            ASSERT_TRUE(server.Start()) << server.Error().toStdString();
            EXPECT_EQ(print(), "3");
            EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        }
        ASSERT_TRUE(server.Stop());
        EXPECT_NE(print(), "3");
        ASSERT_EQ(responder.Count(), 1) << responder.LastText().toStdString();
        EXPECT_TRUE(responder.LastText().startsWith("The database server cannot be reached"))
            << responder.LastText().toStdString();
        // Back again: the next print reads the records.
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        EXPECT_EQ(print(), "3");
        EXPECT_EQ(responder.Count(), 1) << responder.LastText().toStdString();
        link.Disconnect();
    }
}

// Print on the station of a sign linked to a server: each run reads the
// server's records again, so a row changed since the last sign prints as
// it is now, and the navigator stays on its record. With the server down,
// each Print says that it cannot be reached, and prints nothing; back
// again, Print prints. The whole road twice, the server stopped and started
// under the sign.
TEST_F(RecordNavigatorTest, EachServerRunPrintsTheRowsAsTheyAreNow)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartOverProducts(server));
    const QStringList links = ServerLinks(server);
    for (int kind = 0; kind < links.size(); ++kind) {
        SCOPED_TRACE(links[kind].toStdString());
        ASSERT_NO_FATAL_FAILURE(PrintEachRunAsTheServerHasIt(server, links[kind],
                                                             QStringLiteral("server%1.pdf").arg(kind)));
    }
}

void RecordNavigatorTest::PrintEachRunAsTheServerHasIt(CThrowawayServer& server,
                                                       const QString& connection,
                                                       const QString& file)
{
    ASSERT_EQ(server.Execute({"UPDATE products SET name = 'Nut' WHERE code = 'A2'"}), QString());
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    {
        CServerAgreement::CUserTyped typed;
        ASSERT_TRUE(link.Connect(connection, TRUE));
    }
    ASSERT_TRUE(link.OpenTable("products"));
    link.m_linkKind = 0;
    link.m_keyField = "code";

    const QString pdf = home.FilePath(file);
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_TRUE(commands && commands->IsStationOpen());
    CPrintBatchDlg* batch = commands->BatchDialog();
    ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
    auto* bar = qobject_cast<CRecordNavigator*>(commands->DataView()->NavigatorBar());
    ASSERT_NE(bar, nullptr);
    const auto count = [bar] { return Control<QLabel>(bar, CRecordNavigator::IDC_COUNT)->text(); };
    auto* printButton = Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT);
    CMessageResponder responder;
    const auto press = [&] {
        responder.Clear();
        QTest::mouseClick(printButton, Qt::LeftButton);
    };
    // The second record, then its name changed on the server.
    QTest::mouseClick(Control<QAbstractButton>(bar, CRecordNavigator::IDC_NEXT), Qt::LeftButton);
    ASSERT_EQ(link.GetPosition(), 2);
    press();
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const QByteArray renamed = "UPDATE products SET name = 'Nut M" +
                                   QByteArray::number(round * 4) + "' WHERE code = 'A2'";
        ASSERT_EQ(server.Execute({renamed.constData()}), QString());
        press();
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(link.GetPosition(), 2);
        EXPECT_EQ(count(), "3");

        // Down: each Print says that the server cannot be reached, and
        // nothing else.
        ASSERT_TRUE(server.Stop());
        for (int again = 0; again < 2; ++again) {
            press();
            ASSERT_EQ(responder.Count(), 1) << responder.LastText().toStdString();
            EXPECT_TRUE(responder.LastText().startsWith("The database server cannot be reached"))
                << responder.LastText().toStdString();
            EXPECT_EQ(count(), "0");
        }

        // Back: Print prints the records as they are.
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        press();
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(count(), "3");
    }
    auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    if (commands->IsStationOpen())
        back->click();
    EXPECT_FALSE(commands->IsStationOpen());
    FrameHooks().chooseFile = nullptr;
    // One sign a press that printed: the first before the change, then the
    // name as the server had it at each press.
    QStringList printed;
    const QRegularExpression names(QStringLiteral("Nut( M\\d+)?"));
    for (auto it = names.globalMatch(PdfText(pdf)); it.hasNext();)
        printed << it.next().captured();
    EXPECT_EQ(printed, (QStringList{"Nut", "Nut M4", "Nut M4", "Nut M8", "Nut M8"}));
    link.Disconnect();
}

TEST_F(RecordNavigatorTest, ValueListShowsTheRecordsAroundTheCurrentOne)
{
    ASSERT_TRUE(Start());
    Link("Many");
    Open();
    ChooseField("Label");
    const struct
    {
        int current;
        int first;
        int last;
    } windows[] = {{110, 70, 120}, {30, 5, 55}, {1, 1, 51}, {120, 70, 120}};
    for (const auto& w : windows) {
        ASSERT_TRUE(TheDatabaseLink().MoveTo(w.current));
        Data()->showPopup();
        Data()->hidePopup();
        ASSERT_EQ(Data()->count(), w.last - w.first + 1) << w.current;
        EXPECT_EQ(Data()->itemData(0).toInt(), w.first);
        EXPECT_EQ(Data()->itemData(Data()->count() - 1).toInt(), w.last);
        EXPECT_EQ(Data()->itemText(0), QStringLiteral("Item %1").arg(w.first, 3, 10, QChar(u'0')));
        // The list leaves the current record where it was.
        EXPECT_EQ(TheDatabaseLink().GetPosition(), w.current);
    }
    // Choosing an item moves to its record.
    Data()->setCurrentIndex(3);
    emit Data()->activated(3);
    EXPECT_EQ(TheDatabaseLink().GetPosition(), 73);
    EXPECT_EQ(Number(), "73");
}

TEST_F(RecordNavigatorTest, ValueListOfAShortTableListsItAll)
{
    ASSERT_TRUE(Start());
    Link("Products");
    Open();
    Click(CRecordNavigator::IDC_LAST);
    Data()->showPopup();
    Data()->hidePopup();
    EXPECT_EQ(Data()->count(), 6);
}

// --- the data store -------------------------------------------------------------------

class DataStoreTest : public RecordNavigatorTest
{
protected:
    void MakeSign()
    {
        product = Text("Product", SOURCE_KEYBOARD, QString(), 100);
        desc = Text("Desc", SOURCE_KEYBOARD, QString(), 300);
        sign = home.FilePath("Shelf.sgn");
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
    }
    bool RunCommand(int id, std::function<void(CDataStoreDlg&)> drive)
    {
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
        return WhileModal<CDataStoreDlg>([&] { frame->Action(id)->trigger(); }, std::move(drive));
    }
    static void Check(QWidget* dialog, int id, bool on)
    {
        auto* box = Control<QCheckBox>(dialog, id);
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        ASSERT_EQ(box->isChecked(), on);
    }
    static void Ok(QWidget* dialog) { Control<QPushButton>(dialog, 1)->click(); }
    // Makes the store Shelf.mdb keyed by Product through the Database menu.
    void MakeStore()
    {
        ASSERT_TRUE(frame->SaveSignAs());
        ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [](CDataStoreDlg& dialog) {
            Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
            Ok(&dialog);
        }));
        ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 1);
    }
    void Type(CText* element, const QString& text)
    {
        element->SetDataText(text, SOURCE_KEYBOARD, QString(), TRUE);
    }
    // A German shop's price "Preis", typed at print time, in a format of
    // its own that draws no separator (prices show and take the user's):
    // the euros, the cents raised after them, the euro sign last.
    static CPriceField* PlaceCentPrice()
    {
        CPriceFormat cents = *ThePriceFormatList().GetStandardFormat();
        cents.m_name = "Cent";
        cents.SetPartText(CPriceFormat::PART_PRIMARY_SYMBOL, QString::fromUtf8("\u20AC"));
        cents.SetPartText(CPriceFormat::PART_DECIMAL_SEPARATOR, QString());
        cents.m_symbolAfterAmount = TRUE;
        CPriceFormat* format = ThePriceFormatList().AddFormat(cents);
        if (!format)
            return nullptr;
        auto* price = static_cast<CPriceField*>(TheElementList().CreateElement("CPriceField"));
        price->BeginCreate(nullptr, 20, 500);
        price->m_name = "Preis";
        price->m_prompt = "Preis:";
        price->SetFormat(nullptr, format);
        price->SetDataSource(SOURCE_KEYBOARD, QString());
        return price;
    }
    // The sign with a German shop's price "Preis" (PlaceCentPrice) and a
    // store keyed on it, made through Database > Data Store; the station
    // open on it.
    CPriceField* KeyOnPrice()
    {
        MakeSign();
        CPriceField* price = PlaceCentPrice();
        EXPECT_NE(price, nullptr);
        EXPECT_TRUE(frame->SaveSignAs());
        EXPECT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [](CDataStoreDlg& dialog) {
            Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
            auto* key = Control<QComboBox>(&dialog, CDataStoreDlg::IDC_KEY);
            key->setCurrentIndex(key->findText("Preis"));
            Ok(&dialog);
        }));
        EXPECT_EQ(TheDatabaseLink().m_keyField, "Preis");
        OpenStation();
        return price && navigator ? price : nullptr;
    }
    // Data sets saved from the station: each product with its price.
    void SaveSets(CPriceField* price, const std::vector<std::pair<QString, QString>>& sets)
    {
        for (const auto& [code, amount] : sets) {
            TypeRow(product, code);
            TypeRow(price, amount);
            Click(CRecordNavigator::IDC_SAVE);
        }
    }
    QStringList StoreRows()
    {
        QSqlQuery q(TheDatabaseLink().Database());
        QStringList rows;
        if (q.exec("SELECT Product, Desc FROM Shelf ORDER BY RecordId"))
            while (q.next())
                rows << q.value(0).toString() + u'|' + q.value(1).toString();
        return rows;
    }

    // Opens the print station on the sign and its data store, printing to
    // store.pdf.
    void OpenStation()
    {
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        commands = CPrintCommands::Of(frame);
        ASSERT_TRUE(commands && commands->IsStationOpen());
        CDataView* pane = commands->DataView();
        ASSERT_NE(pane, nullptr);
        navigator = qobject_cast<CRecordNavigator*>(pane->NavigatorBar());
        ASSERT_NE(navigator, nullptr);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        panel = pane->Panel();
        pdf = home.FilePath("store.pdf");
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return pdf; };
        Control<QComboBox>(commands->BatchDialog(), CPrintBatchDlg::IDC_DESTINATION)
            ->setCurrentIndex(1);
    }
    // Types into the element's row of the station's data-entry pane.
    // A barcode of that class whose data is typed, named with its prompt.
    static CBarcode* TypedBarcode(const char* className, const QString& name, CPoint origin,
                                  const QString& data)
    {
        auto* code = dynamic_cast<CBarcode*>(TheElementList().CreateElement(className));
        if (!code)
            return nullptr;
        code->m_name = name;
        code->m_prompt = name + u':';
        code->SetDataSource(SOURCE_KEYBOARD, QString());
        code->m_origin = origin;
        code->SetDataText(data, SOURCE_KEYBOARD, QString(), TRUE);
        code->RecalcPosition(nullptr);
        return code;
    }
    void TypeRow(CElement* element, const QString& text)
    {
        const int row = panel->FindRow(element);
        ASSERT_GE(row, 0);
        QLineEdit* edit = panel->Row(row).edit;
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        // A letter no key of the test's keyboard gives comes as typed text.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    // Leaves the station and gives the text of what was printed.
    QString LeaveStationAndReadPdf()
    {
        navigator = nullptr;
        LeaveStation(commands);
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    CText* product = nullptr;
    CText* desc = nullptr;
    QString sign;
    CPrintCommands* commands = nullptr;
    CDataCtrl* panel = nullptr;
    QString pdf;
};

TEST_F(DataStoreTest, DialogSavesTheSignFirstAndProposesAStoreBesideIt)
{
    ASSERT_TRUE(Start());
    MakeSign();
    ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [this](CDataStoreDlg& dialog) {
        auto* enable = Control<QCheckBox>(&dialog, CDataStoreDlg::IDC_ENABLE);
        auto* saveNow = Control<QPushButton>(&dialog, CDataStoreDlg::IDC_SAVE_NOW);
        auto* key = Control<QComboBox>(&dialog, CDataStoreDlg::IDC_KEY);
        // A sign that was never saved has no place for a store yet; once
        // saved, the words no longer ask for it.
        auto* words = dialog.findChild<QLabel*>("mustSave");
        EXPECT_FALSE(enable->isEnabled());
        EXPECT_TRUE(saveNow->isEnabled());
        EXPECT_EQ(words->text(), "You must save the design before you can use this feature.");
        saveNow->click();
        EXPECT_TRUE(QFile::exists(sign));
        EXPECT_TRUE(enable->isEnabled());
        EXPECT_FALSE(saveNow->isEnabled());
        EXPECT_EQ(words->text(), "The design is saved as Shelf.sgn.");
        Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
        EXPECT_EQ(Control<QLineEdit>(&dialog, CDataStoreDlg::IDC_FILE)->text(), "Shelf.mdb");
        EXPECT_TRUE(Control<QCheckBox>(&dialog, CDataStoreDlg::IDC_UNIQUE)->isChecked());
        EXPECT_EQ(key->count(), 2);
        EXPECT_EQ(key->currentText(), "Product");
        Check(&dialog, CDataStoreDlg::IDC_COPY_QUANTITY, true);
        Ok(&dialog);
        EXPECT_FALSE(dialog.isVisible());
    }));
    CDatabaseLink& link = TheDatabaseLink();
    EXPECT_EQ(link.GetLinkKind(), 1);
    EXPECT_EQ(link.m_keyField, "Product");
    EXPECT_TRUE(link.m_storeCopyQuantity);
    EXPECT_TRUE(QFile::exists(home.FilePath("Shelf.mdb")));
    EXPECT_EQ(CDataStore(link).Columns(),
              QStringList({CDataStore::kRecordColumn, "Product", "Desc", "CopyQty"}));
    EXPECT_TRUE(frame->Document().IsModified());

    // Properties of a sign with a store: the same dialog; unchecking Enable
    // unlinks the store and leaves its file.
    ASSERT_TRUE(RunCommand(ID_DATABASE_PROPERTIES, [](CDataStoreDlg& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("mustSave")->text(), "The design is saved as Shelf.sgn.");
        EXPECT_TRUE(Control<QCheckBox>(&dialog, CDataStoreDlg::IDC_ENABLE)->isChecked());
        EXPECT_EQ(Control<QLineEdit>(&dialog, CDataStoreDlg::IDC_FILE)->text(), "Shelf.mdb");
        EXPECT_EQ(Control<QComboBox>(&dialog, CDataStoreDlg::IDC_KEY)->currentText(), "Product");
        Check(&dialog, CDataStoreDlg::IDC_ENABLE, false);
        Ok(&dialog);
    }));
    EXPECT_EQ(link.GetLinkKind(), -1);
    EXPECT_TRUE(QFile::exists(home.FilePath("Shelf.mdb")));
}

TEST_F(DataStoreTest, DialogRefusesANameWithAFolderAndStaysAfterAFailedCreation)
{
    ASSERT_TRUE(Start());
    MakeSign();
    ASSERT_TRUE(frame->SaveSignAs());
    QDir(home.FilePath(QString())).mkdir("sub");
    QFile foreign(home.FilePath("Foreign.mdb"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("Standard Jet DB, not ours");
    foreign.close();
    CMessageResponder responder;
    ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [&](CDataStoreDlg& dialog) {
        Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
        auto* file = Control<QLineEdit>(&dialog, CDataStoreDlg::IDC_FILE);
        EXPECT_TRUE(file->isReadOnly());
        Control<QPushButton>(&dialog, CDataStoreDlg::IDC_FILE_EDIT)->click();
        EXPECT_FALSE(file->isReadOnly());
        const char* refused[] = {
            "../Shelf.mdb", "sub/Shelf.mdb",  "sub\\Shelf.mdb", "..",         "",
            ".mdb",         "/tmp/Shelf.mdb", "a:b.mdb",        "Foreign.mdb"};
        for (const char* name : refused) {
            responder.Clear();
            file->setText(QString::fromUtf8(name));
            Ok(&dialog);
            EXPECT_TRUE(dialog.isVisible()) << name;
            EXPECT_EQ(responder.Count(), 1) << name;
            EXPECT_EQ(TheDatabaseLink().GetLinkKind(), -1) << name;
        }
        EXPECT_FALSE(QFile::exists(home.FilePath("Shelf.mdb")));
        EXPECT_TRUE(QDir(home.FilePath("sub")).isEmpty());
        file->setText("Kept.mdb");
        Ok(&dialog);
        EXPECT_FALSE(dialog.isVisible());
    }));
    // The foreign file is left as it was.
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), QByteArray("Standard Jet DB, not ours"));
    EXPECT_EQ(TheDatabaseLink().GetLinkKind(), 1);
    EXPECT_TRUE(QFile::exists(home.FilePath("Kept.mdb")));
}

// A box takes colours, not typed text: it is neither proposed nor offered as
// the store's key, and a store keyed by one (as an older sign may be) says
// why a record cannot be saved.
TEST_F(DataStoreTest, OnlyAnElementHoldingTypedTextIdentifiesTheEntries)
{
    ASSERT_TRUE(Start());
    auto* box = TheElementList().CreateElement("CBox");
    ASSERT_NE(box, nullptr);
    box->BeginCreate(nullptr, 20, 20);
    box->m_name = "Box1";
    box->SetDataSource(SOURCE_KEYBOARD, QString());
    MakeSign();
    ASSERT_TRUE(frame->SaveSignAs());
    QStringList offered;
    ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [&](CDataStoreDlg& dialog) {
        Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
        auto* key = Control<QComboBox>(&dialog, CDataStoreDlg::IDC_KEY);
        for (int i = 0; i < key->count(); ++i)
            offered << key->itemText(i);
        EXPECT_EQ(key->currentText(), "Product");
        Ok(&dialog);
    }));
    EXPECT_EQ(offered, (QStringList{"Product", "Desc"}));
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 1);
    EXPECT_EQ(TheDatabaseLink().m_keyField, "Product");
    Open();
    CMessageResponder responder;
    Type(product, "P1");
    Type(desc, "First");
    Click(CRecordNavigator::IDC_SAVE);
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    EXPECT_EQ(StoreRows(), QStringList({"P1|First"}));

    // A store keyed by the box: nothing is saved, and the message says why.
    TheDatabaseLink().m_keyField = "Box1";
    Type(product, "P2");
    Click(CRecordNavigator::IDC_SAVE);
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_TRUE(responder.LastText().startsWith(LoadStringId(IDS_INVALID_PRODUCT_ID)));
    EXPECT_TRUE(responder.LastText().contains("\"Box1\", which holds no typed text"))
        << responder.LastText().toStdString();
    EXPECT_EQ(StoreRows(), QStringList({"P1|First"}));
}

// Receives the help pages the program hands to the desktop.
class CHelpCatcher : public QObject
{
    Q_OBJECT

public:
    CHelpCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~CHelpCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

// The Data Store dialog's Help opens the help pages at the data store's
// topic, and the dialog stays open.
TEST_F(DataStoreTest, HelpOpensTheDataStoreTopic)
{
    ASSERT_TRUE(Start());
    MakeSign();
    ASSERT_TRUE(frame->SaveSignAs());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TABREL_SOURCE_DIR "/resources/files/Tabrel.html"),
                            CSignApp::GetHelpFilePath()));
    CHelpCatcher help;
    bool stayed = false;
    ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [&](CDataStoreDlg& dialog) {
        auto* button = Control<QPushButton>(&dialog, CDataStoreDlg::IDC_HELP);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        stayed = dialog.isVisible();
        dialog.reject();
    }));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(help.opened.size(), 1);
    QUrl expected = QUrl::fromLocalFile(CSignApp::GetHelpFilePath());
    expected.setFragment(QStringLiteral("datastore"));
    EXPECT_EQ(help.opened.front(), expected);
    // The topic is there to be found.
    QFile pages(CSignApp::GetHelpFilePath());
    ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pages.readAll().contains("id=\"datastore\""));
}

TEST_F(DataStoreTest, NavigatorSavesAndDeletesDataSets)
{
    ASSERT_TRUE(Start());
    MakeSign();
    MakeStore();
    Open();
    // An empty store: a new data set to fill in.
    EXPECT_TRUE(navigator->IsNewDataSet());
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Number(), "1");
    EXPECT_TRUE(Control<QPushButton>(navigator, CRecordNavigator::IDC_SAVE)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(navigator, CRecordNavigator::IDC_DELETE)->isEnabled());
    EXPECT_FALSE(Control<QAbstractButton>(navigator, CRecordNavigator::IDC_PRINT_ALL)->isEnabled());

    CMessageResponder responder;
    Type(product, "P1");
    Type(desc, "First");
    Click(CRecordNavigator::IDC_SAVE);
    EXPECT_EQ(StoreRows(), QStringList({"P1|First"}));
    EXPECT_EQ(Count(), "1");
    EXPECT_FALSE(navigator->IsNewDataSet());
    EXPECT_TRUE(Control<QPushButton>(navigator, CRecordNavigator::IDC_DELETE)->isEnabled());

    // The same key again asks whether to replace the record; New is not
    // offered, and No leaves the record alone.
    Type(desc, "Changed");
    for (const int answer : {int(IDNO), int(IDYES)}) {
        bool newOffered = true;
        EXPECT_TRUE(WhileModal<CAddToDataStoreDlg>(
            [&] { Click(CRecordNavigator::IDC_SAVE); },
            [&](CAddToDataStoreDlg& dialog) {
                newOffered = Control<QPushButton>(&dialog, kAddToStoreNew)->isEnabled();
                Control<QPushButton>(&dialog, answer)->click();
            }));
        EXPECT_FALSE(newOffered);
        EXPECT_EQ(StoreRows(), QStringList({answer == IDYES ? "P1|Changed" : "P1|First"}));
    }

    // A key with a quote is a new record like any other.
    Type(product, "O'Brien");
    Type(desc, "Second");
    Click(CRecordNavigator::IDC_SAVE);
    EXPECT_EQ(StoreRows(), QStringList({"P1|Changed", "O'Brien|Second"}));
    EXPECT_EQ(Count(), "2");

    // No key, no save, and the message says which value is missing.
    Type(product, "  ");
    Click(CRecordNavigator::IDC_SAVE);
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_TRUE(responder.LastText().startsWith(LoadStringId(IDS_INVALID_PRODUCT_ID)));
    EXPECT_TRUE(responder.LastText().contains("identified by \"Product\": type a value"))
        << responder.LastText().toStdString();
    EXPECT_EQ(StoreRows().size(), 2);

    // Moving takes a record into the keyboard elements; the records go by
    // their key.
    Click(CRecordNavigator::IDC_FIRST);
    EXPECT_EQ(product->GetEnteredData(), "O'Brien");
    EXPECT_EQ(desc->GetEnteredData(), "Second");
    Click(CRecordNavigator::IDC_NEXT);
    EXPECT_EQ(product->GetEnteredData(), "P1");
    EXPECT_EQ(desc->GetEnteredData(), "Changed");

    // Delete asks first; No keeps the record.
    responder.Clear();
    responder.QueueAnswer(IDNO);
    Click(CRecordNavigator::IDC_DELETE);
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_EQ(responder.LastText(), LoadStringId(IDS_DELETE_CURRENT_RECORD));
    EXPECT_EQ(StoreRows().size(), 2);
    Click(CRecordNavigator::IDC_DELETE);
    EXPECT_EQ(StoreRows(), QStringList({"O'Brien|Second"}));
    EXPECT_EQ(Count(), "1");
    EXPECT_EQ(product->GetEnteredData(), "O'Brien");
    Click(CRecordNavigator::IDC_DELETE);
    EXPECT_TRUE(StoreRows().isEmpty());
    EXPECT_EQ(Count(), "0");
    EXPECT_TRUE(navigator->IsNewDataSet());
    // The keyboard elements no longer show the deleted data.
    EXPECT_EQ(product->GetEnteredData(), "");
    EXPECT_FALSE(Control<QPushButton>(navigator, CRecordNavigator::IDC_DELETE)->isEnabled());
}

// Every road that adds, renames, duplicates, pastes or deletes a keyboard
// element keeps the store's columns in step: a renamed element's column
// follows it with its values (and the key with it), a copy gets a column of
// its own, a column with values outlives its element for the undo that
// brings it back, and Save stores every value typed.
TEST_F(DataStoreTest, StoreColumnsFollowTheElementsOnEveryRoad)
{
    ASSERT_TRUE(Start());
    MakeSign();
    MakeStore();
    CDatabaseLink& link = TheDatabaseLink();
    // The navigator's buttons are clicked; it need not take the focus from
    // the designer's window.
    navigator = new CRecordNavigator(TheDatabaseLink(), {});
    navigator->show();
    Type(product, "P1");
    Type(desc, "First");
    Click(CRecordNavigator::IDC_SAVE);
    ASSERT_EQ(StoreRows(), QStringList({"P1|First"}));

    CMessageResponder responder;
    auto* view = qobject_cast<CDesignView*>(frame->Canvas());
    ASSERT_NE(view, nullptr);
    view->FullSize();
    const auto select = [&](const QString& name) {
        CElement* element = TheElementList().FindByName(name);
        if (!element)
            return false;
        const CPoint p = view->LPtoDP(element->m_bounds.CenterPoint());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        return view->Selection().Primary() == element && view->Selection().GetCount() == 1;
    };
    const auto rename = [&](const QString& to) {
        auto* name = frame->PropertyPane()->findChild<QLineEdit*>(QStringLiteral("id1050"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, to);
        QTest::keyClick(name, Qt::Key_Return);
    };
    const auto columns = [&] { return CDataStore(link).Columns(); };
    const auto value = [&](const QString& column) {
        QSqlQuery q(link.Database());
        q.exec(QStringLiteral("SELECT \"%1\" FROM Shelf ORDER BY RecordId").arg(column));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    };
    const auto command = [&](int id) {
        frame->UpdateActionsNow();
        return frame->ExecuteCommand(id);
    };

    // Renamed in the pane: the column and its value follow.
    ASSERT_TRUE(select("Desc"));
    rename("Title");
    EXPECT_EQ(columns(), QStringList({CDataStore::kRecordColumn, "Product", "Title"}));
    EXPECT_EQ(value("Title"), "First");
    // Undo takes the name back, column and all.
    ASSERT_TRUE(command(ID_EDIT_UNDO));
    ASSERT_NE(TheElementList().FindByName("Desc"), nullptr);
    EXPECT_EQ(columns(), QStringList({CDataStore::kRecordColumn, "Product", "Desc"}));
    EXPECT_EQ(value("Desc"), "First");
    // The key element renamed: the key names its new column.
    ASSERT_TRUE(select("Product"));
    rename("Code");
    EXPECT_EQ(link.m_keyField, "Code");
    EXPECT_EQ(value("Code"), "P1");

    // A duplicate gets a column; undone, its empty column goes again.
    ASSERT_TRUE(select("Desc"));
    ASSERT_TRUE(command(ID_EDIT_DUPLICATE));
    const QString copy = view->Selection().Primary()->m_name;
    ASSERT_NE(copy, "Desc");
    EXPECT_TRUE(columns().contains(copy)) << copy.toStdString();
    ASSERT_TRUE(command(ID_EDIT_UNDO));
    EXPECT_EQ(columns(), QStringList({CDataStore::kRecordColumn, "Code", "Desc"}));

    // Pasted: a column for the pasted element.
    ASSERT_TRUE(select("Desc"));
    ASSERT_TRUE(command(ID_EDIT_COPY));
    ASSERT_TRUE(command(ID_EDIT_PASTE));
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(TheElementList().GetCount(), 3);
    const QString pasted = TheElementList().GetAt(2)->m_name;
    EXPECT_TRUE(columns().contains(pasted)) << pasted.toStdString();
    // Deleted: its empty column goes; a column with values stays for the
    // undo that brings its element back. (The pasted element lies under
    // the one it was copied from.)
    view->Selection().DeselectAll();
    view->Selection().AddElement(TheElementList().FindByName(pasted));
    ASSERT_EQ(view->Selection().Primary(), TheElementList().FindByName(pasted));
    ASSERT_TRUE(command(ID_EDIT_DELETE));
    EXPECT_FALSE(columns().contains(pasted));
    ASSERT_TRUE(select("Desc"));
    ASSERT_TRUE(command(ID_EDIT_DELETE));
    EXPECT_EQ(TheElementList().FindByName("Desc"), nullptr);
    EXPECT_TRUE(columns().contains("Desc"));
    ASSERT_TRUE(command(ID_EDIT_UNDO));
    ASSERT_NE(TheElementList().FindByName("Desc"), nullptr);
    EXPECT_EQ(value("Desc"), "First");
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();

    // Save stores each typed value in the columns of today's names.
    navigator->Refresh();
    Type(static_cast<CText*>(TheElementList().FindByName("Code")), "P2");
    Type(static_cast<CText*>(TheElementList().FindByName("Desc")), "Second");
    Click(CRecordNavigator::IDC_SAVE);
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    QSqlQuery q(link.Database());
    ASSERT_TRUE(q.exec("SELECT Code, Desc FROM Shelf ORDER BY RecordId"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u'|' + q.value(1).toString();
    EXPECT_EQ(rows, QStringList({"P1|First", "P2|Second"}));
}

// A value typed for an element whose column the store lacks (a store made
// by an earlier program, say) is stored in a column made for it, never
// dropped.
TEST_F(DataStoreTest, SaveMakesTheColumnAValueLacks)
{
    ASSERT_TRUE(Start());
    MakeSign();
    MakeStore();
    CDatabaseLink& link = TheDatabaseLink();
    ASSERT_TRUE(CDataStore(link).DeleteStoreColumn("Desc"));
    Open();
    CMessageResponder responder;
    Type(product, "P1");
    Type(desc, "First");
    Click(CRecordNavigator::IDC_SAVE);
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    EXPECT_EQ(StoreRows(), QStringList({"P1|First"}));
}

// --- connection properties --------------------------------------------------------------------

TEST_F(RecordNavigatorTest, PropertiesChangeTheKeyOnlyOnOk)
{
    ASSERT_TRUE(Start());
    Link("Products");
    CDatabaseLink& link = TheDatabaseLink();
    for (const bool ok : {false, true}) {
        frame->UpdateActionsNow();
        QAction* action = frame->Action(ID_DATABASE_PROPERTIES);
        ASSERT_TRUE(action->isEnabled());
        EXPECT_TRUE(WhileModal<CConnectionPropertiesDlg>(
            [&] { action->trigger(); },
            [&](CConnectionPropertiesDlg& dialog) {
                EXPECT_EQ(Control<QLabel>(&dialog, CConnectionPropertiesDlg::IDC_FILE)->text(),
                          database);
                EXPECT_EQ(Control<QLabel>(&dialog, CConnectionPropertiesDlg::IDC_TYPE)->text(),
                          QString::fromLatin1(DatabaseTypeRow(kDatabaseTypeAccess).name));
                EXPECT_EQ(Control<QLabel>(&dialog, CConnectionPropertiesDlg::IDC_VIEW)->text(),
                          "Products");
                auto* key = Control<QComboBox>(&dialog, CConnectionPropertiesDlg::IDC_KEY);
                EXPECT_EQ(key->count(), 3);
                EXPECT_EQ(key->currentText(), "Code");
                key->setCurrentIndex(key->findText("Name"));
                Control<QCheckBox>(&dialog, CConnectionPropertiesDlg::IDC_COPY_QUANTITY)
                    ->setChecked(true);
                Control<QPushButton>(&dialog, ok ? 1 : 2)->click();
            }));
        EXPECT_EQ(link.GetKeyField(), ok ? "Name" : "Code");
        EXPECT_EQ(link.m_firstFieldIsCopyQuantity, ok ? TRUE : FALSE);
        EXPECT_EQ(frame->Document().IsModified(), ok);
    }
}

TEST_F(RecordNavigatorTest, DatabaseErrorsReachTheErrorReport)
{
    ASSERT_TRUE(Start());
    Link("Products");
    CMessageResponder responder;
    EXPECT_EQ(TheDatabaseLink().OpenRecordset("SELECT * FROM NoSuchTable"), 0);
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_TRUE(responder.LastText().startsWith(u'"'));
    EXPECT_TRUE(responder.LastText().contains("NoSuchTable"));
    CMdacErrorDlg report(responder.LastText());
    EXPECT_EQ(Control<QLabel>(&report, CMdacErrorDlg::IDC_DESCRIPTION)->text(),
              responder.LastText());
    // Named for what happened, not for a component.
    EXPECT_EQ(report.windowTitle(), "Database Error");
    for (const QLabel* words : report.findChildren<QLabel*>())
        EXPECT_FALSE(words->text().contains("Microsoft")) << words->text().toStdString();
    // Wide enough for its title.
    report.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&report));
    EXPECT_TRUE(TitleFits(report)) << report.width();
}

// --- in the data-entry pane ---------------------------------------------------------------

// The navigator as the designer shows it: Print on a linked sign puts it in
// the data-entry pane above the print bar; its moves reach the pane's rows,
// its search narrows what Print All prints, and leaving the station ends it.
TEST_F(RecordNavigatorTest, DataEntryPaneWalksSearchesAndPrintsAll)
{
    ASSERT_TRUE(Start());
    CText* name = Text("Name", SOURCE_DATABASE, "Name", 100);
    Link("Products");
    const QString pdf = home.FilePath("labels.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_TRUE(commands && commands->IsStationOpen());
    CDataView* pane = commands->DataView();
    ASSERT_NE(pane, nullptr);
    navigator = qobject_cast<CRecordNavigator*>(pane->NavigatorBar());
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(pane->isAncestorOf(navigator));
    EXPECT_TRUE(navigator->isVisible());
    CDataCtrl* panel = pane->Panel();
    ASSERT_EQ(panel->RowCount(), 1);
    QLineEdit* row = panel->Row(0).edit;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Count(), "6");
    EXPECT_EQ(row->text(), "Apple");

    Click(CRecordNavigator::IDC_NEXT);
    EXPECT_EQ(row->text(), "O'Brien");
    EXPECT_EQ(name->GetEnteredData(), "O'Brien");
    Click(CRecordNavigator::IDC_LAST);
    EXPECT_EQ(row->text(), "Uncle");

    // Searching "Un" leaves two records, and Print All prints those two.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ChooseField("Name");
    Search("Un");
    ASSERT_EQ(Count(), "2");
    EXPECT_EQ(row->text(), "Uncle");
    // A picture of the pane, written when TABREL_SHOT_DIR names a folder.
    if (const QString shots = qEnvironmentVariable("TABREL_SHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(frame->grab().save(shots + "/record-navigator-frame.png"));
        EXPECT_TRUE(navigator->grab().save(shots + "/record-navigator.png"));
    }
    auto* destination =
        Control<QComboBox>(commands->BatchDialog(), CPrintBatchDlg::IDC_DESTINATION);
    ASSERT_NE(destination, nullptr);
    destination->setCurrentIndex(1);
    CMessageResponder responder;
    // Ctrl+P in the bar prints the record shown, as the print bar's Print.
    QTest::keyClick(Data(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    Click(CRecordNavigator::IDC_PRINT_ALL);
    ASSERT_GE(responder.Count(), 1);
    EXPECT_EQ(responder.Messages().front().text, "Print 2 signs ?");
    // The file holds the sign printed first and the two of Print All, and
    // is complete once every record has printed.
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    // Return leaves the station; the navigator goes with the pane.
    QPointer<CRecordNavigator> shown = navigator;
    navigator = nullptr;
    LeaveStation(commands);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(TheDatabaseLink().IsRecordsetOpen());

    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("Uncle")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Under_score")) << printed.toStdString();
    for (const char* other : {"Apple", "O'Brien", "50% off", "500 Series"})
        EXPECT_FALSE(printed.contains(other)) << other;
}

// What the Properties dialog shows of the link: the name of its custom view
// (when the view is still kept), the table of a source that has tables, and
// a text source's schema.
TEST_F(RecordNavigatorTest, PropertiesShowTheViewAndTheTextSchema)
{
    ASSERT_TRUE(Start());
    TheCustomViewList().Set("Cheap", "SELECT * FROM Products WHERE Price < 2");
    const struct
    {
        int type;
        const char* table;
        const char* view; // custom view query, or null
        char delimiter;
        const char* shownView;
        int checkedRadio; // 0: none
        const char* other;
        int fileType = 0;
        const char* shownFileType = "";
        int codePage = 0;
    } cases[] = {
        {kDatabaseTypeAccess, "Products", nullptr, ',', "Products", 0, ""},
        {kDatabaseTypeAccess, "Products", "select * from products where price < 2", ',', "Cheap", 0,
         ""},
        {kDatabaseTypeAccess, "Products", "SELECT * FROM Products WHERE Price > 9", ',', "", 0, ""},
        {1 /* dBASE III */, "items", nullptr, ',', "", 0, ""},
        {kDatabaseTypeText, "prices#csv", nullptr, ';', "", CConnectionPropertiesDlg::IDC_SEMICOLON,
         "", 0, "Windows (ANSI)"},
        {kDatabaseTypeText, "prices#csv", nullptr, '\t', "", CConnectionPropertiesDlg::IDC_TAB, "",
         1, "DOS (ASCII)"},
        {kDatabaseTypeText, "prices#csv", nullptr, '|', "", CConnectionPropertiesDlg::IDC_OTHER,
         "|", 2, "Unicode (UTF-8)"},
        // A code page the schema file names by its number.
        {kDatabaseTypeText, "prices#csv", nullptr, ',', "", CConnectionPropertiesDlg::IDC_COMMA,
         "", 0, "code page 1252 (Western)", 1252},
        {kDatabaseTypeText, "prices#csv", nullptr, ',', "", CConnectionPropertiesDlg::IDC_COMMA,
         "", 1, "code page 852 (Central European)", 852},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownView);
        CDatabaseLink link;
        link.SetDatabaseType(c.type);
        link.m_tableName = c.table;
        link.m_customViewQuery = c.view ? QString::fromLatin1(c.view) : QString();
        link.m_textDelimiter = c.delimiter;
        link.m_textHeader = TRUE;
        link.m_textFileType = c.fileType;
        link.m_textCodePage = c.codePage;
        CConnectionPropertiesDlg dialog(link);
        auto* fileType = Control<QComboBox>(&dialog, CConnectionPropertiesDlg::IDC_FILE_TYPE);
        ASSERT_NE(fileType, nullptr);
        // The character sets of the user's language and UTF-8, then every
        // code page by its number; a text file's can be chosen.
        EXPECT_EQ(fileType->itemText(0), "Windows (ANSI)");
        EXPECT_EQ(fileType->itemText(1), "DOS (ASCII)");
        EXPECT_EQ(fileType->itemText(2), "Unicode (UTF-8)");
        EXPECT_GE(fileType->findText("code page 1250 (Central European)"), 3);
        EXPECT_EQ(fileType->isEnabled(), c.type == kDatabaseTypeText);
        EXPECT_EQ(fileType->currentText(), c.shownFileType);
        EXPECT_EQ(Control<QLabel>(&dialog, CConnectionPropertiesDlg::IDC_VIEW)->text(),
                  c.shownView);
        for (int id = CConnectionPropertiesDlg::IDC_TAB; id <= CConnectionPropertiesDlg::IDC_OTHER;
             ++id)
            EXPECT_EQ(Control<QAbstractButton>(&dialog, id)->isChecked(), id == c.checkedRadio)
                << id;
        EXPECT_EQ(Control<QLineEdit>(&dialog, CConnectionPropertiesDlg::IDC_OTHER_CHAR)->text(),
                  c.other);
        EXPECT_EQ(Control<QCheckBox>(&dialog, CConnectionPropertiesDlg::IDC_HEADER)->isChecked(),
                  c.type == kDatabaseTypeText);
    }
}

// Print All over a data store, through the data-entry pane: each stored data
// set reaches the rows and prints in key order, and a data set that its
// element refuses stops the run there, naming the record.
TEST_F(DataStoreTest, PrintAllPrintsTheStoredDataSetsUpToARefusedOne)
{
    ASSERT_TRUE(Start());
    MakeSign();
    desc->m_mustEnterData = TRUE;
    MakeStore();
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    // Three data sets typed and saved; the second has no description.
    const char* sets[][2] = {{"P3", "Third"}, {"P1", "First"}, {"P2", ""}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(StoreRows(), QStringList({"P3|Third", "P1|First", "P2|"}));
    ASSERT_EQ(Count(), "3");
    // Each saved data set is in its place among the others.
    EXPECT_EQ(Number(), "2");
    EXPECT_EQ(Value(), "P2");
    Click(CRecordNavigator::IDC_FIRST);
    EXPECT_EQ(desc->GetEnteredData(), "First");
    EXPECT_EQ(panel->Row(panel->FindRow(desc)).edit->text(), "First");

    CMessageResponder responder;
    Click(CRecordNavigator::IDC_PRINT_ALL);
    QStringList texts;
    for (const auto& message : responder.Messages())
        texts << message.text;
    ASSERT_EQ(texts.size(), 3) << texts.join(" / ").toStdString();
    EXPECT_EQ(texts[0], "Print 3 signs ?");
    EXPECT_EQ(texts[1], FormatStringId(IDS_DATA_MUST_BE_SUPPLIED, {"Desc"}));
    EXPECT_TRUE(texts[2].startsWith("Print All stopped at record 2 of 3"))
        << texts[2].toStdString();
    EXPECT_EQ(Number(), "2");
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);

    const QString printed = LeaveStationAndReadPdf();
    EXPECT_TRUE(printed.contains("P1")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("First"));
    for (const char* other : {"P2", "P3", "Third"})
        EXPECT_FALSE(printed.contains(other)) << other;
}

// Print All over a data store names the data sets whose barcodes cannot be
// made before anything prints, with the data and the encoder's reason: No
// prints nothing and leaves the rows on the data set they showed, Yes
// prints every data set.
TEST_F(DataStoreTest, PrintAllNamesTheDataSetsWhoseBarcodesCannotBeMadeFirst)
{
    ASSERT_TRUE(Start());
    MakeSign();
    CBarcode* ean = TypedBarcode("CEan13", "Ean", CPoint(20, 500), "4006381333931");
    ASSERT_NE(ean, nullptr);
    MakeStore();
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    // The second data set's EAN-13 holds a letter.
    const char* sets[][3] = {{"P1", "First", "4006381333931"},
                             {"P2", "Second", "40000123A6482"},
                             {"P3", "Third", "4006381333931"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        TypeRow(ean, set[2]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(StoreRows(), QStringList({"P1|First", "P2|Second", "P3|Third"}));
    ASSERT_EQ(Number(), "3");

    for (const bool printAnyway : {false, true}) {
        SCOPED_TRACE(printAnyway ? "printed anyway" : "stopped");
        CMessageResponder responder;
        responder.QueueAnswer(IDYES);
        responder.QueueAnswer(printAnyway ? IDYES : IDNO);
        Click(CRecordNavigator::IDC_PRINT_ALL);
        ASSERT_EQ(responder.Count(), 2) << responder.LastText().toStdString();
        EXPECT_EQ(responder.Messages()[0].text, "Print 3 signs ?");
        const QString named = responder.LastText();
        EXPECT_TRUE(named.startsWith("1 of the 3 records has a barcode that cannot be made"))
            << named.toStdString();
        EXPECT_TRUE(named.contains(
            QStringLiteral("Record 2, \"40000123A6482\": EAN-13 takes digits only.")))
            << named.toStdString();
        EXPECT_FALSE(named.contains("Record 1")) << named.toStdString();
        EXPECT_FALSE(named.contains("Record 3")) << named.toStdString();
        EXPECT_TRUE(named.endsWith("Print anyway?"));
        if (!printAnyway) {
            // Nothing printed; the sign and the rows still show the third
            // data set, as before Print All.
            EXPECT_EQ(ThePrinter().m_labelPosition, 0);
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            EXPECT_FALSE(QFile::exists(pdf));
            EXPECT_EQ(Number(), "3");
            EXPECT_EQ(desc->GetEnteredData(), "Third");
            EXPECT_EQ(panel->Row(panel->FindRow(desc)).edit->text(), "Third");
            EXPECT_FALSE(ean->IsShowingInvalid());
        } else {
            // Every data set printed: the file is complete.
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            EXPECT_EQ(PdfPageCount(pdf), 3);
        }
    }

    const QString printed = LeaveStationAndReadPdf();
    for (const char* each : {"First", "Second", "Third"})
        EXPECT_EQ(printed.count(QLatin1String(each)), 1) << each << ": " << printed.toStdString();
}

// Print All over a data store on a sheet of labels names the data set whose
// Code 128 is wider than its label before anything prints: which record,
// which element, and how far past which edge. No prints nothing; Yes prints
// every data set.
TEST_F(DataStoreTest, PrintAllNamesTheDataSetWhoseSymbolTheLabelCuts)
{
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ThePaper().SelectStock(QStringLiteral("Labels 3x8")));
    MakeSign();
    CBarcode* code = TypedBarcode("CCode128Auto", "Code", CPoint(20, 150), "A1");
    ASSERT_NE(code, nullptr);
    MakeStore();
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    // The second data set's code is far longer than the others.
    const char* sets[][3] = {{"P1", "First", "A1"},
                             {"P2", "Second", "ARTICLE-0000000002-LOT-XYZ"},
                             {"P3", "Third", "A3"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        TypeRow(code, set[2]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(Number(), "3");

    for (const bool printAnyway : {false, true}) {
        SCOPED_TRACE(printAnyway ? "printed anyway" : "stopped");
        CMessageResponder responder;
        responder.QueueAnswer(IDYES);
        responder.QueueAnswer(printAnyway ? IDYES : IDNO);
        Click(CRecordNavigator::IDC_PRINT_ALL);
        ASSERT_EQ(responder.Count(), 2) << responder.LastText().toStdString();
        EXPECT_EQ(responder.Messages()[0].text, "Print 3 signs ?");
        const QString named = responder.LastText();
        EXPECT_TRUE(named.startsWith(
            "1 of the 3 records has a barcode or text that reaches past the edge of the 63.5 x "
            "33.9 mm label; its sign would print it cut off:\nRecord 2, \"Code\" "
            "(\"ARTICLE-0000000002-LOT-XYZ\"): its bars reach "))
            << named.toStdString();
        EXPECT_TRUE(named.endsWith(
            " mm past the right edge, and no reader could scan what is left.\n\nPrint anyway?"))
            << named.toStdString();
        EXPECT_FALSE(named.contains("Record 1")) << named.toStdString();
        EXPECT_FALSE(named.contains("Record 3")) << named.toStdString();
        if (!printAnyway) {
            EXPECT_EQ(ThePrinter().m_labelPosition, 0);
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            EXPECT_FALSE(QFile::exists(pdf));
        }
    }
    const QString printed = LeaveStationAndReadPdf();
    for (const char* each : {"First", "Second", "Third"})
        EXPECT_EQ(printed.count(QLatin1String(each)), 1) << each << ": " << printed.toStdString();
}

// Print All over a data store on a roll sign with an element across the
// label's edge, the sign saved and opened again with File > Open, Yes to
// every question: the check names the data sets as cut exactly when their
// printed labels show a letter at the edge. A text set not to print, a
// copy-fit frame longer than the label (upright or turned) and an arc text
// whose circle reaches past it are not named; a text whose letters run off
// the label is.
class DataStoreCutTest : public DataStoreTest, public ::testing::WithParamInterface<CCutSign>
{
};

TEST_P(DataStoreCutTest, PrintAllNamesTheDataSetsExactlyWhenTheirLabelsPrintCut)
{
    const CCutSign& cut = GetParam();
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    ASSERT_TRUE(AddThermalRollStock(home));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SelectCutSignStock());
    MakeSign();
    const QString name = cut.make();
    ASSERT_NO_FATAL_FAILURE(MakeStore());
    // Saved with its store, a new sign, and the saved one opened again.
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE));
    ASSERT_FALSE(frame->Document().IsModified());
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    ASSERT_EQ(TheElementList().FindByName(name), nullptr);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    ASSERT_NE(TheElementList().FindByName(name), nullptr);
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 1);
    product = dynamic_cast<CText*>(TheElementList().FindByName(QStringLiteral("Product")));
    desc = dynamic_cast<CText*>(TheElementList().FindByName(QStringLiteral("Desc")));
    ASSERT_TRUE(product && desc);
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    const char* sets[][2] = {{"P1", "Baguette"}, {"P2", "Brioche"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(Number(), "2");

    CMessageResponder responder;
    responder.SetDefaultAnswer(IDYES);
    Click(CRecordNavigator::IDC_PRINT_ALL);
    ASSERT_GE(responder.Count(), 1);
    EXPECT_EQ(responder.Messages()[0].text, "Print 2 signs ?");
    const bool named = responder.LastText().contains(QStringLiteral("cut off"));
    EXPECT_EQ(responder.Count(), cut.cut ? 2 : 1) << responder.LastText().toStdString();
    navigator = nullptr;
    LeaveStation(commands);
    ASSERT_EQ(PdfPageCount(pdf), 2);
    constexpr int kDpi = 300;
    const QImage page = RenderPdfPage(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    const bool shown = PageShowsCut(page, kDpi, CPoint(0, 0));
    EXPECT_EQ(named, shown) << responder.LastText().toStdString();
    EXPECT_EQ(shown, cut.cut);
    if (named) {
        EXPECT_TRUE(responder.LastText().startsWith(
            QStringLiteral("2 of the 2 records have barcodes or texts that reach past the edge "
                           "of the 100 x 150 mm label; their signs would print them cut off:\n"
                           "Record 1, \"Baked\" (\"Baked this morning in Lyon\"): it reaches ")))
            << responder.LastText().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Signs, DataStoreCutTest, ::testing::ValuesIn(kCutSigns),
                         [](const auto& info) { return std::string(info.param.id); });

// Print All over a data store on a sheet of labels whose first nine cells
// are used: No at the sheet-reuse warning, clicked or taken by Return on
// its default, prints none of the data sets and sets Sheet Usage and the
// sheet preview's used cells to 0; from that fresh sheet, the next Print
// All prints every data set from the first cell.
TEST_F(DataStoreTest, NoAtTheSheetReuseWarningPrintsNoDataSet)
{
    ASSERT_TRUE(WriteLabelStockLibrary(home));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ThePaper().SelectStock(QStringLiteral("Labels 3x8")));
    MakeSign();
    MakeStore();
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    const char* sets[][2] = {{"P1", "First"}, {"P2", "Second"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(Count(), "2");
    CPrintBatchDlg* batch = commands->BatchDialog();
    auto* usage = Control<QSpinBox>(batch, CPrintBatchDlg::IDC_SHEET_USAGE);
    const std::function<void(CSheetReuseWarningDlg*)> answers[] = {
        [](CSheetReuseWarningDlg* dialog) { Control<QPushButton>(dialog, IDCANCEL)->click(); },
        [](CSheetReuseWarningDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Return); },
    };
    for (const auto& answer : answers) {
        batch->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(batch->window()));
        usage->setFocus();
        QTest::keyClick(usage, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(usage, QStringLiteral("9"));
        ASSERT_EQ(commands->Station()->Sheet()->UsedCount(), 9);
        CMessageResponder responder;
        responder.SetDefaultAnswer(IDYES);
        CAnswer<CSheetReuseWarningDlg> warning(answer);
        Click(CRecordNavigator::IDC_PRINT_ALL);
        EXPECT_TRUE(warning.Answered());
        EXPECT_EQ(responder.Count(), 1) << responder.LastText().toStdString();
        EXPECT_EQ(ThePrinter().m_labelPosition, 0);
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(usage->value(), 0);
        EXPECT_EQ(commands->Station()->Sheet()->UsedCount(), 0);
    }
    {
        CMessageResponder responder;
        responder.SetDefaultAnswer(IDYES);
        CAnswer<CSheetReuseWarningDlg> warning(answers[0]);
        Click(CRecordNavigator::IDC_PRINT_ALL);
        EXPECT_FALSE(warning.Answered());
    }
    EXPECT_EQ(ThePrinter().m_labelPosition, 2);
    const QString printed = LeaveStationAndReadPdf();
    for (const char* each : {"First", "Second"})
        EXPECT_EQ(printed.count(QLatin1String(each)), 1) << each << ": " << printed.toStdString();
}

// A data store's Print All to the print queue asks what the queue's files
// cannot hold of the data sets with the run's other questions, before
// anything is queued: No queues nothing, Yes queues every data set.
TEST_F(DataStoreTest, PrintAllToTheQueueAsksAboutItsLettersBeforeTheRun)
{
    ASSERT_TRUE(Start());
    MakeSign();
    MakeStore();
    const QString queue = home.FilePath(QStringLiteral("queue"));
    ASSERT_TRUE(QDir().mkpath(queue));
    ThePrintQueue().SetFolder(queue);
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    const QString sets[][2] = {{"P1", QStringLiteral(u"\u0141ukasz")}, {"P2", "Anna"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(Count(), "2");
    CPrintBatchDlg* batch = commands->BatchDialog();
    auto* destination =
        Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION);
    destination->setCurrentIndex(destination->count() - 1);
    ASSERT_EQ(batch->Destination(), 2);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        CMessageResponder responder;
        responder.QueueAnswer(IDYES);
        responder.QueueAnswer(answer);
        Click(CRecordNavigator::IDC_PRINT_ALL);
        ASSERT_EQ(responder.Count(), 2) << responder.LastText().toStdString();
        EXPECT_EQ(responder.Messages().front().text, "Print 2 signs ?");
        EXPECT_TRUE(responder.LastText().contains(QStringLiteral("keeps only Windows-1252 text")))
            << responder.LastText().toStdString();
        EXPECT_EQ(ThePrintQueue().IsPending(), answer == IDYES);
        EXPECT_EQ(ThePrintQueue().GetLines().size(), answer == IDYES ? 2 : 0);
    }
}

// A price typed with a German decimal comma, in a format that draws no
// separator, goes into the store with a point: the store reads back as the
// same price under the user's locale and under any other.
TEST_F(DataStoreTest, APriceIsStoredInTheFormEveryLocaleReads)
{
    ASSERT_TRUE(Start());
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    MakeSign();
    CPriceField* price = PlaceCentPrice();
    ASSERT_NE(price, nullptr);
    MakeStore();

    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_TRUE(commands && commands->IsStationOpen());
    CDataView* pane = commands->DataView();
    navigator = qobject_cast<CRecordNavigator*>(pane->NavigatorBar());
    ASSERT_NE(navigator, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CDataCtrl* panel = pane->Panel();
    const auto row = [panel](CElement* element) {
        const int at = panel->FindRow(element);
        return at >= 0 ? panel->Row(at).edit : nullptr;
    };
    const auto typeRow = [&row](CElement* element, const QString& text) {
        QLineEdit* edit = row(element);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    CMessageResponder responder;
    const char* sets[][2] = {{"P1", "11,05"}, {"P2", "0,99"}};
    for (const auto& set : sets) {
        typeRow(product, set[0]);
        typeRow(price, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    QSqlQuery q(TheDatabaseLink().Database());
    QStringList stored;
    ASSERT_TRUE(q.exec("SELECT Preis FROM Shelf ORDER BY RecordId"));
    while (q.next())
        stored << q.value(0).toString();
    EXPECT_EQ(stored, QStringList({"11.05", "0.99"}));

    // Back from the store: in the user's form in the pane, and the same
    // price where the locale writes a point.
    Click(CRecordNavigator::IDC_FIRST);
    EXPECT_EQ(price->GetText(), "11,05");
    EXPECT_EQ(row(price)->text(), "11,05");
    {
        const CScopedLocale c(QLocale::c());
        Click(CRecordNavigator::IDC_NEXT);
        EXPECT_EQ(price->GetText(), "0.99");
        Click(CRecordNavigator::IDC_FIRST);
        EXPECT_EQ(price->GetText(), "11.05");
    }
    navigator = nullptr;
    auto* back = Control<QPushButton>(commands->BatchDialog(), CPrintBatchDlg::IDC_RETURN);
    back->click();
    if (commands->IsStationOpen())
        back->click();
    EXPECT_FALSE(commands->IsStationOpen());
}

// A German shop's store keyed on a price, made through Database > Data
// Store: the navigator shows the prices with the user's decimal comma, as
// the data-entry rows do, and finds a price typed with it; a price saved
// again is the same entry, not a new one.
TEST_F(DataStoreTest, APriceKeyIsShownAndFoundInTheUsersSeparator)
{
    ASSERT_TRUE(Start());
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    MakeSign();
    CPriceField* price = PlaceCentPrice();
    ASSERT_NE(price, nullptr);
    ASSERT_TRUE(frame->SaveSignAs());
    ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [](CDataStoreDlg& dialog) {
        Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
        auto* key = Control<QComboBox>(&dialog, CDataStoreDlg::IDC_KEY);
        key->setCurrentIndex(key->findText("Preis"));
        Ok(&dialog);
    }));
    ASSERT_EQ(TheDatabaseLink().m_keyField, "Preis");
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    CMessageResponder responder;
    const char* sets[][2] = {{"P1", "11,05"}, {"P2", "0,99"}, {"P3", "110,50"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(price, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    ASSERT_EQ(Count(), "3");
    EXPECT_EQ(navigator->CurrentField(), "Preis");
    EXPECT_EQ(Value(), "110,50");

    // Found as typed, each search from the whole store; the rows show the
    // first price found.
    const struct
    {
        const char* typed;
        const char* found;
        const char* product;
        int count;
    } searches[] = {{"11,05", "11,05", "P1", 1}, {"0,", "0,99", "P2", 1}, {"11", "11,05", "P1", 2}};
    for (const auto& search : searches) {
        SCOPED_TRACE(search.typed);
        Search(QString::fromUtf8(search.typed));
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(Count(), QString::number(search.count));
        EXPECT_EQ(product->GetEnteredData(), search.product);
        EXPECT_EQ(panel->Row(panel->FindRow(price)).edit->text(), search.found);
    }
    // The values around the current one, as the list drops down.
    Data()->showPopup();
    QStringList listed;
    for (int i = 0; i < Data()->count(); ++i)
        listed << Data()->itemText(i);
    Data()->hidePopup();
    EXPECT_EQ(listed, QStringList({"11,05", "110,50"}));

    // Saved again under its price: the same entry, after the question.
    navigator->Refresh();
    TypeRow(product, "P1b");
    TypeRow(price, "11,05");
    EXPECT_TRUE(WhileModal<CAddToDataStoreDlg>(
        [&] { Click(CRecordNavigator::IDC_SAVE); },
        [](CAddToDataStoreDlg& dialog) { Control<QPushButton>(&dialog, IDYES)->click(); }));
    EXPECT_EQ(Count(), "3");
    EXPECT_EQ(Value(), "11,05");
    navigator = nullptr;
    LeaveStation(commands);
}

// A store keyed on a price, made through Database > Data Store with data
// sets saved from the navigator: a price typed into the Data combo finds
// its entry however a person writes the amount, in an English and in a
// German shop alike; the rows show the price found.
TEST_F(DataStoreTest, APriceKeyIsFoundByItsAmountHoweverItIsWritten)
{
    ASSERT_TRUE(Start());
    const CScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    CPriceField* price = KeyOnPrice();
    ASSERT_NE(price, nullptr);
    CMessageResponder responder;
    SaveSets(price, {{"P1", "1.5"}, {"P2", "15"}, {"P3", "1234.5"}});
    ASSERT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    ASSERT_EQ(Count(), "3");

    const struct
    {
        QLocale locale;
        const char* typed;
        const char* shown;
        const char* product;
    } searches[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1.50", "1.50", "P1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,50", "1.50", "P1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,5", "1.50", "P1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.50", "1234.50", "P3"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1234,5", "1234.50", "P3"},
        {QLocale(QLocale::German, QLocale::Germany), "1,50", "1,50", "P1"},
        {QLocale(QLocale::German, QLocale::Germany), "1.50", "1,50", "P1"},
        {QLocale(QLocale::German, QLocale::Germany), "1.234,50", "1234,50", "P3"},
        {QLocale(QLocale::German, QLocale::Germany), "1 234,50", "1234,50", "P3"},
        {QLocale(QLocale::German, QLocale::Germany), "15,00", "15,00", "P2"},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.typed);
        const CScopedLocale locale(search.locale);
        navigator->Refresh();
        Search(QString::fromUtf8(search.typed));
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(Count(), "1");
        EXPECT_EQ(product->GetEnteredData(), search.product);
        EXPECT_EQ(panel->Row(panel->FindRow(price)).edit->text(), search.shown);
    }
    navigator = nullptr;
    LeaveStation(commands);
}

// A store kept by an earlier version holds the price "1.5": the navigator
// finds it typed as "1.50" in an English shop and as "1,50" in a German
// one, and a data set saved with that price is the same entry, replaced
// after the question, not a second one.
TEST_F(DataStoreTest, APriceKeyKeptWithOneDecimalIsTheSameEntry)
{
    ASSERT_TRUE(Start());
    CPriceField* price = KeyOnPrice();
    ASSERT_NE(price, nullptr);
    CMessageResponder responder;
    SaveSets(price, {{"P0", "1.5"}});
    QSqlQuery q(TheDatabaseLink().Database());
    const auto keptByAnEarlierVersion = [&q] {
        const CProgramStatements own(TheDatabaseLink().Database());
        return q.exec("UPDATE Shelf SET Preis = '1.5'");
    };
    ASSERT_TRUE(keptByAnEarlierVersion());
    const auto stored = [&q] {
        QStringList rows;
        if (q.exec("SELECT Product, Preis FROM Shelf ORDER BY RecordId"))
            while (q.next())
                rows << q.value(0).toString() + u'|' + q.value(1).toString();
        return rows;
    };
    ASSERT_EQ(stored(), QStringList({"P0|1.5"}));

    const struct
    {
        QLocale locale;
        const char* typed;
        const char* product;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1.50", "P1"},
        {QLocale(QLocale::German, QLocale::Germany), "1,50", "P2"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.typed);
        const CScopedLocale locale(each.locale);
        navigator->Refresh();
        Search(QString::fromUtf8(each.typed));
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(Count(), "1");

        navigator->Refresh();
        TypeRow(product, each.product);
        TypeRow(price, QString::fromUtf8(each.typed));
        EXPECT_TRUE(WhileModal<CAddToDataStoreDlg>(
            [&] { Click(CRecordNavigator::IDC_SAVE); },
            [](CAddToDataStoreDlg& dialog) { Control<QPushButton>(&dialog, IDYES)->click(); }));
        EXPECT_EQ(Count(), "1");
        EXPECT_EQ(stored(), QStringList({QStringLiteral("%1|1.50").arg(each.product)}));
        ASSERT_TRUE(keptByAnEarlierVersion());
    }
    EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    navigator = nullptr;
    LeaveStation(commands);
}

// Product codes are text: "1.10" and "1.1" are two entries of a store keyed
// on them, each found by its own code.
// The navigator's Filter... > Compound Filter... over a store keyed on a
// price: a price typed into the first Data box, which shows the key, finds
// its entry however a person writes the amount; what is typed still finds
// the prices that start with it.
TEST_F(DataStoreTest, TheCompoundFilterFindsAPriceByItsAmount)
{
    ASSERT_TRUE(Start());
    const CScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    CPriceField* price = KeyOnPrice();
    ASSERT_NE(price, nullptr);
    CMessageResponder responder;
    SaveSets(price, {{"P1", "1.5"}, {"P2", "15"}, {"P3", "1234.5"}});
    ASSERT_EQ(Count(), "3");

    const struct
    {
        QLocale locale;
        const char* typed;
        const char* count;
    } filters[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,50", "1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.50", "1"},
        {QLocale(QLocale::German, QLocale::Germany), "1,50", "1"},
        {QLocale(QLocale::German, QLocale::Germany), "1.234,5", "1"},
        {QLocale(QLocale::German, QLocale::Germany), "1", "3"},
    };
    bool compoundShown = false;
    EXPECT_TRUE(WhileModal<CFilterSheet>(
        [&] { Click(CRecordNavigator::IDC_FILTER_BUTTON); },
        [&](CFilterSheet& sheet) {
            compoundShown = WhileModal<CCompoundFilterDlg>(
                [&] { Control<QPushButton>(&sheet, CFilterSheet::IDC_COMPOUND)->click(); },
                [&](CCompoundFilterDlg& dialog) {
                    EXPECT_EQ(Control<QComboBox>(&dialog, CCompoundFilterDlg::IDC_FIELD1)
                                  ->currentText(),
                              "Preis");
                    auto* data = Control<QLineEdit>(&dialog, CCompoundFilterDlg::IDC_DATA1);
                    for (const auto& filter : filters) {
                        SCOPED_TRACE(filter.typed);
                        const CScopedLocale locale(filter.locale);
                        data->setFocus();
                        data->selectAll();
                        QTest::keyClicks(data, QString::fromUtf8(filter.typed));
                        QTest::mouseClick(
                            Control<QPushButton>(&dialog, CCompoundFilterDlg::IDC_APPLY),
                            Qt::LeftButton);
                        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
                        EXPECT_EQ(Control<QLabel>(&dialog, CCompoundFilterDlg::IDC_COUNT)->text(),
                                  filter.count);
                    }
                });
        }));
    EXPECT_TRUE(compoundShown);
    navigator = nullptr;
    LeaveStation(commands);
}

TEST_F(DataStoreTest, ATextKeyStaysTextThoughItLooksLikeANumber)
{
    ASSERT_TRUE(Start());
    MakeSign();
    MakeStore();
    ASSERT_EQ(TheDatabaseLink().m_keyField, "Product");
    ASSERT_NO_FATAL_FAILURE(OpenStation());
    CMessageResponder responder;
    const char* sets[][2] = {{"1.1", "Short"}, {"1.10", "Long"}};
    for (const auto& set : sets) {
        TypeRow(product, set[0]);
        TypeRow(desc, set[1]);
        Click(CRecordNavigator::IDC_SAVE);
    }
    ASSERT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
    EXPECT_EQ(Count(), "2");
    EXPECT_EQ(StoreRows(), QStringList({"1.1|Short", "1.10|Long"}));

    const struct
    {
        const char* typed;
        const char* count;
        const char* desc;
    } searches[] = {{"1.10", "1", "Long"}, {"1.1", "2", "Short"}};
    for (const auto& search : searches) {
        SCOPED_TRACE(search.typed);
        navigator->Refresh();
        Search(QString::fromUtf8(search.typed));
        EXPECT_EQ(responder.Count(), 0) << responder.LastText().toStdString();
        EXPECT_EQ(Count(), search.count);
        EXPECT_EQ(desc->GetEnteredData(), search.desc);
    }
    // "1,10" is no code of the store.
    navigator->Refresh();
    Search(QStringLiteral("1,10"));
    EXPECT_EQ(responder.Count(), 1);
    EXPECT_EQ(Count(), "2");
    navigator = nullptr;
    LeaveStation(commands);
}

// A store whose entries are not unique asks on every Save after the first:
// Yes writes over the data set shown, New adds one, No leaves the store.
TEST_F(DataStoreTest, StoreWithoutAKeyAsksWhetherToReplaceOrAdd)
{
    ASSERT_TRUE(Start());
    MakeSign();
    ASSERT_TRUE(frame->SaveSignAs());
    ASSERT_TRUE(RunCommand(ID_DATA_STORE_CREATE, [](CDataStoreDlg& dialog) {
        Check(&dialog, CDataStoreDlg::IDC_ENABLE, true);
        Check(&dialog, CDataStoreDlg::IDC_UNIQUE, false);
        EXPECT_FALSE(Control<QComboBox>(&dialog, CDataStoreDlg::IDC_KEY)->isEnabled());
        Ok(&dialog);
    }));
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 1);
    EXPECT_TRUE(TheDatabaseLink().m_keyField.isEmpty());
    Open();
    // The first data set goes in without a question.
    Type(product, "P1");
    Type(desc, "First");
    Click(CRecordNavigator::IDC_SAVE);
    ASSERT_EQ(StoreRows(), QStringList({"P1|First"}));

    const struct
    {
        int answer;
        const char* product;
        QStringList rows;
    } saves[] = {
        {IDNO, "P1", {"P1|First"}},
        {IDYES, "P1b", {"P1b|First"}},
        {kAddToStoreNew, "P2", {"P1b|First", "P2|First"}},
    };
    for (const auto& save : saves) {
        Type(product, save.product);
        bool newOffered = false;
        EXPECT_TRUE(WhileModal<CAddToDataStoreDlg>(
            [&] { Click(CRecordNavigator::IDC_SAVE); },
            [&](CAddToDataStoreDlg& dialog) {
                newOffered = Control<QPushButton>(&dialog, kAddToStoreNew)->isEnabled();
                Control<QPushButton>(&dialog, save.answer)->click();
            }));
        EXPECT_TRUE(newOffered);
        EXPECT_EQ(StoreRows(), save.rows) << save.answer;
        EXPECT_FALSE(navigator->IsNewDataSet());
    }
    EXPECT_EQ(Count(), "2");
}

// The key candidates: keyboard elements, then option lists, each name once
// whatever its case, and a name that only starts like another still listed.
TEST_F(DataStoreTest, KeyCandidatesListEachNameOnce)
{
    ASSERT_TRUE(Start());
    MakeSign();
    Text("Fixed", SOURCE_FIXED, QString(), 500);
    const char* lists[] = {"desc", "Prod", "Size", "SIZE"};
    for (const char* name : lists) {
        auto* list = new COptionList;
        list->m_name = name;
        list->m_options = QStringList{"a", "b"};
        ASSERT_TRUE(TheVariableList().AddVariable(list));
    }
    EXPECT_EQ(CDataStoreDlg::KeyCandidates(TheElementList(), TheVariableList()),
              QStringList({"Product", "Desc", "Prod", "Size"}));
}

} // namespace

#include "RecordNavigatorTest.moc"
