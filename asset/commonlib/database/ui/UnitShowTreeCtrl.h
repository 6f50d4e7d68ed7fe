#pragma once

// The drop-down unit tree of the unit cell editors: a pop-up shown below
// (or above) a grid cell, reporting to the window that opened it with
// command 1025 when it hid itself because the focus went elsewhere, and
// 1026 whenever its selection or its checked units changed. Enter and
// Escape, and a press on the selected item's text, give the focus back to
// that window and hide the pop-up.
//
// With check boxes, the checked unit ids are kept in m_vecCheckedIds in the
// order they were checked; checking a unit checks the units below it, and
// the inventory and the units are never checked together.

#include <set>
#include <string>
#include <vector>

#include "asset/commonlib/database/ui/UnitTreeCtrl.h"
#include "platform/types/Geometry.h"

namespace Tessilon {

class TESSILON_API CUnitShowTreeCtrl : public CUnitTreeCtrl {
public:
    static constexpr unsigned CMD_CLOSED = 1025;
    static constexpr unsigned CMD_CHANGED = 1026;

    CUnitShowTreeCtrl();
    ~CUnitShowTreeCtrl() override;

    // Shows the pop-up at (left, top) with the size (right, bottom), on top.
    void Display(CRect rect);
    // The window the commands go to (it implements CommandHook); not owned.
    void SetComboboxWnd(QWidget* combo);
    // Replaces the checked ids by the decimal ids among `ids` (other texts
    // are passed over) and checks their boxes; the whole tree is opened.
    void SetItemCheck(const std::vector<std::string>& ids);

    std::vector<int> m_vecCheckedIds;

protected:
    // The item's box and those of all below it, their ids added or removed.
    void SetChildrenCheck(QTreeWidgetItem* item, bool check);
    void SetChecks(QTreeWidgetItem* item);

    bool OnKeyDown(int key, bool printable) override;
    void OnLButtonDown(QTreeWidgetItem* item, bool onLabel) override;
    void OnKillFocus() override;
    void OnSelchanged() override;
    void OnCheckFlipped(QTreeWidgetItem* item) override;

private:
    void CloseToCombo();
    void SetBox(QTreeWidgetItem* item, bool check);
    void AddChecked(int id);
    void RemoveChecked(int id);

    std::set<int> m_setLookup;  // the ids SetItemCheck is checking
    QWidget* m_pCombo = nullptr;
    bool m_bClosingByKey = false;
};

}  // namespace Tessilon
