#include "ReadOnlySql.h"

#include "DriverText.h"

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

// The first word of a statement, after blanks, comments and opening
// parentheses, in upper case.
QString FirstWordOf(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace() || sql[i] == u'(') {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
        ++j;
    return sql.mid(i, j - i).toUpper();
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

bool HoldsMoreThanOneStatement(const QString& sql)
{
    return SecondStatementAt(sql) >= 0;
}

qsizetype SecondStatementAt(const QString& sql)
{
    const qsizetype semicolon = sql.indexOf(u';');
    if (semicolon < 0)
        return -1;
    for (qsizetype i = semicolon; i < sql.size(); ++i)
        if (sql[i] != u';' && !sql[i].isSpace())
            return i;
    return -1;
}

QString FirstWord(const QString& sql)
{
    return FirstWordOf(sql);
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

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Past the blanks and comments from i.
qsizetype SkipBlanksAndComments(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql[i] == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Where a quoted token that opens at i ends (the index past it), read by
// doubling its closing quote; with backslash, a backslash takes the next
// character as it is.
qsizetype PastQuoted(const QString& sql, qsizetype i, QChar close, bool backslash)
{
    const qsizetype n = sql.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (backslash && sql[j] == u'\\') {
            j += 2;
        } else if (sql[j] == close) {
            if (j + 1 < n && sql[j + 1] == close)
                j += 2;
            else
                return j + 1;
        } else {
            ++j;
        }
    }
    return n;
}

// The first function called that acts outside the data, reading the text
// as PostgreSQL does (escape strings E'...', dollar quotes $tag$...$tag$,
// names in double quotes, written with escapes after U&) or as SQLite and
// most others do (names also in brackets and back quotes).
QString OutsideFunctionIn(const QString& sql, bool postgres, qsizetype* at)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A name may start after a digit: a number runs into it in some
        // dialects' eyes.
        const bool tokenStart =
            i == 0 || !(sql[i - 1].isLetter() || sql[i - 1] == u'_' || sql[i - 1] == u'$');
        if (c == u'\'') {
            // An escape string: E'...' as a token of its own.
            const bool escapes = postgres && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') &&
                                 (i == 1 || !IsNamePart(sql[i - 2]));
            i = PastQuoted(sql, i, u'\'', escapes);
            continue;
        }
        if (postgres && c == u'$' && tokenStart) {
            // A dollar quote: $$ or $tag$, to the same tag.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_') &&
                   !(j == i + 1 && sql[j].isDigit()))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
                continue;
            }
        }
        if ((c == u'-' && i + 1 < n && sql[i + 1] == u'-') ||
            (c == u'/' && i + 1 < n && sql[i + 1] == u'*')) {
            i = SkipBlanksAndComments(sql, i);
            continue;
        }
        QChar close;
        if (c == u'"')
            close = u'"';
        else if (!postgres && c == u'[')
            close = u']';
        else if (!postgres && c == u'`')
            close = u'`';
        if (close.isNull() && !(IsNameStart(c) && tokenStart)) {
            ++i;
            continue;
        }
        // A name, perhaps quoted; one written with escapes (U&"...") is
        // taken as it is written.
        QString name;
        qsizetype j = i;
        if (!close.isNull()) {
            j = PastQuoted(sql, i, close, false);
            name = sql.mid(i + 1, std::max<qsizetype>(0, j - i - 2));
            name.replace(QString(2, close), QString(close));
        } else {
            while (j < n && IsNamePart(sql[j]))
                ++j;
            name = sql.mid(i, j - i);
            if (postgres && j + 1 < n && sql[j] == u'&' && sql[j + 1] == u'"' &&
                name.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) {
                const qsizetype end = PastQuoted(sql, j + 1, u'"', false);
                const qsizetype k = SkipBlanksAndComments(sql, end);
                if (k < n && sql[k] == u'(') {
                    *at = i;
                    return sql.mid(j + 2, std::max<qsizetype>(0, end - j - 3));
                }
                i = end;
                continue;
            }
        }
        const qsizetype start = i;
        i = std::max(j, i + 1);
        const qsizetype k = SkipBlanksAndComments(sql, j);
        if (k < n && sql[k] == u'(' && IsOutsideName(name)) {
            *at = start;
            return name;
        }
    }
    return QString();
}

} // namespace

Refusal JudgeText(const QString& sql, const QString& qtDriver, QString* detail)
{
    if (const DriverText::CFault fault = DriverText::StatementFault(sql, qtDriver)) {
        if (detail)
            *detail = fault.why;
        return Refusal::Text;
    }
    if (qtDriver != QLatin1String("QPSQL") && qtDriver != QLatin1String("QODBC"))
        return Refusal::None;
    // A server: one statement that reads. What else a dialect knows
    // (ATTACH, COPY, VACUUM) is not read: only a query runs.
    if (HoldsMoreThanOneStatement(sql))
        return Refusal::Multiple;
    if (const QString word = FirstWordOf(sql);
        word != QLatin1String("SELECT") && word != QLatin1String("WITH"))
        return Refusal::Writes;
    if (const QString function = OutsideFunction(sql); !function.isEmpty()) {
        if (detail)
            *detail = function;
        return Refusal::Function;
    }
    return Refusal::None;
}

QString OutsideFunction(const QString& sql, qsizetype* at)
{
    // Read both ways: a text that one dialect reads as a literal may be a
    // call in the other's eyes.
    qsizetype place = -1;
    QString name = OutsideFunctionIn(sql, false, &place);
    if (name.isEmpty())
        name = OutsideFunctionIn(sql, true, &place);
    if (at)
        *at = name.isEmpty() ? -1 : place;
    return name;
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

    // A server: one statement that reads, in a read-only transaction.
    switch (const Refusal why = ReadOnlySql::JudgeText(sql, m_db.driverName(), &m_function)) {
    case Refusal::None:
    case Refusal::Text: // the text sent was judged above
        break;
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
    // A statement that gives no records did something else than read; what
    // it did is rolled back.
    if (!query.isSelect()) {
        query.finish();
        Finish();
        return refuse(Refusal::Writes);
    }
    return true;
}
