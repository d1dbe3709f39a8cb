// The sign's link to a database: which source (a database server, an SQLite
// database or a data file read into memory), which table or custom view,
// the open recordset with its sort and filter, the key field and the SQL
// delimiters used when conditions are written. Everything the rest of the
// program reads from a database goes through it.
//
// Sources by database type (the type table below):
//   0-12  data files: read into an in-memory SQLite database through the
//         file-source readers (an Access-type file that is an SQLite
//         database is opened as it stands);
//   13    a connection string: "Provider=QSQLITE;Data Source=<file>",
//         "Provider=QPSQL;Host=..;Port=..;Database=..;User=..;Password=..",
//         or any ODBC connection string ("DSN=..." or "Driver=...;...").
//
// The recordset is held on the client: its rows are read once when it is
// opened, sorted here and walked by position, as the keyset cursor of the
// design; a filter runs the statement again with the condition.
#pragma once

#include "Archive.h"
#include "FileSources.h"
#include "OptionList.h"
#include "Refusals.h"
#include "Seams.h"
#include "ServerLink.h"
#include "SqlText.h"
#include "Types.h"

#include <QAnyStringView>
#include <QHash>
#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CTextExportFile;

struct CDatabaseTypeRow
{
    int id;
    const char* name;
    bool folderBased;
    const char* filter;
    const char* isamName;
};

constexpr int kDatabaseTypeCount = 14;
constexpr int kDatabaseTypeAccess = 0;
constexpr int kDatabaseTypeExcel = 7;
constexpr int kDatabaseTypeText = 12;
constexpr int kDatabaseTypeConnectionString = 13;

// The row of a type id; row 0 for an id out of range.
const CDatabaseTypeRow& DatabaseTypeRow(int id);

// A declared column of a delimited text source.
struct CTextField
{
    QString name;
    QString type;
    bool operator==(const CTextField&) const = default;
};

// The records of a recordset, each holding only its values that are not
// null: a sheet whose few values stand far apart costs what its values
// cost, not its width in empty cells. The values are held packed, record
// after record, rather than as QVariants: a byte for a value's column and
// form, then an integer in as few bytes as it needs, a double in eight, a
// text in one byte a character when each of its characters has a Latin-1
// code and in two otherwise; other values are held as they come. So the
// records of a text file take about what the file does, and a value is
// made again when it is asked for.
class CRecordRows
{
public:
    qsizetype size() const { return m_starts.size(); }
    bool isEmpty() const { return m_starts.isEmpty(); }
    void clear();
    // Adds a record given by column; its null values are not held.
    void Append(const QVector<QVariant>& record);
    // Adds a record without values, then a value of it (in rising column
    // order; a null value is not held, nor one out of order).
    void AppendEmpty();
    void AddValue(int column, const QVariant& value);
    // Adds a text value to the record, taken where its characters lie.
    void AddText(int column, QStringView text);
    void AddText(int column, QLatin1StringView text);
    // A record's value of a column: null where it holds none.
    QVariant At(qsizetype record, int column) const;
    // Whether a record's value of a column is a text; *text is then its
    // characters where they are held (valid until the records change).
    bool TextAt(qsizetype record, int column, QAnyStringView* text) const;
    // Replaces a record's value of a column (a null value takes it out).
    void Set(qsizetype record, int column, const QVariant& value);
    // The values held over all records.
    qsizetype ValueCount() const { return m_valueCount; }
    // About the bytes the records take in memory.
    qint64 HeldBytes() const;

private:
    // How a value is held; End closes a record.
    enum class Form : quint8
    {
        Integer,
        Real,
        Latin1,
        Utf16,
        Other,
        End = 7,
    };
    struct CCell;
    // Where a record begins: its block, and its place in it.
    static quint64 Place(qsizetype block, qsizetype offset)
    {
        return (quint64(block) << 32) | quint64(offset);
    }
    const uchar* RecordData(qsizetype record) const;
    // Calls visit(column, cell) for each value of a record in turn, while
    // it returns true.
    template <typename Visit> void Walk(qsizetype record, Visit&& visit) const;
    // The value of a record in a column, if it holds one.
    bool Find(qsizetype record, int column, CCell* cell) const;
    QVariant ValueOf(const CCell& cell) const;
    // Starts a record anew at the end of the blocks: one appended, or one
    // written again.
    void Begin(qsizetype record);
    // Adds a value to the record being built: its column and form, the
    // bytes that follow them, then the bytes of a text (at an even place
    // when it has two bytes a character). False when the column does not
    // come after the record's last value.
    bool Put(int column, Form form, const uchar* bytes, qsizetype size, qsizetype textBytes = 0,
             const void* text = nullptr);

    // The records, each a value after another and an end, in blocks that
    // grow up to a limit; a record lies whole in one block.
    std::vector<std::unique_ptr<uchar[]>> m_blocks;
    qsizetype m_blockSize = 0;
    qsizetype m_used = 0;
    qint64 m_blockBytes = 0;
    // Where each record begins (see Place).
    QVector<quint64> m_starts;
    // The record being built, and the column of its last value.
    qsizetype m_building = -1;
    int m_lastColumn = -1;
    qsizetype m_valueCount = 0;
    // Values held as they come: other types, and null texts.
    std::deque<QVariant> m_others;
};

// The open recordset: the rows as read, and the order in which the sort
// shows them.
struct CRecordset
{
    QString command; // the statement it was opened with
    QString sort;    // e.g. "[Price] ASC, [Name] DESC"
    QString filter;
    // The filter is the program's own condition (a search typed in the
    // navigator): its values were quoted by QuoteString, and what they hold
    // is data, not SQL.
    bool filterIsOwn = false;
    QStringList names;
    QVector<int> types; // ADO-style type codes of the fields
    // By field: the digits after the separator its numbers show with; 0
    // where they show as the value has them. For a file's dates with times
    // written to the minute, kMinuteTextLength: they show so.
    QVector<int> scales;
    CRecordRows rows;
    QVector<int> order; // positions in rows, in sorted order
    int current = -1;   // index into order; -1 with no record
    // Opened over the whole table or view in its own order, and neither
    // filtered nor sorted since.
    bool whole = false;
    // What its statement was written from, for what a refusal names: the
    // custom view, else a statement or condition of the user's as written
    // (a filter), else (empty) the table.
    bool fromView = false;
    QString written;
};

class CDatabaseLink : public CDataLinkSeam
{
public:
    CDatabaseLink();
    ~CDatabaseLink() override;
    // A copy is linked to the same source (read-only) and table as an
    // external database; connections are never shared.
    CDatabaseLink(const CDatabaseLink& other);
    CDatabaseLink& operator=(const CDatabaseLink& other);
    // The other link's settings alone, with no connection made: nothing is
    // read, and nothing written beside a data file, until it connects.
    void CopySettings(const CDatabaseLink& other);
    // Takes the other link's settings and, when it is connected, its
    // connection and current table as they stand: a data file it read into
    // memory is not read again. The other link is left disconnected.
    void TakeOver(CDatabaseLink& other);
    // A server link the user made in the connection wizard is agreed to as
    // it stands, with the custom view chosen there.
    void AgreeAsTyped();

    // --- connection ----------------------------------------------------------
    BOOL Connect(const QString& dataSource, BOOL readOnly);
    void Disconnect();
    BOOL Reopen();
    // Reopen for a text file whose table is in memory: the file is read
    // again only when what the schema file now says would load it
    // differently (another delimiter, header row, character set, or columns
    // of other names or types than those loaded) or the file has changed
    // since; else the table stays as it was loaded.
    BOOL ReopenIfChanged();
    // Whether the data file read into memory has another size or time than
    // when it was read (false for a server or an SQLite database, which are
    // read as they stand).
    bool DataFileChanged() const;
    // A data file read into memory that changed since is read again into
    // the same table. The open recordset is read again as it was (its
    // statement, filter and sort) and stays on its record: the one of the
    // same key, else the same position (the last when fewer are left); a
    // filter that no longer finds a record is dropped. A file that cannot
    // be read just now (being written, gone for a moment) leaves the copy
    // read before; a damaged one is reported once. True when it was read
    // again.
    bool RereadChangedFile();
    // What the last RereadChangedFile did, for the user: the file, the
    // records it holds now, and whether the record shown was found again
    // by its key (else why not and which record is shown).
    QString RereadReport() const;
    // Whether the last RereadChangedFile found the record shown again by
    // its key, or stayed where it was for want of a key (or none was
    // shown): false only when the record is known to be gone.
    bool RereadKeptRecord() const { return m_reloadPlace.found; }
    // A linked text file held against the character set it is read with
    // (CheckTextCharacterSet): false when the link is not to a text file
    // read into memory, when the file cannot be read, and when the user
    // took its records as they are read (AcceptCharacterSet) and neither the
    // file nor the character set changed since.
    bool CheckCharacterSet(CTextCharacterSetCheck* check);
    // The records of the text file as it is read now are printed as they
    // are: the check says nothing of them until the file or its character
    // set changes.
    void AcceptCharacterSet();
    // The text file read from now on in the character set of that file type
    // or, given one, in that Windows or DOS code page, which its section of
    // the schema file then names by its number, so that it reads the same
    // whatever the user's language; read again at once, on the record
    // shown. False when the section cannot take it or the file cannot be
    // read.
    bool ReadTextFileAs(int fileType, int codePage = 0);
    // Whether the link is to a database server (reached or not just now).
    bool HasServer() const { return m_server != nullptr; }
    // Whether the link's server went away and could not be reached again
    // since (the user was told so).
    bool ServerAway() const { return m_server != nullptr && m_serverLost; }
    // The table or view opened as OpenRecordset() opens it, for records the
    // action has tried to read already (the navigator after its station):
    // a failure that was told since records were last read is not told
    // again. The values asked for with no records open are read so too, so
    // that records that cannot be read are told once, not once for each
    // element showing them.
    int ReadRecordsAgain();
    // Whether the last reading of records failed and the person was told
    // why; false once records are read.
    bool ReadFailed() const { return !m_readFailure.isEmpty(); }
    // A server's records read again as they stand now: the open recordset
    // as it was (its statement, filter and sort), on the record of the same
    // key, else the same position; with none open (the server was down),
    // the table or view. A server that cannot be reached is told (at each
    // reading again, as each run reads again) and leaves no records. True
    // when records were read.
    bool RereadServerRecords();
    void SetDatabaseType(int id);
    // A text source: writes the link's text settings, its character set
    // among them, into the file's section of the schema file (the user chose
    // them). Connecting keeps the character set that the section names.
    BOOL WriteSchemaIni();
    bool IsConnected() const { return !m_connectionName.isEmpty() || m_server != nullptr; }
    // The connection of a link to a file or an SQLite database; a server's
    // connection lives on a thread of its own and is reached only through
    // the link.
    QSqlDatabase Database() const;
    // The Qt driver of the connection ("QSQLITE", "QPSQL", "QODBC"); empty
    // with none.
    QString DriverName() const;
    // What a connection string of type 13 asks for: the Qt driver and its
    // settings (a QODBC string is passed on whole as the database name).
    using CConnectionParts = ::CConnectionParts;
    static CConnectionParts ParseConnectionString(const QString& text)
    {
        return ParseConnectionText(text);
    }

    // --- tables and fields ---------------------------------------------------
    // The tables and views of the source.
    QStringList TableNames();
    BOOL OpenTable(const QString& name);
    const QString& CurrentTable() const { return m_tableName; }
    BOOL GetDefaultTableName(QString& name) const;
    bool TableHasColumn(const QString& name) override;
    QString GetKeyField();
    // The fields of the open recordset; with none open, those the recordset
    // would have, read from the statement's columns without its records.
    QStringList FieldNames();
    QStringList GetFieldNames() override { return IsConnected() ? FieldNames() : QStringList(); }
    int GetFieldType(const QString& name);
    // The type code of a field of the open recordset; empty (0) when no
    // recordset is open or it has no such field.
    int OpenFieldType(const QString& name) const;
    // Whether the open recordset shows the field's dates in the user's short
    // form (dates a database keeps as dates), rather than as a text it holds.
    bool DatesShownInUserForm(const QString& field) const;
    QString GetFieldTypeName(int type) const;

    // --- recordset -----------------------------------------------------------
    int OpenRecordset(const QString& sql = QString());
    void CloseRecordset();
    bool IsRecordsetOpen() const { return m_recordset != nullptr; }
    QString GetDefaultSql() const;
    QString GetCurrentSql(bool withFilter, bool withSort) const;
    int SetFilter(const QString& text);
    // The program's own condition, its values quoted by QuoteString (and
    // StartsWithCondition): a ';' or a delimiter in a value is data, and
    // does not make a server refuse the statement as it refuses a filter
    // the user wrote.
    int SetOwnFilter(const QString& condition);
    int ClearFilter() { return SetFilter(QString()); }
    // The records whose field starts with the value, as the record
    // navigator searches them (SetOwnFilter of StartsWithCondition); a
    // refusal names the value and the field. Records whose field is one of
    // sameValues are found too.
    int SearchFor(const QString& field, const QString& value,
                  const QStringList& sameValues = QStringList());
    QString GetFilter() const;
    bool FilterIsOwn() const { return m_recordset && m_recordset->filterIsOwn; }
    BOOL SortBy(const QString& field);
    // A custom view split into its statement and its sort; tableName is the
    // quoted current table, or empty with no current table. Keywords count
    // where the server (dialect) reads code.
    static std::pair<QString, QString>
    SplitQuery(const QString& text, const QString& quotedTable,
               SqlText::Dialect dialect = SqlText::Dialect::Common);
    // How the link's server reads SQL, where it is known for sure: SQLite
    // for every file and the data store, PostgreSQL through its own link,
    // and through ODBC the server its driver's name says.
    SqlText::Dialect SqlDialect() const;

    // --- navigation ----------------------------------------------------------
    int GetRecordCount() const;
    int GetPosition() const;
    BOOL MoveTo(int position);
    BOOL MoveFirst();
    BOOL MoveLast();
    BOOL MovePrevious();
    BOOL MoveNext();
    int GetBookmark() const;
    BOOL GotoBookmark(int bookmark);
    BOOL FindRecord(const QString& field, const QString& value);
    BOOL GotoKey(const QString& value);

    // --- values --------------------------------------------------------------
    QString GetFieldValue(const QString& field) override;
    QString GetFieldValueAt(int index);
    // Every record's value of the field, first to last (the recordset stays
    // on the last record).
    QStringList FieldValues(const QString& field);
    // The same, leaving the recordset on the record it was on (an option
    // list filled from the link must not move the records being printed).
    QStringList GetColumnValues(const QString& field) override;
    // Up to count records around the current one, count / 2 before it (the
    // last count records near the end): (record number, value).
    QVector<std::pair<int, QString>> ValueWindow(const QString& field, int count);
    static QString FormatValue(const QVariant& value);
    // The text of a record's value of a field, shown with the digits its
    // numbers were written with where the field keeps them.
    static QString FieldText(const CRecordset& set, qsizetype row, int column);

    // Names and literals for conditions: the text between the link's
    // delimiters, a closing delimiter inside doubled, so that no typed text
    // can end the quote early.
    QString QuoteName(const QString& text) const;
    QString QuoteString(const QString& text) const;
    QString QuoteDate(const QString& text) const;
    // A condition that the field starts with the text: the LIKE wildcards
    // and the escape character in the text stand for themselves. A field
    // that holds one of sameValues meets it too. asText compares the field
    // as text (a server's dates and numbers, which LIKE does not take).
    QString StartsWithCondition(const QString& field, const QString& text,
                                const QStringList& sameValues = QStringList(),
                                bool asText = false) const;
    // A condition that the field starts with the text as the field's
    // values are shown, the one rule of the navigator's search and the
    // Compound Filter on every link. A field of text: StartsWithCondition;
    // a server's field of another type (a time, a GUID) as it reads as text.
    // A field of dates or numbers of the open recordset: its values that
    // start with the text as they read as text (a server's in ISO form and
    // with a point), and those whose shown form starts with it: a date
    // shown in the user's short form read so (30.11. in a German shop), a
    // whole date typed as the user writes one, a number typed with the
    // user's decimal separator. Every value goes quoted (bound on a server).
    QString StartsAsShownCondition(const QString& field, const QString& text,
                                   const QStringList& sameValues = QStringList()) const;

    // --- the sign's block and text export ------------------------------------
    void Serialize(CArchive& ar);
    void WriteXml(CTextExportFile& file) const;
    // The data source as a sign stores it and as it is read back.
    QString StoredDataSource() const { return StoredFormOf(m_dataSource); }
    // How the sign would store a data source of the link's type.
    QString StoredFormOf(const QString& source) const;
    static QString ResolveStoredDataSource(const QString& stored);

    // --- CDataLinkSeam --------------------------------------------------------
    int GetLinkKind() const override { return m_linkKind; }
    int GetStoreRecordCount() override;

    // Asks for a data file that is not there: the chosen path, or empty to
    // go on without it; abort set to abandon the load. Installed by the
    // user interface; without it a missing file is not asked for.
    static std::function<QString(const QString& missing, bool& abort)> s_locateMissingFile;
    // Reports an error of the source to the user (the error dialog);
    // without it a message box names the error.
    static std::function<void(const QString& error)> s_showError;

    // The longest a statement that holds SQL of the sign or the user (a
    // custom view, a filter written as SQL) may run on an SQLite
    // connection, in milliseconds: one that runs longer (a recursive query
    // that never ends) is stopped and fails with a message saying so. The
    // program's own work on a data file (loading it into memory, reading
    // its records, searching them with its own conditions) has no such
    // bound: it takes the time the data takes, and a loading window shown
    // meanwhile is painted and its Cancel taken.
    static int s_queryBudgetMs;
    // The most characters a value read for an element holds; a longer text
    // (or a longer binary value) is cut there, so that one huge value cannot
    // hold printing up.
    static constexpr int kMaxFieldChars = 65535;
    // The longest value, in bytes, an SQLite connection of the link makes:
    // a statement that would make a longer one (a view that repeats a
    // character a billion times) stops with a message that names its
    // field, before the value takes the memory.
    static constexpr int kMaxValueBytes = 16 << 20;
    // The most records, and about the most bytes of values, one recordset
    // holds: a statement that gives more (a view that never ends) is
    // stopped with a message.
    static qint64 s_maxRecords;
    static qint64 s_maxRecordBytes;

    // --- fields ----------------------------------------------------------------
    BOOL m_jetPresent = TRUE; // the SQL drivers are there
    int m_linkKind = -1;
    int m_typeId = 0;
    QString m_customViewQuery;
    // The name the custom view is known by where the program's list of
    // views does not know its query yet (a view tested in the Custom Views
    // dialog before it is kept): what a refusal calls it.
    QString m_customViewName;
    // The custom view a sign or an option list will run once the link
    // connects (its query and name), set before Connect: the question before
    // connecting to a server shows it. The view the link runs, once set,
    // counts too.
    QString m_connectingView;
    QString m_connectingViewName;
    QString m_dataSource;
    QString m_keyField;
    char m_textDelimiter = ',';
    // 0 Windows (ANSI), 1 DOS (OEM), 2 Unicode (UTF-8).
    int m_textFileType = 0;
    // The Windows or DOS code page the file is read in whatever the user's
    // language, kept in the file's section of the schema file by its
    // number; 0 for the one the user's language gives the file type.
    int m_textCodePage = 0;
    // The separator of a number's fraction as the file writes its numbers,
    // kept in the file's section of the schema file, so that the file reads
    // the same whatever the user's language; null where the section names
    // none (the user's separator, or a point, then reads).
    QChar m_textDecimalSymbol;
    BOOL m_textHeader = 0;
    QVector<CTextField> m_textFields;
    BOOL m_firstFieldIsCopyQuantity = 0;
    BOOL m_storeCopyQuantity = 0;
    BOOL m_excelHeader = 1;
    char m_nameDelimiters[2] = {'[', ']'};
    char m_stringDelimiters[2] = {'\'', '\''};
    char m_dateDelimiters[2] = {'#', '#'};
    char m_wildcard = '%';

    // The connection, current table and recordset; the data store's
    // operations work on them too.
    QString m_connectionName;
    std::shared_ptr<CServerConnection> m_server;
    // The server dropped the connection and it could not be made again yet;
    // the user was told so once since the records were last read again for
    // a run (RereadServerRecords).
    bool m_serverLost = false;
    bool m_unreachableSaid = false;
    // An SQLite file named in an ODBC text: read through the link's own
    // connection, its columns typed as SQLite's ODBC driver types them.
    bool m_typedAsOdbc = false;
    // The last connection was not made because the user declined the
    // server (or was not asked): no further question follows.
    bool m_declined = false;
    // The user cancelled the last wait for the server.
    bool m_waitCancelled = false;
    QString m_tableName;
    std::unique_ptr<CRecordset> m_recordset;
    // A server's recordset that could not be read again while the server
    // was away, without records, with the key and position of its record.
    // Where the last records read again stand against the record shown
    // before: its key's text, its position then, and whether it was
    // found again (or there was none).
    struct CReloadPlace
    {
        QString key;
        int wasAt = 0;
        bool found = true;
    };
    CReloadPlace m_reloadPlace;
    std::unique_ptr<CRecordset> m_heldRecordset;
    QVariant m_heldKey;
    int m_heldPosition = 0;
    bool m_readOnly = true;
    // The last statement was refused for writing (or for holding more than
    // one statement, or a text its driver would not receive as written).
    bool m_refused = false;
    // The box that tells it (RefusalBox).
    int m_refusedBox = kRefusedFilterBox;
    // The last connection was refused for its connection string, before
    // anything was loaded or asked.
    bool m_connectionRefused = false;
    // Records read into recordsets, and data files read into memory, since
    // the link was made.
    qint64 m_recordsRead = 0;
    int m_filesRead = 0;
    // The failure told of the last reading of records; empty once records
    // are read. A reading again (ReadRecordsAgain) that fails so is not told.
    mutable QString m_readFailure;
    bool m_readingAgain = false;
    // The fields told to have had a value cut since the link was made.
    QSet<QString> m_cutTold;
    // Recordsets opened (OpenRecordset) since the link was made.
    quint64 m_recordsetsOpened = 0;

    void ShowError(const QString& error) const;
    // Tells a refusal in the box of its kind (a help id of Refusals.h).
    static void ShowRefusal(const QString& refusal, int box = kRefusedConnectionBox);
    // Why a custom view kept with a connection string (type 13) and table
    // may not be sent, judged on its text before anything is asked or sent:
    // its driver would not receive it as written, or a server would not
    // take it as one query that only reads, in words that name the view;
    // empty when it may, and when the connection string itself is refused
    // (Connect tells that). Told with ShowRefusal(..., kRefusedViewBox).
    QString RefusedView(const QString& source, const QString& table, const QString& view,
                        const QString& name = QString()) const;

private:
    // A recordset of the columns alone, for the names and types of its
    // fields: the records are not read.
    bool m_columnsOnly = false;

    static int OnQueryProgress(void* link);
    // The engine of an SQLite connection, for the query budget; null for
    // the other drivers.
    void* m_sqliteHandle = nullptr;
    // While a statement runs under its budget: when it is up (monotonic
    // milliseconds), and whether it was reached.
    qint64 m_queryDeadline = 0;
    bool m_queryStopped = false;
    // The program's own work was cancelled through the loading window.
    bool m_loadCancelled = false;
    // The loading window is being painted from within the engine: the
    // connection takes no other statement meanwhile.
    bool m_painting = false;
    qint64 m_lastPaint = 0;

    // The schema and the file's size and time that the text table in
    // memory was loaded with.
    struct CTextLoad
    {
        bool valid = false;
        CTextSchema schema;
        qint64 size = -1;
        qint64 modified = 0;
    } m_textLoad;
    bool TextLoadIsCurrent(const CTextSchema& now);
    // The size and time of the data file read into memory when it was read.
    struct CFileRead
    {
        bool valid = false;
        qint64 size = -1;
        qint64 modified = 0;
    } m_fileRead;
    static CFileRead FileStateOf(const QString& path);
    // Reads a table of the data file into memory (the link's connection);
    // a failure is said, unless the user cancelled it.
    bool ReadFileTable(const QString& table);
    // Reads every table of the data file that the SQL names and that is
    // not in memory yet; false when the user cancelled the reading.
    bool ReadTablesNamedIn(const QString& sql);
    // The tables the data file lists, read once a connection.
    QStringList m_fileTables;
    bool m_fileTablesListed = false;
    // Reads the open recordset again from the tables as they are now.
    void ReloadRecordset();
    // Reads the open recordset again and puts it on the record of that
    // key, else at that position (from 1).
    void ReloadRecordsetAt(const QVariant& key, int position);
    // The column of the key field in a recordset; -1 when it has none.
    int KeyColumn(const CRecordset& set) const;
    // The file and the character set whose records the user took as they
    // are read (AcceptCharacterSet).
    CFileRead m_acceptedFile;
    int m_acceptedCodePage = 0;
    // The last check of the text file, for the file, its schema file and
    // the user's language as they were then: a Print of each record does
    // not read the whole file again.
    struct CCharacterSetChecked
    {
        CFileRead file;
        CFileRead schema;
        QString language;
        CTextCharacterSetCheck check;
    };
    std::optional<CCharacterSetChecked> m_characterSetChecked;

    bool ConnectDatabase(QString* error);
    bool ConnectServer(const CConnectionParts& parts, QString* error);
    // The connection with the custom view the link runs there (the one it
    // is about to run while it connects).
    CConnectionParts WithWhatItRuns(const CConnectionParts& connection) const;
    // Runs the work on the server's connection within the budget. A
    // connection given up on was reported once: later calls fail with an
    // empty error.
    bool RunOnServer(std::function<void(QSqlDatabase&, CServerCall&)> work, QString* error);
    QStringList ServerTables(QString* error);
    void SyncTextSchema(const QString& path, bool keepCharacterSet = true);
    bool LoadRecordset(CRecordset& set, const QString& statement, QString* error);
    // The sheet a statement over a workbook named that the workbook does not
    // have, as the engine's error names it; empty for any other error.
    QString MissingSheet(const QString& error) const;
    int SetFilterText(const QString& text, bool own);
    // What the navigator searches for while SearchFor runs.
    struct CSought
    {
        QString field;
        QString value;
    } m_sought;
    // A statement of the set refused for that reason: m_refused and the box
    // set, and the words that tell it.
    QString Refuse(const CRecordset& set, ReadOnlySql::Refusal why, const QString& detail,
                   bool boundValues);
    // Tells why records could not be read: a refusal in its own box, any
    // other failure as the database's error; a reading again does not tell
    // the failure told last again.
    void ShowReadFailure(const QString& error) const;
    void ApplySort(CRecordset& set) const;
    int FieldIndex(const QString& name) const;
    // The current record's position in the recordset's rows; -1 with none.
    qsizetype CurrentRow() const;
    void ReadBlock(CArchive& ar);
};

// The named custom views the program keeps (name to query).
class CCustomViewList
{
public:
    // The query of the name (case ignored), or a null text.
    QString Find(const QString& name) const;
    void Set(const QString& name, const QString& query);
    // Removes the view of the name (case ignored); false when none.
    bool Remove(const QString& name);
    // The name of the first view of that query (case ignored), else empty.
    QString NameOfQuery(const QString& query) const;
    const QVector<std::pair<QString, QString>>& Views() const { return m_views; }

private:
    QVector<std::pair<QString, QString>> m_views;
    // Each view's place in m_views, by its name case-folded.
    QHash<QString, qsizetype> m_index;
};

CCustomViewList& TheCustomViewList();

// The sign's link of the current application context; made (and installed
// as the context's data link) on first use.
CDatabaseLink& TheDatabaseLink();

// An option list keeps its own database: the link's settings as the list
// keeps them in the sign, and a link set up from them (not yet connected).
COptionListLink OptionListSettingsOf(CDatabaseLink& link);
void ApplyOptionListSettings(CDatabaseLink& link, const COptionListLink& settings);

// The option lists' links of the application context, one for each set of
// settings, connected on first use and kept while the context lives; a link
// that could not be made is said once and not tried again.
class COptionListLinks
{
public:
    COptionListLinks();
    ~COptionListLinks();
    COptionListLinks(const COptionListLinks&) = delete;
    COptionListLinks& operator=(const COptionListLinks&) = delete;

    // The link that reads the list's table; null when it cannot be read.
    CDatabaseLink* Open(const COptionListLink& settings);
    // Takes a link the connection wizard made for a list, under the
    // settings the list now keeps.
    void Keep(const COptionListLink& settings, std::unique_ptr<CDatabaseLink> link);

private:
    struct CEntry;
    std::vector<std::unique_ptr<CEntry>> m_links;
};

COptionListLinks& TheOptionListLinks();

// Makes the database library known to the rest of the program: the sign's
// database block, the data-path map and the hooks of the sign's load.
void RegisterDatabaseSignParts();
