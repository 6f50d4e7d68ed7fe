/*
 * Joins a design window to a table's printed page: the canvas asks back for page painting and
 * object editing, and CPrintTable prints the page into the canvas's device context. Preview and
 * print go from the window's commands through the owner target to the caller's job. Recount then
 * measures the paper again, which updates page size, page count and buttons.
 */
#include "print/LayoutDesignStandIn.h"

#include <algorithm>
#include <list>

#include <QMainWindow>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/CommandTarget.h"
#include "print/PrintTable.h"
#include "print/design/barcode/BarcodeDlg.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/barcode/PrintBarCodeTool.h"
#include "print/design/view/LayoutDesignCanvas.h"
#include "print/design/view/LayoutDesignWindow.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Pelandro {

struct CLayoutDesignStandIn::Owner : CommandTarget {};

CLayoutDesignStandIn::CLayoutDesignStandIn(CTable& table, PrintJob job)
    : m_table(table), m_job(std::move(job)), m_pPage(std::make_unique<CPrintTable>(&table, nullptr, nullptr)),
      m_pOwner(std::make_unique<Owner>())
{
    ZelkorPrint::InstallBarCodeTool();
    m_pDesign = std::make_unique<ZelkorPrint::LayoutDesignWindow>(table.GetPrintSetup());
    ZelkorPrint::LayoutDesignCanvas& canvas = m_pDesign->GetCanvas();
    // False for an object that is no barcode, and for null, as the cast gives null for both.
    canvas.SetObjectEditor([](QWidget* parent, CTablePrintSetup* setup, CDrawBase* object) {
        auto* barcode = dynamic_cast<CDrawBarCode*>(object);
        return barcode && EditBarCodeProperties(parent, setup, barcode);
    });
    canvas.SetPagePainter([this](CDC& dc, int page) {
        // Recount shows at least one page even when the table has none; that page stays blank.
        if (m_pPage->GetPageCount() <= 0)
            return;
        CPrintInfo info;
        info.m_bPreview = true;
        info.SetMaxPage(static_cast<unsigned>(m_pPage->GetPageCount()));
        // The canvas counts pages from 0, the print info from 1: page 0 prints as page 1.
        info.m_nCurPage = static_cast<unsigned>(page + 1);
        // The surface draws the objects itself, in its own mapping, where
        // the mouse finds them: the page is printed without them (at the
        // print's zoom they would show a second time, beside), and they get
        // what the printer gives them before drawing.
        std::list<CDrawBase*>& objects = *m_table.GetPrintSetup()->GetObjects();
        // Swaps the objects back when the painter is left, also by an exception. Until then the
        // print setup's list is empty, which is why the loop below goes over kept.
        struct Aside {
            std::list<CDrawBase*>& objects;
            std::list<CDrawBase*> kept;
            ~Aside() { objects.swap(kept); }
        } aside{objects, {}};
        aside.kept.swap(objects);
        // Printing may change the mapping and the selected objects; the canvas gets its context
        // back as it was.
        const int state = dc.SaveDC();
        m_pPage->OnPrint(&dc, &info);
        dc.RestoreDC(state);
        for (CDrawBase* object : aside.kept) {
            if (object->IsBindToTable())
                object->AdjustPosition();
            object->SetDealText(object->GetText());
        }
    });
    // Ends a tool in use before the job starts. Without a job only the recount is done.
    const auto run = [this](bool preview) {
        m_pDesign->GetCanvas().CancelTool();
        if (m_job)
            m_job(preview);
        Recount();
    };
    m_pOwner->AddCommand(57609, [run] { run(true); });
    m_pOwner->AddCommand(57607, [run] { run(false); });
    // The window gets a plain pointer; the owner stays with this class and has to outlive the
    // window.
    m_pDesign->SetOwnerTarget(m_pOwner.get());
    m_pDesign->AddOwnerCommand(57609, "打印预览");
    m_pDesign->AddOwnerCommand(57607, "打印...");
    Recount();
}

// Left to themselves the members would go in reverse order, m_pOwner first, while the window still
// holds its pointer.
CLayoutDesignStandIn::~CLayoutDesignStandIn()
{
    // The window goes before the page it paints.
    m_pDesign.reset();
}

QMainWindow* CLayoutDesignStandIn::GetWindow() const
{
    return m_pDesign->GetWindow();
}

QWidget* CLayoutDesignStandIn::GetPage() const
{
    return m_pDesign->GetCanvas().GetWidget();
}

// LPtoDP converts in place, so the by-value parameter serves as the result.
CPoint CLayoutDesignStandIn::PageToWidget(CPoint logical) const
{
    m_pDesign->GetCanvas().LPtoDP(logical);
    return logical;
}

void CLayoutDesignStandIn::UpdateCommands()
{
    m_pDesign->GetRouter().UpdateAll();
}

void CLayoutDesignStandIn::Show()
{
    QMainWindow* window = GetWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

void CLayoutDesignStandIn::Recount()
{
    ZelkorPrint::LayoutDesignCanvas& canvas = m_pDesign->GetCanvas();
    // Without printer or print setup the canvas keeps its last size and page count.
    if (!m_table.GetTablePrinter() || !m_table.GetPrintSetup())
        return;
    const CPageSetup& setup = m_table.GetTablePrinter()->GetPageSetup();
    // The pages are counted on the table's paper, as the print job counts
    // them; the page is shown at the paper's size.
    CPdfDC measure("", setup.m_nPaperSize, setup.m_nOrientation);
    CPrintInfo info;
    info.m_bPreview = true;
    // Has to come before GetPageCount below, as it lays the table out for this paper.
    m_pPage->OnBeginPrinting(&measure, &info);
    const int perInchX = std::max(measure.GetDeviceCaps(LOGPIXELSX), 1);
    const int perInchY = std::max(measure.GetDeviceCaps(LOGPIXELSY), 1);
    // Page units are 1/360 inch: 2480 dots at 300 per inch give 2480 * 360 / 300 = 2976. The long
    // long factor keeps the product from overflowing, and the minimum of 1 above prevents a
    // division by zero.
    canvas.SetPageSize(CSize(static_cast<int>(measure.GetDeviceCaps(PHYSICALWIDTH) * 360LL / perInchX),
                             static_cast<int>(measure.GetDeviceCaps(PHYSICALHEIGHT) * 360LL / perInchY)));
    canvas.SetPageCount(std::max(1, m_pPage->GetPageCount()));
    UpdateCommands();
    canvas.RedrawView();
}

}  // namespace Pelandro
