#pragma once

// "改变网格大小" (383): the spacing of the designer's guide grid, in screen
// pixels, chosen on one of three tabs: "缩放比例" (a percentage of the base
// grid size), "倍数缩放" (a multiple of the current size) and "高级比例"
// (new : screen, times the current size). A result below one pixel is
// refused by the range of the multiple and the ratio, so the grid always
// keeps a spacing of at least 1.
//
// Controls by object name: "1312" the tabs; "1004" the percentages; "1318"
// the multiple; "1315" and "1316" new and screen grid size; "1" and "2".

#include <memory>

class QDialog;
class QWidget;

namespace ZelkorPrint {

class CDlgResetGridSize {
public:
    explicit CDlgResetGridSize(QWidget* parent = nullptr);
    ~CDlgResetGridSize();
    CDlgResetGridSize(const CDlgResetGridSize&) = delete;
    CDlgResetGridSize& operator=(const CDlgResetGridSize&) = delete;

    // IDOK (m_nGridSize holds the new spacing) or IDCANCEL.
    int DoModal();
    // Fills the controls and shows the first tab.
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    // Shows the controls of the tab (0 to 2).
    void OnSelectTab(int tab);
    QDialog* GetSafeHwnd() const;

    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nGridSize = 60;
    int m_nBaseGridSize = 60;
    int m_nNewGridSize = 1;
    int m_nScreenGridSize = 1;
    float m_fMultiple = 1.0f;

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

} // namespace ZelkorPrint
