// The print preview of a query view (57609): the layout designer's preview
// with bar "274" takes the place of the main window's documents, and the
// main window hides its menu bar, toolbars, panes and status bar while it
// is shown. "关闭" and the preview's print give everything back, and so
// does the window closing while it previews.
#include <QMetaObject>
#include <QWidget>

#include "platform/ui/MessageSink.h"
#include "print/design/view/DesignBars.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryViewPreview.h"
#include "table/Table.h"

namespace Query {

CQueryView::Preview::~Preview()
{
    if (view && inputWatch)
        view->GetWidget()->removeEventFilter(inputWatch.get());
    view.reset();
    delete window.data();
}

void CQueryView::OnPrintPreview()
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    // One preview at a time: the main window shows only one.
    if (!table || m_pPreview || !m_pFrame)
        return;
    // The frame stops being a frame window: the preview goes over the main
    // window, not into the query window.
    m_pFrame->SetFrameFlag(false);
    table->CreateRefTable();
    OnUpdate(CQueryDoc::HINT_TABLES);
    OnUpdate(CQueryDoc::HINT_SELECTION);
    CTableView::SetTable(table, false);
    auto preview = std::make_unique<Preview>();
    Preview& p = *preview;
    p.view = std::make_unique<ZelkorPrint::CMyPreviewView>(*this, table);
    bool started = p.view->IsPreviewing();
    if (started) {
        p.router.SetEnableOnlyHandled(true);
        p.router.SetRouteProvider([&p] {
            CommandRoute route;
            route.view = p.view.get();
            route.frame = &p.commands;
            return route;
        });
        p.view->SetCloseHandler([this](bool print) { EndPrintPreview(print); });
        p.window = p.view->CreateWindow(nullptr, p.router);
        p.window->setObjectName(QStringLiteral("preview"));
        p.inputWatch = ZelkorPrint::NewDesignInputWatch(p.router);
        p.view->GetWidget()->installEventFilter(p.inputWatch.get());
        p.state.window = p.window;
        started = m_pFrame->OnSetPreviewMode(true, p.state);
    }
    if (started) {
        m_pPreview = std::move(preview);
        p.router.UpdateAll();
        p.view->GetWidget()->setFocus();
    } else {
        preview.reset();
        (void)MessageBox("命令失败。", {}, MB_OK | MB_ICONEXCLAMATION);
    }
    m_pFrame->SetFrameFlag(true);
}

void CQueryView::ClosePrintPreview()
{
    if (m_pPreview)
        EndPrintPreview(false);
}

void CQueryView::EndPrintPreview(bool print)
{
    if (!m_pPreview)
        return;
    std::unique_ptr<Preview> ended = std::move(m_pPreview);
    if (m_pFrame)
        (void)m_pFrame->OnSetPreviewMode(false, ended->state);
    ended->view->EndPreview();
    // The preview goes after the command that ended it has returned, and
    // the table prints once it is gone; the holder's end drops the call and
    // the view frees the preview with itself.
    m_pEndedPreview = std::move(ended);
    if (!m_pHolder) {
        if (print)
            OnPrintCommand();
        return;
    }
    QMetaObject::invokeMethod(
        m_pHolder,
        [this, print] {
            m_pEndedPreview.reset();
            if (print)
                OnPrintCommand();
        },
        Qt::QueuedConnection);
}

}  // namespace Query
