// The base view's print commands: print and preview of the current table
// (a PDF file is always a printer), the printer setup, the page-setup sheet
// and the page lines at the focus cell.
#include "client/tableviews/BaseView.h"

#include <QEventLoop>
#include <QPointer>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/ChildFrame.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/DirectPrintPreviewView.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Quarne {

// These three hooks are empty until something is assigned. Without this one OnPageSetup does
// nothing and its command is disabled.
std::function<int(CTablePrintSetup&, int, int)> CBaseView::s_pPageSetupSheet;
// When set, it runs the preview window in place of the event loop in OnFilePrintPreview.
std::function<void(CDirectPrintPreviewView&)> CBaseView::s_pPreviewRunner;
// When set, it takes the place of the whole built-in preview.
std::function<void(CBaseView&)> CBaseView::s_pPrintDesigner;

namespace {

// The print dialog starts on the table's printer, paper and orientation.
void PresetPrintDialog(CPageSetup& setup, PrintDialogData& data)
{
    // Leaves data untouched, as does a name the catalogue lacks. PreparePreviewPrinter reads the
    // unset hasDevSettings as its cue to use the default printer.
    if (!setup.IsPrinterExist())
        return;
    for (const PrinterEntry& entry : GetPrinterCatalog().Printers()) {
        if (entry.name != setup.m_strDevice)
            continue;
        // Driver and port come from the catalogue entry, while orientation and paper come from the
        // table's own setup.
        data.hasDevSettings = true;
        data.dev.device = entry.name;
        data.dev.driver = entry.driver;
        data.dev.port = entry.port;
        data.dev.orientation = setup.m_nOrientation;
        data.dev.paperSize = setup.m_nPaperSize;
        return;
    }
}

// The printer chosen becomes the table's, as the page setup keeps it.
void TakePrinterChoice(CPageSetup& setup, const PrintDialogData& data)
{
    // Without device settings there is no choice to copy, and the setup keeps its printer.
    if (!data.hasDevSettings)
        return;
    setup.m_strDevice = data.dev.device;
    setup.m_strDriver = data.dev.driver;
    setup.m_strPort = data.dev.port;
    setup.m_nOrientation = static_cast<std::int16_t>(data.dev.orientation);
    setup.m_nPaperSize = static_cast<std::int16_t>(data.dev.paperSize);
}

}  // namespace

void CBaseView::AddPrintCommands()
{
    AddCommand(57607, [this] { OnFilePrint(); });
    AddCommand(57609, [this] { OnFilePrintPreview(); });
    AddCommand(57606, [this] {
        if (HasCurrentTable())
            m_pCurrentTable->OnPageSetup();
    });
    AddCommand(32817, [this] { OnPageSetup(); });
    AddCommand(33110, [this] { OnPageLine(true); });
    AddCommand(33112, [this] { OnPageLine(false); });
    for (unsigned id : {57607u, 57609u, 57606u})
        AddUpdate(id, [this](CommandState& s) { s.Enable(HasCurrentTable()); });
    // Unlike the other setup command, this one also needs the sheet hook.
    AddUpdate(32817, [this](CommandState& s) { s.Enable(HasCurrentTable() && s_pPageSetupSheet != nullptr); });
    AddUpdate(33110, [this](CommandState& s) { s.Enable(CanInsertPageLine()); });
    AddUpdate(33112, [this](CommandState& s) { s.Enable(CanDeletePageLine()); });
}

// The answer here is always to go ahead, with hold left empty. Both callers declare hold before
// asking and keep it until the job or the preview is over, so a guard placed in it would last as
// long as the drawing does.
bool CBaseView::PreparePrintCommand(std::unique_ptr<CUnitDataGuard>& /*hold*/)
{
    return true;
}

std::string CBaseView::PrintJobName()
{
    return HasCurrentTable() ? m_pCurrentTable->GetTableName() : std::string();
}

// Presets the dialog from the table's page setup, lets the user choose, stores the choice back and
// prints. Each early return comes before TakePrinterChoice, so a cancelled command leaves the page
// setup as it was.
void CBaseView::OnFilePrint()
{
    if (!HasCurrentTable())
        return;
    std::unique_ptr<CUnitDataGuard> hold;
    if (!PreparePrintCommand(hold))
        return;
    // A reference, so TakePrinterChoice below writes into the printer's own page setup.
    CPageSetup& pageSetup = m_pCurrentTable->GetTablePrinter()->GetPageSetup();
    PrintDialogData data;
    data.flags = PD_NOSELECTION;
    data.outputFile = DefaultPdfPath(PrintJobName());
    PresetPrintDialog(pageSetup, data);
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    if (!dc)
        return;
    // Stored before PrintJob, so the setup already names the chosen printer when the table is
    // paged.
    TakePrinterChoice(pageSetup, data);
    CWaitCursor wait;
    CPrintInfo info;
    // PrintJob works out its range from these values: with PD_PAGENUMS set, 2 to 4 prints pages 2
    // to 4 as far as they exist; without it printing starts at page 1 and runs to the last.
    info.m_pd.flags = data.flags;
    info.m_pd.fromPage = data.fromPage;
    info.m_pd.toPage = data.toPage;
    // The result is the number of pages drawn. It is 0 for an empty table, for one without a print
    // setup, or when the range starts after the last page.
    if (PrintJob(*dc, info) > 0) {
        // A file that cannot be written says so itself.
        (void)dc->EndDoc();
        return;
    }
    // The job is dropped rather than ended, so no empty document is left behind the message.
    dc->AbortDoc();
    (void)MessageBox("没有可打印的内容。", {}, MB_OK | MB_ICONINFORMATION);
}

// Creates the device context for the table's printer or, if that is not in the catalogue, for the
// default one. False means there is no table, no printer, or no context could be made.
bool CBaseView::PreparePreviewPrinter(CPrintInfo& info)
{
    if (!HasCurrentTable() || m_pCurrentTable->GetTablePrinter() == nullptr)
        return false;
    CPageSetup& setup = m_pCurrentTable->GetTablePrinter()->GetPageSetup();
    PrintDialogData data;
    PresetPrintDialog(setup, data);
    if (!data.hasDevSettings) {
        const std::optional<PrinterEntry> fallback = GetPrinterCatalog().DefaultPrinter();
        if (!fallback)
            return false;
        data.dev.device = fallback->name;
        data.dev.driver = fallback->driver;
        data.dev.port = fallback->port;
        // Only the device is replaced; the table's orientation and paper stay in force on the
        // fallback printer.
        data.dev.orientation = setup.m_nOrientation;
        data.dev.paperSize = setup.m_nPaperSize;
    }
    info.m_pPD->dc = GetPrintDialogHost().CreatePrinterDC(data.dev);
    return info.m_pPD->dc != nullptr;
}

void CBaseView::OnFilePrintPreview()
{
    // The catalogue holds "PDF文件" on every machine: only an empty one has
    // no printer.
    if (GetPrinterCatalog().Printers().empty()) {
        (void)MessageBox("系统没有安装打印机!", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!HasCurrentTable())
        return;
    CChildFrame* frame = GetChildFrame();
    // The flag stays 0 during the preview and is set to 1 at the end. From here on no path may
    // return early, or the frame would keep the 0.
    if (frame != nullptr)
        frame->SetFrameFlag(0);
    // The cast gives null for a document of another type, and then only the reference table is
    // created.
    auto* task = dynamic_cast<CQuorbinDoc*>(GetDocument());
    if (task != nullptr && task->GetMode() != 0)
        task->OnSaveUnitData();  // the document's 40709: the view has no handler of it
    else
        m_pCurrentTable->CreateRefTable();
    // The preview draws the job again on each new layout; what the job
    // holds (a job over units: no unit's edit left to lose) lives until the
    // preview closes.
    std::unique_ptr<CUnitDataGuard> hold;
    // An empty branch instead of a return, so the frame flag is still restored below.
    if (!PreparePrintCommand(hold)) {
        // Refused with its message.
    } else if (s_pPrintDesigner) {
        s_pPrintDesigner(*this);
    } else {
        // Runs for each layout with a fresh context and print info, so the table is paged anew for
        // the printer given. It captures the view, which must therefore outlive the preview.
        auto preview = std::make_unique<CDirectPrintPreviewView>(this, [this](QPrinter* printer) {
            CPrinterDC dc(printer);
            if (!dc.IsOpen())
                return;
            CPrintInfo info;
            // Tells OnEndPrinting to keep m_bPrintSelection, so a second drawing of the preview
            // still finds it set.
            info.m_bPreview = true;
            (void)PrintJob(dc, info);
        });
        preview->setObjectName(QStringLiteral("preview"));
        preview->setWindowTitle(QStringLiteral("打印预览"));
        preview->setWindowFlag(Qt::Window);
        // Blocks the application's other windows, as the loop below goes on handling events while
        // this command is still running.
        preview->setWindowModality(Qt::ApplicationModal);
        preview->resize(900, 700);
        preview->show();
        if (s_pPreviewRunner) {
            s_pPreviewRunner(*preview);
        } else {
            // The preview's close button closes it.
            QPointer<CDirectPrintPreviewView> watched(preview.get());
            QEventLoop loop;
            // The pointer clears itself if the window is destroyed while events are handled, so it
            // is tested before isVisible. Waiting for more events keeps the loop from spinning.
            while (watched && watched->isVisible())
                loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    if (frame != nullptr)
        frame->SetFrameFlag(1);
}

void CBaseView::OnPageSetup()
{
    if (!HasCurrentTable() || !s_pPageSetupSheet || m_pCurrentTable->GetPrintSetup() == nullptr)
        return;
    // The sheet edits the print setup in place; a nonzero result reports a change, and only then
    // is the event fired.
    if (s_pPageSetupSheet(*m_pCurrentTable->GetPrintSetup(), m_pCurrentTable->GetRowCount(),
                          m_pCurrentTable->GetColumnCount()) != 0)
        m_pCurrentTable->FireEventMiscTableDesign(5);
}

bool CBaseView::CanInsertPageLine()
{
    if (!HasCurrentTable() || m_pCurrentTable->GetPrintSetup() == nullptr)
        return false;
    const CTablePrintSetup& setup = *m_pCurrentTable->GetPrintSetup();
    const CPoint box = FocusBox();
    // An axis counts only if its index is not 0 and it has no line yet, and one such axis is
    // enough. Box (3, 0) allows an insert when column 3 has no line; box (0, 0) never does.
    return (box.x != 0 && !setup.IsColPageLine(box.x)) || (box.y != 0 && !setup.IsRowPageLine(box.y));
}

bool CBaseView::CanDeletePageLine()
{
    if (!HasCurrentTable() || m_pCurrentTable->GetPrintSetup() == nullptr)
        return false;
    const CTablePrintSetup& setup = *m_pCurrentTable->GetPrintSetup();
    const CPoint box = FocusBox();
    return setup.IsRowPageLine(box.y) || setup.IsColPageLine(box.x);
}

void CBaseView::OnPageLine(bool insert)
{
    // Repeats the test behind the command's enabled state, which also ensures that the table and
    // its print setup exist before they are dereferenced below.
    if (!(insert ? CanInsertPageLine() : CanDeletePageLine()))
        return;
    CTablePrintSetup& setup = *m_pCurrentTable->GetPrintSetup();
    if (insert)
        setup.InsertPageLine(FocusBox());
    else
        setup.DeletePageLine(FocusBox());
    if (GetDocument() != nullptr)
        GetDocument()->SetModifiedFlag();
    RepaintView();
    // Page lines show only in the print layout: say what happened.
    if (CViewFrameHost* frame = GetMainFrame())
        frame->SetStatusPaneText(0, insert ? "已插入分页线" : "已删除分页线");
}

}  // namespace Quarne
