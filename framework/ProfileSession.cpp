#include "ProfileSession.h"

#include "AppContext.h"
#include "Messages.h"
#include "RegularFile.h"
#include "SignApp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <unistd.h>

const char* const CProfileSession::kCannotWrite =
    "Your settings could not be saved to %1: %2.\n\nThe file was left as it was.";
const char* const CProfileSession::kDamaged =
    "The settings file %1 is damaged and could not be read completely.\n\n"
    "The program goes on with the settings it could read. The file is left as it is: "
    "settings changed in this session are not saved to it.";
const char* const CProfileSession::kNotRead =
    "The settings file %1 cannot be read: %2.\n\n"
    "The program goes on without the settings it holds. The file is left as it is: "
    "settings changed in this session are not saved to it.";

namespace {

const QString kOrganisation = QStringLiteral("Corvane");

// The files of the running session. A change of the program title (or of
// the profile folder, in tests) opens the files afresh.
struct SessionState
{
    int depth = 0;
    QString title;
    std::unique_ptr<QSettings> files[2]; // own, shared
    bool changed[2] = {false, false};
};

SessionState& Session()
{
    static SessionState state;
    return state;
}

// What the user has been told in this program run, by file.
struct CProfileMessagesShown
{
    QSet<QString> damaged;
    QSet<QString> notRead;
    QSet<QString> cannotWrite;
};

// The reader's verdict on each file as it was when read: whether it could
// be read completely. The profile reader keeps a file it parsed for later
// opens in the process and reports a fault only to the object that parsed
// it, so a file is judged once, by a reading of its own, and the verdict
// kept while the file stays as it was.
struct Verdict
{
    qint64 size = -1;
    QDateTime modified;
    bool damaged = false;
    // Why the file is not read at all (empty when it is read).
    QString notRead;
};

QHash<QString, Verdict>& Verdicts()
{
    static QHash<QString, Verdict> verdicts;
    return verdicts;
}

// Whether the file cannot be read completely: it cannot be opened (and
// *notRead says why: it is no regular file or larger than its bound), its
// text is not UTF-8 (the reader would replace what it cannot decode), or the
// reader finds a fault in it, reading it afresh from a copy of its own.
bool ReaderFindsFault(const QString& path, QString* notRead)
{
    CRegularFile file;
    if (!OpenRegularFile(path, file, kProfileFileBound, notRead))
        return true;
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/tabrel-profile-XXXXXX.ini"));
    if (!copy.open())
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 16);
        if (block.isEmpty())
            return file.error() != QFileDevice::NoError;
        if (copy.write(block) != block.size())
            return false;
        [[maybe_unused]] const QString text = decoder(block);
    }
    [[maybe_unused]] const QString rest = decoder(QByteArray());
    if (decoder.hasError())
        return true;
    copy.close();
    // The reader parses the sections as they are asked for: all of them.
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    settings.allKeys();
    return settings.status() == QSettings::FormatError;
}

void Tell(QSet<QString>& told, const char* text, const QString& path,
          const QString& why = QString())
{
    if (told.contains(path))
        return;
    told.insert(path);
    AppMessageBox(
        FormatPlaceholders(QString::fromLatin1(text), {QDir::toNativeSeparators(path), why}),
        MB_OK | MB_ICONEXCLAMATION);
}

// The verdict on the file as it is now; a file that is not there is sound,
// but a link to one that is not there is not read.
Verdict Judge(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    const auto it = Verdicts().constFind(path);
    if (it != Verdicts().constEnd() && it->size == info.size() &&
        it->modified == info.lastModified())
        return *it;
    Verdict verdict{info.size(), info.lastModified(), false, QString()};
    verdict.damaged = ReaderFindsFault(path, &verdict.notRead);
    Verdicts().insert(path, verdict);
    return verdict;
}

// Tells the user once what keeps the file from being read whole.
void TellFault(const QString& path, const Verdict& verdict)
{
    CProfileMessagesShown& shown = App().Get<CProfileMessagesShown>();
    if (!verdict.notRead.isEmpty())
        Tell(shown.notRead, CProfileSession::kNotRead, path, verdict.notRead);
    else if (verdict.damaged)
        Tell(shown.damaged, CProfileSession::kDamaged, path);
}

// Reads nothing and writes nothing: the stand-in for a file that is not
// read.
bool ReadNothing(QIODevice&, QSettings::SettingsMap&)
{
    return true;
}

bool WriteNothing(QIODevice&, const QSettings::SettingsMap&)
{
    return false;
}

QSettings::Format NothingFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadNothing, WriteNothing);
    return format;
}

// The folder of the profile files: the user's configuration folder, as the
// settings reader has it, unless a test gave one.
QString& ProfileFolder()
{
    static QString folder;
    return folder;
}

// The profile file's path, where the settings reader puts it:
// <folder>/Corvane.ini for the shared file, <folder>/Corvane/<title>.ini for
// the program's own.
QString ProfilePath(bool shared)
{
    QString folder = ProfileFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (shared)
        return folder + u'/' + kOrganisation + QStringLiteral(".ini");
    return folder + u'/' + kOrganisation + u'/' + CSignApp::GetProgramTitle() +
           QStringLiteral(".ini");
}

// Writes the session's changed files.
bool FlushFiles()
{
    SessionState& state = Session();
    bool written = true;
    for (int i = 0; i < 2; ++i) {
        if (!state.changed[i] || !state.files[i])
            continue;
        state.changed[i] = false;
        written = CProfileSession::Write(*state.files[i]) && written;
    }
    return written;
}

} // namespace

CProfileSession::CProfileSession()
{
    ++Session().depth;
}

CProfileSession::~CProfileSession()
{
    SessionState& state = Session();
    if (state.depth == 1) {
        Flush();
        for (auto& file : state.files)
            file.reset();
    }
    --state.depth;
}

bool CProfileSession::Flush()
{
    return FlushFiles();
}

QSettings* CProfileSession::SessionFile(bool shared)
{
    SessionState& state = Session();
    if (state.depth == 0)
        return nullptr;
    const QString title = CSignApp::GetProgramTitle();
    if (title != state.title) {
        FlushFiles();
        for (auto& file : state.files)
            file.reset();
        state.title = title;
    }
    std::unique_ptr<QSettings>& file = state.files[shared ? 1 : 0];
    if (!file)
        file = OpenFile(shared);
    return file.get();
}

QString CProfileSession::FilePath(bool shared)
{
    return ProfilePath(shared);
}

bool CProfileSession::CanBeRead(bool shared, QString* why)
{
    const Verdict verdict = Judge(ProfilePath(shared));
    if (why)
        *why = verdict.notRead;
    return verdict.notRead.isEmpty();
}

std::unique_ptr<QSettings> CProfileSession::OpenFile(bool shared)
{
    // The file alone, by its path: a program's own sections show none of the
    // shared file's keys, and neither file is read before it is judged.
    const QString path = ProfilePath(shared);
    const Verdict verdict = Judge(path);
    TellFault(path, verdict);
    if (!verdict.notRead.isEmpty()) {
        // Named as a file inside it, which cannot be opened: not even a FIFO
        // there is opened.
        return std::make_unique<QSettings>(path + QStringLiteral("/not read"), NothingFormat());
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool CProfileSession::MayWrite(QSettings& settings)
{
    if (settings.format() == NothingFormat())
        return false; // the user was told when it was opened
    const Verdict verdict = Judge(settings.fileName());
    if (!verdict.damaged)
        return true;
    TellFault(settings.fileName(), verdict);
    return false;
}

void CProfileSession::MarkChanged(bool shared)
{
    Session().changed[shared ? 1 : 0] = true;
}

namespace {

// Why the settings file could not be written, as far as can be told after
// the writer failed (it says no more than that): its folder or the file may
// not be written, or the disk has no room for it.
QString WhyNotWritten(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("its folder cannot be made");
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return qt_error_string(errno);
    if (info.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return qt_error_string(errno);
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() <= info.size() + 4096)
        return qt_error_string(ENOSPC);
    return QStringLiteral("the disk may be full or the file may be read-only");
}

int& WriteCount()
{
    static int count = 0;
    return count;
}

} // namespace

int CProfileSession::FilesWritten()
{
    return WriteCount();
}

bool CProfileSession::Write(QSettings& settings)
{
    ++WriteCount();
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        // What the writer wrote, the reader reads.
        const QFileInfo info(settings.fileName());
        if (info.exists())
            Verdicts().insert(settings.fileName(),
                              {info.size(), info.lastModified(), false, QString()});
        return true;
    }
    Tell(App().Get<CProfileMessagesShown>().cannotWrite, kCannotWrite, settings.fileName(),
         WhyNotWritten(settings.fileName()));
    return false;
}

void CSignApp::SetProfileFolderForTests(const QString& folder)
{
    SessionState& state = Session();
    if (state.depth > 0) {
        state.title.clear(); // the next use opens the files of the new folder
    }
    ProfileFolder() = folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
