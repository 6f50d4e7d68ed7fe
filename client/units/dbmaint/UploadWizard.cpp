/*
 * Prepares and runs the upload wizard for a document. RunUploadWizard fills the sheet with the
 * document's state, ticks the given units on the unit page and lists the document's tables on the
 * table page. On leaving the unit page, the ticked units replace the ones the sheet was started
 * with.
 */
#include "client/units/dbmaint/UploadWizard.h"

#include <QDir>
#include <algorithm>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/DownLoadSheet.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/TaskTime.h"

CDownLoadPageSelUnits::CDownLoadPageSelUnits(CDownLoadSheet* sheet) : m_pSheet(sheet)
{
    m_strTitle = "上报数据 - 选择单位";
}

void CDownLoadPageSelUnits::initializePage()
{
    // The base class sets the page up first; then Next is enabled even with no unit ticked, so
    // that validatePage is reached and can say why it refuses.
    CPageSelUnits::initializePage();
    if (auto* wizard = dynamic_cast<CWizardSheet*>(this->wizard()))
        wizard->SetNextEnabled(true);
}

bool CDownLoadPageSelUnits::validatePage()
{
    if (m_setSelUnits.empty()) {
        (void)MessageBox("没有选择单位，不能上报。", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The set holds its keys in ascending byte order.
    m_pSheet->m_units.assign(m_setSelUnits.begin(), m_setSelUnits.end());
    m_pSheet->m_bAllLevels = AllUnitData();
    return true;
}

int RunUploadWizard(CFhBaseDoc* document, QWidget* parent, bool allLevels, const std::string& unitName,
                    const std::list<std::string>& unitKeys)
{
    if (!document || !document->GetCurrentDatabase() || !document->GetCurTaskTime())
        return IDCANCEL;
    CDownLoadSheet sheet(parent);
    sheet.m_pDoc = document;
    sheet.m_strPath = DefaultPackagePath(QDir::homePath().toStdString(), unitName, document->GetCurTaskTime()->toString());
    sheet.m_strCurUnit = document->GetCurrentUnitKey();
    sheet.m_units = unitKeys;
    sheet.m_bAllLevels = allLevels;
    if (CTaskDocumentHost* host = document->GetHost())
        sheet.m_pGlobalConfig = host->GetGlobalConfig();
    auto* units = new CDownLoadPageSelUnits(&sheet);
    // The cast gives null for a document that is not a CQuorbinDoc.
    units->m_pDocument = dynamic_cast<CQuorbinDoc*>(document);
    units->m_setSelUnits.insert(unitKeys.begin(), unitKeys.end());
    auto* tables = new CDownLoadPageSelTable;
    tables->SetTables(document->GetTables());
    tables->SetTitleText("上报数据 - 5步骤之2 - 选择表");
    // The callback asks the table page when the sheet calls it, so it returns the selection of
    // that moment and not the one at setup.
    sheet.SetSelectionPages(units, tables, [tables] { return tables->GetSelectedTableIDs(); });
    return sheet.DoModal();
}
