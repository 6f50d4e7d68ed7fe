#pragma once

// The page-setup sheet "打印页面设置": page 319 "页面设置" (the paging mode
// and its numbers, the scales, "自动补齐空行", "自定义页面" with its page
// count, the start page number and the header rows and columns), page 320
// "页边界设置" (margins in millimetres, centring) and, when a table is given,
// page 321 "卡片设置" (card printing, cards across and down, their gaps and
// the copies of each record), which reads and writes the table's card keys
// "EnablePrintCard", "HoriNum", "HoriDistance", "VertDistance", "VertNum"
// and "PrintNum". Controls are named by their resource IDs, OK "1" and
// Cancel "2"; a spin is named by its own number and holds the arrows "up"
// and "down".
//
// A scale shows as its factor × 500 rounded (0.2 shows 100) and is stored as
// (percent div 5) × 0.01, at least 0.01. A number outside its field's range
// is refused with "请输入一个介于%d到%d之间的整数", the sheet staying open on
// the field's page with the focus in it. Nothing is written before OK.

#include <memory>

#include "print/PelandroExport.h"

class CTable;
class CTablePrintSetup;
class QDialog;
class QWidget;

namespace Pelandro {

class CTablePrintPropertySheet {
public:
    PELANDRO_API explicit CTablePrintPropertySheet(QWidget* parent = nullptr);
    PELANDRO_API ~CTablePrintPropertySheet();
    CTablePrintPropertySheet(const CTablePrintPropertySheet&) = delete;
    CTablePrintPropertySheet& operator=(const CTablePrintPropertySheet&) = delete;

    // Edits the print setup of a table of `rows` rows and `cols` columns
    // (the bounds of the rows' and columns' spins); 1 when confirmed and
    // written back, 0 when cancelled (nothing changed).
    PELANDRO_API int DoSetup(CTablePrintSetup* setup, int rows, int cols);
    // As above, with the card page over the table's properties; OK writes
    // the card keys and marks the table's data modified.
    PELANDRO_API int DoSetup(CTablePrintSetup* setup, int rows, int cols, CTable* table);
    PELANDRO_API QDialog* GetSafeHwnd() const;

    // The shown form of a scale factor, and the factor of a shown percent.
    PELANDRO_API static int ScaleToPercent(float scale);
    PELANDRO_API static float PercentToScale(int percent);

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Pelandro
