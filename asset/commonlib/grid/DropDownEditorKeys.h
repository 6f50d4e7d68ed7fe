#pragma once

// The keys of a cell editor whose field drops down a tree: moving keys end
// the edit and go on to the grid, Esc cancels it, Down drops the tree. The
// editor gives StopCellEditing, CancelCellEditing, GetDroppedState and
// DisplayTree; passToGrid hands the key on (the editor keeps that call to
// its own widget). False for every other key, which the widget handles.

#include <QKeyEvent>

namespace Tessilon {

template <class Editor, class PassToGrid>
bool HandleDropDownEditorKey(Editor& editor, const QKeyEvent& event, PassToGrid passToGrid)
{
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
        editor.StopCellEditing();
        passToGrid(event.key(), static_cast<int>(event.modifiers()), event.isAutoRepeat(), event.count());
        return true;
    case Qt::Key_Escape: editor.CancelCellEditing(); return true;
    case Qt::Key_Down:
        if (!editor.GetDroppedState())
            editor.DisplayTree();
        return true;
    default: return false;
    }
}

}  // namespace Tessilon
