// Find Files: the search over a folder tree, through links that lead back
// up the tree, and the dialog as the user drives it.
#include "FindFilesDlg.h"

#include "TestSupport.h"
#include "WholeTexts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Tests CFindFilesDlg in two ways: its static Search over a temporary folder tree whose symbolic
// links lead back up, and the dialog driven through controls found by object name. The fixture
// builds the tree anew for each test. Search fills a vector of Found rows and returns a count that
// must equal the number of rows. The dialog tests click Find Now, read the count label and the
// result rows, and check that no result column is cut. PrintTo shows a QString quoted in failures.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

void Touch(const QString& path)
{
    // Writes one byte, so each file has a size; the dialog shows it as 1KB. A failed open returns
    // from this helper only.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// root/top.sgn, root/a/b/deep.sgn, root/a/notes.txt, root/old.signs/dotted.sgn;
// root/a/loop -> root and root/a/b/up -> root/a lead back up the tree,
// root/a/again -> root/a/b reaches a folder twice.
class FindFilesTest : public ::testing::Test
{
protected:
    FindFilesTest()
    {
        EnsureWidgetApp();
        const QDir root(dir.path());
        root.mkpath(QStringLiteral("a/b"));
        root.mkpath(QStringLiteral("old.signs"));
        Touch(root.filePath(QStringLiteral("top.sgn")));
        Touch(root.filePath(QStringLiteral("a/b/deep.sgn")));
        Touch(root.filePath(QStringLiteral("a/notes.txt")));
        Touch(root.filePath(QStringLiteral("old.signs/dotted.sgn")));
        // loop and up point at folders above them, so a walk that follows links without
        // remembering visited folders would never end. again reaches a/b a second time, yet
        // deep.sgn must be listed once.
        QFile::link(root.path(), root.filePath(QStringLiteral("a/loop")));
        QFile::link(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("a/b/up")));
        QFile::link(root.filePath(QStringLiteral("a/b")), root.filePath(QStringLiteral("a/again")));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FindFilesTest, LinksBackUpTheTreeAreSearchedOnce)
{
    struct Case
    {
        const char* pattern;
        bool subfolders;
        QStringList names;
    };
    // With subfolders, "*.sgn" finds deep.sgn once, though a/b is also reached through a/again and
    // a/loop. "*" alone lists both folders but not notes.txt, which lies inside a.
    const Case cases[] = {
        {"*.sgn", true, {"deep.sgn", "dotted.sgn", "top.sgn"}},
        {"*.sgn", false, {"top.sgn"}},
        {"*", false, {"a", "old.signs", "top.sgn"}},
        {"*.signs", true, {"old.signs"}}, // a folder that matches is listed like a file
        {"*.txt", true, {"notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<CFindFilesDlg::Found> rows;
        const int count =
            CFindFilesDlg::Search(dir.path(), QString::fromLatin1(c.pattern), c.subfolders, rows);
        ASSERT_EQ(count, int(rows.size()));
        QStringList names;
        for (const auto& row : rows)
            names.push_back(row.name);
        // Sorted so the check does not depend on the order Search returns.
        names.sort();
        EXPECT_EQ(names, c.names);
    }
    std::vector<CFindFilesDlg::Found> rows;
    // A folder that does not exist gives no rows and a count of 0.
    EXPECT_EQ(CFindFilesDlg::Search(dir.filePath(QStringLiteral("missing")), QStringLiteral("*"),
                                    true, rows),
              0);
}

TEST_F(FindFilesTest, TheDialogListsCountsAndHandsBackTheChosenPath)
{
    CFindFilesDlg dialog(dir.path());
    auto* lookFor = dialog.findChild<QLineEdit*>(QStringLiteral("id1120"));
    auto* lookIn = dialog.findChild<QLineEdit*>(QStringLiteral("id1370"));
    auto* results = dialog.findChild<QTreeWidget*>(QStringLiteral("id1087"));
    auto* count = dialog.findChild<QLabel*>(QStringLiteral("id1374"));
    auto* subfolders = dialog.findChild<QCheckBox*>(QStringLiteral("id1258"));
    auto* findNow = dialog.findChild<QPushButton*>(QStringLiteral("id1373"));
    ASSERT_TRUE(lookFor && lookIn && results && count && subfolders && findNow);
    EXPECT_EQ(lookFor->text(), "*.sgn");
    EXPECT_EQ(lookIn->text(), dir.path());
    EXPECT_TRUE(subfolders->isChecked());

    QTest::mouseClick(findNow, Qt::LeftButton);
    EXPECT_EQ(count->text(), "3 Files Found");
    ASSERT_EQ(results->topLevelItemCount(), 3);
    // No row is current yet, so no path is handed back.
    EXPECT_TRUE(dialog.ResultPath().isEmpty());

    QTreeWidgetItem* deep = results->findItems(QStringLiteral("deep.sgn"), Qt::MatchExactly)[0];
    results->setCurrentItem(deep);
    EXPECT_EQ(dialog.ResultPath(), dir.filePath(QStringLiteral("a/b/deep.sgn")));
    // Column 2 holds the size, and the one-byte file shows as 1KB.
    EXPECT_EQ(deep->text(2), "1KB");

    // An empty pattern finds everything in the folder alone.
    subfolders->setChecked(false);
    lookFor->clear();
    QTest::mouseClick(findNow, Qt::LeftButton);
    // With subfolders off, the empty pattern finds the same three as "*": a, old.signs and
    // top.sgn.
    EXPECT_EQ(count->text(), "3 Files Found");
    lookIn->setText(dir.filePath(QStringLiteral("nowhere")));
    QTest::mouseClick(findNow, Qt::LeftButton);
    EXPECT_EQ(count->text(), "0 Files Found");
    EXPECT_EQ(results->topLevelItemCount(), 0);
}

// The results show each column whole: a long name in a deep folder, its
// size and its time.
TEST(FindFilesDialogTest, ResultsShowTheirTextsWhole)
{
    EnsureWidgetApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Bakery counter/Winter offers/Shelf edges"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Touch(folder + QStringLiteral("/Shelf edge label for the bakery counter, winter.sgn"));
    CFindFilesDlg dialog(dir.path());
    // Shown and exposed so the columns have their real widths before the cut texts are collected.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* results = dialog.findChild<QTreeWidget*>(QStringLiteral("id1087"));
    auto* findNow = dialog.findChild<QPushButton*>(QStringLiteral("id1373"));
    ASSERT_TRUE(results && findNow);
    QTest::mouseClick(findNow, Qt::LeftButton);
    ASSERT_EQ(results->topLevelItemCount(), 1);
    const QStringList cut = CutColumnTexts(*results);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}
