// The link against database servers: ODBC through SQLite's ODBC driver, and
// PostgreSQL on a throwaway server that the test starts itself.
#include "ServerLink.h"
#include "AppContext.h"
#include "DatabaseLink.h"
#include "DriverText.h"
#include "Messages.h"
#include "ScopedEnv.h"
#include "TestSupport.h"
#include "ThrowawayServer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

QStringList Column(CDatabaseLink& link, const QString& field)
{
    QStringList values;
    if (!link.MoveFirst())
        return values;
    do
        values << link.GetFieldValue(field);
    while (link.MoveNext());
    return values;
}

// What both servers must do alike: the table listed, its records sorted by
// the key, typed text in conditions kept as text. The prices as the column
// gives them: a real number as the value has it, a decimal with its scale.
void CheckProducts(CDatabaseLink& link, const QStringList& prices)
{
    EXPECT_TRUE(link.TableNames().contains("products", Qt::CaseInsensitive));
    ASSERT_TRUE(link.OpenTable("products"));
    EXPECT_EQ(link.GetKeyField().toLower(), "id");
    EXPECT_EQ(link.OpenRecordset(), 3);
    EXPECT_EQ(Column(link, "name"), (QStringList{"Somewhere Else", "50%_off", "O'Brien"}));
    EXPECT_EQ(Column(link, "big"), (QStringList{"5", "-4", "9007199254740993"}));
    EXPECT_EQ(Column(link, "price"), prices);

    struct Filter
    {
        QString condition;
        QStringList names;
    } filters[] = {
        {link.QuoteName("name") + " = " + link.QuoteString("O'Brien"), {"O'Brien"}},
        {link.StartsWithCondition("name", "50%"), {"50%_off"}},
        {link.StartsWithCondition("name", "5_"), {}},
        {link.QuoteName("name") + " = " + link.QuoteString("x' OR '1'='1"), {}},
    };
    for (const Filter& f : filters) {
        EXPECT_EQ(link.SetFilter(f.condition), f.names.size()) << f.condition.toStdString();
        EXPECT_EQ(Column(link, "name"), f.names) << f.condition.toStdString();
    }
    link.ClearFilter();
    link.CloseRecordset();
    link.m_customViewQuery = "price > 10 ORDER BY name DESC";
    EXPECT_EQ(link.OpenRecordset(), 2);
    EXPECT_EQ(Column(link, "name"), (QStringList{"O'Brien", "50%_off"}));
    link.m_customViewQuery.clear();
    link.CloseRecordset();
}

// A custom view that would write runs in a read-only transaction, alone,
// and is refused with the reason; the table keeps its records.
void CheckViewsOnlyRead(CDatabaseLink& link, const QStringList& writers,
                        const QStringList& readers = {}, bool server = true)
{
    const QString table = link.CurrentTable();
    link.CloseRecordset();
    link.m_tableName.clear();
    for (const QString& text : writers) {
        CMessageResponder answers;
        link.m_customViewQuery = text;
        EXPECT_EQ(link.OpenRecordset(), 0) << text.toStdString();
        EXPECT_TRUE(link.m_refused)
            << text.toStdString() << ": " << answers.LastText().toStdString();
        EXPECT_EQ(answers.Count(), 1);
        EXPECT_TRUE(answers.LastText().startsWith("The custom view was not run: ") &&
                    answers.LastText().contains("only read"))
            << text.toStdString() << ": " << answers.LastText().toStdString();
        EXPECT_EQ(answers.LastHelpId(), kRefusedViewBox);
    }
    // Views whose names, literals and comments hold what would be a second
    // statement outside them, read as the server reads them.
    for (const QString& text : QStringList{"SELECT name FROM products ORDER BY name"} + readers) {
        CMessageResponder answers;
        link.m_customViewQuery = text;
        EXPECT_EQ(link.OpenRecordset(), 3)
            << text.toStdString() << ": " << answers.LastText().toStdString();
    }
    link.m_customViewQuery.clear();
    link.CloseRecordset();
    ASSERT_TRUE(link.OpenTable(table));

    // A sign's SQL format whose string delimiters do not pair ends a
    // literal early; the filter's values go to a server as bound values, so
    // text typed into a search is only data, never a second statement; on
    // SQLite's own link the statement it would make is refused.
    const char closing = link.m_stringDelimiters[1];
    link.m_stringDelimiters[1] = '!';
    ASSERT_EQ(link.OpenRecordset(), 3);
    {
        CMessageResponder answers;
        const QString condition = link.StartsWithCondition("name", "a' ; DELETE FROM products; --");
        EXPECT_EQ(link.SetFilter(condition), 0) << condition.toStdString();
        EXPECT_EQ(link.m_refused, !server) << answers.LastText().toStdString();
        EXPECT_EQ(answers.Count(), server ? 0 : 1) << answers.LastText().toStdString();
    }
    link.m_stringDelimiters[1] = closing;
    link.ClearFilter();
    EXPECT_EQ(link.GetRecordCount(), 3);
    link.CloseRecordset();
}

// What the program takes a driver of 8-bit text to receive is what SQLite's
// ODBC driver does receive from the driver manager: SQLite's hex() of a
// literal gives its bytes back. A text the driver manager converts whole
// arrives as its UTF-8; one holding a surrogate arrives with every code unit
// cut to its low byte, and the program refuses it.
TEST(ServerLinkTest, AnEightBitDriverReceivesWhatTheProgramChecks)
{
    if (!RegisteredOdbcDrivers().contains("SQLite3") || !QSqlDatabase::isDriverAvailable("QODBC"))
        GTEST_SKIP() << "SQLite's ODBC driver or Qt's ODBC driver is not installed";
    EnsureGuiApp();
    QTemporaryDir dir;
    const QString lodz = QString(QChar(0x0141)) + QChar(0x00F3) + "d" + QChar(0x017A);
    const QString wide = QString::fromUcs4(U"\U00020441");
    const struct
    {
        QString text;
        bool whole;
    } cases[] = {
        {"plain", true},
        {lodz, true},
        {lodz + wide, false},
        {"x" + QString(QChar(0xD83B)) + "y" + lodz, false},
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "eight-bit");
        db.setDatabaseName("Driver={SQLite3};Database=" + dir.filePath("hex.db"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            const QString sql = "SELECT hex('" + c.text + "')";
            bool whole = false;
            const QByteArray bytes = DriverText::EightBitStatement(c.text, &whole);
            EXPECT_EQ(whole, c.whole);
            EXPECT_EQ(bool(DriverText::StatementFault(sql, "QODBC")), !c.whole);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
            EXPECT_EQ(q.value(0).toString().toLatin1(), bytes.toHex().toUpper());
            if (c.whole) {
                EXPECT_EQ(bytes, c.text.toUtf8());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("eight-bit");
}

// An SQLite file named through SQLite's ODBC driver is read through the
// program's own read-only SQLite link, never through that driver.
TEST(ServerLinkTest, OdbcThroughSqlitesDriver)
{
    if (!RegisteredOdbcDrivers().contains("SQLite3") || !QSqlDatabase::isDriverAvailable("QODBC"))
        GTEST_SKIP() << "SQLite's ODBC driver or Qt's ODBC driver is not installed";
    EnsureGuiApp();
    CTestHome home;
    CAppContext context;
    QTemporaryDir dir;
    const QString path = dir.filePath("shop.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "odbc-fixture");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql :
             {"CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, big INTEGER, price REAL)",
              "INSERT INTO products VALUES (3, 'O''Brien', 9007199254740993, 12.5)",
              "INSERT INTO products VALUES (1, 'Somewhere Else', 5, 7.0)",
              "INSERT INTO products VALUES (2, '50%_off', -4, 20.25)"})
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("odbc-fixture");

    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    CMessageResponder answers;
    // The driver by the name its package registers, with one of its
    // settings: nothing is asked, since no server is reached.
    const QString connection = "Driver={SQLite3};BigInt=1;Database=" + path;
    ASSERT_TRUE(link.Connect(connection, TRUE)) << answers.LastText().toStdString();
    EXPECT_EQ(answers.Count(), 0) << answers.LastText().toStdString();
    EXPECT_EQ(link.DriverName(), "QSQLITE");
    link.m_linkKind = 0;
    CheckProducts(link, {"7", "20.25", "12.5"});
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    CheckViewsOnlyRead(link,
                       {"DELETE FROM products", "SELECT 1; DELETE FROM products",
                        "CREATE TABLE extra (a)", "ATTACH '" + path + "2' AS x",
                        "WITH x AS (SELECT 1) DELETE FROM products"},
                       {"SELECT name AS \"x;y\" FROM products WHERE name <> 'a;b' -- c",
                        "SELECT name AS [$a$], '$a$; DELETE FROM products' AS b FROM products"},
                       false);
    CheckProducts(link, {"7", "20.25", "12.5"});
    link.Disconnect();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }
    EXPECT_FALSE(QFile::exists(path + "2"));
}

// An SQLite file named through SQLite's ODBC driver, which the program
// once read it through, gives each value as that driver typed it by its
// column's declared type: dates and times in the user's short form,
// numbers in the user's decimal form, yes/no values as TRUE and FALSE, and
// DECIMAL columns as the text SQLite writes. The same file
// linked as an SQLite file gives what it holds, as it always did. A value
// the driver could not read (a date "bad", a number "abc") stays as the
// file holds it.
TEST(ServerLinkTest, SqliteNamedThroughOdbcReadsAsItsDriverTypedIt)
{
    EnsureGuiApp();
    CTestHome home;
    CAppContext context;
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    const QString path = dir.filePath("shop.db");
    const struct
    {
        const char* declared;
        const char* stored;
        const char* throughOdbc;
        const char* asFile;
        bool driverReadsIt;
    } cases[] = {
        {"DATE", "'2026-12-01'", "01.12.26", "2026-12-01", true},
        {"DATE", "'2026-12-01 10:00:00'", "01.12.26", "2026-12-01 10:00:00", true},
        {"DATETIME", "'2026-11-30 14:05'", "30.11.26 14:05", "2026-11-30 14:05", true},
        {"DATETIME", "'2026-11-30T14:05:07'", "30.11.26 14:05", "2026-11-30T14:05:07", true},
        {"TIMESTAMP", "'2026-11-30 14:05:07'", "30.11.26 14:05", "2026-11-30 14:05:07", true},
        {"TIME", "'14:05'", "14:05", "14:05", true},
        {"NUMERIC", "'12.50'", "12,5", "12,5", true},
        {"NUMERIC", "7", "7", "7", true},
        {"NUMERIC(8,2)", "6.5", "6,5", "6,5", true},
        {"REAL", "0.8", "0,8", "0,8", true},
        {"FLOAT", "'6.50'", "6,5", "6,5", true},
        {"DECIMAL(8,2)", "12.5", "12.5", "12,5", true},
        {"BOOLEAN", "1", "TRUE", "1", true},
        {"INTEGER", "3", "3", "3", true},
        {"TEXT", "'A1'", "A1", "A1", true},
        {"", "0.8", "0,8", "0,8", true},
        {"DATE", "'bad'", "bad", "bad", false},
        {"NUMERIC", "'abc'", "abc", "abc", false},
    };
    QStringList columns;
    QStringList values;
    for (size_t i = 0; i < std::size(cases); ++i) {
        columns << QStringLiteral("c%1 %2").arg(i).arg(QLatin1String(cases[i].declared));
        values << QLatin1String(cases[i].stored);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "typed-fixture");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (" + columns.join(", ") + ")"))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (" + values.join(", ") + ")"))
            << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("typed-fixture");

    for (const bool odbc : {true, false}) {
        SCOPED_TRACE(odbc ? "through ODBC" : "as an SQLite file");
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        CMessageResponder answers;
        ASSERT_TRUE(link.Connect(odbc ? "Driver={SQLite3};Database=" + path
                                      : "Provider=QSQLITE;Data Source=" + path,
                                 TRUE))
            << answers.LastText().toStdString();
        EXPECT_EQ(link.DriverName(), "QSQLITE");
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable("t"));
        ASSERT_EQ(link.OpenRecordset(), 1);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].declared) + " " + cases[i].stored);
            EXPECT_EQ(link.GetFieldValue(QStringLiteral("c%1").arg(i)),
                      QLatin1String(odbc ? cases[i].throughOdbc : cases[i].asFile));
        }
        link.Disconnect();
    }

    // The earlier road: the driver itself, its values printed as the link
    // printed them (an SQL_BIT column as TRUE or FALSE).
    if (!RegisteredOdbcDrivers().contains("SQLite3") || !QSqlDatabase::isDriverAvailable("QODBC"))
        return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "typed-driver");
        db.setDatabaseName("Driver={SQLite3};Database=" + path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT * FROM t") && q.next()) << q.lastError().text().toStdString();
        constexpr int kOdbcBit = -7;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (!cases[i].driverReadsIt)
                continue;
            SCOPED_TRACE(std::string(cases[i].declared) + " " + cases[i].stored);
            const QVariant value = q.value(int(i));
            const QString printed = q.record().field(int(i)).typeID() == kOdbcBit
                                        ? (value.toBool() ? "TRUE" : "FALSE")
                                        : CDatabaseLink::FormatValue(value);
            EXPECT_EQ(printed, QLatin1String(cases[i].throughOdbc));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("typed-driver");
}

TEST(ServerLinkTest, PostgreSql)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    EnsureGuiApp();
    CTestHome home;
    CAppContext context;
    const QString connection = server.ConnectionText();
    ASSERT_EQ(server.Execute(
                  {"CREATE TABLE products (id integer PRIMARY KEY, name text, big bigint, price "
                   "numeric(8,2), made date, tag uuid, fresh boolean)",
                   "INSERT INTO products VALUES (3, 'O''Brien', 9007199254740993, 12.5, "
                   "'2024-01-05', '67c8770b-44f1-410a-ab9a-f9b5446f13ee', true)",
                   "INSERT INTO products VALUES (1, 'Somewhere Else', 5, 7.0, NULL, NULL, false)",
                   "INSERT INTO products VALUES (2, '50%_off', -4, 20.25, NULL, NULL, NULL)"}),
              QString());

    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    CMessageResponder answers;
    CServerAgreement::Agree(CDatabaseLink::ParseConnectionString(connection));
    ASSERT_TRUE(link.Connect(connection, TRUE)) << answers.LastText().toStdString();
    link.m_linkKind = 0;
    // PostgreSQL takes standard quotes in place of the bracket defaults.
    EXPECT_EQ(link.QuoteName("name"), "\"name\"");
    CheckProducts(link, {"7.00", "20.25", "12.50"});
    CheckViewsOnlyRead(link,
                       {"DELETE FROM products", "SELECT 1; DELETE FROM products",
                        "WITH d AS (DELETE FROM products RETURNING *) SELECT * FROM d",
                        "CREATE TABLE extra (a integer)", "COMMIT",
                        // Functions that act outside the data.
                        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity",
                        "SELECT \"pg_catalog\".pg_read_file ('PG_VERSION')",
                        "SELECT lo_export(1, '/tmp/x')",
                        "SELECT set_config('default_transaction_read_only', 'off', false)",
                        "WITH x AS (SELECT 1) DELETE FROM products"},
                       {"SELECT name AS \"a;b\", $t$ ; $t$ AS c FROM products WHERE name <> 'x;y'",
                        "SELECT name, E'\\'; DELETE' AS c FROM products -- ;\r\n"});
    CheckProducts(link, {"7.00", "20.25", "12.50"});

    ASSERT_TRUE(link.OpenTable("products"));
    link.OpenRecordset();
    ASSERT_TRUE(link.GotoKey("3"));
    EXPECT_EQ(link.GetFieldValue("made"),
              QLocale().toString(QDate(2024, 1, 5), QLocale::ShortFormat));
    EXPECT_EQ(link.GetFieldValue("tag"), "{67C8770B-44F1-410A-AB9A-F9B5446F13EE}");
    EXPECT_EQ(link.GetFieldValue("fresh"), "TRUE");
    EXPECT_EQ(link.GetFieldTypeName(link.GetFieldType("big")), "Big Integer");
    EXPECT_EQ(link.GetFieldTypeName(link.GetFieldType("made")), "Date");
    link.Disconnect();
}

// A server that stops and starts again under a linked sign: the next read
// opens the connection again without a word, whether it reads records or
// only the table's columns; while the server stays down one message says
// so and what to do, and the reads after it are quiet; once it is back the
// records come again. The same through Qt's PostgreSQL driver and through
// the PostgreSQL ODBC driver.
TEST(ServerLinkTest, PostgreSqlRestartedUnderTheLink)
{
    CThrowawayServer server;
    if (const QString missing = server.Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    EnsureGuiApp();
    CTestHome home;
    CAppContext context;
    ASSERT_EQ(server.Execute({"CREATE TABLE items (id integer PRIMARY KEY, name text)",
                              "INSERT INTO items VALUES (1, 'Bolt'), (2, 'Nut')"}),
              QString());
    QStringList connections = {server.ConnectionText()};
    if (QSqlDatabase::isDriverAvailable("QODBC") &&
        RegisteredOdbcDrivers().contains("PostgreSQL Unicode"))
        connections << server.OdbcConnectionText();

    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        CDatabaseLink link;
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        CMessageResponder answers;
        {
            CServerAgreement::CUserTyped typed;
            ASSERT_TRUE(link.Connect(connection, TRUE)) << answers.LastText().toStdString();
        }
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable("items"));
        ASSERT_EQ(link.OpenRecordset(), 2);
        link.CloseRecordset();

        // Stopped and started again, as a crash leaves it and as an
        // administrator restarts it: the next reads find the columns and
        // the records, quietly; the second time too.
        for (const auto how : {CThrowawayServer::Shutdown::Immediate,
                               CThrowawayServer::Shutdown::Fast,
                               CThrowawayServer::Shutdown::Fast}) {
            SCOPED_TRACE(how == CThrowawayServer::Shutdown::Fast ? "fast" : "immediate");
            ASSERT_TRUE(server.Stop(how));
            ASSERT_TRUE(server.Start()) << server.Error().toStdString();
            EXPECT_TRUE(link.TableHasColumn("name"));
            EXPECT_EQ(link.OpenRecordset(), 2);
            EXPECT_EQ(link.GetFieldValue("name"), "Bolt");
            EXPECT_EQ(answers.Count(), 0) << answers.LastText().toStdString();
            link.CloseRecordset();
        }

        // Stopped and left down: one message, whatever is read after it.
        ASSERT_TRUE(server.Stop());
        EXPECT_EQ(link.OpenRecordset(), 0);
        EXPECT_EQ(link.OpenRecordset(), 0);
        EXPECT_TRUE(link.GetFieldNames().isEmpty() || link.IsConnected());
        ASSERT_EQ(answers.Count(), 1) << answers.LastText().toStdString();
        EXPECT_TRUE(answers.LastText().startsWith("The database server cannot be reached"))
            << answers.LastText().toStdString();
        EXPECT_TRUE(answers.LastText().contains("Check that the server is running"));

        // Back again: the records come without another word.
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        EXPECT_EQ(link.OpenRecordset(), 2);
        EXPECT_EQ(answers.Count(), 1) << answers.LastText().toStdString();
        link.Disconnect();
    }
}

} // namespace
