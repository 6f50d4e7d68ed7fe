#pragma once

// The unit-transfer manager. So far it answers only for the top unit:
// until the transfer of units is built, no top unit is known and its code
// is the empty text, which callers test for.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class TESSILON_API CUnitManagerForTrans {
public:
    ~CUnitManagerForTrans();
    CUnitManagerForTrans(const CUnitManagerForTrans&) = delete;
    CUnitManagerForTrans& operator=(const CUnitManagerForTrans&) = delete;

    static CUnitManagerForTrans* GetInstance();

    // The code of the top unit; empty when there is none.
    std::string GetTopUnitCode();

private:
    CUnitManagerForTrans();
    static std::unique_ptr<CUnitManagerForTrans> _instance;
};
