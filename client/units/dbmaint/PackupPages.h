#pragma once

// The two pages of the reorganisation sheet.

#include <QWizardPage>

class CPackupSheet;
class QCheckBox;
class QLabel;

namespace Quarne {
class CAutoCheckListBox;
}

// Dialog 390 "数据库整理": the task's databases in list 1321.
class CPageDBPackupSelDB : public QWizardPage {
public:
    explicit CPageDBPackupSelDB(CPackupSheet* sheet);

    void initializePage() override;
    bool validatePage() override;

    Quarne::CAutoCheckListBox* m_pList;

private:
    CPackupSheet* m_pSheet;
};

// Dialog 161 "数据库整理": check box 1288 "仅重建数据库索引" and the status 1012.
class CPackupPage1 : public QWizardPage {
public:
    explicit CPackupPage1(CPackupSheet* sheet);

    void initializePage() override;
    bool validatePage() override;

    QCheckBox* m_pIndexesOnly;
    QLabel* m_pStatus;

private:
    CPackupSheet* m_pSheet;
    bool m_bDone = false;
};
