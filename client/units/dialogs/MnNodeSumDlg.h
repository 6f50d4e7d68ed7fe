#pragma once

// The node sum dialog 297 "节点汇总": the node whose subordinate units are
// summed into it, the range (this level or all lower levels) and the
// direction (into the group, or adjusting the difference table, which only
// a group report may do).

#include <string>

class CQuorbinDoc;
class IUnitManager;
class IUnitTreeBuilder;
class QWidget;

struct MnNodeSumDlg {
    explicit MnNodeSumDlg(QWidget* parent = nullptr) : m_pParent(parent) {}

    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    IUnitManager* m_pUnitManager = nullptr;
    CQuorbinDoc* m_pDocument = nullptr;
    // 0 "本级节点", 1 "所有下一级节点".
    int m_nRange = 0;
    // 0 "汇总至集团", 1 "调整差额表".
    int m_nDirection = 1;
    std::string m_strNodeKey;
    std::string m_strCurrentUnit;
    QWidget* m_pParent = nullptr;

    void SetCurrentUnit(const char* key)
    {
        if (key)
            m_strCurrentUnit = key;
    }

    // When set, answers DoModal in place of the window (tests script the
    // dialog with it).
    inline static int (*s_pRunner)(MnNodeSumDlg& dialog) = nullptr;
    int DoModal();
};
