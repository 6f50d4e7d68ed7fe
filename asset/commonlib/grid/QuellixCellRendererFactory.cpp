/*
 * Picks the painter of a cell by its input type and owns the two painters it hands out. Copying
 * moves them, and with them the unit manager set on the unit painter, so the source is left empty
 * and falls back to the base's painter.
 */
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"

#include "asset/commonlib/grid/QuellixCellRenderer.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

QuellixCellRendererFactory::QuellixCellRendererFactory()
    : m_pRenderer(std::make_unique<QuellixCellRenderer>()), m_pUnitRenderer(std::make_unique<UnitCellRender>())
{
}

// Takes a non-const source because the copy empties it.
QuellixCellRendererFactory::QuellixCellRendererFactory(QuellixCellRendererFactory& other)
    : DefaultCellRendererFactory(other), m_pRenderer(std::move(other.m_pRenderer)),
      m_pUnitRenderer(std::move(other.m_pUnitRenderer))
{
}

QuellixCellRendererFactory& QuellixCellRendererFactory::operator=(QuellixCellRendererFactory& other)
{
    if (this != &other) {
        m_pRenderer = std::move(other.m_pRenderer);
        m_pUnitRenderer = std::move(other.m_pUnitRenderer);
    }
    return *this;
}

// Defined here, since the header only declares the painter classes that the unique_ptrs delete.
QuellixCellRendererFactory::~QuellixCellRendererFactory() = default;

void QuellixCellRendererFactory::SetUnitManager(IUnit* units)
{
    // Does nothing on a factory whose painters were moved away.
    if (m_pUnitRenderer)
        m_pUnitRenderer->SetUnitManager(units);
}

ZelkorTable::CellRenderer* QuellixCellRendererFactory::GetCellRenderer(const CTable* table, int row, int col)
{
    if (!m_pRenderer || !m_pUnitRenderer)
        return DefaultCellRendererFactory::GetCellRenderer(table, row, col);
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    if (cell && cell->GetInputType() == 7)
        return m_pUnitRenderer.get();
    return m_pRenderer.get();
}

}  // namespace Tessilon
