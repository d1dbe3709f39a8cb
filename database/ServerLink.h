// How a link reaches a database server.
//
// A connection text ("Provider=QPSQL;Host=...", "DSN=...", "Driver={...};...")
// comes from a sign, which may come from anyone. Before anything is sent
// anywhere it is read into its parts and checked (`ConnectionRefusal`): it
// may hold only the attributes on the list for its kind of link (one table
// in ServerLink.cpp), each once, and anything else is refused by its name;
// an ODBC driver must be one the system registers by name, never a library
// path; what reaches the driver is rebuilt from the attributes taken, under
// the names of that list, and every value must reach the driver as written
// (DriverText.h: through ODBC, printable ASCII). A PostgreSQL link passes on
// its host, port, database, user and password and a few options, never raw
// connection text. A refusal says what was refused, why, and what to write
// instead.
//
// A server is then contacted only when the user agreed to that whole
// connection (`CServerAgreement`: every attribute and option but the
// password, its exact code units, so that any change asks again): links
// made in the connection wizard count as agreed, and a sign that names
// another connection asks first, showing every value it sends whole, what
// shows nothing marked; a value too long to show so is refused. The answer
// Yes is kept in the user's profile, shared by both programs.
//
// Every call to a server (log-on, statement, fetch) runs on a thread of the
// connection's own (`CServerConnection`) while the caller waits within a
// bound, the windows painting and the waiting window's Cancel taken; a
// server that stops answering ends the call, not the program.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

// One attribute a connection text gives, under the name it is passed on
// with (whatever spelling the text used), and its value as written.
struct CConnectionAttribute
{
    QString name;
    QString value;
};

// What a connection text asks for: the Qt driver and its settings.
struct CConnectionParts
{
    // Why the text may not be used (an attribute the link may not hold, one
    // given twice); empty when its attributes may be used.
    QString refusal;
    // Every attribute the text gives but the provider, in its order.
    QVector<CConnectionAttribute> attributes;

    QString driver; // QSQLITE, QPSQL or QODBC
    // QSQLITE: the file; QPSQL: the database; QODBC: the connection text
    // passed to the driver manager (the attributes taken, in order, each
    // under the name it is passed on with).
    QString database;
    QString host;
    int port = -1;
    QString user;
    QString password;
    // QPSQL: the options text as the sign gives it.
    QString options;

    // ODBC: the data source name or the driver name (braces taken off), and
    // the server and database the attributes name, for the question.
    QString odbcDsn;
    QString odbcDriver;
    QString odbcServer;
    QString odbcDatabase;
    // DSN=: the driver its definition names, as the driver manager reads
    // it (a registered name or a library); empty when it names none.
    QString odbcDsnDriver;

    // An SQLite file named through ODBC (SQLite's ODBC driver by Driver=,
    // or a data source defined with it) is read as Provider=QSQLITE reads
    // one, through the link's own read-only SQLite connection: that driver
    // is never loaded, since it adds functions that read and write files
    // and leaves the loading of extensions on. driver is then QSQLITE and
    // database the file (the text's Database=, else the data source's);
    // odbcText keeps the ODBC text, which is checked as any other.
    QString odbcText;

    // What the sign itself runs on the connection (its custom view, by its
    // name): the question before connecting shows it whole, and the
    // agreement covers it, so that another view asks again.
    struct CStatement
    {
        QString name;
        QString text;
    };
    QVector<CStatement> runs;
};

// Splits a connection text: key=value pairs separated by ';', a value in
// braces may hold ';'. "Provider=QSQLITE" and "Provider=QPSQL" choose those
// drivers; any other text is an ODBC connection text. Each kind of link may
// hold only the attributes on its list (keys compared without case and
// blanks), each once; anything else sets refusal, naming the attribute.
CConnectionParts ParseConnectionText(const QString& text);

// Why the connection text may not be used, as a sentence; empty when it may.
QString ConnectionRefusal(const CConnectionParts& parts);

// The PostgreSQL options that a link passes on, as connect options of Qt's
// driver ("sslmode=require"); *refusal says why when one may not be used.
QStringList PostgresOptions(const QString& options, QString* refusal);

// Whether the link reaches a database server (PostgreSQL or ODBC), not a
// file on this machine.
bool IsServerLink(const CConnectionParts& parts);

// The ODBC drivers the system registers by name.
QStringList RegisteredOdbcDrivers();

// The data sources the ODBC driver manager finds defined, the user's and
// the system's.
QStringList OdbcDataSources();

// The driver an ODBC data source's definition names (Driver64= of its
// section in odbc.ini, the user's or the system's, else its Driver=), as
// the driver manager reads it: a registered driver's name or a library; empty when the data
// source is not defined or names none.
QString OdbcDataSourceDriver(const QString& dsn);

// Whether that driver (a registered name or a library) is SQLite's ODBC
// driver: its name says SQLite, or a library registered for it in
// odbcinst.ini (Driver64=, which the driver manager reads first, or
// Driver=), or the library it names, is SQLite's: by its name, the name of
// the file a link leads to, or its calls into SQLite.
bool IsSqliteOdbcDriver(const QString& driver);

// The odbc.ini files the ODBC driver manager reads data sources from: the
// user's, then the system's.
QStringList OdbcIniFiles();
// Why a connection could not be made to an ODBC data source (DSN=) that
// the driver manager finds in none of those files.
QString OdbcDataSourceNotDefined(const QString& dsn);

// The agreement to contact a server.
class CServerAgreement
{
public:
    // The server, database and user that a link names, as the question and
    // the messages name them.
    static QString Describe(const CConnectionParts& parts);
    // Every attribute the connection sends, in plain words, one item each
    // ("the server \"db\"", "the port \"5432\"", ..., "a password"); a
    // password's value is never shown.
    static QStringList Sends(const CConnectionParts& parts);
    // The question asked before a server is contacted: what the link names
    // and every attribute the connection sends, a line each.
    static QString Question(const CConnectionParts& parts);
    static bool IsAgreed(const CConnectionParts& parts);
    static void Agree(const CConnectionParts& parts);
    // Asks the user whether to connect (Yes keeps the agreement); TRUE when
    // the link may connect. Without asking (see CNoAsking) a server not yet
    // agreed to is refused.
    static bool MayConnect(const CConnectionParts& parts, QString* refusal);

    // While one lives, a server not yet agreed to is not asked for: the
    // link is refused with a reason (a sign only looked at, as in the print
    // front end's file list).
    class CNoAsking
    {
    public:
        CNoAsking();
        ~CNoAsking();
        CNoAsking(const CNoAsking&) = delete;
        CNoAsking& operator=(const CNoAsking&) = delete;
        // Whether a link was refused for want of the user's agreement
        // while this one lived.
        bool Withheld() const { return m_withheld; }

    private:
        friend class CServerAgreement;
        CNoAsking* m_outer;
        bool m_withheld = false;
    };

    // While one lives, the links made are the user's own (typed in the
    // connection wizard on this machine): they count as agreed, and the
    // agreement is kept once the link is made.
    class CUserTyped
    {
    public:
        CUserTyped();
        ~CUserTyped();
        CUserTyped(const CUserTyped&) = delete;
        CUserTyped& operator=(const CUserTyped&) = delete;

    private:
        bool m_outer;
    };
    static bool UserTyped();
};

// What a call on the connection's thread may tell the waiting caller.
class CServerCall
{
public:
    virtual ~CServerCall() = default;
    // Work is under way (a record arrived): the bound starts again.
    virtual void Progress() = 0;
    // The caller gave up (the bound was reached or the user cancelled):
    // stop at once.
    virtual bool Abandoned() const = 0;
    // Runs the statement so that the caller can stop it: through ODBC the
    // statement handle is held for the driver's cancel call. With a row
    // limit the driver is asked to give no more records than that (a driver
    // that reads the whole result before handing over the first record
    // would otherwise grow without end on a view that never ends).
    virtual bool Exec(class QSqlQuery& query, const QString& sql) = 0;
    // After a read of the database's own lists (tables, columns, keys)
    // that found nothing: finds out whether that was for a connection lost
    // under it, which then makes the call run again on a new one.
    virtual void CheckConnection(QSqlDatabase& db) = 0;
    void SetRowLimit(qint64 rows) { m_rowLimit = rows; }
    // Through ODBC, the driver is asked to give no more bytes of a value
    // than that (a driver may not do so).
    void SetValueLimit(qint64 bytes) { m_valueLimit = bytes; }
    // Values bound, in order, to the statement's placeholders ('?'): values
    // that only select rows reach the server as data, never as statement
    // text (which the ODBC driver manager would narrow, and which the
    // sign's SQL format may have made code of).
    void SetValues(QVariantList values) { m_values = std::move(values); }

protected:
    qint64 m_rowLimit = 0;
    qint64 m_valueLimit = 0;
    QVariantList m_values;
};

// A connection to a database server on a thread of its own.
class CServerConnection
{
public:
    struct CSettings
    {
        QString driver;
        QString database;
        QString host;
        int port = -1;
        QString user;
        QString password;
        QStringList options;
    };

    // Opens the connection; null with *error set when it cannot be made
    // within the bound or the user cancelled (*cancelled then says so).
    static std::shared_ptr<CServerConnection> Open(const CSettings& settings, int budgetMs,
                                                   QString* error, bool* cancelled = nullptr);
    // Closes the connection on its thread; never waits for a call the
    // server does not answer.
    ~CServerConnection();

    QString DriverName() const;
    // An ODBC link: the character its driver quotes names with (a visible
    // character, the same on both sides); null when the driver quotes none
    // or the link is not an ODBC link.
    QChar IdentifierQuote() const;
    // An ODBC link: whether its server takes a date only between single
    // quotes, never between #s.
    bool QuotedDates() const;
    // Whether a call was given up: the connection is of no further use.
    bool Broken() const;
    // Whether the server dropped the connection (it stopped or restarted);
    // the connection is broken, and a new one may be made.
    bool Lost() const;

    // Runs the work on the connection's thread with its database and waits
    // within the bound. The work must own what it touches (capture values
    // and shared pointers, never the caller's locals by reference): a call
    // that is given up may still be running when this returns. FALSE with
    // *error set when the call was given up or the connection is broken;
    // the work's own result is the caller's to read when it returns TRUE.
    // budgetMs is the longest the server may stay silent.
    bool Run(std::function<void(QSqlDatabase& db, CServerCall& call)> work, int budgetMs,
             QString* error, bool* cancelled = nullptr);
    // Connection threads still running, those given up on included (tests
    // wait for it to come back to where it was).
    static int RunningThreads();

    struct CState;

private:
    explicit CServerConnection(std::shared_ptr<CState> state);
    std::shared_ptr<CState> m_state;
};
