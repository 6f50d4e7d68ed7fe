#pragma once

// The page-setup sheet "打印页面设置" of the table windows' "报表页面设置(&G)"
// and the designer's "页面设置": the sheet both programs share
// (ZelkorPrint::PageSetupSheet, whose header says what it shows and
// stores) in the client's form of page 319, with pages 319 "页面设置" and
// 320 "页边界设置" and no card page.

#include <memory>

class CTablePrintSetup;
class QDialog;
class QWidget;

namespace ZelkorPrint {
class PageSetupSheet;
}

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
    std::unique_ptr<ZelkorPrint::PageSetupSheet> m_pSheet;
};

// The sheet and the print-options dialog for the table windows and the
// task document (their commands 32817 and 40733).
void InstallTablePrintDialogs();

}  // namespace Quarne
