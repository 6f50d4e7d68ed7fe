#pragma once

// The member choice of a dimension (dialog 538): a frameless window holding
// a check tree (1285) over any node builder, with "确定" (1) and "取消" (2),
// opened with its top-left corner at a screen point and kept on the screen.
// Opened with nothing chosen, it shows every member chosen. The tree's menu
// 539 ticks all, none, the direct children, all children or all leaves of
// the current item.

#include <set>
#include <string>

#include "platform/types/Geometry.h"

class ITreeNodeBuilder;
class QWidget;

class CDlgScalarSel {
public:
    explicit CDlgScalarSel(QWidget* parent = nullptr) : m_pParent(parent) {}

    // The chosen node keys, in and out (taken at IDOK only).
    std::set<std::string> m_setSelected;
    // Not owned; set by the caller.
    ITreeNodeBuilder* m_pNodeBuilder = nullptr;
    // Where the dialog's top-left corner goes, in screen pixels.
    CPoint m_ptPos{0, 0};

    // IDOK or IDCANCEL.
    int DoModal();

    // When set, answers DoModal in place of the window (callers' tests).
    inline static int (*s_pRunner)(CDlgScalarSel& dialog) = nullptr;

private:
    QWidget* m_pParent;
};
