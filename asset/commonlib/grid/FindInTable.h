#pragma once

// Find in an asset table window: a modeless "查找" dialog whose "查找下一个"
// moves the table's focus cell and selection to the next cell whose display
// text matches, down or up. The text is a regular expression over characters
// (case folded unless "区分大小写"; with "全字匹配" the match must end at the
// end of the cell text, and with both the text must equal the cell's).
// Covered cells are never found; unit cells (input type 7) are searched by
// the unit's name when a unit manager is set. The end of the table says
// "已经搜索到表尾" or "已经搜索到表头".

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class CTableWnd;
class IUnit;
class QDialog;

namespace Tessilon {

// The find dialog's notice to its owner, as the owner's handler receives it.
struct FindDialogNotice {
    static constexpr unsigned FR_DOWN = 0x1;
    static constexpr unsigned FR_WHOLEWORD = 0x2;
    static constexpr unsigned FR_MATCHCASE = 0x4;
    static constexpr unsigned FR_FINDNEXT = 0x8;
    static constexpr unsigned FR_DIALOGTERM = 0x40;
    unsigned flags = 0;
    std::string text;
};

class TESSILON_API FindInTable {
public:
    FindInTable(CTableWnd* window, CTable* table);
    virtual ~FindInTable();
    FindInTable(const FindInTable&) = delete;
    FindInTable& operator=(const FindInTable&) = delete;

    void SetUnitManager(IUnit* units) { m_pUnits = units; }
    // A new find dialog over the table window's parent, the focus cell its
    // start; false when it cannot be made.
    virtual bool Create();
    // Every notice of the find dialog; lParam points to its FindDialogNotice.
    virtual long OnFindDialogMessage(unsigned long wParam, long lParam);
    // One step; 1 when it moved to a match.
    virtual int Find(const std::string& text, int matchCase, int wholeWord, int down);

    QDialog* GetFindDialog() const;

protected:
    bool CellMatches(int row, int col, const std::string& text, const void* expression, bool matchCase,
                     bool wholeWord) const;
    void SelectMatch(int row, int col);

private:
    struct Dialog;
    std::unique_ptr<Dialog> m_pDialog;
    CTableWnd* m_pWindow;
    CTable* m_pTable;
    IUnit* m_pUnits = nullptr;
    int m_nCurRow = -1;
    int m_nCurCol = -1;
    int m_nLastRow = -1;
    int m_nLastCol = -1;
    int m_nStartRow = -1;
    int m_nStartCol = -1;
    int m_nDown = 1;
};

}  // namespace Tessilon
