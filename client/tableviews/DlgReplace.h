#pragma once

// Dialog 365 "替换": a modeless find and replace over the current table of a
// table view, from after its focus cell. Texts are compared with case; with
// "匹配整个字符串(&Y)" a cell must equal the find text, else contain it.
// Replacing rewrites every occurrence in the focus cell's text (a stored,
// effective cell); "全部替换(&A)" starts at the first cell and ends after the
// last match, also when the replacement holds the find text. A read-only view
// takes no replacement: "当前表处于只读状态，不能替换". The texts used are kept
// in the two combos for the dialog's life.

#include <memory>
#include <string>
#include <vector>

#include "platform/types/Geometry.h"

class CTable;
class QWidget;
class QDialog;

namespace Quarne {

class IToolFindView;

class CDlgReplace {
public:
    explicit CDlgReplace(QWidget* parent = nullptr);
    ~CDlgReplace();
    CDlgReplace(const CDlgReplace&) = delete;
    CDlgReplace& operator=(const CDlgReplace&) = delete;

    void SetTargetView(IToolFindView* view) { m_pTarget = view; }
    // Shows the dialog modeless.
    void Show();
    QDialog* GetSafeHwnd() const;

    // The first match after the focus cell, searching down; false when none.
    static bool FindAfterFocus(const CTable& table, const std::string& text, bool wholeCell, CPoint& found);
    // Every occurrence replaced, left to right, after each replacement.
    static int ReplaceAll(std::string& value, const std::string& find, const std::string& replace);

    std::string m_strFind;
    std::string m_strReplace;
    int m_nWholeCell = 0;
    std::vector<std::string> m_findHistory;
    std::vector<std::string> m_replaceHistory;

private:
    void TakeValues();
    void Remember();
    bool FindNext();
    bool ReplaceInFocus();
    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
    IToolFindView* m_pTarget = nullptr;
};

}  // namespace Quarne
