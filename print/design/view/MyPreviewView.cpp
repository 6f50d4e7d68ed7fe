/*
 * Joins the print preview, which counts, scales and scrolls the pages, with the layout designer,
 * which edits the draw objects of the table's print setup on top of them. Mouse events go straight
 * to the designer, while keys, scroll bar codes and commands are first sorted by zoom state and by
 * what the program's host offers. The designer works in 1/360 inch units, so its edits depend on
 * the two point conversions here, which read the first shown page, the centring and the scroll
 * position afresh at each call. The host is one pointer shared by all previews, looked up at each
 * use, and a null one selects the fallback behaviour.
 */
#include "print/design/view/MyPreviewView.h"

#include <algorithm>

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PreviewPrintView.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/design/DesignerActions.h"
#include "print/design/view/PreviewHost.h"
#include "table/Table.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

namespace {
PreviewHost* g_pPreviewHost = nullptr;

const std::vector<CPreviewView::BarButton>& PreviewBar()
{
    // Built once, on the first call. The ids pair with the commands registered in
    // AddPreviewCommands, so a button added here needs its command there.
    static const std::vector<CPreviewView::BarButton> bar = {
        {58116, "打印(&P)"}, {58115, "上一页(&V)"}, {58114, "下一页(&N)"}, {58113, "多页(&Y)"},
        {58117, "放大(&O)"}, {58118, "缩小(&M)"}, {58112, "关闭(&C)"}, {40624, "页面设置"},
        {40623, "打印设置"}, {40620, "显示公式"},
    };
    return bar;
}

QColor PreviewPen(unsigned color)
{
    // The lowest byte is red and the third is blue, so 0x0000FF gives pure red.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}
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
    // Only the pointer is kept: a former host is not deleted, and the new one must outlive its use
    // by the previews. Installing null brings back the behaviour without a host.
    g_pPreviewHost = host;
}

CMyPreviewView::CMyPreviewView(IPreviewPrintView& view, CTable* table)
    : LayoutDesigner(table ? table->GetPrintSetup() : nullptr), m_view(view), m_pTable(table)
{
    // The host is looked up at each edit, not captured, so one installed after this view was built
    // is still asked.
    SetObjectEditor([](QWidget* parent, CTablePrintSetup* setup, CDrawBase* object) {
        PreviewHost* host = PreviewHost::Get();
        return host && host->EditObject(parent, setup, object);
    });
    AddPreviewCommands();
    // The designer edits the page it shows: one at a time.
    SetMaxPages(1);
    (void)SetPrintView(&m_view);
}

CMyPreviewView::~CMyPreviewView()
{
    // Done here because the widget and the coordinate overrides of this class are still reachable;
    // once the base destructor runs, virtual calls no longer arrive here.
    CancelTool();
}

QWidget* CMyPreviewView::CreateWindow(QWidget* parent, CommandRouter& router)
{
    return CreatePreviewWindow(parent, 274, PreviewBar(), [&router](QAction* action) {
        // The router is captured by reference and must outlive the actions. Each trigger asks for
        // an idle update, so that button states and texts follow the command just run.
        router.Bind(action);
        QObject::connect(action, &QAction::triggered, action, [&router] { router.RequestIdleUpdate(); });
    });
}

void CMyPreviewView::Recount()
{
    (void)PreparePreviewAgain();
    RedrawView();
}

// --- Coordinates -----------------------------------------------------------------------

int CMyPreviewView::PrinterPerInch() const
{
    // Kept at 1 or more because PageRectLogical divides by it; 96 stands in when there is no
    // printer DC.
    const CDC* printer = GetPrinterDC();
    return printer ? std::max(printer->GetDeviceCaps(LOGPIXELSX), 1) : 96;
}

CPoint CMyPreviewView::GetPageOrigin() const
{
    const PageInfo& page = GetPageInfo(0);
    const CPoint offset = GetPrintOffset(0);
    const CPoint centre = GetCenteringOffset();
    const CPoint scroll = GetScrollPosition();
    // Negative once the page is scrolled past its corner: offset 10, page left 20, no centring and
    // scroll 50 give 10 + 1 + 20 - 50 = -19.
    return CPoint(offset.x + 1 + page.rectScreen.left + centre.x - scroll.x,
                  offset.y + 1 + page.rectScreen.top + centre.y - scroll.y);
}

void CMyPreviewView::LPtoDP(CPoint& point)
{
    // Logical units to printer pixels to screen pixels at the first shown
    // page's ratio; then the printer's margin and the frame, the page's
    // place, the centring and the scroll position.
    const PageInfo& page = GetPageInfo(0);
    // With 600 pixels per inch and a ratio of 1 to 5, num is 600 and den 1800, so 360 units (one
    // inch) become 120 pixels before the origin is added. The 64-bit factors keep the product from
    // overflowing an int.
    const long long num = static_cast<long long>(PrinterPerInch()) * page.sizeScaleRatio.cx;
    const long long den = 360LL * std::max(page.sizeScaleRatio.cy, 1);
    const CPoint origin = GetPageOrigin();
    point.x = static_cast<int>(point.x * num / den) + origin.x;
    point.y = static_cast<int>(point.y * num / den) + origin.y;
}

void CMyPreviewView::DPtoLP(CPoint& point)
{
    const PageInfo& page = GetPageInfo(0);
    // The inverse of LPtoDP, with the origin taken off before scaling: 120 pixels * 1800 / 600
    // give 360 units. Both directions truncate, so a round trip can lose a little: 361 units
    // become 120 pixels and come back as 360.
    const long long num = 360LL * std::max(page.sizeScaleRatio.cy, 1);
    const long long den = std::max(static_cast<long long>(PrinterPerInch()) * page.sizeScaleRatio.cx, 1LL);
    const CPoint origin = GetPageOrigin();
    const long long x = static_cast<long long>(point.x) - origin.x;
    const long long y = static_cast<long long>(point.y) - origin.y;
    point.x = static_cast<int>(x * num / den);
    point.y = static_cast<int>(y * num / den);
}

void CMyPreviewView::ScrollView(int dx, int dy, bool doScroll)
{
    // The hand pulls a zoomed page along, so the bars move against the
    // mouse; the whole page does not scroll.
    if (GetZoomState() == ZOOM_OUT)
        return;
    // Converting both the step and the zero point and subtracting cancels the page origin, leaving
    // the bare distance in pixels. At 600 per inch and 1 to 5, a step of 360 moves a scroll
    // position of 300 to 180.
    CPoint step(dx, dy);
    CPoint origin(0, 0);
    LPtoDP(step);
    LPtoDP(origin);
    const CPoint at = GetScrollPosition();
    ScrollToPosition(CPoint(at.x - (step.x - origin.x), at.y - (step.y - origin.y)));
    // The position has changed either way; doScroll only decides whether the view is redrawn at
    // once.
    if (doScroll)
        RedrawView();
}

CRect CMyPreviewView::PageRectLogical() const
{
    const CDC* printer = GetPrinterDC();
    if (!printer)
        return CRect(0, 0, 2976, 4209);  // A4
    // Physical size in printer pixels to 1/360 inch: 4960 by 7016 pixels at 600 per inch give 2976
    // by 4209, the same as the A4 fallback.
    const int perInch = PrinterPerInch();
    return CRect(0, 0, static_cast<int>(printer->GetDeviceCaps(PHYSICALWIDTH) * 360LL / perInch),
                 static_cast<int>(printer->GetDeviceCaps(PHYSICALHEIGHT) * 360LL / perInch));
}

CSize CMyPreviewView::GridPageSize() const
{
    CSize largest;
    for (unsigned i = 0; i < GetPages(); ++i) {
        const CRect& r = GetPageInfo(i).rectScreen;
        largest.cx = std::max(largest.cx, r.Width());
        largest.cy = std::max(largest.cy, r.Height());
    }
    return largest;
}

// --- Input -----------------------------------------------------------------------------

void CMyPreviewView::OnMouseEvent(QMouseEvent* event)
{
    OnMouse(event);
}

unsigned CMyPreviewView::PageStep() const
{
    // Rounds up: pages 1 to 12 give 20 / 10 = 2. A single page gives 0, which is why OnKeyDown
    // raises the step to 1.
    return (GetLastPage() - GetFirstPage() + 9) / 10;
}

void CMyPreviewView::MovePage(int pages)
{
    // Signed 64-bit arithmetic lets a move before the first page go negative and be clamped
    // instead of wrapping: page 2 moved by -5 is -3, which becomes the first page.
    const long long page = static_cast<long long>(GetCurrentPage()) + pages;
    SetCurrentPage(static_cast<unsigned>(std::clamp<long long>(page, GetFirstPage(), GetLastPage())));
}

void CMyPreviewView::OnKeyDown(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // With the whole page visible there is nothing to scroll, so the keys turn pages by a
        // tenth of the job; zoomed in, the preview handles them.
        if (GetZoomState() == ZOOM_OUT) {
            const int step = static_cast<int>(std::max(PageStep(), 1u));
            MovePage(key == Qt::Key_PageUp ? -step : step);
        } else {
            CPreviewView::OnKeyDown(key, autoRepeat);
        }
        return;
    case Qt::Key_Home:
    case Qt::Key_End: CPreviewView::OnKeyDown(key, autoRepeat); return;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X: {
        // The program's clipboard first; without one V repaints and the
        // others go on to the designer.
        const unsigned id = key == Qt::Key_C ? 40248 : key == Qt::Key_V ? 40249 : 40247;
        // A true answer ends the key here, and only X and V repaint since copying leaves the
        // drawing as it was.
        if (EditClipboard(id)) {
            if (key != Qt::Key_C)
                InvalidateView(true);
            return;
        }
        if (key == Qt::Key_V) {
            InvalidateView(false);
            return;
        }
        LayoutDesigner::OnKeyDown(key, autoRepeat);
        return;
    }
    default: LayoutDesigner::OnKeyDown(key, autoRepeat); return;
    }
}

void CMyPreviewView::OnVScroll(int code, int position)
{
    // Zoomed in, the bar scrolls within the page; with the whole page visible its codes turn pages
    // instead.
    if (GetZoomState() != ZOOM_OUT) {
        CPreviewView::OnVScroll(code, position);
        return;
    }
    const int step = static_cast<int>(PageStep());
    switch (code) {
    case SB_LINEUP: MovePage(-1); break;
    case SB_LINEDOWN: MovePage(1); break;
    case SB_PAGEUP: MovePage(-step); break;
    case SB_PAGEDOWN: MovePage(step); break;
    // The thumb position is a page number counted from 1. Subtracting the current page turns it
    // into a move, so MovePage clamps it too: from page 4, position 9 is a move of 5.
    case SB_THUMBPOSITION: MovePage(position - static_cast<int>(GetCurrentPage())); break;
    case SB_TOP: SetCurrentPage(GetFirstPage()); break;
    case SB_BOTTOM: SetCurrentPage(GetLastPage()); break;
    default: break;  // thumb tracking and the rest
    }
}

// --- Painting ----------------------------------------------------------------------------

void CMyPreviewView::OnPaintOver(QPainter& painter)
{
    const CPoint centre = GetCenteringOffset();
    const CPoint scroll = GetScrollPosition();
    if (IsGridShown()) {
        // Dotted in the background's colour XOR the grid's, drawn XOR.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // XOR with the background yields the grid colour there: 0x808080 ^ 0xC0C0C0 is 0x404040,
        // and 0x808080 ^ 0x404040 is 0xC0C0C0 again. On white paper the dots come out as 0xBFBFBF.
        painter.setPen(QPen(PreviewPen(m_crBackground ^ m_crGridColor), 1, Qt::DotLine));
        for (unsigned i = 0; i < GetPages(); ++i) {
            CRect page = GetPageInfo(i).rectScreen;
            // rectScreen holds neither centring nor scroll, so both are applied as in
            // GetPageOrigin; otherwise the grid would stay put while the page scrolls.
            page.OffsetRect(centre.x - scroll.x, centre.y - scroll.y);
            PaintGrid(painter, page);
        }
        // Restored before the overlay is painted, so that it does not inherit the grid's XOR mode
        // and pen.
        painter.restore();
    }
    PaintOverlay(painter);
}

// --- Commands ----------------------------------------------------------------------------

void CMyPreviewView::AddPreviewCommands()
{
    // The tool is ended first and the handler called last: the handler ends the preview, so
    // nothing of this view is used after it.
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
    AddCommand(58115, [this] {
        OnPrevPage();
        RedrawView();
    });
    AddUpdate(58115, [this](CommandState& s) { s.Enable(CanPrevPage()); });
    AddCommand(58114, [this] {
        OnNextPage();
        RedrawView();
    });
    AddUpdate(58114, [this](CommandState& s) { s.Enable(CanNextPage()); });
    AddCommand(58113, [this] { OnNumPageChange(); });
    AddUpdate(58113, [this](CommandState& s) { s.Enable(CanNumPageChange()); });
    AddCommand(58117, [this] {
        // A drag begun at one scale must not go on at another, so the tool ends before the zoom
        // changes.
        CancelTool();
        OnZoomIn();
        // Zooming out again shows one page.
        m_nZoomOutPages = 1;
    });
    AddUpdate(58117, [this](CommandState& s) { s.Enable(GetZoomState() != ZOOM_IN); });
    AddCommand(58118, [this] {
        CancelTool();
        OnZoomOut();
    });
    AddUpdate(58118, [this](CommandState& s) { s.Enable(GetZoomState() != ZOOM_OUT); });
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
        // OnPageSetup is not asked whether anything changed, so the pages are recounted every
        // time, unlike after the host's page setup.
        m_pTable->OnPageSetup();
        Recount();
    });
    AddCommand(40620, [this] {
        // The flag is static, so switching it here affects every print setup, not just this
        // table's.
        CTablePrintSetup::m_bExpInput = !CTablePrintSetup::m_bExpInput;
        InvalidateView(false);
    });
    AddUpdate(40620, [](CommandState& s) {
        // The text names what the next click will do, not the present state.
        s.Enable(true);
        s.SetText(CTablePrintSetup::m_bExpInput ? "显示内容" : "显示公式");
    });
    // Without the program's clipboard: cut deletes, copy and paste are
    // accepted and do nothing.
    AddCommand(40247, [this] {
        if (!EditClipboard(40247)) {
            // EditClipboard returns before ending a drag when there is no host or table, so the
            // drag is ended here before the selection is deleted.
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
    // Ended before the host sees the objects, even if the host then declines the command.
    EndDragForEdit();
    return host->EditClipboard(id, *m_pTable, this);
}

} // namespace ZelkorPrint
