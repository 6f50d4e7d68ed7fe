#pragma once

// Orders rows of a table by one or more columns: numeric columns by value,
// others by the bytes of their GBK form, each ascending or descending; the
// first column that differs decides and equal rows compare false. Copyable,
// for std::sort over a vector of row numbers.

#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;

class REPORT_API CTableSorterByCol {
public:
    enum DATA_TYPE { TEXT = 0, NUMERIC = 1 };

    CTableSorterByCol(const CTable* table, const std::vector<int>& columns, const std::vector<DATA_TYPE>& types,
                      const std::vector<bool>& ascending);

    bool operator()(int a, int b) const;
    // The same order over values read beforehand, one per sort column.
    bool Less(const std::vector<std::string>& a, const std::vector<std::string>& b) const;

private:
    // -1, 0 or 1 for the values of the i-th sort column, before its direction.
    int Order(std::size_t i, const std::string& va, const std::string& vb) const;
    bool Decides(std::size_t i, int order) const;

    const CTable* m_pTable;
    std::vector<int> m_columns;
    std::vector<DATA_TYPE> m_types;
    std::vector<bool> m_ascending;
};
