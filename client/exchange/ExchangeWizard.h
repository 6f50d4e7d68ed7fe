#pragma once

// The wizard sheet of the exchange and maintenance wizards: a QWizard whose
// buttons are "上一步(&B)" 12323, "下一步(&N)" 12324, "完成" 12325 and
// "取消" 2, without Back on the first page. "下一步" validates the page and
// moves on, or, on the last page, runs the page's work, which then calls
// SetFinishOnly: from there only "完成" is enabled, it is the default
// button, and the page stays. QWizard's own buttons cannot do that, since it
// disables Next on the last page.

#include <QWizard>

class QPushButton;

class CExchangeWizard : public QWizard {
public:
    explicit CExchangeWizard(QWidget* parent = nullptr);

    // The work of the last page has run.
    void SetFinishOnly();
    bool IsFinishOnly() const { return m_bFinishOnly; }
    // The page of the current step may move on (false greys "下一步").
    void SetNextEnabled(bool enabled);

    // IDOK after "完成", IDCANCEL otherwise.
    int DoModal();

    // "完成" closes the sheet without asking the page again: QWizard's own
    // done validates the current page, whose work has run and which stays.
    void done(int result) override;

    QPushButton* m_pBack;
    QPushButton* m_pNext;
    QPushButton* m_pFinish;

private:
    void UpdateButtons();

    bool m_bFinishOnly = false;
    bool m_bNextEnabled = true;
};
