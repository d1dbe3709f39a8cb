// What a database driver receives of a text the program hands it, and
// whether that is the text as written.
//
// Qt hands its drivers whole UTF-16 text, but they do not all read it so:
// - Qt's SQLite driver passes SQLite UTF-16, and SQLite reads a lone high
//   surrogate together with the code unit after it, whatever that is;
// - Qt's PostgreSQL driver passes libpq UTF-8, writing a lone surrogate as
//   '?';
// - through ODBC, Qt passes the driver manager (unixODBC) UTF-16. The
//   driver manager reads a connection string for itself (DRIVER=, DSN=,
//   its own attributes) with every code unit cut to its low byte, so that
//   U+013B reads as ';' there. A driver without wide entry points (8-bit
//   text: "PostgreSQL ANSI", SQLite's and MDB Tools' drivers) is given the
//   text converted to the character set of the program's locale, or, where
//   that conversion fails anywhere (a surrogate always makes it fail, and a
//   connection string that grows in it too), every code unit cut to its low
//   byte, so that U+0127 reads as a quote. The wide PostgreSQL driver reads
//   a lone high surrogate together with the code unit after it.
//
// A text bound for a link goes only where it arrives as written: these
// functions find the first character that would not, and say why.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace DriverText {

// The first character that would not reach the driver as written: where it
// stands (the index of its first code unit) and why, in words that follow
// its name ("U+D83B, half of a character pair without its other half: ...").
// at is -1 when the whole text arrives as written.
struct CFault
{
    qsizetype at = -1;
    QString why;
    explicit operator bool() const { return at >= 0; }
};

// A statement (a custom view, a filter, the program's own SELECT) through a
// connection of the Qt driver ("QSQLITE", "QPSQL", "QODBC"). It may hold
// any character but a lone surrogate and U+0000 (which ends it early in a
// driver's eyes). Through ODBC
// the driver is taken to be one of 8-bit text: which one the driver manager
// loads is known only once it has loaded it.
CFault StatementFault(QStringView text, const QString& qtDriver);

// A value bound to a statement as a parameter, which drivers take as data:
// only a lone surrogate or U+0000 makes it another value.
CFault ValueFault(QStringView value);

// A value of a connection string through that Qt driver. Through ODBC only
// printable ASCII arrives as written: the driver manager reads the string 8
// bits a character, and passes it to an 8-bit driver through a buffer of one
// byte a character, in which any letter that takes more falls back to its
// low byte.
CFault ConnectionValueFault(QStringView value, const QString& qtDriver);

// What the ODBC driver manager passes a driver of 8-bit text for a
// statement: the text in the character set of the program's locale, or,
// with *whole set false, every code unit cut to its low byte.
QByteArray EightBitStatement(QStringView text, bool* whole);

// A character as a message names it: "\"Ł\" (U+0141)", or only "U+2060"
// for one that shows nothing or is half of a pair.
QString CharacterName(char32_t character);

// The text with every character that shows nothing, or shows as something
// else (control and format characters, joiners, bidi controls, blanks other
// than the space, lone surrogates), or is drawn over the lines around it
// (a mark that encloses, a third mark stacked on a letter), written as a
// mark "<U+2060>"; the rest as it is.
QString Visible(QStringView text);
// How many of the text's characters show nothing (those Visible marks).
qsizetype InvisibleCount(QStringView text);

} // namespace DriverText
