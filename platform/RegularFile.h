// Files that a sign or the user names are read only when they are regular
// files of a real file system. A FIFO, a device, a socket or a folder, or a
// symbolic link to one, is refused before anything is read from it, and
// opening a FIFO never holds up the program: the file is opened without
// blocking and its type is taken from the open descriptor, so that nothing
// can be swapped in between the check and the open. A file of the kernel's
// own file systems (proc, sys and their kin) is refused as well: it may say
// it is regular and empty and yet read without end (/proc/self/pagemap).
//
// A file opened here is read no further than the size it had when it was
// opened, however it is read (readAll, an archive, a stream).
//
// Where a file is refused, *why gets the reason in words for the user,
// without the file's name, for the caller to put in its own sentence: "it is
// not a regular file", that it belongs to the kernel's file system, the
// system's text for a failed open ("Permission denied", "No such file or
// directory"), or that it is too large.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file opened by OpenRegularFile: reading stops at the size the file had
// when it was opened, also where the file grows meanwhile or never ends.
class CRegularFile : public QFile
{
public:
    CRegularFile() = default;
    // The size when opened; the file is never read past it.
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    friend bool OpenRegularFile(const QString&, CRegularFile&, QString*);
    qint64 m_limit = 0;
};

// Whether path names a regular file; a symbolic link is followed. False for
// a folder, a FIFO, a device, a socket and a path that is not there.
bool IsRegularFile(const QString& path, QString* why = nullptr);

// Opens path for reading when it is a regular file and returns its
// descriptor (blocking, closed on exec), which the caller closes; -1 when it
// is refused.
int OpenRegularFileDescriptor(const QString& path, QString* why = nullptr);

// Opens path for reading into file (which must not be open) when it is a
// regular file. The file is opened on the descriptor: its fileName() is
// empty.
bool OpenRegularFile(const QString& path, CRegularFile& file, QString* why = nullptr);

// Reads a regular file whole. A file larger than maxBytes is refused
// without being read; otherwise no more bytes are read than its size said
// when it was opened.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes,
                     QString* why = nullptr);
