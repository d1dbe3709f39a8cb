#include "ReadOnlySql.h"

#include "DriverText.h"
#include "SqlText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <QHash>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// The SQLite connections inside a CProgramStatements scope, with the depth
// of their scopes. Only connections of the user-interface thread are
// guarded; the lock keeps the table sound all the same.
QMutex g_trustedLock;
QHash<const void*, int> g_trusted;

// The connection whose authorizer last refused something.
thread_local const void* t_refusedOn = nullptr;

bool IsTrusted(const void* handle)
{
    const QMutexLocker lock(&g_trustedLock);
    return g_trusted.value(handle, 0) > 0;
}

bool OneOf(const char* name, std::initializer_list<const char*> names)
{
    if (!name)
        return false;
    for (const char* n : names)
        if (strcasecmp(name, n) == 0)
            return true;
    return false;
}

// The PRAGMAs that only describe the database (the driver reads tables'
// columns and keys through them); every other one may change a setting or
// the file.
bool IsDescribingPragma(const char* name)
{
    return OneOf(name, {"table_info", "table_xinfo", "table_list", "index_list", "index_info",
                        "index_xinfo", "foreign_key_list", "database_list", "collation_list",
                        "function_list", "module_list", "pragma_list", "compile_options"});
}

bool IsFileFunction(const char* name)
{
    return OneOf(name, {"load_extension", "readfile", "writefile", "edit", "fts3_tokenizer"});
}

int Judge(int action, const char* first, const char* second)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // The name of the function is the second argument.
        return IsFileFunction(second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
        return IsDescribingPragma(first) ? SQLITE_OK : SQLITE_DENY;
    default:
        // Writes, ATTACH, DETACH, transactions, schema changes, ANALYZE,
        // REINDEX, savepoints: refused.
        return SQLITE_DENY;
    }
}

int Authorize(void* handle, int action, const char* first, const char* second, const char*,
              const char*)
{
    if (IsTrusted(handle))
        return SQLITE_OK;
    const int answer = Judge(action, first, second);
    if (answer == SQLITE_DENY)
        t_refusedOn = handle;
    return answer;
}

} // namespace

namespace ReadOnlySql {

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void GuardConnection(const QSqlDatabase& db)
{
    if (sqlite3* handle = SqliteHandle(db))
        sqlite3_set_authorizer(handle, &Authorize, handle);
}

bool GuardOdbcConnection(const QSqlDatabase& db, void* connection, QString* error)
{
    char name[64] = {};
    SQLSMALLINT length = 0;
    if (!connection ||
        !SQL_SUCCEEDED(
            SQLGetInfo(connection, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length)) ||
        qstrnicmp(name, "SQLite", 6) != 0)
        return true;
    // An SQLite that does not know the setting takes the PRAGMA without a
    // word: reading it back says whether it holds.
    QSqlQuery q(db);
    const bool off = q.exec(QStringLiteral("PRAGMA trusted_schema = OFF")) &&
                     q.exec(QStringLiteral("PRAGMA trusted_schema")) && q.next() &&
                     q.value(0).toString() == QLatin1String("0");
    if (!off && error)
        *error = QStringLiteral("The database is read through an ODBC driver of SQLite that "
                                "cannot be kept from running the functions a database file "
                                "names (its SQLite is older than 3.31): it is not read.");
    return off;
}

QString ReadOnlyConnectOption(const QString& driver)
{
    if (driver == QLatin1String("QODBC"))
        return QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY");
    return QString();
}

namespace {

bool IsOutsideName(const QString& name)
{
    // Whole names, and the beginnings of families of names.
    static const char* const kNames[] = {
        "set_config",
        "dblink",
        "query_to_xml",
        "query_to_xmlschema",
        "query_to_xml_and_xmlschema",
        "cursor_to_xml",
        "cursor_to_xmlschema",
        "txid_current",
        "pg_current_xact_id",
        "nextval",
        "setval",
        "pg_notify",
        "pg_sleep",
        "pg_sleep_for",
        "pg_sleep_until",
        "pg_stat_file",
        "pg_stat_reset",
        "pg_reload_conf",
        "pg_promote",
        // Those that run a query given as text, which nothing here reads
        // (PostgreSQL's text search statistics and rewriting, the tablefunc
        // and xml2 modules).
        "ts_stat",
        "ts_rewrite",
        "connectby",
        "xpath_table",
        // SQLite's, which its ODBC driver leaves callable: loading a
        // library, the files and the tokenizer's pointer; and the driver's
        // own, which read and write files.
        "load_extension",
        "readfile",
        "writefile",
        "edit",
        "fts3_tokenizer",
        "blob_import",
        "blob_export",
    };
    static const char* const kFamilies[] = {
        "pg_terminate",    "pg_cancel",
        "pg_read_",        "pg_ls_",
        "pg_file_",        "pg_rotate",
        "pg_switch",       "pg_create_",
        "pg_drop_",        "pg_replication_",
        "pg_backup_",      "pg_start_backup",
        "pg_stop_backup",  "pg_log_",
        "pg_logical_",     "pg_advisory",
        "pg_try_advisory", "pg_import_",
        "pg_wal_replay",   "pg_copy_",
        "pg_stat_reset",   "lo_",
        "dblink_",         "pg_catalog.lo_",
        "crosstab",
    };
    const QString lower = name.toLower();
    for (const char* whole : kNames)
        if (lower == QLatin1String(whole))
            return true;
    for (const char* family : kFamilies)
        if (lower.startsWith(QLatin1String(family)))
            return true;
    return false;
}

using SqlText::CReading;
using SqlText::CToken;
using SqlText::Kind;
using SqlText::NextCode;

bool IsSymbol(const CToken& t, char16_t c)
{
    return t.kind == Kind::Symbol && t.text.size() == 1 && t.text[0] == QChar(c);
}

bool IsWord(const CToken& t, const char* word)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Where the second statement begins in a reading: the first token after a
// ';' that is neither a further ';', a comment nor a blank; -1 when none.
qsizetype SecondIn(const CReading& reading)
{
    bool after = false;
    for (const CToken& t : reading.tokens) {
        if (t.kind == Kind::Comment || t.kind == Kind::Blank)
            continue;
        if (IsSymbol(t, u';')) {
            after = true;
            continue;
        }
        if (after)
            return t.at;
    }
    return -1;
}

// The index past the parenthesised group whose '(' is token i.
qsizetype PastGroup(const QVector<CToken>& t, qsizetype i)
{
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (IsSymbol(t[i], u'('))
            ++depth;
        else if (IsSymbol(t[i], u')') && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// Whether the statement from token i is a query that only reads: SELECT,
// in parentheses or not, or WITH whose every part and whose statement are
// such queries. *word is the word that decides (the first word, or the
// first word of the part of a WITH that is no query).
bool IsQuery(const QVector<CToken>& t, qsizetype i, QString* word)
{
    const qsizetype n = t.size();
    i = NextCode(t, i);
    while (i < n && IsSymbol(t[i], u'('))
        i = NextCode(t, i + 1);
    word->clear();
    if (i >= n)
        return false;
    *word = t[i].kind == Kind::Word ? t[i].text.toUpper() : t[i].text;
    if (IsWord(t[i], "SELECT"))
        return true;
    if (!IsWord(t[i], "WITH"))
        return false;
    i = NextCode(t, i + 1);
    if (i < n && IsWord(t[i], "RECURSIVE"))
        i = NextCode(t, i + 1);
    for (;;) {
        if (i >= n || (t[i].kind != Kind::Word && t[i].kind != Kind::Name))
            return false;
        i = NextCode(t, i + 1);
        if (i < n && IsSymbol(t[i], u'('))
            i = NextCode(t, PastGroup(t, i));
        if (!(i < n && IsWord(t[i], "AS")))
            return false;
        i = NextCode(t, i + 1);
        if (i < n && IsWord(t[i], "NOT"))
            i = NextCode(t, i + 1);
        if (i < n && IsWord(t[i], "MATERIALIZED"))
            i = NextCode(t, i + 1);
        if (!(i < n && IsSymbol(t[i], u'(')))
            return false;
        if (QString part; !IsQuery(t, i + 1, &part)) {
            *word = part;
            return false;
        }
        i = NextCode(t, PastGroup(t, i));
        if (i < n && IsSymbol(t[i], u',')) {
            i = NextCode(t, i + 1);
            continue;
        }
        break;
    }
    QString main;
    const bool query = IsQuery(t, i, &main);
    if (!query)
        *word = main;
    return query;
}

// The first function called in a reading that acts outside the data: a
// name, quoted or not, before a '('. A name written with escapes is not
// read, and counts as such a function.
QString OutsideIn(const CReading& reading, qsizetype* at)
{
    const QVector<CToken>& t = reading.tokens;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind != Kind::Word && t[i].kind != Kind::Name)
            continue;
        const qsizetype j = NextCode(t, i + 1);
        if (j < t.size() && IsSymbol(t[j], u'(') && (t[i].escaped || IsOutsideName(t[i].text))) {
            *at = t[i].at;
            return t[i].text;
        }
    }
    return QString();
}

QVector<CReading> ReadingsOf(const QString& sql, const QString& qtDriver, const QString& server)
{
    QVector<CReading> readings;
    for (const SqlText::Dialect dialect : SqlText::ReadingsFor(qtDriver, server))
        readings.push_back(SqlText::Read(sql, dialect));
    return readings;
}
} // namespace

qsizetype EscapeAt(const QString& sql, const QString& qtDriver, const QString& server)
{
    if (qtDriver != QLatin1String("QODBC") || !sql.contains(u'{'))
        return -1;
    qsizetype first = -1;
    for (const CReading& reading : ReadingsOf(sql, qtDriver, server)) {
        // The next brace from the token on: the text is passed over once.
        qsizetype brace = sql.indexOf(u'{');
        for (const CToken& t : reading.tokens) {
            if (brace < 0 || (first >= 0 && brace >= first))
                break;
            const qsizetype end = t.at + t.size;
            if (brace >= end)
                continue;
            // A plain literal, closed, as every driver reads one.
            if (t.kind == Kind::String && sql[t.at] == u'\'' &&
                !(reading.unclosed && &t == &reading.tokens.back())) {
                brace = sql.indexOf(u'{', end);
                continue;
            }
            first = brace;
            break;
        }
    }
    return first;
}

Refusal JudgeText(const QString& sql, const QString& qtDriver, QString* detail,
                  const QString& server)
{
    if (const DriverText::CFault fault = DriverText::StatementFault(sql, qtDriver)) {
        if (detail)
            *detail = fault.why;
        return Refusal::Text;
    }
    // What an ODBC driver rewrites is not what was judged: the server would
    // read the words around the braces joined.
    if (EscapeAt(sql, qtDriver, server) >= 0)
        return Refusal::Escape;
    if (qtDriver != QLatin1String("QPSQL") && qtDriver != QLatin1String("QODBC"))
        return Refusal::None;
    // A server: one statement that reads, in every way the server may read
    // it. What else a dialect knows (ATTACH, COPY, VACUUM) is not read: only
    // a query runs.
    const QVector<CReading> readings = ReadingsOf(sql, qtDriver, server);
    for (const CReading& reading : readings) {
        if (reading.unclearAt >= 0) {
            if (detail)
                *detail = reading.unclearWhy;
            return Refusal::Unclear;
        }
    }
    for (const CReading& reading : readings)
        if (SecondIn(reading) >= 0)
            return Refusal::Multiple;
    for (const CReading& reading : readings) {
        if (QString word; !IsQuery(reading.tokens, 0, &word))
            return Refusal::Writes;
    }
    for (const CReading& reading : readings) {
        qsizetype at = -1;
        if (const QString function = OutsideIn(reading, &at); !function.isEmpty()) {
            if (detail)
                *detail = function;
            return Refusal::Function;
        }
    }
    return Refusal::None;
}

QString NumberedPlaceholders(const QString& sql)
{
    QString sent;
    sent.reserve(sql.size() + 16);
    QChar closing;
    int count = 0;
    for (const QChar c : sql) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            sent += c;
        } else if (c == u'?') {
            sent += u'$' + QString::number(++count);
        } else {
            if (c == u'\'' || c == u'"' || c == u'`')
                closing = c;
            sent += c;
        }
    }
    return sent;
}

bool HoldsMoreThanOneStatement(const QString& sql, const QString& qtDriver)
{
    return SecondStatementAt(sql, qtDriver) >= 0;
}

qsizetype SecondStatementAt(const QString& sql, const QString& qtDriver)
{
    qsizetype first = -1;
    for (const CReading& reading : ReadingsOf(sql, qtDriver, QString())) {
        const qsizetype at = SecondIn(reading);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    return first;
}

qsizetype UnclearAt(const QString& sql, const QString& qtDriver, QString* why)
{
    for (const CReading& reading : ReadingsOf(sql, qtDriver, QString())) {
        if (reading.unclearAt >= 0) {
            if (why)
                *why = reading.unclearWhy;
            return reading.unclearAt;
        }
    }
    return -1;
}

QString FirstWord(const QString& sql)
{
    for (const CReading& reading : ReadingsOf(sql, QStringLiteral("QODBC"), QString())) {
        if (QString word; !IsQuery(reading.tokens, 0, &word))
            return word;
    }
    QString word;
    IsQuery(SqlText::Read(sql, SqlText::Dialect::Common).tokens, 0, &word);
    return word;
}

QString OutsideFunction(const QString& sql, qsizetype* at)
{
    // Read every way: a text that one server reads as a literal may be a
    // call in another's eyes.
    qsizetype place = -1;
    QString name;
    for (const CReading& reading : ReadingsOf(sql, QStringLiteral("QODBC"), QString())) {
        name = OutsideIn(reading, &place);
        if (!name.isEmpty())
            break;
    }
    if (at)
        *at = name.isEmpty() ? -1 : place;
    return name;
}

QString ServerOf(const QSqlDatabase& db)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return QStringLiteral("PostgreSQL");
    if (db.driverName() != QLatin1String("QODBC") || !db.isOpen() || !db.driver())
        return QString();
    // Qt's ODBC driver hands over the connection handle as a pointer.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || !handle.constData() || handle.metaType().sizeOf() != sizeof(void*))
        return QString();
    SQLHANDLE connection = *static_cast<const SQLHANDLE*>(handle.constData());
    char name[64] = {};
    SQLSMALLINT length = 0;
    if (!connection || !SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name,
                                                 SQLSMALLINT(sizeof name), &length)))
        return QString();
    return QString::fromLatin1(name);
}

} // namespace ReadOnlySql

// --- the program's own statements ---------------------------------------------------

CProgramStatements::CProgramStatements(const QSqlDatabase& db)
    : m_handle(ReadOnlySql::SqliteHandle(db))
{
    if (!m_handle)
        return;
    const QMutexLocker lock(&g_trustedLock);
    ++g_trusted[m_handle];
}

CProgramStatements::~CProgramStatements()
{
    if (!m_handle)
        return;
    const QMutexLocker lock(&g_trustedLock);
    if (--g_trusted[m_handle] <= 0)
        g_trusted.remove(m_handle);
}

// --- a statement from a sign or the user ------------------------------------------------

CReadOnlyStatement::CReadOnlyStatement(const QSqlDatabase& db) : m_db(db) {}

CReadOnlyStatement::~CReadOnlyStatement()
{
    Finish();
}

void CReadOnlyStatement::Finish()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_db.rollback();
}

bool CReadOnlyStatement::Exec(QSqlQuery& query, const QString& sql, QString* error)
{
    using ReadOnlySql::Refusal;
    m_refusal = Refusal::None;
    m_function.clear();
    const auto refuse = [&](Refusal why) {
        m_refusal = why;
        if (error)
            *error = why == Refusal::Multiple
                         ? QStringLiteral("The statement holds more than one statement.")
                         : QStringLiteral("The statement would change data or files.");
        return false;
    };
    // What the driver would not receive as written goes nowhere.
    if (ReadOnlySql::JudgeText(sql, m_db.driverName(), &m_function) == Refusal::Text) {
        m_refusal = Refusal::Text;
        if (error)
            *error = QStringLiteral("The statement holds %1.").arg(m_function);
        return false;
    }
    m_function.clear();
    if (sqlite3* handle = ReadOnlySql::SqliteHandle(m_db)) {
        // Compiled once to be judged: the authorizer answers while it is
        // compiled, and what it would do is known before it runs.
        if (IsTrusted(handle))
            return refuse(Refusal::Writes);
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        t_refusedOn = nullptr;
        const int rc =
            sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, &tail);
        if (t_refusedOn == handle || (rc & 0xff) == SQLITE_AUTH) {
            sqlite3_finalize(statement);
            return refuse(Refusal::Writes);
        }
        if (rc == SQLITE_OK) {
            const bool reads = !statement || sqlite3_stmt_readonly(statement) != 0;
            sqlite3_finalize(statement);
            if (!reads)
                return refuse(Refusal::Writes);
            // What follows the first statement must be nothing but blanks,
            // ';' and comments.
            while (tail && *tail) {
                sqlite3_stmt* next = nullptr;
                const char* rest = nullptr;
                const int more = sqlite3_prepare_v2(handle, tail, -1, &next, &rest);
                if (more != SQLITE_OK || next) {
                    sqlite3_finalize(next);
                    return refuse(Refusal::Multiple);
                }
                if (rest == tail)
                    break;
                tail = rest;
            }
        }
        // A text that does not compile runs on, to report its own error.
        t_refusedOn = nullptr;
        if (!query.exec(sql)) {
            if (error)
                *error = query.lastError().text();
            if (t_refusedOn == handle)
                refuse(Refusal::Writes);
            return false;
        }
        return true;
    }

    // A server: one statement that reads, in a read-only transaction; with
    // values bound, also as the link sends it with them.
    const QString server = ReadOnlySql::ServerOf(m_db);
    Refusal judged = ReadOnlySql::JudgeText(sql, m_db.driverName(), &m_function, server);
    // PostgreSQL's ODBC driver numbers them the same way.
    if ((judged == Refusal::None || judged == Refusal::Text) && m_valuesBound)
        judged = ReadOnlySql::JudgeText(ReadOnlySql::NumberedPlaceholders(sql), m_db.driverName(),
                                        &m_function, server);
    switch (const Refusal why = judged) {
    case Refusal::None:
    case Refusal::Text: // the text sent was judged above
        break;
    case Refusal::Unclear:
        m_refusal = why;
        if (error)
            *error = QStringLiteral("The statement holds %1.").arg(m_function);
        return false;
    case Refusal::Escape:
        m_refusal = why;
        if (error)
            *error = QStringLiteral("The statement holds a brace, which the ODBC driver would "
                                    "rewrite as an escape clause.");
        return false;
    case Refusal::Function:
        m_refusal = why;
        if (error)
            *error = QStringLiteral("The statement calls %1, which acts outside the data.")
                         .arg(m_function);
        return false;
    default:
        return refuse(why);
    }
    m_function.clear();
    const bool postgres = m_db.driverName() == QLatin1String("QPSQL");
    if (m_db.driver() && m_db.driver()->hasFeature(QSqlDriver::Transactions)) {
        m_inTransaction = m_db.transaction();
        if (!m_inTransaction && postgres) {
            if (error)
                *error = m_db.lastError().text();
            return false;
        }
    }
    if (m_inTransaction) {
        // PostgreSQL must take it; through ODBC the read-only access mode
        // is the rule, and a server that knows the statement takes it too.
        QSqlQuery readOnly(m_db);
        if (!readOnly.exec(QStringLiteral("SET TRANSACTION READ ONLY")) && postgres) {
            if (error)
                *error = readOnly.lastError().text();
            Finish();
            return false;
        }
    }
    if (!(m_run ? m_run(query, sql) : query.exec(sql))) {
        if (error)
            *error = query.lastError().text();
        // PostgreSQL names the refusal of a read-only transaction by its
        // state: 25006.
        if (query.lastError().nativeErrorCode() == QLatin1String("25006"))
            refuse(Refusal::Writes);
        query.finish();
        Finish();
        return false;
    }
    // A statement that gives no records did something else than read: it
    // ran, and what it did is rolled back where the driver can.
    if (!query.isSelect()) {
        query.finish();
        Finish();
        m_refusal = Refusal::Ran;
        if (error)
            *error = QStringLiteral("The statement ran and gave no records.");
        return false;
    }
    return true;
}
