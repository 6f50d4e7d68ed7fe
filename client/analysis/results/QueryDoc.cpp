/*
 * Keeps an owned list of tables and the index of the current one, and tells the views when either
 * changes. Methods that drop tables follow one order: index to -1, HINT_CURRENT so that views let
 * go, and only then the deletion. A new list is announced with HINT_TABLES. Import from a workbook
 * and the removal of a deleted file are built on the same steps.
 */
#include "client/analysis/results/QueryDoc.h"

#include <algorithm>

#include "platform/text/Text.h"
#include "report/ui/TableBrackmere.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace Quarne {

CQueryDoc::CQueryDoc()
    : m_pModes(std::make_unique<CellModeGuard>(CCell::m_nDispContent, CCell::m_nDrawMode))
{
    AddCommand(40486, [this] { OnExportExcel(); });
    AddUpdate(40486, [this](CommandState& state) { state.Enable(GetCurrentTable() != nullptr && !m_tables.empty()); });
    AddCommand(40487, [this] { OnImportExcel(); });
}

CQueryDoc::~CQueryDoc()
{
    DeleteTables();
}

void CQueryDoc::DeleteTables()
{
    for (CTable* table : m_tables)
        delete table;
    m_tables.clear();
}

CTable* CQueryDoc::GetCurrentTable()
{
    // The range check matters even before a table is loaded, because the index starts at 0 over an
    // empty list.
    if (m_nCurTable < 0 || m_nCurTable >= static_cast<int>(m_tables.size()))
        return nullptr;
    return m_tables[static_cast<std::size_t>(m_nCurTable)];
}

int CQueryDoc::ReadBookFile(const std::string& /*path*/)
{
    return 0;
}

int CQueryDoc::WriteBookFile(const std::string& /*path*/)
{
    return 0;
}

void CQueryDoc::ClearTables()
{
    // With the index at -1, a view that redraws on the hint gets null from GetCurrentTable instead
    // of a table about to be deleted.
    m_nCurTable = -1;
    UpdateAllViews(HINT_CURRENT);
    DeleteTables();
}

int CQueryDoc::GetTableCount() const
{
    return m_nCurTable == -1 ? 0 : static_cast<int>(m_tables.size());
}

void CQueryDoc::SelectTable(int index)
{
    // With three tables, 1 selects the second, 3 falls back to the first, and -1 keeps the current
    // one.
    if (index >= 0)
        m_nCurTable = index < static_cast<int>(m_tables.size()) ? index : 0;
    UpdateAllViews(HINT_CURRENT);
}

bool CQueryDoc::IsTableDataModified() const
{
    return std::any_of(m_tables.begin(), m_tables.end(), [](const CTable* t) { return t->GetTableDataModified(); });
}

void CQueryDoc::SetTableDataModified(bool modified)
{
    for (CTable* table : m_tables)
        table->SetTableDataModified(modified);
}

bool CQueryDoc::IsTableIDUsed(const std::string& id, bool includeCurrent) const
{
    // Only the id asked for is trimmed; the tables' IDs are compared as stored, and case counts,
    // unlike in NextFreeTableNumber.
    const std::string wanted(Text::Trim(id));
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        if (!includeCurrent && static_cast<int>(i) == m_nCurTable)
            continue;
        if (m_tables[i]->GetTableID() == wanted)
            return true;
    }
    return false;
}

int CQueryDoc::NextFreeTableNumber() const
{
    // The search ends because the list is finite. With the IDs table1, TABLE2 and table4 the
    // answer is 3.
    for (int n = 1;; ++n) {
        const std::string id = "table" + std::to_string(n);
        if (std::none_of(m_tables.begin(), m_tables.end(),
                         [&](const CTable* t) { return Text::EqualsNoCase(t->GetTableID(), id); }))
            return n;
    }
}

void CQueryDoc::SetTables(const std::vector<CTable*>& tables)
{
    // Tables of the old list that the new one does not keep go.
    for (CTable* table : m_tables)
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            delete table;
    // A table in both lists survives, so a reordered list may be passed. The current index is not
    // touched here and is the caller's to set.
    m_tables = tables;
    m_strFilePath.clear();
    UpdateAllViews(HINT_TABLES);
}

void CQueryDoc::MoveTable(int from, int to)
{
    const int count = static_cast<int>(m_tables.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    CTable* table = m_tables[static_cast<std::size_t>(from)];
    // The target is the position after the move: in A B C D, moving 0 to 2 first gives B C D, then
    // B C A D.
    m_tables.erase(m_tables.begin() + from);
    m_tables.insert(m_tables.begin() + to, table);
    SetModifiedFlag(true);
}

void CQueryDoc::ForgetFile(const std::string& path)
{
    if (path != m_strFilePath)
        return;
    m_nCurTable = -1;
    UpdateAllViews(HINT_CURRENT);
    DeleteTables();
    m_strFilePath.clear();
    UpdateAllViews(HINT_TABLES);
}

void CQueryDoc::OnExportExcel()
{
    if (GetCurrentTable() == nullptr || m_tables.empty())
        return;
    Report::CTableBrackmere excel;
    excel.SaveMutilTableAsExcelFile(m_tables);
}

void CQueryDoc::OnImportExcel()
{
    m_strFilePath.clear();
    SetModifiedFlag(true);
    std::vector<CTable*> imported;
    // The reference taken here keeps the styles alive during the read; Release then gives up this
    // method's share only.
    auto* styles = new ZelkorTable::StyleManager();
    styles->AddRef();
    Report::CTableBrackmere excel;
    const bool read = excel.OpenExcelFile(imported, nullptr, styles) != 0;
    styles->Release();
    if (!read) {
        // A workbook that did not read leaves what it gave, and the tables
        // shown stay.
        for (CTable* table : imported)
            delete table;
        return;
    }
    // The old tables go only now that the workbook has been read.
    m_nCurTable = -1;
    UpdateAllViews(HINT_CURRENT);
    DeleteTables();
    for (CTable* table : imported) {
        table->CreateRefTable();
        m_tables.push_back(table);
    }
    // The index is set before HINT_TABLES, because GetTableCount reports 0 as long as it is -1. An
    // empty workbook leaves it at -1.
    if (!m_tables.empty())
        m_nCurTable = 0;
    m_strFilePath.clear();
    UpdateAllViews(HINT_TABLES);
}

}  // namespace Quarne
