#pragma once

// The cross-tabulation of an advanced query. The design is one row: the key
// cells of `totalscalar` nested vertical float regions in columns 0 to
// totalscalar - 1, then the measure cells. The first `horiscalar` levels
// become row headers down the left (one column each, or one indented column
// with `indent`); the other levels become column headers, one header row
// each, with one column per measure (the `guideline` names, split at runs
// of dots) under every combination of column keys. With `needsum`, total
// blocks and subtotal rows ("合计", before their members with `sumontop`)
// and a grand total row; totals are written "%.2f", measures as their cell
// values give them. Totals of count cells add the counts.
//
// Layout: rows 0 to C - 1 the column-level headers (C = totalscalar -
// horiscalar), row C the measure names, data below (the grand total row
// directly under the headers with needsum and sumontop).
//
// CreateTable makes the table and builds it; a design the layout cannot
// hold (no float region; horiscalar below 1 or above totalscalar;
// totalscalar beyond the design's nested key columns; no measure name; a
// column level whose next level received no key; a measure that is no
// stored cell; a table too large) stops the build with the message
// "查询过程中发生未知错误!", and the table is returned as far as built.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "reportengine/OndrasseExport.h"
#include "table/GbkKeyLess.h"

class CTable;
class IProperties;
class RegionGroups;
class RegionValue;
class RegionValueTree;

class ONDRASSE_API AdvancedResTableBuilder {
public:
    AdvancedResTableBuilder(const CTable* design, RegionValueTree* tree, const std::string& guideline,
                            int horiscalar, int totalscalar, bool needsum, bool sumontop, bool indent);

    // A new table (the caller's) built from the properties of the design.
    [[nodiscard]] static CTable* CreateTable(const CTable* design, RegionValueTree* tree, const IProperties* props);

    // Lays out and fills the result; throws on a design it cannot hold.
    void Build(CTable* result);

private:
    using Numbers = std::vector<double>;

    void CollectKeys(const RegionValue* group, int level);
    const RegionValue* FirstChild(const RegionValue* group, const RegionGroups** groups) const;
    long long Combinations(int level) const;
    long long BlockWidth(int level) const;
    long long ValueColumns() const;
    long long RowsOf(int n, const RegionValue* group) const;
    int KeyCount(int level) const;
    int KeyPosition(int level, const std::string& key) const;

    Numbers FillRows(const RegionValue* group, const std::string& key, int n, int& row, int col, int indent);
    Numbers WriteMeasureValues(const RegionValue* group, int row, int col);
    void WriteHeaders();
    void TakeDesignStyle(int designRow, int designCol, int row, int col);
    void SetTextCells(int top, int left, int bottom, int right, bool wrap, bool center);
    void Merge(int top, int left, int bottom, int right);
    void WriteTotals(const Numbers& numbers, std::size_t from, std::size_t count, int row, int col);

    const CTable* m_pDesign;
    // Keys per column level, in the order of the rows (GbkKeyLess).
    std::map<int, std::set<std::string, GbkKeyLess>> m_levelKeys;
    RegionValueTree* m_pTree;
    int m_nHoriscalar;
    int m_nTotalscalar;
    bool m_bNeedSum;
    bool m_bSumOnTop;
    bool m_bIndent;
    std::vector<std::string> m_measures;
    CTable* m_pResult = nullptr;
    int m_nColumnLevels = 0;
    int m_nHeaderCols = 1;
    int m_nSum = 0;
};
