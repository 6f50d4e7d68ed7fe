/*
 * Turns the auditor's units into a forest of tree nodes and its stored differences into formatted
 * text runs. The builder keeps its nodes in a map by unit code and derives the child lists and the
 * roots from each node's parent code. Build must run first; later unit changes edit the map and
 * link the whole of it again. The report side holds no state and reads the auditor afresh on each
 * call.
 */
#include "plugins/ostrevin/AuditReport.h"

#include "plugins/ostrevin/TaskAuditor.h"
#include "platform/text/Format.h"

namespace Ostrevin {

const char* const kAuditReportFace = "宋体";

// The map owns the nodes; child lists and the pointers handed out only borrow them, so they end
// with the builder or the next Build.
CAuditUnitTreeBuilder::~CAuditUnitTreeBuilder() { Clear(); }

void CAuditUnitTreeBuilder::Clear()
{
    for (auto& [code, node] : m_nodes)
        delete node;
    m_nodes.clear();
}

ITreeNodeBuilder::Node* CAuditUnitTreeBuilder::NewNode(const std::string& code)
{
    auto* node = new Node;
    node->code = code;
    const CTaskAuditor::Unit* unit = m_auditor.FindUnit(code);
    if (unit)
        node->parentCode = unit->parent;
    // A code the auditor does not know still gets a node, with the placeholder name and no parent,
    // and so becomes a root.
    node->name = !unit || unit->name.empty() ? "不存在的单位" : unit->name;
    return node;
}

void CAuditUnitTreeBuilder::Build()
{
    Clear();
    for (const CTaskAuditor::Unit& unit : m_auditor.GetUnits())
        m_nodes[unit.code] = NewNode(unit.code);
    Link();
}

// Whether the node hangs under its parent: the parent is a node of the map
// and the chain of parents above it does not come back to the node.
bool CAuditUnitTreeBuilder::IsLinked(const Node* node) const
{
    if (node->parentCode.empty())
        return false;
    // Starting with the node's own code, the set stops the walk at any loop. With A under B and B
    // under A, the walk from A meets B, then A again, and gives false; a unit C under A fails the
    // same way, so all three become roots.
    std::set<std::string> seen{node->code};
    for (std::string code = node->parentCode; !code.empty();) {
        auto parent = m_nodes.find(code);
        if (parent == m_nodes.end())
            return true;
        if (!seen.insert(code).second)
            return false;
        code = parent->second->parentCode;
    }
    return true;
}

void CAuditUnitTreeBuilder::Link()
{
    // Cleared for all nodes before any is linked, since old lists may point to nodes that
    // OnUnitChanged has just deleted.
    for (auto& [code, node] : m_nodes)
        node->children.clear();
    for (auto& [code, node] : m_nodes) {
        auto parent = node->parentCode.empty() ? m_nodes.end() : m_nodes.find(node->parentCode);
        if (parent != m_nodes.end() && IsLinked(node))
            parent->second->children.push_back(node);
    }
}

void CAuditUnitTreeBuilder::GetRootNodes(std::list<Node*>& nodes)
{
    for (auto& [code, node] : m_nodes) {
        // The exact opposite of the condition in Link, so a node is either a root or the child of
        // one parent, never both and never lost.
        const bool hasParent = !node->parentCode.empty() && m_nodes.count(node->parentCode);
        if (!hasParent || !IsLinked(node))
            nodes.push_back(node);
    }
}

ITreeNodeBuilder::Node* CAuditUnitTreeBuilder::GetNode(const char* code)
{
    auto it = code ? m_nodes.find(code) : m_nodes.end();
    return it == m_nodes.end() ? nullptr : it->second;
}

void CAuditUnitTreeBuilder::GetAllNodes(std::vector<Node*>& nodes)
{
    for (auto& [code, node] : m_nodes)
        nodes.push_back(node);
}

void CAuditUnitTreeBuilder::OnUnitChanged(const std::list<std::string>& removed,
                                          const std::list<std::string>& changed)
{
    for (const std::string& code : removed)
        if (auto it = m_nodes.find(code); it != m_nodes.end()) {
            delete it->second;
            m_nodes.erase(it);
        }
    for (const std::string& code : changed) {
        Node* fresh = NewNode(code);
        if (auto it = m_nodes.find(code); it != m_nodes.end()) {
            // An existing node is updated in place, so pointers to it stay valid.
            it->second->name = fresh->name;
            it->second->parentCode = fresh->parentCode;
            delete fresh;
        } else {
            m_nodes[code] = fresh;
        }
    }
    Link();
}

void CAuditUnitTreeBuilder::OnUnitNameChanged(const char* code, const char* name)
{
    // An unknown or null code is ignored, and the links need no renewal because they depend on
    // codes alone.
    if (Node* node = GetNode(code))
        node->name = name ? name : "";
}

std::unique_ptr<CAuditUnitTreeBuilder> NewAuditUnitTreeBuilder(const CTaskAuditor& auditor, int type)
{
    if ((type & 7) != 0)
        return nullptr;
    return std::make_unique<CAuditUnitTreeBuilder>(auditor);
}

const AuditFormatLook& LookOf(AuditFormat format)
{
    // Indexed by the enumerator's value, so the rows must keep the order of AuditFormat: Message
    // takes the first, UnitLine the last.
    static const AuditFormatLook looks[] = {
        {200, RGB(0, 128, 128), false}, {200, RGB(250, 0, 0), false}, {200, RGB(0, 0, 200), false},
        {200, RGB(0, 0, 0), true},      {235, RGB(0, 0, 0), true},
    };
    return looks[static_cast<int>(format)];
}

std::vector<AuditReportRun> AuditReportRuns(const CTaskAuditor& auditor, const std::string& code, bool all)
{
    std::vector<AuditReportRun> runs;
    for (const CTaskAuditor::Unit& named : auditor.GetUnits()) {
        const std::string& unit = named.code;
        if (!all && unit != code)
            continue;
        runs.push_back({Format("%s(%s)\r\n", named.name.c_str(), unit.c_str()), AuditFormat::UnitLine});
        for (const auto& [table, texts] : auditor.GetAuditResults()) {
            auto text = texts.find(unit);
            // The audit makes an entry for a unit it found even when nothing differs, so an empty
            // text means no table line.
            if (text == texts.end() || text->second.empty())
                continue;
            runs.push_back({" ==> 表标识(" + table + ")\r\n", AuditFormat::TableLine});
            runs.push_back({"   ->" + text->second, AuditFormat::Message});
        }
    }
    return runs;
}

}  // namespace Ostrevin
