#pragma once

// The dialog 599 "批量修改父单位代码" until the unit-selection package brings
// it; DoModal is answered through s_pRunner (IDCANCEL when none is
// installed).

#include <set>
#include <string>

class IUnitTreeBuilder;

struct CDlgBatchSetParent {
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    std::set<std::string> m_setSelUnits;
    // Edit 1611: the chosen keys joined by ",".
    std::string m_strUnitList;
    // Edit 1458: the new parent code, at most 10 bytes.
    std::string m_strParentCode;

    inline static int (*s_pRunner)(CDlgBatchSetParent& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
