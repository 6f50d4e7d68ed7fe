/*
 * Runs the unit tree as a pop-up that works for another window: it hides on focus loss, Enter,
 * Escape or a press on a label, and sends commands to its owner through the command hook. It also
 * keeps the list of checked ids in step with the boxes. Walks over the boxes open each item first,
 * because the base class inserts children only on demand, and they set boxes under m_nUpdating so
 * that their own changes do not come back as user clicks.
 */
#include "asset/commonlib/database/ui/UnitShowTreeCtrl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <QApplication>
#include <QCursor>
#include <QTreeWidget>

#include "platform/ui/qt/CommandHook.h"

namespace Tessilon {

namespace {

// A decimal unit id, blanks around it allowed; false for anything else.
bool ShowTreeParseId(const std::string& text, int& id)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '\0')
        return false;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would make a good number
    // fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    while (*end == ' ' || *end == '\t')
        ++end;
    // The whole text must be used up: " 12 " gives 12, while "12a" stops at the "a" and fails. A
    // text without digits leaves end at its start and fails here too. The INT_MIN and INT_MAX
    // tests matter where long is wider than int.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    id = static_cast<int>(value);
    return true;
}

}  // namespace

CUnitShowTreeCtrl::CUnitShowTreeCtrl() = default;

CUnitShowTreeCtrl::~CUnitShowTreeCtrl()
{
    // The hook is taken off while the tree still exists; the base destructor, which runs after
    // this one, deletes it.
    if (QTreeWidget* tree = GetWindow())
        SetCommandHook(tree, nullptr);
}

void CUnitShowTreeCtrl::SetComboboxWnd(QWidget* combo)
{
    m_pCombo = combo;
    // The hook goes onto an existing tree only, so Create has to come before this call. A null
    // window, or one that does not implement CommandHook, yields a null cast and clears the hook.
    if (QTreeWidget* tree = GetWindow())
        SetCommandHook(tree, dynamic_cast<CommandHook*>(combo));
}

void CUnitShowTreeCtrl::Display(CRect rect)
{
    QTreeWidget* tree = GetWindow();
    if (!tree)
        return;
    tree->setGeometry(rect.left, rect.top, rect.right, rect.bottom);
    tree->show();
    tree->raise();
    tree->activateWindow();
    tree->setFocus(Qt::PopupFocusReason);
}

void CUnitShowTreeCtrl::CloseToCombo()
{
    QTreeWidget* tree = GetWindow();
    // Hiding the tree or moving the focus can call OnKillFocus while this method is still running.
    // The flag makes it hide the tree without sending CMD_CLOSED, since the focus is going back to
    // the owner on purpose.
    m_bClosingByKey = true;
    if (tree)
        tree->hide();
    if (m_pCombo) {
        m_pCombo->activateWindow();
        m_pCombo->setFocus(Qt::OtherFocusReason);
    }
    m_bClosingByKey = false;
}

bool CUnitShowTreeCtrl::OnKeyDown(int key, bool printable)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        CloseToCombo();
        return true;
    }
    // Characters select nothing here.
    return printable;
}

void CUnitShowTreeCtrl::OnKillFocus()
{
    // A tree that is already hidden sends nothing, so one closing is not reported again by a later
    // focus loss.
    QTreeWidget* tree = GetWindow();
    if (!m_pCombo || !tree || !tree->isVisible())
        return;
    if (m_bClosingByKey) {
        tree->hide();
        return;
    }
    // A press on the combo box is the combo box's: it toggles the tree.
    if (QApplication::widgetAt(QCursor::pos()) == m_pCombo)
        return;
    tree->hide();
    SendCommandToOwner(tree, CMD_CLOSED);
}

void CUnitShowTreeCtrl::OnSelchanged()
{
    if (QTreeWidget* tree = GetWindow(); tree && m_pCombo)
        SendCommandToOwner(tree, CMD_CHANGED);
}

void CUnitShowTreeCtrl::OnLButtonDown(QTreeWidgetItem* item, bool onLabel)
{
    QTreeWidget* tree = GetWindow();
    // The widget runs its default press handling before this hook, so the pressed item is normally
    // the current one by now. Presses on the expand button or the check box arrive with onLabel
    // false and leave the pop-up open.
    if (item && onLabel && m_pCombo && tree && tree->currentItem() == item)
        CloseToCombo();
}

void CUnitShowTreeCtrl::AddChecked(int id)
{
    if (std::find(m_vecCheckedIds.begin(), m_vecCheckedIds.end(), id) == m_vecCheckedIds.end())
        m_vecCheckedIds.push_back(id);
}

void CUnitShowTreeCtrl::RemoveChecked(int id)
{
    m_vecCheckedIds.erase(std::remove(m_vecCheckedIds.begin(), m_vecCheckedIds.end(), id), m_vecCheckedIds.end());
}

void CUnitShowTreeCtrl::SetBox(QTreeWidgetItem* item, bool check)
{
    // Giving a check state to an item that is not checkable would make a box appear on it.
    if (!(item->flags() & Qt::ItemIsUserCheckable))
        return;
    // setCheckState emits itemChanged; without the raised count that would run OnCheckFlipped
    // again for each box set here.
    ++m_nUpdating;
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    --m_nUpdating;
}

void CUnitShowTreeCtrl::SetChildrenCheck(QTreeWidgetItem* item, bool check)
{
    if (!item)
        return;
    SetBox(item, check);
    // Children that were never opened do not exist yet. Opening the item first inserts them, so
    // the loop reaches the whole subtree and not just the part already seen.
    ExpandItem(item);
    for (int i = 0; i < item->childCount(); ++i)
        SetChildrenCheck(item->child(i), check);
    // The item's own id follows those of its children: checking unit 5 with children 6 and 7 on an
    // empty list gives 6, 7, 5. An id already listed keeps its place.
    if (check)
        AddChecked(ItemUnit(item));
    else
        RemoveChecked(ItemUnit(item));
}

void CUnitShowTreeCtrl::OnCheckFlipped(QTreeWidgetItem* item)
{
    QTreeWidget* tree = GetWindow();
    if (!item || !tree)
        return;
    // The box already shows its new state when this hook runs, so the state read here is what the
    // user asked for.
    const bool checked = item->checkState(0) == Qt::Checked;
    QTreeWidgetItem* inventory = InventoryItem();
    if (!checked) {
        SetChildrenCheck(item, false);
    } else if (item != inventory) {
        // A unit and the inventory exclude each other, so the inventory's box and its id 0 go
        // before the unit's subtree is checked.
        if (inventory) {
            SetBox(inventory, false);
            RemoveChecked(0);
        }
        SetChildrenCheck(item, true);
    } else {
        // Checking the inventory clears all the other top-level subtrees, which takes their ids
        // out of the list as well. Its own box was already set by the user's click, so only the id
        // is added.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i) != inventory)
                SetChildrenCheck(tree->topLevelItem(i), false);
        AddChecked(0);
    }
    if (m_pCombo)
        SendCommandToOwner(tree, CMD_CHANGED);
}

void CUnitShowTreeCtrl::SetChecks(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (m_setLookup.count(ItemUnit(item)))
        SetBox(item, true);
    ExpandItem(item);
    for (int i = 0; i < item->childCount(); ++i)
        SetChecks(item->child(i));
}

void CUnitShowTreeCtrl::SetItemCheck(const std::vector<std::string>& ids)
{
    m_vecCheckedIds.clear();
    m_setLookup.clear();
    for (const std::string& text : ids) {
        int id = 0;
        // insert reports whether the id is new, which drops repeats: "3", "x", "3" leaves just 3.
        // The ids keep the order of the input.
        if (ShowTreeParseId(text, id) && m_setLookup.insert(id).second)
            m_vecCheckedIds.push_back(id);
    }
    // Without a tree the ids are still recorded; only the boxes are left out.
    QTreeWidget* tree = GetWindow();
    if (!tree)
        return;
    // The walk opens every level, so repainting waits until it is done.
    tree->setUpdatesEnabled(false);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        SetChecks(tree->topLevelItem(i));
    tree->setUpdatesEnabled(true);
    m_setLookup.clear();
}

}  // namespace Tessilon
