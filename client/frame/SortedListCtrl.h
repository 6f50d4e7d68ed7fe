#pragma once

// A list whose column headers sort it: a click sorts by the column
// ascending, a second click on the same column descending. After each sort
// every item's data (column 0, user role) is its new position.

#include <QTreeWidget>

class CSortedListCtrl : public QTreeWidget {
public:
    explicit CSortedListCtrl(QWidget* parent = nullptr);

    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bAscending; }
    // Records the column and direction; returns the previous sort column.
    int SetSortColumn(int column, bool ascending);

    // A click on the column's header.
    void ClickColumn(int column);
    // Compares the rows at the two positions in the sort column, ignoring
    // case; columns beyond the sixth compare equal.
    virtual int CompareItems(int data1, int data2) const;

    static int ItemData(const QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, int data);

private:
    int m_nSortColumn = -1;
    bool m_bAscending = true;
};
