/*
 * Turns a tree of grouped values into a cross-tabulated table. CreateTable reads the options and
 * runs Build, which gathers the column keys, sizes the table from their counts, writes the headers
 * and then fills the data. FillRows does the filling in one recursion: it walks down the row
 * levels, then the column levels, writes cells on the way and hands sums back up, so subtotals and
 * the grand total need no second pass over the tree. The width helpers read m_levelKeys,
 * m_nColumnLevels and m_nSum, so Build has to set these before it calls them.
 */
#include "reportengine/AdvancedResTableBuilder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/ui/MessageSink.h"
#include "reportengine/CellValue.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/RegionValue.h"
#include "reportengine/RegionValueTree.h"
#include "table/Cell.h"
#include "table/CellPropertyKeys.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandCellsSplit.h"
#include "table/Diction.h"
#include "table/IProperties.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

// The most cells a cross-tabulation is laid out with.
constexpr long long kAdvancedMaxCells = 16777216;

// Stops a build whose design or size cannot be laid out. The type is local to this source, so a
// direct caller of Build can catch it as std::runtime_error; CreateTable catches it and shows its
// own fixed message.
class AdvancedLayoutError : public std::runtime_error {
public:
    AdvancedLayoutError() : std::runtime_error("advanced layout") {}
};

std::string AdvancedTotalText(double value)
{
    // The largest double has 309 digits before the point, so with sign, point and two decimals the
    // text takes at most 313 characters and fits here.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer)
        return buffer;
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.2f", value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Adds b into a from position `from`, over the shorter length.
void AdvancedAddInto(std::vector<double>& a, std::size_t from, const std::vector<double>& b)
{
    // Numbers of b past the end of a are dropped, and a shorter b changes just the slots it
    // covers. FillRows counts on both: its vectors can end in an unused block of zeros, and a row
    // group without children returns one number per measure.
    for (std::size_t i = 0; i < b.size() && from + i < a.size(); ++i)
        a[from + i] += b[i];
}

// The depth of nested regions below and including the region.
int AdvancedNesting(const FloatRegion* region)
{
    // Follows just the first nested region at each step. A null region gives 0.
    int depth = 0;
    while (region) {
        ++depth;
        region = region->GetChildRegions().empty() ? nullptr : region->GetChildRegions().front().get();
    }
    return depth;
}

}  // namespace

AdvancedResTableBuilder::AdvancedResTableBuilder(const CTable* design, RegionValueTree* tree,
                                                 const std::string& guideline, int horiscalar, int totalscalar,
                                                 bool needsum, bool sumontop, bool indent)
    : m_pDesign(design),
      m_pTree(tree),
      m_nHoriscalar(horiscalar),
      m_nTotalscalar(totalscalar),
      m_bNeedSum(needsum),
      m_bSumOnTop(sumontop),
      m_bIndent(indent)
{
    // Empty pieces between dots are skipped: "sum..cnt." gives the two names sum and cnt.
    std::size_t start = 0;
    while (start <= guideline.size()) {
        const std::size_t dot = guideline.find('.', start);
        const std::size_t end = dot == std::string::npos ? guideline.size() : dot;
        if (end > start)
            m_measures.push_back(guideline.substr(start, end - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
}

CTable* AdvancedResTableBuilder::CreateTable(const CTable* design, RegionValueTree* tree, const IProperties* props)
{
    if (!design)
        return nullptr;
    auto table = std::make_unique<CTable>(design->GetStyleManager(), design->GetTableID().c_str(),
                                          design->GetTableName().c_str());
    // A grid of 10 rows by 5 columns is what the caller gets when Build stops before it sizes the
    // table itself.
    table->OnNewTable(10, 5, 1, 1);
    try {
        Properties none;
        // Without properties the defaults apply, and their empty guideline yields no measure name,
        // which Build refuses.
        const IProperties* bag = props ? props : &none;
        AdvancedResTableBuilder builder(design, tree, bag->GetString("guideline", ""),
                                        bag->GetInt("horiscalar", 1), bag->GetInt("totalscalar", 1),
                                        bag->GetBool("needsum", false), bag->GetBool("sumontop", false),
                                        bag->GetBool("indent", false));
        builder.Build(table.get());
    } catch (...) {
        MessageBox("查询过程中发生未知错误!", "", MB_OK);
    }
    return table.release();
}

// Returns the group itself when it has child groups, with *groups set to them; otherwise null,
// with *groups null too. Nested regions for which this group holds no child groups are passed
// over.
const RegionValue* AdvancedResTableBuilder::FirstChild(const RegionValue* group, const RegionGroups** groups) const
{
    *groups = nullptr;
    const FloatRegion* region = group ? group->GetRegion() : nullptr;
    if (!region)
        return nullptr;
    // The nested region first in pointer order, as the groups' map holds
    // them.
    const FloatRegion* first = nullptr;
    for (const auto& child : region->GetChildRegions()) {
        if (group->GetChildGroups(child.get()) && (!first || std::less<>()(child.get(), first)))
            first = child.get();
    }
    if (!first)
        return nullptr;
    *groups = group->GetChildGroups(first);
    return group;
}

// Gathers the union of the keys per column level over the whole tree. Negative levels are row
// levels: they are walked through, but their keys are not recorded.
void AdvancedResTableBuilder::CollectKeys(const RegionValue* group, int level)
{
    const RegionGroups* children = nullptr;
    if (!FirstChild(group, &children))
        return;
    for (const auto& [key, child] : *children) {
        if (level >= 0)
            m_levelKeys[level].insert(key);
        CollectKeys(child, level + 1);
    }
}

int AdvancedResTableBuilder::KeyCount(int level) const
{
    auto it = m_levelKeys.find(level);
    return it == m_levelKeys.end() ? 0 : static_cast<int>(it->second.size());
}

// The index of the key in the sorted keys of its level, which becomes its block number: among A, C
// and F, the key F is at 2. A level or key that was not collected stops the build.
int AdvancedResTableBuilder::KeyPosition(int level, const std::string& key) const
{
    auto it = m_levelKeys.find(level);
    if (it == m_levelKeys.end())
        throw AdvancedLayoutError();
    auto found = it->second.find(key);
    if (found == it->second.end())
        throw AdvancedLayoutError();
    return static_cast<int>(std::distance(it->second.begin(), found));
}

long long AdvancedResTableBuilder::Combinations(int level) const
{
    // The levels beyond: the next one always, the later ones while they have
    // keys.
    long long product = 1;
    for (int l = level + 1; l < m_nColumnLevels; ++l) {
        if (l > level + 1 && KeyCount(l) == 0)
            break;
        // The product is at most 2^24 before each step and a key count fits an int, so the
        // multiplication cannot overflow before the check below.
        product *= KeyCount(l) + m_nSum;
        if (product > kAdvancedMaxCells)
            throw AdvancedLayoutError();
    }
    return product;
}

// The columns under one key of the level: 2 measures and 3 keys in the next level, with totals,
// give (3 + 1) * 2 = 8. The innermost level has nothing beyond it, so its block is the measures
// alone.
long long AdvancedResTableBuilder::BlockWidth(int level) const
{
    const long long combinations = Combinations(level);
    const long long measures = static_cast<long long>(m_measures.size());
    return combinations == 0 ? measures : combinations * measures;
}

// The columns right of the row headers. Two measures, 2 keys at level 0 and 3 at level 1, with
// totals, give 2 * (3 + 1) * (2 + 1) = 24, which is three blocks of BlockWidth(0) = 8. A level
// without keys ends the product.
long long AdvancedResTableBuilder::ValueColumns() const
{
    long long product = static_cast<long long>(m_measures.size());
    for (int l = m_nColumnLevels - 1; l >= 0; --l) {
        if (KeyCount(l) == 0)
            break;
        product *= KeyCount(l) + m_nSum;
        if (product > kAdvancedMaxCells)
            throw AdvancedLayoutError();
    }
    return product;
}

// Must count exactly as FillRows advances its row, since the table is sized and the key cells are
// merged by this number. With n = 2, three children and totals it is 1 + 3 = 4; a group without
// children still takes one row.
long long AdvancedResTableBuilder::RowsOf(int n, const RegionValue* group) const
{
    if (n < 1)
        return 0;
    const RegionGroups* children = nullptr;
    if (!FirstChild(group, &children) || n == 1)
        return 1;
    long long rows = m_nSum;
    for (const auto& [key, child] : *children) {
        rows += RowsOf(n - 1, child);
        if (rows > kAdvancedMaxCells)
            throw AdvancedLayoutError();
    }
    return rows;
}

void AdvancedResTableBuilder::Build(CTable* result)
{
    m_pResult = result;
    if (!result || !m_pDesign || !m_pTree || !m_pTree->GetFloatRegion())
        throw AdvancedLayoutError();
    if (m_nHoriscalar < 1 || m_nHoriscalar > m_nTotalscalar || m_measures.empty())
        throw AdvancedLayoutError();
    if (m_nTotalscalar > AdvancedNesting(m_pTree->GetFloatRegion()))
        throw AdvancedLayoutError();
    m_nColumnLevels = m_nTotalscalar - m_nHoriscalar;
    // Indented row levels share one column, so the values then start at column 1 whatever
    // horiscalar is.
    m_nHeaderCols = m_bIndent ? 1 : m_nHoriscalar;
    // Kept as 0 or 1 so that the size formulas can add the total block or row directly.
    m_nSum = m_bNeedSum ? 1 : 0;

    // Keys left from an earlier Build would widen this table.
    m_levelKeys.clear();
    // The top groups are the first row level. With two row levels the walk starts at -1, passes
    // the second row level and reaches the first column level as level 0.
    for (const auto& [key, group] : m_pTree->GetValues())
        CollectKeys(group, 1 - m_nHoriscalar);
    // Every column level but the innermost must have keys below it.
    for (int l = 0; l + 1 < m_nColumnLevels; ++l)
        if (KeyCount(l + 1) == 0)
            throw AdvancedLayoutError();

    long long rows = m_nColumnLevels + 1 + m_nSum;
    for (const auto& [key, group] : m_pTree->GetValues())
        rows += RowsOf(m_nHoriscalar, group);
    const long long cols = m_nHeaderCols + ValueColumns();
    if (rows * cols > kAdvancedMaxCells)
        throw AdvancedLayoutError();
    // Sized before the first write, because the later steps address cells by index and skip or
    // stop at cells the table lacks.
    result->OnNewTable(static_cast<int>(rows), static_cast<int>(cols), 0, 0);

    WriteHeaders();

    const int firstData = m_nColumnLevels + 1 + (m_bNeedSum && m_bSumOnTop ? 1 : 0);
    int row = firstData;
    const long long width0 = BlockWidth(0);
    // One slot per value column, with the total block counted as one more key. Without totals the
    // vector is neither added to nor written.
    Numbers grand(static_cast<std::size_t>(m_nColumnLevels > 0 ? (KeyCount(0) + 1) * width0 : m_measures.size()),
                  0.0);
    for (const auto& [key, group] : m_pTree->GetValues()) {
        // FillRows moves row on to the next free row, so after the loop it is the row for a grand
        // total at the bottom.
        const Numbers numbers = FillRows(group, key, m_nHoriscalar, row, 0, m_bIndent ? 1 : 0);
        if (m_bNeedSum)
            AdvancedAddInto(grand, 0, numbers);
    }
    if (m_bNeedSum) {
        const int totalRow = m_bSumOnTop ? m_nColumnLevels + 1 : row;
        result->SetCellValue(totalRow, 0, "合计");
        SetTextCells(totalRow, 0, totalRow, 0, true, false);
        WriteTotals(grand, 0, static_cast<std::size_t>(ValueColumns()), totalRow, m_nHeaderCols);
    }
    for (int c = 0; c < m_nHeaderCols; ++c)
        result->SetEmptyCol(c);
    // The range takes in the measure-name row, which is row m_nColumnLevels.
    for (int r = 0; r <= m_nColumnLevels; ++r)
        result->SetEmptyRow(r, 0);
}

void AdvancedResTableBuilder::WriteHeaders()
{
    CTable* result = m_pResult;
    result->SetCellValue(0, 0, "项目");
    Merge(0, 0, m_nColumnLevels, m_nHeaderCols - 1);
    SetTextCells(0, 0, m_nColumnLevels, m_nHeaderCols - 1, false, true);

    const long long values = ValueColumns();
    const int lastCol = m_nHeaderCols + static_cast<int>(values) - 1;
    for (int level = 0; level < m_nColumnLevels; ++level) {
        result->SetRowHeight(level, 200);
        const long long width = BlockWidth(level);
        // The loop below advances by this width, so a width of 0 would never end it.
        if (width < 1)
            throw AdvancedLayoutError();
        auto keys = m_levelKeys.find(level);
        // One block per key, the total block before or after them.
        std::vector<const std::string*> pattern;
        // A null entry marks the total block. Its place must agree with the offsets FillRows uses
        // for the numbers.
        if (m_bNeedSum && m_bSumOnTop)
            pattern.push_back(nullptr);
        if (keys != m_levelKeys.end())
            for (const std::string& key : keys->second)
                pattern.push_back(&key);
        if (m_bNeedSum && !m_bSumOnTop)
            pattern.push_back(nullptr);
        // A single column level without keys and without totals stops the build here; Build's own
        // check covers just the levels after the first.
        if (pattern.empty())
            throw AdvancedLayoutError();
        long long col = m_nHeaderCols;
        // An inner level repeats its pattern under each block of the level above. With keys A, B
        // over X, Y, one measure and totals last there are 9 value columns: level 0 heads three
        // blocks of 3, and level 1 runs through X, Y, total three times.
        for (std::size_t i = 0; col <= lastCol; i = (i + 1) % pattern.size()) {
            const int c = static_cast<int>(col);
            const int right = static_cast<int>(std::min<long long>(col + width - 1, lastCol));
            if (pattern[i]) {
                result->SetCellValue(level, c, pattern[i]->c_str());
                TakeDesignStyle(0, m_nHoriscalar + level, level, c);
            } else {
                result->SetCellValue(level, c, "合计");
            }
            SetTextCells(level, c, level, right, true, true);
            Merge(level, c, level, right);
            col += width;
        }
    }
    result->SetRowHeight(m_nColumnLevels, 200);
    for (long long j = 0; j < values; ++j) {
        const int c = m_nHeaderCols + static_cast<int>(j);
        // The names cycle: with two measures, value columns 0 to 3 get names 0, 1, 0, 1.
        result->SetCellValue(m_nColumnLevels, c, m_measures[static_cast<std::size_t>(j) % m_measures.size()].c_str());
        SetTextCells(m_nColumnLevels, c, m_nColumnLevels, c, true, false);
    }
}

// Writes a group with what is nested in it and returns its sums. n counts the row levels left,
// this one included; at 0 and below the group is a key of column level -n. Row groups return
// numbers laid out like the value columns, column groups like their own block. Row groups move row
// past what they wrote, while column groups leave it alone because they share their parent's row.
AdvancedResTableBuilder::Numbers AdvancedResTableBuilder::FillRows(const RegionValue* group, const std::string& key,
                                                                    int n, int& row, int col, int indent)
{
    const std::size_t measures = m_measures.size();
    const RegionGroups* children = nullptr;
    FirstChild(group, &children);
    if (n >= 1) {
        const bool lastRowLevel = n == 1;
        // Without column levels the last row level is the innermost one.
        if (lastRowLevel && m_nColumnLevels == 0)
            children = nullptr;
        const CRect band = group->GetRegion()->GetRegionRect();
        m_pResult->SetCellValue(row, col, key.c_str());
        TakeDesignStyle(band.top, band.left, row, col);
        std::string label = key;
        if (m_bIndent) {
            const CCell* keyCell = m_pDesign->GetCellPtr(band.top, band.left);
            ZelkorTable::DictionFactory* dictions = m_pDesign->GetDictionFactory();
            // The padded label can no longer be looked up as a key, so the item name is put in
            // here.
            if (keyCell && dictions && !keyCell->GetDictName().empty() && keyCell->GetInputType() == 2) {
                if (ZelkorTable::Diction* diction = dictions->GetDictionByID(keyCell->GetDictName().c_str()))
                    label = diction->GetItemName(key.c_str());
            }
            // At indent 2 an item named North becomes "  North"; without a dictionary the key
            // itself is padded.
            label.insert(0, static_cast<std::size_t>(std::max(indent, 0)), ' ');
            // Has to follow TakeDesignStyle, which may have given the cell the dictionary input of
            // the key cell; the label must show as plain text.
            Properties keys;
            keys.SetString(Keys::PROP_dataType, "text");
            keys.SetString(Keys::PROP_inputControl, "");
            keys.SetString(Keys::PROP_dictItem, "");
            m_pResult->SetCellsProperties(CRect(col, row, col, row), keys);
            m_pResult->SetCellValue(row, col, label.c_str());
        } else {
            // The span includes the subtotal row, so the key cell covers its members and their
            // total.
            const long long span = RowsOf(n, group);
            if (span > 1)
                Merge(row, col, row + static_cast<int>(span) - 1, col);
        }
        if (!children) {
            Numbers numbers;
            // Without column keys the measures stand right beside the last row header. Otherwise a
            // group without children gets a row with no values and counts as zeros.
            if (lastRowLevel && KeyCount(0) == 0)
                numbers = WriteMeasureValues(group, row, col + 1);
            else
                numbers.assign(measures, 0.0);
            ++row;
            return numbers;
        }
        if (!m_bIndent)
            ++col;
        --n;
        // Indented, the group's own label names the subtotal row, and with totals on top that is
        // the row the label already stands in.
        const std::string subtotal = m_bIndent ? label : std::string("合计");
        int subtotalRow = -1;
        if (m_bNeedSum && m_bSumOnTop && !lastRowLevel) {
            m_pResult->SetCellValue(row, col, subtotal.c_str());
            subtotalRow = row++;
        }
        const long long width = BlockWidth(0);
        const std::size_t w = static_cast<std::size_t>(width);
        // With totals on top the first block is the total, so the keys start one block later.
        const std::size_t offset = m_bNeedSum && m_bSumOnTop ? w : 0;
        Numbers sums(static_cast<std::size_t>(KeyCount(0) + 1) * w, 0.0);
        Numbers acc(w, 0.0);
        for (const auto& [childKey, child] : *children) {
            if (lastRowLevel) {
                // The position comes from the keys of the whole tree, not of this group, so a key
                // keeps its column even where its neighbours have no data here.
                const std::size_t at = offset + static_cast<std::size_t>(KeyPosition(0, childKey)) * w;
                const Numbers r = FillRows(child, childKey, 0, row, m_nHeaderCols + static_cast<int>(at),
                                           indent + 1);
                AdvancedAddInto(acc, 0, r);
                AdvancedAddInto(sums, at, r);
            } else {
                // Child rows span the same value columns, so their numbers add up slot by slot.
                AdvancedAddInto(sums, 0, FillRows(child, childKey, n, row, col, indent + 1));
            }
        }
        if (m_bNeedSum && !m_bSumOnTop && !lastRowLevel) {
            m_pResult->SetCellValue(row, col, subtotal.c_str());
            subtotalRow = row++;
        }
        if (m_bNeedSum) {
            if (!lastRowLevel) {
                // The sums already hold the total blocks of the rows below, so the subtotal row
                // fills its total columns too.
                WriteTotals(sums, 0, sums.size(), subtotalRow, m_nHeaderCols);
            } else {
                const std::size_t at = m_bSumOnTop ? 0 : static_cast<std::size_t>(KeyCount(0)) * w;
                WriteTotals(acc, 0, acc.size(), row, m_nHeaderCols + static_cast<int>(at));
                // This carries the row's total block up into the subtotals and the grand total.
                // With one measure, keys worth 5 and 7 and totals on top, acc is 12 and sums
                // becomes 12, 5, 7.
                AdvancedAddInto(sums, at, acc);
            }
        }
        // The column groups all wrote into this one row, so it is left once, after them.
        if (lastRowLevel)
            ++row;
        return sums;
    }

    const int level = -n;
    // At the innermost column level the measures are written; groups nested deeper than
    // totalscalar are not visited.
    if (level >= m_nColumnLevels - 1)
        return WriteMeasureValues(group, row, col);
    const std::size_t w = static_cast<std::size_t>(BlockWidth(level + 1));
    const std::size_t offset = m_bNeedSum && m_bSumOnTop ? w : 0;
    Numbers sums(static_cast<std::size_t>(KeyCount(level + 1) + 1) * w, 0.0);
    // The cells of this block stay unwritten, but it counts as zeros in the sums above.
    if (!children)
        return sums;
    Numbers acc(w, 0.0);
    for (const auto& [childKey, child] : *children) {
        const std::size_t at = offset + static_cast<std::size_t>(KeyPosition(level + 1, childKey)) * w;
        // Going to n - 1 is one column level further in: n = 0 is level 0, n = -1 is level 1.
        const Numbers r = FillRows(child, childKey, n - 1, row, col + static_cast<int>(at), 0);
        AdvancedAddInto(acc, 0, r);
        AdvancedAddInto(sums, at, r);
    }
    if (m_bNeedSum) {
        // The total sits where WriteHeaders put its heading, and goes into sums so that the level
        // above includes it.
        const std::size_t at = m_bSumOnTop ? 0 : static_cast<std::size_t>(KeyCount(level + 1)) * w;
        WriteTotals(acc, 0, acc.size(), row, col + static_cast<int>(at));
        AdvancedAddInto(sums, at, acc);
    }
    return sums;
}

AdvancedResTableBuilder::Numbers AdvancedResTableBuilder::WriteMeasureValues(const RegionValue* group, int row,
                                                                              int col)
{
    const CRect band = group->GetRegion()->GetRegionRect();
    const CCell* keyCell = m_pDesign->GetCellPtr(band.top, band.left);
    // The measures follow the key cell, past the columns it covers. A band from column 2 with a
    // key one column wide has its first two measures at columns 3 and 4.
    const int first = band.left + std::max(keyCell ? keyCell->GetCoveredScale().cx : 1, 1);
    Numbers numbers;
    for (std::size_t j = 0; j < m_measures.size(); ++j) {
        const int designCol = first + static_cast<int>(j);
        CellValue* value = designCol <= band.right
                               ? const_cast<RegionValue*>(group)->GetCellValue(band.top, designCol)
                               : nullptr;
        // A measure right of the band, or one the group holds no value for, ends the build with
        // the earlier cells already written.
        if (!value)
            throw AdvancedLayoutError();
        m_pResult->SetCellValue(row, col + static_cast<int>(j), value->GetValue());
        TakeDesignStyle(0, m_nTotalscalar + static_cast<int>(j), row, col + static_cast<int>(j));
        // A count cell adds its count: its accumulator stays 0.
        numbers.push_back(value->IsNumeric() && value->GetAggregate() == 2 ? value->GetCount()
                                                                           : value->GetAccumulator());
    }
    return numbers;
}

void AdvancedResTableBuilder::TakeDesignStyle(int designRow, int designCol, int row, int col)
{
    const CCell* source = m_pDesign->GetCellPtr(designRow, designCol);
    // A cell missing on either side is no error; the result keeps what it has.
    if (!source || !m_pResult->GetCellPtr(row, col))
        return;
    CCell& target = m_pResult->GetCell(row, col);
    target.SetStyle(source->GetStyle());
    // The same input type that FillRows tests before it looks up a dictionary item.
    if (source->GetInputType() == 2) {
        Properties keys;
        keys.SetString(Keys::PROP_inputControl, "2");
        keys.SetString(Keys::PROP_dictItem, std::to_string(source->GetDisplayType()).c_str());
        m_pResult->SetCellsProperties(CRect(col, row, col, row), keys);
        m_pResult->GetCell(row, col).SetDictName(source->GetDictName().c_str());
    }
}

void AdvancedResTableBuilder::SetTextCells(int top, int left, int bottom, int right, bool wrap, bool center)
{
    if (right < left || bottom < top)
        return;
    Properties keys;
    keys.SetString(Keys::PROP_dataType, "text");
    if (wrap) {
        keys.SetString(Keys::PROP_wordWrap, "true");
        keys.SetString(Keys::PROP_fillCell, "false");
    }
    if (center)
        keys.SetString(Keys::PROP_halign, "center");
    // CRect takes the column before the row, the reverse of the parameters here.
    m_pResult->SetCellsProperties(CRect(left, top, right, bottom), keys);
}

void AdvancedResTableBuilder::Merge(int top, int left, int bottom, int right)
{
    // A single cell needs no merge, such as the heading of an innermost key with one measure.
    if (right < left || bottom < top || (right == left && bottom == top))
        return;
    // Run on its own: the layout of a fresh result is no step of the user's.
    ZelkorTable::CommandCellsSplit(m_pResult, CRect(left, top, right, bottom), ZelkorTable::CommandCellsSplit::MERGE)
        .Execute();
}

void AdvancedResTableBuilder::WriteTotals(const Numbers& numbers, std::size_t from, std::size_t count, int row, int col)
{
    // Ends at the last number or at the first column the table lacks, whichever comes first.
    for (std::size_t i = 0; i < count && from + i < numbers.size(); ++i) {
        const int c = col + static_cast<int>(i);
        if (!m_pResult->GetCellPtr(row, c))
            break;
        m_pResult->SetCellValue(row, c, AdvancedTotalText(numbers[from + i]).c_str());
    }
}
