// The template wizard (40478): a list query over the units from the
// indicators chosen on the task's tables: a heading row, an optional total
// row and a data row whose cells are the indicators' expressions, so that
// the report engine writes one row per unit.
#include "client/analysis/results/DesignQueryDoc.h"

#include <set>

#include "client/analysis/results/PageSelectContent.h"
#include "client/analysis/results/QueryResultDoc.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace Quarne {

namespace {

using ZelkorTable::CommandCellsProperty;

// The first float template row of the table, from the top, with a cell of
// the field (compared without case); -1 when there is none.
int WizardFloatRowOf(const CTable& table, const std::string& field)
{
    for (int r = 0; r < table.GetRowCount(); ++r) {
        if (!table.IsFloatTemplRow(r))
            continue;
        for (int c = 0; c < table.GetColumnCount(); ++c)
            if (Text::EqualsNoCase(table.GetCellDBFieldName(r, c), field))
                return r;
    }
    return -1;
}

// Sets the keys on rows 1 to lastRow of one column. Row 0 is left out because it holds the
// caption, so with a total row (lastRow 2) both the total and the data cell get the same type and
// format.
void WizardCellProperties(CTable& table, int col, int lastRow, const Properties& keys)
{
    table.Execute(new CommandCellsProperty(&table, CRect(col, 1, col, lastRow), keys, nullptr));
}

// Type 0 becomes "text" and 1 becomes "numeric"; whatever else comes in falls through to "date".
const char* WizardDataType(int type)
{
    return type == 0 ? "text" : type == 1 ? "numeric" : "date";
}

// 0 is left and 2 is right; other values, 1 among them, end as "center".
const char* WizardAlignment(unsigned align)
{
    return align == 0 ? "left" : align == 2 ? "right" : "center";
}

}  // namespace

int CDesignQueryDoc::RunSelectContent(CPageSelectContent& page)
{
    return page.DoModal();
}

void CDesignQueryDoc::NewQueryTableByWizard()
{
    if (m_pTask == nullptr)
        return;
    // Dragging is off on the task's tables while the dialog runs and goes back on before the
    // answer is looked at, so a cancel restores it too.
    const std::vector<CTable*>& taskTables = m_pTask->GetTables();
    for (CTable* table : taskTables)
        table->SetDrag(false);
    // The page must live until the end of this function. Its destructor lets the unit data guard
    // go, and the loop below still reads the task's cells as the dialog left them.
    CPageSelectContent page(m_pTask, 2);
    const int answer = RunSelectContent(page);
    for (CTable* table : taskTables)
        table->SetDrag(true);
    if (answer != IDOK)
        return;

    const int n = NextFreeTableNumber();
    const std::string id = Format("TABLE%d", n);
    std::vector<TargetDescription> items;
    page.GetTargets().DescribeTargets(items);
    const int k = static_cast<int>(items.size());
    // h is the row of the data cells as well as the number of rows under the heading. Three
    // indicators with a total row give h = 2: heading in row 0, total in row 1, data in row 2, and
    // columns 0 to 3.
    const int h = page.m_bSumRow ? 2 : 1;
    // A new table shares the style manager of the document's first table; one is created just for
    // an empty document.
    ZelkorTable::StyleManager* styles =
        m_tables.empty() ? new ZelkorTable::StyleManager() : m_tables.front()->GetStyleManager();
    auto* table = new CTable(styles, id.c_str(), Format("表%d", n).c_str());
    table->OnNewTable(h, k + 1, 1, 0);
    table->CreateRefTable();

    CTable* cover = m_pTask->GetCoverTable();
    table->GetCell(0, 0).SetText("单位标识");
    CCell& unit = table->GetCell(h, 0);
    unit.SetText(Format("%s.UNITID", cover != nullptr ? cover->GetTableID().c_str() : ""));
    ReportEngine::SetCellFill(&unit, 2);
    Properties unitKeys;
    unitKeys.SetString(CommandCellsProperty::PROP_dataType, "text");
    unitKeys.SetString(CommandCellsProperty::PROP_length, "10");
    WizardCellProperties(*table, 0, h, unitKeys);
    if (h == 2) {
        CCell& total = table->GetCell(1, 0);
        total.SetText("总计");
        total.SetAttribute(2, false);
    }

    std::set<std::string> floatTables;
    // Column 0 belongs to the unit, so item i - 1 goes to column i.
    for (int i = 1; i <= k; ++i) {
        const TargetDescription& item = items[static_cast<std::size_t>(i - 1)];
        table->GetCell(0, i).SetText(item.caption);
        // The column key stays the expression unless the source cell is found and lies in a float
        // template row.
        std::string expression = item.columnKey;
        const CTable* source = m_pTask->FindTable(item.tableId);
        int sr = -1, sc = -1;
        const CCell* cell = nullptr;
        if (source != nullptr && source->GetCellByFieldName(item.name.c_str(), sr, sc))
            cell = source->GetCellPtr(sr, sc);
        bool isFloatField = false;
        if (cell != nullptr) {
            Properties keys;
            // The new column takes type, length, decimals, alignment and dictionary from the
            // source cell. This has to come before the data cell is tested below, since that test
            // reads the type and dictionary set here.
            keys.SetString(CommandCellsProperty::PROP_dataType, WizardDataType(cell->GetDataType()));
            keys.SetInt(CommandCellsProperty::PROP_length, cell->GetTextWidth());
            keys.SetInt(CommandCellsProperty::PROP_floatCount, cell->GetDecimal());
            keys.SetString(CommandCellsProperty::PROP_halign, WizardAlignment(cell->GetHoriAlign()));
            keys.SetString(CommandCellsProperty::PROP_dictionary, cell->GetDictName().c_str());
            WizardCellProperties(*table, i, h, keys);
            const int templateRow = source->IsFloatTable() ? WizardFloatRowOf(*source, item.name) : -1;
            if (templateRow >= 0) {
                // The logical number of the template row names its region.
                const int region = source->PhyRowToLogicRow(templateRow + 1);
                // For table T1, region 2 and field B the text is "T1.getfloatrow(2).B". The script
                // set below names the same region but is filed under the new table's ID, not the
                // source's.
                expression = Format("%s.getfloatrow(%d).%s", item.tableId.c_str(), region, item.name.c_str());
                floatTables.insert(item.tableId);
                m_script.setAuditScript(
                    id.c_str(), Format("!%s.getfloatrow(%d).islkx", item.tableId.c_str(), region).c_str());
                isFloatField = true;
            }
        }
        CCell& data = table->GetCell(h, i);
        data.SetText(expression);
        // Totals are written for numeric source cells; a text or date column, or one whose source
        // cell was not found, keeps an empty total cell.
        if (h == 2 && cell != nullptr && cell->IsNumeric())
            table->GetCell(1, i).SetText(expression);
        if (isFloatField && page.m_bListFloatRows && !data.IsNumeric() && !data.GetDictName().empty())
            ReportEngine::SetCellFill(&data, 2);
    }
    if (page.m_bListFloatRows)
        for (int c = 0; c <= k; ++c)
            ReportEngine::SetCellMerge(&table->GetCell(h, c), 0);

    // The float tables of the template: those named before and those found.
    std::set<std::string> merged(floatTables);
    // The set drops duplicates and sorts the names: "C,A" from before and a found B are stored as
    // "A,B,C". When there are no names at all the property is not touched.
    for (const std::string& piece : SplitCommaList(m_properties.GetString("report.floattables", "")))
        if (!piece.empty())
            merged.insert(piece);
    if (!merged.empty()) {
        std::string joined;
        for (const std::string& name : merged)
            joined += (joined.empty() ? "" : ",") + name;
        m_properties.SetString("report.floattables", joined.c_str());
    }

    // The table joins the document once it is complete, and becomes the current one before the
    // views are told, so they refresh with the right table selected.
    PrepareDesignTable(table);
    m_tables.push_back(table);
    m_nCurTable = static_cast<int>(m_tables.size()) - 1;
    UpdateAllViews(HINT_TABLES);
    SetModifiedFlag(true);
}

}  // namespace Quarne
