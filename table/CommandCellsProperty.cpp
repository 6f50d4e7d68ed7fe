/*
 * Changes the properties of a block of cells and can put the old cells back. Execute works cell by
 * cell: first a style obtained from the table's manager, then the cell keys through SetCell.
 * Unexecute assigns the saved copies over the whole cells, so style and cell properties return
 * together.
 */
#include "table/CommandCellsProperty.h"

#include "table/StyleManager.h"
#include "table/Table.h"

namespace ZelkorTable {

CommandCellsProperty::CommandCellsProperty(CTable* table, CRect cells, const IProperties& keys,
                                           const LOGFONTA* font)
    : m_pTable(table), m_rcCells(cells)
{
    keys.CopyTo(&m_keys);
    if (font)
        m_font = *font;
    // Both edges are inclusive: rows 1 to 2 and columns 3 to 5 give 6 copies.
    for (int row = m_rcCells.top; row <= m_rcCells.bottom; ++row) {
        for (int col = m_rcCells.left; col <= m_rcCells.right; ++col)
            m_cells.push_back(m_pTable->GetCell(row, col));
    }
}

std::string CommandCellsProperty::Name() const
{
    return "设置单元格属性";
}

void CommandCellsProperty::Execute()
{
    StyleManager* manager = m_pTable->GetStyleManager();
    const LOGFONTA* font = m_font ? &*m_font : nullptr;
    // The manager gives equal styles one pointer, so the cells of a range,
    // which mostly share their style, take the last result again instead
    // of a new style made, keyed and looked up for each of them.
    const CellStyle* lastBase = nullptr;
    const CellStyle* lastStyle = nullptr;
    for (int row = m_rcCells.top; row <= m_rcCells.bottom; ++row) {
        for (int col = m_rcCells.left; col <= m_rcCells.right; ++col) {
            CCell& cell = m_pTable->GetCell(row, col);
            if (manager) {
                // Only the last base is remembered: bases A, A, B call NewStyle twice, A, B, A
                // three times. Testing lastStyle forces the call for the first cell even if its
                // style pointer is null.
                if (!lastStyle || cell.GetStyle() != lastBase) {
                    lastBase = cell.GetStyle();
                    lastStyle = manager->NewStyle(lastBase, m_keys, font);
                }
                cell.SetStyle(lastStyle);
            }
            // Runs after SetStyle, so the IsNumeric test in SetCell sees the cell with its new
            // style.
            SetCell(cell);
        }
    }
    m_pTable->FireEventMiscTableDesign(4, 0, m_rcCells);
}

void CommandCellsProperty::Unexecute()
{
    // The index relies on these loops visiting cells in the same order as the constructor's.
    std::size_t i = 0;
    for (int row = m_rcCells.top; row <= m_rcCells.bottom; ++row) {
        for (int col = m_rcCells.left; col <= m_rcCells.right; ++col)
            m_pTable->GetCell(row, col) = m_cells[i++];
    }
    m_pTable->FireEventMiscTableDesign(4, 0, m_rcCells);
}

void CommandCellsProperty::SetCell(CCell& cell) const
{
    std::string value;
    // A key missing from the bag leaves its property as it is. For the flags below, any value
    // other than "true", such as "TRUE", switches the flag off.
    if (m_keys.Lookup(PROP_fieldName, value))
        cell.SetName(value);
    if (m_keys.Lookup(PROP_description, value))
        cell.SetDescription(value);
    if (m_keys.Lookup(PROP_dictionary, value))
        cell.SetDictName(value);
    if (m_keys.Contains(PROP_dictItem))
        cell.SetDisplayType(m_keys.GetInt(PROP_dictItem, 0));
    if (m_keys.Lookup(PROP_isStore, value))
        cell.SetAttribute(CCell::ATTR_STORE, value == "true");
    if (m_keys.Lookup(PROP_isConvert, value))
        cell.SetAttribute(CCell::ATTR_CONVERT, value == "true");
    if (m_keys.Lookup(PROP_isSum, value) && cell.IsNumeric())
        cell.SetAttribute(CCell::ATTR_SUM, value == "true");
}

} // namespace ZelkorTable
