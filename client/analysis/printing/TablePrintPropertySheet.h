#pragma once

// The page-setup sheet "打印页面设置" of the table windows' "报表页面设置(&G)":
// page 319 "页面设置" (the paging mode and its numbers, "自动补齐空行",
// "自定义页面" with its page count, the start page number and the heading
// rows and columns repeated on every page) and page 320 "页边界设置" (the
// margins in millimetres and the centring). Controls are named by their
// resource IDs, OK "1" and Cancel "2".
//
// A scale shows as its factor × 500 rounded (0.2 shows 100) and is stored
// as (percent div 5) × 0.01, at least 0.01. A number out of its field's
// range is refused with "请输入一个介于%d到%d之间的整数", the sheet staying
// open on the field's page with the focus in it; a disabled field keeps
// the value it was given when its text is no number of its range.

#include <memory>

class CTablePrintSetup;
class QDialog;
class QWidget;

namespace Quarne {

class CTablePrintPropertySheet {
public:
    explicit CTablePrintPropertySheet(QWidget* parent = nullptr);
    ~CTablePrintPropertySheet();
    CTablePrintPropertySheet(const CTablePrintPropertySheet&) = delete;
    CTablePrintPropertySheet& operator=(const CTablePrintPropertySheet&) = delete;

    // Edits the print setup of a table of `rows` rows and `cols` columns
    // (the bounds of the rows' and columns' spins); nonzero when confirmed
    // and written back, 0 when cancelled (nothing changed).
    int DoSetup(CTablePrintSetup* setup, int rows, int cols);
    QDialog* GetSafeHwnd() const;

    // The shown form of a scale factor, and the factor of a shown percent.
    static int ScaleToPercent(float scale);
    static float PercentToScale(int percent);

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

// The sheet and the print-options dialog for the table windows and the
// task document (their commands 32817 and 40733).
void InstallTablePrintDialogs();

}  // namespace Quarne
