#pragma once

// The dialog 477 "请选择一个代码字典" until the unit-selection package
// brings it; DoModal is answered through s_pRunner (IDCANCEL when none is
// installed).

#include <string>

class CQuorbinDoc;

struct CSelectCodeDictDlg {
    explicit CSelectCodeDictDlg(CQuorbinDoc* document) : m_pDocument(document) {}

    CQuorbinDoc* m_pDocument;
    // Edit 1472.
    std::string m_strPrefix;
    // The chosen dictionary's number.
    int m_nDictNumber = -1;

    inline static int (*s_pRunner)(CSelectCodeDictDlg& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
