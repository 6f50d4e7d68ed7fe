#include "asset/print/PrintModelBase.h"

#include <string>

#include "table/Cell.h"
#include "table/Table.h"

namespace Pelandro {

int CPrintModelBase::SetCellValue(int row, int col, const char* value)
{
    Variant text(std::string(value ? value : ""));
    return SetCellValue(row, col, text);
}

const CCell* CPrintModelBase::ShownCell(int row, int col, bool& own, int& phyRow, int& floatIndex) const
{
    const CCell* cell = m_pTable ? m_pTable->GetCellPtr(row, col) : nullptr;
    own = cell && (!cell->IsEffective() || !cell->IsStore());
    phyRow = 0;
    floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return cell;
}

}  // namespace Pelandro
