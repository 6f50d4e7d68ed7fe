#include "asset/commonlib/database/GetUniqueID.h"

std::unique_ptr<CGetUniqueID> CGetUniqueID::_instance;

CGetUniqueID::CGetUniqueID() = default;
CGetUniqueID::~CGetUniqueID() = default;

CGetUniqueID* CGetUniqueID::GetInstance()
{
    if (!_instance)
        _instance.reset(new CGetUniqueID());
    return _instance.get();
}
