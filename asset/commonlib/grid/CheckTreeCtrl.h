#pragma once

// The pop-up tree of a code-set cell: the items of one code dictionary,
// each "code name" with a check box, loaded level by level as they are
// expanded. It keeps the checked codes in the order they were checked and
// finds an item by a typed code prefix (characters within 2 seconds of each
// other add up; the clock is injectable). It reports to its combo box:
// 1026 when the checked codes or the selection changed, 1025 when it lost
// the focus to another window, 1027 when Enter or Esc hands the focus back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class QTreeWidgetItem;
class QWidget;

namespace ZelkorTable {
class Diction;
}

namespace Tessilon {

class CheckTreeWidget;

class TESSILON_API CCheckTreeCtrl {
public:
    static constexpr unsigned CMD_END_EDITING = 1025;
    static constexpr unsigned CMD_CHANGED = 1026;
    static constexpr unsigned CMD_COLLAPSE = 1027;
    // Seconds of calendar time, for the type-ahead pause.
    using Clock = std::function<std::int64_t()>;

    CCheckTreeCtrl();
    virtual ~CCheckTreeCtrl();
    CCheckTreeCtrl(const CCheckTreeCtrl&) = delete;
    CCheckTreeCtrl& operator=(const CCheckTreeCtrl&) = delete;

    // The tree, hidden, as a frameless tool window owned by `owner`.
    [[nodiscard]] bool Create(QWidget* owner, unsigned id = 0);
    QWidget* GetWindow() const;

    // The window the commands go to (a widget implementing CommandHook).
    void SetComboboxWnd(QWidget* combo);
    // Fills the roots of the dictionary (not owned); null empties the tree.
    void SetDiction(ZelkorTable::Diction* diction);
    // Checks the codes the dictionary holds, in order; each once.
    virtual void SetItemCheck(const std::vector<std::string>& codes);
    void ShowDropDown(int x, int y, int width, int height);
    // The type-ahead, for characters typed here or on the combo box.
    void OnChar(unsigned ch);
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    const std::vector<std::string>& GetCheckedCodes() const { return m_vecChecked; }
    void ClearCheckedCodes() { m_vecChecked.clear(); }
    // The code of the selected item; empty when none.
    std::string GetSelectedCode() const;
    static std::string ItemCode(const QTreeWidgetItem* item);

private:
    friend class CheckTreeWidget;
    QTreeWidgetItem* MakeItem(const std::string& code) const;
    void LoadChildren(QTreeWidgetItem* item);
    // The item of the code, expanding the items on its path; `prefixMatch`
    // takes an item whose text starts with the code.
    QTreeWidgetItem* FindItem(const std::string& code, bool prefixMatch);
    void OnItemChanged(QTreeWidgetItem* item);
    void OnSelchanged();
    void OnKeyDown(int key);
    void OnKillFocus();

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    ZelkorTable::Diction* m_pDiction = nullptr;  // not owned
    QWidget* m_pCombo = nullptr;                 // not owned
    int m_nBusy = 0;
    bool m_bClosing = false;
    std::string m_strTyped;
    std::int64_t m_nLastCharTime = 0;
    std::vector<std::string> m_vecChecked;
    Clock m_clock;
};

}  // namespace Tessilon
