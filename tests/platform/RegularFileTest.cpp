#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNotRegular = QStringLiteral("it is not a regular file");
const QString kProc = QStringLiteral("it is a file of the kernel's own file system (proc)");

class RegularFileTest : public ::testing::Test
{
protected:
    RegularFileTest()
    {
        QFile file(dir.filePath("plain.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kText);
        file.close();
        EXPECT_TRUE(QDir().mkdir(dir.filePath("folder")));
        EXPECT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        EXPECT_TRUE(QFile::link("/dev/zero", dir.filePath("zero-link")));
        EXPECT_TRUE(QFile::link(dir.filePath("pipe"), dir.filePath("pipe-link")));
        EXPECT_TRUE(QFile::link(dir.filePath("plain.txt"), dir.filePath("plain-link")));
        // Regular and empty by what stat says, and read without end.
        EXPECT_TRUE(QFile::link("/proc/self/pagemap", dir.filePath("pagemap-link")));
    }

    const QByteArray kText = QByteArrayLiteral("Name\r\nApples\r\n");
    QTemporaryDir dir;
};

// A size over a bound is told as it is, never rounded up past it: whole
// megabytes as they are, else megabytes cut to two decimals, and bytes where
// two decimals would not tell the size from the bound, with the bound's
// bytes beside it. Decimals are written with the user's separator.
TEST(FileSizeText, SizesOverABoundAreToldAsTheyAre)
{
    constexpr qint64 kMiB = 1 << 20;
    const struct
    {
        const char* locale;
        qint64 size;
        CFileBound bound;
        const char* why;
    } cases[] = {
        {"C", 14, {13}, "it is 14 bytes, more than the 13 bytes such a file may be"},
        // Just over.
        {"C", 4 * kMiB + 1, kProfileFileBound,
         "it is 4194305 bytes, more than the 4 MB (4194304 bytes) a settings file may be"},
        {"C", 4 * kMiB + kMiB / 100, kProfileFileBound,
         "it is 4204789 bytes, more than the 4 MB (4194304 bytes) a settings file may be"},
        {"C", 4 * kMiB + kMiB / 100 + 1, kProfileFileBound,
         "it is 4.01 MB, more than the 4 MB a settings file may be"},
        {"C", kSignFileBound.bytes + 1, kSignFileBound,
         "it is 268435457 bytes, more than the 256 MB (268435456 bytes) a sign may be"},
        {"C", kPackageBound.bytes + kMiB / 2, kPackageBound,
         "it is 2048.50 MB, more than the 2048 MB a zip package may be"},
        // Well over: cut, never rounded up.
        {"C", 5 * kMiB + 73401, kProfileFileBound,
         "it is 5.07 MB, more than the 4 MB a settings file may be"},
        {"C", 6 * kMiB - 1, kProfileFileBound,
         "it is 5.99 MB, more than the 4 MB a settings file may be"},
        {"C", 65 * kMiB + 83885, kUserDictionaryBound,
         "it is 65.07 MB, more than the 64 MB a user dictionary may be"},
        // Whole megabytes.
        {"C", 5 * kMiB, kProfileFileBound, "it is 5 MB, more than the 4 MB a settings file may be"},
        {"C", 17 * kMiB, kSideFileBound, "it is 17 MB, more than the 16 MB such a file may be"},
        {"C", 2 * kMiB, kBrandingFileBound,
         "it is 2 MB, more than the 1 MB a branding file may be"},
        // A bound of no whole megabytes that two decimals do not tell apart.
        {"C",
         3 * kMiB / 2 + 200,
         {3 * kMiB / 2 + 100},
         "it is 1573064 bytes, more than the 1572964 bytes such a file may be"},
        {"C",
         3 * kMiB,
         {3 * kMiB / 2 + 100},
         "it is 3 MB, more than the 1.50 MB such a file may be"},
        // The user's decimal separator.
        {"de_DE", 5 * kMiB + 73401, kProfileFileBound,
         "it is 5,07 MB, more than the 4 MB a settings file may be"},
        {"de_DE", 4 * kMiB + 1, kProfileFileBound,
         "it is 4194305 bytes, more than the 4 MB (4194304 bytes) a settings file may be"},
    };
    const QLocale previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.size));
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(TooLargeReason(c.size, c.bound).toStdString(), c.why);
    }
    QLocale::setDefault(previous);
}

// Every way in refuses what is not a regular file at once (a FIFO that
// held up open() would keep this test from ever returning) and takes a
// regular file, also through a link.
TEST_F(RegularFileTest, OnlyRegularFilesAreOpened)
{
    const struct
    {
        QString path;
        QString why; // empty: taken
    } cases[] = {
        {dir.filePath("plain.txt"), QString()},
        {dir.filePath("plain-link"), QString()},
        {dir.filePath("folder"), kNotRegular},
        {QStringLiteral("/dev/zero"), kNotRegular},
        {dir.filePath("pipe"), kNotRegular},
        {dir.filePath("zero-link"), kNotRegular},
        {dir.filePath("pipe-link"), kNotRegular},
        {QStringLiteral("/proc/self/pagemap"), kProc},
        {QStringLiteral("/proc/self/status"), kProc},
        {dir.filePath("pagemap-link"), kProc},
        {dir.filePath("missing.txt"), QStringLiteral("No such file or directory")},
        {QString(), QStringLiteral("No such file or directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const bool taken = c.why.isEmpty();
        QString why;
        EXPECT_EQ(IsRegularFile(c.path, &why), taken);
        EXPECT_EQ(why, c.why);

        why.clear();
        const int fd = OpenRegularFileDescriptor(c.path, &why);
        EXPECT_EQ(fd >= 0, taken);
        EXPECT_EQ(why, c.why);
        if (fd >= 0) {
            // Blocking again, and not handed on to programs started later.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }

        why.clear();
        CRegularFile file;
        EXPECT_EQ(OpenRegularFile(c.path, file, &why), taken);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(file.isOpen(), taken);
        if (taken) {
            EXPECT_EQ(file.readAll(), kText);
        }

        why.clear();
        QByteArray bytes = "left alone";
        EXPECT_EQ(ReadRegularFile(c.path, 1 << 20, &bytes, &why), taken);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(bytes, taken ? kText : QByteArray("left alone"));
    }
}

// A file is read no further than the size it had when it was opened, by
// whatever reads it, though it grows meanwhile; a seek back reads it again.
TEST_F(RegularFileTest, ReadingStopsAtTheSizeWhenOpened)
{
    const QString path = dir.filePath("plain.txt");
    CRegularFile file;
    ASSERT_TRUE(OpenRegularFile(path, file));
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    ASSERT_EQ(writer.write(QByteArray(1 << 20, 'x')), 1 << 20);
    writer.close();

    EXPECT_EQ(file.size(), kText.size());
    EXPECT_EQ(file.read(4), kText.left(4));
    EXPECT_EQ(file.readAll(), kText.mid(4));
    EXPECT_TRUE(file.read(1).isEmpty());
    EXPECT_TRUE(file.atEnd());
    ASSERT_TRUE(file.seek(2));
    EXPECT_EQ(file.readAll(), kText.mid(2));
}

// A file is opened, or read whole, up to the bound of its kind and refused
// beyond it without a byte read, with its size and the bound in the reason;
// a file exactly at its bound is taken. The large files are sparse.
TEST_F(RegularFileTest, FilesAreTakenUpToTheBoundOfTheirKind)
{
    const QString path = dir.filePath("plain.txt");
    const qint64 size = kText.size();
    const QString sparse = dir.filePath("sparse.sgn");
    const struct
    {
        QString path;
        qint64 size; // of a sparse file; 0: the text file
        CFileBound bound;
        QString why; // empty: taken
    } cases[] = {
        {path, 0, size + 1, QString()},
        {path, 0, size, QString()},
        {path, 0, size - 1, "it is 14 bytes, more than the 13 bytes such a file may be"},
        {path,
         0,
         {0, "a branding file"},
         "it is 14 bytes, more than the 0 bytes a branding file may be"},
        {sparse, kSignFileBound.bytes, kSignFileBound, QString()},
        {sparse, kSignFileBound.bytes + 1, kSignFileBound,
         "it is 268435457 bytes, more than the 256 MB (268435456 bytes) a sign may be"},
        {sparse, (1 << 20) + 1, kBrandingFileBound,
         "it is 1048577 bytes, more than the 1 MB (1048576 bytes) a branding file may be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        if (c.size > 0) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(c.size));
        }
        const bool taken = c.why.isEmpty();
        CRegularFile file;
        QString why;
        EXPECT_EQ(OpenRegularFile(c.path, file, c.bound, &why), taken);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(file.isOpen(), taken);
        if (taken) {
            EXPECT_EQ(file.size(), c.size > 0 ? c.size : size);
        }

        if (c.size > 0)
            continue; // not read into memory
        QByteArray bytes = "left alone";
        why.clear();
        EXPECT_EQ(ReadRegularFile(c.path, c.bound, &bytes, &why), taken);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(bytes, taken ? kText : QByteArray("left alone"));
    }
    // An empty file is read as nothing.
    QFile(dir.filePath("empty.txt")).open(QIODevice::WriteOnly);
    QByteArray bytes = "left alone";
    EXPECT_TRUE(ReadRegularFile(dir.filePath("empty.txt"), 0, &bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

} // namespace
