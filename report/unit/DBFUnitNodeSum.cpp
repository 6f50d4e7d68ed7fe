// The tree operations of the unit sums: node sums, the adjustment of
// difference units, node checks and sums over code-dictionary trees.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/DBFUnitSum.h"
#include "reportengine/ProgressCallback.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// The difference unit of a summary node: its key with "1" in place of the
// last character; "" unless the key ends in "9".
std::string NodeSumDifferenceKey(const std::string& node)
{
    // The empty test has to come first, because back() on an empty string is undefined.
    if (node.empty() || node.back() != '9')
        return {};
    // Key "1209" gives "1201": the length stays the same and the rest of the key is kept.
    return node.substr(0, node.size() - 1) + "1";
}

// A difference smaller than this, taken at single precision, is rounding.
const double kNodeCheckTolerance = static_cast<double>(0.0001f);

}  // namespace

// Pairs a table with the main file of its data for m_pTime, so that callers can seek node and
// child records directly. Float tables are left out, and so is a table without a main file.
// Without a database the list is empty, which callers take as nothing to do.
std::vector<std::pair<CTable*, MnDatabase*>> CDBFUnitSum::NodeTables() const
{
    std::vector<std::pair<CTable*, MnDatabase*>> tables;
    if (!m_pDatabase)
        return tables;
    for (CTable* table : m_tables) {
        if (!TakesPartInSums(table) || table->IsFloatTable())
            continue;
        TableDBFDatabase* set = m_pDatabase->GetTableDatabase(table, m_pTime);
        if (MnDatabase* main = set ? set->GetMainDatabase() : nullptr)
            tables.emplace_back(table, main);
    }
    return tables;
}

// Builds, on first use, the set of child codes that are not themselves summed by this run. NodeSum
// fills in nodes, sums and count before it hands the object out, and that order matters here.
const CDBFUnitSum::UnitSet& CDBFUnitSum::LeafValues::Units()
{
    // The flag is set before the pointers are tested, so a call made while either is still null
    // fixes the set as empty for good.
    if (std::exchange(unitsMade, true) || !nodes || !sums)
        return units;
    // count is an upper bound: a code that hangs under two nodes is counted twice but inserted
    // once.
    units.reserve(count);
    for (const ITreeNodeBuilder::Node* at : *nodes)
        for (const ITreeNodeBuilder::Node* child : at->children)
            if (!sums->count(child->code))
                units.insert(child->code);
    return units;
}

// Drops what is held for one record. Clearing its slot is not enough: its old values may already
// be part of a running total, so the walked sum that owns the record is marked broken as well.
void CDBFUnitSum::LeafRows::Forget(long record)
{
    if (record <= 0)
        return;
    // Record numbers start at 1 and index the arrays directly; entry 0 stays unused.
    const auto at = static_cast<std::size_t>(record);
    if (at < slot.size())
        slot[at] = 0;
    if (at < owners.size() && owners[at].sum)
        walked[owners[at].sum - 1].broken = true;
}

// Prepares totals that can be gathered while the file is walked once, instead of seeking the
// children node by node. This works for nodes whose children are not sums of this run, since such
// a child's record would still change. The owners array maps a record to its sum and to its place
// among that node's found children.
void CDBFUnitSum::LeafRows::PlanWalkedSums(MnDatabase& file, const std::list<ITreeNodeBuilder::Node*>& nodes,
                                           const UnitSet& sums, std::size_t width)
{
    for (const ITreeNodeBuilder::Node* node : nodes) {
        // A child carrying the node's own code does not count against it, because that child is
        // left out of the sum further down.
        const bool leavesOnly = std::none_of(node->children.begin(), node->children.end(),
                                             [&](const ITreeNodeBuilder::Node* child) {
                                                 return child->code != node->code && sums.count(child->code);
                                             });
        // The size limit keeps the 1-based index of a sum within 32 bits.
        if (!leavesOnly || walked.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
            continue;
        // The size before the append is the position the new entry will take in walked.
        const auto [known, added] = walkedOf.emplace(node->code, walked.size());
        if (!added) {  // a node met twice sums as any other
            walked[known->second].broken = true;
            continue;
        }
        WalkedSum& sum = walked.emplace_back();
        sum.node = node;
        sum.sums.assign(width, 0.0);
        // Taken after the append, so it is one more than the position. That leaves 0 in Owner::sum
        // free to mean that no sum owns the record.
        const auto index = static_cast<std::uint32_t>(walked.size());
        for (const ITreeNodeBuilder::Node* child : node->children) {
            if (child->code == node->code)
                continue;
            const int record = file.FindRec(child->code.c_str());
            // A child without a record keeps its position here as 0, while sum.records counts the
            // found ones.
            sum.childRecords.push_back(std::max(record, 0));
            if (record <= 0)
                continue;
            const auto at = static_cast<std::size_t>(record);
            // Growth at least doubles, so rising record numbers do not force a resize each time:
            // with size 60, record 50 fits and record 100 gives 120 entries.
            if (at >= owners.size())
                owners.resize(std::max(at + 1, 2 * owners.size()));
            Owner& owner = owners[at];
            if (owner.sum) {  // a record of two children: both nodes sum as any other
                walked[owner.sum - 1].broken = true;
                sum.broken = true;
            } else {
                // The place is the number of children found before this one. For children A, B and
                // C where B has no record, A gets place 0 and C gets place 1.
                owner = {index, static_cast<std::uint32_t>(sum.records)};
            }
            ++sum.records;
        }
    }
}

// Adds one record's values to the sum that owns it, provided the records arrive in the order of
// the node's children. False means the values were not taken, and the node then has to be summed
// in the ordinary way. values must hold at least as many numbers as the width given to
// PlanWalkedSums.
bool CDBFUnitSum::LeafRows::AddToWalkedSum(long record, const double* values)
{
    const auto at = static_cast<std::size_t>(record);
    if (record <= 0 || at >= owners.size() || !owners[at].sum)
        return false;
    WalkedSum& sum = walked[owners[at].sum - 1];
    // Adding doubles in another order can change the last digits. If the children lie at records 7
    // and 3, a walk in file order meets record 3 first, with place 1 while met is 0, and the sum
    // is given up. A record met twice fails the same test.
    if (sum.broken || owners[at].place != sum.met) {
        sum.broken = true;
        return false;
    }
    double* const to = sum.sums.data();
    const std::size_t width = sum.sums.size();
    for (std::size_t i = 0; i < width; ++i)
        to[i] += values[i];
    ++sum.met;
    return true;
}

// Finds the planned sum of target if units names exactly its children, in the same order and
// without target itself. For children A, T, B of node T, the list A, B matches, while B, A or A
// alone gives null. The broken mark and the number of records met are not looked at here, so the
// caller has to test them before using the totals.
const CDBFUnitSum::LeafRows::WalkedSum* CDBFUnitSum::LeafRows::WalkedFor(const std::string& target,
                                                                        const std::list<std::string>& units) const
{
    const auto found = walkedOf.find(target);
    if (found == walkedOf.end())
        return nullptr;
    const WalkedSum& sum = walked[found->second];
    auto unit = units.begin();
    for (const ITreeNodeBuilder::Node* child : sum.node->children) {
        if (child->code == target)
            continue;
        if (unit == units.end() || *unit != child->code)
            return nullptr;
        ++unit;
    }
    return unit == units.end() ? &sum : nullptr;
}

// Appends to the list without clearing it. An unknown or null node adds nothing, so the caller
// cannot tell it from a leaf.
void CDBFUnitSum::GetNodeDirectChildren(const char* node, std::list<std::string>& children)
{
    ITreeNodeBuilder::Node* found = m_pBuilder && node ? m_pBuilder->GetNode(node) : nullptr;
    if (!found)
        return;
    for (const ITreeNodeBuilder::Node* child : found->children)
        children.push_back(child->code);
}

// Collects the nodes that have children, with deeper ones before their parents. A root R over A
// (with leaves a1 and a2) and b gives A, R. Sums rely on this order, since R reads the record that
// the sum of A has just written.
void CDBFUnitSum::GetAllSumNodes(ITreeNodeBuilder::Node* node, std::list<ITreeNodeBuilder::Node*>& nodes)
{
    if (!node)
        return;
    for (ITreeNodeBuilder::Node* child : node->children)
        GetAllSumNodes(child, nodes);
    if (!node->children.empty())
        nodes.push_back(node);
}

// Collects codes from the whole subtree, not just the direct children. A code ending in "H" is
// left out but its descendants are still taken: under an "H" node with leaves 01 and 02, the list
// gets 01 and 02.
void CDBFUnitSum::GetChildSummableUnits(ITreeNodeBuilder::Node* node, std::list<std::string>& units)
{
    if (!node)
        return;
    for (ITreeNodeBuilder::Node* child : node->children) {
        GetChildSummableUnits(child, units);
        // The empty test guards back(). The recursion above has already run, so a node without a
        // code does not hide what lies below it.
        if (!child->code.empty() && child->code.back() != 'H')
            units.push_back(child->code);
    }
}

// Sums a node from its direct children, or adjusts its difference unit when adjustDifference is
// set. With allLevels the whole subtree is worked from the bottom up. The members that point to
// shared caches are valid just for the length of this call.
void CDBFUnitSum::NodeSum(const char* node, int adjustDifference, int allLevels)
{
    CWaitCursor wait;
    ITreeNodeBuilder::Node* top = m_pBuilder && node ? m_pBuilder->GetNode(node) : nullptr;
    if (!top || !m_pDatabase)
        return;
    if (m_pProgress) {
        m_pProgress->DisableCancel();
        m_pProgress->SetMessage(adjustDifference ? "正在进行调整差额表..." : "正在进行节点汇总...");
    }
    std::list<ITreeNodeBuilder::Node*> nodes;
    if (allLevels)
        GetAllSumNodes(top, nodes);
    else if (!top->children.empty())  // summing no children would only clear the node
        nodes.push_back(top);
    // The refusal is asked before any cache is published or record changed, so returning here
    // leaves nothing to undo.
    if (adjustDifference && !nodes.empty() && RefuseInDisplayMoneyUnit())
        return;
    // Every node sums the same tables: their summed cells are found once.
    SummedCells summedCells;
    // The member points to a local, so it must be reset before this function returns; the Forget
    // guard below does that on every way out.
    m_pSummedCells = &summedCells;
    // The children that are no node keep their records while the nodes
    // are summed: their values are read once.
    UnitSet sums;
    LeafValues leafValues;
    if (!adjustDifference) {
        for (const ITreeNodeBuilder::Node* at : nodes)
            sums.insert(at->code);
        // This needs the complete set of sums, hence the second loop: a child may itself be a node
        // that comes later in the list.
        for (const ITreeNodeBuilder::Node* at : nodes)
            for (const ITreeNodeBuilder::Node* child : at->children)
                leafValues.count += sums.count(child->code) ? 0 : 1;
    }
    leafValues.nodes = &nodes;
    leafValues.sums = &sums;
    // Adjusting gets no cached child values: it writes to difference units, which are children
    // themselves, so values read earlier could be out of date.
    m_pLeafValues = adjustDifference ? nullptr : &leafValues;
    // The fixed tables' texts of the last node each was summed for are made
    // once the sum ends, however it ends.
    std::map<CTable*, std::vector<DBFTableModel::CellNumber>> pendingTexts;
    m_pPendingTexts = adjustDifference ? nullptr : &pendingTexts;
    // Declared after the caches it refers to, so it is destroyed before them and its destructor
    // can still read the pending texts. An early return from the loop also passes through it.
    struct Forget {
        SummedCells*& cells;
        LeafValues*& leaves;
        std::map<CTable*, std::vector<DBFTableModel::CellNumber>>*& texts;
        ~Forget()
        {
            if (texts)
                for (const auto& [table, numbers] : *texts)
                    SetSumTexts(table, numbers);
            cells = nullptr;
            leaves = nullptr;
            texts = nullptr;
        }
    } forget{m_pSummedCells, m_pLeafValues, m_pPendingTexts};
    for (ITreeNodeBuilder::Node* at : nodes) {
        if (adjustDifference) {
            if (m_pProgress)
                m_pProgress->SetMessage(("正在进行调整 " + at->code + "  差额表...").c_str());
            NodeSumAdjustDiff(at->code.c_str(), m_pProgress);
            // The result is not used: a node without a difference unit is simply passed over and
            // the remaining nodes are still adjusted.
            continue;
        }
        if (m_pProgress)
            m_pProgress->SetMessage(("正在进行节点 " + at->code + "  汇总...").c_str());
        std::list<std::string> children;
        GetNodeDirectChildren(at->code.c_str(), children);
        // A level that was refused or not written leaves nothing to build on.
        if (!SelSum(at->code.c_str(), std::move(children), m_pProgress))
            return;
    }
}

// Makes the difference unit hold what the node's total has beyond its other children, table by
// table. Returns the difference unit's key, or "" if the node has none or some table could not be
// adjusted. The unit must both exist in the cover table and be a direct child of the node.
std::string CDBFUnitSum::NodeSumAdjustDiff(const char* node, ProgressCallback* progress)
{
    CWaitCursor wait;
    const std::string key = node ? node : "";
    const std::string difference = NodeSumDifferenceKey(key);
    TableDBFDatabase* cover = m_pDatabase ? m_pDatabase->GetCoverTableDatabase() : nullptr;
    MnDatabase* coverFile = cover ? cover->GetMainDatabase() : nullptr;
    if (difference.empty() || !coverFile || !coverFile->FindRec(difference.c_str()))
        return {};
    std::list<std::string> children;
    GetNodeDirectChildren(key.c_str(), children);
    if (std::find(children.begin(), children.end(), difference) == children.end())
        return {};
    // The difference unit's previous values must not enter the sum of the others, or a second run
    // would give another result than the first.
    children.remove(difference);
    const std::vector<std::pair<CTable*, MnDatabase*>> tables = NodeTables();
    if (progress)
        progress->SetRange(static_cast<int>(children.size() * tables.size()));
    // A table that cannot be written leaves the others to be adjusted.
    bool adjusted = true;
    // The call stands left of && so that it runs even after a failure; the other way round, the
    // first false would skip the remaining tables.
    for (const auto& [table, file] : tables)
        adjusted = AdjustTableDiff(table, file, key, children, progress) && adjusted;
    return adjusted ? difference : std::string();
}

// Works in two steps: the sum of the other children is first stored under the difference unit's
// key, then each summed field is replaced by the node's value minus that sum. With a node total of
// 100 and children of 60 and 30, the record holds 90 and then 10.
bool CDBFUnitSum::AdjustTableDiff(CTable* table, MnDatabase* database, const std::string& node,
                                  const std::list<std::string>& children, ProgressCallback* progress)
{
    const std::string difference = NodeSumDifferenceKey(node);
    if (difference.empty() || !SumTable(table, database, difference, children, progress, 0))
        return false;
    // The node's record is put in the backup buffer because the next Find moves to the difference
    // unit, and both records are needed together. If the node has no record its total counts as 0,
    // so the difference becomes minus the sum.
    const bool nodeFound = database->Find(node.c_str()) && database->BackupRecord();
    if (!database->Find(difference.c_str()) || !database->Edit())
        return false;
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (!cell || !cell->IsSumable() || !cell->IsEffective())
                continue;
            const int order = database->GetFieldOrderFromName(table->GetCellDBFieldName(r, c));
            if (order < 0)
                continue;
            double total = 0;
            if (nodeFound)
                database->BakGetFieldValue(order, total);
            double others = 0;
            // Reads the sum of the other children that SumTable stored; it must be read before the
            // field is overwritten below.
            database->GetFieldValue(order, others);
            database->SetFieldValue(order, total - others);
        }
    }
    return database->Update();
}

// Compares a node's stored values with the sum of its children plus its difference unit, and
// appends an entry to errors for a cell that disagrees. A stored 100 agrees with children of 90
// and a difference of 10. The table's cells are used as working space for the sum, so their former
// contents are lost.
void CDBFUnitSum::NodeCheck(const char* node, int allLevels, std::list<NodeCheckError>& errors)
{
    CWaitCursor wait;
    ITreeNodeBuilder::Node* top = m_pBuilder && node ? m_pBuilder->GetNode(node) : nullptr;
    if (!top || !m_pDatabase)
        return;
    std::list<ITreeNodeBuilder::Node*> nodes;
    if (allLevels)
        GetAllSumNodes(top, nodes);
    else
        nodes.push_back(top);
    if (m_pProgress) {
        m_pProgress->DisableCancel();
        m_pProgress->SetMessage("正在进行节点检查...");
        m_pProgress->SetRange(static_cast<int>(nodes.size()));
    }
    TableDBFDatabase* cover = m_pDatabase->GetCoverTableDatabase();
    MnDatabase* coverFile = cover ? cover->GetMainDatabase() : nullptr;
    if (!coverFile)
        return;
    const std::vector<std::pair<CTable*, MnDatabase*>> tables = NodeTables();
    for (ITreeNodeBuilder::Node* at : nodes) {
        if (m_pProgress)
            m_pProgress->StepIt();
        const std::string& key = at->code;
        if (key.empty())
            continue;
        if (m_pProgress)
            m_pProgress->SetMessage(("正在检查节点" + key + " ...").c_str());
        std::list<std::string> children;
        GetNodeDirectChildren(key.c_str(), children);
        const std::string difference = NodeSumDifferenceKey(key);
        // The difference unit is taken out of the sum because it is added separately as d, which
        // lets the message show it on its own.
        if (!difference.empty())
            children.remove(difference);
        const bool hasDifference = !difference.empty() && coverFile->FindRec(difference.c_str());
        for (const auto& [table, file] : tables) {
            // Nothing is saved: the cells hold the children's sum.
            if (!SumTable(table, file, "", children, nullptr, 1))
                continue;
            // The backup must be made before the node is sought, since that moves the file to
            // another record. Later, d comes from the backup and s from the current record.
            const bool differenceFound = hasDifference && file->Find(difference.c_str()) && file->BackupRecord();
            const bool nodeFound = file->Find(key.c_str());
            bool failed = false;
            // The flag is tested per row: after a mismatch the remaining columns of that row are
            // still compared, but no further row of this table is.
            for (int r = 0; r < table->GetInnerRowCount() && !failed; ++r) {
                for (int c = 0; c < table->GetColumnCount(); ++c) {
                    const CCell* cell = table->GetCellPtr(r, c);
                    if (!cell || !cell->IsSumable() || !cell->IsEffective())
                        continue;
                    const int order = file->GetFieldOrderFromName(table->GetCellDBFieldName(r, c));
                    // Both stay 0 when the field or the record is missing, so a sum that is not 0
                    // is then reported.
                    double d = 0;
                    double s = 0;
                    if (order >= 0 && differenceFound)
                        file->BakGetFieldValue(order, d);
                    if (order >= 0 && nodeFound)
                        file->GetFieldValue(order, s);
                    const double sum = std::atof(table->GetCellValue(r, c).c_str());
                    // With s at 100, a sum of 99.99995 passes and 99.99 is reported. The negated
                    // form also passes a result that is not a number, as any comparison with it is
                    // false.
                    if (!(std::fabs(s - (sum + d)) > kNodeCheckTolerance))
                        continue;
                    failed = true;
                    // A negative precision would be treated by printf rules as none given,
                    // printing six decimals.
                    const int decimals = std::max(cell->GetDecimal(), 0);
                    const std::string label = table->GetCellLabel(r, c);
                    std::string message;
                    // This follows the cover table, so a difference unit that has no record in
                    // this table's file is shown with 0.
                    if (hasDifference)
                        message = Format("%s 差值(%.*f)= 汇总表(%.*f) - 差额表(%.*f) - 子单位汇总结果(%.*f)",
                                         label.c_str(), decimals, s - (sum + d), decimals, s, decimals, d,
                                         decimals, sum);
                    else
                        message = Format("%s 差值(%.*f)= 汇总表(%.*f) - 子单位汇总结果(%.*f)", label.c_str(),
                                         decimals, s - sum, decimals, s, decimals, sum);
                    errors.emplace_back(key.c_str(), at->name.c_str(), table, message.c_str());
                }
            }
        }
    }
}

// Sums a tree handed in by the caller, without looking it up in m_pBuilder. Unlike NodeSum, a node
// is summed from the units of its whole subtree, and none of NodeSum's shared caches are set up.
void CDBFUnitSum::CodeDictSum(ITreeNodeBuilder::Node* root)
{
    CWaitCursor wait;
    if (!root)
        return;
    if (m_pProgress) {
        m_pProgress->DisableCancel();
        m_pProgress->SetMessage("正在进行节点汇总...");
    }
    std::list<ITreeNodeBuilder::Node*> nodes;
    GetAllSumNodes(root, nodes);
    for (ITreeNodeBuilder::Node* at : nodes) {
        if (m_pProgress)
            m_pProgress->SetMessage(("正在进行节点 \"" + at->name + "\"  汇总...").c_str());
        std::list<std::string> units;
        GetChildSummableUnits(at, units);
        // A node without a code has no record to sum into, and one without units would be summed
        // from nothing; both are passed over and the walk goes on.
        if (units.empty() || at->code.empty())
            continue;
        // A failed sum ends the run, because nodes higher up may take this one as a unit.
        if (!SelSum(at->code.c_str(), units, m_pProgress))
            return;
    }
}
