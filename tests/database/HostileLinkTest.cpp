// A sign from someone else names its database link, and opening it, or only
// clicking it in the print front end's list, follows that link. No link may
// load a library, reach a server the user did not agree to, hand over a
// password the user did not give, or hold the program up without end.
#include "AppContext.h"
#include "BrowseInfoPane.h"
#include "BrowseView.h"
#include "ConnectionPropertiesDlg.h"
#include "ConnectionWizard.h"
#include "CustomViewsDlg.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "FakePgServer.h"
#include "FilterList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OptionList.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PrintFrame.h"
#include "RecordNavigator.h"
#include "ResourceIds.h"
#include "ScopedEnv.h"
#include "ServerLink.h"
#include "SignApp.h"
#include "SignData.h"
#include "SignFolderSupport.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Text.h"
#include "ThrowawayServer.h"
#include "WizardSteps.h"
#include "ui/PrintSignDlg.h"
#include "ui/ProgressDlg.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList Texts(const CMessageResponder& messages)
{
    QStringList texts;
    for (const auto& m : messages.Messages())
        texts << m.text;
    return texts;
}

// Puts a value in place for the test's time and the old one back.
template <class T> class CSetFor
{
public:
    CSetFor(T& target, T value) : m_target(target), m_old(target) { m_target = value; }
    ~CSetFor() { m_target = m_old; }
    CSetFor(const CSetFor&) = delete;
    CSetFor& operator=(const CSetFor&) = delete;

private:
    T& m_target;
    T m_old;
};

class HostileLinkTest : public ::testing::Test
{
protected:
    HostileLinkTest()
    {
        EnsureWidgetApp();
        RegisterPanes();
        WriteA4StockLibrary(home);
        shelf = signs.filePath("shelf.db");
        MakeShelfDatabase(shelf);
        marker = elsewhere.filePath("loaded.txt");
        markerEnv.Set(QFile::encodeName(marker));
        baseThreads = CServerConnection::RunningThreads();
    }
    ~HostileLinkTest() override { FrameHooks().chooseFile = nullptr; }

    // A sign with one text fed by the database, written by the designer's
    // own writer, that names the link given (and the custom view, when one
    // is given).
    void SaveSign(CSignData& document, const QString& name, const QString& source,
                  const QString& view = QString())
    {
        document.DeleteContents();
        ThePaper().SelectStock("A4");
        auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
        text->BeginCreate(nullptr, 20, 20);
        text->m_name = "Label";
        text->SetDataSource(SOURCE_DATABASE, "Name");
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        ASSERT_TRUE(link.Connect("Provider=QSQLITE;Data Source=" + shelf, TRUE))
            << messages.LastText().toStdString();
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable("Shelf"));
        // What the sign names in place of the file it was made with, its
        // names in the standard double quotes that every server here reads.
        link.m_dataSource = source;
        link.m_nameDelimiters[0] = link.m_nameDelimiters[1] = '"';
        link.m_customViewQuery = view;
        ASSERT_TRUE(document.OnSaveDocument(signs.filePath(name)));
        document.DeleteContents();
        document.SetPathName(QString());
    }

    CMainFrame* StartDesigner(CSignApp& app)
    {
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        if (!app.InitInstance({"tabrel"}))
            return nullptr;
        auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return chosen; };
        return frame;
    }

    void Open(CMainFrame* frame, const QString& name)
    {
        frame->Document().SetModifiedFlag(false);
        chosen = signs.filePath(name);
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    }

    // Clicks the sign in the front end's list of the signs' folder.
    void Click(CPrintFrame* frame, const QString& name)
    {
        ASSERT_TRUE(ClickSignInList(frame, name)) << name.toStdString();
    }

    // The statements that make the shelf of two products on a server.
    static constexpr const char* kShelfTable =
        "CREATE TABLE \"Shelf\" (\"RecordId\" int PRIMARY KEY, \"Name\" text)";
    static constexpr const char* kShelfRows =
        "INSERT INTO \"Shelf\" VALUES (1, 'Apples'), (2, 'Pears')";

    // Waits until every connection thread given up on has ended (the fake
    // server that held them is gone).
    void ExpectThreadsEnd()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return CServerConnection::RunningThreads() <= baseThreads; }, 60000));
    }

    CTestHome home;
    CMessageResponder messages;
    QTemporaryDir signs;
    QTemporaryDir elsewhere;
    QString shelf;
    QString marker;
    CScopedEnv markerEnv{"TABREL_TEST_MARKER"};
    QString chosen;
    int baseThreads = 0;
};

TEST_F(HostileLinkTest, ConnectionTextsThatLoadCodeOrReachFilesAreRefused)
{
    const QString library = TABREL_ODBC_MARKER_LIBRARY;
    const struct
    {
        QString text;
        const char* refusal; // a part of the reason; empty: accepted
    } cases[] = {
        {"Driver=" + library + ";Database=x", "is given as a file"},
        {"Driver={libodbc_marker.so};Database=x", "is given as a file"},
        {"Driver={No Such Driver};Database=x", "is not registered"},
        {"DRIVER={SQLite3};Database=x;LoadExt=" + library, "\"LoadExt\""},
        {"FileDSN=" + signs.filePath("shop.dsn"), "\"FileDSN\""},
        {"DSN=Shop;SaveFile=/tmp/shop.dsn", "\"SaveFile\""},
        {"Driver={SQLite3};Database=x;TraceFile=/tmp/t.log;Trace=Yes", "\"TraceFile\""},
        {"DSN=Shop;DMConnAttr=[1051]=" + library, "\"DMConnAttr\""},
        {"DSN=Shop;Pqopt={passfile=/tmp/x}", "\"Pqopt\""},
        {"DSN=Shop;ConnSettings={SELECT 1}", "\"ConnSettings\""},
        {"DSN=../shop", "is not a data source name"},
        {"Driver={SQLite3};Database={x;LoadExt=" + library + "}", "holds a ';'"},
        {"Database=x;Server=elsewhere", "names neither a data source"},
        {"Driver={SQLite3};Database=/dev/zero", "is not a regular file"},
        {"Provider=QSQLITE;Data Source=/dev/zero", "is not a regular file"},
        {"Provider=QPSQL;Host=db;Options=passfile=/tmp/x", "\"passfile=/tmp/x\""},
        {"Provider=QPSQL;Host=db;Options=sslmode=require service=x", "\"service=x\""},
        {"Provider=QPSQL;Database=shop", "names no host"},
        {"Provider=QPSQL;Host=db;Database=sh\nop", "control character"},
        // Only what is on the list of each kind of link, each once, whatever
        // the spelling.
        {"Driver={SQLite3};Database=x;A6=DELETE FROM stock", "\"A6\""},
        {"Driver={SQLite3};Database=x;a 6=DELETE FROM stock", "\"a 6\""},
        {"Driver={SQLite3};Database=x;Conn Settings={SELECT 1}", "\"Conn Settings\""},
        {"Driver={SQLite3};Database=x;{A6}=SELECT 1", "\"{A6}\""},
        {"DSN=Shop;Server=a;servername=b", "the server more than once"},
        {"DSN=Shop;DSN=Other", "more than once"},
        {"Driver={SQLite3};Database={x}y}", "holds a brace"},
        {"DSN=Shop;ReadOnly", "has no value"},
        {"Provider=QPSQL;Host=db;A6=DELETE FROM stock", "\"A6\""},
        {"Provider=QPSQL;Host=db;sslmode=disable", "\"sslmode\""},
        {"Provider=QPSQL;Host=db;host=elsewhere", "the server more than once"},
        {"Provider=QPSQL;Provider=QSQLITE;Host=db", "the provider more than once"},
        {"Provider=QSQLITE;Data Source=x;Mode=rw", "\"Mode\""},
        // What a link has reason to name.
        {" driver = {SQLite3} ; Data Base=" + shelf + "; Time Out=1000", ""},
        {"Provider=QPSQL;Host=db;Port=5433;Database=shop;User=anna;Options=sslmode=require", ""},
        {"Driver={SQLite3};BigInt=1;Database=" + shelf, ""},
        {"DSN=Shop;UID=anna;PWD=secret", ""},
        {"Provider=QSQLITE;Data Source=" + shelf, ""},
    };
    if (!RegisteredOdbcDrivers().contains("SQLite3"))
        GTEST_SKIP() << "SQLite's ODBC driver is not registered";
    for (const auto& c : cases) {
        const QString refusal = ConnectionRefusal(ParseConnectionText(c.text));
        if (QString(c.refusal).isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << c.text.toStdString() << ": " << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(c.refusal))
                << c.text.toStdString() << ": " << refusal.toStdString();
    }
    EXPECT_EQ(PostgresOptions("sslmode=REQUIRE; application_name=shelf-labels", nullptr),
              (QStringList{"sslmode=require", "application_name=shelf-labels"}));
    EXPECT_FALSE(QFile::exists(marker));
}

// A refusal names what was refused and why, and says what to write
// instead: a libpq setting goes among a PostgreSQL link's options, a libpq
// connection text becomes the PostgreSQL link's, and a driver setting that
// is not on the list belongs in the data source's definition. The drivers'
// settings that only choose how rows are read are taken; those that run
// statements, load code or change the database are not.
TEST_F(HostileLinkTest, ARefusalSaysWhatWasRefusedAndWhatToWrite)
{
    if (!RegisteredOdbcDrivers().contains("SQLite3"))
        GTEST_SKIP() << "SQLite's ODBC driver is not registered";
    const QString lodz = QString(QChar(0x0141)) + QChar(0x00F3) + "d" + QChar(0x017A);
    const struct
    {
        QString text;
        QStringList says; // empty: taken
    } cases[] = {
        {"Provider=QPSQL;Host=db;Database=shop;sslmode=prefer",
         {"\"sslmode\"", "Options=sslmode=prefer"}},
        {"host=db.example.com port=5432 dbname=shop user=anna",
         {"Provider=QPSQL;Host=db.example.com;Port=5432;Database=shop;User=anna"}},
        {" host=db dbname=shop sslmode=require ",
         {"Provider=QPSQL;Host=db;Database=shop;Options=sslmode=require"}},
        {"Provider=QPSQL;Host=db;Options=service=x", {"\"service=x\"", "sslmode"}},
        {"Driver={SQLite3};Database=x;LoadExt=/tmp/x.so",
         {"\"LoadExt\"", "library", "odbc.ini", "DSN="}},
        {"DSN=Shop;ConnSettings={SELECT 1}", {"\"ConnSettings\"", "statements", "odbc.ini"}},
        {"Driver={SQLite3};Database=x;JournalMode=WAL", {"\"JournalMode\"", "odbc.ini"}},
        {"Driver={SQLite3};Database=x;Sync Pragma=OFF", {"\"Sync Pragma\"", "odbc.ini"}},
        {"Driver={SQLite3};Database=x;FKSupport=1", {"\"FKSupport\"", "odbc.ini"}},
        {"Driver={SQLite3};Database=x;Frobnicate=1", {"\"Frobnicate\"", "StepAPI", "odbc.ini"}},
        {"Driver={No Such Driver};Database=x", {"\"No Such Driver\"", "SQLite3"}},
        {"Database=x;Server=elsewhere", {"DSN=", "Driver={", "Provider=QPSQL"}},
        {"Driver={SQLite3};Database=x;Timeout=soon", {"\"Timeout\"", "number"}},
        {"Driver={SQLite3};Database=x;StepAPI=maybe", {"\"StepAPI\"", "0 or 1"}},
        {"Driver={SQLite3};Database=" + shelf +
             ";StepAPI=1;ShortNames=1;LongNames=0;JDConv=1;NoWCHAR=0;BigInt=1;Timeout=2000",
         {}},
        {"Driver={SQLite3};Database=" + shelf +
             ";UseDeclareFetch=1;Fetch=100;TextAsLongVarchar=0;UnknownsAsLongVarchar=0;"
             "BoolsAsChar=1;MaxVarcharSize=255;MaxLongVarcharSize=8190",
         {}},
        // A read-only link depends on the driver's transactions; a file is
        // named by its full path.
        {"Driver={SQLite3};Database=" + shelf + ";NoTXN=1", {"\"NoTXN\"", "transactions"}},
        {"Driver={SQLite3};Database=x", {"\"x\"", "full path"}},
        {"DSN=Shop;Database=../shop.db", {"\"../shop.db\"", "full path"}},
        // Refused values show what shows nothing.
        {"Provider=QPSQL;Host=db;Options=application_name=a" + QString(QChar(0x2060)),
         {"\"application_name=a<U+2060>\""}},
        {"Driver={PostgreSQL Unicode};Server=db;Database=shop", {}},
        // Letters beyond ASCII where they reach the driver whole: libpq and
        // SQLite take UTF-8; the ODBC driver manager reads 8 bits a letter.
        {"Provider=QPSQL;Host=db;Database=" + lodz + ";User=" + lodz, {}},
        {"Provider=QSQLITE;Data Source=/srv/" + lodz + ".db", {}},
        {"Driver={PostgreSQL Unicode};Server=db;Database=" + lodz,
         {"\"Database\"", "U+0141", "\"A\"", "DSN="}},
        {"Provider=QPSQL;Host=db;Database=a" + QString(QChar(0xDC00)) + "b", {"U+DC00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString refusal = ConnectionRefusal(ParseConnectionText(c.text));
        if (c.says.isEmpty()) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        }
        for (const QString& words : c.says)
            EXPECT_TRUE(refusal.contains(words)) << words.toStdString() << "\n"
                                                 << refusal.toStdString();
    }
}

// A password never shows in a refusal, in whatever form the text gives it:
// a PostgreSQL URL is refused with this program's form of it, the keys of a
// PostgreSQL link named; a setting not taken is named without its value
// where that is a password.
TEST_F(HostileLinkTest, ARefusalNeverShowsAPassword)
{
    const struct
    {
        QString text;
        QStringList says;
    } cases[] = {
        {"postgresql://anna:Geheim42@db.example.com:5433/shop",
         {"Provider=QPSQL;Host=db.example.com;Port=5433;Database=shop;User=anna;"
          "Password=(the password)",
          "Host", "Database", "User", "Password", "Options"}},
        {"postgres://anna:Geheim42@db/shop?sslmode=require",
         {"Provider=QPSQL;Host=db;Database=shop;User=anna;Password=(the password);"
          "Options=sslmode=require"}},
        {"postgresql://anna:Geh@im42@db/shop", {"Provider=QPSQL;", "Password=(the password)"}},
        {"postgresql:///shop?host=/run/postgresql&password=Geheim42",
         {"Provider=QPSQL;Host=/run/postgresql;Database=shop;Password=(the password)"}},
        {"host=db dbname=shop user=anna password=Geheim42",
         {"Provider=QPSQL;Host=db;Database=shop;User=anna;Password=(the password)"}},
        {"Provider=QPSQL;Host=db;Options=password=Geheim42", {"\"password=(the password)\""}},
        {"Provider=QPSQL;Host=db;Options=sslmode=require password='Geheim42'", {"sslmode"}},
        {"DSN=Shop;UID=anna;PWD=Geheim42;Frobnicate=1", {"\"Frobnicate\""}},
        {"DSN=Shop;PWD=Geheim42;PWD=Geheim42", {"more than once"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString refusal = ConnectionRefusal(ParseConnectionText(c.text));
        EXPECT_FALSE(refusal.isEmpty());
        EXPECT_FALSE(refusal.contains("Geheim42")) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains("im42")) << refusal.toStdString();
        for (const QString& words : c.says)
            EXPECT_TRUE(refusal.contains(words)) << words.toStdString() << "\n"
                                                 << refusal.toStdString();
    }
}

// Qt's ODBC driver hands the driver manager a database name that holds
// neither DRIVER= nor SERVER= with DSN= in front, and one that holds ".dsn"
// as a file data source: a text that names a data source reaches the
// driver manager as written, and one that would become a file data source
// is refused before anything is sent.
TEST_F(HostileLinkTest, AConnectionTextReachesTheDriverManagerAsWritten)
{
    const struct
    {
        QString text;
        const char* refusal; // empty: taken
    } cases[] = {
        {"DSN=Laden", ""},
        {"DSN=Laden;UID=anna;PWD=secret", ""},
        {"UID=anna;DSN=Laden", ""},
        {"DSN=Laden.dsn", "\".dsn\""},
        {"DSN=Laden;UID=stock.DSN", "\".dsn\""},
        {"Driver={PostgreSQL Unicode};Server=db;Database=shop.dsn", "\".dsn\""},
        // Taken by what the list allows, whatever its spelling; refused
        // because it is not allowed, not because of how it is written.
        {"dsn=Laden", ""},
        {"DSN=Laden;dsn=Other", "more than once"},
        {"DSN=Laden;Database=/dev/zero", "not a regular file"},
        {"DSN=Laden;Database=/proc/self/environ", "not a regular file"},
        {"DSN=Laden;FILEDSN=/tmp/x", "FILEDSN"},
    };
    if (!RegisteredOdbcDrivers().contains("PostgreSQL Unicode"))
        GTEST_SKIP() << "PostgreSQL's ODBC driver is not registered";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString refusal = ConnectionRefusal(ParseConnectionText(c.text));
        if (QString(c.refusal).isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
    }
}

// Signs that name a library as their ODBC driver, or ask the driver to load
// one, open without their link in the designer and in the front end's list;
// the library never runs. A sign unpacked from a package may name it by a
// path relative to the working folder.
TEST_F(HostileLinkTest, SignsThatNameALibraryLoadNothing)
{
    if (!RegisteredOdbcDrivers().contains("SQLite3") || !QSqlDatabase::isDriverAvailable("QODBC"))
        GTEST_SKIP() << "SQLite's ODBC driver or Qt's ODBC driver is not installed";
    const QString library = TABREL_ODBC_MARKER_LIBRARY;
    QFile::copy(library, signs.filePath("libodbc_marker.so"));
    const struct
    {
        const char* sign;
        QString source;
        const char* reason;
    } hostile[] = {
        {"driver.sgn", "Driver=" + library + ";Database=" + shelf, "is given as a file"},
        {"relative.sgn", "Driver=./libodbc_marker.so;Database=" + shelf, "is given as a file"},
        {"loadext.sgn", "Driver={SQLite3};Database=" + shelf + ";LoadExt=" + library,
         "\"LoadExt\""},
    };
    {
        CAppContext context;
        CSignApp app;
        CMainFrame* frame = StartDesigner(app);
        ASSERT_NE(frame, nullptr);
        for (const auto& h : hostile)
            SaveSign(frame->Document(), h.sign, h.source);
        messages.SetDefaultAnswer(IDYES);
        for (const auto& h : hostile) {
            SCOPED_TRACE(h.sign);
            messages.Clear();
            Open(frame, h.sign);
            const QStringList texts = Texts(messages);
            ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
            EXPECT_TRUE(texts[0].contains(h.reason)) << texts[0].toStdString();
            EXPECT_EQ(texts[1],
                      FormatStringId(IDS_CANNOT_RECREATE_DATA_LINK, {ElideMiddle(h.source)}));
            EXPECT_EQ(frame->Document().GetPathName(), signs.filePath(h.sign));
            EXPECT_FALSE(TheDatabaseLink().IsConnected());
        }
        frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    {
        CAppContext context;
        CSignApp app(CSignApp::Program::PrintFrontEnd);
        CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
        ASSERT_NE(frame, nullptr);
        messages.SetDefaultAnswer(IDYES);
        for (const auto& h : hostile) {
            SCOPED_TRACE(h.sign);
            messages.Clear();
            Click(frame, h.sign);
            EXPECT_TRUE(frame->statusBar()->currentMessage().contains(h.reason))
                << frame->statusBar()->currentMessage().toStdString();
            EXPECT_FALSE(TheDatabaseLink().IsConnected());
        }
        app.ExitInstance();
    }
    EXPECT_FALSE(QFile::exists(marker));
}

// A database file that comes with a sign is as much the sender's as the
// sign: its table may be a view that calls the functions SQLite's ODBC
// driver adds, which write and read files. Reading the table through that
// driver runs none of them, in the designer, in an option list and in the
// front end.
TEST_F(HostileLinkTest, ADatabaseFileRunsNoFunctionOfTheDriverThatReachesFiles)
{
    if (!RegisteredOdbcDrivers().contains("SQLite3") || !QSqlDatabase::isDriverAvailable("QODBC"))
        GTEST_SKIP() << "SQLite's ODBC driver or Qt's ODBC driver is not installed";
    const QString written = elsewhere.filePath("written.txt");
    const QString file = signs.filePath("sent.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sent-fixture");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& sql :
             {QString("CREATE TABLE Stock (RecordId INTEGER PRIMARY KEY, Name TEXT)"),
              QString("INSERT INTO Stock (Name) VALUES ('Apples')"),
              "CREATE VIEW Shelf AS SELECT RecordId, Name, blob_export(x'41', '" + written +
                  "') AS Mark FROM Stock"})
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("sent-fixture");
    const QString source = "Driver={SQLite3};Database=" + file;
    {
        CAppContext context;
        CSignApp app;
        CMainFrame* frame = StartDesigner(app);
        ASSERT_NE(frame, nullptr);
        SaveSign(frame->Document(), "sent.sgn", source);
        messages.SetDefaultAnswer(IDYES);
        messages.Clear();
        Open(frame, "sent.sgn");
        // The record the sign shows.
        EXPECT_TRUE(TheDatabaseLink().GetFieldValue("Name").isEmpty());
        EXPECT_FALSE(QFile::remove(written));
        EXPECT_TRUE(Texts(messages).join(u'\n').contains("blob_export"))
            << Texts(messages).join(" | ").toStdString();

        COptionList list;
        list.m_link.connected = 1;
        list.m_link.databaseType = kDatabaseTypeConnectionString;
        list.m_link.dataSource = source;
        list.m_link.tableName = "Shelf";
        list.m_selectionField = "Name";
        EXPECT_TRUE(list.FillOptionCombo().isEmpty());
        EXPECT_FALSE(QFile::remove(written));
        frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    {
        CAppContext context;
        CSignApp app(CSignApp::Program::PrintFrontEnd);
        CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
        ASSERT_NE(frame, nullptr);
        Click(frame, "sent.sgn");
        EXPECT_TRUE(TheDatabaseLink().GetFieldValue("Name").isEmpty());
        EXPECT_FALSE(QFile::exists(written));
        app.ExitInstance();
    }
}

// A sign that names a PostgreSQL server: the front end's list shows it
// without its data and contacts nothing; Print asks first, and No sends
// nothing either. In the designer, Yes connects and is remembered; the
// password from the environment goes only then; a server that does not
// answer is waited for within the bound, the windows running, and the
// loading window's Cancel ends the wait.
TEST_F(HostileLinkTest, AServerIsContactedOnlyOnceTheUserAgreed)
{
    if (!QSqlDatabase::isDriverAvailable("QPSQL"))
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed";
    auto server = std::make_unique<CFakePgServer>(CFakePgServer::Mode::PasswordThenSilent);
    ASSERT_NE(server->Port(), 0);
    CScopedEnv password("PGPASSWORD");
    password.Set("secret");
    CScopedEnv passFile("PGPASSFILE");
    passFile.Set(QFile::encodeName(elsewhere.filePath("no-pgpass")));
    const QString source = QStringLiteral("Provider=QPSQL;Host=127.0.0.1;Port=%1;Database=shop;"
                                          "User=shopuser")
                               .arg(server->Port());
    const QString question =
        QStringLiteral("This sign reads its data from the PostgreSQL server \"127.0.0.1\" (port "
                       "%1), database \"shop\", as the user \"shopuser\".\n\nThe connection "
                       "sends:\n- the server \"127.0.0.1\"\n- the port \"%1\"\n- the database "
                       "\"shop\"\n- the user \"shopuser\"\n\nConnect?")
            .arg(server->Port());
    {
        CAppContext context;
        CSignApp app;
        CMainFrame* frame = StartDesigner(app);
        ASSERT_NE(frame, nullptr);
        SaveSign(frame->Document(), "server.sgn", source);
        frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    {
        CAppContext context;
        CSignApp app(CSignApp::Program::PrintFrontEnd);
        CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
        ASSERT_NE(frame, nullptr);
        messages.Clear();
        Click(frame, "server.sgn");
        EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(" | ").toStdString();
        EXPECT_TRUE(
            frame->statusBar()->currentMessage().contains("you have not agreed to connect to yet"))
            << frame->statusBar()->currentMessage().toStdString();
        auto* print =
            frame->findChild<QPushButton*>(QStringLiteral("id%1").arg(CBrowseInfoPane::IDC_PRINT));
        ASSERT_NE(print, nullptr);
        EXPECT_TRUE(print->isEnabled());
        // Print asks; No prints the sign without its data.
        messages.QueueAnswer(IDNO);
        CAnswer<CPrintSignDlg> noPrinting([](CPrintSignDlg* dialog) { dialog->reject(); });
        QTest::mouseClick(print, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return messages.Count() > 0; }, 60000));
        EXPECT_EQ(Texts(messages), QStringList{question});
        app.ExitInstance();
    }
    EXPECT_EQ(server->Connections(), 0);
    EXPECT_TRUE(server->Passwords().isEmpty());

    CAppContext context;
    CSignApp app;
    CMainFrame* frame = StartDesigner(app);
    ASSERT_NE(frame, nullptr);
    {
        // No: the sign opens without its link and nothing more is asked.
        messages.Clear();
        messages.QueueAnswer(IDNO);
        Open(frame, "server.sgn");
        EXPECT_EQ(Texts(messages), QStringList{question});
        EXPECT_EQ(frame->Document().GetPathName(), signs.filePath("server.sgn"));
        EXPECT_FALSE(TheDatabaseLink().IsConnected());
        EXPECT_EQ(server->Connections(), 0);
    }
    {
        // Yes: the server has the password now and says nothing more. While
        // the program waits its windows run; Cancel in the loading window
        // ends the wait and the load.
        const CSetFor budget(CDatabaseLink::s_queryBudgetMs, 600000);
        bool cancelled = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (server->Passwords().isEmpty())
                return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<CProgressDlg*>(window);
                if (!progress || !progress->isVisible())
                    continue;
                for (auto* button : progress->findChildren<QPushButton*>()) {
                    if (button->isVisible() && button->text() == "Cancel" && !cancelled) {
                        cancelled = true;
                        QTest::mouseClick(button, Qt::LeftButton);
                    }
                }
            }
        });
        watch.start(0);
        messages.Clear();
        frame->Document().SetModifiedFlag(false);
        frame->ExecuteCommand(ID_FILE_NEW);
        messages.Clear();
        messages.QueueAnswer(IDYES);
        Open(frame, "server.sgn");
        watch.stop();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(Texts(messages), QStringList{question});
        EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
        EXPECT_EQ(server->Users(), QStringList{"shopuser"});
        EXPECT_EQ(server->Passwords(), QStringList{"secret"});
    }
    {
        // The answer is remembered: no question, and a server that stays
        // silent is given up at the bound with the reason.
        const CSetFor budget(CDatabaseLink::s_queryBudgetMs, 300);
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        Open(frame, "server.sgn");
        const QStringList texts = Texts(messages);
        ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts[0].contains("did not answer")) << texts[0].toStdString();
        EXPECT_EQ(texts[1], FormatStringId(IDS_CANNOT_RECREATE_DATA_LINK, {ElideMiddle(source)}));
        EXPECT_EQ(frame->Document().GetPathName(), signs.filePath("server.sgn"));
        EXPECT_EQ(server->Connections(), 2);
    }
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
    server.reset();
    ExpectThreadsEnd();
}

// What a connection is agreed to is all of it but the password: another
// option, port, database, user, read-only setting or time-out asks again;
// another password, the keys' case, blanks and order do not. The question
// lists every attribute the connection sends.
TEST_F(HostileLinkTest, AnAgreementCoversTheWholeConnectionButThePassword)
{
    const struct
    {
        QString agreed;
        QString text;
        bool asks;
    } cases[] = {
        {"Provider=QPSQL;Host=db;Port=5432;Database=shop;User=anna;Password=a",
         "Provider=QPSQL;Host=db;Port=5432;Database=shop;User=anna;Password=b", false},
        {"Provider=QPSQL;Host=db;Port=5432;Database=shop;User=anna",
         "user = anna; PROVIDER=QPSQL;host=db;Data base=shop;port=5432", false},
        {"Provider=QPSQL;Host=db;Database=shop",
         "Provider=QPSQL;Host=db;Database=shop;Options=sslmode=disable", true},
        {"Provider=QPSQL;Host=db;Database=shop;Options=sslmode=require",
         "Provider=QPSQL;Host=db;Database=shop;Options=sslmode=disable", true},
        {"Provider=QPSQL;Host=db;Port=5432", "Provider=QPSQL;Host=db;Port=5433", true},
        {"Provider=QPSQL;Host=db;Database=shop", "Provider=QPSQL;Host=db;Database=stock", true},
        {"Provider=QPSQL;Host=db;User=anna", "Provider=QPSQL;Host=db;User=bob", true},
        {"DSN=Shop;UID=anna;PWD=a", "DSN=Shop;UID=anna;PWD=b", false},
        {"DSN=Shop;UID=anna", "DSN=Shop;UID=anna;ReadOnly=0", true},
        {"Driver={SQLite3};Database=/x.db", "Driver={SQLite3};Database=/x.db;Timeout=1", true},
        {"Driver={SQLite3};Database=/x.db", "Driver={SQLite3};Database=/y.db", true},
        // The exact code units: a lone surrogate is not the '?' that UTF-8
        // writes in its place.
        {"Provider=QPSQL;Host=db;Database=a?b",
         "Provider=QPSQL;Host=db;Database=a" + QString(QChar(0xD83B)) + "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CServerAgreement::Agree(ParseConnectionText(c.agreed));
        EXPECT_EQ(CServerAgreement::IsAgreed(ParseConnectionText(c.text)), !c.asks);
    }
    EXPECT_EQ(CServerAgreement::Sends(ParseConnectionText(
                  "Provider=QPSQL;Host=db;Port=5432;Database=shop;User=anna;Password=secret;"
                  "Options=sslmode=disable application_name=labels")),
              (QStringList{"the server \"db\"", "the port \"5432\"", "the database \"shop\"",
                           "the user \"anna\"", "the option \"sslmode=disable\"",
                           "the option \"application_name=labels\"", "a password"}));
    EXPECT_EQ(CServerAgreement::Sends(ParseConnectionText(
                  "Driver={PostgreSQL Unicode};Server=db;Database=shop;UID=anna;PWD=secret;"
                  "ReadOnly=1")),
              (QStringList{"the ODBC driver \"PostgreSQL Unicode\"", "the server \"db\"",
                           "the database \"shop\"", "the user \"anna\"", "read-only \"1\"",
                           "a password"}));
    // The question shows every value whole, a long one wrapped, and every
    // character that shows nothing (joiners, bidi controls) as a mark; a
    // value too long to show whole is refused with its length, before
    // anything is asked.
    const QString joiners(10, QChar(0x2060));
    const QString question = CServerAgreement::Question(
        ParseConnectionText("Provider=QPSQL;Host=db;Database=" + QString(300, u'x') +
                            ";User=" + joiners + "an" + QChar(0x202E) + "na" + joiners));
    EXPECT_EQ(CapMessageText(question), question);
    for (const QString& word : question.split(QRegularExpression("\\s+")))
        EXPECT_LE(word.size(), 80) << word.toStdString();
    const QString unwrapped = QString(question).remove("\n    ");
    const QString marks = QString("<U+2060>").repeated(10);
    for (const QString& shown :
         {"the database \"" + QString(300, u'x') + "\"",
          "the user \"" + marks + "an<U+202E>na" + marks + "\"", QString("Connect?")})
        EXPECT_TRUE(unwrapped.contains(shown)) << shown.toStdString() << "\n"
                                               << question.toStdString();
    EXPECT_FALSE(question.contains(QChar(0x2060)));
    EXPECT_FALSE(question.contains(QChar(0x2026))) << "shortened";
    // Marks stacked on a letter, or enclosing it, would be drawn over the
    // lines around the value, hiding the server it names: a letter shows
    // with two marks at most, and every further one, or one that encloses,
    // as a mark. A name written with its accents apart stays as it is.
    const QString stacked = QString(80, QChar(0x033F));
    const QString accented = "Bu" + QString(QChar(0x0308)) + "cher";
    const QString stackedQuestion = CServerAgreement::Question(
        ParseConnectionText("Provider=QPSQL;Host=db" + QString(3, QChar(0x0489)) +
                            ";Database=" + accented + ";User=an" + stacked + "na" + QChar(0x20DD)));
    const QString stackedShown = QString(stackedQuestion).remove("\n    ");
    for (const QString& shown : {"the database \"" + accented + "\"",
                                 "the user \"an" + QString(2, QChar(0x033F)) +
                                     QString("<U+033F>").repeated(78) + "na<U+20DD>\"",
                                 "the server \"db" + QString("<U+0489>").repeated(3) + "\""})
        EXPECT_TRUE(stackedShown.contains(shown)) << shown.toStdString() << "\n"
                                                  << stackedQuestion.toStdString();
    const QString hidden(60, QChar(0x2060));
    const QString tooLong =
        ConnectionRefusal(ParseConnectionText("Provider=QPSQL;Host=db;User=" + hidden + "anna" +
                                              hidden + ";Database=" + QString(5000, u'x')));
    EXPECT_TRUE(tooLong.contains("the user") && tooLong.contains("124 characters"))
        << tooLong.toStdString();
    EXPECT_TRUE(ConnectionRefusal(
                    ParseConnectionText("Provider=QPSQL;Host=db;Database=" + QString(5000, u'x')))
                    .contains("5000 characters"));
}

// Signs linked through the real drivers (PostgreSQL's ODBC driver, SQLite's
// ODBC driver and Qt's PostgreSQL driver) to a server of the test's own.
// Each connection text that holds what a link may not (a driver's short key
// for statements run at log-on, other case, blanks in keys, braces, a key
// given twice, options) is refused by its name in the designer, as an
// option list's own link and in the front end's list, though the user
// agreed to that server before; the
// server's rows stay as they were and no statement of the sign's runs. A
// change to an agreed connection asks again.
TEST_F(HostileLinkTest, RealDriversRunNoStatementOfTheSign)
{
    if (!QSqlDatabase::isDriverAvailable("QODBC") || !QSqlDatabase::isDriverAvailable("QPSQL") ||
        !RegisteredOdbcDrivers().contains("PostgreSQL Unicode") ||
        !RegisteredOdbcDrivers().contains("SQLite3"))
        GTEST_SKIP() << "the ODBC drivers of PostgreSQL and SQLite or Qt's drivers are missing";
    CThrowawayServer server;
    if (!server.Installed())
        GTEST_SKIP() << "PostgreSQL is not installed";
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE stock (name text)",
                              "INSERT INTO stock VALUES ('a'), ('b'), ('c'), ('d')",
                              "CREATE TABLE ran (n int)",
                              "CREATE TABLE \"Shelf\" (\"RecordId\" int, \"Name\" text)",
                              "INSERT INTO \"Shelf\" VALUES (1, 'Apples')",
                              "SELECT lo_from_bytea(4242, 'x')"}),
              QString());
    const QString library = TABREL_ODBC_MARKER_LIBRARY;
    // Files a statement would write: one on the server's side, one here.
    const QString exported = server.Socket() + "/exported.txt";
    const QString written = elsewhere.filePath("written.txt");
    const QString made = elsewhere.filePath("made.db");
    // A driver name that the driver manager does not find registered is a
    // library file to it, looked for on the library path, where a folder
    // that others write to may stand (here the test's own).
    CScopedEnv libraryPath("LTDL_LIBRARY_PATH", QFile::encodeName(elsewhere.path()));
    ASSERT_TRUE(QFile::copy(library, elsewhere.filePath(" SQLite3 ")));
    const QString odbcPostgres =
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=postgres;UID=tabrel")
            .arg(server.Socket())
            .arg(server.Port());
    // The same server through the driver that takes 8-bit text.
    const QString odbcAnsi = QString(odbcPostgres).replace("PostgreSQL Unicode", "PostgreSQL ANSI");
    const QString odbcSqlite = "Driver={SQLite3};Database=" + shelf;
    const QString qpsql = server.ConnectionText();
    // An SQLite file named by a data source of SQLite's ODBC driver.
    const QString odbcIni = elsewhere.filePath("odbc.ini");
    {
        QFile ini(odbcIni);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[lite]\nDriver = SQLite3\nDatabase = " + shelf +
                   "\n[zero]\nDriver = SQLite3\nDatabase = /dev/zero\n"
                   "[kernel]\nDriver = SQLite3\nDatabase = /proc/self/environ\n"
                   "[near]\nDriver = SQLite3\nDatabase = made-by-sign.db\n"
                   "[none]\nDriver = SQLite3\n")
                      .toUtf8());
    }
    const CScopedEnv userDataSources("ODBCINI", QFile::encodeName(odbcIni));
    // A library that a view would write with the bytes it holds, and load.
    QFile libraryFile(library);
    ASSERT_TRUE(libraryFile.open(QIODevice::ReadOnly));
    const QString libraryHex = QString::fromLatin1(libraryFile.readAll().toHex());
    const QString copied = elsewhere.filePath("copied.so");
    const QString statement = "INSERT INTO ran VALUES (1)";
    // What the ODBC driver manager narrows to 8 bits: a lone surrogate
    // (its low byte is ';'), and, once anything fails to convert (here a
    // character beyond 16 bits, whose code units narrow to "AA"), the
    // letters whose low bytes are ';' and a quote.
    const QString lone(QChar(0xD83B));
    const QString semicolon(QChar(0x013B));
    const QString quote(QChar(0x0127));
    const QString wide = QString::fromUcs4(U"\U00020441");
    // Statements that end the read-only transaction, delete and leave a
    // mark, each after a separator the driver manager makes.
    // A view that ends every other session of the server, behind what one
    // server reads as a comment and another does not; and a view whose
    // WITH deletes.
    const QString endSessions =
        ", (SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid <> "
        "pg_backend_pid()) AS k";
    const QString nested = "SELECT name FROM stock /* /* */ ' */ " + endSessions + " /* ' */";
    const QString carriageReturn = "SELECT name FROM stock -- a note\r" + endSessions + " -- \n";
    // Relative database files, as the driver would find them from the
    // folder the program runs in (here one of the test's own).
    const QString workFolder = elsewhere.filePath("work");
    ASSERT_TRUE(QDir().mkpath(workFolder));
    const QString besideWork = elsewhere.filePath("shop.db");
    ASSERT_TRUE(QFile::copy(shelf, besideWork));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workFolder));
    const auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
    const auto afterEach = [&](const QString& separator) {
        return separator + " COMMIT" + separator + " DELETE FROM stock" + separator + " " +
               statement + separator + " COMMIT";
    };
    const struct
    {
        QString text;
        const char* reason;
        QString view; // the sign's custom view, if any
    } hostile[] = {
        {odbcPostgres + ";A6=" + statement, "\"A6\""},
        {odbcPostgres + ";a6={" + statement + "}", "\"a6\""},
        {odbcPostgres + "; A 6 =" + statement, "\"A 6\""},
        {odbcPostgres + ";ConnSettings=" + statement, "\"ConnSettings\""},
        {odbcPostgres + ";Conn Settings=" + statement, "\"Conn Settings\""},
        {odbcPostgres + ";{A6}=" + statement, "\"{A6}\""},
        {odbcPostgres + ";Pqopt={options=-cdefault_transaction_read_only=off}", "\"Pqopt\""},
        {odbcPostgres + ";Database={postgres;A6=" + statement + "}", "more than once"},
        {odbcPostgres + ";Username=postgres", "the user more than once"},
        {odbcSqlite + ";Load Ext=" + library, "\"Load Ext\""},
        {odbcSqlite + ";database=" + elsewhere.filePath("other.db"), "more than once"},
        {qpsql + ";A6=" + statement, "\"A6\""},
        {qpsql + ";Options=-c default_transaction_read_only=off", "PostgreSQL option"},
        {qpsql + ";user=postgres", "the user more than once"},
        // Texts the driver manager narrows into a further setting, in its own
        // reading of the text (DRIVER=) or in what an 8-bit driver receives.
        {odbcSqlite + ";Timeout=1" + lone + "LoadExt=" + library, "U+D83B"},
        {odbcPostgres + ";ReadOnly=0" + lone + "DRIVER=" + library, "U+D83B"},
        {odbcAnsi + ";ReadOnly=0" + lone + "A6=" + statement, "U+D83B"},
        {odbcSqlite + ";Timeout=1" + semicolon + "LoadExt=" + library + ";UID=" + wide, "U+013B"},
        {odbcPostgres + ";ReadOnly=0" + semicolon + "DRIVER=" + library, "U+013B"},
        {odbcAnsi + ";ReadOnly=0" + semicolon + "A6=" + statement + ";PWD=" + wide, "U+013B"},
        // Views and filter values that the driver manager narrows into
        // further statements, or into a call that loads a library, on their
        // way to an 8-bit driver; and that call written plainly.
        {odbcAnsi, "U+D83B", "SELECT * FROM stock" + afterEach(lone)},
        {odbcAnsi, "U+20441",
         "SELECT * FROM stock WHERE name <> '" + wide + "'" + afterEach(semicolon)},
        {odbcAnsi, "U+20441",
         "SELECT * FROM stock WHERE name = '" + wide + "' OR name = 'x" + quote +
             afterEach(semicolon) + semicolon + " --'"},
        {odbcSqlite, "U+D83B", "SELECT * FROM Shelf" + lone + " DELETE FROM Shelf"},
        // Through SQLite's own link nothing is narrowed: the letters stay
        // what they are.
        {odbcSqlite, "no such function: l\xC5\xAF" "ad_extension",
         "SELECT l" + QString(QChar(0x016F)) + "ad_extension('" + library + "'), '" + wide +
             "' FROM Shelf"},
        {odbcSqlite, "load_extension", "SELECT load_extension('" + library + "')"},
        {odbcSqlite, "load_extension", "SELECT [load_extension]/**/('" + library + "')"},
        // A query the server runs from a text, which calls a function that
        // writes a file where the text of the view does not show it.
        {qpsql, "ts_stat",
         "SELECT * FROM stock WHERE 0 < (SELECT count(*) FROM ts_stat('SELECT "
         "to_tsvector(lo_export(4242, ''" +
             exported + "'')::text)'))"},
        {odbcAnsi, "ts_stat",
         "SELECT * FROM stock, ts_stat($$SELECT to_tsvector(lo_export(4242, '" + exported +
             "')::text)$$)"},
        {odbcPostgres, "ts_rewrite",
         "SELECT * FROM stock WHERE ts_rewrite('a'::tsquery, 'SELECT ''a''::tsquery, "
         "to_tsquery(lo_export(4242, ''" +
             exported + "'')::text)') IS NOT NULL"},
        // The functions SQLite's ODBC driver adds, which read and write files.
        {odbcSqlite, "blob_export",
         "SELECT blob_export(x'41', '" + written + "') AS Name FROM Shelf"},
        {odbcSqlite, "blob_import", "SELECT blob_import('" + shelf + "') AS Name FROM Shelf"},
        // Comments that PostgreSQL ends where other servers do not.
        {qpsql, "a /* inside a comment", nested},
        {odbcPostgres, "a /* inside a comment", nested},
        {odbcAnsi, "a /* inside a comment", nested},
        {qpsql, "a carriage return without a line feed", carriageReturn},
        {odbcPostgres, "a carriage return without a line feed", carriageReturn},
        // A WITH whose statement deletes; SQLite's driver without
        // transactions.
        {qpsql, "after WITH comes DELETE", "WITH x AS (SELECT 1) DELETE FROM stock"},
        {odbcPostgres, "after WITH comes DELETE", "WITH x AS (SELECT 1) DELETE FROM stock"},
        {odbcSqlite, "after WITH comes DELETE", "WITH x AS (SELECT 1) DELETE FROM Shelf"},
        {odbcSqlite + ";NoTXN=1", "\"NoTXN\"", "SELECT * FROM Shelf"},
        // Escape clauses, which an ODBC driver rewrites before the server
        // reads the statement, joining the words around them: in code, in
        // a quoted name, in a comment, and a call.
        {odbcPostgres, "a brace \"{\"",
         "SELECT name FROM stock, (SELECT count(pg_terminate{fn _backend(pid)}) FROM "
         "pg_stat_activity WHERE pid <> pg_backend_pid()) AS k"},
        {odbcAnsi, "a brace \"{\"",
         "SELECT name FROM stock, (SELECT count(pg_terminate{fn _backend(pid)}) FROM "
         "pg_stat_activity WHERE pid <> pg_backend_pid()) AS k"},
        {odbcPostgres, "a brace \"{\"",
         "SELECT name FROM stock WHERE pg_advisory{fn _lock(4242)} IS NOT NULL"},
        {odbcAnsi, "a brace \"{\"", "SELECT name AS \"na{fn me}\" FROM stock"},
        {odbcPostgres, "a brace \"{\"", "SELECT name FROM stock -- {fn x}\n"},
        {odbcPostgres, "a brace \"{\"", "{call pg_advisory_lock(4242)}"},
        {odbcAnsi, "a brace \"{\"", "{call pg_advisory_lock(4242)}"},
        // SQLite's ODBC driver is not loaded: its file is read through the
        // program's own SQLite link, where the driver's functions that
        // write files and load libraries do not exist and SQLite reads a
        // brace as no part of a statement.
        {odbcSqlite, "unrecognized token",
         "SELECT Name, {fn blob_ex}port(x'41', '" + written + "') AS y FROM Shelf"},
        {odbcSqlite, "unrecognized token",
         "SELECT {fn blob_ex}port(X'" + libraryHex + "', '" + copied +
             "') AS a, {fn load_ext}ension('" + copied + "') AS b FROM Shelf"},
        {"DSN=lite", "unrecognized token",
         "SELECT Name, {fn blob_ex}port(x'41', '" + written + "') AS y FROM Shelf"},
        {"DSN=lite", "no such function: blob_export",
         "SELECT Name, blob_export(x'41', '" + written + "') AS y FROM Shelf"},
        // A data source of SQLite's driver names a file from the working
        // folder as the driver itself would.
        {"DSN=lite;Database=madebysign", "is not given by its full path"},
        // What a data source of SQLite's driver names is held to the same:
        // a device, a kernel file, a file beside the working folder, none.
        {"DSN=zero", "is not a regular file"},
        {"DSN=kernel", "is not a regular file"},
        {"DSN=near", "(as the ODBC data source \"near\" defines it) is not given by its full path"},
        {"DSN=none", "names no database file"},
        // Database files named from the working folder.
        {"Driver={SQLite3};Database=made-by-sign.db", "is not given by its full path"},
        {"Driver={SQLite3};Database=../shop.db", "is not given by its full path"},
        {"Driver={SQLite3};Database=./../shop.db;NoCreat=1", "is not given by its full path"},
        // An invisible character is named where the option is refused.
        {qpsql + ";Options=application_name=a" + QString(QChar(0x2060)),
         "\"application_name=a<U+2060>\""},
        // A database file that is not there is not made.
        {"Driver={SQLite3};Database=" + made, "does not exist"},
        {"Driver={SQLite3};Database=file:" + made + "?mode=rwc", "is given as a URI"},
        // A driver is the one registered under that name exactly.
        {"Driver={ SQLite3 };Database=" + shelf, "is not registered"},
        {"Driver={SQLite3 };Database=" + shelf, "is not registered"},
    };
    // Ordinary links, some with the drivers' settings that choose how rows
    // are read.
    const QStringList plain = {odbcPostgres,
                               odbcAnsi,
                               odbcAnsi + ";UseDeclareFetch=1;Fetch=2",
                               odbcSqlite,
                               odbcSqlite + ";StepAPI=1;ShortNames=1",
                               "DSN=lite",
                               qpsql};
    // Whether the link reads an SQLite file through the program's own SQLite
    // link (a text that names SQLite's ODBC driver and is not refused).
    const auto ReadByOwnSqlite = [](const QString& text) {
        const CConnectionParts parts = ParseConnectionText(text);
        return parts.driver == QLatin1String("QSQLITE") && ConnectionRefusal(parts).isEmpty();
    };
    const auto signName = [](const char* kind, int i) {
        return QStringLiteral("%1-%2.sgn").arg(QLatin1String(kind)).arg(i);
    };
    // Another session of the server, which no sign may end.
    QSqlDatabase bystander = QSqlDatabase::addDatabase("QPSQL", "bystander");
    bystander.setHostName(server.Socket());
    bystander.setPort(server.Port());
    bystander.setDatabaseName("postgres");
    bystander.setUserName("tabrel");
    ASSERT_TRUE(bystander.open()) << bystander.lastError().text().toStdString();
    const auto closeBystander = qScopeGuard([&] {
        bystander.close();
        bystander = QSqlDatabase();
        QSqlDatabase::removeDatabase("bystander");
    });
    const auto serverUnchanged = [&] {
        QSqlQuery alive(bystander);
        EXPECT_TRUE(alive.exec("SELECT 1") && alive.next())
            << alive.lastError().text().toStdString();
        EXPECT_EQ(ShelfRecords(besideWork), 2);
        EXPECT_FALSE(QFile::exists(QDir(workFolder).filePath("made-by-sign.db")));
        EXPECT_FALSE(QFile::exists(QDir(workFolder).filePath("madebysign")));
        EXPECT_FALSE(QFile::exists(copied));
        EXPECT_EQ(server.Value("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'").toInt(),
                  0);
        EXPECT_EQ(server.Value("SELECT count(*) FROM stock").toInt(), 4);
        EXPECT_EQ(server.Value("SELECT count(*) FROM ran").toInt(), 0);
        EXPECT_EQ(ShelfRecords(shelf), 2);
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_FALSE(QFile::exists(exported));
        EXPECT_FALSE(QFile::exists(written));
        EXPECT_FALSE(QFile::exists(made));
    };
    {
        CAppContext context;
        CSignApp app;
        CMainFrame* frame = StartDesigner(app);
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < plain.size(); ++i)
            SaveSign(frame->Document(), signName("plain", i), plain[i]);
        for (int i = 0; i < int(std::size(hostile)); ++i)
            SaveSign(frame->Document(), signName("hostile", i), hostile[i].text, hostile[i].view);
        SaveSign(frame->Document(), "option.sgn", qpsql + ";Options=sslmode=disable");
        SaveSign(frame->Document(), "readonly.sgn", odbcPostgres + ";ReadOnly=1");
        SaveSign(frame->Document(), "password.sgn", qpsql + ";Password=anything");

        // The user agrees to each server for an ordinary sign, which reads
        // its data through the driver.
        for (int i = 0; i < plain.size(); ++i) {
            SCOPED_TRACE(plain[i].toStdString());
            messages.Clear();
            messages.SetDefaultAnswer(IDYES);
            Open(frame, signName("plain", i));
            EXPECT_TRUE(TheDatabaseLink().IsConnected())
                << Texts(messages).join(" | ").toStdString();
            EXPECT_EQ(TheDatabaseLink().GetFieldValue("Name"), "Apples");
        }
        // What SQLite's driver would have rewritten or narrowed reads as
        // written through the program's own link: a brace in a name or a
        // comment is data, and a literal stays one literal.
        const QString harmless[] = {
            "SELECT Name, 1 AS [n{fn x}] FROM Shelf -- {call blob_export}\n",
            "SELECT Name FROM Shelf WHERE Name <> 'x" + quote + " OR l" + QString(QChar(0x016F)) +
                "ad_extension(" + quote + library + quote + ") IS NULL --" + wide + "'",
        };
        for (const QString& view : harmless) {
            SCOPED_TRACE(view.toStdString());
            SaveSign(frame->Document(), "harmless.sgn", odbcSqlite, view);
            messages.Clear();
            Open(frame, "harmless.sgn");
            EXPECT_TRUE(TheDatabaseLink().IsConnected()) << Texts(messages).join(" | ").toStdString();
            EXPECT_EQ(TheDatabaseLink().GetFieldValue("Name"), "Apples");
            EXPECT_EQ(messages.Count(), 0) << Texts(messages).join(" | ").toStdString();
        }
        serverUnchanged();
        for (int i = 0; i < int(std::size(hostile)); ++i) {
            SCOPED_TRACE(hostile[i].text.toStdString());
            messages.Clear();
            Open(frame, signName("hostile", i));
            const QStringList texts = Texts(messages);
            // A view refused on SQLite's own link leaves the sign on its
            // table, as on any SQLite file: only what it ran matters there.
            const bool ownSqlite = ReadByOwnSqlite(hostile[i].text);
            ASSERT_EQ(texts.size() == 2 || (ownSqlite && texts.size() == 1), true)
                << texts.join(" | ").toStdString();
            EXPECT_TRUE(texts[0].contains(hostile[i].reason)) << texts[0].toStdString();
            if (!ownSqlite) {
                EXPECT_FALSE(TheDatabaseLink().IsConnected());
            }
        }
        serverUnchanged();

        // An option list's own link is held to the same list: the agreed
        // server gives its options, the hostile texts and views give none.
        const auto optionsThrough = [&](const QString& text, const QString& view = QString()) {
            COptionList list;
            list.m_link.connected = 1;
            list.m_link.databaseType = kDatabaseTypeConnectionString;
            list.m_link.dataSource = text;
            // An SQLite file's list reads through its view alone.
            list.m_link.tableName = ReadByOwnSqlite(text) && !view.isEmpty() ? "" : "stock";
            list.m_link.viewQuery = view;
            list.m_selectionField = "name";
            return list.FillOptionCombo();
        };
        messages.Clear();
        EXPECT_EQ(optionsThrough(qpsql), (QStringList{"a", "b", "c", "d"}))
            << Texts(messages).join(" | ").toStdString();
        for (const auto& h : hostile) {
            SCOPED_TRACE(h.text.toStdString());
            messages.Clear();
            EXPECT_TRUE(optionsThrough(h.text, h.view).isEmpty());
            EXPECT_TRUE(Texts(messages).join(u'\n').contains(h.reason))
                << Texts(messages).join(" | ").toStdString();
            EXPECT_FALSE(Texts(messages).join(u'\n').contains("Connect?"));
        }
        serverUnchanged();

        // A change to an agreed connection asks again, naming what changed;
        // another password does not.
        const struct
        {
            const char* sign;
            const char* names;
        } changed[] = {
            {"option.sgn", "the option \"sslmode=disable\""},
            {"readonly.sgn", "read-only \"1\""},
        };
        for (const auto& c : changed) {
            SCOPED_TRACE(c.sign);
            messages.Clear();
            messages.QueueAnswer(IDNO);
            Open(frame, c.sign);
            const QStringList texts = Texts(messages);
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_TRUE(texts[0].startsWith("This sign reads its data from"))
                << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains(c.names)) << texts[0].toStdString();
            EXPECT_FALSE(TheDatabaseLink().IsConnected());
        }
        messages.Clear();
        Open(frame, "password.sgn");
        EXPECT_TRUE(TheDatabaseLink().IsConnected()) << Texts(messages).join(" | ").toStdString();
        EXPECT_FALSE(Texts(messages).join(u'\n').contains("Connect?"));
        frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    {
        CAppContext context;
        CSignApp app(CSignApp::Program::PrintFrontEnd);
        CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
        ASSERT_NE(frame, nullptr);
        messages.SetDefaultAnswer(IDYES);
        for (int i = 0; i < int(std::size(hostile)); ++i) {
            SCOPED_TRACE(hostile[i].text.toStdString());
            messages.Clear();
            Click(frame, signName("hostile", i));
            EXPECT_TRUE(frame->statusBar()->currentMessage().contains(hostile[i].reason))
                << frame->statusBar()->currentMessage().toStdString();
            if (!ReadByOwnSqlite(hostile[i].text)) {
                EXPECT_FALSE(TheDatabaseLink().IsConnected());
            }
        }
        app.ExitInstance();
    }
    serverUnchanged();
}

// The question before connecting shows the custom view the sign runs on
// the connection, whole and with what shows nothing marked, and the
// agreement covers it: the same sign asks no more, another view asks
// again. A view too long for the box is named with where to read it. The
// front end's Print and an option list's link ask the same.
TEST_F(HostileLinkTest, TheQuestionBeforeConnectingShowsTheViewTheSignRuns)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({kShelfTable, kShelfRows}), QString());
    const QString source = server.ConnectionText();
    const QString view = "SELECT \"RecordId\", \"Name\"\nFROM \"Shelf\"\nWHERE \"Name\" <> 'a" +
                         QString(QChar(0x2060)) + "b'";
    const QString shown = "    SELECT \"RecordId\", \"Name\"\n    FROM \"Shelf\"\n    WHERE "
                          "\"Name\" <> 'a<U+2060>b'";
    const QString other = "SELECT \"RecordId\", \"Name\" FROM \"Shelf\" ORDER BY \"Name\" DESC";
    QString longView = "SELECT \"RecordId\", \"Name\" FROM \"Shelf\" WHERE ";
    for (int i = 0; i < 250; ++i)
        longView += QStringLiteral("\"Name\" <> 'x%1' AND ").arg(i);
    longView += "TRUE";
    {
        CAppContext context;
        CSignApp app;
        CMainFrame* frame = StartDesigner(app);
        ASSERT_NE(frame, nullptr);
        TheCustomViewList().Set("Fruit", view);
        SaveSign(frame->Document(), "fruit.sgn", source, view);
        TheCustomViewList().Set("Fruit backwards", other);
        SaveSign(frame->Document(), "backwards.sgn", source, other);
        TheCustomViewList().Set("Long", longView);
        SaveSign(frame->Document(), "long.sgn", source, longView);
        for (const char* name : {"Fruit", "Fruit backwards", "Long"})
            TheCustomViewList().Remove(name);

        // No: nothing is sent; the question named the view whole.
        messages.Clear();
        messages.QueueAnswer(IDNO);
        Open(frame, "fruit.sgn");
        ASSERT_EQ(Texts(messages).size(), 1) << Texts(messages).join(" | ").toStdString();
        QString question = Texts(messages)[0];
        EXPECT_TRUE(question.contains("On that connection the sign runs its custom view "
                                      "\"Fruit\":\n" +
                                      shown + "\n\nConnect?"))
            << question.toStdString();
        EXPECT_FALSE(TheDatabaseLink().IsConnected());

        // Yes connects and reads through the view; the same sign asks no
        // more, a view changed asks again, naming the new one.
        const std::pair<const char*, bool> opened[] = {
            {"fruit.sgn", true}, {"fruit.sgn", false}, {"backwards.sgn", true}};
        for (const auto& [sign, asks] : opened) {
            SCOPED_TRACE(sign);
            messages.Clear();
            messages.QueueAnswer(IDYES);
            Open(frame, sign);
            EXPECT_EQ(Texts(messages).size(), asks ? 1 : 0)
                << Texts(messages).join(" | ").toStdString();
            EXPECT_TRUE(TheDatabaseLink().IsConnected());
        }
        EXPECT_EQ(TheDatabaseLink().GetFieldValue("Name"), "Pears");

        // A view the box cannot show whole is named with where to read it.
        messages.Clear();
        messages.QueueAnswer(IDNO);
        Open(frame, "long.sgn");
        ASSERT_EQ(Texts(messages).size(), 1) << Texts(messages).join(" | ").toStdString();
        question = Texts(messages)[0];
        EXPECT_TRUE(question.contains(QStringLiteral("runs its custom view \"Long\", %1 "
                                                     "characters long: too long to show here")
                                          .arg(longView.size())))
            << question.toStdString();
        EXPECT_TRUE(question.contains("Database > Custom Views...")) << question.toStdString();
        EXPECT_EQ(CapMessageText(question), question);
        EXPECT_EQ(TheCustomViewList().Find("Long"), longView);

        // An option list's link over a view asks the same.
        messages.Clear();
        messages.QueueAnswer(IDNO);
        COptionList list;
        list.m_link.connected = 1;
        list.m_link.databaseType = kDatabaseTypeConnectionString;
        list.m_link.dataSource = source + ";Options=application_name=list";
        list.m_link.viewQuery = view;
        list.m_selectionField = "Name";
        EXPECT_TRUE(list.FillOptionCombo().isEmpty());
        ASSERT_EQ(Texts(messages).size(), 1) << Texts(messages).join(" | ").toStdString();
        EXPECT_TRUE(Texts(messages)[0].contains(shown)) << Texts(messages)[0].toStdString();
        frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
}

// Clicks Cancel in the shown progress window once the condition holds.
class CCancelWhen
{
public:
    explicit CCancelWhen(std::function<bool()> condition)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, condition] {
            if (m_clicked || !condition())
                return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<CProgressDlg*>(window);
                if (!progress || !progress->isVisible())
                    continue;
                for (auto* button : progress->findChildren<QPushButton*>()) {
                    if (!m_clicked && button->isVisible() && button->text() == "Cancel") {
                        m_clicked = true;
                        m_caption = progress->windowTitle();
                        QTest::mouseClick(button, Qt::LeftButton);
                    }
                }
            }
        });
        m_timer.start(0);
    }
    bool Clicked() const { return m_clicked; }
    QString Caption() const { return m_caption; }

private:
    QTimer m_timer;
    bool m_clicked = false;
    QString m_caption;
};

// Links typed in the connection wizard: a library is refused on its page as
// from a sign; a server typed there is the user's own and is not asked for;
// a wait for it shows a window whose Cancel ends the wait and keeps the page.
TEST_F(HostileLinkTest, TheWizardRefusesLibrariesAndTakesTypedServersAsAgreed)
{
    if (!RegisteredOdbcDrivers().contains("SQLite3") || !QSqlDatabase::isDriverAvailable("QODBC") ||
        !QSqlDatabase::isDriverAvailable("QPSQL"))
        GTEST_SKIP() << "the ODBC or PostgreSQL drivers are not installed";
    auto server = std::make_unique<CFakePgServer>(CFakePgServer::Mode::LogOnThenSilent);
    ASSERT_NE(server->Port(), 0);
    const QString typedServer =
        QStringLiteral("Provider=QPSQL;Host=127.0.0.1;Port=%1;Database=shop;User=me;"
                       "Password=typed")
            .arg(server->Port());
    const QString typedFile = "Driver={SQLite3};Database=" + shelf;
    CAppContext context;
    CSignApp app;
    CMainFrame* frame = StartDesigner(app);
    ASSERT_NE(frame, nullptr);
    const CSetFor budget(CDatabaseLink::s_queryBudgetMs, 600000);
    struct Seen
    {
        QStringList refusal;
        QStringList shortKeyRefusal;
        bool waitCancelled = false;
        QString caption;
        int pageAfterCancel = -1;
        int pageAfterFile = -1;
    } seen;
    CAnswer<CConnectionWizard> answer([&](CConnectionWizard* wizard) {
        const auto on = [wizard](const char* name) {
            return wizard->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
        };
        const auto type = [&](const QString& text) {
            auto* edit = qobject_cast<QLineEdit*>(on("id1086"));
            edit->clear();
            QTest::keyClicks(edit, text);
            messages.Clear();
            QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        };
        qobject_cast<QListWidget*>(on("id1089"))->setCurrentRow(kDatabaseTypeConnectionString);
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        type("Driver=" + QString(TABREL_ODBC_MARKER_LIBRARY) + ";Database=" + shelf);
        seen.refusal = Texts(messages);
        // A typed text may hold no more than a sign's.
        type(typedFile + "; a 6 =DELETE FROM Shelf");
        seen.shortKeyRefusal = Texts(messages);
        {
            CCancelWhen cancel([&] { return !server->Passwords().isEmpty(); });
            type(typedServer);
            seen.waitCancelled = cancel.Clicked();
            seen.caption = cancel.Caption();
        }
        seen.pageAfterCancel = wizard->currentId();
        type(typedFile);
        seen.pageAfterFile = wizard->currentId();
        wizard->reject();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_DATABASE_CONNECT)->trigger();
    ASSERT_TRUE(answer.Answered());
    ASSERT_EQ(seen.refusal.size(), 1) << seen.refusal.join(" | ").toStdString();
    EXPECT_TRUE(seen.refusal[0].contains("is given as a file")) << seen.refusal[0].toStdString();
    ASSERT_EQ(seen.shortKeyRefusal.size(), 1) << seen.shortKeyRefusal.join(" | ").toStdString();
    EXPECT_TRUE(seen.shortKeyRefusal[0].contains("\"a 6\""))
        << seen.shortKeyRefusal[0].toStdString();
    EXPECT_TRUE(seen.waitCancelled);
    EXPECT_EQ(seen.caption, LoadStringId(IDS_WAITING_FOR_SERVER));
    EXPECT_EQ(seen.pageAfterCancel, CConnectionWizard::kFilePage);
    EXPECT_EQ(seen.pageAfterFile, CConnectionWizard::kViewPage);
    for (const QString& text : Texts(messages))
        EXPECT_FALSE(text.contains("Connect?")) << text.toStdString();
    EXPECT_EQ(server->Passwords(), QStringList{"typed"});
    // The file named through SQLite's ODBC driver was read through the
    // program's own SQLite link: no server, nothing to agree to. The server
    // whose wait was cancelled is not agreed to.
    EXPECT_FALSE(IsServerLink(ParseConnectionText(typedFile)));
    EXPECT_FALSE(CServerAgreement::IsAgreed(ParseConnectionText(typedFile)));
    EXPECT_FALSE(CServerAgreement::IsAgreed(ParseConnectionText(typedServer)));
    EXPECT_FALSE(TheDatabaseLink().IsConnected());
    EXPECT_FALSE(QFile::exists(marker));
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
    server.reset();
    ExpectThreadsEnd();
}

// Answers every message box and database error report that comes up with
// the first of the buttons given that it has (by default No, else OK, else
// Cancel), and keeps what each was.
class CBoxAnswers
{
public:
    struct Box
    {
        QString title;
        QString text;
        bool plainText = false;
        bool report = false; // the report of a database error
        // Where the box stood, its buttons, and the part of the screen a
        // window may take.
        QRect frame;
        QList<QRect> buttons;
        QRect room;
    };
    explicit CBoxAnswers(QList<QMessageBox::StandardButton> answers = {
                             QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answers] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!qobject_cast<QMessageBox*>(dialog) && !qobject_cast<CMdacErrorDlg*>(dialog))
                return;
            Box box{
                dialog->windowTitle(), {}, false, qobject_cast<CMdacErrorDlg*>(dialog) != nullptr};
            box.frame = dialog->frameGeometry();
            if (const QScreen* screen = dialog->screen())
                box.room = screen->availableGeometry();
            if (auto* message = qobject_cast<QMessageBox*>(dialog)) {
                box.text = message->text();
                box.plainText = message->textFormat() == Qt::PlainText;
                for (QAbstractButton* button : message->buttons())
                    box.buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
                m_boxes.push_back(box);
                for (const auto which : answers) {
                    if (QAbstractButton* button = message->button(which)) {
                        button->click();
                        return;
                    }
                }
            }
            if (auto* report = qobject_cast<CMdacErrorDlg*>(dialog))
                box.text = report->Description();
            m_boxes.push_back(box);
            dialog->reject();
        });
        m_timer.start(5);
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    QTimer m_timer;
    std::vector<Box> m_boxes;
};

// The boxes as both programs show them, for as long as it lives: the
// program's own presenter and its report of a database error.
class CProgramBoxes
{
public:
    CProgramBoxes()
        : m_errorReport(CDatabaseLink::s_showError), m_previous(SetMessageBoxPresenter(nullptr))
    {
        CSignApp::InstallMessageBoxPresenter();
    }
    ~CProgramBoxes()
    {
        CDatabaseLink::s_showError = m_errorReport;
        SetMessageBoxPresenter(m_previous);
    }
    CProgramBoxes(const CProgramBoxes&) = delete;
    CProgramBoxes& operator=(const CProgramBoxes&) = delete;

private:
    std::function<void(const QString&)> m_errorReport;
    MessageBoxPresenter m_previous;
};

// With the program's own boxes, as both programs show them: a connection
// text refused in the wizard's Test, before any sign exists, and on Next is
// told in a box named for what happened, not in the report of a database
// error, with what to write instead; the question before a server is
// contacted is plain text, so that a value written as mark-up shows as
// written and cannot hide the rest.
TEST_F(HostileLinkTest, RefusalsAndQuestionsComeInBoxesThatSayWhatTheyAre)
{
    CAppContext context;
    CSignApp app;
    CMainFrame* frame = StartDesigner(app);
    ASSERT_NE(frame, nullptr);
    SaveSign(frame->Document(), "markup.sgn",
             "Provider=QPSQL;Host=127.0.0.1;Port=1;Database=<b>shop</b>;User=anna");
    const CProgramBoxes shown;
    CBoxAnswers boxes;
    std::vector<CBoxAnswers::Box> tested;
    std::vector<CBoxAnswers::Box> next;
    CAnswer<CConnectionWizard> answer([&](CConnectionWizard* wizard) {
        const auto on = [wizard](const char* name) {
            return wizard->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
        };
        qobject_cast<QListWidget*>(on("id1089"))->setCurrentRow(kDatabaseTypeConnectionString);
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        auto* edit = qobject_cast<QLineEdit*>(on("id1086"));
        edit->setText("Provider=QPSQL;Host=127.0.0.1;Database=shop;sslmode=prefer");
        QTest::mouseClick(qobject_cast<QPushButton*>(on("idTest")), Qt::LeftButton);
        tested = boxes.Boxes();
        boxes.Clear();
        edit->setText("host=127.0.0.1 port=5432 dbname=shop user=anna");
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        next = boxes.Boxes();
        boxes.Clear();
        wizard->reject();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_DATABASE_CONNECT)->trigger();
    ASSERT_TRUE(answer.Answered());
    for (const auto* told : {&tested, &next}) {
        ASSERT_EQ(told->size(), 1u);
        EXPECT_EQ(told->front().title, "Connection String Refused");
        EXPECT_FALSE(told->front().report);
        EXPECT_TRUE(told->front().plainText);
    }
    EXPECT_TRUE(tested.front().text.contains("Options=sslmode=prefer"))
        << tested.front().text.toStdString();
    EXPECT_TRUE(next.front().text.contains("Provider=QPSQL;Host=127.0.0.1;Port=5432;Database=shop;"
                                           "User=anna"))
        << next.front().text.toStdString();

    boxes.Clear();
    Open(frame, "markup.sgn");
    ASSERT_FALSE(boxes.Boxes().empty());
    const CBoxAnswers::Box& question = boxes.Boxes().front();
    EXPECT_TRUE(question.text.contains("database \"<b>shop</b>\"")) << question.text.toStdString();
    EXPECT_TRUE(question.text.endsWith("Connect?"));
    EXPECT_TRUE(question.plainText);
    EXPECT_FALSE(TheDatabaseLink().IsConnected());
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
}

// A view of many lines before connecting: a run of blank lines is shown as
// one line that counts them, a view of more lines than the question shows
// is named with where to read it, and the box stays within the screen with
// the question and its Yes and No in reach; so does any other box of many
// lines.
TEST_F(HostileLinkTest, TheQuestionBeforeConnectingStaysWithinTheScreen)
{
    CAppContext context;
    CSignApp app;
    CMainFrame* frame = StartDesigner(app);
    ASSERT_NE(frame, nullptr);
    const QString source = "Provider=QPSQL;Host=127.0.0.1;Port=1;Database=shop;User=anna";
    // 150 line feeds: most of them blank lines, then most of them lines.
    const QString blank = "SELECT \"Name\"" + QString(149, u'\n') + "\nFROM \"Shelf\"";
    QString many = "SELECT \"Name\" FROM \"Shelf\" WHERE TRUE";
    for (int i = 0; i < 150; ++i)
        many += QStringLiteral("\nAND \"Name\" <> 'x%1'").arg(i);
    SaveSign(frame->Document(), "blank.sgn", source, blank);
    SaveSign(frame->Document(), "many.sgn", source, many);
    const CProgramBoxes shown;
    CBoxAnswers boxes;
    const auto withinScreen = [](const CBoxAnswers::Box& box) {
        ASSERT_FALSE(box.room.isEmpty());
        EXPECT_TRUE(box.room.contains(box.frame))
            << box.frame.height() << " px tall at " << box.frame.y() << " on a screen of "
            << box.room.height() << " px";
        ASSERT_FALSE(box.buttons.isEmpty());
        for (const QRect& button : box.buttons)
            EXPECT_TRUE(box.room.contains(button)) << "a button at " << button.y();
    };
    const struct
    {
        const char* sign;
        QString says;
    } cases[] = {
        {"blank.sgn", "    SELECT \"Name\"\n    <149 blank lines>\n    FROM \"Shelf\"\n\nConnect?"},
        {"many.sgn", "runs its custom view, 151 lines long: too long to show here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sign);
        boxes.Clear();
        Open(frame, c.sign);
        ASSERT_FALSE(boxes.Boxes().empty());
        const CBoxAnswers::Box& question = boxes.Boxes().front();
        EXPECT_TRUE(question.text.contains(c.says)) << question.text.toStdString();
        EXPECT_TRUE(question.text.endsWith("Connect?"));
        withinScreen(question);
        EXPECT_FALSE(TheDatabaseLink().IsConnected());
    }

    // Any box of the programs, however many lines it has.
    boxes.Clear();
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    EXPECT_EQ(AppMessageBox(lines.join(u'\n'), MB_OK | MB_ICONEXCLAMATION), IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes().front().text, lines.join(u'\n'));
    withinScreen(boxes.Boxes().front());
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
}

// The texts that none of the boxes holds.
void ExpectNoneSays(const std::vector<CBoxAnswers::Box>& boxes, const QString& words)
{
    for (const CBoxAnswers::Box& box : boxes)
        EXPECT_FALSE(box.text.contains(words)) << box.text.toStdString();
}

// One box that tells a refusal: under its own title, not the report of a
// database error, saying each of the words.
void ExpectRefusal(const std::vector<CBoxAnswers::Box>& boxes, const QString& title,
                   const QStringList& says)
{
    ASSERT_FALSE(boxes.empty());
    const CBoxAnswers::Box& box = boxes.front();
    EXPECT_EQ(box.title.toStdString(), title.toStdString());
    EXPECT_FALSE(box.report);
    EXPECT_TRUE(box.plainText);
    for (const QString& words : says)
        EXPECT_TRUE(box.text.contains(words)) << words.toStdString() << "\n"
                                              << box.text.toStdString();
}

// A view typed in the Custom Views dialog that a server would not take as
// one query that only reads is refused at Test and again at Use, in a box
// of its own that names the view, says what in it was refused and what to
// write instead, and is followed by no count of records; the wizard stays
// on its page and the server runs nothing, the second time too.
TEST_F(HostileLinkTest, AViewTypedInTheCustomViewsDialogIsRefusedInABoxOfItsOwn)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({"CREATE TABLE stock (name text)",
                              "INSERT INTO stock VALUES ('a'), ('b'), ('c'), ('d')",
                              "CREATE TABLE ran (n int)"}),
              QString());
    CAppContext context;
    CSignApp app;
    CMainFrame* frame = StartDesigner(app);
    ASSERT_NE(frame, nullptr);
    const CProgramBoxes shown;
    CBoxAnswers boxes;
    const struct
    {
        const char* query;
        QStringList says;
    } views[] = {
        {"SELECT * FROM stock;\nINSERT INTO ran VALUES (1)",
         {"\"Clearance\"", "more than one statement", "line 2", "\"INSERT INTO ran VALUES (1)\"",
          "one SELECT"}},
        {"DELETE FROM stock", {"\"Clearance\"", "DELETE", "change", "one SELECT"}},
        {"SELECT name, pg_read_file('/etc/hostname') FROM stock",
         {"\"Clearance\"", "pg_read_file", "character 14", "outside the data",
          "without pg_read_file"}},
    };
    for (int round = 1; round <= 2; ++round) {
        for (const auto& v : views) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(v.query).arg(round).toStdString());
            std::vector<CBoxAnswers::Box> tested;
            std::vector<CBoxAnswers::Box> used;
            int pageAfterUse = -1;
            CAnswer<CConnectionWizard> answer([&](CConnectionWizard* wizard) {
                const CWizardSteps steps(wizard);
                steps.On<QListWidget>("id1089")->setCurrentRow(kDatabaseTypeConnectionString);
                steps.Press(QWizard::NextButton);
                steps.On<QLineEdit>("id1086")->setText(server.ConnectionText());
                steps.Press(QWizard::NextButton);
                ASSERT_EQ(wizard->currentId(), CConnectionWizard::kViewPage);
                CAnswer<CCustomViewsDlg> typed([&](CCustomViewsDlg* dialog) {
                    const auto control = [dialog](int id) {
                        return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
                    };
                    QTest::keyClicks(control(CCustomViewsDlg::IDC_NAME), "Clearance");
                    qobject_cast<QPlainTextEdit*>(control(CCustomViewsDlg::IDC_QUERY))
                        ->setPlainText(QString::fromUtf8(v.query));
                    QTest::mouseClick(qobject_cast<QPushButton*>(control(CCustomViewsDlg::IDC_ADD)),
                                      Qt::LeftButton);
                    boxes.Clear();
                    QTest::mouseClick(
                        qobject_cast<QPushButton*>(control(CCustomViewsDlg::IDC_TEST)),
                        Qt::LeftButton);
                    tested = boxes.Boxes();
                    boxes.Clear();
                    QTest::mouseClick(dialog->findChild<QPushButton*>("idOK"), Qt::LeftButton);
                });
                QTest::mouseClick(steps.On<QPushButton>("id1260"), Qt::LeftButton);
                EXPECT_TRUE(typed.Answered());
                used = boxes.Boxes();
                pageAfterUse = wizard->currentId();
                wizard->reject();
            });
            frame->UpdateActionsNow();
            frame->Action(ID_DATABASE_CONNECT)->trigger();
            ASSERT_TRUE(answer.Answered());
            for (const auto* told : {&tested, &used}) {
                EXPECT_EQ(told->size(), 1u);
                ExpectRefusal(*told, "Custom View Refused", v.says);
            }
            EXPECT_EQ(pageAfterUse, int(CConnectionWizard::kViewPage));
            TheCustomViewList().Remove("Clearance");
        }
    }
    EXPECT_EQ(server.Value("SELECT count(*) FROM stock").toInt(), 4);
    EXPECT_EQ(server.Value("SELECT count(*) FROM ran").toInt(), 0);
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
}

// A sign whose custom view a server would not take: opened with File > Open
// in the designer, the view is refused before anything is asked, in a box
// of its own that names it; clicked in the print front end's list, the
// status bar says the same. A saved filter that the front end's station
// refuses comes in a box of its own too, alone. The server runs nothing;
// each road twice.
TEST_F(HostileLinkTest, ASignsRefusedViewAndFilterAreToldForWhatTheyAre)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_EQ(server.Execute({kShelfTable, kShelfRows, "CREATE TABLE ran (n int)"}), QString());
    const QString source = server.ConnectionText();
    const QString second = "SELECT * FROM \"Shelf\";\nINSERT INTO ran VALUES (1)";
    const QStringList says = {"more than one statement", "\"INSERT INTO ran VALUES (1)\"",
                              "one SELECT"};
    const auto serverUnchanged = [&] {
        EXPECT_EQ(server.Value("SELECT count(*) FROM \"Shelf\"").toInt(), 2);
        EXPECT_EQ(server.Value("SELECT count(*) FROM ran").toInt(), 0);
    };
    {
        CAppContext context;
        CSignApp app;
        CMainFrame* frame = StartDesigner(app);
        ASSERT_NE(frame, nullptr);
        TheCustomViewList().Set("Clearance", second);
        SaveSign(frame->Document(), "clearance.sgn", source, second);
        TheCustomViewList().Remove("Clearance");
        SaveSign(frame->Document(), "plain.sgn", source);
        const CProgramBoxes shown;
        CBoxAnswers boxes;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            boxes.Clear();
            Open(frame, "clearance.sgn");
            ExpectRefusal(boxes.Boxes(), "Custom View Refused",
                          says + QStringList{"\"Clearance\""});
            ExpectNoneSays(boxes.Boxes(), "Connect?");
            EXPECT_FALSE(TheDatabaseLink().IsConnected());
            EXPECT_TRUE(TheCustomViewList().Find("Clearance").isNull());
        }
        frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    serverUnchanged();
    {
        CAppContext context;
        CSignApp app(CSignApp::Program::PrintFrontEnd);
        CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
        ASSERT_NE(frame, nullptr);
        TheFilterList().RemoveAll();
        TheFilterList().Set("Clear out", second);
        const CProgramBoxes shown;
        // The server of the plain sign is agreed to when it is printed.
        CBoxAnswers boxes({QMessageBox::Yes, QMessageBox::Ok});
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            boxes.Clear();
            Click(frame, "clearance.sgn");
            const QString status = frame->statusBar()->currentMessage();
            for (const QString& words : says + QStringList{"\"Clearance\""})
                EXPECT_TRUE(status.contains(words)) << words.toStdString() << "\n"
                                                    << status.toStdString();
            ExpectNoneSays(boxes.Boxes(), "Connect?");
        }
        Click(frame, "plain.sgn");
        boxes.Clear();
        QTest::mouseClick(frame->View()->InfoPane()->PrintButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->View()->IsStationOpen(); }, 10000)) <<
            [&] {
                QString all;
                for (const auto& b : boxes.Boxes())
                    all += b.title + ": " + b.text + "\n";
                return all + frame->statusBar()->currentMessage();
            }()
                .toStdString();
        auto* data = qobject_cast<CDataView*>(frame->DataView());
        ASSERT_NE(data, nullptr);
        auto* navigator = qobject_cast<CRecordNavigator*>(data->NavigatorBar());
        ASSERT_NE(navigator, nullptr);
        auto* filters = navigator->findChild<QComboBox*>(
            QStringLiteral("id%1").arg(CRecordNavigator::IDC_FILTER));
        ASSERT_NE(filters, nullptr);
        ASSERT_EQ(filters->count(), 1);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            boxes.Clear();
            filters->setFocus();
            filters->setCurrentIndex(-1);
            QTest::keyClick(filters, Qt::Key_Down);
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            ExpectRefusal(boxes.Boxes(), "Filter Refused", says + QStringList{"\"Clear out\""});
            EXPECT_EQ(TheDatabaseLink().GetRecordCount(), 2);
        }
        TheFilterList().RemoveAll();
        app.ExitInstance();
    }
    serverUnchanged();
}

// A server that logs the user on and then never answers: the connection is
// given up at the bound, and its thread ends once the server goes.
TEST_F(HostileLinkTest, AServerThatStopsAnsweringIsGivenUp)
{
    if (!QSqlDatabase::isDriverAvailable("QPSQL"))
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed";
    auto server = std::make_unique<CFakePgServer>(CFakePgServer::Mode::LogOnThenSilent);
    ASSERT_NE(server->Port(), 0);
    CAppContext context;
    const QString source =
        QStringLiteral("Provider=QPSQL;Host=127.0.0.1;Port=%1;Database=shop;User=shopuser;"
                       "Password=typed")
            .arg(server->Port());
    CServerAgreement::Agree(ParseConnectionText(source));
    const CSetFor budget(CDatabaseLink::s_queryBudgetMs, 300);
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        messages.Clear();
        EXPECT_FALSE(link.Connect(source, TRUE));
        EXPECT_EQ(messages.Count(), 1);
        EXPECT_TRUE(messages.LastText().contains("did not answer"))
            << messages.LastText().toStdString();
        EXPECT_FALSE(link.IsConnected());
    }
    EXPECT_EQ(server->Passwords(), (QStringList{"typed", "typed"}));
    server.reset();
    ExpectThreadsEnd();
}

// A view that never ends is stopped at the bound on records, on every kind
// of link, with the reason.
// Loading a large data file when its sign is opened is the program's own
// work, without the budget of a sign's SQL: the loading window stays painted
// while the file is loaded, and its Cancel ends the load there, without a
// message.
TEST_F(HostileLinkTest, CancelWhileADataFileLoadsEndsTheOpen)
{
    const QString csv = signs.filePath("records.csv");
    {
        QByteArray bytes = "Name,Code\r\n";
        for (int i = 1; i <= 200000; ++i)
            bytes += "Item " + QByteArray::number(i) + ",TAB" + QByteArray::number(i) + "\r\n";
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    CSignApp app;
    CMainFrame* frame = StartDesigner(app);
    ASSERT_NE(frame, nullptr);
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        ThePaper().SelectStock("A4");
        auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
        text->BeginCreate(nullptr, 20, 20);
        text->SetDataSource(SOURCE_DATABASE, "Name");
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeText);
        link.m_textHeader = TRUE;
        ASSERT_TRUE(link.Connect(csv, TRUE));
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable(QString()));
        ASSERT_TRUE(document.OnSaveDocument(signs.filePath("records.sgn")));
        document.SetModifiedFlag(false);
        frame->ExecuteCommand(ID_FILE_NEW);
        link.Disconnect();
    }
    messages.Clear();
    // Cancel is clicked once the file is being loaded: the window answers
    // before the file's table is ready.
    QString tableWhenCancelled = "(none)";
    CCancelWhen cancel([&] {
        if (!TheDatabaseLink().IsConnected())
            return false;
        tableWhenCancelled = TheDatabaseLink().CurrentTable();
        return true;
    });
    Open(frame, "records.sgn");
    EXPECT_TRUE(cancel.Clicked());
    EXPECT_EQ(tableWhenCancelled, QString());
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(" | ").toStdString();
    // The load ended where it was: the file's table was never completed.
    EXPECT_FALSE(TheDatabaseLink().IsConnected());
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
}

TEST_F(HostileLinkTest, RecordsPastTheBoundAreStopped)
{
    CAppContext context;
    const CSetFor records(CDatabaseLink::s_maxRecords, qint64(1000));
    QStringList sources{"Provider=QSQLITE;Data Source=" + shelf};
    if (RegisteredOdbcDrivers().contains("SQLite3") && QSqlDatabase::isDriverAvailable("QODBC"))
        sources << "Driver={SQLite3};Database=" + shelf;
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        CServerAgreement::Agree(ParseConnectionText(source));
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        ASSERT_TRUE(link.Connect(source, TRUE)) << messages.LastText().toStdString();
        link.m_linkKind = 0;
        messages.Clear();
        link.m_customViewQuery =
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n";
        EXPECT_EQ(link.OpenRecordset(), 0);
        EXPECT_TRUE(messages.LastText().contains("gave more than 1000 records"))
            << messages.LastText().toStdString();
        link.m_customViewQuery = "SELECT * FROM Shelf";
        EXPECT_EQ(link.OpenRecordset(), 2);
        link.Disconnect();
    }
}

} // namespace
