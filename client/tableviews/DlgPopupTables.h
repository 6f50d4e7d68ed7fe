#pragma once

// Dialog 439 "基本表": a modeless viewer of the task's tables, one tab each
// ("name(ID)"), with the zoom menu of "缩放" (40486-40492: 200% to 25%),
// which sets the shown table's own scales, so every window that shows the
// table follows. The table library's cell display mode is kept while the
// viewer lives and restored when it goes. It changes no table data, so it
// reloads nothing on closing.

#include <memory>

class CellModeGuard;
class CFhBaseDoc;
class CTable;
class QWidget;
class QDialog;

namespace Quarne {

class CDlgPopupTables {
public:
    explicit CDlgPopupTables(QWidget* parent = nullptr);
    ~CDlgPopupTables();
    CDlgPopupTables(const CDlgPopupTables&) = delete;
    CDlgPopupTables& operator=(const CDlgPopupTables&) = delete;

    // Makes the window over the document's tables (set m_pDoc first).
    bool Create();
    void ShowWindow(bool show);
    QDialog* GetSafeHwnd() const;

    // The zoom commands 40486-40492.
    void OnZoom(unsigned id);
    CTable* GetShownTable() const;

    double m_dZoom = 1.0;
    CFhBaseDoc* m_pDoc = nullptr;

private:
    void ShowTable(int index);
    struct Window;
    std::unique_ptr<Window> m_pWindow;
    // From Create on: the display content the viewer found comes back when
    // it goes, unless a window opened after it still shows its own.
    std::unique_ptr<CellModeGuard> m_pModes;
};

}  // namespace Quarne
