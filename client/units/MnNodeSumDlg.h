#pragma once

// The node sum dialog 297 "节点汇总" until the unit-selection package brings
// it; DoModal is answered through s_pRunner (IDCANCEL when none is
// installed).

#include <string>

class CQuorbinDoc;
class IUnitManager;
class IUnitTreeBuilder;

struct MnNodeSumDlg {
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    IUnitManager* m_pUnitManager = nullptr;
    CQuorbinDoc* m_pDocument = nullptr;
    // 0 "本级节点", 1 "所有下一级节点".
    int m_nRange = 0;
    // 0 "汇总至集团", 1 "调整差额表".
    int m_nDirection = 1;
    std::string m_strNodeKey;
    std::string m_strCurrentUnit;

    void SetCurrentUnit(const char* key)
    {
        if (key)
            m_strCurrentUnit = key;
    }

    inline static int (*s_pRunner)(MnNodeSumDlg& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
