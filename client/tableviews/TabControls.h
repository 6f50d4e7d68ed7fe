#pragma once

// The table tabs of the data-entry, query-design and query-result windows:
// one tab strip class whose subclasses differ only in what a click on a tab
// does. Each tab's data is the table it stands for. The owner (the window
// holding the strip) answers the questions a click asks.

#include <string>

#include <QTabBar>

class CTable;
class QMenu;

class CTabControlOwner {
public:
    virtual ~CTabControlOwner() = default;
    // Data entry.
    virtual bool IsSwitchAllowed() { return true; }
    virtual std::string GetSwitchPrompt() { return {}; }
    virtual void SetTabClickRefused(bool /*refused*/) {}
    virtual void UnlockTableSwitch() {}
    // True when the window refuses the switch after auditing the cover table.
    virtual bool AuditCoverTableBeforeSwitch() { return false; }
    virtual void SelectTable(CTable* /*table*/) {}
    // Query results.
    virtual void RefreshViews(int /*index*/) {}
    // Query design.
    virtual void MoveTable(int /*from*/, int /*to*/) {}
    virtual void SwitchTable(int /*index*/) {}
    // The table commands of the design tabs' menu 518: 40488 insert a table,
    // 40492 the new-table wizard, 40490 rename, 40489 delete the current
    // table.
    virtual void OnDesignTableCommand(unsigned /*id*/) {}
};

class CZelkorTabCtrl : public QTabBar {
public:
    explicit CZelkorTabCtrl(QWidget* parent = nullptr);

    void SetOwner(CTabControlOwner* owner) { m_pOwner = owner; }
    int AddTable(const QString& caption, CTable* table);
    CTable* GetTable(int index) const;

    // Commands 40508 and 40509: the next or previous tab as a click on it
    // would; nothing at the last or first tab.
    void SelectNextTab();
    void SelectPreviousTab();
    // A click on the tab: the subclass's handling, then the selection when
    // it lets the tab be selected.
    void ClickTab(int index);

protected:
    // False keeps the current tab.
    virtual bool OnItemClick(int index);
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    CTabControlOwner* m_pOwner = nullptr;
};

class CInputTabControl : public CZelkorTabCtrl {
public:
    using CZelkorTabCtrl::CZelkorTabCtrl;

protected:
    bool OnItemClick(int index) override;
};

class CQueryDesignTabControl : public CZelkorTabCtrl {
public:
    explicit CQueryDesignTabControl(QWidget* parent = nullptr);
    // The tab under the mouse at the last left-button press; -1 when none.
    int GetPressIndex() const { return m_nPressIndex; }
    void PressTab(int index) { m_nPressIndex = index; }
    // The first submenu of menu 518; null when the menu is missing.
    QMenu* CreateTableMenu(QWidget* parent);
    void RunTableCommand(unsigned id);

protected:
    bool OnItemClick(int index) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabInserted(int index) override;

private:
    void PlaceCloseButton();
    int m_nPressIndex = -1;
};

class CQueryResultTabControl : public CZelkorTabCtrl {
public:
    using CZelkorTabCtrl::CZelkorTabCtrl;

protected:
    bool OnItemClick(int index) override;
};

class CTabCtrlFactory {
public:
    virtual ~CTabCtrlFactory() = default;
    // 0 data entry, 1 query design, 2 query result; null for any other kind.
    // The caller owns the control.
    virtual CZelkorTabCtrl* CreateTabControl(int kind);
};
