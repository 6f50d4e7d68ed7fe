#pragma once

// The table model of one code dictionary: row 0 is the float template row
// with the headings "代码" and "代码含义", row r the code at r − 1 (column 0)
// and its meaning (any other column). A writable model writes edits back
// into the dictionary with the width and duplicate checks of the dictionary
// editor; the dictionary window keeps it read-only.

#include <string>
#include <vector>

#include "table/TableModel.h"

namespace ZelkorTable {

class Diction;

class CDicTableModel : public TableModel {
public:
    CDicTableModel() = default;
    ~CDicTableModel() override = default;

    // Shows the dictionary (not owned; null shows none): its codes in
    // ascending order.
    void Attach(Diction* diction);
    Diction* GetDiction() const { return m_pDiction; }

    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return false; }
    void Clear() override {}
    int GetRowCount() const override { return static_cast<int>(m_codes.size()) + 1; }
    bool IsCellEditable(int row, int) const override { return row > 0; }
    int SetCellValue(int row, int col, const char* value) override;
    int SetCellValue(int row, int, Variant&) override { return row; }
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override { return row > 0; }
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override { return phyRow; }
    int InsertFloatRow(int row, int count, int after) override;
    int DeleteFloatRow(int row, int count) override;
    int GetFloatRowCount(int) const override { return static_cast<int>(m_codes.size()); }
    bool IsReadOnly() const override { return m_nReadOnly != 0; }
    void SetReadOnly(bool readOnly) override { m_nReadOnly = readOnly ? 1 : 0; }
    void ResetProperties(const IProperties*) override {}

    const std::vector<std::string>& GetCodes() const { return m_codes; }

private:
    void RemoveDescendants(const std::string& code);

    Diction* m_pDiction = nullptr;
    std::vector<std::string> m_codes;
    int m_nReadOnly = 0;
};

}  // namespace ZelkorTable
