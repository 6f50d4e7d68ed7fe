#pragma once

// The grid window with in-place editing: it owns a cell editor factory with
// the library's editors, opens the editor of the focus cell when the user
// clicks (cells with an input control or dates), double-clicks or types,
// writes the edited value back as an undoable command, fills series from the
// fill handle, and answers the edit commands (select all, copy, cut, paste,
// undo, redo) and their shortcuts. Hosts may replace the factory or override
// the steps below.

#include <memory>

#include "platform/ui/qt/CommandTarget.h"
#include "table/editor/CellEditorListener.h"
#include "table/grid/TableWnd.h"

class QWidget;

namespace ZelkorTable {
class CellEditor;
class CellEditorFactory;
class Command;
} // namespace ZelkorTable

class GRIVANE_UI_API CTableEditWnd : public CTableWnd, public ZelkorTable::CellEditorListener, public CommandTarget {
public:
    static constexpr unsigned ID_EDIT_SELECTALL = 32777;
    static constexpr unsigned ID_EDIT_COPY = 57634;
    static constexpr unsigned ID_EDIT_CUT = 57635;
    static constexpr unsigned ID_EDIT_PASTE = 57637;
    static constexpr unsigned ID_EDIT_UNDO = 57643;
    static constexpr unsigned ID_EDIT_REDO = 57644;

    CTableEditWnd();
    ~CTableEditWnd() override;

    ZelkorTable::CellEditorFactory* GetCellEditorFactory() const { return m_pFactory.get(); }
    // Takes the factory over (freeing the previous one unless it is the same)
    // and returns true; registers neither editors nor this window on it.
    bool SetCellEditorFactory(ZelkorTable::CellEditorFactory* factory);
    // Whether the dictionary editor shows codes beside the names.
    void SetDisplayDictCode(int display) { m_nDisplayDictCode = display; }

    virtual ZelkorTable::CellEditor* GetCellEditor(int row, int col);
    // The editor's window over the cell, or null when the cell cannot be
    // edited now (read-only table, a cell that takes no input, a veto).
    virtual QWidget* EditCellAt(int row, int col);
    // Ends the edit in progress; its value is stored.
    virtual void StopCellEditing();
    // The fill of one column (row) as one command, or null for a read-only
    // table; the source runs from the first to the last row (column) given.
    virtual ZelkorTable::Command* AutoFillCol(int col, int fromRow, int toRow, int endRow);
    virtual ZelkorTable::Command* AutoFillRow(int row, int fromCol, int toCol, int endCol);
    // 0 when the owner vetoed editing (notification 2), else 1.
    virtual int NotifyParentWndEditingCell();

    void Init() override;
    void AutoFillRect(CRect source, CRect target) override;

    void OnEditingCanceled(ZelkorTable::CellEditor* editor) override;
    void OnEditingStoped(ZelkorTable::CellEditor* editor) override;

    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    long OnImeChar(unsigned ch) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnRButtonDown(unsigned flags, CPoint point) override;

    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectall();

protected:
    int OnCreate() override;
    bool ProcessClickOnCell() override;
    bool ProcessDblClkOnCell() override;
    // Delete: the selected cells are cleared unless the table is read-only.
    void ProcessVkDelete();

private:
    // Read-only tables refuse changes with the protection message.
    bool RefuseProtected() const;

    ZelkorTable::CellEditor* m_pCurEditor = nullptr;  // the factory's
    std::unique_ptr<ZelkorTable::CellEditorFactory> m_pFactory;
    int m_nDisplayDictCode = 1;
    bool m_bAccelerators = false;
};
