// The table commands of the design document: a table by wizard, reselected
// indicators, rename and delete, money conversion, the total line and the
// serial count of transcription templates.
#include "query/design/QueryDesignDoc.h"

#include <algorithm>
#include <cctype>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "query/QueryParam.h"
#include "query/QueryTemplateFormat.h"
#include "query/design/DesignCommandBars.h"
#include "query/design/QueryTemplateEntry.h"
#include "query/design/TemplateLineCommands.h"
#include "query/ui/DlgMoneyTransfer.h"
#include "query/ui/QueryNameDialogs.h"
#include "report/script/ScriptFhHelper.h"
#include "table/Command.h"
#include "table/CommandDeleteCol.h"
#include "table/CommandDeleteRow.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace Query {

namespace {

// A whole decimal number from 0 to the cap, blanks around it allowed, an
// empty text reading 0.
bool ReadSerialCount(const std::string& typed, int cap, int& value)
{
    std::string text = typed;
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // base() of the reverse iterator points just behind the last non-blank character, so only the
    // trailing blanks go: "12  " becomes "12".
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    if (text.empty()) {
        value = 0;
        return true;
    }
    // The limit of three digits comes before stoi, which therefore cannot overflow. "007" reads 7,
    // while "-1", "1.5" and "0100" are refused here.
    if (text.size() > 3 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    value = std::stoi(text);
    // With a cap of 100, "101" passes the digit test and is refused here. The value is already
    // written by then, so callers may use it only after true.
    return value <= cap;
}

}  // namespace

// Adds a table to the current template. A cancel in either dialog adds nothing, though
// CurrentEntry(true) may already have made the entry.
void CQueryDesignDoc::OnNewTableByWizard()
{
    CQueryTemplateEntry* entry = CurrentEntry(true);
    if (!entry)
        return;
    CDlgInputQueryTable dialog(m_pDialogParent);
    dialog.m_strQueryTableID = "queryID";
    dialog.m_strQueryTableName = "新建查询";
    for (;;) {
        if (dialog.DoModal() != IDOK)
            return;
        // The ID has to be unique among the entry's tables. A duplicate brings the same dialog
        // object back until the ID is new or the user cancels.
        if (!CScriptFhHelper::GetTableByID(entry->tables, dialog.m_strQueryTableID.c_str()))
            break;
        MessageBox("表标识已存在,请重新输入", "", MB_ICONSTOP);
    }
    STSCALARS scalars;
    if (!SelectScalars(scalars))
        return;
    std::unique_ptr<CTable> table = BuildTemplateTable(scalars, GetKind(), false);
    table->SetTableID(dialog.m_strQueryTableID.c_str());
    table->SetTableName(dialog.m_strQueryTableName.c_str());
    CTable* made = table.release();
    // The entry and the shown list hold the same raw pointer, so later commands have to change
    // both lists together.
    entry->tables.push_back(made);
    std::vector<CTable*> tables = m_tables;
    tables.push_back(made);
    ShowTables(tables, m_strCurKey);
    // The serial count and total index describe the first shown table, so a table added behind
    // others leaves them alone.
    if (m_tables.size() == 1)
        CountSerialAndTotal();
    SetModifiedFlag(true);
}

// Replaces the selected table by one built from a new choice of indicators, keeping its ID and
// name; with no table selected the new one is appended. Both questions are asked before anything
// on display is touched.
void CQueryDesignDoc::OnReselectIndicators()
{
    if (!GetCurNode())
        return;
    if (MessageBox("重选指标将覆盖当前表样", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    STSCALARS scalars;
    if (!SelectScalars(scalars))
        return;
    CQueryTemplateEntry* entry = CurrentEntry(true);
    if (!entry)
        return;
    ReleaseSelection();
    // A total index of 0 or more means that there is a total line now, so the new table is asked
    // for one too.
    std::unique_ptr<CTable> table = BuildTemplateTable(scalars, GetKind(), m_nTotalIndex >= 0);
    CTable* old = GetTable();
    std::vector<CTable*> tables = m_tables;
    if (old) {
        table->SetTableID(old->GetTableID().c_str());
        table->SetTableName(old->GetTableName().c_str());
        CTable* made = table.release();
        // The new pointer takes the old one's place in both lists before the old table is deleted,
        // so neither is left with a freed table and the order of the tables stays.
        std::replace(entry->tables.begin(), entry->tables.end(), old, made);
        std::replace(tables.begin(), tables.end(), old, made);
        const int selected = m_nSelTable;
        m_tables = tables;
        delete old;
        UpdateAllViews(HINT_TABLES);
        // The saved index is set again after the table update, so the replacement ends up selected
        // at the same position.
        m_nSelTable = selected;
        UpdateAllViews(HINT_SELECTION);
        if (selected == 0)
            CountSerialAndTotal();
    } else {
        CTable* made = table.release();
        entry->tables.push_back(made);
        tables.push_back(made);
        ShowTables(tables, m_strCurKey);
        CountSerialAndTotal();
    }
    SetModifiedFlag(true);
    ShowSerialCount();
}

void CQueryDesignDoc::OnRenameQueryTable()
{
    CTable* table = GetTable();
    if (!table || MessageBox("您确定对当前基本表进行修改吗?", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CDlgChangeName dialog(m_pDialogParent);
    dialog.m_strOldName = table->GetTableName();
    dialog.m_strNewName = table->GetTableName();
    if (dialog.DoModal() != IDOK)
        return;
    if (!Text::EqualsNoCase(dialog.m_strNewName, table->GetTableName()))
        table->SetTableName(dialog.m_strNewName.c_str());
    UpdateAllViews(HINT_TABLES);
}

void CQueryDesignDoc::OnDeleteTable()
{
    // The order matters: the views are told that nothing is selected, the table leaves both lists,
    // and only then is it deleted.
    CTable* table = GetTable();
    if (!table || MessageBox("您确定删除当前基本表吗?", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int selected = m_nSelTable;
    m_nSelTable = -1;
    UpdateAllViews(HINT_SELECTION);
    // Looked up by the shown key, since the current node may be a group while another template's
    // tables are on display.
    if (CQueryTemplateEntry* entry = GetEntry(m_strShownKey))
        entry->tables.erase(std::remove(entry->tables.begin(), entry->tables.end(), table), entry->tables.end());
    m_tables.erase(std::remove(m_tables.begin(), m_tables.end(), table), m_tables.end());
    delete table;
    // The index stays where it is unless the last table went. Deleting index 2 of three tables
    // gives min(2, 1) = 1; deleting the only table gives min(0, -1) = -1, no selection.
    m_nSelTable = std::min(selected, static_cast<int>(m_tables.size()) - 1);
    if (selected == 0)
        CountSerialAndTotal();
    UpdateAllViews(HINT_TABLES);
    UpdateAllViews(HINT_SELECTION);
    SetModifiedFlag(true);
}

void CQueryDesignDoc::OnMoneyTransfer()
{
    CTable* table = GetTable();
    if (!table)
        return;
    CDlgMoneyTransfer dialog(m_pDialogParent);
    dialog.m_pTable = table;
    if (dialog.DoModal() != IDOK)
        return;
    SetModifiedFlag(true);
    UpdateAllViews(HINT_SELECTION);
}

// A toggle: with a total index set it removes that line, otherwise it inserts one. Horizontal
// templates total in a row and vertical ones in a column; other kinds and read-only tables are
// left alone.
void CQueryDesignDoc::OnTotalLine()
{
    CTable* table = GetTable();
    const int kind = GetKind();
    if (!table || table->IsReadOnly() ||
        (kind != QueryTemplateFormat::KIND_HORIZONTAL && kind != QueryTemplateFormat::KIND_VERTICAL))
        return;
    const bool rows = kind == QueryTemplateFormat::KIND_HORIZONTAL;
    const int lines = rows ? table->GetInnerRowCount() : table->GetColumnCount();
    if (m_nTotalIndex >= 0) {
        // An index that no longer names a total line is forgotten, never
        // taken for a data line.
        const bool marked = m_nTotalIndex < lines &&
                            (rows ? table->GetRowArray() : table->GetColArray()).GetAt(m_nTotalIndex).GetAttribute(
                                ZmRC::RC_FLAG1);
        if (marked) {
            if (rows)
                table->Execute(new ZelkorTable::CommandDeleteRow(table, m_nTotalIndex));
            else
                table->Execute(new ZelkorTable::CommandDeleteCol(table, m_nTotalIndex));
        }
        // Forgotten even when no line was deleted, so the next call inserts a fresh total line.
        m_nTotalIndex = -1;
    } else {
        // The total goes right behind the serial lines, or at the end of a shorter table: count 2
        // with 5 lines gives 2, count 3 with 1 line gives 1.
        const int at = std::min(m_nSerialCount, lines);
        table->Execute(new CommandAddTotalLine(table, rows, at));
        m_nTotalIndex = at;
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_SELECTION);
}

void CQueryDesignDoc::SetSerialCount(const std::string& text)
{
    int wanted = 0;
    if (!ReadSerialCount(text, MAX_SERIAL_COUNT, wanted)) {
        MessageBox("请输入一个介于0到100之间的整数", "", MB_ICONSTOP);
        SetSerialComboText(g_pQueryParam ? g_pQueryParam->GetCommandBars() : nullptr, std::to_string(m_nSerialCount));
        return;
    }
    // An unchanged count returns before the document is marked as modified.
    if (wanted == m_nSerialCount)
        return;
    CTable* table = GetTable();
    const int kind = GetKind();
    if (table && (kind == QueryTemplateFormat::KIND_HORIZONTAL || kind == QueryTemplateFormat::KIND_VERTICAL)) {
        const bool rows = kind == QueryTemplateFormat::KIND_HORIZONTAL;
        if (wanted < m_nSerialCount) {
            // The lines go from the top; a table keeps one line.
            const int lines = rows ? table->GetInnerRowCount() : table->GetColumnCount();
            // Limits the removal to all lines but one. Going from 5 to 0 in a table of 4 lines
            // removes min(5, 3) = 3, so the count becomes 2 instead of 0.
            wanted = m_nSerialCount - std::min(m_nSerialCount - wanted, std::max(0, lines - 1));
        }
        // The command may be null, and then the table is left as it is.
        if (std::unique_ptr<ZelkorTable::Command> step = MakeSerialCommand(table, rows, m_nSerialCount, wanted))
            table->Execute(step.release());
        // The total line moves with the serial lines before it. At index 3, going from 2 to 5
        // serial lines puts it at 6; a result below zero becomes -1, no total line.
        if (m_nTotalIndex >= 0)
            m_nTotalIndex = std::max(-1, m_nTotalIndex + wanted - m_nSerialCount);
        UpdateAllViews(HINT_SELECTION);
    }
    // Stored only now, because the command and the shift of the total index both need the old
    // count.
    m_nSerialCount = wanted;
    SetModifiedFlag(true);
    // The count may have been limited above, so the combo is given the value really in use.
    ShowSerialCount();
}

}  // namespace Query
