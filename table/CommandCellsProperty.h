#pragma once

// Sets the properties of a rectangle of cells from a bag of cell property
// keys (CellPropertyKeys.h, exposed here as CommandCellsProperty::PROP_*):
// style keys give every cell the manager's style with those attributes (and
// the font, when one is given), cell keys change the cell itself. The
// constructor keeps its own copy of the keys and the font and copies of
// every cell of the rectangle, which the undo puts back. Listeners hear a
// design change of kind 4 with the rectangle, on execution and on undo.

#include <optional>
#include <vector>

#include "platform/types/Geometry.h"
#include "platform/types/LogFont.h"
#include "table/Cell.h"
#include "table/CellPropertyKeys.h"
#include "table/Command.h"
#include "table/Properties.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandCellsProperty : public Command, public CommandCellsPropertyKeys {
public:
    // The font may be null (the cells keep theirs).
    CommandCellsProperty(CTable* table, CRect cells, const IProperties& keys, const LOGFONTA* font);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

protected:
    // Applies the cell keys: name, description, dictionary, display type and
    // the store, convert and sum flags (sum only on a numeric cell).
    void SetCell(CCell& cell) const;

private:
    CTable* m_pTable;
    CRect m_rcCells;
    Properties m_keys;
    std::optional<LOGFONTA> m_font;
    std::vector<CCell> m_cells;  // row by row, each row left to right
};

} // namespace ZelkorTable
