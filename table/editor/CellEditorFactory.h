#pragma once

// The registry of cell editors by key, and the choice of the key for a cell:
//   0 text and numbers, 1 a one-level dictionary, 2 a dictionary of several
//   levels, 3 dates, 4 any cell in design mode, 5 and 6 cells with the host
//   editor bits, 7 no editing ("none", or a dictionary that is not found).
// Derived factories register further editors from key 8 up.

#include <map>
#include <vector>

#include "table/editor/GrivaneUiExport.h"

class CTable;

namespace ZelkorTable {

class CellEditor;
class CellEditorListener;

class GRIVANE_UI_API CellEditorFactory {
public:
    static constexpr int EDITOR_TEXT = 0;
    static constexpr int EDITOR_COMBOBOX = 1;
    static constexpr int EDITOR_TREE = 2;
    static constexpr int EDITOR_DATE = 3;
    static constexpr int EDITOR_DESIGN = 4;
    static constexpr int EDITOR_HOST5 = 5;
    static constexpr int EDITOR_HOST6 = 6;
    static constexpr int EDITOR_NONE = 7;

    CellEditorFactory() = default;
    virtual ~CellEditorFactory();
    CellEditorFactory(const CellEditorFactory&) = delete;
    CellEditorFactory& operator=(const CellEditorFactory&) = delete;

    // A listener is held once; it is given to every registered editor.
    virtual void AddCellEditorListener(CellEditorListener* listener);
    virtual void RemoveCellEditorListener(CellEditorListener* listener);
    // Takes the editor over and returns 1; a key already taken (or a null
    // editor) returns 0 and the caller keeps the editor.
    [[nodiscard]] virtual int RegisterCellEditor(int key, CellEditor* editor);
    // Destroys the editor under the key, if any.
    virtual void RemoveCellEditor(int key);
    // The editor for the cell, or null: a covered cell, or a key without an
    // editor. The editor stays the factory's.
    virtual CellEditor* GetCellEditor(const CTable* table, int row, int col);

    // The key the cell is edited under, or -1 for a covered (or missing) cell.
    virtual int GetEditorKey(const CTable* table, int row, int col) const;

private:
    std::map<int, CellEditor*> m_editors;            // owned
    std::vector<CellEditorListener*> m_listeners;    // not owned
};

} // namespace ZelkorTable
