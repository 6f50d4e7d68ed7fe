#pragma once

// Dialog 342 "查找单元格文本": a modeless find over the cell values of the
// table a data-entry view shows, remembering the texts searched in
// "Find.txt" of the task folder (GBK, newest first, at most 31 lines).
//
// A search goes down (the default on every initialisation) from the cell
// after the table's current cell, wrapping from the last cell to the first,
// or up from the cell left of it, never visiting row 0 or column 0. With "全字匹配(&W)" a value must equal the
// text, else contain it; without "区分大小写(&S)" a value that equals the
// text in another (ASCII) case matches too. A match becomes the view's focus
// cell and the table's current cell and selection; no match shows nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/types/Geometry.h"

class CTable;
class QWidget;
class QDialog;

namespace Quarne {

// What the find and replace dialogs search in: the view of one table.
class IToolFindView {
public:
    virtual ~IToolFindView() = default;
    virtual CTable* GetFindTable() = 0;
    // Moves the focus cell there and scrolls it into view.
    virtual void GoToCell(int row, int col) = 0;
    virtual void RepaintView() = 0;
    // A view whose table takes no edits.
    virtual bool IsReadOnly() { return false; }
};

class CToolFindDlg {
public:
    explicit CToolFindDlg(QWidget* parent = nullptr);
    ~CToolFindDlg();
    CToolFindDlg(const CToolFindDlg&) = delete;
    CToolFindDlg& operator=(const CToolFindDlg&) = delete;

    // Shows the dialog modeless, initialised anew (the history reread).
    void Show();
    bool OnInitDialog();
    void SetView(IToolFindView* view) { m_pView = view; }
    QDialog* GetSafeHwnd() const;

    // The next cell after the start that matches, searching down or up;
    // false when none does.
    static bool FindNextCell(const CTable& table, const std::string& text, bool wholeText, bool matchCase, bool down,
                             CPoint& found);

    std::string m_strHistoryFile;
    std::vector<std::string> m_history;

private:
    void OnFindNext();
    void SaveHistory(const std::string& text) const;
    struct Window;
    std::unique_ptr<Window> m_pWindow;
    IToolFindView* m_pView = nullptr;
};

}  // namespace Quarne
