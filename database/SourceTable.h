// One table read from a data file, held until it is written into SQLite:
// the readers of the file formats fill it, and it makes the SQLite table in
// one step, so a file that fails half way changes nothing.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

// What a column holds. Guess: texts whose type is decided from the values.
enum class ColumnKind
{
    Text,
    Integer,
    Real,
    Boolean,
    Date,
    DateTime,
    Time,
    Guess,
};

struct CSourceColumn
{
    QString name;
    ColumnKind kind = ColumnKind::Guess;
    // Of a column of real numbers read from texts: the digits after the
    // separator that every number written with one has (0 when none has
    // one or they differ); its numbers show with as many. Negative when
    // whole numbers are written bare: they show bare. Of a column of dates
    // with their times read from texts none of which writes seconds:
    // kMinuteTextLength, the characters its values show.
    int scale = 0;
};

// "2026-11-30 14:05": a date and time written to the minute.
constexpr int kMinuteTextLength = 16;

// One cell of a record read cell by cell: its column and its value.
struct CSourceCell
{
    int column = 0;
    QVariant value;
};

// A cell as a worksheet reader meets it: where it stands and its value.
struct CPlacedCell
{
    qint64 row = 0;
    int column = 0;
    QVariant value;
};

// One pass over records that a reader reads again from its source each
// time rather than holds. It calls take with every record in turn, its
// cells texts or null, until take returns false. Only the cells of the
// columns wanted marks are made, wanted being looked at as each cell is
// made (take may unmark a column); the cells of the others are null. A
// record is as wide as its source has it.
using CRecordPass = std::function<void(const QVector<bool>& wanted,
                                       const std::function<bool(const QVector<QVariant>&)>& take)>;

class CSourceTable
{
public:
    // Columns beyond this many are not read (the most any source offers).
    static constexpr int kMaxColumns = 255;

    QVector<CSourceColumn> columns;
    // One entry per record; a cell is null, a text, a 64-bit integer, a
    // double, a bool, or a QDate, QDateTime or QTime. A record may be shorter than the column list
    // (the missing cells are null); cells past the column list are dropped.
    QVector<QVector<QVariant>> rows;
    // Records of a worksheet, which may hold a few cells far apart: only the
    // cells that have a value, each record's in column order, so that what
    // is held grows with the cells present rather than with the sheet's
    // used range. A table holds its records in rows or here, not in both.
    QVector<QVector<CSourceCell>> sparseRows;

    // Records read by passes over their source, held neither in rows nor in
    // sparseRows (a text file's: its cells held as values would take many
    // times the file). Settle finds the kinds in one pass; WriteTo brings
    // each value to its column's kind as it writes it, in another.
    CRecordPass recordPass;

    // Fills sparseRows from the cells in the order met: records in row
    // order, a place met twice keeps its last value, null values and
    // columns from kMaxColumns on are left out, and so are records without
    // any cell left.
    void SetCells(QVector<CPlacedCell> cells);
    // The number of records held, in either form (not those of recordPass).
    qsizetype RecordCount() const { return rows.size() + sparseRows.size(); }
    // Columns up to the last that holds a value in any record.
    qsizetype UsedColumnCount() const;

    // Texts are what the source says they are (a workbook's text cells),
    // rather than texts whose kind is guessed (a text file's fields).
    bool textIsFinal = false;
    // The decimal separator of numbers written as texts (a text file's).
    QChar decimalPoint = u'.';
    // With a decimalPoint other than '.': a point separates the fraction
    // too (a number holds one or the other, not both).
    bool pointToo = false;
    // A text in a column of numbers or yes/no values that the source
    // declared so (a text file's declared column) and that does not read as
    // one is empty, as a text driver makes it, rather than kept as its text.
    bool declaredKindsHold = false;

    // Decides the kind of every Guess column from its values and converts the
    // texts of every column to its kind; a text that does not convert stays
    // a text. A column whose values are of mixed types becomes Text.
    void Settle();

    // Makes the names usable: empty ones become F1, F2, ... by position, a
    // name repeated (case ignored) gets "_2", "_3", ...; control characters
    // are dropped and names cut to 64 characters.
    void SettleNames();

    // Replaces the table of that name in db by this one, in one transaction;
    // false with *error (db unchanged) when SQLite refuses.
    bool WriteTo(QSqlDatabase db, const QString& table, QString* error);

private:
    // How the numbers of a column are written: the digits after the
    // separator, whether they differ, whether whole numbers are written
    // bare ("7") or with a fraction of zeros ("7,00").
    struct CFractions
    {
        int digits = 0;
        bool mixed = false;
        bool bareWhole = false;
        bool writtenWhole = false;
        void See(const QString& text, QChar decimalPoint, bool pointToo);
        // The scale a column of these numbers is declared with.
        int Scale() const;
    };

    // For the records of recordPass, by column: whether a text that does
    // not read as the column's kind is made empty, as Settle decided.
    QVector<bool> m_mismatchIsNull;
};

// The SQLite type a column is declared with; a column of real numbers
// written with scale digits after the separator carries them as
// REAL(15,scale) (see ScaleOfDeclaredType).
QString DeclaredType(ColumnKind kind, int scale = 0);

// The scale a declared type carries; 0 for none, negative where whole
// numbers show bare.
int ScaleOfDeclaredType(QStringView declared);

// A text converted to a column kind: an integer, double, bool or ISO date
// text; the text itself when it does not convert; null for an empty text.
// strictNumbers refuses forms that would lose a code's look (leading zeros,
// exponents, a '+'): used when guessing. A number's fraction follows
// decimalPoint; with another separator than '.', a point makes no number.
// With pointToo, a point separates the fraction as decimalPoint does.
QVariant ConvertText(const QString& text, ColumnKind kind, bool strictNumbers = false,
                     QChar decimalPoint = u'.', bool pointToo = false);

// Whether a text reads as a date, a date and time or a time of day, in a
// form a text file's column of them is read in.
bool ReadsAsDateOrTime(const QString& text);

// Decodes DOS (code page 437) bytes.
QString FromCodePage437(const QByteArray& bytes);

// The text of a value read from a source: integers in full, doubles with up
// to 15 significant digits and no exponent for ordinary sizes.
QString NumberText(double value);

// A name quoted for SQLite ("" doubled inside).
QString QuoteSqlName(const QString& name);
