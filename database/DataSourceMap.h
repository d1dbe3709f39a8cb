// The data-path map of the open sign: which element or variable feeds which.
// Every element with a data path and every variable has one node listing the
// nodes it takes values from and the nodes that take values from it. The map
// passes values downstream, refuses a path that would run in a circle and
// tells whether an element or variable still feeds anything.
#pragma once

#include "Seams.h"
#include "Types.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CElement;
class CObject;
class CVariable;

struct CDataSourceNode
{
    // The owner's element type code (0..10) or variable type code (11..17).
    int kind = 0;
    CObject* owner = nullptr;
    bool isElement = true;
    std::vector<CDataSourceNode*> sources;
    std::vector<CDataSourceNode*> dependents;
    // The key the map files the node under, and the keys of the sources
    // it names (found or not) as it was last linked.
    QString key;
    std::vector<QString> named;

    CElement* Element() const;
    CVariable* Variable() const;
};

class CDataSourceMap : public CDataPathSeam
{
public:
    CDataSourceMap();
    ~CDataSourceMap() override;
    CDataSourceMap(const CDataSourceMap&) = delete;
    CDataSourceMap& operator=(const CDataSourceMap&) = delete;

    // Keys: an element's name in upper case; a variable's type code (two
    // digits) and name in upper case; a source reference the same way.
    static QString ElementKey(const QString& name);
    static QString VariableKey(int typeCode, const QString& name);
    static QString SourceKey(int kind, const QString& name);

    // Empties the map and builds it again from the element and variable
    // lists, then links every node to its sources. FALSE when a node could
    // not be added (the map is then partly built).
    BOOL Rebuild();
    void RemoveAll();

    // A node for the element (none for a fixed element) or the variable,
    // linked to its sources when link is TRUE. A source that would close a
    // circle is left out.
    CDataSourceNode* AddElement(CElement* element, BOOL link);
    CDataSourceNode* AddVariable(CVariable* variable, BOOL link);
    // Brings a node up to date after its owner's name or data path changed.
    // FALSE, after telling the user, when a source was refused because it
    // would close a circle (that link is left out).
    BOOL UpdateElement(CElement* element, const QString& oldName);
    BOOL UpdateVariable(CVariable* variable, const QString& oldName);
    void RemoveElementNode(CElement* element);
    void RemoveVariableNode(CVariable* variable);

    // FALSE, after message 63087, when one of the variable's sources is the
    // variable itself or is fed by it through any chain. A variable being
    // made for an element (see CMakingFor) has no node yet: it stands for
    // a node that feeds that element.
    BOOL CheckCircularPath(CVariable* variable);

    // While it lasts, a variable that has no node is the one being made to
    // feed the element: its inputs may not come from that element or from
    // anything the element feeds.
    class CMakingFor
    {
    public:
        CMakingFor(CDataSourceMap& map, CElement* element)
            : m_map(map), m_previous(map.m_makingFor)
        {
            map.m_makingFor = element;
        }
        ~CMakingFor() { m_map.m_makingFor = m_previous; }
        CMakingFor(const CMakingFor&) = delete;
        CMakingFor& operator=(const CMakingFor&) = delete;

    private:
        CDataSourceMap& m_map;
        CElement* m_previous;
    };
    // FALSE, after message 63093, when the element feeds anything.
    BOOL CanDeleteElement(CElement* element);

    // Pass the owner's current value on to everything downstream.
    void PropagateElement(CElement* element);
    void PropagateVariable(CVariable* variable);
    // Delivers a value to the owner (an element or variable) and on down.
    void SetSourceValue(CObject* owner, const QString& value, int sourceKind,
                        const QString& partName, BOOL refresh);
    void HighlightDependents(CObject* owner, BOOL on);
    void RefreshDependents(CObject* owner);
    BOOL IsEntryEnabled(CObject* owner);

    // The nodes that take values from nothing, each with its tree below
    // (the data tree): visit(name, kind, depth) in depth-first order, names
    // sorted under each parent.
    void WalkTree(const std::function<void(const QString& name, int kind, int depth)>& visit) const;

    CDataSourceNode* FindNode(const CObject* owner) const;
    int GetNodeCount() const { return int(m_nodes.size()); }
    // How many nodes the map has looked at so far beyond the links of the
    // node at hand: in sweeps over the whole map, and among the nodes that
    // name a node that comes (back) into the sign. Work that grows with the
    // square of the sign when it is done over the whole map once per
    // element.
    qint64 GetNodesSwept() const { return m_nodesSwept; }

    // CDataPathSeam
    void AddElement(CObject* element) override;
    void RemoveElement(CObject* element) override;
    int GetDependentCount(const CObject* elementOrVariable) const override;
    void RemoveVariable(CObject* variable) override;
    void AddVariable(CObject* variable) override;
    BOOL UpdateElement(CObject* element, const QString& oldName) override;
    void ReplaceElement(CObject* listed, CObject* restored) override;
    BOOL CanDeleteElement(CObject* element) override;
    BOOL CheckCircularPath(CObject* variable) override;
    void PropagateElement(CObject* element) override;

private:
    // An element of the list comes (back) into the map: a table's cells
    // with it, the nodes that name it linked again, its store column kept
    // from the name it had.
    void TakeListedElement(CElement* element, const QString& previousName);
    // The sign's data store keeps one column per keyboard element: the
    // element's column follows its name (values and all), and an element
    // that comes into the sign gets one. A column that cannot follow is
    // reported; no stored value is dropped.
    void KeepStoreColumn(CElement* element, const QString& previousName);
    // An element that leaves the sign: its column goes when it holds no
    // value; a column with values stays for the element to come back to.
    void ReleaseStoreColumn(CElement* element);
    QString KeyOf(const CDataSourceNode& node) const;
    CDataSourceNode* NodeForSource(int kind, const QString& name) const;
    // Empties the node's sources and takes it out of every dependents array.
    void Unlink(CDataSourceNode* node);
    // Links the node to its sources; FALSE when a source was refused
    // because the node already feeds it.
    bool Link(CDataSourceNode* node);
    // Link without undoing links first: for a node that has none.
    bool LinkSources(CDataSourceNode* node);
    void DeleteNode(CDataSourceNode* node);
    // Links again every node that names this one as a source (it came back
    // after an undo or an edit).
    void RelinkNodesNaming(CDataSourceNode* node);
    // The node is (no longer) among those that name each of its sources'
    // keys.
    void FileNamed(CDataSourceNode* node, const std::vector<QString>& keys);
    void UnfileNamed(CDataSourceNode* node);
    // The node is filed under its key and its owner.
    void File(CDataSourceNode* node, const QString& key);
    void Own(CDataSourceNode* node, CObject* owner);
    // The node leaves the map's key and owner indexes.
    void Unfile(CDataSourceNode* node);
    // The node is filed under a new key (its owner was renamed).
    void Refile(CDataSourceNode* node, const QString& key);
    bool Feeds(const CDataSourceNode* from, const CDataSourceNode* to) const;
    void PassDown(CDataSourceNode* node, const QString& value, int sourceKind,
                  const QString& sourceName, BOOL refresh, std::vector<CDataSourceNode*>& path);
    void Deliver(CDataSourceNode* node, const QString& value, int sourceKind,
                 const QString& sourceName, BOOL refresh);
    QString ValueOf(CDataSourceNode* node) const;
    void RenameInDependents(CDataSourceNode* node, int kindAsSource, const QString& oldName,
                            const QString& newName);

    QHash<QString, CDataSourceNode*> m_nodes;
    // Each owner's node, and the nodes that name each key as a source, in
    // the order they were linked: an element that comes back into the sign
    // finds what it feeds without a look at every node.
    QHash<const CObject*, CDataSourceNode*> m_byOwner;
    QHash<QString, std::vector<CDataSourceNode*>> m_namedBy;
    mutable qint64 m_nodesSwept = 0;
    CElement* m_makingFor = nullptr;
};

// The map of the current application context; made (and installed as the
// context's data-path seam) on first use.
CDataSourceMap& TheDataSourceMap();
