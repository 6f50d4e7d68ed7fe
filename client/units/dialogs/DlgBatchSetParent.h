#pragma once

// The dialog 599 "批量修改父单位代码": one parent code for many units. The
// units are chosen with 选择单位 in the unit selection dialog; edit 1611 only
// shows their keys, and what is typed there is not read back.

#include <set>
#include <string>

class CQuorbinDoc;
class IUnitTreeBuilder;
class QWidget;

struct CDlgBatchSetParent {
    explicit CDlgBatchSetParent(QWidget* parent = nullptr) : m_pParent(parent) {}

    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    std::set<std::string> m_setSelUnits;
    // Edit 1611: the chosen keys joined by ",".
    std::string m_strUnitList;
    // Edit 1458: the new parent code, at most 10 bytes of its GBK form.
    std::string m_strParentCode;
    QWidget* m_pParent = nullptr;
    // The task whose units the selection dialog offers (null: the open one).
    CQuorbinDoc* m_pDocument = nullptr;

    // When set, answers DoModal in place of the window (tests script the
    // dialog with it).
    inline static int (*s_pRunner)(CDlgBatchSetParent& dialog) = nullptr;
    int DoModal();
};
