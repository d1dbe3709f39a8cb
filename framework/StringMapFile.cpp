/*
 * Reads and writes a side file that maps names to texts. Load and LoadBytes set the path and clear
 * the flags, then hand a device to Read, which fills the map and, on any problem, says it once and
 * marks the file kept. HasChanges writes the map into memory and compares those bytes with the
 * file; Save uses it to skip a write that is not needed, removes the file for an empty map, and
 * otherwise writes through QSaveFile. Save and HasChanges refuse an empty path, a kept file or
 * bytes that are not on disk.
 */
#include "StringMapFile.h"

#include "MessageBox.h"
#include "RegularFile.h"
#include "SignApp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <new>

namespace {

// Every failure branch of Save reports through this; both the path and the reason are passed
// through ElideMiddle.
void ReportSaveError(const QString& path, const QString& reason)
{
    AppMessageBox(QStringLiteral("The file %1 could not be saved.\n%2")
                      .arg(ElideMiddle(path), ElideMiddle(reason)),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

bool CStringMapFile::Load(CStringMap& map, const QString& folder)
{
    const QString own = CSignApp::GetProgramFileName(QString::fromLatin1(m_texts.extension));
    // With a folder, only the file name of the program's own file is used: for own path <program
    // folder>/Tabrel.sns and folder F the path becomes F/Tabrel.sns.
    m_filePath = folder.isEmpty() ? own : QDir(folder).filePath(QFileInfo(own).fileName());
    // The flags are cleared on every load, so a file kept by an earlier load can be saved again
    // after a later load reads it whole.
    m_fileKept = false;
    m_nameTwice = false;
    m_notOnDisk = false;
    // A missing file answers false without a message and leaves the map as it was; the flags stay
    // clear, so a later Save may create the file.
    if (!QFileInfo::exists(m_filePath))
        return false;
    // A side file that came with a package is read only when it is a
    // regular file no larger than any such file.
    CRegularFile file;
    QString why;
    // When the path is not a regular file within the bound, Read gets the reason and keeps the
    // file without reading any of it.
    const bool opened = OpenRegularFile(m_filePath, file, kSideFileBound, &why);
    return Read(map, file, opened ? QString() : why);
}

bool CStringMapFile::LoadBytes(CStringMap& map, const QByteArray& bytes, const QString& shownAs)
{
    m_filePath = shownAs;
    m_fileKept = false;
    m_nameTwice = false;
    // The path is set only for messages; this flag makes HasChanges and Save refuse it.
    m_notOnDisk = true;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Read(map, buffer, QString());
}

bool CStringMapFile::Read(CStringMap& map, QIODevice& device, const QString& openError)
{
    // From here on the user has a file: whatever keeps it from being read
    // whole is said once, and the file is kept as it is.
    const auto keep = [this](const QString& reason) {
        m_fileKept = true;
        const QString what = QString::fromLatin1(m_texts.what);
        QString means = QString::fromLatin1(m_texts.keptMeans);
        if (means.isEmpty())
            means = QStringLiteral("changes to your %1 are not saved into it").arg(what);
        AppMessageBox(QStringLiteral("Your %1 file \"%2\" cannot be read whole: %3. It is left "
                                     "as it is, and %4 in this session.")
                          .arg(what, ElideMiddle(m_filePath), reason, means),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    if (!openError.isEmpty())
        return keep(openError);
    try {
        CArchive ar(&device, CArchive::load);
        ar.SetFilePath(m_filePath);
        // A file device already in error is reported with its own message instead of as damage.
        if (const auto* file = qobject_cast<QFileDevice*>(&device);
            file && file->error() != QFileDevice::NoError)
            return keep(file->errorString());
        // Each entry holds two strings of one byte at least.
        const DWORD count = ar.ReadCount(2);
        // The collection holds one entry of a name; the file keeps both.
        QSet<QString> names;
        QString twice;
        // Each entry goes into the map as soon as it is read, so entries before a failure stay
        // there.
        for (DWORD i = 0; i < count; ++i) {
            const QString name = ar.ReadString();
            const QString text = ar.ReadString();
            // With trimNames a name of blanks counts as empty; entries are numbered from 1, so the
            // third one is named as entry 3.
            if ((m_texts.trimNames ? name.trimmed() : name).isEmpty()) {
                return keep(QStringLiteral("%1 %2 has no name")
                                .arg(QString::fromLatin1(m_texts.entry))
                                .arg(i + 1));
            }
            // With namesIgnoreCase, "Total" and "TOTAL" fold to one key and count as one name met
            // twice; only the first repeated name is kept for the message.
            const QString key = m_texts.namesIgnoreCase ? name.toCaseFolded() : name;
            if (names.contains(key)) {
                if (twice.isEmpty())
                    twice = name;
            } else {
                names.insert(key);
            }
            // A repeated name is set again, so the later entry's text replaces the earlier one.
            map.SetAt(name, text);
        }
        // Bytes after the counted entries keep the file although every counted entry was read.
        if (ar.BytesRemaining() > 0) {
            return keep(QStringLiteral("the file has data after its last %1")
                            .arg(QString::fromLatin1(m_texts.lastEntry)));
        }
        // Checked only after the whole file was read, so m_nameTwice means nothing else was wrong.
        if (!twice.isEmpty()) {
            m_nameTwice = true;
            return keep(QStringLiteral("it holds two %1 named \"%2\"; the later one is used")
                            .arg(QString::fromLatin1(m_texts.what), ElideMiddle(twice)));
        }
    } catch (const CArchiveException&) {
        return keep(QStringLiteral("the file is damaged"));
    } catch (const std::bad_alloc&) {
        return keep(QStringLiteral("not enough memory"));
    }
    return true;
}

bool CStringMapFile::HasChanges(const CStringMap& map) const
{
    // No path, a kept file or bytes not on disk: Save would write nothing, so nothing counts as a
    // change.
    if (m_filePath.isEmpty() || m_fileKept || m_notOnDisk)
        return false;
    const QFileInfo info(m_filePath);
    // An empty map means removal: a change only while something, even a dangling symbolic link, is
    // at the path.
    if (map.IsEmpty())
        return info.exists() || info.isSymLink();
    // The map is serialised the same way Save writes it; equal bytes on disk need no write, and a
    // serialising error counts as a change so that Save tries and reports it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        CArchive ar(&buffer, CArchive::store);
        ar.WriteStringMap(map);
        ar.Flush();
    } catch (const CArchiveException&) {
        return true;
    }
    return !FileHolds(m_filePath, buffer.data());
}

bool CStringMapFile::Save(const CStringMap& map)
{
    if (m_filePath.isEmpty() || m_fileKept || m_notOnDisk)
        return false;
    if (!HasChanges(map))
        return true; // the file holds the map already
    if (map.IsEmpty()) {
        QFile old(m_filePath);
        // A file that is already gone counts as removed.
        if (!old.exists() || old.remove())
            return true;
        ReportSaveError(m_filePath, old.errorString());
        return false;
    }
    // QSaveFile replaces the target only on commit, so the old file survives any failure below.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ReportSaveError(m_filePath, file.errorString());
        return false;
    }
    QString error;
    try {
        CArchive ar(&file, CArchive::store);
        ar.WriteStringMap(map);
        ar.Flush();
    } catch (const CArchiveException&) {
        // The file's own message is preferred; without one, a general hint is shown.
        error = file.errorString();
        if (error.isEmpty())
            error = QStringLiteral("the disk may be full");
    }
    // commit runs only when the whole map was written; when it fails, its message is used.
    if (error.isEmpty() && file.commit())
        return true;
    if (error.isEmpty())
        error = file.errorString();
    // Drops the partly written new file; the old file is left as it was.
    file.cancelWriting();
    ReportSaveError(m_filePath, error);
    return false;
}
