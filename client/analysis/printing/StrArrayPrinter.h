#pragma once

// Dialog 3579 "打印": prints text lines (the audit messages) on the printer
// it shows, by default the catalogue's default printer ("PDF文件" on a
// machine without printers). The pages are counted on that printer
// ("全部，共 %d 张"); "选择范围：" prints pages from..to; "设置打印机" picks
// another printer. A PDF printer without a file asks for one on "确认".

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace Quarne {

class CStrArrayLayout;

class CStrArrayPrinter {
public:
    explicit CStrArrayPrinter(QWidget* parent = nullptr);
    ~CStrArrayPrinter();
    CStrArrayPrinter(const CStrArrayPrinter&) = delete;
    CStrArrayPrinter& operator=(const CStrArrayPrinter&) = delete;

    int DoModal();

    std::vector<std::string> m_lines;
    std::string m_strTitle;
    bool m_bNumberLines = true;
    bool m_bTabColumns = false;

private:
    struct Window;
    CStrArrayLayout MakeLayout() const;
    void OnInitDialog();
    void CountPages();
    void OnSetupPrinter();
    void OnOK();

    std::unique_ptr<Window> m_pWindow;
    int m_nPageCount = 0;
};

// The audit pane's 40239 prints its lines through the dialog.
void InstallTextPrinting();

}  // namespace Quarne
