#pragma once

// The first of the data-entry views over the base table view: the float-row
// commands (append 40795, insert several 40314, delete 40394 and several
// 40315), the extraction of the subordinate units' float rows (120), F6 for
// the next audit error, and the audit marks of hints 5 and 6. Commands that
// reload the unit's tables run inside the unit data guard, so that no edit
// is lost without the user's word.

#include "client/tableviews/BaseView.h"

class CQuorbinDoc;
class QMenu;

namespace Quarne {

class CInputChildFrame;

class CInputBaseView : public CBaseView {
public:
    explicit CInputBaseView(CBaseDoc* document, QWidget* parent = nullptr);

    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;
    // The grid's context-menu request opens menu 1000 ("INPUT").
    long OnChildNotify(const NotifyHeader& header, void* record) override;
    // The first popup of menu 1000; 40542 only for a table with "lkx.checked".
    QMenu* CreateInputMenu(QWidget* parent);

    // The float-row commands; each refuses outside a float area with its
    // message.
    void OnAppendFloatRow();
    void OnInsertFloatRows();
    void OnDeleteFloatRow();
    void OnDeleteFloatRows();
    void OnExtractSubordinateData();

    // Step 2 of the refresh after a change of unit: the view's table is the
    // document's current one, all tables are cleared and the unit's data
    // loaded, and the read-only flag follows the document.
    void ReloadUnitTables();

protected:
    CQuorbinDoc* GetQuorbinDoc() const;
    CInputChildFrame* GetInputFrame() const;
    // The focus row of the current table; -1 without a table.
    int FocusRow() const;
    bool CanAppendRows();
    bool CanDeleteRows();
    // The float area and LKX checks of the two delete commands.
    bool CheckFloatTable(const char* fixedMessage, const char* outsideMessage, bool templateAllowed);
    // Whether the current unit's node has children in the unit tree.
    bool HasSubordinateUnits();
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddFloatRowCommands();
    void ShowAuditMarks(long hint, void* hintObject);
};

}  // namespace Quarne
