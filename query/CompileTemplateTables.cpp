// The compilation of whole query template tables into report template
// tables: copies of the templates whose formulas are JavaScript, and, for
// the transcription kinds, the unit cell and the hidden float-row markers.

#include <set>
#include <string>

#include "query/CompileTemplate.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandInsertCol.h"
#include "table/CommandInsertRow.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

// The new table is built on the source's style manager and belongs to whoever receives the
// pointer; the source itself is only read.
CTable* CopyTemplate(const CTable* source)
{
    auto* copy = new CTable(source->GetStyleManager(), "A", "");
    copy->Copy(source);
    return copy;
}

void FinishTable(CTable* table)
{
    table->SetDesignMode(true);
    table->ClearCommandQueue();
}

void SetCellKeys(CTable* table, int row, int col, bool unitCell)
{
    using Keys = ZelkorTable::CommandCellsProperty;
    Properties keys;
    keys.SetString(Keys::PROP_dataType, "text");
    if (unitCell) {
        keys.SetString(Keys::PROP_isStore, "true");
        keys.SetString(Keys::PROP_length, "10");
    }
    // The rectangle takes left, top, right, bottom, so the column comes before the row; both
    // corners are the same cell.
    table->SetCellsProperties(CRect(col, row, col, row), keys);
}

// The text is a script for the report engine, and fill says how its values repeat: 1 across, 2
// down, 0 not at all.
void SetReportCell(CTable* table, int row, int col, const std::string& text, int fill)
{
    CCell& cell = table->GetCell(row, col);
    cell.SetText(text);
    ReportEngine::SetCellFill(&cell, fill);
    ReportEngine::SetCellMerge(&cell, 0);
}

} // namespace

// CompileExpress keeps an error only while m_errorPlace is set, so the prefix is set just around
// ProcessFormula and cleared again, and conditions compiled later record nothing. Row and column
// are physical and count from 0. A formula that yields no code gives an empty string, which the
// callers store as the cell's text.
std::string CCompileTemplate::CompileCell(CTable* table, int row, int col, std::set<std::string>& floatKeys)
{
    m_errorPlace = table->GetTableID() + "(" + std::to_string(row) + "," + std::to_string(col) + "): ";
    std::set<std::string> keys;
    std::string js = ProcessFormula(table->GetCell(row, col).GetText().c_str(), keys);
    m_errorPlace.clear();
    floatKeys.insert(keys.begin(), keys.end());
    return js;
}

bool CCompileTemplate::Compile(const std::vector<CTable*>& templates, int kind, std::vector<CTable*>& compiled,
    std::set<std::string>& floatKeys)
{
    // The errors are cleared inside the known cases only, so an unknown kind also leaves those of
    // the last run readable.
    switch (kind) {
    case 1:
    case 4:
        m_errors.clear();
        return CompileTemplate(templates, compiled, floatKeys);
    case 2:
        m_errors.clear();
        return CompileHoriQuery(templates, compiled, floatKeys);
    case 3:
        m_errors.clear();
        return CompileVertQuery(templates, compiled, floatKeys);
    default:
        return false;
    }
}

bool CCompileTemplate::CompileTemplate(const std::vector<CTable*>& templates, std::vector<CTable*>& compiled,
    std::set<std::string>& floatKeys)
{
    // This drops pointers without deleting tables; whoever owns the tables of an earlier run has
    // to hold them elsewhere or have deleted them.
    compiled.clear();
    for (const CTable* source : templates) {
        CTable* table = CopyTemplate(source);
        table->SetShowHiddenRowCol(false);
        // "Script" tables hold JavaScript already.
        if (table->GetProperties()->GetString("CalcEngine", "Formula") != "Script") {
            for (int r = 0; r < table->GetInnerRowCount(); ++r)
                for (int c = 0; c < table->GetColumnCount(); ++c) {
                    CCell& cell = table->GetCell(r, c);
                    // Other cells, such as labels, keep their text as the template has it.
                    if (cell.IsEffective() && cell.IsStore() && !cell.GetText().empty())
                        cell.SetText(CompileCell(table, r, c, floatKeys));
                }
        }
        FinishTable(table);
        compiled.push_back(table);
    }
    return true;
}

CTable* CCompileTemplate::CompileTranscription(CTable* source, bool vertical, std::set<std::string>& floatKeys)
{
    // Vertical: the last column repeats for every unit, fill 1 (across);
    // horizontal: the last row, fill 2 (down). "Lines" are the other way.
    CTable* table = CopyTemplate(source);
    table->SetShowHiddenRowCol(vertical);
    const int fill = vertical ? 1 : 2;
    auto lineCount = [&] { return vertical ? table->GetInnerRowCount() : table->GetColumnCount(); };
    const int last = vertical ? table->GetColumnCount() - 1 : table->GetInnerRowCount() - 1;
    if (last < 0 || lineCount() < 1) {
        FinishTable(table);
        return table;
    }
    auto at = [&](int line) -> std::pair<int, int> {
        return vertical ? std::pair<int, int>(line, last) : std::pair<int, int>(last, line);
    };
    if (vertical)
        table->SetRowHidden(0, true);
    else
        table->SetColHidden(0, true);

    auto [unitRow, unitCol] = at(0);
    SetCellKeys(table, unitRow, unitCol, true);
    SetReportCell(table, unitRow, unitCol, "FM.UNITID", fill);

    // Kept apart from floatKeys, which may already hold regions of other tables, so this table
    // gets markers only for the regions its own formulas read.
    std::set<std::string> tableKeys;
    for (int line = 1; line < lineCount(); ++line) {
        auto [r, c] = at(line);
        table->GetCell(r, c).SetText(CompileCell(table, r, c, tableKeys));
    }
    floatKeys.insert(tableKeys.begin(), tableKeys.end());

    // One hidden marker line per float region read, telling the engine which
    // float row a record came from.
    int k = 1;
    // The key "t1|5" becomes the script "t1.getfloatrow(5).row". The set removes duplicates and
    // orders keys as text, so "t1|10" gets its marker before "t1|5". Inserting only after all
    // formulas are compiled keeps the template's positions in the error prefixes.
    for (const std::string& key : tableKeys) {
        const std::size_t bar = key.find('|');
        const std::string id = key.substr(0, bar), row = key.substr(bar + 1);
        if (vertical)
            table->Execute(new ZelkorTable::CommandInsertRow(table, k));
        else
            table->Execute(new ZelkorTable::CommandInsertCol(table, k));
        auto [r, c] = at(k);
        SetCellKeys(table, r, c, false);
        if (vertical && !table->IsRowHidden(k))
            table->SetRowHidden(k, true);
        if (!vertical && !table->IsColHidden(k))
            table->SetColHidden(k, true);
        table->CreateRefTable();
        SetReportCell(table, r, c, id + ".getfloatrow(" + row + ").row", fill);
        ++k;
    }

    // The total line (the first one marked) aggregates the numeric cells
    // over all records instead of repeating them.
    const ZmRCArray& marks = vertical ? table->GetColArray() : table->GetRowArray();
    // Stays -1 when no line is marked, and then nothing is aggregated.
    int total = -1;
    for (int i = 0; i < marks.GetSize() && total < 0; ++i)
        if (marks.GetAt(i).GetAttribute(ZmRC::RC_FLAG1))
            total = i;
    // With five columns and column 3 marked, the numeric cells of column 4 are copied into column
    // 3. If the marked line is the repeating one itself, there is nothing to copy.
    if (total >= 0 && total != last) {
        for (int line = 1; line < lineCount(); ++line) {
            auto [r, c] = at(line);
            const CCell& cell = table->GetCell(r, c);
            if (!cell.IsNumeric())
                continue;
            CCell& target = vertical ? table->GetCell(r, total) : table->GetCell(total, c);
            target = cell;
            // The assignment above replaces the whole cell, fill included, so the fill has to be
            // reset after it.
            ReportEngine::SetCellFill(&target, 0);
        }
    }
    FinishTable(table);
    return table;
}

bool CCompileTemplate::CompileVertQuery(const std::vector<CTable*>& templates, std::vector<CTable*>& compiled,
    std::set<std::string>& floatKeys)
{
    compiled.clear();
    // Results keep the order of the templates, one table for each.
    for (CTable* source : templates)
        compiled.push_back(CompileTranscription(source, true, floatKeys));
    return true;
}

bool CCompileTemplate::CompileHoriQuery(const std::vector<CTable*>& templates, std::vector<CTable*>& compiled,
    std::set<std::string>& floatKeys)
{
    compiled.clear();
    for (CTable* source : templates)
        compiled.push_back(CompileTranscription(source, false, floatKeys));
    return true;
}
