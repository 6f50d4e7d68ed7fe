#pragma once

// The one-line dialog 476 "修改父单位代码": the new parent code of the
// current unit, or with another caption and label any short text (the name
// of a new query condition). The text is limited to m_nMaxLength bytes of
// its GBK form.

#include <string>

class QWidget;

struct CDlgSetParent {
    explicit CDlgSetParent(QWidget* parent = nullptr) : m_pParent(parent) {}

    // Edit 1458.
    std::string m_strText;
    // The longest text accepted, in bytes of the GBK text.
    int m_nMaxLength = 10;
    // Replace the caption and label 1474 when not empty.
    std::string m_strCaption;
    std::string m_strLabel;
    QWidget* m_pParent = nullptr;

    // When set, answers DoModal in place of the window (tests script the
    // dialog with it).
    inline static int (*s_pRunner)(CDlgSetParent& dialog) = nullptr;
    int DoModal();
};
