/*
 * Mounts a tmpfs of the given size over a temporary folder, so that a test can write on a disk it
 * controls. The constructor records why the mount failed, and Available() reports it; the
 * destructor detaches the mount only when it was made. Spoil and Mend come in pairs by way: Full
 * fills the disk with a filler file and removes it, ReadOnly remounts with or without MS_RDONLY,
 * and FolderRemoved deletes a folder under the disk and makes it again.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CSmallDisk::CSmallDisk(int kilobytes)
{
    const QByteArray where = m_dir.path().toLocal8Bit();
    // For 64 kilobytes this gives "size=64k,mode=0777"; mode 0777 lets any user write into the
    // mount.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_why = QStringLiteral("cannot mount a small file system here: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

CSmallDisk::~CSmallDisk()
{
    // MNT_DETACH unmounts even when files on the disk are still open.
    if (m_mounted)
        ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
}

void CSmallDisk::Fill()
{
    QFile filler(FilePath(QStringLiteral(".filler")));
    // Append adds to any filler left from an earlier Fill instead of emptying it.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'F');
    // Each block is flushed so that a lack of space shows up in this loop and not later in
    // buffered data.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // the last partial block
    for (int i = 0; i < 4096; ++i)
        if (filler.write("F", 1) != 1 || !filler.flush())
            break;
}

void CSmallDisk::Unfill()
{
    QFile::remove(FilePath(QStringLiteral(".filler")));
}

bool CSmallDisk::SetReadOnly(bool readOnly)
{
    // The flags alone decide whether the remount is read-only or writable again.
    return ::mount(nullptr, Path().toLocal8Bit().constData(), nullptr,
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}

const char* CSmallDisk::Name(Spoiled way)
{
    switch (way) {
    case Spoiled::Full:
        return "full disk";
    case Spoiled::ReadOnly:
        return "read-only disk";
    case Spoiled::FolderRemoved:
        return "folder removed";
    }
    return "";
}

bool CSmallDisk::Spoil(Spoiled way, const QString& folder)
{
    switch (way) {
    case Spoiled::Full:
        Fill();
        return true;
    case Spoiled::ReadOnly:
        return SetReadOnly(true);
    case Spoiled::FolderRemoved:
        // The folder is taken relative to the disk, through FilePath.
        return QDir(FilePath(folder)).removeRecursively();
    }
    return false;
}

bool CSmallDisk::Mend(Spoiled way, const QString& folder)
{
    switch (way) {
    case Spoiled::Full:
        Unfill();
        return true;
    case Spoiled::ReadOnly:
        return SetReadOnly(false);
    case Spoiled::FolderRemoved:
        return QDir().mkpath(FilePath(folder));
    }
    return false;
}
