/*
 * Keeps the scripts in one string map keyed by exact name, and reads, writes and removals go
 * straight to it. The free functions reach the single store the application context holds.
 */
#include "ScriptStore.h"

#include "AppContext.h"
#include "VariableList.h"

QString CScriptStore::GetScriptText(const QString& name) const
{
    QString text;
    m_scripts.Lookup(name, text);
    return text;
}

bool CScriptStore::Contains(const QString& name) const
{
    QString text;
    return m_scripts.Lookup(name, text);
}

QString CScriptStore::FindSameName(const QString& name) const
{
    if (Contains(name))
        return name;
    // When no exact match exists, returns the first stored name that CVariableList::IsSameName
    // accepts, in the map's pair order.
    for (const auto& [stored, text] : m_scripts.Pairs())
        if (CVariableList::IsSameName(stored, name))
            return stored;
    return QString();
}

void CScriptStore::SetScriptText(const QString& name, const QString& text)
{
    m_scripts.SetAt(name, text);
}

bool CScriptStore::RemoveScript(const QString& name)
{
    return m_scripts.RemoveKey(name);
}

CScriptStore& TheScriptStore()
{
    return App().Get<CScriptStore>();
}

QString GetScriptText(const QString& name)
{
    return TheScriptStore().GetScriptText(name);
}

bool LoadScriptStore()
{
    return TheScriptStore().Load();
}

bool SaveScriptStore()
{
    return TheScriptStore().Save();
}
