#pragma once

// The page-setup sheet "打印页面设置" of the print module: the sheet both
// programs share (ZelkorPrint::PageSetupSheet, whose header says what it
// shows and stores) in the print module's form of page 319, pages 319,
// 320 and, when a table is given, the card page 321 over the table's card
// keys "EnablePrintCard", "HoriNum", "HoriDistance", "VertDistance",
// "VertNum" and "PrintNum".

#include <memory>

#include "print/PelandroExport.h"

class CTable;
class CTablePrintSetup;
class QDialog;
class QWidget;

namespace ZelkorPrint {
class PageSetupSheet;
}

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
    std::unique_ptr<ZelkorPrint::PageSetupSheet> m_pSheet;
};

}  // namespace Pelandro
