/*
 * Draws a combo whose entries are lines instead of text. The constructor stores each width as item
 * data; the delegate reads it back to paint the row, and GetLineWidth to report the choice.
 */
#include "client/frame/LineTypeSelecter.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class LineTypeDelegate : public QStyledItemDelegate {
public:
    LineTypeDelegate(const CLineTypeSelecter* owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), 16};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        // A 16 pixel row keeps 8 after the margins, room for the widest line of 4.
        const QRect inner = option.rect.adjusted(4, 4, -4, -4);
        const int width = index.data(Qt::UserRole).toInt();
        QColor color = m_owner->GetLineColor();
        // On the highlight the colour is inverted: black 0,0,0 becomes white 255,255,255.
        if (selected)
            color = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
        painter->setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        const int y = inner.center().y();
        painter->drawLine(inner.left(), y, inner.right(), y);
    }

private:
    const CLineTypeSelecter* m_owner;
};

}  // namespace

CLineTypeSelecter::CLineTypeSelecter(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("33921"));
    // setItemDelegate takes no ownership, so the combo is also given as parent, which deletes the
    // delegate.
    setItemDelegate(new LineTypeDelegate(this, this));
    resize(80, 200);
    for (int width = 1; width <= 4; ++width)
        addItem(QString(), width);
    setCurrentIndex(0);
}

int CLineTypeSelecter::GetLineWidth() const
{
    // Without a current entry the data is invalid and the width 0.
    return currentData().toInt();
}
