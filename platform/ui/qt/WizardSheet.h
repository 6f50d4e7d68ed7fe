#pragma once

// The property sheet in wizard mode of the exchange, maintenance and
// conversion wizards: a QWizard whose buttons are "上一步(&B)" 12323,
// "下一步(&N)" 12324, "完成" 12325 and "取消" 2, without Back on the first
// page. "下一步" validates the page and moves on, or, on the last page, runs
// the page's work, which then calls SetFinishOnly: from there only "完成" is
// enabled, it is the default button, and the page stays. QWizard's own
// buttons cannot do that, since it disables Next on the last page.
//
// "下一步" is enabled again whenever another page comes up, before that
// page's initializePage, which may grey it (SetNextEnabled).

#include <QWizard>

#include "platform/ui/qt/UiQtExport.h"

class QPushButton;

class PLATFORM_UIQT_API CWizardSheet : public QWizard {
public:
    explicit CWizardSheet(QWidget* parent = nullptr);

    // The work of the last page has run.
    void SetFinishOnly();
    bool IsFinishOnly() const { return m_bFinishOnly; }
    // The page of the current step may move on (false greys "下一步").
    void SetNextEnabled(bool enabled);

    // IDOK after "完成", IDCANCEL otherwise (the window's close button
    // included).
    int DoModal();

    // "完成" closes the sheet without asking the page again: QWizard's own
    // done validates the current page, whose work has run and which stays.
    void done(int result) override;

    QPushButton* m_pBack;
    QPushButton* m_pNext;
    QPushButton* m_pFinish;

protected:
    void initializePage(int id) override;

private:
    void UpdateButtons();

    bool m_bFinishOnly = false;
    bool m_bNextEnabled = true;
    // The page that came up was initialised forward: its initializePage
    // has set "下一步" already.
    bool m_bPageInitialized = false;
};
