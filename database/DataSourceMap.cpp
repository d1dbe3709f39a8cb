/*
 * Keeps the data paths of a sign as a graph. Each element whose data is not fixed and each
 * variable gets a node. A node is filed three ways: by key (upper-case name, with a two-digit type
 * code in front for a variable), by its owner's address, and under every key its owner names as an
 * input. Links are held both ways, as sources and dependents, and any link that would close a
 * circle is refused. The CObject overloads at the end take the rest of the program's edits: they
 * check list membership, then add, refile, relink or delete nodes and keep data store columns in
 * step. A value set on one owner is passed down its dependents depth first. Other walks over the
 * dependents drive highlighting, reformatting, the entry-enabled test and a sorted tree listing.
 */
#include "DataSourceMap.h"

#include "AppContext.h"
#include "Combination.h"
#include "DataStore.h"
#include "DatabaseLink.h"
#include "Element.h"
#include "ElementList.h"
#include "MacroScript.h"
#include "Messages.h"
#include "ResourceIds.h"
#include "Table.h"
#include "Variable.h"
#include "VariableList.h"

#include <QSet>

#include <algorithm>
#include <new>

namespace {

// The value an owner passes on names it with this kind: 10 for an element,
// the type code minus 8 for a variable.
int KindAsSource(const CDataSourceNode& node)
{
    // Example: a variable of type code 12 passes on kind 4. SourceKey(4, name) adds the 8 back, so
    // it finds the node filed by VariableKey(12, name).
    return node.isElement ? SOURCE_ELEMENT : node.kind - 8;
}

QString NameOf(const CDataSourceNode& node)
{
    // The name shown in the tree and passed to dependents as the source name: an element's m_name,
    // or a variable's GetName().
    return node.isElement ? node.Element()->m_name : node.Variable()->GetName();
}

// Removes the first match, or every match when all is set. The other entries keep their order.
void Erase(std::vector<CDataSourceNode*>& nodes, const CDataSourceNode* node, bool all)
{
    for (auto it = nodes.begin(); it != nodes.end();) {
        if (*it == node) {
            it = nodes.erase(it);
            if (!all)
                return;
        } else {
            ++it;
        }
    }
}

// Appends, reporting memory exhaustion; the link is then left out.
bool Append(std::vector<CDataSourceNode*>& nodes, CDataSourceNode* node)
{
    // The link is stored only if push_back succeeds. On failure the caller skips that link.
    try {
        nodes.push_back(node);
        return true;
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

// Gives a renamed source its new name in a variable that takes it.
void RenameVariableSource(CVariable& variable, int kind, const QString& oldName,
                          const QString& newName)
{
    // Only a macro script keeps its inputs as kind and name pairs. Names are matched
    // case-insensitively and only under the renamed source's kind, so an input of another kind
    // with the same name keeps it.
    auto* script = dynamic_cast<CMacroScript*>(&variable);
    if (!script)
        return;
    for (qsizetype i = 0; i < script->m_sourceNames.size(); ++i) {
        const std::size_t k = std::size_t(i);
        // The index is checked against the kinds list too, since the two lists are not guaranteed
        // to be the same length.
        if (k < script->m_sourceKinds.size() && script->m_sourceKinds[k] == kind &&
            script->m_sourceNames[i].compare(oldName, Qt::CaseInsensitive) == 0)
            script->m_sourceNames[i] = newName;
    }
    // A combination's items name elements only, so they change only for an element rename. Build
    // runs once, and only when an item actually changed.
    auto* combination = dynamic_cast<CCombination*>(&variable);
    if (!combination || kind != SOURCE_ELEMENT)
        return;
    bool changed = false;
    for (qsizetype i = 0; i < combination->m_itemTexts.size(); ++i) {
        const std::size_t k = std::size_t(i);
        if (k < combination->m_itemKinds.size() &&
            combination->m_itemKinds[k] == CCombination::ITEM_ELEMENT &&
            combination->m_itemTexts[i].compare(oldName, Qt::CaseInsensitive) == 0) {
            combination->m_itemTexts[i] = newName;
            changed = true;
        }
    }
    if (changed)
        combination->Build();
}

} // namespace

// Null for a variable node: callers test isElement before using the result.
CElement* CDataSourceNode::Element() const
{
    return isElement ? static_cast<CElement*>(owner) : nullptr;
}

CVariable* CDataSourceNode::Variable() const
{
    return isElement ? nullptr : static_cast<CVariable*>(owner);
}

CDataSourceMap::CDataSourceMap() = default;

// Clears the application's pointer only when it points at this map, so the pointer is never left
// pointing at a destroyed map.
CDataSourceMap::~CDataSourceMap()
{
    RemoveAll();
    if (App().dataPaths == this)
        App().dataPaths = nullptr;
}

// The first call registers the map as the application's dataPaths. Later calls return the same
// map.
CDataSourceMap& TheDataSourceMap()
{
    CAppContext& app = App();
    CDataSourceMap& map = app.Get<CDataSourceMap>();
    if (!app.dataPaths)
        app.dataPaths = &map;
    return map;
}

// --- keys ------------------------------------------------------------------------

QString CDataSourceMap::ElementKey(const QString& name)
{
    // Keys ignore case: "Price" and "PRICE" share one node.
    return name.toUpper();
}

QString CDataSourceMap::VariableKey(int typeCode, const QString& name)
{
    // Example: type code 12 and name "Lot" give "12LOT", type 5 gives "05LOT". Two variables of
    // one name but different types therefore get separate nodes.
    return QStringLiteral("%1%2").arg(typeCode, 2, 10, QLatin1Char('0')).arg(name.toUpper());
}

// Maps an input kind to the key of the node that would feed it. Any kind that is neither a
// variable kind nor SOURCE_ELEMENT gives an empty key, meaning no node feeds it.
QString CDataSourceMap::SourceKey(int kind, const QString& name)
{
    if (IsVariableSourceKind(kind))
        return VariableKey(kind + 8, name);
    if (kind == SOURCE_ELEMENT)
        return ElementKey(name);
    return QString();
}

// Built from the owner's current name, so for an owner renamed without a Refile it can differ from
// node->key.
QString CDataSourceMap::KeyOf(const CDataSourceNode& node) const
{
    return node.isElement ? ElementKey(node.Element()->m_name)
                          : VariableKey(node.kind, node.Variable()->GetName());
}

CDataSourceNode* CDataSourceMap::NodeForSource(int kind, const QString& name) const
{
    const QString key = SourceKey(kind, name);
    return key.isEmpty() ? nullptr : m_nodes.value(key, nullptr);
}

CDataSourceNode* CDataSourceMap::FindNode(const CObject* owner) const
{
    // By identity: also an owner renamed behind the map's back, or one that
    // has left its list.
    return owner ? m_byOwner.value(owner, nullptr) : nullptr;
}

// QMap and QHash insert replaces any node already filed under the key; this function does not
// check for one.
void CDataSourceMap::File(CDataSourceNode* node, const QString& key)
{
    node->key = key;
    m_nodes.insert(key, node);
}

// The old owner's entry is removed only if it still points at this node, so a node that has since
// taken over that owner keeps its entry.
void CDataSourceMap::Own(CDataSourceNode* node, CObject* owner)
{
    if (node->owner && m_byOwner.value(node->owner, nullptr) == node)
        m_byOwner.remove(node->owner);
    node->owner = owner;
    if (owner)
        m_byOwner.insert(owner, node);
}

// Takes the node out of both indexes but leaves its links and named keys alone. DeleteNode and
// Refile deal with those.
void CDataSourceMap::Unfile(CDataSourceNode* node)
{
    if (m_nodes.value(node->key, nullptr) == node) {
        m_nodes.remove(node->key);
    } else {
        // Filed under another key (never expected): found by a sweep.
        m_nodesSwept += m_nodes.size();
        for (auto it = m_nodes.begin(); it != m_nodes.end();) {
            if (it.value() == node)
                it = m_nodes.erase(it);
            else
                ++it;
        }
    }
    if (node->owner && m_byOwner.value(node->owner, nullptr) == node)
        m_byOwner.remove(node->owner);
}

// Each key is recorded once per node, in m_namedBy and in node->named alike. If memory runs out,
// the rest of the keys are left unrecorded.
void CDataSourceMap::FileNamed(CDataSourceNode* node, const std::vector<QString>& keys)
{
    for (const QString& key : keys) {
        if (std::find(node->named.begin(), node->named.end(), key) != node->named.end())
            continue;
        try {
            m_namedBy[key].push_back(node);
            node->named.push_back(key);
        } catch (const std::bad_alloc&) {
            AppMessageBoxId(IDS_INSUFFICIENT_MEMORY, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
}

// Removes the node from every list it was filed in. Emptied lists are dropped, so
// m_namedBy.isEmpty() stays a quick test in RelinkNodesNaming.
void CDataSourceMap::UnfileNamed(CDataSourceNode* node)
{
    for (const QString& key : node->named) {
        const auto it = m_namedBy.find(key);
        if (it == m_namedBy.end())
            continue;
        Erase(it.value(), node, true);
        if (it.value().empty())
            m_namedBy.erase(it);
    }
    node->named.clear();
}

// --- building ----------------------------------------------------------------------

void CDataSourceMap::RemoveAll()
{
    // The other two indexes hold only pointers to the same nodes, so they are cleared after the
    // deletes without freeing anything.
    for (CDataSourceNode* node : std::as_const(m_nodes))
        delete node;
    m_nodes.clear();
    m_byOwner.clear();
    m_namedBy.clear();
}

// Adds every node before linking any, so an input whose node comes later in the lists is still
// found. Returns FALSE if any node could not be added; a circle found while linking does not
// change the result.
BOOL CDataSourceMap::Rebuild()
{
    RemoveAll();
    bool ok = true;
    for (CElement* element : TheElementList()) {
        if (element->m_dataSource != SOURCE_FIXED && !AddElement(element, FALSE))
            ok = false;
    }
    for (CVariable* variable : TheVariableList()) {
        if (!AddVariable(variable, FALSE))
            ok = false;
    }
    // Link in list order so that dependents keep a stable order. Each owner
    // was just added under its key, so it is found there, not by looking for
    // it in its whole list, and its new node has no links to undo first:
    // rebuilding stays linear in the size of the sign.
    for (CElement* element : TheElementList()) {
        if (element->m_dataSource == SOURCE_FIXED)
            continue;
        CDataSourceNode* node = m_nodes.value(ElementKey(element->m_name), nullptr);
        // The owner check skips a key taken over by a later element of the same name, so that node
        // is linked once, for its current owner.
        if (node && node->owner == element)
            LinkSources(node);
    }
    for (CVariable* variable : TheVariableList()) {
        CDataSourceNode* node =
            m_nodes.value(VariableKey(variable->GetTypeCode(), variable->GetName()), nullptr);
        if (node && node->owner == variable)
            LinkSources(node);
    }
    return ok ? TRUE : FALSE;
}

// Reuses the node filed under the name's key if there is one. Returns null for fixed text or when
// memory runs out. With link set, the node is linked to its inputs at once.
CDataSourceNode* CDataSourceMap::AddElement(CElement* element, BOOL link)
{
    if (!element || element->m_dataSource == SOURCE_FIXED)
        return nullptr;
    const QString key = ElementKey(element->m_name);
    CDataSourceNode* node = m_nodes.value(key, nullptr);
    if (!node) {
        node = new (std::nothrow) CDataSourceNode;
        if (!node) {
            AppMessageBoxId(IDS_INSUFFICIENT_MEMORY, MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        node->isElement = true;
        node->kind = element->GetTypeCode();
        File(node, key);
        Own(node, element);
    } else if (node->owner != element) {
        // Two elements of one name: the newer one takes the key.
        Own(node, element);
        node->isElement = true;
        node->kind = element->GetTypeCode();
    }
    if (link)
        Link(node);
    return node;
}

// Unlike AddElement, it always takes the node and resets its kind, so the last variable added
// under a key owns it.
CDataSourceNode* CDataSourceMap::AddVariable(CVariable* variable, BOOL link)
{
    if (!variable)
        return nullptr;
    const QString key = VariableKey(variable->GetTypeCode(), variable->GetName());
    CDataSourceNode* node = m_nodes.value(key, nullptr);
    if (!node) {
        node = new (std::nothrow) CDataSourceNode;
        if (!node) {
            AppMessageBoxId(IDS_INSUFFICIENT_MEMORY, MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        File(node, key);
    }
    Own(node, variable);
    node->isElement = false;
    node->kind = variable->GetTypeCode();
    if (link)
        Link(node);
    return node;
}

// --- linking -----------------------------------------------------------------------

void CDataSourceMap::Unlink(CDataSourceNode* node)
{
    // Links are kept both ways: a node is in the dependents of its sources
    // only.
    for (CDataSourceNode* source : node->sources)
        Erase(source->dependents, node, true);
    node->sources.clear();
    // The named keys go too; LinkSources files them again from the owner's current inputs.
    UnfileNamed(node);
}

// A node reaches itself. Example: with A feeding B and B feeding C, Feeds(A, C) is true and
// Feeds(C, A) is false.
bool CDataSourceMap::Feeds(const CDataSourceNode* from, const CDataSourceNode* to) const
{
    // Whether 'to' is reachable from 'from' along dependents; each node is
    // looked at once.
    std::vector<const CDataSourceNode*> stack{from};
    QSet<const CDataSourceNode*> seen;
    while (!stack.empty()) {
        const CDataSourceNode* node = stack.back();
        stack.pop_back();
        if (node == to)
            return true;
        if (seen.contains(node))
            continue;
        seen.insert(node);
        for (const CDataSourceNode* dependent : node->dependents)
            stack.push_back(dependent);
    }
    return false;
}

// Dropping the old links first lets a changed input list take effect. Returns false when an input
// was refused for making a circle.
bool CDataSourceMap::Link(CDataSourceNode* node)
{
    Unlink(node);
    return LinkSources(node);
}

namespace {

// The inputs a node's owner names: each one's kind and name.
void NamedSources(const CDataSourceNode& node, std::vector<int>& kinds, QStringList& names)
{
    // An element has exactly one input: its data source kind and source name.
    if (node.isElement) {
        kinds.push_back(node.Element()->m_dataSource);
        names.append(node.Element()->m_sourceName);
    } else {
        // A variable lists its own inputs, which may be several.
        node.Variable()->GetDataSources(kinds, names);
    }
}

// The keys of the nodes that would feed the node: its inputs that come from
// an element or a variable.
std::vector<QString> NamedKeys(const CDataSourceNode& node)
{
    std::vector<int> kinds;
    QStringList names;
    NamedSources(node, kinds, names);
    std::vector<QString> keys;
    // Kinds and names are paired only up to the shorter list.
    for (std::size_t i = 0; i < kinds.size() && qsizetype(i) < names.size(); ++i) {
        if (kinds[i] < SOURCE_OPTION_LIST)
            continue;
        const QString key = CDataSourceMap::SourceKey(kinds[i], names[qsizetype(i)]);
        if (!key.isEmpty())
            keys.push_back(key);
    }
    return keys;
}

} // namespace

// Expects the node to have no sources yet (after Link, or as a new node). The names are filed even
// when no node exists for them, so RelinkNodesNaming can find this node once that source arrives.
// Each refused input is skipped while the others are still linked, and false is returned.
bool CDataSourceMap::LinkSources(CDataSourceNode* node)
{
    UnfileNamed(node);
    const std::vector<QString> keys = NamedKeys(*node);
    // Named, whether or not there is such a node yet.
    FileNamed(node, keys);
    bool clean = true;
    for (const QString& key : keys) {
        CDataSourceNode* source = m_nodes.value(key, nullptr);
        if (!source)
            continue;
        // A node fed by itself or by anything it feeds would run in a circle.
        if (source == node || Feeds(node, source)) {
            clean = false;
            continue;
        }
        if (std::find(node->sources.begin(), node->sources.end(), source) != node->sources.end())
            continue; // the same input named twice feeds once
        if (!Append(node->sources, source))
            continue;
        // If the reverse entry cannot be stored, the forward one is taken back, so every link
        // stays paired.
        if (!Append(source->dependents, node))
            node->sources.pop_back();
    }
    return clean;
}

// The node stays filed in m_namedBy under its dependents' keys, so an element or variable added
// later under its name relinks them.
void CDataSourceMap::DeleteNode(CDataSourceNode* node)
{
    Unlink(node);
    // Nothing keeps the node as a source: its dependents lose that input
    // (and still name it, for when it comes back).
    for (CDataSourceNode* dependent : node->dependents)
        Erase(dependent->sources, node, true);
    node->dependents.clear();
    Unfile(node);
    delete node;
}

// Unfile drops the owner entry, so it is put back here. The node's links are kept.
void CDataSourceMap::Refile(CDataSourceNode* node, const QString& key)
{
    const CObject* owner = node->owner;
    Unfile(node);
    File(node, key);
    if (owner)
        m_byOwner.insert(owner, node);
}

void CDataSourceMap::RemoveElementNode(CElement* element)
{
    if (CDataSourceNode* node = FindNode(element))
        DeleteNode(node);
}

void CDataSourceMap::RemoveVariableNode(CVariable* variable)
{
    if (CDataSourceNode* node = FindNode(variable))
        DeleteNode(node);
}

// --- edits -------------------------------------------------------------------------

void CDataSourceMap::RenameInDependents(CDataSourceNode* node, int kindAsSource,
                                        const QString& oldName, const QString& newName)
{
    // The element's single source name is set outright, while a variable renames matching inputs
    // only. The dependent's named keys are then filed again, so m_namedBy follows the new name.
    for (CDataSourceNode* dependent : node->dependents) {
        if (dependent->isElement)
            dependent->Element()->m_sourceName = newName;
        else
            RenameVariableSource(*dependent->Variable(), kindAsSource, oldName, newName);
        // It names the new key now.
        UnfileNamed(dependent);
        FileNamed(dependent, NamedKeys(*dependent));
    }
}

// Call after an element is edited, with its name before the edit. A fixed element loses its node;
// an element not yet filed gets one; a renamed one is refiled, relinked and renamed in its
// dependents. Returns FALSE, after a message for a circle, when linking or memory fails.
BOOL CDataSourceMap::UpdateElement(CElement* element, const QString& oldName)
{
    if (!element)
        return TRUE;
    const bool renamed = element->m_name != oldName;
    CDataSourceNode* node = m_nodes.value(ElementKey(oldName), nullptr);
    // A node filed under the old name but owned by another element is not this element's; a new
    // node is made instead.
    if (node && node->owner != element)
        node = nullptr;
    if (!node) {
        if (element->m_dataSource == SOURCE_FIXED)
            return TRUE;
        node = AddElement(element, FALSE);
        if (!node)
            return FALSE;
    } else if (element->m_dataSource == SOURCE_FIXED) {
        DeleteNode(node);
        return TRUE;
    } else if (renamed) {
        Refile(node, ElementKey(element->m_name));
    }
    // The element's type code is taken again because the edit may have changed it.
    node->kind = element->GetTypeCode();
    const bool clean = Link(node);
    if (renamed) {
        RenameInDependents(node, SOURCE_ELEMENT, oldName, element->m_name);
        // A variable made for this element and named after it follows.
        const int kind = element->m_dataSource;
        // Example: an element "Lot" fed by an option list named "Lot" is renamed "Batch". The
        // option list variable (type kind + 8) is renamed "Batch" too, and then refiled through
        // UpdateVariable.
        if (kind >= SOURCE_OPTION_LIST && kind <= SOURCE_MACRO &&
            element->m_sourceName == oldName) {
            CVariable* variable = TheVariableList().FindVariable(kind + 8, oldName);
            if (variable && variable->GetName().compare(oldName, Qt::CaseInsensitive) == 0 &&
                variable->m_name.compare(oldName, Qt::CaseInsensitive) == 0) {
                variable->m_name = element->m_name;
                UpdateVariable(variable, oldName);
                // Its column in the data store, values and all.
                CDatabaseLink& link = TheDatabaseLink();
                const int type = variable->GetTypeCode();
                // Only for link kind 1: the store column keeps its values under the new name if it
                // exists, and is added otherwise.
                if (link.GetLinkKind() == 1 &&
                    (type == VARIABLE_OPTION_LIST ||
                     (type == VARIABLE_DATE_TIME && variable->IsKeyboardSourced()))) {
                    CDataStore store(link);
                    if (store.Columns().contains(oldName, Qt::CaseInsensitive))
                        store.RenameStoreColumn(oldName, element->m_name);
                    else
                        store.AddStoreColumn(element->m_name);
                }
            }
        }
    }
    // The rename has already been applied; only the circular link stays out.
    if (!clean) {
        AppMessageBoxId(IDS_CIRCULAR_DATA_PATH, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Looks up the old key under the variable's current type code. If another owner holds that key,
// the node is found by identity instead.
BOOL CDataSourceMap::UpdateVariable(CVariable* variable, const QString& oldName)
{
    if (!variable)
        return TRUE;
    const QString newName = variable->GetName();
    const bool renamed = newName != oldName;
    const QString oldKey = VariableKey(variable->GetTypeCode(), oldName);
    CDataSourceNode* node = m_nodes.value(oldKey, nullptr);
    if (node && node->owner != variable)
        node = FindNode(variable);
    if (!node) {
        node = AddVariable(variable, FALSE);
        if (!node)
            return FALSE;
    } else if (renamed) {
        Refile(node, VariableKey(variable->GetTypeCode(), newName));
    }
    const bool clean = Link(node);
    // Dependents record a variable input by its type code minus 8, so that kind is what their
    // names are matched under.
    if (renamed)
        RenameInDependents(node, KindAsSource(*node), oldName, newName);
    if (!clean) {
        AppMessageBoxId(IDS_CIRCULAR_DATA_PATH, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Checks a variable's inputs for a circle without changing the map. Returns FALSE, after a
// message, when one would form.
BOOL CDataSourceMap::CheckCircularPath(CVariable* variable)
{
    if (!variable)
        return TRUE;
    CDataSourceNode* node = FindNode(variable);
    // A copy being edited in a wizard stands for the variable of its type
    // and name.
    if (!node)
        node = m_nodes.value(VariableKey(variable->GetTypeCode(), variable->GetName()), nullptr);
    if (node && node->isElement)
        return TRUE;
    // A variable being made has no node yet; it is to feed the element it
    // is made for, which then stands first downstream of it.
    CElement* feeds = node ? nullptr : m_makingFor;
    if (!node && !feeds)
        return TRUE;
    // For a new variable this is the node of the element it is made for. For a fixed element it is
    // null, and then only the itself test below can refuse.
    CDataSourceNode* below = node ? node : FindNode(feeds);
    std::vector<int> kinds;
    QStringList names;
    variable->GetDataSources(kinds, names);
    for (std::size_t i = 0; i < kinds.size() && qsizetype(i) < names.size(); ++i) {
        const QString& name = names[qsizetype(i)];
        CDataSourceNode* source = NodeForSource(kinds[i], name);
        // An element with no node of its own (fixed text) feeds nothing yet
        // but itself.
        const bool itself = feeds && kinds[i] == SOURCE_ELEMENT &&
                            ElementKey(name) == ElementKey(feeds->m_name);
        // Example: variable V, made for element E, names E as an input. Then itself is true and V
        // is refused.
        if (itself || (source && below && (source == below || Feeds(below, source)))) {
            AppMessageBoxId(IDS_CIRCULAR_DATA_PATH, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return TRUE;
}

// Refused while any node takes data from the element; the message names it.
BOOL CDataSourceMap::CanDeleteElement(CElement* element)
{
    CDataSourceNode* node = FindNode(element);
    if (node && !node->dependents.empty()) {
        AppMessageBoxIdArgs(IDS_ELEMENT_IS_DATA_SOURCE, {element->m_name},
                            MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// --- values ------------------------------------------------------------------------

void CDataSourceMap::Deliver(CDataSourceNode* node, const QString& value, int sourceKind,
                             const QString& sourceName, BOOL refresh)
{
    // The source's kind and name go along with the value, so the receiver is told where it came
    // from.
    if (node->isElement)
        node->Element()->SetDataText(value, sourceKind, sourceName, refresh);
    else
        node->Variable()->SetSourceValue(value, sourceKind, sourceName, refresh);
}

QString CDataSourceMap::ValueOf(CDataSourceNode* node) const
{
    // An element passes its data without its prefix and suffix.
    return node->isElement ? node->Element()->GetEnteredData() : node->Variable()->GetValue();
}

// Each dependent first receives its source's value, then passes on its own value, kind and name.
// Example: along A → B → C, C receives B's value, not A's.
void CDataSourceMap::PassDown(CDataSourceNode* node, const QString& value, int sourceKind,
                              const QString& sourceName, BOOL refresh,
                              std::vector<CDataSourceNode*>& path)
{
    // Depth-first, pre-order; a node already on the way down is not entered
    // again, so no chain can run for ever.
    path.push_back(node);
    // The loop runs over a copy taken before any delivery, so it is unaffected if a delivery
    // changes this node's links.
    const std::vector<CDataSourceNode*> dependents = node->dependents;
    for (CDataSourceNode* dependent : dependents) {
        // The guard covers only the current path, not every node seen, so a node reached by two
        // routes is delivered to once per route.
        if (std::find(path.begin(), path.end(), dependent) != path.end())
            continue;
        Deliver(dependent, value, sourceKind, sourceName, refresh);
        PassDown(dependent, ValueOf(dependent), KindAsSource(*dependent), NameOf(*dependent),
                 refresh, path);
    }
    path.pop_back();
}

// An owner with no node is ignored. Otherwise the owner receives the value first, under partName,
// and its dependents then see the owner's own name.
void CDataSourceMap::SetSourceValue(CObject* owner, const QString& value, int sourceKind,
                                    const QString& partName, BOOL refresh)
{
    CDataSourceNode* node = FindNode(owner);
    if (!node)
        return;
    Deliver(node, value, sourceKind, partName, refresh);
    std::vector<CDataSourceNode*> path;
    PassDown(node, ValueOf(node), KindAsSource(*node), NameOf(*node), refresh, path);
}

// Sends the element's current value downstream without setting the element itself.
void CDataSourceMap::PropagateElement(CElement* element)
{
    if (CDataSourceNode* node = FindNode(element)) {
        std::vector<CDataSourceNode*> path;
        PassDown(node, ValueOf(node), KindAsSource(*node), NameOf(*node), TRUE, path);
    }
}

void CDataSourceMap::PropagateVariable(CVariable* variable)
{
    if (CDataSourceNode* node = FindNode(variable)) {
        std::vector<CDataSourceNode*> path;
        PassDown(node, ValueOf(node), KindAsSource(*node), NameOf(*node), TRUE, path);
    }
}

namespace {

// Visits a node before its dependents. As in PassDown, a node reached by two routes is visited
// once per route, and a node already on the path is skipped.
template <class F>
void WalkDown(CDataSourceNode* node, std::vector<CDataSourceNode*>& path, const F& visit)
{
    if (std::find(path.begin(), path.end(), node) != path.end())
        return;
    visit(node);
    path.push_back(node);
    const std::vector<CDataSourceNode*> dependents = node->dependents;
    for (CDataSourceNode* dependent : dependents)
        WalkDown(dependent, path, visit);
    path.pop_back();
}

} // namespace

// Only elements are highlighted; variables just pass the walk on to their dependents.
void CDataSourceMap::HighlightDependents(CObject* owner, BOOL on)
{
    CDataSourceNode* node = FindNode(owner);
    if (!node)
        return;
    std::vector<CDataSourceNode*> path;
    WalkDown(node, path, [on](CDataSourceNode* n) {
        if (n->isElement)
            n->Element()->SetDataEntryHighlight(on);
    });
}

// Reformats every element downstream, including the owner itself when it is an element.
void CDataSourceMap::RefreshDependents(CObject* owner)
{
    CDataSourceNode* node = FindNode(owner);
    if (!node)
        return;
    std::vector<CDataSourceNode*> path;
    WalkDown(node, path, [](CDataSourceNode* n) {
        if (n->isElement)
            n->Element()->Reformat();
    });
}

namespace {

// An element node is enabled unless it is fed by a macro, by GS1 or by another element, or is
// start-data only. An incrementing variable never is. Any other variable is enabled when some
// dependent chain reaches an enabled element. A node met again on its own path counts as disabled.
bool EntryEnabled(const CDataSourceNode* node, std::vector<const CDataSourceNode*>& path)
{
    if (node->isElement) {
        const CElement* element = node->Element();
        const int kind = element->m_dataSource;
        return !(kind == SOURCE_MACRO || kind == SOURCE_GS1 || kind == SOURCE_ELEMENT ||
                 element->m_startDataOnly);
    }
    if (node->kind == VARIABLE_INCREMENTING)
        return false;
    if (std::find(path.begin(), path.end(), node) != path.end())
        return false;
    path.push_back(node);
    bool enabled = false;
    for (const CDataSourceNode* dependent : node->dependents) {
        if (EntryEnabled(dependent, path)) {
            enabled = true;
            break;
        }
    }
    path.pop_back();
    return enabled;
}

} // namespace

BOOL CDataSourceMap::IsEntryEnabled(CObject* owner)
{
    // A listed element is answered from its own settings, so one with fixed text, which has no
    // node, still gets an answer.
    if (const auto* element = dynamic_cast<const CElement*>(owner);
        element && TheElementList().Contains(element)) {
        const int kind = element->m_dataSource;
        return !(kind == SOURCE_MACRO || kind == SOURCE_GS1 || kind == SOURCE_ELEMENT ||
                 element->m_startDataOnly);
    }
    const CDataSourceNode* node = FindNode(owner);
    if (!node)
        return FALSE;
    std::vector<const CDataSourceNode*> path;
    return EntryEnabled(node, path) ? TRUE : FALSE;
}

// Lists every node with its depth, from the nodes that have no sources. Siblings are sorted
// case-insensitively by name, and the stable sort keeps link order among equal names. A node
// reached by several routes is listed under each.
void CDataSourceMap::WalkTree(
    const std::function<void(const QString& name, int kind, int depth)>& visit) const
{
    const auto sorted = [](std::vector<CDataSourceNode*> nodes) {
        std::stable_sort(nodes.begin(), nodes.end(), [](CDataSourceNode* a, CDataSourceNode* b) {
            return NameOf(*a).compare(NameOf(*b), Qt::CaseInsensitive) < 0;
        });
        return nodes;
    };
    std::vector<CDataSourceNode*> roots;
    for (CDataSourceNode* node : m_nodes) {
        if (node->sources.empty())
            roots.push_back(node);
    }
    std::vector<CDataSourceNode*> path;
    std::function<void(CDataSourceNode*, int)> walk = [&](CDataSourceNode* node, int depth) {
        if (std::find(path.begin(), path.end(), node) != path.end())
            return;
        visit(NameOf(*node), node->kind, depth);
        path.push_back(node);
        for (CDataSourceNode* dependent : sorted(node->dependents))
            walk(dependent, depth + 1);
        path.pop_back();
    };
    for (CDataSourceNode* root : sorted(roots))
        walk(root, 0);
}

// --- the seam ----------------------------------------------------------------------

void CDataSourceMap::AddElement(CObject* element)
{
    // Ignores an object that is not an element in the element list; the same check guards the
    // other element overloads below.
    auto* held = dynamic_cast<CElement*>(element);
    if (!held || !TheElementList().Contains(held))
        return;
    TakeListedElement(held, held->m_name);
}

void CDataSourceMap::TakeListedElement(CElement* element, const QString& previousName)
{
    // A table's cells come into the sign with it: their links first.
    if (auto* table = dynamic_cast<CTable*>(element))
        table->UpdateFieldLinks();
    // Once the node exists, nodes that already named its key are linked to it.
    if (CDataSourceNode* node = AddElement(element, TRUE))
        RelinkNodesNaming(node);
    KeepStoreColumn(element, previousName);
}

BOOL CDataSourceMap::CheckCircularPath(CObject* variable)
{
    return CheckCircularPath(dynamic_cast<CVariable*>(variable));
}

BOOL CDataSourceMap::CanDeleteElement(CObject* element)
{
    auto* held = dynamic_cast<CElement*>(element);
    if (!held || !TheElementList().Contains(held))
        return TRUE;
    return CanDeleteElement(held);
}

// Called when an undo or redo puts one element in place of another. A matching element takes over
// the node, so its links stay as they were. Any other case removes the listed element and adds the
// restored one in full.
void CDataSourceMap::ReplaceElement(CObject* listed, CObject* restored)
{
    auto* before = dynamic_cast<CElement*>(listed);
    auto* after = dynamic_cast<CElement*>(restored);
    // Most steps put back an element of the same name and inputs (a move, a
    // resize, a colour): it takes the listed one's place in its node, links
    // and store column and all; with no data path it has no node either.
    if (before && after && before != after && after->GetTypeCode() == before->GetTypeCode() &&
        after->GetTypeCode() != TYPE_TABLE && after->m_name == before->m_name &&
        after->m_dataSource == before->m_dataSource &&
        after->m_sourceName == before->m_sourceName && TheElementList().Contains(after)) {
        CDataSourceNode* node = FindNode(before);
        if (node && node->key == ElementKey(after->m_name) && !FindNode(after)) {
            Own(node, after);
            return;
        }
        // Fixed text before and after, with no node on either side: there is nothing to move.
        if (!node && after->m_dataSource == SOURCE_FIXED && !FindNode(after))
            return;
    }
    // The restored state may carry another name (a rename taken back): the
    // column follows it from the listed element's name.
    const bool keyboard = before && before->m_dataSource == SOURCE_KEYBOARD;
    const QString previousName = before ? before->m_name : QString();
    RemoveElement(listed);
    auto* element = dynamic_cast<CElement*>(restored);
    if (!element || !TheElementList().Contains(element))
        return;
    TakeListedElement(element, keyboard ? previousName : element->m_name);
}

// A table's cells are kept first, each under its own name. After that only a keyboard element,
// with link kind 1, syncs its column.
void CDataSourceMap::KeepStoreColumn(CElement* element, const QString& previousName)
{
    if (!element)
        return;
    if (auto* table = dynamic_cast<CTable*>(element)) {
        for (const STableRow& row : table->m_rows)
            for (const STableCell& cell : row.cells)
                if (cell.element)
                    KeepStoreColumn(cell.element, cell.element->m_name);
    }
    CDatabaseLink& link = TheDatabaseLink();
    if (link.GetLinkKind() != 1 || element->m_dataSource != SOURCE_KEYBOARD)
        return;
    // A refusal has told the user why (the store's error is shown).
    CDataStore(link).SyncStoreColumn(*element, previousName, &TheVariableList());
}

// Deletes the column only if no other keyboard element or variable of that name
// (case-insensitively) uses it and the column holds no values.
void CDataSourceMap::ReleaseStoreColumn(CElement* element)
{
    CDatabaseLink& link = TheDatabaseLink();
    if (!element || link.GetLinkKind() != 1 || element->m_dataSource != SOURCE_KEYBOARD)
        return;
    // Another keyboard element or a variable of the same name keeps it.
    for (const CElement* other : TheElementList())
        if (other != element && other->m_dataSource == SOURCE_KEYBOARD &&
            other->m_name.compare(element->m_name, Qt::CaseInsensitive) == 0)
            return;
    for (const CVariable* variable : TheVariableList())
        if (variable->GetName().compare(element->m_name, Qt::CaseInsensitive) == 0)
            return;
    CDataStore store(link);
    if (!store.Columns().contains(element->m_name, Qt::CaseInsensitive) ||
        !store.ColumnIsEmpty(element->m_name))
        return;
    store.DeleteStoreColumn(element->m_name);
}

void CDataSourceMap::RelinkNodesNaming(CDataSourceNode* node)
{
    // Most signs have no element fed by another: no key is made then.
    if (m_namedBy.isEmpty())
        return;
    const auto it = m_namedBy.constFind(KeyOf(*node));
    if (it == m_namedBy.cend())
        return;
    // Linking files the nodes again: the ones to link are taken first.
    const std::vector<CDataSourceNode*> naming = it.value();
    m_nodesSwept += qint64(naming.size());
    for (CDataSourceNode* other : naming) {
        // Skips the node itself and any node that already has it as a source.
        if (other != node &&
            std::find(other->sources.begin(), other->sources.end(), node) == other->sources.end())
            Link(other);
    }
}

BOOL CDataSourceMap::UpdateElement(CObject* element, const QString& oldName)
{
    auto* held = dynamic_cast<CElement*>(element);
    if (!held || !TheElementList().Contains(held))
        return TRUE;
    // The store column is kept even when linking failed.
    const BOOL linked = UpdateElement(held, oldName);
    KeepStoreColumn(held, oldName);
    return linked;
}

void CDataSourceMap::PropagateElement(CObject* element)
{
    if (auto* held = dynamic_cast<CElement*>(element); held && TheElementList().Contains(held))
        PropagateElement(held);
}

void CDataSourceMap::RemoveElement(CObject* element)
{
    // A table's cells leave the sign with it (or wait in the undo history).
    if (auto* table = dynamic_cast<CTable*>(element)) {
        for (const STableRow& row : table->m_rows) {
            for (const STableCell& cell : row.cells) {
                if (cell.element)
                    RemoveElement(cell.element);
            }
        }
    }
    // The column is released while the element is still here to name it, before its node goes.
    ReleaseStoreColumn(dynamic_cast<CElement*>(element));
    // The element may already have left its list (undo): by identity.
    if (CDataSourceNode* node = FindNode(element))
        DeleteNode(node);
}

int CDataSourceMap::GetDependentCount(const CObject* elementOrVariable) const
{
    const CDataSourceNode* node = FindNode(elementOrVariable);
    // Counts direct dependents only.
    return node ? int(node->dependents.size()) : 0;
}

void CDataSourceMap::AddVariable(CObject* variable)
{
    auto* v = dynamic_cast<CVariable*>(variable);
    if (!v || !TheVariableList().Contains(v))
        return;
    // Linked at once, and then nodes already naming its key are linked to it.
    if (CDataSourceNode* node = AddVariable(v, TRUE))
        RelinkNodesNaming(node);
    // An option list, or a date/time stamp whose extra days are typed, keeps
    // its values in a column of the data store.
    CDatabaseLink& link = TheDatabaseLink();
    const int type = v->GetTypeCode();
    if (link.GetLinkKind() == 1 &&
        (type == VARIABLE_OPTION_LIST || (type == VARIABLE_DATE_TIME && v->IsKeyboardSourced())))
        CDataStore(link).AddStoreColumn(v->GetName());
}

void CDataSourceMap::RemoveVariable(CObject* variable)
{
    // Unlike RemoveElement, it leaves data store columns alone.
    if (CDataSourceNode* node = FindNode(variable))
        DeleteNode(node);
}
