#pragma once

// Told by a cell editor how an edit ended.

namespace ZelkorTable {

class CellEditor;

class CellEditorListener {
public:
    virtual ~CellEditorListener() = default;
    // The edit ended without a value; nothing is to be stored.
    virtual void OnEditingCanceled(CellEditor* editor) = 0;
    // The edit was accepted: the editor's GetValue belongs to its GetRow/GetCol.
    virtual void OnEditingStoped(CellEditor* editor) = 0;
};

} // namespace ZelkorTable
