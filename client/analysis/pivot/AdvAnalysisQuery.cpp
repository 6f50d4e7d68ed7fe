/*
 * Runs an analysis query over the task's tables from three lists of indicators: horizontal,
 * vertical and statistic. Execute has Layout build a one-row template with a column per indicator,
 * adds the analysis settings from MakeProperties, and passes both to the query executor. Coded
 * indicators are first split by Expand into one expression per dictionary level. FindSourceCell
 * links a key or such an expression back to the cell it came from, which supplies format,
 * dictionary and caption.
 */
#include "client/analysis/pivot/AdvAnalysisQuery.h"

#include <algorithm>
#include <set>

#include "platform/text/Format.h"
#include "query/ExecuteQuery.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Diction.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The expression of one level of a coded indicator: the code cut to the
// level and padded with zeros to the full code length.
constexpr const char* kLevelExpression = "(%s).length>0 ? (%s).substr(0, %d) + \"%s\" : \"\"";

const char* TrueFalse(bool on)
{
    return on ? "true" : "false";
}

// The style in the table's own manager: a table over another manager gets
// a style of the same look from its own.
const ZelkorTable::CellStyle* StyleFor(CTable& table, const CTable& source, const ZelkorTable::CellStyle* style)
{
    ZelkorTable::StyleManager* manager = table.GetStyleManager();
    if (!style || !manager || manager == source.GetStyleManager())
        return style;
    const ZelkorTable::CellStyle* found = manager->Find(style);
    return found ? found : manager->NewStyle(style, -1);
}

}  // namespace

const CCell* CAdvAnalysisQuery::FindSourceCell(const std::string& text, const CTable** table) const
{
    std::string key = text;
    // Reduces a level expression to its key: "(A.code).length>0 ? ..." is cut before the first ")"
    // to "(A.code", and dropping everything through "(" leaves "A.code", that is table A and field
    // code. A plain "A.code" passes unchanged.
    if (!key.empty() && key.front() == '(')
        key = key.substr(0, key.find(')'));
    const std::size_t open = key.find('(');
    if (open != std::string::npos)
        key.erase(0, open + 1);
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos)
        return nullptr;
    const std::string id = key.substr(0, dot);
    const std::string field = key.substr(dot + 1);
    if (field.empty())
        return nullptr;
    for (const CTable* candidate : m_tables) {
        if (!candidate || candidate->GetTableID() != id)
            continue;
        int row = 0;
        int col = 0;
        // The first table with the wanted ID decides; if it lacks the field, later tables are not
        // tried. The caller's table pointer is set only after the field is found.
        if (!candidate->GetCellByFieldName(field.c_str(), row, col))
            return nullptr;
        if (table)
            *table = candidate;
        return candidate->GetCellPtr(row, col);
    }
    return nullptr;
}

std::vector<std::string> CAdvAnalysisQuery::ExistingKeys(const std::vector<std::string>& keys) const
{
    std::vector<std::string> existing;
    for (const std::string& key : keys)
        if (FindSourceCell(key))
            existing.push_back(key);
    return existing;
}

// Keys without a source cell are dropped. A key is split only if its cell has input type 2 and a
// dictionary with at least two levels; otherwise it stays one column as it is.
std::vector<std::string> CAdvAnalysisQuery::Expand(const std::vector<std::string>& keys,
                                                   ZelkorTable::DictionFactory* dictions) const
{
    std::vector<std::string> expanded;
    for (const std::string& key : keys) {
        const CCell* cell = FindSourceCell(key);
        if (!cell)
            continue;
        ZelkorTable::Diction* diction = nullptr;
        if (dictions && !cell->GetDictName().empty() && cell->GetInputType() == 2)
            diction = dictions->GetDictionByID(cell->GetDictName().c_str());
        const std::vector<int> levels = diction ? diction->GetLevels() : std::vector<int>();
        if (levels.size() < 2) {
            expanded.push_back(key);
            continue;
        }
        for (const int level : levels) {
            // With a code length of 7 and level 3, four zeros are added, so 2010101 is grouped as
            // 2010000. At the full length the padding is empty, and a level longer than the code
            // length is held to no padding.
            const std::string zeros(static_cast<std::size_t>(std::max(0, diction->GetLength() - level)), '0');
            expanded.push_back(Format(kLevelExpression, key.c_str(), key.c_str(), level, zeros.c_str()));
        }
    }
    return expanded;
}

void CAdvAnalysisQuery::CopySourceFormat(CTable& table, int row, int col, const CCell& source,
                                         const CTable& sourceTable) const
{
    using ZelkorTable::CommandCellsProperty;
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(StyleFor(table, sourceTable, source.GetStyle()));
    // Other input types need the style alone; type 2 also carries its dictionary name and how its
    // items are displayed.
    if (source.GetInputType() != 2)
        return;
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_inputControl, "2");
    keys.SetString(CommandCellsProperty::PROP_dictItem, Format("%d", source.GetDisplayType()).c_str());
    table.SetCellsProperties(CRect(col, row, col, row), keys);
    table.GetCell(row, col).SetDictName(source.GetDictName());
}

// The column order is horizontal, vertical, then statistic indicators, and MakeProperties
// describes the template by counts in that order. The two must therefore use the same dictionaries
// and change together. Without any usable indicator the template is a single blank cell.
void CAdvAnalysisQuery::Layout(CTable& table, ZelkorTable::DictionFactory* dictions) const
{
    using ZelkorTable::CommandCellsProperty;
    const std::vector<std::string> hori = Expand(m_horiScalars, dictions);
    const std::vector<std::string> vert = Expand(m_vertScalars, dictions);
    const std::vector<std::string> stats = ExistingKeys(m_statScalars);
    const std::size_t count = hori.size() + vert.size() + stats.size();
    if (count == 0) {
        table.OnNewTable(1, 1, 0, 0);
        return;
    }
    table.OnNewTable(1, static_cast<int>(count), 0, 0);
    int col = 0;
    std::vector<std::string> classes = hori;
    classes.insert(classes.end(), vert.begin(), vert.end());
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(CommandCellsProperty::PROP_wordWrap, "true");
    keys.SetString(CommandCellsProperty::PROP_fillCell, "false");
    for (const std::string& expression : classes) {
        const CTable* source = nullptr;
        // The pointers are used unchecked below. This relies on Expand having dropped keys without
        // a source cell and on FindSourceCell reading its level expressions back, so a change to
        // kLevelExpression must keep the key in the leading brackets.
        const CCell* cell = FindSourceCell(expression, &source);
        table.SetCellValue(0, col, expression.c_str());
        CopySourceFormat(table, 0, col, *cell, *source);
        // Applied after the source format so that these keys win: a class column is text even if
        // its source cell is not. The statistic columns below keep the source's format.
        table.SetCellsProperties(CRect(col, 0, col, 0), keys);
        ReportEngine::SetCellFill(&table.GetCell(0, col), 2);
        ++col;
    }
    for (const std::string& key : stats) {
        const CTable* source = nullptr;
        const CCell* cell = FindSourceCell(key, &source);
        table.SetCellValue(0, col, key.c_str());
        CopySourceFormat(table, 0, col, *cell, *source);
        ++col;
    }
    table.CreateRefTable();
}

std::string CAdvAnalysisQuery::GetCaption(const std::string& key) const
{
    const CCell* cell = FindSourceCell(key);
    const std::string description = cell ? cell->GetDescription() : std::string();
    return description.empty() ? key : description;
}

// Starts from a copy of the first table's settings, then sets the analysis keys over it. A
// horizontal indicator with three levels and one plain vertical indicator give "horiscalar" 3 and
// "totalscalar" 4.
Properties CAdvAnalysisQuery::MakeProperties(ZelkorTable::DictionFactory* dictions) const
{
    Properties properties;
    if (!m_tables.empty() && m_tables.front())
        properties = *m_tables.front()->GetProperties();
    const std::size_t hori = Expand(m_horiScalars, dictions).size();
    const std::size_t vert = Expand(m_vertScalars, dictions).size();
    properties.SetString("advancedquery", "true");
    properties.SetInt("totalscalar", static_cast<int>(hori + vert));
    properties.SetInt("horiscalar", static_cast<int>(hori));
    properties.SetString("needsum", TrueFalse(m_bNeedSum));
    properties.SetString("sumontop", TrueFalse(m_bSumOnTop));
    properties.SetString("indent", TrueFalse(m_bIndent));
    // The engine heads the value columns with these names, one per
    // statistic indicator in template order.
    std::string guideline;
    // Captions are joined with dots, such as "收入.支出". ExistingKeys applies the same filter as in
    // Layout, so names and statistic columns match in number and order.
    for (const std::string& key : ExistingKeys(m_statScalars))
        guideline += (guideline.empty() ? "" : ".") + GetCaption(key);
    properties.SetString("guideline", guideline.c_str());
    return properties;
}

std::unique_ptr<CTable> CAdvAnalysisQuery::Execute(IUnitManager* units, CScriptDataSource* dataSource,
                                                   CScriptEngine* engine, ZelkorTable::DictionFactory* dictions,
                                                   const std::string& condition,
                                                   std::vector<std::string> unitKeys) const
{
    if (m_tables.empty() || !m_tables.front())
        return nullptr;
    // The template shares the first table's style manager; StyleFor finds or makes matching styles
    // for cells from tables that use another one.
    auto design = std::make_unique<CTable>(m_tables.front()->GetStyleManager(), "A", "");
    design->SetDictionFactory(dictions);
    Layout(*design, dictions);
    // The analysis keys go to the template only: the task's first table
    // keeps its own properties.
    design->SetProperties(MakeProperties(dictions));

    std::vector<CTable*> tables = m_tables;
    CExecuteQuery executor(tables, units, dataSource, engine);
    std::set<std::string> floatKeys;
    Properties extra;
    std::vector<CTable*> results =
        executor.Execute({design.get()}, condition.c_str(), nullptr, floatKeys, extra, &unitKeys);
    std::unique_ptr<CTable> result;
    // The result tables are owned here: the first goes to the caller and the others are deleted.
    // With no results the caller gets null, as it does when the first task table is absent.
    for (CTable* table : results) {
        if (!result) {
            result.reset(table);
            result->SetDictionFactory(dictions);
        } else {
            delete table;
        }
    }
    return result;
}

}  // namespace Quarne
