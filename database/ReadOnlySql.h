// Statements that come from a sign or from the user (a custom view, a
// filter, a condition or sort built with the sign's SQL format) may read
// data and nothing else.
//
// - SQLite (a data file read into memory, an SQLite file, the data store):
//   the link's connection carries an authorizer that allows reading and
//   refuses every write, ATTACH and DETACH, transactions, a PRAGMA that
//   changes state, VACUUM and the functions that reach files
//   (load_extension, readfile, writefile, edit). The statement is compiled
//   first: more than one statement, or one that would write, is refused
//   before it runs.
// - PostgreSQL and ODBC: the text must be one statement; it runs in a
//   transaction made read-only (SET TRANSACTION READ ONLY; the ODBC
//   connection is opened in the read-only access mode) that is rolled back
//   when the rows are read. Through SQLite's ODBC driver, which adds
//   functions that read and write files, a database file's own views,
//   triggers and defaults may call none but SQLite's harmless ones (its
//   trusted_schema set off), since the file may come with the sign.
//
// The program's own statements that write (a data file loaded into memory,
// the data store's columns and records) run inside a CProgramStatements
// scope on that connection; no text from a sign ever runs inside one.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlQuery;
struct sqlite3;

namespace ReadOnlySql {

// Why a statement was refused.
enum class Refusal
{
    None,
    Writes,   // it would change data, settings or files
    Multiple, // more than one statement
    Function, // it calls a server function that acts outside the data
    Text,     // the driver would not receive it as written
    Unclear,  // servers would read it differently (a comment in a comment)
    Escape,   // an ODBC driver would rewrite it (an escape clause in braces)
    Ran,      // it ran, and gave no records: it did something else than read
};

// Why a statement from a sign or the user may not go to a connection of
// that Qt driver ("QSQLITE", "QPSQL", "QODBC") as it is, judged on its text
// alone before anything is sent: the driver would not receive it as
// written (see DriverText), or, on a server, read in every way the server
// may read it (see SqlText), it holds what servers read differently, more
// than one statement, a statement that is not a query (WITH counts as one
// where its parts and its statement are queries) or a call of a function
// that acts outside the data. server names the server behind an ODBC link
// where it is known (its driver's or its own name): a text for a server
// that is not known is read in the ways of every server here. *detail says
// which character or function, or what servers read differently. None when
// it may go; an SQLite connection judges the rest as it compiles.
Refusal JudgeText(const QString& sql, const QString& qtDriver, QString* detail,
                  const QString& server = QString());

// The server behind a connection as JudgeText takes it: "PostgreSQL" for
// QPSQL, the database's own name through ODBC; empty when not known.
QString ServerOf(const QSqlDatabase& db);

// Called as soon as a connection of the link is open: an SQLite
// connection gets the authorizer.
void GuardConnection(const QSqlDatabase& db);

// Called as soon as an ODBC connection is open, on its thread, with the
// driver manager's connection handle: a connection whose database is
// SQLite gets trusted_schema off. False, with *error set, when that cannot
// be made sure of: the connection is then not used.
bool GuardOdbcConnection(const QSqlDatabase& db, void* connection, QString* error);

// The connect option that opens a connection of that driver read-only, or
// empty (ODBC: the read-only access mode).
QString ReadOnlyConnectOption(const QString& driver);

// Where a text bound for a connection of that Qt driver holds a brace that
// its driver reads as an escape clause ({fn ...}, {call ...}, {d ...}) and
// rewrites before the server reads the statement, joining the words around
// it; -1 when it holds none. Only ODBC drivers rewrite: through "QODBC"
// every '{' counts that is not inside a '...' literal in each reading of
// the server (a name, a comment, a dollar quote or E'' included), since the
// drivers do not read those as the server does.
qsizetype EscapeAt(const QString& sql, const QString& qtDriver,
                   const QString& server = QString());

// A statement with values bound to its placeholders as Qt's PostgreSQL
// link sends it: each '?' outside '...', "..." and `...` written as $1,
// $2... in turn, whatever the server reads around it (so that a '?' right
// after a '$' makes "$$1", a dollar quote to the server).
QString NumberedPlaceholders(const QString& sql);

// Whether the text holds more than one statement in the eyes of a server
// of that Qt driver (of any server when none is given): a ';' followed by
// more than blanks, comments and further ';', outside literals, quoted
// names and comments as that server reads them.
bool HoldsMoreThanOneStatement(const QString& sql, const QString& qtDriver = QString());
// Where the second statement begins in the text in those eyes (the first
// token after the ';' that is not a blank, a comment or a further ';'); -1
// when it holds one.
qsizetype SecondStatementAt(const QString& sql, const QString& qtDriver = QString());

// Where the text holds what servers read differently, and why; -1 when it
// holds nothing of the kind.
qsizetype UnclearAt(const QString& sql, const QString& qtDriver, QString* why);

// The word that decides whether a statement is a query, in upper case: its
// first word after comments and opening parentheses ("SELECT", "DELETE"),
// or for WITH the first word of the part that is no query.
QString FirstWord(const QString& sql);

// The first server function the text calls that acts outside the data
// (ending other sessions, reading or writing the server's files, large
// objects, connections to further servers, settings, running a query given
// as text; SQLite's ODBC driver's file functions); empty when it calls
// none. A view on the server itself may call anything: a link runs with the
// rights of the user it logs on as. *at (when given) is where its name
// begins in the text.
QString OutsideFunction(const QString& sql, qsizetype* at = nullptr);

// The SQLite connection under a Qt connection, or null when it is not one.
sqlite3* SqliteHandle(const QSqlDatabase& db);

} // namespace ReadOnlySql

// While it lives, the program's own statements on the connection may write.
class CProgramStatements
{
public:
    explicit CProgramStatements(const QSqlDatabase& db);
    ~CProgramStatements();
    CProgramStatements(const CProgramStatements&) = delete;
    CProgramStatements& operator=(const CProgramStatements&) = delete;

private:
    void* m_handle = nullptr;
};

// Runs one statement from a sign or the user, read-only. On a server the
// read-only transaction lasts as long as this object: read the rows, then
// let it go (or call Finish) to roll the transaction back.
class CReadOnlyStatement
{
public:
    explicit CReadOnlyStatement(const QSqlDatabase& db);
    ~CReadOnlyStatement();
    CReadOnlyStatement(const CReadOnlyStatement&) = delete;
    CReadOnlyStatement& operator=(const CReadOnlyStatement&) = delete;

    // Checks the text and runs it on query (which must be on the same
    // connection). False with *error set when it was refused or failed;
    // Refused() tells which.
    bool Exec(QSqlQuery& query, const QString& sql, QString* error);
    ReadOnlySql::Refusal Refused() const { return m_refusal; }
    // The function that made it refuse a statement (Refusal::Function), or
    // the character and why (Refusal::Text).
    const QString& RefusedFunction() const { return m_function; }
    // Ends the transaction of a server statement (rolled back).
    void Finish();
    // How a server statement is run (the connection's thread runs it so
    // that it can be cancelled); by default QSqlQuery::exec.
    void SetRunner(std::function<bool(QSqlQuery&, const QString&)> run) { m_run = std::move(run); }
    // Values are bound to the statement's placeholders ('?'): the text is
    // also judged as the driver sends it with them (PostgreSQL's link and
    // its ODBC driver write each '?' as $1, $2...).
    void SetValuesBound(bool bound) { m_valuesBound = bound; }

private:
    QSqlDatabase m_db;
    QString m_function;
    std::function<bool(QSqlQuery&, const QString&)> m_run;
    ReadOnlySql::Refusal m_refusal = ReadOnlySql::Refusal::None;
    bool m_inTransaction = false;
    bool m_valuesBound = false;
};
