#include "client/analysis/printing/ClientPrintDesigner.h"

#include <memory>

#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>

#include "client/analysis/printing/PrintObjectsClipboard.h"
#include "client/tableviews/BaseView.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PreviewPrintView.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/CommandTarget.h"
#include "print/design/view/DesignBars.h"
#include "print/design/view/MyPreviewView.h"

namespace Quarne {

std::function<void(QMainWindow&, ZelkorPrint::CMyPreviewView&, CommandRouter&)> g_printDesignerRunner;

namespace {

IPrintPreviewModeHost* g_pPreviewModeHost = nullptr;

// Enters the host's preview mode (or adds the bars alone without a host)
// and leaves it when it goes, also when the preview ends in an exception.
class PreviewModeScope {
public:
    PreviewModeScope(QMainWindow& window, CommandRouter& router) : m_pHost(g_pPreviewModeHost)
    {
        if (m_pHost)
            m_pHost->EnterPrintPreview(window, router);
        else
            ZelkorPrint::AddDesignBars(window, router, false);
    }
    ~PreviewModeScope()
    {
        if (m_pHost)
            m_pHost->LeavePrintPreview();
    }
    PreviewModeScope(const PreviewModeScope&) = delete;
    PreviewModeScope& operator=(const PreviewModeScope&) = delete;

private:
    IPrintPreviewModeHost* m_pHost;
};

// The table view's print loop as the designer asks for it.
class BaseViewPreviewAdapter : public IPreviewPrintView {
public:
    explicit BaseViewPreviewAdapter(CBaseView& view) : m_view(view) {}
    // The page as it prints: the table's paper and orientation.
    bool OnPreparePrinting(CPrintInfo* info) override { return info != nullptr && m_view.PreparePreviewPrinter(*info); }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override { (void)m_view.OnBeginPrinting(*dc, *info); }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override { (void)m_view.OnPrepareDC(*dc, *info); }
    void OnPrint(CDC* dc, CPrintInfo* info) override { m_view.OnPrint(*dc, *info); }
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override { m_view.OnEndPrinting(*dc, *info); }
    void OnEndPrintPreview() override {}

private:
    CBaseView& m_view;
};

// The window closes only through the designer's own commands or its close
// button; either way it is hidden and the caller tears it down.
struct DesignerWindow : QMainWindow {
    CommandRouter router;
    CommandTarget commands;
};

// The modal window over the view's table, in the main window's preview
// mode; true when it closed to print.
bool RunDesignerWindow(CBaseView& view, CTable* table)
{
    BaseViewPreviewAdapter adapter(view);
    DesignerWindow window;
    window.setObjectName(QStringLiteral("preview"));
    window.setWindowTitle(QStringLiteral("打印预览"));
    window.setWindowModality(Qt::ApplicationModal);
    window.resize(1000, 760);
    auto preview = std::make_unique<ZelkorPrint::CMyPreviewView>(adapter, table);
    bool print = false;
    preview->SetCloseHandler([&print, &window](bool printing) {
        print = printing;
        window.hide();
    });
    window.router.SetEnableOnlyHandled(true);
    window.router.SetRouteProvider([&window, &preview] {
        CommandRoute route;
        route.view = preview.get();
        route.frame = &window.commands;
        return route;
    });
    QWidget* content = preview->CreateWindow(&window, window.router);
    window.setCentralWidget(content);
    PreviewModeScope mode(window, window.router);
    std::unique_ptr<QObject> watch = ZelkorPrint::NewDesignInputWatch(window.router);
    preview->GetWidget()->installEventFilter(watch.get());
    window.router.UpdateAll();
    window.show();
    preview->GetWidget()->setFocus();
    if (g_printDesignerRunner) {
        g_printDesignerRunner(window, *preview, window.router);
    } else {
        QPointer<QMainWindow> watched(&window);
        QEventLoop loop;
        while (watched && watched->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    preview->GetWidget()->removeEventFilter(watch.get());
    window.hide();
    // The designer gives its page back before the window's widgets go.
    preview.reset();
    delete content;
    return print;
}

}  // namespace

void SetPrintPreviewModeHost(IPrintPreviewModeHost* host)
{
    g_pPreviewModeHost = host;
}

void RunPrintDesigner(CBaseView& view)
{
    CTable* table = view.GetTable();
    if (!table)
        return;
    // The view prints once the preview is gone and the main window out of
    // preview, with the print dialog.
    if (RunDesignerWindow(view, table))
        (void)view.OnCommand(57607);
}

void InstallPrintDesigner()
{
    InstallClientPreviewHost();
    CBaseView::s_pPrintDesigner = [](CBaseView& view) { RunPrintDesigner(view); };
}

}  // namespace Quarne
