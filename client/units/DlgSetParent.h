#pragma once

// The one-line dialog 476 "修改父单位代码" until the unit-selection package
// brings it; DoModal is answered through s_pRunner (IDCANCEL when none is
// installed).

#include <string>

struct CDlgSetParent {
    // Edit 1458.
    std::string m_strText;
    // The longest text accepted, in bytes of the GBK text.
    int m_nMaxLength = 10;
    // Replace the caption and label 1474 when not empty.
    std::string m_strCaption;
    std::string m_strLabel;

    inline static int (*s_pRunner)(CDlgSetParent& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
