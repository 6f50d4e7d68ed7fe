#pragma once

// Step 3 "上报数据 - 5步骤之3 - 上报方式": file (0), web (1) or mail (2).
// File mode takes the package path (trimmed; blanks are refused), web mode
// needs the server settings, mail mode the mail settings summary.

#include <string>

#include <QWizardPage>

class CDownLoadSheet;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

class CDownLoadPageOptions : public QWizardPage {
public:
    explicit CDownLoadPageOptions(CDownLoadSheet* sheet);

    void RefreshModeControls();
    void OnBrowse();
    void OnConfigureNetwork();
    void OnConfigureMail();
    void SetMode(int mode);

    void initializePage() override;
    bool validatePage() override;

    int m_nMode = 0;
    std::string m_strPath;

    QRadioButton* m_pModes[3];
    QLabel* m_pPathLabel;
    QLineEdit* m_pPath;
    QPushButton* m_pBrowse;
    QPushButton* m_pNetwork;
    QPushButton* m_pMail;
    QTextEdit* m_pInfo;

private:
    CDownLoadSheet* m_pSheet;
};
