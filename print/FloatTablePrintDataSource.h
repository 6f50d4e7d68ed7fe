#pragma once

// The float rows of a float table, one record per row below the first float
// template row. Init counts them (call it again whenever the rows change);
// until then the source has no record. Outside 0 … count − 1 the source is
// at its end and every value is empty, so a move past the rows never reads
// a row of something else.

#include "print/PrintDataSource.h"

class CTable;

namespace Pelandro {

class PELANDRO_API FloatTablePrintDataSource : public IPrintDataSource {
public:
    // The table is not owned.
    explicit FloatTablePrintDataSource(CTable* table) : m_pTable(table) {}
    FloatTablePrintDataSource(const FloatTablePrintDataSource&) = default;
    FloatTablePrintDataSource& operator=(const FloatTablePrintDataSource&) = default;
    ~FloatTablePrintDataSource() override;

    // Finds the first float template row and counts its rows in the table's
    // model; leaves the source as it was for a table that is no float table,
    // has no model or no rows.
    void Init();

    int GetCount() override { return m_nCount; }
    int GetCurIndex() override { return m_nCurIndex; }
    bool IsBof() override;
    bool IsEof() override;
    void MoveFirst() override { m_nCurIndex = 0; }
    void MoveNext() override;
    void MovePrev() override;
    void MoveLast() override { m_nCurIndex = m_nCount - 1; }
    void MoveTo(int index) override { m_nCurIndex = index; }
    std::string GetValue(const char* field) override;

    CTable* GetTable() const { return m_pTable; }
    int GetFloatTemplRow() const { return m_nFloatTemplRow; }

private:
    CTable* m_pTable;
    int m_nCurIndex = 0;
    int m_nFloatTemplRow = 0;
    int m_nCount = 0;
};

}  // namespace Pelandro
