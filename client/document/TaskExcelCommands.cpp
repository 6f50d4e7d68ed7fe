#include "client/document/TaskExcelCommands.h"

#include <memory>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "report/ui/TableBrackmere.h"
#include "table/StyleManager.h"
#include "table/Table.h"

void OnExportTablesToExcel(CQuorbinDoc& document)
{
    std::vector<CTable*> tables = document.GetTables();
    Report::CTableBrackmere().SaveMutilTableAsExcelFile(tables);
}

void OnImportExcelToTables(CQuorbinDoc& document)
{
    const std::vector<CTable*>& tables = document.GetTables();
    // The new tables share the first table's styles; a task without tables
    // lends them a manager of their own, held until they are freed.
    ZelkorTable::StyleManager* manager =
        tables.empty() ? new ZelkorTable::StyleManager : tables.front()->GetStyleManager();
    manager->AddRef();
    std::vector<CTable*> read;
    (void)Report::CTableBrackmere().OpenExcelFile(read, nullptr, manager);
    for (std::size_t i = 0; i < read.size() && i < tables.size(); ++i) {
        read[i]->CreateRefTable();
        Report::CTableBrackmere::CopyTable(tables[i], read[i]);
        tables[i]->SetTableDataModified(true);
    }
    for (CTable* table : read)
        delete table;
    manager->Release();
}
