// The result view's printing: the shown table through the print dialog to
// a printer or a PDF file, and its preview in a window of its own.

#include "asset/query/QueryView.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Table.h"
#include "table/print/TablePrintJob.h"

namespace Kestrune {

// Runs the print dialog, then the job, and finishes the document one of two ways: EndDoc when
// pages came out, AbortDoc and a message when none did.
void CQueryView::OnFilePrint()
{
    CTable* table = GetShownTable();
    if (!HasTable())
        return;
    PrintDialogData data;
    // The dialog's Selection choice is switched off, as the job below is given a page range and no
    // cell selection.
    data.flags = PD_NOSELECTION;
    data.outputFile = DefaultPdfPath(table->GetTableName());
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    if (!dc)
        return;
    CWaitCursor wait;
    CPrintInfo info;
    // Copied after ChoosePrinterDC, since the flags and pages chosen in the dialog are in data by
    // then.
    info.m_pd.flags = data.flags;
    info.m_pd.fromPage = data.fromPage;
    info.m_pd.toPage = data.toPage;
    if (PrintTableJob(*table, *dc, info) > 0) {
        // A file that cannot be written says so itself.
        (void)dc->EndDoc();
        return;
    }
    dc->AbortDoc();
    MessageBox("没有可打印的内容。", {}, MB_OK | MB_ICONINFORMATION);
}

void CQueryView::OnFilePrintPreview()
{
    CTable* table = GetShownTable();
    if (!HasTable())
        return;
    if (GetPrinterCatalog().Printers().empty()) {
        MessageBox("系统没有安装打印机!", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // One preview at a time; it goes with the view at the latest.
    if (QWidget* open = findChild<QWidget*>(QStringLiteral("preview"), Qt::FindDirectChildrenOnly))
        delete open;
    // Parented to the view, so it is destroyed with it; Qt::Window still makes it a window of its
    // own.
    auto* preview = new QWidget(this, Qt::Window);
    // The lookup above finds an open preview by this name.
    preview->setObjectName(QStringLiteral("preview"));
    preview->setWindowTitle(QStringLiteral("打印预览"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(preview);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(preview);
    auto* pages = new QPrintPreviewWidget(preview);
    layout->addWidget(bar);
    layout->addWidget(pages, 1);
    const auto add = [bar](unsigned id, const char* text) {
        QAction* action = bar->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        return action;
    };
    // close() hides the application-modal preview before the print dialog opens.
    connect(add(58116, "打印(&P)"), &QAction::triggered, preview, [this, preview] {
        preview->close();
        OnFilePrint();
    });
    connect(add(58114, "下一页(&N)"), &QAction::triggered, pages, [pages] { pages->setCurrentPage(pages->currentPage() + 1); });
    connect(add(58115, "上一页(&V)"), &QAction::triggered, pages, [pages] { pages->setCurrentPage(pages->currentPage() - 1); });
    connect(add(58117, "放大(&O)"), &QAction::triggered, pages, [pages] { pages->zoomIn(); });
    connect(add(58118, "缩小(&M)"), &QAction::triggered, pages, [pages] { pages->zoomOut(); });
    connect(add(58112, "关闭(&C)"), &QAction::triggered, preview, [preview] { preview->close(); });
    // Runs again whenever the preview needs its pages generated. The table is held by pointer, so
    // it has to outlive the preview window.
    connect(pages, &QPrintPreviewWidget::paintRequested, preview, [table](QPrinter* printer) {
        CPrinterDC dc(printer);
        if (!dc.IsOpen())
            return;
        CPrintInfo info;
        // Marks the run as a preview; the page range keeps its defaults.
        info.m_bPreview = true;
        (void)PrintTableJob(*table, dc, info);
    });
    preview->resize(900, 700);
    // show() returns at once, so the preview lives on after this method and its lambdas must not
    // capture locals by reference.
    preview->show();
}

}  // namespace Kestrune
