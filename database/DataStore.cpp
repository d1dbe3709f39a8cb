/*
 * Keeps the sign's SQLite data store in step with the sign, and adds, writes and deletes its
 * records through the sign's database link. CreateDataStore checks the file, makes it and its
 * table over a short-lived connection of its own, then connects the link, marks it as kind 1 and
 * adds one column per name from StoreColumnNames. The column methods change the table with SQL on
 * the link's database, closing the link's recordset first. The record methods find rows by
 * RecordId and reopen the recordset at a remembered record. Most editing methods clear m_error
 * first, and Fail both sets and shows it.
 */
#include "DataStore.h"

#include "DatabaseLink.h"
#include "Element.h"
#include "ElementList.h"
#include "FileName.h"
#include "PriceField.h"
#include "Messages.h"
#include "ReadOnlySql.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SourceTable.h"
#include "TypedAmount.h"
#include "Variable.h"
#include "VariableList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

const QString CDataStore::kRecordColumn = QStringLiteral("RecordId");

namespace {

// A key typed for a price, read as the price reads what is typed into it.
std::optional<double> TypedKeyAmount(const CElement& feeder, const QString& typed)
{
    // Only a price element reads typed amounts; any other feeder gives no amount, so its keys are
    // compared as text.
    const auto* price = dynamic_cast<const CPriceField*>(&feeder);
    if (!price)
        return std::nullopt;
    QString decimal = price->DecimalSeparator();
    // A price whose own separator is neither a point nor a comma reads with the user's price
    // decimal mark instead.
    if (decimal != QLatin1String(".") && decimal != QLatin1String(","))
        decimal = CAmountReading::UserPrices().decimal;
    // The reading takes the chosen decimal mark and is given the other of the two marks beside it.
    // For example, a decimal comma is paired with a point, and a decimal point with a comma.
    const CAmountReading reading{decimal, decimal == QLatin1String(",") ? QStringLiteral(".")
                                                                       : QStringLiteral(",")};
    const CTypedAmount amount = ReadTypedAmount(typed, reading);
    // Text that the reading does not report as both found and whole gives no amount.
    if (!amount.found || !amount.whole)
        return std::nullopt;
    return amount.value;
}

// A price as the store writes it: a point before its hundredths.
std::optional<double> StoredAmount(const QString& stored)
{
    // Stored values are read with a point as the only decimal mark, whatever the price's own
    // separator is.
    const CTypedAmount amount = ReadTypedAmount(stored, {QStringLiteral("."), QString(), true});
    if (!amount.found || !amount.whole)
        return std::nullopt;
    return amount.value;
}

} // namespace

bool CDataStore::HoldsAmounts(const CElement* feeder)
{
    // A null feeder is a column with no keyboard element, so its values are text.
    return feeder && feeder->GetTypeCode() == TYPE_PRICE;
}

bool CDataStore::SameKey(const CElement* feeder, const QString& key, const QString& stored)
{
    // Example: for a price key "1,50" with a decimal comma, the key reads as 1.5. A stored "1.50"
    // reads as 1.5 too, so they match.
    if (HoldsAmounts(feeder)) {
        const std::optional<double> amount = TypedKeyAmount(*feeder, key.trimmed());
        if (amount) {
            // Once the key reads as an amount, a stored value that does not read as one never
            // matches; there is no fallback to text for it.
            const std::optional<double> kept = StoredAmount(stored.trimmed());
            return kept && *kept == *amount;
        }
    }
    // A price key that is not an amount falls back to text comparison, as do all other columns.
    return stored.compare(key, Qt::CaseInsensitive) == 0;
}

CDataStore::CLookup CDataStore::Lookup(const CDatabaseLink& store, const QString& field,
                                      const QString& typed)
{
    // Only a data store link translates typed text; any other link seeks the text unchanged.
    if (!IsStoreLink(store))
        return {typed, {}};
    const CElement* feeder = Feeder(field);
    // The start is the typed text turned into the stored form by the feeder. Without a feeder, the
    // text is used as typed.
    CLookup lookup{feeder ? feeder->TypedToStored(typed) : typed, {}};
    // Only a price column whose typed key reads as an amount needs the list of stored values that
    // hold the same amount.
    if (!HoldsAmounts(feeder) || !TypedKeyAmount(*feeder, typed.trimmed()))
        return lookup;
    QStringList& values = lookup.sameValues;
    QSqlQuery q(store.Database());
    // Each distinct stored value is read once and tested with SameKey. A failing query leaves
    // sameValues empty.
    if (!q.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2")
                    .arg(QuoteSqlName(field), QuoteSqlName(store.CurrentTable()))))
        return lookup;
    while (q.next()) {
        const QString stored = q.value(0).toString();
        if (SameKey(feeder, typed, stored))
            values << stored;
    }
    return lookup;
}

CElement* CDataStore::Feeder(const QString& field)
{
    // A data store keeps each keyboard element's value under its name.
    if (field.isEmpty())
        return nullptr;
    // The first keyboard element whose name matches the field, case ignored, is taken.
    for (CElement* element : TheElementList())
        if (element->m_dataSource == SOURCE_KEYBOARD &&
            element->m_name.compare(field, Qt::CaseInsensitive) == 0)
            return element;
    return nullptr;
}

BOOL CDataStore::GotoKey(const CElement* feeder, const QString& key)
{
    // Non-price keys use the link's own text search.
    if (!HoldsAmounts(feeder))
        return m_link.GotoKey(key);
    const int count = m_link.GetRecordCount();
    const QString field = m_link.GetKeyField();
    // With no records or no key field, nothing is moved.
    if (count == 0 || field.isEmpty())
        return FALSE;
    const int start = m_link.GetPosition();
    // The current record is tried first, so that a match there does not move the link.
    if (SameKey(feeder, key, m_link.GetFieldValue(field)))
        return TRUE;
    // Positions are 1-based, from 1 to count. The first record whose key equals the amount becomes
    // current.
    for (int position = 1; position <= count; ++position) {
        m_link.MoveTo(position);
        if (SameKey(feeder, key, m_link.GetFieldValue(field)))
            return TRUE;
    }
    // When nothing matches, the scan has moved the link, so the starting record is made current
    // again.
    m_link.MoveTo(start);
    return FALSE;
}

bool CDataStore::CanBeKey(const CElement& element)
{
    if (element.m_dataSource != SOURCE_KEYBOARD)
        return false;
    switch (element.GetTypeCode()) {
    case TYPE_TEXT:
    case TYPE_PRICE:
    case TYPE_BARCODE:
    case TYPE_SYMBOL:
    case TYPE_ARC_TEXT:
        return true;
    default:
        return false;
    }
}

namespace {

// Passed to SetDatabaseType when the link is connected to a new store.
constexpr int kAccessType = 0;

enum class FileState
{
    Missing,
    Store,
    Foreign,
};

FileState StateOf(const QString& path)
{
    // A missing file is made by PrepareStoreFile.
    if (!QFileInfo::exists(path))
        return FileState::Missing;
    // Anything but a regular file (a FIFO, a device, a folder) is foreign.
    CRegularFile file;
    if (!OpenRegularFile(path, file))
        return FileState::Foreign;
    // The first 16 bytes are compared with the header that SQLite writes at the start of its
    // database files.
    const QByteArray head = file.read(16);
    // An empty file is what a store file is before SQLite writes its first page.
    if (head.isEmpty() || head == QByteArray("SQLite format 3\0", 16))
        return FileState::Store;
    return FileState::Foreign;
}

// Makes the store file (when missing) and its table (when it has none).
bool PrepareStoreFile(const QString& path, const QString& table, QString* error)
{
    // A unique connection name keeps this connection apart from any other Qt SQL connection,
    // including the link's own.
    const QString name =
        QStringLiteral("tabrel-store-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // In SQLite an INTEGER PRIMARY KEY column stands for the row id. This is why an insert
            // with default values numbers the record by itself.
            ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY)")
                            .arg(QuoteSqlName(table), QuoteSqlName(CDataStore::kRecordColumn)));
            if (!ok)
                *error = q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool IsStoreVariable(const CVariable* variable)
{
    // Option lists always take a column. Date/time variables take one only when they are
    // keyboard-sourced.
    const int type = variable->GetTypeCode();
    return type == VARIABLE_OPTION_LIST ||
           (type == VARIABLE_DATE_TIME && variable->IsKeyboardSourced());
}

} // namespace

QString CDataStore::MakeStorePath(const QString& signPath, const QString& fileName, bool withFolder)
{
    const CFileName sign(signPath);
    // With no file name, the sign path gets the ".mdb" extension. Otherwise the given name is put
    // in the sign's folder.
    const QString path = fileName.isEmpty() ? sign.ReplaceExtension(QStringLiteral(".mdb"))
                                            : sign.GetFolder(true) + fileName;
    return withFolder ? path : CFileName(path).GetFileTitle(true);
}

QStringList CDataStore::StoreColumnNames(const CElementList& elements,
                                         const CVariableList& variables, QString* clash)
{
    QStringList names;
    QStringList elementNames;
    // Element names come first, in list order. Only keyboard elements have columns.
    for (const CElement* element : elements)
        if (element->m_dataSource == SOURCE_KEYBOARD) {
            names << element->m_name;
            elementNames << element->m_name;
        }
    QStringList variableNames;
    // Option lists come before date/time stamps, each group in list order, whatever their order in
    // the variable list.
    for (const CVariable* variable : variables)
        if (variable->GetTypeCode() == VARIABLE_OPTION_LIST)
            variableNames << variable->GetName();
    for (const CVariable* variable : variables)
        if (variable->GetTypeCode() == VARIABLE_DATE_TIME && IsStoreVariable(variable))
            variableNames << variable->GetName();
    for (const QString& name : variableNames) {
        // Only element-against-variable clashes are checked here. The first one found makes the
        // whole list empty.
        if (elementNames.contains(name, Qt::CaseInsensitive)) {
            if (clash)
                *clash = name;
            return {};
        }
        names << name;
    }
    return names;
}

bool CDataStore::IsStoreLink(const CDatabaseLink& link)
{
    // A store is a link of kind 1 that is connected and has a current table.
    return link.GetLinkKind() == 1 && link.IsConnected() && !link.CurrentTable().isEmpty();
}

bool CDataStore::IsStore() const
{
    return IsStoreLink(m_link);
}

bool CDataStore::Fail(const QString& error)
{
    m_error = error;
    // Fail returns false, so the BOOL methods can return its result as FALSE.
    m_link.ShowError(error);
    return false;
}

BOOL CDataStore::CreateDataStore(const QString& signPath, const QString& fileName,
                                 const CElementList& elements, const CVariableList& variables)
{
    m_error.clear();
    // Only a link of kind -1 is made a store; any other kind is refused without a message.
    if (m_link.GetLinkKind() != -1)
        return FALSE;
    QString clash;
    const QStringList columns = StoreColumnNames(elements, variables, &clash);
    // Name clashes are found before any file is touched.
    if (!clash.isEmpty()) {
        Fail(QStringLiteral(
                 "The element and the variable named \"%1\" would share one column of the "
                 "data store. Rename one of them.")
                 .arg(ElideMiddle(clash)));
        return FALSE;
    }
    const QString path = MakeStorePath(signPath, fileName, true);
    // The table takes the file's title, so a path with no title cannot name a table.
    const QString table = CFileName(path).GetFileTitle(false);
    if (table.isEmpty()) {
        Fail(QStringLiteral("The data store needs a file name."));
        return FALSE;
    }
    const FileState state = StateOf(path);
    // This check comes before PrepareStoreFile, so a foreign file is never opened for writing.
    if (state == FileState::Foreign) {
        // A file of another program (an Access database, say) is never
        // written to.
        Fail(QStringLiteral(
                 "The file \"%1\" is not a data store of this program and is left as it is.")
                 .arg(QDir::toNativeSeparators(path)));
        return FALSE;
    }
    QString error;
    // The file and table are made before the link connects, so the link opens a table that already
    // exists.
    if (!PrepareStoreFile(path, table, &error)) {
        Fail(QStringLiteral("The data store \"%1\" cannot be made: %2")
                 .arg(QDir::toNativeSeparators(path), error));
        return FALSE;
    }
    m_link.SetDatabaseType(kAccessType);
    if (!m_link.Connect(path, FALSE))
        return FALSE;
    if (!m_link.OpenTable(table)) {
        m_link.Disconnect();
        return FALSE;
    }
    // The kind is set before the columns are added, because AddStoreColumn refuses a link that
    // IsStore does not accept.
    m_link.m_linkKind = 1;
    for (const QString& column : columns) {
        if (!AddStoreColumn(column)) {
            // A column that cannot be made leaves the link disconnected, not half set up.
            m_link.Disconnect();
            return FALSE;
        }
    }
    return TRUE;
}

QStringList CDataStore::Columns() const
{
    QStringList columns;
    if (!IsStore())
        return columns;
    QSqlQuery q(m_link.Database());
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteSqlName(m_link.CurrentTable()))))
        while (q.next())
            columns << q.value(1).toString();
    return columns;
}

BOOL CDataStore::AddStoreColumn(const QString& name)
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    if (name.trimmed().isEmpty())
        return Fail(QStringLiteral("A data store column needs a name."));
    // A column that is already there, in any case, counts as added.
    if (Columns().contains(name, Qt::CaseInsensitive))
        return TRUE;
    // The recordset is closed before the table changes. Callers that need it open again reopen it,
    // as EnsureStoreColumns does.
    m_link.CloseRecordset();
    const CProgramStatements own(m_link.Database());
    QSqlQuery q(m_link.Database());
    if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                    .arg(QuoteSqlName(m_link.CurrentTable()), QuoteSqlName(name))))
        return Fail(q.lastError().text());
    return TRUE;
}

BOOL CDataStore::SyncStoreColumn(const CElement& element, const QString& previousName,
                                 const CVariableList* variables)
{
    m_error.clear();
    // A link that is no store, or an element not typed at the keyboard, needs no column, so this
    // is success.
    if (m_link.GetLinkKind() != 1 || element.m_dataSource != SOURCE_KEYBOARD)
        return TRUE;
    if (!IsStore())
        return FALSE;
    const bool sameName = previousName.compare(element.m_name, Qt::CaseInsensitive) == 0;
    // Only a new name can collide with a variable's column. Keeping the same name never does.
    if (!sameName && variables) {
        for (const CVariable* variable : *variables)
            if (IsStoreVariable(variable) &&
                variable->GetName().compare(element.m_name, Qt::CaseInsensitive) == 0)
                return Fail(
                    QStringLiteral("The variable \"%1\" keeps its own column in the data store; "
                                   "the element cannot take that name's column as well.")
                        .arg(ElideMiddle(variable->GetName())));
    }
    const QStringList columns = Columns();
    // With no column under the previous name, or no previous name, the element gets a column under
    // its current name. An existing one is kept.
    if (!columns.contains(previousName, Qt::CaseInsensitive) || previousName.isEmpty())
        return AddStoreColumn(element.m_name);
    if (sameName)
        return TRUE;
    // Reached only when the old column exists and the name differs, not just in case.
    return RenameStoreColumn(previousName, element.m_name);
}

BOOL CDataStore::RenameStoreColumn(const QString& oldName, const QString& newName)
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    const QStringList columns = Columns();
    QString oldColumn;
    // The column's exact name, as the table spells it, is looked up for the SQL statement.
    for (const QString& c : columns)
        if (c.compare(oldName, Qt::CaseInsensitive) == 0)
            oldColumn = c;
    if (oldColumn.isEmpty() || oldColumn.compare(kRecordColumn, Qt::CaseInsensitive) == 0)
        return Fail(
            QStringLiteral("The data store has no column \"%1\".").arg(ElideMiddle(oldName)));
    if (newName.trimmed().isEmpty())
        return Fail(QStringLiteral("A data store column needs a name."));
    // Names that differ only in case are treated as the same, so a rename that only changes case
    // does nothing.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0)
        return TRUE;
    if (columns.contains(newName, Qt::CaseInsensitive))
        return Fail(
            QStringLiteral("The data store has a column \"%1\" already; the values of \"%2\" are "
                           "not mixed into it.")
                .arg(ElideMiddle(newName), ElideMiddle(oldName)));
    m_link.CloseRecordset();
    QSqlDatabase db = m_link.Database();
    const CProgramStatements own(db);
    // The rename runs in a transaction. A failure rolls it back and leaves the column under its
    // old name.
    if (!db.transaction())
        return Fail(db.lastError().text());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                    .arg(QuoteSqlName(m_link.CurrentTable()), QuoteSqlName(oldColumn),
                         QuoteSqlName(newName)))) {
        const QString error = q.lastError().text();
        db.rollback();
        return Fail(error);
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return Fail(error);
    }
    // The key field is matched exactly, so it follows the rename only when it was spelt as
    // oldName.
    if (m_link.m_keyField == oldName)
        m_link.m_keyField = newName;
    return TRUE;
}

BOOL CDataStore::DeleteStoreColumn(const QString& name)
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    // RecordId is never dropped, because records are found by it.
    if (name.compare(kRecordColumn, Qt::CaseInsensitive) == 0 ||
        !Columns().contains(name, Qt::CaseInsensitive))
        return Fail(QStringLiteral("The data store has no column \"%1\".").arg(ElideMiddle(name)));
    m_link.CloseRecordset();
    const CProgramStatements own(m_link.Database());
    QSqlQuery q(m_link.Database());
    if (!q.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                    .arg(QuoteSqlName(m_link.CurrentTable()), QuoteSqlName(name))))
        return Fail(q.lastError().text());
    return TRUE;
}

BOOL CDataStore::EnsureStoreColumns(const QStringList& names)
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    const QStringList columns = Columns();
    QStringList missing;
    // Missing names are gathered once each, case ignored, so a name given twice is added only
    // once.
    for (const QString& name : names)
        if (!columns.contains(name, Qt::CaseInsensitive) &&
            !missing.contains(name, Qt::CaseInsensitive))
            missing << name;
    if (missing.isEmpty())
        return TRUE;
    // AddStoreColumn closes the recordset, so its state and current record are saved first.
    const bool open = m_link.IsRecordsetOpen();
    const qint64 current = CurrentRecordId();
    bool ok = true;
    for (const QString& name : missing)
        if (!AddStoreColumn(name)) {
            ok = false;
            break;
        }
    // The recordset is reopened at the saved record even when a column failed part way.
    if (open && !m_link.IsRecordsetOpen())
        ReopenAt(current);
    return ok ? TRUE : FALSE;
}

bool CDataStore::ColumnIsEmpty(const QString& name) const
{
    // RecordId is never treated as empty. An unknown column, or a failing query, also gives false.
    if (!IsStore() || name.compare(kRecordColumn, Qt::CaseInsensitive) == 0)
        return false;
    QString column;
    for (const QString& c : Columns())
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            column = c;
    if (column.isEmpty())
        return false;
    QSqlQuery q(m_link.Database());
    if (!q.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL AND %2 <> '' LIMIT 1")
                    .arg(QuoteSqlName(m_link.CurrentTable()), QuoteSqlName(column))))
        return false;
    // No row found means no record holds a value other than NULL or an empty text.
    return !q.next();
}

qint64 CDataStore::CurrentRecordId()
{
    // Positions are 1-based, so a position below 1 means no current record. A value that is not a
    // number also gives -1.
    if (!m_link.IsRecordsetOpen() || m_link.GetPosition() < 1)
        return -1;
    bool ok = false;
    const qint64 id = m_link.GetFieldValue(kRecordColumn).toLongLong(&ok);
    return ok ? id : -1;
}

bool CDataStore::ReopenAt(qint64 recordId)
{
    m_link.CloseRecordset();
    m_link.OpenRecordset();
    // With no record to find, or a recordset that did not open, there is nothing to look for, and
    // this counts as success.
    if (recordId < 0 || !m_link.IsRecordsetOpen())
        return true;
    return m_link.FindRecord(kRecordColumn, QString::number(recordId)) != FALSE;
}

BOOL CDataStore::AddNewRecord()
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    qint64 id = -1;
    {
        const CProgramStatements own(m_link.Database());
        QSqlQuery q(m_link.Database());
        // Every text column starts as NULL, and SQLite gives RecordId the new row id.
        if (!q.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                        .arg(QuoteSqlName(m_link.CurrentTable()))))
            return Fail(q.lastError().text());
        id = q.lastInsertId().toLongLong();
    }
    // The query's block ends before the recordset is reopened at the new record.
    return ReopenAt(id) ? TRUE : FALSE;
}

BOOL CDataStore::DeleteCurrentRecord()
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    if (!m_link.IsRecordsetOpen())
        m_link.OpenRecordset();
    const int count = m_link.GetRecordCount();
    const qint64 id = CurrentRecordId();
    if (count < 1 || id < 0)
        return FALSE;
    qint64 neighbour = -1;
    // The neighbour is chosen before the delete. Example: with 3 records, position 3 moves to 2,
    // and positions 1 or 2 move to the next one. A single record leaves none current.
    if (count > 1) {
        const int position = m_link.GetPosition();
        m_link.MoveTo(position < count ? position + 1 : position - 1);
        neighbour = CurrentRecordId();
        m_link.MoveTo(position);
    }
    {
        const CProgramStatements own(m_link.Database());
        QSqlQuery q(m_link.Database());
        // The row is deleted by its RecordId, not by its position in the recordset.
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(QuoteSqlName(m_link.CurrentTable()), QuoteSqlName(kRecordColumn)));
        q.addBindValue(id);
        if (!q.exec())
            return Fail(q.lastError().text());
    }
    // Its result is ignored: the delete has succeeded even when the neighbour cannot be found.
    ReopenAt(neighbour);
    return TRUE;
}

BOOL CDataStore::SetFieldValue(const QString& field, const QString& text)
{
    m_error.clear();
    if (!IsStore())
        return FALSE;
    if (!m_link.IsRecordsetOpen())
        m_link.OpenRecordset();
    const qint64 id = CurrentRecordId();
    if (id < 0)
        return Fail(QStringLiteral("The data store has no current record."));
    QString value = text;
    // A text of 300 characters shows the message and keeps its first 255.
    if (value.size() > kMaxValueLength) {
        AppMessageBoxId(IDS_TEXT_TOO_LONG_FOR_FIELD, MB_OK | MB_ICONINFORMATION);
        value.truncate(kMaxValueLength);
    }
    QString column;
    for (const QString& c : Columns())
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            column = c;
    // RecordId cannot be written through this method.
    if (column.isEmpty() || column.compare(kRecordColumn, Qt::CaseInsensitive) == 0)
        return Fail(QStringLiteral("The data store has no column \"%1\".").arg(ElideMiddle(field)));
    {
        const CProgramStatements own(m_link.Database());
        QSqlQuery q(m_link.Database());
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                      .arg(QuoteSqlName(m_link.CurrentTable()), QuoteSqlName(column),
                           QuoteSqlName(kRecordColumn)));
        q.addBindValue(value);
        q.addBindValue(id);
        if (!q.exec())
            return Fail(q.lastError().text());
    }
    // The open recordset shows the new value at once.
    CRecordset* set = m_link.m_recordset.get();
    if (set && set->current >= 0 && set->current < set->order.size()) {
        const qsizetype at = set->names.indexOf(column);
        if (at >= 0)
            set->rows.Set(set->order[set->current], int(at), value);
    }
    return TRUE;
}
