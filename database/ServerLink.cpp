#include "ServerLink.h"

#include "AppContext.h"
#include "DriverText.h"
#include "MessageBox.h"
#include "ReadOnlySql.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SignApp.h"
#include "SignData.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>

// unixODBC's own reading of where the user's and the system's data sources
// are (libodbcinst, as odbcinst -j shows them).
extern "C" {
int _odbcinst_UserINI(char* fileName, int verify);
int _odbcinst_SystemINI(char* fileName, int verify);
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::atomic<int> g_connections{0};

// How long a wait goes on before it shows a window of its own.
constexpr qint64 kWaitingWindowMs = 400;

// How long closing a connection in good order may take.
constexpr int kCloseBoundMs = 10000;
std::atomic<int> g_runningThreads{0};

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct CPair
{
    QString key; // as written, blanks around it taken off
    QString value;
    bool hasValue = false;
};

QVector<CPair> SplitPairs(const QString& text)
{
    QStringList pieces;
    QString current;
    int braces = 0;
    for (const QChar c : text) {
        if (c == u'{')
            ++braces;
        else if (c == u'}' && braces > 0)
            --braces;
        if (c == u';' && braces == 0) {
            pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    pieces << current;
    QVector<CPair> pairs;
    for (const QString& piece : std::as_const(pieces)) {
        if (piece.trimmed().isEmpty())
            continue;
        const qsizetype eq = piece.indexOf(u'=');
        pairs.push_back({(eq < 0 ? piece : piece.left(eq)).trimmed(),
                         eq < 0 ? QString() : piece.mid(eq + 1).trimmed(), eq >= 0});
    }
    return pairs;
}

// A key as drivers compare keys: without case, and without the blanks some
// of them drop ("User ID", "Data Source").
QString NormalisedKey(const QString& key)
{
    QString normal;
    for (const QChar c : key)
        if (!c.isSpace())
            normal += c.toUpper();
    return normal;
}

QString WithoutBraces(QString value)
{
    if (value.startsWith(u'{') && value.endsWith(u'}'))
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

// Everything a connection text may hold, for each kind of link: the name
// the attribute is passed on under, the spellings taken for it (compared as
// NormalisedKey gives them), what it is in plain words and what its value
// may be. For ODBC these are what reaches and reads the data (the data
// source or registered driver, server, port, database, user and password)
// and those settings of the registered drivers that only choose how rows
// are read (psqlODBC's and SQLite's ODBC driver's, as their manuals name
// them). Any other attribute, however it is spelt, is refused by its name:
// drivers take settings under names of their own that run statements at
// log-on ("A6", "ConnSettings"), load a library ("LoadExt") or change the
// database file ("JournalMode", "SyncPragma").
enum class LinkKind
{
    Sqlite,
    Postgres,
    Odbc
};

enum class ValueKind
{
    Text,
    Flag,    // 0 or 1: the drivers read other words each their own way
    Number,  // an integer, perhaps negative
    SslMode, // one of libpq's modes
};

struct CAllowedAttribute
{
    LinkKind kind;
    const char* name;
    const char* spellings[4]; // up to the first null
    const char* words;
    ValueKind value = ValueKind::Text;
    // A driver setting that only chooses how rows are read.
    bool setting = false;
};

const CAllowedAttribute kAllowedAttributes[] = {
    {LinkKind::Sqlite, "Provider", {"PROVIDER"}, "the provider"},
    {LinkKind::Sqlite, "Data Source", {"DATASOURCE", "DATABASE", "DBNAME"}, "the database file"},

    {LinkKind::Postgres, "Provider", {"PROVIDER"}, "the provider"},
    {LinkKind::Postgres, "Host", {"HOST", "SERVER", "DATASOURCE"}, "the server"},
    {LinkKind::Postgres, "Port", {"PORT"}, "the port"},
    {LinkKind::Postgres, "Database", {"DATABASE", "DBNAME", "INITIALCATALOG"}, "the database"},
    {LinkKind::Postgres, "User", {"USER", "USERID", "UID"}, "the user"},
    {LinkKind::Postgres, "Password", {"PASSWORD", "PWD"}, "a password"},
    {LinkKind::Postgres, "Options", {"OPTIONS"}, "the options"},

    {LinkKind::Odbc, "DSN", {"DSN"}, "the ODBC data source"},
    {LinkKind::Odbc, "Driver", {"DRIVER"}, "the ODBC driver"},
    {LinkKind::Odbc, "Server", {"SERVER", "SERVERNAME", "HOST", "HOSTNAME"}, "the server"},
    {LinkKind::Odbc, "Port", {"PORT"}, "the port", ValueKind::Number},
    {LinkKind::Odbc, "Database", {"DATABASE"}, "the database"},
    {LinkKind::Odbc, "DBQ", {"DBQ"}, "the database file"},
    {LinkKind::Odbc, "UID", {"UID", "USER", "USERNAME", "USERID"}, "the user"},
    {LinkKind::Odbc, "PWD", {"PWD", "PASSWORD"}, "a password"},
    {LinkKind::Odbc, "SourceType", {"SOURCETYPE"}, "the kind of source"},
    {LinkKind::Odbc, "SourceDB", {"SOURCEDB"}, "the folder of tables"},
    // How the data is read: read-only, encryption, time-outs, how records
    // are fetched, character set and types.
    {LinkKind::Odbc, "ReadOnly", {"READONLY"}, "read-only", ValueKind::Flag, true},
    {LinkKind::Odbc, "SSLMode", {"SSLMODE"}, "the encryption (SSL mode)", ValueKind::SslMode, true},
    {LinkKind::Odbc, "Timeout", {"TIMEOUT"}, "the time-out", ValueKind::Number, true},
    {LinkKind::Odbc,
     "LoginTimeout",
     {"LOGINTIMEOUT"},
     "the log-on time-out",
     ValueKind::Number,
     true},
    // PostgreSQL's ODBC driver.
    {LinkKind::Odbc,
     "UseDeclareFetch",
     {"USEDECLAREFETCH"},
     "records fetched in blocks",
     ValueKind::Flag,
     true},
    {LinkKind::Odbc, "Fetch", {"FETCH"}, "the records a block", ValueKind::Number, true},
    {LinkKind::Odbc,
     "UnknownSizes",
     {"UNKNOWNSIZES"},
     "the sizes of unknown columns",
     ValueKind::Number,
     true},
    {LinkKind::Odbc,
     "TextAsLongVarchar",
     {"TEXTASLONGVARCHAR"},
     "text as long text",
     ValueKind::Flag,
     true},
    {LinkKind::Odbc,
     "UnknownsAsLongVarchar",
     {"UNKNOWNSASLONGVARCHAR"},
     "unknown types as long text",
     ValueKind::Flag,
     true},
    {LinkKind::Odbc,
     "BoolsAsChar",
     {"BOOLSASCHAR"},
     "Booleans as characters",
     ValueKind::Flag,
     true},
    {LinkKind::Odbc,
     "MaxVarcharSize",
     {"MAXVARCHARSIZE"},
     "the longest text column",
     ValueKind::Number,
     true},
    {LinkKind::Odbc,
     "MaxLongVarcharSize",
     {"MAXLONGVARCHARSIZE"},
     "the longest long text",
     ValueKind::Number,
     true},
    {LinkKind::Odbc,
     "ByteaAsLongVarBinary",
     {"BYTEAASLONGVARBINARY"},
     "binary as long binary",
     ValueKind::Flag,
     true},
    {LinkKind::Odbc,
     "NumericAs",
     {"NUMERICAS"},
     "the type of plain numerics",
     ValueKind::Number,
     true},
    {LinkKind::Odbc, "BI", {"BI"}, "the type of big integers", ValueKind::Number, true},
    {LinkKind::Odbc, "TrueIsMinus1", {"TRUEISMINUS1"}, "true as -1", ValueKind::Flag, true},
    {LinkKind::Odbc,
     "LFConversion",
     {"LFCONVERSION"},
     "line breaks converted",
     ValueKind::Flag,
     true},
    // SQLite's ODBC driver.
    {LinkKind::Odbc, "StepAPI", {"STEPAPI"}, "records read one by one", ValueKind::Flag, true},
    {LinkKind::Odbc, "NoCreat", {"NOCREAT"}, "no new database file", ValueKind::Flag, true},
    {LinkKind::Odbc, "NoWCHAR", {"NOWCHAR"}, "no wide characters", ValueKind::Flag, true},
    {LinkKind::Odbc, "OEMCP", {"OEMCP"}, "the OEM character set", ValueKind::Flag, true},
    {LinkKind::Odbc, "BigInt", {"BIGINT"}, "big integers", ValueKind::Flag, true},
    {LinkKind::Odbc, "JDConv", {"JDCONV"}, "dates as Julian days", ValueKind::Flag, true},
    {LinkKind::Odbc, "ShortNames", {"SHORTNAMES"}, "short column names", ValueKind::Flag, true},
    {LinkKind::Odbc, "LongNames", {"LONGNAMES"}, "long column names", ValueKind::Flag, true},
};

// Why a driver setting that is not on the list could not be taken, where
// it is known; the list decides, this only explains.
QString WhyNotTaken(const QString& normalKey)
{
    const struct
    {
        const char* keys[6];
        const char* why;
    } known[] = {
        {{"LOADEXT"}, "it loads a library into the program"},
        {{"CONNSETTINGS", "A6", "INITSTMT", "INITIALSTATEMENT"},
         "it runs statements on the server as the link logs on"},
        {{"PQOPT", "AB", "EXTRAOPTIONS"}, "it hands the driver settings of its own"},
        {{"JOURNALMODE", "SYNCPRAGMA", "FKSUPPORT"}, "it changes how the database file is kept"},
        {{"TRACEFILE", "TRACE", "COMMLOG", "DEBUG", "LOGDIR"}, "it writes files"},
        {{"FILEDSN", "SAVEFILE"}, "it reads or writes a file of its own"},
        {{"DMCONNATTR", "DMENVATTR", "DMSTMTATTR"}, "it sets the driver manager's attributes"},
        {{"UPDATABLECURSORS", "ROWVERSIONING"}, "it lets the records be changed"},
        {{"NOTXN"},
         "it switches the driver's transactions off, and a view would then change the database "
         "for good"},
        {{"IGNORETIMEOUT", "KEEPALIVETIME", "KEEPALIVEINTERVAL"},
         "it changes how long the program waits"},
    };
    for (const auto& k : known)
        for (const char* key : k.keys)
            if (key && normalKey == QLatin1String(key))
                return QString::fromLatin1(k.why);
    return QStringLiteral("it is not among the settings a link takes");
}

// The names a kind of link takes, as a refusal lists them.
QString TakenNames(LinkKind kind, bool settings)
{
    QStringList names;
    for (const auto& a : kAllowedAttributes)
        if (a.kind == kind && a.setting == settings)
            names << QString::fromLatin1(a.name);
    if (names.size() > 1)
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               names.back();
    return names.join(QString());
}

// What a link of that kind takes, and where anything else belongs.
QString WhatALinkTakes(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Sqlite:
        return QStringLiteral("An SQLite link takes %1.").arg(TakenNames(kind, false));
    case LinkKind::Postgres:
        return QStringLiteral("A PostgreSQL link takes %1; its options take sslmode, gssencmode, "
                              "target_session_attrs and application_name "
                              "(Options=sslmode=require).")
            .arg(TakenNames(kind, false));
    case LinkKind::Odbc:
        break;
    }
    return QStringLiteral("An ODBC link takes %1, and these settings that only choose how rows "
                          "are read: %2. A setting the data source needs besides these belongs "
                          "in its definition in odbc.ini, which the connection string then names "
                          "with DSN=.")
        .arg(TakenNames(kind, false), TakenNames(kind, true));
}

// Whether the value is one that the attribute may take; *why says what it
// takes when it is not.
bool ValueFits(const CAllowedAttribute& a, const QString& value, QString* why)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}$"));
    switch (a.value) {
    case ValueKind::Text:
        return true;
    case ValueKind::Flag:
        *why = QStringLiteral("0 or 1");
        return value == QLatin1String("0") || value == QLatin1String("1");
    case ValueKind::Number:
        *why = QStringLiteral("a number");
        return number.match(value).hasMatch();
    case ValueKind::SslMode:
        *why = QStringLiteral("disable, allow, prefer, require, verify-ca or verify-full");
        return QStringList{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}
            .contains(value.toLower());
    }
    return false;
}

// libpq's own connection text ("host=db port=5432 dbname=shop user=anna"):
// the words taken from it, in its order; empty when the text is not one.
QVector<std::pair<QString, QString>> LibpqWords(const QString& text)
{
    static const QStringList kKeywords = {"host",
                                          "hostaddr",
                                          "port",
                                          "dbname",
                                          "user",
                                          "password",
                                          "passfile",
                                          "sslmode",
                                          "gssencmode",
                                          "target_session_attrs",
                                          "application_name",
                                          "connect_timeout",
                                          "options",
                                          "service",
                                          "sslcert",
                                          "sslkey",
                                          "sslrootcert",
                                          "client_encoding",
                                          "channel_binding",
                                          "requiressl"};
    static const QRegularExpression word(
        QStringLiteral("\\G\\s*([A-Za-z_]+)\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|[^\\s']*)\\s*"));
    QVector<std::pair<QString, QString>> words;
    if (text.contains(u';'))
        return words;
    qsizetype at = 0;
    bool reaches = false;
    while (at < text.size()) {
        const QRegularExpressionMatch m = word.match(text, at);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return {};
        const QString key = m.captured(1).toLower();
        if (!kKeywords.contains(key))
            return {};
        QString value = m.captured(2);
        if (value.startsWith(u'\'') && value.endsWith(u'\'') && value.size() >= 2) {
            value = value.mid(1, value.size() - 2);
            value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        }
        words.push_back({key, value});
        reaches = reaches || key == QLatin1String("host") || key == QLatin1String("hostaddr") ||
                  key == QLatin1String("dbname") || key == QLatin1String("user") ||
                  key == QLatin1String("port");
        at = m.capturedEnd();
    }
    if (!reaches || words.size() < 2)
        return {};
    return words;
}

// The refusal of a libpq connection text, with this program's form of it.
QString LibpqRefusal(const QVector<std::pair<QString, QString>>& words)
{
    const auto value = [&words](const char* key) {
        for (const auto& [k, v] : words)
            if (k == QLatin1String(key))
                return v;
        return QString();
    };
    QString written = QStringLiteral("Provider=QPSQL");
    const struct
    {
        const char* libpq;
        const char* ours;
    } map[] = {{"host", "Host"}, {"port", "Port"}, {"dbname", "Database"}, {"user", "User"}};
    for (const auto& m : map) {
        QString v = value(m.libpq);
        if (v.isEmpty() && QLatin1String(m.libpq) == QLatin1String("host"))
            v = value("hostaddr");
        if (!v.isEmpty())
            written += u';' + QLatin1String(m.ours) + u'=' + v;
    }
    if (!value("password").isEmpty())
        written += QStringLiteral(";Password=(the password)");
    QStringList options;
    QStringList left;
    for (const auto& [k, v] : words) {
        if (k == QLatin1String("sslmode") || k == QLatin1String("gssencmode") ||
            k == QLatin1String("target_session_attrs") || k == QLatin1String("application_name"))
            options << k + u'=' + v;
        else if (!QStringList{"host", "hostaddr", "port", "dbname", "user", "password"}.contains(k))
            left << k;
    }
    if (!options.isEmpty())
        written += QStringLiteral(";Options=") + options.join(u' ');
    QString text = QStringLiteral("The connection string is written as PostgreSQL's own client "
                                  "library writes a connection (host=... dbname=...), which is "
                                  "not a form this program reads. Write it as a PostgreSQL link: "
                                  "%1")
                       .arg(DriverText::Visible(written));
    if (!left.isEmpty())
        text += QStringLiteral(" (a link does not take %1).").arg(left.join(QStringLiteral(", ")));
    return text;
}

// The text as a refusal may show it: every password it gives, in any form
// (PWD=..., password=..., user:password@ in a URL), written as "(the
// password)".
QString WithoutPasswords(QString text)
{
    static const QRegularExpression url(QStringLiteral("(://[^/@:\\s]*:)\\S*@"));
    static const QRegularExpression named(
        QStringLiteral("(\\b(?:pwd|password|passwd)\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|"
                       "\\{[^}]*\\}?|[^;\\s&]*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(url, QStringLiteral("\\1(the password)@"));
    text.replace(named, QStringLiteral("\\1(the password)"));
    return text;
}

// A PostgreSQL URL (postgresql://user:password@host:port/database?...):
// the refusal, with this program's form of it; empty when the text is none.
QString PostgresUrlRefusal(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return QString();
    const QUrl url(trimmed, QUrl::TolerantMode);
    const QUrlQuery query(url);
    QString host = url.host(QUrl::FullyDecoded);
    if (const QString socket = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        !socket.isEmpty())
        host = socket;
    QString written = QStringLiteral("Provider=QPSQL");
    const auto add = [&written](const char* key, const QString& value) {
        if (!value.isEmpty())
            written += u';' + QLatin1String(key) + u'=' + value;
    };
    add("Host", host);
    add("Port", url.port() > 0 ? QString::number(url.port()) : QString());
    QString database = url.path(QUrl::FullyDecoded);
    if (database.startsWith(u'/'))
        database = database.mid(1);
    add("Database", database);
    add("User", url.userName(QUrl::FullyDecoded));
    if (!url.password().isEmpty() ||
        !query.queryItemValue(QStringLiteral("password")).isEmpty())
        written += QStringLiteral(";Password=(the password)");
    QStringList options;
    for (const char* option : {"sslmode", "gssencmode", "target_session_attrs", "application_name"})
        if (const QString value = query.queryItemValue(QLatin1String(option), QUrl::FullyDecoded);
            !value.isEmpty())
            options << QLatin1String(option) + u'=' + value;
    if (!options.isEmpty())
        written += QStringLiteral(";Options=") + options.join(u' ');
    return QStringLiteral("The connection string is written as a PostgreSQL URL "
                          "(postgresql://...), which is no ODBC setting and not a form this "
                          "program reads. Write it as a PostgreSQL link, with the keys Host, "
                          "Port, Database, User, Password and Options: %1")
        .arg(DriverText::Visible(written));
}

const CAllowedAttribute* AllowedAttribute(LinkKind kind, const QString& key)
{
    const QString normal = NormalisedKey(key);
    for (const CAllowedAttribute& a : kAllowedAttributes) {
        if (a.kind != kind)
            continue;
        for (const char* spelling : a.spellings)
            if (spelling && normal == QLatin1String(spelling))
                return &a;
    }
    return nullptr;
}

QString WordsOf(LinkKind kind, const QString& name)
{
    for (const CAllowedAttribute& a : kAllowedAttributes)
        if (a.kind == kind && name == QLatin1String(a.name))
            return QString::fromLatin1(a.words);
    return name;
}

LinkKind KindOf(const CConnectionParts& parts)
{
    if (parts.driver == QLatin1String("QSQLITE"))
        return LinkKind::Sqlite;
    if (parts.driver == QLatin1String("QPSQL"))
        return LinkKind::Postgres;
    return LinkKind::Odbc;
}

bool IsPasswordName(const QString& name)
{
    return name == QLatin1String("Password") || name == QLatin1String("PWD");
}

// What to write for a driver: the drivers registered here.
QString RegisteredDriversAdvice(bool sentence = true)
{
    const QStringList drivers = RegisteredOdbcDrivers();
    const QString names = drivers.isEmpty() ? QStringLiteral("(none is registered)")
                                            : drivers.join(QStringLiteral(", "));
    return QStringLiteral("%1Driver={...} with a driver registered here: %2.")
        .arg(sentence ? QStringLiteral("Write ") : QString(), names);
}

// What Qt's ODBC driver hands the driver manager for the database name it
// is given: a name holding ".dsn" as a file data source (FILEDSN=), one
// holding "DRIVER=" or "SERVER=" as it stands, any other as the name of a
// data source (DSN= in front).
QString QtOdbcConnectionText(const QString& name)
{
    if (name.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("FILEDSN=") + name;
    if (name.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return name;
    return QStringLiteral("DSN=") + name;
}

// The name to give Qt's ODBC driver so that the driver manager receives the
// connection text as written; a null text when there is none.
QString OdbcDatabaseName(const QString& connection)
{
    QString name = connection;
    if (QtOdbcConnectionText(name) != connection && connection.startsWith(QLatin1String("DSN=")))
        name = connection.mid(4);
    if (QtOdbcConnectionText(name) != connection)
        return QString();
    return name.isNull() ? QStringLiteral("") : name;
}

// Whether a driver reads the database an ODBC link names as a file: every
// driver but those of servers, which take a database's name. Through a data
// source the driver is not known here: a value that looks like a file's
// name (a folder, a '.') is taken for one.
bool NamesAFile(const CConnectionParts& parts, const QString& value)
{
    // Through a data source, the driver its definition names.
    const QString driver = parts.odbcDriver.isEmpty() ? parts.odbcDsnDriver : parts.odbcDriver;
    if (driver.isEmpty())
        return value.contains(u'/') || value.contains(u'\\') || value.contains(u'.');
    // A driver named by its library, as a definition may: the libraries of
    // the servers' drivers (psqlodbcw.so, libmaodbc.so, libtdsodbc.so,
    // libmyodbc8w.so, libsqora.so).
    for (const char* server : {"PostgreSQL", "MySQL", "MariaDB", "SQL Server", "FreeTDS", "Oracle",
                               "psqlodbc", "maodbc", "tdsodbc", "myodbc", "sqora"})
        if (driver.contains(QLatin1String(server), Qt::CaseInsensitive))
            return false;
    return true;
}

// A value of the driver manager's ini files: key of section in "odbc.ini"
// (the user's data sources, then the system's) or "odbcinst.ini" (the
// registered drivers); empty when it is not there.
QString OdbcIniValue(const QString& section, const char* key, const char* file)
{
    if (section.isEmpty())
        return QString();
    char value[1024] = {};
    const int length = SQLGetPrivateProfileString(section.toLatin1().constData(), key, "", value,
                                                  int(sizeof value), file);
    if (length <= 0)
        return QString();
    return QString::fromLocal8Bit(value, std::min<int>(length, int(sizeof value) - 1)).trimmed();
}

// Why the database a driver would read may not be read: given as a URI
// (SQLite's reads one with settings of its own), a file not given by its
// full path (a driver looks for it, or makes it, in the working folder),
// missing (a file driver makes it) or not a regular file; empty when it
// may. file: whether the value names a file (a server takes a database's
// name); from: where it was given, after its name.
QString DatabaseFileRefusal(const QString& path, const QString& from, bool file)
{
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QStringLiteral("The database \"%1\"%2 is given as a URI: a link names the "
                              "database file by its path. Nothing was sent.")
            .arg(DriverText::Visible(path), from);
    if (!path.startsWith(u'/') && file)
        return QStringLiteral("The database file \"%1\"%2 is not given by its full path: the "
                              "driver would look for it, or make it, in the folder the program "
                              "runs in. Write the file's full path (/...). Nothing was sent.")
            .arg(DriverText::Visible(path), from);
    if (path.startsWith(u'/') && !QFileInfo::exists(path))
        return QStringLiteral("The database file \"%1\"%2 does not exist.")
            .arg(DriverText::Visible(path), from);
    if (path.startsWith(u'/') && !IsRegularFile(path))
        return QStringLiteral("\"%1\" is not a regular file.").arg(DriverText::Visible(path));
    return QString();
}

// Why an SQLite file that a link reads through its own connection may not
// be read: none named, or one a driver's database may not be; dsn names the
// data source whose definition gave it, if any.
QString SqliteFileRefusal(const QString& path, const QString& dsn)
{
    if (path.isEmpty())
        return QStringLiteral("The ODBC data source \"%1\" names no database file: define its "
                              "Database= in odbc.ini, or write Database= and the file's full "
                              "path after DSN=%1. Nothing was read.")
            .arg(DriverText::Visible(dsn));
    return DatabaseFileRefusal(
        path,
        dsn.isEmpty() ? QString()
                      : QStringLiteral(" (as the ODBC data source \"%1\" defines it)")
                            .arg(DriverText::Visible(dsn)),
        true);
}

QString OdbcRefusal(const CConnectionParts& parts)
{
    if (parts.attributes.isEmpty())
        return QStringLiteral("The connection text is empty.");
    bool named = false;
    for (const CConnectionAttribute& attribute : parts.attributes) {
        if (attribute.name == QLatin1String("Driver")) {
            // The name as the driver manager reads it, blanks inside the
            // braces kept: a name it does not find registered is a library
            // file to it, which it looks for on the library path.
            QString driver = attribute.value;
            if (driver.startsWith(u'{') && driver.endsWith(u'}'))
                driver = driver.mid(1, driver.size() - 2);
            const QString lower = driver.toLower();
            if (driver.contains(u'/') || driver.contains(u'\\') ||
                lower.endsWith(QLatin1String(".so")) || lower.contains(QLatin1String(".so.")) ||
                lower.endsWith(QLatin1String(".dll")) || lower.endsWith(QLatin1String(".dylib")))
                return QStringLiteral("The ODBC driver \"%1\" is given as a file: a link names a "
                                      "driver registered on this system, never a library. %2")
                    .arg(driver, RegisteredDriversAdvice());
            if (!RegisteredOdbcDrivers().contains(driver, Qt::CaseInsensitive))
                return QStringLiteral("The ODBC driver \"%1\" is not registered on this system. "
                                      "%2")
                    .arg(DriverText::Visible(driver), RegisteredDriversAdvice());
            named = true;
        } else if (attribute.name == QLatin1String("DSN")) {
            const QString dsn = WithoutBraces(attribute.value);
            if (dsn.isEmpty() || dsn.contains(u'/') || dsn.contains(u'\\'))
                return QStringLiteral("The ODBC data source \"%1\" is not a data source name.")
                    .arg(DriverText::Visible(dsn));
            named = true;
        } else if (attribute.name == QLatin1String("Database") ||
                   attribute.name == QLatin1String("DBQ")) {
            // A file the driver reads as the database must be a file that
            // is there: a file driver makes one that is missing, read-only
            // or not, and SQLite's reads a URI (file:...) with settings of
            // its own.
            const QString path = WithoutBraces(attribute.value);
            if (const QString refusal =
                    DatabaseFileRefusal(path, QString(), NamesAFile(parts, path));
                !refusal.isEmpty())
                return refusal;
        }
    }
    if (!named)
        return QStringLiteral("The ODBC connection names neither a data source (DSN=) nor a "
                              "registered driver (Driver=). Write DSN= and the name of a data "
                              "source defined in odbc.ini, or %1 A PostgreSQL server is reached "
                              "without ODBC as Provider=QPSQL;Host=...;Database=...;User=..., an "
                              "SQLite file as Provider=QSQLITE;Data Source=....")
            .arg(RegisteredDriversAdvice(false));
    if (OdbcDatabaseName(parts.odbcText.isEmpty() ? parts.database : parts.odbcText).isNull())
        return QStringLiteral("The connection string holds \".dsn\", which would make the "
                              "ODBC link pass it on as the name of a file of settings "
                              "(FILEDSN=), not as written. Nothing was sent. Name the data "
                              "source, the server or the database without \".dsn\".");
    return QString();
}

// What the user agrees to: every attribute the connection sends but the
// password, so that any change asks again.
QString AgreementKey(const CConnectionParts& parts)
{
    QStringList identity;
    for (const CConnectionAttribute& attribute : parts.attributes)
        if (!IsPasswordName(attribute.name))
            identity << attribute.name + u'=' + attribute.value;
    for (const CConnectionParts::CStatement& statement : parts.runs)
        identity << QStringLiteral("Runs=") + statement.name + u'\n' + statement.text;
    identity.sort();
    identity.prepend(parts.driver);
    // The exact code units, little-endian: UTF-8 would write every lone
    // surrogate as the same '?', and one Yes would stand for other texts.
    const QString joined = identity.join(u'\n');
    QByteArray units;
    units.reserve(joined.size() * 2);
    for (const QChar c : joined)
        units.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return QString::fromLatin1(QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex());
}

// The longest a value may show in the question before connecting, marks
// counted, and the widest line of the question.
constexpr qsizetype kLongestShownValue = 512;
constexpr qsizetype kQuestionWidth = 48;

// A line of the question with every run of characters without a blank
// longer than kQuestionWidth (a long path, a name of invisible characters
// marked) broken into pieces of that width, each further piece on a line of
// its own indented by four blanks; a mark or a character pair is never cut.
// The box breaks the rest of the line at its blanks.
QString Wrapped(const QString& line)
{
    QString out;
    qsizetype run = 0; // characters since the last blank or break
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ') {
            run = 0;
            out += c;
            continue;
        }
        if (run >= kQuestionWidth && !c.isLowSurrogate()) {
            // Not inside a mark "<U+2060>": the break goes before it.
            const qsizetype open = out.lastIndexOf(u'<');
            const bool inMark = open >= 0 && out.indexOf(u'>', open) < 0 &&
                                out.mid(open, 3) == QLatin1String("<U+");
            const QString carried = inMark ? out.mid(open) : QString();
            if (inMark)
                out.chop(carried.size());
            out += QStringLiteral("\n    ") + carried;
            run = carried.size();
        }
        out += c;
        ++run;
    }
    return out;
}

// The most lines a statement may take in the question before connecting:
// one that takes more is named with where to read it, so that the box with
// its Yes and No stays within the screen.
constexpr qsizetype kMostStatementLines = 40;

// A statement as the question shows it: every line indented by four blanks
// and broken at its blanks to the question's width, what shows nothing
// marked (a tab shown as blanks), a long run without blanks cut into pieces,
// a run of blank lines shown as one line that counts them.
QString StatementLines(const QString& statement)
{
    QStringList out;
    QString text = statement;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line.replace(u'\t', QStringLiteral("    "));
    // Blanks alone: nothing a mark would show.
    const auto isBlank = [](const QString& line) {
        return line.trimmed().isEmpty() && DriverText::Visible(line) == line;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (isBlank(line)) {
            qsizetype blank = 1;
            while (i + blank < lines.size() && isBlank(lines[i + blank]))
                ++blank;
            if (blank > 1) {
                out << QStringLiteral("<%1 blank lines>").arg(blank);
                i += blank - 1;
                continue;
            }
        }
        line = DriverText::Visible(line);
        QString current;
        for (const QString& word : line.split(u' ')) {
            if (!current.isEmpty() && current.size() + 1 + word.size() > kQuestionWidth + 24) {
                out << current;
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out << current;
    }
    QString shown;
    for (const QString& line : out)
        shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) +
                 Wrapped(QStringLiteral("    ") + line);
    return shown;
}

// Why the question before connecting could not show the connection whole:
// a value (marks counted) or the whole question too long; empty when it can.
QString UnshownValue(const CConnectionParts& parts)
{
    const LinkKind kind = KindOf(parts);
    for (const CConnectionAttribute& attribute : parts.attributes) {
        if (IsPasswordName(attribute.name))
            continue;
        const QString value = WithoutBraces(attribute.value);
        if (DriverText::Visible(value).size() <= kLongestShownValue)
            continue;
        const qsizetype invisible = DriverText::InvisibleCount(value);
        return QStringLiteral("The connection string gives %1 in %2 characters%3, too many to "
                              "show whole in the question before connecting: it is not used.")
            .arg(WordsOf(kind, attribute.name))
            .arg(value.size())
            .arg(invisible > 0 ? QStringLiteral(" (%1 of them show nothing)").arg(invisible)
                               : QString());
    }
    const QString question = CServerAgreement::Question(parts);
    if (CapMessageText(question) != question)
        return QStringLiteral("The connection string gives more than the question before "
                              "connecting can show whole (%1 characters): it is not used.")
            .arg(question.size());
    return QString();
}

const QString kAgreementSection = QStringLiteral("Database Servers");

CServerAgreement::CNoAsking* g_noAsking = nullptr;
bool g_userTyped = false;

} // namespace

// --- the connection text -------------------------------------------------------------

CConnectionParts ParseConnectionText(const QString& text)
{
    CConnectionParts parts;
    const QVector<CPair> pairs = SplitPairs(text);
    QString provider;
    for (const CPair& pair : pairs)
        if (NormalisedKey(pair.key) == QLatin1String("PROVIDER"))
            provider = pair.value.toUpper();
    LinkKind kind = LinkKind::Odbc;
    if (provider == QLatin1String("QSQLITE")) {
        kind = LinkKind::Sqlite;
        parts.driver = QStringLiteral("QSQLITE");
    } else if (provider == QLatin1String("QPSQL")) {
        kind = LinkKind::Postgres;
        parts.driver = QStringLiteral("QPSQL");
    } else {
        parts.driver = QStringLiteral("QODBC");
    }
    const auto refuse = [&parts](const QString& why) {
        if (parts.refusal.isEmpty())
            parts.refusal = why;
    };
    // PostgreSQL's own form of a connection, which is no ODBC text.
    if (kind == LinkKind::Odbc) {
        if (const QString url = PostgresUrlRefusal(text); !url.isEmpty())
            refuse(url);
        else if (const auto words = LibpqWords(text); !words.isEmpty())
            refuse(LibpqRefusal(words));
    }
    QMap<QString, QString> values; // by the name passed on
    for (const CPair& pair : pairs) {
        const QString shown = DriverText::Visible(WithoutPasswords(pair.key).left(80));
        const CAllowedAttribute* allowed = AllowedAttribute(kind, pair.key);
        if (!allowed) {
            // A libpq setting of a PostgreSQL link goes among its options.
            const QString lower = pair.key.trimmed().toLower();
            if (kind == LinkKind::Postgres &&
                QStringList{"sslmode", "gssencmode", "target_session_attrs", "application_name"}
                    .contains(lower)) {
                refuse(QStringLiteral("The connection string holds the setting \"%1\", which a "
                                      "PostgreSQL link takes among its options: write "
                                      "Options=%2=%3 in its place.")
                           .arg(shown, lower,
                                DriverText::Visible(WithoutPasswords(pair.value).left(80))));
                continue;
            }
            refuse(QStringLiteral("The connection string holds the setting \"%1\", which a link "
                                  "may not hold: %2. %3")
                       .arg(shown, WhyNotTaken(NormalisedKey(pair.key)), WhatALinkTakes(kind)));
            continue;
        }
        const QString name = QString::fromLatin1(allowed->name);
        if (values.contains(name)) {
            refuse(QStringLiteral("The connection string gives %1 more than once (\"%2\"): "
                                  "write each setting once.")
                       .arg(QString::fromLatin1(allowed->words), shown));
            continue;
        }
        if (!pair.hasValue) {
            refuse(QStringLiteral("The setting \"%1\" of the connection string has no value: "
                                  "write it as %1=value.")
                       .arg(shown));
            continue;
        }
        // Drivers read their settings in their own ways: one that does not
        // know braces would take a ';' inside them for the start of a
        // further setting, and a brace inside a value for its end.
        if (pair.value.contains(u';')) {
            refuse(QStringLiteral("The setting \"%1\" of the connection string holds a ';', "
                                  "which drivers read as the start of a further setting.")
                       .arg(shown));
            continue;
        }
        const QString inner = WithoutBraces(pair.value);
        if (inner.contains(u'{') || inner.contains(u'}')) {
            refuse(QStringLiteral("The setting \"%1\" of the connection string holds a brace, "
                                  "which drivers read as the end of its value.")
                       .arg(shown));
            continue;
        }
        // What the driver receives is what is checked: through ODBC the
        // driver manager reads every character cut to 8 bits.
        if (const DriverText::CFault fault =
                DriverText::ConnectionValueFault(pair.value, parts.driver)) {
            refuse(QStringLiteral("The value of \"%1\" in the connection string holds %2. "
                                  "Nothing was sent. Write the value in plain ASCII letters%3.")
                       .arg(shown, fault.why,
                            kind == LinkKind::Odbc
                                ? QStringLiteral(", or define the data source in odbc.ini and "
                                                 "name it with DSN=; an SQLite file is read "
                                                 "with any letters in its path as "
                                                 "Provider=QSQLITE;Data Source=...")
                                : QString()));
            continue;
        }
        if (QString takes; !ValueFits(*allowed, inner, &takes)) {
            refuse(QStringLiteral("The setting \"%1\" takes %2, not \"%3\".")
                       .arg(shown, takes, DriverText::Visible(inner.left(80))));
            continue;
        }
        values.insert(name, pair.value);
        if (name != QLatin1String("Provider"))
            parts.attributes.push_back({name, pair.value});
    }
    const auto value = [&values](const char* name) { return values.value(QLatin1String(name)); };
    if (kind == LinkKind::Sqlite) {
        parts.database = value("Data Source");
    } else if (kind == LinkKind::Postgres) {
        parts.database = value("Database");
        parts.host = value("Host");
        bool ok = false;
        const int port = value("Port").toInt(&ok);
        parts.port = ok && port > 0 && port < 65536 ? port : -1;
        parts.user = value("User");
        parts.password = value("Password");
        parts.options = value("Options");
    } else {
        // The driver is given only the attributes taken, under their own
        // names: never a spelling of its own that means something else.
        // The data source first: Qt's ODBC driver is handed the text
        // without it and writes it back in front (OdbcDatabaseName).
        QStringList sent;
        for (const CConnectionAttribute& attribute : std::as_const(parts.attributes)) {
            if (attribute.name == QLatin1String("DSN"))
                sent.prepend(attribute.name + u'=' + attribute.value);
            else
                sent << attribute.name + u'=' + attribute.value;
        }
        parts.database = sent.join(u';');
        parts.odbcDsn = WithoutBraces(value("DSN"));
        parts.odbcDriver = WithoutBraces(value("Driver"));
        parts.odbcServer = WithoutBraces(value("Server"));
        if (const QString port = WithoutBraces(value("Port"));
            !port.isEmpty() && !parts.odbcServer.isEmpty())
            parts.odbcServer += u':' + port;
        parts.odbcDatabase = WithoutBraces(value("Database"));
        if (parts.odbcDatabase.isEmpty())
            parts.odbcDatabase = WithoutBraces(value("DBQ"));
        parts.user = WithoutBraces(value("UID"));
        if (!parts.odbcDsn.isEmpty() && parts.refusal.isEmpty())
            parts.odbcDsnDriver = OdbcDataSourceDriver(parts.odbcDsn);
        // SQLite's ODBC driver is never loaded: the file is read through the
        // link's own SQLite connection.
        if (parts.refusal.isEmpty() &&
            (IsSqliteOdbcDriver(parts.odbcDriver) || IsSqliteOdbcDriver(parts.odbcDsnDriver) ||
             (!parts.odbcDsn.isEmpty() &&
              IsSqliteOdbcDriver(OdbcIniValue(parts.odbcDsn, "Driver", "odbc.ini"))))) {
            parts.odbcText = parts.database;
            parts.driver = QStringLiteral("QSQLITE");
            parts.database = parts.odbcDatabase;
            if (parts.database.isEmpty() && !parts.odbcDsn.isEmpty())
                parts.database = OdbcIniValue(parts.odbcDsn, "Database", "odbc.ini");
        }
    }
    return parts;
}

QString OdbcDataSourceDriver(const QString& dsn)
{
    // As the driver manager reads a definition: the 64-bit driver first.
    const QString driver64 = OdbcIniValue(dsn, "Driver64", "odbc.ini");
    return driver64.isEmpty() ? OdbcIniValue(dsn, "Driver", "odbc.ini") : driver64;
}

namespace {

// The file the driver manager would load for a library it is given: a path
// as it stands, a bare name from the folders the loader looks in; empty
// when none is found.
QString FindDriverLibrary(const QString& library)
{
    if (library.startsWith(u'/'))
        return library;
    QStringList folders;
    for (const char* variable : {"LTDL_LIBRARY_PATH", "LD_LIBRARY_PATH"})
        folders += qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc")
            << QStringLiteral("/usr/lib/x86_64-linux-gnu") << QStringLiteral("/usr/lib/odbc")
            << QStringLiteral("/usr/local/lib") << QStringLiteral("/usr/lib64")
            << QStringLiteral("/usr/lib") << QStringLiteral("/lib");
    for (const QString& folder : std::as_const(folders)) {
        const QString path = folder + u'/' + library;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// Whether a library is SQLite's: its name, the name of the file a link
// leads to, or its code, which calls SQLite's functions.
bool IsSqliteLibrary(const QString& library)
{
    const auto saysSqlite = [](const QString& name) {
        return name.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
    };
    if (saysSqlite(QFileInfo(library).fileName()))
        return true;
    const QString path = FindDriverLibrary(library);
    if (path.isEmpty())
        return false;
    const QString target = QFileInfo(path).canonicalFilePath();
    if (saysSqlite(QFileInfo(path).fileName()) || saysSqlite(QFileInfo(target).fileName()))
        return true;
    // Read once for each version of the file.
    constexpr CFileBound kLibraryBound{256LL << 20, "a driver library"};
    struct Seen
    {
        qint64 size;
        QDateTime modified;
        bool sqlite;
    };
    static std::mutex guard;
    static QHash<QString, Seen> seen;
    const QFileInfo info(target);
    const std::lock_guard lock(guard);
    if (const auto it = seen.constFind(target);
        it != seen.constEnd() && it->size == info.size() && it->modified == info.lastModified())
        return it->sqlite;
    bool sqlite = false;
    CRegularFile file;
    if (OpenRegularFile(target, file, kLibraryBound, nullptr)) {
        const QByteArray marker("sqlite3_");
        QByteArray tail;
        while (!sqlite && !file.atEnd()) {
            const QByteArray block = file.read(1 << 20);
            if (block.isEmpty())
                break;
            sqlite = (tail + block).contains(marker);
            tail = block.right(marker.size() - 1);
        }
    }
    seen.insert(target, {info.size(), info.lastModified(), sqlite});
    return sqlite;
}

} // namespace

bool IsSqliteOdbcDriver(const QString& driver)
{
    if (driver.isEmpty())
        return false;
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return true;
    // The library the driver manager loads for it, or the one it names;
    // where a registration names two, either.
    if (driver.contains(u'/'))
        return IsSqliteLibrary(driver);
    for (const char* key : {"Driver64", "Driver"}) {
        const QString library = OdbcIniValue(driver, key, "odbcinst.ini");
        if (!library.isEmpty() && IsSqliteLibrary(library))
            return true;
    }
    return false;
}

QStringList PostgresOptions(const QString& options, QString* refusal)
{
    struct Allowed
    {
        const char* key;
        QStringList values; // empty: a plain name
    };
    static const Allowed kAllowed[] = {
        {"sslmode", {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}},
        {"gssencmode", {"disable", "prefer", "require"}},
        {"target_session_attrs",
         {"any", "read-write", "read-only", "primary", "standby", "prefer-standby"}},
        {"application_name", {}},
    };
    QStringList taken;
    const QStringList words =
        options.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(u'=');
        const QString key = (eq < 0 ? word : word.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : word.mid(eq + 1).trimmed();
        const Allowed* allowed = nullptr;
        for (const Allowed& a : kAllowed)
            if (key == QLatin1String(a.key))
                allowed = &a;
        bool ok = allowed && !value.isEmpty();
        if (ok && !allowed->values.isEmpty())
            ok = allowed->values.contains(value.toLower());
        if (ok && allowed->values.isEmpty())
            ok = value.size() <= 63 && std::all_of(value.cbegin(), value.cend(), [](QChar c) {
                     return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
                 });
        if (!ok) {
            if (refusal)
                *refusal = QStringLiteral("The PostgreSQL option \"%1\" is not one a link may set "
                                          "(sslmode, gssencmode, target_session_attrs and "
                                          "application_name are).")
                               .arg(DriverText::Visible(WithoutPasswords(word).left(80)));
            return {};
        }
        taken << key + u'=' + value.toLower();
    }
    return taken;
}

QString ConnectionRefusal(const CConnectionParts& parts)
{
    if (!parts.refusal.isEmpty())
        return parts.refusal;
    if (IsServerLink(parts)) {
        if (const QString tooLong = UnshownValue(parts); !tooLong.isEmpty())
            return tooLong;
    }
    if (parts.driver == QLatin1String("QSQLITE") && !parts.odbcText.isEmpty()) {
        // Named through ODBC: the text is checked as any ODBC text, and the
        // file as one a driver would read.
        if (const QString refusal = OdbcRefusal(parts); !refusal.isEmpty())
            return refusal;
        return SqliteFileRefusal(parts.database,
                                 parts.odbcDatabase.isEmpty() ? parts.odbcDsn : QString());
    }
    if (parts.driver == QLatin1String("QSQLITE")) {
        if (QFileInfo::exists(parts.database) && !IsRegularFile(parts.database))
            return QStringLiteral("\"%1\" is not a regular file.")
                .arg(DriverText::Visible(parts.database));
        return QString();
    }
    if (parts.driver == QLatin1String("QPSQL")) {
        if (parts.host.isEmpty())
            return QStringLiteral("The PostgreSQL link names no host.");
        QString refusal;
        PostgresOptions(parts.options, &refusal);
        return refusal;
    }
    return OdbcRefusal(parts);
}

bool IsServerLink(const CConnectionParts& parts)
{
    return parts.driver == QLatin1String("QPSQL") || parts.driver == QLatin1String("QODBC");
}

// The names the driver manager lists through SQLDataSources or SQLDrivers
// (both take the same arguments), from the first.
template <typename ListFunction>
QStringList OdbcNames(ListFunction list)
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512];
    SQLCHAR more[2048];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT moreLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // A bound on the list: thousands of data sources or drivers are not real.
    for (int i = 0; i < 1000; ++i) {
        const SQLRETURN rc =
            list(env, direction, name, SQLSMALLINT(sizeof name), &nameLength, more,
                 SQLSMALLINT(sizeof more), &moreLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        const qsizetype length = std::clamp<qsizetype>(nameLength, 0, qsizetype(sizeof name - 1));
        names << QString::fromLocal8Bit(reinterpret_cast<const char*>(name), length);
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

QStringList OdbcDataSources()
{
    return OdbcNames(SQLDataSources);
}

QStringList OdbcIniFiles()
{
    // The driver manager's own answer, as odbcinst -j gives it: the user's
    // file (ODBCINI, else ~/.odbc.ini) and the system's (odbc.ini in
    // ODBCSYSINI, else in the folder it was built with).
    char user[4097] = {};
    char system[4097] = {};
    QStringList files;
    if (_odbcinst_UserINI(user, 0) && user[0])
        files << QString::fromLocal8Bit(user);
    if (_odbcinst_SystemINI(system, 0) && system[0])
        files << QString::fromLocal8Bit(system);
    return files;
}

QString OdbcDataSourceNotDefined(const QString& dsn)
{
    const QStringList files = OdbcIniFiles();
    const QString where =
        files.size() == 2
            ? QStringLiteral("neither in the user's data sources (%1) nor in the system's (%2)")
                  .arg(files[0], files[1])
            : QStringLiteral("in none of the odbc.ini files it reads (%1)")
                  .arg(files.join(QStringLiteral(", ")));
    return QStringLiteral("The ODBC data source \"%1\" is not defined: the driver manager finds "
                          "it %2. Define the data source in one of them ([%1] with "
                          "its Driver, server and database), or write its name as defined there "
                          "after DSN=.")
        .arg(DriverText::Visible(dsn), where);
}

QStringList RegisteredOdbcDrivers()
{
    return OdbcNames(SQLDrivers);
}

// --- the agreement ----------------------------------------------------------------------

QString CServerAgreement::Describe(const CConnectionParts& parts)
{
    // Every value whole, what shows nothing marked.
    const auto shown = [](const QString& value) { return DriverText::Visible(value); };
    QString text;
    if (parts.driver == QLatin1String("QPSQL")) {
        text = QStringLiteral("the PostgreSQL server \"%1\"").arg(shown(parts.host));
        if (parts.port > 0)
            text += QStringLiteral(" (port %1)").arg(parts.port);
        if (!parts.database.isEmpty())
            text += QStringLiteral(", database \"%1\"").arg(shown(parts.database));
    } else {
        text = !parts.odbcDsn.isEmpty()
                   ? QStringLiteral("the ODBC data source \"%1\"").arg(shown(parts.odbcDsn))
                   : QStringLiteral("the ODBC driver \"%1\"").arg(shown(parts.odbcDriver));
        if (!parts.odbcServer.isEmpty())
            text += QStringLiteral(" on the server \"%1\"").arg(shown(parts.odbcServer));
        if (!parts.odbcDatabase.isEmpty())
            text += QStringLiteral(", database \"%1\"").arg(shown(parts.odbcDatabase));
    }
    if (!parts.user.isEmpty())
        text += QStringLiteral(", as the user \"%1\"").arg(shown(parts.user));
    return text;
}

QStringList CServerAgreement::Sends(const CConnectionParts& parts)
{
    const LinkKind kind = KindOf(parts);
    QStringList items;
    bool password = false;
    for (const CConnectionAttribute& attribute : parts.attributes) {
        if (IsPasswordName(attribute.name)) {
            password = true;
            continue;
        }
        if (kind == LinkKind::Postgres && attribute.name == QLatin1String("Options")) {
            const QStringList options = attribute.value.split(
                QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
            for (const QString& option : options)
                items << QStringLiteral("the option \"%1\"").arg(DriverText::Visible(option));
            continue;
        }
        items << QStringLiteral("%1 \"%2\"")
                     .arg(WordsOf(kind, attribute.name),
                          DriverText::Visible(WithoutBraces(attribute.value)));
    }
    if (password)
        items << QStringLiteral("a password");
    return items;
}

QString CServerAgreement::Question(const CConnectionParts& parts)
{
    QString text =
        Wrapped(QStringLiteral("This sign reads its data from %1.").arg(Describe(parts)));
    if (const QStringList sent = Sends(parts); !sent.isEmpty()) {
        text += QStringLiteral("\n\nThe connection sends:");
        for (const QString& item : sent)
            text += QStringLiteral("\n") + Wrapped(QStringLiteral("- ") + item);
    }
    for (const CConnectionParts::CStatement& statement : parts.runs) {
        const QString named = statement.name.isEmpty()
                                  ? QStringLiteral("its custom view")
                                  : QStringLiteral("its custom view \"%1\"")
                                        .arg(DriverText::Visible(statement.name));
        const QString shown = StatementLines(statement.text);
        // The box shows the question whole or not at all: a view that does
        // not fit is named with where to read it.
        const qsizetype lines = shown.count(u'\n') + 1;
        const qsizetype ownLines = statement.text.count(u'\n') + 1;
        if (lines <= kMostStatementLines && text.size() + shown.size() + 200 <= kMaxMessageText) {
            text += QStringLiteral("\n\n") +
                    Wrapped(QStringLiteral("On that connection the sign runs %1:").arg(named)) +
                    u'\n' + shown;
        } else if (ownLines > kMostStatementLines) {
            text += QStringLiteral("\n\n") +
                    Wrapped(QStringLiteral("On that connection the sign runs %1, %2 lines long: "
                                           "too long to show here. Answer No and read it whole "
                                           "in the designer under Database > Custom Views... "
                                           "before you connect.")
                                .arg(named)
                                .arg(ownLines));
        } else {
            text += QStringLiteral("\n\n") +
                    Wrapped(QStringLiteral("On that connection the sign runs %1, %2 characters "
                                           "long: too long to show here. Answer No and read it "
                                           "whole in the designer under Database > Custom "
                                           "Views... before you connect.")
                                .arg(named)
                                .arg(statement.text.size()));
        }
    }
    return text + QStringLiteral("\n\nConnect?");
}

bool CServerAgreement::IsAgreed(const CConnectionParts& parts)
{
    return !CSignApp::GetProfileString(kAgreementSection, AgreementKey(parts), QString(), true)
                .isEmpty();
}

void CServerAgreement::Agree(const CConnectionParts& parts)
{
    CSignApp::WriteProfileString(kAgreementSection, AgreementKey(parts), Describe(parts), true);
}

bool CServerAgreement::MayConnect(const CConnectionParts& parts, QString* refusal)
{
    if (!IsServerLink(parts) || g_userTyped || IsAgreed(parts))
        return true;
    if (g_noAsking) {
        g_noAsking->m_withheld = true;
        if (refusal)
            *refusal = QStringLiteral("The sign reads its data from %1, which you have not "
                                      "agreed to connect to yet: it is shown without its data, "
                                      "and you are asked when you print or open it.")
                           .arg(Describe(parts));
        return false;
    }
    if (AppMessageBox(Question(parts), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        if (refusal)
            refusal->clear();
        return false;
    }
    Agree(parts);
    return true;
}

CServerAgreement::CNoAsking::CNoAsking() : m_outer(g_noAsking)
{
    g_noAsking = this;
}

CServerAgreement::CNoAsking::~CNoAsking()
{
    g_noAsking = m_outer;
    if (m_outer && m_withheld)
        m_outer->m_withheld = true;
}

CServerAgreement::CUserTyped::CUserTyped() : m_outer(g_userTyped)
{
    g_userTyped = true;
}

CServerAgreement::CUserTyped::~CUserTyped()
{
    g_userTyped = m_outer;
}

bool CServerAgreement::UserTyped()
{
    return g_userTyped;
}

// --- the connection's thread ----------------------------------------------------------------

struct CServerJob
{
    std::function<void(QSqlDatabase&, CServerCall&)> work;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> abandoned{false};
};

struct CServerConnection::CState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<CServerJob>> jobs;
    bool quit = false;
    QString name;
    QString driver;
    // ODBC: the character the driver quotes names with; null when it
    // quotes none. Set before the opening finishes, read-only after.
    QChar identifierQuote;
    // ODBC: whether the server reads a date only between single quotes
    // (its driver named a server Qt knows, none of which reads #dates#).
    // Set before the opening finishes, read-only after.
    bool quotedDates = false;
    std::atomic<bool> broken{false};
    // The server dropped the connection (it stopped or restarted): broken
    // too, but a new connection may well be made.
    std::atomic<bool> lost{false};
    // Under the mutex: the server's socket (PostgreSQL) and the statement
    // running (ODBC), for stopping a call the server does not answer.
    int socket = -1;
    void* statement = nullptr;
    std::atomic<qint64> lastSign{0};
    // The thread has closed the connection and is about to end.
    bool ended = false;
    std::condition_variable endedSignal;

    // Gives the call up: the socket is shut, so that the thread's read ends,
    // and a running ODBC statement is cancelled.
    void Stop()
    {
        broken = true;
        const std::lock_guard lock(mutex);
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
        if (statement)
            SQLCancel(statement);
    }
};

namespace {

class CCall : public CServerCall
{
public:
    CCall(CServerConnection::CState& state, CServerJob& job) : m_state(state), m_job(job) {}
    void Progress() override { m_state.lastSign = NowMs(); }
    bool Abandoned() const override { return m_job.abandoned; }
    bool Exec(QSqlQuery& query, const QString& sql) override
    {
        if (m_state.driver != QLatin1String("QODBC")) {
            if (m_values.isEmpty())
                return query.exec(sql);
            // PostgreSQL: the statement prepared, the values handed over as
            // the parameters' values.
            if (!query.prepare(sql))
                return false;
            for (const QVariant& value : std::as_const(m_values))
                query.addBindValue(value);
            return query.exec();
        }
        const bool prepared = query.prepare(sql);
        if (prepared) {
            for (const QVariant& value : std::as_const(m_values))
                query.addBindValue(value);
        }
        void* statement = nullptr;
        if (const QSqlResult* result = query.result()) {
            const QVariant handle = result->handle();
            if (handle.isValid() && handle.constData())
                statement = *static_cast<void* const*>(handle.constData());
        }
        // A driver that knows the connection is gone already says so when
        // the statement is prepared (psqlODBC: 08S01).
        if (!prepared) {
            if (statement && LostBy(statement))
                m_connectionLost = true;
            return false;
        }
        if (statement && m_rowLimit > 0)
            SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_rowLimit)), 0);
        if (statement && m_valueLimit > 0)
            SQLSetStmtAttr(statement, SQL_ATTR_MAX_LENGTH,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_valueLimit)), 0);
        {
            const std::lock_guard lock(m_state.mutex);
            m_state.statement = statement;
        }
        const bool ok = query.exec();
        if (!ok && statement && LostBy(statement))
            m_connectionLost = true;
        const std::lock_guard lock(m_state.mutex);
        m_state.statement = nullptr;
        return ok;
    }
    void CheckConnection(QSqlDatabase& db) override
    {
        // A list read from an ODBC driver's catalog comes back empty when
        // the connection failed under it, and the driver need not know it
        // died: a statement that reads nothing asks.
        if (m_state.driver != QLatin1String("QODBC") || m_connectionLost)
            return;
        // The probe takes none of the values bound for the call's own statement.
        const QVariantList values = std::exchange(m_values, {});
        QSqlQuery probe(db);
        probe.setForwardOnly(true);
        Exec(probe, QStringLiteral("SELECT 1"));
        m_values = values;
    }
    // Whether a statement of the call failed for the connection itself.
    bool ConnectionLost() const { return m_connectionLost; }

private:
    // Whether the statement failed for the connection: SQLSTATE class 08
    // (the link to the server failed), or the server ending its sessions as
    // it stops or restarts (57P01 to 57P03).
    static bool LostBy(void* statement)
    {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLCHAR message[8] = {};
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message,
                                         SQLSMALLINT(sizeof message), &length)))
            return false;
        const QByteArray code(reinterpret_cast<const char*>(state), 5);
        return code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03";
    }

    bool m_connectionLost = false;
    CServerConnection::CState& m_state;
    CServerJob& m_job;
};

// Whether the server has closed its end: what it sent last (a farewell
// notice, then the end of the stream) is read without waiting.
bool ConnectionGone(PGconn* connection)
{
    for (int read = 0; read < 3 && PQstatus(connection) == CONNECTION_OK; ++read)
        if (!PQconsumeInput(connection))
            break;
    return PQstatus(connection) == CONNECTION_BAD;
}

// Whether the ODBC driver knows its connection is gone; false when it
// cannot tell.
bool OdbcConnectionDead(SQLHDBC connection)
{
    // Room for a driver that writes a wider integer than the attribute's.
    SQLULEN room[2] = {};
    if (!SQL_SUCCEEDED(
            SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, room, sizeof room, nullptr)))
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    std::memcpy(&dead, room, sizeof dead);
    return dead == SQL_CD_TRUE;
}

void Finish(CServerJob& job)
{
    const std::lock_guard lock(job.mutex);
    job.finished = true;
    job.done.notify_all();
}

void Serve(std::shared_ptr<CServerConnection::CState> state, CServerConnection::CSettings settings,
           std::shared_ptr<CServerJob> opening, std::shared_ptr<QString> openError)
{
    bool open = false;
    PGconn* postgres = nullptr;
    // The ODBC connection handle, for asking the driver whether the
    // connection died under a call that does not report it (a list of
    // tables or columns read as empty).
    SQLHDBC odbc = SQL_NULL_HDBC;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, state->name);
        const bool viaOdbc = settings.driver == QLatin1String("QODBC");
        // Through ODBC the connection text holds the user and password
        // itself, and reaches the driver manager as written.
        const QString odbcName = viaOdbc ? OdbcDatabaseName(settings.database) : QString();
        db.setDatabaseName(viaOdbc ? odbcName : settings.database);
        if (!settings.host.isEmpty())
            db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        if (!settings.user.isEmpty() && !viaOdbc)
            db.setUserName(settings.user);
        if (!settings.password.isEmpty() && !viaOdbc)
            db.setPassword(settings.password);
        db.setConnectOptions(settings.options.join(u';'));
        open = !opening->abandoned && !(viaOdbc && odbcName.isNull()) && db.open();
        if (!open) {
            *openError = db.lastError().text();
            if (viaOdbc && odbcName.isNull())
                *openError = QStringLiteral("The connection string cannot reach the ODBC driver "
                                            "manager as written.");
            // A data source that no odbc.ini defines is no server that
            // cannot be reached.
            const CConnectionParts asked =
                viaOdbc ? ParseConnectionText(settings.database) : CConnectionParts();
            if (viaOdbc && !odbcName.isNull() && !asked.odbcDsn.isEmpty() &&
                asked.odbcDriver.isEmpty() &&
                !OdbcDataSources().contains(asked.odbcDsn, Qt::CaseInsensitive))
                *openError = OdbcDataSourceNotDefined(asked.odbcDsn);
        } else if (settings.driver == QLatin1String("QPSQL")) {
            const QVariant handle = db.driver()->handle();
            // Qt names the handle's type by the struct libpq's PGconn stands for.
            const char* type = handle.isValid() ? handle.typeName() : nullptr;
            if (type && (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0)) {
                PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
                postgres = connection;
                const std::lock_guard lock(state->mutex);
                state->socket = PQsocket(connection);
            }
        } else if (settings.driver == QLatin1String("QODBC")) {
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && handle.constData() &&
                handle.metaType().sizeOf() == sizeof(void*))
                odbc = *static_cast<void* const*>(handle.constData());
            // A database file, which may come with the sign, calls none of
            // the driver's functions that reach files.
            if (!ReadOnlySql::GuardOdbcConnection(db, odbc, openError.get()))
                open = false;
            // The character the driver quotes names with (its identifier
            // quote character), as Qt's driver asked it: one visible
            // character on both sides of the name; a blank says the driver
            // quotes none.
            const QString quoted =
                db.driver()->escapeIdentifier(QStringLiteral("n"), QSqlDriver::TableName);
            if (quoted.size() == 3 && quoted[1] == u'n' && quoted[0] == quoted[2] &&
                quoted[0].unicode() > 0x20 && quoted[0].unicode() < 0x7f &&
                !quoted[0].isLetterOrNumber())
                state->identifierQuote = quoted[0];
            state->quotedDates = db.driver()->dbmsType() != QSqlDriver::UnknownDbms;
        }
        if (open && opening->abandoned) {
            open = false;
            const std::lock_guard lock(state->mutex);
            state->socket = -1;
        }
        Finish(*opening);
        opening.reset();
        while (open) {
            std::shared_ptr<CServerJob> job;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->quit || !state->jobs.empty(); });
                if (state->jobs.empty())
                    break;
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
            }
            // A server that went away has left its end of the socket
            // closed: read without waiting, libpq sees it, and the call is
            // not run on a dead connection.
            if (!job->abandoned && !state->broken && postgres && ConnectionGone(postgres)) {
                state->lost = true;
                state->broken = true;
            }
            if (!job->abandoned && !state->broken) {
                CCall call(*state, *job);
                job->work(db, call);
                // A server that went away leaves the connection bad: the
                // call failed for that, not for what it asked.
                if ((postgres && PQstatus(postgres) == CONNECTION_BAD) || call.ConnectionLost() ||
                    (odbc && OdbcConnectionDead(odbc))) {
                    state->lost = true;
                    state->broken = true;
                }
            }
            job->work = nullptr;
            Finish(*job);
        }
        {
            const std::lock_guard lock(state->mutex);
            state->socket = -1;
            state->statement = nullptr;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(state->name);
    // Jobs that came after the end are told so.
    std::deque<std::shared_ptr<CServerJob>> left;
    {
        const std::lock_guard lock(state->mutex);
        state->broken = true;
        left.swap(state->jobs);
    }
    for (const auto& job : left)
        Finish(*job);
    --g_runningThreads;
    const std::lock_guard lock(state->mutex);
    state->ended = true;
    state->endedSignal.notify_all();
}

// Waits for the job, the windows painting, until it is done, the server
// has been silent for the budget or the user cancelled the waiting window.
bool Await(CServerConnection::CState& state, CServerJob& job, int budgetMs, QString* error,
           bool* cancelledOut)
{
    if (cancelledOut)
        *cancelledOut = false;
    const qint64 started = NowMs();
    state.lastSign = started;
    QCoreApplication* app = QCoreApplication::instance();
    const bool windows = app && QThread::currentThread() == app->thread();
    // Without a progress window of the work, a wait that lasts gets one of
    // its own, with Cancel; its bar shows the silence against the bound.
    std::unique_ptr<CProgressSeam> waiting;
    for (;;) {
        {
            std::unique_lock lock(job.mutex);
            if (job.done.wait_for(lock, std::chrono::milliseconds(20),
                                  [&] { return job.finished; }))
                return true;
        }
        CProgressSeam* window = App().progress;
        if (!window && windows && !waiting && NowMs() - started >= kWaitingWindowMs &&
            SignHooks().openProgress)
            waiting = SignHooks().openProgress(IDS_WAITING_FOR_SERVER, std::max(budgetMs, 1));
        if (!window && waiting) {
            window = waiting.get();
            window->SetPos(int(std::min<qint64>(NowMs() - state.lastSign, budgetMs)));
        }
        if (windows) {
            // While the progress window is up its owner takes no input and
            // its Cancel is the one thing to click.
            QCoreApplication::processEvents(window ? QEventLoop::AllEvents
                                                   : QEventLoop::ExcludeUserInputEvents);
        }
        const bool cancelled = window && window->IsCancelled();
        if (cancelled || NowMs() - state.lastSign > std::max(budgetMs, 1)) {
            job.abandoned = true;
            state.Stop();
            if (cancelledOut)
                *cancelledOut = cancelled;
            if (error)
                *error = cancelled
                             ? QStringLiteral("The wait for the database server was cancelled.")
                             : QStringLiteral("The database server did not answer within %1 "
                                              "seconds.")
                                   .arg(std::max(budgetMs, 1000) / 1000);
            return false;
        }
    }
}

} // namespace

CServerConnection::CServerConnection(std::shared_ptr<CState> state) : m_state(std::move(state)) {}

std::shared_ptr<CServerConnection> CServerConnection::Open(const CSettings& settings, int budgetMs,
                                                           QString* error, bool* cancelled)
{
    auto state = std::make_shared<CState>();
    state->name = QStringLiteral("tabrel-server-%1").arg(++g_connections);
    state->driver = settings.driver;
    CSettings own = settings;
    // The driver's own bounds on the log-on, so that a thread given up on
    // ends by itself too.
    const int seconds = std::max(2, (budgetMs + 999) / 1000);
    if (own.driver == QLatin1String("QPSQL"))
        own.options << QStringLiteral("connect_timeout=%1").arg(seconds);
    else if (own.driver == QLatin1String("QODBC"))
        own.options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(seconds)
                    << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds);
    auto opening = std::make_shared<CServerJob>();
    auto openError = std::make_shared<QString>();
    ++g_runningThreads;
    std::thread(Serve, state, own, opening, openError).detach();
    QString waitError;
    if (!Await(*state, *opening, budgetMs, &waitError, cancelled)) {
        if (error)
            *error = waitError;
        return nullptr;
    }
    if (state->broken || !openError->isEmpty()) {
        if (error)
            *error = openError->isEmpty() ? QStringLiteral("The connection could not be made.")
                                          : *openError;
        return nullptr;
    }
    return std::shared_ptr<CServerConnection>(new CServerConnection(state));
}

CServerConnection::~CServerConnection()
{
    std::unique_lock lock(m_state->mutex);
    m_state->quit = true;
    m_state->wake.notify_all();
    // A connection in good order is closed before this returns, so that
    // nothing of it outlives its link; one given up on is left to end by
    // itself.
    if (!m_state->broken)
        m_state->endedSignal.wait_for(lock, std::chrono::milliseconds(kCloseBoundMs),
                                      [this] { return m_state->ended; });
}

QString CServerConnection::DriverName() const
{
    return m_state->driver;
}

QChar CServerConnection::IdentifierQuote() const
{
    return m_state->identifierQuote;
}

bool CServerConnection::QuotedDates() const
{
    return m_state->quotedDates;
}

bool CServerConnection::Broken() const
{
    return m_state->broken;
}

bool CServerConnection::Run(std::function<void(QSqlDatabase&, CServerCall&)> work, int budgetMs,
                            QString* error, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (m_state->broken) {
        if (error)
            *error = QStringLiteral("The connection to the database server was lost.");
        return false;
    }
    auto job = std::make_shared<CServerJob>();
    job->work = std::move(work);
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(job);
        m_state->wake.notify_all();
    }
    if (!Await(*m_state, *job, budgetMs, error, cancelled))
        return false;
    if (m_state->lost) {
        if (error)
            *error = QStringLiteral("The connection to the database server was lost.");
        return false;
    }
    return true;
}

bool CServerConnection::Lost() const
{
    return m_state->lost;
}

int CServerConnection::RunningThreads()
{
    return g_runningThreads;
}
