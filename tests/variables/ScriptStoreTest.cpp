// The macro script store's file beside the program: round trip, damage and a
// full disk.

#include "Damage.h"
#include "SmallDisk.h"

#include "AppContext.h"
#include "Archive.h"
#include "MessageBox.h"
#include "ScriptStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

namespace {

// Builds store-file bytes with the framework's own map writer, so a test can lay down a file
// without going through the script store. The archive is scoped so it is closed, and its bytes
// finished, before they are returned. An empty name is written as given; the damage test depends
// on that.
QByteArray Pairs(const std::vector<std::pair<QString, QString>>& pairs)
{
    CStringMap map;
    for (const auto& [name, text] : pairs)
        map.SetAt(name, text);
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        ar.WriteStringMap(map);
    }
    return bytes;
}

class ScriptStoreTest : public ::testing::Test
{
protected:
    // Points TABREL_HOME at the temporary folder, so the store's file path resolves there and
    // never touches the user's real file. The earlier value, or its absence, is remembered for
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        homeWasSet = qEnvironmentVariableIsSet("TABREL_HOME");
        savedHome = qgetenv("TABREL_HOME");
        qputenv("TABREL_HOME", QFile::encodeName(home.path()));
    }
    // Restores the variable exactly: it is reset to its old bytes if it was set, and removed
    // otherwise, so later tests see the environment they started with.
    void TearDown() override
    {
        if (homeWasSet)
            qputenv("TABREL_HOME", savedHome);
        else
            qunsetenv("TABREL_HOME");
    }

    QString StorePath() const { return home.path() + "/Tabrel.mss"; }
    // The ASSERTs stop the calling test if the file cannot be created or is written short, so a
    // case never runs against a half-written store.
    void WriteStore(const QByteArray& bytes) const
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Returns an empty array when the file cannot be opened, so a removed store compares equal to
    // an empty one.
    QByteArray ReadStore() const
    {
        QFile file(StorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    bool homeWasSet = false;
    QByteArray savedHome;
    CAppContext context;
    CMessageResponder messages;
};

} // namespace

TEST_F(ScriptStoreTest, ScriptsRoundTripThroughTheProgramFolder)
{
    // The first load runs against a folder with no store file.
    EXPECT_FALSE(LoadScriptStore()); // no file yet: nothing read, no message
    EXPECT_EQ(TheScriptStore().GetFilePath(), StorePath());
    CScriptStore& store = TheScriptStore();
    const QString longText = "RETURN \"" + QString(70000, QChar('x')) + "\"";
    store.SetScriptText("Price_2", "RETURN P$ + \"kg\"");
    // The count checked below is 4, so both spellings are kept as separate scripts.
    store.SetScriptText("price_2", "RETURN 1"); // names keep their case
    // longText holds more than 65535 characters, so this checks that a text too long for a 16-bit
    // length still comes back whole.
    store.SetScriptText("Long", longText);
    store.SetScriptText("Latin", QString::fromUtf8("RETURN \"\u00ab\u00e9\u00bb\""));
    ASSERT_TRUE(SaveScriptStore());

    // The framework's map archive: a WORD count, then name and text pairs.
    const QByteArray bytes = ReadStore();
    // The count of 4 is stored low byte first as 4, 0. The first name written is Price_2, preceded
    // by its one-byte length 7.
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0);
    EXPECT_EQ(bytes.mid(2, 8), QByteArray("\x07Price_2", 8));

    // A fresh context before loading, so that what is compared afterwards comes from the file and
    // not from the store filled above.
    CAppContext fresh;
    EXPECT_TRUE(LoadScriptStore());
    EXPECT_TRUE(TheScriptStore().Scripts() == store.Scripts());
    EXPECT_EQ(GetScriptText("Long"), longText);
    EXPECT_EQ(GetScriptText("price_2"), "RETURN 1");
    EXPECT_EQ(messages.Count(), 0);
}

// A script in any language is written whole without a question, beside
// scripts of the byte set written as ever, and reads back whole.
TEST_F(ScriptStoreTest, ScriptsInEveryLanguageAreKeptWhole)
{
    // The file starts with one plain script so the test can check that its bytes stay in the old
    // form after a non-Latin script is added.
    const QByteArray bytes = Pairs({{"Mine", "RETURN 1"}});
    WriteStore(bytes);
    ASSERT_TRUE(LoadScriptStore());
    const QString greeting = QStringLiteral(u"RETURN \"Dzie\u0144 dobry, \u0141\u00F3d\u017A\"");
    TheScriptStore().SetScriptText(QStringLiteral(u"Powitanie \u0141"), greeting);
    ASSERT_TRUE(SaveScriptStore());
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // Two pairs now: the count 2, 0, then Mine with length 4 and its text with length 8, unchanged
    // by the Polish script saved beside it.
    EXPECT_TRUE(ReadStore().startsWith(QByteArray("\x02\x00\x04Mine\x08RETURN 1", 16)));

    CAppContext fresh;
    ASSERT_TRUE(LoadScriptStore());
    EXPECT_EQ(GetScriptText(QStringLiteral(u"Powitanie \u0141")), greeting);
    EXPECT_EQ(GetScriptText("Mine"), "RETURN 1");
}

TEST_F(ScriptStoreTest, AnEmptyStoreRemovesTheFile)
{
    WriteStore(Pairs({{"Only", "RETURN 1"}}));
    ASSERT_TRUE(LoadScriptStore());
    // Removing the only script leaves an empty store, and saving an empty store deletes the file
    // instead of writing a count of 0.
    ASSERT_TRUE(TheScriptStore().RemoveScript("Only"));
    EXPECT_TRUE(SaveScriptStore());
    EXPECT_FALSE(QFile::exists(StorePath()));
    EXPECT_TRUE(SaveScriptStore()); // nothing to remove is no failure
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ScriptStoreTest, SavingBeforeLoadingLeavesTheUsersFileAlone)
{
    const QByteArray bytes = Pairs({{"Mine", "RETURN 1"}});
    WriteStore(bytes);
    TheScriptStore().SetScriptText("Session", "RETURN 2");
    // The store was never loaded, so the save is refused and the session script cannot overwrite
    // scripts it has not read.
    EXPECT_FALSE(SaveScriptStore());
    EXPECT_EQ(ReadStore(), bytes);
}

// A file that cannot be read whole keeps the scripts read before the damage,
// is named once with the reason, and is neither rewritten nor removed.
TEST_F(ScriptStoreTest, AFileThatCannotBeReadWholeIsNamedOnceAndKept)
{
    // Each damaged variant is built from the same two-script file. cut loses the last three bytes,
    // so the second pair cannot be read whole.
    const QByteArray good = Pairs({{"One", "RETURN 1"}, {"Two", "RETURN 2"}});
    QByteArray cut = good;
    cut.chop(3);
    // The leading WORD becomes 0xFFFF and four more count bytes follow it, a count far larger than
    // the two pairs present, so nothing is kept.
    QByteArray hugeCount = good;
    hugeCount[0] = '\xFF';
    hugeCount[1] = '\xFF';
    hugeCount.insert(2, QByteArray("\xFF\xFF\xFF\x7F", 4));
    // The middle pair has an empty name, so reading stops there after One.
    const QByteArray unnamed = Pairs({{"One", "RETURN 1"}, {"", "RETURN 3"}, {"Two", "RETURN 2"}});
    // The appended length-prefixed string is a fourth item after both pairs, so both scripts are
    // kept but the file is still refused.
    QByteArray trailing = good;
    trailing.append("\x03Odd", 4);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QStringList kept;
        const char* reason;
    } cases[] = {
        {"cut short", cut, {"One"}, "damaged"},
        {"count beyond the data", hugeCount, {}, "damaged"},
        {"pair without a name", unnamed, {"One"}, "no name"},
        {"data after the last script", trailing, {"One", "Two"}, "after"},
        {"empty file", QByteArray(), {}, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAppContext fresh;
        messages.Clear();
        WriteStore(c.bytes);
        // A load that is not whole returns false, yet keeps what it read before the damage and
        // marks the file as kept.
        EXPECT_FALSE(LoadScriptStore());
        EXPECT_TRUE(TheScriptStore().IsFileKept());
        QStringList names;
        for (const auto& pair : TheScriptStore().Scripts().Pairs())
            names << pair.first;
        EXPECT_EQ(names, c.kept);
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_TRUE(messages.LastText().contains(StorePath()));
        EXPECT_TRUE(messages.LastText().contains(c.reason)) << messages.LastText().toStdString();

        // Neither adding a script nor emptying the store may save over a kept file. Both saves
        // fail silently, so the message count stays at one.
        TheScriptStore().SetScriptText("Added", "RETURN 9");
        EXPECT_FALSE(SaveScriptStore());
        TheScriptStore().RemoveAll();
        EXPECT_FALSE(SaveScriptStore());
        EXPECT_EQ(ReadStore(), c.bytes);
        EXPECT_EQ(messages.Count(), 1);
    }
}

TEST_F(ScriptStoreTest, AFileThatCannotBeOpenedIsNamedOnceAndLeftAlone)
{
    // A folder with the store's name cannot be opened as a file. Load and save both fail, and only
    // the load reports it.
    ASSERT_TRUE(QDir(home.path()).mkdir("Tabrel.mss")); // a folder where the file belongs
    EXPECT_FALSE(LoadScriptStore());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(StorePath()));
    TheScriptStore().SetScriptText("New", "RETURN 1");
    EXPECT_FALSE(SaveScriptStore());
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_TRUE(QFileInfo(StorePath()).isDir());
}

// Damaged copies of a good file: whatever reads is kept, the file is either
// read whole (and then saved so that it reads whole again) or kept byte for
// byte.
TEST_F(ScriptStoreTest, DamagedFilesAreReadOrKeptByteForByte)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < 12; ++i)
        pairs.emplace_back(
            QString("Script_%1").arg(i),
            QString("A$ = \"%1\"\nRETURN A$ + STR$(%2)").arg(QString(i * 30, 'y')).arg(i));
    const QByteArray seed = Pairs(pairs);
    // A fixed seed makes every round repeat exactly, so a failing round number can be rerun.
    std::mt19937 rng(20);
    for (int round = 0; round < 2000; ++round) {
        const QByteArray damaged = DamagedCopy(seed, rng);
        CAppContext fresh;
        messages.Clear();
        WriteStore(damaged);
        const bool whole = LoadScriptStore();
        // A whole read gives no message and a partial one gives exactly one.
        ASSERT_EQ(messages.Count(), whole ? 0 : 1) << round;
        TheScriptStore().SetScriptText("Session", "RETURN 1");
        if (whole) {
            const CStringMap before = TheScriptStore().Scripts();
            ASSERT_TRUE(SaveScriptStore()) << round;
            CAppContext again;
            ASSERT_TRUE(LoadScriptStore()) << round;
            ASSERT_TRUE(TheScriptStore().Scripts() == before) << round;
        } else {
            // After a partial read, even with a session script added, the save is refused and the
            // damaged bytes stay as they were.
            ASSERT_FALSE(SaveScriptStore()) << round;
            ASSERT_EQ(ReadStore(), damaged) << round;
        }
    }
}

// On a full disk the save fails with a message and the old file is whole.
TEST_F(ScriptStoreTest, AFullDiskLeavesTheOldFileWhole)
{
    CSmallDisk disk(256);
    if (!disk.Available())
        GTEST_SKIP() << disk.Why().toStdString();
    // The store's home moves to the small disk, so the path checked below lies on it.
    qputenv("TABREL_HOME", QFile::encodeName(disk.Path()));
    const QString path = disk.FilePath("Tabrel.mss");
    LoadScriptStore();
    ASSERT_EQ(TheScriptStore().GetFilePath(), path);
    TheScriptStore().SetScriptText("Small", "RETURN 1");
    ASSERT_TRUE(SaveScriptStore());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    // Four hundred scripts of about a thousand characters each make the next save much larger than
    // the first one.
    for (int i = 0; i < 400; ++i)
        TheScriptStore().SetScriptText(QString("Big_%1").arg(i),
                                       "RETURN \"" + QString(1000, QChar('x')) + "\"");
    disk.Fill();
    EXPECT_FALSE(SaveScriptStore());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    saved.close();
    // Only the store file may remain, so a failed save must not leave a partial or temporary copy
    // beside it.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({"Tabrel.mss"}))
        << "no temporary file left behind";
}
