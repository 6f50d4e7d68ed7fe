#pragma once

// The page-setup sheet "打印页面设置" of both programs: page 319 "页面设置"
// (the paging mode and its numbers, the scales, "自动补齐空行", "自定义页面"
// with its page count, the start page number and the header rows and
// columns), page 320 "页边界设置" (margins in millimetres, centring) and,
// when a table is given, page 321 "卡片设置" (card printing, cards across
// and down, their gaps and the copies of each record), which reads and
// writes the table's card keys as CardSettings bounds them. Controls are
// named by their resource IDs, OK "1" and Cancel "2"; a spin is named by
// its own number and holds the arrows "up" and "down".
//
// A scale shows as its factor × 500 rounded (0.2 shows 100) and is stored as
// (percent div 5) × 0.01, at least 0.01. A number outside its field's range
// is refused with "请输入一个介于%d到%d之间的整数", the sheet staying open on
// the field's page with the focus in it; a disabled field whose text is no
// number of its range keeps the value it was shown with. Nothing is written
// before OK.
//
// The print module's page 319 and the report client's were specified apart
// and differ in a few names and shown controls; a PageSetupForm says which.

#include <memory>

class CTable;
class CTablePrintSetup;
class QDialog;
class QWidget;

namespace ZelkorPrint {

struct PageSetupForm {
    int typeIds[4];        // the radios of paging modes 0 … 3
    int headRowsId;        // "顶端表头行数:"
    int pagesSpinHigh;     // the spins of "页宽:" and "页高:" reach 1 … this
    bool fillEmptyShown;   // "自动补齐空行"
    bool pageBorderShown;  // "显示页边界线" (it has no effect)
};

// The print module's page 319, and the report client's.
extern const PageSetupForm kPrintModulePageSetup;
extern const PageSetupForm kClientPageSetup;

class PageSetupSheet {
public:
    PageSetupSheet(QWidget* parent, const PageSetupForm& form);
    ~PageSetupSheet();
    PageSetupSheet(const PageSetupSheet&) = delete;
    PageSetupSheet& operator=(const PageSetupSheet&) = delete;

    // Edits the print setup of a table of `rows` rows and `cols` columns
    // (the bounds of the rows' and columns' spins), with the card page over
    // the table's properties when a table is given (OK then writes the card
    // keys and marks the table's data modified); 1 when confirmed and
    // written back, 0 when cancelled (nothing changed).
    int DoSetup(CTablePrintSetup* setup, int rows, int cols, CTable* table);
    QDialog* GetDialog() const;

    // The shown form of a scale factor, and the factor of a shown percent.
    static int ScaleToPercent(float scale);
    static float PercentToScale(int percent);

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace ZelkorPrint
