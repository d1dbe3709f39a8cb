/*
 * Keeps the program's price formats in a map of owned records keyed by exact name, including a
 * standard format built from locale items at construction that is never replaced or deleted.
 * Additions go through AddFormat, which copies records and overwrites a format of the same name in
 * place; the dialog operations work on copies and hand their results back through it. LoadLibrary
 * must run first: it sets the library path and the kept flag that SaveLibrary and
 * HasUnsavedChanges check. Both of those compare the bytes WriteLibrary produces with the file.
 * Serialize carries into a sign only the formats the installed usage check reports, and on reading
 * it defers to formats the list already holds.
 */
#include "PriceFormatList.h"

#include "AppContext.h"
#include "Archive.h"
#include "Helpers.h"
#include "Messages.h"
#include "RegularFile.h"
#include "SignApp.h"
#include "TextExport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <new>
#include <vector>

IMPLEMENT_PERSISTENT(CPriceFormatList, CObject, 1)

CPriceFormatList::Dialogs CPriceFormatList::s_dialogs;
// Empty until the price element installs it; IsFormatUsed then treats every name as unused, so
// Serialize writes a count of zero and no formats.
std::function<bool(const QString&)> CPriceFormatList::s_isFormatUsed;

namespace {

void ReportFileError(const QString& path, const QString& reason)
{
    AppMessageBox(QStringLiteral("The file %1 could not be saved.\n%2").arg(path, reason));
}

void ReportUnreadLibrary(const QString& path, const QString& reason)
{
    // Called only through LoadLibrary's keep lambda, which runs once per load because each call to
    // it returns from LoadLibrary.
    AppMessageBox(QStringLiteral("Your price format library \"%1\" cannot be read whole: %2. "
                                 "It is left as it is, and changes to your price formats are "
                                 "not saved into it in this session.")
                      .arg(path, reason),
                  MB_ICONEXCLAMATION);
}

} // namespace

CPriceFormatList& ThePriceFormatList()
{
    return App().Get<CPriceFormatList>();
}

CPriceFormatList::CPriceFormatList()
{
    // The map owns the standard format and the unique_ptr's pointee never moves, so m_standard
    // stays valid for the list's lifetime; AddFormat and DeleteFormat both refuse to touch it.
    auto standard = std::make_unique<CPriceFormat>(MakeStandardFormat(GetLocaleString));
    m_standard = standard.get();
    m_formats.emplace(standard->m_name, std::move(standard));
}

CPriceFormatList::~CPriceFormatList() = default;

CPriceFormat
CPriceFormatList::MakeStandardFormat(const std::function<QString(int item)>& localeString)
{
    CPriceFormat format;
    format.m_name = StandardFormatName();
    format.m_partText[CPriceFormat::PART_PRIMARY_SYMBOL] = localeString(LOCALE_SCURRENCY);
    format.m_partText[CPriceFormat::PART_DECIMAL_SEPARATOR] = localeString(LOCALE_SMONDECIMALSEP);
    format.m_thousandsSeparator = localeString(LOCALE_SMONTHOUSANDSEP);
    // Positive currency modes 1 ("1$") and 3 ("1 $") put the symbol after.
    const int mode = localeString(LOCALE_ICURRENCY).trimmed().toInt();
    format.m_symbolAfterAmount = (mode == 1 || mode == 3) ? TRUE : FALSE;
    format.m_secondaryAlwaysShow = FALSE;
    format.m_secondaryNeverShow = FALSE;
    format.m_showPrimaryAmount = TRUE;
    format.m_showZeroSecondary = TRUE;
    return format;
}

// --- the list ---------------------------------------------------------------

CPriceFormat* CPriceFormatList::AddFormat(const CPriceFormat& format)
{
    // Example: a record named "Standard Format" returns null and changes nothing, so the
    // locale-made format is never overwritten by a user or library record.
    if (format.m_name.isEmpty() || format.m_name == m_standard->m_name)
        return nullptr;
    const auto it = m_formats.find(format.m_name);
    if (it != m_formats.end()) {
        *it->second = format;
        return it->second.get();
    }
    // A bad_alloc from the copy or the map insertion is shown and gives null, which LoadLibrary
    // turns into its "not enough memory" reason.
    try {
        auto copy = std::make_unique<CPriceFormat>(format);
        CPriceFormat* stored = copy.get();
        m_formats.emplace(format.m_name, std::move(copy));
        return stored;
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
        return nullptr;
    }
}

CPriceFormat* CPriceFormatList::FindFormat(const QString& name) const
{
    const auto it = m_formats.find(name);
    return it != m_formats.end() ? it->second.get() : nullptr;
}

bool CPriceFormatList::DeleteFormat(CPriceFormat* format)
{
    if (!format || format == m_standard)
        return false;
    const auto it = m_formats.find(format->m_name);
    // Comparing the stored pointer as well as the name rejects a format that only shares a name
    // with a held one, such as a caller's working copy.
    if (it == m_formats.end() || it->second.get() != format)
        return false;
    m_formats.erase(it);
    return true;
}

QStringList CPriceFormatList::GetFormatNames(bool includeStandard) const
{
    QStringList names;
    for (const auto& [name, format] : m_formats) {
        // The map iterates in key order, so the names come out sorted by QString's case-sensitive
        // ordering, not in the order they were added.
        if (includeStandard || format.get() != m_standard)
            names << name;
    }
    return names;
}

bool CPriceFormatList::IsFormatUsed(const QString& name) const
{
    return s_isFormatUsed && s_isFormatUsed(name);
}

// --- dialogs ----------------------------------------------------------------

CPriceFormat* CPriceFormatList::NewFormat(QWidget* parent)
{
    if (!s_dialogs.wizard)
        return nullptr;
    // The wizard starts from the standard format's settings, including its name. If the user keeps
    // that name, AddFormat returns null and nothing is added.
    CPriceFormat working = *m_standard;
    if (!s_dialogs.wizard(parent, working))
        return nullptr;
    return AddFormat(working);
}

bool CPriceFormatList::EditFormat(QWidget* parent, CPriceFormat* format)
{
    if (!format || !s_dialogs.propertySheet)
        return false;
    CPriceFormat working = *format;
    if (!s_dialogs.propertySheet(parent, working))
        return false;
    // The name is restored after the dialog so that the map key and the record's name stay equal;
    // a rename here would leave the format under its old key.
    working.m_name = format->m_name;
    *format = working;
    return true;
}

CPriceFormat* CPriceFormatList::SelectFormat(QWidget* parent, const QString& initialName,
                                             bool includeStandard)
{
    if (m_formats.empty())
        return nullptr;
    // With only the standard format held there is nothing else to choose, so no dialog is shown.
    if (m_formats.size() == 1)
        return includeStandard ? m_standard : nullptr;
    if (!s_dialogs.select)
        return nullptr;
    QString chosen;
    if (!s_dialogs.select(parent, initialName, includeStandard, chosen))
        return nullptr;
    // A chosen name the list does not hold gives null. The standard format is refused here too
    // when includeStandard is false, whatever the dialog returned.
    CPriceFormat* format = FindFormat(chosen);
    if (format == m_standard && !includeStandard)
        return nullptr;
    return format;
}

// --- files ------------------------------------------------------------------

int CPriceFormatList::ReadRecordCount(CArchive& ar, DWORD version)
{
    const int count = ar.ReadInt();
    if (count < 0)
        throw CArchiveException(CArchiveException::generic, "price formats: negative count");
    // Rejects a count the remaining bytes cannot hold before any record is read. With a minimum
    // of, say, 40 bytes per record, a count of 1000 needs 40,000 bytes left. The product is taken
    // in 64 bits so that a large count cannot overflow int.
    if (static_cast<qint64>(count) * CPriceFormat::MinRecordBytes(version) > ar.BytesRemaining())
        throw CArchiveException(CArchiveException::endOfFile, "price formats: count exceeds data");
    return count;
}

bool CPriceFormatList::LoadLibrary()
{
    // The path is set and the kept flag is cleared first, so that when the file is missing
    // SaveLibrary still has a path to write to.
    m_libraryPath = CSignApp::GetProgramFileName(QStringLiteral(".pff"));
    m_libraryKept = false;
    if (!QFileInfo::exists(m_libraryPath))
        return false;
    // From here on the user has a library: whatever keeps it from being read
    // whole is said once, and the file is kept as it is.
    const auto keep = [this](const QString& reason) {
        m_libraryKept = true;
        ReportUnreadLibrary(m_libraryPath, reason);
        return false;
    };
    CRegularFile file;
    if (QString why; !OpenRegularFile(m_libraryPath, file, kSideFileBound, &why))
        return keep(why);
    CArchive ar(&file, CArchive::load);
    ar.SetFilePath(m_libraryPath);
    if (file.error() != QFileDevice::NoError)
        return keep(file.errorString());
    // A record of the built-in format's name cannot be used: the built-in
    // format stays as the locale made it. The file keeps it.
    bool clash = false;
    // Two records of one name cannot both be held: the later is used, and
    // the file keeps both, so that a save loses neither.
    QString twice;
    try {
        // The file's version decides how every record is read and the minimum record size used by
        // the count check.
        const DWORD version = ar.ReadDWord();
        const int count = ReadRecordCount(ar, version);
        for (int i = 0; i < count; ++i) {
            CPriceFormat record;
            record.Read(ar, version);
            // The record has already been read in full, so skipping it leaves the archive at the
            // next record.
            if (record.m_name == m_standard->m_name) {
                clash = true;
                continue;
            }
            // Loading stops at the first nameless record. The records before it stay in the list
            // because AddFormat has already stored them.
            if (record.m_name.isEmpty())
                return keep(QStringLiteral("price format %1 has no name").arg(i + 1));
            // Only the first repeated name is remembered for the message; AddFormat then
            // overwrites the earlier record, so the later one wins.
            if (twice.isEmpty() && FindFormat(record.m_name))
                twice = record.m_name;
            if (!AddFormat(record))
                return keep(QStringLiteral("not enough memory"));
        }
        // A library holds its records and nothing else: more data after the
        // last one (a count damaged to 0, say) would be lost by a rewrite.
        if (ar.BytesRemaining() > 0)
            return keep(QStringLiteral("it holds data after its last price format"));
    } catch (const CArchiveException&) {
        // Records added before the failure stay in the list; only the file is marked to be kept
        // untouched.
        return keep(QStringLiteral("the file is damaged"));
    }
    // The duplicate check comes before the clash check and keep returns, so a file with both
    // problems shows only the duplicate message.
    if (!twice.isEmpty())
        return keep(QStringLiteral("it holds two price formats named \"%1\"; the later one is "
                                   "used")
                        .arg(twice));
    if (clash)
        return keep(QStringLiteral("it holds a price format named \"%1\", the name of the "
                                   "built-in format, which cannot be replaced")
                        .arg(m_standard->m_name));
    return true;
}

void CPriceFormatList::WriteLibrary(CArchive& ar) const
{
    // The count leaves out the standard format, which the constructor puts in the map and nothing
    // here removes, so size() - 1 matches the records the loop writes.
    ar << CPriceFormat::kCurrentVersion << static_cast<int>(m_formats.size() - 1);
    for (const auto& [name, format] : m_formats) {
        if (format.get() != m_standard)
            format->Write(ar);
    }
    // Pushes the archive's buffered bytes to the device before the caller compares or commits it.
    ar.Flush();
}

bool CPriceFormatList::HasUnsavedChanges() const
{
    // Before LoadLibrary there is no path, and a kept file must not be touched, so neither case
    // counts as a change.
    if (m_libraryPath.isEmpty() || m_libraryKept)
        return false;
    const QFileInfo info(m_libraryPath);
    // With only the standard format, the saved library is no file at all. Any file at the path,
    // including a dangling symlink that exists() does not see, is a change that SaveLibrary would
    // remove.
    if (m_formats.size() < 2)
        return info.exists() || info.isSymLink();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The library is written to memory and compared with the file byte for byte. An archive error
    // while writing counts as a change, which makes SaveLibrary attempt the real write and report
    // it.
    try {
        CArchive ar(&buffer, CArchive::store);
        WriteLibrary(ar);
    } catch (const CArchiveException&) {
        return true;
    }
    return !FileHolds(m_libraryPath, buffer.data());
}

bool CPriceFormatList::SaveLibrary()
{
    if (m_libraryPath.isEmpty() || m_libraryKept)
        return false;
    // An identical library is not rewritten, so the file is not touched at all.
    if (!HasUnsavedChanges())
        return true; // the file holds the library already
    if (m_formats.size() < 2) {
        QFile old(m_libraryPath);
        // A missing file already matches an empty library; only a failed removal is reported.
        if (!old.exists() || old.remove())
            return true;
        ReportFileError(m_libraryPath, old.errorString());
        return false;
    }

    // Written beside the old file and put in its place only when every byte
    // reached the disk.
    QSaveFile file(m_libraryPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ReportFileError(m_libraryPath, file.errorString());
        return false;
    }
    QString error;
    try {
        CArchive ar(&file, CArchive::store);
        WriteLibrary(ar);
    } catch (const CArchiveException&) {
        // The file's error string is taken as the reason at the point where the write failed.
        error = file.errorString();
    }
    if (error.isEmpty() && file.commit())
        return true;
    // When only commit failed, the reason is read from the file after the commit attempt.
    if (error.isEmpty())
        error = file.errorString();
    file.cancelWriting();
    ReportFileError(m_libraryPath, error);
    return false;
}

void CPriceFormatList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The used formats are collected first so that their count can be written before them.
        std::vector<const CPriceFormat*> used;
        for (const auto& [name, format] : m_formats) {
            if (format.get() != m_standard && IsFormatUsed(name))
                used.push_back(format.get());
        }
        ar << static_cast<int>(used.size());
        for (const CPriceFormat* format : used)
            format->Write(ar);
    } else {
        // The sign's records are read with the version of the file being opened; a negative file
        // version is read as 0.
        const DWORD version = static_cast<DWORD>(std::max(App().fileVersion, 0));
        const int count = ReadRecordCount(ar, version);
        for (int i = 0; i < count; ++i) {
            CPriceFormat record;
            record.Read(ar, version);
            // The library's format of that name wins over the sign's copy.
            if (FindFormat(record.m_name))
                continue;
            // AddFormat refuses a record with an empty or standard name, so such a record leaves
            // the list unchanged.
            AddFormat(record);
        }
    }
    // Steps the progress once per call, whether storing or loading.
    App().StepProgress();
}

// --- text export ------------------------------------------------------------

void CPriceFormatList::WriteXml(CTextExportFile& file, const CPriceFormat& format) const
{
    using P = CPriceFormat;
    // The texts go out as they are, like the rest of the format block.
    const auto text = [&format](int part) { return format.GetPartText(part); };
    // Flags are written as decimal integers, so TRUE and FALSE members come out as 1 and 0.
    const auto number = [](int value) { return QString::number(value); };

    file.WriteString(QStringLiteral("    <format>\n\n"));
    // The suffix attribute carries m_symbolAfterAmount and always-show carries
    // m_showPrimaryAmount.
    file.WriteString(QStringLiteral("        <primary-symbol symbol=\"%1\" ratio=\"%2\" "
                                    "alignment=\"%3\" suffix=\"%4\" always-show=\"%5\"/>\n")
                         .arg(text(P::PART_PRIMARY_SYMBOL),
                              number(format.GetRatioPercent(P::PART_PRIMARY_SYMBOL)),
                              number(format.GetPartAlignment(P::PART_PRIMARY_SYMBOL)),
                              number(format.m_symbolAfterAmount),
                              number(format.m_showPrimaryAmount)));
    file.WriteString(
        QStringLiteral("        <digit-separator=\"%1\">\n").arg(format.m_thousandsSeparator));
    file.WriteString(QStringLiteral("        <decimal-separator=\"%1\">\n")
                         .arg(text(P::PART_DECIMAL_SEPARATOR)));
    file.WriteString(QStringLiteral("        <secondary-amount ratio=\"%1\" alignment=\"%2\" "
                                    "never-show=\"%3\" always-show=\"%4\"/>\n")
                         .arg(number(format.GetRatioPercent(P::PART_SECONDARY_AMOUNT)),
                              number(format.GetPartAlignment(P::PART_SECONDARY_AMOUNT)),
                              number(format.m_secondaryNeverShow),
                              number(format.m_secondaryAlwaysShow)));
    file.WriteString(
        QStringLiteral("        <secondary-symbol symbol=\"%1\" ratio=\"%2\" alignment=\"%3\"/>\n")
            .arg(text(P::PART_SECONDARY_SYMBOL),
                 number(format.GetRatioPercent(P::PART_SECONDARY_SYMBOL)),
                 number(format.GetPartAlignment(P::PART_SECONDARY_SYMBOL))));
    file.WriteString(QStringLiteral("\n    </format>\n\n"));
}
