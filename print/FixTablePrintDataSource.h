#pragma once

// One record: the cells of a fixed table, found by their database field
// names. Moves do nothing; the source is never at its beginning or end.

#include "print/PrintDataSource.h"

class CTable;

namespace Pelandro {

class PELANDRO_API FixTablePrintDataSource : public IPrintDataSource {
public:
    // The table is not owned.
    explicit FixTablePrintDataSource(CTable* table) : m_pTable(table) {}
    FixTablePrintDataSource(const FixTablePrintDataSource&) = default;
    FixTablePrintDataSource& operator=(const FixTablePrintDataSource&) = default;
    ~FixTablePrintDataSource() override;

    std::string GetValue(const char* field) override;
    CTable* GetTable() const { return m_pTable; }

private:
    CTable* m_pTable;
};

}  // namespace Pelandro
