// Excel workbooks: the older binary kind (.xls) through libfreexl, the
// newer zipped XML kind (.xlsx) through libzip and QXmlStreamReader. A
// worksheet becomes one table; rows without any value are left out.

#include "SourceReaders.h"

#include "RegularFile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <memory>

#include <freexl.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Stores the text only when the caller passed somewhere to put it, and always returns false, so a
// failing branch can end with return Fail(...).
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Leaves out rows without a value and columns after the last one that has
// a value anywhere.
void DropEmpty(CSourceTable* table)
{
    // Trailing nulls are trimmed from each dense row on its own, so [1, null, "x", null, null]
    // keeps three cells; a row that trims to nothing is dropped. Rows are moved into the new
    // vector rather than copied.
    QVector<QVector<QVariant>> kept;
    kept.reserve(table->rows.size());
    for (QVector<QVariant>& row : table->rows) {
        qsizetype last = row.size();
        while (last > 0 && row[last - 1].isNull())
            --last;
        if (last == 0)
            continue;
        row.resize(last);
        kept.append(std::move(row));
    }
    table->rows = std::move(kept);
    // Sparse records hold only cells with a value already.
    table->sparseRows.removeIf([](const QVector<CSourceCell>& record) { return record.isEmpty(); });
}

// ---- .xls ----------------------------------------------------------------

struct XlsCloser
{
    // Deleter for XlsHandle, so the freexl handle is closed on every return from the readers;
    // unique_ptr never calls it for a null handle.
    void operator()(const void* h) const { freexl_close(h); }
};
using XlsHandle = std::unique_ptr<const void, XlsCloser>;

bool OpenXls(const QString& path, bool infoOnly, XlsHandle* handle, QString* error)
{
    // The library opens the file by its name: it is looked at first.
    QString why;
    if (!IsRegularFile(path, &why))
        return Fail(error, CannotReadFile(path, why));
    const void* h = nullptr;
    // encodeName gives the path in the local 8-bit file-name encoding the C library expects.
    const QByteArray name = QFile::encodeName(path);
    const int rc =
        infoOnly ? freexl_open_info(name.constData(), &h) : freexl_open(name.constData(), &h);
    // The handle is stored before rc is checked, so a handle the library returned together with an
    // error code is still closed by the caller's XlsHandle.
    handle->reset(h);
    if (rc != FREEXL_OK || !h)
        return Fail(error, QStringLiteral("The file %1 is not an Excel workbook or is damaged.")
                               .arg(QDir::toNativeSeparators(path)));
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        return Fail(error, QStringLiteral("The workbook %1 is protected by a password.")
                               .arg(QDir::toNativeSeparators(path)));
    return true;
}

// Asks for the count, then for each name by index. Indexes are unsigned short, hence the cap. A
// failed name lookup ends the list early, and a failed count gives an empty list.
QStringList XlsSheetNames(const void* h)
{
    QStringList names;
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
            !name)
            break;
        names << QString::fromUtf8(name);
    }
    return names;
}

} // namespace

// Info mode is enough for the names; an empty list from a workbook that did open gets its own
// message.
QStringList ListXlsSheets(const QString& path, QString* error)
{
    XlsHandle h;
    if (!OpenXls(path, true, &h, error))
        return {};
    const QStringList names = XlsSheetNames(h.get());
    if (names.isEmpty() && error)
        *error = QStringLiteral("The workbook has no worksheet.");
    return names;
}

// The sheet is matched case-insensitively, first match wins. Cells go into sparse records per row,
// so table->rows stays empty and DropEmpty here only removes empty records.
bool ReadXlsSheet(const QString& path, const QString& sheet, bool header, CSourceTable* table,
                  QString* error)
{
    XlsHandle h;
    if (!OpenXls(path, false, &h, error))
        return false;
    const QStringList names = XlsSheetNames(h.get());
    int index = -1;
    for (int i = 0; i < names.size() && index < 0; ++i)
        if (names[i].compare(sheet, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        return Fail(error,
                    QStringLiteral("The workbook has no worksheet named %1.").arg(sheet.left(100)));
    if (freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(index)) != FREEXL_OK)
        return Fail(error, QStringLiteral("The worksheet %1 cannot be read.").arg(sheet.left(100)));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(h.get(), &rowCount, &columnCount) != FREEXL_OK)
        return Fail(error, QStringLiteral("The worksheet %1 cannot be read.").arg(sheet.left(100)));
    // Columns past CSourceTable::kMaxColumns are never read, and rows stop at 65536 below.
    const int columns = std::min<int>(columnCount, CSourceTable::kMaxColumns);
    table->rows.clear();
    table->sparseRows.clear();
    for (unsigned int r = 0; r < rowCount && r < 65536; ++r) {
        // Only the cells with a value are kept: a sheet's used range may be
        // far larger than what it holds.
        QVector<CSourceCell> record;
        for (int c = 0; c < columns; ++c) {
            QVariant value;
            FreeXL_CellValue cell;
            // A cell the library cannot read is skipped, not treated as a failure of the sheet.
            if (freexl_get_cell_value(h.get(), r, static_cast<unsigned short>(c), &cell) !=
                FREEXL_OK)
                continue;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                value = QVariant(qint64(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                // Non-finite values stay null. Whole doubles under 1e15 in magnitude become
                // integers, e.g. 42.0 → 42, while 42.5 or 1e16 stay double; below that bound every
                // whole number is exact in a double.
                if (std::isfinite(cell.value.double_value)) {
                    const double d = cell.value.double_value;
                    value = d == std::trunc(d) && std::fabs(d) < 1e15 ? QVariant(qint64(d))
                                                                      : QVariant(d);
                }
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                // Empty text stays null, so it does not count as a value for DropEmpty.
                if (cell.value.text_value && *cell.value.text_value)
                    value = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                // Dates come as text; a string that does not match the fixed pattern leaves the
                // cell without a value.
                if (cell.value.text_value) {
                    const QDate d = QDate::fromString(QString::fromLatin1(cell.value.text_value),
                                                      u"yyyy-MM-dd");
                    if (d.isValid())
                        value = d;
                }
                break;
            case FREEXL_CELL_DATETIME:
                if (cell.value.text_value) {
                    const QDateTime d = QDateTime::fromString(
                        QString::fromLatin1(cell.value.text_value), u"yyyy-MM-dd hh:mm:ss");
                    if (d.isValid())
                        value = d;
                }
                break;
            case FREEXL_CELL_TIME:
                if (cell.value.text_value) {
                    const QTime t =
                        QTime::fromString(QString::fromLatin1(cell.value.text_value), u"hh:mm:ss");
                    if (t.isValid())
                        value = t;
                }
                break;
            default:
                break;
            }
            // Each kept value records its 0-based column, so gaps in a row cost nothing.
            if (!value.isNull())
                record.append({c, std::move(value)});
        }
        if (!record.isEmpty())
            table->sparseRows.append(std::move(record));
    }
    // Empty records go first, so TakeHeaderRow takes its names from the first row that holds any
    // value.
    DropEmpty(table);
    table->textIsFinal = true;
    TakeHeaderRow(table, header);
    return true;
}

// ---- .xlsx ---------------------------------------------------------------

namespace {

// No part of a workbook is unpacked beyond this size.
constexpr zip_uint64_t kMaxPartSize = 256u << 20;

// zip_discard closes the archive without writing anything back, which is all a read-only use
// needs.
struct ZipCloser
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

bool OpenZip(const QString& path, ZipHandle* zip, QString* error)
{
    QString why;
    const int fd = OpenRegularFileDescriptor(path, &why);
    if (fd < 0)
        return Fail(error, CannotReadFile(path, why));
    int code = 0;
    // The archive takes the descriptor over when it opens, and only then.
    zip->reset(zip_fdopen(fd, 0, &code));
    // The descriptor is closed here only on failure; after a successful open ZipCloser releases it
    // with the archive.
    if (!*zip) {
        ::close(fd);
        return Fail(error, QStringLiteral("The file %1 is not an Excel workbook or is damaged.")
                               .arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

// One part of the package; a missing part gives false with no error text
// when optional.
bool ReadPart(zip_t* zip, const QString& name, QByteArray* bytes, bool optional, QString* error)
{
    bytes->clear();
    // ZIP_FL_NOCASE lets a part match whatever the case of its name in the package.
    const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // An optional part that is missing returns false with *error untouched; callers tell this from
    // a real failure by whether error text was written.
    if (index < 0)
        return optional ? false
                        : Fail(error,
                               QStringLiteral("The workbook is damaged: %1 is missing.").arg(name));
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return Fail(error,
                    QStringLiteral("The workbook is damaged: %1 cannot be unpacked.").arg(name));
    // Reads in 64 KiB chunks until zip_fread returns 0.
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            ok = Fail(error,
                      QStringLiteral("The workbook is damaged: %1 cannot be unpacked.").arg(name));
            break;
        }
        if (got == 0)
            break;
        // Checked before appending, so a part of exactly kMaxPartSize bytes is accepted and one
        // byte more fails.
        if (static_cast<zip_uint64_t>(bytes->size()) + static_cast<zip_uint64_t>(got) >
            kMaxPartSize) {
            ok = Fail(error, QStringLiteral("The workbook is too large to read."));
            break;
        }
        bytes->append(buffer, static_cast<qsizetype>(got));
    }
    // The file is closed on every way out of the loop; partial bytes are discarded so no caller
    // parses a truncated part.
    zip_fclose(file);
    if (!ok)
        bytes->clear();
    return ok;
}

// A part of the package read as it is unpacked: a worksheet may be far
// larger than the file, and is never held whole. No more than kMaxPartSize
// bytes are given.
class CZipPart : public QIODevice
{
public:
    // Takes over the zip file and closes it in the destructor; copying is deleted so it cannot be
    // closed twice.
    explicit CZipPart(zip_file_t* file) : m_file(file) { open(QIODevice::ReadOnly); }
    ~CZipPart() override
    {
        close();
        zip_fclose(m_file);
    }
    CZipPart(const CZipPart&) = delete;
    CZipPart& operator=(const CZipPart&) = delete;
    // Sequential: the stream can only go forward and has no known size, which is all
    // QXmlStreamReader needs.
    bool isSequential() const override { return true; }
    bool TooLarge() const { return m_total > kMaxPartSize; }
    bool Failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_failed || TooLarge())
            return -1;
        // The request may reach one byte past the limit, e.g. with 10 bytes left below it up to 11
        // are asked for; that extra byte is how TooLarge notices an oversized part, while a part
        // of exactly the limit ends with a 0-byte read.
        const zip_uint64_t left = kMaxPartSize + 1 - m_total;
        const zip_int64_t got =
            zip_fread(m_file, data, std::min<zip_uint64_t>(zip_uint64_t(maxSize), left));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        m_total += zip_uint64_t(got);
        // The read that crosses the limit returns -1, ending the reader's input without handing it
        // those bytes.
        return TooLarge() ? -1 : qint64(got);
    }
    // Read-only device: any write fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    zip_uint64_t m_total = 0;
    bool m_failed = false;
};

// Compares local names only, so r:id matches "id" while sheetId does not; the first match wins and
// an absent attribute gives an empty string.
QString Attribute(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return a.value().toString();
    return QString();
}

// Returns true after storing the part name and Qt's reason when the reader met an error.
bool XmlFailed(const QXmlStreamReader& xml, const QString& part, QString* error)
{
    if (!xml.hasError())
        return false;
    Fail(error, QStringLiteral("The workbook is damaged: %1 cannot be read (%2).")
                    .arg(part, xml.errorString()));
    return true;
}

// A worksheet's display name and the package path of the part holding it.
struct SheetEntry
{
    QString name;
    QString part; // e.g. "xl/worksheets/sheet1.xml"
};

// The worksheets of the workbook in its order, with the parts that hold
// them; date1904 tells the workbook's date system.
bool ReadWorkbook(zip_t* zip, QVector<SheetEntry>* sheets, bool* date1904, QString* error)
{
    // Two passes: workbook.xml yields names with relationship ids in workbook order, then the rels
    // part maps those ids to worksheet part paths.
    QByteArray bytes;
    if (!ReadPart(zip, QStringLiteral("xl/workbook.xml"), &bytes, false, error))
        return false;
    QVector<QPair<QString, QString>> named; // name, relationship id
    *date1904 = false;
    {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"sheet") {
                named.append({Attribute(xml, u"name"), Attribute(xml, u"id")});
            } else if (xml.name() == u"workbookPr") {
                // Only "1" or "true" in any case selects the 1904 system; anything else, absence
                // included, keeps the 1900 system.
                const QString v = Attribute(xml, u"date1904");
                *date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            }
        }
        if (XmlFailed(xml, QStringLiteral("xl/workbook.xml"), error))
            return false;
    }
    QHash<QString, QString> targets;
    // The rels part is required: without it no sheet can be located, and ReadPart has already
    // stored the error.
    if (ReadPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &bytes, false, error)) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship" &&
                Attribute(xml, u"Type").endsWith(u"/worksheet")) {
                QString target = Attribute(xml, u"Target");
                // Targets are relative to xl/ unless they start with '/', e.g.
                // "worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml" and
                // "/xl/worksheets/sheet2.xml" → "xl/worksheets/sheet2.xml".
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(Attribute(xml, u"Id"), target);
            }
        }
        if (XmlFailed(xml, QStringLiteral("xl/_rels/workbook.xml.rels"), error))
            return false;
    } else {
        return false;
    }
    // Sheets with an empty name or an id with no worksheet relationship are left out.
    for (const auto& [name, id] : named)
        if (!name.isEmpty() && targets.contains(id))
            sheets->append({name, targets.value(id)});
    return true;
}

QVector<QString> ReadSharedStrings(zip_t* zip, bool* ok, QString* error)
{
    // Item i of the result is the i-th <si> of the part, as cells of type "s" refer to them. A
    // missing part is no error and gives an empty table.
    QVector<QString> strings;
    QByteArray bytes;
    *ok = true;
    // *ok turns false only when ReadPart wrote error text, which it does for real failures but not
    // for an absent optional part.
    if (!ReadPart(zip, QStringLiteral("xl/sharedStrings.xml"), &bytes, true, error)) {
        *ok = error == nullptr || error->isEmpty();
        return strings;
    }
    QXmlStreamReader xml(bytes);
    QString current;
    bool inItem = false;
    // Depth of <rPh> phonetic runs; <t> inside them is skipped so only the visible text is kept.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == u"rPh") {
                ++phonetic;
            } else if (xml.name() == u"t" && inItem && phonetic == 0) {
                // Every <t> of an item is appended, so rich-text runs join into one string;
                // readElementText consumes through </t>.
                current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"si") {
                // Appended even when empty, keeping indexes aligned with the item count.
                strings.append(current);
                inItem = false;
            } else if (xml.name() == u"rPh") {
                --phonetic;
            }
        }
    }
    if (XmlFailed(xml, QStringLiteral("xl/sharedStrings.xml"), error))
        *ok = false;
    return strings;
}

bool IsDateFormatCode(const QString& code)
{
    // Date and time letters outside quoted text, escapes and [colour] or
    // [$-locale] brackets; "General" holds none.
    bool quoted = false;
    // Nesting depth of square brackets; letters inside them are not looked at. Examples:
    // "yyyy-mm-dd" → true at y, "0.00" → false, "[Red]0.00" → false, "\"days\" 0" → false as the
    // letters are quoted.
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            // [h], [m], [s]: elapsed time.
            const qsizetype close = code.indexOf(u']', i);
            // An unclosed bracket gives an empty inner text, which only raises the depth.
            const QString inner = close > i ? code.mid(i + 1, close - i - 1).toLower() : QString();
            // A bracket holding one letter repeated, e.g. [h] or [mm], marks elapsed time and is a
            // date/time format.
            if (!inner.isEmpty() &&
                (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                 inner.count(u's') == inner.size()))
                return true;
            ++bracket;
        } else if (c == u']') {
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0) {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's')
                return true;
        }
    }
    return false;
}

// For each cell style index, whether its number format shows a date or time.
QVector<bool> ReadDateStyles(zip_t* zip, QString* error, bool* ok)
{
    // Entry i tells whether cell style i of cellXfs shows a date, matching the s attribute of
    // cells; a missing part gives an empty vector, so every number reads as a plain number.
    QVector<bool> dateStyles;
    QByteArray bytes;
    *ok = true;
    if (!ReadPart(zip, QStringLiteral("xl/styles.xml"), &bytes, true, error)) {
        *ok = error == nullptr || error->isEmpty();
        return dateStyles;
    }
    // numFmt entries must be read before the xf entries that use them, since each xf is classified
    // as it is met.
    QHash<int, bool> customDate;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                customDate.insert(Attribute(xml, u"numFmtId").toInt(),
                                  IsDateFormatCode(Attribute(xml, u"formatCode")));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (xml.name() == u"xf" && inCellXfs) {
                // xf entries outside cellXfs are ignored through inCellXfs.
                const int id = Attribute(xml, u"numFmtId").toInt();
                // Ids in these ranges are taken as built-in date formats; a custom numFmt with the
                // same id overrides that, e.g. id 164 with code "0.0%" gives false.
                const bool builtInDate = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) ||
                                         (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
                dateStyles.append(customDate.contains(id) ? customDate.value(id) : builtInDate);
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (XmlFailed(xml, QStringLiteral("xl/styles.xml"), error))
        *ok = false;
    return dateStyles;
}

// A date serial of the workbook as a date, a date and time or a time.
QVariant DateFromSerial(double serial, bool date1904)
{
    // A serial outside 0 to 2958466 is returned unchanged as a double.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return QVariant(serial);
    qint64 days = static_cast<qint64>(std::floor(serial));
    // The fraction of the day becomes milliseconds, e.g. 0.75 → 64800000 ms, 18:00.
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    // A fraction that rounds to a full day rolls into the next day at midnight, so ms stays below
    // 86400000.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    // In the 1900 system a serial under 1 is a time alone, e.g. 0.75 → 18:00; in the 1904 system
    // it falls on the base day.
    if (days == 0 && !date1904)
        return QVariant(time);
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Serials under 60 count from 1899-12-31 and the rest from 1899-12-30, so 59 and 60 land on
    // the same day.
    if (!date1904 && days < 60)
        base = QDate(1899, 12, 31); // before the 1900 leap-year slip
    const QDate date = base.addDays(days);
    if (ms == 0)
        return QVariant(date);
    // A whole serial gives a date only; with a time the result is cut to whole seconds, while a
    // time-only result keeps its milliseconds.
    return QVariant(QDateTime(date, QTime(time.hour(), time.minute(), time.second())));
}

// "BC12" → column 54 (0-based), row 11 (0-based); false when it is no cell
// reference.
bool ParseCellRef(QStringView ref, qint64* column, qint64* row)
{
    // Letters give a base-26 column where A is 1, then 1 is taken off; at most three letters and
    // eight digits, so "ABCD1", "A" and "A0" are refused.
    qint64 col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t c = ref[i].toUpper().unicode();
        // isLetter lets any letter into the loop, but only A to Z after upper-casing are accepted.
        if (c < u'A' || c > u'Z' || i >= 3)
            return false;
        col = col * 26 + (c - u'A' + 1);
    }
    if (i == 0)
        return false;
    qint64 r = 0;
    qsizetype digits = 0;
    for (; i < ref.size(); ++i, ++digits) {
        if (ref[i] < u'0' || ref[i] > u'9' || digits >= 8)
            return false;
        r = r * 10 + (ref[i].unicode() - u'0');
    }
    if (digits == 0 || r < 1)
        return false;
    *column = col - 1;
    *row = r - 1;
    return true;
}

} // namespace

// Lists names in workbook order; the workbook's date system is not needed here.
QStringList ListXlsxSheets(const QString& path, QString* error)
{
    ZipHandle zip;
    if (!OpenZip(path, &zip, error))
        return {};
    QVector<SheetEntry> sheets;
    bool date1904 = false;
    if (!ReadWorkbook(zip.get(), &sheets, &date1904, error))
        return {};
    QStringList names;
    for (const SheetEntry& s : sheets)
        names << s.name;
    if (names.isEmpty() && error)
        *error = QStringLiteral("The workbook has no worksheet.");
    return names;
}

// Shared strings and date styles are loaded whole, then the worksheet is streamed through CZipPart
// so only cells with values are held, as placed cells of row, column and value.
bool ReadXlsxSheet(const QString& path, const QString& sheet, bool header, CSourceTable* table,
                   QString* error)
{
    ZipHandle zip;
    if (!OpenZip(path, &zip, error))
        return false;
    QVector<SheetEntry> sheets;
    bool date1904 = false;
    if (!ReadWorkbook(zip.get(), &sheets, &date1904, error))
        return false;
    QString part;
    for (const SheetEntry& s : sheets)
        if (part.isEmpty() && s.name.compare(sheet, Qt::CaseInsensitive) == 0)
            part = s.part;
    if (part.isEmpty())
        return Fail(error,
                    QStringLiteral("The workbook has no worksheet named %1.").arg(sheet.left(100)));
    bool ok = true;
    const QVector<QString> strings = ReadSharedStrings(zip.get(), &ok, error);
    if (!ok)
        return false;
    const QVector<bool> dateStyles = ReadDateStyles(zip.get(), error, &ok);
    if (!ok)
        return false;
    // The worksheet is read as it is unpacked.
    const zip_int64_t index = zip_name_locate(zip.get(), part.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return Fail(error, QStringLiteral("The workbook is damaged: %1 is missing.").arg(part));
    zip_file_t* file = zip_fopen_index(zip.get(), zip_uint64_t(index), 0);
    if (!file)
        return Fail(error,
                    QStringLiteral("The workbook is damaged: %1 cannot be unpacked.").arg(part));
    // sheetPart owns file from here and closes it on every return.
    CZipPart sheetPart(file);

    QVector<CPlacedCell> cells;
    QXmlStreamReader xml(&sheetPart);
    // Position of the last row and cell, used when <row> or <c> has no r attribute.
    qint64 rowIndex = -1, columnIndex = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            bool good = false;
            const qint64 r = Attribute(xml, u"r").toLongLong(&good);
            // A valid r from 1 to 1048576 sets the 0-based row; otherwise the row follows the
            // previous one, e.g. r="3" then a row without r → rows 2 and 3.
            rowIndex = good && r >= 1 && r <= 1048576 ? r - 1 : rowIndex + 1;
            columnIndex = -1;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        // Without r, a cell takes the column after the previous one, and row 0 if no <row> came
        // before it.
        qint64 col = columnIndex + 1, row = std::max<qint64>(rowIndex, 0);
        const QString ref = Attribute(xml, u"r");
        // A reference that names no cell of a worksheet leaves the cell out.
        const bool placed = ref.isEmpty() || ParseCellRef(ref, &col, &row);
        // Only a placed cell advances the column, so a cell with an unusable reference does not
        // shift its neighbours.
        if (placed)
            columnIndex = col;
        const QString type = Attribute(xml, u"t");
        // A missing s gives style 0.
        const int style = Attribute(xml, u"s").toInt();
        // The cell's value: <v> for most types, <is><t> for inline texts.
        QString value;
        bool hasValue = false;
        // Reads through </c>, so the cell's children never reach the outer loop, even for cells
        // dropped below.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    // Only the text of <v> is kept; a second <v> would replace the first.
                    value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    hasValue = true;
                } else if (xml.name() == u"t" && type == u"inlineStr") {
                    value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    hasValue = true;
                }
            }
        }
        // Cells past kMaxColumns or the last worksheet row are dropped here, after their XML was
        // consumed.
        if (!placed || !hasValue || col < 0 || col >= CSourceTable::kMaxColumns || row > 1048575)
            continue;
        QVariant cell;
        // The index must name an existing, non-empty shared string; otherwise the cell has no
        // value.
        if (type == u"s") {
            bool good = false;
            const qint64 i = value.trimmed().toLongLong(&good);
            if (good && i >= 0 && i < strings.size() && !strings[i].isEmpty())
                cell = strings[i];
        } else if (type == u"inlineStr" || type == u"str") {
            if (!value.isEmpty())
                cell = value;
        } else if (type == u"b") {
            cell = QVariant(value.trimmed() == u"1" ||
                            value.trimmed().compare(u"true", Qt::CaseInsensitive) == 0);
        } else if (type == u"d") {
            // Parsed as a date first, so "2020-05-01" gives a QDate and only a string with a time
            // gives a QDateTime.
            const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            const QDate day = QDate::fromString(value.trimmed(), Qt::ISODate);
            if (day.isValid())
                cell = day;
            else if (when.isValid())
                cell = when;
        } else if (type == u"e") {
            // An error value (#N/A, #DIV/0!) reads as no value.
        } else {
            // from_chars must consume the whole trimmed text and give a finite value, e.g. "1e3" →
            // 1000 but "12abc" stays text; characters outside Latin-1 make the parse fail.
            const QByteArray latin = value.trimmed().toLatin1();
            double d = 0;
            const auto [end, ec] =
                std::from_chars(latin.constData(), latin.constData() + latin.size(), d);
            if (ec == std::errc() && end == latin.constData() + latin.size() && std::isfinite(d)) {
                // A date style turns the number into a date or time; otherwise whole values under
                // 1e15 become integers as in the .xls reader.
                if (style >= 0 && style < dateStyles.size() && dateStyles[style])
                    cell = DateFromSerial(d, date1904);
                else if (d == std::trunc(d) && std::fabs(d) < 1e15)
                    cell = QVariant(static_cast<qint64>(d));
                else
                    cell = QVariant(d);
            } else if (!value.isEmpty()) {
                cell = value;
            }
        }
        if (cell.isNull())
            continue;
        cells.append({row, int(col), std::move(cell)});
    }
    // Oversize and unpack failure are checked before XML errors, because either of them ends the
    // reader's input and would otherwise show only as a damaged-XML message.
    if (sheetPart.TooLarge())
        return Fail(error, QStringLiteral("The workbook is too large to read."));
    if (sheetPart.Failed())
        return Fail(error,
                    QStringLiteral("The workbook is damaged: %1 cannot be unpacked.").arg(part));
    if (XmlFailed(xml, part, error))
        return false;
    // Same order as the .xls reader: cells into the table, empty rows out, then the header row.
    table->rows.clear();
    table->SetCells(std::move(cells));
    DropEmpty(table);
    table->textIsFinal = true;
    TakeHeaderRow(table, header);
    return true;
}
