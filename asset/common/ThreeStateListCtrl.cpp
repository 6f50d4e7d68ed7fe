/*
 * Draws and switches the state boxes of a tree widget used as a flat list. A left press on an icon
 * goes from mousePressEvent through SetInnerSelected, where the owner may refuse, to SetSelected,
 * which stores the state and redraws the icon. ItemCount, GetSelected and SetSelected choose
 * between the state array and the item data by m_bVirtual, so the other methods need not know
 * where a state lives.
 */
#include "asset/common/ThreeStateListCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

constexpr unsigned kStateUnit = 0x1000;
constexpr int kIconSize = 16;

// States 0, 1 and 2 become 0x1000, 0x2000 and 0x3000, so a stored 0 can only mean that nothing was
// stored.
unsigned Stored(unsigned state)
{
    return (state + 1) * kStateUnit;
}

unsigned StateOf(unsigned stored)
{
    // An item that never got a state reads as 0; the test keeps the unsigned subtraction from
    // wrapping. For example, 0x2000 / 0x1000 - 1 = 1.
    return stored / kStateUnit > 0 ? stored / kStateUnit - 1 : 0;
}

// The three pictures: an empty box, a ticked box, a grey ticked box. Made
// when shown; they are small, and no picture outlives the application.
QIcon StateIcon(unsigned state)
{
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const bool grey = state == 2;
    const QColor ink = grey ? QColor(160, 160, 160) : QColor(0, 0, 0);
    painter.fillRect(2, 2, 12, 12, grey ? QColor(230, 230, 230) : QColor(255, 255, 255));
    painter.setPen(ink);
    // drawRect covers one pixel more than its size with this pen, so 11 outlines the 12 pixels
    // filled above.
    painter.drawRect(2, 2, 11, 11);
    if (state == 1 || grey) {
        painter.setPen(QPen(ink, 2));
        painter.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    }
    // Painting has to end before the picture is copied into the icon.
    painter.end();
    return QIcon(picture);
}

}  // namespace

CThreeStateListCtrl::CThreeStateListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setIndentation(0);
    setIconSize(QSize(kIconSize, kIconSize));
}

CThreeStateListCtrl::~CThreeStateListCtrl() = default;

void CThreeStateListCtrl::Init(bool virtualList)
{
    // Set before the loop, since ItemCount and GetSelected read it.
    m_bVirtual = virtualList;
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #d0d0d0; }"));
    for (int index = 0; index < ItemCount(); ++index)
        ShowState(index);
}

int CThreeStateListCtrl::ItemCount() const
{
    return m_bVirtual ? static_cast<int>(m_states.size()) : topLevelItemCount();
}

void CThreeStateListCtrl::SetCount(int count)
{
    // Entries that remain keep their states; only added ones start at Stored(0).
    m_states.resize(count > 0 ? static_cast<std::size_t>(count) : 0, Stored(0));
    for (int index = 0; index < topLevelItemCount(); ++index)
        ShowState(index);
}

unsigned CThreeStateListCtrl::GetState(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_states.size())
        return 0;
    return m_states[static_cast<std::size_t>(index)];
}

unsigned CThreeStateListCtrl::GetSelected(int index) const
{
    if (index < 0 || index >= ItemCount())
        return 0;
    if (m_bVirtual)
        return StateOf(GetState(index));
    return StateOf(topLevelItem(index)->data(0, StateRole).toUInt());
}

void CThreeStateListCtrl::SetSelected(int index, unsigned state)
{
    if (index < 0 || index >= ItemCount() || state > 2)
        return;
    // In virtual mode the range test above has compared the index with the size of m_states, so
    // the access stays inside the array.
    if (m_bVirtual)
        m_states[static_cast<std::size_t>(index)] = Stored(state);
    else
        topLevelItem(index)->setData(0, StateRole, Stored(state));
    ShowState(index);
}

void CThreeStateListCtrl::ShowState(int index)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setIcon(0, StateIcon(GetSelected(index)));
}

IThreeStateListOwner* CThreeStateListCtrl::Owner() const
{
    // The cast gives null for a missing parent or one that is no owner; SetInnerSelected then
    // switches without asking.
    return m_pOwner ? m_pOwner : dynamic_cast<IThreeStateListOwner*>(parentWidget());
}

bool CThreeStateListCtrl::SetInnerSelected(int index, unsigned state)
{
    if (IThreeStateListOwner* owner = Owner())
        if (owner->OnStateChanging(index, state) != 0)
            return false;
    SetSelected(index, state);
    return true;
}

QRect CThreeStateListCtrl::StateIconRect(int index) const
{
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item)
        return {};
    QStyleOptionViewItem option;
    // The option is filled the way an item is drawn, so that the style answers with the place of
    // the icon for the current column position, scrolling and icon size.
    initViewItemOption(&option);
    const QModelIndex modelIndex = indexFromItem(item, 0);
    option.rect = visualRect(modelIndex);
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.decorationSize = iconSize();
    option.index = modelIndex;
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

void CThreeStateListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(point);
    if (!item || event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    const int index = indexOfTopLevelItem(item);
    // A press beside the icon is ordinary selection, which m_bEnableSelect can switch off. A press
    // on the icon never reaches the base class, so it leaves the selection alone.
    if (!StateIconRect(index).contains(point)) {
        if (m_bEnableSelect)
            QTreeWidget::mousePressEvent(event);
        return;
    }
    // Qt reports the second press of a double click as a press too; a
    // double click on the icon is one click.
    const bool secondPress = index == m_nLastIconPress &&
                             event->timestamp() - m_nLastIconPressTime <
                                 static_cast<unsigned long>(QApplication::doubleClickInterval());
    // Noted before the return, so each press restarts the interval: with an interval of 400 ms,
    // presses at 1000, 1300 and 1600 on one icon switch it once.
    m_nLastIconPress = index;
    m_nLastIconPressTime = event->timestamp();
    if (secondPress)
        return;
    switch (GetSelected(index)) {
    case 0:
        SetInnerSelected(index, 1);
        break;
    case 1:
        if (m_bNeedOneSelected) {
            bool another = false;
            // Only state 1 counts as ticked here; a grey item does not allow the last ticked one
            // to be cleared.
            for (int other = 0; other < ItemCount() && !another; ++other)
                another = other != index && GetSelected(other) == 1;
            if (another)
                SetInnerSelected(index, 0);
        } else {
            SetInnerSelected(index, 0);
        }
        break;
    // State 2 is left as it is, and the owner is not asked.
    default:
        break;
    }
    if (m_bVirtual)
        viewport()->update();
}

void CThreeStateListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A double click on the icon is swallowed, so it does not count as a double click on the item.
    if (QTreeWidgetItem* item = itemAt(point))
        if (StateIconRect(indexOfTopLevelItem(item)).contains(point))
            return;
    QTreeWidget::mouseDoubleClickEvent(event);
}
