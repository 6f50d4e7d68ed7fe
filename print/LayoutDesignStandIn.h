#pragma once

// The window "打印设计" on a table until the table view's own designer
// takes it over: the design surface shows the table's page as it prints
// (through CPrintTable, a card with the design's values), with the draw
// objects of the table's print setup on it; barcodes have their tool and
// their dialog. "打印预览" (57609) and "打印..." (57607) on the page bar hand
// the job to the owner, which prints the table with its layout; the pages
// are counted again afterwards, as the page setup may have changed.

#include <functional>
#include <memory>

#include "platform/types/Geometry.h"
#include "print/PelandroExport.h"

class CTable;
class QMainWindow;
class QWidget;

namespace ZelkorPrint {
class LayoutDesignWindow;
}

namespace Pelandro {

class CPrintTable;

class PELANDRO_API CLayoutDesignStandIn {
public:
    // Runs the owner's print job over the table: preview or print.
    using PrintJob = std::function<void(bool preview)>;

    CLayoutDesignStandIn(CTable& table, PrintJob job);
    ~CLayoutDesignStandIn();
    CLayoutDesignStandIn(const CLayoutDesignStandIn&) = delete;
    CLayoutDesignStandIn& operator=(const CLayoutDesignStandIn&) = delete;

    CTable& GetTable() const { return m_table; }
    QMainWindow* GetWindow() const;
    // The page's widget and a logical point of the page in it (pixels).
    QWidget* GetPage() const;
    CPoint PageToWidget(CPoint logical) const;
    // The bars' buttons follow the layout and the selection.
    void UpdateCommands();
    // Shows the window (again) and brings it to the front.
    void Show();
    // Counts the table's pages afresh and sizes the page by its paper.
    void Recount();

    struct Owner;

private:
    CTable& m_table;
    PrintJob m_job;
    std::unique_ptr<CPrintTable> m_pPage;
    std::unique_ptr<ZelkorPrint::LayoutDesignWindow> m_pDesign;
    std::unique_ptr<Owner> m_pOwner;
};

}  // namespace Pelandro
