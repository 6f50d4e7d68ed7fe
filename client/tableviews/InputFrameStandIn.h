#pragma once

// The data-entry window until the data-entry frame lands: a child frame
// with a base table view of the task document and a plain tab strip (1269)
// of the tables' names. Choosing a tab makes its table the document's
// current table and shows it; the window opens on the document's current
// table (the cover table after a task opens) and brings the format bar 499
// of the table windows.

#include "client/tableviews/ChildFrame.h"

class CFhBaseDoc;
class QTabBar;

namespace Quarne {

class CInputViewStandIn;

class CInputFrameStandIn : public CChildFrame {
public:
    explicit CInputFrameStandIn(CFhBaseDoc& document, QWidget* parent = nullptr);
    ~CInputFrameStandIn() override;

    QTabBar* GetTabBar() const { return m_pTabs; }
    // Makes the table current and shows it; false for a table without a tab.
    bool SelectTable(CTable* table);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CFhBaseDoc& m_document;
    QTabBar* m_pTabs;
    CInputViewStandIn* m_pInputView;
};

}  // namespace Quarne
