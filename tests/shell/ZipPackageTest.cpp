// Zip packages: signs packed with their pictures and database and unpacked
// elsewhere, where their references lead to the unpacked files; hostile
// packages that try to write outside the folder; what an export leaves out
// and how it says so.
#include "ZipPackage.h"

#include "AppContext.h"
#include "Box.h"
#include "Damage.h"
#include "DatabaseLink.h"
#include "ElementList.h"
#include "Image.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "Printer.h"
#include "SequenceStore.h"
#include "ShellParts.h"
#include "ShellTestSupport.h"
#include "SignApp.h"
#include "SignData.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "Text.h"
#include "UndoHistory.h"
#include "WholeTexts.h"
#include "ZipTestSupport.h"
#include "ui/CreateFolderDlg.h"
#include "ui/ExportOptionsDlg.h"
#include "ui/ZipExport.h"
#include "ui/ZipImportDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <functional>
#include <random>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class ZipPackageTest : public ::testing::Test
{
protected:
    ZipPackageTest()
    {
        EnsureWidgetApp();
        RegisterAllClasses();
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    QTemporaryDir work;

    QString Path(const QString& name) const { return work.filePath(name); }
};

TEST_F(ZipPackageTest, FolderNamesLoseWhatCouldLeaveThePackage)
{
    const struct
    {
        const char* typed;
        const char* clean; // null: refused
    } cases[] = {
        {"Pics", "Pics"},    {"Pics\\Logo", "PicsLogo"}, {"a/../b", "ab"},
        {"C:Data", "CData"}, {"..\\..\\etc", "etc"},     {".", nullptr},
        {"..", nullptr},     {"...", nullptr},           {"/\\:", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        bool ok = true;
        const QString clean = CleanPackageFolderName(QString::fromUtf8(c.typed), &ok);
        EXPECT_EQ(ok, c.clean != nullptr) << c.typed;
        EXPECT_EQ(clean, c.clean ? QString::fromUtf8(c.clean) : QString()) << c.typed;
    }
}

// A sign with a picture and a CSV link, packed with the pictures and the
// database in folders of their own, unpacked elsewhere and read from there.
// The sign being edited meanwhile keeps its elements, its unsaved state and
// its undo history.
TEST_F(ZipPackageTest, RoundTripLeadsTheSignToItsUnpackedFiles)
{
    const CZipFixture fixture(work.filePath(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    ASSERT_FALSE(sign.isEmpty()) << messages.LastText().toStdString();

    // What the user is editing: one element, one undo step, not saved.
    CSignData editing;
    auto* box = new CBox;
    box->SetBounds(nullptr, CRect(10, 10, 200, 200));
    TheElementList().AddTail(box);
    TheUndoHistory().Record(0, box);
    editing.SetModifiedFlag(true);
    const int undoSteps = TheUndoHistory().GetCount();

    CZipExportOptions options;
    options.picturesToSubfolder = true;
    options.pictureSubfolder = QStringLiteral("Pics\\Logo");
    options.databasesToSubfolder = true;
    options.databaseSubfolder = QStringLiteral("Data");
    options.schemaFile = true;
    const QString package = Path(QStringLiteral("out/job.zip"));
    QDir().mkpath(Path(QStringLiteral("out")));
    const CZipExportResult exported = ExportZipPackage(package, {sign}, options);
    ASSERT_TRUE(exported.Complete())
        << exported.error.toStdString() << " " << exported.omitted.join(u'\n').toStdString();
    EXPECT_EQ(exported.stored,
              QStringList({"shelf.sgn", "PicsLogo/logo.png", "Data/stock.csv", "Data/SCHEMA.INI"}));
    EXPECT_EQ(PackageNames(package), exported.stored);
    // No temporary template is left anywhere.
    EXPECT_EQ(QDir(Path(QStringLiteral("out"))).entryList(QDir::Files), QStringList({"job.zip"}));
    EXPECT_EQ(QDir(home.Path()).entryList({"Tb*"}, QDir::Files), QStringList());

    // The sign being edited is as it was.
    ASSERT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(TheElementList().GetAt(0), box);
    EXPECT_EQ(TheUndoHistory().GetCount(), undoSteps);
    EXPECT_TRUE(editing.IsModified());
    EXPECT_FALSE(TheDatabaseLink().IsConnected());

    // Unpacked into a new folder after the originals have gone.
    ASSERT_TRUE(QDir(fixture.Folder()).removeRecursively());
    const QString target = Path(QStringLiteral("unpacked"));
    const CZipImportResult imported = ImportZipPackage(package, target, {});
    ASSERT_FALSE(imported.Failed())
        << imported.error.toStdString() << imported.refused.join(u'\n').toStdString();
    EXPECT_EQ(imported.firstSign, target + "/shelf.sgn");
    EXPECT_EQ(imported.unpacked.size(), 4);

    CSignData document;
    ASSERT_TRUE(document.OnOpenDocument(imported.firstSign)) << messages.LastText().toStdString();
    CImage* picture = nullptr;
    for (CElement* element : TheElementList())
        if (element->GetTypeCode() == TYPE_PICTURE)
            picture = static_cast<CImage*>(element);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_filePath, target + "/PicsLogo/logo.png");
    EXPECT_TRUE(picture->m_bitmap.IsAllocated());
    CDatabaseLink& link = TheDatabaseLink();
    EXPECT_EQ(link.m_dataSource, target + "/Data/stock.csv");
    EXPECT_TRUE(link.IsConnected()) << messages.LastText().toStdString();
    EXPECT_EQ(App().loadOutcome, 0);
    document.DeleteContents();
}

// A package of many small files is made durable at once, not file by file:
// the syncs an import makes do not grow with its entries. The files are as
// they were packed, with the mode a new file gets and no leftovers; an old
// file of the same name is replaced and keeps its mode.
TEST_F(ZipPackageTest, ManyFilesAreMadeDurableTogether)
{
    const QString target = Path(QStringLiteral("many"));
    QDir().mkpath(target + "/sub");
    QFile old(target + "/sub/0.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    int syncs[2] = {0, 0};
    for (const int entries : {10, 200}) {
        CHostilePackage package;
        for (int i = 0; i < entries; ++i)
            package.Add("sub/" + std::to_string(i) + ".txt", "file " + std::to_string(i));
        const QString path = Path(QStringLiteral("many%1.zip").arg(entries));
        ASSERT_TRUE(package.Write(path));
        const int before = ZipImportSyncs();
        const CZipImportResult result = ImportZipPackage(path, target, {true, false});
        ASSERT_FALSE(result.Failed()) << result.refused.join(u'\n').toStdString();
        EXPECT_EQ(result.unpacked.size(), entries);
        syncs[entries == 10 ? 0 : 1] = ZipImportSyncs() - before;
    }
    EXPECT_EQ(syncs[0], syncs[1]);
    EXPECT_LE(syncs[1], 2);
    EXPECT_EQ(QDir(target + "/sub").entryList(QDir::Files | QDir::Hidden).size(), 200);
    QFile first(target + "/sub/0.txt");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "file 0");
    EXPECT_EQ(first.permissions() &
                  (QFileDevice::ReadOther | QFileDevice::WriteOwner | QFileDevice::ReadOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct stat made;
    ASSERT_EQ(::stat(QFile::encodeName(target + "/sub/150.txt").constData(), &made), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask);
}

// A package made to harm: names that climb out, absolute names, drive
// letters, a link, a name twice and a folder of the target that is a link
// elsewhere. Nothing lands outside the folder, each is named, and the good
// entries are unpacked.
TEST_F(ZipPackageTest, HostilePackageWritesNothingOutsideItsFolder)
{
    const QString outside = Path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString target = Path(QStringLiteral("inbox/target"));
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(outside, target + "/escape"));

    const QString package = Path(QStringLiteral("hostile.zip"));
    CHostilePackage hostile;
    hostile.Add("good.sgn", "sign");
    hostile.Add("../evil1.txt", "x");
    hostile.Add("sub/../../evil2.txt", "x");
    hostile.Add("sub\\..\\..\\evil3.txt", "x");
    hostile.Add("/tmp/evil4.txt", "x");
    hostile.Add("C:/evil5.txt", "x");
    hostile.Add("D:evil6.txt", "x");
    hostile.AddLink("pointer", "../../outside/evil7.txt");
    hostile.Add("escape/evil8.txt", "x");
    hostile.Add("twice.txt", "first");
    hostile.Add("twice.txt", "second");
    hostile.Add("ok/nested.txt", "fine");
    ASSERT_TRUE(hostile.Write(package));

    const CZipImportResult result = ImportZipPackage(package, target, {});
    EXPECT_TRUE(result.read);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.unpacked, QStringList({target + "/good.sgn", target + "/twice.txt",
                                            target + "/ok/nested.txt"}));
    EXPECT_EQ(result.firstSign, target + "/good.sgn");

    const QStringList refusedNames = {
        "../evil1.txt",   "sub/../../evil2.txt", "sub\\..\\..\\evil3.txt",
        "/tmp/evil4.txt", "C:/evil5.txt",        "D:evil6.txt",
        "pointer",        "escape/evil8.txt",    "twice.txt"};
    ASSERT_EQ(result.refused.size(), refusedNames.size())
        << result.refused.join(u'\n').toStdString();
    for (int i = 0; i < refusedNames.size(); ++i)
        EXPECT_TRUE(result.refused[i].startsWith(refusedNames[i] + ": "))
            << result.refused[i].toStdString();

    // Nothing outside: not beside the target, not in the folder the link
    // leads to, not in /tmp.
    EXPECT_EQ(
        QDir(Path(QStringLiteral("inbox"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({"target"}));
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(work.path()).entryList(QStringList{"evil*"}), QStringList());
    EXPECT_FALSE(QFile::exists("/tmp/evil4.txt"));
    EXPECT_FALSE(QFileInfo(target + "/pointer").exists());
    QFile twice(target + "/twice.txt");
    ASSERT_TRUE(twice.open(QIODevice::ReadOnly));
    EXPECT_EQ(twice.readAll(), "first");
}

// Damaged packages are refused with a reason, and the folder keeps what it
// held.
TEST_F(ZipPackageTest, DamagedPackagesAreRefusedWhole)
{
    const QString target = Path(QStringLiteral("target"));
    QDir().mkpath(target);
    QFile keep(target + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();

    const QString package = Path(QStringLiteral("p.zip"));
    CHostilePackage good;
    good.Add("keep.txt", "theirs");
    good.Add("new.txt", std::string(5000, 'n'));
    ASSERT_TRUE(good.Write(package));
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    for (const QByteArray& damaged :
         {QByteArray("not a zip at all"), bytes.left(bytes.size() / 2), QByteArray()}) {
        const QString path = Path(QStringLiteral("damaged.zip"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        const CZipImportResult result = ImportZipPackage(path, target, {});
        EXPECT_TRUE(result.Failed());
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.unpacked.isEmpty());
    }

    // Without "overwrite" a file that is there stays, and is not a failure.
    CZipImportResult result = ImportZipPackage(package, target, {});
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.kept, QStringList({target + "/keep.txt"}));
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "mine");
    keep.close();
    result = ImportZipPackage(package, target, {true, false});
    EXPECT_EQ(result.unpacked.size(), 2);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "theirs");
}

// What an export cannot pack is named, and success is claimed only for a
// whole package; a failed export leaves the old package as it was.
TEST_F(ZipPackageTest, ExportNamesWhatItLeftOut)
{
    const CZipFixture first(work.filePath(QStringLiteral("one")));
    const CZipFixture second(work.filePath(QStringLiteral("two")));
    const QString a = first.WriteSign(QStringLiteral("shelf.sgn"));
    const QString b = second.WriteSign(QStringLiteral("shelf.sgn"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    const QString broken = Path(QStringLiteral("broken.sgn"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no sign");
    file.close();

    const QString package = Path(QStringLiteral("job.zip"));
    QFile old(package);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old package");
    old.close();

    // Only a sign that cannot be read: nothing to pack, the old file stays.
    messages.Clear();
    CZipExportResult result = ExportZipPackage(package, {broken}, {});
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_GE(messages.Count(), 1) << "the unreadable sign is reported";
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old package");
    old.close();

    // Two signs of one name: both packed, the later one renamed. Their
    // pictures and data files share names but not contents: the second of
    // each is left out and named.
    CZipExportOptions options;
    options.schemaFile = true;
    result = ExportZipPackage(package, {a, broken, b}, options);
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.Complete());
    EXPECT_EQ(result.stored,
              QStringList({"shelf.sgn", "logo.png", "stock.csv", "SCHEMA.INI", "shelf (2).sgn"}));
    ASSERT_EQ(result.omitted.size(), 4) << result.omitted.join(u'\n').toStdString();
    EXPECT_TRUE(result.omitted[0].contains("broken.sgn"));
    EXPECT_TRUE(result.omitted[1].contains(QDir::toNativeSeparators(second.Folder())));
    EXPECT_EQ(PackageNames(package), result.stored);

    // A picture that is gone is named too.
    QFile::remove(first.Folder() + "/art/logo.png");
    result = ExportZipPackage(package, {a}, {});
    EXPECT_TRUE(result.written);
    ASSERT_EQ(result.omitted.size(), 1);
    EXPECT_TRUE(result.omitted[0].contains("logo.png"));

    // A folder name that is only dots is refused before anything is done.
    options.picturesToSubfolder = true;
    options.pictureSubfolder = QStringLiteral("..");
    result = ExportZipPackage(package, {a}, options);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
}

// A package that cannot be written whole (the disk is full) leaves the old
// one as it was, and no half-written file behind.
TEST_F(ZipPackageTest, FullDiskKeepsTheOldPackage)
{
    CSmallDisk disk(256);
    if (!disk.Available())
        GTEST_SKIP() << disk.Why().toStdString();
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    ASSERT_FALSE(sign.isEmpty());
    const QString package = disk.FilePath(QStringLiteral("job.zip"));
    QFile old(package);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old package");
    old.close();
    disk.Fill();
    const CZipExportResult result = ExportZipPackage(package, {sign}, {});
    disk.Unfill();
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old package");
    old.close();
    QStringList left = QDir(disk.Path()).entryList(QDir::Files);
    left.removeAll(QStringLiteral("job.zip"));
    for (const QString& name : left)
        EXPECT_FALSE(name.startsWith(QStringLiteral("job.zip"))) << name.toStdString();
}

// Damaged copies of a good package: whatever they hold, nothing lands
// outside the folder and the program goes on.
TEST_F(ZipPackageTest, DamagedPackagesNeverWriteOutsideTheirFolder)
{
    CHostilePackage good;
    good.Add("shelf.sgn", std::string(3000, 's'));
    good.Add("Pics/logo.png", std::string(5000, 'p'));
    good.Add("Data/stock.csv", "Name,Code\r\nApples,C1\r\n");
    good.Add("../up.txt", "x");
    const QString seedPath = Path(QStringLiteral("seed.zip"));
    ASSERT_TRUE(good.Write(seedPath));
    QFile seedFile(seedPath);
    ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
    const QByteArray seed = seedFile.readAll();
    seedFile.close();

    const QString area = Path(QStringLiteral("area"));
    std::mt19937 rng(2711);
    for (int round = 0; round < 200; ++round) {
        QDir(area).removeRecursively();
        QDir().mkpath(area + "/in");
        const QString package = area + "/damaged.zip";
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DamagedCopy(seed, rng));
        file.close();
        const CZipImportResult result = ImportZipPackage(package, area + "/in/target", {});
        EXPECT_EQ(QDir(area).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"damaged.zip", "in"}))
            << "round " << round;
        EXPECT_EQ(QDir(area + "/in").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"target"}))
            << "round " << round;
        // What was unpacked is whole: the files the package names in full,
        // and no more than a package of its size can hold.
        qint64 unpackedBytes = 0;
        for (const QString& path : result.unpacked) {
            EXPECT_TRUE(path.startsWith(area + "/in/target/")) << path.toStdString();
            unpackedBytes += QFileInfo(path).size();
        }
        EXPECT_LE(unpackedBytes, (16 << 20) + QFileInfo(package).size() * 1100)
            << "round " << round;
    }
}

// A package whose directory lists one packed entry many times over under
// other names: a few kilobytes that would unpack to hundreds of megabytes.
QByteArray OverlappingPackage(const QString& seedPath, int copies)
{
    CHostilePackage one;
    one.Add("f000.bin", std::string(4 << 20, '\0'));
    if (!one.Write(seedPath))
        return {};
    QFile file(seedPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto u16 = [&bytes](qsizetype at) {
        return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    const qsizetype directory = u32(end + 16);
    const qsizetype entryBytes =
        46 + u16(directory + 28) + u16(directory + 30) + u16(directory + 32);
    const QByteArray entry = bytes.mid(directory, entryBytes);
    QByteArray listing;
    for (int i = 0; i < copies; ++i) {
        QByteArray copy = entry;
        copy.replace(46, 4, QByteArray::number(1000 + i).right(3).prepend('f'));
        listing += copy;
    }
    QByteArray tail = bytes.mid(end, 22);
    const auto put16 = [&tail](int at, int v) {
        tail[at] = char(v & 0xFF);
        tail[at + 1] = char((v >> 8) & 0xFF);
    };
    put16(8, copies);
    put16(10, copies);
    put16(12, int(listing.size() & 0xFFFF));
    put16(14, int(listing.size() >> 16));
    put16(20, 0);
    return bytes.left(directory) + listing + tail;
}

// A package can unpack to no more than a package of its size can hold: one
// of entries that share their data is stopped with a message before a byte
// is written, and the damaged copies of a package never unpack beyond it.
TEST_F(ZipPackageTest, WhatAPackageUnpacksIsBoundedByItsSize)
{
    const QByteArray bomb = OverlappingPackage(Path(QStringLiteral("seed.zip")), 60);
    ASSERT_FALSE(bomb.isEmpty());
    ASSERT_LT(bomb.size(), 64 * 1024);
    const QString package = Path(QStringLiteral("bomb.zip"));
    {
        QFile out(package);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bomb);
    }
    ASSERT_EQ(PackageNames(package).size(), 60);
    const QString target = Path(QStringLiteral("target"));
    const CZipImportResult result = ImportZipPackage(package, target, {});
    EXPECT_TRUE(result.Failed());
    EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(package)))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("240 MB")) << result.error.toStdString();
    EXPECT_TRUE(result.unpacked.isEmpty());
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList());

    // A few copies of the entry are what such a package may hold, and are
    // unpacked whole.
    const QByteArray few = OverlappingPackage(Path(QStringLiteral("seed.zip")), 3);
    {
        QFile out(package);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(few);
    }
    const CZipImportResult three = ImportZipPackage(package, target, {});
    EXPECT_FALSE(three.Failed()) << three.error.toStdString();
    EXPECT_EQ(three.unpacked.size(), 3);
    EXPECT_EQ(QFileInfo(target + "/f001.bin").size(), 4 << 20);
}

// Each file of a package is held to the most a file of its kind may be,
// and the whole package to the most a package may unpack to, by what its
// directory claims: such a package is refused whole, with the size, before
// a byte is written. What a file truly unpacks to is held to its claim.
TEST_F(ZipPackageTest, EachFileIsHeldToTheBoundOfItsKind)
{
    constexpr quint32 kMiB = 1 << 20;
    const QString package = Path(QStringLiteral("claims.zip"));
    const QString shown = QDir::toNativeSeparators(package);
    // A package of one small file whose directory says it is claim bytes.
    const auto claiming = [&](const std::string& name, quint32 claim) {
        CHostilePackage one;
        one.Add(name, std::string(64 * 1024, 'x'));
        EXPECT_TRUE(one.Write(package));
        QFile file(package);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return WithClaimedSize(file.readAll(), QByteArray::fromStdString(name), claim);
    };
    const auto notUnpacked = [&](const QString& name, const QString& size) {
        return QStringLiteral("The package \"%1\" is not unpacked: its file \"%2\" would take %3.")
            .arg(shown, name, size);
    };
    // Three data files each within its bound, beside 2 MB that do not pack:
    // a package large enough to hold what they claim, were a package to
    // unpack to so much.
    const auto tooMuchInAll = [&] {
        CHostilePackage many;
        std::string noise(2 * kMiB, '\0');
        std::mt19937 rng(70);
        for (char& c : noise)
            c = char(rng());
        many.Add("noise.bin", noise);
        for (const char* name : {"a.csv", "b.csv", "c.csv"})
            many.Add(name, "Name\r\n");
        EXPECT_TRUE(many.Write(package));
        QFile file(package);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        for (const char* name : {"a.csv", "b.csv", "c.csv"})
            bytes = WithClaimedSize(bytes, name, 700 * kMiB);
        return bytes;
    };
    const struct
    {
        const char* what;
        std::function<QByteArray()> make;
        QString error;
        QString refused;
    } cases[] = {
        {"a sign", [&] { return claiming("shelf.sgn", 256 * kMiB + 1); },
         notUnpacked("shelf.sgn",
                     "268435457 bytes, more than the 256 MB (268435456 bytes) a sign may be")},
        {"number sequences", [&] { return claiming("Tabrel.sns", 16 * kMiB + 1); },
         notUnpacked("Tabrel.sns",
                     "16777217 bytes, more than the 16 MB (16777216 bytes) such a file may be")},
        {"a paper stock library", [&] { return claiming("Stock2.zel", 16 * kMiB + 1); },
         notUnpacked("Stock2.zel",
                     "16777217 bytes, more than the 16 MB (16777216 bytes) such a file may be")},
        {"a user dictionary", [&] { return claiming("Tabrel.dic", 64 * kMiB + 1); },
         notUnpacked(
             "Tabrel.dic",
             "67108865 bytes, more than the 64 MB (67108864 bytes) a user dictionary may be")},
        {"a picture", [&] { return claiming("Pics/logo.png", 1024 * kMiB + 1); },
         notUnpacked("Pics/logo.png", "1073741825 bytes, more than the 1024 MB (1073741824 bytes) "
                                      "a picture or data file may be")},
        {"more than a package may unpack to", tooMuchInAll,
         QStringLiteral("The package \"%1\" is not unpacked: its files would take 2102 MB, more "
                        "than the 2048 MB a zip package may unpack to.")
             .arg(shown)},
        {"a file that unpacks to more than it claims", [&] { return claiming("note.txt", 1000); },
         QString(), "note.txt: the entry is longer than the package says"},
    };
    const QString target = Path(QStringLiteral("target"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = c.make();
        QFile out(package);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        const CZipImportResult result = ImportZipPackage(package, target, {});
        EXPECT_TRUE(result.Failed());
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.refused, c.refused.isEmpty() ? QStringList() : QStringList{c.refused});
        EXPECT_TRUE(result.unpacked.isEmpty());
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }

    // A package larger than any is not even opened (sparse: it takes no
    // room on the disk).
    {
        QFile out(package);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(out.resize((qint64(2) << 30) + 1));
    }
    const CZipImportResult huge = ImportZipPackage(package, target, {});
    EXPECT_FALSE(huge.read);
    EXPECT_EQ(huge.error, QStringLiteral("The package \"%1\" cannot be read: it is 2147483649 "
                                         "bytes, more than the 2048 MB (2147483648 bytes) a "
                                         "zip package may be.")
                              .arg(shown));
    EXPECT_EQ(QFileInfo(package).size(), (qint64(2) << 30) + 1);
}

// Side files go in the package's root when chosen and there; one that is
// not there is no omission.
TEST_F(ZipPackageTest, ChosenSideFilesGoWhenTheyAreThere)
{
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    CZipExportOptions options;
    options.pictures = options.databases = false;
    options.serialNumbers = options.databaseFilters = options.customDictionary = true;
    const QString package = Path(QStringLiteral("side.zip"));
    CZipExportResult result = ExportZipPackage(package, {sign}, options);
    EXPECT_TRUE(result.Complete()) << result.omitted.join(u'\n').toStdString();
    EXPECT_EQ(result.stored, QStringList({"shelf.sgn"}));

    for (const char* extension : {".flf", ".dic"}) {
        QFile file(CSignApp::GetProgramFileName(QString::fromLatin1(extension)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    result = ExportZipPackage(package, {sign}, options);
    EXPECT_TRUE(result.Complete());
    EXPECT_EQ(result.stored, QStringList({"shelf.sgn", "Tabrel.flf", "Tabrel.dic"}));
}

// A side file larger than an import would unpack is left out of the
// package with its size, and the package is written without it: what an
// export writes, an import takes. The side files stay as they were.
TEST_F(ZipPackageTest, ExportLeavesOutWhatNoImportWouldUnpack)
{
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    const struct
    {
        const char* extension;
        qint64 size;
        const char* why;
    } sideFiles[] = {
        {".sns", (16 << 20) + 1,
         "it is 16777217 bytes, more than the 16 MB (16777216 bytes) such a file may be"},
        {".dic", (64 << 20) + 1,
         "it is 67108865 bytes, more than the 64 MB (67108864 bytes) a user dictionary may be"},
    };
    QStringList omitted;
    for (const auto& side : sideFiles) {
        const QString path = CSignApp::GetProgramFileName(QString::fromLatin1(side.extension));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(side.size));
        omitted << QDir::toNativeSeparators(path) + QStringLiteral(": ") + side.why;
    }
    CZipExportOptions options;
    options.pictures = options.databases = false;
    options.serialNumbers = options.customDictionary = true;
    const QString package = Path(QStringLiteral("side.zip"));
    const CZipExportResult result = ExportZipPackage(package, {sign}, options);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.omitted, omitted);
    EXPECT_EQ(result.stored, QStringList({"shelf.sgn"}));
    EXPECT_EQ(PackageNames(package), QStringList({"shelf.sgn"}));

    const CZipImportResult unpacked = ImportZipPackage(package, Path(QStringLiteral("in")), {});
    EXPECT_FALSE(unpacked.Failed()) << unpacked.error.toStdString();
    for (const auto& side : sideFiles)
        EXPECT_EQ(QFileInfo(CSignApp::GetProgramFileName(QString::fromLatin1(side.extension))).size(),
                  side.size);
}

// The package's number sequences join the program's; the program's own
// values stay.
TEST_F(ZipPackageTest, ImportMergesNewNumberSequences)
{
    LoadSequenceStore();
    const QString target = Path(QStringLiteral("t"));
    const QString package = Path(QStringLiteral("seq.zip"));
    // The side file as the program writes it.
    CSequenceStore& store = TheSequenceStore();
    store.SetValue(QStringLiteral("Shelf"), QStringLiteral("5"));
    store.SetValue(QStringLiteral("Bin"), QStringLiteral("7"));
    ASSERT_TRUE(store.Save());
    QFile sns(CSignApp::GetProgramFileName(QStringLiteral(".sns")));
    ASSERT_TRUE(sns.open(QIODevice::ReadOnly));
    CHostilePackage p;
    p.Add("Tabrel.sns", sns.readAll().toStdString());
    ASSERT_TRUE(p.Write(package));
    store.RemoveAll();
    store.SetValue(QStringLiteral("Shelf"), QStringLiteral("100"));

    const CZipImportResult result = ImportZipPackage(package, target, {});
    ASSERT_FALSE(result.Failed());
    EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Shelf")), QStringLiteral("100"));
    EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Bin")), QStringLiteral("7"));
}

// A package whose number sequences name one twice: the import says so, and
// the later one joins the program's sequences with the others.
TEST_F(ZipPackageTest, ImportOfSequencesNamedTwiceSaysSoAndTakesTheLater)
{
    LoadSequenceStore();
    const QString package = Path(QStringLiteral("twice.zip"));
    // "Shelf" twice, then "Bin", as the framework's map of names and texts.
    const QByteArray sns("\x03\x00\x05Shelf\x01" "5\x05Shelf\x02" "12\x03" "Bin\x01" "7", 25);
    CHostilePackage p;
    p.Add("Tabrel.sns", sns.toStdString());
    ASSERT_TRUE(p.Write(package));
    messages.Clear();

    const CZipImportResult result = ImportZipPackage(package, Path(QStringLiteral("t")), {});
    ASSERT_FALSE(result.Failed()) << result.error.toStdString();
    EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Shelf")), QStringLiteral("12"));
    EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Bin")), QStringLiteral("7"));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(
        "it holds two number sequences named \"Shelf\"; the later one is used"))
        << messages.LastText().toStdString();
}

// --- the dialogs, through the designer's File menu ------------------------------

template <class W> W* Control(QWidget* dialog, int id)
{
    W* w = dialog->findChild<W*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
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

class ZipDialogTest : public ZipPackageTest
{
protected:
    ZipDialogTest()
    {
        FrameHooks() = CFrameHooks();
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice& choice) {
            choices.push_back(choice);
            if (answers.isEmpty())
                return QString();
            return answers.takeFirst();
        };
        frame = std::make_unique<CMainFrame>();
        frame->UpdateActionsNow();
    }
    ~ZipDialogTest() override
    {
        if (frame)
            frame->Document().SetModifiedFlag(false);
        frame.reset();
        FrameHooks() = CFrameHooks();
    }

    // Import From Zip of the package into the folder, typed in the Import
    // box; false when the box did not come.
    bool ImportInto(const QString& package, const QString& folder)
    {
        answers = {package};
        CAnswerDialog<CZipImportDlg> answer([&](CZipImportDlg* dialog) {
            Type(Control<QLineEdit>(dialog, CZipImportDlg::IDC_FOLDER), folder);
            messages.Clear();
            Click(dialog, IDOK);
        });
        return frame->ExecuteCommand(ID_IMPORT_ZIP) && answer.Answered();
    }

    QStringList answers; // what the file boxes answer, in turn
    std::vector<CFileChoice> choices;
    std::unique_ptr<CMainFrame> frame;
};

// Export As Zip on a sign with unsaved changes: the list starts with the
// sign's file, a template added twice is listed once, Remove takes the
// selected one out, the options put pictures in a subfolder, and Save packs
// and says so; the sign being edited keeps its changes and undo steps.
TEST_F(ZipDialogTest, ExportAsZipPacksTheListedTemplates)
{
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    const QString other = fixture.WriteSign(QStringLiteral("other.sgn"));
    ASSERT_TRUE(frame->OpenSign(sign));
    auto* box = new CBox;
    box->SetBounds(nullptr, CRect(10, 10, 200, 200));
    TheElementList().AddTail(box);
    TheUndoHistory().Record(0, box);
    frame->Document().SetModifiedFlag(true);
    const int elements = TheElementList().GetCount();
    const int undoSteps = TheUndoHistory().GetCount();
    const QString package = Path(QStringLiteral("job.zip"));

    answers = {other, other, package};
    bool optionsAnswered = false;
    CAnswerDialog<CZipExport> answer([&](CZipExport* dialog) {
        auto* list = Control<QListWidget>(dialog, CZipExport::IDC_TEMPLATES);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "shelf.sgn");
        auto* templates = Control<QCheckBox>(dialog, CZipExport::IDC_INCLUDE_TEMPLATES);
        EXPECT_TRUE(templates->isChecked());
        EXPECT_FALSE(templates->isEnabled());
        Click(dialog, CZipExport::IDC_ADD);
        Click(dialog, CZipExport::IDC_ADD);
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(1);
        Click(dialog, CZipExport::IDC_REMOVE);
        EXPECT_EQ(dialog->Templates(), QStringList({sign}));

        CAnswerDialog<CExportOptionsDlg> options([&](CExportOptionsDlg* options) {
            optionsAnswered = true;
            auto* schema = Control<QCheckBox>(options, CExportOptionsDlg::IDC_SCHEMA);
            EXPECT_TRUE(schema->isEnabled()) << "the sign's database is a text file";
            EXPECT_TRUE(schema->isChecked());
            auto* folder = Control<QLineEdit>(options, CExportOptionsDlg::IDC_PICTURE_FOLDER);
            EXPECT_FALSE(folder->isEnabled());
            Control<QRadioButton>(options, CExportOptionsDlg::IDC_PICTURES_SUBFOLDER)->click();
            EXPECT_TRUE(folder->isEnabled());
            // Dots alone are refused and the dialog stays.
            Type(folder, "..");
            Click(options, IDOK);
            EXPECT_TRUE(options->isVisible());
            EXPECT_TRUE(messages.LastText().contains("\"..\""))
                << messages.LastText().toStdString();
            Type(folder, "Pics\\Logo");
            Click(options, IDOK);
        });
        Click(dialog, CZipExport::IDC_ADVANCED);

        Click(dialog, CZipExport::IDC_BROWSE); // answered with the package
        EXPECT_EQ(dialog->PackagePath(), package);
        messages.Clear();
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_EXPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(optionsAnswered);
    EXPECT_EQ(messages.LastText(),
              "Export file " + QDir::toNativeSeparators(package) + " successfully created");
    EXPECT_EQ(PackageNames(package),
              QStringList({"shelf.sgn", "PicsLogo/logo.png", "stock.csv", "SCHEMA.INI"}));
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[2].title, "Export As");
    EXPECT_TRUE(choices[2].save);

    EXPECT_TRUE(frame->Document().IsModified());
    EXPECT_EQ(frame->Document().GetPathName(), sign);
    EXPECT_EQ(TheElementList().GetCount(), elements);
    EXPECT_EQ(TheElementList().GetAt(elements - 1), box);
    EXPECT_EQ(TheUndoHistory().GetCount(), undoSteps);
    EXPECT_TRUE(frame->Canvas()->updatesEnabled()) << "the canvas paints again";

    // Saving over it asks first; No leaves it and keeps the box open.
    answers.clear();
    CAnswerDialog<CZipExport> again([&](CZipExport* dialog) {
        Type(Control<QLineEdit>(dialog, CZipExport::IDC_FILE_NAME), package);
        messages.QueueAnswer(IDNO);
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(messages.LastText().contains("already exists"));
        Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_EXPORT_ZIP));
    EXPECT_TRUE(again.Answered());
}

// Add takes several signs from one file box, each listed once however its
// name is written; the Export Options dialog's Help opens the help pages at
// the topic of zip packages.
TEST_F(ZipDialogTest, AddTakesSeveralSignsAndExportOptionsHasHelp)
{
    const CZipFixture fixture(Path(QStringLiteral("several")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    const QString second = fixture.WriteSign(QStringLiteral("second.sgn"));
    const QString third = fixture.WriteSign(QStringLiteral("third.sgn"));
    ASSERT_TRUE(frame->OpenSign(sign));
    QFile pages(CSignApp::GetHelpFilePath());
    ASSERT_TRUE(pages.open(QIODevice::WriteOnly));
    pages.write("<html><body><h2 id=\"zip\">Zip packages</h2></body></html>");
    pages.close();
    CHelpCatcher help;

    // The sign open, two more, and the open one again in other letters.
    QString upper = sign;
    upper.replace(QStringLiteral("shelf.sgn"), QStringLiteral("SHELF.sgn"));
    answers = {second + u'\n' + third + u'\n' + upper};
    bool optionsAnswered = false;
    CAnswerDialog<CZipExport> answer([&](CZipExport* dialog) {
        Click(dialog, CZipExport::IDC_ADD);
        EXPECT_EQ(dialog->Templates(), QStringList({sign, second, third}));
        auto* list = Control<QListWidget>(dialog, CZipExport::IDC_TEMPLATES);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), "third.sgn");

        CAnswerDialog<CExportOptionsDlg> options([&](CExportOptionsDlg* options) {
            optionsAnswered = true;
            auto* button = Control<QPushButton>(options, ID_HELP);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "Help");
            Click(options, ID_HELP);
            EXPECT_TRUE(options->isVisible()) << "Help leaves the dialog open";
            Click(options, IDCANCEL);
        });
        Click(dialog, CZipExport::IDC_ADVANCED);
        Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_EXPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(optionsAnswered);
    ASSERT_FALSE(choices.empty());
    EXPECT_TRUE(choices.front().multiple);
    EXPECT_FALSE(choices.front().save);
    ASSERT_EQ(help.opened.size(), 1);
    QUrl expected = QUrl::fromLocalFile(CSignApp::GetHelpFilePath());
    expected.setFragment(QStringLiteral("zip"));
    EXPECT_EQ(help.opened.front(), expected);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Import From Zip: the package is asked for, the folder typed (and made),
// the package unpacked and its sign opened; a package with refused entries
// is reported and opens nothing.
TEST_F(ZipDialogTest, ImportFromZipUnpacksAndOpensTheSign)
{
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    const QString package = Path(QStringLiteral("job.zip"));
    ASSERT_TRUE(ExportZipPackage(package, {sign}, {}).Complete());
    const QString target = Path(QStringLiteral("unpacked"));

    answers = {package};
    CAnswerDialog<CZipImportDlg> answer([&](CZipImportDlg* dialog) {
        EXPECT_EQ(Control<QLabel>(dialog, CZipImportDlg::IDC_PACKAGE)->text(),
                  QDir::toNativeSeparators(package));
        EXPECT_FALSE(Control<QCheckBox>(dialog, CZipImportDlg::IDC_OVERWRITE)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(dialog, CZipImportDlg::IDC_SKIP_OLDER)->isChecked());
        Type(Control<QLineEdit>(dialog, CZipImportDlg::IDC_FOLDER), target);
        messages.Clear();
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_IMPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Import From");
    EXPECT_FALSE(choices[0].save);
    EXPECT_EQ(messages.LastText(),
              "'" + QDir::toNativeSeparators(package) + "' successfully imported");
    EXPECT_EQ(frame->Document().GetPathName(), target + "/shelf.sgn");
    EXPECT_EQ(TheDatabaseLink().m_dataSource, target + "/stock.csv");

    // A hostile package: reported entry by entry, nothing opened.
    const QString hostile = Path(QStringLiteral("hostile.zip"));
    CHostilePackage bad;
    bad.Add("first.sgn", "no sign");
    bad.Add("../evil.txt", "x");
    ASSERT_TRUE(bad.Write(hostile));
    answers = {hostile};
    CAnswerDialog<CZipImportDlg> refuse([&](CZipImportDlg* dialog) {
        Type(Control<QLineEdit>(dialog, CZipImportDlg::IDC_FOLDER), Path("other"));
        messages.Clear();
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_IMPORT_ZIP));
    ASSERT_TRUE(refuse.Answered());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith("Error importing from"));
    EXPECT_TRUE(messages.LastText().contains("../evil.txt: the name climbs out of the folder"))
        << messages.LastText().toStdString();
    EXPECT_EQ(frame->Document().GetPathName(), target + "/shelf.sgn") << "nothing else opened";
    EXPECT_FALSE(QFile::exists(Path("evil.txt")));
}

// Import From Zip of a package whose sequences file names "Shelf" twice,
// into a folder that has a sequences file of its own: with "Overwrite
// existing files" off as with it on, the program takes the package's
// sequences it lacks ("Shelf" as the later entry gives it), keeps its own
// value of one it has, and says once that the package names one twice. Off,
// the folder's file stays as it was and gives nothing.
TEST_F(ZipDialogTest, ImportTakesThePackagesSequencesWithOverwriteOnAndOff)
{
    const QString sequences =
        QFileInfo(CSignApp::GetProgramFileName(QStringLiteral(".sns"))).fileName();
    // "Shelf" twice, "Bin" and "Aisle", as the framework's map of names and texts.
    const QByteArray packed("\x04\x00\x05Shelf\x01"
                            "5\x05Shelf\x02"
                            "12\x03"
                            "Bin\x01"
                            "7"
                            "\x05"
                            "Aisle\x01"
                            "1",
                            33);
    const QByteArray there("\x01\x00\x03Old\x01"
                           "3",
                           8);
    const QString package = Path(QStringLiteral("twice.zip"));
    CHostilePackage p;
    p.Add(sequences.toStdString(), packed.toStdString());
    ASSERT_TRUE(p.Write(package));
    const QString twice = QStringLiteral("it holds two number sequences named \"Shelf\"; the later "
                                         "one is used");

    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
        TheSequenceStore().RemoveAll();
        TheSequenceStore().SetValue(QStringLiteral("Aisle"), QStringLiteral("40"));
        const QString target = Path(overwrite ? QStringLiteral("on") : QStringLiteral("off"));
        ASSERT_TRUE(QDir().mkpath(target));
        {
            QFile file(QDir(target).filePath(sequences));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(there), there.size());
        }

        answers = {package};
        CAnswerDialog<CZipImportDlg> answer([&](CZipImportDlg* dialog) {
            Type(Control<QLineEdit>(dialog, CZipImportDlg::IDC_FOLDER), target);
            auto* box = Control<QCheckBox>(dialog, CZipImportDlg::IDC_OVERWRITE);
            // A click on the box itself, at the left of its text.
            if (box->isChecked() != overwrite)
                QTest::mouseClick(box, Qt::LeftButton, {},
                                  QPoint(box->height() / 2, box->height() / 2));
            EXPECT_EQ(box->isChecked(), overwrite);
            messages.Clear();
            Click(dialog, IDOK);
        });
        ASSERT_TRUE(frame->ExecuteCommand(ID_IMPORT_ZIP));
        ASSERT_TRUE(answer.Answered());

        EXPECT_EQ(TheSequenceStore().Names(), QStringList({"Aisle", "Shelf", "Bin"}));
        EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Shelf")), "12");
        EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Bin")), "7");
        EXPECT_EQ(TheSequenceStore().GetValue(QStringLiteral("Aisle")), "40");
        // Named as the file it was read from: the one unpacked, else the
        // package's own.
        const QString named = QDir::toNativeSeparators(overwrite ? QDir(target).filePath(sequences)
                                                                 : package + u'/' + sequences);
        int told = 0;
        for (const auto& message : messages.Messages()) {
            if (message.text.contains(twice)) {
                ++told;
                EXPECT_TRUE(message.text.contains(u'"' + named + u'"'))
                    << message.text.toStdString();
            }
        }
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(messages.LastText().startsWith("'" + QDir::toNativeSeparators(package) +
                                                   "' successfully imported"))
            << messages.LastText().toStdString();
        EXPECT_EQ(messages.Count(), 2);

        QFile file(QDir(target).filePath(sequences));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), overwrite ? packed : there);
    }
}

// Import From Zip of a bomb: a package of a quarter of a megabyte whose sign
// unpacks to more than any sign may be. It is refused with the sign's size
// before anything is written, and the sign being edited stays open.
TEST_F(ZipDialogTest, ImportOfABombIsRefusedWithTheSizeOfItsSign)
{
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    ASSERT_TRUE(frame->OpenSign(sign));
    const int elements = TheElementList().GetCount();
    const QString bomb = Path(QStringLiteral("bomb.zip"));
    ASSERT_TRUE(WriteZerosPackage(bomb, "big.sgn", (qint64(256) << 20) + 1));
    ASSERT_LT(QFileInfo(bomb).size(), 1 << 20);
    const QDateTime packed = QFileInfo(bomb).lastModified();
    const QString target = Path(QStringLiteral("unpacked"));

    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(ImportInto(bomb, target));
        ASSERT_EQ(messages.Count(), 1);
        const QString shown = QDir::toNativeSeparators(bomb);
        EXPECT_EQ(messages.LastText(),
                  QStringLiteral("Error importing from '%1'\n\nThe package \"%1\" is not "
                                 "unpacked: its file \"big.sgn\" would take 268435457 bytes, "
                                 "more than the 256 MB (268435456 bytes) a sign may be.")
                      .arg(shown));
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(frame->Document().GetPathName(), sign);
        EXPECT_EQ(TheElementList().GetCount(), elements);
    }
    EXPECT_EQ(QFileInfo(bomb).lastModified(), packed);
}

// A package whose sign refers back to an OLE object that the reader leaves
// out: the sign is unpacked and then refused as damaged when it is opened,
// instead of crashing the designer.
TEST_F(ZipDialogTest, ImportedSignReferringBackToALeftOutObjectIsRefusedAsDamaged)
{
    const QString package = Path(QStringLiteral("back.zip"));
    const QByteArray sign = SignReferringBackToAnOleObject();
    CHostilePackage p;
    p.Add("back.sgn", sign.toStdString());
    ASSERT_TRUE(p.Write(package));
    const QString target = Path(QStringLiteral("unpacked"));

    ASSERT_TRUE(ImportInto(package, target));
    EXPECT_EQ(messages.LastText(),
              "The sign \"back.sgn\" is damaged or is not a sign, and cannot be opened.");
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    EXPECT_EQ(TheElementList().GetCount(), 0);
    // the file unpacked stays as it came
    QFile unpacked(target + "/back.sgn");
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), sign);
}

// The folder box: "->" finds a typed folder or says it cannot, and New
// Folder makes one inside the current folder and selects it.
// Export As Zip's Add lists the signs of the folder with each column whole:
// the names, sizes, types and dates.
TEST_F(ZipDialogTest, AddBoxShowsItsColumnsWhole)
{
    const CZipFixture fixture(Path(QStringLiteral("several")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    fixture.WriteSign(QStringLiteral("Shelf edge label for the bakery counter, winter.sgn"));
    ASSERT_TRUE(frame->OpenSign(sign));
    FrameHooks().chooseFile = nullptr;
    frame->show();
    const CFreshFileBoxColumns fresh;
    QStringList cut;
    bool listed = false;
    bool sideBySide = false;
    CAnswerDialog<CZipExport> answer([&](CZipExport* dialog) {
        CAnswerDialog<QFileDialog> add([&](QFileDialog* box) {
            EXPECT_EQ(box->windowTitle(), "Add");
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
            QTreeView* details = FileBoxDetails(*box);
            ASSERT_NE(details, nullptr);
            listed = QTest::qWaitFor(
                [&] { return details->model()->rowCount(details->rootIndex()) >= 2; }, 5000);
            (void)QTest::qWaitFor([&] { return CutColumnTexts(*details).isEmpty(); }, 2000);
                cut = CutColumnTexts(*details);
            sideBySide = QTest::qWaitFor([&] { return ColumnsSideBySide(*box, *details); }, 2000);
            box->reject();
        });
        Click(dialog, CZipExport::IDC_ADD);
        EXPECT_TRUE(add.Answered());
        Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_EXPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(listed);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(sideBySide);
}

// Import From Zip opens its folder tree at the folder it will unpack to:
// that folder is the current one, shown, with the folders above it open.
TEST_F(ZipDialogTest, ImportTreeOpensAtTheTargetFolder)
{
    const CZipFixture fixture(Path(QStringLiteral("original")));
    const QString sign = fixture.WriteSign(QStringLiteral("shelf.sgn"));
    const QString package = Path(QStringLiteral("job.zip"));
    ASSERT_TRUE(ExportZipPackage(package, {sign}, {}).Complete());
    ASSERT_TRUE(frame->OpenSign(sign));
    frame->show();
    const QString target = QFileInfo(sign).absolutePath();

    answers = {package};
    QString current;
    bool shown = false;
    QStringList closed;
    CAnswerDialog<CZipImportDlg> answer([&](CZipImportDlg* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* tree = Control<QTreeView>(dialog, CZipImportDlg::IDC_TREE);
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_NE(model, nullptr);
        const auto settled = [&] {
            const QModelIndex index = tree->currentIndex();
            if (!index.isValid() || model->filePath(index) != target)
                return false;
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                if (!tree->isExpanded(up))
                    return false;
            return tree->viewport()->rect().intersects(tree->visualRect(index));
        };
        (void)QTest::qWaitFor(settled, 5000);
        const QModelIndex index = tree->currentIndex();
        current = model->filePath(index);
        shown = tree->viewport()->rect().intersects(tree->visualRect(index));
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            if (!tree->isExpanded(up))
                closed << model->filePath(up);
        Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_IMPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(current, target);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed.isEmpty()) << closed.join(u' ').toStdString();
}

TEST_F(ZipDialogTest, ImportDialogFindsAndMakesFolders)
{
    const QString package = Path(QStringLiteral("p.zip"));
    CHostilePackage p;
    p.Add("a.txt", "a");
    ASSERT_TRUE(p.Write(package));
    QDir().mkpath(Path("base/inner"));
    CZipImportDlg dialog(package, Path("base"));
    auto* folder = Control<QLineEdit>(&dialog, CZipImportDlg::IDC_FOLDER);
    EXPECT_EQ(folder->text(), QDir::toNativeSeparators(Path("base")));

    Type(folder, Path("base/missing"));
    Click(&dialog, CZipImportDlg::IDC_GO_TO);
    EXPECT_EQ(messages.LastText(), "Could not find the folder '" + Path("base/missing") + "'");
    Type(folder, Path("base/inner"));
    Click(&dialog, CZipImportDlg::IDC_GO_TO);
    EXPECT_TRUE(dialog.findChild<QTreeView*>()->currentIndex().isValid());

    CAnswerDialog<CCreateFolderDlg> create([&](CCreateFolderDlg* made) {
        // A folder that is there already cannot be made again.
        Type(Control<QLineEdit>(made, CCreateFolderDlg::IDC_NAME), "..");
        Click(made, IDOK);
        EXPECT_TRUE(made->isVisible());
        EXPECT_TRUE(messages.LastText().startsWith("Unable to create the folder"));
        Type(Control<QLineEdit>(made, CCreateFolderDlg::IDC_NAME), "fresh");
        Click(made, IDOK);
    });
    Click(&dialog, CZipImportDlg::IDC_NEW_FOLDER);
    ASSERT_TRUE(create.Answered());
    EXPECT_TRUE(QFileInfo(Path("base/inner/fresh")).isDir());
    EXPECT_EQ(folder->text(), QDir::toNativeSeparators(Path("base/inner/fresh")));
}

// --- a job moved to another machine ------------------------------------------------

// A program folder of its own with the stock library, and the designer
// started in it through its application object.
class CDesignerOnHome
{
public:
    CDesignerOnHome()
    {
        WriteLabelStockLibrary(home);
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        if (app.InitInstance({"tabrel"}))
            frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
        if (frame)
            frame->resize(1200, 860);
    }
    ~CDesignerOnHome()
    {
        if (frame)
            frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }

    CTestHome home;
    CAppContext context;
    CSignApp app;
    CMainFrame* frame = nullptr;
};

// The whole text of a PDF's first page.
QString FirstPageText(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-f", "1", "-l", "1", "-enc", "UTF-8", pdf, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// How many label cells of the first row show the red picture.
int RedCells(const QImage& page, int dpi)
{
    int cells = 0;
    for (int column = 0; column < 3; ++column) {
        // The picture lies 10 mm into its cell; the cells are 66 mm apart,
        // the first 7.2 mm and 12.9 mm in.
        const int x = qRound((72 + column * 660 + 100 + 20) * dpi / 254.0);
        const int y = qRound((129 + 100 + 20) * dpi / 254.0);
        const QColor colour = page.pixelColor(x, y);
        if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80)
            ++cells;
    }
    return cells;
}

// A sign with a picture and a CSV link is packed with Export As Zip on one
// home, the originals go, and on another home Import From Zip unpacks it,
// opens it and prints one label per record: each label has the picture
// and its record's name.
TEST(ZipHomesTest, SignPackedOnOneHomeIsUnpackedAndPrintedOnAnother)
{
    EnsureWidgetApp();
    RegisterAllClasses();
    CMessageResponder messages;
    QTemporaryDir exchange;
    const QString package = exchange.filePath("job.zip");
    QStringList answers;
    FrameHooks() = CFrameHooks();
    const auto install = [&answers] {
        FrameHooks().chooseFile = [&answers](QWidget*, const CFileChoice&) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    };

    {
        CDesignerOnHome first;
        ASSERT_NE(first.frame, nullptr) << messages.LastText().toStdString();
        install();
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        const CZipFixture fixture(first.home.FilePath("work"));
        ASSERT_TRUE(fixture.FillSign()) << messages.LastText().toStdString();
        auto* name = static_cast<CText*>(TheElementList().CreateElement("CText"));
        name->BeginCreate(nullptr, 100, 250);
        name->m_name = "Name";
        name->SetDataSource(SOURCE_DATABASE, "Name");
        const QString sign = fixture.Folder() + "/signs/shelf.sgn";
        answers = {sign};
        first.frame->UpdateActionsNow();
        ASSERT_TRUE(first.frame->ExecuteCommand(ID_FILE_SAVE_AS));
        ASSERT_TRUE(QFile::exists(sign));

        CAnswerDialog<CZipExport> answer([&](CZipExport* dialog) {
            Type(Control<QLineEdit>(dialog, CZipExport::IDC_FILE_NAME), package);
            messages.Clear();
            Click(dialog, IDOK);
        });
        ASSERT_TRUE(first.frame->ExecuteCommand(ID_EXPORT_ZIP));
        ASSERT_TRUE(answer.Answered());
        EXPECT_TRUE(messages.LastText().endsWith("successfully created"))
            << messages.LastText().toStdString();
        FrameHooks().chooseFile = nullptr;
    }
    ASSERT_TRUE(QFile::exists(package));

    CDesignerOnHome second;
    ASSERT_NE(second.frame, nullptr) << messages.LastText().toStdString();
    install();
    const QString target = second.home.FilePath("arrived");
    answers = {package};
    CAnswerDialog<CZipImportDlg> answer([&](CZipImportDlg* dialog) {
        Type(Control<QLineEdit>(dialog, CZipImportDlg::IDC_FOLDER), target);
        messages.Clear();
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(second.frame->ExecuteCommand(ID_IMPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(messages.LastText().endsWith("successfully imported"))
        << messages.LastText().toStdString();
    ASSERT_EQ(second.frame->Document().GetPathName(), target + "/shelf.sgn");
    EXPECT_EQ(App().loadOutcome, 0) << "nothing had to be looked for";
    ASSERT_TRUE(TheDatabaseLink().IsConnected());
    EXPECT_EQ(TheDatabaseLink().m_dataSource, target + "/stock.csv");

    // Printed with Print All from the print station into a PDF file.
    const QString pdf = second.home.FilePath("labels.pdf");
    second.frame->UpdateActionsNow();
    ASSERT_TRUE(second.frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(second.frame);
    ASSERT_TRUE(commands->IsStationOpen());
    CPrintBatchDlg* batch = commands->BatchDialog();
    answers = {pdf};
    auto* destination =
        batch->findChild<QComboBox*>(QStringLiteral("id%1").arg(CPrintBatchDlg::IDC_DESTINATION));
    destination->setFocus();
    QTest::keyClick(destination, Qt::Key_Down);
    ASSERT_EQ(batch->Destination(), 1);
    second.frame->UpdateActionsNow();
    QAction* printAll = second.frame->Action(ID_RECORD_PRINT_ALL);
    ASSERT_TRUE(printAll->isEnabled());
    messages.SetDefaultAnswer(IDYES);
    printAll->trigger();
    auto* back =
        batch->findChild<QPushButton*>(QStringLiteral("id%1").arg(CPrintBatchDlg::IDC_RETURN));
    back->click();
    back->click();

    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString text = FirstPageText(pdf);
    for (const QString& record : ZipFixtureNames())
        EXPECT_TRUE(text.contains(record)) << record.toStdString() << " in " << text.toStdString();
    const int dpi = 100;
    const QImage page = RenderPdfPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(RedCells(page, dpi), 3) << "the picture on every label";
    FrameHooks() = CFrameHooks();
}

} // namespace

#include "ZipPackageTest.moc"
