#include "client/analysis/results/QueryResultSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/text/Text.h"
#include "report/tables/TableSorterByCol.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

namespace {

CRect SortArea(const CTable& table)
{
    CRect area = table.GetDataAreaRect();
    if (area.left < 0)
        area.left = 0;
    if (area.top < 0)
        area.top = 0;
    area.bottom = std::min(area.bottom, table.GetRowCount() - 1);
    return area;
}

// CTableSorterByCol's ordering with each row's keys read once: numbers as
// CTableUtil::ReadNumber reads them, texts in their GBK form compared byte
// by byte (what Text::GbkCompare does on every comparison).
class RowKeys {
public:
    // values: the rows' cell texts, width per row.
    RowKeys(const std::vector<std::string>& values, int width, int count, const std::vector<int>& columns,
            const std::vector<CTableSorterByCol::DATA_TYPE>& types, const std::vector<bool>& ascending)
        : m_nKeys(columns.size()), m_types(types), m_ascending(ascending)
    {
        m_numbers.resize(static_cast<std::size_t>(count) * m_nKeys);
        m_texts.resize(static_cast<std::size_t>(count) * m_nKeys);
        // Sort columns repeat their texts (units, categories): each text
        // that needs converting is converted once.
        std::unordered_map<std::string_view, std::size_t> converted;
        for (int r = 0; r < count; ++r)
            for (std::size_t k = 0; k < m_nKeys; ++k) {
                const std::string& value =
                    values[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(columns[k])];
                const std::size_t at = static_cast<std::size_t>(r) * m_nKeys + k;
                if (IsNumeric(k)) {
                    m_numbers[at] = CTableUtil::ReadNumber(value);
                } else if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                    m_texts[at] = value;
                } else {
                    const auto [known, added] = converted.try_emplace(value, at);
                    m_texts[at] = added ? Text::Utf8ToGbk(value) : m_texts[known->second];
                }
            }
    }

    std::size_t Count() const { return m_nKeys; }
    bool IsNumeric(std::size_t k) const { return k < m_types.size() && m_types[k] == CTableSorterByCol::NUMERIC; }
    bool IsAscending(std::size_t k) const { return k >= m_ascending.size() || m_ascending[k]; }
    double Number(std::size_t row, std::size_t k) const { return m_numbers[row * m_nKeys + k]; }
    const std::string& Gbk(std::size_t row, std::size_t k) const { return m_texts[row * m_nKeys + k]; }

    // -1, 0 or 1 for key k of rows a and b (counted from the first data
    // row), after its direction.
    int Order(std::size_t k, std::size_t a, std::size_t b) const
    {
        int order;
        if (IsNumeric(k)) {
            const double da = Number(a, k), db = Number(b, k);
            order = da < db ? -1 : (db < da ? 1 : 0);
        } else {
            const int c = Gbk(a, k).compare(Gbk(b, k));
            order = c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        return IsAscending(k) ? order : -order;
    }

private:
    std::size_t m_nKeys;
    std::vector<CTableSorterByCol::DATA_TYPE> m_types;
    std::vector<bool> m_ascending;
    std::vector<double> m_numbers;
    std::vector<std::string> m_texts;
};

// What the sort moves: a row and its first keys folded into words that
// order as the keys do, so that most comparisons touch nothing else.
struct SortEntry {
    static constexpr std::size_t kWords = 2;
    std::uint64_t word[kWords];
    std::uint32_t row;
    // Bit k: the word of key k cannot stand for the whole text.
    std::uint32_t partial;
};

// A number's word: its IEEE bits turned so that unsigned order is numeric
// order. Both zeros compare equal as doubles, so -0 takes +0's word;
// ReadNumber gives no NaN.
std::uint64_t NumberWord(double value)
{
    if (value == 0)
        value = 0.0;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// A text's word: its first eight bytes, big-endian and padded with zeros.
// Differing words order as the texts do; equal words decide only when
// neither text is longer than eight bytes or holds a zero byte.
std::uint64_t TextWord(const std::string& gbk, bool& partial)
{
    std::uint64_t word = 0;
    const std::size_t n = std::min<std::size_t>(gbk.size(), 8);
    for (std::size_t i = 0; i < 8; ++i)
        word = (word << 8) | (i < n ? static_cast<unsigned char>(gbk[i]) : 0u);
    partial = gbk.size() > 8 || std::memchr(gbk.data(), 0, n) != nullptr;
    return word;
}

std::vector<SortEntry> SortEntries(const RowKeys& keys, int count)
{
    std::vector<SortEntry> entries(static_cast<std::size_t>(count));
    const std::size_t words = std::min(keys.Count(), SortEntry::kWords);
    for (std::size_t r = 0; r < entries.size(); ++r) {
        SortEntry& entry = entries[r];
        entry.row = static_cast<std::uint32_t>(r);
        entry.partial = 0;
        for (std::size_t k = 0; k < SortEntry::kWords; ++k) {
            std::uint64_t word = 0;
            if (k < words) {
                bool partial = false;
                word = keys.IsNumeric(k) ? NumberWord(keys.Number(r, k)) : TextWord(keys.Gbk(r, k), partial);
                if (partial)
                    entry.partial |= 1u << k;
                if (!keys.IsAscending(k))
                    word = ~word;
            }
            entry.word[k] = word;
        }
    }
    return entries;
}

class EntryOrder {
public:
    explicit EntryOrder(const RowKeys& keys) : m_keys(keys) {}

    bool operator()(const SortEntry& a, const SortEntry& b) const
    {
        const std::size_t words = std::min(m_keys.Count(), SortEntry::kWords);
        for (std::size_t k = 0; k < words; ++k) {
            if (a.word[k] != b.word[k])
                return a.word[k] < b.word[k];
            if (((a.partial | b.partial) >> k) & 1u) {
                const int order = m_keys.Order(k, a.row, b.row);
                if (order != 0)
                    return order < 0;
            }
        }
        for (std::size_t k = words; k < m_keys.Count(); ++k) {
            const int order = m_keys.Order(k, a.row, b.row);
            if (order != 0)
                return order < 0;
        }
        return false;
    }

private:
    const RowKeys& m_keys;
};

}  // namespace

SortCandidates GetSortCandidates(const CTable& table)
{
    const CRect area = SortArea(table);
    SortCandidates candidates;
    for (int c = area.left; c < table.GetColumnCount(); ++c) {
        std::string caption;
        for (int r = 0; r < area.top; ++r)
            caption += table.GetCellValue(r, c);
        candidates.columns.push_back(c);
        candidates.captions.push_back(caption);
    }
    return candidates;
}

void SortResultRows(CTable& table, const std::vector<int>& columns, const std::vector<bool>& ascending)
{
    const CRect area = SortArea(table);
    if (columns.empty() || area.bottom < area.top)
        return;
    std::vector<CTableSorterByCol::DATA_TYPE> types;
    for (int col : columns) {
        const CCell* cell = table.GetCellPtr(area.top, col);
        types.push_back(cell != nullptr && cell->IsNumeric() ? CTableSorterByCol::NUMERIC : CTableSorterByCol::TEXT);
    }
    // The values of the rows as they stand, read once: the keys come from
    // them, and each row's values are written to its new row.
    const int count = area.bottom - area.top + 1;
    const int width = table.GetColumnCount();
    std::vector<std::string> values(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < width; ++c)
            values[static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                table.GetCellValue(area.top + i, c);
    const RowKeys keys(values, width, count, columns, types, ascending);
    std::vector<SortEntry> entries = SortEntries(keys, count);
    // Equal rows keep their order: the entries start in row order.
    std::stable_sort(entries.begin(), entries.end(), EntryOrder(keys));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t from = static_cast<std::size_t>(entries[i].row) * static_cast<std::size_t>(width);
        for (int c = 0; c < width; ++c)
            table.SetCellValue(area.top + static_cast<int>(i), c, values[from + static_cast<std::size_t>(c)].c_str());
    }
}

}  // namespace Quarne
