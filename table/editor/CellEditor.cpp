/*
 * Keeps the listeners of a cell editor and tells them how an edit ended. The base stop and cancel
 * calls only fire the matching event; a derived editor that has a window to hide or a value to
 * take does that itself around the Fire call.
 */
#include "table/editor/CellEditor.h"

#include <algorithm>

namespace ZelkorTable {

CellEditor::~CellEditor() = default;

QWidget* CellEditor::ActiveEditor(CTable*, int, int, CRect) { return nullptr; }

// Duplicates are not turned away here: a listener added twice is told twice.
void CellEditor::AddCellEditorListener(CellEditorListener* listener) { m_listeners.push_back(listener); }

void CellEditor::RemoveCellEditorListener(CellEditorListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CellEditor::CancelCellEditing() { FireEditingCanceled(); }

void CellEditor::StopCellEditing() { FireEditingStoped(); }

// A listener may remove itself while it is told: tell a copy of the list.
void CellEditor::FireEditingCanceled()
{
    const std::vector<CellEditorListener*> listeners = m_listeners;
    for (CellEditorListener* listener : listeners)
        listener->OnEditingCanceled(this);
}

void CellEditor::FireEditingStoped()
{
    const std::vector<CellEditorListener*> listeners = m_listeners;
    for (CellEditorListener* listener : listeners)
        listener->OnEditingStoped(this);
}

} // namespace ZelkorTable
