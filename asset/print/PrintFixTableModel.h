#pragma once

// The model of a fixed print template (table type 0): the design's float
// template block (H contiguous rows from T) is shown once as designed, and
// below it the block repeats once per record of the template's statement
// (its property "print" with the caller's parameters, and the caller's
// condition as WHERE clause); the design rows after the block follow the
// records. Without a result one block's worth of rows stands in for the
// records, and its cells show empty texts. The model only reads.
//
// A load whose query fails leaves the model without a result, so a
// template never prints the records the shared model held for the last
// template.

#include <memory>
#include <vector>

#include "asset/print/PrintModelBase.h"

class CTable;
class IProperties;

namespace mysqlpp {
class StoreQueryResult;
}

namespace Pelandro {

class PELANDRO_ASSET_API CPrintFixTableModel : public CPrintModelBase {
public:
    CPrintFixTableModel();
    ~CPrintFixTableModel() override;
    CPrintFixTableModel(const CPrintFixTableModel&) = delete;
    CPrintFixTableModel& operator=(const CPrintFixTableModel&) = delete;

    // Binds the table and the parameter bag (neither owned; the bag may be
    // null) and measures the template block; drops the result.
    void SetTable(CTable* table, IProperties* params);
    void Bind(CTable* table, IProperties* params) override { SetTable(table, params); }
    std::unique_ptr<IPrintDataSource> NewDataSource() const override;

    // An empty condition loads nothing (false); otherwise true, also when
    // the query failed (after its message).
    bool Load(const char* condition) override;
    using CPrintModelBase::SetCellValue;
    int GetRowCount() const override;
    bool IsCellEditable(int, int) const override { return false; }
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;
    int GetFloatRowCount(int phyRow) const override;

    bool HasResult() const { return m_pResult != nullptr; }
    int GetBlockHeight() const { return m_nBlockHeight; }
    int GetFirstTemplRow() const { return m_nFirstTemplRow; }

private:
    int Records() const;
    int RecordRows() const;
    // The result's field of each template cell, found once per load.
    void FindFields();

    IProperties* m_pParams = nullptr;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
    int m_nBlockHeight = 0;    // H
    int m_nFirstTemplRow = 0;  // T
    // Per template row and column (H × columns): the field, -1 for none.
    std::vector<int> m_fields;
};

}  // namespace Pelandro
