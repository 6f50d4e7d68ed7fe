/*
 * Turns indicator expressions such as "T01[F12]" into formatted table cells and writes tables as a
 * book. One pattern finds the references and ResolveIndicator looks them up in the task tables.
 * SetIndicatorCell and BuildIndicatorRowTable format by the first reference, through
 * FindIndicatorCell, and keep the text as it is. The across and down builders go through
 * FillIndicatorCell, which reads every reference, formats by the last one that resolves and may
 * rewrite the text.
 */
#include "query/IndicatorTable.h"

#include <algorithm>
#include <cctype>

#include <boost/regex.hpp>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/CellModeGuard.h"
#include "query/QueryDoc.h"
#include "report/script/ScriptFhHelper.h"
#include "report/tables/TableUtil.h"
#include "table/CellPropertyKeys.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandMacro.h"
#include "table/CommandSetCellValue.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

const boost::regex& IndicatorPattern()
{
    // Group 1 is the table ID, group 2 the field name. Both must start with a letter or "_":
    // "T01[F12]" gives "T01" and "F12", while "T01[12]" does not match.
    static const boost::regex pattern(R"(([a-zA-Z_]+[a-zA-Z0-9_]*)\[([a-zA-Z_]+[a-zA-Z0-9_]*)\])");
    return pattern;
}

// The cell a reference names: its table and position. False when the table
// or the field is unknown.
bool ResolveIndicator(const std::vector<CTable*>& tasks, const std::string& tableID, const std::string& field,
                      CTable*& table, int& row, int& col)
{
    // The table is set even when the field is unknown, so callers go by the result, not by the
    // pointer; row and col count only after true.
    table = CScriptFhHelper::GetTableByID(tasks, tableID.c_str());
    return table && table->GetCellByFieldName(field.c_str(), row, col);
}

bool IsNameChar(char ch)
{
    // isalnum is undefined for negative values, which the bytes of Chinese text are where char is
    // signed; hence the cast.
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
}

CTable* NewIndicatorTable(ZelkorTable::StyleManager* styles)
{
    return new CTable(styles ? styles : new ZelkorTable::StyleManager(), "A", "");
}

// Fills one indicator cell from its text: the format of every referenced
// cell (the last one wins), float references wrapped, the divisor applied.
// Gives the description of the last reference found.
std::string FillIndicatorCell(CTable* target, int row, int col, const std::string& text,
                              const Query::STSCALARS& scalars, const std::vector<CTable*>& tasks)
{
    std::string description;
    std::vector<std::string> floatRefs;
    boost::smatch match;
    auto from = text.cbegin();
    while (from != text.cend() && boost::regex_search(from, text.cend(), match, IndicatorPattern())) {
        CTable* task = nullptr;
        int r = 0, c = 0;
        if (ResolveIndicator(tasks, match[1].str(), match[2].str(), task, r, c)) {
            const CCell& source = task->GetCell(r, c);
            description = source.GetDescription();
            CTableUtil::CopyCell(target, row, col, &source);
            std::vector<CPoint> boxes;
            target->GetInvolvedBoxes(CRect(col, row, col, row), boxes);
            target->SplitInvolvedBoxes(boxes);
            // Only a template row of a float table needs wrapping. One entry per reference is
            // enough, as WrapFloatReferences looks for it through the whole text.
            if (task->IsFloatTable() && task->IsFloatTemplRow(r)
                && std::find(floatRefs.begin(), floatRefs.end(), match[0].str()) == floatRefs.end())
                floatRefs.push_back(match[0].str());
        }
        // A match is at least four characters long, so the search moves on and the loop ends, also
        // when a reference does not resolve.
        from = match[0].second;
    }
    std::string value = Query::WrapFloatReferences(text, floatRefs, scalars.bFloatSum);
    // IsNumeric is asked after the copies, so the format just taken over decides: with divisor
    // 100, "T01[F12]" becomes "T01[F12]/100.00" in a numeric cell and gets no divisor in a text
    // cell.
    if (scalars.bDivide && target->GetCell(row, col).IsNumeric())
        value = Format("%s/%.2f", value.c_str(), static_cast<double>(scalars.fDivisor));
    target->GetCell(row, col).SetText(value);
    return description;
}

}  // namespace

namespace Query {

std::string WrapFloatReferences(const std::string& text, const std::vector<std::string>& references, bool floatSum)
{
    if (references.empty())
        return text;
    std::string out;
    // The scan reads text and writes out, so an inserted "Flt(" is not scanned again. With the
    // reference "T01[F1]", "T01[F1]+AT01[F1]" gives "Flt(T01[F1])+AT01[F1]": the second one
    // follows an "A" and is copied character by character.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string* hit = nullptr;
        // Empty references are passed over: they would match at once with length 0, and i would
        // never advance.
        if (i == 0 || !IsNameChar(text[i - 1]))
            for (const std::string& ref : references)
                if (!ref.empty() && text.compare(i, ref.size(), ref) == 0) {
                    hit = &ref;
                    break;
                }
        if (hit) {
            out += Format(floatSum ? "FltSum(%s)" : "Flt(%s)", hit->c_str());
            i += hit->size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

CCell* FindIndicatorCell(const char* text, const std::vector<CTable*>& tasks)
{
    // The match holds iterators into this string, so the copy has to outlive it. Null text becomes
    // empty and finds nothing.
    const std::string source = text ? text : "";
    boost::smatch match;
    if (!boost::regex_search(source, match, IndicatorPattern()))
        return nullptr;
    CTable* table = nullptr;
    int row = 0, col = 0;
    // Later references are not tried: if the first names no cell, the result is null even when a
    // second one would resolve.
    if (!ResolveIndicator(tasks, match[1].str(), match[2].str(), table, row, col))
        return nullptr;
    return &table->GetCell(row, col);
}

void SetIndicatorCell(CTable* table, int row, int col, const char* text, const std::vector<CTable*>& tasks)
{
    // Null text finds no source, so past the check below text is a real string for the value
    // command.
    const CCell* source = FindIndicatorCell(text, tasks);
    if (!table || !source || !table->GetCellPtr(row, col))
        return;
    using Keys = ZelkorTable::CommandCellsPropertyKeys;
    Properties values;
    const int type = source->GetDataType();
    values.SetString(Keys::PROP_dataType, type == 0 ? "text" : (type == 3 ? "date" : "numeric"));
    values.SetInt(Keys::PROP_length, source->GetTextWidth());
    values.SetInt(Keys::PROP_floatCount, source->GetDecimal());
    // An alignment outside 0 to 2 sets no key and is left out of the command.
    switch (source->GetHoriAlign()) {
    case 0: values.SetString(Keys::PROP_halign, "left"); break;
    case 1: values.SetString(Keys::PROP_halign, "center"); break;
    case 2: values.SetString(Keys::PROP_halign, "right"); break;
    default: break;
    }
    auto* macro = new ZelkorTable::CommandMacro("serial");
    macro->Add(new ZelkorTable::CommandCellsProperty(table, CRect(col, row, col, row), values, nullptr));
    macro->Add(new ZelkorTable::CommandSetCellValue(table, row, col, text));
    // The value goes into the cell's own text, which display content 0 shows.
    const CellModeGuard contents(0, -1);
    table->Execute(macro);
}

std::unique_ptr<CTable> BuildIndicatorTableAcross(const STSCALARS& scalars, const std::vector<CTable*>& tasks,
                                                  bool withTotal, ZelkorTable::StyleManager* styles)
{
    // h is the row of the indicators: 2 when the total takes row 1, else 1. Row 0 holds the
    // descriptions and column 0 the headings, so three indicators with a total fill (2, 1) to (2,
    // 3).
    const int h = withTotal ? 2 : 1;
    const int n = static_cast<int>(scalars.scalars.size());
    std::unique_ptr<CTable> table(NewIndicatorTable(styles));
    table->OnNewTable(h, n, 1, 1);
    table->CreateRefTable();
    table->SetDesignMode(true);
    if (withTotal) {
        table->GetCell(1, 0).SetText("合计");
        table->GetCell(2, 0).SetText("指标");
        table->GetRowArray()[1].SetAttribute(ZmRC::RC_FLAG1, true);
    } else {
        table->GetCell(1, 0).SetText("指标");
    }
    for (int i = 0; i < n; ++i) {
        const int c = i + 1;
        const std::string description = FillIndicatorCell(table.get(), h, c, scalars.scalars[i], scalars, tasks);
        table->GetCell(0, c).SetText(description);
    }
    // The copies went through the new table's undo queue; it starts clean.
    table->ClearCommandQueue();
    return table;
}

std::unique_ptr<CTable> BuildIndicatorTableDown(const STSCALARS& scalars, const std::vector<CTable*>& tasks,
                                                bool withTotal, ZelkorTable::StyleManager* styles)
{
    // The across layout transposed: h is now the column of the indicators, so three of them with a
    // total fill (1, 2) to (3, 2), with their descriptions in column 0.
    const int h = withTotal ? 2 : 1;
    const int n = static_cast<int>(scalars.scalars.size());
    std::unique_ptr<CTable> table(NewIndicatorTable(styles));
    if (!tasks.empty())
        table->SetDictionFactory(tasks.front()->GetDictionFactory());
    table->OnNewTable(n, h, 1, 1);
    table->CreateRefTable();
    if (withTotal) {
        table->GetCell(0, 1).SetText("合计");
        table->GetCell(0, 2).SetText("指标");
        table->GetColArray()[1].SetAttribute(ZmRC::RC_FLAG1, true);
    } else {
        table->GetCell(0, 1).SetText("指标");
    }
    for (int i = 0; i < n; ++i) {
        const int r = i + 1;
        const std::string description = FillIndicatorCell(table.get(), r, h, scalars.scalars[i], scalars, tasks);
        table->GetCell(r, 0).SetText(description);
    }
    if (!table->IsEmptyCol(0))
        table->SetEmptyCol(0);
    table->ClearCommandQueue();
    return table;
}

std::unique_ptr<CTable> BuildIndicatorTable(const STSCALARS& scalars, const std::vector<CTable*>& tasks,
                                            bool withTotal, bool across, ZelkorTable::StyleManager* styles)
{
    return across ? BuildIndicatorTableAcross(scalars, tasks, withTotal, styles)
                  : BuildIndicatorTableDown(scalars, tasks, withTotal, styles);
}

std::unique_ptr<CTable> BuildIndicatorRowTable(const STSCALARS& scalars, const std::vector<CTable*>& tasks,
                                               ZelkorTable::StyleManager* styles)
{
    const int n = static_cast<int>(scalars.scalars.size());
    std::unique_ptr<CTable> table(NewIndicatorTable(styles));
    // No heading row or column here, so indicator i sits at (0, i) and not at i + 1.
    table->OnNewTable(1, n, 0, 0);
    for (int i = 0; i < n; ++i) {
        const std::string& text = scalars.scalars[i];
        // An indicator without a cell shows the message and the loop goes on: the row keeps its n
        // columns, and the text is set without a copied format.
        if (const CCell* source = FindIndicatorCell(text.c_str(), tasks))
            CTableUtil::CopyCell(table.get(), 0, i, source);
        else
            MessageBox("发生内部错误,选定的指标单元格不存在", "", MB_ICONSTOP);
        table->GetCell(0, i).SetText(text);
    }
    table->ClearCommandQueue();
    return table;
}

bool WriteTemplateFile(const char* path, const std::vector<CTable*>& tables, IProperties* settings, IScript* script,
                       ZelkorTable::DictionFactory* dictions)
{
    const std::string target = path ? path : "";
    CWaitCursor wait;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(tables, settings, dictions, script);
    // An empty path fails here without reaching the writer and shows the same message as a failed
    // write.
    if (target.empty() || !writer.WriteXML(target.c_str())) {
        MessageBox(SaveFailedMessage(target), "", MB_ICONSTOP);
        return false;
    }
    return true;
}

}  // namespace Query
