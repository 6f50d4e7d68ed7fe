#pragma once

// Step 4 "上报数据 - 5步骤之4 - 审核": audits the sheet's units when asked
// ("审核数据") and holds the wizard back while errors are listed, unless
// "忽略错误，强制上报" is ticked and the user confirms. Messages holding
// "合理性提示" are neither counted nor listed but keep their numbers.

#include <list>
#include <string>

#include <QWizardPage>

class CDownLoadSheet;
class CFhBaseDoc;
class CUnitAuditResult;
class QCheckBox;
class QLabel;
class QTextEdit;

class CDownLoadPageAudit : public QWizardPage {
public:
    explicit CDownLoadPageAudit(CDownLoadSheet* sheet);
    ~CDownLoadPageAudit() override;

    void initializePage() override;
    bool validatePage() override;
    void ShowAuditResults();
    void OnShowWarnings();
    void ClearResults();

    // The report and its summary for the results; errorsFound tells
    // whether an error was listed.
    static void FormatAuditReport(const std::list<CUnitAuditResult*>& results, CFhBaseDoc* document,
                                  bool showWarnings, std::string& report, std::string& summary, bool& errorsFound);

    QCheckBox* m_pShowWarnings;
    QCheckBox* m_pAuditData;
    QCheckBox* m_pAuditSumNodes;
    QCheckBox* m_pIgnoreErrors;
    QTextEdit* m_pReport;
    QLabel* m_pSummary;

    std::list<CUnitAuditResult*> m_results;  // owned
    bool m_bNeedAudit = true;
    bool m_bErrorsFound = false;

private:
    CDownLoadSheet* m_pSheet;
};
