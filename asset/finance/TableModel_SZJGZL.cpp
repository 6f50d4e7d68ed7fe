/*
 * Loads the workload of the chosen assets into an editable grid and writes the typed column back.
 * Load fills the cells and, in the same row order, m_ids; Save pairs the two by row index to build
 * one update per asset. The connection and the properties must be set before either is called, and
 * both methods take their table and column names from those properties.
 */
#include "asset/finance/TableModel_SZJGZL.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include <mysql++/mysql++.h>

#include "asset/common/Transaction.h"
#include "asset/commonlib/ProgressDlg.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Properties.h"
#include "table/Table.h"

TableModel_SZJGZL::TableModel_SZJGZL() = default;

TableModel_SZJGZL::~TableModel_SZJGZL() = default;

// Only the pointer is kept, so the properties must stay alive through later Load and Save calls.
void TableModel_SZJGZL::ResetProperties(const IProperties* properties)
{
    m_pProperties = properties;
}

std::string TableModel_SZJGZL::Setting(const char* key) const
{
    const std::string value = m_pProperties ? m_pProperties->GetString(key, "") : std::string();
    if (value.empty())
        MessageBox(Format("工作量参数错误：%s为空", key), {}, MB_OK | MB_ICONERROR);
    return value;
}

bool TableModel_SZJGZL::Load(const char* ids)
{
    CWaitCursor wait;
    std::string names[5];
    const char* keys[5] = {"field_bm", "field_connectid", "table_zj", "table_main", "field_mc"};
    // Stops at the first empty setting, so the user sees one message rather than up to five. The
    // order of the keys fixes which name each reference below stands for.
    for (int i = 0; i < 5; ++i) {
        names[i] = Setting(keys[i]);
        if (names[i].empty())
            return false;
    }
    const std::string& code = names[0];
    const std::string& idColumn = names[1];
    const std::string& zjTable = names[2];
    const std::string& mainTable = names[3];
    const std::string& nameColumn = names[4];
    return Authority::Guarded([&] {
        std::string list;
        std::stringstream in(ids ? ids : "");
        // Each id becomes its own escaped literal: "5,8" turns into two quoted values with a comma
        // between them.
        for (std::string id; std::getline(in, id, ',');)
            list += (list.empty() ? "" : ",") + Tessilon::SqlTextLiteral(m_pConnection, id);
        // "in (null)" matches no row, whereas "in ()" would be a syntax error, so an empty choice
        // loads an empty grid.
        if (list.empty())
            list = "null";
        // The values below are read by position, so a change to this column list must be carried
        // over to the row indexes.
        const std::string sql = "select m.`ID`, m." + Tessilon::SqlIdentifier(code) + ", m." +
                                Tessilon::SqlIdentifier(nameColumn) + ", YJGZL, LJGZL, DYGZL from " +
                                Tessilon::SqlIdentifier(mainTable) + " m, " + Tessilon::SqlIdentifier(zjTable) +
                                " z where m.id = z." + Tessilon::SqlIdentifier(idColumn) + " and m.id in (" + list +
                                ") order by m." + Tessilon::SqlIdentifier(code);
        auto result = std::make_unique<mysqlpp::StoreQueryResult>(Tessilon::SqlStore(m_pConnection, sql));
        const int records = static_cast<int>(result->num_rows());
        const int columns = m_pTable ? m_pTable->GetColumnCount() : 6;
        std::vector<std::string>& cells = Cells();
        // The grid is one flat vector, row after row: with 6 columns, row 2 column 5 is cell 2 * 6
        // + 5 = 17. Sizing it first also clears what an earlier load left.
        cells.assign(static_cast<std::size_t>(records) * static_cast<std::size_t>(columns), std::string());
        m_ids.clear();
        for (int r = 0; r < records; ++r) {
            const mysqlpp::Row& row = (*result)[static_cast<std::size_t>(r)];
            // DYGZL is taken twice: column 4 shows the stored figure while column 5 starts with
            // the same one for editing, so a row the user leaves alone is written back unchanged.
            const std::string values[6] = {Tessilon::SqlFieldText(row[1]), Tessilon::SqlFieldText(row[2]),
                                           Tessilon::SqlFieldText(row[3]), Tessilon::SqlFieldText(row[4]),
                                           Tessilon::SqlFieldText(row[5]), Tessilon::SqlFieldText(row[5])};
            // Pushed once per record, which keeps m_ids[r] the key of grid row r, as Save expects.
            m_ids.push_back(Tessilon::SqlFieldText(row[0]));
            // A narrower table drops the trailing values; extra columns of a wider one stay empty.
            for (int c = 0; c < 6 && c < columns; ++c)
                cells[static_cast<std::size_t>(r * columns + c)] = values[c];
        }
        SetResult(std::move(result));
        // The table's own inner rows are counted in addition to the loaded records.
        m_nRowCount = (m_pTable ? m_pTable->GetInnerRowCount() : 0) + records;
    });
}

bool TableModel_SZJGZL::Save(const char* /*key*/)
{
    const std::string zjTable = Setting("table_zj");
    // Asked for only when the first setting was found, so a missing pair gives one message.
    const std::string idColumn = zjTable.empty() ? std::string() : Setting("field_connectid");
    if (idColumn.empty())
        return false;
    // Bounded by both counts, so that no row without a loaded key is written.
    const int records = std::min(GetRecordCount(), static_cast<int>(m_ids.size()));
    // Must give the same column count as in Load, or the flat index below would hit other cells.
    const int columns = m_pTable ? m_pTable->GetColumnCount() : 6;
    // The guard has shown why a step of the transaction itself failed.
    COMMON::CTransaction transaction(m_pConnection);
    if (!transaction.Transaction())
        return false;
    Tessilon::CProgressDlg progress;
    // Stays false if an update throws before the commit, so the check after the block sees both
    // kinds of failure.
    bool committed = false;
    const bool clean = Authority::Guarded([&] {
        progress.Create(nullptr);
        progress.HideCancelBtn();
        progress.SetStatus("正在更新当月工作量...");
        // One step is taken before the loop and one for each row: 3 records make 4 steps.
        progress.SetRange(0, records + 1);
        progress.SetStep(1);
        progress.StepIt();
        const std::vector<std::string>& cells = Cells();
        for (int r = 0; r < records; ++r) {
            const std::size_t at = static_cast<std::size_t>(r * columns + kWorkloadColumn);
            const std::string value = at < cells.size() ? cells[at] : std::string();
            const std::string& id = m_ids[static_cast<std::size_t>(r)];
            Tessilon::SqlExec(m_pConnection, "update " + Tessilon::SqlIdentifier(zjTable) + " set DYGZL = " +
                                                 Tessilon::SqlTextLiteral(m_pConnection, value) + " where " +
                                                 Tessilon::SqlIdentifier(idColumn) + " = " +
                                                 Tessilon::SqlTextLiteral(m_pConnection, id));
            progress.StepIt();
        }
        committed = transaction.Commit() != 0;
    });
    // An error in the guarded block and a commit that reports 0 both lead to the rollback, and the
    // caller gets false.
    if (!clean || !committed)
        transaction.RollBack();
    return clean && committed;
}

bool TableModel_SZJGZL::IsCellEditable(int row, int col) const
{
    // For the loaded asset rows the workload column is the single one open to input, unless the
    // whole model is read-only; other rows follow the base class.
    if (IsFloatRow(row))
        return !IsReadOnly() && col == kWorkloadColumn;
    return TableModelBase::IsCellEditable(row, col);
}
