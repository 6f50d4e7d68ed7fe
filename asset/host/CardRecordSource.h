#pragma once

// The records of a card window as a print data source: a copy of the
// window's form and of its record cursor (the same query and condition),
// each record moved to in the copy, calculated there by a script helper of
// its own and read from the copy's cells. The window's shown record, its
// unsaved edits and its audit marks stay as they are.

#include <memory>
#include <string>
#include <vector>

#include "print/PrintDataSource.h"

class CCardWindow;
class CTable;
class MysqlQuerySource;
class ScriptEngineHelper;

namespace Pelandro {
class FixTablePrintDataSource;
}

namespace AssetHost {

class CCardRecordSource : public Pelandro::IPrintDataSource {
public:
    // Copies the card's tables and reads its records again (after the
    // server's message when they cannot be read: no record then).
    explicit CCardRecordSource(CCardWindow& card);
    ~CCardRecordSource() override;
    CCardRecordSource(const CCardRecordSource&) = delete;
    CCardRecordSource& operator=(const CCardRecordSource&) = delete;

    int GetCount() override;
    int GetCurIndex() override { return m_nIndex; }
    bool IsBof() override;
    bool IsEof() override;
    void MoveFirst() override { MoveTo(0); }
    void MoveNext() override { MoveTo(m_nIndex + 1); }
    void MovePrev() override { MoveTo(m_nIndex - 1); }
    void MoveLast() override { MoveTo(GetCount() - 1); }
    // Reads and calculates the record in the copy; outside the records the
    // source is at its end and every value is empty.
    void MoveTo(int index) override;
    std::string GetValue(const char* field) override;

    // The copy of the card's first table, holding the current record.
    CTable* GetTable() const;

private:
    std::vector<std::unique_ptr<CTable>> m_copies;
    std::vector<CTable*> m_tables;
    std::unique_ptr<MysqlQuerySource> m_pSource;
    std::unique_ptr<ScriptEngineHelper> m_pHelper;
    std::unique_ptr<Pelandro::FixTablePrintDataSource> m_pFix;
    int m_nIndex = 0;
    int m_nLoaded = -1;  // the record the copy holds
};

}  // namespace AssetHost
