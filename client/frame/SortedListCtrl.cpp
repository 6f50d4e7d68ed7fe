/*
 * Sorts the top-level rows of a tree widget by one column's text when its header is clicked.
 * ClickColumn picks the direction, SetSortColumn records it and moves the header's arrow, and
 * CompareItems orders the rows, finding them by the integer in their user data. Those integers
 * must differ between rows before a click; the sort then renumbers the rows from 0.
 */
#include "client/frame/SortedListCtrl.h"

#include <QHeaderView>

#include <algorithm>
#include <vector>

CSortedListCtrl::CSortedListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { ClickColumn(column); });
}

int CSortedListCtrl::ItemData(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toInt();
}

void CSortedListCtrl::SetItemData(QTreeWidgetItem* item, int data)
{
    item->setData(0, Qt::UserRole, data);
}

int CSortedListCtrl::SetSortColumn(int column, bool ascending)
{
    const int previous = m_nSortColumn;
    m_nSortColumn = column;
    m_bAscending = ascending;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    return previous;
}

int CSortedListCtrl::CompareItems(int data1, int data2) const
{
    // Outside columns 0 to 5 two rows compare equal, so the stable sort leaves their order alone.
    if (m_nSortColumn < 0 || m_nSortColumn > 5)
        return 0;
    const QTreeWidgetItem* first = nullptr;
    const QTreeWidgetItem* second = nullptr;
    // Runs to the end without a break, so with duplicate data the last matching row is the one
    // compared.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        if (ItemData(item) == data1)
            first = item;
        if (ItemData(item) == data2)
            second = item;
    }
    if (first == nullptr || second == nullptr)
        return 0;
    const int result = first->text(m_nSortColumn).compare(second->text(m_nSortColumn), Qt::CaseInsensitive);
    const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return m_bAscending ? sign : -sign;
}

void CSortedListCtrl::ClickColumn(int column)
{
    // With column 2 sorted ascending, a click on 2 gives descending, while a click on 3 starts
    // ascending.
    const bool ascending = column != m_nSortColumn || !m_bAscending;
    SetSortColumn(column, ascending);
    // Compare while the rows are in the list, where CompareItems finds them
    // by their data; then put them back in the new order.
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < topLevelItemCount(); ++i)
        items.push_back(topLevelItem(i));
    std::stable_sort(items.begin(), items.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareItems(ItemData(a), ItemData(b)) < 0;
    });
    // Taking an item out hands its ownership to the caller, so the rows outlive the emptying and
    // can be added again.
    while (topLevelItemCount() > 0)
        (void)takeTopLevelItem(0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        addTopLevelItem(items[i]);
        SetItemData(items[i], static_cast<int>(i));
    }
}
