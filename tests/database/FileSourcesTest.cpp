// The data-file readers: each format read from a file written by a real
// writer (our own schema writer, shapelib, xlwt, openpyxl, libzip), then
// damaged.

#include "FileSources.h"
#include "AppContext.h"
#include "Damage.h"
#include "DatabaseLink.h"
#include "MessageBox.h"
#include "SourceReaders.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>

#include <malloc.h>
#include <sys/stat.h>

// pxlib declares its functions without C linkage of their own.
extern "C" {
#include <paradox.h>
}
#include <shapefil.h>
#include <zip.h>

// gtest looks for a PrintTo overload in the namespace of the printed type, so this one sits in
// Qt's namespace; when Qt is built without a namespace, these macros expand to nothing and the
// function lands in the global one. A failed comparison of QStrings or QStringLists then shows the
// texts in quotes instead of raw bytes.
QT_BEGIN_NAMESPACE
// Texts in failure messages as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A private in-memory SQLite database for one test.
class CMemoryDb
{
public:
    // The connection name is a fresh UUID, so two databases alive at once, or one made again in a
    // later round, never share a connection; each ":memory:" connection is its own empty database.
    CMemoryDb() : m_name(QUuid::createUuid().toString())
    {
        // The same application as every other test of the program makes,
        // whichever runs first; it lives to the end of the process.
        EnsureGuiApp();
        // Registers the connection under the private name; every later call reaches it through
        // that name, not through this local handle.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    ~CMemoryDb()
    {
        {
            // The handle lives only in this block so that no copy of it is left when
            // removeDatabase runs below. Passing false keeps the lookup from reopening a closed
            // connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Hands out a handle without opening it; the connection was opened once in the constructor and
    // stays open until the destructor.
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name, false); }

    // The refusal checks call this: a load that fails must leave it empty.
    QStringList Tables() const { return Db().tables(); }

    // "name TYPE" of each column, in order.
    QStringList Columns(const QString& table) const
    {
        QStringList cols;
        QString quoted = table;
        // Doubling each double quote keeps the name a single quoted identifier, so names such as
        // "a#csv" or "Prices$" need no further care.
        quoted.replace(u'"', QStringLiteral("\"\""));
        QSqlQuery q(Db());
        q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
        while (q.next())
            cols << q.value(1).toString() + u' ' + q.value(2).toString();
        return cols;
    }

    // Each row as its cells joined by '|': NULL as "-", an integer as
    // "i:N", a real as "r:N", a text as it is.
    QStringList Rows(const QString& table) const
    {
        QString quoted = table;
        quoted.replace(u'"', QStringLiteral("\"\""));
        QStringList rows;
        QSqlQuery q(Db());
        // rowid follows insertion order, so the rows come back in the order the reader wrote them
        // and can be compared with a list.
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(quoted));
        while (q.next()) {
            QStringList cells;
            // Each cell is tagged by the type SQLite hands back, not by the column's declared
            // type. A BOOLEAN column holding 1 therefore prints "i:1", and a DATE stored as text
            // prints as its text.
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                if (v.isNull())
                    cells << QStringLiteral("-");
                else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                    cells << QStringLiteral("i:") + QString::number(v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    cells << QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 12);
                else
                    cells << v.toString();
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

private:
    QString m_name;
};

// ASSERT_TRUE needs a void function; on failure it returns from this helper only, so the caller
// goes on and fails later on the missing or empty file.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so comparing it with expected bytes fails
// instead of throwing.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// TABREL_DATABASE_FIXTURES is a string literal, joined with "/" at compile time; the fixture name
// is appended as Latin-1.
QString FixturePath(const char* name)
{
    return QStringLiteral(TABREL_DATABASE_FIXTURES "/") + QString::fromLatin1(name);
}

// Reads damaged copies of a good file: none may crash or hang; a refused one
// says why and leaves the database without a table; the damaged file itself
// is never changed.
void ReadDamagedCopies(int sourceType, const QString& goodFile, const QString& table, int rounds)
{
    // The good file is read once; every damaged copy is made from these bytes, so an empty seed
    // would make the rounds meaningless and stops the helper at once.
    const QByteArray seed = ReadBytes(goodFile);
    ASSERT_FALSE(seed.isEmpty());
    QTemporaryDir dir;
    // The copy keeps the good file's name, so the reader sees the same extension and derives the
    // same table name; one path is rewritten every round.
    const QString copy = dir.filePath(QFileInfo(goodFile).fileName());
    // A fixed seed gives the same sequence of damaged copies on every run, so a failing "round N"
    // can be reproduced.
    std::mt19937 rng(20261210);
    for (int i = 0; i < rounds; ++i) {
        // Only for source type 12, the type every text test here passes, do odd rounds use
        // DamagedTextCopy; even rounds, and every round of any other type, use DamagedCopy.
        const QByteArray damaged =
            sourceType == 12 && i % 2 ? DamagedTextCopy(seed, rng) : DamagedCopy(seed, rng);
        WriteBytes(copy, damaged);
        // A new in-memory database each round, so a table left by an earlier round cannot hide a
        // refused load in this one.
        CMemoryDb db;
        QString error;
        // Listing only must not crash or hang, so its result is ignored; the error is cleared
        // afterwards so the load's check below sees the load's own message only.
        ListFileSourceTables(sourceType, copy, &error);
        error.clear();
        const bool loaded = LoadFileSource(sourceType, copy, table, db.Db(), &error);
        // A load that succeeds is not checked for content; one that fails must say why and leave
        // no table behind, not even a partly filled one.
        if (!loaded) {
            EXPECT_FALSE(error.isEmpty()) << "round " << i;
            EXPECT_TRUE(db.Tables().isEmpty()) << "round " << i;
        }
        // A text file is held against its character set as before printing.
        CTextCharacterSetCheck check;
        // The character-set check runs only on text copies and only counts when it succeeds; it
        // may never report more unreadable records than records in all.
        if (sourceType == 12 && CheckTextCharacterSet(copy, &check, &error)) {
            EXPECT_LE(check.unreadable, check.records) << "round " << i;
        }
        // The reader must not write to the file it reads; the copy has to still hold exactly the
        // damaged bytes.
        EXPECT_EQ(ReadBytes(copy), damaged) << "round " << i;
    }
}

// ---- text files ------------------------------------------------------------

struct TextCase
{
    // Shown by SCOPED_TRACE, so a failing case is named in the output.
    const char* what;
    // The bytes of stock.csv, exactly as written to disk.
    QByteArray data;
    QByteArray schemaSection; // without the section line; empty: no schema
    // Expected "name TYPE" strings, in the form CMemoryDb::Columns returns.
    QStringList columns;
    // Expected rows, in the tagged and '|'-joined form of CMemoryDb::Rows.
    QStringList rows;
};

// Each case's file, with its section in a schema file beside it (after
// another file's), listed as one table and loaded with those columns and
// records.
void ExpectTextCasesRead(const QList<TextCase>& cases)
{
    // ASSERT_TRUE inside this loop returns from the whole helper, so once a case fails to load,
    // the cases after it are not run.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // The file is stock.csv while its section is headed [STOCK.CSV], so every case with a
        // schema also checks that sections are matched to the file name whatever its case.
        const QString file = dir.filePath(QStringLiteral("stock.csv"));
        WriteBytes(file, c.data);
        // The section is written after one for another file, so the reader has to find its own
        // section rather than take the first.
        if (!c.schemaSection.isEmpty())
            WriteBytes(dir.filePath(QStringLiteral("SCHEMA.INI")),
                       "[other.txt]\r\nFormat=TabDelimited\r\n"
                       "[STOCK.CSV]\r\n" +
                           c.schemaSection);
        QString error;
        // The listed name is the file name with its dot turned into '#': stock.csv becomes
        // "stock#csv", and the load writes a table of that name.
        EXPECT_EQ(ListFileSourceTables(12, file, &error), QStringList{QStringLiteral("stock#csv")});
        CMemoryDb db;
        // An empty table name loads the file's one table under its listed name.
        ASSERT_TRUE(LoadFileSource(12, file, QString(), db.Db(), &error)) << error.toStdString();
        EXPECT_EQ(db.Columns(QStringLiteral("stock#csv")), c.columns);
        EXPECT_EQ(db.Rows(QStringLiteral("stock#csv")), c.rows);
    }
}

TEST(TextSource, ReadsDelimitedAndFixedFilesAsTheSchemaSays)
{
    // Each case's first string states the rule it checks; the columns and rows are what the reader
    // must produce from those bytes, with no schema where the section is empty.
    const QList<TextCase> cases = {
        {"comma file, no schema: names from the header, types from the values, quoted "
         "fields keep delimiters, quotes and line breaks",
         "Name,Code,Price,Count,Added\r\n"
         "\"Widget, large\",007,2.5,12,2024-01-31\r\n"
         "\"Say \"\"hi\"\"\nthere\",TAB1,7,0,2023-12-01\r\n"
         "\r\n"
         "Plain,,1e3,-4,\n",
         {},
         {"Name TEXT", "Code TEXT", "Price TEXT", "Count INTEGER", "Added DATE"},
         {"Widget, large|007|2.5|i:12|2024-01-31", "Say \"hi\"\nthere|TAB1|7|i:0|2023-12-01",
          "Plain|-|1e3|i:-4|-"}},
        {"digits that no number holds exactly stay a text",
         "Code,Small\n12345678901234567890,1.5\n4006381333931,1234567890123.456\n",
         {},
         {"Code TEXT", "Small TEXT"},
         {"12345678901234567890|1.5", "4006381333931|1234567890123.456"}},
        {"numbers in a column: integers and reals make it REAL",
         "Price\n2.5\n7\n",
         {},
         {"Price REAL(15,-1)"},
         {"r:2.5", "r:7"}},
        {"semicolons, Windows-1252",
         "Nom;Prix\r\nCr\xE8me br\xFBl\xE9\x65;3\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\nCharacterSet=ANSI\r\n",
         {"Nom TEXT", QString::fromUtf8("Prix INTEGER")},
         {QString::fromUtf8("Crème brûlée|i:3")}},
        {"tabs without a header line: columns F1, F2; DOS characters",
         "caf\x82\t1\nna\xA4\x61\t2\n",
         "ColNameHeader=False\r\nFormat=TabDelimited\r\nCharacterSet=OEM\r\n",
         {"F1 TEXT", "F2 INTEGER"},
         {QString::fromUtf8("café|i:1"), QString::fromUtf8("naña|i:2")}},
        {"UTF-8 named by the schema, and a byte-order mark",
         "\xEF\xBB\xBFName\n\xE2\x80\x94 dash\n",
         "Format=CSVDelimited\r\nCharacterSet=65001\r\n",
         {"Name TEXT"},
         {QString::fromUtf8("— dash")}},
        {"UTF-8 without a schema is recognised",
         "Name\nProduct 0001 \xE2\x80\x94 Example\n",
         {},
         {"Name TEXT"},
         {QString::fromUtf8("Product 0001 — Example")}},
        {"declared columns name and type the fields; a value too large for its declared "
         "size is kept whole, a price that is no number is empty; times written to the "
         "minute are declared so",
         "a,b,c,d,e\n1,40000,yes,2024-02-03 10:20,x\n2,-5,0,03/04/2024,y\n",
         "ColNameHeader=True\r\nFormat=CSVDelimited\r\nCol1=\"Key\" Long\r\nCol2=Small Short\r\n"
         "Col3=\"Flag\" Bit\r\nCol4=\"When\" DateTime\r\nCol5=\"Price\" Currency\r\n",
         {"Key INTEGER", "Small INTEGER", "Flag BOOLEAN", "When DATETIME(16)", "Price REAL"},
         {"i:1|i:40000|i:1|2024-02-03 10:20:00|-", "i:2|i:-5|i:0|2024-03-04 00:00:00|-"}},
        {"a decimal comma named by the schema: declared numbers, and one that is none empty",
         "Name;Price\r\nTea;1,5\r\nCake;k.A.\r\nBun;2.5\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\nDecimalSymbol=,\r\n"
         "Col1=\"Name\" Text\r\nCol2=\"Price\" Double\r\n",
         {"Name TEXT", "Price REAL(15,1)"},
         {"Tea|r:1.5", "Cake|-", "Bun|-"}},
        {"a decimal comma named by the schema: guessed numbers",
         "Price;Weight\r\n1,5;2\r\n12,25;0,5\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\nDecimalSymbol=,\r\n",
         // Prices written with one digit and with two keep none; the
         // weights keep one, a whole one written bare stays bare.
         {"Price REAL", "Weight REAL(15,-1)"},
         {"r:1.5|r:2", "r:12.25|r:0.5"}},
        {"fixed-width columns, trimmed, the header line skipped",
         "CODE  NAME      \r\nA1    First one \r\nB22   Second\r\n",
         "ColNameHeader=True\r\nFormat=FixedLength\r\nCol1=\"Code\" Text Width 6\r\n"
         "Col2=\"Name\" Text Width 10\r\n",
         {"Code TEXT", "Name TEXT"},
         {"A1|First one", "B22|Second"}},
        {"empty, repeated and odd header names are made usable",
         "Name,,name,\"Tab\tbed\"\n1,2,3,4\n",
         {},
         {"Name INTEGER", "F2 INTEGER", "name_2 INTEGER", "Tabbed INTEGER"},
         {"i:1|i:2|i:3|i:4"}},
        {"records longer than the header get columns of their own",
         "A\n1,2\n",
         {},
         {"A INTEGER", "F2 INTEGER"},
         {"i:1|i:2"}},
        {"a quote that is never closed takes the rest of the file",
         "A,B\n1,\"open\n2,3\n",
         {},
         {"A INTEGER", "B TEXT"},
         {"i:1|open\n2,3\n"}},
    };
    // Runs every case with the same stock.csv, schema layout and fresh database per case.
    ExpectTextCasesRead(cases);
}

// "Windows (ANSI)" and "DOS (ASCII)" are the code pages of the user's
// language: a Polish user's ANSI file is Windows-1250 and OEM one 852, a
// Greek user's 1253 and 737, a Russian user's 1251 and 866; a section that
// names a code page by its number is read in that one, whatever the
// language; one of a fixed width too.
TEST(TextSource, WindowsAndDosFilesAreReadInTheCodePagesOfTheUsersLanguage)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString lodz = QStringLiteral(u"\u0141\u00F3d\u017A");
    const QString athens = QStringLiteral(u"\u0391\u03B8\u03AE\u03BD\u03B1");
    const QString cheese = QStringLiteral(u"\u0416\u0451\u043B\u0442\u044B\u0439");
    // Per case: the locale to read in, the character set the section names, the name as bytes in
    // that set, and the text it must read as.
    const struct
    {
        QLocale language;
        QByteArray charset;
        QByteArray name;
        QString read;
    } cases[] = {
        {polish, "ANSI", "\xA3\xF3\x64\x9F", lodz},
        {polish, "OEM", "\x9D\xA2\x64\xAB", lodz},
        {greek, "ANSI", "\xC1\xE8\xDE\xED\xE1", athens},
        {greek, "OEM", "\x80\x9F\xE3\xA4\x98", athens},
        {russian, "ANSI", "\xC6\xB8\xEB\xF2\xFB\xE9", cheese},
        {russian, "OEM", "\x86\xF1\xAB\xE2\xEB\xA9", cheese},
        {QLocale::c(), "1250", "\xA3\xF3\x64\x9F", lodz},
        {QLocale::c(), "852", "\x9D\xA2\x64\xAB", lodz},
        {QLocale::c(), "ANSI", "Cr\xE8me", QStringLiteral(u"Cr\u00E8me")},
        {QLocale::c(), "OEM", "Cr\x8Ame", QStringLiteral(u"Cr\u00E8me")},
    };
    // Each case is read twice, as a delimited file and as a fixed-width one, with the same
    // expected row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.name().toStdString() + " " + c.charset.toStdString());
        // The reader sees this case's locale for as long as this object lives, that is for this
        // iteration.
        const CScopedLocale language(c.language);
        QList<TextCase> read = {
            {"delimited",
             "Name;Code\r\n" + c.name + ";7\r\n",
             "ColNameHeader=True\r\nFormat=Delimited(;)\r\nCharacterSet=" + c.charset + "\r\n",
             {"Name TEXT", "Code INTEGER"},
             {c.read + QStringLiteral("|i:7")}},
            {"fixed width",
             "Name  Code\r\n" + c.name.leftJustified(6, ' ') + "7\r\n",
             "ColNameHeader=True\r\nFormat=FixedLength\r\nCharacterSet=" + c.charset +
                 "\r\nCol1=\"Name\" Text Width 6\r\nCol2=\"Code\" Long Width 4\r\n",
             {"Name TEXT", "Code INTEGER"},
             {c.read + QStringLiteral("|i:7")}},
        };
        ExpectTextCasesRead(read);
    }

    // A code page named by its number is written back so.
    QTemporaryDir dir;
    // A section holding only CharacterSet=852, with no format or header setting.
    const QString file = dir.filePath(QStringLiteral("a.csv"));
    WriteBytes(file, "A\n1\n");
    WriteBytes(dir.filePath(QStringLiteral("SCHEMA.INI")), "[a.csv]\r\nCharacterSet=852\r\n");
    CTextSchema schema;
    QString error;
    ASSERT_TRUE(ReadTextSchema(file, &schema, &error)) << error.toStdString();
    // A numbered code page is read back as file type 1 with the number in codePage.
    EXPECT_EQ(schema.fileType, 1);
    EXPECT_EQ(schema.codePage, 852);
    ASSERT_TRUE(WriteTextSchema(file, schema, &error));
    // Written again, the section keeps the number rather than a name for it.
    EXPECT_TRUE(
        ReadBytes(dir.filePath(QStringLiteral("SCHEMA.INI"))).contains("CharacterSet=852\r\n"));
}

// A file held against the character set it is read in: how many records it
// does not read, which character set of the user's language reads them,
// and the first such field as that one reads it; a file read as it was
// written says nothing.
TEST(TextSource, AFileNotReadAsItWasWrittenIsFoundWithTheCharacterSetThatReadsIt)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QString lukasz = QStringLiteral(u"\u0141ukasz");
    const QByteArray in1250 = "Name,Code\r\n\xA3ukasz,1\r\nAnna,2\r\n\"W\xEA\xBFyk, J.\",3\r\n";
    const QByteArray in852 = "Name,Code\r\n\x9Dukasz,1\r\nAnna,2\r\n\"W\xA9\xBEyk, J.\",3\r\n";
    const QByteArray inUtf8 = QStringLiteral(u"Name,Code\r\n\u0141ukasz,1\r\nAnna,2\r\n").toUtf8();
    // Per case: the locale, the file's bytes, the character set the section names (null for none),
    // how many records that set cannot read, whether the bytes are UTF-8, the file type proposed
    // instead, and the first unreadable field as the proposed set reads it.
    const struct
    {
        const char* what;
        QLocale language;
        QByteArray bytes;
        const char* charset;
        int unreadable;
        bool utf8;
        int proposed;
        QString sample;
    } cases[] = {
        {"Windows-1250 read as UTF-8", polish, in1250, "65001", 2, false, 0, lukasz},
        {"852 read as UTF-8", polish, in852, "65001", 2, false, 1, lukasz},
        {"UTF-8 read as ANSI", polish, inUtf8, "ANSI", 1, true, 2, lukasz},
        {"UTF-8 read as OEM", polish, inUtf8, "OEM", 1, true, 2, lukasz},
        {"Windows-1250 read as ANSI", polish, in1250, "ANSI", 0, false, -1, {}},
        {"UTF-8 read as UTF-8", polish, inUtf8, "65001", 0, true, -1, {}},
        {"UTF-8 with no character set named", polish, inUtf8, nullptr, 0, true, -1, {}},
        {"a byte Windows-1250 leaves undefined", polish, "Name\r\nA\x98\r\n", "ANSI", 1, false, 1,
         QStringLiteral(u"A\u015B")},
        {"Windows-1252 read as UTF-8 by a German user", QLocale(QLocale::German),
         "Name\r\nK\xE4se\r\n", "65001", 1, false, 0, QStringLiteral(u"K\u00E4se")},
        // One record holds a byte Windows-1250 leaves undefined; the other
        // three read as other letters in it.
        {"852 read as ANSI: every record it reads otherwise", polish,
         "Name,Code\r\n\x9Dukasz W\xA9\xBEyk,1\r\nJi\xFD\xA1 Dvo\xFD\xA0k,2\r\n"
         "Zofia Ma\x88" "ecka,3\r\nEwa K\xA9sik,4\r\nAnna Nowak,5\r\n",
         "ANSI", 4, false, 1, QStringLiteral(u"\u0141ukasz W\u0119\u017Cyk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CScopedLocale language(c.language);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orders.csv"));
        WriteBytes(file, c.bytes);
        QByteArray section = "[orders.csv]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\n";
        // A null charset leaves CharacterSet out of the section entirely.
        if (c.charset)
            section += QByteArray("CharacterSet=") + c.charset + "\r\n";
        WriteBytes(dir.filePath(QStringLiteral("SCHEMA.INI")), section);
        CTextCharacterSetCheck check;
        QString error;
        ASSERT_TRUE(CheckTextCharacterSet(file, &check, &error)) << error.toStdString();
        EXPECT_EQ(check.unreadable, c.unreadable);
        EXPECT_EQ(check.utf8, c.utf8);
        // A file read as written reports no unreadable records and whether it is UTF-8; records,
        // proposal and sample are not compared then.
        if (c.unreadable == 0)
            continue;
        // Records are the lines after the header: in1250 has four '\n', so three records; the last
        // case has six, so five records, four of them unreadable.
        EXPECT_EQ(check.records, c.bytes.count('\n') - 1);
        EXPECT_EQ(check.proposedFileType, c.proposed);
        EXPECT_EQ(check.sample, c.sample);
    }
}

// A German user's file whose schema names no decimal separator: a number
// is read with a comma or with a point (not both), and the digits its
// column's numbers are written with are kept with the column.
TEST(TextSource, WithoutADecimalSymbolCommasAndPointsAreBothNumbers)
{
    // Under a German locale the comma is the user's decimal separator; the cases show a point is
    // still taken in a section that names none.
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // A column holding "1.234,5" becomes TEXT: one value with both marks is no number, and one
    // such value is enough to keep the column from being numeric.
    const QList<TextCase> cases = {
        {"guessed: most numbers with points, one with a comma: both read",
         "Preis;Menge\r\n1.50;1\r\n2.50;2\r\n3,50;3\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\n",
         {"Preis REAL(15,2)", "Menge INTEGER"},
         {"r:1.5|i:1", "r:2.5|i:2", "r:3.5|i:3"}},
        {"guessed: either separator; both in one value is no number",
         "Preis;Gewicht;Menge\r\n1,99;0,5;1.234,5\r\n12.50;1;7\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\n",
         {"Preis REAL(15,2)", "Gewicht REAL(15,-1)", "Menge TEXT"},
         {"r:1.99|r:0.5|1.234,5", "r:12.5|r:1|7"}},
        {"declared Double in a comma-separated file: points, a quoted comma, a word empty",
         "Name,Price\r\nTea,1.99\r\nCake,\"2,50\"\r\nBun,k.A.\r\n",
         "ColNameHeader=True\r\nFormat=CSVDelimited\r\nCol1=\"Name\" Text\r\n"
         "Col2=\"Price\" Double\r\n",
         {"Name TEXT", "Price REAL(15,2)"},
         {"Tea|r:1.99", "Cake|r:2.5", "Bun|-"}},
        {"a decimal comma named by the schema takes no point",
         "Name;Price\r\nTea;1,50\r\nBun;2.5\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\nDecimalSymbol=,\r\n"
         "Col1=\"Name\" Text\r\nCol2=\"Price\" Double\r\n",
         {"Name TEXT", "Price REAL(15,2)"},
         {"Tea|r:1.5", "Bun|-"}},
    };
    ExpectTextCasesRead(cases);
}

// A section that names no decimal separator (as links were made before the
// wizard wrote one, or as written by hand): the file's numbers are read in
// the form they show, whatever the language of the computer that reads
// them; a file that shows none is read as the user writes numbers.
TEST(TextSource, WithoutADecimalSymbolTheFilesOwnNumbersTellTheSeparator)
{
    // The C locale is among them, so the result may not rest on any language's separator.
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::French, QLocale::France), QLocale(QLocale::C)};
    const QList<TextCase> cases = {
        {"declared columns, decimal commas",
         "Name;Weight;Price\r\nPears;0,742;2,49\r\nPlums;1,5;12,90\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\nCol1=\"Name\" Text\r\n"
         "Col2=\"Weight\" Double\r\nCol3=\"Price\" Currency\r\n",
         {"Name TEXT", "Weight REAL", "Price REAL(15,2)"},
         {"Pears|r:0.742|r:2.49", "Plums|r:1.5|r:12.9"}},
        {"declared columns, decimal points",
         "Name;Weight;Price\r\nPears;0.742;2.49\r\nPlums;1.5;12.90\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\nCol1=\"Name\" Text\r\n"
         "Col2=\"Weight\" Double\r\nCol3=\"Price\" Currency\r\n",
         {"Name TEXT", "Weight REAL", "Price REAL(15,2)"},
         {"Pears|r:0.742|r:2.49", "Plums|r:1.5|r:12.9"}},
        {"guessed columns, decimal commas",
         "Name;Weight\r\nPears;0,742\r\nPlums;1,5\r\n",
         "ColNameHeader=True\r\nFormat=Delimited(;)\r\n",
         {"Name TEXT", "Weight REAL"},
         {"Pears|r:0.742", "Plums|r:1.5"}},
    };
    // The same three cases, run once under each locale, must give the same columns and rows every
    // time.
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const CScopedLocale language(locale);
        ExpectTextCasesRead(cases);
    }
}

// How quotes, line ends and empty fields split, case by case: text after a
// closing quote belongs to the field, a quote inside a field that did not
// open with one is kept, "" is an empty text rather than a missing value.
TEST(TextSource, QuotesLineEndsAndEmptyFieldsSplitAsWritten)
{
    // Expected rows keep doubled quotes that stand inside an unquoted field: "x\"\"y" stays as
    // written, since only a field that opens with a quote has its doubled quotes made single.
    const QList<TextCase> cases = {
        {"text after a closing quote, and a quote inside an unquoted field",
         "A,B\n\"ab\"cd,ab\"c\n\"ab\" \"c\",x\"\"y\n",
         {},
         {"A TEXT", "B TEXT"},
         {"abcd|ab\"c", "ab \"c\"|x\"\"y"}},
        {"doubled quotes only, and a quoted field holding CR LF and the delimiter",
         "A,B\n\"\"\"\"\"\",\"a,\r\nb\"\r\n",
         {},
         {"A TEXT", "B TEXT"},
         {"\"\"|a,\r\nb"}},
        {"a quoted empty field is missing like an unquoted one, and its column is a text",
         "A,B,C\n\"\",,1\n",
         {},
         {"A TEXT", "B TEXT", "C INTEGER"},
         {"-|-|i:1"}},
        {"lines ended by CR alone, the last without an end, a trailing delimiter",
         "A,B\r1,2\r\r3,",
         {},
         {"A INTEGER", "B INTEGER"},
         {"i:1|i:2", "i:3|-"}},
        {"bytes that are not UTF-8 are read as Windows-1252 when no schema names the set",
         "Name\nCaf\xE9 \x97 x\n",
         {},
         {"Name TEXT"},
         {QString::fromUtf8("Café — x")}},
        {"a schema naming UTF-8 with a damaged byte keeps the rest of the field",
         "Name,N\nab\xFF\x63\x64,1\n",
         "Format=CSVDelimited\r\nCharacterSet=65001\r\n",
         {"Name TEXT", "N INTEGER"},
         {QString::fromUtf8("ab\xEF\xBF\xBD"
                            "cd|i:1")}},
        {"a byte-order mark that starts a field inside a UTF-8 file is not kept",
         "A,B\n\xEF\xBB\xBFx,\"\xEF\xBB\xBFy\"\n",
         "Format=CSVDelimited\r\nCharacterSet=65001\r\n",
         {"A TEXT", "B TEXT"},
         {"x|y"}},
        {"a delimiter beyond ASCII, Windows-1252",
         "A\xA7"
         "B\n\"x\xA7y\"\xA7\xE9\n",
         "Format=Delimited(\xA7)\r\nCharacterSet=ANSI\r\n",
         {"A TEXT", "B TEXT"},
         {QString::fromUtf8("x§y|é")}},
    };
    // Unlike ExpectTextCasesRead, the section stands alone in the schema file and the tables are
    // not listed first; only the load is checked.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("stock.csv"));
        WriteBytes(file, c.data);
        if (!c.schemaSection.isEmpty())
            WriteBytes(dir.filePath(QStringLiteral("SCHEMA.INI")),
                       "[STOCK.CSV]\r\n" + c.schemaSection);
        QString error;
        CMemoryDb db;
        // The table name is left empty here too, so the load uses "stock#csv" derived from the
        // file name.
        ASSERT_TRUE(LoadFileSource(12, file, QString(), db.Db(), &error)) << error.toStdString();
        EXPECT_EQ(db.Columns(QStringLiteral("stock#csv")), c.columns);
        EXPECT_EQ(db.Rows(QStringLiteral("stock#csv")), c.rows);
    }
}

TEST(TextSource, SchemaFileIsWrittenWholeAndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    const QString schemaFile = dir.filePath(QStringLiteral("SCHEMA.INI"));
    // Before the write: a comment line, a section for another file, this file's own section in
    // upper case with settings the writer never writes (Col9, DateTimeFormat), and one more
    // section after it.
    WriteBytes(
        schemaFile,
        "; kept\r\n[other.csv]\r\nFormat=TabDelimited\r\n[LIST.TXT]\r\nCol9=\"Ghost\" Text\r\n"
        "DateTimeFormat=dd.mm.yy\r\n[last.csv]\r\nColNameHeader=False\r\n");
    CTextSchema schema;
    schema.header = true;
    schema.delimiter = ';';
    // File type 1; the expected text below shows the writer turns it into CharacterSet=OEM.
    schema.fileType = 1;
    schema.columns = {
        {"Name", "Text", 0}, {"Price", "Currency", 0}, {"Count", "Long", 0}, {"Note", "Memo", 0}};
    QString error;
    // The first write holds four columns; it is overwritten below, so only the second write's text
    // is compared.
    ASSERT_TRUE(WriteTextSchema(file, schema, &error)) << error.toStdString();
    // Fewer columns the second time: nothing of the first schema may stay.
    schema.columns.resize(2);
    // Written again with two columns, the section has to be rebuilt whole: a merge would leave
    // Col3 and Col4 from the first write.
    ASSERT_TRUE(WriteTextSchema(file, schema, &error)) << error.toStdString();
    // Everything outside this file's section is kept in its order; the old [LIST.TXT] section is
    // gone with its Col9 and DateTimeFormat, and the new one goes last, headed by the file name as
    // given. MaxScanRows=25 is written without being set.
    EXPECT_EQ(ReadBytes(schemaFile),
              QByteArray("; kept\r\n[other.csv]\r\nFormat=TabDelimited\r\n"
                         "[last.csv]\r\nColNameHeader=False\r\n"
                         "[list.txt]\r\nColNameHeader=True\r\nFormat=Delimited(;)\r\n"
                         "MaxScanRows=25\r\nCharacterSet=OEM\r\n"
                         "Col1=\"Name\" Text\r\nCol2=\"Price\" Currency\r\n"));
    CTextSchema back;
    ASSERT_TRUE(ReadTextSchema(file, &back, &error)) << error.toStdString();
    EXPECT_TRUE(back.header);
    EXPECT_EQ(back.delimiter, ';');
    EXPECT_EQ(back.fileType, 1);
    ASSERT_EQ(back.columns.size(), 2);
    EXPECT_EQ(back.columns[1].name, QStringLiteral("Price"));
    EXPECT_EQ(back.columns[1].type, QStringLiteral("Currency"));
    // A section that names no DecimalSymbol reads back as a null character.
    EXPECT_TRUE(back.decimalSymbol.isNull());
    // A decimal separator the section names is written again with it.
    back.decimalSymbol = u',';
    ASSERT_TRUE(WriteTextSchema(file, back, &error)) << error.toStdString();
    // DecimalSymbol is written between CharacterSet and the first column, and only when it is set.
    EXPECT_TRUE(ReadBytes(schemaFile).contains("CharacterSet=OEM\r\nDecimalSymbol=,\r\nCol1="));
    ASSERT_TRUE(ReadTextSchema(file, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.decimalSymbol, u',');

    // The writer's values for each setting.
    struct FormatCase
    {
        char delimiter;
        bool fixed;
        int fileType;
        const char* format;
        const char* charset;
    };
    // Per setting: the delimiter, fixed width, file type, and the Format and CharacterSet lines
    // the writer must produce. A comma gives CSVDelimited, a tab TabDelimited, any other mark
    // Delimited(x); fixed width wins over the delimiter.
    const FormatCase formats[] = {
        {',', false, 0, "CSVDelimited", "ANSI"},
        {'\t', false, 0, "TabDelimited", "ANSI"},
        {'|', false, 2, "Delimited(|)", "65001"},
        {',', true, 0, "FixedLength", "ANSI"},
    };
    for (const FormatCase& f : formats) {
        CTextSchema s;
        s.delimiter = f.delimiter;
        s.fixedWidth = f.fixed;
        s.fileType = f.fileType;
        s.columns = {{"A", "Text", 5}};
        // Each write replaces the previous section for list.txt, so the read below sees only this
        // setting.
        ASSERT_TRUE(WriteTextSchema(file, s, &error));
        const QByteArray text = ReadBytes(schemaFile);
        EXPECT_TRUE(text.contains(QByteArray("Format=") + f.format + "\r\n")) << f.format;
        EXPECT_TRUE(text.contains(QByteArray("CharacterSet=") + f.charset + "\r\n")) << f.format;
        CTextSchema r;
        ASSERT_TRUE(ReadTextSchema(file, &r, &error));
        EXPECT_EQ(r.fixedWidth, f.fixed);
        // For a fixed-width file the delimiter set above is not expected back.
        if (!f.fixed) {
            EXPECT_EQ(r.delimiter, f.delimiter);
        }
        EXPECT_EQ(r.fileType, f.fileType);
    }
}

TEST(TextSource, SchemaWithADelimiterThatCannotBeReadBackIsNotWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.csv"));
    // The quote, both line-end bytes and NUL could not be written as a Delimited(x) setting and
    // read back the same.
    for (char delimiter : {'"', '\n', '\r', '\0'}) {
        CTextSchema schema;
        schema.delimiter = delimiter;
        QString error;
        // Each refusal must set an error and create no SCHEMA.INI; since the folder is shared, the
        // check also shows that no earlier refused write left a file behind.
        EXPECT_FALSE(WriteTextSchema(file, schema, &error)) << int(delimiter);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("SCHEMA.INI"))));
    }
}

TEST(TextSource, SchemaThatCannotBeUnderstoodChangesNothing)
{
    // Each section is broken in one way: an unknown value, a two-mark or quote delimiter, an
    // unknown character set or type, an open quote, fixed width without widths or with a zero
    // width, or a decimal separator that is a letter, a digit, a non-ASCII byte or two marks.
    const QList<QByteArray> sections = {
        "ColNameHeader=Maybe\r\n",
        "Format=Delimited(;;)\r\n",
        "Format=Delimited(\")\r\n",
        "CharacterSet=EBCDIC\r\n",
        "Col1=\"Name\" Varchar\r\n",
        "Col1=\"Unclosed Text\r\n",
        "Format=FixedLength\r\nCol1=\"Code\" Text\r\n",
        "Format=FixedLength\r\nCol1=\"Code\" Text Width 0\r\n",
        "Format=FixedLength\r\n",
        // A decimal separator is one mark that is neither a digit nor a
        // letter: "1e3" is no 1.3.
        "DecimalSymbol=e\r\n",
        "DecimalSymbol=5\r\n",
        "DecimalSymbol=\xE9\r\n",
        "DecimalSymbol=,.\r\n",
    };
    for (const QByteArray& section : sections) {
        SCOPED_TRACE(section.toStdString());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.csv"));
        WriteBytes(file, "A\n1\n");
        // The schema file is named in lower case here; the DecimalSymbol errors, which end with
        // the section's own text, show the section was found and read.
        WriteBytes(dir.filePath(QStringLiteral("schema.ini")), "[a.csv]\r\n" + section);
        CTextSchema schema;
        // '!' serves as a mark: a failed read must leave the caller's schema as it was.
        schema.delimiter = '!';
        QString error;
        EXPECT_FALSE(ReadTextSchema(file, &schema, &error));
        EXPECT_FALSE(error.isEmpty());
        // Said with the value as written.
        if (section.startsWith("DecimalSymbol=")) {
            // trimmed() drops the trailing CR LF, so the error has to end with the setting exactly
            // as the file wrote it.
            EXPECT_TRUE(error.endsWith(QString::fromLatin1(section.trimmed())))
                << error.toStdString();
        }
        EXPECT_EQ(schema.delimiter, '!');

        // A load through the bad schema fails and keeps the earlier table.
        CMemoryDb db;
        // A table "a#csv" with one untyped column x stands before the load.
        QSqlQuery(db.Db()).exec(QStringLiteral("CREATE TABLE \"a#csv\" (x)"));
        error.clear();
        EXPECT_FALSE(LoadFileSource(12, file, QString(), db.Db(), &error));
        EXPECT_FALSE(error.isEmpty());
        // The column is still "x " with no type, so the failed load neither dropped nor replaced
        // the table.
        EXPECT_EQ(db.Columns(QStringLiteral("a#csv")), QStringList{QStringLiteral("x ")});
    }
    QTemporaryDir dir;
    CTextSchema schema;
    QString error;
    // With no data file and no schema file in the folder, reading a schema fails as well.
    EXPECT_FALSE(ReadTextSchema(dir.filePath(QStringLiteral("none.csv")), &schema, &error));
}

TEST(TextSource, LoadingAgainReplacesTheTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.csv"));
    CMemoryDb db;
    QString error;
    WriteBytes(file, "A,B\n1,2\n3,4\n");
    // The same table name both times; the second file has a different column.
    ASSERT_TRUE(LoadFileSource(12, file, QStringLiteral("p#csv"), db.Db(), &error));
    WriteBytes(file, "C\nx\n");
    ASSERT_TRUE(LoadFileSource(12, file, QStringLiteral("p#csv"), db.Db(), &error));
    // Only column C and row x remain: the first load's table is replaced whole, not appended to.
    EXPECT_EQ(db.Columns(QStringLiteral("p#csv")), QStringList{QStringLiteral("C TEXT")});
    EXPECT_EQ(db.Rows(QStringLiteral("p#csv")), QStringList{QStringLiteral("x")});
}

TEST(TextSource, RowsWiderThanTheColumnsReadAreCut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.csv"));
    QByteArray line;
    // One line of 100000 fields, each holding its own index, with a trailing comma; the header
    // names only A.
    for (int i = 0; i < 100000; ++i)
        line += QByteArray::number(i) + ',';
    WriteBytes(file, "A\n" + line + "\n");
    CMemoryDb db;
    QString error;
    ASSERT_TRUE(LoadFileSource(12, file, QString(), db.Db(), &error)) << error.toStdString();
    const QStringList columns = db.Columns(QStringLiteral("wide#csv"));
    // Columns are capped at 255: A, then F2 to F255 named by position.
    ASSERT_EQ(columns.size(), 255);
    EXPECT_EQ(columns.last(), QStringLiteral("F255 INTEGER"));
    // The 255th column is field index 254, so the row ends with that field's value, i:254; the
    // fields beyond it are dropped.
    EXPECT_TRUE(db.Rows(QStringLiteral("wide#csv")).value(0).endsWith(QStringLiteral("|i:254")));
}

TEST(TextSource, DamagedCopiesAreReadOrRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seed.csv"));
    // The seed has a quoted delimiter and doubled quotes, so damaged copies hit the quote
    // handling.
    WriteBytes(file,
               "Name,Code,Price\r\n\"Widget, large\",TAB0000001,2.5\r\nBolt,TAB0000002,0.25\r\n"
               "\"Nut \"\"M6\"\"\",TAB0000003,12\r\n");
    ReadDamagedCopies(12, file, QString(), 300);
}

// The heap this process has in use: what malloc handed out and has not had
// back.
qint64 HeapInUse()
{
    // glibc's mallinfo2: uordblks counts bytes in use in the arenas and hblkhd those in chunks
    // malloc took by mmap, which is where large buffers go. It covers the whole process, so other
    // threads' allocations count too.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// A text file of many records costs about its own size, not many times
// it: read, the table holds the file's bytes rather than a value for every
// field; linked, the records hold their values packed. Every value still
// comes back as written.
TEST(TextSource, ALargeFileIsHeldInAboutItsOwnSize)
{
    EnsureGuiApp();
    CAppContext context;
    CMessageResponder messages;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("records.csv"));
    // With these field widths the file is a few megabytes, large enough for the memory bounds
    // below to mean something.
    constexpr int kRecords = 100000;
    qint64 size = 0;
    {
        QByteArray bytes = "Id,Name,Code,Price,Note\r\n";
        // Record i holds Id i, a name with i, code TAB followed by 1000000000 + i, price (i mod
        // 1000).95, and a UTF-8 note only when i is a multiple of 3.
        for (int i = 1; i <= kRecords; ++i)
            bytes += QByteArray::number(i) + ",Item number " + QByteArray::number(i) + ",TAB" +
                     QByteArray::number(1000000000 + i) + "," + QByteArray::number(i % 1000) +
                     ".95," + (i % 3 ? "" : "Caf\xC3\xA9 \xE2\x98\xBA") + "\r\n";
        WriteBytes(file, bytes);
        size = bytes.size();
    }
    {
        // The table stays in scope at the check, so the growth measured is what it holds, not what
        // was freed again.
        const qint64 before = HeapInUse();
        CSourceTable table;
        QString error;
        ASSERT_TRUE(ReadTextSource(file, &table, &error)) << error.toStdString();
        // The whole read may add less than one and a half times the file's size to the heap.
        EXPECT_LT(HeapInUse() - before, size * 3 / 2);
    }

    CMemoryDb db;
    QString error;
    ASSERT_TRUE(LoadFileSource(12, file, QString(), db.Db(), &error)) << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("records#csv")),
              (QStringList{"Id INTEGER", "Name TEXT", "Code TEXT", "Price REAL(15,2)", "Note TEXT"}));
    QSqlQuery q(db.Db());
    ASSERT_TRUE(q.exec("SELECT COUNT(*), SUM(Id), COUNT(Note), SUM(Price) FROM \"records#csv\""));
    ASSERT_TRUE(q.next());
    // The four totals cover every record: 100000 records; SUM(Id) = 100000 · 100001 / 2 =
    // 5000050000; notes on multiples of 3, 33333 of them.
    EXPECT_EQ(q.value(0).toInt(), kRecords);
    EXPECT_EQ(q.value(1).toLongLong(), qint64(kRecords) * (kRecords + 1) / 2);
    EXPECT_EQ(q.value(2).toInt(), kRecords / 3);
    // i mod 1000 runs through 0 to 999 exactly 100 times for i from 1 to 100000, so the sum is 100
    // · (499500 + 950) = 50045000.
    EXPECT_NEAR(q.value(3).toDouble(), 100 * (999.0 * 1000 / 2 + 0.95 * 1000), 0.01);

    // The link comes from TheDatabaseLink as a reference and is set up field by field before it
    // connects.
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeText);
    link.m_textHeader = TRUE;
    ASSERT_TRUE(link.Connect(file, TRUE));
    link.m_linkKind = 0;
    // An empty name opens the text file's one table.
    ASSERT_TRUE(link.OpenTable(QString()));
    // OpenRecordset returns the record count, all 100000 here.
    ASSERT_EQ(link.OpenRecordset(), kRecords);
    // Held as packed records, the recordset stays under twice the file size.
    EXPECT_LT(link.m_recordset->rows.HeldBytes(), 2 * size);
    ASSERT_TRUE(link.MoveLast());
    // The last record has Id 100000; 100000 is 3 · 33333 + 1, so it has no note and Note reads
    // empty.
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Id")), QString::number(kRecords));
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Name")),
              QStringLiteral("Item number %1").arg(kRecords));
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Note")), QString());
    ASSERT_TRUE(link.FindRecord(QStringLiteral("Code"), QStringLiteral("TAB1000000042")));
    // Code TAB1000000042 belongs to i = 42, the 42nd record, and the position read is 42, so
    // positions here count from 1.
    EXPECT_EQ(link.GetPosition(), 42);
    // 42 mod 1000 gives "42.95", and 42 is a multiple of 3, so the note is there.
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Price")), QStringLiteral("42.95"));
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Note")), QString::fromUtf8("Caf\u00e9 \u263a"));
    // The link showed no message to the user along the way.
    EXPECT_EQ(messages.Count(), 0);
    link.Disconnect();
}

// ---- dBASE -------------------------------------------------------------------

QString WriteDbf(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("goods.dbf"));
    // The code page string goes into the table's header; the language-driver test reads the same
    // "LDID/87" table as Windows-1252.
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
    // EXPECT rather than ASSERT, since this function returns a value; on failure it still returns
    // the path, and the caller's load then fails on the missing file.
    EXPECT_NE(h, nullptr);
    if (!h)
        return path;
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "QTY", FTInteger, 6, 0);
    DBFAddField(h, "PRICE", FTDouble, 10, 2);
    DBFAddField(h, "ACTIVE", FTLogical, 1, 0);
    // The date field is added by its raw type letter, with width 8 for a date written as eight
    // digits.
    DBFAddNativeFieldType(h, "ADDED", 'D', 8, 0);
    const char* names[] = {"Cr\xE8me", "Bolt", "Gone", "Empty"};
    // Records 0 and 1 hold values, record 2 is deleted below, and record 3 holds only a name with
    // every other field NULL.
    for (int r = 0; r < 4; ++r) {
        DBFWriteStringAttribute(h, r, 0, names[r]);
        if (r == 3) {
            DBFWriteNULLAttribute(h, r, 1);
            DBFWriteNULLAttribute(h, r, 2);
            DBFWriteNULLAttribute(h, r, 3);
            DBFWriteNULLAttribute(h, r, 4);
            continue;
        }
        DBFWriteIntegerAttribute(h, r, 1, r == 0 ? 12 : -400);
        DBFWriteDoubleAttribute(h, r, 2, r == 0 ? 2.5 : 1234.75);
        DBFWriteLogicalAttribute(h, r, 3, r == 0 ? 'T' : 'F');
        // shapelib writes texts into date fields as numbers; the date goes in
        // as the field's raw bytes.
        char date[9];
        // Nine bytes copy the terminator too; shapelib takes the field's width, 8, from the
        // buffer.
        memcpy(date, r == 0 ? "20240131" : "19991231", 9);
        DBFWriteAttributeDirectly(h, r, 4, date);
    }
    // Record 2, "Gone", is marked deleted, so readers must skip it.
    DBFMarkRecordDeleted(h, 2, 1);
    DBFClose(h);
    return path;
}

TEST(DbfSource, ReadsTheFieldsAndRecordsShapelibWrote)
{
    QTemporaryDir dir;
    const QString path = WriteDbf(dir.path());
    QString error;
    // Listing and loading pass types 1 and 2 for the same file, and both read it as a dBASE table.
    EXPECT_EQ(ListFileSourceTables(1, path, &error), QStringList{QStringLiteral("goods")});
    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(2, path, QString(), db.Db(), &error)) << error.toStdString();
    EXPECT_EQ(
        db.Columns(QStringLiteral("goods")),
        (QStringList{"NAME TEXT", "QTY INTEGER", "PRICE REAL", "ACTIVE BOOLEAN", "ADDED DATE"}));
    // The deleted record is left out; null values are NULL.
    EXPECT_EQ(db.Rows(QStringLiteral("goods")),
              (QStringList{QString::fromUtf8("Crème|i:12|r:2.5|i:1|2024-01-31"),
                           "Bolt|i:-400|r:1234.75|i:0|1999-12-31", "Empty|-|-|-|-"}));
}

// A table's texts are read in the code page its header's language driver
// names, whatever the user's language; a driver of a code page the program
// does not read, and a table that names none, are read as Windows-1252.
TEST(DbfSource, TextsAreReadInTheCodePageTheLanguageDriverNames)
{
    // A German locale, so a case that read by the user's language instead of the header's driver
    // would come out wrong.
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        const char* what;
        const char* codePage; // as shapelib takes it
        QByteArray name;
        QString read;
    } cases[] = {
        {"Windows-1250", "LDID/200", "\xAF\xF3\xB3te jab\xB3ka", QStringLiteral(u"Żółte jabłka")},
        {"Windows-1250, a city", "LDID/200", "\xA3\xF3" "d\x9F", QStringLiteral(u"Łódź")},
        {"Windows-1251", "LDID/201", "\xCC\xEE\xF0\xEA\xEE\xE2\xFC", QStringLiteral(u"Морковь")},
        {"Windows-1253", "LDID/203", "\xC5\xEB\xE9\xDD\xF2", QStringLiteral(u"Ελιές")},
        {"Windows-1254", "LDID/202", "\xDE" "eftali", QStringLiteral(u"Şeftali")},
        {"Windows-1257", "LDID/204", "\xD0okol\xE2" "de", QStringLiteral(u"Šokolāde")},
        {"852 (Eastern European DOS)", "LDID/100", "\xBD\xA2\x88te jab\x88ka",
         QStringLiteral(u"Żółte jabłka")},
        {"852 (Polish DOS)", "LDID/35", "\xBD\xA2\x88te jab\x88ka", QStringLiteral(u"Żółte jabłka")},
        {"850", "LDID/2", "Cr\x8Ame br\x96l\x82" "e", QStringLiteral(u"Crème brûlée")},
        {"866", "LDID/101", "\x8C\xAE\xE0\xAA\xAE\xA2\xEC", QStringLiteral(u"Морковь")},
        {"737", "LDID/106", "\x84\xA2\xA0\xE2\xAA", QStringLiteral(u"Ελιές")},
        {"437", "LDID/1", "Cr\x8Ame br\x96l\x82" "e", QStringLiteral(u"Crème brûlée")},
        {"Windows-1252", "LDID/3", "Cr\xE8me br\xFBl\xE9" "e", QStringLiteral(u"Crème brûlée")},
        {"ANSI", "LDID/87", "Cr\xE8me br\xFBl\xE9" "e", QStringLiteral(u"Crème brûlée")},
        {"Hebrew: not read here", "LDID/125", "Cr\xE8me", QStringLiteral(u"Crème")},
        {"none named", nullptr, "Cr\xE8me", QStringLiteral(u"Crème")},
        {"a code page file naming 1250", "CP1250", "\xA3\xF3" "d\x9F", QStringLiteral(u"Łódź")},
    };
    // One single-field table per case, written with that case's code page and read back with type
    // 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("goods.dbf"));
        // A null code page writes a table that names none.
        DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), c.codePage);
        ASSERT_NE(h, nullptr);
        DBFAddField(h, "NAME", FTString, 20, 0);
        DBFWriteStringAttribute(h, 0, 0, c.name.constData());
        DBFClose(h);
        QString error;
        CMemoryDb db;
        ASSERT_TRUE(LoadFileSource(3, path, QString(), db.Db(), &error)) << error.toStdString();
        EXPECT_EQ(db.Rows(QStringLiteral("goods")), QStringList{c.read});
    }
}

TEST(DbfSource, TableIsReadWhateverItsExtension)
{
    QTemporaryDir dir, other;
    const QString written = WriteDbf(dir.path());
    // A mixed-case .Dbf and a .dat name; the content alone decides the format, and the table name
    // is the base name.
    for (const char* name : {"GOODS.Dbf", "goods.dat"}) {
        const QString path = other.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(written, path));
        CMemoryDb db;
        QString error;
        const QString table = QFileInfo(path).completeBaseName();
        ASSERT_TRUE(LoadFileSource(1, path, QString(), db.Db(), &error))
            << name << error.toStdString();
        // Three rows: the deleted one of the four is still left out.
        EXPECT_EQ(db.Rows(table).size(), 3) << name;
    }
}

TEST(DbfSource, HeaderThatPromisesMoreThanTheFileHoldsIsBroughtIntoRange)
{
    QTemporaryDir dir;
    const QString path = WriteDbf(dir.path());
    QByteArray bytes = ReadBytes(path);
    // Record count 0x7FFFFFFF: reading stops where the file ends.
    bytes[4] = '\xFF';
    bytes[5] = '\xFF';
    bytes[6] = '\xFF';
    bytes[7] = '\x7F';
    WriteBytes(path, bytes);
    CMemoryDb db;
    QString error;
    ASSERT_TRUE(LoadFileSource(1, path, QString(), db.Db(), &error)) << error.toStdString();
    // The file holds four records, one of them deleted, so three rows come back.
    EXPECT_EQ(db.Rows(QStringLiteral("goods")).size(), 3);
}

TEST(DbfSource, MemoTextsComeFromTheMemoFile)
{
    // dBASE III keeps a memo in 512-byte blocks up to an end mark; FoxPro
    // gives each memo a typed, sized block of the file's block size.
    QByteArray dbase3(512 * 3, '\0');
    dbase3[0] = 3;
    dbase3[16] = 3;
    // Memo 1 fills block 1 at offset 512, memo 2 block 2 at offset 1024, each ended by the 0x1A
    // mark.
    dbase3.replace(512, 15, "Long note text\x1A");
    dbase3.replace(1024, 8, "Second\x1A\x1A");
    QByteArray fox(64 * 3, '\0');
    fox[3] = 3;
    // The FoxPro file's block size is 64, so block 1 begins at 64 and block 2 at 128.
    fox[7] = 64;
    // Each FoxPro block opens with eight header bytes; the length in the last four, 0x0E = 14, is
    // the length of "Long note text".
    fox.replace(64, 8, QByteArray("\0\0\0\1\0\0\0\x0E", 8));
    fox.replace(72, 14, "Long note text");
    fox.replace(128, 8, QByteArray("\0\0\0\1\0\0\x7F\xFF", 8)); // longer than the file
    // After "Second" the file holds only zero bytes up to its end at 192; the expected row shows
    // that length, cut at the file's end, reads as "Second".
    fox.replace(136, 6, "Second");
    struct Case
    {
        const char* memoName;
        QByteArray memo;
        // Block numbers as the 10-character memo field holds them, right-aligned; block 99 lies
        // beyond the dBASE III file, and the FoxPro record points at no block at all.
        const char* blocks[3];
        // Both memo files must give the same rows: the third memo, out of range or absent, is
        // NULL.
        QStringList rows;
    };
    const Case cases[] = {
        {"notes.dbt",
         dbase3,
         {"         1", "         2", "        99"},
         {"Long note text", "Second", "-"}},
        {"NOTES.FPT",
         fox,
         {"         1", "         2", "          "},
         {"Long note text", "Second", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoName);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.dbf"));
        DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
        ASSERT_NE(h, nullptr);
        DBFAddNativeFieldType(h, "NOTE", 'M', 10, 0);
        for (int r = 0; r < 3; ++r) {
            // Eleven bytes copy the terminator too; shapelib takes the field's 10.
            char block[11];
            memcpy(block, c.blocks[r], 11);
            DBFWriteAttributeDirectly(h, r, 0, block);
        }
        DBFClose(h);
        // "NOTES.FPT" in upper case beside notes.dbf: the memo file is found whatever its case.
        WriteBytes(dir.filePath(QString::fromLatin1(c.memoName)), c.memo);
        CMemoryDb db;
        QString error;
        ASSERT_TRUE(LoadFileSource(1, path, QString(), db.Db(), &error)) << error.toStdString();
        EXPECT_EQ(db.Columns(QStringLiteral("notes")), QStringList{"NOTE TEXT"});
        EXPECT_EQ(db.Rows(QStringLiteral("notes")), c.rows);
    }
}

TEST(DbfSource, ReadsTablesWithMemosWrittenByPythonDbf)
{
    const QString note =
        QStringLiteral("A long note about tea, longer than any character field would hold. "
                       "A long note about tea, longer than any character field would hold. "
                       "A long note about tea, longer than any character field would hold. ");
    struct Case
    {
        const char* file;
        int type;
        QStringList columns;
        QStringList rows;
    };
    const Case cases[] = {
        {"notes3.dbf",
         1,
         {"NAME TEXT", "NOTE TEXT", "QTY INTEGER", "PRICE REAL", "ADDED DATE", "ACTIVE BOOLEAN"},
         {"Tea|" + note + "|i:12|r:2.5|2024-01-31|i:1", "Jam|Short|i:-4|r:1234.75|1999-12-31|i:0"}},
        {"notesvfp.dbf",
         3,
         {"NAME TEXT", "NOTE TEXT", "QTY INTEGER", "PRICE REAL", "ADDED DATE", "ACTIVE BOOLEAN",
          "STAMP DATETIME", "CASH REAL"},
         {"Tea|" + note + "|i:12|r:2.5|2024-01-31|i:1|2024-02-03 10:20:30|r:19.5",
          "Jam|Short|i:-4|r:1234.75|1999-12-31|i:0|2024-02-03 10:20:30|r:19.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Files written by the Python dbf package are kept as fixtures, not made at test time.
        const QString path = FixturePath(c.file);
        // The table is named after the file, without the extension.
        const QString table = QFileInfo(path).completeBaseName();
        CMemoryDb db;
        QString error;
        ASSERT_TRUE(LoadFileSource(c.type, path, QString(), db.Db(), &error))
            << error.toStdString();
        EXPECT_EQ(db.Columns(table), c.columns);
        EXPECT_EQ(db.Rows(table), c.rows);
    }
}

TEST(DbfSource, DamagedMemoFilesAreReadOrRefused)
{
    // Only the memo file is damaged; the table file is a fresh copy of the fixture.
    for (const char* name : {"notes3", "notesvfp"}) {
        SCOPED_TRACE(name);
        const bool fox = QByteArray(name) == "notesvfp";
        const QString memoName = QString::fromLatin1(name) + (fox ? ".fpt" : ".dbt");
        const QByteArray seed =
            ReadBytes(FixturePath((QByteArray(name) + (fox ? ".fpt" : ".dbt")).constData()));
        ASSERT_FALSE(seed.isEmpty());
        QTemporaryDir dir;
        const QString table = dir.filePath(QString::fromLatin1(name) + ".dbf");
        ASSERT_TRUE(QFile::copy(FixturePath((QByteArray(name) + ".dbf").constData()), table));
        // A fixed seed so each round's damage repeats on every run.
        std::mt19937 rng(9);
        for (int round = 0; round < 100; ++round) {
            WriteBytes(dir.filePath(memoName), DamagedCopy(seed, rng));
            CMemoryDb db;
            QString error;
            // The table itself is whole: it is read, whatever the memos hold.
            EXPECT_TRUE(LoadFileSource(fox ? 3 : 1, table, QString(), db.Db(), &error))
                << error.toStdString();
            // The table file is whole, so each load must succeed with its two records, however the
            // memos read.
            EXPECT_EQ(db.Rows(QString::fromLatin1(name)).size(), 2);
        }
    }
}

TEST(DbfSource, DamagedCopiesAreReadOrRefused)
{
    QTemporaryDir dir;
    // Type 3 reads the table shapelib wrote, damaged 300 ways.
    ReadDamagedCopies(3, WriteDbf(dir.path()), QString(), 300);
}

// ---- Excel 97 ----------------------------------------------------------------

TEST(XlsSource, ReadsTheSheetsOfAWorkbookWrittenByXlwt)
{
    const QString path = FixturePath("prices.xls");
    QString error;
    // Sheet names are listed with a trailing '$'.
    EXPECT_EQ(ListFileSourceTables(7, path, &error), (QStringList{"Prices$", "Second Sheet$"}))
        << error.toStdString();
    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(7, path, QStringLiteral("Prices$"), db.Db(), &error))
        << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("Prices$")),
              (QStringList{"Name TEXT", "Code TEXT", "Price REAL", "Added DATE", "Count INTEGER"}));
    EXPECT_EQ(db.Rows(QStringLiteral("Prices$")),
              (QStringList{QString::fromUtf8("Crème brûlée|TAB0000001|r:2.5|2024-01-31|i:12"),
                           "Widget, large|TAB0000002|r:7|2023-12-01|i:0",
                           QString::fromUtf8("Ünïcödé ☺|00123|r:1234.125|2000-02-29|i:-3")}));
    // Without the header row the names row is a record and every column
    // holds texts.
    ASSERT_TRUE(LoadFileSource(7, path, QStringLiteral("'Second Sheet$'"), db.Db(), &error, false))
        << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("'Second Sheet$'")), QStringList{"F1 TEXT"});
    EXPECT_EQ(db.Rows(QStringLiteral("'Second Sheet$'")), (QStringList{"Only", "1"}));

    // The same database serves all three loads; a sheet not in the workbook is refused, and the
    // error names it.
    EXPECT_FALSE(LoadFileSource(7, path, QStringLiteral("Missing$"), db.Db(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Missing")));
}

TEST(XlsSource, DamagedCopiesAreReadOrRefused)
{
    ReadDamagedCopies(7, FixturePath("prices.xls"), QStringLiteral("Prices$"), 300);
}

// ---- Excel 2007 and later ------------------------------------------------------

QString WriteXlsx(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("stock.xlsx"));
    int code = 0;
    // ZIP_TRUNCATE makes the archive anew even if the path exists.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return path;
    // zip_source_buffer with 0 as its last argument neither copies nor frees the text, which has
    // to stay valid until zip_close; string literals do.
    auto add = [&](const char* name, const char* text) {
        zip_source_t* src = zip_source_buffer(zip, text, strlen(text), 0);
        zip_file_add(zip, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    };
    // A content-types part with no entries: the reader does not depend on it for finding the
    // sheets.
    add("[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    // Three sheets in workbook order, with sheetIds out of order; the one with rId9 is a chart
    // sheet and must not be listed.
    add("xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr/><sheets><sheet name=\"Stock\" sheetId=\"1\" r:id=\"rId2\"/>"
        "<sheet name=\"Chart\" sheetId=\"3\" r:id=\"rId9\"/>"
        "<sheet name=\"Empty one\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>");
    // One target is relative to xl/, one absolute from the archive's root; both must resolve to
    // their worksheet.
    add("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"/xl/worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId9\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
        "Target=\"chartsheets/sheet1.xml\"/></Relationships>");
    // The count attribute claims far more strings than the part holds. Rich-text runs are joined
    // into one string, the phonetic rPh text is dropped, and xml:space="preserve" keeps the
    // leading spaces along with the entities decoded.
    add("xl/sharedStrings.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "count=\"999999999\">"
        "<si><t>Name</t></si><si><t>Code</t></si><si><t>Price</t></si><si><t>Added</t></si>"
        "<si><t>Ok</t></si>"
        "<si><r><t>Cr\xC3\xA8me </t></r><r><rPr><b/></rPr><t>br\xC3\xBBl\xC3\xA9\x65</t></r>"
        "<rPh><t>ignored</t></rPh></si>"
        "<si><t xml:space=\"preserve\">  spaced &amp; &lt;marked&gt;</t></si></sst>");
    // Styles are looked up by the s index into cellXfs: index 1 uses built-in format 14, index 2
    // the custom format 164 with hours, index 3 format 4. The cellStyleXfs entry is never used by
    // a cell.
    add("xl/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ "
        "hh:mm\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"4\"/></cellXfs></styleSheet>");
    // Row 3 is missing. Row 4's code is a string formula whose cached value "00123" must stay a
    // text. Row 6 has a shared-string index, 99, beyond the table and an error cell. Row 7 has a
    // value far to the right, in columns ZZZZ and XFD.
    add("xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" "
        "t=\"s\"><v>4</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>5</v></c><c r=\"B2\" "
        "t=\"inlineStr\"><is><t>TAB0000001</t></is></c>"
        "<c r=\"C2\" s=\"3\"><v>2.5</v></c><c r=\"D2\" s=\"1\"><v>45322</v></c><c r=\"E2\" "
        "t=\"b\"><v>1</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>6</v></c><c r=\"B4\" "
        "t=\"str\"><f>A1</f><v>00123</v></c>"
        "<c r=\"C4\"><v>7</v></c><c r=\"D4\" s=\"1\"><v>45323</v></c><c r=\"E4\" "
        "t=\"b\"><v>0</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>99</v></c><c t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>Later</t></is></c><c "
        "r=\"C7\"><v>1E-3</v></c>"
        "<c r=\"D7\" s=\"2\"><v>45323.75</v></c><c r=\"ZZZZ7\"><v>5</v></c><c "
        "r=\"XFD7\"><v>6</v></c></row>"
        "</sheetData></worksheet>");
    // The second worksheet has no rows at all.
    add("xl/worksheets/sheet2.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                    "<worksheet "
                                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                    "main\"><sheetData/></worksheet>");
    // zip_close writes the archive out; a failed write would leave no workbook to read.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

TEST(XlsxSource, ReadsSharedAndInlineStringsNumbersDatesAndBooleans)
{
    QTemporaryDir dir;
    const QString path = WriteXlsx(dir.path());
    QString error;
    // The chart sheet is not listed; the other two keep workbook order.
    EXPECT_EQ(ListFileSourceTables(7, path, &error), (QStringList{"Stock$", "Empty one$"}))
        << error.toStdString();
    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(7, path, QStringLiteral("Stock$"), db.Db(), &error))
        << error.toStdString();
    // Added holds a time, 45323.75, in one cell under a date-time style, so the column is
    // DATETIME; in the rows, 45322 under style 1 reads as 2024-01-31 and .75 as 18:00.
    EXPECT_EQ(
        db.Columns(QStringLiteral("Stock$")),
        (QStringList{"Name TEXT", "Code TEXT", "Price REAL", "Added DATETIME", "Ok BOOLEAN"}));
    // Row 3 is missing and row 6 has no usable value: both left out. A
    // shared-string index out of range is no value; a cell far to the right
    // is beyond the columns read.
    EXPECT_EQ(
        db.Rows(QStringLiteral("Stock$")),
        (QStringList{QString::fromUtf8("Crème brûlée|TAB0000001|r:2.5|2024-01-31 00:00:00|i:1"),
                     "  spaced & <marked>|00123|r:7|2024-02-01 00:00:00|i:0",
                     "Later|-|r:0.001|2024-02-01 18:00:00|-"}));
    // An empty worksheet is an empty table, not a failure.
    ASSERT_TRUE(LoadFileSource(7, path, QStringLiteral("Empty one"), db.Db(), &error))
        << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("Empty one")), QStringList{"F1 TEXT"});
    EXPECT_TRUE(db.Rows(QStringLiteral("Empty one")).isEmpty());
}

TEST(XlsxSource, ReadsAWorkbookWrittenByOpenpyxl)
{
    const QString path = FixturePath("prices.xlsx");
    QString error;
    EXPECT_EQ(ListFileSourceTables(7, path, &error), (QStringList{"Price List$", "Notes$"}))
        << error.toStdString();
    CMemoryDb db;
    // The sheet name has a space, so it is quoted with single quotes, as the xls test does.
    ASSERT_TRUE(LoadFileSource(7, path, QStringLiteral("'Price List$'"), db.Db(), &error))
        << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("'Price List$'")),
              (QStringList{"Name TEXT", "Code TEXT", "Price REAL", "Added DATETIME",
                           "In stock BOOLEAN", "Count INTEGER"}));
    EXPECT_EQ(db.Rows(QStringLiteral("'Price List$'")),
              (QStringList{
                  QString::fromUtf8("Crème brûlée|TAB0000001|r:2.5|2024-01-31 00:00:00|i:1|i:12"),
                  "Widget, large|TAB0000002|r:7|2023-12-01 08:30:00|i:0|i:0",
                  QString::fromUtf8("Ünïcödé ☺|00123|r:1234.125|2000-02-29 00:00:00|-|i:-3")}));
}

TEST(XlsxSource, DamagedCopiesOfAWorkbookWrittenByOpenpyxlAreReadOrRefused)
{
    ReadDamagedCopies(7, FixturePath("prices.xlsx"), QStringLiteral("Price List$"), 300);
}

TEST(XlsxSource, DamagedCopiesAreReadOrRefused)
{
    QTemporaryDir dir;
    ReadDamagedCopies(7, WriteXlsx(dir.path()), QStringLiteral("Stock$"), 300);
}

// The values a table read from a file holds, null ones among them.
qsizetype HeldValues(const CSourceTable& table)
{
    // Counts every value slot a table holds, null ones too, in both its dense and sparse rows.
    qsizetype held = 0;
    for (const QVector<QVariant>& row : table.rows)
        held += row.size();
    for (const QVector<CSourceCell>& record : table.sparseRows)
        held += record.size();
    return held;
}

// A workbook of one sheet whose records each hold one cell in the last
// column read, below a header of two cells.
QString WriteSparseXlsx(const QString& folder, int records)
{
    const QString path = QDir(folder).filePath(QStringLiteral("sparse.xlsx"));
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return path;
    // zip_source_buffer does not copy the data, so the buffers have to live until zip_close; being
    // static, they do, and each call fills them anew.
    static QByteArray parts[3];
    parts[0] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<sheets><sheet name=\"Far\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    parts[1] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
               "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // IU is the 255th column (9 · 26 + 21), so the header has Code in the first column and Far in
    // the last one read, with nothing between.
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is>"
                       "</c><c r=\"IU1\" t=\"inlineStr\"><is><t>Far</t></is></c></row>";
    // Rows 2 to records + 1, each with one cell in IU holding its own row number.
    for (int r = 2; r < records + 2; ++r)
        sheet += QStringLiteral("<row r=\"%1\"><c r=\"IU%1\"><v>%1</v></c></row>").arg(r).toUtf8();
    sheet += "</sheetData></worksheet>";
    parts[2] = sheet;
    const char* names[3] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                            "xl/worksheets/sheet1.xml"};
    for (int i = 0; i < 3; ++i)
        zip_file_add(zip, names[i],
                     zip_source_buffer(zip, parts[i].constData(), zip_uint64_t(parts[i].size()), 0),
                     ZIP_FL_OVERWRITE);
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

// A sheet whose few cells stand far apart is held as the cells present, not
// as its used range: each record here holds one cell in column 255.
TEST(XlsxSource, ASparseSheetIsHeldAsTheCellsItHas)
{
    QTemporaryDir dir;
    const int records = 2000;
    const QString path = WriteSparseXlsx(dir.path(), records);
    CSourceTable table;
    QString error;
    // The true reads row 1 as column names.
    ASSERT_TRUE(ReadXlsxSheet(path, QStringLiteral("Far"), true, &table, &error))
        << error.toStdString();
    EXPECT_EQ(table.RecordCount(), records);
    // 255 columns: Code, F2 to F254 named by position, and Far.
    EXPECT_EQ(table.columns.size(), 255);
    // At most one slot per record, not 255: the empty cells in between are not stored.
    EXPECT_LE(HeldValues(table), records);

    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(7, path, QStringLiteral("Far$"), db.Db(), &error))
        << error.toStdString();
    const QStringList columns = db.Columns(QStringLiteral("Far$"));
    ASSERT_EQ(columns.size(), 255);
    EXPECT_EQ(columns.first(), "Code TEXT");
    EXPECT_EQ(columns.last(), "Far INTEGER");
    QSqlQuery q(db.Db());
    ASSERT_TRUE(q.exec("SELECT COUNT(*), SUM(Far), COUNT(Code), COUNT(F2) FROM \"Far$\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), records);
    // The values are 2 to 2001, whose sum is (2 + 2001) · 2000 / 2 = 2003000, that is (records +
    // 3) · records / 2.
    EXPECT_EQ(q.value(1).toLongLong(), qint64(records + 3) * records / 2);
    // Every cell other than Far is absent, so both counts of non-NULL values are 0.
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toInt(), 0);
}

// Linked, such a sheet's records hold the values it has, not its width in
// empty cells: each record here has one value among 255 fields.
TEST(XlsxSource, ASparseSheetLinksHoldingOnlyTheValuesItHas)
{
    EnsureGuiApp();
    CAppContext context;
    CMessageResponder messages;
    QTemporaryDir dir;
    const int records = 2000;
    const QString path = WriteSparseXlsx(dir.path(), records);
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeExcel);
    ASSERT_TRUE(link.Connect(path, TRUE));
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable(QStringLiteral("Far$")));
    ASSERT_EQ(link.OpenRecordset(), records);
    EXPECT_EQ(link.FieldNames().size(), 255);
    // One value held per record, not 255 cells.
    EXPECT_EQ(link.m_recordset->rows.ValueCount(), records);
    // Every field reads as before: the value where there is one, empty
    // where there is none.
    ASSERT_TRUE(link.MoveLast());
    // The last record is sheet row 2001, and its Far cell holds that number.
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Far")), QString::number(records + 1));
    EXPECT_EQ(link.GetFieldValue(QStringLiteral("Code")), QString());
    // Field 254 by index is Far; field 3 is one of the empty columns in between.
    EXPECT_EQ(link.GetFieldValueAt(254), QString::number(records + 1));
    EXPECT_EQ(link.GetFieldValueAt(3), QString());
    ASSERT_TRUE(link.FindRecord(QStringLiteral("Far"), QStringLiteral("7")));
    // The value 7 sits in sheet row 7, the sixth record, and the position is 6.
    EXPECT_EQ(link.GetPosition(), 6);
    EXPECT_EQ(messages.Count(), 0);
    link.Disconnect();
}

// ---- Paradox ------------------------------------------------------------------------

QString WriteParadox(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("stock.db"));
    // PX_boot readies pxlib before any other call to it.
    PX_boot();
    pxdoc_t* px = PX_new();
    struct Field
    {
        const char* name;
        char type;
        int length;
    };
    // The lengths add up to 47 bytes per record, and the offsets used below are their running
    // sums: 0, 20, 22, 26, 34, 42, 46.
    const Field spec[] = {{"Name", pxfAlpha, 20},   {"Qty", pxfShort, 2},     {"Count", pxfLong, 4},
                          {"Price", pxfNumber, 8},  {"Cash", pxfCurrency, 8}, {"Added", pxfDate, 4},
                          {"Active", pxfLogical, 1}};
    const int count = 7;
    // The field list is allocated through pxlib's own allocator, like the names from PX_strdup.
    auto* fields = static_cast<pxfield_t*>(px->malloc(px, count * sizeof(pxfield_t), "fields"));
    int recordSize = 0;
    for (int f = 0; f < count; ++f) {
        fields[f].px_fname = PX_strdup(px, spec[f].name);
        fields[f].px_ftype = spec[f].type;
        fields[f].px_flen = spec[f].length;
        fields[f].px_fdc = 0;
        recordSize += spec[f].length;
    }
    EXPECT_GE(PX_create_file(px, fields, count, QFile::encodeName(path).constData(),
                             pxfFileTypNonIndexDB),
              0);
    // Alpha values are given in Windows-1252, and the loaded rows read the first name back
    // accordingly.
    PX_set_inputencoding(px, "CP1252");
    struct Row
    {
        const char* name;
        short qty;
        int count;
        double price, cash;
        int y, m, d;
        char active;
    };
    const Row rows[] = {{"Cr\xE8me", 12, 100000, 2.5, 19.99, 2024, 1, 31, 1},
                        {"Jam", -4, -7, 1234.75, 0.5, 1999, 12, 31, 0}};
    for (const Row& r : rows) {
        std::vector<char> data(static_cast<size_t>(recordSize), 0);
        char* p = data.data();
        PX_put_data_alpha(px, p, 20, const_cast<char*>(r.name));
        PX_put_data_short(px, p + 20, 2, r.qty);
        PX_put_data_long(px, p + 22, 4, r.count);
        PX_put_data_double(px, p + 26, 8, r.price);
        PX_put_data_double(px, p + 34, 8, r.cash);
        // The date is stored as a long computed from PX_GregorianToSdn; the loaded rows must show
        // 2024-01-31 and 1999-12-31.
        PX_put_data_long(px, p + 42, 4, int(PX_GregorianToSdn(r.y, r.m, r.d) - 1721425));
        PX_put_data_byte(px, p + 46, 1, r.active);
        EXPECT_GE(PX_put_record(px, data.data()), 0);
    }
    // The file is closed before the handle is freed.
    PX_close(px);
    PX_delete(px);
    return path;
}

TEST(ParadoxSource, ReadsATableWrittenByPxlib)
{
    QTemporaryDir dir;
    const QString path = WriteParadox(dir.path());
    QString error;
    // Listing and loading here pass type 5.
    EXPECT_EQ(ListFileSourceTables(5, path, &error), QStringList{"stock"}) << error.toStdString();
    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(5, path, QString(), db.Db(), &error)) << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("stock")),
              (QStringList{"Name TEXT", "Qty INTEGER", "Count INTEGER", "Price REAL", "Cash REAL",
                           "Added DATE", "Active BOOLEAN"}));
    EXPECT_EQ(db.Rows(QStringLiteral("stock")),
              (QStringList{QString::fromUtf8("Crème|i:12|i:100000|r:2.5|r:19.99|2024-01-31|i:1"),
                           "Jam|i:-4|i:-7|r:1234.75|r:0.5|1999-12-31|i:0"}));
}

TEST(ParadoxSource, DamagedCopiesAreReadOrRefused)
{
    QTemporaryDir dir;
    // pxlib can run round in circles on a damaged table; each such copy costs
    // the reader's time limit, so fewer copies are read here.
    ReadDamagedCopies(4, WriteParadox(dir.path()), QString(), 100);
}

// ---- Lotus 1-2-3 ----------------------------------------------------------------

// A worksheet of release 2, record by record: no program installed here
// writes one, so the test lays the records down as the format has them.
QByteArray LotusRecord(quint16 opcode, const QByteArray& body)
{
    // A record is a 16-bit little-endian opcode, a 16-bit little-endian body length, and the body.
    QByteArray r;
    r.append(char(opcode & 0xFF)).append(char(opcode >> 8));
    r.append(char(body.size() & 0xFF)).append(char(body.size() >> 8));
    return r + body;
}

// The five bytes before every cell's value: its format, then its column and row as 16-bit
// little-endian numbers.
QByteArray LotusCell(unsigned char format, int column, int row)
{
    QByteArray b;
    b.append(char(format)).append(char(column & 0xFF)).append(char(column >> 8));
    b.append(char(row & 0xFF)).append(char(row >> 8));
    return b;
}

// Copies the double's eight bytes in the host's byte order.
QByteArray LotusDouble(double value)
{
    QByteArray b(8, '\0');
    memcpy(b.data(), &value, 8);
    return b;
}

QByteArray LotusWorksheet(quint16 version = 0x0406)
{
    // The first record holds the version, low byte first.
    QByteArray file = LotusRecord(0x00, QByteArray(1, char(version & 0xFF)) + char(version >> 8));
    // Each header label starts with a prefix mark; the expected column names show it stripped.
    const char* names[] = {"'Name", "\"Price", "^Count", "'Added"};
    for (int c = 0; c < 4; ++c)
        file += LotusRecord(0x0F, LotusCell(0xFF, c, 0) + names[c] + '\0');
    file += LotusRecord(0x0F, LotusCell(0xFF, 0, 1) + "'Cr\xE8me" + '\0');
    file += LotusRecord(0x0E, LotusCell(0x02, 1, 1) + LotusDouble(2.5));
    // Two bytes little-endian, 12; the row shows i:12.
    file += LotusRecord(0x0D, LotusCell(0x00, 2, 1) + QByteArray("\x0C\x00", 2));
    // The 0x72 format makes the number a date: 45322 reads as 2024-01-31, and 59 further down as
    // 1900-02-28.
    file += LotusRecord(0x0E, LotusCell(0x72, 3, 1) + LotusDouble(45322));
    // A formula whose value is text: the string record that follows holds it.
    file +=
        LotusRecord(0x10, LotusCell(0xFF, 0, 3) + LotusDouble(NAN) + QByteArray("\x01\x00\x03", 3));
    file += LotusRecord(0x33, LotusCell(0xFF, 0, 3) + "Jam" + '\0');
    file +=
        LotusRecord(0x10, LotusCell(0x02, 1, 3) + LotusDouble(7) + QByteArray("\x01\x00\x03", 3));
    // Row 3's integer, -3 in two's complement.
    file += LotusRecord(0x0D, LotusCell(0x00, 2, 3) + QByteArray("\xFD\xFF", 2));
    file += LotusRecord(0x0E, LotusCell(0x72, 3, 3) + LotusDouble(59));
    // Column 300 lies beyond the columns read, and the expected rows show no trace of it.
    file += LotusRecord(0x0D, LotusCell(0x00, 300, 3) +
                                  QByteArray("\x01\x00", 2)); // beyond the columns read
    // The end record, with an empty body.
    file += LotusRecord(0x01, QByteArray());
    return file;
}

TEST(LotusSource, ReadsAWorksheetOfTheSecondRelease)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prices.wk1"));
    WriteBytes(path, LotusWorksheet());
    QString error;
    EXPECT_EQ(ListFileSourceTables(9, path, &error), QStringList{"prices"}) << error.toStdString();
    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(9, path, QString(), db.Db(), &error)) << error.toStdString();
    EXPECT_EQ(db.Columns(QStringLiteral("prices")),
              (QStringList{"Name TEXT", "Price REAL", "Count INTEGER", "Added DATE"}));
    EXPECT_EQ(
        db.Rows(QStringLiteral("prices")),
        (QStringList{QString::fromUtf8("Crème|r:2.5|i:12|2024-01-31"), "Jam|r:7|i:-3|1900-02-28"}));

    // A worksheet of a later release, and one cut short.
    WriteBytes(path, LotusWorksheet(0x1003));
    EXPECT_FALSE(LoadFileSource(9, path, QString(), db.Db(), &error));
    EXPECT_EQ(error, QStringLiteral("This file format is not available."));
    // Sixty bytes end in the middle of a record; this is refused as damaged.
    WriteBytes(path, LotusWorksheet().left(60));
    EXPECT_FALSE(LoadFileSource(9, path, QString(), db.Db(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("damaged")));
}

// A Lotus sheet of cells far apart is held as its cells, as a workbook is.
TEST(LotusSource, ASparseSheetIsHeldAsTheCellsItHas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.wk1"));
    // Version bytes for 0x0406, the same as LotusWorksheet's default.
    QByteArray file = LotusRecord(0x00, QByteArray("\x06\x04", 2));
    const int records = 2000;
    // Rows 0 to 1999, each holding the integer 1 in column 254, the 255th.
    for (int r = 0; r < records; ++r)
        file += LotusRecord(0x0D, LotusCell(0x00, 254, r) + QByteArray("\x01\x00", 2));
    // An empty text result takes back the value before it.
    file += LotusRecord(0x33, LotusCell(0xFF, 254, 0) + '\0');
    file += LotusRecord(0x01, QByteArray());
    WriteBytes(path, file);
    CSourceTable table;
    QString error;
    // Read without a header row, so every row is a record and the columns are named F1 to F255.
    ASSERT_TRUE(ReadLotusSheet(path, false, &table, &error)) << error.toStdString();
    EXPECT_EQ(table.RecordCount(), records - 1);
    EXPECT_EQ(table.columns.size(), 255);
    EXPECT_LE(HeldValues(table), records);
    CMemoryDb db;
    ASSERT_TRUE(LoadFileSource(9, path, QString(), db.Db(), &error, false)) << error.toStdString();
    QSqlQuery q(db.Db());
    ASSERT_TRUE(q.exec("SELECT COUNT(*), SUM(F255) FROM far"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), records - 1);
    // Each of the 1999 values is 1, so the sum equals the count.
    EXPECT_EQ(q.value(1).toInt(), records - 1);
}

TEST(LotusSource, DamagedCopiesAreReadOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prices.wks"));
    // Version 0x0404, saved under a .wks name and damaged as type 8.
    WriteBytes(path, LotusWorksheet(0x0404));
    ReadDamagedCopies(8, path, QString(), 300);
}

// ---- what cannot be read -------------------------------------------------------

// Access databases: no tool installed here writes an .mdb or .accdb file, so
// there is no fixture to read; only the refusal of other files is tested.

TEST(AccessSource, DamagedDatabasesAreRefusedWithoutHarm)
{
    // Files that start as an Access database does, followed by noise: the
    // reader may refuse them but the program goes on.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("noise.mdb"));
    // A fixed seed so every round's noise repeats on every run.
    std::mt19937 rng(5104);
    for (int round = 0; round < 40; ++round) {
        // Files of 8192 to 28672 bytes, in steps of 4096.
        QByteArray bytes(4096 * (2 + round % 6), '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng() & 0xFF);
        // The opening bytes and the name are set as an Access file has them, so the reader gets
        // past its first check and reads into the noise.
        bytes.replace(0, 4, QByteArray("\0\1\0\0", 4));
        bytes.replace(4, 15, round % 2 ? "Standard Jet DB" : "Standard ACE DB");
        bytes[20] = static_cast<char>(round % 3);
        WriteBytes(file, bytes);
        CMemoryDb db;
        QString error;
        // A list that comes back empty must say why; one that lists names is not checked further.
        const QStringList tables = ListFileSourceTables(0, file, &error);
        if (tables.isEmpty()) {
            EXPECT_FALSE(error.isEmpty());
        }
        error.clear();
        if (!LoadFileSource(0, file, QString(), db.Db(), &error)) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(db.Tables().isEmpty());
        }
        // The reader may not write to the file it reads.
        EXPECT_EQ(ReadBytes(file), bytes);
    }
}

TEST(FileSources, FormatsWithoutAReaderAndForeignFilesAreRefusedClearly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("thing.db"));
    // 8192 bytes of 'x', under a .db name, standing for a file of none of the formats.
    WriteBytes(file, QByteArray(8192, 'x'));
    struct Case
    {
        int type;
        const char* message;
    };
    const Case cases[] = {
        {4, "not a Paradox table"},
        {10, "This file format is not available."},
        {11, "This file format is not available."},
        {13, "This file format is not available."},
        {0, "not an Access database"},
        {7, "not an Excel workbook"},
        {1, "not a dBASE table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CMemoryDb db;
        QString error;
        // Each type is refused both when listing and when loading, with its own message; a refused
        // load leaves no table.
        EXPECT_TRUE(ListFileSourceTables(c.type, file, &error).isEmpty());
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
        error.clear();
        EXPECT_FALSE(LoadFileSource(c.type, file, QStringLiteral("t"), db.Db(), &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
        EXPECT_TRUE(db.Tables().isEmpty());
    }
    QString error;
    CMemoryDb db;
    // A missing text file is refused as not found.
    EXPECT_FALSE(LoadFileSource(12, dir.filePath(QStringLiteral("missing.csv")), QString(), db.Db(),
                                &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be found")));
}

} // namespace

namespace {

// A data file that is no regular file (a device, a FIFO, a link to either)
// is refused at once by every reader and every way in, with the file named
// and the reason: a FIFO would hold a reader in open() for ever, a device
// would be read until memory runs out.
TEST(FileSources, FilesThatAreNotRegularAreRefused)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.csv"));
    // mkfifo makes a named pipe; with no writer ever opening it, any reader that opened it for
    // reading would block here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zeroLink = dir.filePath(QStringLiteral("zero-link.csv"));
    const QString pipeLink = dir.filePath(QStringLiteral("pipe-link.csv"));
    // QFile::link makes symbolic links on this platform: one to /dev/zero, one to the FIFO, so a
    // check must look at what a link leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroLink));
    ASSERT_TRUE(QFile::link(pipe, pipeLink));

    const struct
    {
        const char* name;
        // Each reader is called directly, around the type numbers that ListFileSourceTables and
        // LoadFileSource use.
        std::function<bool(const QString&, QString*)> read;
    } readers[] = {
        {"text",
         [](const QString& p, QString* e) {
             CSourceTable t;
             return ReadTextSource(p, &t, e);
         }},
        {"dBASE",
         [](const QString& p, QString* e) {
             CSourceTable t;
             return ReadDbfSource(p, &t, e);
         }},
        {"Paradox",
         [](const QString& p, QString* e) {
             CSourceTable t;
             return ReadParadoxTable(p, &t, e);
         }},
        {"Lotus",
         [](const QString& p, QString* e) {
             CSourceTable t;
             return ReadLotusSheet(p, true, &t, e);
         }},
        {"xls", [](const QString& p, QString* e) { return !ListXlsSheets(p, e).isEmpty(); }},
        {"xlsx", [](const QString& p, QString* e) { return !ListXlsxSheets(p, e).isEmpty(); }},
        {"Access", [](const QString& p, QString* e) { return !ListAccessTables(p, e).isEmpty(); }},
    };
    for (const QString& path : {QStringLiteral("/dev/zero"), pipe, zeroLink, pipeLink}) {
        SCOPED_TRACE(path.toStdString());
        // The refusal names the path as given, in the platform's separators, not the link's
        // target.
        const QString refusal =
            QStringLiteral("The file %1 cannot be read: it is not a regular file")
                .arg(QDir::toNativeSeparators(path));
        // The UTF-8 test of a text file must also answer no without reading.
        EXPECT_FALSE(TextFileIsUtf8(path));
        for (const auto& r : readers) {
            SCOPED_TRACE(r.name);
            QString error;
            EXPECT_FALSE(r.read(path, &error));
            EXPECT_EQ(error, refusal);
        }
        // Every path must be refused the same way by both calls for each type, and a refused load
        // leaves no table.
        for (const int type : {0, 1, 4, 7, 8, 12}) {
            SCOPED_TRACE(type);
            CMemoryDb db;
            QString error;
            EXPECT_TRUE(ListFileSourceTables(type, path, &error).isEmpty());
            EXPECT_EQ(error, refusal);
            error.clear();
            EXPECT_FALSE(LoadFileSource(type, path, QString(), db.Db(), &error));
            EXPECT_EQ(error, refusal);
            EXPECT_TRUE(db.Tables().isEmpty());
        }
    }
}

// A schema file that is no regular file is neither read nor replaced: the
// text file beside it is refused with the schema file named.
TEST(TextSource, SchemaFileThatIsNotRegularIsRefused)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& target : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(target.toStdString());
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("a.csv"));
        WriteBytes(file, "A\r\n1\r\n");
        const QString schemaFile = folder.filePath(QStringLiteral("SCHEMA.INI"));
        // SCHEMA.INI is a link to a FIFO or a device, beside an ordinary data file.
        ASSERT_TRUE(QFile::link(target, schemaFile));
        const QString refusal =
            QStringLiteral("The file %1 cannot be read: it is not a regular file")
                .arg(QDir::toNativeSeparators(schemaFile));
        CTextSchema schema;
        QString error;
        EXPECT_FALSE(ReadTextSchema(file, &schema, &error));
        EXPECT_EQ(error, refusal);
        error.clear();
        EXPECT_FALSE(WriteTextSchema(file, schema, &error));
        EXPECT_EQ(error, refusal);
        // The link still points at its target: the failed write did not replace it with a regular
        // file.
        EXPECT_EQ(QFileInfo(schemaFile).symLinkTarget(), target);
        CMemoryDb db;
        error.clear();
        // The load is refused with the schema file named, not the data file, and leaves no table.
        EXPECT_FALSE(LoadFileSource(12, file, QString(), db.Db(), &error));
        EXPECT_EQ(error, refusal);
        EXPECT_TRUE(db.Tables().isEmpty());
    }
}

} // namespace
