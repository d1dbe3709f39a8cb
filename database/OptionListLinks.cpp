// The option lists' own databases: each list reads its options through a
// link of its own, never through the sign's.
#include "DatabaseLink.h"

#include "AppContext.h"

// The key by which Open and Keep find a link is the settings it was opened with.
struct COptionListLinks::CEntry
{
    COptionListLink settings;
    std::unique_ptr<CDatabaseLink> link;
};

COptionListLink OptionListSettingsOf(CDatabaseLink& link)
{
    COptionListLink kept;
    // linkKind is always stored as 0. viewName is empty when no custom view has the link's query.
    kept.connected = link.IsConnected() ? 1 : 0;
    kept.linkKind = 0;
    kept.databaseType = DWORD(link.m_typeId);
    kept.dataSource = link.m_dataSource;
    kept.tableName = link.CurrentTable();
    kept.viewQuery = link.m_customViewQuery;
    kept.viewName = TheCustomViewList().NameOfQuery(link.m_customViewQuery);
    kept.keyField = link.GetKeyField();
    kept.textDelimiter = BYTE(link.m_textDelimiter);
    kept.textFileType = DWORD(link.m_textFileType);
    kept.textHeader = link.m_textHeader ? 1 : 0;
    // The text fields are flattened as name, type, name, type; Open reads them back two at a time.
    for (const CTextField& field : link.m_textFields)
        kept.textFields << field.name << field.type;
    kept.firstFieldIsCopyQuantity = link.m_firstFieldIsCopyQuantity ? 1 : 0;
    kept.storeCopyQuantity = link.m_storeCopyQuantity ? 1 : 0;
    kept.excelHeader = link.m_excelHeader ? 1 : 0;
    // The fixed order is name open and close, string open and close, date open and close, then the
    // wildcard. ApplyOptionListSettings reads the values back in this same order.
    const char delimiters[7] = {link.m_nameDelimiters[0],   link.m_nameDelimiters[1],
                                link.m_stringDelimiters[0], link.m_stringDelimiters[1],
                                link.m_dateDelimiters[0],   link.m_dateDelimiters[1],
                                link.m_wildcard};
    for (int i = 0; i < 7; ++i)
        kept.delimiters[i] = BYTE(delimiters[i]);
    return kept;
}

void ApplyOptionListSettings(CDatabaseLink& link, const COptionListLink& settings)
{
    // The link is disconnected before its type changes, so no open connection keeps the old type.
    link.Disconnect();
    link.SetDatabaseType(int(settings.databaseType));
    link.m_textDelimiter = char(settings.textDelimiter);
    // A zero byte, a double quote, CR or LF would break text parsing, so each of these becomes
    // ','.
    if (link.m_textDelimiter == '\0' || link.m_textDelimiter == '"' ||
        link.m_textDelimiter == '\r' || link.m_textDelimiter == '\n')
        link.m_textDelimiter = ',';
    // The file type is clamped to 0, 1 or 2: 2 stays 2, 0 stays 0, and any other value, such as 7,
    // becomes 1.
    link.m_textFileType = settings.textFileType == 2 ? 2 : settings.textFileType != 0 ? 1 : 0;
    link.m_textHeader = settings.textHeader ? TRUE : FALSE;
    link.m_firstFieldIsCopyQuantity = settings.firstFieldIsCopyQuantity ? TRUE : FALSE;
    link.m_storeCopyQuantity = settings.storeCopyQuantity ? TRUE : FALSE;
    link.m_excelHeader = settings.excelHeader ? TRUE : FALSE;
    // A delimiter must be a visible character; anything else keeps the
    // default.
    char* const targets[7] = {&link.m_nameDelimiters[0],   &link.m_nameDelimiters[1],
                              &link.m_stringDelimiters[0], &link.m_stringDelimiters[1],
                              &link.m_dateDelimiters[0],   &link.m_dateDelimiters[1],
                              &link.m_wildcard};
    for (int i = 0; i < 7; ++i)
        if (settings.delimiters[i] > ' ' && settings.delimiters[i] < 127)
            *targets[i] = char(settings.delimiters[i]);
}

COptionListLinks::COptionListLinks() = default;
COptionListLinks::~COptionListLinks() = default;

// Returns null for settings that are not connected. Entries are matched by equal settings, so a
// failed link is found again and returns null without being retried.
CDatabaseLink* COptionListLinks::Open(const COptionListLink& settings)
{
    if (!settings.connected)
        return nullptr;
    for (const auto& entry : m_links)
        if (entry->settings == settings)
            return entry->link && entry->link->IsConnected() ? entry->link.get() : nullptr;
    auto entry = std::make_unique<CEntry>();
    entry->settings = settings;
    auto link = std::make_unique<CDatabaseLink>();
    ApplyOptionListSettings(*link, settings);
    bool open = false;
    // A view that would not go as written is told before anything is asked.
    QString refusedView;
    // Only connection-string links are checked for a refused view.
    if (settings.databaseType == DWORD(kDatabaseTypeConnectionString))
        refusedView =
            link->RefusedView(settings.dataSource, settings.tableName, settings.viewQuery);
    if (!refusedView.isEmpty())
        CDatabaseLink::ShowRefusal(refusedView, kRefusedViewBox);
    // The view is shown in the question before connecting to a server.
    link->m_connectingView = settings.viewQuery;
    if (refusedView.isEmpty() && settings.databaseType < DWORD(kDatabaseTypeCount) &&
        !settings.dataSource.isEmpty() && link->Connect(settings.dataSource, TRUE)) {
        QVector<CTextField> fields;
        // The fields are rebuilt in pairs, and an odd last element is dropped: five strings give
        // two fields.
        for (qsizetype i = 0; i + 1 < settings.textFields.size(); i += 2)
            fields.push_back({settings.textFields[i], settings.textFields[i + 1]});
        link->m_textFields = fields;
        link->m_keyField = settings.keyField;
        link->m_customViewQuery = settings.viewQuery;
        // A view with no table name counts as open without OpenTable being called.
        open = settings.tableName.isEmpty() && !settings.viewQuery.isEmpty()
                   ? true
                   : link->OpenTable(settings.tableName) != FALSE;
        link->m_linkKind = 0;
    }
    // This is cleared whether or not the connection succeeded, so later connections of this link
    // ask without the view.
    link->m_connectingView.clear();
    // A list whose database cannot be read shows no options; the reason was
    // said once, when the link was tried.
    if (!open)
        link->Disconnect();
    // A failed link is stored too, so the same settings meet the cached failure.
    entry->link = std::move(link);
    m_links.push_back(std::move(entry));
    return open ? m_links.back()->link.get() : nullptr;
}

// Replaces the link of the entry with equal settings, or adds an entry. The link the entry held
// before is destroyed by the move.
void COptionListLinks::Keep(const COptionListLink& settings, std::unique_ptr<CDatabaseLink> link)
{
    for (auto& entry : m_links) {
        if (entry->settings == settings) {
            entry->link = std::move(link);
            return;
        }
    }
    auto entry = std::make_unique<CEntry>();
    entry->settings = settings;
    entry->link = std::move(link);
    m_links.push_back(std::move(entry));
}

COptionListLinks& TheOptionListLinks()
{
    return App().Get<COptionListLinks>();
}
