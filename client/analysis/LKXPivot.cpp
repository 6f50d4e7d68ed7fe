// The classification pivot: a float table's records summed per unit and
// per classification code (类款项) of the selected rows.

#include <algorithm>
#include <map>
#include <unordered_map>

#include "client/analysis/Pivot.h"
#include "dbf/Database.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/FixedText.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandCellsSplit.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The first column of the summed fields; columns 0 to 3 hold the code,
// its level marks and the name.
constexpr int kFirstFieldCol = 4;

}  // namespace

bool CLKXPivot::MatchCategory(const std::string& record, const std::string& category, const std::vector<int>& levels)
{
    if (record == category)
        return true;
    const std::size_t kept = category.find_last_not_of('0');
    const int m = kept == std::string::npos ? 0 : static_cast<int>(kept + 1);
    // A code shorter than the first level has no level: only the equal code.
    int level = -1;
    for (const int length : levels)
        if (length <= m && length > level)
            level = length;
    if (level <= 0)
        return false;
    std::size_t common = 0;
    while (common < record.size() && common < category.size() && record[common] == category[common])
        ++common;
    return static_cast<int>(common) >= level;
}

bool CLKXPivot::Analyse()
{
    m_categories.clear();
    m_fields.clear();
    m_strClassField.clear();
    const CRect& s = m_rcSelection;
    if (s.right < kFirstFieldCol) {
        MessageBox("不合法", {}, MB_OK);
        return false;
    }
    if (s.bottom < s.top)
        return false;
    // The block of data rows ends the selection: header rows inside it, at
    // its top, are left out.
    int first = s.top;
    for (int r = s.bottom; r >= s.top; --r)
        if (m_pSource->IsEmptyRow(r)) {
            first = r + 1;
            break;
        }
    if (first > s.bottom)
        return false;
    m_nBlockFirst = first;
    m_strClassField = m_pSource->GetCellDBFieldName(first, 0);
    for (int r = first; r <= s.bottom; ++r)
        m_categories[m_pSource->GetCellValue(r, 0)] = m_pSource->GetCellValue(r, 3);
    for (int c = kFirstFieldCol; c <= s.right && c < m_pSource->GetColumnCount(); ++c) {
        const std::string name = m_pSource->GetCellDBFieldName(first, c);
        if (!name.empty())
            m_fields.emplace(name, std::string());
    }
    const int wanted = s.right - kFirstFieldCol + 1;
    int captions = 0;
    for (int r = first; r >= 0 && captions < wanted; --r) {
        if (!m_pSource->IsEmptyRow(r))
            continue;
        int col = kFirstFieldCol;
        for (auto& field : m_fields) {
            const std::string text = m_pSource->GetCellValue(r, col++);
            if (!text.empty()) {
                field.second = text;
                ++captions;
            }
        }
    }
    return true;
}

void CLKXPivot::ReadLevels()
{
    m_levels.clear();
    const CCell* cell = m_pSource->GetCellPtr(m_nBlockFirst, 0);
    ZelkorTable::DictionFactory* factory = m_pSource->GetDictionFactory();
    if (!cell || !factory)
        return;
    if (ZelkorTable::Diction* diction = factory->GetDictionByID(cell->GetDictName().c_str()))
        m_levels = diction->GetLevels();
}

bool CLKXPivot::Build()
{
    using ZelkorTable::CommandCellsProperty;
    using ZelkorTable::CommandCellsSplit;
    m_pResult.reset();
    if (!m_pSource || !Analyse())
        return false;
    ReadLevels();
    // The sums come first, so that each cell below the heads is made once
    // with its look and text rather than made new, dressed and written.
    std::vector<double> sums;
    const bool summed = SumRecords(sums);
    const int categories = static_cast<int>(m_categories.size());
    const int fields = static_cast<int>(m_fields.size());
    std::unique_ptr<CTable> result = NewResultTable();
    CTable& table = *result;
    WriteBody(table, summed ? &sums : nullptr);
    table.SetTableName("类款项数据透视表");
    table.SetColWidth(0, 600);
    table.SetColWidth(1, 400);
    table.SetRowHeight(1, 150);
    const int lastCol = table.GetColumnCount() - 1;
    const int s = std::max(static_cast<int>(m_rcSelection.left), kFirstFieldCol);
    // The fields are those from column 4 on, their looks and widths those
    // from the selection's first column on: a selection starting further
    // right runs past the source's last column, where the new width stays.
    for (int i = 0; i < categories; ++i)
        for (int j = 0; j < fields && s + j < m_pSource->GetColumnCount(); ++j)
            table.SetColWidth(fields * i + j + 2, m_pSource->GetColWidth(s + j, 1));

    CommandCellsSplit(&table, CRect(0, 0, 0, 1), CommandCellsSplit::MERGE).Execute();
    CommandCellsSplit(&table, CRect(1, 0, 1, 1), CommandCellsSplit::MERGE).Execute();
    if (fields > 1)
        for (int i = 0; i < categories; ++i)
            CommandCellsSplit(&table, CRect(i * fields + 2, 0, (i + 1) * fields + 1, 0), CommandCellsSplit::MERGE)
                .Execute();

    // The unit columns' look, which the rows below have, reaches into the
    // heads' second row.
    Properties unitKeys;
    UnitColumnKeys(unitKeys);
    CommandCellsProperty(&table, CRect(0, 1, 1, 1), unitKeys, nullptr).Execute();
    Properties heads;
    heads.SetString(CommandCellsProperty::PROP_halign, "center");
    heads.SetString(CommandCellsProperty::PROP_wordWrap, "true");
    heads.SetString(CommandCellsProperty::PROP_fillCell, "false");
    CommandCellsProperty(&table, CRect(0, 0, lastCol, 1), heads, nullptr).Execute();

    table.SetCellValue(0, 0, "单位名称");
    table.SetCellValue(0, 1, "单位代码");
    WriteUnitRows(table, 2);
    Properties captionKeys;
    captionKeys.SetString(CommandCellsProperty::PROP_floatCount, "0");
    captionKeys.SetString(CommandCellsProperty::PROP_dataType, "text");
    CommandCellsProperty(&table, CRect(1, 1, lastCol, 1), captionKeys, nullptr).Execute();
    int i = 0;
    for (const auto& category : m_categories) {
        table.SetCellValue(0, i * fields + 2, category.second.c_str());
        int j = 0;
        for (const auto& field : m_fields)
            table.SetCellValue(1, fields * i + j++ + 2, field.second.c_str());
        ++i;
    }
    m_pResult = std::move(result);
    return true;
}

void CLKXPivot::WriteBody(CTable& result, const std::vector<double>* sums) const
{
    const std::size_t categories = m_categories.size();
    const std::size_t fields = m_fields.size();
    // What a new cell of the table holds, and the unit columns' look on it
    // (as FormatUnitColumns gives it); the key column is stored.
    ZelkorTable::StyleManager* manager = result.GetStyleManager();
    const ZelkorTable::CellStyle* plain = manager ? manager->NewStyle(nullptr, -1) : nullptr;
    Properties unitKeys;
    UnitColumnKeys(unitKeys);
    CCell unitName;
    unitName.SetStyle(manager ? manager->NewStyle(plain, unitKeys, nullptr) : plain);
    CCell unitKey = unitName;
    unitKey.SetAttribute(CCell::ATTR_STORE, true);
    // Each field's stored cell with the look of its source cell, taken once.
    const int s = std::max(static_cast<int>(m_rcSelection.left), kFirstFieldCol);
    std::vector<CCell> looks(fields);
    for (std::size_t j = 0; j < fields; ++j) {
        CCell& look = looks[j];
        look.SetStyle(plain);
        look.SetAttribute(CCell::ATTR_STORE, true);
        if (const CCell* source = m_pSource->GetCellPtr(m_rcSelection.top, s + static_cast<int>(j)))
            TakeCellLook(look, *source);
    }
    CTable::NewCellWriter writer(result, static_cast<int>(m_units.size()), static_cast<int>(categories * fields) + 1, 2,
                                 1);
    const double* sum = sums && !sums->empty() ? sums->data() : nullptr;
    for (int row = 2, last = static_cast<int>(m_units.size()) + 2; row < last; ++row) {
        writer.Write(row, 0, unitName);
        writer.Write(row, 1, unitKey);
        int col = 2;
        for (std::size_t i = 0; i < categories; ++i)
            for (const CCell& look : looks) {
                // The "%f" text, written without printf's locale and format parsing.
                if (sum)
                    writer.Write(row, col++, look, FixedText(*sum++));
                else
                    writer.Write(row, col++, look);
            }
    }
    writer.Finish();
}

bool CLKXPivot::SumRecords(std::vector<double>& sums) const
{
    sums.clear();
    if (!m_pDataTable) {
        MessageBox("选择区域错误", {}, MB_OK);
        return false;
    }
    MnDatabase& data = *m_pDataTable;
    const int classOrder = data.GetFieldOrderFromName(m_strClassField);
    std::vector<int> orders;
    for (const auto& field : m_fields) {
        const int order = data.GetFieldOrderFromName(field.first);
        DBASE_FIELD info{};
        orders.push_back(order >= 0 && data.GetFieldInfo(order, info) && info.type == 'B' ? order : -1);
    }
    const std::size_t categories = m_categories.size();
    const std::size_t fields = orders.size();
    const std::size_t width = categories * fields;
    // sums[unit][category][field], all filled in one pass over the records.
    sums.assign(m_units.size() * width, 0.0);
    std::map<std::string, std::size_t> startOf;
    std::size_t start = 0;
    for (const auto& unit : m_units) {
        startOf.emplace_hint(startOf.end(), unit.first, start);
        start += width;
    }
    if (width == 0 || classOrder < 0)
        return true;
    // The categories a record code falls into, worked out once per code:
    // records repeat a few codes many times.
    std::unordered_map<std::string, std::vector<std::size_t>> categoriesOf;
    std::vector<double> values(fields, 0.0);
    std::string code;
    // A unit's records mostly lie together: its sums are looked up when the
    // record's unit changes, not for every record.
    constexpr std::size_t kNoUnit = static_cast<std::size_t>(-1);
    std::string lastUnit;
    std::size_t unitStart = kNoUnit;
    bool known = false;
    for (bool on = data.MoveFirst(); on && !data.IsEOF(); on = data.MoveNext()) {
        if (!known || data.Unit() != lastUnit) {
            lastUnit = data.Unit();
            const auto unit = startOf.find(RecordUnit(data));
            unitStart = unit == startOf.end() ? kNoUnit : unit->second;
            known = true;
        }
        if (unitStart == kNoUnit)
            continue;
        data.GetFieldValue(classOrder, code);
        const auto [matches, fresh] = categoriesOf.try_emplace(code);
        if (fresh) {
            std::size_t i = 0;
            for (const auto& category : m_categories) {
                if (MatchCategory(code, category.first, m_levels))
                    matches->second.push_back(i);
                ++i;
            }
        }
        if (matches->second.empty())
            continue;
        for (std::size_t j = 0; j < fields; ++j) {
            values[j] = 0;
            if (orders[j] >= 0)
                data.GetFieldValue(orders[j], values[j]);
        }
        double* unitSums = sums.data() + unitStart;
        for (const std::size_t i : matches->second)
            for (std::size_t j = 0; j < fields; ++j)
                unitSums[i * fields + j] += values[j];
    }
    return true;
}

}  // namespace Quarne
