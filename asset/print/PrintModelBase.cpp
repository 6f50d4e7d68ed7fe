/*
 * Holds the defaults the print models inherit and the factory that picks a model by template kind.
 * The models' GetCellValue starts with ShownCell, which calls back into the model's own
 * FloatRowToPhyRow, so cell lookup and row mapping follow the same layout.
 */
#include "asset/print/PrintModelBase.h"

#include <string>

#include "asset/print/PrintFixTableModel.h"
#include "asset/print/PrintFloatTableModel.h"
#include "asset/print/PrintMutiTableModel.h"
#include "print/PrintDataSource.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Pelandro {

std::unique_ptr<IPrintDataSource> CPrintModelBase::NewDataSource() const
{
    return nullptr;
}

int CPrintModelBase::SetCellValue(int row, int col, const char* value)
{
    // A named variable, since the overload takes a non-const reference; null becomes an empty
    // text.
    Variant text(std::string(value ? value : ""));
    return SetCellValue(row, col, text);
}

const CCell* CPrintModelBase::ShownCell(int row, int col, bool& own, int& phyRow, int& floatIndex) const
{
    const CCell* cell = m_pTable ? m_pTable->GetCellPtr(row, col) : nullptr;
    // Stays false for a missing cell, so callers test the pointer first.
    own = cell && (!cell->IsEffective() || !cell->IsStore());
    phyRow = 0;
    floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return cell;
}

std::unique_ptr<CPrintModelBase> MakePrintModel(int kind)
{
    switch (kind) {
    case 0: return std::make_unique<CPrintFixTableModel>();
    case 1: return std::make_unique<CPrintFloatTableModel>();
    case 2: return std::make_unique<CPrintMutiTableModel>();
    default: return nullptr;
    }
}

}  // namespace Pelandro
