#include "asset/commonlib/database/UnitManagerForTrans.h"

std::unique_ptr<CUnitManagerForTrans> CUnitManagerForTrans::_instance;

CUnitManagerForTrans::CUnitManagerForTrans() = default;
CUnitManagerForTrans::~CUnitManagerForTrans() = default;

CUnitManagerForTrans* CUnitManagerForTrans::GetInstance()
{
    if (!_instance)
        _instance.reset(new CUnitManagerForTrans());
    return _instance.get();
}

std::string CUnitManagerForTrans::GetTopUnitCode()
{
    return {};
}
