/*
 * Keeps the named filters in a string map that a side file loads and saves, and mirrors the custom
 * view list into a second side file. Filter lookups all go to the one map. The view functions copy
 * entries between the view list and a fresh map each time they are called.
 */
#include "FilterList.h"

#include "AppContext.h"
#include "DatabaseLink.h"

// --- the filter list -------------------------------------------------------------------------

QString CFilterList::Find(const QString& name) const
{
    QString statement;
    return m_map.Lookup(name, statement) ? statement : QString();
}

bool CFilterList::Contains(const QString& name) const
{
    QString statement;
    return m_map.Lookup(name, statement);
}

void CFilterList::Set(const QString& name, const QString& statement)
{
    // An empty name is dropped without a word. A name already present has its statement replaced.
    if (!name.isEmpty())
        m_map.SetAt(name, statement);
}

bool CFilterList::Remove(const QString& name)
{
    return m_map.RemoveKey(name);
}

QStringList CFilterList::Names() const
{
    QStringList names;
    for (const CStringMap::Pair& pair : m_map.Pairs())
        names << pair.first;
    return names;
}

QString CFilterList::NameOf(const QString& statement) const
{
    // Both sides are trimmed but keep their case, so " SELECT 1 " matches "SELECT 1". The first
    // pair in map order wins.
    const QString sought = statement.trimmed();
    for (const CStringMap::Pair& pair : m_map.Pairs())
        if (pair.second.trimmed() == sought)
            return pair.first;
    return QString();
}

CFilterList& TheFilterList()
{
    return App().Get<CFilterList>();
}

bool LoadFilterFile(const QString& folder)
{
    return TheFilterList().Load(folder);
}

bool SaveFilterFile()
{
    return TheFilterList().Save();
}

// --- the custom view file --------------------------------------------------------------------

QString FindViewName(const QString& query)
{
    return TheCustomViewList().NameOfQuery(query);
}

bool LoadViewFile(const QString& folder)
{
    CStringMap map;
    // The entries read are merged into the view list whatever Load returns. The result only tells
    // the caller whether Load succeeded.
    const bool whole = App().Get<CCustomViewFile>().file.Load(map, folder);
    CCustomViewList& views = TheCustomViewList();
    for (const CStringMap::Pair& pair : map.Pairs())
        views.Set(pair.first, pair.second);
    return whole;
}

namespace {

CStringMap ViewMap()
{
    // Built anew on each call, so Save and HasChanges both compare the view list as it is now.
    CStringMap map;
    for (const auto& [name, query] : TheCustomViewList().Views())
        map.SetAt(name, query);
    return map;
}

} // namespace

bool SaveViewFile()
{
    return App().Get<CCustomViewFile>().file.Save(ViewMap());
}

bool ViewFileHasChanges(QString* path)
{
    const CStringMapFile& file = App().Get<CCustomViewFile>().file;
    if (path)
        *path = file.FilePath();
    return file.HasChanges(ViewMap());
}
