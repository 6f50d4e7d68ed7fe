// Commands 40533 and 40542 of the data-entry window: the units are chosen,
// then the pivot dialog shows the current table's stored values of them.
// The pivot reads the saved records, so a modified unit is saved first
// (or the command does not run).

#include <QApplication>

#include "client/analysis/pivot/DlgPivot.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/Table.h"

namespace Quarne {

namespace {

void RunPivot(CQuorbinDoc& document, int kind)
{
    CTable* table = document.GetCurrentTable();
    IUnitTreeBuilder* builder = document.GetUnitManager() ? document.GetUnitTreeBuilder() : nullptr;
    if (!table || !builder)
        return;
    const CRect selection = table->m_SelectedRange;
    CUnitDataGuard guard(&document);
    if (!guard.IsAllowed())
        return;
    CDlgUnitSel choice(QApplication::activeWindow());
    choice.m_pDocument = &document;
    choice.m_pUnitTreeBuilder = builder;
    if (choice.DoModal() != IDOK || choice.m_setSelUnits.empty())
        return;
    std::map<std::string, std::string> units;
    std::vector<ITreeNodeBuilder::Node*> nodes;
    builder->GetAllNodes(nodes);
    for (const ITreeNodeBuilder::Node* node : nodes)
        if (node && choice.m_setSelUnits.count(node->code))
            units[node->code] = node->name;

    MnDatabase* data = nullptr;
    CFhDBFDatabase* database = document.GetCurrentDatabase();
    if (TableDBFDatabase* tables = database ? database->GetTableDatabase(table, document.GetCurTaskTime()) : nullptr) {
        // The fixed part, or the float region of the selection's first row.
        const int key = kind == 0 ? -1 : table->LogicRowToPhyRow(table->PhyRowToLogicRow(selection.top)) - 1;
        data = tables->GetDatabase(key);
    }
    table->m_SelectedRange = selection;
    CDlgPivot dialog(kind, table, std::move(units), document.GetDictionFactory(), data, QApplication::activeWindow());
    (void)dialog.DoModal();
}

}  // namespace

void InstallPivotCommands()
{
    CQuorbinDoc::s_pPivotRunner = &RunPivot;
}

}  // namespace Quarne
