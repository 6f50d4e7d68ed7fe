#include "print/PrintFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>

#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/CommandTarget.h"
#include "print/PrintHostServices.h"
#include "print/PrintView.h"
#include "print/TablePrintPropertySheet.h"
#include "print/design/barcode/BarcodeDlg.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/barcode/PrintBarCodeTool.h"
#include "print/design/view/DesignBars.h"
#include "print/design/view/MyPreviewView.h"
#include "print/design/view/PreviewHost.h"
#include "table/Table.h"

namespace Pelandro {

namespace {

// This program's part of the designer: the page-setup sheet with its card
// page, and the barcode's own dialog.
class PelandroPreviewHost : public ZelkorPrint::PreviewHost {
public:
    bool PageSetup(QWidget* parent, CTable& table) override
    {
        CTablePrintPropertySheet sheet(parent);
        return sheet.DoSetup(table.GetPrintSetup(), table.GetRowCount(), table.GetColumnCount(), &table) != 0;
    }
    bool EditObject(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object) override
    {
        auto* barcode = dynamic_cast<CDrawBarCode*>(object);
        return barcode && EditBarCodeProperties(parent, setup, barcode);
    }
};

PelandroPreviewHost g_previewHost;

// The program's main window: the active window's top-level window, else
// the first visible top-level window.
QWidget* FrameMainWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active->window();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->isModal())
            return widget;
    return nullptr;
}

}  // namespace

struct PrintFrameBarKeys : QObject {
    CPrintFrame* frame;
    explicit PrintFrameBarKeys(CPrintFrame* owner) : frame(owner) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        ZelkorPrint::CMyPreviewView* preview = frame->GetPreview();
        if (event->type() != QEvent::KeyPress || !preview)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        preview->OnKeyDown(key->key(), key->isAutoRepeat());
        return true;
    }
};

struct CPrintFrame::Window : QMainWindow {
    std::unique_ptr<CPrintFrame> frame;
    CommandRouter router;
    CommandTarget commands;
    QStackedWidget* stack = nullptr;
    std::unique_ptr<QObject> inputWatch;
    std::unique_ptr<PrintFrameBarKeys> barKeys;
    QPointer<QWidget> mainWindow;
    QPointer<QWidget> dialog;

    void closeEvent(QCloseEvent* event) override
    {
        if (frame)
            frame->GiveBackWindows();
        event->accept();
    }
    ~Window() override
    {
        // The view and the designer go before the widgets they show in.
        frame.reset();
    }
};

CPrintFrame::CPrintFrame() : m_pWindow(new Window), m_pView(std::make_unique<CPrintView>())
{
    ZelkorPrint::InstallBarCodeTool();
    ZelkorPrint::PreviewHost::Install(&g_previewHost);
    Window& w = *m_pWindow;
    w.frame.reset(this);
    w.setObjectName(QStringLiteral("CPrintFrame"));
    w.setAttribute(Qt::WA_DeleteOnClose);
    w.setWindowTitle(QStringLiteral("打印预览"));
    w.setWindowIcon(QApplication::windowIcon());
    // Remembered and disabled before the window exists, so that the window
    // itself is never taken for the main window.
    w.dialog = QApplication::activeModalWidget();
    w.mainWindow = FrameMainWindow();
    if (w.dialog == w.mainWindow)
        w.mainWindow = nullptr;
    if (w.dialog)
        w.dialog->setEnabled(false);
    if (w.mainWindow)
        w.mainWindow->setEnabled(false);

    w.stack = new QStackedWidget(&w);
    w.setCentralWidget(w.stack);
    if (m_pView->Create(w.stack))
        w.stack->addWidget(m_pView->GetWindow());
    m_pView->SetFrameCloser([this] { Close(); });

    w.commands.AddCommand(57609, [this] { (void)OnFilePrintPreview(); });
    w.commands.AddCommand(57607, [this] { OnFilePrint(); });
    w.commands.AddCommand(57608, [this] { OnFilePrint(); });
    // Sent by the preview's print before it closes.
    w.commands.AddCommand(190, [this] { m_pView->OnPreviewPrint(); });
    w.router.SetEnableOnlyHandled(true);
    w.router.SetRouteProvider([this] {
        CommandRoute route;
        route.view = m_pPreview.get();
        route.frame = &m_pWindow->commands;
        return route;
    });
    ZelkorPrint::AddDesignBars(w, w.router);
    // Keys reaching a toolbar go to the designer while it is shown.
    w.barKeys = std::make_unique<PrintFrameBarKeys>(this);
    for (const char* bar : {"153", "146"})
        if (QWidget* toolbar = w.findChild<QWidget*>(QString::fromUtf8(bar)))
            toolbar->installEventFilter(w.barKeys.get());
    if (PrintHostServices* services = PrintHostServices::Get())
        services->ApplyWindowTheme();
    w.router.UpdateAll();
}

void CPrintFrame::DropEndedPreview()
{
    m_pEnded.reset();
    delete m_pEndedWindow;
    m_pEndedWindow = nullptr;
}

CPrintFrame::~CPrintFrame()
{
    DropEndedPreview();
    if (m_pPreview) {
        QWidget* shown = m_pPreviewWindow;
        m_pPreview.reset();
        delete shown;
    }
    m_pView.reset();
    GiveBackWindows();
}

QMainWindow* CPrintFrame::GetWindow() const
{
    return m_pWindow;
}

CommandRouter& CPrintFrame::GetRouter() const
{
    return m_pWindow->router;
}

CPrintFrame* CPrintFrame::FromWindow(QWidget* window)
{
    auto* frame = dynamic_cast<Window*>(window);
    return frame ? frame->frame.get() : nullptr;
}

void CPrintFrame::GiveBackWindows()
{
    if (m_pView) {
        m_pView->ReleaseScriptEngine();
        m_pView->ReleaseTables();
    }
    // Closed while the designer is shown (not from its own commands, which
    // end it first): it goes now, before the tables it edits may go.
    if (m_pPreview) {
        QWidget* shown = m_pPreviewWindow;
        m_pPreviewWindow = nullptr;
        m_pPreview.reset();
        delete shown;
    }
    Window& w = *m_pWindow;
    // In the reverse order of taking them.
    if (w.mainWindow) {
        w.mainWindow->setEnabled(true);
        w.mainWindow->raise();
        w.mainWindow->activateWindow();
    }
    if (w.dialog) {
        w.dialog->setEnabled(true);
        w.dialog->raise();
        w.dialog->activateWindow();
    }
    w.mainWindow = nullptr;
    w.dialog = nullptr;
}

void CPrintFrame::Close()
{
    GiveBackWindows();
    m_pWindow->close();
}

bool CPrintFrame::OnFilePrintPreview()
{
    CTable* table = m_pView->GetTable();
    if (m_pPreview || !table)
        return false;
    table->CreateRefTable();
    Window& w = *m_pWindow;
    m_pPreview = std::make_unique<ZelkorPrint::CMyPreviewView>(*m_pView, table);
    if (!m_pPreview->IsPreviewing()) {
        // The job could not be prepared: the framework's failed command,
        // and the window stays with its table.
        m_pPreview.reset();
        (void)MessageBox("命令失败。", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_pPreview->SetCloseHandler([this](bool print) { EndPreview(print); });
    m_pPreviewWindow = m_pPreview->CreateWindow(w.stack, w.router);
    w.stack->addWidget(m_pPreviewWindow);
    w.stack->setCurrentWidget(m_pPreviewWindow);
    w.inputWatch = ZelkorPrint::NewDesignInputWatch(w.router);
    m_pPreview->GetWidget()->installEventFilter(w.inputWatch.get());
    m_pPreview->GetWidget()->setFocus();
    w.router.UpdateAll();
    return true;
}

void CPrintFrame::EndPreview(bool print)
{
    Window& w = *m_pWindow;
    if (print)
        w.router.Execute(190);
    // The designer goes after the command that ended it has returned.
    QWidget* shown = m_pPreviewWindow;
    m_pPreviewWindow = nullptr;
    m_pPreview->GetWidget()->removeEventFilter(w.inputWatch.get());
    DropEndedPreview();
    m_pEnded = std::move(m_pPreview);
    m_pEndedWindow = shown;
    QMetaObject::invokeMethod(&w, [this] { DropEndedPreview(); }, Qt::QueuedConnection);
    if (m_pView->GetWindow())
        w.stack->setCurrentWidget(m_pView->GetWindow());
    w.router.UpdateAll();
    m_pEnded->EndPreview();
    if (print)
        OnFilePrint();
}

void CPrintFrame::OnFilePrint()
{
    (void)m_pView->OnFilePrint();
}

namespace {
CPrintFrame* ShowPrintWindow(CPrintFrame* frame, bool preview)
{
    QMainWindow* window = frame->GetWindow();
    frame->GetView().OnUpdate();
    if (preview) {
        window->showMaximized();
        window->raise();
        window->activateWindow();
        // A preview that cannot start leaves the window as it is.
        (void)frame->OnFilePrintPreview();
        return frame;
    }
    frame->OnFilePrint();  // closes the window
    return nullptr;
}
}  // namespace

CPrintFrame* OpenPrintWindow(CTable* table, IPrintDataSource* source, bool preview)
{
    auto* frame = new CPrintFrame();  // owned by its window
    frame->GetView().SetTable(table, true);
    if (source)
        frame->GetView().SetPrintDataSource(source);
    return ShowPrintWindow(frame, preview);
}

CPrintFrame* OpenPrintWindow(std::vector<CTable*> tables, bool preview)
{
    auto* frame = new CPrintFrame();
    frame->GetView().SetTableSet(tables, true);
    return ShowPrintWindow(frame, preview);
}

}  // namespace Pelandro
