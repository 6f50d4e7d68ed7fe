/*
 * Runs one wizard for two jobs that differ only in the first page. The constructor makes four page
 * objects once, and SetCombineMode arranges three of them under the ids 0 to 2, so a change of
 * mode swaps pages without building new ones. DoModal reads the mode for the table page's title,
 * so the mode has to be set before it runs.
 */
#include "client/units/dbmaint/SheetDataBaseCombine.h"

#include "client/document/FhBaseDoc.h"
#include "client/units/dbmaint/DlgDBUploadPage1.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"

CSheetDataBaseCombine::CSheetDataBaseCombine(const char* caption, QWidget* parent, unsigned startPage)
    : CWizardSheet(parent), m_pUploadPage1(new CDlgDBUploadPage1(this)),
      m_pCombinePage1(new CDlgDBCombinePage1(this, this)), m_pPageSelTable(new CDownLoadPageSelTable(this)),
      m_pUploadPage2(new CDlgDBUploadPage2(this))
{
    (void)startPage;
    setObjectName(QStringLiteral("SheetDataBaseCombine"));
    setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    // The pages not in the list stay children of the sheet, which frees them.
    for (QWizardPage* page : {static_cast<QWizardPage*>(m_pUploadPage1), static_cast<QWizardPage*>(m_pCombinePage1),
                              static_cast<QWizardPage*>(m_pPageSelTable), static_cast<QWizardPage*>(m_pUploadPage2)})
        page->hide();
    SetCombineMode(0);
}

CSheetDataBaseCombine::~CSheetDataBaseCombine() = default;

void CSheetDataBaseCombine::SetCombineMode(int mode)
{
    m_nMode = mode;
    // The ids are copied first because removePage changes the wizard's own list during the loop.
    const QList<int> ids = pageIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        QWizardPage* page = this->page(*it);
        removePage(*it);
        if (page) {
            // removePage does not delete a page, so the sheet takes it back as a child and can use
            // it again in a later mode.
            page->setParent(this);
            page->hide();
        }
    }
    if (mode == 0)
        setPage(0, m_pUploadPage1);
    else if (mode == 1)
        setPage(0, m_pCombinePage1);
    else
        return;
    setPage(1, m_pPageSelTable);
    setPage(2, m_pUploadPage2);
    setStartId(0);
}

int CSheetDataBaseCombine::DoModal()
{
    if (m_pDocument)
        m_pPageSelTable->SetTables(m_pDocument->GetTables());
    m_pPageSelTable->SetTitleText(m_nMode == 0 ? "接收下级数据 - 选择表" : "合并数据库 - 选择表");
    return CWizardSheet::DoModal();
}
