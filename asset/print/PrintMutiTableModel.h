#pragma once

// The model of a multi-table print card (table type 2): the card's float
// template rows and hidden rows each show the detail records of one asset
// from their own detail table, the k-th such row (counting only rows with
// named cells) from the k-th table of a fixed list ("equip_fj",
// "jldj_equip", …): a float template row selects by `sbid`, a hidden row
// by `id`, both equal to the asset number that the condition "x=<n>"
// gives. A design row's n records take its place (n displayed rows); a
// design row without records stays one row showing its own texts. The
// model only reads.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/print/PrintModelBase.h"

class CTable;
class IProperties;

namespace mysqlpp {
class StoreQueryResult;
}

namespace Pelandro {

class PELANDRO_ASSET_API CPrintMutiTableModel : public CPrintModelBase {
public:
    CPrintMutiTableModel();
    ~CPrintMutiTableModel() override;
    CPrintMutiTableModel(const CPrintMutiTableModel&) = delete;
    CPrintMutiTableModel& operator=(const CPrintMutiTableModel&) = delete;

    // Binds the table (not owned), makes it show its hidden rows and
    // collects the named cells of its float template and hidden rows.
    void SetTable(CTable* table);
    void Bind(CTable* table, IProperties*) override { SetTable(table); }

    // An empty condition loads nothing (false); else true, a failed
    // detail query shown and passed over.
    bool Load(const char* condition) override;
    using CPrintModelBase::SetCellValue;
    // Forgets the records, the field lists and the spans; keeps the table.
    void Clear() override;
    int GetRowCount() const override;
    bool IsCellEditable(int row, int) const override { return row != 0; }
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;
    int GetFloatRowCount(int) const override { return 0; }

    // The asset number of a condition: the decimal integer after its first
    // "=" (the whole text without one), blanks trimmed; 0 without digits.
    static long long AssetNumber(const char* condition);

private:
    struct FieldList {
        bool floatRow = false;              // else a hidden row
        std::vector<int> columns;           // of the named cells, in order
        std::vector<std::string> names;     // what the statement selects
    };

    // The field of a cell's column in the row's select list, -1 if none.
    int FieldOf(int designRow, int col) const;

    std::vector<int> m_vecRecordMap;  // per displayed row: 0 design, k record
    std::vector<int> m_vecSpans;      // per design row: displayed rows
    std::vector<bool> m_vecKinds;     // per float template or hidden row
    std::map<int, FieldList> m_fieldLists;
    std::map<int, std::unique_ptr<mysqlpp::StoreQueryResult>> m_results;
};

}  // namespace Pelandro
