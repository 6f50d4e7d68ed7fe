#pragma once

// The base of every cell editor: a window laid over one cell while it is
// edited, which tells its listeners whether the edit was stopped (the value
// is taken) or cancelled. Editors never write into the table themselves.

#include <string>
#include <vector>

#include "platform/types/Geometry.h"
#include "table/editor/CellEditorListener.h"
#include "table/editor/GrivaneUiExport.h"

class CTable;
class QWidget;

namespace ZelkorTable {

class GRIVANE_UI_API CellEditor {
public:
    CellEditor() = default;
    virtual ~CellEditor();
    CellEditor(const CellEditor&) = delete;
    CellEditor& operator=(const CellEditor&) = delete;

    // Creates the editor's window, hidden, as a child of the parent, with the
    // id as its control ID (its objectName).
    [[nodiscard]] virtual bool CreateEditor(QWidget* parent, unsigned id) = 0;
    // Starts editing the cell in rect (client coordinates of the parent) and
    // returns the editor's window; the base starts nothing and returns null.
    virtual QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect);
    virtual CTable* GetTable() const { return m_pTable; }
    virtual int GetRow() const { return m_nRow; }
    virtual int GetCol() const { return m_nCol; }
    // The value taken when editing was last stopped.
    virtual std::string GetValue() const = 0;
    virtual void AddCellEditorListener(CellEditorListener* listener);
    // Removes every occurrence.
    virtual void RemoveCellEditorListener(CellEditorListener* listener);
    virtual void CancelCellEditing();
    virtual void StopCellEditing();

protected:
    virtual void FireEditingCanceled();
    virtual void FireEditingStoped();
    void SetCell(CTable* table, int row, int col)
    {
        m_pTable = table;
        m_nRow = row;
        m_nCol = col;
    }

private:
    std::vector<CellEditorListener*> m_listeners;  // not owned
    CTable* m_pTable = nullptr;
    int m_nRow = -1;
    int m_nCol = -1;
};

} // namespace ZelkorTable
