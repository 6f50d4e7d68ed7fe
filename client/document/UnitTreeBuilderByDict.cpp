/*
 * Groups units below the items of a code dictionary and adds aggregate units for the items that
 * have units below them. Build drops the aggregates of the run before, lays out the item nodes,
 * hangs the units under them, prunes empty branches and last writes the aggregates through the
 * cover table. Items and units lie in two maps, and the children lists of the items point into
 * both, so a unit node is detached before it is deleted. m_generated records the keys added here,
 * and deletion goes by it. Later unit changes move single nodes without a new Build.
 */
#include "client/document/UnitTreeBuilderByDict.h"

#include <optional>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

const char kOtherKey[] = "innerother";

}  // namespace

// With prefix "9", code "11" and width 5 the result is "91100"; a width of 0 or less leaves "911"
// as it is. Fitting can make two items equal: "110" gives "91100" as well.
std::string DictAggregateCode(const std::string& prefix, const std::string& code, int width)
{
    std::string text = prefix + code;
    if (width <= 0)
        return text;
    const std::size_t length = Text::GbkLength(text);
    if (length < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - length, '0');
    else if (length > static_cast<std::size_t>(width))
        text = Text::GbkTruncate(text, static_cast<std::size_t>(width));
    return text;
}

CUnitTreeBuilderByDict::~CUnitTreeBuilderByDict()
{
    // This reaches the unit manager through the document, so the document must still exist when
    // the builder goes.
    DeleteGeneratedUnits();
}

void CUnitTreeBuilderByDict::DeleteGeneratedUnits()
{
    IUnitManager* units = m_pDocument ? m_pDocument->GetUnitManager() : nullptr;
    if (!units)
        return;
    for (const std::string& key : m_generated)
        (void)units->DeleteUnit(key.c_str());
}

void CUnitTreeBuilderByDict::Build()
{
    IUnitManager* units = m_pDocument ? m_pDocument->GetUnitManager() : nullptr;
    // Tables are cleared and the cover is written for every new aggregate
    // unit: the current unit's edits are asked about first, and its data
    // come back at the end.
    std::optional<CUnitDataGuard> guard;
    // Another kind of document gets no guard and is built without asking. The guard is declared
    // outside this block so that it lasts until Build returns, on whichever path.
    if (auto* document = dynamic_cast<CQuorbinDoc*>(m_pDocument)) {
        guard.emplace(document);
        // Nothing has been cleared yet, so a cancel leaves the earlier tree and its aggregate
        // units in place.
        if (!guard->IsAllowed())
            return;
    }
    m_dictNodes.Clear();
    m_unitNodes.Clear();
    if (!units)
        return;
    // This must come before GetAllUnits below, or the aggregates of the previous Build would be
    // hung into the new tree as ordinary units.
    DeleteGeneratedUnits();

    ZelkorTable::DictionFactory* dictions = m_pDocument->GetDictionFactory();
    ZelkorTable::Diction* diction =
        dictions ? dictions->GetDictionByID(Format("%d", m_nDictionary).c_str()) : nullptr;
    // An empty selection means the same as none: all units are shown. The number here serves the
    // progress range alone.
    const int shown = m_pSelUnits && !m_pSelUnits->empty() ? static_cast<int>(m_pSelUnits->size())
                                                           : units->GetUnitCount();
    Report::CProgressDlg progress;
    (void)progress.Create();
    progress.HideCancelBtn();
    progress.SetStatus("正在按代码字典创建单位树...");
    progress.SetRange(0, shown + (diction ? diction->GetSize() : 0) + 1);
    progress.SetStep(1);
    progress.StepIt();
    // A missing dictionary gives an empty tree.
    if (!diction)
        return;

    // Items whose children are still to be read, each with its stored node. The pointers stay good
    // while the map grows, because the map holds the nodes through unique_ptr.
    std::vector<std::pair<std::string, Node*>> pending;
    std::vector<std::string> roots;
    diction->GetRootItems(roots);
    for (const std::string& code : roots) {
        auto node = std::make_unique<Node>();
        node->name = diction->GetItemName(code.c_str());
        if (Node* stored = m_dictNodes.Insert(code, std::move(node)))
            pending.emplace_back(code, stored);
        progress.StepIt();
    }
    // The items below the roots, without recursion: a deep dictionary must
    // not exhaust the stack, and a code met twice is stored once.
    while (!pending.empty()) {
        // The pair is copied out, since pop_back and the emplace_back calls below would invalidate
        // a reference into the vector.
        auto [code, parent] = pending.back();
        pending.pop_back();
        std::vector<std::string> children;
        diction->GetChildren(code.c_str(), children);
        for (const std::string& child : children) {
            auto node = std::make_unique<Node>();
            node->name = diction->GetItemName(child.c_str());
            node->parentCode = code;
            // Insert returns null for a code already stored. Such a child stays under its first
            // parent and is not queued again, so a dictionary that refers back to itself still
            // comes to an end.
            if (Node* stored = m_dictNodes.Insert(child, std::move(node))) {
                parent->children.push_back(stored);
                pending.emplace_back(child, stored);
            }
        }
    }
    // This node has no parent key, which makes it a root beside the top items of the dictionary.
    auto other = std::make_unique<Node>();
    other->name = "其他";
    (void)m_dictNodes.Insert(kOtherKey, std::move(other));

    std::vector<std::string> all;
    units->GetAllUnits(all);
    progress.StepIt();
    if (m_pSelUnits && !m_pSelUnits->empty()) {
        const std::set<std::string> listed(all.begin(), all.end());
        // Keys that the unit manager no longer lists are erased from the caller's own set, not
        // from a copy.
        for (auto it = m_pSelUnits->begin(); it != m_pSelUnits->end();) {
            if (!listed.count(*it)) {
                it = m_pSelUnits->erase(it);
                continue;
            }
            AddUnitNode(*it);
            progress.StepIt();
            ++it;
        }
    } else {
        for (const std::string& key : all) {
            AddUnitNode(key);
            progress.StepIt();
        }
    }

    // Starts with every item node, "innerother" included; Prune leaves those with units somewhere
    // below them, and just these are given aggregate units.
    std::map<std::string, Node*> left;
    for (const auto& [code, node] : m_dictNodes.Nodes())
        left[code] = node.get();
    Prune(left);
    CreateAggregateUnits(left);
    progress.StepIt();
}

void CUnitTreeBuilderByDict::AddUnitNode(const std::string& key)
{
    IUnitManager* units = m_pDocument->GetUnitManager();
    auto node = std::make_unique<Node>();
    node->code = key;
    // The value of the unit's dictionary field is used directly as the item code to look up.
    node->parentCode = units->GetProperty(key.c_str(), m_strField.c_str());
    node->name = units->GetUnitName(key.c_str());
    Node* owner = m_dictNodes.Find(node->parentCode);
    // An empty or unknown item code ends here, and so does a field that literally holds the key of
    // the catch-all node.
    if (!owner || node->parentCode == kOtherKey) {
        owner = m_dictNodes.Find(kOtherKey);
        // "其他" as the parent key lets a tree find the path to the unit.
        node->parentCode = kOtherKey;
    }
    // Replace deletes a node already stored under the key, so OnUnitChanged calls RemoveUnitNode
    // before it adds a unit again.
    Node* stored = m_unitNodes.Replace(key, std::move(node));
    if (owner)
        owner->children.push_back(stored);
}

void CUnitTreeBuilderByDict::RemoveUnitNode(const std::string& key)
{
    Node* node = m_unitNodes.Find(key);
    if (!node)
        return;
    // The pointer is removed from the lists of all item nodes before the node is erased; one left
    // behind would point to freed memory.
    for (const auto& [code, owner] : m_dictNodes.Nodes())
        (void)DetachUnitNode(owner->children, node);
    m_unitNodes.Erase(key);
}

// Takes childless items out of left and out of their parent's list, round by round, as each
// removal can empty a parent. For a chain "1", "11", "111" without units, the first round removes
// "111", the second "11" and the third "1". The nodes themselves stay in m_dictNodes.
void CUnitTreeBuilderByDict::Prune(std::map<std::string, Node*>& left)
{
    bool removed = true;
    while (!left.empty() && removed) {
        removed = false;
        for (auto it = left.begin(); it != left.end();) {
            Node* node = it->second;
            if (!node->children.empty()) {
                ++it;
                continue;
            }
            if (Node* parent = m_dictNodes.Find(node->parentCode))
                (void)DetachUnitNode(parent->children, node);
            it = left.erase(it);
            removed = true;
        }
    }
}

void CUnitTreeBuilderByDict::CreateAggregateUnits(const std::map<std::string, Node*>& left)
{
    IUnitManager* units = m_pDocument->GetUnitManager();
    CTable* cover = m_pDocument->GetCoverTable();
    // Without a cover table no aggregate is made, and the item nodes keep an empty code.
    if (!cover || left.empty())
        return;
    // The adding flag and the current key are changed in the loop below, so both are remembered
    // here and put back after it.
    const int adding = m_pDocument->IsAddingUnit();
    const std::string current = m_pDocument->GetCurrentUnitKey();
    // Otherwise figures of the current unit would still be in the cover when it is saved for the
    // aggregates.
    m_pDocument->ClearAllTables();
    const int coverIndex = m_pDocument->GetTableIndex(cover);
    DfCodeDef& codes = m_pDocument->GetCodeDef();
    // A field missing from the cover is skipped when the cells are filled. Without a code cell the
    // width stays 0 and the aggregate codes are not fitted.
    int codeRow = -1, codeCol = -1, typeRow = -1, typeCol = -1, nameRow = -1, nameCol = -1;
    const bool hasCode = cover->GetCellByFieldName(codes.GetMainCodeFieldName().c_str(), codeRow, codeCol);
    const bool hasType = cover->GetCellByFieldName(codes.GetReportTypeFieldName().c_str(), typeRow, typeCol);
    const bool hasName = cover->GetCellByFieldName(codes.GetMainNameFieldName().c_str(), nameRow, nameCol);
    const int width = hasCode ? cover->GetCell(codeRow, codeCol).GetTextWidth() : 0;

    Properties settings;
    if (auto file = Path::FindNoCase(m_pDocument->GetTaskDir(), "codedictsum.properties"))
        (void)settings.LoadFile(file->string().c_str());
    // For dictionary 3 the entry is "codedictnum.3.prefix"; an empty prefix is passed as the
    // default.
    const std::string prefix = settings.GetString(Format("codedictnum.%d.prefix", m_nDictionary), "");

    std::vector<std::string> all;
    units->GetAllUnits(all);
    std::set<std::string> listed(all.begin(), all.end());
    for (const auto& [code, node] : left) {
        const std::string unitCode = DictAggregateCode(prefix, code, width);
        const std::string key = unitCode + "H";
        // A unit that already has this key serves as it stands and is not recorded here as
        // generated. Keys added in this loop are in listed too, so two items with the same fitted
        // code share one unit.
        if (listed.count(key)) {
            node->code = key;
            continue;
        }
        m_pDocument->SetAddingUnit(1);
        if (hasCode)
            (void)cover->SetCellValue(codeRow, codeCol, unitCode.c_str());
        if (hasType) {
            const CCell& cell = cover->GetCell(typeRow, typeCol);
            ZelkorTable::DictionFactory* dictions = m_pDocument->GetDictionFactory();
            ZelkorTable::Diction* types = dictions ? dictions->GetDiction(cell.GetDictName().c_str()) : nullptr;
            const std::string item = types ? types->GetItemName("H") : std::string();
            const int display = cell.GetDisplayType();
            // The cell's display type decides the text: 1 stores the item name alone, 0 the code
            // "H", and any other value both, with a space between. Without the type dictionary the
            // name part is empty.
            const std::string text = display == 1 ? item : display == 0 ? std::string("H") : "H " + item;
            (void)cover->SetCellValue(typeRow, typeCol, text.c_str());
        }
        if (hasName)
            (void)cover->SetCellValue(nameRow, nameCol, node->name.c_str());
        // A unit that cannot be added is no aggregate of this tree: its node
        // keeps an empty key and nothing of it is recorded for deletion.
        if (!units->AddUnit(key.c_str())) {
            node->code.clear();
            continue;
        }
        node->code = key;
        // Recorded only once AddUnit has succeeded, so that DeleteGeneratedUnits does not touch a
        // unit this builder failed to add.
        m_generated.insert(key);
        listed.insert(key);
        // SaveTable is handed just a table index, so the key of the new unit has to be set before
        // it.
        m_pDocument->SetCurrentUnitKey(key);
        (void)m_pDocument->SaveTable(coverIndex);
    }
    m_pDocument->SetAddingUnit(adding);
    m_pDocument->ClearAllTables();
    // The unit current before stays current (none stays none), not the last
    // aggregate unit saved.
    m_pDocument->SetCurrentUnitKey(current);
    // Where Build made no guard, this is the reload that brings the current unit's data back.
    if (!current.empty())
        (void)m_pDocument->LoadUnitData();
}

void CUnitTreeBuilderByDict::GetRootNodes(std::list<Node*>& nodes)
{
    // Pruned roots are still in the map, so the check for children keeps them out of the tree. The
    // order is the byte order of the codes, which puts "innerother" after codes that start with a
    // digit or a capital letter.
    for (const auto& [code, node] : m_dictNodes.Nodes())
        if (node->parentCode.empty() && !node->children.empty())
            nodes.push_back(node.get());
}

// Looks among the units first, so a unit wins over an item with the same key, then among the item
// codes and last among the aggregate keys. An empty key skips that last search, where it would
// match any item without an aggregate.
ITreeNodeBuilder::Node* CUnitTreeBuilderByDict::GetNode(const char* key)
{
    if (!key)
        return nullptr;
    if (Node* node = m_unitNodes.Find(key))
        return node;
    if (Node* node = m_dictNodes.Find(key))
        return node;
    // An aggregate unit is found by its unit key as well.
    if (*key)
        for (const auto& [code, node] : m_dictNodes.Nodes())
            if (node->code == key)
                return node.get();
    return nullptr;
}

void CUnitTreeBuilderByDict::GetAllNodes(std::vector<Node*>& nodes)
{
    // Aggregate units made by this builder are left out, even if a change notice has brought one
    // into the map.
    for (const auto& [key, node] : m_unitNodes.Nodes())
        if (!m_generated.count(key))
            nodes.push_back(node.get());
}

void CUnitTreeBuilderByDict::OnUnitChanged(const std::list<std::string>& removed,
                                           const std::list<std::string>& changed)
{
    for (const std::string& key : removed)
        RemoveUnitNode(key);
    // A changed unit may now name another item, so it is taken out and hung up afresh. All
    // removals come first; a key in both lists returns only if the unit still exists.
    for (const std::string& key : changed)
        RemoveUnitNode(key);
    IUnitManager* units = m_pDocument ? m_pDocument->GetUnitManager() : nullptr;
    if (!units)
        return;
    for (const std::string& key : changed)
        if (units->IsUnitExisted(key.c_str()))
            AddUnitNode(key);
}

void CUnitTreeBuilderByDict::OnUnitNameChanged(const char* key, const char* name)
{
    // Item nodes keep their dictionary names, as only the unit map is searched. A null name
    // empties the text.
    if (Node* node = key ? m_unitNodes.Find(key) : nullptr)
        node->name = name ? name : "";
}
