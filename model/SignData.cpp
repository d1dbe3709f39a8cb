/*
 * Reads and writes a sign archive and exports it as tagged text. Serialize writes a fixed order of
 * blocks (version, progress total, title, author and description, then printer, paper, price
 * formats, variables, elements, database, view settings and page labels) and reads the same order
 * back, skipping blocks the stored version lacks. Each part goes through a hook in SignHooks();
 * without a hook the database block is read and dropped, and the variables block is written as
 * empty. App().fileVersion and App().loadOutcome are shared state set during a load;
 * OnOpenDocument applies the outcome afterwards through ApplyLoadOutcome.
 */
#include "SignData.h"

#include "AppContext.h"
#include "ElementList.h"
#include "FileName.h"
#include "Helpers.h"
#include "Messages.h"
#include "RegularFile.h"
#include "TextExport.h"
#include "UndoHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Message templates whose %1 and %2 are filled by FormatPlaceholders.
const char* const kDamagedSign =
    "The sign \"%1\" is damaged or is not a sign, and cannot be opened.";
const char* const kCannotOpen = "Unable to open file %1: %2.";
const char* const kExportTextLost =
    "A text export keeps only Windows-1252 text. Exporting to \"%1\" writes these characters "
    "as \"?\":\n\n%2\n\nExport anyway?";
const char* const kCannotSave =
    "The sign could not be saved as \"%1\" (%2). The file on disk has not been changed.";

// Without the database library a sign can still be read: its database block
// is read in full, the link cannot be made again, and the user decides
// whether the sign loads without it.
void SerializeDatabaseBlock(CArchive& ar)
{
    // Storing writes only a zero flag, so a sign saved without the database hook carries no link.
    if (ar.IsStoring()) {
        ar << DWORD(0); // not linked
        App().StepProgress();
        return;
    }
    // Reading must take exactly the fields each file version wrote, in order, or every later block
    // is read from the wrong place. All values except kind, type and source are discarded.
    const int version = App().fileVersion;
    const DWORD connected = ar.ReadDWord();
    if (connected) {
        const int kind = version >= 105 ? ar.ReadInt() : 0;
        int type = ar.ReadInt();
        const QString source = ar.ReadString();
        if (version >= 265 && version <= 299)
            ar.ReadDWord();
        ar.ReadString(); // table
        if (version >= 310) {
            ar.ReadString(); // custom view query
            ar.ReadString(); // custom view name
        }
        ar.ReadString(); // key field
        // Old type numbers, brought to the current numbering: only the
        // delimited-text type (12) has more fields.
        if (version < 250 && type >= 7)
            type -= 1;
        // Example: a version 240 file with type 9 first becomes 8, then 13 here, and the step
        // below leaves 13 alone.
        if (version < 260 && type >= 7) {
            if (type <= 10)
                type = 13;
            else if (type <= 14)
                type -= 4;
            else
                type -= 3;
        }
        // Example: a version 300 file with type 15 becomes 11.
        if (version < 320 && type != 13) {
            if (type >= 8 && type <= 11)
                type = 7;
            else if (type >= 12)
                type -= 4;
        }
        if (type == 12) {
            ar.ReadByte();
            ar.ReadDWord();
            ar.ReadDWord();
            const DWORD fields = ar.ReadDWord();
            // The count is capped at half the remaining bytes before the loop, so a damaged count
            // ends in an archive exception rather than a long run of reads.
            if (fields > DWORD(ar.BytesRemaining() / 2))
                throw CArchiveException(CArchiveException::endOfFile, "archive: bad field count");
            for (DWORD i = 0; i < fields; ++i) {
                ar.ReadString();
                ar.ReadString();
            }
        }
        if (version >= 230)
            ar.ReadDWord();
        if (version >= 330)
            ar.ReadDWord();
        if (version >= 320)
            ar.ReadDWord();
        if (version >= 263)
            ar.ReadBytes(7);
        // Declining throws CUserException, which OnOpenDocument treats as already reported.
        // Accepting records 1 or 2 in loadOutcome for ApplyLoadOutcome.
        const int id = kind == 0 ? IDS_CANNOT_RECREATE_DATA_LINK : IDS_CANNOT_REOPEN_DATA_STORE;
        if (AppMessageBox(FormatStringId(id, {source}), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            throw CUserException();
        App().loadOutcome = kind == 0 ? 1 : 2;
    }
    // Progress steps once per database block, whether or not a link was stored.
    App().StepProgress();
}

// What the texts of each part are called when a save would change them.
QString PartSubject(SignPart part)
{
    switch (part) {
    case SIGN_PART_PRINTER:
        return QStringLiteral("Printer settings");
    case SIGN_PART_PAPER:
        return QStringLiteral("Paper");
    case SIGN_PART_PRICE_FORMATS:
        return QStringLiteral("Price formats");
    case SIGN_PART_VARIABLES:
        return QStringLiteral("Variables");
    case SIGN_PART_DATABASE:
        return QStringLiteral("Database link");
    case SIGN_PART_PAGE_LABELS:
        return QStringLiteral("Page labels");
    case SIGN_PART_COUNT:
        break;
    }
    return QString();
}

// A registered hook handles its part in both directions. Only the database part has a fallback;
// any other part without a hook writes and reads nothing.
void CallPart(SignPart part, CArchive& ar)
{
    const auto& hook = SignHooks().parts[part].serialize;
    if (hook)
        hook(ar);
    else if (part == SIGN_PART_DATABASE)
        SerializeDatabaseBlock(ar);
}

template <class F> void CallHook(const F& hook)
{
    if (hook)
        hook();
}

// Closes the progress window however the frame ends.
class CProgressScope
{
public:
    // The window becomes App().progress only when a hook made one. The destructor puts the
    // previous pointer back, even when an exception leaves the frame, and the window itself is
    // destroyed after that.
    CProgressScope(int captionId, int high)
    {
        if (SignHooks().openProgress)
            m_window = SignHooks().openProgress(captionId, high);
        m_previous = App().progress;
        if (m_window)
            App().progress = m_window.get();
    }
    ~CProgressScope() { App().progress = m_previous; }

private:
    std::unique_ptr<CProgressSeam> m_window;
    CProgressSeam* m_previous = nullptr;
};

QString FolderOf(const QString& path)
{
    const QString folder = CFileName(path).GetFolder(true);
    return folder;
}

} // namespace

// A function-local static: there is one hook table for the program, made on first use.
CSignHooks& SignHooks()
{
    static CSignHooks hooks;
    return hooks;
}

CSignSettings& TheSignSettings()
{
    return App().Get<CSignSettings>();
}

CSignData::CSignData() = default;
CSignData::~CSignData() = default;

void CSignData::Serialize(CArchive& ar)
{
    CAppContext& app = App();
    CSignHooks& hooks = SignHooks();
    CSignSettings& settings = TheSignSettings();
    CElementList& elements = TheElementList();
    // Set before any part is serialized, in both directions.
    app.signFolder = FolderOf(ar.GetFilePath());

    if (ar.IsStoring()) {
        // App().fileVersion is set before the parts run, so while storing they see the current
        // version.
        app.fileVersion = kFileVersion;
        ar << DWORD(kFileVersion);
        // The stored total is the elements' weight plus the variable items; the progress range
        // adds 4 to it.
        const int total = elements.GetProgressWeight() +
                          (hooks.variableItemCount ? hooks.variableItemCount() : 0);
        ar << DWORD(total);
        ar << m_title << m_author << m_description;
        CProgressScope progress(IDS_SAVING_TEMPLATE, total + 4);
        CallPart(SIGN_PART_PRINTER, ar);
        CallPart(SIGN_PART_PAPER, ar);
        CallPart(SIGN_PART_PRICE_FORMATS, ar);
        // Unused variables are removed before the variables block is written.
        CallHook(hooks.removeUnusedVariables);
        if (hooks.parts[SIGN_PART_VARIABLES].serialize)
            hooks.parts[SIGN_PART_VARIABLES].serialize(ar);
        else
            ar.WriteCount(0); // an empty variable list
        elements.Serialize(ar);
        CallPart(SIGN_PART_DATABASE, ar);
        ar << DWORD(settings.dataViewDocking) << DWORD(settings.sheetPreview)
           << DWORD(settings.allColumns);
        ar.WritePlainArray(settings.columnWidths);
        CallPart(SIGN_PART_PAGE_LABELS, ar);
        return;
    }

    // Versions outside the supported range are refused before anything else is read.
    const DWORD version = ar.ReadDWord();
    if (version < DWORD(kOldestVersion) || version > DWORD(kNewestVersion)) {
        AppMessageBoxId(IDS_UNSUPPORTED_TEMPLATE_VERSION, MB_ICONERROR);
        throw CUserException();
    }
    app.fileVersion = int(version);
    const DWORD total = ar.ReadDWord();
    if (version >= 105)
        ar >> m_title >> m_author >> m_description;
    // The total is clamped to 1,000,000 before the int conversion, so a damaged header cannot give
    // a huge or negative progress range.
    CProgressScope progress(IDS_LOADING_TEMPLATE, int(std::min<DWORD>(total, 1000000)) + 4);
    CallPart(SIGN_PART_PRINTER, ar);
    CallPart(SIGN_PART_PAPER, ar);
    CallPart(SIGN_PART_PRICE_FORMATS, ar);
    if (version >= 110) {
        if (hooks.parts[SIGN_PART_VARIABLES].serialize) {
            hooks.parts[SIGN_PART_VARIABLES].serialize(ar);
        } else if (ar.ReadCount(2) != 0) {
            throw CArchiveException(CArchiveException::badClass,
                                    "archive: variables not supported");
        }
    }
    elements.Serialize(ar);
    CallPart(SIGN_PART_DATABASE, ar);
    // Files older than 240 that link a data store get store columns for option lists after the
    // database block is read.
    if (version < 240 && hooks.isDataStore && hooks.isDataStore())
        CallHook(hooks.addStoreColumnsForOptionLists);
    if (version >= 110)
        settings.dataViewDocking = ar.ReadInt();
    if (version >= 300)
        settings.sheetPreview = ar.ReadInt();
    if (version >= 200) {
        settings.allColumns = ar.ReadInt();
        settings.columnWidths.clear();
        ar.ReadPlainArray(settings.columnWidths);
    }
    if (version >= 250)
        CallPart(SIGN_PART_PAGE_LABELS, ar);
    // Data paths are rebuilt only after every block has been read.
    CallHook(hooks.rebuildDataPaths);
}

// Resets the sign to empty: the texts are cleared, the database is disconnected and its data paths
// cleared, the view settings go back to their defaults, and undo history, elements and variables
// are removed. The sign is then marked unmodified.
void CSignData::DeleteContents()
{
    CSignHooks& hooks = SignHooks();
    m_title.clear();
    m_author.clear();
    m_description.clear();
    CallHook(hooks.disconnectDatabase);
    CallHook(hooks.clearDataPaths);
    CSignSettings& settings = TheSignSettings();
    settings.dataViewDocking = 2;
    settings.allColumns = 1;
    settings.columnWidths.clear();
    TheUndoHistory().Clear();
    CallHook(hooks.removeCombinationScripts);
    TheElementList().DeleteAll();
    CallHook(hooks.deleteAllVariables);
    m_modified = false;
}

// Outcome 1 breaks the elements' data links, rebuilds data paths and marks the sign modified.
// Outcomes 2 and 3 only mark it modified, and any other value leaves it alone.
void CSignData::ApplyLoadOutcome()
{
    switch (App().loadOutcome) {
    case 1:
        TheElementList().BreakDataLinks();
        CallHook(SignHooks().rebuildDataPaths);
        m_modified = true;
        break;
    case 2:
    case 3:
        m_modified = true;
        break;
    default:
        break;
    }
}

BOOL CSignData::OnOpenDocument(const QString& path)
{
    // Clears first and resets loadOutcome, so neither the last sign's contents nor its outcome
    // carry into this load.
    DeleteContents();
    App().loadOutcome = 0;
    // A sign is read only from a regular file: a FIFO or a device (or a
    // link to one), and a file larger than any sign, are refused before
    // anything is read from it.
    CRegularFile file;
    QString why;
    // The open is refused, with the reason shown, when the path is not a regular file or is larger
    // than kSignFileBound.
    if (!OpenRegularFile(path, file, kSignFileBound, &why)) {
        AppMessageBox(FormatPlaceholders(kCannotOpen, {QDir::toNativeSeparators(path), why}),
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    CArchive ar(&file, CArchive::load);
    ar.SetFilePath(path);
    try {
        Serialize(ar);
    } catch (const CUserException&) {
        DeleteContents(); // the user has been told
        return FALSE;
    } catch (const CArchiveException&) {
        DeleteContents();
        AppMessageBox(FormatPlaceholders(kDamagedSign, {QFileInfo(path).fileName()}),
                      MB_ICONEXCLAMATION);
        return FALSE;
    } catch (const std::bad_alloc&) {
        DeleteContents();
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // m_modified is cleared before ApplyLoadOutcome, so only the outcome can mark a freshly opened
    // sign as modified.
    m_pathName = path;
    m_modified = false;
    ApplyLoadOutcome();
    return TRUE;
}

BOOL CSignData::OnSaveDocument(const QString& path)
{
    // The archive goes to a temporary file beside the sign, which replaces
    // the sign only when everything was written.
    QSaveFile file(path);
    QString error;
    // Unbuffered: a write the disk does not take fails there, and the
    // commit with it; through a buffer of the file's own, a small sign's
    // bytes would first meet the disk at the commit, which does not see
    // them fail.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // An archive error keeps the file's error string and falls through to cancelWriting; a
        // user cancel drops the temporary file with no message.
        try {
            CArchive ar(&file, CArchive::store);
            ar.SetFilePath(path);
            Serialize(ar);
            ar.Flush();
        } catch (const CArchiveException&) {
            error = file.errorString();
        } catch (const CUserException&) {
            file.cancelWriting();
            return FALSE;
        }
        // The commit is tried only when no error was seen; on every failure path cancelWriting
        // leaves the existing file untouched.
        if (error.isEmpty() && file.commit()) {
            m_pathName = path;
            m_modified = false;
            return TRUE;
        }
        // When the commit itself failed, its error string is shown.
        if (error.isEmpty())
            error = file.errorString();
        file.cancelWriting();
    } else {
        error = file.errorString();
    }
    AppMessageBox(FormatPlaceholders(kCannotSave, {QDir::toNativeSeparators(path), error}),
                  MB_ICONEXCLAMATION);
    return FALSE;
}

// Each part is written after its texts are given a subject, so losses collected by the export file
// carry that name; elements are given an empty subject. A database part with no hook writes an
// empty element.
void CSignData::WriteXml(CTextExportFile& file)
{
    CSignHooks& hooks = SignHooks();
    file.WriteString(QStringLiteral("<template>\n\n"));
    // The version is written with two decimals: a version of 330 would give "3.30".
    file.WriteString(QStringLiteral("  <version=\"") +
                     QString::number(kFileVersion / 100.0, 'f', 2) + QStringLiteral("\"/>\n"));
    file.SetTextSubject(QStringLiteral("Title"));
    file.WriteString(ExportLine(2, "title", m_title));
    file.SetTextSubject(QStringLiteral("Author"));
    file.WriteString(ExportLine(2, "author", m_author));
    file.SetTextSubject(QStringLiteral("Description"));
    file.WriteString(ExportLine(2, "description", m_description) + QStringLiteral("\n"));
    auto part = [&](SignPart p) {
        file.SetTextSubject(PartSubject(p));
        if (hooks.parts[p].writeXml)
            hooks.parts[p].writeXml(file);
    };
    part(SIGN_PART_PRINTER);
    part(SIGN_PART_PAPER);
    file.SetTextSubject(QString());
    TheElementList().WriteXml(file);
    part(SIGN_PART_VARIABLES);
    if (hooks.parts[SIGN_PART_DATABASE].writeXml)
        part(SIGN_PART_DATABASE);
    else
        file.WriteString(QStringLiteral("<database>\n\n\n</database>\n\n"));
    part(SIGN_PART_PAGE_LABELS);
    file.WriteString(QStringLiteral("</template>\n"));
}

// declined lets the caller tell a refusal by the user from a file error; both return FALSE.
BOOL CSignData::WriteXml(const QString& path, bool* declined)
{
    if (declined)
        *declined = false;
    // The whole export is made first: the file is touched only once the user
    // agreed to what it cannot hold.
    QByteArray bytes;
    {
        CTextExportFile buffer(&bytes);
        WriteXml(buffer);
        if (!AgreeToTextLosses(buffer.GetTextLosses(), kExportTextLost, path)) {
            if (declined)
                *declined = true;
            return FALSE;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FALSE;
    // The export succeeds only if every byte was written and flushed.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written ? TRUE : FALSE;
}
