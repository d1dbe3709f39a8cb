// How a server reads SQL text: which parts are comments, literals and
// quoted names, and which are code. Every judgement of a statement from a
// sign or the user (one statement, what it begins with, which functions it
// calls) and every place where the program puts text into such a statement
// (a filter's condition, a token of the statement page) reads the text
// through here, in the reading of the server it goes to.
//
// Servers do not read alike: PostgreSQL nests /* */ comments and ends a --
// comment at a carriage return as well as at a line feed, SQLite ends a /*
// comment at the first */ and a -- comment at a line feed only, and reads
// [names] and `names`; MySQL takes # as a comment and backslashes in every
// literal, and runs what stands in /*! */. A text bound for a server that is
// not known for sure is read in each of those ways, and must pass in each.
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

namespace SqlText {

enum class Dialect
{
    PostgreSQL,        // standard_conforming_strings on (the server's default)
    PostgreSQLEscapes, // standard_conforming_strings off: '...' takes backslashes
    SQLite,
    MySQL,
    // Where the server is not known and the text is only placed, not
    // judged: as SQLite reads it.
    Common,
};

enum class Kind
{
    Word,    // a keyword or a plain name (letters, digits, _ and $)
    Name,    // a quoted name: "..." (and [...] or `...` where the server reads those)
    String,  // a literal: '...', E'...', $tag$...$tag$, x'..'
    Number,  // digits
    Comment, // -- ..., /* ... */, # ...
    Blank,   // white space
    Symbol,  // any other character, one a token
};

struct CToken
{
    Kind kind = Kind::Symbol;
    qsizetype at = 0;
    qsizetype size = 0;
    // A name written with escapes (PostgreSQL's U&"..."), which is not read.
    bool escaped = false;
    // The token's text: for a quoted name without its quotes (doubled ones
    // taken as one); for the rest as written.
    QString text;
};

struct CReading
{
    Dialect dialect = Dialect::Common;
    QVector<CToken> tokens;
    // The text ends inside a comment, a literal or a quoted name.
    bool unclosed = false;
    // Where the last token that is neither a comment nor a blank ends.
    qsizetype codeEnd = 0;
    // The first place that servers read differently, which no reading can
    // make sure of (-1 when there is none), and why: a /* inside a block
    // comment (PostgreSQL nests them, SQLite and MySQL do not), a carriage
    // return without a line feed in a -- comment (PostgreSQL ends the
    // comment there, SQLite does not), MySQL's /*! that runs what it holds.
    qsizetype unclearAt = -1;
    QString unclearWhy;
};

CReading Read(QStringView sql, Dialect dialect);

// The readings a statement bound for a connection of the Qt driver gets:
// PostgreSQL's two for "QPSQL", SQLite's for "QSQLITE"; through "QODBC"
// those of the server named (an ODBC driver's name or the database's own:
// PostgreSQL, SQLite), and every one where none is named or the name is
// not one of those.
QVector<Dialect> ReadingsFor(const QString& qtDriver, const QString& server = QString());

// The reading of a link's server where it is known for sure, else Common:
// QPSQL, QSQLITE, and through ODBC a driver whose name says PostgreSQL or
// SQLite.
Dialect DialectOf(const QString& qtDriver, const QString& odbcDriver = QString());

// The index of the next token from i that is neither a comment nor a
// blank; tokens.size() when there is none.
qsizetype NextCode(const QVector<CToken>& tokens, qsizetype i);

// Where the statement's last token ends that is not a comment, a blank or
// a ';': text put after it is not swallowed by a trailing comment.
qsizetype StatementEnd(const CReading& reading);

} // namespace SqlText
