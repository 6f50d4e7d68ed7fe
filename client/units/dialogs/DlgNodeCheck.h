#pragma once

// The node check dialog 469 "节点检查": the node whose subordinate units are
// compared with it, on this level or all lower levels.

#include <string>

class CQuorbinDoc;
class IUnitTreeBuilder;
class QWidget;

struct CDlgNodeCheck {
    explicit CDlgNodeCheck(QWidget* parent = nullptr) : m_pParent(parent) {}

    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    CQuorbinDoc* m_pDocument = nullptr;
    // 0 "本级节点", 1 "所有下一级节点".
    int m_nRange = 1;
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
    inline static int (*s_pRunner)(CDlgNodeCheck& dialog) = nullptr;
    int DoModal();
};
