#include "common/progress/ProgressControls.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionProgressBar>
#include <QTextDocument>

namespace {

// The colour under a control: the window's own background, which is plain.
QColor BackgroundUnder(const QWidget& control)
{
    const QWidget* under = control.parentWidget() ? control.parentWidget() : &control;
    return under->palette().color(under->backgroundRole());
}

// What a control's pixels depend on besides what it shows: its kind, its
// style, its size on the screen, its font and palette and the colour under it.
QString LookKey(const QWidget& control, QLatin1String kind)
{
    return QStringLiteral("zk-progress-%1-%2-%3-%4x%5@%6-%7-%8-%9")
        .arg(kind, control.style()->name())
        .arg(quintptr(control.style()))
        .arg(control.width())
        .arg(control.height())
        .arg(control.devicePixelRatioF())
        .arg(control.font().key())
        .arg(control.palette().cacheKey())
        .arg(BackgroundUnder(control).rgba64());
}

// Paints the control with `paint` once for `key`, into a pixmap over the
// colour under it, and from then on copies that pixmap.
template <class Paint>
void PaintKept(QWidget& control, const QString& key, Paint paint)
{
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        const qreal ratio = control.devicePixelRatioF();
        kept = QPixmap((QSizeF(control.size()) * ratio).toSize());
        kept.setDevicePixelRatio(ratio);
        kept.fill(BackgroundUnder(control));
        QPainter into(&kept);
        paint(into);
        into.end();
        // One too large for the cache is painted again next time.
        QPixmapCache::insert(key, kept);
    }
    QPainter painter(&control);
    painter.drawPixmap(0, 0, kept);
}

}  // namespace

void ProgressBarControl::paintEvent(QPaintEvent* event)
{
    // A busy bar (no range) is animated by the style: painted each time.
    if (size().isEmpty() || (minimum() == 0 && maximum() == 0)) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const QString key = LookKey(*this, QLatin1String("bar")) +
        QStringLiteral("-%1-%2-%3-%4-%5-%6-%7")
            .arg(option.minimum)
            .arg(option.maximum)
            .arg(option.progress)
            .arg(int(option.state))
            .arg(int(option.textAlignment))
            .arg(int(option.invertedAppearance) | int(option.bottomToTop) << 1 | int(option.textVisible) << 2 |
                 int(option.direction) << 3)
            .arg(option.textVisible ? option.text : QString());
    PaintKept(*this, key, [&](QPainter& into) { style()->drawControl(QStyle::CE_ProgressBar, &option, &into, this); });
}

void ProgressTextControl::paintEvent(QPaintEvent* event)
{
    const QString shown = text();
    const bool rich = textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    // The label's own painting for all it can show beyond a plain text.
    if (rich || size().isEmpty() || frameShape() != QFrame::NoFrame || margin() != 0 || indent() > 0 ||
        !pixmap().isNull() || !picture().isNull() || movie() != nullptr ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) || buddy() != nullptr) {
        QLabel::paintEvent(event);
        return;
    }
    // As the label lays out a plain text: its alignment in the direction of
    // the text, tabs expanded, words wrapped when it wraps them.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) | Qt::TextExpandTabs |
        (wordWrap() ? Qt::TextWordWrap : 0) |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    // Its state picks the palette's colours: enabled, active window or not.
    QStyleOption option;
    option.initFrom(this);
    const QString key = LookKey(*this, QLatin1String("text")) +
        QStringLiteral("-%1-%2-%3-").arg(flags).arg(int(option.state)).arg(int(foregroundRole())) + shown;
    PaintKept(*this, key, [&](QPainter& into) {
        style()->drawItemText(&into, contentsRect(), flags, option.palette, isEnabled(), shown, foregroundRole());
    });
}
