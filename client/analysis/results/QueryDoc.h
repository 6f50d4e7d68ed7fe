#pragma once

// The document base of every client query document: an owned, ordered list
// of tables with a current index (-1 for none) and the path of the file the
// tables came from or were last saved to. Views are told with hint 1 (the
// current table changed or the tables were cleared) and hint 2 (the list
// was replaced; the frame rebuilds its tabs).
//
// While the document exists the table library's cell draw mode may be
// changed by its windows; the value in force when it was created comes back
// when it goes.

#include <memory>
#include <string>
#include <vector>

#include "client/document/BaseDoc.h"
#include "platform/ui/qt/CommandTarget.h"

class CTable;
class CellModeGuard;

namespace Quarne {

class CQueryDoc : public CBaseDoc, public CommandTarget {
public:
    enum { HINT_CURRENT = 1, HINT_TABLES = 2 };

    CQueryDoc();
    ~CQueryDoc() override;

    // The table at the current index, or null.
    CTable* GetCurrentTable() override;
    // 0 here; the result document reads and writes ".table" books.
    virtual int ReadBookFile(const std::string& path);
    virtual int WriteBookFile(const std::string& path);
    // Index -1, hint 1, then every table deleted.
    virtual void ClearTables();

    // 0 whenever the current index is -1.
    int GetTableCount() const;
    CTable* GetTable(int index) const { return m_tables[static_cast<std::size_t>(index)]; }
    const std::vector<CTable*>& GetTables() const { return m_tables; }
    int GetCurrentIndex() const { return m_nCurTable; }
    // An index below the count becomes current (one past gives 0); a
    // negative one changes nothing; hint 1 either way.
    void SelectTable(int index);
    bool IsTableDataModified() const;
    void SetTableDataModified(bool modified);
    // The id trimmed, compared exactly with every table's ID, the current
    // table skipped unless includeCurrent.
    bool IsTableIDUsed(const std::string& id, bool includeCurrent) const;
    // The smallest n >= 1 that no table's ID "table<n>" uses, in any case.
    int NextFreeTableNumber() const;
    // Takes the tables (owned from now on), empties the path, hint 2. The
    // caller cleared the old list first.
    void SetTables(const std::vector<CTable*>& tables);
    // Within the list only; marks the document modified.
    void MoveTable(int from, int to);
    // The file was deleted: when it is ours, the document empties.
    void ForgetFile(const std::string& path);

    const std::string& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const std::string& path) { m_strFilePath = path; }

    // 40486: all tables into one workbook; 40487: tables from a workbook.
    void OnExportExcel();
    void OnImportExcel();

    void UpdateAllViews(long hint) { CBaseDoc::UpdateAllViews(nullptr, hint); }

protected:
    // Deletes the tables without telling anyone.
    void DeleteTables();

    std::vector<CTable*> m_tables;
    int m_nCurTable = 0;
    std::string m_strFilePath;

private:
    // The modes of the window below (data entry) while the query's windows
    // draw in theirs: the document goes after its views.
    std::unique_ptr<CellModeGuard> m_pModes;
};

}  // namespace Quarne
