#pragma once

// The painters of the asset grids. QuellixCellRenderer draws a check box
// for a check-box cell (input type 1) of a float row, checked unless the
// value is "0", empty or "false" in any case, centred in the cell; every
// other cell as the table library does (fixed and template rows show the
// text). UnitCellRender shows a unit cell (input type 7) with the name of
// the unit whose id it holds, or the stored text when no manager is set or
// the unit has no name.

#include "asset/commonlib/TessilonExport.h"
#include "table/CellRenderer.h"

class IUnit;

namespace Tessilon {

class TESSILON_API QuellixCellRenderer : public ZelkorTable::DefaultCellRenderer {
public:
    QuellixCellRenderer() = default;
    ~QuellixCellRenderer() override = default;

    void Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing) override;
    // Background and borders only.
    void DrawCell(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing);

    // Whether a check-box value shows as checked.
    static bool IsCheckedValue(const std::string& value);
};

class TESSILON_API UnitCellRender : public ZelkorTable::DefaultCellRenderer {
public:
    UnitCellRender() = default;
    ~UnitCellRender() override = default;

    void Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing) override;
    // Not owned; null shows the stored ids.
    void SetUnitManager(IUnit* units) { m_pUnits = units; }

private:
    IUnit* m_pUnits = nullptr;
};

}  // namespace Tessilon
