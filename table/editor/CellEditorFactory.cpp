/*
 * Owns the cell editors by key and picks one for a cell. GetEditorKey turns the cell's attributes,
 * the table's mode, its input type and its dictionary into a key, and GetCellEditor looks that key
 * up. Listeners are kept here as well, so that an editor registered later hears of those added
 * earlier.
 */
#include "table/editor/CellEditorFactory.h"

#include <algorithm>

#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/editor/CellEditor.h"

namespace ZelkorTable {

CellEditorFactory::~CellEditorFactory()
{
    for (auto& [key, editor] : m_editors)
        delete editor;
}

void CellEditorFactory::AddCellEditorListener(CellEditorListener* listener)
{
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.push_back(listener);
    for (auto& [key, editor] : m_editors)
        editor->AddCellEditorListener(listener);
}

void CellEditorFactory::RemoveCellEditorListener(CellEditorListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    for (auto& [key, editor] : m_editors)
        editor->RemoveCellEditorListener(listener);
}

int CellEditorFactory::RegisterCellEditor(int key, CellEditor* editor)
{
    if (!editor || m_editors.count(key))
        return 0;
    m_editors[key] = editor;
    for (CellEditorListener* listener : m_listeners) {
        // Removing first keeps a listener that was already attached to the editor from being told
        // twice.
        editor->RemoveCellEditorListener(listener);
        editor->AddCellEditorListener(listener);
    }
    return 1;
}

void CellEditorFactory::RemoveCellEditor(int key)
{
    auto it = m_editors.find(key);
    if (it == m_editors.end())
        return;
    CellEditor* editor = it->second;
    // The entry goes before the editor, so the map holds no pointer to a destroyed object while
    // the destructor runs.
    m_editors.erase(it);
    delete editor;
}

int CellEditorFactory::GetEditorKey(const CTable* table, int row, int col) const
{
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    // A covered cell is turned away before its attributes are looked at.
    if (!cell || !cell->IsEffective())
        return -1;
    // The order decides: host editor bits win over design mode, and design mode wins over the
    // input type.
    if (cell->GetAttribute(CCell::ATTR_EDITOR5))
        return EDITOR_HOST5;
    if (cell->GetAttribute(CCell::ATTR_EDITOR6))
        return EDITOR_HOST6;
    if (table->IsDesignMode())
        return EDITOR_DESIGN;
    switch (cell->GetInputType()) {
    case 2: {
        DictionFactory* dictions = table->GetDictionFactory();
        const std::string name = cell->GetDictName();
        Diction* diction = dictions ? dictions->GetDictionByID(name.c_str()) : nullptr;
        if (!diction)
            return EDITOR_NONE;
        // Two levels or more give the tree; one level, or none at all, gives the list.
        return diction->GetLevels().size() > 1 ? EDITOR_TREE : EDITOR_COMBOBOX;
    }
    case 5: return EDITOR_NONE;
    case 6: return EDITOR_DATE;
    default: return cell->GetDataType() == 3 ? EDITOR_DATE : EDITOR_TEXT;
    }
}

CellEditor* CellEditorFactory::GetCellEditor(const CTable* table, int row, int col)
{
    auto it = m_editors.find(GetEditorKey(table, row, col));
    return it == m_editors.end() ? nullptr : it->second;
}

} // namespace ZelkorTable
