// The classification pivot: a float table's records summed per unit and
// per classification code (类款项) of the selected rows.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string_view>

#include "client/analysis/pivot/Pivot.h"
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

// Whether SetCellValue would put a text into the cell's text, as it does
// unless the cells show their names or descriptions: then the unit rows'
// texts can be written with their cells.
bool TextsGoToCellText()
{
    return CCell::m_nDispContent == 0;
}

// A unit's name or key as SetCellValue keeps it: without trailing space.
std::string_view CellValueText(std::string_view value)
{
    std::size_t end = value.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(value[end - 1])))
        --end;
    return value.substr(0, end);
}

// The categories each record code falls into, worked out once per code:
// records repeat a few codes many times. An open table probed in turn,
// hashed with FNV-1a: a lookup costs a short hash and one compare, where a
// node map walks its bucket list and divides for the bucket.
class CodeCategories {
public:
    // The categories of the code; make(code, categories) fills them the
    // first time the code is seen.
    template <class Make>
    const std::vector<std::size_t>& Of(const std::string& code, Make make)
    {
        if (2 * (m_nUsed + 1) > m_slots.size())
            Grow();
        Slot& slot = m_slots[Find(code)];
        if (!slot.filled) {
            slot.filled = true;
            slot.code = code;
            make(code, slot.categories);
            ++m_nUsed;
        }
        return slot.categories;
    }

private:
    struct Slot {
        bool filled = false;
        std::string code;
        std::vector<std::size_t> categories;
    };

    // The slot holding the code, or the empty one where it goes.
    std::size_t Find(const std::string& code) const
    {
        std::uint64_t h = 14695981039346656037ULL;
        for (const char ch : code)
            h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = static_cast<std::size_t>(h ^ (h >> 29)) & mask;
        while (m_slots[i].filled && m_slots[i].code != code)
            i = (i + 1) & mask;
        return i;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot());
        for (Slot& slot : old)
            if (slot.filled)
                m_slots[Find(slot.code)] = std::move(slot);
    }

    std::vector<Slot> m_slots;
    std::size_t m_nUsed = 0;
};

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
    if (!TextsGoToCellText())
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
    const bool unitTexts = TextsGoToCellText();
    char text[kFixedTextRoom];
    auto unit = m_units.begin();
    for (int row = 2, last = static_cast<int>(m_units.size()) + 2; row < last; ++row, ++unit) {
        if (unitTexts) {
            writer.Write(row, 0, unitName, CellValueText(unit->second));
            writer.Write(row, 1, unitKey, CellValueText(unit->first));
        } else {
            writer.Write(row, 0, unitName);
            writer.Write(row, 1, unitKey);
        }
        int col = 2;
        for (std::size_t i = 0; i < categories; ++i)
            for (const CCell& look : looks) {
                // The "%f" text, written without printf's locale and format
                // parsing, and copied from its buffer into the cell.
                if (sum)
                    writer.Write(row, col++, look, FixedText(*sum++, text));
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
    CodeCategories categoriesOf;
    const auto matchCategories = [this](const std::string& record, std::vector<std::size_t>& matches) {
        std::size_t i = 0;
        for (const auto& category : m_categories) {
            if (MatchCategory(record, category.first, m_levels))
                matches.push_back(i);
            ++i;
        }
    };
    std::vector<double> values(fields, 0.0);
    std::string code;
    // A unit's records mostly lie together: its sums are looked up when the
    // record's unit changes, not for every record.
    constexpr std::size_t kNoUnit = static_cast<std::size_t>(-1);
    std::string lastUnit;
    std::size_t unitStart = kNoUnit;
    auto next = startOf.begin();
    bool known = false;
    for (bool on = data.MoveFirst(); on && !data.IsEOF(); on = data.MoveNext()) {
        if (!known || data.Unit() != lastUnit) {
            lastUnit = data.Unit();
            // Records come in key order, mostly the units' own: the unit
            // after the last one is tried before a search.
            const std::string unitCode = RecordUnit(data);
            if (next != startOf.end() && next->first == unitCode) {
                unitStart = next->second;
                ++next;
            } else {
                const auto unit = startOf.find(unitCode);
                unitStart = unit == startOf.end() ? kNoUnit : unit->second;
                next = unit == startOf.end() ? startOf.end() : std::next(unit);
            }
            known = true;
        }
        if (unitStart == kNoUnit)
            continue;
        data.GetFieldValue(classOrder, code);
        const std::vector<std::size_t>& matches = categoriesOf.Of(code, matchCategories);
        if (matches.empty())
            continue;
        for (std::size_t j = 0; j < fields; ++j) {
            values[j] = 0;
            if (orders[j] >= 0)
                data.GetFieldValue(orders[j], values[j]);
        }
        double* unitSums = sums.data() + unitStart;
        for (const std::size_t i : matches)
            for (std::size_t j = 0; j < fields; ++j)
                unitSums[i * fields + j] += values[j];
    }
    return true;
}

}  // namespace Quarne
