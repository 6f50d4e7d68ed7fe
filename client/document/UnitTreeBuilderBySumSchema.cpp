/*
 * Places units under the nodes of a summary schema by running each node's condition on the unit's
 * loaded data. Build makes the schema nodes, compiles their conditions, places the units one after
 * another and finally prunes schema nodes that got none. Schema nodes and units share one map, and
 * m_schemaKeySet tells them apart. The order of m_schemaKeys decides which condition is tried
 * first. Compiled scripts are tied to the engine in m_pCompiledBy and are given back to it by
 * ClearScripts. Unit changes reuse the nodes and scripts of the last Build.
 */
#include "client/document/UnitTreeBuilderBySumSchema.h"

#include <algorithm>
#include <optional>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/document/SchemaCondition.h"
#include "client/document/SelSumSchema.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

const char kSchemaOtherKey[] = "innerother";

}  // namespace

CUnitTreeBuilderBySumSchema::~CUnitTreeBuilderBySumSchema()
{
    ClearScripts();
}

CScriptEngine* CUnitTreeBuilderBySumSchema::Engine() const
{
    return m_pDocument ? m_pDocument->GetScriptEngine() : nullptr;
}

void CUnitTreeBuilderBySumSchema::ClearScripts()
{
    // The scripts belong to the engine that compiled them; one that was
    // replaced since took them along.
    if (m_pCompiledBy && m_pCompiledBy == Engine()) {
        for (const auto& [key, script] : m_conditions)
            m_pCompiledBy->DestroyScript(script);
        m_pCompiledBy->DestroyScript(m_pGlobalCondition);
    }
    // m_tryOrder holds the same script pointers as m_conditions, so both are emptied together.
    m_conditions.clear();
    m_tryOrder.clear();
    m_pGlobalCondition = nullptr;
    m_pCompiledBy = nullptr;
}

void CUnitTreeBuilderBySumSchema::Build()
{
    // Placing loads every unit into the tables: the current unit's edits are
    // asked about first, and its data come back at the end.
    std::optional<CUnitDataGuard> guard;
    if (auto* document = dynamic_cast<CQuorbinDoc*>(m_pDocument)) {
        guard.emplace(document);
        // A cancel returns before anything is cleared; the earlier tree and its compiled
        // conditions remain.
        if (!guard->IsAllowed())
            return;
    }
    m_nodes.Clear();
    m_schemaKeys.clear();
    m_schemaKeySet.clear();
    m_conditionTexts.clear();
    ClearScripts();
    IUnitManager* units = m_pDocument ? m_pDocument->GetUnitManager() : nullptr;
    // Without a schema the tree is empty.
    if (!units || !m_pSchema)
        return;
    const int shown = m_pSelUnits && !m_pSelUnits->empty() ? static_cast<int>(m_pSelUnits->size())
                                                           : units->GetUnitCount();
    Report::CProgressDlg progress;
    (void)progress.Create();
    progress.HideCancelBtn();
    progress.SetStatus("正在按汇总方案创建单位树...");
    progress.SetRange(0, shown + 3);
    progress.SetStep(1);
    progress.StepIt();

    // The schema nodes come first: they supply the condition texts to compile, the order to try
    // them in and the nodes that PlaceUnit hangs units under.
    MakeSchemaNodes();
    CompileConditions();
    progress.StepIt();

    if (m_pSelUnits && !m_pSelUnits->empty()) {
        for (const std::string& key : *m_pSelUnits) {
            (void)PlaceUnit(key);
            progress.StepIt();
        }
    } else {
        std::vector<std::string> all;
        units->GetAllUnits(all);
        for (const std::string& key : all) {
            (void)PlaceUnit(key);
            progress.StepIt();
        }
    }
    // Pruning has to wait until the last unit is placed, since before that an empty node may still
    // receive one.
    Prune();
}

void CUnitTreeBuilderBySumSchema::MakeSchemaNodes()
{
    IUnitManager* units = m_pDocument->GetUnitManager();
    // Collects units that meet no condition. It is not entered in m_schemaKeys, so Prune passes
    // over it.
    auto other = std::make_unique<Node>();
    other->name = "其他";
    (void)m_nodes.Insert(kSchemaOtherKey, std::move(other));

    struct Pending {
        const CSelSumSchema::SelSumNode* schemaNode;
        Node* parent;           // null for a top-level node
        std::string parentKey;  // the parent's id + "H"
        bool expanded;
    };
    std::vector<Pending> pending;
    const auto& roots = m_pSchema->GetNodes();
    // Pushed in reverse, because the stack hands back the last entry first; the nodes are thus
    // visited in schema order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        pending.push_back({*it, nullptr, std::string(), false});
    // Depth first without recursion; a node's key enters the key list after
    // its descendants (post-order), so deeper nodes are tried first.
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        const std::string key = next.schemaNode->id + "H";
        // Second visit, after all descendants. For a root A with children B and C the keys are
        // listed as "BH", "CH", "AH". The node's code is emptied when no unit exists under its
        // key, while the map key stays.
        if (next.expanded) {
            // The key goes only after the children were made under it.
            if (Node* node = m_nodes.Find(key); node && !units->IsUnitExisted(key.c_str()))
                node->code.clear();
            // The set keeps a repeated id from being listed, and so from being tried, twice.
            if (m_schemaKeySet.insert(key).second)
                m_schemaKeys.push_back(key);
            continue;
        }
        auto made = std::make_unique<Node>();
        made->code = key;
        made->name = next.schemaNode->name;
        made->parentCode = next.parentKey;
        // A repeated id keeps its first node and its first condition.
        Node* node = m_nodes.Insert(key, std::move(made));
        if (node && next.parent)
            next.parent->children.push_back(node);
        // The schema's common script is put before each node's expression, so an expression can
        // use what that script defines.
        if (!m_conditionTexts.count(key))
            m_conditionTexts[key] = m_pSchema->GetScript() + "\n" + next.schemaNode->logicExpr;
        pending.push_back({next.schemaNode, next.parent, next.parentKey, true});
        // Under a repeated id the children are added to the first node with that id, since no
        // second one was stored.
        Node* parentForChildren = node ? node : m_nodes.Find(key);
        const auto& children = next.schemaNode->children;
        // These go on top of the expanded entry pushed above, so the whole subtree is worked off
        // before the parent comes up again.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, parentForChildren, key, false});
    }
}

void CUnitTreeBuilderBySumSchema::CompileConditions()
{
    CScriptEngine* engine = Engine();
    if (!engine)
        return;
    // Remembered so that ClearScripts can tell whether the document still has the engine that owns
    // the scripts. Without an engine it stays null, and PlaceUnit sends the units to "innerother".
    m_pCompiledBy = engine;
    const std::string global = m_pSchema->GetGlobalConditionScript();
    m_pGlobalCondition = engine->Compile(global.c_str(), "", 0);
    for (const auto& [key, text] : m_conditionTexts) {
        const std::string prepared = CScriptEngine::PredealScript(text);
        CompiledScript* script = engine->Compile(prepared.c_str(), "", 0);
        // The failure is reported with the node key and the prepared text, and the remaining
        // conditions are still compiled.
        if (!script)
            (void)MessageBox(key + "公式错：\n" + prepared);
        m_conditions[key] = script;
    }
    // A condition that did not compile is never tried.
    for (const std::string& key : m_schemaKeys)
        if (const auto found = m_conditions.find(key); found != m_conditions.end() && found->second)
            m_tryOrder.emplace_back(key, found->second);
}

// Loads the unit, makes its node and hangs it under the first schema node whose condition holds,
// or under "innerother". False means that no node was made: the unit did not load, or its key
// belongs to a schema node.
bool CUnitTreeBuilderBySumSchema::PlaceUnit(const std::string& key)
{
    IUnitManager* units = m_pDocument->GetUnitManager();
    // The conditions read any table of the unit, so the unit is loaded into
    // all of them (the cover alone would leave the others showing another
    // unit's figures).
    CScriptDataSource* source = m_pDocument->GetScriptDataSource();
    CTable* cover = m_pDocument->GetCoverTable();
    if (source) {
        if (!source->LoadUnit(key.c_str()))
            return false;
    } else if (!cover || !cover->GetTableModel() || !cover->GetTableModel()->Load(key.c_str())) {
        return false;
    }
    // Such a unit is already in the tree as the schema node itself. Going on would let Replace
    // delete that node together with its children list.
    if (m_schemaKeySet.count(key))
        return false;
    auto made = std::make_unique<Node>();
    made->code = key;
    made->name = units->GetUnitName(key.c_str());
    Node* node = m_nodes.Replace(key, std::move(made));
    Node* other = m_nodes.Find(kSchemaOtherKey);
    CScriptEngine* engine = m_pCompiledBy;
    if (engine && m_pGlobalCondition) {
        CScriptValue value;
        // The global condition turns a unit away when it fails to run or yields a boolean false; a
        // result of another type lets the unit through. If it did not compile, this step is
        // skipped.
        if (!engine->Execute(m_pGlobalCondition, &value) || (value.IsBool() && !value.GetBool())) {
            node->parentCode = kSchemaOtherKey;
            other->children.push_back(node);
            return true;
        }
    }
    // The first condition that holds wins, and descendants come before their ancestors: a unit
    // that meets both "BH" and its parent "AH" goes under "BH". A condition that fails to run
    // counts as not met.
    for (const auto& [schemaKey, script] : m_tryOrder) {
        if (!engine)
            break;
        CScriptValue value;
        if (engine->Execute(script, &value) && IsSchemaConditionTrue(value)) {
            node->parentCode = schemaKey;
            m_nodes.Find(schemaKey)->children.push_back(node);
            return true;
        }
    }
    // "其他" as the parent key lets a tree find the path to the unit.
    node->parentCode = kSchemaOtherKey;
    other->children.push_back(node);
    return true;
}

// Detaches schema nodes without children from their parents but leaves them in m_nodes, where
// OnUnitChanged can link them again. As children are listed before parents, an empty "BH", "CH",
// "AH" usually goes in a single pass; the loop repeats while a pass has detached something.
void CUnitTreeBuilderBySumSchema::Prune()
{
    std::vector<std::string> left = m_schemaKeys;
    bool detached = true;
    while (detached) {
        detached = false;
        for (auto it = left.begin(); it != left.end();) {
            Node* node = m_nodes.Find(*it);
            if (!node || !node->children.empty()) {
                ++it;
                continue;
            }
            // The detach call stands before the "or", so it runs even when an earlier node has
            // already set the flag.
            if (Node* parent = node->parentCode.empty() ? nullptr : m_nodes.Find(node->parentCode))
                detached = DetachUnitNode(parent->children, node) || detached;
            it = left.erase(it);
        }
    }
}

void CUnitTreeBuilderBySumSchema::GetRootNodes(std::list<Node*>& nodes)
{
    // Units lie in the same map, so the schema key set and the catch-all key select the
    // candidates; roots left without children are not shown.
    for (const auto& [key, node] : m_nodes.Nodes())
        if (node->parentCode.empty() && !node->children.empty() &&
            (m_schemaKeySet.count(key) || key == kSchemaOtherKey))
            nodes.push_back(node.get());
}

void CUnitTreeBuilderBySumSchema::GetAllNodes(std::vector<Node*>& nodes)
{
    IUnitManager* units = m_pDocument ? m_pDocument->GetUnitManager() : nullptr;
    if (!units)
        return;
    // The map key is tested rather than the node's code, so a schema node is listed too when a
    // unit exists under its key.
    for (const auto& [key, node] : m_nodes.Nodes())
        if (units->IsUnitExisted(key.c_str()))
            nodes.push_back(node.get());
}

void CUnitTreeBuilderBySumSchema::RemoveNode(const std::string& key)
{
    Node* node = m_nodes.Find(key);
    // Schema nodes and the catch-all node hold other nodes in their lists and stay, even if the
    // unit with the same key is removed.
    if (!node || m_schemaKeySet.count(key) || key == kSchemaOtherKey)
        return;
    // The node is taken out of its owner's list, or else out of the catch-all's, before Erase
    // deletes it.
    Node* owner = node->parentCode.empty() ? m_nodes.Find(kSchemaOtherKey) : m_nodes.Find(node->parentCode);
    if (!owner || !DetachUnitNode(owner->children, node))
        if (Node* other = m_nodes.Find(kSchemaOtherKey))
            (void)DetachUnitNode(other->children, node);
    m_nodes.Erase(key);
}

void CUnitTreeBuilderBySumSchema::OnUnitChanged(const std::list<std::string>& removed,
                                                const std::list<std::string>& changed)
{
    for (const std::string& key : removed)
        RemoveNode(key);
    // New figures can satisfy another condition, so changed units are taken out here and placed
    // again below.
    for (const std::string& key : changed)
        RemoveNode(key);
    if (!m_pDocument || !m_pDocument->GetUnitManager())
        return;
    for (const std::string& key : changed) {
        if (!PlaceUnit(key))
            continue;
        // Ancestors pruned earlier come back when a unit arrives below them.
        Node* node = m_nodes.Find(key);
        // Ends the walk if the parent keys lead back to a node already passed.
        std::set<const Node*> seen{node};
        while (node && !node->parentCode.empty()) {
            Node* parent = m_nodes.Find(node->parentCode);
            if (!parent || !seen.insert(parent).second)
                break;
            // PlaceUnit has already linked the unit to its parent, so the first step normally
            // finds it there. If that parent "BH" had been pruned from "AH", the second step
            // appends it again; the search prevents double entries.
            if (std::find(parent->children.begin(), parent->children.end(), node) == parent->children.end())
                parent->children.push_back(node);
            node = parent;
        }
    }
}

void CUnitTreeBuilderBySumSchema::OnUnitNameChanged(const char* key, const char* name)
{
    // Searches the shared map, so a schema node stored under the unit's key is renamed as well. A
    // null key is ignored, and a null name empties the text.
    if (Node* node = key ? m_nodes.Find(key) : nullptr)
        node->name = name ? name : "";
}
