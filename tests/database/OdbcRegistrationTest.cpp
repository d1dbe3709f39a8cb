// SQLite's ODBC driver registered under names that do not say SQLite: the
// library the driver manager would load is judged, and the file is read
// through the link's own SQLite connection.
#include "AppContext.h"
#include "DatabaseLink.h"
#include "MessageBox.h"
#include "ServerLink.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The driver manager reads the folder of its registrations once in a
// process: this program's registrations are the test's own from the start.
QTemporaryDir& Registrations()
{
    static QTemporaryDir folder;
    return folder;
}

const bool kRegistrationsSet = [] {
    qputenv("ODBCSYSINI", QFile::encodeName(Registrations().path()));
    return true;
}();

constexpr const char* kSqliteOdbc = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text.toUtf8()), text.toUtf8().size());
}

// Whether a library whose file name holds the words is loaded in the
// process.
bool Loaded(const QString& words)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLatin1(maps.readAll()).contains(words);
}

TEST(OdbcRegistrationTest, SqlitesDriverUnderAnotherNameIsNeverLoaded)
{
    ASSERT_TRUE(kRegistrationsSet);
    EnsureGuiApp();
    if (!QFileInfo::exists(QString::fromLatin1(kSqliteOdbc)))
        GTEST_SKIP() << "SQLite's ODBC driver is not installed";
    const QDir folder(Registrations().path());
    // A link to SQLite's library named for nothing of SQLite, and a copy.
    ASSERT_TRUE(QFile::link(QString::fromLatin1(kSqliteOdbc), folder.filePath("libshelf.so")));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kSqliteOdbc), folder.filePath("libplain.so")));
    const QString shelf = folder.filePath("shelf.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fixture");
        db.setDatabaseName(shelf);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("CREATE TABLE Shelf (RecordId INTEGER PRIMARY KEY, Name TEXT)"));
        ASSERT_TRUE(query.exec("INSERT INTO Shelf VALUES (1, 'Apples')"));
    }
    QSqlDatabase::removeDatabase("fixture");
    // The driver manager reads Driver64 before Driver.
    WriteText(folder.filePath("odbcinst.ini"),
              QStringLiteral("[Shop Files]\nDriver64 = %1\nDriver = psqlodbcw.so\n\n"
                             "[Shelf Reader]\nDriver = %2\n\n"
                             "[Plain]\nDriver = %3\n\n"
                             "[PostgreSQL Unicode]\nDriver = psqlodbcw.so\n")
                  .arg(QString::fromLatin1(kSqliteOdbc), folder.filePath("libshelf.so"),
                       folder.filePath("libplain.so")));
    WriteText(folder.filePath("odbc.ini"),
              QStringLiteral("[shop]\nDriver = Shop Files\nDatabase = %1\n\n"
                             "[reader]\nDriver64 = Shelf Reader\nDriver = PostgreSQL Unicode\n"
                             "Database = %1\n\n"
                             "[library]\nDriver = %2\nDatabase = %1\n")
                  .arg(shelf, folder.filePath("libshelf.so")));

    CAppContext context;
    CMessageResponder messages;
    messages.SetDefaultAnswer(IDYES);
    const QString texts[] = {
        "Driver={Shop Files};Database=" + shelf,
        "Driver={Shelf Reader};Database=" + shelf,
        "Driver={Plain};Database=" + shelf,
        "DSN=shop",
        "DSN=reader",
        "DSN=library",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParseConnectionText(text).driver.toStdString(), "QSQLITE");
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        messages.Clear();
        ASSERT_TRUE(link.Connect(text, TRUE)) << messages.LastText().toStdString();
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable("Shelf"));
        EXPECT_EQ(link.OpenRecordset(), 1);
        ASSERT_TRUE(link.MoveFirst());
        EXPECT_EQ(link.GetFieldValue("Name"), "Apples");
        link.Disconnect();
    }
    for (const char* library : {"libsqlite3odbc", "libshelf.so", "libplain.so"})
        EXPECT_FALSE(Loaded(QString::fromLatin1(library))) << library;
    // A server's driver is judged as one.
    EXPECT_FALSE(IsSqliteOdbcDriver("PostgreSQL Unicode"));
}

} // namespace
