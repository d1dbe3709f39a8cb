#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

void CloseDescriptor(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace

bool IsRegularFile(const QString& path, QString* why)
{
    if (path.isEmpty())
        return Refuse(why, SystemError(ENOENT));
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Refuse(why, SystemError(errno));
    if (!S_ISREG(st.st_mode))
        return Refuse(why, NotRegular());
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
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Refuse(why, SystemError(errno));
        return -1;
    }
    struct stat st;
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
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Refuse(why, SystemError(errno));
        CloseDescriptor(fd);
        return -1;
    }
    return fd;
}

bool OpenRegularFile(const QString& path, QFile& file, QString* why)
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
    return true;
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* why)
{
    QFile file;
    if (!OpenRegularFile(path, file, why))
        return false;
    const qint64 size = file.size();
    if (size > maxBytes)
        return Refuse(why, QCoreApplication::translate("RegularFile",
                                                       "it is too large to read (more than %1)")
                               .arg(QLocale().formattedDataSize(maxBytes)));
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
    read.resize(qsizetype(got));
    *bytes = std::move(read);
    return true;
}
