#pragma once

// Storage for a float-area model of the asset modules: one text per float
// row and column, row-major, over a result set that a derived model fills
// (this class never queries). Float rows sit right after the table's float
// template row, as in every model of the asset line.

#include <memory>
#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "asset/commonlib/database/TableModelBase.h"

namespace mysqlpp {
class StoreQueryResult;
}

namespace COMMON {

class CORVASSE_API TableModel_Multi : public TableModelBase {
public:
    TableModel_Multi();
    ~TableModel_Multi() override;
    // The result set passes to the copy; the source is left without one.
    TableModel_Multi(const TableModel_Multi& other);
    TableModel_Multi& operator=(const TableModel_Multi& other);

    void Clear() override;
    using TableModelBase::SetCellValue;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;

    // Rows of the result, the float row count N.
    int GetRecordCount() const;

protected:
    // For derived models: the result (N rows) and the cells, which they
    // size to N × the table's column count.
    void SetResult(std::unique_ptr<mysqlpp::StoreQueryResult> result);
    std::vector<std::string>& Cells() { return m_vecCells; }

private:
    // The cell vector's element of a float row's cell, -1 outside it.
    long CellIndex(int row, int col) const;

    mutable std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
    std::vector<std::string> m_vecCells;
};

}  // namespace COMMON
