#pragma once

// What the three read-only print models share: every edit is refused or
// dropped (Save writes nothing, a value is never stored, no float row is
// added or removed), and a cell that is covered by a merge or not stored
// shows its design's own text. A template's kind (`tabletype`) names its
// model: 0 fixed, 1 float, 2 multi-table card (MakePrintModel).

#include <memory>

#include "asset/print/PelandroAssetExport.h"
#include "table/TableModel.h"

class CCell;
class CTable;
class IProperties;

namespace Pelandro {

class IPrintDataSource;

class PELANDRO_ASSET_API CPrintModelBase : public ZelkorTable::TableModel {
public:
    // Binds the template's table and the caller's parameters (neither
    // owned; the bag may be null and not every kind uses it) and drops the
    // records.
    virtual void Bind(CTable* table, IProperties* params) = 0;
    // The record source a print of the bound table reads its cards from
    // when the caller gives none; null for the print view's default.
    virtual std::unique_ptr<IPrintDataSource> NewDataSource() const;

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

// The model of a template kind (0, 1 or 2), null for any other kind.
PELANDRO_ASSET_API std::unique_ptr<CPrintModelBase> MakePrintModel(int kind);

}  // namespace Pelandro
