#pragma once

// The editing table window of the asset modules: the table library's editing
// window with a right-click edit menu (2009: undo, redo, copy, paste, select
// all, "统计"), selecting the whole table, the statistics box of a
// selection, and audit results shown on the cells: every cell an audit
// entry names is marked (audit flag 2); with the focus on one, the cells of
// its entry are highlighted (flag 1) and the entry's message shows in a
// tooltip.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "asset/commonlib/TessilonExport.h"
#include "platform/types/Geometry.h"
#include "platform/ui/qt/CommandHook.h"
#include "script/AuditResult.h"
#include "table/grid/TableEditWnd.h"

class QMenu;

namespace Tessilon {

class TESSILON_API CToolTipTableWnd : public CTableEditWnd, public CommandHook {
public:
    static constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
    static constexpr unsigned ID_EDIT_COUNT = 32772;

    CToolTipTableWnd();
    ~CToolTipTableWnd() override;

    // Takes the result over: its cells are marked, the focus cell's entry
    // shown.
    void SetAuitResult(CAuditResult* result);
    void ClearAuitResult();

    void OnEditSelectAll();
    void OnEditCount();
    // The right-click menu as it opens over the table now (the caller owns
    // it); its actions run this window's commands.
    QMenu* NewEditMenu();
    // The tooltip's text now; empty while it is hidden.
    const std::string& GetShownTip() const { return m_strShownTip; }

    long OnChildNotify(const NotifyHeader& header, void* record) override;
    bool OnChildCommand(QWidget* from, unsigned id, int code) override;

protected:
    int OnCreate() override;
    void OnRButtonDown(unsigned flags, CPoint point) override;
    void OnFocusCellChanged();

    bool IsAuditCell(CPoint cell) const;
    std::string GetAuditMsg(CPoint cell) const;
    void SetFocusCellColor(CPoint cell, int flag);
    void ShowAuditMessage(CPoint cell);
    void HideAuditMessage();
    CRect GetClientRectFromPoint(CPoint cell);

private:
    std::unique_ptr<CAuditResult> m_pAuditResult;
    // (row, column) to the entry that names the cell.
    std::map<std::pair<int, int>, const CAuditResult::AuditInfo*> m_auditCells;
    CPoint m_ptPrevFocus{-1, -1};
    std::string m_strShownTip;
};

}  // namespace Tessilon
