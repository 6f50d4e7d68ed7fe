/*
 * Runs a printable job on a real printer, or in a preview window that repaints it on demand. Print
 * and the preview share RunnerPrintPages, which prepares the job and then draws its pages in
 * order. The preview first prepares the job on a measuring PDF device to learn whether it has
 * pages, and prepares it again at each repaint. A print asked for in the preview starts after that
 * window has closed.
 */
#include "print/TablePrintRunner.h"

#include <algorithm>
#include <memory>

#include <QDialog>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/MessageSink.h"
#include "print/PrintTable.h"
#include "print/TablePrintPropertySheet.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrinter.h"

namespace Pelandro {

std::function<void(QWidget&)> CTablePrintRunner::s_pPreviewRunner;

namespace {

// Every page of the job's range, each on a page of its own; the pages
// printed.
int RunnerPrintPages(IPrintTable& job, CDC& dc, CPrintInfo& info)
{
    job.OnBeginPrinting(&dc, &info);
    const unsigned last = info.GetMaxPage();
    if (last == 0)
        return 0;
    const bool range = (info.m_pPD->flags & PD_PAGENUMS) != 0;
    // Page numbers start at 1, and the range is cut to the job: 0 to 20 of a 12-page job prints 1
    // to 12. A range that starts behind the last page prints nothing.
    const unsigned from = range ? std::max(info.m_pPD->fromPage, 1u) : 1u;
    const unsigned to = range ? std::min(info.m_pPD->toPage, last) : last;
    int printed = 0;
    for (unsigned page = from; page <= to; ++page) {
        // The page break goes between pages, so three pages need two NewPage calls. When one
        // fails, the pages drawn so far are still counted.
        if (printed > 0 && !dc.NewPage())
            break;
        info.m_nCurPage = page;
        job.OnPrint(&dc, &info);
        ++printed;
    }
    return printed;
}

bool RunnerDefaultPageSetup(CTable& table)
{
    CTablePrintPropertySheet sheet;
    return sheet.DoSetup(table.GetPrintSetup(), table.GetRowCount(), table.GetColumnCount(), &table) != 0;
}

// The preview's paper: the table's.
void RunnerSetPaper(QPrinter& printer, const CPageSetup& setup)
{
    // The stored paper size is read as a Windows paper number, so 9 gives A4. A number Qt does not
    // know comes back as Custom and is shown as A4 too.
    const QPageSize::PageSizeId id = QPageSize::id(setup.m_nPaperSize);
    printer.setPageSize(QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id));
    printer.setPageOrientation(setup.m_nOrientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Full-page mode puts the origin at the corner of the paper, so the printer's own margins do
    // not shift the drawing.
    printer.setFullPage(true);
}

}  // namespace

CTablePrintRunner::CTablePrintRunner() : m_pageSetup(RunnerDefaultPageSetup) {}

CTablePrintRunner::~CTablePrintRunner() = default;

int CTablePrintRunner::Print(IPrintTable& job, CTable& table)
{
    if (!table.GetTablePrinter())
        return 0;
    CPageSetup& setup = table.GetTablePrinter()->GetPageSetup();
    CPrintInfo info;
    info.m_pd.flags = PD_NOSELECTION;
    info.m_pd.outputFile = DefaultPdfPath(m_strJobName.empty() ? table.GetTableName() : m_strJobName);
    // A confirmed dialog without a device counts as cancelled. The printer is released on this
    // path as well.
    if (!setup.DoPreparePrinting(&info) || !info.m_pd.dc) {
        setup.FreeCurrentPrinter(&info);
        return 0;
    }
    CDC& dc = *info.m_pd.dc;
    const int printed = RunnerPrintPages(job, dc, info);
    // A job of no page leaves no file; a file that cannot be written says
    // so itself.
    int result = 0;
    // EndDoc is tried when at least one page was printed. AbortDoc therefore covers both an empty
    // job and a document that failed to finish, and both return 0.
    if (printed > 0 && dc.EndDoc())
        result = printed;
    else
        dc.AbortDoc();
    // The device belongs to the print info, so the document is ended or aborted before the printer
    // is released.
    setup.FreeCurrentPrinter(&info);
    return result;
}

void CTablePrintRunner::Preview(IPrintTable& job, CTable& table, QWidget* parent)
{
    if (!table.GetTablePrinter())
        return;
    const CPageSetup& setup = table.GetTablePrinter()->GetPageSetup();
    {
        // The pages are counted first: a job without pages shows nothing.
        CPdfDC measure("", setup.m_nPaperSize, setup.m_nOrientation);
        CPrintInfo info;
        info.m_bPreview = true;
        job.OnBeginPrinting(&measure, &info);
        if (info.GetMaxPage() == 0)
            return;
    }

    QDialog window(parent);
    window.setObjectName(QStringLiteral("preview"));
    window.setWindowTitle(QStringLiteral("打印预览"));
    window.setWindowModality(Qt::ApplicationModal);
    window.resize(900, 700);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    RunnerSetPaper(printer, setup);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(&window);
    bar->setObjectName(QStringLiteral("274"));
    auto* buttons = new QHBoxLayout(bar);
    auto* pages = new QPrintPreviewWidget(&printer, &window);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(bar);
    layout->addWidget(pages, 1);

    // Qt emits this signal whenever the preview is generated anew. Each time gets a fresh print
    // info and a full OnBeginPrinting, which is how changed margins or paper lead to a new page
    // count. The job is captured by reference and must outlive the window.
    QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &window, [&job](QPrinter* target) {
        CPrinterDC dc(target);
        if (!dc.IsOpen())
            return;
        CPrintInfo info;
        info.m_bPreview = true;
        (void)RunnerPrintPages(job, dc, info);
        (void)dc.EndDoc();
    });
    bool print = false;
    // The command number becomes the object name, so a button can be looked up in the window by
    // its number.
    const auto add = [&](unsigned id, const char* text, std::function<void()> act) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::number(id));
        button->setText(QString::fromUtf8(text));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, &window, std::move(act));
    };
    // The click records the wish and closes the window; the printing itself waits until the
    // preview has ended.
    add(58116, "打印(&P)", [&] {
        print = true;
        window.close();
    });
    // Preview pages count from 1, so going back from page 1 stays there.
    add(58115, "上一页(&V)", [pages] { pages->setCurrentPage(std::max(pages->currentPage() - 1, 1)); });
    add(58114, "下一页(&N)", [pages] {
        pages->setCurrentPage(std::min(pages->currentPage() + 1, std::max(pages->pageCount(), 1)));
    });
    add(58117, "放大(&O)", [pages] { pages->zoomIn(); });
    add(58118, "缩小(&M)", [pages] { pages->zoomOut(); });
    add(58112, "关闭(&C)", [&window] { window.close(); });
    // A cancelled setup returns before anything is repainted.
    add(40624, "页面设置", [&, pages] {
        if (!m_pageSetup || !m_pageSetup(table))
            return;
        const int shown = pages->currentPage();
        RunnerSetPaper(printer, table.GetTablePrinter()->GetPageSetup());
        pages->updatePreview();
        // The page in view is kept where it still exists: page 8 of 10 becomes page 5 when the new
        // setup leaves 5. The inner max keeps the upper bound at 1 or more, since std::clamp needs
        // its bounds in order.
        pages->setCurrentPage(std::clamp(shown, 1, std::max(pages->pageCount(), 1)));
    });
    buttons->addStretch();

    // The hook replaces the modal loop, so the pages are generated explicitly before it sees the
    // window.
    if (s_pPreviewRunner) {
        window.show();
        pages->updatePreview();
        s_pPreviewRunner(window);
        window.close();
    } else {
        window.exec();
    }
    // A hook that clicked the print button leads here too, so it also starts a real print.
    if (print)
        (void)Print(job, table);
}

}  // namespace Pelandro
