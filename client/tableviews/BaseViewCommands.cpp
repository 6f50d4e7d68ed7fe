// The edit, structure, row and column commands of the base table view.
// Each change of the table's structure is one table command, so one undo
// takes it back.
#include "client/tableviews/BaseView.h"

#include <algorithm>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QShortcut>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/TableNumberDialogs.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/ui/CellPropertyGrid.h"
#include "table/Cell.h"
#include "table/CommandCellsSplit.h"
#include "table/CommandColOperation.h"
#include "table/CommandDeleteCol.h"
#include "table/CommandDeleteRow.h"
#include "table/CommandInsertCol.h"
#include "table/CommandInsertRow.h"
#include "table/CommandMacro.h"
#include "table/CommandRowOperation.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

namespace {

// Shown by RefuseChange for a read-only view and for a protected structure alike, so the user sees
// one text for both cases.
constexpr const char* kViewProtected = "表格被保护，不能修改!";

}  // namespace

// True means the change is refused and the user has already been told, so a caller only has to
// return. It is asked before any dialog opens or any command is made.
bool CBaseView::RefuseChange(bool structure, bool beep)
{
    // A read-only view refuses both kinds of change; a protected structure refuses only calls with
    // structure set. With a protected structure in a writable view, paste (false) goes through and
    // inserting a row (true) is refused.
    if (!IsReadOnly() && !(structure && IsStructureProtected()))
        return false;
    if (beep)
        QApplication::beep();
    (void)MessageBox(kViewProtected, {}, MB_OK);
    return true;
}

// The range is put through ValidSelectedArea before it is read, and is returned by value, so later
// changes to m_SelectedRange do not reach a caller's copy. Right and bottom are the last selected
// column and row, not one past them, which is why the loops over it run with <= and >=.
CRect CBaseView::Selection()
{
    m_pCurrentTable->ValidSelectedArea();
    return m_pCurrentTable->m_SelectedRange;
}

// The box that the focus cell maps to, with the column in x and the row in y. Line sizes, line
// flags and the font are read from this box, so the captions and the toggles start from the same
// place.
CPoint CBaseView::FocusBox() const
{
    return m_pCurrentTable->GetMappingBox(m_pCurrentTable->m_FocusCell);
}

// Callers pass a newly allocated command and do not delete it afterwards. The whole view is
// repainted; code that must correct the focus first, or that needs only some cells redrawn, calls
// Execute itself.
void CBaseView::Run(ZelkorTable::Command* command)
{
    m_pCurrentTable->Execute(command);
    RepaintView();
}

void CBaseView::AddEditCommands()
{
    AddCommand(57634, [this] { (void)m_pCurrentTable->EditCopy(); });
    // Cutting in a read-only view does nothing and shows no message, unlike paste and clear, which
    // go through RefuseChange.
    AddCommand(57635, [this] {
        if (IsReadOnly())
            return;
        m_pCurrentTable->EditCut();
        RepaintView();
    });
    AddCommand(57637, [this] {
        // Passing false treats pasting as a change of content, so a protected structure alone does
        // not stop it.
        if (RefuseChange(false))
            return;
        m_pCurrentTable->EditPaste();
        RepaintView();
    });
    AddCommand(32786, [this] {
        if (RefuseChange(false))
            return;
        m_pCurrentTable->EditClear();
        RepaintView();
    });
    AddCommand(32777, [this] {
        // Select all takes the data area, not the whole grid, and puts the focus on the first cell
        // of that area.
        const CRect area = m_pCurrentTable->GetDataAreaRect();
        m_pCurrentTable->m_SelectedRange = area;
        GoToCell(area.left, area.top);
        RepaintView();
    });
    AddCommand(57643, [this] {
        m_pCurrentTable->Undo();
        RepaintView();
    });
    // The state may be asked for while no table is set, so the pointer is tested before CanUndo.
    AddUpdate(57643, [this](CommandState& s) { s.Enable(m_pCurrentTable != nullptr && m_pCurrentTable->CanUndo()); });
    AddCommand(57644, [this] {
        m_pCurrentTable->Redo();
        RepaintView();
    });
    AddUpdate(57644, [this](CommandState& s) { s.Enable(m_pCurrentTable != nullptr && m_pCurrentTable->CanRedo()); });
    AddCommand(32837, [this] {
        m_pEditWnd->Freeze();
        RepaintView();
    });
    // One ID serves both directions: the caption names the step that the next click takes, and the
    // check mark shows the present state.
    AddUpdate(32837, [this](CommandState& s) {
        const bool frozen = m_pCurrentTable != nullptr && m_pCurrentTable->IsHeadFreezed();
        s.SetText(frozen ? "取消锁定" : "锁定表头");
        s.SetCheck(frozen);
    });
    AddCommand(32788, [this] {
        CViewFrameHost* frame = GetMainFrame();
        if (frame == nullptr)
            return;
        // The pane is shown first and looked up afterwards. If it is missing or holds some other
        // widget, the command ends with showing it; without a document the grid gets a null
        // dictionary factory.
        frame->ShowCellPropertyPane();
        QDockWidget* pane = frame->GetPane(238);
        CFhBaseDoc* doc = GetTaskDocument();
        if (auto* grid = pane != nullptr ? dynamic_cast<CCellPropertyGrid*>(pane->widget()) : nullptr)
            grid->UpdatePropertyGridContent(m_pCurrentTable, doc != nullptr ? doc->GetDictionFactory() : nullptr, 0);
    });
}

void CBaseView::AddStructureCommands()
{
    // Shared by merge and split. The command lambdas below hold it by copy, because this local is
    // gone once AddStructureCommands returns, while the commands live on.
    const auto merge = [this](ZelkorTable::CommandCellsSplit::ACTION action) {
        if (RefuseChange(true, true))
            return;
        Run(new ZelkorTable::CommandCellsSplit(m_pCurrentTable, Selection(), action));
    };
    AddCommand(33908, [merge] { merge(ZelkorTable::CommandCellsSplit::MERGE); });
    // Merge and split stay enabled whatever the protection is; the refusal, here with a beep,
    // comes when the command runs.
    AddUpdate(33908, [](CommandState& s) { s.Enable(); });
    AddCommand(33909, [merge] { merge(ZelkorTable::CommandCellsSplit::SPLIT); });
    AddUpdate(33909, [](CommandState& s) { s.Enable(); });

    AddCommand(33905, [this] {
        // The new row takes the index of the focus row, so it appears before that row.
        if (!RefuseChange(true))
            Run(new ZelkorTable::CommandInsertRow(m_pCurrentTable, m_pCurrentTable->m_FocusCell.y));
    });
    AddCommand(33904, [this] {
        if (!RefuseChange(true))
            Run(new ZelkorTable::CommandInsertCol(m_pCurrentTable, m_pCurrentTable->m_FocusCell.x));
    });
    AddCommand(33907, [this] { DeleteFocusLine(true); });
    AddCommand(33906, [this] { DeleteFocusLine(false); });
    // The row and column buttons, the borders and the line type need a
    // table of the document.
    for (unsigned id = 33904; id <= 33921; ++id) {
        // These two already have their own update handlers above, which must stay the ones in
        // force.
        if (id == 33908 || id == 33909)
            continue;
        AddUpdate(id, [this](CommandState& s) {
            // This asks the document for its current table, not the view's m_pCurrentTable, so a
            // view without a document has these buttons disabled.
            s.Enable(m_pDocument != nullptr && m_pDocument->GetCurrentTable() != nullptr);
        });
    }
}

// Deletes just the row or column of the focus, however large the selection is; DeleteLines is the
// one that takes the whole selection.
void CBaseView::DeleteFocusLine(bool row)
{
    if (RefuseChange(true))
        return;
    CTable& table = *m_pCurrentTable;
    if (row)
        Run(new ZelkorTable::CommandDeleteRow(&table, table.m_FocusCell.y));
    else
        Run(new ZelkorTable::CommandDeleteCol(&table, table.m_FocusCell.x));
    // The selection and the focus stay inside what is left, and the
    // selection never ends before it starts.
    CRect& sel = table.m_SelectedRange;
    // The counts are read after the command has run, so they are those of the smaller table. With
    // 5 rows and both focus and selection on row 4, deleting leaves 4 rows: last is 3, and bottom,
    // top and focus all become 3. The end has to be limited before the start, because the start is
    // limited by the new end.
    if (row) {
        const int last = table.GetRowCount() - 1;
        sel.bottom = std::min(sel.bottom, last);
        sel.top = std::min(sel.top, sel.bottom);
        table.m_FocusCell.y = std::min(table.m_FocusCell.y, last);
    } else {
        const int last = table.GetColumnCount() - 1;
        sel.right = std::min(sel.right, last);
        sel.left = std::min(sel.left, sel.right);
        table.m_FocusCell.x = std::min(table.m_FocusCell.x, last);
    }
    GoToCell(table.m_FocusCell.x, table.m_FocusCell.y);
}

// Count and after are written only when the dialog is confirmed; on cancel the caller's values
// stay as they were and the result is false.
bool CBaseView::AskLineCount(bool rows, int& count, bool& after)
{
    CDlgInputNumber dialog(this);
    // The dialog's own texts serve for rows, so only the column case replaces them.
    if (!rows) {
        dialog.m_strLabel = "插入列数:";
        dialog.m_strCheck = "在当前列后插入";
    }
    if (dialog.DoModal() != IDOK)
        return false;
    count = dialog.m_nCount;
    after = dialog.m_nInsertAfter != 0;
    return true;
}

void CBaseView::InsertLines(bool rows)
{
    // Checked before the dialog, so the user is not asked for a count that could not be used.
    if (RefuseChange(true))
        return;
    int count = 0;
    bool after = false;
    if (!AskLineCount(rows, count, after))
        return;
    CTable& table = *m_pCurrentTable;
    // Each insertion uses this same index, and each new line pushes the earlier ones on. With the
    // focus on row 3, "after" set and a count of 2, both go in at 4: the second moves the first to
    // 5, and the old row 4 ends up at 6.
    const int at = (rows ? table.m_FocusCell.y : table.m_FocusCell.x) + (after ? 1 : 0);
    auto* macro = new ZelkorTable::CommandMacro(rows ? "插入多行" : "插入多列");
    for (int i = 0; i < count; ++i) {
        if (rows)
            macro->Add(new ZelkorTable::CommandInsertRow(&table, at));
        else
            macro->Add(new ZelkorTable::CommandInsertCol(&table, at));
    }
    Run(macro);
}

void CBaseView::DeleteLines(bool rows)
{
    if (RefuseChange(true))
        return;
    CTable& table = *m_pCurrentTable;
    // A copy taken before anything is deleted; the macro is built completely from it and executed
    // only afterwards.
    const CRect sel = Selection();
    auto* macro = new ZelkorTable::CommandMacro(rows ? "删除多行" : "删除多列");
    // From the last up, so that the indexes still to come stay where they are.
    if (rows) {
        // For rows 2 to 4 the commands are 4, 3, 2. Going upwards in index would remove the old
        // rows 2, 4 and 6 instead, since each deletion moves the later rows down by one.
        for (int row = sel.bottom; row >= sel.top; --row)
            macro->Add(new ZelkorTable::CommandDeleteRow(&table, row));
    } else {
        for (int col = sel.right; col >= sel.left; --col)
            macro->Add(new ZelkorTable::CommandDeleteCol(&table, col));
    }
    // Execute is called directly rather than through Run, because the repaint has to wait until
    // the focus and selection fit the smaller table.
    table.Execute(macro);
    if (rows)
        table.m_FocusCell.y = std::min(table.m_FocusCell.y, table.GetRowCount() - 1);
    else
        table.m_FocusCell.x = std::min(table.m_FocusCell.x, table.GetColumnCount() - 1);
    GoToCell(table.m_FocusCell.x, table.m_FocusCell.y);
    // The old range named lines that are now gone, so the selection shrinks to the focus cell. It
    // is set after GoToCell so that this value is the one that stays.
    table.m_SelectedRange = table.CellsOfCell(table.m_FocusCell);
    RepaintView();
}

void CBaseView::SetLineSizes(bool rows)
{
    CTable& table = *m_pCurrentTable;
    const CPoint box = FocusBox();
    DfWidthDlg dialog(this);
    // The focus line's present size is only the starting value in the dialog; the confirmed number
    // goes to every selected line, whatever size each had before.
    dialog.m_nValue = static_cast<unsigned>(rows ? table.GetRowHeight(box.y, 0) : table.GetColWidth(box.x, 0));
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

// The no-entry, float-template and hidden flags: every selected row or
// column takes the opposite of the focus box's state.
void CBaseView::ToggleLineFlag(unsigned id)
{
    using Row = ZelkorTable::CommandRowOperation;
    using Col = ZelkorTable::CommandColOperation;
    // Hiding and showing rows or columns (219 and 220) is allowed even in a read-only view or with
    // a protected structure; the other three flags are not.
    const bool guarded = id != 219 && id != 220;
    if (guarded && RefuseChange(true))
        return;
    CTable& table = *m_pCurrentTable;
    // The new value is worked out once from the focus box and then given to the whole selection.
    // If the focus row is hidden and rows 2 to 5 are selected, value is 0 and all four are shown,
    // including any that were visible already.
    const CPoint box = FocusBox();
    const CRect sel = Selection();
    ZelkorTable::CommandMacro* macro = nullptr;
    switch (id) {
    case 32930: {
        const int value = table.IsEmptyRow(box.y) ? 0 : 1;
        macro = new ZelkorTable::CommandMacro("设置填数行");
        for (int row = sel.top; row <= sel.bottom; ++row)
            macro->Add(new Row(&table, row, value, Row::EMPTY));
        break;
    }
    case 32931: {
        const int value = table.IsEmptyCol(box.x) ? 0 : 1;
        macro = new ZelkorTable::CommandMacro("设置填数列");
        for (int col = sel.left; col <= sel.right; ++col)
            macro->Add(new Col(&table, col, value, Col::EMPTY));
        break;
    }
    case 32935: {
        const int value = table.IsFloatTemplRow(box.y) ? 0 : 1;
        macro = new ZelkorTable::CommandMacro("设置浮动模板行");
        for (int row = sel.top; row <= sel.bottom; ++row)
            macro->Add(new Row(&table, row, value, Row::FLOAT_TEMPLATE));
        break;
    }
    case 219: {
        const int value = table.IsRowHidden(box.y) ? 0 : 1;
        macro = new ZelkorTable::CommandMacro("设置隐藏行");
        for (int row = sel.top; row <= sel.bottom; ++row)
            macro->Add(new Row(&table, row, value, Row::HIDE));
        break;
    }
    case 220: {
        const int value = table.IsColHidden(box.x) ? 0 : 1;
        macro = new ZelkorTable::CommandMacro("设置隐藏列");
        for (int col = sel.left; col <= sel.right; ++col)
            macro->Add(new Col(&table, col, value, Col::HIDE));
        break;
    }
    default:
        // Leaving here keeps the null macro from reaching Run when the ID is none of the five.
        return;
    }
    Run(macro);
}

void CBaseView::AddRowColumnCommands()
{
    AddCommand(32773, [this] { InsertLines(true); });
    AddCommand(32774, [this] { InsertLines(false); });
    AddCommand(32775, [this] { DeleteLines(true); });
    AddCommand(32776, [this] { DeleteLines(false); });
    AddCommand(32780, [this] { SetLineSizes(true); });
    AddCommand(32781, [this] { SetLineSizes(false); });
    // The ID is captured by value, so each command keeps its own and ToggleLineFlag can tell the
    // five apart.
    for (unsigned id : {32930u, 32931u, 32935u, 219u, 220u})
        AddCommand(id, [this, id] { ToggleLineFlag(id); });
    // The caption names what the command will do, not the present state: on a no-entry row it
    // offers to make it an entry row. It reads the same focus box as ToggleLineFlag, so text and
    // effect agree.
    AddUpdate(32930, [this](CommandState& s) {
        s.SetText(m_pCurrentTable->IsEmptyRow(FocusBox().y) ? "设置填数行(&R)" : "设置不填数行(&R)");
    });
    AddUpdate(32931, [this](CommandState& s) {
        s.SetText(m_pCurrentTable->IsEmptyCol(FocusBox().x) ? "设置填数列(&L)" : "设置不填数列(&L)");
    });
    AddUpdate(32935, [this](CommandState& s) {
        s.SetCheck(m_pCurrentTable->IsFloatTemplRow(m_pCurrentTable->m_FocusCell.y));
    });
    AddUpdate(219, [this](CommandState& s) {
        s.SetText(m_pCurrentTable->IsRowHidden(FocusBox().y) ? "显示行(&A)" : "隐藏行(&A)");
    });
    AddUpdate(220, [this](CommandState& s) {
        s.SetText(m_pCurrentTable->IsColHidden(FocusBox().x) ? "显示列(&B)" : "隐藏列(&B)");
    });
}

// Accelerator table 519 on the view's actions. The grid's own shortcuts
// for the same keys go, or Qt would find each key ambiguous and run none.
void CBaseView::AddAccelerators()
{
    static const struct {
        QKeyCombination keys;
        unsigned id;
    } table519[] = {
        {Qt::CTRL | Qt::Key_A, 32777}, {Qt::CTRL | Qt::Key_C, 57634}, {Qt::CTRL | Qt::Key_V, 57637},
        {Qt::CTRL | Qt::Key_X, 57635}, {Qt::CTRL | Qt::Key_Y, 57644}, {Qt::CTRL | Qt::Key_Z, 57643},
        {Qt::CTRL | Qt::Key_P, 57607},
    };
    if (QWidget* grid = m_pEditWnd->GetWindow()) {
        // All shortcuts directly under the grid are deleted, whatever their key; those of widgets
        // nested deeper stay. findChildren returns a list of its own, so deleting during the loop
        // does not disturb it.
        for (QShortcut* shortcut : grid->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
            delete shortcut;
    }
    for (const auto& entry : table519) {
        auto* action = new QAction(this);
        action->setObjectName(QString::number(entry.id));
        action->setShortcut(QKeySequence(entry.keys));
        // The keys work while the focus is in the view or in one of its children, such as the
        // grid, and do not act for other windows.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const unsigned id = entry.id;
        // The frame is looked up at each key press, not when the action is made, so the route used
        // is that of the frame the view has at that moment.
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            // Through the frame's route when there is one, as a menu would.
            if (CViewFrameHost* frame = GetMainFrame())
                (void)frame->GetRouter().Execute(id, CommandSource::User);
            else
                (void)OnCommand(id);
        });
        // Being the action's parent is not enough: Qt handles the shortcut only once the action
        // has been added to a widget.
        addAction(action);
    }
}

}  // namespace Quarne
