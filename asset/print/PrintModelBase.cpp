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

const CCell* CPrintModelBase::ShownCell(int row, int col, bool& own) const
{
    const CCell* cell = m_pTable ? m_pTable->GetCellPtr(row, col) : nullptr;
    own = cell && (!cell->IsEffective() || !cell->IsStore());
    return cell;
}

}  // namespace Pelandro
