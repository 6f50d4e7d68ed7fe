#pragma once

// The tab strip across the top of a query window (widget "132" holding the
// tab bar "1492"): one tab per table of the chosen query, "空" when there is
// none. A click on a tab, Ctrl+Tab (40508, the next tab unless the last is
// shown) and Ctrl+Shift+Tab (40509, the previous unless the first is shown)
// send message 2024 with the tab's index to the frame, then select the tab.

#include <string>
#include <vector>

#include <QWidget>

#include "asset/query/KestruneExport.h"

class QTabBar;

namespace Kestrune {

class KESTRUNE_API CTabDialogBar : public QWidget {
public:
    static constexpr unsigned ID_BAR = 132;
    static constexpr unsigned ID_TAB_CONTROL = 1492;
    static constexpr unsigned ID_NEXT_TAB = 40508;
    static constexpr unsigned ID_PREV_TAB = 40509;
    static constexpr unsigned QM_SELECT_TABLE = 2024;

    // `frame` receives message 2024.
    CTabDialogBar(QWidget* frame, QWidget* parent = nullptr);

    // Null or an empty list: the one tab "空".
    void SetTableNames(const std::vector<std::string>* names);
    void OnNextTab();
    void OnPrevTab();
    // Sends the index to the frame, then selects the tab.
    void ClickTab(int index);
    QTabBar* GetTabCtrl() const { return m_pTabs; }

private:
    QWidget* m_pFrame;
    QTabBar* m_pTabs;
};

}  // namespace Kestrune
