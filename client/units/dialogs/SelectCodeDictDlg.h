#pragma once

// The dialog 477 "请选择一个代码字典": the code dictionary of the cover table
// by which the unit tree is formed, and the prefix of the unit codes that
// the code-dictionary sum makes, kept per dictionary in the task's
// "codedictsum.properties" (the document's settings bound to it). Without
// that file the dialog says so and ends cancelled.

#include <string>

class CQuorbinDoc;
class QWidget;

struct CSelectCodeDictDlg {
    explicit CSelectCodeDictDlg(CQuorbinDoc* document, QWidget* parent = nullptr)
        : m_pDocument(document), m_pParent(parent)
    {
    }

    CQuorbinDoc* m_pDocument;
    // Edit 1472.
    std::string m_strPrefix;
    // The chosen dictionary's number.
    int m_nDictNumber = -1;
    QWidget* m_pParent;

    // When set, answers DoModal in place of the window (tests script the
    // callers with it; the program never sets it).
    inline static int (*s_pRunner)(CSelectCodeDictDlg& dialog) = nullptr;
    int DoModal();
};
