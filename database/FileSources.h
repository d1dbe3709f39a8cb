// Data files that no SQL server holds: delimited and fixed-width text,
// dBASE and FoxPro tables, Excel workbooks and Access databases. Each is read
// whole into a table of an open (normally in-memory) SQLite connection, so
// the SQL the link builds runs on every kind of source the same way.
//
// Source types are the database type ids of the link:
//   0 Access (.mdb, .accdb)      1-3 dBASE III, IV, 5 (.dbf, FoxPro too)
//   4-6 Paradox (.db)            7 Excel (.xls, .xlsx)
//   8-11 Lotus (.wks .. .wk4)    12 Text (.txt, .csv)
// The later Lotus releases (.wk3, .wk4) have no reader here: they fail with
// the message "This file format is not available.".
//
// Every reader takes time linear in the file's size, brings each value into
// range, and reports a damaged file with a clear error; a failed load leaves
// the connection as it was (the table is made in one transaction, and not at
// all when reading fails). Files are only ever read, and only regular files:
// a FIFO or a device, or a link to one, is refused with the reason.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// The tables a data file offers, in the file's own order:
//   type 12, 1-6 and 8-9 (one table per file): the file's one table, named
//     as the link's GetDefaultTableName names it ("stock#csv" for
//     stock.csv, "stock" for stock.dbf, stock.db and stock.wk1);
//   type 7: the worksheets of the workbook, each as its name followed by
//     '$' ("Sheet1$"); LoadFileSource takes that form, the bare sheet name,
//     or either in single quotes;
//   type 0: the user tables of the Access database.
// Empty with *error set when the file cannot be read or is of no supported
// format.
QStringList ListFileSourceTables(int sourceType, const QString& path, QString* error);

// Loads one table of a data file into db as a table of the same name
// (replacing a table of that name made by an earlier load). For types 12,
// 1-6 and 8-9 the table argument may be empty (the file's one table).
// Column names are the source's own; column types are SQLite's affinities
// for the source's types, declared as INTEGER, REAL, TEXT, BOOLEAN (stored 1
// or 0), DATE, DATETIME or TIME (these three stored as ISO text
// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "hh:mm:ss"; a text file's column of
// times none of which is written with seconds is declared DATETIME(16)); a
// value that does not fit its column's type is kept as its text rather
// than lost (a worksheet's number among words as the user writes numbers);
// empty cells
// and dBASE null values are NULL. Rows of a worksheet without any value are
// left out. firstRowHasNames is the Excel header setting, used for Lotus
// worksheets too (text files take theirs from the schema file). False with
// *error set when the file cannot be read; db is then unchanged.
bool LoadFileSource(int sourceType, const QString& path, const QString& table, QSqlDatabase db,
                    QString* error, bool firstRowHasNames = true);

// Whether a source type is read through LoadFileSource (types 0 to 12).
bool IsFileSourceType(int sourceType);

// ---- The schema file of text sources -------------------------------------
//
// A text source is described by a section of the file "SCHEMA.INI" in the
// text file's folder; the section is named after the text file (name with
// extension, matched without regard to case). Lines end in CR LF when
// written; LF and CR LF are read. The file is Windows-1252.

struct CTextColumn
{
    QString name;
    // "Bit", "Byte", "Short", "Long", "Currency", "Single", "Double",
    // "DateTime", "Text" or "Memo".
    QString type;
    // Fixed-width files only: the column's width in characters.
    int width = 0;
};

struct CTextSchema
{
    // "ColNameHeader": the first line holds the field names.
    bool header = true;
    // "Format": a delimiter character ('\t' for TabDelimited, ',' for
    // CSVDelimited, else Delimited(c)), or fixedWidth for FixedLength.
    char delimiter = ',';
    bool fixedWidth = false;
    // "CharacterSet": 0 Windows (ANSI: the Windows code page of the user's
    // language), 1 DOS (OEM: its DOS code page), 2 UTF-8 ("65001" or
    // "UTF-8"). A section may name a Windows or DOS code page by its
    // number instead: codePage is then that one (else 0).
    int fileType = 0;
    int codePage = 0;
    // Read only: whether the section names the character set.
    bool characterSetNamed = false;
    // "DecimalSymbol": the separator of a number's fraction; null when the
    // section names none, and the user's locale then says it.
    QChar decimalSymbol;
    // "Col1", "Col2", ...: the declared columns; empty means the columns are
    // taken from the header line (or named F1, F2, ...) and their types
    // guessed from the values.
    QVector<CTextColumn> columns;
};

// The schema file of a data file's folder: "SCHEMA.INI", or a file of that
// name in other letter case.
QString TextSchemaPath(const QString& dataFile);

// The number by which UTF-8 is named as a code page.
constexpr int kUtf8CodePage = 65001;

// The character set a text file of that schema is read with: kUtf8CodePage
// for UTF-8, else the code page its section names, else the Windows or DOS
// code page of the user's language.
int TextCodePage(const CTextSchema& schema);

// The name of a file type as the user chooses it: "Windows (ANSI)", "DOS
// (ASCII)", "Unicode (UTF-8)".
QString TextFileTypeName(int fileType);

// A character set a text file can be read in, as the user chooses it: a
// file type and, for a Windows or DOS code page named by its number, that
// code page (0 for the one the user's language gives the file type).
struct CTextCharacterSetChoice
{
    QString name;
    int fileType = 0;
    int codePage = 0;
};

// "Windows (ANSI)", "DOS (ASCII)" and "Unicode (UTF-8)", then every code
// page the program reads, by its name ("code page 1252 (Western)"): a file
// read in one of those reads the same whatever the user's language.
QVector<CTextCharacterSetChoice> TextCharacterSetChoices();

// Which of those choices a file type and code page are; the file type's
// own for a code page the program does not read.
int TextCharacterSetChoiceOf(int fileType, int codePage);

// A character set as the user knows it: "Unicode (UTF-8)", "Windows
// (ANSI), code page 1250 (Central European)" where it is the one the user's
// language gives that file type, else the code page alone.
QString TextCharacterSetName(int codePage);

// A text as the schema file gives it back: the file holds Windows-1252, so
// a letter beyond it ("Ł", "Ж") comes back as "?".
QString AsSchemaFileHolds(const QString& text);

// Reads the section of the text file dataFile. False (with *error) when the
// schema file or the section is missing or a value is not understood; the
// schema is then left as it was. A key that is missing keeps its default
// above; "Col1", "Col2", ... are read up to the first number missing, and a
// bad one is an error too. *sectionFound (when given) tells whether the
// schema file has a section for the file, read or not.
bool ReadTextSchema(const QString& dataFile, CTextSchema* schema, QString* error,
                    bool* sectionFound = nullptr);

// The SQLite type a column declared in the schema file with that type name
// ("Long", "Double", "Text", ...) is loaded as: "INTEGER", "REAL", "TEXT",
// "BOOLEAN" or "DATETIME".
QString TextColumnDeclaredType(const QString& typeName);

// Whether a text file is UTF-8: it begins with the UTF-8 byte-order mark, or
// its bytes are valid UTF-8 and hold characters beyond ASCII. False when the
// file cannot be read.
bool TextFileIsUtf8(const QString& dataFile);

// What the bytes of a text file say of the character set it is read with.
struct CTextCharacterSetCheck
{
    // The character set it is read with (kUtf8CodePage for UTF-8).
    int codePage = 0;
    // The records, and how many of them that character set does not read as
    // they were written: bytes it does not hold (bytes that are not UTF-8,
    // a byte the code page leaves undefined), or, read with a single-byte
    // code page, letters a UTF-8 file writes in more than one byte. The
    // records are counted only when some are not read so.
    int records = 0;
    int unreadable = 0;
    // The file is UTF-8: valid, with characters beyond ASCII.
    bool utf8 = false;
    // The file type that reads them (-1 when none reads them better) and its
    // character set, and the first field it reads anew, as it reads it.
    int proposedFileType = -1;
    int proposedCodePage = 0;
    QString sample;
};

// Checks the records of a text file against the character set a schema
// reads it with (charsetGiven: whether its section names one; a file whose
// section names none is read as UTF-8 when it is UTF-8). Reads the file once
// and makes no text but the sample. False with *error when the file cannot
// be read.
bool CheckTextCharacterSet(const QString& dataFile, const CTextSchema& schema, bool charsetGiven,
                           CTextCharacterSetCheck* check, QString* error);
// The same with the schema its section of the schema file gives it.
bool CheckTextCharacterSet(const QString& dataFile, CTextCharacterSetCheck* check, QString* error);

// What a check found, for the user: how many of the records (of the file so
// named, when a name is given) the character set does not read as they were
// written and what they would print, then which character set reads them,
// with the first such field as it reads it. Empty when it found none.
QString TextCharacterSetFindings(const CTextCharacterSetCheck& check, const QString& fileName);

// The file type whose character set reads a text file's bytes: UTF-8 when
// they are UTF-8 beyond ASCII, else the Windows or DOS code page of the
// user's language, whichever reads more of them as letters (Windows when
// they read as many); -1 for bytes of ASCII alone, which each reads.
int ProposedTextFileType(const QByteArray& bytes);

// The settings a text file is proposed with when a link takes it up: what
// its section of the schema file says when it has one that can be read,
// else what its bytes show (the delimiter its first line is split by, UTF-8
// when its bytes are UTF-8, else the Windows or DOS character set that reads
// them), else the defaults given. A file whose bytes are not UTF-8 is never
// proposed as UTF-8, whatever its section says.
CTextSchema ProposedTextSchema(const QString& dataFile, const CTextSchema& defaults);

// How many fields the first record of a delimited text file holds, read with
// that schema's delimiter and character set; -1 when the file cannot be read
// or is of fixed width.
int TextFileColumnCount(const QString& dataFile, CTextSchema schema);

// The separator of a number's fraction in a text file of that schema: its
// "DecimalSymbol", else the user's locale's.
QChar TextDecimalSymbol(const CTextSchema& schema);

// The separator of a number's fraction as a text file of that schema
// (its delimiter, header and character set) writes its numbers: the one
// its section names, else ',' or '.', whichever more of its fields that are
// numbers with a fraction are written with (the user's when as many); null
// when no field shows one. Fields that could be either (a point between
// groups of three digits, "1.234") count for neither.
QChar ProposedDecimalSymbol(const QString& dataFile, const CTextSchema& schema);

// Whether a value of a text file of that schema reads as a value of a
// column declared with that type name; an empty one does. A value that
// does not is empty once the column is declared so.
bool TextValueFitsType(const QString& value, const QString& typeName, const CTextSchema& schema);

// Writes the section of the text file dataFile: "ColNameHeader", "Format",
// "MaxScanRows" (25), "CharacterSet", "DecimalSymbol" when the schema names
// one, then "Col1".. for the declared columns. The whole section is replaced, so no column of an earlier schema
// is left behind; the other sections of the file stay as they were. The file
// is replaced whole (a failed write leaves the old file). False with *error
// on failure.
bool WriteTextSchema(const QString& dataFile, const CTextSchema& schema, QString* error);
