#pragma once

// Orders rows of a table by one or more columns: numeric columns by value,
// others by the bytes of their GBK form, each ascending or descending; the
// first column that differs decides and equal rows compare false. Copyable,
// for std::sort over a vector of row numbers.

#include <vector>

#include "report/ReportExport.h"

class CTable;

class REPORT_API CTableSorterByCol {
public:
    enum DATA_TYPE { TEXT = 0, NUMERIC = 1 };

    CTableSorterByCol(const CTable* table, const std::vector<int>& columns, const std::vector<DATA_TYPE>& types,
                      const std::vector<bool>& ascending);

    bool operator()(int a, int b) const;

private:
    const CTable* m_pTable;
    std::vector<int> m_columns;
    std::vector<DATA_TYPE> m_types;
    std::vector<bool> m_ascending;
};
