#pragma once

// The painter factory of the asset grids: unit cells (input type 7) get the
// unit painter, every other cell, a missing one too, the check-box painter.
// It owns both painters; a copy takes them over and leaves its source
// with none (the source then paints as the table library does).

#include <memory>

#include "asset/commonlib/TessilonExport.h"
#include "table/CellRenderer.h"

class IUnit;

namespace Tessilon {

class QuellixCellRenderer;
class UnitCellRender;

class TESSILON_API QuellixCellRendererFactory : public ZelkorTable::DefaultCellRendererFactory {
public:
    QuellixCellRendererFactory();
    QuellixCellRendererFactory(QuellixCellRendererFactory& other);
    QuellixCellRendererFactory& operator=(QuellixCellRendererFactory& other);
    ~QuellixCellRendererFactory() override;

    // Not owned; null shows the stored ids.
    void SetUnitManager(IUnit* units);
    ZelkorTable::CellRenderer* GetCellRenderer(const CTable* table, int row, int col) override;

private:
    std::unique_ptr<QuellixCellRenderer> m_pRenderer;
    std::unique_ptr<UnitCellRender> m_pUnitRenderer;
};

}  // namespace Tessilon
