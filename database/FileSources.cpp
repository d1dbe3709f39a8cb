/*
 * Entry points for importing a file source into an open database: ListFileSourceTables tells which
 * table names a file offers, and LoadFileSource reads one of them into a CSourceTable and writes
 * it out through WriteTo. Both first check the type code and that the path is an existing regular
 * file, then dispatch on the type. Readers resting on other libraries run through ReadIsolated,
 * while text, Lotus and .xlsx readers are called directly. Excel sheets are offered with a
 * trailing '$', which SheetOfTable strips again when loading.
 */
#include "FileSources.h"
#include "SourceReaders.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The values have gaps, and range tests treat the gaps as part of a family: 2 reads as dBASE, 5 as
// Paradox, and 10 falls with WK4 among the formats not available.
enum SourceType
{
    TYPE_ACCESS = 0,
    TYPE_DBASE3 = 1,
    TYPE_DBASE5 = 3,
    TYPE_PARADOX3 = 4,
    TYPE_PARADOX5 = 6,
    TYPE_EXCEL = 7,
    TYPE_LOTUS_WKS = 8,
    TYPE_LOTUS_WK1 = 9,
    TYPE_LOTUS_WK4 = 11,
    TYPE_TEXT = 12,
};

QString NotAvailable()
{
    return QStringLiteral("This file format is not available.");
}

bool IsXlsx(const QString& path)
{
    // A workbook of the newer kind is a zip archive, whatever its name says.
    CRegularFile file;
    // The zip signature in the first four bytes decides, so an .xls renamed .xlsx is still read as
    // .xls; the extension is looked at only when the file cannot be opened.
    if (OpenRegularFile(path, file))
        return file.read(4) == QByteArray("PK\x03\x04", 4);
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

// The table name a one-table file is known by: "stock#csv" for a text file
// stock.csv, "stock" for a dBASE table stock.dbf.
QString DefaultTableName(int sourceType, const QString& path)
{
    // The first dot is the one used, so "a.b.csv" gives "a#b.csv" for text and "a" for other
    // types.
    const QString name = QFileInfo(path).fileName();
    if (sourceType == TYPE_TEXT) {
        QString table = name;
        const qsizetype dot = table.indexOf(u'.');
        if (dot >= 0)
            table[dot] = u'#';
        return table;
    }
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// A worksheet named as a table: "Sheet1$", "'My Sheet$'" or "Sheet1".
QString SheetOfTable(const QString& table)
{
    // Quotes come off before the '$', so "'My Sheet$'" → "My Sheet"; an empty table name gives an
    // empty sheet, which makes the loader pick the first sheet.
    QString sheet = table;
    if (sheet.size() >= 2 && sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
        sheet = sheet.mid(1, sheet.size() - 2);
    if (sheet.endsWith(u'$'))
        sheet.chop(1);
    return sheet;
}

// Tells a missing path apart from one that exists but is no regular file.
bool CheckFile(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path)) {
        if (error)
            *error =
                QStringLiteral("The file %1 cannot be found.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QString why;
    if (!IsRegularFile(path, &why)) {
        if (error)
            *error = CannotReadFile(path, why);
        return false;
    }
    return true;
}

// The readers that rest on other libraries run apart (ReadIsolated): the
// names the lister finds in the file, none when it failed.
QStringList ListIsolated(const QString& path, QString* error,
                         QStringList (*list)(const QString& path, QString* error))
{
    // The lambda fills the name list and succeeds only when it is non-empty; the file size is
    // passed on to ReadIsolated.
    QStringList names;
    ReadIsolated(
        [&](CSourceTable*, QStringList* n, QString* e) {
            *n = list(path, e);
            return !n->isEmpty();
        },
        nullptr, &names, error, QFileInfo(path).size());
    return names;
}

// .xlsx is read in this process, .xls through ReadIsolated.
QStringList ListSheets(const QString& path, QString* error)
{
    if (IsXlsx(path))
        return ListXlsxSheets(path, error);
    return ListIsolated(path, error, ListXlsSheets);
}

QStringList ListAccess(const QString& path, QString* error)
{
    return ListIsolated(path, error, ListAccessTables);
}

// Succeeds only when the file reads as a dBASE table; no table is kept.
bool ProbeDbf(const QString& path, QString* error)
{
    return ReadIsolated(
        [&](CSourceTable*, QStringList*, QString* e) { return ProbeDbfSource(path, e); }, nullptr,
        nullptr, error);
}

} // namespace

// Accepts 0 to 12, gap values included.
bool IsFileSourceType(int sourceType)
{
    return sourceType >= TYPE_ACCESS && sourceType <= TYPE_TEXT;
}

// Refuses files larger than kDataFileBound, with the reason in the shared CannotReadFile wording.
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error)
{
    QString why;
    if (!ReadRegularFile(path, kDataFileBound, bytes, &why)) {
        if (error)
            *error = CannotReadFile(path, why);
        return false;
    }
    return true;
}

bool OpenSourceFile(const QString& path, CRegularFile& file, QString* error)
{
    QString why;
    if (!OpenRegularFile(path, file, &why)) {
        if (error)
            *error = CannotReadFile(path, why);
        return false;
    }
    return true;
}

QString CannotReadFile(const QString& path, const QString& why)
{
    return QStringLiteral("The file %1 cannot be read: %2")
        .arg(QDir::toNativeSeparators(path), why);
}

// The column count is the widest dense row or UsedColumnCount, whichever is larger, capped at
// kMaxColumns; it is taken before the header row is removed.
void TakeHeaderRow(CSourceTable* table, bool header)
{
    qsizetype count = 0;
    for (const QVector<QVariant>& row : table->rows)
        count = std::max(count, row.size());
    count =
        std::min<qsizetype>(std::max(count, table->UsedColumnCount()), CSourceTable::kMaxColumns);
    QStringList names;
    if (header && !table->rows.isEmpty()) {
        for (const QVariant& v : table->rows.first())
            names << v.toString().trimmed();
        table->rows.removeFirst();
    } else if (header && !table->sparseRows.isEmpty()) {
        // Sparse cells are padded to their column, so header cells in columns 0 and 3 give names
        // "A", "", "", "D".
        for (const CSourceCell& cell : table->sparseRows.first()) {
            while (names.size() < cell.column)
                names << QString();
            names << cell.value.toString().trimmed();
        }
        table->sparseRows.removeFirst();
    }
    table->columns.clear();
    // Columns without a header name get an empty one, and every column starts as
    // ColumnKind::Guess.
    for (qsizetype c = 0; c < count; ++c)
        table->columns.append({c < names.size() ? names[c] : QString(), ColumnKind::Guess});
    // Settle runs last, once the rows and columns are final.
    table->Settle();
}

// Returns the names a caller may pass to LoadFileSource; an empty list means failure, with the
// reason in *error.
QStringList ListFileSourceTables(int sourceType, const QString& path, QString* error)
{
    if (!IsFileSourceType(sourceType)) {
        if (error)
            *error = NotAvailable();
        return {};
    }
    if (!CheckFile(path, error))
        return {};
    // Types 10 and 11 are refused here, after the file check.
    if (sourceType > TYPE_LOTUS_WK1 && sourceType <= TYPE_LOTUS_WK4) {
        if (error)
            *error = NotAvailable();
        return {};
    }
    // Paradox and Lotus files are checked by an actual read before their single default name is
    // offered.
    if (sourceType >= TYPE_PARADOX3 && sourceType <= TYPE_PARADOX5) {
        if (!ReadIsolated([&](CSourceTable* t, QStringList*,
                              QString* e) { return ReadParadoxTable(path, t, e); },
                          nullptr, nullptr, error))
            return {};
        return {DefaultTableName(sourceType, path)};
    }
    if (sourceType == TYPE_LOTUS_WKS || sourceType == TYPE_LOTUS_WK1) {
        CSourceTable probe;
        if (!ReadLotusSheet(path, true, &probe, error))
            return {};
        return {DefaultTableName(sourceType, path)};
    }
    // Each sheet is offered with a trailing '$', e.g. "Sheet1" → "Sheet1$"; a failed listing
    // passes on its empty list and error.
    if (sourceType == TYPE_EXCEL) {
        const QStringList sheets = ListSheets(path, error);
        QStringList tables;
        for (const QString& sheet : sheets)
            tables << sheet + u'$';
        return tables;
    }
    if (sourceType == TYPE_ACCESS)
        return ListAccess(path, error);
    // The remaining types are dBASE, probed first, and text, offered after the file check alone.
    if (sourceType != TYPE_TEXT && !ProbeDbf(path, error))
        return {};
    return {DefaultTableName(sourceType, path)};
}

// Reads the chosen table fully into memory and only then writes it to db under the resolved name.
bool LoadFileSource(int sourceType, const QString& path, const QString& table, QSqlDatabase db,
                    QString* error, bool firstRowHasNames)
{
    if (!IsFileSourceType(sourceType)) {
        if (error)
            *error = NotAvailable();
        return false;
    }
    if (!CheckFile(path, error))
        return false;
    // Checked before reading, so a closed database costs no read.
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("The database to load the file into is not open.");
        return false;
    }
    CSourceTable source;
    QString name = table;
    bool read = false;
    if (sourceType == TYPE_TEXT) {
        if (name.isEmpty())
            name = DefaultTableName(sourceType, path);
        read = ReadTextSource(path, &source, error);
    } else if (sourceType >= TYPE_DBASE3 && sourceType <= TYPE_DBASE5) {
        if (name.isEmpty())
            name = DefaultTableName(sourceType, path);
        read = ReadIsolated(
            [&](CSourceTable* t, QStringList*, QString* e) { return ReadDbfSource(path, t, e); },
            &source, nullptr, error, QFileInfo(path).size());
    } else if (sourceType == TYPE_EXCEL) {
        // With no sheet named, the first sheet of the workbook is used and the table is named
        // after it with '$'.
        QString sheet = SheetOfTable(name);
        if (sheet.isEmpty()) {
            const QStringList sheets = ListSheets(path, error);
            if (sheets.isEmpty()) {
                if (error && error->isEmpty())
                    *error = QStringLiteral("The workbook has no worksheet.");
                return false;
            }
            sheet = sheets.first();
            name = sheet + u'$';
        }
        // IsXlsx decides again here, by content rather than name.
        if (IsXlsx(path))
            read = ReadXlsxSheet(path, sheet, firstRowHasNames, &source, error);
        else
            read = ReadIsolated(
                [&](CSourceTable* t, QStringList*, QString* e) {
                    return ReadXlsSheet(path, sheet, firstRowHasNames, t, e);
                },
                &source, nullptr, error, QFileInfo(path).size());
    } else if (sourceType == TYPE_ACCESS) {
        // With no table named, the first table the file lists is loaded.
        if (name.isEmpty()) {
            const QStringList tables = ListAccess(path, error);
            if (tables.isEmpty()) {
                if (error && error->isEmpty())
                    *error = QStringLiteral("The database has no table.");
                return false;
            }
            name = tables.first();
        }
        read = ReadIsolated([&](CSourceTable* t, QStringList*,
                                QString* e) { return ReadAccessTable(path, name, t, e); },
                            &source, nullptr, error, QFileInfo(path).size());
    } else if (sourceType >= TYPE_PARADOX3 && sourceType <= TYPE_PARADOX5) {
        if (name.isEmpty())
            name = DefaultTableName(sourceType, path);
        read = ReadIsolated(
            [&](CSourceTable* t, QStringList*, QString* e) { return ReadParadoxTable(path, t, e); },
            &source, nullptr, error, QFileInfo(path).size());
    } else if (sourceType == TYPE_LOTUS_WKS || sourceType == TYPE_LOTUS_WK1) {
        if (name.isEmpty())
            name = DefaultTableName(sourceType, path);
        read = ReadLotusSheet(path, firstRowHasNames, &source, error);
    } else {
        if (error)
            *error = NotAvailable();
        return false;
    }
    if (!read)
        return false;
    // Writes under name, which by now holds the default or the resolved sheet or table name when
    // the caller gave none.
    return source.WriteTo(db, name, error);
}
