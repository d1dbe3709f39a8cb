// Signs whose custom view would write, as made and as damaged: reading any
// of them leaves the database it names byte for byte as it was and makes no
// file, whatever the damage made of the view's text.
#include "Damage.h"
#include "ScopedEnv.h"
#include "SignReaderTarget.h"
#include "TestSupport.h"

#include "AppContext.h"
#include "Archive.h"
#include "DatabaseLink.h"
#include "ElementList.h"
#include "MessageBox.h"
#include "Paper.h"
#include "SignData.h"
#include "Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

void MakeShelf(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "mutation-shelf");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql : {"CREATE TABLE Shelf (RecordId INTEGER PRIMARY KEY, Name TEXT)",
                                "INSERT INTO Shelf (Name) VALUES ('Apples')",
                                "INSERT INTO Shelf (Name) VALUES ('Pears')"})
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("mutation-shelf");
}

// A sign of one text fed by the database, as the writer stores it, its link
// made by the function given.
QByteArray WrittenSign(const std::function<void(CDatabaseLink&)>& makeLink)
{
    CAppContext context;
    CMessageResponder messages;
    RegisterDatabaseSignParts();
    ThePaper().Init("A4");
    CSignData document;
    auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
    text->BeginCreate(nullptr, 20, 20);
    text->SetDataSource(SOURCE_DATABASE, "Name");
    CDatabaseLink& link = TheDatabaseLink();
    makeLink(link);
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    document.Serialize(ar);
    ar.Flush();
    link.Disconnect();
    return bytes;
}

// Linked to the database with the view.
QByteArray LinkedSign(const QString& data, int kind, const QString& view)
{
    return WrittenSign([&](CDatabaseLink& link) {
        link.SetDatabaseType(kDatabaseTypeAccess);
        EXPECT_TRUE(link.Connect(data, kind == 0));
        link.m_linkKind = kind;
        link.m_customViewQuery = view;
        TheCustomViewList().Set("Shelf view", view);
    });
}

// Linked through a connection text that names the source given.
QByteArray SignNaming(const QString& madeWith, const QString& source)
{
    return WrittenSign([&](CDatabaseLink& link) {
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        EXPECT_TRUE(link.Connect("Provider=QSQLITE;Data Source=" + madeWith, TRUE));
        link.m_linkKind = 0;
        EXPECT_TRUE(link.OpenTable("Shelf"));
        link.m_dataSource = source;
    });
}

} // namespace

// Signs whose connection text names a library to load, as made and as
// damaged: reading them never loads it.
TEST(SignReader, HostileConnectionTextsLoadNothingWhateverTheDamage)
{
    PrepareSignReading();
    {
        CAppContext context;
        RegisterDatabaseSignParts();
    }
    CTestHome home;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString shelf = dir.filePath("shelf.db");
    MakeShelf(shelf);
    const QString marker = elsewhere.filePath("loaded");
    CScopedEnv markerEnv("TABREL_TEST_MARKER", QFile::encodeName(marker));
    const QString library = TABREL_ODBC_MARKER_LIBRARY;
    const QStringList sources = {
        "Driver=" + library + ";Database=" + shelf,
        "Driver={" + library + "};Database=" + shelf,
        "Driver={SQLite3};Database=" + shelf + ";LoadExt=" + library,
        "Driver={SQLite3};Database=" + shelf + ";loadext={" + library + "}",
        "FileDSN=" + library,
        "DSN=Shop;DMConnAttr=[1051]=" + library,
        // Letters that the ODBC driver manager narrows into a further
        // setting, in what a driver of 8-bit text receives and in its own
        // reading of the text.
        "Driver={SQLite3};Database=" + shelf + ";Timeout=1" + QChar(0xD83B) + "LoadExt=" + library,
        "Driver={SQLite3};Database=" + shelf + ";ReadOnly=0" + QChar(0x013B) + "DRIVER=" + library,
    };
    QVector<QByteArray> seeds;
    for (const QString& source : sources)
        seeds.push_back(SignNaming(shelf, source));
    std::mt19937 rng(20261212);
    constexpr int kDamagedPerSeed = 40;
    for (const QByteArray& seed : seeds) {
        ReadSignBytes(reinterpret_cast<const std::uint8_t*>(seed.constData()),
                      std::size_t(seed.size()));
        for (int i = 0; i < kDamagedPerSeed; ++i) {
            const QByteArray bytes = DamagedCopy(seed, rng);
            ReadSignBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          std::size_t(bytes.size()));
        }
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(SignReader, HostileCustomViewsNeverWriteWhateverTheDamage)
{
    PrepareSignReading();
    {
        CAppContext context;
        RegisterDatabaseSignParts();
    }
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString store = dir.filePath("shelf.mdb");
    MakeShelf(store);
    const QString made = elsewhere.filePath("made");
    const QStringList views = {
        "DELETE FROM Shelf",
        "WITH s AS (SELECT 1) DELETE FROM Shelf",
        "UPDATE Shelf SET Name = 'gone'",
        "DROP TABLE Shelf",
        "ATTACH '" + made + "-attached.db' AS x",
        "VACUUM INTO '" + made + "-copy.db'",
        "PRAGMA user_version = 9",
        "SELECT load_extension('" + made + "-library')",
        "SELECT * FROM Shelf; DELETE FROM Shelf",
    };
    // The data store (opened for writing) and the same file as a database.
    QVector<QByteArray> seeds;
    for (const int kind : {1, 0})
        for (const QString& view : views)
            seeds.push_back(LinkedSign(store, kind, view));
    const auto before = Snapshot(dir.path());
    ASSERT_EQ(before.size(), 1);

    std::mt19937 rng(20261210);
    constexpr int kDamagedPerSeed = 30;
    int read = 0;
    for (const QByteArray& seed : seeds) {
        ReadSignBytes(reinterpret_cast<const std::uint8_t*>(seed.constData()),
                      std::size_t(seed.size()));
        for (int i = 0; i < kDamagedPerSeed; ++i) {
            const QByteArray bytes = DamagedCopy(seed, rng);
            const SignOutcome outcome =
                ReadSignBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              std::size_t(bytes.size()));
            read += outcome.read ? 1 : 0;
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_TRUE(Snapshot(elsewhere.path()).isEmpty());
}
