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
// Each kind of file has a bound that fits the largest such file a person
// makes, with room to spare (CFileBound below). A file opened with its
// kind's bound is refused when it is larger, before a byte of it is read,
// and the reason gives its size and the bound.
//
// Where a file is refused, *why gets the reason in words for the user,
// without the file's name, for the caller to put in its own sentence: "it is
// not a regular file", that it belongs to the kernel's file system, the
// system's text for a failed open ("Permission denied", "No such file or
// directory"), or that it is too large ("it is 257 MB, more than the 256 MB
// a sign may be").
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The most a file of one kind may hold, and what the user knows that kind by
// ("a sign"), for the reason given when a file is larger.
struct CFileBound
{
    constexpr CFileBound(qint64 maxBytes, const char* kindName = "such a file")
        : bytes(maxBytes), kind(kindName)
    {
    }
    qint64 bytes;
    const char* kind;
};

// A sign names its pictures and holds none of them: 2,000 elements take about
// 1.3 MB. Only a sign made on Windows may carry data of its own, in its OLE
// objects (an embedded photograph is kept as its file, a camera's JPEG of up
// to about 25 MB); ten such photographs fit with room.
inline constexpr CFileBound kSignFileBound{256LL << 20, "a sign"};
// The side files of the program's collections (number sequences, macro
// scripts, filters, custom views, barcode styles, price formats) and the
// paper stock libraries: records typed one by one, kilobytes each.
inline constexpr CFileBound kSideFileBound{16LL << 20};
// A user dictionary: a word a line, a million words in a few megabytes.
inline constexpr CFileBound kUserDictionaryBound{64LL << 20, "a user dictionary"};
// A settings file: a person's own settings, and the shared one with the user
// table that an administrator keeps (ten thousand users take under a
// megabyte).
inline constexpr CFileBound kProfileFileBound{4LL << 20, "a settings file"};
// A branding file: a few settings and an About text.
inline constexpr CFileBound kBrandingFileBound{1LL << 20, "a branding file"};
// A data file read into memory whole (a text or spreadsheet file); also the
// most a picture or data file in a zip package may unpack to.
inline constexpr CFileBound kDataFileBound{1LL << 30, "a data file"};
// A zip package, and all that it unpacks to: signs with their photographs
// and a data file at its own bound.
inline constexpr CFileBound kPackageBound{2LL << 30, "a zip package"};

// A size as the user reads it, as it is and never rounded up: bytes below a
// megabyte (of 1,048,576 bytes); whole megabytes as they are ("5 MB");
// else megabytes cut to two decimals, written with the user's decimal
// separator ("5.07 MB" for 5.078 MB); and bytes where two decimals would
// read as whole megabytes, so that a size just over a bound of whole
// megabytes never reads as the bound itself.
QString FileSizeText(qint64 bytes);

// A size and a bound it is over, as the user reads them: each by
// FileSizeText, with the bound's bytes beside it where the size is told in
// bytes and the bound in megabytes ("4194305 bytes" against "4 MB (4194304
// bytes)"), and both in bytes where the two would read alike. Every message
// that holds a size against its bound says them so.
struct CSizeOverBound
{
    QString size;
    QString bound;
};
CSizeOverBound SizeOverBoundTexts(qint64 size, qint64 bound);

// The reason given for a file of that size over the bound: "it is 257 MB,
// more than the 256 MB a sign may be".
QString TooLargeReason(qint64 size, const CFileBound& bound);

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
// The same for a file of a kind with a bound: one larger than the bound when
// opened is refused (and closed again) before anything is read from it.
bool OpenRegularFile(const QString& path, CRegularFile& file, const CFileBound& bound,
                     QString* why = nullptr);

// Reads a regular file whole. A file larger than the bound is refused
// without being read; otherwise no more bytes are read than its size said
// when it was opened.
bool ReadRegularFile(const QString& path, const CFileBound& bound, QByteArray* bytes,
                     QString* why = nullptr);

// Whether the path is a regular file that holds exactly these bytes: a
// writer that would write them again has nothing to write.
bool FileHolds(const QString& path, const QByteArray& bytes);
