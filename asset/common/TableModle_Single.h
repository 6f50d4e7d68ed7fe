#pragma once

// Storage for a single-record model of the asset modules: the record's
// values under the database field names of the cells, so every cell bound
// to a field shows the same value. Load only takes the record key; derived
// models read the record themselves.

#include <memory>
#include <string>

#include "asset/common/CorvasseExport.h"
#include "asset/commonlib/database/TableModelBase.h"
#include "table/Properties.h"

namespace mysqlpp {
class StoreQueryResult;
}

namespace COMMON {

class CORVASSE_API TableModle_Single : public TableModelBase {
public:
    TableModle_Single();
    ~TableModle_Single() override;
    // The result set passes to the copy; the source is left without one.
    TableModle_Single(const TableModle_Single& other);
    TableModle_Single& operator=(const TableModle_Single& other);

    // Clears the values and keeps the key; 1.
    bool Load(const char* key) override;
    void Clear() override;
    using TableModelBase::SetCellValue;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;

    const std::string& GetKey() const { return m_strKey; }

protected:
    Properties& Values() { return m_values; }
    mysqlpp::StoreQueryResult* Result() const { return m_pResult.get(); }

private:
    std::string m_strKey;
    Properties m_values;
    mutable std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
};

}  // namespace COMMON
