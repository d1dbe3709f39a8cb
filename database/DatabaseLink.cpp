#include "DatabaseLink.h"

#include "AppContext.h"
#include "CodePages.h"
#include "Codec1252.h"
#include "DriverText.h"
#include "FileName.h"
#include "FileSources.h"
#include "FilterList.h"
#include "Helpers.h"
#include "Messages.h"
#include "ReadOnlySql.h"
#include "RecordFilter.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SignData.h"
#include "SourceTable.h"
#include "TextExport.h"
#include "TypedAmount.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QUuid>
#include <QVarLengthArray>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

std::function<QString(const QString& missing, bool& abort)> CDatabaseLink::s_locateMissingFile;
std::function<void(const QString& error)> CDatabaseLink::s_showError;
int CDatabaseLink::s_queryBudgetMs = 10000;
qint64 CDatabaseLink::s_maxRecords = 10'000'000;
qint64 CDatabaseLink::s_maxRecordBytes = qint64(1) << 30;

namespace {

// Virtual-machine steps of the engine between two looks at the clock.
constexpr int kQueryProgressSteps = 1000;
// How often the loading window is painted while the engine works.
constexpr qint64 kPaintIntervalMs = 100;

// A data file at least this large is read under a window of its own when
// no window shows the work already.
constexpr qint64 kReadingWindowBytes = qint64(4) << 20;

// The window of a large data file read where no window shows the work (the
// connection wizard, say): painted while the file is read and its table
// made, and its Cancel ends the read. Only on the thread of the windows.
class CReadingWindow
{
public:
    explicit CReadingWindow(const QString& path)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (App().progress || !SignHooks().openProgress || !app ||
            QThread::currentThread() != app->thread() ||
            QFileInfo(path).size() < kReadingWindowBytes)
            return;
        m_window = SignHooks().openProgress(IDS_READING_DATA_FILE, 1);
        if (m_window)
            App().progress = m_window.get();
    }
    ~CReadingWindow()
    {
        if (m_window)
            App().progress = nullptr;
    }
    CReadingWindow(const CReadingWindow&) = delete;
    CReadingWindow& operator=(const CReadingWindow&) = delete;

private:
    std::unique_ptr<CProgressSeam> m_window;
};

qint64 MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SQLite's printf() and format() give a null, without an error, for a text
// longer than their connection makes: on the link's connection they are
// SQLite's own, run on a connection of their own with the same bound, and
// a text that would grow past it stops the statement as any other value
// does, so that its field can be named.
void BoundedPrintf(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    auto* own = static_cast<sqlite3*>(sqlite3_user_data(context));
    QByteArray sql = "SELECT printf(?1";
    for (int i = 2; i <= argc; ++i)
        sql += ", ?" + QByteArray::number(i);
    sql += ')';
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(own, sql.constData(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK ||
        !statement) {
        sqlite3_result_error(context, sqlite3_errmsg(own), -1);
        sqlite3_finalize(statement);
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(statement, i + 1, argv[i]);
    if (sqlite3_step(statement) != SQLITE_ROW)
        sqlite3_result_error(context, sqlite3_errmsg(own), -1);
    else if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
        sqlite3_result_error_toobig(context);
    else
        sqlite3_result_value(context, sqlite3_column_value(statement, 0));
    sqlite3_finalize(statement);
}

void CloseOwnConnection(void* own)
{
    sqlite3_close_v2(static_cast<sqlite3*>(own));
}

// Puts BoundedPrintf in place of printf() and format() on the connection.
void BoundPrintf(sqlite3* handle)
{
    for (const char* name : {"printf", "format"}) {
        sqlite3* own = nullptr;
        if (sqlite3_open_v2(":memory:", &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(own);
            continue;
        }
        sqlite3_limit(own, SQLITE_LIMIT_LENGTH, sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, -1));
        sqlite3_create_function_v2(handle, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, own,
                                   &BoundedPrintf, nullptr, nullptr, &CloseOwnConnection);
    }
}

// A value as read for an element: a text or binary value longer than an
// element takes is cut, so that the records hold no more than is shown.
QVariant BoundedValue(QVariant value)
{
    const int limit = CDatabaseLink::kMaxFieldChars;
    if (value.typeId() == QMetaType::QString) {
        if (const QString text = value.toString(); text.size() > limit)
            value = QVariant(text.left(limit));
    } else if (value.typeId() == QMetaType::QByteArray) {
        // Shown as two hexadecimal digits a byte.
        if (const QByteArray bytes = value.toByteArray(); bytes.size() > limit / 2)
            value = QVariant(bytes.left(limit / 2));
    }
    return value;
}

const CDatabaseTypeRow kTypes[kDatabaseTypeCount] = {
    {0, "Access      (*.mdb;*.accdb)", false, "*.mdb;*.accdb", nullptr},
    {1, "dBASE III   (*.dbf)", true, "*.dbf", "dBASE III"},
    {2, "dBASE IV    (*.dbf)", true, "*.dbf", "dBASE IV"},
    {3, "dBASE 5     (*.dbf)", true, "*.dbf", "dBASE 5.0"},
    {4, "Paradox 3.x (*.db)", true, "*.db", "Paradox 3.x"},
    {5, "Paradox 4.x (*.db)", true, "*.db", "Paradox 4.x"},
    {6, "Paradox 5.x (*.db)", true, "*.db", "Paradox 5.x"},
    {7, "Excel       (*.xls;*.xlsx)", false, "*.xls;*.xlsx", "Excel 8.0"},
    {8, "Lotus WKS   (*.wks)", false, "*.wks", "Lotus WK1"},
    {9, "Lotus WK1   (*.wk1)", false, "*.wk1", "Lotus WK1"},
    {10, "Lotus WK3   (*.wk3)", false, "*.wk3", "Lotus WK3"},
    {11, "Lotus WK4   (*.wk4)", false, "*.wk4", "Lotus WK4"},
    {12, "Text File   (*.txt;*.csv)", true, "*.txt;*.csv", "Text"},
    {13, "OLE DB", false, "", nullptr},
};

// ADO-style type codes of the field types.
enum : int
{
    kTypeEmpty = 0,
    kTypeSmallInt = 2,
    kTypeInteger = 3,
    kTypeSingle = 4,
    kTypeDouble = 5,
    kTypeDate = 7,
    kTypeBoolean = 11,
    kTypeUnsignedByte = 17,
    kTypeUnsignedInt = 19,
    kTypeBigInt = 20,
    kTypeUnsignedBigInt = 21,
    kTypeGuid = 72,
    kTypeBinary = 128,
    kTypeDbDate = 133,
    kTypeDbTime = 134,
    kTypeDbTimeStamp = 135,
    kTypeVarWChar = 202,
};

int TypeCodeOf(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Short:
        return kTypeSmallInt;
    case QMetaType::Int:
    case QMetaType::Long:
        return kTypeInteger;
    case QMetaType::UInt:
    case QMetaType::ULong:
        return kTypeUnsignedInt;
    case QMetaType::LongLong:
        return kTypeBigInt;
    case QMetaType::ULongLong:
        return kTypeUnsignedBigInt;
    case QMetaType::Float:
        return kTypeSingle;
    case QMetaType::Double:
        return kTypeDouble;
    case QMetaType::Bool:
        return kTypeBoolean;
    case QMetaType::UChar:
        return kTypeUnsignedByte;
    case QMetaType::QDate:
        return kTypeDbDate;
    case QMetaType::QTime:
        return kTypeDbTime;
    case QMetaType::QDateTime:
        return kTypeDbTimeStamp;
    case QMetaType::QUuid:
        return kTypeGuid;
    case QMetaType::QByteArray:
        return kTypeBinary;
    default:
        return kTypeVarWChar;
    }
}

// Where a keyword stands in an SQL text as a word of its own, outside every
// quoted name or literal: its position and length. -1 when absent.
std::pair<qsizetype, qsizetype> FindKeyword(const QString& text, const QString& keyword,
                                            SqlText::Dialect dialect = SqlText::Dialect::Common)
{
    return CRecordFilter::FindKeyword(text, keyword, false, dialect);
}

// The statement up to its last code: what is added after it is not taken
// in by a comment at its end.
QString CodeOnly(const QString& statement, SqlText::Dialect dialect)
{
    return statement.left(SqlText::StatementEnd(SqlText::Read(statement, dialect)));
}

QString TrimEnd(QString text, const QString& characters)
{
    while (!text.isEmpty() && characters.contains(text.back()))
        text.chop(1);
    return text;
}

// A sort text read into (field, descending) pairs: "[A] ASC, B DESC".
QVector<std::pair<QString, bool>> ParseSort(const QString& sort)
{
    QVector<std::pair<QString, bool>> keys;
    QString part;
    QChar close;
    const auto flush = [&] {
        QString item = part.trimmed();
        part.clear();
        if (item.isEmpty())
            return;
        bool descending = false;
        const auto [descAt, descLength] = FindKeyword(item, QStringLiteral("DESC"));
        const auto [ascAt, ascLength] = FindKeyword(item, QStringLiteral("ASC"));
        if (descAt > 0 && descAt + descLength == item.size()) {
            descending = true;
            item = item.left(descAt).trimmed();
        } else if (ascAt > 0 && ascAt + ascLength == item.size()) {
            item = item.left(ascAt).trimmed();
        }
        if (item.size() >= 2 && !CRecordFilter::ClosingQuote(item.front()).isNull() &&
            item.back() == CRecordFilter::ClosingQuote(item.front())) {
            const QChar quote = item.back();
            item = item.mid(1, item.size() - 2);
            item.replace(QString(2, quote), QString(quote));
        }
        keys.push_back({item, descending});
    };
    for (const QChar c : sort) {
        if (!close.isNull()) {
            part += c;
            if (c == close)
                close = QChar();
            continue;
        }
        if (c == u',') {
            flush();
            continue;
        }
        close = CRecordFilter::ClosingQuote(c);
        part += c;
    }
    flush();
    return keys;
}

bool IsNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

int CompareValues(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        if ((a.metaType().id() == QMetaType::LongLong || a.metaType().id() == QMetaType::Int) &&
            (b.metaType().id() == QMetaType::LongLong || b.metaType().id() == QMetaType::Int)) {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return static_cast<const QString*>(a.constData())
            ->compare(*static_cast<const QString*>(b.constData()), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if ((a.metaType() == b.metaType()) && a.metaType().id() != QMetaType::QString) {
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
        if (order == QPartialOrdering::Equivalent)
            return 0;
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// Compares two texts as QString::compare with Qt::CaseInsensitive does,
// without folding the units they share: only what follows the first unit
// that differs is folded. A low surrogate folds with the high one before
// it, so a pair is never split.
int CompareTextCaseless(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    qsizetype same = 0;
    while (same < common && x[same] == y[same])
        ++same;
    if (same > 0 && QChar::isHighSurrogate(x[same - 1]))
        --same;
    return a.sliced(same).compare(b.sliced(same), Qt::CaseInsensitive);
}

// One field of one record in a sort by a text field: its text, or none for
// a null, which comes before every text.
struct TextKey
{
    QStringView text;
    bool null = true;
};

// Nulls first; texts as the collator orders them, or without one (the C
// locale) as CompareTextCaseless does.
int CompareTextKeys(const TextKey& a, const TextKey& b, const QCollator* collator)
{
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    return collator ? collator->compare(a.text, b.text) : CompareTextCaseless(a.text, b.text);
}

// The texts of a field for every record, when every value of it is a text
// or null; empty otherwise (the values are then compared as they are). The
// beginning all the texts share (codes such as "TAB000...") is left out of
// the views: it decides nothing. Texts held in one byte a character are
// widened once, into held. A collation of a locale may weigh letters
// together ("ch" in Czech), so for one the texts are left whole
// (keepShared).
struct CTextKeys
{
    std::vector<TextKey> keys;
    QString held;
};

CTextKeys TextKeys(const CRecordRows& rows, int column, bool keepShared)
{
    CTextKeys out;
    qsizetype widened = 0;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        QAnyStringView text;
        if (rows.TextAt(row, column, &text)) {
            text.visit([&](auto view) {
                if constexpr (!std::is_same_v<decltype(view), QStringView>)
                    widened += view.size();
            });
        } else if (!rows.At(row, column).isNull()) {
            return {};
        }
    }
    out.held.resize(widened);
    char16_t* to = reinterpret_cast<char16_t*>(out.held.data());
    std::vector<TextKey>& keys = out.keys;
    keys.resize(size_t(rows.size()));
    QStringView shared;
    bool first = true;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        QAnyStringView held;
        if (!rows.TextAt(row, column, &held))
            continue;
        QStringView text;
        held.visit([&](auto view) {
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                text = view;
            } else {
                // Held one byte a character (a Latin-1 text: the records
                // hold no other).
                const QByteArrayView bytes(view.data(), view.size());
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    to[i] = char16_t(uchar(bytes[i]));
                text = QStringView(to, bytes.size());
                to += bytes.size();
            }
        });
        keys[size_t(row)] = {text, false};
        if (first) {
            shared = text;
            first = false;
        } else if (!shared.isEmpty()) {
            const qsizetype common = std::min(shared.size(), text.size());
            qsizetype same = 0;
            while (same < common && shared[same] == text[same])
                ++same;
            shared.truncate(same);
        }
    }
    qsizetype skip = keepShared ? 0 : shared.size();
    if (skip > 0 && shared[skip - 1].isHighSurrogate())
        --skip;
    if (skip > 0) {
        for (TextKey& key : keys) {
            if (!key.null)
                key.text = key.text.sliced(skip);
        }
    }
    return out;
}

std::atomic<int> g_connectionCounter{0};

bool IsSqliteFile(const QString& path)
{
    CRegularFile file;
    if (!OpenRegularFile(path, file))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Why the SQLite file open on db cannot be read as a database (its header
// and list of tables read), empty when it can.
QString UnreadableSqliteFile(const QSqlDatabase& db)
{
    if (QFileInfo(db.databaseName()).size() == 0)
        return QStringLiteral("the file is empty");
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next())
        return {};
    const QString why = probe.lastError().databaseText();
    return why.isEmpty() ? QStringLiteral("it cannot be read") : why;
}

// Closes and forgets a connection of the link, if it has one.
void CloseConnection(QString& name)
{
    if (name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    name.clear();
}

} // namespace

const CDatabaseTypeRow& DatabaseTypeRow(int id)
{
    return kTypes[id >= 0 && id < kDatabaseTypeCount ? id : 0];
}

// --- construction ------------------------------------------------------------------

CDatabaseLink::CDatabaseLink()
{
    m_jetPresent = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")) ? TRUE : FALSE;
}

CDatabaseLink::~CDatabaseLink()
{
    Disconnect();
    if (App().dataLink == this)
        App().dataLink = nullptr;
}

CDatabaseLink::CDatabaseLink(const CDatabaseLink& other)
{
    *this = other;
}

CDatabaseLink& CDatabaseLink::operator=(const CDatabaseLink& other)
{
    if (this == &other)
        return *this;
    CopySettings(other);
    if (other.IsConnected()) {
        const QString source = other.m_dataSource;
        m_dataSource.clear();
        if (Connect(source, TRUE) && !other.m_tableName.isEmpty())
            OpenTable(other.m_tableName);
    }
    return *this;
}

void CDatabaseLink::CopySettings(const CDatabaseLink& other)
{
    if (this == &other)
        return;
    Disconnect();
    m_jetPresent = other.m_jetPresent;
    m_typeId = other.m_typeId;
    m_customViewQuery = other.m_customViewQuery;
    m_dataSource = other.m_dataSource;
    m_keyField = other.m_keyField;
    m_textDelimiter = other.m_textDelimiter;
    m_textFileType = other.m_textFileType;
    m_textCodePage = other.m_textCodePage;
    m_textDecimalSymbol = other.m_textDecimalSymbol;
    m_textHeader = other.m_textHeader;
    m_textFields = other.m_textFields;
    m_firstFieldIsCopyQuantity = other.m_firstFieldIsCopyQuantity;
    m_storeCopyQuantity = other.m_storeCopyQuantity;
    m_excelHeader = other.m_excelHeader;
    std::copy_n(other.m_nameDelimiters, 2, m_nameDelimiters);
    std::copy_n(other.m_stringDelimiters, 2, m_stringDelimiters);
    std::copy_n(other.m_dateDelimiters, 2, m_dateDelimiters);
    m_wildcard = other.m_wildcard;
    m_linkKind = 0;
}

void CDatabaseLink::TakeOver(CDatabaseLink& other)
{
    if (this == &other)
        return;
    const QString connection = std::exchange(other.m_connectionName, QString());
    std::shared_ptr<CServerConnection> server = std::exchange(other.m_server, nullptr);
    const QString table = other.m_tableName;
    const bool readOnly = other.m_readOnly;
    const QString source = other.m_dataSource;
    // The settings, without a connection of its own.
    *this = other;
    if (server) {
        m_server = std::move(server);
        m_dataSource = source;
        m_linkKind = 0;
        m_tableName = table;
        m_readOnly = readOnly;
    } else if (!connection.isEmpty()) {
        m_connectionName = connection;
        m_tableName = table;
        m_readOnly = readOnly;
        m_textLoad = other.m_textLoad;
        m_fileRead = other.m_fileRead;
    }
    other.Disconnect();
}

// --- connection ----------------------------------------------------------------------

QSqlDatabase CDatabaseLink::Database() const
{
    if (m_connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(m_connectionName, false);
}

SqlText::Dialect CDatabaseLink::SqlDialect() const
{
    const QString driver = DriverName();
    if (driver != QLatin1String("QODBC"))
        return SqlText::DialectOf(driver.isEmpty() ? QStringLiteral("QSQLITE") : driver);
    static const QRegularExpression named(QStringLiteral("(?:^|;)\\s*driver\\s*=\\s*([^;]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return SqlText::DialectOf(driver, named.match(m_dataSource).captured(1));
}

QString CDatabaseLink::DriverName() const
{
    if (m_server)
        return m_server->DriverName();
    return m_connectionName.isEmpty() ? QString() : Database().driverName();
}

bool CDatabaseLink::ConnectDatabase(QString* error)
{
    m_fileTables.clear();
    m_fileTablesListed = false;
    const QString name = QStringLiteral("tabrel-link-%1").arg(g_connectionCounter.fetch_add(1) + 1);
    QString driver = QStringLiteral("QSQLITE");
    CConnectionParts parts;
    bool memory = false;
    // An SQLite file named through ODBC is read only, whatever the link.
    bool readOnly = m_readOnly;
    m_declined = false;
    m_waitCancelled = false;
    m_connectionRefused = false;
    m_typedAsOdbc = false;
    if (m_typeId == kDatabaseTypeConnectionString) {
        parts = ParseConnectionText(m_dataSource);
        // What a sign names is checked before anything is loaded or sent.
        if (const QString refusal = ConnectionRefusal(parts); !refusal.isEmpty()) {
            *error = refusal;
            m_connectionRefused = true;
            return false;
        }
        driver = parts.driver;
        if (IsServerLink(parts))
            return ConnectServer(parts, error);
        if (!parts.odbcText.isEmpty())
            readOnly = true;
        // Its values print as they printed through that driver.
        m_typedAsOdbc = !parts.odbcText.isEmpty();
        if (driver == QLatin1String("QSQLITE") && !QFileInfo::exists(parts.database)) {
            *error = QStringLiteral("The database file \"%1\" does not exist.").arg(parts.database);
            return false;
        }
    } else {
        if (QString why; !IsRegularFile(m_dataSource, &why)) {
            *error =
                QFileInfo::exists(m_dataSource)
                    ? QStringLiteral("The file \"%1\" cannot be read: %2.").arg(m_dataSource, why)
                    : QStringLiteral("The file \"%1\" does not exist.").arg(m_dataSource);
            return false;
        }
        if (m_typeId == kDatabaseTypeAccess && IsSqliteFile(m_dataSource)) {
            parts.database = m_dataSource;
        } else if (!IsFileSourceType(m_typeId)) {
            *error = QStringLiteral("This file format is not available.");
            return false;
        } else {
            memory = true;
            parts.database = QStringLiteral(":memory:");
        }
        if (m_typeId == kDatabaseTypeText)
            SyncTextSchema(m_dataSource);
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = QStringLiteral("The database driver %1 is not installed.").arg(driver);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setDatabaseName(parts.database);
        if (!parts.host.isEmpty())
            db.setHostName(parts.host);
        if (parts.port > 0)
            db.setPort(parts.port);
        if (!parts.user.isEmpty())
            db.setUserName(parts.user);
        if (!parts.password.isEmpty())
            db.setPassword(parts.password);
        QStringList options;
        if (driver == QLatin1String("QSQLITE") && !memory && readOnly)
            options << QStringLiteral("QSQLITE_OPEN_READONLY");
        if (const QString readOnly = ReadOnlySql::ReadOnlyConnectOption(driver);
            !readOnly.isEmpty())
            options << readOnly;
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            *error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
        // SQLite opens any file and finds it is none of its own only when it
        // reads it: a file that is no database is told as that, not later as
        // a table that is missing.
        if (driver == QLatin1String("QSQLITE") && !memory) {
            if (const QString why = UnreadableSqliteFile(db); !why.isEmpty()) {
                *error = QStringLiteral("The file \"%1\" cannot be read as a database: %2.")
                             .arg(QDir::toNativeSeparators(parts.database), why);
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                return false;
            }
        }
        // What a sign or the user writes into SQL may only read.
        ReadOnlySql::GuardConnection(db);
    }
    m_connectionName = name;
    // Statements that run past their budget are stopped by the engine.
    m_sqliteHandle = nullptr;
    if (driver == QLatin1String("QSQLITE")) {
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_sqliteHandle = *static_cast<sqlite3* const*>(handle.constData());
        if (m_sqliteHandle) {
            sqlite3_progress_handler(static_cast<sqlite3*>(m_sqliteHandle), kQueryProgressSteps,
                                     &OnQueryProgress, this);
            sqlite3_limit(static_cast<sqlite3*>(m_sqliteHandle), SQLITE_LIMIT_LENGTH,
                          kMaxValueBytes);
            BoundPrintf(static_cast<sqlite3*>(m_sqliteHandle));
        }
        // SQLite reads no #dates#, and keeps a date as its ISO text: the
        // link's untouched defaults become the standard quotes here.
        if (m_dateDelimiters[0] == '#' && m_dateDelimiters[1] == '#')
            m_dateDelimiters[0] = m_dateDelimiters[1] = '\'';
    }
    return true;
}

CConnectionParts CDatabaseLink::WithWhatItRuns(const CConnectionParts& connection) const
{
    // What the sign runs there is shown in the question and agreed with it.
    CConnectionParts parts = connection;
    const bool connecting = !m_connectingView.isEmpty();
    const QString view = connecting ? m_connectingView : m_customViewQuery;
    if (!view.isEmpty()) {
        QString name = connecting ? m_connectingViewName : m_customViewName;
        if (name.isEmpty())
            name = TheCustomViewList().NameOfQuery(view);
        parts.runs.push_back({name, view});
    }
    return parts;
}

void CDatabaseLink::AgreeAsTyped()
{
    if (m_server && m_typeId == kDatabaseTypeConnectionString)
        CServerAgreement::Agree(WithWhatItRuns(ParseConnectionText(m_dataSource)));
}

bool CDatabaseLink::ConnectServer(const CConnectionParts& connection, QString* error)
{
    const CConnectionParts parts = WithWhatItRuns(connection);
    if (!QSqlDatabase::isDriverAvailable(parts.driver)) {
        *error = QStringLiteral("The database driver %1 is not installed.").arg(parts.driver);
        return false;
    }
    // Nothing goes to a server this user has not agreed to.
    QString refusal;
    if (!CServerAgreement::MayConnect(parts, &refusal)) {
        m_declined = true;
        *error = refusal;
        return false;
    }
    CServerConnection::CSettings settings;
    settings.driver = parts.driver;
    settings.database = parts.database;
    settings.host = parts.host;
    settings.port = parts.port;
    settings.user = parts.user;
    settings.password = parts.password;
    if (parts.driver == QLatin1String("QPSQL"))
        settings.options = PostgresOptions(parts.options, nullptr);
    if (const QString readOnly = ReadOnlySql::ReadOnlyConnectOption(parts.driver);
        !readOnly.isEmpty())
        settings.options << readOnly;
    // A real server ends a statement that runs past the budget by itself.
    if (parts.driver == QLatin1String("QPSQL"))
        settings.options
            << QStringLiteral("options=-cstatement_timeout=%1").arg(std::max(s_queryBudgetMs, 1));
    m_server = CServerConnection::Open(settings, s_queryBudgetMs, error, &m_waitCancelled);
    if (!m_server)
        return false;
    if (CServerAgreement::UserTyped())
        CServerAgreement::Agree(parts);
    // PostgreSQL knows neither bracketed names nor #dates#: the link's
    // untouched defaults become the standard quotes there. Through ODBC the
    // driver says how it quotes names, and whether its server is one that
    // takes dates between single quotes; delimiters the user chose stay.
    const bool untouchedNames = m_nameDelimiters[0] == '[' && m_nameDelimiters[1] == ']';
    const bool postgres = parts.driver == QLatin1String("QPSQL");
    if (postgres && untouchedNames) {
        m_nameDelimiters[0] = m_nameDelimiters[1] = '"';
    } else if (const QChar quote = m_server->IdentifierQuote(); untouchedNames && !quote.isNull()) {
        const char c = char(quote.unicode());
        m_nameDelimiters[0] = c;
        m_nameDelimiters[1] = c == '[' ? ']' : c;
    }
    if ((postgres || m_server->QuotedDates()) && m_dateDelimiters[0] == '#' &&
        m_dateDelimiters[1] == '#')
        m_dateDelimiters[0] = m_dateDelimiters[1] = '\'';
    return true;
}

bool CDatabaseLink::RunOnServer(std::function<void(QSqlDatabase&, CServerCall&)> work,
                                QString* error)
{
    if (m_server && !m_server->Broken()) {
        if (m_server->Run(work, s_queryBudgetMs, error, &m_waitCancelled)) {
            m_unreachableSaid = false;
            return true;
        }
        // A connection found lost, before the call ran or by the call, is
        // made again below and the call runs again on it: a call only
        // reads, and each gives what it read afresh.
        if (!m_server->Lost())
            return false;
    } else if (!m_serverLost && !(m_server && m_server->Lost())) {
        // Said once, when the call was given up.
        error->clear();
        return false;
    }
    // The server dropped the connection (it stopped or restarted): the
    // connection is opened again once, quietly, as the user already agreed
    // to this server; when that fails the user is told once what to do,
    // and the call fails without a message of its own.
    error->clear();
    m_serverLost = true;
    // The lost connection stands for the link until a new one is made: the
    // link stays a server's.
    std::shared_ptr<CServerConnection> lost = std::move(m_server);
    QString reopenError;
    if (!ConnectServer(ParseConnectionText(m_dataSource), &reopenError)) {
        m_server = std::move(lost);
        if (!m_unreachableSaid && !m_waitCancelled) {
            m_unreachableSaid = true;
            // A data source that is no longer defined is no server that
            // cannot be reached.
            const CConnectionParts parts = ParseConnectionText(m_dataSource);
            const bool undefined = !parts.odbcDsn.isEmpty() && parts.odbcDriver.isEmpty() &&
                                   !OdbcDataSources().contains(parts.odbcDsn, Qt::CaseInsensitive);
            AppMessageBox(undefined
                              ? OdbcDataSourceNotDefined(parts.odbcDsn) +
                                    QStringLiteral(" The sign's records cannot be read until "
                                                   "then: the sign keeps its link.")
                              : QStringLiteral("The database server cannot be reached, so the "
                                               "sign's records cannot be read. Check that the "
                                               "server is running and that this computer can "
                                               "reach it, then try again: the sign keeps its "
                                               "link."),
                          MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    }
    m_serverLost = false;
    m_unreachableSaid = false;
    return m_server->Run(std::move(work), s_queryBudgetMs, error, &m_waitCancelled);
}

QStringList CDatabaseLink::ServerTables(QString* error)
{
    auto tables = std::make_shared<QStringList>();
    if (!RunOnServer(
            [tables](QSqlDatabase& db, CServerCall& call) {
                *tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
                if (tables->isEmpty())
                    call.CheckConnection(db);
            },
            error))
        return {};
    return *tables;
}

// The text reader sees a text source's settings only through the schema
// file: the link's header row, delimiter and character set are written to
// the file's section, and its declared columns when it has any (a section's
// own columns stay when the link declares none, and a fixed-width section
// keeps its widths). Nothing is written when the section already says so,
// nor when the section holds a line that cannot be read: what the user
// wrote stays, and the reader refuses the line with its message.
// The character set that the section names holds (it may have been written
// by hand), and the link takes it; a section that names none gets UTF-8 for
// a file that is UTF-8, else the link's.
void CDatabaseLink::SyncTextSchema(const QString& path, bool keepCharacterSet)
{
    CTextSchema held;
    QString error;
    bool sectionFound = false;
    const bool has = ReadTextSchema(path, &held, &error, &sectionFound);
    if (!has && sectionFound)
        return;
    if (keepCharacterSet) {
        if (has && held.characterSetNamed) {
            m_textFileType = held.fileType;
            m_textCodePage = held.codePage;
        } else if (TextFileIsUtf8(path)) {
            m_textFileType = 2;
            m_textCodePage = 0;
        }
    }
    CTextSchema wanted = has ? held : CTextSchema();
    wanted.header = m_textHeader != FALSE;
    wanted.fileType = m_textFileType;
    // A code page named by its number is one of the file type's kind.
    wanted.codePage = m_textFileType != 2 && IsKnownCodePage(m_textCodePage) &&
                              (m_textCodePage >= 874) == (m_textFileType == 0)
                          ? m_textCodePage
                          : 0;
    if (!wanted.fixedWidth)
        wanted.delimiter = m_textDelimiter;
    // The form of the file's numbers: the link's, else the section's.
    if (!m_textDecimalSymbol.isNull())
        wanted.decimalSymbol = m_textDecimalSymbol;
    m_textDecimalSymbol = wanted.decimalSymbol;
    if (!m_textFields.isEmpty() && !wanted.fixedWidth) {
        wanted.columns.clear();
        for (const CTextField& field : m_textFields)
            wanted.columns.push_back({field.name, field.type, 0});
    }
    // A sign names its data file: the schema file is written only beside a
    // file that is plainly a text table, never beside whatever a damaged or
    // hostile sign may name.
    static const QStringList kTextSuffixes = {"txt", "csv", "tab", "asc", "prn"};
    if (!kTextSuffixes.contains(QFileInfo(path).suffix().toLower()) || !IsRegularFile(path))
        return;
    bool same = has && held.header == wanted.header && held.fileType == wanted.fileType &&
                held.codePage == wanted.codePage && held.delimiter == wanted.delimiter &&
                held.fixedWidth == wanted.fixedWidth &&
                held.decimalSymbol == wanted.decimalSymbol &&
                held.columns.size() == wanted.columns.size();
    if (!keepCharacterSet)
        same = same && held.characterSetNamed;
    for (qsizetype i = 0; same && i < held.columns.size(); ++i)
        same = held.columns[i].name == AsSchemaFileHolds(wanted.columns[i].name) &&
               held.columns[i].type == wanted.columns[i].type &&
               held.columns[i].width == wanted.columns[i].width;
    if (!same)
        WriteTextSchema(path, wanted, &error);
}

BOOL CDatabaseLink::WriteSchemaIni()
{
    if (m_typeId != kDatabaseTypeText || m_dataSource.isEmpty())
        return FALSE;
    m_textFileType = qBound(0, m_textFileType, 2);
    SyncTextSchema(m_dataSource, false);
    CTextSchema held;
    QString error;
    return ReadTextSchema(m_dataSource, &held, &error) && held.fileType == m_textFileType ? TRUE
                                                                                          : FALSE;
}

BOOL CDatabaseLink::Connect(const QString& dataSource, BOOL readOnly)
{
    if (!m_jetPresent)
        return FALSE;
    if (IsConnected()) {
        if (dataSource == m_dataSource)
            return TRUE;
        const int kind = m_linkKind;
        const int type = m_typeId;
        Disconnect();
        m_linkKind = kind;
        m_typeId = type;
    }
    m_dataSource = dataSource;
    m_readOnly = readOnly != FALSE;
    QString error;
    if (!ConnectDatabase(&error)) {
        // A wait the user cancelled needs no message; a connection string
        // refused is no error of the database's.
        if (m_connectionRefused)
            ShowRefusal(error);
        else if (!m_waitCancelled)
            ShowError(error);
        return FALSE;
    }
    return TRUE;
}

int CDatabaseLink::OnQueryProgress(void* link)
{
    auto* self = static_cast<CDatabaseLink*>(link);
    if (self->m_queryDeadline != 0) {
        if (MonotonicMs() <= self->m_queryDeadline)
            return 0;
        self->m_queryStopped = true;
        return 1;
    }
    // The program's own work: the loading window, when one is up, is
    // painted now and then, and its Cancel ends the work.
    CProgressSeam* window = App().progress;
    if (!window || self->m_painting)
        return 0;
    const qint64 now = MonotonicMs();
    if (now - self->m_lastPaint >= kPaintIntervalMs) {
        self->m_lastPaint = now;
        const QScopedValueRollback painting(self->m_painting, true);
        QCoreApplication::processEvents();
    }
    if (!window->IsCancelled())
        return 0;
    self->m_loadCancelled = true;
    return 1;
}

void CDatabaseLink::Disconnect()
{
    m_recordset.reset();
    m_heldRecordset.reset();
    if (m_sqliteHandle) {
        sqlite3_progress_handler(static_cast<sqlite3*>(m_sqliteHandle), 0, nullptr, nullptr);
        m_sqliteHandle = nullptr;
    }
    m_queryDeadline = 0;
    CloseConnection(m_connectionName);
    m_server.reset();
    m_serverLost = false;
    m_unreachableSaid = false;
    m_tableName.clear();
    m_textLoad = CTextLoad();
    m_fileRead = CFileRead();
    m_acceptedFile = CFileRead();
    m_linkKind = -1;
    m_dataSource.clear();
    m_customViewQuery.clear();
    m_keyField.clear();
    m_textFields.clear();
    m_cutTold.clear();
    m_readFailure.clear();
}

BOOL CDatabaseLink::Reopen()
{
    m_recordset.reset();
    m_heldRecordset.reset();
    m_readFailure.clear();
    const QString table = m_tableName;
    m_tableName.clear();
    m_textLoad = CTextLoad();
    m_fileRead = CFileRead();
    CloseConnection(m_connectionName);
    m_server.reset();
    QString error;
    m_readOnly = true;
    if (!ConnectDatabase(&error)) {
        if (m_connectionRefused)
            ShowRefusal(error);
        else
            ShowError(error);
        return FALSE;
    }
    if (!table.isEmpty())
        return OpenTable(table);
    return TRUE;
}

bool CDatabaseLink::TextLoadIsCurrent(const CTextSchema& now)
{
    const CTextSchema& was = m_textLoad.schema;
    const QFileInfo file(m_dataSource);
    if (!m_textLoad.valid || file.size() != m_textLoad.size ||
        file.lastModified().toMSecsSinceEpoch() != m_textLoad.modified ||
        now.header != was.header || now.delimiter != was.delimiter ||
        now.fixedWidth != was.fixedWidth || TextCodePage(now) != TextCodePage(was) ||
        TextDecimalSymbol(now) != TextDecimalSymbol(was) ||
        now.decimalSymbol.isNull() != was.decimalSymbol.isNull())
        return false;
    if (!was.columns.isEmpty() || now.fixedWidth) {
        if (now.columns.size() != was.columns.size())
            return false;
        for (qsizetype i = 0; i < now.columns.size(); ++i) {
            const CTextColumn& a = now.columns[i];
            const CTextColumn& b = was.columns[i];
            if (a.name != b.name || a.type != b.type || a.width != b.width)
                return false;
        }
        return true;
    }
    // Columns taken from the header and guessed from the values: columns
    // declared now load the same table when they carry the names and the
    // types that were loaded.
    if (now.columns.isEmpty())
        return true;
    const CProgramStatements describing(Database());
    QSqlQuery info(Database());
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteSqlName(m_tableName))))
        return false;
    qsizetype i = 0;
    while (info.next()) {
        if (i >= now.columns.size() ||
            AsSchemaFileHolds(info.value(1).toString()) != now.columns[i].name ||
            // REAL(15,2) and DATETIME(16) are columns of REAL and DATETIME.
            info.value(2).toString().section(u'(', 0, 0) !=
                TextColumnDeclaredType(now.columns[i].type))
            return false;
        ++i;
    }
    return i == now.columns.size();
}

BOOL CDatabaseLink::ReopenIfChanged()
{
    if (m_typeId != kDatabaseTypeText || !IsConnected() || m_tableName.isEmpty() ||
        Database().databaseName() != QLatin1String(":memory:"))
        return Reopen();
    // The link's text settings reach the schema file first, as connecting
    // would write them.
    SyncTextSchema(m_dataSource);
    CTextSchema now;
    QString error;
    if (!ReadTextSchema(m_dataSource, &now, &error) || !TextLoadIsCurrent(now))
        return Reopen();
    m_recordset.reset();
    m_readOnly = true;
    m_textLoad.schema = now;
    return TRUE;
}

CDatabaseLink::CFileRead CDatabaseLink::FileStateOf(const QString& path)
{
    const QFileInfo file(path);
    CFileRead state;
    state.valid = file.exists();
    state.size = file.size();
    state.modified = file.lastModified().toMSecsSinceEpoch();
    return state;
}

bool CDatabaseLink::DataFileChanged() const
{
    if (!m_fileRead.valid || m_server || m_connectionName.isEmpty() || m_tableName.isEmpty())
        return false;
    const CFileRead now = FileStateOf(m_dataSource);
    return now.size != m_fileRead.size || now.modified != m_fileRead.modified;
}

bool CDatabaseLink::RereadChangedFile()
{
    if (!DataFileChanged())
        return false;
    m_reloadPlace = CReloadPlace();
    // Gone for a moment, or not a plain file just now (a program writing
    // it anew): the copy read before stays until the file is back.
    if (!IsRegularFile(m_dataSource))
        return false;
    QSqlDatabase db = Database();
    const CFileRead read = FileStateOf(m_dataSource);
    CTextLoad load;
    if (m_typeId == kDatabaseTypeText) {
        QString schemaError;
        load.valid = ReadTextSchema(m_dataSource, &load.schema, &schemaError);
        load.size = read.size;
        load.modified = read.modified;
    }
    // The file may list other tables now.
    m_fileTablesListed = false;
    QString error;
    bool loaded = false;
    {
        const CProgramStatements loading(db);
        ++m_filesRead;
        // One step: a file that cannot be read leaves the table as it was.
        loaded =
            LoadFileSource(m_typeId, m_dataSource, m_tableName, db, &error, m_excelHeader != FALSE);
    }
    // This state of the file is taken as read either way: a damaged file
    // is reported once, not before every sign.
    m_fileRead = read;
    if (!loaded) {
        ShowError(error.isEmpty()
                      ? QStringLiteral("The table \"%1\" cannot be read.").arg(m_tableName)
                      : error);
        return false;
    }
    m_textLoad = load;
    ReloadRecordset();
    return true;
}

bool CDatabaseLink::CheckCharacterSet(CTextCharacterSetCheck* check)
{
    if (m_typeId != kDatabaseTypeText || !IsConnected() || m_server || m_tableName.isEmpty())
        return false;
    const CFileRead file = FileStateOf(m_dataSource);
    const CFileRead schema = FileStateOf(TextSchemaPath(m_dataSource));
    const QString language = QLocale().name();
    const auto same = [](const CFileRead& a, const CFileRead& b) {
        return a.valid == b.valid && a.size == b.size && a.modified == b.modified;
    };
    if (m_characterSetChecked && same(m_characterSetChecked->file, file) &&
        same(m_characterSetChecked->schema, schema) &&
        m_characterSetChecked->language == language) {
        *check = m_characterSetChecked->check;
    } else {
        QString error;
        if (!CheckTextCharacterSet(m_dataSource, check, &error))
            return false;
        m_characterSetChecked = CCharacterSetChecked{file, schema, language, *check};
    }
    return !(m_acceptedFile.valid && same(file, m_acceptedFile) &&
             check->codePage == m_acceptedCodePage);
}

void CDatabaseLink::AcceptCharacterSet()
{
    // What the last check found, of the file as it is now.
    CTextCharacterSetCheck check;
    m_acceptedFile = CFileRead();
    if (!CheckCharacterSet(&check) || !m_characterSetChecked)
        return;
    m_acceptedFile = m_characterSetChecked->file;
    m_acceptedCodePage = check.codePage;
}

bool CDatabaseLink::ReadTextFileAs(int fileType, int codePage)
{
    if (m_typeId != kDatabaseTypeText || !IsConnected() || m_server || m_tableName.isEmpty() ||
        fileType < 0 || fileType > 2)
        return false;
    if (fileType == 2 || codePage == kUtf8CodePage)
        codePage = 0;
    else if (codePage != 0 && (!IsKnownCodePage(codePage) || (codePage >= 874) != (fileType == 0)))
        return false;
    m_textFileType = fileType;
    m_textCodePage = codePage;
    m_characterSetChecked.reset();
    if (!WriteSchemaIni())
        return false;
    // Read again now, as a file that changed is, on the record shown.
    m_fileRead.size = -1;
    return RereadChangedFile();
}

bool CDatabaseLink::RereadServerRecords()
{
    if (!m_server)
        return false;
    // A run that finds the server still away says so again.
    m_unreachableSaid = false;
    if (m_recordset) {
        ReloadRecordset();
    } else if (m_heldRecordset) {
        // Read again where it stood when the server went.
        m_recordset = std::move(m_heldRecordset);
        ReloadRecordsetAt(m_heldKey, m_heldPosition);
    } else {
        OpenRecordset();
    }
    return m_recordset != nullptr;
}

int CDatabaseLink::KeyColumn(const CRecordset& set) const
{
    if (m_keyField.isEmpty())
        return -1;
    for (int i = 0; i < set.names.size(); ++i)
        if (set.names[i].compare(m_keyField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void CDatabaseLink::ReloadRecordset()
{
    if (!m_recordset)
        return;
    // The record it was on: by its key's value, else by its position.
    QVariant key;
    const int keyColumn = KeyColumn(*m_recordset);
    if (const qsizetype row = CurrentRow(); row >= 0 && keyColumn >= 0)
        key = m_recordset->rows.At(row, keyColumn);
    ReloadRecordsetAt(key, GetPosition());
}

void CDatabaseLink::ReloadRecordsetAt(const QVariant& key, int position)
{
    CRecordset& set = *m_recordset;
    QString error;
    bool read = LoadRecordset(set, set.command, &error);
    if (read && set.rows.isEmpty() && !set.filter.isEmpty()) {
        // The filter finds nothing in the records as they are now.
        set.filter.clear();
        set.filterIsOwn = false;
        read = LoadRecordset(set, set.command, &error);
    }
    if (!read) {
        ShowReadFailure(error);
        if (m_server) {
            // No records while the server is away; its statement, filter,
            // sort and record are kept for when it is back.
            set.rows.clear();
            set.order.clear();
            set.current = -1;
            m_heldKey = key;
            m_heldPosition = position;
            m_heldRecordset = std::move(m_recordset);
        }
        m_recordset.reset();
        return;
    }
    ApplySort(set);
    m_reloadPlace = CReloadPlace();
    m_reloadPlace.key = key.isNull() ? QString() : FormatValue(key);
    m_reloadPlace.wasAt = position;
    if (set.order.isEmpty()) {
        m_reloadPlace.found = position < 1;
        return;
    }
    const int keyColumn = KeyColumn(set);
    if (!key.isNull() && keyColumn >= 0) {
        for (int i = 0; i < set.order.size(); ++i) {
            if (CompareValues(set.rows.At(set.order[i], keyColumn), key) == 0) {
                set.current = i;
                m_reloadPlace.found = true;
                return;
            }
        }
    }
    // No record shown before, or no key to find it by: where it was.
    m_reloadPlace.found = position < 1 || key.isNull() || keyColumn < 0;
    set.current = std::clamp(position, 1, int(set.order.size())) - 1;
}

QString CDatabaseLink::RereadReport() const
{
    const QString file = QDir::toNativeSeparators(QFileInfo(m_dataSource).fileName());
    const int count = GetRecordCount();
    QString text = QStringLiteral("%1 has changed since it was read, and has been read again: "
                                  "it now holds %2 %3.")
                       .arg(file)
                       .arg(count)
                       .arg(count == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    const CReloadPlace& place = m_reloadPlace;
    if (place.wasAt < 1)
        return text;
    const QString shown =
        place.key.isEmpty() ? QString() : QStringLiteral(" (%1 %2)").arg(m_keyField, place.key);
    if (place.found && !place.key.isEmpty()) {
        if (GetPosition() != place.wasAt)
            text += QStringLiteral("\n\nThe record shown%1 is record %2 now.")
                        .arg(shown)
                        .arg(GetPosition());
    } else if (count == 0) {
        text += QStringLiteral("\n\nThe record shown%1 is no longer in it.").arg(shown);
    } else if (shown.isEmpty()) {
        text += (m_keyField.isEmpty()
                     ? QStringLiteral("\n\nThe link has no key field to find the record shown "
                                      "again by: record %1 is shown, which may be another.")
                     : QStringLiteral("\n\nThe record shown has no key value to find it again "
                                      "by: record %1 is shown, which may be another."))
                    .arg(GetPosition());
    } else {
        text += QStringLiteral("\n\nThe record shown%1 is no longer in it: record %2 is shown "
                               "instead.")
                    .arg(shown)
                    .arg(GetPosition());
    }
    return text;
}

void CDatabaseLink::SetDatabaseType(int id)
{
    if (id < 0 || id >= kDatabaseTypeCount)
        id = 0;
    if (id != m_typeId)
        Disconnect();
    m_typeId = id;
}

QString CDatabaseLink::RefusedView(const QString& source, const QString& table, const QString& view,
                                   const QString& name) const
{
    if (view.isEmpty())
        return QString();
    const CConnectionParts parts = ParseConnectionText(source);
    // A refused connection string is told when the link connects.
    if (!ConnectionRefusal(parts).isEmpty())
        return QString();
    const QString statement = SplitQuery(view, table.isEmpty() ? QString() : QuoteName(table),
                                         SqlText::DialectOf(parts.driver, parts.odbcDriver))
                                  .first;
    CRefusedText refused;
    refused.why =
        ReadOnlySql::JudgeText(statement, parts.driver, &refused.detail, parts.odbcDriver);
    if (refused.why == ReadOnlySql::Refusal::None)
        return QString();
    refused.subject = CRefusedText::Subject::View;
    refused.name = name.isEmpty() ? TheCustomViewList().NameOfQuery(view) : name;
    refused.text = view;
    refused.driver = parts.driver;
    return RefusalMessage(refused);
}

void CDatabaseLink::ShowRefusal(const QString& refusal, int box)
{
    AppMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION, box);
}

QString CDatabaseLink::Refuse(const CRecordset& set, ReadOnlySql::Refusal why,
                              const QString& detail, bool boundValues)
{
    using Subject = CRefusedText::Subject;
    CRefusedText refused;
    refused.driver = DriverName();
    refused.why = why;
    refused.detail = detail;
    refused.boundValues = boundValues;
    if (!set.filter.isEmpty() && set.filterIsOwn) {
        refused.subject = Subject::Search;
        refused.name = m_sought.field;
        refused.text = m_sought.value.isNull() ? set.filter : m_sought.value;
    } else if (!set.filter.isEmpty()) {
        refused.text = set.filter;
        refused.name = TheFilterList().NameOf(set.filter);
    } else if (set.fromView) {
        refused.subject = Subject::View;
        refused.text = m_customViewQuery;
        refused.name = m_customViewName.isEmpty()
                           ? TheCustomViewList().NameOfQuery(m_customViewQuery)
                           : m_customViewName;
    } else if (!set.written.isEmpty()) {
        refused.text = set.written;
        refused.name = TheFilterList().NameOf(set.written);
    } else {
        refused.subject = Subject::Table;
        refused.text = m_tableName;
    }
    m_refused = true;
    m_refusedBox = RefusalBox(refused.subject);
    return RefusalMessage(refused);
}

void CDatabaseLink::ShowReadFailure(const QString& error) const
{
    // A cancelled reading, or a server given up on (told so once), adds
    // nothing to what the person knows.
    if (error.isEmpty())
        return;
    // The records read again for what the same action has read already (a
    // value of each element, the navigator after its station): their
    // failure was told.
    if (m_readingAgain && error == m_readFailure)
        return;
    m_readFailure = error;
    if (m_refused)
        ShowRefusal(error, m_refusedBox);
    else
        ShowError(error);
}

void CDatabaseLink::ShowError(const QString& error) const
{
    // A failure already told (a server given up on) is not told again.
    if (error.isEmpty())
        return;
    if (s_showError)
        s_showError(error);
    else
        AppMessageBox(QStringLiteral("\"%1\"").arg(ElideMiddle(error, 400)),
                      MB_OK | MB_ICONEXCLAMATION);
}

// --- tables and fields -------------------------------------------------------------

QStringList CDatabaseLink::TableNames()
{
    if (!IsConnected())
        return {};
    if (m_server) {
        QString error;
        const QStringList tables = ServerTables(&error);
        ShowError(error);
        return tables;
    }
    const QSqlDatabase db = Database();
    if (db.driverName() == QLatin1String("QSQLITE") &&
        db.databaseName() == QLatin1String(":memory:")) {
        QString error;
        const QStringList tables = ListFileSourceTables(m_typeId, m_dataSource, &error);
        if (!error.isEmpty())
            ShowError(error);
        return tables;
    }
    QStringList tables = db.tables(QSql::Tables);
    tables += db.tables(QSql::Views);
    return tables;
}

BOOL CDatabaseLink::OpenTable(const QString& name)
{
    if (!IsConnected())
        return FALSE;
    m_heldRecordset.reset();
    QSqlDatabase db = Database();
    QString table = name;
    if (m_server) {
        QString error;
        const QStringList known = ServerTables(&error);
        if (!error.isEmpty() || m_server->Broken()) {
            ShowError(error);
            return FALSE;
        }
        for (const QString& held : known) {
            if (held == table || held.compare(table, Qt::CaseInsensitive) == 0) {
                m_tableName = held;
                return TRUE;
            }
        }
        ShowError(QStringLiteral("The table \"%1\" does not exist.").arg(name));
        return FALSE;
    }
    if (db.databaseName() == QLatin1String(":memory:")) {
        if (table.isEmpty())
            GetDefaultTableName(table);
        bool loaded = false;
        for (const QString& held : db.tables()) {
            if (held.compare(table, Qt::CaseInsensitive) == 0) {
                loaded = true;
                table = held;
            }
        }
        if (!loaded && m_painting)
            return FALSE;
        if (!loaded && !ReadFileTable(table))
            return FALSE;
    }
    QStringList known = db.tables(QSql::Tables);
    known += db.tables(QSql::Views);
    for (const QString& held : std::as_const(known)) {
        if (held == table || held.compare(table, Qt::CaseInsensitive) == 0) {
            m_tableName = held;
            return TRUE;
        }
    }
    ShowError(QStringLiteral("The table \"%1\" does not exist.").arg(name));
    return FALSE;
}

bool CDatabaseLink::ReadFileTable(const QString& table)
{
    QSqlDatabase db = Database();
    QString error;
    m_loadCancelled = false;
    const CProgramStatements loading(db);
    ++m_filesRead;
    // What the file is read with, for ReopenIfChanged and
    // RereadChangedFile: its state before it is read, so that a change
    // while it is read shows the next time.
    const CFileRead read = FileStateOf(m_dataSource);
    CTextLoad load;
    if (m_typeId == kDatabaseTypeText) {
        QString schemaError;
        const QFileInfo file(m_dataSource);
        load.valid = ReadTextSchema(m_dataSource, &load.schema, &schemaError);
        load.size = file.size();
        load.modified = file.lastModified().toMSecsSinceEpoch();
    }
    const CReadingWindow window(m_dataSource);
    if (!LoadFileSource(m_typeId, m_dataSource, table, db, &error, m_excelHeader != FALSE)) {
        // A load the user cancelled needs no message.
        if (!m_loadCancelled)
            ShowError(error.isEmpty()
                          ? QStringLiteral("The table \"%1\" cannot be read.").arg(table)
                          : error);
        return false;
    }
    m_textLoad = load;
    m_fileRead = read;
    return true;
}

bool CDatabaseLink::ReadTablesNamedIn(const QString& sql)
{
    if (m_server || m_connectionName.isEmpty() || m_painting)
        return true;
    QSqlDatabase db = Database();
    if (db.databaseName() != QLatin1String(":memory:"))
        return true;
    if (!m_fileTablesListed) {
        QString error;
        m_fileTables = ListFileSourceTables(m_typeId, m_dataSource, &error);
        m_fileTablesListed = true;
    }
    // Named: the name stands in the text, not as a part of a longer word.
    const auto names = [&sql](const QString& table) {
        const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
        for (qsizetype at = sql.indexOf(table, 0, Qt::CaseInsensitive); at >= 0 && !table.isEmpty();
             at = sql.indexOf(table, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + table.size();
            if ((at == 0 || !word(sql[at - 1]) || !word(table.front())) &&
                (end == sql.size() || !word(sql[end]) || !word(table.back())))
                return true;
        }
        return false;
    };
    const QStringList held = db.tables();
    for (const QString& table : std::as_const(m_fileTables)) {
        if (held.contains(table, Qt::CaseInsensitive) || !names(table))
            continue;
        // One that cannot be read was said; the statement then reports the
        // table missing, and the next statement tries it again.
        if (!ReadFileTable(table) && m_loadCancelled)
            return false;
    }
    return true;
}

BOOL CDatabaseLink::GetDefaultTableName(QString& name) const
{
    if (!DatabaseTypeRow(m_typeId).folderBased)
        return FALSE;
    const QFileInfo info(NormalizeStoredPath(m_dataSource, QString()));
    if (m_typeId == kDatabaseTypeText) {
        name = info.fileName();
        const qsizetype dot = name.indexOf(u'.');
        if (dot >= 0)
            name[dot] = u'#';
    } else {
        name = info.completeBaseName();
    }
    return TRUE;
}

bool CDatabaseLink::TableHasColumn(const QString& name)
{
    if (!IsConnected() || m_tableName.isEmpty())
        return false;
    QSqlRecord record;
    if (m_server) {
        auto read = std::make_shared<QSqlRecord>();
        QString error;
        if (!RunOnServer(
                [read, table = m_tableName](QSqlDatabase& db, CServerCall& call) {
                    *read = db.record(table);
                    if (read->isEmpty())
                        call.CheckConnection(db);
                },
                &error)) {
            ShowError(error);
            return false;
        }
        record = *read;
    } else {
        record = Database().record(m_tableName);
    }
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CDatabaseLink::GetKeyField()
{
    if (!m_keyField.isEmpty())
        return m_keyField;
    if (!IsConnected() || m_tableName.isEmpty())
        return QString();
    if (m_server) {
        auto key = std::make_shared<QString>();
        QString error;
        if (!RunOnServer(
                [key, table = m_tableName](QSqlDatabase& db, CServerCall& call) {
                    const QSqlIndex index = db.primaryIndex(table);
                    if (index.count() > 0)
                        *key = index.fieldName(0);
                    else
                        call.CheckConnection(db);
                },
                &error))
            ShowError(error);
        return *key;
    }
    const QSqlIndex index = Database().primaryIndex(m_tableName);
    return index.count() > 0 ? index.fieldName(0) : QString();
}

QStringList CDatabaseLink::FieldNames()
{
    if (m_recordset)
        return m_recordset->names;
    const QScopedValueRollback columnsOnly(m_columnsOnly, true);
    if (!ReadRecordsAgain() && !m_recordset)
        return {};
    const QStringList names = m_recordset ? m_recordset->names : QStringList();
    CloseRecordset();
    return names;
}

int CDatabaseLink::GetFieldType(const QString& name)
{
    const bool own = !m_recordset;
    const QScopedValueRollback columnsOnly(m_columnsOnly, own);
    if (own)
        ReadRecordsAgain();
    int type = kTypeEmpty;
    const int index = FieldIndex(name);
    if (m_recordset && index >= 0)
        type = m_recordset->types.value(index);
    if (own)
        CloseRecordset();
    return type;
}

QString CDatabaseLink::GetFieldTypeName(int type) const
{
    // The text reader knows fewer types: dates are all DateTime, yes/no is
    // Bit, and whatever else it holds is Text.
    const bool text = m_typeId == kDatabaseTypeText;
    switch (type) {
    case 2:
    case 18:
        return QStringLiteral("Short");
    case 3:
    case 19:
        return QStringLiteral("Long");
    case 4:
        return QStringLiteral("Single");
    case 5:
        return QStringLiteral("Double");
    case 6:
        return QStringLiteral("Currency");
    case 7:
    case 133:
        return text ? QStringLiteral("DateTime") : QStringLiteral("Date");
    case 134:
        return text ? QStringLiteral("DateTime") : QStringLiteral("Time");
    case 135:
        return QStringLiteral("DateTime");
    case 11:
        return text ? QStringLiteral("Bit") : QStringLiteral("Boolean");
    case 16:
    case 17:
        return QStringLiteral("Byte");
    case 201:
    case 203:
        return QStringLiteral("Memo");
    default:
        break;
    }
    if (text)
        return QStringLiteral("Text");
    switch (type) {
    case 8:
    case 129:
    case 130:
    case 200:
    case 202:
        return QStringLiteral("Text");
    case 14:
    case 131:
    case 139:
        return QStringLiteral("Decimal");
    case 20:
    case 21:
        return QStringLiteral("Big Integer");
    case 72:
        return QStringLiteral("GUID");
    case 128:
    case 204:
    case 205:
        return QStringLiteral("Binary");
    default:
        return QStringLiteral("Unknown");
    }
}

// --- SQL text ---------------------------------------------------------------------------

namespace {

QString Quoted(const QString& text, char open, char close)
{
    // A bracketed name cannot hold a closing bracket in every dialect: such
    // a name takes the standard double quotes instead.
    if (open == '[' && close == ']' && text.contains(u']')) {
        QString inner = text;
        inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + inner + u'"';
    }
    QString inner = text;
    const QString closing(QChar::fromLatin1(close));
    inner.replace(closing, closing + closing);
    return QChar::fromLatin1(open) + inner + QChar::fromLatin1(close);
}

// A condition with each value quoted in the string delimiters taken out:
// the condition with the placeholder in each one's place, and the values in
// order (a doubled closing delimiter inside stands for one).
std::pair<QString, QStringList> QuotedValuesTakenOut(const QString& condition, QChar open,
                                                     QChar close, const QString& placeholder)
{
    QString text;
    QStringList values;
    text.reserve(condition.size());
    for (qsizetype i = 0; i < condition.size(); ++i) {
        if (condition[i] != open) {
            text += condition[i];
            continue;
        }
        QString value;
        qsizetype j = i + 1;
        while (j < condition.size()) {
            if (condition[j] == close) {
                if (j + 1 < condition.size() && condition[j + 1] == close) {
                    value += close;
                    j += 2;
                    continue;
                }
                break;
            }
            value += condition[j++];
        }
        text += placeholder;
        values << value;
        i = j;
    }
    return {text, values};
}

} // namespace

QString CDatabaseLink::QuoteName(const QString& text) const
{
    return Quoted(text, m_nameDelimiters[0], m_nameDelimiters[1]);
}

QString CDatabaseLink::QuoteString(const QString& text) const
{
    return Quoted(text, m_stringDelimiters[0], m_stringDelimiters[1]);
}

QString CDatabaseLink::QuoteDate(const QString& text) const
{
    return Quoted(text, m_dateDelimiters[0], m_dateDelimiters[1]);
}

QString CDatabaseLink::StartsWithCondition(const QString& field, const QString& text,
                                          const QStringList& sameValues, bool asText) const
{
    const QChar escape = u'\\';
    QString pattern;
    for (const QChar c : text) {
        if (c == escape || c == u'%' || c == u'_' || c == QChar::fromLatin1(m_wildcard))
            pattern += escape;
        pattern += c;
    }
    pattern += QChar::fromLatin1(m_wildcard);
    // The standard character type, which every server here casts its dates
    // and numbers to: PostgreSQL writes a date in ISO form, a number with a
    // point.
    const QString column = asText
                               ? QStringLiteral("CAST(%1 AS VARCHAR(255))").arg(QuoteName(field))
                               : QuoteName(field);
    const QString startsWith = QStringLiteral("%1 LIKE %2 ESCAPE %3")
                                   .arg(column, QuoteString(pattern),
                                        QuoteString(QString(escape)));
    if (sameValues.isEmpty())
        return startsWith;
    QStringList quoted;
    for (const QString& each : sameValues)
        quoted << QuoteString(each);
    return QStringLiteral("(%1 OR %2 IN (%3))")
        .arg(startsWith, QuoteName(field), quoted.join(QStringLiteral(", ")));
}

QString CDatabaseLink::StartsAsShownCondition(const QString& field, const QString& text,
                                              const QStringList& sameValues) const
{
    const int type = OpenFieldType(field);
    const bool date = CRecordFilter::IsDateType(type);
    const bool number = CRecordFilter::IsNumberType(type);
    // A server's LIKE takes text only: its values of any other type are
    // read as text, a date in ISO form, a number with a point, a time of
    // day or a GUID as the server writes it.
    const bool asText =
        m_server != nullptr && type != kTypeEmpty && !CRecordFilter::IsTextType(type);
    if (!date && !number)
        return StartsWithCondition(field, text, sameValues, asText);
    const QString column =
        asText ? QStringLiteral("CAST(%1 AS VARCHAR(255))").arg(QuoteName(field)) : QuoteName(field);
    QStringList any{StartsWithCondition(field, text, QStringList(), asText)};
    if (date) {
        // Dates shown in the user's short form are read so; those a file
        // holds as text are shown as they are held.
        const QLocale user;
        QString form;
        if (DatesShownInUserForm(field)) {
            form = type == kTypeDbTimeStamp ? user.dateTimeFormat(QLocale::ShortFormat)
                                            : user.dateFormat(QLocale::ShortFormat);
        }
        // Digits, blanks and the signs of an ISO date only: nothing to
        // escape.
        for (const QString& pattern : CRecordFilter::DateStartPatterns(text, form)) {
            any << QStringLiteral("%1 LIKE %2")
                       .arg(column, QuoteString(pattern + QChar::fromLatin1(m_wildcard)));
        }
    } else {
        QString from;
        QString below;
        bool negative = false;
        if (CRecordFilter::DecimalStartRange(text, &from, &below, &negative)) {
            const QString name = QuoteName(field);
            any << (negative ? QStringLiteral("(%1 > -%2 AND %1 <= -%3)").arg(name, below, from)
                             : QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(name, from, below));
        }
    }
    if (!sameValues.isEmpty()) {
        QStringList quoted;
        for (const QString& each : sameValues)
            quoted << QuoteString(each);
        any << QStringLiteral("%1 IN (%2)").arg(QuoteName(field), quoted.join(QStringLiteral(", ")));
    }
    return any.size() == 1 ? any.front() : u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

bool CDatabaseLink::DatesShownInUserForm(const QString& field) const
{
    // As the first value held shows: a date of the database in the
    // user's form, a text as it is.
    const int column = FieldIndex(field);
    if (m_recordset && column >= 0) {
        for (qsizetype row = 0; row < m_recordset->rows.size(); ++row) {
            const QVariant value = m_recordset->rows.At(row, column);
            if (value.isNull())
                continue;
            const int id = value.metaType().id();
            return id == QMetaType::QDate || id == QMetaType::QDateTime;
        }
    }
    return m_server != nullptr;
}

std::pair<QString, QString>
CDatabaseLink::SplitQuery(const QString& text, const QString& quotedTable, SqlText::Dialect dialect)
{
    auto [select, selectLength] = FindKeyword(text, QStringLiteral("SELECT"), dialect);
    // A statement that begins with WITH begins there, not at the SELECT of
    // its first part.
    if (const SqlText::CReading reading = SqlText::Read(text, dialect);
        select >= 0 && !reading.tokens.isEmpty()) {
        const qsizetype first = SqlText::NextCode(reading.tokens, 0);
        if (first < reading.tokens.size() && reading.tokens[first].kind == SqlText::Kind::Word &&
            reading.tokens[first].text.compare(QLatin1String("WITH"), Qt::CaseInsensitive) == 0 &&
            reading.tokens[first].at < select)
            select = reading.tokens[first].at;
    }
    const auto [where, whereLength] = FindKeyword(text, QStringLiteral("WHERE"), dialect);
    const auto [order, orderLength] = FindKeyword(text, QStringLiteral("ORDER BY"), dialect);
    Q_UNUSED(selectLength);
    Q_UNUSED(whereLength);
    QString statement;
    QString sort;
    if (!quotedTable.isEmpty()) {
        if (select < 0) {
            statement = QStringLiteral("SELECT * FROM ") + quotedTable;
        } else {
            qsizetype end = text.size();
            if (where >= 0)
                end = where;
            if (order >= 0 && order < end)
                end = order;
            statement = text.mid(select, end - select).trimmed();
        }
        qsizetype conditionStart = -1;
        if (where >= 0 && (order < 0 || where < order)) {
            conditionStart = where;
        } else if (where < 0 && select < 0 && order != 0 && !text.trimmed().isEmpty() &&
                   FindKeyword(text.trimmed(), QStringLiteral("ORDER BY"), dialect).first != 0) {
            statement += QStringLiteral(" WHERE");
            conditionStart = 0;
        }
        if (conditionStart >= 0) {
            const qsizetype end = order > conditionStart ? order : text.size();
            const QString condition = text.mid(conditionStart, end - conditionStart).trimmed();
            if (!condition.isEmpty())
                statement += u' ' + condition;
            else if (statement.endsWith(QStringLiteral(" WHERE")))
                statement.chop(6);
        }
        if (order >= 0)
            sort = TrimEnd(text.mid(order + orderLength), QStringLiteral(" ;\r\n\t")).trimmed();
    } else if (order >= 0) {
        sort = TrimEnd(text.mid(order + orderLength), QStringLiteral(" ;\r\n\t")).trimmed();
        statement = text.left(order).trimmed();
    } else {
        statement = text;
    }
    return {statement, sort};
}

QString CDatabaseLink::GetDefaultSql() const
{
    const QString key = m_keyField;
    if (!m_customViewQuery.isEmpty()) {
        // The view as a whole statement; its own ORDER BY is its sort, and
        // only a view without one is sorted by the key.
        auto [statement, sort] =
            SplitQuery(m_customViewQuery,
                       m_tableName.isEmpty() ? QString() : QuoteName(m_tableName), SqlDialect());
        if (sort.isEmpty() && !key.isEmpty())
            sort = QuoteName(key) + QStringLiteral(" ASC");
        return sort.isEmpty()
                   ? statement
                   : CodeOnly(statement, SqlDialect()) + QStringLiteral(" ORDER BY ") + sort;
    }
    if (!key.isEmpty()) {
        return QStringLiteral("SELECT * FROM %1 ORDER BY %2 ASC")
            .arg(QuoteName(m_tableName), QuoteName(key));
    }
    return QStringLiteral("SELECT * FROM %1").arg(QuoteName(m_tableName));
}

QString CDatabaseLink::GetCurrentSql(bool withFilter, bool withSort) const
{
    if (!m_recordset)
        return QString();
    QString sql = TrimEnd(m_recordset->command, QStringLiteral(" ;\r\n"));
    // The filter joins the statement's own condition as a whole (an OR in
    // either keeps its meaning); a view that names or groups its columns is
    // filtered as a sub-query, as the recordset itself is.
    if (withFilter && !m_recordset->filter.isEmpty())
        sql = CRecordFilter::AddCondition(sql, m_recordset->filter, SqlDialect());
    if (withSort && !m_recordset->sort.isEmpty())
        sql = CodeOnly(sql, SqlDialect()) + QStringLiteral(" ORDER BY ") + m_recordset->sort;
    return sql;
}

// --- recordset -------------------------------------------------------------------------

namespace {

// About the bytes a value takes in memory.
qint64 ValueBytes(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return 32 + 2 * qint64(static_cast<const QString*>(value.constData())->size());
    if (value.typeId() == QMetaType::QByteArray)
        return 32 + qint64(static_cast<const QByteArray*>(value.constData())->size());
    return 16;
}

// The first block of records; each next one twice the size before it, up
// to the largest (a record larger than that has a block of its own).
constexpr qsizetype kFirstBlock = 4096;
constexpr qsizetype kLargestBlock = qsizetype(1) << 20;
// The tag byte of a value: its form in the low bits, then the columns
// passed over since the value before (kManyGaps: more, in a number that
// follows).
constexpr int kFormBits = 3;
constexpr int kManyGaps = 31;

uchar* PutNumber(uchar* to, quint64 n)
{
    while (n >= 0x80) {
        *to++ = uchar(n | 0x80);
        n >>= 7;
    }
    *to++ = uchar(n);
    return to;
}

quint64 TakeNumber(const uchar*& from)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = *from++;
        n |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return n;
    }
}

// The most bytes PutNumber writes.
constexpr qsizetype kNumberBytes = 10;

} // namespace

// A value found in a record: its form and what its bytes say.
struct CRecordRows::CCell
{
    Form form = Form::End;
    quint64 number = 0;
    const uchar* at = nullptr;
    qsizetype length = 0;
};

void CRecordRows::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_blockSize = 0;
    m_used = 0;
    m_blockBytes = 0;
    m_starts.clear();
    m_starts.squeeze();
    m_building = -1;
    m_lastColumn = -1;
    m_valueCount = 0;
    std::deque<QVariant>().swap(m_others);
}

void CRecordRows::Append(const QVector<QVariant>& record)
{
    AppendEmpty();
    for (int c = 0; c < record.size(); ++c)
        AddValue(c, record[c]);
}

void CRecordRows::AppendEmpty()
{
    m_starts.append(0);
    Begin(m_starts.size() - 1);
}

void CRecordRows::Begin(qsizetype record)
{
    // Records begin at even places, so that a text of two bytes a
    // character lies at an even place however its record is moved.
    m_used += m_used & 1;
    if (m_blocks.empty() || m_used + 1 > m_blockSize) {
        m_blockSize = std::min(m_blocks.empty() ? kFirstBlock : 2 * m_blockSize, kLargestBlock);
        m_blocks.push_back(std::make_unique_for_overwrite<uchar[]>(size_t(m_blockSize)));
        m_blockBytes += m_blockSize;
        m_used = 0;
    }
    m_starts[record] = Place(qsizetype(m_blocks.size()) - 1, m_used);
    m_blocks.back()[m_used++] = uchar(Form::End);
    m_building = record;
    m_lastColumn = -1;
}

bool CRecordRows::Put(int column, Form form, const uchar* bytes, qsizetype size,
                      qsizetype textBytes, const void* text)
{
    if (m_building < 0)
        AppendEmpty();
    if (column <= m_lastColumn)
        return false;
    // The tag, the gap, the bytes, a byte to bring a text to an even place,
    // the text and the end: when they do not fit after the record so far,
    // the record moves to a new block, twice what it needs when it is
    // larger than the largest, so that a huge record is moved a few times
    // only. A record that had its block to itself takes its block along.
    const qsizetype most = 1 + kNumberBytes + size + 1 + textBytes;
    if (m_used + most > m_blockSize) {
        const quint64 start = m_starts[m_building];
        const qsizetype offset = qsizetype(start & 0xFFFFFFFF);
        const qsizetype length = m_used - offset;
        const qsizetype blockSize =
            std::max(std::min(2 * m_blockSize, kLargestBlock), 2 * (length + most));
        auto block = std::make_unique_for_overwrite<uchar[]>(size_t(blockSize));
        std::memcpy(block.get(), m_blocks.back().get() + offset, size_t(length));
        if (offset == 0) {
            m_blockBytes -= m_blockSize;
            m_blocks.back() = std::move(block);
        } else {
            m_blocks.push_back(std::move(block));
        }
        m_blockSize = blockSize;
        m_blockBytes += blockSize;
        m_used = length;
        m_starts[m_building] = Place(qsizetype(m_blocks.size()) - 1, 0);
    }
    uchar* const base = m_blocks.back().get();
    uchar* to = base + m_used - 1;
    const int gap = column - m_lastColumn - 1;
    *to++ = uchar(quint8(form) | (std::min(gap, kManyGaps) << kFormBits));
    if (gap >= kManyGaps)
        to = PutNumber(to, quint64(gap - kManyGaps));
    if (size > 0)
        std::memcpy(to, bytes, size_t(size));
    to += size;
    if (form == Form::Utf16 && ((to - base) & 1))
        *to++ = 0;
    if (textBytes > 0) {
        std::memcpy(to, text, size_t(textBytes));
        to += textBytes;
    }
    *to++ = uchar(Form::End);
    m_used = to - base;
    m_lastColumn = column;
    ++m_valueCount;
    return true;
}

void CRecordRows::AddValue(int column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return;
    uchar head[kNumberBytes];
    switch (value.typeId()) {
    case QMetaType::LongLong: {
        const qint64 n = value.toLongLong();
        const quint64 zigzag = (quint64(n) << 1) ^ quint64(n >> 63);
        Put(column, Form::Integer, head, PutNumber(head, zigzag) - head);
        return;
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        Put(column, Form::Real, reinterpret_cast<const uchar*>(&d), sizeof d);
        return;
    }
    case QMetaType::QString:
        // A null text is held as it is, apart from an empty one.
        if (const QString* text = static_cast<const QString*>(value.constData()); !text->isNull()) {
            AddText(column, QStringView(*text));
            return;
        }
        break;
    default:
        break;
    }
    if (Put(column, Form::Other, head, PutNumber(head, m_others.size()) - head))
        m_others.push_back(value);
}

void CRecordRows::AddText(int column, QStringView text)
{
    const char16_t* units = text.utf16();
    if (!std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x100; })) {
        uchar head[kNumberBytes];
        Put(column, Form::Utf16, head, PutNumber(head, quint64(text.size())) - head,
            text.size() * qsizetype(sizeof(char16_t)), units);
        return;
    }
    // Narrowed where it is small enough to lie in a buffer of its own.
    QVarLengthArray<char, 256> narrow(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        narrow[i] = char(units[i]);
    AddText(column, QLatin1StringView(narrow.constData(), narrow.size()));
}

void CRecordRows::AddText(int column, QLatin1StringView text)
{
    uchar head[kNumberBytes];
    Put(column, Form::Latin1, head, PutNumber(head, quint64(text.size())) - head, text.size(),
        text.data());
}

const uchar* CRecordRows::RecordData(qsizetype record) const
{
    const quint64 start = m_starts[record];
    return m_blocks[size_t(start >> 32)].get() + (start & 0xFFFFFFFF);
}

template <typename Visit> void CRecordRows::Walk(qsizetype record, Visit&& visit) const
{
    const uchar* const begin = RecordData(record);
    const uchar* at = begin;
    int column = -1;
    while (true) {
        const uchar tag = *at++;
        CCell cell;
        cell.form = Form(tag & ((1 << kFormBits) - 1));
        int gap = tag >> kFormBits;
        if (gap == kManyGaps)
            gap += int(TakeNumber(at));
        column += gap + 1;
        switch (cell.form) {
        case Form::Integer:
        case Form::Other:
            cell.number = TakeNumber(at);
            break;
        case Form::Real:
            std::memcpy(&cell.number, at, sizeof cell.number);
            at += sizeof cell.number;
            break;
        case Form::Latin1:
            cell.length = qsizetype(TakeNumber(at));
            cell.at = at;
            at += cell.length;
            break;
        case Form::Utf16:
            cell.length = qsizetype(TakeNumber(at));
            at += (at - begin) & 1;
            cell.at = at;
            at += cell.length * qsizetype(sizeof(char16_t));
            break;
        case Form::End:
            return;
        }
        if (!visit(column, cell))
            return;
    }
}

bool CRecordRows::Find(qsizetype record, int column, CCell* cell) const
{
    if (record < 0 || record >= m_starts.size() || column < 0)
        return false;
    bool found = false;
    Walk(record, [&](int at, const CCell& held) {
        if (at == column) {
            *cell = held;
            found = true;
        }
        return at < column;
    });
    return found;
}

QVariant CRecordRows::ValueOf(const CCell& cell) const
{
    switch (cell.form) {
    case Form::Integer:
        return QVariant(qlonglong((cell.number >> 1) ^ (~(cell.number & 1) + 1)));
    case Form::Real:
        return QVariant(std::bit_cast<double>(cell.number));
    case Form::Latin1:
        // An empty text is one too, not a null one.
        return QVariant(
            cell.length == 0
                ? QString(0, QChar())
                : QString::fromLatin1(reinterpret_cast<const char*>(cell.at), cell.length));
    case Form::Utf16:
        return QVariant(QString(reinterpret_cast<const QChar*>(cell.at), cell.length));
    case Form::Other:
        return m_others[size_t(cell.number)];
    case Form::End:
        break;
    }
    return QVariant();
}

QVariant CRecordRows::At(qsizetype record, int column) const
{
    CCell cell;
    return Find(record, column, &cell) ? ValueOf(cell) : QVariant();
}

bool CRecordRows::TextAt(qsizetype record, int column, QAnyStringView* text) const
{
    CCell cell;
    if (!Find(record, column, &cell))
        return false;
    switch (cell.form) {
    case Form::Latin1:
        *text = QLatin1StringView(reinterpret_cast<const char*>(cell.at), cell.length);
        return true;
    case Form::Utf16:
        *text = QStringView(reinterpret_cast<const char16_t*>(cell.at), cell.length);
        return true;
    case Form::Other:
        if (const QVariant& value = m_others[size_t(cell.number)];
            value.typeId() == QMetaType::QString) {
            *text = QStringView(*static_cast<const QString*>(value.constData()));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CRecordRows::Set(qsizetype record, int column, const QVariant& value)
{
    if (record < 0 || record >= m_starts.size() || column < 0)
        return;
    CCell held;
    const bool keep = value.isValid() && !value.isNull();
    if (!keep && !Find(record, column, &held))
        return;
    // The record is written again at the end, its value of the column
    // replaced; the bytes it took before stay unused until the records are
    // cleared.
    std::vector<std::pair<int, QVariant>> values;
    Walk(record, [&](int at, const CCell& cell) {
        if (keep && at > column && (values.empty() || values.back().first < column))
            values.emplace_back(column, value);
        if (at != column)
            values.emplace_back(at, ValueOf(cell));
        else if (keep)
            values.emplace_back(column, value);
        if (cell.form == Form::Other)
            m_others[size_t(cell.number)] = QVariant();
        --m_valueCount;
        return true;
    });
    if (keep && (values.empty() || values.back().first < column))
        values.emplace_back(column, value);
    Begin(record);
    for (const auto& [at, v] : values)
        AddValue(at, v);
}

qint64 CRecordRows::HeldBytes() const
{
    qint64 bytes = m_blockBytes + qint64(m_starts.capacity()) * qint64(sizeof(quint64));
    for (const QVariant& value : m_others)
        bytes += qint64(sizeof(QVariant)) + ValueBytes(value);
    return bytes;
}

namespace {

QVariant YesNoValue(const QVariant& value);

// The kinds of value SQLite's ODBC driver gives a column, by the type the
// column is declared with.
enum class DriverKind
{
    AsStored, // as SQLite keeps them (integers, binary values)
    Text,
    Number,
    YesNo,
    Date,
    DateTime,
    Time,
};

// What SQLite's ODBC driver makes of a declared type, by its first letters
// as the driver reads it: DATE, DATETIME and TIMESTAMP give dates, TIME a
// time of day, NUMERIC, REAL, FLOAT and DOUBLE numbers, BOOL and BIT yes or
// no; a whole-number type and a column declared with none give what SQLite
// keeps, and every other type (DECIMAL among them) texts.
DriverKind SqliteOdbcKind(QStringView declared)
{
    const QString type = declared.trimmed().toString().toLower();
    if (type.isEmpty())
        return DriverKind::AsStored;
    const auto starts = [&type](const char* head) { return type.startsWith(QLatin1String(head)); };
    if (starts("timestamp") || starts("datetime"))
        return DriverKind::DateTime;
    if (starts("time"))
        return DriverKind::Time;
    if (starts("date"))
        return DriverKind::Date;
    if (starts("numeric") || starts("real") || starts("float") || starts("double"))
        return DriverKind::Number;
    if (starts("bool") || starts("bit"))
        return DriverKind::YesNo;
    if (type.contains(QLatin1String("int")))
        return DriverKind::AsStored;
    if (starts("blob") || starts("binary") || starts("varbinary"))
        return DriverKind::AsStored;
    return DriverKind::Text;
}

// A value of a column brought to the kind SQLite's ODBC driver gives it: a
// date, a date with its time or a time of day read from the ISO text SQLite
// keeps it as, a number from its text. A value that does not read so stays
// as it is.
QVariant AsDriverGives(DriverKind kind, const QVariant& value)
{
    if (value.isNull())
        return value;
    const bool text = value.typeId() == QMetaType::QString;
    const QString s = text ? value.toString().trimmed() : QString();
    const auto timeOfDay = [](QStringView t) {
        // hh:mm, hh:mm:ss and hh:mm:ss.fff; the fraction is not shown.
        if (t.endsWith(u'Z'))
            t.chop(1);
        const qsizetype dot = t.indexOf(u'.');
        if (dot >= 0)
            t = t.left(dot);
        for (const char16_t* form : {u"hh:mm:ss", u"hh:mm", u"h:mm:ss", u"h:mm"}) {
            const QTime time = QTime::fromString(t.toString(), QString::fromUtf16(form));
            if (time.isValid())
                return time;
        }
        return QTime();
    };
    switch (kind) {
    case DriverKind::Date:
    case DriverKind::DateTime: {
        if (!text || s.size() < 10)
            return value;
        const QDate date = QDate::fromString(s.left(10), u"yyyy-MM-dd");
        if (!date.isValid())
            return value;
        if (kind == DriverKind::Date)
            return QVariant(date);
        if (s.size() == 10)
            return QVariant(QDateTime(date, QTime(0, 0)));
        if (s[10] != u' ' && s[10] != u'T')
            return value;
        const QTime time = timeOfDay(QStringView(s).mid(11).trimmed());
        return time.isValid() ? QVariant(QDateTime(date, time)) : value;
    }
    case DriverKind::Time: {
        if (!text)
            return value;
        const QTime time =
            timeOfDay(s.size() > 11 && (s[10] == u' ' || s[10] == u'T') ? QStringView(s).mid(11)
                                                                        : QStringView(s));
        return time.isValid() ? QVariant(time) : value;
    }
    case DriverKind::Number: {
        if (value.typeId() == QMetaType::LongLong)
            return QVariant(value.toDouble());
        if (!text)
            return value;
        bool ok = false;
        const double number = s.toDouble(&ok);
        return ok && std::isfinite(number) ? QVariant(number) : value;
    }
    case DriverKind::YesNo:
        if (const QVariant yes = YesNoValue(value); yes.isValid())
            return yes;
        return value;
    case DriverKind::Text:
    case DriverKind::AsStored:
        break;
    }
    return value;
}

// What a statement gave: its fields and records, or why it gave none.
struct CRecordsRead
{
    bool ok = false;
    // By field: the digits after the separator its numbers show with (a
    // text file's column declared with them), or kMinuteTextLength for its
    // dates with times written to the minute; 0 for none.
    QVector<int> scales;
    QStringList names;
    QVector<int> types;
    // By field, on an SQLite file named in an ODBC text: the kind of value
    // SQLite's ODBC driver gives for its declared type. Empty otherwise.
    QVector<DriverKind> driverKinds;
    CRecordRows rows;
    ReadOnlySql::Refusal refusal = ReadOnlySql::Refusal::None;
    QString function;
    bool tooMany = false;
    QString error;
    // The fields of which a value was cut to what an element holds.
    QSet<int> cut;
    // The field whose value would have been longer than an SQLite
    // connection makes one (kMaxValueBytes); empty when none.
    QString tooLong;
    bool tooBig = false;
};

// Whether the SQLite connection's last error says a value grew past the
// connection's bound; error: the error as told.
bool IsTooBig(sqlite3* handle, const QString& error)
{
    return handle && (sqlite3_extended_errcode(handle) == SQLITE_TOOBIG ||
                      error.contains(QLatin1String("string or blob too big")));
}

// The field of a statement whose value grows past the connection's bound:
// each field is read alone until one stops so. Empty when none does (the
// statement stops so elsewhere, as in its sorting).
QString TooBigField(sqlite3* handle, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &statement,
                             nullptr) != SQLITE_OK ||
        !statement) {
        sqlite3_finalize(statement);
        return QString();
    }
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    sqlite3_finalize(statement);
    for (const QString& name : std::as_const(names)) {
        if (name.isEmpty() || names.count(name) > 1)
            continue;
        const QString alone = QStringLiteral("SELECT \"%1\" FROM (%2)")
                                  .arg(QString(name).replace(u'"', QStringLiteral("\"\"")), sql);
        sqlite3_stmt* one = nullptr;
        if (sqlite3_prepare16_v2(handle, alone.utf16(), int(alone.size() * sizeof(QChar)), &one,
                                 nullptr) != SQLITE_OK ||
            !one) {
            sqlite3_finalize(one);
            continue;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(one)) == SQLITE_ROW) {
        }
        sqlite3_finalize(one);
        if (step == SQLITE_TOOBIG)
            return name;
        if (step != SQLITE_DONE)
            return QString(); // stopped for another reason: its budget
    }
    return QString();
}

// Reads the records of a statement the read-only guard let through from the
// SQLite engine itself: a null value is passed over without being made into
// a value first, so that a wide table of few values reads in the time its
// values take. The values are those Qt's driver gives (64-bit integers,
// doubles, texts and binary values).
void ReadSqliteRecords(sqlite3* handle, const QString& sql, int columns, CRecordsRead& out)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &statement,
                             nullptr) != SQLITE_OK ||
        !statement) {
        out.error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        return;
    }
    const int count = std::min(columns, sqlite3_column_count(statement));
    qint64 bytes = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        out.rows.AppendEmpty();
        for (int i = 0; i < count; ++i) {
            QVariant value;
            const DriverKind kind = out.driverKinds.value(i, DriverKind::AsStored);
            int stored = sqlite3_column_type(statement, i);
            // A number in a column the driver gives texts: as SQLite writes it.
            if (kind == DriverKind::Text && (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT))
                stored = SQLITE_TEXT;
            switch (stored) {
            case SQLITE_NULL:
                continue;
            case SQLITE_INTEGER:
                value = QVariant(qlonglong(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                value = QVariant(sqlite3_column_double(statement, i));
                break;
            case SQLITE_BLOB: {
                const int size = sqlite3_column_bytes(statement, i);
                if (size > CDatabaseLink::kMaxFieldChars / 2)
                    out.cut.insert(i);
                value = BoundedValue(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)), size));
                break;
            }
            default: {
                // A text is held where SQLite has it, cut as BoundedValue
                // cuts it: one of ASCII characters as its UTF-8 bytes.
                const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                const qsizetype size = sqlite3_column_bytes(statement, i);
                constexpr qsizetype limit = CDatabaseLink::kMaxFieldChars;
                if (kind != DriverKind::AsStored && kind != DriverKind::Text && utf8 &&
                    size <= 64) {
                    // A date or number the driver reads from the text.
                    const QVariant typed = AsDriverGives(kind, QString::fromUtf8(utf8, size));
                    if (typed.typeId() != QMetaType::QString) {
                        bytes += ValueBytes(typed);
                        out.rows.AddValue(i, typed);
                        continue;
                    }
                }
                if (utf8 && std::all_of(utf8, utf8 + size, [](char c) { return c >= 0; })) {
                    if (size > limit)
                        out.cut.insert(i);
                    const QLatin1StringView ascii(utf8, std::min(size, limit));
                    out.rows.AddText(i, ascii);
                    bytes += 32 + 2 * qint64(ascii.size());
                } else {
                    const QStringView whole = QStringView(
                        static_cast<const char16_t*>(sqlite3_column_text16(statement, i)),
                        sqlite3_column_bytes16(statement, i) / qsizetype(sizeof(char16_t)));
                    if (whole.size() > limit)
                        out.cut.insert(i);
                    const QStringView text = whole.left(limit);
                    out.rows.AddText(i, text);
                    bytes += 32 + 2 * qint64(text.size());
                }
                continue;
            }
            }
            if (kind != DriverKind::AsStored)
                value = AsDriverGives(kind, value);
            bytes += ValueBytes(value);
            out.rows.AddValue(i, value);
        }
        if (out.rows.size() > CDatabaseLink::s_maxRecords ||
            bytes > CDatabaseLink::s_maxRecordBytes) {
            out.tooMany = true;
            out.rows.clear();
            sqlite3_finalize(statement);
            return;
        }
    }
    if (step != SQLITE_DONE) {
        out.error = QString::fromUtf8(sqlite3_errmsg(handle));
        out.tooBig = IsTooBig(handle, out.error);
        out.rows.clear();
        sqlite3_finalize(statement);
        if (out.tooBig)
            out.tooLong = TooBigField(handle, sql);
        return;
    }
    sqlite3_finalize(statement);
    out.ok = true;
}

// The fields of a statement on SQLite that come straight from a column of
// real numbers declared with the digits they were written with: those
// digits, and the field is a Double (the declared type is none Qt knows).
void ReadDeclaredScales(sqlite3* handle, const QString& sql, CRecordsRead& out, bool typedAsOdbc)
{
    out.scales.fill(0, out.types.size());
    if (typedAsOdbc)
        out.driverKinds.fill(DriverKind::AsStored, out.types.size());
    sqlite3_stmt* statement = nullptr;
    // Prepared only, never stepped: it reads no record.
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &statement,
                             nullptr) == SQLITE_OK &&
        statement) {
        const int count = std::min(int(out.types.size()), sqlite3_column_count(statement));
        for (int i = 0; i < count; ++i) {
            const auto* declared =
                static_cast<const char16_t*>(sqlite3_column_decltype16(statement, i));
            if (typedAsOdbc) {
                // As SQLite's ODBC driver types the column, whatever it holds.
                const DriverKind kind =
                    SqliteOdbcKind(declared ? QStringView(declared) : QStringView());
                out.driverKinds[i] = kind;
                switch (kind) {
                case DriverKind::Date:
                    out.types[i] = kTypeDbDate;
                    break;
                case DriverKind::DateTime:
                    out.types[i] = kTypeDbTimeStamp;
                    break;
                case DriverKind::Time:
                    out.types[i] = kTypeDbTime;
                    break;
                case DriverKind::Number:
                    out.types[i] = kTypeDouble;
                    break;
                case DriverKind::YesNo:
                    out.types[i] = kTypeBoolean;
                    break;
                case DriverKind::Text:
                    out.types[i] = kTypeVarWChar;
                    break;
                case DriverKind::AsStored:
                    break;
                }
                continue;
            }
            if (const int scale = declared ? ScaleOfDeclaredType(QStringView(declared)) : 0) {
                out.scales[i] = scale;
                out.types[i] = kTypeDouble;
            } else if (declared && out.types[i] == kTypeVarWChar) {
                // SQLite keeps a date as text; the declared type says it is
                // one (a file's dates are read into such columns). A file's
                // times written to the minute show so.
                const QStringView type(declared);
                static const QString minutes =
                    QStringLiteral("DATETIME(%1)").arg(kMinuteTextLength);
                if (type.compare(u"DATE", Qt::CaseInsensitive) == 0) {
                    out.types[i] = kTypeDbDate;
                } else if (type.compare(u"DATETIME", Qt::CaseInsensitive) == 0) {
                    out.types[i] = kTypeDbTimeStamp;
                } else if (type.compare(minutes, Qt::CaseInsensitive) == 0) {
                    out.types[i] = kTypeDbTimeStamp;
                    out.scales[i] = kMinuteTextLength;
                }
            }
        }
    }
    sqlite3_finalize(statement);
}

// The digits after the separator a server's decimal field is declared
// with (PostgreSQL numeric(8,2), an ODBC column of SQL_NUMERIC or
// SQL_DECIMAL with 2 decimal digits, as the driver reports it): its values
// show with that many, as the server keeps them; 0 for any other field and
// for a decimal of no declared scale. The values come as real numbers, so
// no more digits show than those hold (15).
int DeclaredDecimalScale(const QSqlDatabase& db, const QSqlField& field)
{
    // PostgreSQL's numeric type; ODBC's SQL_NUMERIC and SQL_DECIMAL.
    constexpr int kPostgresNumeric = 1700;
    constexpr int kOdbcNumeric = 2;
    constexpr int kOdbcDecimal = 3;
    constexpr int kMostDigits = 15;
    const QString driver = db.driverName();
    const bool odbc = driver == QLatin1String("QODBC");
    const bool decimal = driver == QLatin1String("QPSQL") ? field.typeID() == kPostgresNumeric
                         : odbc ? field.typeID() == kOdbcNumeric || field.typeID() == kOdbcDecimal
                                : false;
    if (!decimal || field.metaType().id() != QMetaType::Double || field.precision() <= 0)
        return 0;
    // PostgreSQL's ODBC driver gives a numeric declared without a scale as
    // 28 digits with 6 decimals, which the server does not hold: its values
    // are shown as they are, as through PostgreSQL's own link.
    constexpr int kOdbcUndeclaredDigits = 28;
    constexpr int kOdbcUndeclaredScale = 6;
    if (odbc && db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL &&
        field.length() == kOdbcUndeclaredDigits && field.precision() == kOdbcUndeclaredScale)
        return 0;
    return std::min(field.precision(), kMostDigits);
}

// The fields of a statement run through ODBC that hold yes/no values: an
// SQL_BIT column, or one the driver names bool or boolean (PostgreSQL's ODBC
// driver hands these over as the characters 1 and 0 unless told
// otherwise). Their values read TRUE and FALSE, as through every link.
QVector<bool> OdbcBooleanColumns(const QSqlDatabase& db, const QSqlQuery& query,
                                 const QSqlRecord& record)
{
    QVector<bool> yesNo(record.count(), false);
    if (db.driverName() != QLatin1String("QODBC") || !query.result())
        return yesNo;
    const QVariant handle = query.result()->handle();
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (handle.isValid() && handle.constData() && handle.metaType().sizeOf() == sizeof(void*))
        statement = *static_cast<void* const*>(handle.constData());
    for (int i = 0; i < record.count(); ++i) {
        if (record.field(i).typeID() == SQL_BIT) {
            yesNo[i] = true;
            continue;
        }
        if (!statement)
            continue;
        SQLCHAR name[64] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLColAttribute(statement, SQLUSMALLINT(i + 1), SQL_DESC_TYPE_NAME,
                                           name, SQLSMALLINT(sizeof name - 1), &length, nullptr)))
            continue;
        const QByteArray type =
            QByteArray(reinterpret_cast<const char*>(name),
                       std::clamp<qsizetype>(length, 0, qsizetype(sizeof name - 1)))
                .toLower();
        yesNo[i] = type == "bool" || type == "boolean";
    }
    return yesNo;
}

// A yes/no value as an ODBC driver hands it over (1 and 0, true and false,
// t and f, as a number or as text); invalid when it is none.
QVariant YesNoValue(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("-1") || text == QLatin1String("t") ||
        text == QLatin1String("true"))
        return QVariant(true);
    if (text == QLatin1String("0") || text == QLatin1String("f") || text == QLatin1String("false"))
        return QVariant(false);
    return QVariant();
}

// Whether a field of a PostgreSQL server holds values of one size, or of a
// size bounded far below what the link reads (numbers of every kind, yes/no,
// dates and times, GUIDs), by the type its driver gives: PostgreSQL's own
// type through its link, the ODBC type through ODBC. Such a field goes
// through the bound untouched, and keeps what its type declares (a
// numeric's scale).
bool BoundedBySize(bool odbc, int type)
{
    if (odbc) {
        switch (type) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_GUID:
            return true;
        default:
            return false;
        }
    }
    // bool, int8, int2, int4, oid, float4, float8, money, date, time,
    // timestamp, timestamptz, interval, numeric, timetz, uuid.
    static constexpr int kSized[] = {16,   20,   21,   23,   26,   700,  701,  790,
                                     1082, 1083, 1114, 1184, 1186, 1700, 1266, 2950};
    return std::find(std::begin(kSized), std::end(kSized), type) != std::end(kSized);
}

// A statement on a PostgreSQL server as the link sends it, so that no value
// longer than the link reads ever leaves the server: the server withholds
// such a value (null in its place), and a last field says which field held
// one in the record (its number from 1, 0 for none), which stops the
// reading. The statement's own fields keep their places, types and order.
struct CBoundedStatement
{
    // The fields of the statement as written (from a run that gives no
    // records); empty when it was run as written.
    QStringList names;
    // Whether the last field is the one that says which field was too long.
    bool flagged = false;
};

// Runs sql on a PostgreSQL server, bounded so (see CBoundedStatement).
bool ExecBounded(QSqlDatabase& db, CServerCall& call, QSqlQuery& query, const QString& sql,
                 CBoundedStatement& bounded)
{
    bounded = CBoundedStatement();
    // Nothing of the text's end (a ';', a comment) takes in what follows it.
    const QString inner = CodeOnly(sql, SqlText::Dialect::PostgreSQL);
    // Read whole (it gives no record) and ended, its prepared statement
    // too, before the statement itself runs: nothing of it may reach the
    // connection while the statement's records arrive.
    QSqlRecord record;
    bool described = false;
    {
        QSqlQuery probe(db);
        described = call.Exec(
            probe, QStringLiteral("SELECT * FROM (\n%1\n) tabrel_inner LIMIT 0").arg(inner));
        if (described)
            record = probe.record();
    }
    // A statement that does not run within another (one that would write,
    // which the read-only transaction refuses) runs as written, for the
    // server's own answer.
    if (!described)
        return call.Exec(query, sql);
    const bool odbc = db.driverName() == QLatin1String("QODBC");
    QStringList fields;
    QStringList checks;
    for (int i = 0; i < record.count(); ++i) {
        const QString field = QStringLiteral("tabrel_bounded.c%1").arg(i + 1);
        if (BoundedBySize(odbc, record.field(i).typeID())) {
            fields << field;
            continue;
        }
        // As the value's text: what the server sends, and its length
        // without reading a stored value whole.
        const QString tooLong = QStringLiteral("octet_length(%1::text) > %2")
                                    .arg(field)
                                    .arg(CDatabaseLink::kMaxValueBytes);
        fields << QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END").arg(tooLong, field);
        checks << QStringLiteral("WHEN %1 THEN %2").arg(tooLong).arg(i + 1);
    }
    if (checks.isEmpty())
        return call.Exec(query, sql);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << QStringLiteral("c%1").arg(i + 1);
    for (int i = 0; i < record.count(); ++i)
        bounded.names << record.fieldName(i);
    bounded.flagged = true;
    // The inner statement stays as one (OFFSET 0), so that it runs once,
    // in its own order.
    return call.Exec(query,
                     QStringLiteral("SELECT %1, CASE %2 ELSE 0 END FROM (SELECT * FROM (\n%3\n) "
                                    "tabrel_inner OFFSET 0) tabrel_bounded(%4)")
                         .arg(fields.join(QStringLiteral(", ")), checks.join(u' '), inner,
                              columns.join(QStringLiteral(", "))));
}

// Runs a statement from the sign or the user, read-only, and reads what it
// gives; call is the server call it runs in, or null on an SQLite
// connection.
void ReadRecords(QSqlDatabase& db, const QString& sql, const QVariantList& values, bool columnsOnly,
                 CServerCall* call, CRecordsRead& out, bool typedAsOdbc = false)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    CReadOnlyStatement reading(db);
    CBoundedStatement bounded;
    if (call) {
        call->SetRowLimit(CDatabaseLink::s_maxRecords + 1);
        call->SetValueLimit(CDatabaseLink::kMaxValueBytes + 1);
        call->SetValues(values);
        reading.SetValuesBound(!values.isEmpty());
        // A PostgreSQL server (through its own link or ODBC) withholds a
        // value longer than the link reads; the statement is judged as
        // written, and this frame of the link's own is put around it.
        if (ReadOnlySql::ServerOf(db) == QLatin1String("PostgreSQL"))
            reading.SetRunner([&db, call, &bounded](QSqlQuery& q, const QString& text) {
                return ExecBounded(db, *call, q, text, bounded);
            });
        else
            reading.SetRunner(
                [call](QSqlQuery& q, const QString& text) { return call->Exec(q, text); });
    }
    if (!reading.Exec(query, sql, &out.error)) {
        out.refusal = reading.Refused();
        out.function = reading.RefusedFunction();
        if (sqlite3* handle = call ? nullptr : ReadOnlySql::SqliteHandle(db);
            out.refusal == ReadOnlySql::Refusal::None && IsTooBig(handle, out.error)) {
            out.tooBig = true;
            out.tooLong = TooBigField(handle, sql);
        }
        return;
    }
    QSqlRecord record = query.record();
    // The field that says which field held a value too long is none of the
    // statement's.
    const int flag = bounded.flagged ? int(record.count()) - 1 : -1;
    if (flag >= 0)
        record.remove(flag);
    // PostgreSQL hands GUIDs over as plain text: they are read as GUIDs.
    constexpr int kPostgresUuid = 2950;
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    QVector<int> guidColumns;
    for (int i = 0; i < record.count(); ++i) {
        out.names << (flag >= 0 ? bounded.names.value(i) : record.fieldName(i));
        const QSqlField field = record.field(i);
        if (postgres && field.typeID() == kPostgresUuid) {
            out.types << kTypeGuid;
            guidColumns << i;
        } else {
            out.types << TypeCodeOf(field.metaType());
        }
    }
    const QVector<bool> yesNo = OdbcBooleanColumns(db, query, record);
    QVector<int> yesNoColumns;
    for (int i = 0; i < yesNo.size(); ++i) {
        if (yesNo[i]) {
            out.types[i] = kTypeBoolean;
            yesNoColumns << i;
        }
    }
    if (sqlite3* handle = call ? nullptr : ReadOnlySql::SqliteHandle(db)) {
        ReadDeclaredScales(handle, sql, out, typedAsOdbc);
    } else if (call) {
        out.scales.fill(0, out.types.size());
        for (int i = 0; i < record.count(); ++i)
            out.scales[i] = DeclaredDecimalScale(db, record.field(i));
    }
    if (!call && !columnsOnly) {
        if (sqlite3* handle = ReadOnlySql::SqliteHandle(db)) {
            query.finish();
            ReadSqliteRecords(handle, sql, int(record.count()), out);
            reading.Finish();
            return;
        }
    }
    qint64 bytes = 0;
    // One record at a time, of which the values that are not null are kept.
    QVector<QVariant> row(record.count());
    while (!columnsOnly && query.next()) {
        if (call) {
            if (call->Abandoned())
                return;
            call->Progress();
        }
        if (const int tooLong = flag >= 0 ? query.value(flag).toInt() : 0;
            tooLong > 0 && tooLong <= out.names.size()) {
            out.tooBig = true;
            out.tooLong = out.names.at(tooLong - 1);
            out.rows.clear();
            return;
        }
        for (int i = 0; i < record.count(); ++i) {
            if (query.isNull(i)) {
                row[i] = QVariant();
                continue;
            }
            const QVariant value = query.value(i);
            row[i] = BoundedValue(value);
            if (row[i].typeId() == value.typeId() &&
                ((value.typeId() == QMetaType::QString &&
                  row[i].toString().size() < value.toString().size()) ||
                 (value.typeId() == QMetaType::QByteArray &&
                  row[i].toByteArray().size() < value.toByteArray().size())))
                out.cut.insert(i);
            bytes += ValueBytes(row[i]);
        }
        for (const int i : std::as_const(guidColumns)) {
            const QUuid guid(row[i].toString());
            if (!row[i].isNull() && !guid.isNull())
                row[i] = guid;
        }
        for (const int i : std::as_const(yesNoColumns)) {
            if (const QVariant yes = YesNoValue(row[i]); !row[i].isNull() && yes.isValid())
                row[i] = yes;
        }
        out.rows.Append(row);
        if (out.rows.size() > CDatabaseLink::s_maxRecords ||
            bytes > CDatabaseLink::s_maxRecordBytes) {
            out.tooMany = true;
            out.rows.clear();
            return;
        }
    }
    if (query.lastError().isValid()) {
        out.error = query.lastError().text();
        return;
    }
    query.finish();
    reading.Finish();
    out.ok = true;
}

} // namespace

QString CDatabaseLink::MissingSheet(const QString& error) const
{
    if (m_server || m_typeId != kDatabaseTypeExcel)
        return QString();
    // SQLite's words, with those Qt's driver adds after them.
    static const QRegularExpression missing(
        QStringLiteral("no such table: (.+?)(?: Unable to (?:execute|fetch) .*)?$"));
    const QRegularExpressionMatch match = missing.match(error);
    if (!match.hasMatch())
        return QString();
    QString sheet = match.captured(1).trimmed();
    if (sheet.startsWith(QLatin1String("main.")))
        sheet = sheet.mid(5);
    return sheet;
}

bool CDatabaseLink::LoadRecordset(CRecordset& set, const QString& statement, QString* error)
{
    m_refused = false;
    if (!IsConnected()) {
        *error = QStringLiteral("The database is not connected.");
        return false;
    }
    // Not while the loading window is painted from within the engine.
    if (m_painting) {
        error->clear();
        return false;
    }
    QString sql = statement;
    QVariantList values;
    if (!set.filter.isEmpty()) {
        const QString inner = CodeOnly(statement, SqlDialect());
        if (m_server) {
            // On a server a filter's quoted values go as bound values, and
            // what is left goes as text, which is judged whole: the values
            // are data whatever they hold, and whatever the sign's SQL
            // format makes of the text around them, the server runs nothing
            // as code that was not checked (through ODBC the driver
            // manager also narrows a statement's text for a driver of 8-bit
            // text, but passes data as data).
            // Each placeholder stands apart, so that the driver's $n never
            // joins a '$' or a name written before it.
            const auto [condition, bound] =
                QuotedValuesTakenOut(set.filter, QChar::fromLatin1(m_stringDelimiters[0]),
                                     QChar::fromLatin1(m_stringDelimiters[1]),
                                     QStringLiteral(" ? "));
            for (const QString& value : bound) {
                if (const DriverText::CFault fault = DriverText::ValueFault(value)) {
                    *error = Refuse(set, ReadOnlySql::Refusal::Text, fault.why, true);
                    return false;
                }
                values << value;
            }
            sql = QStringLiteral("SELECT * FROM (%1) tabrel_view WHERE %2").arg(inner, condition);
        } else {
            sql = QStringLiteral("SELECT * FROM (%1) tabrel_view WHERE %2").arg(inner, set.filter);
        }
    }
    // A statement that holds SQL of the sign or the user runs under its
    // budget until its last record is read; the program's own statement
    // over the table reads what the table holds.
    const bool own = statement == QStringLiteral("SELECT * FROM ") + QuoteName(m_tableName) &&
                     (set.filter.isEmpty() || set.filterIsOwn);
    // A file read into memory table by table: what the SQL names is read
    // first (a custom view reads sheets of a workbook no table was opened
    // of), as the program's own work, outside the statement's budget.
    if (!own && !ReadTablesNamedIn(sql)) {
        // The user cancelled the reading: no message.
        error->clear();
        return false;
    }
    struct Budget
    {
        CDatabaseLink& link;
        Budget(CDatabaseLink& l, bool bounded) : link(l)
        {
            link.m_queryStopped = false;
            link.m_loadCancelled = false;
            link.m_queryDeadline =
                bounded ? MonotonicMs() + std::max<qint64>(s_queryBudgetMs, 1) : 0;
        }
        ~Budget() { link.m_queryDeadline = 0; }
    } budget(*this, !own);
    CRecordsRead read;
    if (m_server) {
        auto shared = std::make_shared<CRecordsRead>();
        if (!RunOnServer(
                [shared, sql, values, columnsOnly = m_columnsOnly](QSqlDatabase& db,
                                                                   CServerCall& call) {
                    // Run again after a lost connection: nothing of before.
                    *shared = CRecordsRead();
                    ReadRecords(db, sql, values, columnsOnly, &call, *shared);
                },
                error))
            return false;
        read = std::move(*shared);
    } else {
        QSqlDatabase db = Database();
        ReadRecords(db, sql, values, m_columnsOnly, nullptr, read, m_typedAsOdbc);
    }
    if (!read.ok) {
        if (read.refusal != ReadOnlySql::Refusal::None) {
            // The statement comes from the sign or the user: it may only
            // read, and goes only as written.
            *error = Refuse(set, read.refusal, read.function, !values.isEmpty());
        } else if (m_loadCancelled) {
            // The user's own choice needs no message.
            error->clear();
        } else if (m_queryStopped) {
            *error = QStringLiteral("The query was stopped: it ran longer than %1 seconds "
                                    "without coming to an end.\n\n%2")
                         .arg(std::max(s_queryBudgetMs, 1000) / 1000)
                         .arg(sql.left(400));
        } else if (read.tooBig) {
            *error = QStringLiteral("The query was stopped: %1 a value longer than %2 MB, "
                                    "more than any element shows.\n\n%3")
                         .arg(read.tooLong.isEmpty()
                                  ? QStringLiteral("it made")
                                  : QStringLiteral("its field \"%1\" holds")
                                        .arg(DriverText::Visible(ElideMiddle(read.tooLong))))
                         .arg(kMaxValueBytes >> 20)
                         .arg(sql.left(400));
        } else if (read.tooMany) {
            *error = QStringLiteral("The query was stopped: it gave more than %1 records or "
                                    "%2 MB of data.\n\n%3")
                         .arg(s_maxRecords)
                         .arg(s_maxRecordBytes >> 20)
                         .arg(sql.left(400));
        } else if (const QString sheet = MissingSheet(read.error); !sheet.isEmpty()) {
            // A view over a workbook that names a sheet it does not have.
            QStringList sheets;
            for (const QString& name : std::as_const(m_fileTables))
                sheets << u'"' + name + u'"';
            *error = QStringLiteral("The workbook \"%1\" has no sheet \"%2\"%3. Write the "
                                    "sheet's name in the view as the workbook names it.")
                         .arg(QFileInfo(m_dataSource).fileName(), sheet,
                              sheets.isEmpty()
                                  ? QString()
                                  : QStringLiteral(": its sheets are %1")
                                        .arg(sheets.join(QStringLiteral(", "))));
        } else {
            *error = read.error;
        }
        return false;
    }
    // A value cut to what an element holds is told once for each field
    // while the link stands.
    QStringList cut;
    for (const int i : std::as_const(read.cut)) {
        const QString name = i < read.names.size() ? read.names[i] : QString();
        if (!m_cutTold.contains(name)) {
            m_cutTold.insert(name);
            cut << u'"' + DriverText::Visible(ElideMiddle(name)) + u'"';
        }
    }
    if (!cut.isEmpty()) {
        cut.sort();
        const QString limit = QString::number(kMaxFieldChars);
        AppMessageBox(cut.size() == 1
                          ? QStringLiteral("The field %1 holds a value longer than %2 characters, "
                                           "more than an element shows: it is read as its first "
                                           "%2 characters.")
                                .arg(cut.front(), limit)
                          : QStringLiteral("The fields %1 hold values longer than %2 characters, "
                                           "more than an element shows: each is read as its "
                                           "first %2 characters.")
                                .arg(cut.join(QStringLiteral(", ")), limit),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    // The names of the fields alone say nothing of whether the records read.
    if (!m_columnsOnly)
        m_readFailure.clear();
    set.command = statement;
    set.names = read.names;
    set.types = read.types;
    set.scales = read.scales;
    m_recordsRead += read.rows.size();
    set.rows = std::move(read.rows);
    set.order.resize(set.rows.size());
    for (int i = 0; i < set.order.size(); ++i)
        set.order[i] = i;
    set.current = set.rows.isEmpty() ? -1 : 0;
    return true;
}

void CDatabaseLink::ApplySort(CRecordset& set) const
{
    for (int i = 0; i < set.order.size(); ++i)
        set.order[i] = i;
    QVector<std::pair<int, bool>> keys;
    for (const auto& [name, descending] : ParseSort(set.sort)) {
        for (int i = 0; i < set.names.size(); ++i) {
            if (set.names[i].compare(name, Qt::CaseInsensitive) == 0) {
                keys.push_back({i, descending});
                break;
            }
        }
    }
    if (!keys.isEmpty()) {
        // A text field is compared through its texts, taken from the
        // records once: a million comparisons then do not each look into
        // two records' values. Texts follow the user's locale, as a file
        // manager or a spreadsheet sorts them, case ignored.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const QCollator* inLocale =
            collator.locale().language() == QLocale::C ? nullptr : &collator;
        std::vector<CTextKeys> texts;
        for (const auto& key : keys)
            texts.push_back(TextKeys(set.rows, key.first, inLocale != nullptr));
        const auto before = [&](int a, int b) {
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const auto& [column, descending] = keys[k];
                const std::vector<TextKey>& text = texts[size_t(k)].keys;
                const int c = text.empty()
                                  ? CompareValues(set.rows.At(a, column), set.rows.At(b, column))
                                  : CompareTextKeys(text[size_t(a)], text[size_t(b)], inLocale);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        };
        // Records often come in the order of their key already.
        if (!std::is_sorted(set.order.begin(), set.order.end(), before))
            std::stable_sort(set.order.begin(), set.order.end(), before);
    }
    set.current = set.order.isEmpty() ? -1 : 0;
}

int CDatabaseLink::OpenRecordset(const QString& sql)
{
    const bool fresh = !m_recordset;
    QString statement;
    QString sort;
    if (sql.isEmpty() && m_customViewQuery.isEmpty()) {
        statement = QStringLiteral("SELECT * FROM ") + QuoteName(m_tableName);
    } else if (!sql.isEmpty() && !m_customViewQuery.isEmpty() &&
               FindKeyword(sql, QStringLiteral("SELECT"), SqlDialect()).first < 0) {
        // A condition (a search, a filter) or a sort for a custom view: the
        // view's records are searched as a sub-query, and the view's own
        // ORDER BY stays the sort unless the text brings one.
        QString viewSort;
        std::tie(statement, viewSort) =
            SplitQuery(m_customViewQuery,
                       m_tableName.isEmpty() ? QString() : QuoteName(m_tableName), SqlDialect());
        QString condition = sql.trimmed();
        const auto [order, orderLength] =
            FindKeyword(condition, QStringLiteral("ORDER BY"), SqlDialect());
        if (order >= 0) {
            sort =
                TrimEnd(condition.mid(order + orderLength), QStringLiteral(" ;\r\n\t")).trimmed();
            condition = condition.left(order).trimmed();
        }
        const auto [where, whereLength] =
            FindKeyword(condition, QStringLiteral("WHERE"), SqlDialect());
        if (where == 0)
            condition = condition.mid(whereLength).trimmed();
        if (!condition.isEmpty()) {
            statement = QStringLiteral("SELECT * FROM (%1) tabrel_view WHERE %2")
                            .arg(CodeOnly(statement, SqlDialect()), condition);
        }
        if (sort.isEmpty())
            sort = viewSort;
    } else {
        std::tie(statement, sort) =
            SplitQuery(sql.isEmpty() ? m_customViewQuery : sql,
                       m_tableName.isEmpty() ? QString() : QuoteName(m_tableName), SqlDialect());
    }
    if (sort.isEmpty() && m_recordset)
        sort = m_recordset->sort;
    if (sort.isEmpty()) {
        m_keyField = GetKeyField();
        if (!m_keyField.isEmpty())
            sort = QuoteName(m_keyField) + QStringLiteral(" ASC");
    }
    QString error;
    // A refusal names what the statement was written from: the custom view
    // when its text is what runs, else the text given.
    const auto writtenFrom = [&](CRecordset& set) {
        set.fromView = sql.isEmpty() && !m_customViewQuery.isEmpty();
        set.written = sql;
    };
    if (!m_recordset) {
        auto set = std::make_unique<CRecordset>();
        writtenFrom(*set);
        if (!LoadRecordset(*set, statement, &error)) {
            ShowReadFailure(error);
            return 0;
        }
        m_recordset = std::move(set);
    } else {
        m_recordset->filter.clear();
        m_recordset->filterIsOwn = false;
        writtenFrom(*m_recordset);
        if (!LoadRecordset(*m_recordset, statement, &error)) {
            ShowReadFailure(error);
            m_recordset.reset();
            return 0;
        }
        if (m_recordset->rows.isEmpty() && m_customViewQuery.isEmpty()) {
            m_recordset->fromView = false;
            m_recordset->written.clear();
            if (!LoadRecordset(*m_recordset,
                               QStringLiteral("SELECT * FROM ") + QuoteName(m_tableName), &error)) {
                ShowReadFailure(error);
                m_recordset.reset();
            }
            return 0;
        }
    }
    m_recordset->sort = sort;
    m_recordset->whole = fresh && sql.isEmpty();
    ApplySort(*m_recordset);
    ++m_recordsetsOpened;
    // Records read: one held while a server was away is not taken up.
    m_heldRecordset.reset();
    return int(m_recordset->rows.size());
}

void CDatabaseLink::CloseRecordset()
{
    m_recordset.reset();
}

int CDatabaseLink::SetFilter(const QString& text)
{
    return SetFilterText(text, false);
}

int CDatabaseLink::SetOwnFilter(const QString& condition)
{
    return SetFilterText(condition, true);
}

int CDatabaseLink::SearchFor(const QString& field, const QString& value,
                             const QStringList& sameValues)
{
    m_sought = {field, value};
    const int found = SetFilterText(StartsAsShownCondition(field, value, sameValues), true);
    m_sought = CSought();
    return found;
}

int CDatabaseLink::SetFilterText(const QString& text, bool own)
{
    if (!m_recordset)
        return 0;
    const QString previous = m_recordset->filter;
    const bool previousOwn = m_recordset->filterIsOwn;
    m_recordset->filter = text;
    m_recordset->filterIsOwn = own && !text.isEmpty();
    m_recordset->whole = false;
    QString error;
    if (!LoadRecordset(*m_recordset, m_recordset->command, &error)) {
        ShowReadFailure(error);
        const bool refused = m_refused;
        m_recordset->filter = previous;
        m_recordset->filterIsOwn = previousOwn;
        LoadRecordset(*m_recordset, m_recordset->command, &error);
        ApplySort(*m_recordset);
        m_refused = refused;
        return 0;
    }
    ApplySort(*m_recordset);
    return int(m_recordset->rows.size());
}

QString CDatabaseLink::GetFilter() const
{
    return m_recordset ? m_recordset->filter : QString();
}

BOOL CDatabaseLink::SortBy(const QString& field)
{
    if (!m_recordset)
        return FALSE;
    m_recordset->sort = QuoteName(field) + QStringLiteral(" ASC");
    m_recordset->whole = false;
    ApplySort(*m_recordset);
    return TRUE;
}

// --- navigation ---------------------------------------------------------------------------

int CDatabaseLink::GetRecordCount() const
{
    return m_recordset ? int(m_recordset->order.size()) : 0;
}

int CDatabaseLink::GetPosition() const
{
    return m_recordset && m_recordset->current >= 0 ? m_recordset->current + 1 : 0;
}

BOOL CDatabaseLink::MoveTo(int position)
{
    if (!m_recordset || position < 1 || position > GetRecordCount())
        return FALSE;
    m_recordset->current = position - 1;
    return TRUE;
}

BOOL CDatabaseLink::MoveFirst()
{
    return MoveTo(1);
}

BOOL CDatabaseLink::MoveLast()
{
    return MoveTo(GetRecordCount());
}

BOOL CDatabaseLink::MovePrevious()
{
    if (!m_recordset || m_recordset->order.isEmpty())
        return FALSE;
    m_recordset->current = std::max(0, m_recordset->current - 1);
    return TRUE;
}

BOOL CDatabaseLink::MoveNext()
{
    if (!m_recordset || m_recordset->order.isEmpty())
        return FALSE;
    if (m_recordset->current + 1 >= m_recordset->order.size()) {
        m_recordset->current = int(m_recordset->order.size()) - 1;
        return FALSE;
    }
    ++m_recordset->current;
    return TRUE;
}

int CDatabaseLink::GetBookmark() const
{
    return m_recordset && m_recordset->current >= 0 ? m_recordset->order[m_recordset->current] : -1;
}

BOOL CDatabaseLink::GotoBookmark(int bookmark)
{
    if (!m_recordset)
        return FALSE;
    const qsizetype at = m_recordset->order.indexOf(bookmark);
    if (at < 0)
        return FALSE;
    m_recordset->current = int(at);
    return TRUE;
}

BOOL CDatabaseLink::FindRecord(const QString& field, const QString& value)
{
    if (!m_recordset || m_recordset->order.isEmpty())
        return FALSE;
    const int column = FieldIndex(field);
    if (column < 0)
        return FALSE;
    const auto matches = [&](int position) {
        return FieldText(*m_recordset, m_recordset->order[position], column)
                   .compare(value, Qt::CaseInsensitive) == 0;
    };
    if (matches(m_recordset->current))
        return TRUE;
    for (int i = 0; i < m_recordset->order.size(); ++i) {
        if (matches(i)) {
            m_recordset->current = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDatabaseLink::GotoKey(const QString& value)
{
    if (GetRecordCount() == 0)
        return FALSE;
    m_keyField = GetKeyField();
    if (m_keyField.isEmpty())
        return FALSE;
    return FindRecord(m_keyField, value);
}

// --- values ---------------------------------------------------------------------------------

int CDatabaseLink::OpenFieldType(const QString& name) const
{
    const int index = FieldIndex(name);
    return m_recordset && index >= 0 ? m_recordset->types.value(index) : kTypeEmpty;
}

int CDatabaseLink::FieldIndex(const QString& name) const
{
    if (!m_recordset)
        return -1;
    for (int i = 0; i < m_recordset->names.size(); ++i) {
        if (m_recordset->names[i] == name)
            return i;
    }
    for (int i = 0; i < m_recordset->names.size(); ++i) {
        if (m_recordset->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // A sign holds names in Windows-1252: "??????" saved for "Жёлтый"
    // finds that field again.
    if (name.contains(u'?')) {
        for (int i = 0; i < m_recordset->names.size(); ++i) {
            if (ToWindows1252(m_recordset->names[i]) == ToWindows1252(name))
                return i;
        }
    }
    return -1;
}

qsizetype CDatabaseLink::CurrentRow() const
{
    if (!m_recordset || m_recordset->current < 0 ||
        m_recordset->current >= m_recordset->order.size())
        return -1;
    return m_recordset->order[m_recordset->current];
}

QString CDatabaseLink::FieldText(const CRecordset& set, qsizetype row, int column)
{
    const QVariant value = set.rows.At(row, column);
    const int scale = set.scales.value(column);
    if (scale == kMinuteTextLength && set.types.value(column) == kTypeDbTimeStamp &&
        value.typeId() == QMetaType::QString) {
        // A file's time to the minute, held with seconds: as it is written.
        const QString text = value.toString();
        if (text.size() == kMinuteTextLength + 3 && text.endsWith(QLatin1String(":00")))
            return text.left(kMinuteTextLength);
        return text;
    }
    const double number = value.toDouble();
    if (scale != 0 && value.typeId() == QMetaType::Double && std::isfinite(number) &&
        std::fabs(number) < 1e15 && (scale > 0 || number != std::trunc(number))) {
        // The digits the file wrote: "12,50" stays as it is.
        QString text = QString::number(number, 'f', std::abs(scale));
        if (const QString point = QLocale().decimalPoint(); point != QLatin1String("."))
            text.replace(u'.', point);
        return text;
    }
    return FormatValue(value);
}

QString CDatabaseLink::FormatValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        // At most six decimals, written as the user writes numbers (and a
        // price element reads them).
        return UserNumberText(std::round(d * 1e6) / 1e6);
    }
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return QLocale().toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QUuid:
        return value.toUuid().toString(QUuid::WithBraces).toUpper();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // A 16-byte value is a GUID in its usual form.
        if (bytes.size() == 16)
            return QUuid::fromRfc4122(bytes).toString(QUuid::WithBraces).toUpper();
        return QString::fromLatin1(bytes.toHex()).toUpper();
    }
    case QMetaType::QString:
        return value.toString();
    default:
        if (value.canConvert<QString>())
            return value.toString();
        return QStringLiteral("VT_UNSUPPORTED");
    }
}

int CDatabaseLink::ReadRecordsAgain()
{
    const QScopedValueRollback again(m_readingAgain, true);
    return OpenRecordset();
}

QString CDatabaseLink::GetFieldValue(const QString& field)
{
    const bool own = !m_recordset;
    if (own && !ReadRecordsAgain() && !m_recordset)
        return QString();
    QString text;
    const int column = FieldIndex(field);
    if (const qsizetype row = CurrentRow(); row >= 0 && column >= 0)
        text = FieldText(*m_recordset, row, column);
    if (own)
        CloseRecordset();
    return text;
}

QString CDatabaseLink::GetFieldValueAt(int index)
{
    const bool own = !m_recordset;
    if (own && !ReadRecordsAgain() && !m_recordset)
        return QString();
    QString text;
    if (const qsizetype row = CurrentRow();
        row >= 0 && index >= 0 && index < m_recordset->names.size())
        text = FieldText(*m_recordset, row, index);
    if (own)
        CloseRecordset();
    return text;
}

QStringList CDatabaseLink::FieldValues(const QString& field)
{
    QStringList values;
    if (!m_recordset)
        return values;
    const int column = FieldIndex(field);
    if (column < 0)
        return values;
    for (int i = 0; i < m_recordset->order.size(); ++i)
        values << FieldText(*m_recordset, m_recordset->order[i], column);
    if (!m_recordset->order.isEmpty())
        m_recordset->current = int(m_recordset->order.size()) - 1;
    return values;
}

QStringList CDatabaseLink::GetColumnValues(const QString& field)
{
    // With no recordset open (an option list filled while the sign is
    // designed), one is opened for the call.
    const bool own = !m_recordset;
    if (own && (!IsConnected() || (!ReadRecordsAgain() && !m_recordset)))
        return {};
    const int current = m_recordset->current;
    QStringList values = FieldValues(field);
    m_recordset->current = current;
    if (own)
        CloseRecordset();
    return values;
}

QVector<std::pair<int, QString>> CDatabaseLink::ValueWindow(const QString& field, int count)
{
    QVector<std::pair<int, QString>> items;
    const int total = GetRecordCount();
    const int column = FieldIndex(field);
    if (total == 0 || column < 0 || count < 1)
        return items;
    const int current = GetPosition();
    // Half the window before the current record; near the end the window
    // ends at the last record.
    int first = std::max(1, current - count / 2);
    if (first + count - 1 > total)
        first = std::max(1, total - count + 1);
    for (int position = first; position <= total && items.size() < count; ++position)
        items.push_back(
            {position, FieldText(*m_recordset, m_recordset->order[position - 1], column)});
    return items;
}

int CDatabaseLink::GetStoreRecordCount()
{
    if (m_linkKind != 1 || !IsConnected())
        return 0;
    if (!m_recordset)
        OpenRecordset();
    return GetRecordCount();
}

// --- paths --------------------------------------------------------------------------------

QString CDatabaseLink::StoredFormOf(const QString& source) const
{
    if (m_typeId == kDatabaseTypeConnectionString || source.isEmpty())
        return source;
    CAppContext& app = App();
    if (app.packageExport)
        return app.packageDatabasePrefix + QFileInfo(source).fileName();
    if (app.general.storeRelativePaths && !app.signFolder.isEmpty()) {
        // Relative to the sign's folder, where the reader looks: only a file
        // inside that folder is stored so.
        const QString folder = QDir::cleanPath(app.signFolder);
        const QString path = QDir::cleanPath(NormalizeStoredPath(source, QString()));
        if (QDir::isAbsolutePath(path) && path.startsWith(folder + u'/')) {
            QString rest = path.mid(folder.size() + 1);
            rest.replace(u'/', u'\\');
            return QStringLiteral(".\\") + rest;
        }
    }
    return source;
}

QString CDatabaseLink::ResolveStoredDataSource(const QString& stored)
{
    return NormalizeStoredPath(stored, App().signFolder);
}

// --- the sign's block -----------------------------------------------------------------------

void CDatabaseLink::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        ReadBlock(ar);
        App().StepProgress();
        return;
    }
    if (!IsConnected()) {
        ar << DWORD(0);
        App().StepProgress();
        return;
    }
    ar << DWORD(1) << DWORD(m_linkKind < 0 ? 0 : m_linkKind) << DWORD(m_typeId);
    ar << StoredDataSource();
    ar << m_tableName;
    ar << m_customViewQuery << TheCustomViewList().NameOfQuery(m_customViewQuery);
    ar << m_keyField;
    if (m_typeId == kDatabaseTypeText) {
        ar << BYTE(m_textDelimiter) << DWORD(m_textFileType) << DWORD(m_textHeader)
           << DWORD(m_textFields.size());
        for (const CTextField& field : m_textFields)
            ar << field.name << field.type;
    }
    ar << DWORD(m_firstFieldIsCopyQuantity) << DWORD(m_storeCopyQuantity) << DWORD(m_excelHeader);
    ar << BYTE(m_nameDelimiters[0]) << BYTE(m_nameDelimiters[1]) << BYTE(m_stringDelimiters[0])
       << BYTE(m_stringDelimiters[1]) << BYTE(m_dateDelimiters[0]) << BYTE(m_dateDelimiters[1])
       << BYTE(m_wildcard);
    App().StepProgress();
}

void CDatabaseLink::ReadBlock(CArchive& ar)
{
    const int version = App().fileVersion;
    Disconnect();
    // What an older block does not hold takes the defaults, not the values
    // of the sign read before.
    *this = CDatabaseLink();
    m_linkKind = -1;
    if (ar.ReadDWord() == 0)
        return;
    int kind = version >= 105 ? ar.ReadInt() : 0;
    if (kind != 0 && kind != 1)
        kind = 0;
    int type = ar.ReadInt();
    QString source = ar.ReadString();
    if (version >= 265 && version <= 299)
        ar.ReadDWord();
    const QString table = ar.ReadString();
    QString viewQuery;
    QString viewName;
    if (version >= 310) {
        viewQuery = ar.ReadString();
        viewName = ar.ReadString();
    }
    const QString keyField = ar.ReadString();
    // Type numbers of older signs, brought to today's numbering.
    if (version < 250 && type >= 7)
        type -= 1;
    if (version < 260 && type >= 7) {
        if (type <= 10) {
            type = kDatabaseTypeConnectionString;
            QString folder = NormalizeStoredPath(source, QString());
            folder = QFileInfo(folder).path();
            folder.replace(u'/', u'\\');
            source =
                QStringLiteral("SourceType=DBF;SourceDB=%1;Driver={Microsoft Visual FoxPro Driver}")
                    .arg(folder);
        } else if (type <= 14) {
            type -= 4;
        } else {
            type -= 3;
        }
    }
    if (version < 320 && type != kDatabaseTypeConnectionString) {
        if (type >= 8 && type <= 11)
            type = kDatabaseTypeExcel;
        else if (type >= 12)
            type -= 4;
    }
    const bool knownType = type >= 0 && type < kDatabaseTypeCount;
    if (type == kDatabaseTypeText) {
        m_textDelimiter = char(ar.ReadByte());
        // 0 Windows (ANSI), 1 DOS, 2 UTF-8; any other value is a DOS file
        // as it always was.
        const DWORD fileType = ar.ReadDWord();
        m_textFileType = fileType == 2 ? 2 : fileType != 0 ? 1 : 0;
        // A code page named by its number, and the form of the file's
        // numbers, are kept by the schema file.
        m_textCodePage = 0;
        m_textDecimalSymbol = QChar();
        m_textHeader = ar.ReadDWord() != 0 ? TRUE : FALSE;
        const DWORD fields = ar.ReadDWord();
        if (fields > DWORD(ar.BytesRemaining() / 2))
            throw CArchiveException(CArchiveException::endOfFile, "archive: bad field count");
        m_textFields.clear();
        for (DWORD i = 0; i < fields; ++i) {
            CTextField field;
            field.name = ar.ReadString();
            field.type = ar.ReadString();
            m_textFields.push_back(field);
        }
    }
    if (version >= 230)
        m_firstFieldIsCopyQuantity = ar.ReadDWord() != 0 ? TRUE : FALSE;
    if (version >= 330)
        m_storeCopyQuantity = ar.ReadDWord() != 0 ? TRUE : FALSE;
    if (version >= 320)
        m_excelHeader = ar.ReadDWord() != 0 ? TRUE : FALSE;
    if (version >= 263) {
        const QByteArray bytes = ar.ReadBytes(7);
        // A delimiter must be a visible character; anything else keeps the
        // default.
        const auto take = [](char& target, char value) {
            if (value > ' ' && value < 127)
                target = value;
        };
        take(m_nameDelimiters[0], bytes[0]);
        take(m_nameDelimiters[1], bytes[1]);
        take(m_stringDelimiters[0], bytes[2]);
        take(m_stringDelimiters[1], bytes[3]);
        take(m_dateDelimiters[0], bytes[4]);
        take(m_dateDelimiters[1], bytes[5]);
        take(m_wildcard, bytes[6]);
    }

    // The custom view, reconciled with the program's list of views.
    bool viewAdded = false;
    if (!viewQuery.isEmpty() && !viewName.isEmpty()) {
        CCustomViewList& views = TheCustomViewList();
        const QString listed = views.Find(viewName);
        if (listed.isNull()) {
            views.Set(viewName, viewQuery);
            viewAdded = true;
        } else if (listed.compare(viewQuery, Qt::CaseInsensitive) != 0) {
            switch (AppMessageBoxIdArgs(IDS_REPLACE_CUSTOM_VIEW, {viewName},
                                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
            case IDYES:
                views.Set(viewName, viewQuery);
                break;
            case IDNO:
                viewQuery = listed;
                break;
            default:
                throw CUserException();
            }
        }
    }

    m_typeId = knownType ? type : 0;
    if (type != kDatabaseTypeConnectionString)
        source = ResolveStoredDataSource(source);

    // The text settings reach the text reader through the schema file.
    if (type == kDatabaseTypeText && QFileInfo::exists(source))
        SyncTextSchema(source);

    if (knownType && type != kDatabaseTypeConnectionString && !QFileInfo::exists(source) &&
        s_locateMissingFile) {
        bool abort = false;
        const QString chosen = s_locateMissingFile(source, abort);
        if (abort)
            throw CUserException();
        if (!chosen.isEmpty()) {
            source = chosen;
            App().loadOutcome = 3;
        }
    }

    // The view is judged before anything is asked or sent: one that would
    // not go as written leaves the sign without its link.
    bool viewRefused = false;
    if (knownType && type == kDatabaseTypeConnectionString) {
        if (const QString refusal = RefusedView(source, table, viewQuery, viewName);
            !refusal.isEmpty()) {
            ShowRefusal(refusal, kRefusedViewBox);
            viewRefused = true;
            if (viewAdded)
                TheCustomViewList().Remove(viewName);
        }
    }

    bool linked = false;
    if (knownType && !viewRefused) {
        const QVector<CTextField> textFields = m_textFields;
        m_linkKind = kind;
        m_connectingView = viewQuery;
        m_connectingViewName = viewName;
        const bool connected = Connect(source, kind == 0 ? TRUE : FALSE);
        m_connectingView.clear();
        m_connectingViewName.clear();
        if (connected) {
            m_textFields = textFields;
            m_keyField = keyField;
            m_customViewQuery = viewQuery;
            if (!table.isEmpty() || viewQuery.isEmpty())
                linked = OpenTable(table) != FALSE;
            else
                linked = true;
            // A view opens its recordset; an empty one is a link all the
            // same.
            if (linked && !viewQuery.isEmpty()) {
                OpenRecordset();
                linked = IsRecordsetOpen();
                // A view that would write was refused (and said why): the
                // sign keeps its table without the view, and the view does
                // not join the program's list.
                if (!linked && m_refused) {
                    if (viewAdded)
                        TheCustomViewList().Remove(viewName);
                    m_customViewQuery.clear();
                    linked = !m_tableName.isEmpty();
                }
            }
        }
    }
    if (linked) {
        m_linkKind = kind;
        return;
    }
    const bool declined = m_declined;
    const bool cancelled = m_waitCancelled || m_loadCancelled;
    Disconnect();
    // Cancel in the loading window while the server was waited for, or
    // while the data file was loaded, ends the load.
    if (cancelled)
        throw CUserException();
    // The user said No to the server, or was not asked: the sign opens
    // without its link and nothing more is asked.
    if (declined) {
        App().loadOutcome = kind == 0 ? 1 : 2;
        return;
    }
    const int id = kind == 0 ? IDS_CANNOT_RECREATE_DATA_LINK : IDS_CANNOT_REOPEN_DATA_STORE;
    if (AppMessageBox(FormatStringId(id, {ElideMiddle(DriverText::Visible(source))}),
                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        throw CUserException();
    App().loadOutcome = kind == 0 ? 1 : 2;
}

void CDatabaseLink::WriteXml(CTextExportFile& file) const
{
    const bool connected = IsConnected();
    QString text = QStringLiteral("<database>\n\n");
    if (connected) {
        text += QStringLiteral("  <link-type=\"%1\"/>\n").arg(m_linkKind);
        text += QStringLiteral("  <file-type=\"%1\"/>\n").arg(m_typeId);
        text += QStringLiteral("  <file=\"%1\"/>\n").arg(m_dataSource);
        if (!m_tableName.isEmpty())
            text += QStringLiteral("  <table=\"%1\"/>\n").arg(HtmlEscape(m_tableName));
        else
            text += QStringLiteral("  <custom-view=\"%1\"/>\n").arg(m_customViewQuery);
        text += QStringLiteral("  <primary-key=\"%1\"/>\n").arg(HtmlEscape(m_keyField));
    }
    if (m_typeId == kDatabaseTypeText) {
        text += QStringLiteral("\n  <text-schema>\n\n");
        text += QStringLiteral("    <delimiter=\"%1\"/>\n")
                    .arg(HtmlEscape(QString(QChar::fromLatin1(m_textDelimiter))));
        text += QStringLiteral("    <file-type=\"%1\"/>\n").arg(m_textFileType);
        text += QStringLiteral("    <header=\"%1\"/>\n").arg(m_textHeader);
        for (int i = 0; i < m_textFields.size(); ++i)
            text += QStringLiteral("    <field%1 name=\"%2\" type=\"%3\"/>\n")
                        .arg(i + 1)
                        .arg(HtmlEscape(m_textFields[i].name), HtmlEscape(m_textFields[i].type));
        text += QStringLiteral("    <first-field-is-copy-quantity=\"%1\"/>\n")
                    .arg(m_firstFieldIsCopyQuantity);
        text += QStringLiteral("\n  </text-schema>\n");
    }
    if (connected) {
        const auto ch = [](char c) { return HtmlEscape(QString(QChar::fromLatin1(c))); };
        text += QStringLiteral("\n  <SQL>\n\n");
        for (int i = 0; i < 2; ++i) {
            text += QStringLiteral("    <name-delimiter%1=\"%2\"/>\n")
                        .arg(i + 1)
                        .arg(ch(m_nameDelimiters[i]));
            text += QStringLiteral("    <string-delimiter%1=\"%2\"/>\n")
                        .arg(i + 1)
                        .arg(ch(m_stringDelimiters[i]));
            text += QStringLiteral("    <date-delimiter%1=\"%2\"/>\n")
                        .arg(i + 1)
                        .arg(ch(m_dateDelimiters[i]));
        }
        text += QStringLiteral("    <wildcard=\"%1\"/>\n").arg(ch(m_wildcard));
        text += QStringLiteral("\n  </SQL>\n");
    }
    text += QStringLiteral("\n</database>\n\n");
    file.WriteString(text);
}

// --- custom views -----------------------------------------------------------------------------

QString CCustomViewList::Find(const QString& name) const
{
    const auto it = m_index.constFind(name.toCaseFolded());
    return it == m_index.constEnd() ? QString() : m_views[*it].second;
}

void CCustomViewList::Set(const QString& name, const QString& query)
{
    const QString key = name.toCaseFolded();
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_views[*it].second = query;
        return;
    }
    m_index.insert(key, m_views.size());
    m_views.push_back({name, query});
}

bool CCustomViewList::Remove(const QString& name)
{
    const auto it = m_index.constFind(name.toCaseFolded());
    if (it == m_index.constEnd())
        return false;
    m_views.removeAt(*it);
    m_index.clear();
    for (qsizetype i = 0; i < m_views.size(); ++i)
        m_index.insert(m_views[i].first.toCaseFolded(), i);
    return true;
}

QString CCustomViewList::NameOfQuery(const QString& query) const
{
    if (query.isEmpty())
        return QString();
    for (const auto& [viewName, viewQuery] : m_views) {
        if (viewQuery.compare(query, Qt::CaseInsensitive) == 0)
            return viewName;
    }
    return QString();
}

CCustomViewList& TheCustomViewList()
{
    return App().Get<CCustomViewList>();
}

CDatabaseLink& TheDatabaseLink()
{
    CAppContext& app = App();
    CDatabaseLink& link = app.Get<CDatabaseLink>();
    if (!app.dataLink)
        app.dataLink = &link;
    return link;
}
