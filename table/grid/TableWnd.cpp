/*
 * Creates the grid window, paints it, and converts between window pixels and table positions. The
 * widget offers each event to CTableWnd first; a paint draws the table into an image through
 * OnPrepareDC and OnDraw. InitForDisp rebuilds the layout record m_Info, which the conversions,
 * quadrant offsets and drawing all read, so it has to run after a change of table, size or freeze
 * area. The freeze boundary splits the window into quadrants: 1 is the frozen corner, 2 the frozen
 * rows, 3 the frozen columns and 4 the scrolling part.
 */
#include "table/grid/TableWnd.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "platform/gdi/Dc.h"
#include "platform/gdi/TableUnits.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRCArray.h"
#include "table/grid/OleDragDrop.h"
#include "table/grid/TableWndImpl.h"
#include "table/grid/TableWndTableEventListener.h"
#include "table/print/TablePager.h"

namespace {

// The window itself: paints through the grid window's drawing and lays the
// grid out again when its size changes.
class TableWndWidget : public QWidget {
public:
    TableWndWidget(CTableWnd* wnd, QWidget* parent) : QWidget(parent), m_pWnd(wnd) {}

    // The whole window once: until it is painted, asking again adds nothing
    // (a typed value asks as its cell changes and as the table calculates).
    // Only asked of a shown window is a paint sure to follow.
    void UpdateWhole()
    {
        if (m_bWholePending)
            return;
        update();
        // Set for a hidden window, the flag would have no paint to clear it, and every later
        // request would be dropped.
        m_bWholePending = isVisible() && updatesEnabled();
    }

    // A window not shown keeps no picture: it has not been laid out, and
    // its first paint draws the table.
    void HoldPicture(bool hold)
    {
        // A second hold keeps the first picture instead of taking a new one. Holds are not
        // counted: one release ends them.
        if (hold == m_bHeld)
            return;
        m_bHeld = hold;
        // While the picture is held, paints show it and not the table, so changes stay unseen
        // until the release asks for a full paint.
        m_picture = hold && isVisible() ? Draw() : QImage();
        if (!hold)
            UpdateWhole();
    }
    bool IsPictureHeld() const { return m_bHeld; }

protected:
    bool event(QEvent* event) override
    {
        // An event the grid answers stops here and does not reach the handlers below.
        if (m_pWnd->DispatchEvent(event))
            return true;
        return QWidget::event(event);
    }
    // A cell editor that goes away with the focus gives it back to the grid
    // rather than to the next widget of the host.
    bool focusNextPrevChild(bool next) override
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != this && isAncestorOf(focus)) {
            setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }
    void paintEvent(QPaintEvent* event) override
    {
        // Cleared before drawing, so that a repaint asked for while the table draws is not lost.
        m_bWholePending = false;
        const QImage picture = m_picture.isNull() ? Draw() : m_picture;
        QPainter painter(this);
        painter.setClipRegion(event->region());
        // A held picture may be older than a resize: one 800 wide in a window now 1000 wide leaves
        // 200 pixels on the right to fill.
        if (picture.size() != size())
            painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.drawImage(0, 0, picture);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The page counts and scroll ranges depend on the window's size.
        if (m_pWnd->GetTable())
            m_pWnd->InitForDisp();
    }

private:
    // Draws the whole window, not just the damaged part; paintEvent clips the result.
    QImage Draw()
    {
        const QRect area = rect();
        // A window of zero width or height still gets an image of at least 1 x 1.
        CImageDC dc(std::max(1, area.width()), std::max(1, area.height()), logicalDpiX());
        // Must come before OnDraw, which converts pixels with the mapping set here.
        m_pWnd->OnPrepareDC(&dc);
        m_pWnd->OnDraw(&dc, CRect(0, 0, area.width(), area.height()));
        return dc.ToImage();
    }

    CTableWnd* m_pWnd;
    bool m_bWholePending = false;
    bool m_bHeld = false;
    QImage m_picture;
};

} // namespace

int CTableWnd::m_bAutoCycle = 0;

CTableWnd::CTableWnd()
    : m_pDropTarget(std::make_unique<COleDropTargetEx>()),
      m_pDataSource(std::make_unique<COleDataSource>()),
      m_pDropSource(std::make_unique<COleDropSource>()),
      m_pListener(std::make_unique<TableWndTableEventListener>(this)),
      m_pImpl(std::make_unique<Impl>())
{
}

CTableWnd::~CTableWnd()
{
    // The table may outlive the window, so the listener is taken off it before the listener is
    // freed.
    if (m_pTable && m_bListening)
        m_pTable->RemoveEventListener(m_pListener.get());
    m_bListening = false;
    if (m_pDropTarget)
        m_pDropTarget->Revoke();
    // Deleted while the members still exist, because the destroyed signal calls OnWindowDestroyed
    // on this object. Without a window the delete does nothing.
    delete m_pImpl->window.data();
}

// One object has at most one window at a time; a second call returns false and leaves the first
// alone.
bool CTableWnd::Create(QWidget* parent, unsigned id)
{
    if (m_pImpl->window)
        return false;
    auto* window = new TableWndWidget(this, parent);
    window->setObjectName(QString::number(id));
    window->setFocusPolicy(Qt::StrongFocus);
    // Mouse moves arrive with no button held as well.
    window->setMouseTracking(true);
    // Without this attribute the widget gets no input-method text.
    window->setAttribute(Qt::WA_InputMethodEnabled);
    QObject::connect(window, &QObject::destroyed, [this] { OnWindowDestroyed(); });
    // Stored before OnCreate, whose overrides fetch the window through GetWindow.
    m_pImpl->window = window;
    if (OnCreate() == -1) {
        delete window;
        return false;
    }
    return true;
}

QWidget* CTableWnd::GetWindow() const { return m_pImpl->window.data(); }

// Cell ranges and the focus cell are repainted with the whole window: only
// the visible cells are drawn.
void CTableWnd::Repaint()
{
    // The window is always the one Create made.
    if (QWidget* window = GetWindow())
        static_cast<TableWndWidget*>(window)->UpdateWhole();
}

void CTableWnd::HoldPicture(bool hold)
{
    if (QWidget* window = GetWindow())
        static_cast<TableWndWidget*>(window)->HoldPicture(hold);
}

bool CTableWnd::IsPictureHeld() const
{
    const QWidget* window = m_pImpl->window.data();
    return window && static_cast<const TableWndWidget*>(window)->IsPictureHeld();
}

CSize CTableWnd::ClientSize() const
{
    const QWidget* window = m_pImpl->window.data();
    return window ? CSize(window->width(), window->height()) : CSize(0, 0);
}

// Sets the mapping that drawing and the point conversions share, and records the context's
// resolution in m_Info.
void CTableWnd::OnPrepareDC(CDC* dc)
{
    if (!dc)
        return;
    m_Info.ppiX = dc->GetDeviceCaps(LOGPIXELSX);
    m_Info.ppiY = dc->GetDeviceCaps(LOGPIXELSY);
    dc->SetMapMode(MM_ANISOTROPIC);
    // On paper there are no headers, offset or window scale: one inch in points covers one inch of
    // pixels times the pager's zoom ratio.
    if (dc->IsPrinting()) {
        const double ratio = CTablePager().GetZoomRatio();
        dc->SetWindowOrg(0, 0);
        dc->SetViewportOrg(0, 0);
        dc->SetWindowExt(kPointsPerInch, kPointsPerInch);
        dc->SetViewportExt(static_cast<int>(m_Info.ppiX * ratio), static_cast<int>(m_Info.ppiY * ratio));
        return;
    }
    const int width = m_pTable ? m_pTable->m_nRowHeaderWidth : 0;
    const int height = m_pTable ? m_pTable->m_nColHeaderHeight : 0;
    const double xScale = m_pTable ? m_pTable->GetWndXScale() : 1.0;
    const double yScale = m_pTable ? m_pTable->GetWndYScale() : 1.0;
    // The origin is negative so that the cells start at logical 0 and the headers lie below it.
    // With a row header of 120 and no drawing offset, device x 0 is logical -120. PtToLogic and
    // PtToScreen tell headers from cells by that sign.
    dc->SetWindowOrg(-(width + m_DrawingOffset.cx), -(height + m_DrawingOffset.cy));
    dc->SetViewportOrg(0, 0);
    dc->SetWindowExt(kTableUnitsPerInch, kTableUnitsPerInch);
    // At scale 1.5 and 96 pixels per inch, one inch of table units covers 144 pixels. The product
    // is cut to an integer: scale 0.01 gives 0.96 and so 0.
    dc->SetViewportExt(static_cast<int>(xScale * m_Info.ppiX), static_cast<int>(yScale * m_Info.ppiY));
}

// Conversions go through a prepared context, so that they round as drawing
// does. Making a context (an image and a painter on it) costs many times the
// conversion, and a bind alone converts five times, so the window keeps one.
// Before each use it goes back to the state it was made in, not merely to
// the screen mapping: the mapping ignores a zero extent (a tiny zoom), and
// the context must then hold a fresh one's 1 x 1 rather than the last
// mapping's. A resolution other than the one it was made with makes a new
// one, as a fresh context takes the resolution from the layout record.
const CDC& CTableWnd::ConversionDC() const
{
    std::unique_ptr<CImageDC>& dc = m_pImpl->conversionDC;
    if (!dc || m_pImpl->conversionDpi != m_Info.ppiX) {
        dc = std::make_unique<CImageDC>(1, 1, m_Info.ppiX);
        m_pImpl->conversionDpi = m_Info.ppiX;
        // Level 1 holds the state the context was made in.
        dc->SaveDC();
    } else {
        // Restoring removes the saved level, so it is saved again at once for the next call.
        dc->RestoreDC(1);
        dc->SaveDC();
    }
    // OnPrepareDC is not const because it writes the resolution to m_Info; the context was made
    // with the one already there.
    const_cast<CTableWnd*>(this)->OnPrepareDC(dc.get());
    return *dc;
}

CPoint CTableWnd::ToLogical(CPoint device) const
{
    ConversionDC().DPtoLP(&device);
    return device;
}

CPoint CTableWnd::ToDevice(CPoint logical) const
{
    ConversionDC().LPtoDP(&logical);
    return logical;
}

bool CTableWnd::HasFrozenCols() const
{
    // Both ends are inclusive, so one frozen column has left equal to right. A negative left means
    // that none is frozen.
    return m_pTable && m_pTable->m_FreezeArea.left >= 0 && m_pTable->m_FreezeArea.right >= m_pTable->m_FreezeArea.left;
}

bool CTableWnd::HasFrozenRows() const
{
    return m_pTable && m_pTable->m_FreezeArea.top >= 0 && m_pTable->m_FreezeArea.bottom >= m_pTable->m_FreezeArea.top;
}

// The order matters: CalcTopLeft brings the scroll origin into range, CalcFreezedZ places the
// boundary, and the page counts use both.
void CTableWnd::InitForDisp()
{
    CalcTopLeft();
    CalcFreezedZ();
    // Both pages count from the same two corners, and neither count moves
    // them: converted once for both.
    m_Info.pageHeight = 1;
    m_Info.pageWidth = 1;
    const bool rows = m_pTable && m_pTable->GetRowCount() > 0;
    const bool cols = m_pTable && m_pTable->GetColumnCount() > 0;
    if (rows || cols) {
        const CSize client = ClientSize();
        const CPoint corner = ToLogical(CPoint(client.cx, client.cy));
        const CPoint boundary = ToLogical(CPoint(m_Info.freezedX, m_Info.freezedY));
        if (rows)
            m_Info.pageHeight = CountVPage(corner, boundary);
        if (cols)
            m_Info.pageWidth = CountHPage(corner, boundary);
    }
    // An empty table, or none, leaves both ranges in their default state.
    m_VScroll = ScrollRange();
    m_HScroll = ScrollRange();
    if (!m_pTable || m_pTable->GetRowCount() <= 0 || m_pTable->GetColumnCount() <= 0)
        return;
    const bool showHidden = m_pTable->IsShowHiddenRowCol();
    // With columns 0 and 1 frozen, 100 columns and 3 hidden ones not shown, the range runs from 2
    // to 100 - 1 - 3 = 96. With nothing frozen it starts at 0.
    auto range = [&](int lastFrozen, int count, int hidden, int pos) {
        ScrollRange r;
        r.min = std::max(lastFrozen, -1) + 1;
        // Never below min, which std::clamp on the next line requires; if everything is frozen the
        // two are equal and the bar is disabled.
        r.max = std::max(count - 1 - (showHidden ? 0 : hidden), r.min);
        r.pos = std::clamp(pos, r.min, r.max);
        r.enabled = r.max > r.min;
        return r;
    };
    m_VScroll = range(m_pTable->m_FreezeArea.bottom, m_pTable->GetRowCount(), m_pTable->GetRowArray().GetHideNum(),
                      m_pTable->m_ScrollOrigin.y);
    m_HScroll = range(m_pTable->m_FreezeArea.right, m_pTable->GetColumnCount(),
                      m_pTable->GetColArray().GetHideNum(), m_pTable->m_ScrollOrigin.x);
}

void CTableWnd::Freeze()
{
    if (!m_pTable)
        return;
    m_pTable->FreezeTableHead();
    // Freezing moves the boundary, the page counts and the lowest scroll position, so the layout
    // is redone before the paint.
    InitForDisp();
    if (QWidget* window = GetWindow())
        window->update();
}

// The header's height is also its flag: 0 means hidden. The return value is the state before the
// call, so that a caller can put it back.
bool CTableWnd::ShowTopRow(bool show)
{
    if (!m_pTable)
        return false;
    const bool before = m_pTable->m_nColHeaderHeight != 0;
    m_pTable->m_nColHeaderHeight = show ? 85 : 0;
    if (before != show) {
        InitForDisp();
        if (QWidget* window = GetWindow())
            window->update();
    }
    return before;
}

// Works as ShowTopRow does, on the width of the row header.
bool CTableWnd::ShowLeftCol(bool show)
{
    if (!m_pTable)
        return false;
    const bool before = m_pTable->m_nRowHeaderWidth != 0;
    m_pTable->m_nRowHeaderWidth = show ? 120 : 0;
    if (before != show) {
        InitForDisp();
        if (QWidget* window = GetWindow())
            window->update();
    }
    return before;
}

// An empty table keeps the origin at (0, 0) rather than at -1.
void CTableWnd::CalcTopLeft()
{
    if (!m_pTable) {
        m_Info.originX = m_Info.originY = 0;
        return;
    }
    // A reference: the table's own scroll origin is corrected. In a table of 10 columns an origin
    // of 12 becomes 9.
    CPoint& origin = m_pTable->m_ScrollOrigin;
    origin.x = std::max(0, std::min(std::max(origin.x, 0), m_pTable->GetColumnCount() - 1));
    origin.y = std::max(0, std::min(std::max(origin.y, 0), m_pTable->GetRowCount() - 1));
    m_Info.originX = m_pTable->GetHDisOfCol(origin.x);
    m_Info.originY = m_pTable->GetVDisOfRow(origin.y);
}

void CTableWnd::CalcFreezedZ()
{
    int width = 0;
    int height = 0;
    if (m_pTable && m_pTable->IsHeadFreezed()) {
        const CRect& frozen = m_pTable->m_FreezeArea;
        // The start of the column after the last frozen one, less the start of the first: columns
        // of 100 and 80 give 180.
        if (HasFrozenCols())
            width = m_pTable->GetHDisOfCol(frozen.right + 1) - m_pTable->GetHDisOfCol(frozen.left);
        if (HasFrozenRows())
            height = m_pTable->GetVDisOfRow(frozen.bottom + 1) - m_pTable->GetVDisOfRow(frozen.top);
    }
    // The conversion takes in the headers and the zoom. With nothing frozen the boundary is
    // logical (0, 0), where the headers end.
    const CPoint boundary = ToDevice(CPoint(width, height));
    m_Info.freezedX = boundary.x;
    m_Info.freezedY = boundary.y;
}

// Recounts the columns alone; the scroll ranges stay as InitForDisp left them.
void CTableWnd::CalcHPage()
{
    m_Info.pageWidth = 1;
    if (!m_pTable || m_pTable->GetColumnCount() <= 0)
        return;
    const CSize client = ClientSize();
    const CPoint corner = ToLogical(CPoint(client.cx, client.cy));
    m_Info.pageWidth = CountHPage(corner, ToLogical(CPoint(m_Info.freezedX, m_Info.freezedY)));
}

int CTableWnd::CountHPage(CPoint clientCorner, CPoint boundary) const
{
    // The window's right edge as a table position. With the corner at 1000, the boundary at 200
    // and the first scrolled column at 300, it is 1000 + 300 - 200 = 1100. Columns of 250 then end
    // at 550, 800, 1050 and 1300, so three are whole.
    const int edge = clientCorner.x + m_Info.originX - boundary.x;
    // Positions walked forward from the first column, not each sought from
    // the table's start, so that the far end of a long table costs the same.
    int count = 0;
    // Wider than int, so that adding up the widths of a very long table does not overflow.
    long long x = m_pTable->GetHDisOfCol(m_pTable->m_ScrollOrigin.x);
    for (int col = m_pTable->m_ScrollOrigin.x; col < m_pTable->GetColumnCount(); ++col) {
        x += m_pTable->GetColWidth(col, 0);
        // A column ending exactly on the edge still counts as whole.
        if (x > edge)
            break;
        ++count;
    }
    // One column is reported even when the first is wider than the window.
    return std::max(count, 1);
}

void CTableWnd::CalcVPage()
{
    m_Info.pageHeight = 1;
    if (!m_pTable || m_pTable->GetRowCount() <= 0)
        return;
    const CSize client = ClientSize();
    const CPoint corner = ToLogical(CPoint(client.cx, client.cy));
    m_Info.pageHeight = CountVPage(corner, ToLogical(CPoint(m_Info.freezedX, m_Info.freezedY)));
}

int CTableWnd::CountVPage(CPoint clientCorner, CPoint boundary) const
{
    // The same count as in CountHPage, down the rows.
    const int edge = clientCorner.y + m_Info.originY - boundary.y;
    int count = 0;
    long long y = m_pTable->GetVDisOfRow(m_pTable->m_ScrollOrigin.y);
    for (int row = m_pTable->m_ScrollOrigin.y; row < m_pTable->GetRowCount(); ++row) {
        y += m_pTable->GetRowHeight(row, 0);
        if (y > edge)
            break;
        ++count;
    }
    return std::max(count, 1);
}

// Narrows the given range to the cells of one quadrant and returns false when none is left. With
// columns 0 to 1 frozen and the origin at 5, a range of 0 to 20 becomes 0 to 1 in quadrant 3 and 5
// to 20 in quadrant 4.
bool CTableWnd::GetCellsInQuadrant(int quadrant, CRect* cells) const
{
    if (!m_pTable || !cells)
        return false;
    const CRect& frozen = m_pTable->m_FreezeArea;
    const CPoint& origin = m_pTable->m_ScrollOrigin;
    switch (quadrant) {
    case 1:
        cells->left = std::max(cells->left, frozen.left);
        cells->top = std::max(cells->top, frozen.top);
        cells->right = std::min(cells->right, frozen.right);
        cells->bottom = std::min(cells->bottom, frozen.bottom);
        break;
    case 2:
        cells->left = std::max(cells->left, origin.x);
        cells->top = std::max(cells->top, frozen.top);
        cells->bottom = std::min(cells->bottom, frozen.bottom);
        break;
    case 3:
        cells->left = std::max(cells->left, frozen.left);
        cells->top = std::max(cells->top, origin.y);
        cells->right = std::min(cells->right, frozen.right);
        break;
    default:
        cells->left = std::max(cells->left, origin.x);
        cells->top = std::max(cells->top, origin.y);
        break;
    }
    return cells->right >= cells->left && cells->bottom >= cells->top;
}

// The offset is what is subtracted from a table x to get its logical x in the window. With the
// first scrolled column at 300 and the boundary at 180 it is 120, so that column is drawn at 180,
// right behind the frozen ones.
int CTableWnd::GetOffsetX(int quadrant) const
{
    if (!m_pTable)
        return 0;
    // With no frozen columns all quadrants scroll alike.
    if (!m_pTable->IsHeadFreezed() || !HasFrozenCols())
        quadrant = 4;
    const int bx = ToLogical(CPoint(m_Info.freezedX, m_Info.freezedY)).x;
    switch (quadrant) {
    case 1:
    // Frozen columns ignore the scroll origin; the first of them starts at logical 0.
    case 3: return m_pTable->GetHDisOfCol(m_pTable->m_FreezeArea.left);
    case 2: return m_pTable->GetHDisOfCol(m_pTable->m_ScrollOrigin.x) - bx;
    case 4: return m_Info.originX - bx;
    default: return 0;
    }
}

void CTableWnd::GetOffsetSizeInQuadrant(int quadrant, CSize& offset) const
{
    offset = CSize(GetOffsetX(quadrant), GetOffsetY(quadrant));
}

// The counterpart of GetOffsetX for rows: here quadrants 1 and 2 share the frozen part, where for
// columns it is 1 and 3.
int CTableWnd::GetOffsetY(int quadrant) const
{
    if (!m_pTable)
        return 0;
    if (!m_pTable->IsHeadFreezed() || !HasFrozenRows())
        quadrant = 4;
    const int by = ToLogical(CPoint(m_Info.freezedX, m_Info.freezedY)).y;
    switch (quadrant) {
    case 1:
    case 2: return m_pTable->GetVDisOfRow(m_pTable->m_FreezeArea.top);
    case 3: return m_pTable->GetVDisOfRow(m_pTable->m_ScrollOrigin.y) - by;
    case 4: return m_Info.originY - by;
    default: return 0;
    }
}

CPoint CTableWnd::PtToLogic(CPoint device) const
{
    CPoint p = ToLogical(device);
    // Negative coordinates lie in the headers. The corner where both headers meet does not scroll;
    // a row header follows only y, a column header only x.
    if (p.x < 0 && p.y < 0)
        return p;
    if (p.x < 0) {
        p.y += GetOffsetY(3);
    } else if (p.y < 0) {
        p.x += GetOffsetX(2);
    } else {
        p.x += GetOffsetX(4);
        p.y += GetOffsetY(4);
    }
    return p;
}

CPoint CTableWnd::PtToScreen(CPoint table) const
{
    // Works out as the table position of the scroll origin: with the boundary at 180 and the
    // origin at 300, 180 + (300 - 180) = 300. Table positions before it belong to the frozen part.
    const CPoint b = PtToLogic(CPoint(m_Info.freezedX, m_Info.freezedY));
    CPoint p = table;
    if (p.x < 0 && p.y < 0) {
    } else if (p.x < 0) {
        p.y -= p.y < b.y ? GetOffsetY(1) : GetOffsetY(3);
    } else if (p.y < 0) {
        p.x -= p.x < b.x ? GetOffsetX(1) : GetOffsetX(2);
    } else {
        // With the numbers above and column 0 frozen first, x 50 stays at 50, while x 350 becomes
        // 350 - 120 = 230.
        const int q = p.x < b.x ? (p.y < b.y ? 1 : 3) : (p.y < b.y ? 2 : 4);
        p.x -= GetOffsetX(q);
        p.y -= GetOffsetY(q);
    }
    return ToDevice(p);
}

void CTableWnd::RectToScreen(CRect* rect) const
{
    if (!rect)
        return;
    // Each corner finds its own quadrant, so a rectangle across the freeze boundary has its two
    // corners shifted by different offsets.
    const CPoint a = PtToScreen(CPoint(rect->left, rect->top));
    const CPoint b = PtToScreen(CPoint(rect->right, rect->bottom));
    *rect = CRect(a.x, a.y, b.x, b.y);
}

bool CTableWnd::IsRectIntersect(const CRect& a, const CRect& b)
{
    // Ranges that share just one row or column intersect, as cell ranges include their last cell.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void CTableWnd::OnDraw(CDC* dc, CRect paint)
{
    if (!dc)
        return;
    if (m_pTable && m_pTable->GetRowCount() > 0 && m_pTable->GetColumnCount() > 0) {
        // References again: drawing corrects the table's own selection and focus, which may point
        // past the end after rows or columns were removed.
        CRect& sel = m_pTable->m_SelectedRange;
        CPoint& focus = m_pTable->m_FocusCell;
        sel.right = std::min(sel.right, m_pTable->GetColumnCount() - 1);
        // Follows the right edge, so that the order holds: in a table of 10 columns a selection of
        // 11 to 12 becomes 9 to 9.
        sel.left = std::min(sel.left, sel.right);
        sel.bottom = std::min(sel.bottom, m_pTable->GetRowCount() - 1);
        sel.top = std::min(sel.top, sel.bottom);
        // The focus cell has to lie inside the selection.
        if (focus.x < sel.left || focus.x > sel.right || focus.y < sel.top || focus.y > sel.bottom)
            focus = CPoint(sel.left, sel.top);
        focus.x = std::max(focus.x, 0);
        focus.y = std::max(focus.y, 0);
        const CCell* cell = m_pTable->GetCellPtr(focus.y, focus.x);
        const CSize scale = cell ? cell->GetCoveredScale() : CSize(1, 1);
        // The selection covers the whole merge under the focus: at column 4 with a merge 3 columns
        // wide, right is at least 4 + 3 - 1 = 6.
        sel.right = std::max(sel.right, focus.x + scale.cx - 1);
        sel.bottom = std::max(sel.bottom, focus.y + scale.cy - 1);
    }
    // A copy is converted because Draw takes the rectangle in device pixels and converts it
    // itself.
    CRect logical = paint;
    dc->DPtoLP(&logical);
    dc->FillSolidRect(logical, m_BackColor);
    if (m_pTable)
        Draw(paint, dc);
}

void CTableWnd::Draw(CRect rect, CDC* dc)
{
    dc->DPtoLP(&rect);
    // The boundary in the same logical units as the converted rectangle.
    const CPoint f = ToLogical(CPoint(m_Info.freezedX, m_Info.freezedY));
    const bool lines = m_pTable->IsHeadFreezed();
    const CPen black(PS_SOLID, 2, RGB(0, 0, 0));
    auto line = [&](int x1, int y1, int x2, int y2) {
        const int save = dc->SaveDC();
        dc->SelectObject(black);
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
        dc->RestoreDC(save);
    };
    auto clipped = [&](int quadrant, CRect clip) {
        const int save = dc->SaveDC();
        // The clip lasts until the restore, so it does not narrow the next quadrant.
        dc->IntersectClipRect(clip);
        DrawInQuadrant(quadrant, rect, dc);
        dc->RestoreDC(save);
    };

    // Each further quadrant paints only its own part of the window; the
    // freeze lines go on top of all of them, so that no quadrant paints over
    // the half of a line that falls on its side.
    DrawInQuadrant(4, rect, dc);
    // Quadrant 4 is drawn without a clip and runs under the frozen parts, which are then painted
    // over it.
    if (HasFrozenCols())
        clipped(3, CRect(rect.left, f.y, f.x, rect.bottom));
    if (HasFrozenRows())
        clipped(2, CRect(f.x, rect.top, rect.right, f.y));
    if (HasFrozenCols() && HasFrozenRows())
        clipped(1, CRect(rect.left, rect.top, f.x, f.y));
    if (!lines)
        return;
    line(f.x, f.y, f.x, rect.bottom);
    line(f.x, f.y, rect.right, f.y);
    // Stops at 0, so that the line does not run into the row header, which lies at negative x.
    if (HasFrozenCols())
        line(f.x, f.y, std::max(0, rect.left), f.y);
    if (HasFrozenRows())
        line(f.x, f.y, f.x, std::max(0, rect.top));
}

void CTableWnd::DrawInQuadrant(int quadrant, CRect rect, CDC* dc)
{
    const CSize offset(GetOffsetX(quadrant), GetOffsetY(quadrant));
    const int rows = m_pTable->GetRowCount();
    const int cols = m_pTable->GetColumnCount();
    if (rows <= 0 || cols <= 0) {
        // Nothing to draw but the headers there are.
        if (m_bDisplayRules)
            m_pTable->DrawRule(offset, CRect(0, 0, cols - 1, rows - 1), rect, dc);
        return;
    }
    // Adding the offset turns window positions into table positions, the reverse of PtToScreen.
    CRect area(rect.left + offset.cx, rect.top + offset.cy, rect.right + offset.cx, rect.bottom + offset.cy);
    CRect range = m_pTable->GetCellsOnRect(area);
    // Merges cut by the left or top edge are drawn whole.
    for (int row = std::max(range.top, 0); row <= range.bottom && row < rows; ++row) {
        // The mapping box of a covered cell gives its distance from the merge's first cell: at
        // column 5 with a distance of 2, the range starts at 3. Later rows are tested at the new
        // left column.
        const CCell* cell = m_pTable->GetCellPtr(row, range.left);
        if (cell && !cell->IsEffective())
            range.left = std::max(0, range.left - cell->GetMappingBox().cx);
    }
    for (int col = std::max(range.left, 0); col <= range.right && col < cols; ++col) {
        const CCell* cell = m_pTable->GetCellPtr(range.top, col);
        if (cell && !cell->IsEffective())
            range.top = std::max(0, range.top - cell->GetMappingBox().cy);
    }
    // Limited after the widening, so that a merge cannot pull in cells of another quadrant. An
    // empty result returns without drawing this quadrant's headers.
    if (!GetCellsInQuadrant(quadrant, &range))
        return;
    m_pTable->DrawGrid(offset, range, dc);
    if (m_bDisplayRules) {
        if (IsRectIntersect(m_pTable->m_SelectedRange, range))
            m_pTable->DrawFrameOfFocusCell(offset, dc);
        // The headers come last and so lie over the grid and the focus frame.
        m_pTable->DrawRule(offset, range, rect, dc);
    }
}
