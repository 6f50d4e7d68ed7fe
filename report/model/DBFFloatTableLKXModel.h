#pragma once

// The float model with subtotal rows for regions of a budget classification
// ("类款项"): a region whose code column (table property
// "lkx.float.<n>.col", n the template's logical row, a logical column) has
// a dictionary gets, for the current unit and in memory only, one sum row per
// upper-level code its rows use, directly above the rows it sums, the region
// ordered by code. Sum rows are never stored; they are kept current while
// amounts and codes change. An optional "lkx.float.<n>.col.name" column shows
// the item name in sum rows. Sum rows belong to their region: two regions
// that use one code each have their own.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "report/model/DBFFloatTableModel.h"

namespace ZelkorTable {
class Diction;
}

class REPORT_API DBFFloatTableLKXModel : public DBFFloatTableModel {
public:
    // The key of a sum row is this text followed by its code.
    static const char* const _prefixLKX;

    DBFFloatTableLKXModel() = default;
    ~DBFFloatTableLKXModel() override;

    using DBFFloatTableModel::SetCellValue;
    void Init(CTable* table, TableDBFDatabase* tableDatabase, CurrencyConfiguration* currency,
              const Properties& properties) override;
    void Clear() override;
    bool IsCellEditable(int row, int col) const override;
    // A code edit returns the model row the edited row moved to.
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    int DeleteFloatRow(int row, int count) override;
    // "isLKX" gives "true" and "lks.level" the code's level on a sum row.
    std::string GetRowProperty(int row, const char* name) const override;
    // Drops the region's sum rows that no stored row of the unit needs.
    virtual void PurgeLKX(int phyRow);

    // The code column of the region whose template is phyRow, -1 for others.
    int GetLKXCol(int phyRow) const;
    // Set while a bulk import runs: the rows show without sum rows; clearing
    // it makes the next access load the unit with its sum rows again.
    void SetImportFlag(int flag);
    int GetImportFlag() const { return m_nImportFlag; }

protected:
    void FreeFloatRows() override;
    void Sort(int phyRow, const std::vector<int>& cols, const std::vector<bool>& ascending) override;
    void CheckUnitLoaded() const override;
    // Adds the row to the sums its code feeds; the sum keys it created.
    std::vector<std::string> GenerateSumRows(int phyRow, const char* rowKey);
    void LoadLKXKeys(int phyRow, std::map<std::string, std::string>& codes);
    void SortByLKX(int phyRow, const std::map<std::string, std::string>& codes);

private:
    using SumRow = std::vector<std::string>;
    ZelkorTable::Diction* DictionOf(int phyRow) const;
    // The codes whose sum rows a row of the code feeds, top level first.
    std::vector<std::string> FedCodes(int phyRow, const std::string& code) const;
    std::string RecordCode(int phyRow, const std::string& rowKey) const;
    // Adds sign × the record's summed values to the existing sum rows of codes.
    void AddRecordToSums(int phyRow, const std::string& rowKey, const std::vector<std::string>& codes, double sign);
    SumRow* FindSumRow(int phyRow, const std::string& code);
    bool IsSumRow(int row, int* phyRow = nullptr, std::string* code = nullptr) const;
    bool Before(const std::map<std::string, std::string>& codes, const std::string& a, const std::string& b) const;

    std::map<int, int> m_lkxColumns;
    std::map<int, int> m_nameColumns;
    std::map<std::pair<int, std::string>, SumRow> m_sumRows;  // by region and code
    std::map<int, std::map<int, int>> m_sumFields;            // per region: column to field
    std::map<int, std::map<std::string, std::string>> m_codes;
    int m_nImportFlag = 0;
};
