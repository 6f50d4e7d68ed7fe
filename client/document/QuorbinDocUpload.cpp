// Command 33647 "上报数据(&D)...": the upload wizard over the current
// database. The database is opened again without the class-item display
// while the wizard reads it, and with the task's setting afterwards; the
// edits of the current unit are saved or dropped by the user's word (or the
// user stays) before anything is closed.

#include "client/document/QuorbinDoc.h"

#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/UnitDataGuard.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/Table.h"

void CQuorbinDoc::OnUploadData()
{
    // Saved or dropped by the user's word: the database closes below.
    CUnitDataGuard guard(this);
    if (!guard.IsAllowed())
        return;
    if (!EnterDataMode(m_nMode))
        return;
    if (!RequireCurrentDatabase())
        return;
    std::string unitName;
    if (CTable* cover = GetCoverTable()) {
        int row = 0, col = 0;
        const std::string field = m_codeDef.GetMainNameFieldName();
        if (!field.empty() && cover->GetCellByFieldName(field.c_str(), row, col))
            unitName = cover->GetCellValue(row, col);
    }
    if (unitName.empty())
        unitName = m_pCurDatabase->GetDBName();

    (void)CloseDatabase();
    (void)OpenDatabase(0);
    ClearAllTables();
    (void)SendToUnitPanes(1129, 0, 1);
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed())
        return;
    std::list<std::string> keys;
    if (IUnitTreeBuilder* builder = GetUnitTreeBuilder()) {
        std::vector<ITreeNodeBuilder::Node*> nodes;
        builder->GetAllNodes(nodes);
        for (const ITreeNodeBuilder::Node* node : nodes)
            if (node && !node->code.empty())
                keys.push_back(node->code);
    }
    if (m_pHost)
        m_pHost->RunUploadWizard(*this, unitName, keys);
    (void)CloseDatabase();
    if (ReopenAfterRewrite() && m_nMode == 1)
        (void)SendToUnitPanes(1128, 1, 1);
}
