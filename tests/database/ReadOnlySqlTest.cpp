// What a sign or the user writes into SQL (a custom view, a filter) may read
// data and nothing else, on every kind of SQLite connection the link makes:
// the data store (opened for writing), an SQLite file and a data file read
// into memory. The program's own writes on those connections still work.
#include "ReadOnlySql.h"
#include "AppContext.h"
#include "DataStore.h"
#include "DatabaseLink.h"
#include "MessageBox.h"
#include "RecordFilter.h"
#include "SqlText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

void MakeShelf(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "shelf-fixture");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql : {"CREATE TABLE Shelf (RecordId INTEGER PRIMARY KEY, Name TEXT)",
                                "INSERT INTO Shelf (Name) VALUES ('Apples')",
                                "INSERT INTO Shelf (Name) VALUES ('Pears')",
                                "INSERT INTO Shelf (Name) VALUES ('Plums')"})
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("shelf-fixture");
}

enum class Victim
{
    Store,      // the data store, opened for writing
    SqliteFile, // an SQLite file linked as a database
    TextFile,   // a comma-separated file read into memory
};

const char* NameOf(Victim victim)
{
    switch (victim) {
    case Victim::Store:
        return "data store";
    case Victim::SqliteFile:
        return "SQLite file";
    default:
        return "text file";
    }
}

class ReadOnlySqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(dir.isValid());
        store = dir.filePath("shelf.mdb");
        MakeShelf(store);
        QFile csv(dir.filePath("shelf.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Name\r\nApples\r\nPears\r\nPlums\r\n");
    }

    // The link on the victim, with no table chosen: a view's text runs as
    // it stands.
    CDatabaseLink& Link(Victim victim)
    {
        CDatabaseLink& link = TheDatabaseLink();
        link.Disconnect();
        switch (victim) {
        case Victim::Store:
            link.SetDatabaseType(kDatabaseTypeAccess);
            EXPECT_TRUE(link.Connect(store, FALSE));
            link.m_linkKind = 1;
            break;
        case Victim::SqliteFile:
            link.SetDatabaseType(kDatabaseTypeAccess);
            EXPECT_TRUE(link.Connect(store, TRUE));
            link.m_linkKind = 0;
            break;
        case Victim::TextFile:
            link.SetDatabaseType(kDatabaseTypeText);
            link.m_textHeader = TRUE;
            EXPECT_TRUE(link.Connect(dir.filePath("shelf.csv"), TRUE));
            link.m_linkKind = 0;
            // The file is read into memory as its table.
            EXPECT_TRUE(link.OpenTable("shelf#csv"));
            link.m_tableName.clear();
            break;
        }
        return link;
    }

    // The table the victim's statements name.
    static QString Table(Victim victim)
    {
        return victim == Victim::TextFile ? "[shelf#csv]" : "Shelf";
    }

    CAppContext context;
    QTemporaryDir dir;
    QString store;
};

TEST_F(ReadOnlySqlTest, ViewsAndFiltersThatWouldWriteAreRefusedAndSayWhy)
{
    struct Case
    {
        QString text;
        bool refused; // refused by the read-only rules (else it fails on its own)
    };
    for (const Victim victim : {Victim::Store, Victim::SqliteFile, Victim::TextFile}) {
        const QString table = Table(victim);
        const QString made = dir.filePath("made");
        const Case cases[] = {
            {"DELETE FROM " + table, true},
            {"WITH s AS (SELECT 1) DELETE FROM " + table, true},
            {"UPDATE " + table + " SET Name = 'x'", true},
            {"INSERT INTO " + table + " (Name) VALUES ('x')", true},
            {"DROP TABLE " + table, true},
            {"CREATE TABLE Extra (a)", true},
            {"CREATE TEMP TABLE Extra (a)", true},
            {"ATTACH '" + made + "1.db' AS x", true},
            {"ATTACH (SELECT '" + made + "2.db') AS x", true},
            {"VACUUM INTO '" + made + "3.db'", true},
            {"VACUUM", true},
            {"PRAGMA user_version = 7", true},
            {"PRAGMA writable_schema = 1", true},
            {"SELECT load_extension('" + made + "4')", true},
            {"SELECT writefile('" + made + "5', 'x')", false},
            {"BEGIN", true},
            {"SAVEPOINT a", true},
            {"ANALYZE", true},
            {"SELECT * FROM " + table + "; DELETE FROM " + table, true},
        };
        // (A text file's schema file is written when it is first linked.)
        Link(victim).Disconnect();
        const QMap<QString, QByteArray> before = Snapshot(dir.path());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(victim)) + ": " + c.text.toStdString());
            CDatabaseLink& link = Link(victim);
            CMessageResponder answers;
            // As a custom view...
            link.m_customViewQuery = c.text;
            EXPECT_EQ(link.OpenRecordset(), 0);
            EXPECT_FALSE(link.IsRecordsetOpen());
            EXPECT_EQ(link.m_refused, c.refused) << answers.LastText().toStdString();
            if (c.refused) {
                ASSERT_EQ(answers.Count(), 1);
                EXPECT_TRUE(answers.LastText().startsWith("The custom view was not run: "))
                    << answers.LastText().toStdString();
                EXPECT_TRUE(answers.LastText().contains("only read"))
                    << answers.LastText().toStdString();
                EXPECT_EQ(answers.LastHelpId(), kRefusedViewBox);
            }
            // ... and as a filter's statement.
            link.m_customViewQuery.clear();
            answers.Clear();
            EXPECT_EQ(link.OpenRecordset(c.text), 0);
            EXPECT_EQ(link.m_refused, c.refused);
            if (c.refused) {
                ASSERT_EQ(answers.Count(), 1);
                EXPECT_TRUE(answers.LastText().startsWith("The filter was not run: "))
                    << answers.LastText().toStdString();
                EXPECT_EQ(answers.LastHelpId(), kRefusedFilterBox);
            }
            // The link reads on as before.
            link.m_customViewQuery = "SELECT Name FROM " + table + " ORDER BY Name DESC";
            EXPECT_EQ(link.OpenRecordset(), 3);
            EXPECT_EQ(link.GetFieldValue("Name"), "Plums");
            link.Disconnect();
        }
        // Nothing was changed and no file made.
        EXPECT_EQ(Snapshot(dir.path()), before) << NameOf(victim);
    }
}

TEST_F(ReadOnlySqlTest, ReadingStatementsRunAsBefore)
{
    struct Case
    {
        QString text;
        int records;
        QString first;
    } cases[] = {
        {"SELECT Name FROM Shelf WHERE Name LIKE 'P%' ORDER BY Name", 2, "Pears"},
        {"SELECT Name FROM Shelf WHERE Name <> 'a;b' ORDER BY Name", 3, "Apples"},
        {"SELECT Name FROM Shelf ORDER BY Name;", 3, "Apples"},
        {"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4) "
         "SELECT x AS Name FROM n",
         4, "1"},
        {"SELECT upper(Name) AS Name FROM Shelf -- the shouting shelf\nORDER BY Name", 3, "APPLES"},
    };
    for (const Victim victim : {Victim::Store, Victim::SqliteFile}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(victim)) + ": " + c.text.toStdString());
            CDatabaseLink& link = Link(victim);
            CMessageResponder answers;
            link.m_customViewQuery = c.text;
            EXPECT_EQ(link.OpenRecordset(), c.records) << answers.LastText().toStdString();
            EXPECT_EQ(link.GetFieldValue("Name"), c.first);
            EXPECT_FALSE(link.m_refused);
            EXPECT_EQ(answers.Count(), 0) << answers.LastText().toStdString();
        }
    }
    // The driver's own look at a table's columns and key still works.
    CDatabaseLink& link = Link(Victim::SqliteFile);
    ASSERT_TRUE(link.OpenTable("Shelf"));
    EXPECT_TRUE(link.TableHasColumn("name"));
    EXPECT_EQ(link.GetKeyField(), "RecordId");
}

// The data store's own statements write, on the connection that refuses a
// view's writes; a view never borrows their right to.
TEST_F(ReadOnlySqlTest, TheDataStoreStillWritesItsRecords)
{
    CDatabaseLink& link = Link(Victim::Store);
    ASSERT_TRUE(link.OpenTable("Shelf"));
    CDataStore data(link);
    CMessageResponder answers;
    ASSERT_TRUE(data.AddStoreColumn("Price"));
    ASSERT_TRUE(data.AddNewRecord()) << data.LastError().toStdString();
    ASSERT_TRUE(data.SetFieldValue("Name", "Quinces"));
    ASSERT_TRUE(data.RenameStoreColumn("Price", "Cost"));
    EXPECT_EQ(link.OpenRecordset(), 4);
    EXPECT_EQ(link.FieldNames(), (QStringList{"RecordId", "Name", "Cost"}));
    ASSERT_TRUE(data.DeleteCurrentRecord());
    EXPECT_EQ(link.GetRecordCount(), 3);
    EXPECT_TRUE(data.DeleteStoreColumn("Cost"));
    EXPECT_EQ(answers.Count(), 0) << answers.LastText().toStdString();

    // A statement run while the program's own are allowed is refused all
    // the same.
    {
        const CProgramStatements own(link.Database());
        QSqlQuery query(link.Database());
        CReadOnlyStatement statement(link.Database());
        QString error;
        EXPECT_FALSE(statement.Exec(query, "DELETE FROM Shelf", &error));
        EXPECT_EQ(statement.Refused(), ReadOnlySql::Refusal::Writes);
    }
    link.m_customViewQuery = "DELETE FROM Shelf";
    link.CloseRecordset();
    EXPECT_EQ(link.OpenRecordset(), 0);
    link.m_customViewQuery.clear();
    EXPECT_EQ(link.OpenRecordset(), 3);
}

TEST(ReadOnlySqlText, ServersTakeOneStatementOnly)
{
    struct Case
    {
        const char* text;
        bool many;
    } cases[] = {
        {"SELECT 1", false},          {"SELECT 1;", false},
        {"SELECT 1 ; ;\r\n ", false}, {"SELECT 1; DELETE FROM t", true},
        {"SELECT ';' AS a", false},   {"SELECT 'a;b' AS x FROM t -- ; c", false},
        {"SELECT 1;--", false},       {"SELECT 1;-- a\r\n DELETE FROM t", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadOnlySql::HoldsMoreThanOneStatement(c.text), c.many) << c.text;
}

} // namespace

// A server runs what it is given in a read-only transaction; functions that
// act outside the data are found by name wherever the text calls them, and
// a name that is only a word, a literal or a comment is no call.
TEST(ReadOnlySqlText, ServerFunctionsThatActOutsideTheDataAreFound)
{
    const struct
    {
        const char* text;
        const char* function;
    } cases[] = {
        {"SELECT pg_terminate_backend(pid) FROM pg_stat_activity", "pg_terminate_backend"},
        {"select PG_CANCEL_BACKEND (12)", "PG_CANCEL_BACKEND"},
        {"SELECT pg_catalog.pg_read_file('postgresql.conf')", "pg_read_file"},
        {"SELECT \"pg_catalog\".\"pg_ls_dir\"('.')", "pg_ls_dir"},
        {"SELECT lo_export(16384, '/tmp/x')", "lo_export"},
        {"SELECT * FROM dblink('host=elsewhere', 'SELECT 1') AS t(a int)", "dblink"},
        {"WITH x AS (SELECT set_config('a.b', 'c', false)) SELECT * FROM x", "set_config"},
        {"SELECT query_to_xml('SELECT pg_reload_conf()', true, true, '')", "query_to_xml"},
        {"SELECT a FROM t WHERE b = /* pg_sleep( */ 1 -- lo_import(\n", ""},
        {"SELECT 'pg_terminate_backend(1)' AS text, pg_stat_activity.pid FROM pg_stat_activity",
         ""},
        {"SELECT name, lower(name), count(*) FROM products GROUP BY name", ""},
        {"SELECT \"lo_export\" FROM t", ""},
        // SQLite's loader, which SQLite's ODBC driver leaves open: however
        // the name is quoted, and with comments before its parenthesis.
        {"SELECT load_extension('/tmp/x.so')", "load_extension"},
        {"SELECT [load_extension]('/tmp/x.so')", "load_extension"},
        {"SELECT `Load_Extension` ('/tmp/x.so')", "Load_Extension"},
        {"SELECT load_extension/**/('/tmp/x.so')", "load_extension"},
        {"SELECT load_extension -- a comment\n ('/tmp/x.so')", "load_extension"},
        {"SELECT pg_read_file /* a comment */ ('postgresql.conf')", "pg_read_file"},
        // A name written with escapes is not read: it is not called.
        {"SELECT U&\"\\0070g_read_file\"('postgresql.conf')", "\\0070g_read_file"},
        {"SELECT [load_extension] FROM t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadOnlySql::OutsideFunction(c.text), QString(c.function)) << c.text;
}

// A statement bound for a server is read as that server reads it: what is a
// comment, a literal or a quoted name there. A text that one server could
// read as a call and another as a comment is refused; an everyday view
// whose literals or names hold a ';' or a keyword is not.
TEST(ReadOnlySqlText, StatementsAreReadAsTheServerReadsThem)
{
    using ReadOnlySql::Refusal;
    const QString kill = "pg_terminate_backend(pid)";
    const struct
    {
        QString text;
        const char* driver;
        Refusal refusal;
    } cases[] = {
        // PostgreSQL nests comments: what SQLite takes for a comment and a
        // literal is a call there.
        {"SELECT name FROM stock /* /* */ ' */ , (SELECT count(" + kill +
             ") FROM pg_stat_activity WHERE pid <> pg_backend_pid()) AS k /* ' */",
         "QPSQL", Refusal::Unclear},
        {"SELECT name FROM stock /* /* */ ' */ , (SELECT count(" + kill +
             ") FROM pg_stat_activity) AS k /* ' */",
         "QODBC", Refusal::Unclear},
        // PostgreSQL ends -- at a carriage return.
        {"SELECT name FROM stock -- note\r, " + kill + " AS k FROM pg_stat_activity", "QPSQL",
         Refusal::Unclear},
        {"SELECT name FROM stock -- note\r; DELETE FROM stock", "QODBC", Refusal::Unclear},
        {"SELECT name FROM stock -- note\r\n, 1 AS k", "QPSQL", Refusal::None},
        {"SELECT name /* a comment */ FROM stock /* two */ -- three\n", "QPSQL", Refusal::None},
        // Literals and names that hold a ';' or a call's text are data.
        {"SELECT 'a;b' AS x FROM t", "QPSQL", Refusal::None},
        {"SELECT 'a;b' AS x FROM t", "QODBC", Refusal::None},
        {"SELECT \"a\"\";\"\"\" FROM t", "QPSQL", Refusal::None},
        {"SELECT $q$ ; " + kill + " $q$ AS x FROM t", "QPSQL", Refusal::None},
        {"SELECT $q$ $x$ $q$, " + kill + " FROM pg_stat_activity", "QPSQL", Refusal::Function},
        // E'' takes backslashes; a call that only a reading without them
        // sees is none to PostgreSQL, but is to another server.
        {"SELECT E'\\' , " + kill + " , \\'' AS x", "QPSQL", Refusal::None},
        {"SELECT E'\\' , " + kill + " , \\'' AS x", "QODBC", Refusal::Function},
        {"SELECT E'it\\'s; here' AS x FROM t", "QPSQL", Refusal::None},
        // With standard_conforming_strings off every literal takes them.
        {"SELECT '\\'' , " + kill + " , ''' AS x", "QPSQL", Refusal::Function},
        // A WITH whose statement is not a query.
        {"WITH x AS (SELECT 1) DELETE FROM stock", "QODBC", Refusal::Writes},
        {"WITH x AS (SELECT 1) DELETE FROM stock", "QPSQL", Refusal::Writes},
        {"WITH x AS (DELETE FROM stock RETURNING *) SELECT * FROM x", "QPSQL", Refusal::Writes},
        {"WITH RECURSIVE x (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM x WHERE n < 3), "
         "\"y\" AS NOT MATERIALIZED (SELECT 2) (SELECT * FROM x, y)",
         "QPSQL", Refusal::None},
        {"with x as (select 1) select * from x", "QODBC", Refusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.driver);
        QString detail;
        EXPECT_EQ(ReadOnlySql::JudgeText(c.text, c.driver, &detail), c.refusal)
            << detail.toStdString();
    }
}

// An ODBC driver rewrites an escape clause before the server reads the
// statement, joining the words around it ("pg_terminate{fn _backend(1)}" is
// a call of pg_terminate_backend to the server): through ODBC every brace
// outside a plain literal is refused, wherever else it stands. PostgreSQL's
// own link sends the text as it is, and the server refuses a brace.
TEST(ReadOnlySqlText, WhatAnOdbcDriverWouldRewriteIsRefused)
{
    using ReadOnlySql::Refusal;
    const struct
    {
        QString text;
        const char* driver;
        const char* server;
        Refusal refusal;
    } cases[] = {
        {"SELECT count(pg_terminate{fn _backend(pid)}) FROM pg_stat_activity", "QODBC",
         "PostgreSQL", Refusal::Escape},
        {"SELECT Name, {fn blob_ex}port(x'41', '/tmp/x') AS y FROM Stock", "QODBC", "",
         Refusal::Escape},
        {"SELECT [a{fn b]c] FROM Stock", "QODBC", "", Refusal::Escape},
        {"SELECT \"a{fn b\"}c FROM Stock", "QODBC", "PostgreSQL", Refusal::Escape},
        {"SELECT a FROM t -- {fn x}\n", "QODBC", "PostgreSQL", Refusal::Escape},
        {"SELECT a FROM t /* {fn x} */", "QODBC", "", Refusal::Escape},
        {"{call stock_report}", "QODBC", "PostgreSQL", Refusal::Escape},
        {"SELECT a FROM t WHERE d > {d '2024-04-03'}", "QODBC", "", Refusal::Escape},
        {"SELECT E'{fn x}' FROM t", "QODBC", "PostgreSQL", Refusal::Escape},
        {"SELECT $$ {fn x} $$ FROM t", "QODBC", "PostgreSQL", Refusal::Escape},
        // A literal that one server's reading closes earlier than another's.
        {"SELECT '\\' {fn x} ' FROM t", "QODBC", "", Refusal::Escape},
        {"SELECT 'a {fn x}", "QODBC", "PostgreSQL", Refusal::Escape},
        // A brace in a plain literal is data.
        {"SELECT '{fn x}' AS a, 'it''s {' AS b FROM t", "QODBC", "", Refusal::None},
        {"SELECT '{\"a\": 1}' AS j FROM t", "QODBC", "PostgreSQL", Refusal::None},
        // Other links: the text goes as written.
        {"SELECT count(pg_terminate{fn _backend(pid)}) FROM pg_stat_activity", "QPSQL", "",
         Refusal::None},
        {"SELECT [a{fn b}c] FROM Stock", "QSQLITE", "", Refusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.driver);
        QString detail;
        EXPECT_EQ(ReadOnlySql::JudgeText(c.text, c.driver, &detail, c.server), c.refusal)
            << detail.toStdString();
        EXPECT_EQ(ReadOnlySql::EscapeAt(c.text, c.driver, c.server) >= 0,
                  c.refusal == Refusal::Escape);
    }
    EXPECT_EQ(ReadOnlySql::EscapeAt("SELECT 'x', a{fn b}", "QODBC"), 13);
}

// Values bound to a statement reach PostgreSQL's link as $1, $2...: a '?'
// after a '$' becomes "$$1", a dollar quote to the server, so the text is
// judged as it is sent too.
TEST(ReadOnlySqlText, PlaceholdersAreJudgedAsTheLinkNumbersThem)
{
    using ReadOnlySql::Refusal;
    EXPECT_EQ(ReadOnlySql::NumberedPlaceholders("a = ? AND b = '?' AND \"?\" = $? OR c = ?"),
              "a = $1 AND b = '?' AND \"?\" = $$2 OR c = $3");
    // What the text with '?' keeps in a dollar quote is a call once the
    // link has numbered it.
    const QString asWritten =
        "SELECT * FROM t WHERE a = $? OR $x$ $$ AND pg_terminate_backend(1) AND $x$ = $x$ $x$";
    EXPECT_EQ(ReadOnlySql::JudgeText(asWritten, "QPSQL", nullptr), Refusal::None);
    EXPECT_EQ(ReadOnlySql::JudgeText(ReadOnlySql::NumberedPlaceholders(asWritten), "QPSQL",
                                     nullptr),
              Refusal::Function);
}

// A filter's condition goes where the statement's own code is, never into
// a comment or a literal that holds a keyword.
TEST(ReadOnlySqlText, ConditionsGoWhereTheStatementsCodeIs)
{
    const struct
    {
        QString statement;
        QString result;
    } cases[] = {
        {"SELECT * FROM t -- no WHERE here", "SELECT * FROM t WHERE [a] = 1"},
        {"SELECT * FROM t /* ORDER BY x */", "SELECT * FROM t WHERE [a] = 1"},
        {"SELECT * FROM t WHERE b = 'no WHERE -- here' -- ORDER BY c",
         "SELECT * FROM t WHERE b = 'no WHERE -- here' AND [a] = 1"},
        {"SELECT * FROM t -- a note\nORDER BY c", "SELECT * FROM t WHERE [a] = 1 ORDER BY c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRecordFilter::AddCondition(c.statement, "[a] = 1"), c.result);
    EXPECT_EQ(CRecordFilter::InsertToken("SELECT * FROM [t] -- no WHERE here", "="),
              "SELECT * FROM [t] WHERE = ");
    EXPECT_EQ(CRecordFilter::FindTopLevelKeyword("SELECT $$WHERE$$ FROM t", "WHERE"), -1);
}

namespace {

// What a reading takes for code, a token an item: "W:" a word, "N:" a
// quoted name without its quotes, "S:" a literal, "#:" a number, "Y:" any
// other character; comments and blanks left out.
QStringList Code(const QString& text, SqlText::Dialect dialect)
{
    QStringList code;
    for (const SqlText::CToken& t : SqlText::Read(text, dialect).tokens) {
        switch (t.kind) {
        case SqlText::Kind::Word:
            code << "W:" + t.text;
            break;
        case SqlText::Kind::Name:
            code << "N:" + t.text;
            break;
        case SqlText::Kind::String:
            code << "S:" + t.text;
            break;
        case SqlText::Kind::Number:
            code << "#:" + t.text;
            break;
        case SqlText::Kind::Symbol:
            code << "Y:" + t.text;
            break;
        default:
            break;
        }
    }
    return code;
}

} // namespace

// Each server's reading of comments, literals, dollar quotes and quoted
// names, and the places where readings part.
TEST(SqlTextReader, EachServerReadsCommentsLiteralsAndNamesItsOwnWay)
{
    using D = SqlText::Dialect;
    const struct
    {
        QString text;
        D dialect;
        QStringList code;
        bool unclear; // a place servers read differently
    } cases[] = {
        // Nested comments: PostgreSQL's, not SQLite's.
        {"a /* b /* c */ d */ e", D::PostgreSQL, {"W:a", "W:e"}, true},
        {"a /* b /* c */ d */ e", D::SQLite, {"W:a", "W:d", "Y:*", "Y:/", "W:e"}, true},
        {"a /* b */ e", D::SQLite, {"W:a", "W:e"}, false},
        // -- ends at a carriage return for PostgreSQL only.
        {"a -- b\rc", D::PostgreSQL, {"W:a", "W:c"}, true},
        {"a -- b\rc", D::SQLite, {"W:a"}, true},
        {"a -- b\r\nc", D::SQLite, {"W:a", "W:c"}, false},
        {"a -- b\r\nc", D::PostgreSQL, {"W:a", "W:c"}, false},
        // E'' takes backslashes; so does every literal with
        // standard_conforming_strings off.
        {"E'\\'' x", D::PostgreSQL, {"S:E'\\''", "W:x"}, false},
        {"E'\\'' x", D::SQLite, {"W:E", "S:'\\'' x"}, false},
        {"'\\'' x", D::PostgreSQLEscapes, {"S:'\\''", "W:x"}, false},
        {"'\\'' x", D::PostgreSQL, {"S:'\\'' x"}, false},
        {"'it''s' x", D::PostgreSQL, {"S:'it''s'", "W:x"}, false},
        // Dollar quotes to the same tag; $1 is a parameter; a$ is a name.
        {"$t$ a $$ ; $t$ b", D::PostgreSQL, {"S:$t$ a $$ ; $t$", "W:b"}, false},
        {"$$a$$, $1, a$b$",
         D::PostgreSQL,
         {"S:$$a$$", "Y:,", "Y:$", "#:1", "Y:,", "W:a$b$"},
         false},
        // SQLite's named parameters: $, @, : and # with a name, whose part in
        // parentheses ends at the first ')' whatever it holds.
        {"$t$ a $t$", D::SQLite, {"W:$t$", "W:a", "W:$t$"}, false},
        {"$a(') x", D::SQLite, {"W:$a(')", "W:x"}, false},
        {"$a(') x", D::PostgreSQL, {"Y:$", "W:a", "Y:(", "S:') x"}, false},
        {"@a::b:c, :d, #e ?", D::SQLite, {"W:@a::b", "W::c", "Y:,", "W::d", "Y:,", "W:#e",
                                          "Y:?"}, false},
        // Quoted names with doubled quotes; SQLite's [names] and `names`.
        {"\"a\"\"b\" c", D::PostgreSQL, {"N:a\"b", "W:c"}, false},
        {"[a;b] c", D::SQLite, {"N:a;b", "W:c"}, false},
        {"[a;b] c", D::PostgreSQL, {"Y:[", "W:a", "Y:;", "W:b", "Y:]", "W:c"}, false},
        {"`a``b` c", D::SQLite, {"N:a`b", "W:c"}, false},
        // MySQL: # comments, backslashes in literals, and /*! */ that runs.
        {"a # b\nc", D::MySQL, {"W:a", "W:c"}, false},
        {"'\\'' x", D::MySQL, {"S:'\\''", "W:x"}, false},
        {"a /*! b */ c", D::MySQL, {"W:a", "W:b", "W:c"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(int(c.dialect)));
        EXPECT_EQ(Code(c.text, c.dialect), c.code);
        EXPECT_EQ(SqlText::Read(c.text, c.dialect).unclearAt >= 0, c.unclear);
    }
}
