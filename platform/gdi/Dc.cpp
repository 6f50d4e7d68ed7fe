/*
 * Draws GDI-style calls through a QPainter that belongs to the context's Impl. Setters write into
 * one state value: changes of mapping, clip and mix mode are pushed to the painter at once, while
 * pens, brushes, fonts and colours wait there until a drawing call turns them into Qt objects.
 * SaveDC copies that state whole, and RestoreDC copies it back and pushes it again through
 * ApplyAll. Text measuring and text drawing build their font the same way, so their sizes agree.
 * The last part supplies a context whose painter works on an image in memory.
 */
#include "platform/gdi/Dc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "platform/gdi/DcImpl.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/TableUnits.h"
#include "platform/gdi/Rgn.h"
#include "platform/gdi/RgnImpl.h"

// Does nothing when an application object already exists, so the face substitutions below are
// registered only when this function creates the application itself.
void ZkGdiEnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt keeps references to argc and argv for the life of the application, so these must be
    // static and not locals of the call.
    static int argc = 1;
    static char name[] = "zkgdi";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: fonts and painters need it to the end.
    new QGuiApplication(argc, argv);
    // The Windows faces the tables name are drawn with the CJK faces here.
    for (const char* face : {"宋体", "SimSun", "新宋体", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(face), {"Noto Serif CJK SC", "WenQuanYi Micro Hei"});
    for (const char* face : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(face), {"Noto Sans CJK SC", "WenQuanYi Micro Hei"});
}

// Uses Qt's substitution table as the test: a face that has substitutes there is replaced by one
// fixed family, any other name passes through unchanged. MakeFont calls this for printing
// contexts.
std::string PrintFontFace(const std::string& face)
{
    // Must come first, since it is what may fill the table queried next.
    ZkGdiEnsureApplication();
    if (QFont::substitutes(QString::fromStdString(face)).isEmpty())
        return face;
    return "WenQuanYi Micro Hei";
}

QColor ZkGdiColor(COLORREF color)
{
    return QColor(static_cast<int>(GetRValue(color)), static_cast<int>(GetGValue(color)),
                  static_cast<int>(GetBValue(color)));
}

// --- Impl ------------------------------------------------------------------------

QTransform CDC::Impl::Transform() const
{
    // A unit scale serves MM_TEXT, where the extents stay stored but have no effect. In
    // MM_ANISOTROPIC, with window extent 360, viewport extent 96, window origin 100 and viewport
    // origin 10, logical 460 becomes (460 - 100) * 96 / 360 + 10 = 106.
    double sx = 1.0, sy = 1.0;
    // The zero checks keep the divisions below defined and the result invertible, which DPtoLP and
    // GetClipBox rely on.
    if (state.mapMode == MM_ANISOTROPIC && state.windowExt.cx != 0 && state.windowExt.cy != 0) {
        sx = static_cast<double>(state.viewportExt.cx) / state.windowExt.cx;
        sy = static_cast<double>(state.viewportExt.cy) / state.windowExt.cy;
    }
    // device = (logical - windowOrg) * scale + viewportOrg
    return QTransform(sx, 0, 0, sy, state.viewportOrg.x - state.windowOrg.x * sx,
                      state.viewportOrg.y - state.windowOrg.y * sy);
}

// Qt applies the left factor of a product first, so a point goes from logical units to the
// context's device pixels and then through the surface transform. The order matters as soon as the
// surface scales or shifts.
void CDC::Impl::ApplyTransform()
{
    if (painter)
        painter->setWorldTransform(Transform() * surface);
}

// The painter reads a clip rectangle in the transform current at the time of the call. Each clip
// is therefore set under the transform of its own coordinate space, and the drawing transform is
// put back at the end.
void CDC::Impl::ApplyClip()
{
    if (!painter)
        return;
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(surface);
    // The state's clip is held in device pixels, so it needs the surface transform but not the
    // logical mapping.
    if (state.clip)
        painter->setClipRect(*state.clip, Qt::ReplaceClip);
    else
        painter->setClipping(false);
    // This clip is in the painter's own untransformed coordinates. It narrows the state's clip
    // when there is one; otherwise clipping was just switched off and it becomes the whole clip.
    if (surfaceClip) {
        painter->setWorldTransform(QTransform());
        painter->setClipRect(*surfaceClip, state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    painter->setWorldTransform(world);
}

// When raster is not set, the painter's composition mode is left alone, so SetROP2 changes the
// stored value but not the drawing.
void CDC::Impl::ApplyRop()
{
    if (!painter || !raster)
        return;
    // Mix modes without a case of their own draw as plain painting, although GetROP2 still reports
    // the value that was set.
    switch (state.rop2) {
    case R2_XORPEN:
    case R2_NOTXORPEN:
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

// Needed whenever the state is replaced as a whole or a painter is new, because the painter does
// not follow the state by itself. Tools and colours need no step here, as drawing calls read them
// from the state.
void CDC::Impl::ApplyAll()
{
    ApplyTransform();
    ApplyClip();
    ApplyRop();
}

// The pixel size is in logical units: the painter's transform scales the glyphs when drawing, and
// measurements taken from this font come out in logical units too.
QFont CDC::Impl::MakeFont() const
{
    const LogFont& log = state.font.GetLogFont();
    std::string face = log.lfFaceName.empty() ? std::string("宋体") : log.lfFaceName;
    if (printing)
        face = PrintFontFace(face);
    QFont font(QString::fromStdString(face));
    // The sign of the height is dropped, so -40 and 40 both give an em of 40 units; zero falls
    // back to 12.
    int height = std::abs(log.lfHeight);
    if (height == 0)
        height = 12;
    font.setPixelSize(std::clamp(height, 1, 1 << 20));
    font.setHintingPreference(QFont::PreferNoHinting);
    // The weight is reduced to two steps: 500 still draws as normal, 600 and above as bold.
    font.setWeight(log.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    // A positive width asks for that average character width. The natural average is measured
    // after weight and slant are set, since these can change it: a wish of 9 over a natural 6
    // gives a stretch of 150 percent. Zero keeps the face's own proportions.
    if (log.lfWidth > 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0) {
            const int stretch = static_cast<int>(std::lround(log.lfWidth * 100.0 / natural));
            font.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    return font;
}

QPen CDC::Impl::MakePen() const
{
    const LOGPEN& log = state.pen.GetLogPen();
    if (log.lopnStyle == static_cast<unsigned>(PS_NULL))
        return QPen(Qt::NoPen);
    QPen pen(ZkGdiColor(log.lopnColor));
    const int width = log.lopnWidth.x;
    // A width of zero or less gives a cosmetic pen, one pixel wide at any scale. A width of 1 is
    // one logical unit and shrinks or grows with the mapping.
    if (width <= 1) {
        pen.setCosmetic(width <= 0);
        pen.setWidthF(width <= 0 ? 1.0 : 1.0);
    } else {
        pen.setWidthF(width);
    }
    switch (log.lopnStyle) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    // Qt's default square cap would lengthen each line by half the pen width; a flat cap stops at
    // the end point. Mitre joins keep the corners of rectangles pointed.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QBrush CDC::Impl::MakeBrush() const
{
    const LOGBRUSH& log = state.brush.GetLogBrush();
    if (log.lbStyle == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (log.lbStyle == BS_HATCHED) {
        // Indexed directly by lbHatch, so the order must follow the HS_ constants: 0 is
        // horizontal, 5 the diagonal cross. A value of 6 or more falls back to horizontal.
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(ZkGdiColor(log.lbColor), hatches[log.lbHatch < 6 ? log.lbHatch : 0]);
    }
    return QBrush(ZkGdiColor(log.lbColor));
}

// --- CDC -------------------------------------------------------------------------

CDC::CDC(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl))
{
}

// Defined here because Impl is incomplete in the header, and destroying the unique_ptr needs the
// full type.
CDC::~CDC() = default;

bool CDC::IsPrinting() const
{
    return m_pImpl->printing;
}

bool CDC::NewPage()
{
    return m_pImpl->NewPage();
}

bool CDC::SetPageLayout(int paperCode, int orientation)
{
    return m_pImpl->SetPageLayout(paperCode, orientation);
}

bool CDC::EndDoc()
{
    return m_pImpl->EndDoc();
}

void CDC::AbortDoc()
{
    m_pImpl->AbortDoc();
}

QPainter* CDC::GetPainter() const
{
    return m_pImpl->Painter();
}

// Full and printable sizes share one value, so a caller finds no unprintable margin. Millimetres
// are rounded: 800 pixels at 96 dpi are 211.67 mm and give 212. An unknown index gives 0.
int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX: return m_pImpl->dpiX;
    case LOGPIXELSY: return m_pImpl->dpiY;
    case HORZRES:
    case PHYSICALWIDTH: return m_pImpl->widthPx;
    case VERTRES:
    case PHYSICALHEIGHT: return m_pImpl->heightPx;
    case HORZSIZE: return static_cast<int>(std::lround(m_pImpl->widthMm));
    case VERTSIZE: return static_cast<int>(std::lround(m_pImpl->heightMm));
    default: return 0;
    }
}

int CDC::SetMapMode(int mode)
{
    const int old = m_pImpl->state.mapMode;
    // Every mode other than MM_ANISOTROPIC is stored as MM_TEXT, so GetMapMode may return
    // something else than was asked for.
    m_pImpl->state.mapMode = mode == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT;
    m_pImpl->ApplyTransform();
    return old;
}

int CDC::GetMapMode() const
{
    return m_pImpl->state.mapMode;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_pImpl->state.windowOrg;
    m_pImpl->state.windowOrg = CPoint(x, y);
    m_pImpl->ApplyTransform();
    return old;
}

CPoint CDC::GetWindowOrg() const
{
    return m_pImpl->state.windowOrg;
}

// Returns the origin from before the move, which SetWindowOrg hands back.
CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    const CPoint old = m_pImpl->state.windowOrg;
    return SetWindowOrg(old.x + dx, old.y + dy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_pImpl->state.viewportOrg;
    m_pImpl->state.viewportOrg = CPoint(x, y);
    m_pImpl->ApplyTransform();
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    return m_pImpl->state.viewportOrg;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = m_pImpl->state.windowExt;
    // One zero is enough to drop the whole call: SetWindowExt(0, 50) leaves both extents as they
    // were.
    if (cx != 0 && cy != 0) {
        m_pImpl->state.windowExt = CSize(cx, cy);
        m_pImpl->ApplyTransform();
    }
    return old;
}

CSize CDC::GetWindowExt() const
{
    return m_pImpl->state.windowExt;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = m_pImpl->state.viewportExt;
    if (cx != 0 && cy != 0) {
        m_pImpl->state.viewportExt = CSize(cx, cy);
        m_pImpl->ApplyTransform();
    }
    return old;
}

CSize CDC::GetViewportExt() const
{
    return m_pImpl->state.viewportExt;
}

// Leaves out the surface transform, so results are in the context's own device pixels, the space
// in which the clip is kept. Halves round away from zero.
void CDC::LPtoDP(CPoint* points, int count) const
{
    const QTransform t = m_pImpl->Transform();
    for (int i = 0; points && i < count; ++i) {
        const QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = CPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }
}

// Maps the two corners and does not reorder them, so a negative extent can give a rectangle whose
// right lies left of its left.
void CDC::LPtoDP(CRect* rect) const
{
    if (!rect)
        return;
    CPoint p[2] = {rect->TopLeft(), rect->BottomRight()};
    LPtoDP(p, 2);
    *rect = CRect(p[0], p[1]);
}

// When the mapping has no inverse the points stay unchanged, and the caller gets no sign of it.
void CDC::DPtoLP(CPoint* points, int count) const
{
    bool invertible = false;
    const QTransform t = m_pImpl->Transform().inverted(&invertible);
    for (int i = 0; points && invertible && i < count; ++i) {
        const QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = CPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }
}

void CDC::DPtoLP(CRect* rect) const
{
    if (!rect)
        return;
    CPoint p[2] = {rect->TopLeft(), rect->BottomRight()};
    DPtoLP(p, 2);
    *rect = CRect(p[0], p[1]);
}

// Returns the former pen so that the caller can select it back. The painter is not touched: the
// next drawing call picks the new pen up through MakePen. The brush and font overloads work alike.
CPen CDC::SelectObject(const CPen& pen)
{
    CPen old = m_pImpl->state.pen;
    m_pImpl->state.pen = pen;
    return old;
}

CBrush CDC::SelectObject(const CBrush& brush)
{
    CBrush old = m_pImpl->state.brush;
    m_pImpl->state.brush = brush;
    return old;
}

CFont CDC::SelectObject(const CFont& font)
{
    CFont old = m_pImpl->state.font;
    m_pImpl->state.font = font;
    return old;
}

// Does not return the replaced tool; a caller who needs it back must fetch it first or bracket the
// call with SaveDC and RestoreDC. Other stock codes change nothing.
void CDC::SelectStockObject(int stock)
{
    switch (stock) {
    case BLACK_PEN: m_pImpl->state.pen = CPen(PS_SOLID, 1, 0); break;
    case NULL_PEN: m_pImpl->state.pen = CPen(PS_NULL, 1, 0); break;
    case WHITE_BRUSH: m_pImpl->state.brush = CBrush(RGB(255, 255, 255)); break;
    // A brush of style BS_NULL makes MakeBrush return no brush, so shapes drawn with it show their
    // outline alone.
    case NULL_BRUSH: {
        LOGBRUSH log;
        log.lbStyle = BS_NULL;
        m_pImpl->state.brush.CreateBrushIndirect(log);
        break;
    }
    default: break;
    }
}

const CPen& CDC::GetCurrentPen() const { return m_pImpl->state.pen; }
const CBrush& CDC::GetCurrentBrush() const { return m_pImpl->state.brush; }
const CFont& CDC::GetCurrentFont() const { return m_pImpl->state.font; }

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_pImpl->state.textColor, color);
}

COLORREF CDC::GetTextColor() const
{
    return m_pImpl->state.textColor;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_pImpl->state.bkColor, color);
}

// Any value other than TRANSPARENT is stored as OPAQUE.
int CDC::SetBkMode(int mode)
{
    return std::exchange(m_pImpl->state.bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE);
}

int CDC::GetBkMode() const
{
    return m_pImpl->state.bkMode;
}

int CDC::SetROP2(int mode)
{
    const int old = std::exchange(m_pImpl->state.rop2, mode);
    m_pImpl->ApplyRop();
    return old;
}

int CDC::GetROP2() const
{
    return m_pImpl->state.rop2;
}

// The position is in logical units and part of the saved state, so RestoreDC brings it back as
// well.
CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(m_pImpl->state.current, CPoint(x, y));
}

bool CDC::LineTo(int x, int y)
{
    QPainter* p = m_pImpl->Painter();
    const CPoint from = m_pImpl->state.current;
    // Moved before the painter is checked, so a chain of LineTo calls keeps its position even when
    // there is nothing to draw on.
    m_pImpl->state.current = CPoint(x, y);
    if (!p)
        return false;
    p->setPen(m_pImpl->MakePen());
    p->drawLine(QPointF(from.x, from.y), QPointF(x, y));
    return true;
}

namespace {
// Accepts corners in any order: (10, 5, 2, 9) gives left 2, top 5, width 8 and height 4. Drawing
// calls and clips rely on it for rectangles given backwards.
QRectF ZkGdiRectF(int l, int t, int r, int b)
{
    return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
}
} // namespace

bool CDC::Rectangle(int l, int t, int r, int b)
{
    QPainter* p = m_pImpl->Painter();
    if (!p)
        return false;
    p->setPen(m_pImpl->MakePen());
    p->setBrush(m_pImpl->MakeBrush());
    p->drawRect(ZkGdiRectF(l, t, r, b));
    return true;
}

bool CDC::RoundRect(const CRect& r, CPoint corner)
{
    QPainter* p = m_pImpl->Painter();
    if (!p)
        return false;
    p->setPen(m_pImpl->MakePen());
    p->setBrush(m_pImpl->MakeBrush());
    // The corner gives the full width and height of the rounding ellipse, while Qt takes radii: a
    // corner of 20 by 10 becomes 10 and 5.
    p->drawRoundedRect(ZkGdiRectF(r.left, r.top, r.right, r.bottom), std::abs(corner.x) / 2.0,
                       std::abs(corner.y) / 2.0);
    return true;
}

bool CDC::Ellipse(const CRect& r)
{
    QPainter* p = m_pImpl->Painter();
    if (!p)
        return false;
    p->setPen(m_pImpl->MakePen());
    p->setBrush(m_pImpl->MakeBrush());
    p->drawEllipse(ZkGdiRectF(r.left, r.top, r.right, r.bottom));
    return true;
}

bool CDC::Polyline(const CPoint* points, int count)
{
    QPainter* p = m_pImpl->Painter();
    if (!p || !points || count < 2)
        return false;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    p->setPen(m_pImpl->MakePen());
    p->drawPolyline(poly);
    return true;
}

bool CDC::Polygon(const CPoint* points, int count)
{
    QPainter* p = m_pImpl->Painter();
    if (!p || !points || count < 3)
        return false;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    p->setPen(m_pImpl->MakePen());
    p->setBrush(m_pImpl->MakeBrush());
    // With the odd-even rule, areas that a self-crossing outline encloses twice stay unfilled. Qt
    // closes the shape from the last point to the first.
    p->drawPolygon(poly, Qt::OddEvenFill);
    return true;
}

void CDC::FillRect(const CRect& r, const CBrush& brush)
{
    QPainter* p = m_pImpl->Painter();
    if (!p || brush.IsNull())
        return;
    // MakeBrush reads the state, so the given brush is put there for the time of the fill and the
    // selected one comes back at the end.
    const CBrush old = std::exchange(m_pImpl->state.brush, brush);
    const QRectF area = ZkGdiRectF(r.left, r.top, r.right, r.bottom);
    // The gaps of a hatch take the background colour, whatever the
    // background mode, as the original's pattern fills (PatBlt) give them.
    if (brush.GetLogBrush().lbStyle == BS_HATCHED)
        p->fillRect(area, ZkGdiColor(m_pImpl->state.bkColor));
    p->fillRect(area, m_pImpl->MakeBrush());
    m_pImpl->state.brush = old;
}

void CDC::FillSolidRect(const CRect& r, COLORREF color)
{
    FillRect(r, CBrush(color));
}

bool CDC::PatBlt(int x, int y, int width, int height)
{
    FillRect(CRect(x, y, x + width, y + height), m_pImpl->state.brush);
    return m_pImpl->Painter() != nullptr;
}

// Leaves devices without raster untouched. Inverting the same area twice brings back the first
// picture, which suits marks that must be removable.
void CDC::InvertRect(const CRect& r)
{
    QPainter* p = m_pImpl->Painter();
    if (!p || !m_pImpl->raster)
        return;
    p->save();
    // This mode ignores the source, so the black below has no influence. The save and restore
    // around it keep the mix mode chosen with SetROP2.
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(ZkGdiRectF(r.left, r.top, r.right, r.bottom), Qt::black);
    p->restore();
}

namespace {

// One line of text laid out for drawing: its characters and natural width.
struct ZkTextLine {
    QString text;
    double width = 0;
};

// The lines of a text: one per line break (CR LF, LF or a lone CR), each
// broken further at the width when wrapping (CJK characters break anywhere,
// other words at their ends). A single line keeps its breaks as blanks.
std::vector<ZkTextLine> ZkLayoutText(const QString& text, const QFont& font, double width, bool single, bool wrap)
{
    const QFontMetricsF metrics(font);
    std::vector<ZkTextLine> lines;
    QString flat = text;
    // CR LF must be replaced first; turning lone CRs into LF before that would make two breaks out
    // of each pair.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (single) {
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.push_back({flat, metrics.horizontalAdvance(flat)});
        return lines;
    }
    // Empty parts are kept: "a", two line feeds and "b" give three lines, and an empty text gives
    // one line of zero width, so it still measures one em high.
    for (const QString& paragraph : flat.split(QLatin1Char('\n'))) {
        if (!wrap || paragraph.isEmpty()) {
            lines.push_back({paragraph, metrics.horizontalAdvance(paragraph)});
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line is read, because it decides how many
            // characters the line takes; the next createLine goes on after them.
            line.setLineWidth(std::max(width, 1.0));
            lines.push_back({paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace

bool CDC::TextOut(int x, int y, const std::string& text)
{
    QPainter* p = m_pImpl->Painter();
    if (!p)
        return false;
    const QFont font = m_pImpl->MakeFont();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double em = font.pixelSize();
    // The box is one em high from y, whatever ascent and descent the substituted face reports. It
    // is filled before the text, which it would otherwise cover.
    const QRectF box(QPointF(x, y), QSizeF(QFontMetricsF(font).horizontalAdvance(s), em));
    if (m_pImpl->state.bkMode == OPAQUE)
        p->fillRect(box, ZkGdiColor(m_pImpl->state.bkColor));
    p->setFont(font);
    p->setPen(ZkGdiColor(m_pImpl->state.textColor));
    // Qt places text by its baseline while y is the top, hence the shift down by the ascent share
    // of the em.
    p->drawText(QPointF(x, y + em * kFontAscentPerEm), s);
    return true;
}

// DT_SINGLELINE overrides DT_WORDBREAK. Layout comes before the painter is asked for, so measuring
// also works on a context without one.
int CDC::DrawText(const std::string& text, CRect& rect, unsigned format)
{
    const QFont font = m_pImpl->MakeFont();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double em = font.pixelSize();
    const bool single = (format & DT_SINGLELINE) != 0;
    const QRectF box = ZkGdiRectF(rect.left, rect.top, rect.right, rect.bottom);
    const std::vector<ZkTextLine> lines =
        ZkLayoutText(s, font, box.width(), single, !single && (format & DT_WORDBREAK) != 0);
    // Lines are one em apart (the metrics of the faces the tables name).
    const double height = em * static_cast<double>(lines.size());

    if (format & DT_CALCRECT) {
        double widest = 0;
        for (const ZkTextLine& line : lines)
            widest = std::max(widest, line.width);
        // Rounded up so that the text fits the result: a widest line of 85.2 gives a width of 86.
        // Left and top keep their values, and three lines of a 40 unit font set bottom to top +
        // 120.
        rect.right = rect.left + static_cast<int>(std::ceil(widest));
        rect.bottom = rect.top + static_cast<int>(std::ceil(height));
        return rect.bottom - rect.top;
    }

    QPainter* p = m_pImpl->Painter();
    if (!p)
        return 0;
    // Vertical alignment counts only for single lines, as in the original.
    double top = box.top();
    // A 40 unit font in a box 100 high starts 30 below its top. In a box lower than one em the
    // offset turns negative and the text sticks out evenly above and below.
    if (single && (format & DT_VCENTER))
        top += (box.height() - em) / 2;
    else if (single && (format & DT_BOTTOM))
        top = box.bottom() - em;
    // Font, pen and clip set from here on are undone by the restore. The text box is intersected
    // with the clip, so the context's own clip still holds.
    p->save();
    if (!(format & DT_NOCLIP))
        p->setClipRect(box, Qt::IntersectClip);
    p->setFont(font);
    p->setPen(ZkGdiColor(m_pImpl->state.textColor));
    // The box may be narrower than the text: the text is still placed by
    // the alignment, which is what the original does without clipping.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double x = box.left();
        if (format & DT_CENTER)
            x += (box.width() - lines[i].width) / 2;
        else if (format & DT_RIGHT)
            x = box.right() - lines[i].width;
        p->drawText(QPointF(x, top + em * static_cast<double>(i) + em * kFontAscentPerEm), lines[i].text);
    }
    p->restore();
    return static_cast<int>(std::ceil(height));
}

// The width is rounded up; the height is one em, whatever line breaks the text contains.
CSize CDC::GetTextExtent(const std::string& text) const
{
    const QFont font = m_pImpl->MakeFont();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return CSize(static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(s))), font.pixelSize());
}

int CDC::GetAverageCharWidth() const
{
    return static_cast<int>(std::lround(QFontMetricsF(m_pImpl->MakeFont()).averageCharWidth()));
}

int CDC::GetClipBox(CRect* rect) const
{
    // Starts from the whole device and narrows it by the clip, both in device pixels, before going
    // back to logical units.
    QRectF device(0, 0, m_pImpl->widthPx, m_pImpl->heightPx);
    if (m_pImpl->state.clip)
        device = device.intersected(*m_pImpl->state.clip);
    bool invertible = false;
    const QTransform inverse = m_pImpl->Transform().inverted(&invertible);
    if (!rect)
        return 0;
    if (!invertible || device.isEmpty()) {
        *rect = CRect();
        return 1;  // NULLREGION
    }
    // mapRect returns ordered edges even for a negative extent. The rounding goes outwards, so a
    // partly covered logical unit at the edge is included.
    const QRectF logical = inverse.mapRect(device);
    *rect = CRect(static_cast<int>(std::floor(logical.left())), static_cast<int>(std::floor(logical.top())),
                  static_cast<int>(std::ceil(logical.right())), static_cast<int>(std::ceil(logical.bottom())));
    return 2;  // SIMPLEREGION
}

int CDC::IntersectClipRect(const CRect& rect)
{
    // Mapped to device pixels at once, so later changes of the mapping do not move the clip. The
    // mapping only scales and shifts, so the result is still an exact rectangle.
    const QRectF device = m_pImpl->Transform().mapRect(ZkGdiRectF(rect.left, rect.top, rect.right, rect.bottom));
    m_pImpl->state.clip = m_pImpl->state.clip ? m_pImpl->state.clip->intersected(device) : device;
    m_pImpl->ApplyClip();
    // The same codes as in GetClipBox: 1 for an empty clip, 2 for a rectangle. Repeated calls can
    // only narrow the clip; SelectClipRgn or RestoreDC widens it again.
    return m_pImpl->state.clip->isEmpty() ? 1 : 2;
}

void CDC::SelectClipRgn(const CRgn* region)
{
    if (!region) {
        m_pImpl->state.clip.reset();
    } else {
        // The region counts by its bounding box, taken in logical units, and replaces the current
        // clip instead of narrowing it.
        const CRect box = region->GetRgnBox();
        m_pImpl->state.clip = m_pImpl->Transform().mapRect(ZkGdiRectF(box.left, box.top, box.right, box.bottom));
    }
    m_pImpl->ApplyClip();
}

int CDC::SaveDC()
{
    m_pImpl->saved.push_back(m_pImpl->state);
    return static_cast<int>(m_pImpl->saved.size());
}

// With three saved levels, -1 means index 2 and level 1 means index 0. Zero and levels beyond the
// stack return false and change nothing.
bool CDC::RestoreDC(int level)
{
    auto& saved = m_pImpl->saved;
    if (saved.empty())
        return false;
    std::size_t index;
    if (level < 0) {
        if (static_cast<std::size_t>(-static_cast<long>(level)) > saved.size())
            return false;
        index = saved.size() - static_cast<std::size_t>(-static_cast<long>(level));
    } else {
        if (level == 0 || static_cast<std::size_t>(level) > saved.size())
            return false;
        index = static_cast<std::size_t>(level) - 1;
    }
    // Copied before the resize, which destroys this entry together with all later ones: going back
    // to level 1 leaves no level saved.
    m_pImpl->state = saved[index];
    saved.resize(index);
    m_pImpl->ApplyAll();
    return true;
}

// --- CImageDC ----------------------------------------------------------------------

namespace {
// The image is declared before the painter, so it is destroyed after it; a painter must not
// outlive the image it is active on.
struct ZkImageDcImpl : CDC::Impl {
    QImage image;
    QPainter imagePainter;
    ~ZkImageDcImpl() override
    {
        if (imagePainter.isActive())
            imagePainter.end();
    }
};

// The application has to exist before text can be painted. Sizes and resolution are clamped, so a
// zero or negative request still gives a usable image of at least one pixel.
std::unique_ptr<CDC::Impl> ZkMakeImageImpl(int widthPx, int heightPx, int dpi)
{
    ZkGdiEnsureApplication();
    auto impl = std::make_unique<ZkImageDcImpl>();
    widthPx = std::clamp(widthPx, 1, 20000);
    heightPx = std::clamp(heightPx, 1, 20000);
    dpi = std::clamp(dpi, 1, 10000);
    impl->image = QImage(widthPx, heightPx, QImage::Format_RGB32);
    impl->image.fill(Qt::white);
    // Qt stores resolution in dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780. The
    // context's own dpi keeps the exact 96.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    impl->image.setDotsPerMeterX(dotsPerMeter);
    impl->image.setDotsPerMeterY(dotsPerMeter);
    // Begun after the image is filled and has its resolution, so that the painter starts on the
    // finished surface.
    impl->imagePainter.begin(&impl->image);
    impl->painter = &impl->imagePainter;
    impl->dpiX = impl->dpiY = dpi;
    impl->widthPx = widthPx;
    impl->heightPx = heightPx;
    // 960 pixels at 96 dpi make 254 mm, the measure behind HORZSIZE.
    impl->widthMm = widthPx * 25.4 / dpi;
    impl->heightMm = heightPx * 25.4 / dpi;
    impl->ApplyAll();
    return impl;
}
} // namespace

CImageDC::CImageDC(int widthPx, int heightPx, int dpi) : CDC(ZkMakeImageImpl(widthPx, heightPx, dpi))
{
}

CImageDC::~CImageDC() = default;

COLORREF CImageDC::GetPixel(int x, int y) const
{
    // The cast holds because the constructor creates this Impl type. The coordinates are image
    // pixels; the logical mapping is not applied to them.
    auto* impl = static_cast<ZkImageDcImpl*>(m_pImpl.get());
    if (x < 0 || y < 0 || x >= impl->image.width() || y >= impl->image.height())
        return 0;
    const QRgb rgb = impl->image.pixel(x, y);
    return RGB(static_cast<unsigned>(qRed(rgb)), static_cast<unsigned>(qGreen(rgb)),
               static_cast<unsigned>(qBlue(rgb)));
}

QImage CImageDC::ToImage() const
{
    auto* impl = static_cast<ZkImageDcImpl*>(m_pImpl.get());
    // A deep copy, so drawing that follows does not show in the returned image.
    return impl->image.copy();
}

bool CImageDC::SaveAs(const std::string& path) const
{
    auto* impl = static_cast<ZkImageDcImpl*>(m_pImpl.get());
    // Written as PNG whatever the extension of the path; false when the file could not be written.
    return impl->image.save(QString::fromStdString(path), "PNG");
}
