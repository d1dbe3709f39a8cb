// A folder on a tiny file system of its own, so that saves can be tried on a
// full disk. Mounting needs root; where it is not possible, Available() is
// false and the test skips with the reason.
#pragma once

#include <QString>
#include <QTemporaryDir>

class CSmallDisk
{
public:
    explicit CSmallDisk(int kilobytes);
    ~CSmallDisk();
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;

    bool Available() const { return m_mounted; }
    QString Why() const { return m_why; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes up all the space that is left, and gives it back.
    void Fill();
    void Unfill();
    // Mounts the file system read-only, or writable again; false when it
    // could not be.
    bool SetReadOnly(bool readOnly);

    // The ways a save can find its disk spoiled: full, mounted read-only,
    // or the folder it writes to removed since it was read. Spoil and Mend
    // take the folder, relative to the disk.
    enum class Spoiled { Full, ReadOnly, FolderRemoved };
    static constexpr Spoiled kSpoiledWays[] = {Spoiled::Full, Spoiled::ReadOnly,
                                              Spoiled::FolderRemoved};
    static const char* Name(Spoiled way);
    bool Spoil(Spoiled way, const QString& folder);
    bool Mend(Spoiled way, const QString& folder);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
