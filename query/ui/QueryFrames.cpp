#include "query/ui/QueryFrames.h"

#include <QDockWidget>
#include <QMainWindow>

#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/DirectoryView.h"
#include "query/ui/QueryCommandBars.h"
#include "query/ui/QueryView.h"
#include "query/ui/TableDialogBar.h"

namespace Query {

namespace {

bool MakeTabBar(CChildFrame& frame, int kind, CTableDialogBar*& made)
{
    CTabCtrlFactory factory;
    auto* bar = new CTableDialogBar;
    bar->SetTabCtrl(factory.CreateTabControl(kind));
    if (!bar->CreateBar(&frame)) {
        delete bar;
        return false;
    }
    made = bar;
    return true;
}

}  // namespace

CQueryDesignFrame::CQueryDesignFrame()
{
    setObjectName(QStringLiteral("Query.509"));
    setWindowTitle(QStringLiteral("查询设计"));
}

CQueryDesignFrame::~CQueryDesignFrame()
{
    TearDown();
}

CQueryDesignDoc* CQueryDesignFrame::GetDesignDocument() const
{
    return static_cast<CQueryDesignDoc*>(GetActiveDocument());
}

bool CQueryDesignFrame::OnCreate()
{
    if (!CChildFrame::OnCreate())
        return false;
    CTableDialogBar* bar = nullptr;
    if (!MakeTabBar(*this, 0, bar))
        return false;
    PlaceTabBar(bar);
    if (auto* tabs = static_cast<CQueryDesignTabControl*>(bar->GetTabCtrl()))
        tabs->SetCommandHandler([this](unsigned id) {
            if (CQueryDesignDoc* doc = GetDesignDocument())
                (void)doc->OnCommand(id);
        });
    auto* pane = new QDockWidget(m_pInner);
    pane->setObjectName(QStringLiteral("131"));
    pane->setFeatures(QDockWidget::DockWidgetMovable);
    m_pInner->addDockWidget(Qt::LeftDockWidgetArea, pane);
    ApplyPaneTheme(pane);
    m_pInner->resizeDocks({pane}, {260}, Qt::Horizontal);
    QObject::connect(pane, &QDockWidget::visibilityChanged, pane, [this](bool shown) {
        if (shown)
            OnPaneShown(131);
    });
    return true;
}

void CQueryDesignFrame::ShowDirectoryPane()
{
    OnPaneShown(131);
    if (QDockWidget* pane = GetPane(131))
        pane->show();
}

void CQueryDesignFrame::OnPaneShown(int id)
{
    if (id != 131 || m_pDirectory) {
        CChildFrame::OnPaneShown(id);
        return;
    }
    QDockWidget* pane = GetPane(131);
    CQueryDesignDoc* doc = GetDesignDocument();
    if (!pane || !doc)
        return;
    m_pDirectory = std::make_unique<CDirectoryView>(pane);
    m_pDirectory->SetDocument(doc, doc);
    m_pDirectory->SetCommandHandler([this](unsigned command) {
        if (CQueryDesignDoc* design = GetDesignDocument())
            (void)design->OnCommand(command);
    });
    QWidget* window = m_pDirectory->GetSafeHwnd();
    window->setObjectName(QStringLiteral("59650"));
    pane->setWidget(window);
    m_pDirectory->OnInitialUpdate();
    m_attached[131] = window;
}

void CQueryDesignFrame::CloseDocument()
{
    if (m_pDirectory)
        m_pDirectory->SetDocument(nullptr, nullptr);
    if (CQueryDesignDoc* doc = GetDesignDocument())
        doc->OnCloseDocument();
}

void CQueryDesignFrame::OnUpdateFrameMenu(bool activate)
{
    CQueryParam* env = g_pQueryParam;
    QMainWindow* bars = env ? env->GetCommandBars() : nullptr;
    HideQueryToolBars(bars);
    if (activate) {
        if (CQueryDesignDoc* doc = GetDesignDocument())
            doc->Activate();
        (void)UpdateTemplateQuery(bars, env ? env->GetCurTaskTime() : nullptr, env ? env->GetTaskTimeManager() : nullptr);
        if (CQueryDesignDoc* doc = GetDesignDocument())
            doc->ShowSerialCount();
    }
    CChildFrame::OnUpdateFrameMenu(activate);
}

CQueryResultFrame::CQueryResultFrame()
{
    setObjectName(QStringLiteral("Query.448"));
    setWindowTitle(QStringLiteral("查询结果"));
}

bool CQueryResultFrame::OnCreate()
{
    if (!CChildFrame::OnCreate())
        return false;
    CTableDialogBar* bar = nullptr;
    if (!MakeTabBar(*this, 1, bar))
        return false;
    PlaceTabBar(bar);
    return true;
}

void CQueryResultFrame::OnUpdateFrameMenu(bool activate)
{
    QMainWindow* bars = g_pQueryParam ? g_pQueryParam->GetCommandBars() : nullptr;
    HideQueryToolBars(bars);
    if (activate)
        UpdateResultQuery(bars);
    CChildFrame::OnUpdateFrameMenu(activate);
}

}  // namespace Query
