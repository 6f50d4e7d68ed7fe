#include "common/progress/ProgressControls.h"

#include <bit>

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

// A key of the pixmap cache: the fields a look depends on, each ended by the
// unit separator, which no field holds but the text shown, the last. Made on
// every paint, so numbers are appended as they are, with no pattern to parse.
class LookKey {
public:
    // What a control's pixels depend on besides what it shows: its kind, its
    // style, its size on the screen, its font and palette and the colour
    // under it.
    LookKey(const QWidget& control, QLatin1String kind)
    {
        m_text.reserve(200);
        Add(QLatin1String("zk-progress")).Add(kind).Add(control.style()->name()).Add(quintptr(control.style()));
        Add(control.width()).Add(control.height()).Add(std::bit_cast<quint64>(control.devicePixelRatioF()));
        Add(control.font().key()).Add(control.palette().cacheKey()).Add(quint64(BackgroundUnder(control).rgba64()));
    }
    template <class Number>
    LookKey& Add(Number number)
    {
        m_text += QString::number(number);
        m_text += kEnd;
        return *this;
    }
    LookKey& Add(QLatin1String text)
    {
        m_text += text;
        m_text += kEnd;
        return *this;
    }
    LookKey& Add(const QString& text)
    {
        m_text += text;
        m_text += kEnd;
        return *this;
    }
    const QString& Text() const { return m_text; }

private:
    static constexpr QChar kEnd = QChar(0x1F);
    QString m_text;
};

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
    LookKey key(*this, QLatin1String("bar"));
    key.Add(option.minimum).Add(option.maximum).Add(option.progress).Add(int(option.state));
    key.Add(int(option.textAlignment)).Add(int(option.direction));
    key.Add(int(option.invertedAppearance) | int(option.bottomToTop) << 1 | int(option.textVisible) << 2);
    if (option.textVisible)
        key.Add(option.text);
    PaintKept(*this, key.Text(),
              [&](QPainter& into) { style()->drawControl(QStyle::CE_ProgressBar, &option, &into, this); });
}

void ProgressTextControl::paintEvent(QPaintEvent* event)
{
    const QString shown = text();
    const bool rich = textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    // The label's own painting for all it can show beyond a plain text. A
    // label holds a text, a pixmap, a picture or a movie, setting one clears
    // the others: only one without a text can hold the rest, and asking for
    // its picture would make an empty one on every paint.
    if (shown.isEmpty() || rich || size().isEmpty() || frameShape() != QFrame::NoFrame || margin() != 0 ||
        indent() > 0 || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) ||
        buddy() != nullptr) {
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
    LookKey key(*this, QLatin1String("text"));
    key.Add(flags).Add(int(option.state)).Add(int(foregroundRole())).Add(shown);
    PaintKept(*this, key.Text(), [&](QPainter& into) {
        style()->drawItemText(&into, contentsRect(), flags, option.palette, isEnabled(), shown, foregroundRole());
    });
}
