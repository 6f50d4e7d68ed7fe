/*
 * Lets the user check a whole list at once and reorder rows with the mouse. Both check lists share
 * one menu builder, whose actions call the list's OnSelectCommand, and CheckAfter then decides
 * each item's new state. In the drag list a press arms the drag, movement beyond the toolkit's
 * drag distance starts it, further moves go through DragTo, and a release ends it. Rows stay where
 * they are as objects: only their contents are exchanged, and the selection follows them.
 */
#include "client/tableviews/CheckLists.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace Quarne {

namespace {

// Menu 365's popup "SELECT", its commands calling the list's handler.
template <class List>
QMenu* NewCheckListMenu(List* list)
{
    // Created without a parent, so the caller must delete it, as the contextMenuEvent handlers do.
    auto* menu = new QMenu(QStringLiteral("SELECT"));
    menu->setObjectName(QStringLiteral("365"));
    const struct {
        unsigned id;
        const char* text;
    } commands[] = {{ID_SELECT_ALL, "全选(&A)"}, {ID_SELECT_NONE, "全不选(&N)"}, {ID_SELECT_INVERT, "反向选择(&R)"}};
    for (const auto& command : commands) {
        QAction* action = menu->addAction(QString::fromUtf8(command.text));
        action->setObjectName(QString::number(command.id));
        const unsigned id = command.id;
        // With the list as context object the connection ends when the list is destroyed. The id
        // is captured by value, since the loop variable is gone when the action fires.
        QObject::connect(action, &QAction::triggered, list, [list, id] { list->OnSelectCommand(id); });
    }
    return menu;
}

Qt::CheckState CheckAfter(unsigned id, Qt::CheckState now)
{
    if (id == ID_SELECT_ALL)
        return Qt::Checked;
    if (id == ID_SELECT_NONE)
        return Qt::Unchecked;
    // Inverting turns a partially checked item into a checked one.
    return now == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

bool IsSelectCommand(unsigned id)
{
    return id == ID_SELECT_ALL || id == ID_SELECT_NONE || id == ID_SELECT_INVERT;
}

}  // namespace

CAutoCheckListBox::CAutoCheckListBox(QWidget* parent) : QListWidget(parent) {}

QListWidgetItem* CAutoCheckListBox::AddCheckItem(const QString& text)
{
    // Passing the list to the constructor appends the item and gives the list ownership of it.
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The box is drawn only once the item has a check state, so this line is needed even for an
    // unchecked item.
    item->setCheckState(Qt::Unchecked);
    return item;
}

void CAutoCheckListBox::OnSelectCommand(unsigned id)
{
    // Without this test CheckAfter would treat an unknown id as an inversion.
    if (!IsSelectCommand(id))
        return;
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(CheckAfter(id, item(i)->checkState()));
}

QMenu* CAutoCheckListBox::NewSelectMenu()
{
    return NewCheckListMenu(this);
}

void CAutoCheckListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    // Empty space, disabled items and other buttons get the list's ordinary handling and toggle
    // nothing.
    if (!hit || !(hit->flags() & Qt::ItemIsEnabled) || event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    // The box itself is the list's own business; anywhere else on the item
    // toggles it too.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // initViewItemOption fills in only what holds for the whole view. The style needs this item's
    // rectangle and the check indicator feature to work out where the box lies.
    option.rect = visualItemRect(hit);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    const bool onBox = box.contains(event->position().toPoint());
    QListWidget::mousePressEvent(event);
    // A press on the box is left out because the view toggles it itself, and a second toggle would
    // cancel the first.
    if (!onBox && (hit->flags() & Qt::ItemIsUserCheckable))
        hit->setCheckState(hit->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void CAutoCheckListBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = NewSelectMenu();
    // exec returns once the menu has closed, so the menu can be deleted straight after it.
    menu->exec(event->globalPos());
    delete menu;
}

CCheckListCtrl::CCheckListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
}

QTreeWidgetItem* CCheckListCtrl::AddCheckItem(const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(this, texts);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

void CCheckListCtrl::OnSelectCommand(unsigned id)
{
    if (!IsSelectCommand(id))
        return;
    // Only top-level rows are visited, which is where AddCheckItem puts them.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        row->setCheckState(0, CheckAfter(id, row->checkState(0)));
    }
}

QMenu* CCheckListCtrl::NewSelectMenu()
{
    return NewCheckListMenu(this);
}

void CCheckListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = NewSelectMenu();
    menu->exec(event->globalPos());
    delete menu;
}

CDragListCtrl::CDragListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// The item objects keep their positions, so a pointer held to one of them refers to the other
// row's contents afterwards.
void CDragListCtrl::SwapItems(QTreeWidget* list, int first, int second)
{
    if (!list || first == second)
        return;
    QTreeWidgetItem* a = list->topLevelItem(first);
    QTreeWidgetItem* b = list->topLevelItem(second);
    // topLevelItem gives null for an index out of range, and this test comes before anything is
    // changed.
    if (!a || !b)
        return;
    // The data roles the lists keep beside their texts.
    for (int role = Qt::UserRole; role < Qt::UserRole + 4; ++role) {
        const QVariant data = a->data(0, role);
        a->setData(0, role, b->data(0, role));
        b->setData(0, role, data);
    }
    const int columns = std::max(list->columnCount(), 1);
    for (int c = 0; c < columns; ++c) {
        const QString text = a->text(c);
        a->setText(c, b->text(c));
        b->setText(c, text);
    }
    const QVariant checkA = a->data(0, Qt::CheckStateRole);
    const QVariant checkB = b->data(0, Qt::CheckStateRole);
    // A row without a box has an invalid value here. If just one row has a box, the exchange moves
    // it to the other row; if neither has, nothing is written, so no box appears.
    if (checkA.isValid() || checkB.isValid()) {
        a->setData(0, Qt::CheckStateRole, checkB);
        b->setData(0, Qt::CheckStateRole, checkA);
    }
}

void CDragListCtrl::BeginDrag()
{
    // The press already holds the mouse for the list while the button is
    // down (the toolkit's implicit grab).
    m_bDragging = 1;
}

void CDragListCtrl::DragTo(const QPoint& viewportPoint)
{
    if (!m_bDragging)
        return;
    QTreeWidgetItem* hit = itemAt(viewportPoint);
    QTreeWidgetItem* dragged = currentItem();
    // After a swap the row under the pointer is the current one, so further moves within it stop
    // here instead of swapping back and forth.
    if (!hit || !dragged || hit == dragged || !dragged->isSelected())
        return;
    const int to = indexOfTopLevelItem(hit);
    SwapItems(this, indexOfTopLevelItem(dragged), to);
    // The dragged contents now sit in hit, so it must become current for the next call to carry
    // them on. Dragging A down over B and then C turns A, B, C into B, A, C and then B, C, A. A
    // pointer that jumps straight to C swaps the two ends and gives C, B, A.
    setCurrentItem(hit);
    hit->setSelected(true);
    scrollToItem(hit);
}

void CDragListCtrl::EndDrag()
{
    m_bDragging = 0;
}

void CDragListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The base handler goes first, because it makes the pressed row current and selected, which
    // DragTo relies on.
    QTreeWidget::mousePressEvent(event);
    // Only a left press on an item arms the drag; one on empty space cannot start it.
    m_bPressed = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
    m_pressAt = event->position().toPoint();
}

void CDragListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The distance test keeps a click with a slightly unsteady hand from swapping rows.
    if (m_bPressed && !m_bDragging && (event->buttons() & Qt::LeftButton) &&
        (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag();
    if (m_bDragging) {
        DragTo(at);
        // The base handler is skipped during a drag, so its own selection handling does not
        // interfere with the row DragTo has selected.
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CDragListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // Both flags are cleared, so a later move cannot resume the drag without a new press.
    m_bPressed = false;
    EndDrag();
    QTreeWidget::mouseReleaseEvent(event);
}

}  // namespace Quarne
