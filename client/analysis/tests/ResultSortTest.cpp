// The result sort: the same order as CTableSorterByCol (equal rows keeping
// theirs), values moved without formats, and the candidate captions.

#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryResultSort.h"
#include "report/tables/TableSorterByCol.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// A heading row over rows of (text, number, tag); the heading row is no
// data row.
std::unique_ptr<CTable> SortTable(const std::vector<std::pair<const char*, const char*>>& rows, bool heading = true)
{
    // Builds the table in a fixed order: size, styles, heading, CreateRefTable, then the values.
    // Column 1 is styled numeric and the other two text, the same split by which
    // ExpectTableSorterOrder picks its comparison types.
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "S", "排序");
    const int first = heading ? 1 : 0;
    table->OnNewTable(static_cast<int>(rows.size()) + first, 3, 0, 0);
    Properties text;
    text.SetString("a", "text");
    Properties number;
    number.SetString("a", "numeric");
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            CCell& cell = table->GetCell(r, c);
            cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), c == 1 ? number : text, nullptr));
        }
    if (heading) {
        const char* heads[] = {"名称", "金额", "序"};
        for (int c = 0; c < 3; ++c) {
            table->GetCell(0, c).SetText(heads[c]);
            table->GetCell(0, c).SetAttribute(CCell::ATTR_STORE, false);
        }
        table->SetEmptyRow(0);
    }
    table->CreateRefTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Input row i lands in table row i + first: with a heading, rows[0] is table row 1;
        // without one it is row 0.
        const int r = static_cast<int>(i) + first;
        table->SetCellValue(r, 0, rows[i].first);
        table->SetCellValue(r, 1, rows[i].second);
        // Column 2 holds the input index as text. It travels with the row, so after a sort it
        // tells where the row came from, even when two rows have the same text and number.
        table->SetCellValue(r, 2, std::to_string(i).c_str());
    }
    return table;
}

// Reads the sequence of tags from row first downwards, which is the order the sort produced.
// Callers with a heading pass 1, because the heading's cell in column 2 is no tag.
std::vector<std::string> Tags(const CTable& table, int first)
{
    std::vector<std::string> tags;
    for (int r = first; r < table.GetRowCount(); ++r)
        tags.push_back(table.GetCellValue(r, 2));
    return tags;
}

// One choice of sort keys: columns lists them with the deciding key first, and ascending[i]
// belongs to columns[i], so both vectors need the same length.
struct SortCase {
    std::vector<int> columns;
    std::vector<bool> ascending;
};

// Sorts the rows both ways and expects the tags in the table sorter's order.
void ExpectTableSorterOrder(const std::vector<std::pair<const char*, const char*>>& rows, const std::vector<SortCase>& cases)
{
    for (const auto& c : cases) {
        // Both tables are built anew for each case: SortResultRows rearranges ours, and a case
        // starting from an already sorted table would have its ties in another order. The
        // reference table itself is never rearranged; its row numbers are.
        auto ours = SortTable(rows);
        auto reference = SortTable(rows);
        std::vector<CTableSorterByCol::DATA_TYPE> types;
        // The tag column counts as text here, so as a key it puts "10" before "2".
        for (int col : c.columns)
            types.push_back(col == 1 ? CTableSorterByCol::NUMERIC : CTableSorterByCol::TEXT);
        std::vector<int> order(rows.size());
        // The numbers start at 1 because they are table rows and row 0 is the heading.
        std::iota(order.begin(), order.end(), 1);
        // The sort must be stable: rows equal on all keys have to keep their input order, which is
        // what the result sort is measured against.
        std::stable_sort(order.begin(), order.end(), CTableSorterByCol(reference.get(), c.columns, types, c.ascending));
        std::vector<std::string> expected;
        for (int r : order)
            expected.push_back(reference->GetCellValue(r, 2));
        Quarne::SortResultRows(*ours, c.columns, c.ascending);
        EXPECT_EQ(Tags(*ours, 1), expected) << c.columns.size() << " keys, first " << c.columns[0];
        EXPECT_EQ(ours->GetCellValue(0, 0), "名称") << "the heading stays";
    }
}

TEST(ResultSort, OrdersAsTheTableSorterAndKeepsEqualRowsInOrder)
{
    // Rows 0 and 3, 1 and 9, and 2 and 11 are equal in text and number, so even the two-key cases
    // contain ties that input order decides. The numbers 9, 10 and 11 would come out differently
    // if compared as text.
    ExpectTableSorterOrder({{"乙", "3"}, {"甲", "10"}, {"b", "2"}, {"乙", "3"}, {"", "-1"}, {"A", "2.5"}, {"甲", "9"},
                            {"乙", "11"}, {"a", ""}, {"甲", "10"}, {"中文", "1e3"}, {"b", "2"}},
                           {{{0, 1}, {true, false}}, {{1}, {true}}, {{1, 0}, {false, true}}, {{0}, {false}}});
}

// Texts alike in their first eight GBK bytes or longer than eight, both
// zeros, negatives, an overflow, a text in a numeric column, and ties on
// two keys that a third decides.
TEST(ResultSort, LongTextsSignsAndLaterKeysOrderAsTheTableSorter)
{
    // "单位名称" is exactly eight bytes in GBK, so the texts that begin with it differ only after the
    // eighth byte. Rows 2 and 6 are alike in text and number; with the tag as a descending third
    // key, 6 must come before 2, against their input order.
    ExpectTableSorterOrder({{"单位名称甲乙丙", "-0"},
                            {"单位名称", "0"},
                            {"abcdefghi", "-1.5"},
                            {"单位名称甲乙丁", "1e400"},
                            {"abcdefgh", "-2"},
                            {"单位名称甲", "x"},
                            {"abcdefghi", "-1.5"},
                            {"单位名称甲乙丙", "0"},
                            {"abcdefgh", ""},
                            {"单位名称", "-0.0"},
                            {"abcdefghij", "-2"},
                            {"单位名称甲乙丙", "-0"}},
                           {{{0, 1}, {true, false}},
                            {{0, 1}, {false, true}},
                            {{1, 0}, {true, false}},
                            {{1}, {false}},
                            {{0, 1, 2}, {true, true, false}},
                            {{1, 0, 2}, {false, false, true}}});
}

TEST(ResultSort, ValuesMoveAndFormatsStay)
{
    auto table = SortTable({{"乙", "2"}, {"甲", "1"}});
    // The cells (1,1) and (2,1) were styled from the same properties, and the last check relies on
    // both having this same style before one of them is changed.
    const auto style = table->GetCell(1, 1).GetStyle();
    Properties bold;
    bold.SetString("a", "numeric");
    bold.SetString("d", "3");
    CCell& cell = table->GetCell(1, 1);
    cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), bold, nullptr));
    const auto marked = table->GetCell(1, 1).GetStyle();
    // If the new properties gave back the old style, the checks after the sort could not tell a
    // moved format from one that stayed.
    ASSERT_NE(marked, style);
    // Ascending by number, 1 goes before 2, so the two data rows change places: "甲" arrives in row
    // 1, while the marked style must still be found there and the plain one in row 2.
    Quarne::SortResultRows(*table, {1}, {true});
    EXPECT_EQ(table->GetCellValue(1, 0), "甲");
    EXPECT_EQ(table->GetCell(1, 1).GetStyle(), marked);
    EXPECT_EQ(table->GetCell(2, 1).GetStyle(), style);
}

TEST(ResultSort, CandidatesAndCaptions)
{
    auto headed = SortTable({{"x", "1"}});
    const Quarne::SortCandidates candidates = Quarne::GetSortCandidates(*headed);
    EXPECT_EQ(candidates.columns, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(candidates.captions, (std::vector<std::string>{"名称", "金额", "序"}));
    // Without a heading the data starts at row 0. There is still one caption for each of the three
    // columns, but each is empty.
    auto bare = SortTable({{"x", "1"}, {"y", "0"}}, false);
    const Quarne::SortCandidates plain = Quarne::GetSortCandidates(*bare);
    EXPECT_EQ(plain.captions, (std::vector<std::string>{"", "", ""})) << "no rows above the data";
    Quarne::SortResultRows(*bare, {1}, {true});
    EXPECT_EQ(bare->GetCellValue(0, 0), "y");
    // An empty key list is allowed and leaves the rows as the previous sort put them.
    Quarne::SortResultRows(*bare, {}, {});
    EXPECT_EQ(bare->GetCellValue(0, 0), "y");
}

}  // namespace
