#include "report/ui/DefaultUnitTreeBuilder.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"

CDefaultUnitTreeBuilder::CDefaultUnitTreeBuilder(IUnitManager* units, const std::string& text)
    : m_pUnitManager(units), m_strText(text)
{
}

CDefaultUnitTreeBuilder::~CDefaultUnitTreeBuilder()
{
    Clear();
}

void CDefaultUnitTreeBuilder::Clear()
{
    for (Node* node : m_single)
        delete node;
    m_single.clear();
    m_nodes.clear();
    m_cycleRoots.clear();
    m_blocks.clear();
}

void CDefaultUnitTreeBuilder::DeleteNode(Node* node)
{
    if (m_single.erase(node))
        delete node;
}

ITreeNodeBuilder::Node* CDefaultUnitTreeBuilder::NewNode(const std::string& code)
{
    Node* node = new Node;
    node->code = code;
    if (m_pUnitManager) {
        node->parentCode = m_pUnitManager->GetParentUnit(code.c_str());
        node->name = m_pUnitManager->GetUnitName(code.c_str());
    }
    return node;
}

void CDefaultUnitTreeBuilder::Build()
{
    Clear();
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.HideCancelBtn();
    progress.SetStatus("正在创建单位树...");

    std::vector<std::string> units;
    if (m_pUnitManager)
        m_pUnitManager->GetAllUnits(units);
    const bool selected = m_pSelUnits && !m_pSelUnits->empty();
    const int count = selected ? static_cast<int>(m_pSelUnits->size()) : static_cast<int>(units.size());
    progress.SetRange(0, count + 1);
    progress.SetStep(1);

    // Nodes are made in the manager's order and entered into the map in code
    // order, each at the map's end; a code met twice keeps its first node.
    // Blocks small enough to come from the heap's free space, which the
    // previous build left behind, rather than from fresh pages.
    constexpr std::size_t kBlockNodes = 128;
    std::vector<Node*> made;
    made.reserve(static_cast<std::size_t>(count));
    auto make = [&](std::string& code, std::string& parent, std::string& name) {
        if (made.size() % kBlockNodes == 0)
            m_blocks.emplace_back(new Node[kBlockNodes]);
        Node* node = &m_blocks.back()[made.size() % kBlockNodes];
        node->code = std::move(code);
        node->parentCode = std::move(parent);
        node->name = std::move(name);
        made.push_back(node);
    };
    // One step per code, but the bar (which lets pending events run) moves
    // only every five percent: a tree of 20,000 units would otherwise spend
    // its time repainting.
    int done = 0, shown = 0;
    auto step = [&] {
        ++done;
        if (static_cast<long long>(done) * 20 / (count + 1) != static_cast<long long>(shown) * 20 / (count + 1)) {
            progress.OffsetPos(done - shown);
            shown = done;
        }
    };
    // The codes to make nodes of, in the order they are made; their parents
    // and names asked for all at once (one walk of the units' file, not a
    // look-up of each).
    std::vector<std::string> codes;
    if (selected) {
        const std::set<std::string> known(units.begin(), units.end());
        for (const std::string& code : *m_pSelUnits)
            if (known.count(code))
                codes.push_back(code);
    } else {
        codes = std::move(units);
    }
    std::vector<std::string> parents;
    std::vector<std::string> names;
    if (m_pUnitManager)
        m_pUnitManager->GetParentsAndNames(codes, parents, names);
    parents.resize(codes.size());
    names.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        make(codes[i], parents[i], names[i]);
        step();
    }
    // A selected code that is no unit still takes its step.
    for (int skipped = count - static_cast<int>(codes.size()); skipped > 0; --skipped)
        step();
    std::stable_sort(made.begin(), made.end(), [](const Node* a, const Node* b) { return a->code < b->code; });
    for (Node* node : made) {
        if (!m_nodes.empty() && std::prev(m_nodes.end())->first == node->code)
            continue;  // its place in the block goes with the block
        m_nodes.emplace_hint(m_nodes.end(), node->code, node);
    }
    MakeTree();
    ++done;
    progress.OffsetPos(done - shown);
    progress.DestroyWindow();
}

void CDefaultUnitTreeBuilder::MakeTree()
{
    m_cycleRoots.clear();
    // The nodes in code order, and for each the position of its parent in
    // that order (-1: none in the tree), found by binary search.
    std::vector<Node*> order;
    order.reserve(m_nodes.size());
    for (auto& entry : m_nodes) {
        entry.second->children.clear();
        order.push_back(entry.second);
    }
    // Brothers lie together in code order, so a node's parent is mostly
    // the one before it had.
    std::vector<int> parent(order.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string& code = order[i]->parentCode;
        if (code.empty())
            continue;
        if (i > 0 && code == order[i - 1]->parentCode) {
            parent[i] = parent[i - 1];
            continue;
        }
        auto found = std::lower_bound(order.begin(), order.end(), code,
                                      [](const Node* node, const std::string& key) { return node->code < key; });
        if (found != order.end() && (*found)->code == code)
            parent[i] = static_cast<int>(found - order.begin());
    }

    // Every node has at most one parent, so a parent chain that leads back
    // to its node is a cycle, and exactly the nodes on a cycle are refused.
    // One walk per chain marks them: 0 unseen, 1 on the current walk, 2 done.
    std::vector<char> state(order.size(), 0);
    std::vector<char> onCycle(order.size(), 0);
    std::vector<int> walk;
    for (std::size_t start = 0; start < order.size(); ++start) {
        walk.clear();
        int at = static_cast<int>(start);
        while (at >= 0 && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            at = parent[at];
        }
        if (at >= 0 && state[at] == 1) {
            // The walk met itself: from `at` on it went round the cycle.
            for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
                onCycle[*it] = 1;
                if (*it == at)
                    break;
            }
        }
        for (int visited : walk)
            state[visited] = 2;
    }

    for (std::size_t i = 0; i < order.size(); ++i) {
        if (parent[i] < 0)
            continue;
        if (onCycle[i])
            m_cycleRoots.insert(order[i]);
        else
            order[parent[i]]->children.push_back(order[i]);
    }
}

bool CDefaultUnitTreeBuilder::IsRoot(const Node* node) const
{
    return node->parentCode.empty() || !m_nodes.count(node->parentCode) || m_cycleRoots.count(node);
}

void CDefaultUnitTreeBuilder::GetRootNodes(std::list<Node*>& nodes)
{
    for (auto& entry : m_nodes)
        if (IsRoot(entry.second))
            nodes.push_back(entry.second);
}

ITreeNodeBuilder::Node* CDefaultUnitTreeBuilder::GetNode(const char* code)
{
    if (!code)
        return nullptr;
    auto found = m_nodes.find(code);
    return found == m_nodes.end() ? nullptr : found->second;
}

void CDefaultUnitTreeBuilder::GetAllNodes(std::vector<Node*>& nodes)
{
    for (auto& entry : m_nodes)
        nodes.push_back(entry.second);
}

void CDefaultUnitTreeBuilder::OnUnitChanged(const std::list<std::string>& removed,
                                            const std::list<std::string>& changed)
{
    auto drop = [this](const std::string& code) {
        auto found = m_nodes.find(code);
        if (found == m_nodes.end())
            return;
        m_cycleRoots.erase(found->second);
        DeleteNode(found->second);
        m_nodes.erase(found);
    };
    for (const std::string& code : removed)
        drop(code);
    for (const std::string& code : changed)
        drop(code);
    for (const std::string& code : changed) {
        if (m_nodes.count(code))
            continue;
        Node* node = NewNode(code);
        m_single.insert(node);
        m_nodes.emplace(code, node);
    }
    MakeTree();
}

bool CDefaultUnitTreeBuilder::OnUnitsMoved(const std::string& added,
                                           const std::vector<std::pair<std::string, std::string>>& moved)
{
    if (!m_pUnitManager || (m_pSelUnits && !m_pSelUnits->empty()) || added.empty() || m_nodes.count(added) ||
        static_cast<long long>(m_nodes.size()) + 1 != m_pUnitManager->GetUnitCount())
        return false;
    // The cover mostly lies in code order, as the map does: the node after
    // the last one found is tried before a search.
    std::vector<Node*> nodes;
    nodes.reserve(moved.size());
    auto at = m_nodes.begin();
    for (const auto& entry : moved) {
        if (at == m_nodes.end() || at->first != entry.first)
            at = m_nodes.find(entry.first);
        if (at == m_nodes.end())
            return false;
        nodes.push_back(at->second);
        ++at;
    }
    std::vector<Node*> once(nodes);
    std::sort(once.begin(), once.end());
    if (std::adjacent_find(once.begin(), once.end()) != once.end())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->parentCode = moved[i].second;
    Node* node = NewNode(added);
    m_single.insert(node);
    m_nodes.emplace(added, node);
    MakeTree();
    return true;
}

void CDefaultUnitTreeBuilder::OnUnitNameChanged(const char* code, const char* name)
{
    if (Node* node = GetNode(code))
        node->name = name ? name : "";
}
