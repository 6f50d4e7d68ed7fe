#pragma once

// The node check dialog 469 "节点检查" until the unit-selection package
// brings it; DoModal is answered through s_pRunner (IDCANCEL when none is
// installed).

#include <string>

class CQuorbinDoc;
class IUnitTreeBuilder;

struct CDlgNodeCheck {
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    CQuorbinDoc* m_pDocument = nullptr;
    // 0 "本级节点", 1 "所有下一级节点".
    int m_nRange = 1;
    std::string m_strNodeKey;
    std::string m_strCurrentUnit;

    void SetCurrentUnit(const char* key)
    {
        if (key)
            m_strCurrentUnit = key;
    }

    inline static int (*s_pRunner)(CDlgNodeCheck& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
