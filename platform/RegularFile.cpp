/*
 * Opens files for reading only when they are regular files outside the kernel's own file systems,
 * and turns sizes into the words the user reads. The type is checked on the path, then again on a
 * descriptor opened without blocking, so a FIFO cannot hold up the open and a file swapped in
 * meanwhile is still caught. OpenRegularFile wraps that descriptor in a CRegularFile and records
 * the size at that moment, and its readData never reads past it. ReadRegularFile and FileHolds
 * build on the bounded open, and TooLargeReason on the size texts.
 */
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Puts the reason in *why when the caller asked for one, and returns false so a refusal fits in
// one return statement.
bool Refuse(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

QString NotRegular()
{
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

QString SystemError(int code)
{
    return qt_error_string(code);
}

// The kernel's own file systems, by the magic number statfs gives, with the
// name the user knows them by. Their files tell nothing true of their size:
// an empty one may read without end, and reading one may do something.
struct KernelFileSystem
{
    unsigned long magic;
    const char* name;
};
constexpr KernelFileSystem kKernelFileSystems[] = {
    {PROC_SUPER_MAGIC, "proc"},
    {SYSFS_MAGIC, "sys"},
    {DEBUGFS_MAGIC, "debugfs"},
    {TRACEFS_MAGIC, "tracefs"},
    {SECURITYFS_MAGIC, "securityfs"},
    {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"},
    {0x62656570, "configfs"},
    {BPF_FS_MAGIC, "bpf"},
    {PSTOREFS_MAGIC, "pstore"},
    {EFIVARFS_MAGIC, "efivarfs"},
    {DEVPTS_SUPER_MAGIC, "devpts"},
    {BINFMTFS_MAGIC, "binfmt_misc"},
    {0x65735543, "fusectl"},
    {SELINUX_MAGIC, "selinuxfs"},
    {SMACK_MAGIC, "smackfs"},
};

// Whether fs is one of them; *why then says so.
bool OnKernelFileSystem(const struct statfs& fs, QString* why)
{
    // Compares the statfs type against each entry of the table, with both sides taken as unsigned
    // long.
    for (const auto& kernel : kKernelFileSystems) {
        if ((unsigned long)fs.f_type == kernel.magic) {
            Refuse(why, QCoreApplication::translate(
                            "RegularFile", "it is a file of the kernel's own file system (%1)")
                            .arg(QLatin1String(kernel.name)));
            return true;
        }
    }
    return false;
}

void CloseDescriptor(int fd)
{
    // Keeps errno as close left it, so a caller who reads errno after a refusal sees the error
    // that caused it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace

bool IsRegularFile(const QString& path, QString* why)
{
    // An empty path is refused with the system's text for a missing file, without asking the
    // kernel.
    if (path.isEmpty())
        return Refuse(why, SystemError(ENOENT));
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Refuse(why, SystemError(errno));
    if (!S_ISREG(st.st_mode))
        return Refuse(why, NotRegular());
    // Checked only after stat has found a regular file, so a folder or device gets the "not a
    // regular file" reason.
    struct statfs fs;
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return Refuse(why, SystemError(errno));
    if (OnKernelFileSystem(fs, why))
        return false;
    return true;
}

int OpenRegularFileDescriptor(const QString& path, QString* why)
{
    // Looked at first, so that a device is not even opened (opening one can
    // do something of its own); the descriptor is looked at again below.
    if (!IsRegularFile(path, why))
        return -1;
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open of a FIFO swapped in after the path check from waiting for a
        // writer. Opens interrupted by a signal are retried.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Refuse(why, SystemError(errno));
        return -1;
    }
    struct stat st;
    // The type and file system are taken again from the descriptor itself, since the path may now
    // name something else than it did when it was checked.
    if (::fstat(fd, &st) != 0) {
        Refuse(why, SystemError(errno));
        CloseDescriptor(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        Refuse(why, NotRegular());
        CloseDescriptor(fd);
        return -1;
    }
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) {
        Refuse(why, SystemError(errno));
        CloseDescriptor(fd);
        return -1;
    }
    if (OnKernelFileSystem(fs, why)) {
        CloseDescriptor(fd);
        return -1;
    }
    // Blocking is switched back on, because the caller reads the descriptor as an ordinary file.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Refuse(why, SystemError(errno));
        CloseDescriptor(fd);
        return -1;
    }
    return fd;
}

qint64 CRegularFile::size() const
{
    // Once open, the size is the one recorded at opening, even if the file grows or shrinks on
    // disk. When closed, QFile answers as usual.
    return isOpen() ? m_limit : QFile::size();
}

qint64 CRegularFile::readData(char* data, qint64 maxSize)
{
    // Where the descriptor stands, not where the reader thinks it is: the
    // device reads ahead into a buffer of its own.
    const off_t at = ::lseek(handle(), 0, SEEK_CUR);
    if (at < 0)
        return -1;
    // Example: with a limit of 1000 and the descriptor at 900, at most 100 bytes are asked for. At
    // 1000 or beyond, 0 reports the end.
    const qint64 left = m_limit - qint64(at);
    if (left <= 0)
        return 0;
    return QFile::readData(data, std::min(maxSize, left));
}

bool OpenRegularFile(const QString& path, CRegularFile& file, QString* why)
{
    if (file.isOpen())
        return Refuse(why, QCoreApplication::translate("RegularFile", "it is open already"));
    const int fd = OpenRegularFileDescriptor(path, why);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString error = file.errorString();
        ::close(fd);
        return Refuse(why, error);
    }
    // Called as QFile::size, because the override would return m_limit, which is still 0 at this
    // point.
    file.m_limit = file.QFile::size();
    return true;
}

namespace {

constexpr qint64 kMegabyte = 1 << 20;

QString BytesText(qint64 bytes)
{
    return QCoreApplication::translate("RegularFile", "%1 bytes").arg(bytes);
}

// Hundredths of a megabyte in the size, cut.
qint64 Hundredths(qint64 bytes)
{
    // Whole megabytes and the remainder are scaled apart, so bytes are never multiplied by 100.
    // Example: 5,767,168 bytes gives 500 + 524,288*100/1,048,576 = 550.
    return bytes / kMegabyte * 100 + bytes % kMegabyte * 100 / kMegabyte;
}

} // namespace

QString FileSizeText(qint64 bytes)
{
    if (bytes < kMegabyte)
        return BytesText(bytes);
    const qint64 whole = bytes / kMegabyte;
    if (bytes % kMegabyte == 0)
        return QCoreApplication::translate("RegularFile", "%1 MB").arg(whole);
    // Example: 4,194,305 bytes gives 400 hundredths, so cents is 0 and the text falls back to
    // "4194305 bytes" instead of "4 MB".
    const qint64 cents = Hundredths(bytes) % 100;
    if (cents == 0)
        return BytesText(bytes);
    return QCoreApplication::translate("RegularFile", "%1%2%3 MB")
        .arg(whole)
        .arg(QLocale().decimalPoint())
        .arg(cents, 2, 10, QLatin1Char('0'));
}

CSizeOverBound SizeOverBoundTexts(qint64 size, qint64 bound)
{
    CSizeOverBound told{FileSizeText(size), FileSizeText(bound)};
    const bool sizeInBytes = size < kMegabyte || told.size == BytesText(size);
    const bool boundInBytes = bound < kMegabyte || told.bound == BytesText(bound);
    // Example: size 5,767,169 and bound 5,767,168 both read "5.50 MB", so both are told in bytes.
    if (!sizeInBytes && !boundInBytes && Hundredths(size) <= Hundredths(bound)) {
        told.size = BytesText(size);
        told.bound = BytesText(bound);
    } else if (sizeInBytes && !boundInBytes) {
        told.bound =
            QCoreApplication::translate("RegularFile", "%1 (%2)").arg(told.bound, BytesText(bound));
    }
    return told;
}

QString TooLargeReason(qint64 size, const CFileBound& bound)
{
    const CSizeOverBound told = SizeOverBoundTexts(size, bound.bytes);
    return QCoreApplication::translate("RegularFile", "it is %1, more than the %2 %3 may be")
        .arg(told.size, told.bound, QCoreApplication::translate("RegularFile", bound.kind));
}

bool OpenRegularFile(const QString& path, CRegularFile& file, const CFileBound& bound,
                     QString* why)
{
    if (!OpenRegularFile(path, file, why))
        return false;
    if (file.size() > bound.bytes) {
        const qint64 size = file.size();
        // Closed before refusing, so a refused file is left closed and no byte of it has been
        // read.
        file.close();
        return Refuse(why, TooLargeReason(size, bound));
    }
    return true;
}

bool ReadRegularFile(const QString& path, const CFileBound& bound, QByteArray* bytes,
                     QString* why)
{
    CRegularFile file;
    if (!OpenRegularFile(path, file, bound, why))
        return false;
    const qint64 size = file.size();
    // Exactly the file's size: resizing an empty array would reserve room
    // to grow as well.
    QByteArray read(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(read.data() + got, size - got);
        if (n < 0)
            return Refuse(why, file.errorString());
        if (n == 0)
            break; // it shrank meanwhile
        got += n;
    }
    // Trimmed to what was read, in case the file shrank before its end was reached.
    read.resize(qsizetype(got));
    *bytes = std::move(read);
    return true;
}

bool FileHolds(const QString& path, const QByteArray& bytes)
{
    // One byte more than these is enough to tell a longer file.
    QByteArray held;
    // A file one byte longer than bytes still opens and compares unequal. A larger one is refused,
    // and the result is false.
    return ReadRegularFile(path, CFileBound(bytes.size() + 1), &held) && held == bytes;
}
