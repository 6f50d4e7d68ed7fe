#pragma once

// Unit sums over a period database: the data of chosen units is added, table
// by table, into a summary unit of the same period. Tables take part when
// they carry the sum attribute and are not the cover table. A fixed table is
// summed in its cells and saved through its table model; the fixed part of
// a float table and its float regions are summed in the files, each region
// as its settings say: detail rows, one total row, or rows grouped by
// leading characters of chosen columns.
//
// The settings (the task's float-table settings plus "inner.field.reporttype",
// the cover field of the report type) per region, n the logical row of the
// region's template row:
//   table.<ID>.template<n>.isSum      "true"/"false" in any case, or a number
//   table.<ID>.template<n>.isDetial   "0" with isSum false: one total row
//   table.<ID>.template<n>.col        "2, 3": 1-based columns to group by
//   table.<ID>.template<n>.col<C>     leading characters of column C (C as
//                                     written in the list), default 0
//
// The node operations work on the tree of the builder: a node is summed from
// its direct children, or, in a tree built from a code dictionary, from all
// real units below it (keys not ending in "H"). A summary node (key ending
// in "9") may have a difference unit among its children, its key with "1"
// in place of the "9", that takes up what the node's own data and its other
// children's sum disagree on. Only fixed tables are adjusted and checked.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dbf/Database.h"
#include "report/model/DBFTableModel.h"
#include "report/unit/IUnitSum.h"
#include "table/Properties.h"

class CTable;
class CTaskTime;
class CFhDBFDatabase;

class REPORT_API CDBFUnitSum : public IUnitSum {
public:
    CDBFUnitSum(std::vector<CTable*> tables, CTaskTime* time, CFhDBFDatabase* database, IUnitTreeBuilder* builder,
                const Properties& settings);
    CDBFUnitSum(const CDBFUnitSum&) = default;
    CDBFUnitSum& operator=(const CDBFUnitSum&) = default;
    ~CDBFUnitSum() override = default;

    int CompleteSum(const char* target) override;
    // The target is left out of the list. Refused, with a message and
    // nothing written, while a fixed table's model is read-only (its display
    // money unit is not the base unit). 0 also when a file refused a write.
    int SelSum(const char* target, std::list<std::string> units, ProgressCallback* progress) override;
    // Sums the node from its direct children, or with all levels every node
    // with children below and including it, children first; adjusting sets
    // the difference units instead. A node without children stays as it is.
    // A refused or failed sum ends the operation.
    void NodeSum(const char* node, int adjustDifference, int allLevels) override;
    // Appends, per fixed table, every failing cell of the first row in which
    // the node is not the sum of its children and its difference unit.
    void NodeCheck(const char* node, int allLevels, std::list<NodeCheckError>& errors) override;
    // Sums every node with children from the real units below it.
    void CodeDictSum(ITreeNodeBuilder::Node* root) override;

    // Where the node operations report (null: nowhere); not owned.
    void SetProgressCallback(ProgressCallback* progress) { m_pProgress = progress; }
    // "0" to "4" are summable; any other text is not.
    static int IsSummableReportType(const std::string& type);

    // The units of a sum, tested once for every record a walk meets; found
    // by a view of a record's code as well.
    struct UnitSetHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view code) const { return std::hash<std::string_view>()(code); }
    };
    using UnitSet = std::unordered_set<std::string, UnitSetHash, std::equal_to<>>;

protected:
    void GetAllSummableUnits(std::list<std::string>& units);
    void GetNodeDirectChildren(const char* node, std::list<std::string>& children);
    // Depth first, children before their parent; only nodes with children.
    static void GetAllSumNodes(ITreeNodeBuilder::Node* node, std::list<ITreeNodeBuilder::Node*>& nodes);
    // Every descendant whose key is not empty and does not end in "H",
    // deepest first.
    static void GetChildSummableUnits(ITreeNodeBuilder::Node* node, std::list<std::string>& units);
    // The difference unit's key, or "" when the node has none to adjust: its
    // key must end in "9" and the difference unit be a child in the tree and
    // a unit of the cover table.
    std::string NodeSumAdjustDiff(const char* node, ProgressCallback* progress);
    [[nodiscard]] bool AdjustTableDiff(CTable* table, MnDatabase* database, const std::string& node,
                                       const std::list<std::string>& children, ProgressCallback* progress);
    [[nodiscard]] bool SumTable(CTable* table, MnDatabase* database, const std::string& target,
                                const std::list<std::string>& units, ProgressCallback* progress, int noSave);
    [[nodiscard]] bool SumFloatTableTempl(CTable* table, MnDatabase* database, const std::string& target,
                                          const UnitSet& units);
    [[nodiscard]] bool SumFloatTemplByDetail(CTable* table, int n, MnDatabase* region, const std::string& target,
                                             const UnitSet& units);
    [[nodiscard]] bool SumFloatTemplByFields(CTable* table, int n, const std::vector<int>& cols,
                                             const std::vector<int>& widths, MnDatabase* region,
                                             const std::string& target, const UnitSet& units);
    [[nodiscard]] bool SumFloatTemplToOneRow(MnDatabase* database, MnDatabase* region, const std::string& target);

private:
    // A summed cell of a fixed table and the field it is stored in.
    struct SummedCell {
        int row;
        int col;
        int order;
    };
    using SummedCells = std::map<std::pair<const CTable*, const MnDatabase*>, std::vector<SummedCell>>;
    // The summed cells of the table: found from the design, or taken from
    // m_pSummedCells while a node sum runs (the design does not change
    // meanwhile).
    const std::vector<SummedCell>& GetSummedCells(CTable* table, MnDatabase* database,
                                                  std::vector<SummedCell>& local);
    // Values of the summed cells by record number, for the records a node
    // sum reads but does not write (its leaves): read in one walk of the
    // file in place of a jump to each record, which costs a read of its own
    // when a node's children lie far apart.
    // A table's leaf values: each record's values, a summed cell a value,
    // one after the other in one block.
    struct LeafRows {
        // By record number: 1 + the record's place in the block, 0 for a
        // record not read (or written since).
        std::vector<std::uint32_t> slot;
        std::unique_ptr<double[]> values;
        std::size_t room = 0;   // values the block has room for
        std::size_t width = 0;  // values a record
        const double* Of(long record) const
        {
            if (record <= 0 || static_cast<std::size_t>(record) >= slot.size() || !slot[record])
                return nullptr;
            return values.get() + (slot[record] - 1) * width;
        }
        void Forget(long record);
        // A node whose children are all leaves is summed in the walk itself
        // where the walk meets their records in the order of the children
        // (the order the node's sum adds them in): by record, the node and
        // the child's place among its children with a record.
        struct WalkedSum {
            const ITreeNodeBuilder::Node* node = nullptr;
            std::vector<long> childRecords;  // by child (0: none)
            std::vector<double> sums;
            std::size_t records = 0;  // children with a record
            std::size_t met = 0;      // of them, met in order
            bool broken = false;      // met out of order or written since
            bool Whole() const { return !broken && met == records; }
        };
        struct Owner {
            std::uint32_t sum = 0;  // 1 + the walked sum
            std::uint32_t place = 0;
        };
        std::vector<WalkedSum> walked;
        std::vector<Owner> owners;
        std::unordered_map<std::string, std::size_t> walkedOf;  // node code: its walked sum
        // The node's walked sum when the units are its children (without
        // the node): Whole when every one of them with a record was met in
        // order, else their records for the sum to read.
        const WalkedSum* WalkedFor(const std::string& target, const std::list<std::string>& units) const;
        // Records for WalkedSum: the children's records found for each node.
        void PlanWalkedSums(MnDatabase& file, const std::list<ITreeNodeBuilder::Node*>& nodes, const UnitSet& sums,
                            std::size_t width);
        // Adds the current record to its node's walked sum; false when the
        // record is no such child's, or not met in order (its node then
        // sums as any other).
        bool AddToWalkedSum(long record, const double* values);
    };
    struct LeafValues {
        // The children that are no node: how many, and as a set, made from
        // the nodes when a walk must tell their records from the others.
        std::size_t count = 0;
        const std::list<ITreeNodeBuilder::Node*>* nodes = nullptr;
        const UnitSet* sums = nullptr;  // the nodes' codes
        UnitSet units;
        bool unitsMade = false;
        const UnitSet& Units();
        std::map<std::pair<const CTable*, const MnDatabase*>, LeafRows> read;
        std::set<std::pair<const CTable*, const MnDatabase*>> refused;
        // What a fixed table's saves write, found once (the design does
        // not change while the nodes are summed).
        std::map<const CTable*, DBFTableModel::SavePlan> savePlans;
    };
    // The known values of the table's leaves, read on first use; null
    // outside a node sum, or when they would take too much memory.
    LeafRows* GetLeafValues(CTable* table, MnDatabase* database, const std::vector<SummedCell>& cells);
    // The sums of a fixed table's cells as their texts.
    static void SetSumTexts(CTable* table, const std::vector<DBFTableModel::CellNumber>& numbers);
    bool TakesPartInSums(const CTable* table) const;
    // The fixed tables of the period that the node operations work on.
    std::vector<std::pair<CTable*, MnDatabase*>> NodeTables() const;
    // True, after the message, when a fixed table's model is read-only in
    // the display money unit.
    bool RefuseInDisplayMoneyUnit() const;
    bool ReadBool(const std::string& key, bool def) const;

    std::vector<CTable*> m_tables;
    CFhDBFDatabase* m_pDatabase = nullptr;
    CTaskTime* m_pTime = nullptr;
    IUnitTreeBuilder* m_pBuilder = nullptr;
    Properties m_settings;
    ProgressCallback* m_pProgress = nullptr;
    // Set only while NodeSum runs; not owned.
    SummedCells* m_pSummedCells = nullptr;
    LeafValues* m_pLeafValues = nullptr;
    // The sums whose texts a node sum makes when it ends, by table; not
    // owned.
    std::map<CTable*, std::vector<DBFTableModel::CellNumber>>* m_pPendingTexts = nullptr;
};
