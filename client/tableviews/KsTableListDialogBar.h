#pragma once

// The table tab bar of the data-entry window (control 430): the tab control
// of data entry (1269, made by the tab-control factory with kind 0) over the
// whole bar, and the table-switch lock with the question asked while it
// holds. A tab's data is its table; the attachment tab carries none. The
// bar answers the tab control's questions for its frame.

#include <memory>
#include <string>

#include <QWidget>

#include "client/tableviews/TabControls.h"

namespace Quarne {

class CInputChildFrame;

class KsTableListDialogBar : public QWidget, public CTabControlOwner {
public:
    // Below these the bar leaves its tab control's size alone.
    static constexpr int kMinWidth = 24;
    static constexpr int kMinHeight = 17;

    explicit KsTableListDialogBar(CInputChildFrame* frame, QWidget* parent = nullptr);
    ~KsTableListDialogBar() override;

    void SetSwitchAllowed(int allowed) { m_bSwitchAllowed = allowed; }
    int IsSwitchAllowedFlag() const { return m_bSwitchAllowed; }
    void SetSwitchPrompt(const std::string& prompt) { m_strSwitchPrompt = prompt; }
    // The bar owns the control.
    void SetTabControl(CZelkorTabCtrl* control);
    CZelkorTabCtrl* GetTabControl() const { return m_pTabControl; }
    bool IsTabClickRefused() const { return m_bClickRefused; }
    // The tab look of the profile's pane theme ("WindowTheme", "pane"): 1
    // appearance 3 with the theme's colours, 2 appearance 5, another value
    // leaves the look; the tabs never show icons.
    void ApplyTabTheme(int paneSetting);
    // The look of a selected tab, which from the first selection on
    // replaces the theme's.
    void SetTabAppearance(int appearance);
    int GetTabAppearance() const { return m_nTabAppearance; }

    // --- what the tab control asks ----------------------------------------
    bool IsSwitchAllowed() override { return m_bSwitchAllowed != 0; }
    std::string GetSwitchPrompt() override { return m_strSwitchPrompt; }
    void SetTabClickRefused(bool refused) override { m_bClickRefused = refused; }
    void UnlockTableSwitch() override;
    bool AuditCoverTableBeforeSwitch() override;
    void SelectTable(CTable* table) override;

    // As high as the tab control's tabs.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CInputChildFrame* m_pFrame;
    int m_bSwitchAllowed = 1;
    std::string m_strSwitchPrompt;
    bool m_bClickRefused = false;
    int m_nTabAppearance = 0;
    CZelkorTabCtrl* m_pTabControl = nullptr;
};

}  // namespace Quarne
