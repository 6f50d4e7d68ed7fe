/*
 * Hands out the default unit tree for type codes whose low three bits are zero, 8 and 16 included.
 */
#include "client/units/UnitTreeBuilerFactory.h"

#include "client/app/doc/FhBaseDoc.h"
#include "report/ui/DefaultUnitTreeBuilder.h"

IUnitTreeBuilder* CUnitTreeBuilerFactory::CreateBuilder(int type)
{
    if (!m_pDocument || (type & 7) != 0 || !m_pDocument->GetUnitManager())
        return nullptr;
    return new CDefaultUnitTreeBuilder(m_pDocument->GetUnitManager(), "");
}
