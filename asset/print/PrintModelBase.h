#pragma once

// What the three read-only print models share: every edit is refused or
// dropped (Save writes nothing, a value is never stored, no float row is
// added or removed), and a cell that is covered by a merge or not stored
// shows its design's own text.

#include "asset/print/PelandroAssetExport.h"
#include "table/TableModel.h"

class CCell;
class CTable;

namespace Pelandro {

class PELANDRO_ASSET_API CPrintModelBase : public ZelkorTable::TableModel {
public:
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int SetCellValue(int row, int col, const char* value) override;
    int SetCellValue(int, int, Variant&) override { return 0; }
    int InsertFloatRow(int row, int, int) override { return row; }
    int DeleteFloatRow(int row, int) override { return row; }
    bool IsReadOnly() const override { return true; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}

protected:
    CPrintModelBase() = default;

    // The design cell shown at the displayed row, or null; `own` is set
    // when the cell shows its own text whatever the records hold; the row
    // mapped as FloatRowToPhyRow maps it.
    const CCell* ShownCell(int row, int col, bool& own, int& phyRow, int& floatIndex) const;

    CTable* m_pTable = nullptr;
};

}  // namespace Pelandro
