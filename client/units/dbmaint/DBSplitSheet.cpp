/*
 * Runs the split wizard modally and turns Finish into IDOK, every other ending into IDCANCEL. The
 * wizard lives on the stack of DoModal and owns its pages, which reach their shared data through
 * this object.
 */
#include "client/units/dbmaint/DBSplitSheet.h"

#include <QWizard>

#include "client/document/FhBaseDoc.h"
#include "client/units/dbmaint/DBSplitPages.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "platform/ui/MessageSink.h"

CDBSplitSheet::CDBSplitSheet(QWidget* parent) : m_pParent(parent) {}

CDBSplitSheet::~CDBSplitSheet() = default;

int CDBSplitSheet::DoModal()
{
    QWizard wizard(m_pParent);
    wizard.setObjectName(QStringLiteral("DBSplitSheet"));
    wizard.setWindowTitle(QStringLiteral("数据库分离"));
    wizard.setOption(QWizard::NoBackButtonOnStartPage);
    wizard.setButtonText(QWizard::BackButton, QStringLiteral("< 上一步(&B)"));
    wizard.setButtonText(QWizard::NextButton, QStringLiteral("下一步(&N) >"));
    wizard.setButtonText(QWizard::CancelButton, QStringLiteral("取消"));
    // Finish carries the Next caption at first, because its first press starts the split; the last
    // page renames it afterwards.
    wizard.setButtonText(QWizard::FinishButton, QStringLiteral("下一步(&N) >"));
    m_pPage1 = new CDBSplitPage1(this);
    m_pPageSelTable = new CDownLoadPageSelTable;
    m_pPage2 = new CDBSplitPage2(this);
    (void)wizard.addPage(m_pPage1);
    (void)wizard.addPage(m_pPageSelTable);
    (void)wizard.addPage(m_pPage2);
    if (m_pDocument)
        m_pPageSelTable->SetTables(m_pDocument->GetTables());
    m_pWizard = &wizard;
    const int result = wizard.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // The pages die with the wizard on return, so their pointers are cleared; the units and the
    // name stay for the caller.
    m_pWizard = nullptr;
    m_pPage1 = nullptr;
    m_pPage2 = nullptr;
    m_pPageSelTable = nullptr;
    return result;
}
