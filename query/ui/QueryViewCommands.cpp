// The editing commands of the query views. Each change of a table is one
// table command or one named macro, so one undo takes it back.
#include <algorithm>

#include "platform/ui/MessageSink.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryNumberDialogs.h"
#include "query/ui/QueryView.h"
#include "report/ui/CellPropertyGrid.h"
#include "table/CellPropertyKeys.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandCellsSplit.h"
#include "table/CommandColOperation.h"
#include "table/CommandDeleteCol.h"
#include "table/CommandDeleteRow.h"
#include "table/CommandInsertCol.h"
#include "table/CommandInsertRow.h"
#include "table/CommandMacro.h"
#include "table/CommandRowOperation.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Query {

// Binds command numbers to lambdas that act on whatever GetTable() returns when the command runs,
// so a change of the current table needs no new binding. The handlers read the focus box or the
// selection, whose edges are both inclusive, build a command or macro and give it to Run() or to
// the table's Execute(). Focus and selected range are plain indexes kept in the table, so the
// deleting methods have to pull them back inside it afterwards.
void CQueryView::AddEditCommands()
{
    AddCommand(57634, [this] { (void)GetTable()->EditCopy(); });
    AddCommand(57635, [this] {
        // A protected table refuses a cut without a word.
        if (GetTable()->IsReadOnly())
            return;
        GetTable()->EditCut();
        Repaint();
    });
    AddCommand(57637, [this] {
        if (RefuseChange())
            return;
        GetTable()->EditPaste();
        Repaint();
    });
    AddCommand(57643, [this] {
        GetTable()->Undo();
        Repaint();
    });
    AddUpdate(57643, [this](CommandState& s) { s.Enable(GetTable()->CanUndo()); });
    AddCommand(57644, [this] {
        GetTable()->Redo();
        Repaint();
    });
    AddUpdate(57644, [this](CommandState& s) { s.Enable(GetTable()->CanRedo()); });
    AddCommand(32837, [this] {
        m_pEditWnd->Freeze();
        Repaint();
    });
    AddUpdate(32837, [this](CommandState& s) {
        const bool frozen = GetTable()->IsHeadFreezed();
        s.SetText(frozen ? "取消锁定" : "锁定表头");
        s.SetCheck(frozen);
    });
    AddCommand(32788, [this] {
        if (!m_pFrame)
            return;
        m_pFrame->ShowCellPropertyPane();
        CTable* table = GetTable();
        m_pFrame->GetPropertyGrid()->UpdatePropertyGridContent(table, table->GetDictionFactory(), 1);
    });
    AddCommand(33908, [this] { Merge(); });
    AddCommand(33909, [this] {
        if (!HasCells() || RefuseChange(true))
            return;
        Run(new ZelkorTable::CommandCellsSplit(GetTable(), Selection(), ZelkorTable::CommandCellsSplit::SPLIT));
    });
    AddCommand(32985, [this] { Align("left"); });
    AddCommand(32986, [this] { Align("center"); });
    AddCommand(32987, [this] { Align("right"); });
}

// The single inserts ask nothing and use the focus cell's index as it is, so the new line lands
// before the focus.
void CQueryView::AddLineCommands()
{
    AddCommand(33905, [this] {
        if (!RefuseChange())
            Run(new ZelkorTable::CommandInsertRow(GetTable(), GetTable()->m_FocusCell.y));
    });
    AddCommand(33904, [this] {
        if (!RefuseChange())
            Run(new ZelkorTable::CommandInsertCol(GetTable(), GetTable()->m_FocusCell.x));
    });
    AddCommand(33907, [this] { DeleteFocusLine(true); });
    AddCommand(33906, [this] { DeleteFocusLine(false); });
    AddCommand(32773, [this] { InsertLines(true); });
    AddCommand(32774, [this] { InsertLines(false); });
    AddCommand(32775, [this] { DeleteLines(true); });
    AddCommand(32776, [this] { DeleteLines(false); });
    AddCommand(32780, [this] { SetLineSizes(true); });
    AddCommand(32781, [this] { SetLineSizes(false); });
    // Each lambda holds its own copy of id, because the loop variable is gone when a command runs.
    for (unsigned id : {32930u, 32931u, 219u, 220u})
        AddCommand(id, [this, id] { ToggleLineFlag(id); });
    AddUpdate(32930, [this](CommandState& s) {
        // A table of no cells has no row 0 to ask about, so the text is left alone. Otherwise it
        // names what ToggleLineFlag() will do next.
        if (HasCells())
            s.SetText(GetTable()->IsEmptyRow(FocusBox().y) ? "设置填数行(&R)" : "设置不填数行(&R)");
    });
    AddUpdate(32931, [this](CommandState& s) {
        if (HasCells())
            s.SetText(GetTable()->IsEmptyCol(FocusBox().x) ? "设置填数列(&L)" : "设置不填数列(&L)");
    });
    AddUpdate(219, [this](CommandState& s) {
        if (HasCells())
            s.SetText(GetTable()->IsRowHidden(FocusBox().y) ? "显示行(&A)" : "隐藏行(&A)");
    });
    AddUpdate(220, [this](CommandState& s) {
        if (HasCells())
            s.SetText(GetTable()->IsColHidden(FocusBox().x) ? "显示列(&B)" : "隐藏列(&B)");
    });
}

void CQueryView::Merge()
{
    if (!HasCells())
        return;
    CTable& table = *GetTable();
    const CRect sel = Selection();
    if (sel.left == sel.right && sel.top == sel.bottom)
        return;
    if (RefuseChange())
        return;
    // One command number works both ways: the selection is already one merged box when its bottom
    // right cell maps to its top left. For columns 1 to 3 and rows 1 to 2, cell (3, 2) mapping to
    // (1, 1) means split; another answer means merge.
    const CPoint corner = table.GetMappingBox(CPoint(sel.right, sel.bottom));
    const bool merged = corner.x == sel.left && corner.y == sel.top;
    Run(new ZelkorTable::CommandCellsSplit(&table, sel, merged ? ZelkorTable::CommandCellsSplit::SPLIT
                                                               : ZelkorTable::CommandCellsSplit::MERGE));
}

void CQueryView::Align(const char* value)
{
    if (!HasCells())
        return;
    Properties keys;
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_halign, value);
    Run(new ZelkorTable::CommandCellsProperty(GetTable(), Selection(), keys, nullptr));
}

void CQueryView::DeleteFocusLine(bool row)
{
    if (!HasCells() || RefuseChange())
        return;
    CTable& table = *GetTable();
    if (row)
        Run(new ZelkorTable::CommandDeleteRow(&table, table.m_FocusCell.y));
    else
        Run(new ZelkorTable::CommandDeleteCol(&table, table.m_FocusCell.x));
    // The selection and the focus stay inside what is left.
    CRect& sel = table.m_SelectedRange;
    // Deleting the last of 5 rows with focus and selection on row 4 gives last = 3, and all three
    // indexes become 3. The end is clamped before the start, since the start is clamped against
    // it. With nothing left, last is 0 rather than -1.
    if (row) {
        const int last = std::max(table.GetRowCount() - 1, 0);
        sel.bottom = std::min(sel.bottom, last);
        sel.top = std::min(sel.top, sel.bottom);
        table.m_FocusCell.y = std::min(table.m_FocusCell.y, last);
    } else {
        const int last = std::max(table.GetColumnCount() - 1, 0);
        sel.right = std::min(sel.right, last);
        sel.left = std::min(sel.left, sel.right);
        table.m_FocusCell.x = std::min(table.m_FocusCell.x, last);
    }
    GoToCell(table.m_FocusCell.x, table.m_FocusCell.y);
}

void CQueryView::InsertLines(bool rows)
{
    // Checked before the dialog, so the user is not asked for a count that cannot be used.
    if (RefuseChange())
        return;
    CDlgInputNumber dialog(m_pHolder);
    if (!rows) {
        dialog.m_strLabel = "插入列数:";
        dialog.m_strCheck = "在当前列后插入";
    }
    if (dialog.DoModal() != IDOK)
        return;
    CTable& table = *GetTable();
    // With the focus on row 3, at is 3, or 4 when the after box is checked. The inserts all use
    // the same index, a later one pushing the earlier ones along, so a count of 2 at 4 yields new
    // rows 4 and 5 as one block.
    const int at = (rows ? table.m_FocusCell.y : table.m_FocusCell.x) + (dialog.m_nInsertAfter != 0 ? 1 : 0);
    auto* macro = new ZelkorTable::CommandMacro(rows ? "插入多行" : "插入多列");
    for (int i = 0; i < dialog.m_nCount; ++i) {
        if (rows)
            macro->Add(new ZelkorTable::CommandInsertRow(&table, at));
        else
            macro->Add(new ZelkorTable::CommandInsertCol(&table, at));
    }
    Run(macro);
}

// The line indexes are fixed when the macro is built, not when it runs. Rows 2 to 4 are queued as
// 4, 3, 2; queued upwards, deleting 2 would make the next delete, of 3, hit old row 4.
void CQueryView::DeleteLines(bool rows)
{
    if (!HasCells() || RefuseChange())
        return;
    CTable& table = *GetTable();
    const CRect sel = Selection();
    auto* macro = new ZelkorTable::CommandMacro(rows ? "删除多行" : "删除多列");
    // From the last up, so that the indexes still to come stay where they are.
    if (rows) {
        for (int row = sel.bottom; row >= sel.top; --row)
            macro->Add(new ZelkorTable::CommandDeleteRow(&table, row));
    } else {
        for (int col = sel.right; col >= sel.left; --col)
            macro->Add(new ZelkorTable::CommandDeleteCol(&table, col));
    }
    table.Execute(macro);
    // With 10 rows, the focus on 9 and 3 rows deleted, the count is 7 and the focus becomes 6.
    // When no line is left, the inner minimum gives -1 and the outer maximum lifts it to 0.
    if (rows)
        table.m_FocusCell.y = std::max(std::min(table.m_FocusCell.y, table.GetRowCount() - 1), 0);
    else
        table.m_FocusCell.x = std::max(std::min(table.m_FocusCell.x, table.GetColumnCount() - 1), 0);
    GoToCell(table.m_FocusCell.x, table.m_FocusCell.y);
    // The old range may name lines that are gone, so the selection is made anew from the focus
    // cell, once that is final.
    table.m_SelectedRange = table.CellsOfCell(table.m_FocusCell);
    Repaint();
}

void CQueryView::SetLineSizes(bool rows)
{
    if (!HasCells())
        return;
    CTable& table = *GetTable();
    const CPoint box = FocusBox();
    DfWidthDlg dialog(m_pHolder);
    // The dialog starts from the focus box's size, though the answer goes to every selected line.
    // A negative size is raised to 0 first, as the cast to unsigned would turn it into a huge
    // number.
    dialog.m_nValue = static_cast<unsigned>(std::max(rows ? table.GetRowHeight(box.y, 0) : table.GetColWidth(box.x, 0), 0));
    if (dialog.DoModal() != IDOK)
        return;
    const int value = static_cast<int>(dialog.m_nValue);
    const CRect sel = Selection();
    auto* macro = new ZelkorTable::CommandMacro(rows ? "设置行高" : "设置列宽");
    if (rows) {
        for (int row = sel.bottom; row >= sel.top; --row)
            macro->Add(new ZelkorTable::CommandRowOperation(&table, row, value, ZelkorTable::CommandRowOperation::HEIGHT));
    } else {
        for (int col = sel.right; col >= sel.left; --col)
            macro->Add(new ZelkorTable::CommandColOperation(&table, col, value, ZelkorTable::CommandColOperation::WIDTH));
    }
    Run(macro);
}

// Every selected row or column takes the opposite of the focus box's state.
void CQueryView::ToggleLineFlag(unsigned id)
{
    using Row = ZelkorTable::CommandRowOperation;
    using Col = ZelkorTable::CommandColOperation;
    // The hide flags 219 and 220 skip the refusal check, so they work where RefuseChange() would
    // stop the fill flags.
    if (!HasCells() || (id != 219 && id != 220 && RefuseChange()))
        return;
    CTable& table = *GetTable();
    const CPoint box = FocusBox();
    const CRect sel = Selection();
    ZelkorTable::CommandMacro* macro = nullptr;
    if (id == 32930 || id == 219) {
        // With rows 2 to 4 selected, the focus on 2 and only row 2 hidden, set is true and all
        // three get 0, so all are shown; with row 2 visible they all get 1. A mixed selection thus
        // ends up uniform.
        const bool set = id == 32930 ? table.IsEmptyRow(box.y) : table.IsRowHidden(box.y);
        macro = new ZelkorTable::CommandMacro(id == 32930 ? "设置填数行" : "设置隐藏行");
        for (int row = sel.top; row <= sel.bottom; ++row)
            macro->Add(new Row(&table, row, set ? 0 : 1, id == 32930 ? Row::EMPTY : Row::HIDE));
    } else {
        const bool set = id == 32931 ? table.IsEmptyCol(box.x) : table.IsColHidden(box.x);
        macro = new ZelkorTable::CommandMacro(id == 32931 ? "设置填数列" : "设置隐藏列");
        for (int col = sel.left; col <= sel.right; ++col)
            macro->Add(new Col(&table, col, set ? 0 : 1, id == 32931 ? Col::EMPTY : Col::HIDE));
    }
    Run(macro);
}

}  // namespace Query
