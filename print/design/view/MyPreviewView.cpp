#include "print/design/view/MyPreviewView.h"

#include <algorithm>
#include <list>

#include <QAction>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PreviewPrintView.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/design/DesignerActions.h"
#include "print/design/view/PreviewHost.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace ZelkorPrint {

namespace {
PreviewHost* g_pPreviewHost = nullptr;

// The page's scale at each zoom state, of 96 pixels per inch.
constexpr int kZoomNum[] = {1, 3, 2};
constexpr int kZoomDen[] = {1, 2, 1};

const struct {
    unsigned id;
    const char* text;
} kPreviewBar[] = {
    {58116, "打印(&P)"}, {58115, "上一页(&V)"}, {58114, "下一页(&N)"}, {58113, "多页(&Y)"},
    {58117, "放大(&O)"}, {58118, "缩小(&M)"}, {58112, "关闭(&C)"}, {40624, "页面设置"},
    {40623, "打印设置"}, {40620, "显示公式"},
};
} // namespace

PreviewHost::~PreviewHost() = default;

bool PreviewHost::EditClipboard(unsigned /*id*/, CTable& /*table*/, PrintDrawObjAdapter* /*view*/)
{
    return false;
}

PreviewHost* PreviewHost::Get()
{
    return g_pPreviewHost;
}

void PreviewHost::Install(PreviewHost* host)
{
    g_pPreviewHost = host;
}

CMyPreviewView::CMyPreviewView(IPreviewPrintView& view, CTable* table)
    : LayoutDesignCanvas(table ? table->GetPrintSetup() : nullptr), m_view(view), m_pTable(table)
{
    SetPagePainter([this](CDC& dc, int page) { PaintPage(dc, page); });
    SetObjectEditor([](QWidget* parent, CTablePrintSetup* setup, CDrawBase* object) {
        PreviewHost* host = PreviewHost::Get();
        return host && host->EditObject(parent, setup, object);
    });
    AddPreviewCommands();
    Recount();
}

CMyPreviewView::~CMyPreviewView()
{
    CancelTool();
    // The page's widget is the view's: the scroll area gives it back before
    // the caller deletes the window.
    if (auto* scroll = static_cast<QScrollArea*>(m_pScroll))
        scroll->takeWidget();
}

QWidget* CMyPreviewView::CreateWindow(QWidget* parent, CommandRouter& router)
{
    auto* window = new QWidget(parent);
    window->setObjectName(QStringLiteral("preview"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("274"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(4, 2, 4, 2);
    for (const auto& b : kPreviewBar) {
        auto* action = new QAction(QString::fromUtf8(b.text), bar);
        action->setObjectName(QString::number(b.id));
        router.Bind(action);
        QObject::connect(action, &QAction::triggered, bar, [&router] { router.RequestIdleUpdate(); });
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::number(b.id));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("pages"));
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setWidgetResizable(true);
    scroll->setWidget(GetWidget());
    m_pScroll = scroll;
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    return window;
}

void CMyPreviewView::Recount()
{
    if (!m_pTable || !m_pTable->GetTablePrinter())
        return;
    const CPageSetup& setup = m_pTable->GetTablePrinter()->GetPageSetup();
    // The pages are counted on the table's paper, as the print job counts
    // them; the page is shown at the paper's size.
    CPdfDC measure("", setup.m_nPaperSize, setup.m_nOrientation);
    CPrintInfo info;
    info.m_bPreview = true;
    m_view.OnBeginPrinting(&measure, &info);
    const int perInchX = std::max(measure.GetDeviceCaps(LOGPIXELSX), 1);
    const int perInchY = std::max(measure.GetDeviceCaps(LOGPIXELSY), 1);
    SetPageSize(CSize(static_cast<int>(measure.GetDeviceCaps(PHYSICALWIDTH) * 360LL / perInchX),
                      static_cast<int>(measure.GetDeviceCaps(PHYSICALHEIGHT) * 360LL / perInchY)));
    SetPageCount(static_cast<int>(std::clamp(info.GetMaxPage(), 1u, 65535u)));
    RedrawView();
}

void CMyPreviewView::PaintPage(CDC& dc, int page)
{
    if (!m_pTable || !m_pTable->GetPrintSetup())
        return;
    CPrintInfo info;
    info.m_bPreview = true;
    info.SetMaxPage(static_cast<unsigned>(GetPageCount()));
    info.m_nCurPage = static_cast<unsigned>(page + 1);
    // The surface draws the objects itself, in its own mapping, where the
    // mouse finds them: the page is printed without them (they would show
    // a second time beside).
    std::list<CDrawBase*>& objects = *m_pTable->GetPrintSetup()->GetObjects();
    struct Aside {
        std::list<CDrawBase*>& objects;
        std::list<CDrawBase*> kept;
        ~Aside() { objects.swap(kept); }
    } aside{objects, {}};
    aside.kept.swap(objects);
    const int state = dc.SaveDC();
    m_view.OnPrepareDC(&dc, &info);
    m_view.OnPrint(&dc, &info);
    dc.RestoreDC(state);
    // Their texts as the printer works them out: placeholders filled in by
    // the table's script engine, unless formulas are shown.
    ZelkorTable::ScriptEngine* engine = m_pTable->GetDefaultScriptEngine();
    for (CDrawBase* object : aside.kept) {
        if (object->IsBindToTable())
            object->AdjustPosition();
        if (CTablePrintSetup::m_bExpInput || !engine)
            object->SetDealText(object->GetText());
        else
            object->SetDealText(CTablePrinter::EvaluateText(object->GetText(), -1, engine));
    }
}

void CMyPreviewView::SetZoomState(int state)
{
    m_nZoomState = std::clamp(state, 0, 2);
    SetZoom(kZoomNum[m_nZoomState], kZoomDen[m_nZoomState]);
}

void CMyPreviewView::OnKeyDown(int key, bool autoRepeat)
{
    // Home and End scroll a zoomed page only; the whole page stays.
    if ((key == Qt::Key_Home || key == Qt::Key_End) && m_nZoomState == 0)
        return;
    if (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X) {
        const unsigned id = key == Qt::Key_C ? 40248 : key == Qt::Key_V ? 40249 : 40247;
        if (EditClipboard(id)) {
            if (key != Qt::Key_C)
                InvalidateView(true);
            return;
        }
        if (key == Qt::Key_V) {
            InvalidateView(false);
            return;
        }
    }
    LayoutDesignCanvas::OnKeyDown(key, autoRepeat);
}

void CMyPreviewView::AddPreviewCommands()
{
    AddCommand(58116, [this] {
        CancelTool();
        if (m_close)
            m_close(true);
    });
    AddCommand(58112, [this] {
        CancelTool();
        if (m_close)
            m_close(false);
    });
    AddCommand(58117, [this] { SetZoomState(m_nZoomState + 1); });
    AddUpdate(58117, [this](CommandState& s) { s.Enable(m_nZoomState != 2); });
    AddCommand(58118, [this] { SetZoomState(m_nZoomState - 1); });
    AddUpdate(58118, [this](CommandState& s) { s.Enable(m_nZoomState != 0); });
    AddCommand(40624, [this] {
        PreviewHost* host = PreviewHost::Get();
        CancelTool();
        if (m_pTable && host && host->PageSetup(GetWidget(), *m_pTable))
            Recount();
    });
    AddUpdate(40624, [this](CommandState& s) { s.Enable(m_pTable && PreviewHost::Get()); });
    AddCommand(40623, [this] {
        CancelTool();
        if (!m_pTable)
            return;
        m_pTable->OnPageSetup();
        Recount();
    });
    AddCommand(40620, [this] {
        CTablePrintSetup::m_bExpInput = !CTablePrintSetup::m_bExpInput;
        InvalidateView(false);
    });
    AddUpdate(40620, [](CommandState& s) {
        s.Enable(true);
        s.SetText(CTablePrintSetup::m_bExpInput ? "显示内容" : "显示公式");
    });
    // Without the program's clipboard: cut deletes, copy and paste are
    // accepted and do nothing.
    AddCommand(40247, [this] {
        if (!EditClipboard(40247)) {
            EndDragForEdit();
            DeleteSelection(m_pTable ? m_pTable->GetPrintSetup() : nullptr, this);
        }
        InvalidateView(true);
    });
    AddCommand(40248, [this] { (void)EditClipboard(40248); });
    AddCommand(40249, [this] {
        if (EditClipboard(40249))
            InvalidateView(true);
    });
}

bool CMyPreviewView::EditClipboard(unsigned id)
{
    PreviewHost* host = PreviewHost::Get();
    if (!host || !m_pTable)
        return false;
    EndDragForEdit();
    return host->EditClipboard(id, *m_pTable, this);
}

} // namespace ZelkorPrint
