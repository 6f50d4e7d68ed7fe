#pragma once

// The check and drag lists of the client's dialogs.
//
// CAutoCheckListBox: a check list in which a click anywhere on an enabled
// item toggles its check. CCheckListCtrl: a list of columns with check boxes
// and whole-row selection. Both offer menu 365 ("全选(&A)" 40707, "全不选(&N)"
// 40708, "反向选择(&R)" 40716) on a right click.
//
// CDragListCtrl: a list whose selected item is dragged up and down, one swap
// with each item the pointer passes; SwapItems exchanges two items' data,
// texts and checks in any list.

#include <QListWidget>
#include <QTreeWidget>

class QMenu;

namespace Quarne {

// The commands of menu 365.
constexpr unsigned ID_SELECT_ALL = 40707;
constexpr unsigned ID_SELECT_NONE = 40708;
constexpr unsigned ID_SELECT_INVERT = 40716;

class CAutoCheckListBox : public QListWidget {
public:
    explicit CAutoCheckListBox(QWidget* parent = nullptr);

    // An item with a check box, enabled and unchecked.
    QListWidgetItem* AddCheckItem(const QString& text);
    void OnSelectCommand(unsigned id);
    // Menu 365 with its commands bound to this list (the caller owns it).
    QMenu* NewSelectMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CCheckListCtrl : public QTreeWidget {
public:
    explicit CCheckListCtrl(QWidget* parent = nullptr);

    // A row of the texts, its first column with an unchecked box.
    QTreeWidgetItem* AddCheckItem(const QStringList& texts);
    void OnSelectCommand(unsigned id);
    QMenu* NewSelectMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CDragListCtrl : public QTreeWidget {
public:
    explicit CDragListCtrl(QWidget* parent = nullptr);

    // Exchanges the rows' data (the first four user roles of column 0), the
    // texts of every column and, when they have one, their check states;
    // nothing for equal rows or rows the list lacks.
    static void SwapItems(QTreeWidget* list, int first, int second);

    bool IsDragging() const { return m_bDragging != 0; }
    // The drag as the mouse drives it: begun on the selected item, each
    // point over another item swaps the two and follows the dragged item.
    void BeginDrag();
    void DragTo(const QPoint& viewportPoint);
    void EndDrag();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_bDragging = 0;
    QPoint m_pressAt;
    bool m_bPressed = false;
};

}  // namespace Quarne
