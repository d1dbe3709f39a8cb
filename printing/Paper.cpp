/*
 * Keeps the library of paper stocks (page size, margins, a grid of labels and an optional
 * background picture) and the stock in use, and answers layout questions about it. At start the
 * built-in and the user's text libraries are read line by line, an old binary library is imported,
 * and each refused line or stock is gathered into one report that is shown once. Records are owned
 * by a name-keyed map and `m_current` points into it, so records are overwritten in place and
 * never moved. A user file that was not read whole sets `m_userLibraryUnread`, which keeps later
 * saves from overwriting it. The current stock also travels inside signs through `Serialize`, and
 * the geometry getters swap width and height when the printer is in landscape.
 */
#include "Paper.h"

#include "AppContext.h"
#include "Archive.h"
#include "Codec1252.h"
#include "FileName.h"
#include "Helpers.h"
#include "Messages.h"
#include "Printer.h"
#include "RegularFile.h"
#include "Rounding.h"
#include "SignApp.h"
#include "TextExport.h"
#include "TypedAmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

IMPLEMENT_PERSISTENT(CPaper, CObject, 1)

std::function<QString(const QString& missingPath)> CPaper::s_locateMissingFile;

// Written as the first line of the user library. When reading, only a leading '[' (or an empty
// first line) counts as the header; the text after it is not compared. The braces mark the four
// optional trailing fields.
const char* const CPaper::kLibraryHeader =
    "[Category,Name,Page Width,Page Height,Continuous,Top Margin,Left Margin,Type,Corner Radius,"
    "Label Width,Columns,Horz Pitch,Label Height,Rows,Vert Pitch{,Selection Width,Selection "
    "Height,Background Image,Background Orientation}]";

namespace {

// Messages that the string table has no text for.
const char* const kRejectedStocksText =
    "Some paper stocks of the stock library cannot be used and were left out:\n\n%1";
// Filled with the stock's name, the library's file title and the reason for refusing it.
const char* const kRejectedStockEntry = "\"%1\" in %2: %3";
const char* const kUnusableSignStockText =
    "The paper stock \"%1\" stored in this sign cannot be used: %2.\n\nThe sign cannot be opened.";
const char* const kReasonNoColumns = "it has no columns";
const char* const kReasonNoRows = "it has no rows";
const char* const kReasonPageSize = "its page width and height must be at least 0.1 mm";
const char* const kReasonLabelSize = "its label width and height must be at least 0.1 mm";
const char* const kReasonOutOfRange = "its sizes are out of range";
const char* const kReasonNoName = "it has no name";
const char* const kReasonFieldsSlipped =
    "its numbers are not where they belong (a comma in a text?)";
const char* const kReasonTextHasComma = "its name holds a comma or a line break";
const char* const kMoreRejects = "... and %1 more";
const char* const kLibraryUnread = "The paper stock library \"%1\" cannot be read: %2.";
const char* const kUserLibraryUnread =
    "Your paper stock library \"%1\" cannot be read whole: %2. It is left as it is, and "
    "changes to your paper stocks are not saved into it in this session.";
const char* const kOldLibraryUnread =
    "The old paper stock library \"%1\" cannot be read whole: %2. It is left as it is.";
const char* const kOldLibraryNotSaved =
    "The stocks of the old paper stock library \"%1\" cannot be saved, so it is kept.";
const char* const kUnreadCutShort = "it ends in the middle of a line (was it cut short?)";
const char* const kUnreadLines = "%1 of its lines are not paper stocks that can be used";
const char* const kUnreadNoHeader = "its first line is not the library's header";
const char* const kUnreadDamaged = "it is damaged or cut short";
const char* const kUnreadRejected = "some of its stocks cannot be used";
const char* const kUserLibraryNotSaved =
    "The changes to your paper stocks cannot be saved: \"%1\" could not be read whole when "
    "the program started (%2), and it is left as it is.";
const char* const kUserLibraryWriteFailed =
    "Your paper stocks cannot be saved to \"%1\": %2. The file is left as it was.";
const char* const kUserLibraryRemoveFailed =
    "Your paper stock library \"%1\" cannot be deleted: %2.";

// Bounds that no real stock comes near; within them no sum or product of
// the grid's fields overflows 32 bits.
constexpr int kMaxLength = 1000000; // tenths of a millimetre: 100 m
// Pitches are held in hundredths and lengths in tenths, so this bound is 10 m while kMaxLength is
// 100 m.
constexpr int kMaxPitch = 1000000;  // hundredths: 10 m
// With at most 1000 cells a row or column, a pitch product stays within 1000 × 1,000,000 = 1e9,
// below the 32-bit limit of about 2.1e9.
constexpr int kMaxCells = 1000;     // columns, and rows

// The most refused stocks that a message names; the rest are counted.
constexpr int kMaxListedRejects = 20;

// A line with fewer fields is not a stock at all and is skipped. A line with exactly 16 fields is
// skipped as well, since the selection width needs its height.
constexpr int kFieldsShort = 15; // Category to Vert Pitch
constexpr int kFieldsLong = 19;  // with selection, picture and its orientation

// Only turns the UTF-8 literal into a QString; no translation table is consulted.
QString Tr(const char* text)
{
    return QString::fromUtf8(text);
}

// Library lines are split on commas and files on line ends, so any of these characters in a text
// would shift the fields when the line is read back.
bool HasLineBreakOrComma(const QString& text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

// A numeric field as the C library's atoi reads it: leading blanks, a sign
// and the digits that follow, clamped to 32 bits; an empty or blank field
// is 0. A field that has text but no leading number is not a number (the
// fields of the line have slipped), and gives nothing.
std::optional<int> ParseNumber(const QString& field)
{
    // Traces: " -12abc" skips the blank, takes the sign and then 12, stops at 'a' and gives -12.
    // "abc" and "-" give nothing. "" and "  " give 0.
    qsizetype i = 0;
    while (i < field.size() && (field[i] == u' ' || field[i] == u'\t'))
        ++i;
    if (i == field.size())
        return 0;
    bool negative = false;
    if (field[i] == u'+' || field[i] == u'-') {
        negative = field[i] == u'-';
        ++i;
    }
    if (i == field.size() || field[i] < u'0' || field[i] > u'9')
        return std::nullopt;
    long long value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        // Digits stop being added once the value passes INT_MAX + 1, so a long run of digits
        // cannot overflow the long long. The extra one lets "-2147483648" land exactly on INT_MIN.
        // For example, "99999999999" grows only until it passes the limit and is then clamped to
        // INT_MAX.
        if (value <= std::numeric_limits<int>::max() + 1LL)
            value = value * 10 + (field[i].unicode() - u'0');
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Times ten, saturating at the ends of 32 bits (old files keep pitches in
// tenths of a millimetre).
int TimesTen(int value)
{
    // Example: 300,000,000 becomes 3,000,000,000, which is clamped to 2,147,483,647 rather than
    // wrapping.
    return static_cast<int>(std::clamp<qint64>(qint64(value) * 10, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// The fields that decide nothing about the grid, brought into the range that
// the rest of the program expects: continuous and the outline 0 or 1, the
// corner radius and the printer form no longer than any stock, a picture
// turned by a quarter turn.
void BringIntoRange(CPaperStock& s)
{
    // Any non-zero value becomes 1, so a library entry of 5 reads as continuous.
    s.continuous = s.continuous != 0 ? 1 : 0;
    // Any type other than 1 becomes 0; for example 2 becomes 0.
    s.type = s.type == 1 ? 1 : 0;
    // Negative radii and selection sizes become 0; sizes above 100 m are cut to kMaxLength.
    s.cornerRadius = std::clamp(s.cornerRadius, 0, kMaxLength);
    s.selectionWidth = std::clamp(s.selectionWidth, 0, kMaxLength);
    s.selectionHeight = std::clamp(s.selectionHeight, 0, kMaxLength);
    // Only the four quarter turns survive; for example 45 becomes 0.
    switch (s.backgroundOrientation) {
    case 0:
    case 90:
    case 180:
    case 270:
        break;
    default:
        s.backgroundOrientation = 0;
        break;
    }
}

// A picture path as held: "/" separators, a leading "./" resolved against
// the program folder.
QString ResolvePicturePath(const QString& stored)
{
    // An empty path stays empty and means "no picture".
    if (stored.isEmpty())
        return stored;
    return CSignApp::ResolveRelativePicture(stored);
}

// Asks for a picture that is not there. Returns the path to use: the one
// chosen, else the one given when it is to be kept (a library's picture may
// be on a share that is not mounted yet), else an empty one to go on without
// the picture.
QString LocateMissingPicture(const QString& path, bool* relocated, bool keepMissing = false)
{
    *relocated = false;
    // An empty path, or a file that is found, is returned unchanged and *relocated stays false.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    // Library readers and signs pass keepMissing as true, so a picture that is not found keeps its
    // name unless the user picks another.
    const QString kept = keepMissing ? path : QString();
    // With no hook installed, nobody is asked and the fallback is used.
    if (!CPaper::s_locateMissingFile)
        return kept;
    const QString chosen = CPaper::s_locateMissingFile(path);
    if (chosen.isEmpty())
        return kept;
    *relocated = true;
    // *relocated is true only on this path, where the user picked a file.
    return NormalizeStoredPath(chosen, QString());
}

// The picture path as a sign stores it.
QString PicturePathToStore(const QString& path)
{
    if (path.isEmpty())
        return path;
    // When exporting a package, every picture is stored by its file title under the package
    // prefix, so folders are flattened.
    if (App().packageExport)
        return App().packagePicturePrefix + CFileName(path).GetFileTitle(true);
    // Stores the path relative to the program folder with a "./" prefix, the form
    // ResolvePicturePath turns back into a full path. The relative path may climb with "..". If it
    // comes out empty or still absolute, the path is stored as it was.
    if (App().general.storeRelativePaths) {
        const QString held = NormalizeStoredPath(path, QString());
        if (QDir::isAbsolutePath(held)) {
            const QString relative =
                QDir(CSignApp::GetProgramFolder()).relativeFilePath(QDir::cleanPath(held));
            if (!relative.isEmpty() && !QDir::isAbsolutePath(relative))
                return QStringLiteral("./") + relative;
        }
    }
    return path;
}

// Skipped lines that are not blank still count against the user library when deciding whether it
// was read whole.
enum class LineVerdict
{
    stock,    // a stock was read
    skipped,  // not a stock line: passed over without a word
    rejected, // a stock that cannot be used: reported
};

// Reads one line of a library file (without its line end).
LineVerdict ParseLibraryLine(const QString& line, CPaperStock& stock, QString& reason)
{
    // No quoting is supported, so a comma inside a name shifts every later field. The numeric
    // fields then usually fail to parse, which is the "slipped" reason.
    const QStringList fields = line.split(u',');
    if (fields.size() < kFieldsShort)
        return LineVerdict::skipped;

    // Starts from defaults so that fields the line lacks, such as the picture on a 15-field line,
    // keep their default values.
    stock = CPaperStock();
    stock.category = fields[0];
    stock.name = fields[1];

    // Same order as the header from Page Width to Vert Pitch, taken from fields 2 to 14.
    int* const numbers[] = {&stock.pageWidth,    &stock.pageHeight,  &stock.continuous,
                            &stock.topMargin,    &stock.leftMargin,  &stock.type,
                            &stock.cornerRadius, &stock.labelWidth,  &stock.columns,
                            &stock.horzPitch,    &stock.labelHeight, &stock.rows,
                            &stock.vertPitch};
    // 13 is the number of entries in `numbers`.
    for (int i = 0; i < 13; ++i) {
        const std::optional<int> value = ParseNumber(fields[2 + i]);
        if (!value) {
            reason = Tr(kReasonFieldsSlipped);
            return LineVerdict::rejected;
        }
        *numbers[i] = *value;
    }

    // A short line has no selection fields; the selection then covers the whole page.
    if (fields.size() == kFieldsShort) {
        stock.selectionWidth = stock.pageWidth;
        stock.selectionHeight = stock.pageHeight;
    } else {
        // The selection width must be followed by the height.
        if (fields.size() == kFieldsShort + 1)
            return LineVerdict::skipped;
        // Fields 15 and 16 hold the selection width and height.
        const std::optional<int> width = ParseNumber(fields[15]);
        const std::optional<int> height = ParseNumber(fields[16]);
        // Defaults to 0, so 17- and 18-field lines parse without an orientation field.
        std::optional<int> orientation = 0;
        if (fields.size() > 17)
            stock.backgroundImage = fields[17];
        if (fields.size() > 18)
            orientation = ParseNumber(fields[18]);
        // Fields beyond the nineteenth are not ours and are passed over.
        if (!width || !height || !orientation) {
            reason = Tr(kReasonFieldsSlipped);
            return LineVerdict::rejected;
        }
        stock.selectionWidth = *width;
        stock.selectionHeight = *height;
        stock.backgroundOrientation = *orientation;
    }

    // The name was already set at the top, so refused lines still carry a name for the report.
    if (stock.name.isEmpty()) {
        reason = Tr(kReasonNoName);
        return LineVerdict::rejected;
    }
    // A lone carriage return inside a text could not be written back.
    if (!stock.FitsLibraryLine()) {
        reason = Tr(kReasonTextHasComma);
        return LineVerdict::rejected;
    }
    // Ranges are brought in before the check. UnusableReason looks only at the grid fields, which
    // BringIntoRange does not touch.
    BringIntoRange(stock);
    // An empty reason means the stock can be used.
    reason = stock.UnusableReason();
    return reason.isEmpty() ? LineVerdict::stock : LineVerdict::rejected;
}

QString FileTitle(const QString& path)
{
    return CFileName(path).GetFileTitle(true);
}

} // namespace

// Gathers refused stocks and unreadable files across every library read during one load, so the
// user sees one message instead of one per file.
struct CPaper::LoadReport
{
    QStringList rejects; // the first few, named
    qsizetype moreRejects = 0;
    QStringList notes; // files not read whole

    void Reject(const QString& name, const QString& path, const QString& reason)
    {
        // Example: with 25 refusals, 20 are listed by name and the message adds "... and 5 more".
        if (rejects.size() < kMaxListedRejects)
            rejects << FormatMessageText(Tr(kRejectedStockEntry), {name, FileTitle(path), reason});
        else
            ++moreRejects;
    }
    void Note(const char* text, const QString& path, const QString& why)
    {
        notes << FormatMessageText(Tr(text), {FileTitle(path), why});
    }
    // One message for everything.
    void Show() const
    {
        // Nothing is shown when there are no refusals and no notes.
        QStringList parts;
        if (!rejects.isEmpty()) {
            QString list = rejects.join(u'\n');
            if (moreRejects > 0)
                list += u'\n' + Tr(kMoreRejects).arg(moreRejects);
            parts << FormatPlaceholders(Tr(kRejectedStocksText), {list});
        }
        parts << notes;
        if (!parts.isEmpty())
            AppMessageBox(parts.join(QStringLiteral("\n\n")), MB_OK | MB_ICONEXCLAMATION);
    }
};

namespace {

// An A4 page with a single label over all of it: 2100 × 2970 tenths of a mm. It is marked built-in
// so it is never written to the user library.
CPaperStock DefaultStock()
{
    CPaperStock stock;
    stock.category = QStringLiteral("Standard");
    stock.name = QStringLiteral("A4");
    stock.pageWidth = stock.labelWidth = stock.selectionWidth = 2100;
    stock.pageHeight = stock.labelHeight = stock.selectionHeight = 2970;
    stock.columns = stock.rows = 1;
    stock.builtIn = 1;
    return stock;
}

// One line of "Stock2.zel", without its line end. A picture path that a
// line cannot hold is left out.
QString LibraryLine(const CPaperStock& s)
{
    // The first 15 fields are always written. The last four are added only when there is a picture
    // or the selection differs from the page. ParseLibraryLine then restores selection = page for
    // a 15-field line, so the stock reads back the same.
    QStringList fields{s.category, s.name};
    for (int value :
         {s.pageWidth, s.pageHeight, s.continuous, s.topMargin, s.leftMargin, s.type,
          s.cornerRadius, s.labelWidth, s.columns, s.horzPitch, s.labelHeight, s.rows, s.vertPitch})
        fields << QString::number(value);
    // A picture path with a comma or line break is dropped, so the line keeps its field count.
    const QString image = HasLineBreakOrComma(s.backgroundImage) ? QString() : s.backgroundImage;
    if (!image.isEmpty() || s.selectionWidth != s.pageWidth || s.selectionHeight != s.pageHeight) {
        fields << QString::number(s.selectionWidth) << QString::number(s.selectionHeight) << image
               << QString::number(s.backgroundOrientation);
    }
    return fields.join(u',');
}

// Writes the user stocks, replacing the file only once all of it is
// written; false with the reason when it cannot be. Text the file cannot
// hold is named first, stock by stock; declined, the file stays as it was
// and *declined is set.
bool WriteUserLibrary(const QString& path, const std::vector<const CPaperStock*>& stocks,
                      QString* error = nullptr, bool* declined = nullptr)
{
    CTextLosses losses;
    // The header and every line end in CRLF. This matters because the reader treats a file not
    // ending in '\n' as cut short.
    QByteArray bytes = CPaper::kLibraryHeader + QByteArray("\r\n");
    for (const CPaperStock* stock : stocks) {
        // A category or name with a comma cannot be read back, nor a stock
        // without a name; such a stock (which only a sign can bring) stays
        // out of the file.
        if (stock->name.isEmpty() || HasLineBreakOrComma(stock->category) ||
            HasLineBreakOrComma(stock->name))
            continue;
        // The stock's name is attached to any characters this line loses in conversion, so the
        // user is told which stock is affected.
        losses.SetSubject(stock->name);
        bytes += losses.Convert(LibraryLine(*stock) + QStringLiteral("\r\n"));
    }
    // The user is asked before the file is touched; if they decline, the old file stays as it was.
    if (!AgreeToTextLosses(losses, kSideFileTextLost, path)) {
        if (declined)
            *declined = true;
        return false;
    }
    // QSaveFile writes to a separate file and replaces the target only on commit().
    // cancelWriting() in `fail` makes sure a half-written file never takes the old one's place.
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // Loops because write() may take fewer bytes than offered; a return of 0 or less counts as a
    // failure.
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return fail();
        written += n;
    }
    if (!file.flush())
        return fail();
    // A failed commit leaves the old file in place; there is no writing left to cancel.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// CPaperStock -------------------------------------------------------------

CPoint CPaperStock::CellOrigin(int index) const
{
    // Columns are clamped to at least 1 so the division cannot be by zero. Example: with 3
    // columns, index 7 is column 1, row 2, at leftMargin + HmmToTmm(horzPitch) across and
    // topMargin + HmmToTmm(2 × vertPitch) down. The products are taken in 64 bits.
    const int across = std::max(columns, 1);
    const qint64 column = index % across;
    const qint64 row = index / across;
    return CPoint(leftMargin + HmmToTmm(column * horzPitch), topMargin + HmmToTmm(row * vertPitch));
}

// Positions past the last label wrap to the same cell of the next sheet, and negative positions
// count as 0. Portrait fills across first: with 2 columns and 3 rows, position 7 gives column 1
// and row (7/2) % 3 = 0. Landscape fills down the rows first and measures x from the bottom
// margin, since the page is turned.
CPoint CPaperStock::LabelOrigin(qint64 position, bool landscape) const
{
    const qint64 p = std::max<qint64>(position, 0);
    const int across = std::max(1, columns);
    const int down = std::max(1, rows);
    if (landscape) {
        // The space below the last row: page height minus top margin, minus the offset of the last
        // row, minus one label height.
        const int bottomMargin =
            pageHeight - labelHeight - topMargin - HmmToTmm(qint64(rows - 1) * vertPitch);
        return CPoint(HmmToTmm((p % down) * vertPitch) + bottomMargin,
                      HmmToTmm(((p / down) % across) * horzPitch) + leftMargin);
    }
    return CPoint(HmmToTmm((p % across) * horzPitch) + leftMargin,
                  HmmToTmm(((p / across) % down) * vertPitch) + topMargin);
}

// Returns the first failing check, so a stock with no columns and no rows reports only the
// columns. Sizes are in tenths of a mm, so 1 means 0.1 mm. Margins and pitches may be negative
// within their bounds.
QString CPaperStock::UnusableReason() const
{
    if (columns < 1)
        return Tr(kReasonNoColumns);
    if (rows < 1)
        return Tr(kReasonNoRows);
    if (pageWidth < 1 || pageHeight < 1)
        return Tr(kReasonPageSize);
    if (labelWidth < 1 || labelHeight < 1)
        return Tr(kReasonLabelSize);
    const auto within = [](int value, int bound) { return value >= -bound && value <= bound; };
    // Rows and columns were already checked to be at least 1, so only their upper bound is tested
    // here.
    const bool inRange = columns <= kMaxCells && rows <= kMaxCells &&
                         within(pageWidth, kMaxLength) && within(pageHeight, kMaxLength) &&
                         within(labelWidth, kMaxLength) && within(labelHeight, kMaxLength) &&
                         within(leftMargin, kMaxLength) && within(topMargin, kMaxLength) &&
                         within(horzPitch, kMaxPitch) && within(vertPitch, kMaxPitch);
    if (!inRange)
        return Tr(kReasonOutOfRange);
    return QString();
}

bool CPaperStock::FitsLibraryLine() const
{
    return !HasLineBreakOrComma(category) && !HasLineBreakOrComma(name) &&
           !HasLineBreakOrComma(backgroundImage);
}

// CPaper ------------------------------------------------------------------

CPaper::CPaper() = default;

// Clears `m_current` along with the map, so no pointer is left into freed records.
CPaper::~CPaper()
{
    RemoveAllStocks();
}

QString CPaper::BuiltInLibraryPath()
{
    return CSignApp::GetProgramFolder(true) + QStringLiteral("Stock.zel");
}

QString CPaper::UserLibraryPath()
{
    return CSignApp::GetProgramFolder(true) + QStringLiteral("Stock2.zel");
}

QString CPaper::OldLibraryPath()
{
    return CSignApp::GetProgramFileName(QStringLiteral(".plf"));
}

// Must run before anything asks for the current stock. Stocks are tried in order: the last one
// used, then "A4", then the first entry of the map. The map is never empty here, because the
// default stock is added when loading gives nothing.
void CPaper::Init(const QString& lastPaperName)
{
    // A library that opens but yields no stock is treated as no library, so
    // that a current stock always exists.
    if (!LoadStockLibrary() || m_library.empty())
        PutStock(DefaultStock());
    // On the last fallback `m_library` is never empty, so begin() is valid.
    if (!SelectStock(lastPaperName) && !SelectStock(QStringLiteral("A4")))
        SelectStock(m_library.begin()->first);
}

BOOL CPaper::LoadStockLibrary()
{
    LoadReport report;
    // Cleared so that a file that could not be read in an earlier load no longer blocks saving.
    m_userLibraryUnread.clear();
    // Built-in stocks are read first. A user stock with the same name then overwrites the record
    // in place and is from then on the user's.
    const BOOL builtInRead = ReadLibraryFile(BuiltInLibraryPath(), 1, report);
    const BOOL userRead = ReadLibraryFile(UserLibraryPath(), 0, report);
    // What the library holds now is what the user's file holds.
    m_userStocksChanged = false;

    BOOL imported = FALSE;
    const QString oldLibrary = OldLibraryPath();
    if (QFileInfo::exists(oldLibrary)) {
        // Refusals are counted before the import so that any refusal the import adds shows the old
        // file was not taken over whole. Names that are already known are skipped without
        // counting.
        const qsizetype rejectsBefore = report.rejects.size() + report.moreRejects;
        imported = ImportLibraryFile(oldLibrary, report);
        // Whole means the archive read to its end and no stock of it was refused.
        const bool whole = imported && report.rejects.size() + report.moreRejects == rejectsBefore;
        if (imported && !whole)
            report.Note(kOldLibraryUnread, oldLibrary, Tr(kUnreadRejected));
        // The old file goes only once all of its stocks are safe in
        // "Stock2.zel"; the ones it gave are saved at exit all the same.
        if (whole) {
            std::vector<const CPaperStock*> userStocks;
            for (const auto& [name, stock] : m_library) {
                if (stock->builtIn == 0)
                    userStocks.push_back(stock.get());
            }
            // No user stocks to keep, so there is nothing to save before the old file goes.
            if (userStocks.empty()) {
                QFile::remove(oldLibrary);
            } else if (m_userLibraryUnread.isEmpty() &&
                       WriteUserLibrary(UserLibraryPath(), userStocks)) {
                // The write just saved everything, so there is nothing left to save at exit.
                m_userStocksChanged = false;
                QFile::remove(oldLibrary);
            } else {
                // The old file is kept because its stocks are not safely on disk yet.
                report.Note(kOldLibraryNotSaved, oldLibrary, QString());
            }
        }
    }

    report.Show();
    // TRUE when any of the three sources was read, even if some of their stocks were refused.
    return builtInRead || userRead || imported;
}

// FALSE only when the file is missing or cannot be opened or read. A file with refused lines still
// gives TRUE; for the user library it is then noted as unread.
BOOL CPaper::ReadLibraryFile(const QString& path, int builtIn, LoadReport& report)
{
    const bool userLibrary = builtIn == 0;
    if (!QFileInfo::exists(path))
        return FALSE;
    // For the user library, the reason is also kept in `m_userLibraryUnread`. SaveUserStocks
    // checks it and refuses to overwrite the file.
    const auto unread = [&](const QString& why) {
        if (userLibrary) {
            m_userLibraryUnread = why;
            report.Note(kUserLibraryUnread, path, why);
        } else {
            report.Note(kLibraryUnread, path, why);
        }
    };
    CRegularFile file;
    if (QString why; !OpenRegularFile(path, file, kSideFileBound, &why)) {
        unread(why);
        return FALSE;
    }
    const QByteArray bytes = file.readAll();
    // A read error leaves no stocks from this file; nothing was put into the library yet.
    if (file.error() != QFileDevice::NoError) {
        unread(file.errorString());
        return FALSE;
    }
    file.close();
    // The bytes are read as Windows-1252, the same encoding the library is written in.
    const QString text = FromWindows1252(bytes);

    // Lines that were there but gave no stock: a user library with such
    // lines is left as it is, so that nothing of it is lost.
    qsizetype unreadLines = 0;
    bool headerMissing = false;
    // Split on '\n' only; a trailing '\r' is removed per line, so both LF and CRLF files are read.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (i == 0) {
            // The header (after the byte order mark an editor may have put
            // there); a file without one starts with a stock.
            if (line.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
                line.remove(0, 3);
            // An empty first line is passed over like a header. Any other first line is read as a
            // stock, and the file is then marked as having no header.
            if (line.startsWith(u'[') || line.isEmpty())
                continue;
            headerMissing = true;
        }
        CPaperStock stock;
        QString reason;
        switch (ParseLibraryLine(line, stock, reason)) {
        case LineVerdict::skipped:
            // Blank lines are free; any other line that is not a stock makes the user library
            // count as not read whole.
            if (!line.trimmed().isEmpty())
                ++unreadLines;
            continue;
        case LineVerdict::rejected:
            ++unreadLines;
            // A refused stock is named in the report even though it does not enter the library.
            report.Reject(stock.name, path, reason);
            continue;
        case LineVerdict::stock:
            break;
        }
        bool relocated = false;
        // keepMissing is true, so a picture that is not found keeps its path and is not silently
        // dropped from the stock.
        stock.backgroundImage =
            LocateMissingPicture(ResolvePicturePath(stock.backgroundImage), &relocated, true);
        // 1 for the built-in library, 0 for the user's; PutStock uses this to decide whether the
        // user file needs saving.
        stock.builtIn = builtIn;
        // A later line with the same name overwrites the earlier record.
        PutStock(stock);
    }

    if (userLibrary) {
        QString why;
        // Checked first, so only one reason is given. The last line was still parsed; the file is
        // only marked so that it is not overwritten. WriteUserLibrary always ends the file with a
        // line end.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            why = Tr(kUnreadCutShort);
        else if (unreadLines > 0)
            why = Tr(kUnreadLines).arg(unreadLines);
        else if (headerMissing)
            why = Tr(kUnreadNoHeader);
        if (!why.isEmpty())
            unread(why);
    }
    // TRUE even when the user library was marked unread; the marking blocks saving, not loading.
    return TRUE;
}

// For a single import outside of startup, with its own report shown at once.
BOOL CPaper::ImportLibraryFile(const QString& path)
{
    LoadReport report;
    const BOOL result = ImportLibraryFile(path, report);
    report.Show();
    return result;
}

// Stocks put before an archive error stay in the library and count as changed user stocks, even
// though FALSE is returned.
BOOL CPaper::ImportLibraryFile(const QString& path, LoadReport& report)
{
    CRegularFile file;
    if (QString why; !OpenRegularFile(path, file, kSideFileBound, &why)) {
        report.Note(kOldLibraryUnread, path, why);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::load);
        const DWORD version = ar.ReadDWord();
        // From version 103 a count follows the version. Before that, the first word is itself the
        // count, so a file starting with 5 holds five stocks at version 5.
        const DWORD count = version >= 103 ? ar.ReadDWord() : version;
        for (DWORD i = 0; i < count; ++i) {
            CPaperStock stock;
            ar >> stock.name;
            stock.pageWidth = ar.ReadInt();
            stock.pageHeight = ar.ReadInt();
            // Files before version 264 have no continuous field; such stocks are sheets.
            stock.continuous = version >= 264 ? ar.ReadInt() : 0;
            stock.topMargin = ar.ReadInt();
            stock.leftMargin = ar.ReadInt();
            stock.labelWidth = ar.ReadInt();
            stock.columns = ar.ReadInt();
            stock.horzPitch = ar.ReadInt();
            stock.labelHeight = ar.ReadInt();
            stock.rows = ar.ReadInt();
            stock.vertPitch = ar.ReadInt();
            // Before version 110 pitches were in tenths, so they are brought to hundredths; for
            // example 250 becomes 2500.
            if (version < 110) {
                stock.horzPitch = TimesTen(stock.horzPitch);
                stock.vertPitch = TimesTen(stock.vertPitch);
            }
            stock.category = QStringLiteral("Custom");
            stock.builtIn = 0;
            stock.selectionWidth = stock.pageWidth;
            stock.selectionHeight = stock.pageHeight;
            BringIntoRange(stock);

            // A name the library already has wins, and the imported one is dropped without a
            // report.
            if (m_library.contains(stock.name))
                continue;
            // The same rules as a library line: a name, a usable grid, and texts without commas or
            // line breaks.
            QString reason = stock.name.isEmpty() ? Tr(kReasonNoName) : stock.UnusableReason();
            if (reason.isEmpty() && !stock.FitsLibraryLine())
                reason = Tr(kReasonTextHasComma);
            if (!reason.isEmpty()) {
                report.Reject(stock.name, path, reason);
                continue;
            }
            PutStock(stock);
        }
    } catch (const CArchiveException&) {
        report.Note(kOldLibraryUnread, path, Tr(kUnreadDamaged));
        return FALSE;
    }
    return TRUE;
}

// Nothing is written unless a user stock was added, changed or deleted since the last load or
// save.
BOOL CPaper::SaveUserStocks()
{
    if (!m_userStocksChanged)
        return TRUE;
    const QString path = UserLibraryPath();
    // Writing would replace a file whose lines could not all be read, so the save is refused and
    // the reason recorded at load is shown.
    if (!m_userLibraryUnread.isEmpty()) {
        AppMessageBox(FormatMessageText(Tr(kUserLibraryNotSaved), {path, m_userLibraryUnread}),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    std::vector<const CPaperStock*> userStocks;
    for (const auto& [name, stock] : m_library) {
        if (stock->builtIn == 0)
            userStocks.push_back(stock.get());
    }
    // With no user stocks left, the file is deleted rather than written with only a header.
    if (userStocks.empty()) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            AppMessageBox(
                FormatMessageText(Tr(kUserLibraryRemoveFailed), {path, file.errorString()}),
                MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        m_userStocksChanged = false;
        return TRUE;
    }
    QString error;
    bool declined = false;
    if (!WriteUserLibrary(path, userStocks, &error, &declined)) {
        // The user has already answered the text-loss question, so no second message is shown.
        if (declined)
            return FALSE;
        AppMessageBox(FormatMessageText(Tr(kUserLibraryWriteFailed), {path, error}),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_userStocksChanged = false;
    return TRUE;
}

// The user file counts as changed when the new stock is the user's, or when it replaces a user
// stock (even with a built-in one). A built-in stock replacing a built-in one does not count. An
// existing record is overwritten in place, and records live in unique_ptrs, so `m_current` and any
// returned pointer stay valid.
CPaperStock* CPaper::PutStock(const CPaperStock& stock)
{
    auto it = m_library.find(stock.name);
    if (stock.builtIn == 0 || (it != m_library.end() && it->second->builtIn == 0))
        m_userStocksChanged = true;
    if (it != m_library.end()) {
        *it->second = stock; // the record stays where it is: it may be current
        return it->second.get();
    }
    auto record = std::make_unique<CPaperStock>(stock);
    CPaperStock* added = record.get();
    m_library.emplace(stock.name, std::move(record));
    return added;
}

// FALSE for a stock that has no name, that the library file could not hold, or whose grid cannot
// be used; in each of those cases the library is left unchanged.
BOOL CPaper::SetStock(const CPaperStock& stock)
{
    if (stock.name.isEmpty() || !stock.FitsLibraryLine() || !stock.IsUsable())
        return FALSE;
    PutStock(stock);
    return TRUE;
}

// An empty name asks for the current stock; FALSE if there is none.
BOOL CPaper::GetStock(const QString& name, CPaperStock& stock) const
{
    if (name.isEmpty()) {
        if (!m_current)
            return FALSE;
        stock = *m_current;
        return TRUE;
    }
    const auto it = m_library.find(name);
    if (it == m_library.end())
        return FALSE;
    stock = *it->second;
    return TRUE;
}

// The current stock cannot be deleted, since `m_current` would be left pointing at a freed record.
BOOL CPaper::DeleteStock(const QString& name)
{
    const auto it = m_library.find(name);
    if (it == m_library.end() || it->second.get() == m_current)
        return FALSE;
    if (it->second->builtIn == 0)
        m_userStocksChanged = true;
    m_library.erase(it);
    return TRUE;
}

void CPaper::RemoveAllStocks()
{
    m_current = nullptr;
    m_library.clear();
}

// The view spacing follows the label size: 2% and 1% of width plus height. Example: A4 gives 2100
// + 2970 = 5070, so large = RoundHalfUp(101.4) = 101 and small = RoundHalfUp(50.7) = 51.
BOOL CPaper::SelectStock(const QString& name, const QString& sourceName, bool choosePaper)
{
    const auto it = m_library.find(name);
    if (it == m_library.end())
        return FALSE;
    m_current = it->second.get();
    const CPaperStock& stock = *m_current;

    const double extent = stock.labelWidth + stock.labelHeight;
    const int large = RoundHalfUp(extent * 0.02);
    const int small = RoundHalfUp(extent * 0.01);
    m_viewSpacingLarge = CSize(large, large);
    m_viewSpacingSmall = CSize(small, small);

    CPrinter& printer = ThePrinter();
    // When false, the printer keeps the form it already has.
    if (choosePaper)
        printer.SelectFormForStock(stock);
    if (!sourceName.isEmpty())
        printer.SelectPaperSource(sourceName);
    // Only a stock with a picture sets the printer's orientation: a quarter or three-quarter turn
    // means landscape, otherwise portrait.
    if (!stock.backgroundImage.isEmpty()) {
        const bool turned = stock.backgroundOrientation == 90 || stock.backgroundOrientation == 270;
        printer.SetOrientation(turned ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    }
    return TRUE;
}

// Categories appear in the order the map yields them, each once; the set stops the repeats.
void CPaper::FillCategoryCombo(QStringList& items) const
{
    items.clear();
    QSet<QString> listed;
    for (const auto& [name, stock] : m_library) {
        if (!listed.contains(stock->category)) {
            listed.insert(stock->category);
            items << stock->category;
        }
    }
}

void CPaper::FillStockList(QStringList& items, const QString& category) const
{
    items.clear();
    for (const auto& [name, stock] : m_library) {
        if (stock->category == category)
            items << stock->name;
    }
}

QStringList CPaper::StockNames() const
{
    QStringList names;
    for (const auto& [name, stock] : m_library)
        names << name;
    return names;
}

// With no current stock, a default A4 stock that is built once is returned, so callers always get
// a valid reference.
const CPaperStock& CPaper::Stock() const
{
    if (m_current)
        return *m_current;
    static const CPaperStock fallback = DefaultStock();
    return fallback;
}

// Counts as portrait when no printer can be obtained.
bool CPaper::IsLandscape() const
{
    CPrinter& printer = ThePrinter();
    return printer.EnsurePrinter() && printer.IsLandscape();
}

QString CPaper::GetPaperName() const
{
    return Stock().name;
}

// In landscape the sign's width runs along the label's height; the page getters below swap the
// same way.
int CPaper::GetSignWidth()
{
    return IsLandscape() ? Stock().labelHeight : Stock().labelWidth;
}

int CPaper::GetSignHeight()
{
    return IsLandscape() ? Stock().labelWidth : Stock().labelHeight;
}

int CPaper::GetPageWidth()
{
    return IsLandscape() ? Stock().pageHeight : Stock().pageWidth;
}

int CPaper::GetPageHeight()
{
    return IsLandscape() ? Stock().pageWidth : Stock().pageHeight;
}

namespace {

// Example: page 2100, label 600, left margin 50, 3 columns, pitch 7000 hundredths (700 tenths):
// 2100 − 600 − 50 − 1400 = 50. Can come out negative when the grid is wider than the page.
int RightMargin(const CPaperStock& s)
{
    return s.pageWidth - s.labelWidth - s.leftMargin -
           CPaperStock::HmmToTmm(qint64(s.columns - 1) * s.horzPitch);
}

int BottomMargin(const CPaperStock& s)
{
    return s.pageHeight - s.labelHeight - s.topMargin -
           CPaperStock::HmmToTmm(qint64(s.rows - 1) * s.vertPitch);
}

QString FormatLength(int tmm)
{
    // Tenths of a mm to mm; for display unit 1 the value is then turned into inches and shown with
    // two decimals, otherwise as mm with one.
    double value = tmm * 0.1;
    if (App().general.displayUnits == 1) {
        MmToInches(value);
        return UserNumberText(value, 2);
    }
    return UserNumberText(value, 1);
}

} // namespace

int CPaper::GetRightMargin() const
{
    return RightMargin(Stock());
}

int CPaper::GetBottomMargin() const
{
    return BottomMargin(Stock());
}

QString CPaper::FormatSignWidth()
{
    return FormatLength(GetSignWidth());
}

QString CPaper::FormatSignHeight()
{
    return FormatLength(GetSignHeight());
}

QString CPaper::FormatLabelsPerPage() const
{
    return QString::number(Stock().LabelsPerSheet());
}

// Returns, in the sign's own coordinates, the part of a sign that falls inside the printer's
// printable area p, given in page coordinates. The outermost labels are used: the left edge comes
// from the left margin and the right edge from the right margin. Example in portrait: if p.left is
// 70 and the left margin 50, r.left becomes 20, so the sign's first 2 mm are cut off.
CRect CPaper::PrintableRectFor(const CPaperStock& s, bool landscape, CRect p)
{
    const int signWidth = landscape ? s.labelHeight : s.labelWidth;
    const int signHeight = landscape ? s.labelWidth : s.labelHeight;
    const int pageWidth = landscape ? s.pageHeight : s.pageWidth;
    const int pageHeight = landscape ? s.pageWidth : s.pageHeight;
    const int rightMargin = RightMargin(s);
    const int bottomMargin = BottomMargin(s);

    // The printable area is taken as centred on the page across the paper's
    // feed direction.
    if (!landscape)
        p.OffsetRect((pageWidth - p.Width()) / 2 - p.left, 0);
    else
        p.OffsetRect(0, (pageHeight - p.Height()) / 2 - p.top);

    CRect r(0, 0, signWidth, signHeight);
    if (!landscape) {
        r.left += p.left - s.leftMargin;
        r.top += p.top - s.topMargin;
        r.right += p.right - s.pageWidth + rightMargin;
        r.bottom += p.bottom - s.pageHeight + bottomMargin;
    } else {
        // In landscape the sign's x axis runs up the page from the bottom margin, and its y axis
        // runs from the left margin.
        r.left += p.left - bottomMargin;
        r.top += p.top - s.leftMargin;
        r.right += p.right - s.pageHeight + s.topMargin;
        r.bottom += p.bottom - s.pageWidth + rightMargin;
    }
    // Clipped to the sign, so a printable area wider than the sign gives the whole sign rather
    // than more.
    return CRect::Intersect(r, CRect(0, 0, signWidth, signHeight));
}

CRect CPaper::GetPrintableRect()
{
    const bool landscape = IsLandscape();
    CPrinter& printer = ThePrinter();
    // IsLandscape above may have failed to find a printer; this call asks for one again before the
    // area is read.
    printer.EnsurePrinter();
    return PrintableRectFor(Stock(), landscape, printer.GetPrintableArea());
}

// Writing always uses the newest layout: category, name, sixteen numbers, picture and orientation.
// Reading follows App().fileVersion, which must be set for the sign being read before this is
// called.
void CPaper::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const CPaperStock& s = Stock();
        ar << s.category << s.name;
        for (int value :
             {s.pageWidth, s.pageHeight, s.continuous, s.topMargin, s.leftMargin, s.type,
              s.cornerRadius, s.labelWidth, s.columns, s.horzPitch, s.labelHeight, s.rows,
              s.vertPitch, s.builtIn, s.selectionWidth, s.selectionHeight})
            ar << DWORD(value);
        // Stores the picture path relative or packaged as the app settings require, not
        // necessarily as held.
        ar << PicturePathToStore(s.backgroundImage) << DWORD(s.backgroundOrientation);
        return;
    }

    const int version = App().fileVersion;
    CPaperStock s;
    if (version >= 300)
        ar >> s.category;
    ar >> s.name;
    s.pageWidth = ar.ReadInt();
    s.pageHeight = ar.ReadInt();
    s.continuous = version >= 264 ? ar.ReadInt() : 0;
    s.topMargin = ar.ReadInt();
    s.leftMargin = ar.ReadInt();
    if (version >= 300) {
        s.type = ar.ReadInt();
        s.cornerRadius = ar.ReadInt();
    }
    s.labelWidth = ar.ReadInt();
    s.columns = ar.ReadInt();
    s.horzPitch = ar.ReadInt();
    s.labelHeight = ar.ReadInt();
    s.rows = ar.ReadInt();
    s.vertPitch = ar.ReadInt();
    if (version < 110) {
        s.horzPitch = TimesTen(s.horzPitch);
        s.vertPitch = TimesTen(s.vertPitch);
    }

    const auto known = m_library.find(s.name);
    // Signs before version 300 carry no category or selection. A stock the library knows replaces
    // everything the sign gave, sizes included.
    if (version < 300) {
        if (known != m_library.end()) {
            s = *known->second;
        } else {
            s.category = QStringLiteral("Custom");
            s.builtIn = 0;
            s.selectionWidth = s.pageWidth;
            s.selectionHeight = s.pageHeight;
        }
    } else {
        // Read to keep the archive in step; the value is replaced below.
        s.builtIn = ar.ReadInt();
        s.selectionWidth = ar.ReadInt();
        s.selectionHeight = ar.ReadInt();
        if (version >= 400) {
            ar >> s.backgroundImage;
            s.backgroundOrientation = ar.ReadInt();
        }
        // A sign never decides which stocks are built in: a stock the library
        // knows keeps its standing, and one it does not is the user's.
        s.builtIn = known != m_library.end() ? known->second->builtIn : 0;
    }
    // Ranges are brought in before checking, the same order as when a library is read.
    BringIntoRange(s);

    const QString reason = s.UnusableReason();
    if (!reason.isEmpty()) {
        AppMessageBox(FormatMessageText(Tr(kUnusableSignStockText), {s.name, reason}),
                      MB_OK | MB_ICONEXCLAMATION);
        // Loading the sign stops here, after the user has been told why.
        throw CUserException();
    }

    // A picture the user does not find now stays named: the sign keeps it
    // when it is saved again.
    bool relocated = false;
    // The user may be asked for a missing picture; if they decline, the path stays named.
    s.backgroundImage =
        LocateMissingPicture(ResolvePicturePath(s.backgroundImage), &relocated, true);
    if (relocated)
        App().loadOutcome = 3;

    // The sign's stock enters the library and overwrites a record of the same name in place. A
    // user stock marks the user file as changed, so it is saved at exit.
    PutStock(s);
    // The paper the sign's printer settings name was chosen for it (Print
    // Setup may have chosen another than the stock's size): it stays.
    SelectStock(s.name, QString(), !ThePrinter().TakePaperFromSign());
}

// Lengths are written in tenths of a mm and pitches in hundredths, as held. Whether the stock is
// continuous, the selection and the picture are not written.
void CPaper::WriteXml(CTextExportFile& file) const
{
    const CPaperStock& s = Stock();
    const auto n = [](int value) { return QString::number(value); };
    file.WriteString(QStringLiteral("<paper>\n\n"));
    file.WriteString(QStringLiteral("  <page units=\"TMM\" width=\"%1\" height=\"%2\"/>\n")
                         .arg(n(s.pageWidth), n(s.pageHeight)));
    file.WriteString(QStringLiteral("  <margins units=\"TMM\" left=\"%1\" top=\"%2\"/>\n")
                         .arg(n(s.leftMargin), n(s.topMargin)));
    file.WriteString(
        QStringLiteral("  <sign units=\"TMM\" type=\"%1\" corner-radius=\"%2\" width=\"%3\" "
                       "height=\"%4\"/>\n")
            .arg(n(s.type), n(s.cornerRadius), n(s.labelWidth), n(s.labelHeight)));
    file.WriteString(
        QStringLiteral("  <layout rows=\"%1\" columns=\"%2\"/>\n").arg(n(s.rows), n(s.columns)));
    file.WriteString(QStringLiteral("  <pitch units=\"HMM\" horizontal=\"%1\" vertical=\"%2\"/>\n")
                         .arg(n(s.horzPitch), n(s.vertPitch)));
    file.WriteString(QStringLiteral("\n</paper>\n\n"));
}

CPaper& ThePaper()
{
    // The one instance held by the application object.
    return App().Get<CPaper>();
}
