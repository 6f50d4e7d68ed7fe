#pragma once

// The open keyed tables of one report table in one period: key -1 the
// table's own table (its data table, or the cover table), every other key
// the physical row of a float template row and that region's float table.
// The tables are owned and closed when the set goes.

#include <map>
#include <memory>

#include "dbf/Database.h"
#include "report/ReportExport.h"

class REPORT_API TableDBFDatabase {
public:
    TableDBFDatabase() = default;
    virtual ~TableDBFDatabase();
    TableDBFDatabase(const TableDBFDatabase&) = delete;
    TableDBFDatabase& operator=(const TableDBFDatabase&) = delete;

    // Null when there is no entry of the key. The cells of a table ask for
    // one table after another: the answer for the last key is kept.
    MnDatabase* GetDatabase(int key) const
    {
        if (m_bLastKnown && key == m_nLastKey)
            return m_pLast;
        return LookUp(key);
    }
    MnDatabase* GetMainDatabase() const { return GetDatabase(-1); }
    // A copy of the map; the tables stay owned by the set.
    std::map<int, MnDatabase*> GetAllDatabases() const;

    // Takes the table over under the key, closing one it held there.
    void SetDatabase(int key, std::unique_ptr<MnDatabase> database);

private:
    MnDatabase* LookUp(int key) const;

    std::map<int, std::unique_ptr<MnDatabase>> m_databases;
    // The last key asked for and its answer, while m_bLastKnown.
    mutable bool m_bLastKnown = false;
    mutable int m_nLastKey = 0;
    mutable MnDatabase* m_pLast = nullptr;
};
