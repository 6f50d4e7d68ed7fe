#pragma once

// The model of a float print template (table type 1): heading rows, the
// float template row (row 1 of the usual design; the first float template
// row of any other) shown as designed, then one row per record of
// the template's statement (its property "print", the caller's parameters
// and condition as for the fixed model; an empty condition selects every
// row), then the design rows after the template. The model only reads; a
// load whose query fails, or of a table that is no float table, leaves it
// without records.

#include <memory>

#include "asset/print/PrintModelBase.h"

class CTable;
class IProperties;

namespace mysqlpp {
class StoreQueryResult;
}

namespace Pelandro {

class PELANDRO_ASSET_API CPrintFloatTableModel : public CPrintModelBase {
public:
    CPrintFloatTableModel();
    ~CPrintFloatTableModel() override;
    CPrintFloatTableModel(const CPrintFloatTableModel&) = delete;
    CPrintFloatTableModel& operator=(const CPrintFloatTableModel&) = delete;

    // Neither owned; the bag may be null. Drops the records.
    void SetTable(CTable* table, IProperties* params);
    void Bind(CTable* table, IProperties* params) override { SetTable(table, params); }
    std::unique_ptr<IPrintDataSource> NewDataSource() const override;

    // False for a table that is no float table (no query); else true,
    // also when the query failed (after its message).
    bool Load(const char* condition) override;
    using CPrintModelBase::SetCellValue;
    int GetRowCount() const override;
    bool IsCellEditable(int row, int) const override { return row != 0; }
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;
    int GetFloatRowCount(int) const override { return Records(); }

    int Records() const;

private:
    IProperties* m_pParams = nullptr;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
    int m_nTemplRow = 1;
};

}  // namespace Pelandro
