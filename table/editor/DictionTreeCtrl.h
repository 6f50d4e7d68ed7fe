#pragma once

// The drop-down tree of a hierarchical code dictionary: items labelled
// "code name", filled level by level as they are expanded, picked with the
// mouse, the arrow keys or by typing the beginning of a code. It reports to
// its combo box by command: 1026 when the selection changed, 1025 when it
// closed because the focus went elsewhere. Selections the control makes on
// its own behalf (building, showing the cell's value) are not reported.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/types/Geometry.h"
#include "table/editor/GrivaneUiExport.h"

class QTreeWidgetItem;
class QWidget;

namespace ZelkorTable {

class Diction;
class DictionTreeWidget;

class GRIVANE_UI_API CDictionTreeCtrl {
public:
    static constexpr unsigned CMD_CLOSED = 1025;
    static constexpr unsigned CMD_SELCHANGED = 1026;

    // Seconds of calendar time, for the type-ahead pause.
    using Clock = std::function<std::int64_t()>;

    CDictionTreeCtrl();
    ~CDictionTreeCtrl();
    CDictionTreeCtrl(const CDictionTreeCtrl&) = delete;
    CDictionTreeCtrl& operator=(const CDictionTreeCtrl&) = delete;

    // Creates the tree, hidden, as a pop-up window owned by `owner`.
    [[nodiscard]] bool Create(QWidget* owner, unsigned id = 0);
    QWidget* GetWindow() const;

    void BuildTree(Diction* dictionary);
    // Shows the code's item as selected without reporting it; the type-ahead
    // starts afresh.
    void ActiveItem(const std::string& code);
    // Shows the tree at (left, top) with the size (right, bottom).
    void Display(CRect rect);
    // The combo box that gets the commands (a widget implementing the
    // command hook).
    void SetComboboxWnd(QWidget* combo);
    // The type-ahead, for characters typed here or into the combo box.
    void OnChar(unsigned ch);

    // The code of the selected item; empty when none.
    std::string GetSelectedCode() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

protected:
    void SelectItemByCode(const std::string& code, int quiet);
    void EnsureChildItenInserted(QTreeWidgetItem* item);

private:
    friend class DictionTreeWidget;
    void OnSelchanged();
    void OnLButtonDown(QTreeWidgetItem* hit);
    void OnKillFocus();
    void ReturnFocusToCombo();
    QTreeWidgetItem* MakeItem(const std::string& code) const;

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    Diction* m_pDiction = nullptr;
    int m_nBuilding = 0;
    int m_nClosing = 0;
    std::string m_strTyped;
    std::int64_t m_nLastKeyTime = 0;
    Clock m_clock;
};

} // namespace ZelkorTable
