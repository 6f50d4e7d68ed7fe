#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "reportengine/FixedText.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RecordCells.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/RegionValue.h"
#include "reportengine/RegionValueTree.h"
#include "platform/text/Format.h"
#include "reportengine/ReportEngine.h"
#include "table/GbkKeyLess.h"

namespace {

using ReportTest::MakeDesign;
using ReportTest::MakeRecord;

void Mark(CTable& design, int row, int col, int fill)
{
    ReportEngine::SetCellFill(&design.GetCell(row, col), fill);
}

// The region and its nested regions, depth first: "(left,top,right,bottom)"
// with the nested ones in brackets.
std::string Describe(const FloatRegion& region)
{
    const CRect r = region.GetRegionRect();
    std::string out = "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                      "," + std::to_string(r.bottom) + ")";
    if (!region.GetChildRegions().empty()) {
        out += "[";
        for (const auto& child : region.GetChildRegions())
            out += Describe(*child);
        out += "]";
    }
    return out;
}

TEST(FloatRegionTest, BandsAndNesting)
{
    struct Case {
        const char* what;
        int fill;
        CRect merge;  // merged key area, or left > right for none
        std::vector<CPoint> marks;  // x column, y row; the first is the key
        const char* expected;
        std::vector<CPoint> otherFill = {};  // marked with the other fill
    };
    const Case cases[] = {
        {"horizontal key over two columns runs to the last row", 1, CRect(1, 1, 2, 1), {{1, 1}}, "(1,1,2,4)"},
        {"vertical key over two rows runs to the last column", 2, CRect(1, 1, 1, 2), {{1, 1}}, "(1,1,5,2)"},
        // Marks at (r, c1), (r, c2), (r + 1, c2): (r, c2) lies in the band of
        // (r, c1) and nests there; (r + 1, c2) is the outer band's second.
        {"two-row band", 2, CRect(0, 1, 0, 2), {{0, 1}, {2, 1}, {4, 1}, {4, 2}},
         "(0,1,5,2)[(2,1,5,1)[(4,1,5,1)](4,2,5,2)]"},
        {"the same along columns", 1, CRect(1, 0, 2, 0), {{1, 0}, {1, 2}, {1, 4}, {2, 4}},
         "(1,0,2,4)[(1,2,1,4)[(1,4,1,4)](2,4,2,4)]"},
        {"siblings side by side on one line", 2, CRect(0, 1, 0, 2), {{0, 1}, {2, 1}, {2, 2}},
         "(0,1,5,2)[(2,1,5,1)(2,2,5,2)]"},
        {"marks of the other fill do not nest", 2, CRect(1, 0, 0, 0), {{0, 1}}, "(0,1,5,1)", {{3, 1}}},
        {"the key's own line is not searched for fill 1", 1, CRect(1, 0, 0, 0), {{0, 1}, {1, 1}}, "(0,1,0,4)"},
    };
    for (const Case& c : cases) {
        auto design = MakeDesign(5, 6);
        if (c.merge.left <= c.merge.right)
            design->CreateMergedArea(c.merge);
        for (const CPoint& p : c.marks)
            Mark(*design, p.y, p.x, c.fill);
        for (const CPoint& p : c.otherFill)
            Mark(*design, p.y, p.x, 3 - c.fill);
        const CPoint key = c.marks.front();
        FloatRegion region(design.get(), key.y, key.x, c.fill);
        EXPECT_EQ(c.expected, Describe(region)) << c.what;
        EXPECT_EQ(c.fill, region.GetFillType());
        EXPECT_EQ(design.get(), region.GetDesignTable());
    }
}

TEST(FloatRegionTest, DamagedDesignsStayInside)
{
    auto design = MakeDesign(4, 3);
    design->GetCell(2, 0).SetCoveredScale(CSize(1, 10));  // runs past the last row
    EXPECT_EQ(CRect(0, 2, 2, 3), FloatRegion(design.get(), 2, 0, 2).GetRegionRect());
    design->GetCell(1, 1).SetCoveredScale(CSize(INT_MAX, INT_MAX));
    EXPECT_EQ(CRect(1, 1, 2, 3), FloatRegion(design.get(), 1, 1, 1).GetRegionRect());
    EXPECT_EQ(CRect(1, 1, 2, 3), FloatRegion(design.get(), 1, 1, 2).GetRegionRect());
    design->GetCell(0, 0).SetCoveredScale(CSize(0, -3));
    EXPECT_EQ(CRect(0, 0, 2, 0), FloatRegion(design.get(), 0, 0, 2).GetRegionRect());

    // A nested key merged past its outer band: the nested band reaches rows
    // the outer one does not cover.
    auto overlap = MakeDesign(3, 4);
    Mark(*overlap, 1, 0, 2);
    Mark(*overlap, 1, 2, 2);
    overlap->GetCell(1, 2).SetCoveredScale(CSize(1, 2));
    FloatRegion band(overlap.get(), 1, 0, 2);
    ASSERT_EQ(1u, band.GetChildRegions().size());
    FloatRegion* nested = band.GetChildRegions().front().get();
    EXPECT_EQ(CRect(2, 1, 3, 2), nested->GetRegionRect());
    auto overlapRecord = MakeRecord(*overlap);
    overlapRecord->SetCellValue(1, 0, "k");
    overlapRecord->SetCellValue(1, 2, "7");
    overlapRecord->SetCellValue(2, 3, "4");
    RegionValueTree bandTree(&band);
    band.AppendValue(overlapRecord.get(), bandTree.GetRegion("k"));
    band.AppendValue(overlapRecord.get(), bandTree.GetRegion("k"));
    RegionValue* nestedGroup = bandTree.GetRegion("k")->GetChildRegion(nested, "7");
    EXPECT_STREQ("8.000000", nestedGroup->GetValue(2, 3));
    EXPECT_STREQ("14.000000", nestedGroup->GetValue(1, 2));
    EXPECT_STREQ("14.000000", bandTree.GetRegion("k")->GetValue(1, 2));

    // A whole row of marks, each nesting in the one before.
    auto marks = MakeDesign(1, 300);
    for (int col = 0; col < 300; ++col)
        Mark(*marks, 0, col, 2);
    FloatRegion deep(marks.get(), 0, 0, 2);
    int depth = 0;
    for (const FloatRegion* r = &deep; !r->GetChildRegions().empty(); r = r->GetChildRegions().front().get())
        ++depth;
    EXPECT_EQ(FloatRegion::kMaxNesting, depth);
    auto record = MakeRecord(*marks);
    for (int col = 0; col < 300; ++col)
        record->SetCellValue(0, col, "k");
    RegionValueTree tree(&deep);
    deep.AppendValue(record.get(), tree.GetRegion("k"));
    EXPECT_EQ(1, tree.GetRegionRowsOrCols());
}

// A vertical design: key (1, 0) over rows 1-2, nested key (1, 1), numbers in
// (1, 2) and (2, 2); row 0 and column 3 are plain cells.
class RegionGroupingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        design = MakeDesign(3, 4);
        design->CreateMergedArea(CRect(0, 1, 0, 2));
        ReportTest::MakeTextCell(*design, 1, 0);
        ReportTest::MakeTextCell(*design, 1, 1);
        Mark(*design, 1, 0, 2);
        Mark(*design, 1, 1, 2);
        outer = std::make_unique<FloatRegion>(design.get(), 1, 0, 2);
        ASSERT_EQ(1u, outer->GetChildRegions().size());
        inner = outer->GetChildRegions().front().get();
        record = MakeRecord(*design);
    }

    void Append(RegionValueTree& tree, const char* outerKey, const char* innerKey, const char* number)
    {
        record->SetCellValue(1, 0, outerKey);
        record->SetCellValue(1, 1, innerKey);
        record->SetCellValue(1, 2, number);
        record->SetCellValue(2, 2, number);
        outer->AppendValue(record.get(), tree.GetRegion(outerKey));
    }

    static std::vector<std::string> Keys(const RegionGroups& groups)
    {
        std::vector<std::string> keys;
        for (const auto& entry : groups)
            keys.push_back(entry.first);
        return keys;
    }

    std::unique_ptr<CTable> design;
    std::unique_ptr<FloatRegion> outer;
    FloatRegion* inner = nullptr;
    std::unique_ptr<CTable> record;
};

TEST_F(RegionGroupingTest, KeysAreExactTextsInGbkOrder)
{
    RegionValueTree tree(outer.get());
    for (const char* key : {"上海", "a", "9", "A", "北京", "10", "a", "a "})
        Append(tree, key, "x", "1");
    EXPECT_EQ((std::vector<std::string>{"10", "9", "A", "a", "a ", "北京", "上海"}), Keys(tree.GetValues()));
    EXPECT_STREQ("2.000000", tree.GetRegion("a")->GetValue(1, 2));
    EXPECT_STREQ("1.000000", tree.GetRegion("a ")->GetValue(2, 2));
    EXPECT_STREQ("a", tree.GetRegion("a")->GetValue(1, 0));  // the key cell accumulates too
}

// Keys in order are appended without a lookup; a key that comes back later,
// or one that falls between, must still find or take its own group.
TEST_F(RegionGroupingTest, KeysInOrderThenBackAndBetween)
{
    RegionValueTree tree(outer.get());
    for (const char* key : {"100", "200", "300", "300", "200", "150", "100", "400", "150"})
        Append(tree, key, "x", "1");
    EXPECT_EQ((std::vector<std::string>{"100", "150", "200", "300", "400"}), Keys(tree.GetValues()));
    const struct {
        const char* key;
        const char* sum;
    } sums[] = {{"100", "2.000000"}, {"150", "2.000000"}, {"200", "2.000000"}, {"300", "2.000000"},
                {"400", "1.000000"}};
    for (const auto& row : sums)
        EXPECT_STREQ(row.sum, tree.GetRegion(row.key)->GetValue(1, 2)) << row.key;
    EXPECT_EQ(nullptr, tree.GetValues().Find("250"));
    EXPECT_EQ(nullptr, tree.GetValues().Find("500"));
}

// Keys longer than a word of eight bytes, alike up to each of their bytes
// in turn and then differing by an ASCII byte or a Chinese character, or
// ending there: in order they are taken as new by the comparison with the
// last key, out of order they are found, and the walk follows the full GBK
// comparison.
TEST_F(RegionGroupingTest, LongKeysAlikeUpToEachByte)
{
    const std::string code = "SB00012345678901234";
    std::vector<std::string> keys;
    for (std::size_t at = 1; at <= code.size(); ++at) {
        keys.push_back(code.substr(0, at));
        for (const char* other : {"0", "9", "\x7f", "北"})
            keys.push_back(code.substr(0, at - 1) + other + code.substr(at));
    }
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return GbkKeyLess::Compare(a, b) < 0; });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    RegionValueTree tree(outer.get());
    for (const std::string& key : expected)
        Append(tree, key.c_str(), "x", "1");
    for (auto key = expected.rbegin(); key != expected.rend(); ++key)
        Append(tree, key->c_str(), "x", "1");
    EXPECT_EQ(expected, Keys(tree.GetValues()));
    for (const std::string& key : expected)
        EXPECT_STREQ("2.000000", tree.GetRegion(key.c_str())->GetValue(1, 2)) << key;
    // Two keys that differ twice within a word, the first difference
    // deciding: the smaller one coming after the greater is no new last
    // key, and each found again keeps its own group.
    const struct {
        const char* greater;
        const char* smaller;
    } pairs[] = {{"AAAAAABA", "AAAAAAAZ"}, {"BAAAAAAA", "AZZZZZZZ"}, {"AAABZAAA", "AAAAAAAA"},
                 {"SB0000000001B", "SB0000000001AZ"}, {"SB00000019", "SB00000020"}};
    for (const auto& pair : pairs) {
        RegionValueTree twice(outer.get());
        for (const char* key : {pair.greater, pair.smaller, pair.greater, pair.smaller, pair.smaller})
            Append(twice, key, "x", "1");
        std::vector<std::string> order{pair.greater, pair.smaller};
        if (GbkKeyLess::Compare(order[0], order[1]) > 0)
            std::swap(order[0], order[1]);
        EXPECT_EQ(order, Keys(twice.GetValues())) << pair.greater;
        EXPECT_STREQ("2.000000", twice.GetRegion(pair.greater)->GetValue(1, 2)) << pair.greater;
        EXPECT_STREQ("3.000000", twice.GetRegion(pair.smaller)->GetValue(1, 2)) << pair.smaller;
    }
}

// Many groups, their cell values kept side by side in blocks: keys that
// arrive out of order, over several blocks, each keep their own sums and
// are walked in key order, also when more keys come after a walk.
TEST_F(RegionGroupingTest, ManyGroupsKeepTheirValuesAndOrder)
{
    RegionValueTree tree(outer.get());
    std::vector<std::string> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(std::to_string(1000 + i));
    // 1000 .. 1999 from the middle outwards, each twice.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 1000; ++i) {
            const int at = i % 2 == 0 ? 500 + i / 2 : 499 - i / 2;
            Append(tree, expected[static_cast<std::size_t>(at)].c_str(), "x", std::to_string(at).c_str());
        }
    EXPECT_EQ(expected, Keys(tree.GetValues()));
    for (int at : {0, 255, 256, 499, 500, 999})
        EXPECT_EQ(FixedText(2.0 * at), tree.GetRegion(expected[static_cast<std::size_t>(at)].c_str())->GetValue(1, 2))
            << at;
    Append(tree, "0999", "x", "1");
    Append(tree, "3000", "x", "1");
    const std::vector<std::string> keys = Keys(tree.GetValues());
    ASSERT_EQ(1002u, keys.size());
    EXPECT_EQ("0999", keys.front());
    EXPECT_EQ("3000", keys.back());
    EXPECT_EQ(1002, tree.GetRegionRowsOrCols() / outer->GetExtent());
}

// A group made for a record takes the record's values as it is made; a key
// read from the record stays the group's key although the reads of the
// group's cells reuse the storage it lay in (here every cell lies outside
// the cached area).
TEST_F(RegionGroupingTest, GroupMadeWithItsFirstRecord)
{
    RegionGroups groups;
    RecordCells cells;
    const char* keys[] = {"k1", "k2", "k1"};
    for (int i = 0; i < 3; ++i) {
        record->SetCellValue(1, 0, keys[i]);
        record->SetCellValue(1, 2, std::to_string(i + 1).c_str());
        record->SetCellValue(1, 3, "t");
        cells.Reset(record.get(), CRect(0, 0, 0, 0));
        bool filled = false;
        RegionValue* group = groups.Add(cells.Get(1, 0), outer.get(), cells, &filled);
        ASSERT_NE(nullptr, group);
        EXPECT_EQ(i < 2, filled) << i;
        EXPECT_EQ(group, groups.Find(keys[i])) << i;
    }
    EXPECT_EQ((std::vector<std::string>{"k1", "k2"}), Keys(groups));
    // Made with 1; the third record is the caller's to add.
    EXPECT_STREQ("1.000000", groups.Find("k1")->GetValue(1, 2));
    EXPECT_STREQ("2.000000", groups.Find("k2")->GetValue(1, 2));
    EXPECT_STREQ("k2", groups.Find("k2")->GetValue(1, 0));
    EXPECT_STREQ("0.000000", groups.Find("k2")->GetValue(2, 2));
}

TEST_F(RegionGroupingTest, EmptyKeyAddsToTheOuterGroupOnly)
{
    RegionValueTree tree(outer.get());
    Append(tree, "A", "", "4");
    Append(tree, "A", "n", "1");
    RegionValue* group = tree.GetRegion("A");
    EXPECT_STREQ("5.000000", group->GetValue(1, 2));
    const RegionGroups* nested = group->GetChildGroups(inner);
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ(std::vector<std::string>{"n"}, Keys(*nested));
    EXPECT_STREQ("1.000000", nested->Find("n")->GetValue(1, 2));
    // The nested group covers its own band only.
    EXPECT_EQ(nullptr, nested->Find("n")->GetValue(2, 2));

    RegionValueTree untouched(outer.get());
    Append(untouched, "B", "", "1");
    EXPECT_EQ(nullptr, untouched.GetRegion("B")->GetChildGroups(inner));
}

TEST_F(RegionGroupingTest, KeyCellFollowsItsAggregate)
{
    // A numeric key cell: three records with key 5.
    auto numeric = MakeDesign(2, 2);
    Mark(*numeric, 1, 0, 2);
    auto numericRecord = MakeRecord(*numeric);
    numericRecord->SetCellValue(1, 0, "5");
    for (int aggregate : {0, 5}) {
        ReportEngine::SetCellAggregate(&numeric->GetCell(1, 0), aggregate);
        FloatRegion region(numeric.get(), 1, 0, 2);
        RegionValueTree tree(&region);
        for (int i = 0; i < 3; ++i)
            region.AppendValue(numericRecord.get(), tree.GetRegion("5"));
        EXPECT_STREQ(aggregate == 0 ? "15.000000" : "5.000000", tree.GetRegion("5")->GetValue(1, 0));
    }
}

TEST_F(RegionGroupingTest, LinesCountNestedGroups)
{
    RegionValueTree tree(outer.get());
    EXPECT_EQ(2, tree.GetRegionRowsOrCols());  // no record: the design lines once
    EXPECT_EQ(0, tree.GetAppendedRowsOrCols());

    for (const char* key : {"k1", "k2", "k3", "k2"})
        Append(tree, "X", key, "1");
    EXPECT_EQ(2 + 3 - 1, tree.GetRegion("X")->GetRegionRowsOrCols());
    Append(tree, "Y", "", "1");  // its nested region keeps its design line
    EXPECT_EQ(2, tree.GetRegion("Y")->GetRegionRowsOrCols());
    EXPECT_EQ(6, tree.GetRegionRowsOrCols());
    EXPECT_EQ(4, tree.GetAppendedRowsOrCols());
}

TEST_F(RegionGroupingTest, WholeTableValueAndEmptySlots)
{
    design->GetCell(0, 3).SetAttribute(CCell::ATTR_STORE, false);
    RegionValue whole(design.get(), CRect(0, 0, 3, 2));
    record->SetCellValue(0, 3, "9");
    record->SetCellValue(2, 3, "2");
    whole.AppendValue(record.get());
    whole.AppendValue(record.get());
    EXPECT_STREQ("4.000000", whole.GetValue(2, 3));
    EXPECT_EQ(nullptr, whole.GetValue(0, 3));  // not stored
    EXPECT_EQ(nullptr, whole.GetValue(2, 0));  // covered by the key
    EXPECT_EQ(nullptr, whole.GetValue(3, 0));  // outside the rectangle
    EXPECT_EQ(nullptr, whole.GetValue(-1, 0));
    EXPECT_EQ(nullptr, whole.GetRegion());
    EXPECT_EQ(0, whole.GetRegionRowsOrCols());

    // A record smaller than the design reads its missing cells as empty.
    auto small = MakeDesign(1, 1);
    small->SetCellValue(0, 0, "3");
    whole.AppendValue(small.get());
    EXPECT_STREQ("4.000000", whole.GetValue(2, 3));
    EXPECT_STREQ("3.000000", whole.GetValue(0, 0));
}

}  // namespace

namespace {

// Each text, in a cell of a record, read by RecordCells as atof reads it.
void ExpectNumbersAsAtof(const std::vector<std::string>& texts)
{
    std::unique_ptr<CTable> design = MakeDesign(1, static_cast<int>(texts.size()));
    std::unique_ptr<CTable> record = MakeRecord(*design);
    for (std::size_t i = 0; i < texts.size(); ++i)
        record->SetCellValue(0, static_cast<int>(i), texts[i].c_str());
    RecordCells cells;
    cells.Reset(record.get(), CRect(0, 0, static_cast<int>(texts.size()) - 1, 0));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double expected = std::atof(record->GetCellValue(0, static_cast<int>(i)).c_str());
        const double got = cells.GetNumber(0, static_cast<int>(i));
        EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << texts[i] << ": " << got << " for " << expected;
    }
}

// A record's cells read as numbers as C atof reads them, whatever their
// spelling: plain decimals take a faster path, which must agree.
TEST(RecordCellsTest, NumbersReadAsAtofReadsThem)
{
    const std::vector<std::string> texts = {
        "12.5", "-0.25", "7", "5.", ".5", "-.5", "0.1000000000000000055511151231257827", "123456789012345678901234567890",
        "1e3", "+3", " 7", "1.2.3", "0x10", "inf", "-", "", "abc", "1e999", "-1e999", "12.5abc", "00012", "-0",
        "-0.000000", "9007199254740991", "9007199254740993", "900719925474099.35", "123456.123456",
        "0.0000000000000000000001", "0.00000000000000000000001",  // 22 and 23 decimals
    };
    ExpectNumbersAsAtof(texts);
}

// In a multibyte locale a text that starts with a byte of a multibyte
// character (a name in a numeric column) reads as 0 without atof, which must
// agree; so must the blanks, signs and digits that may follow such a byte.
TEST(RecordCellsTest, WordsReadAsAtofReadsThemInAMultibyteLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "C.UTF-8") && !std::setlocale(LC_ALL, "en_US.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    const std::vector<std::string> texts = {"总部", "北京分公司", "\xC2\xA0" "5", "\xA0" "5", "\xFF", "\x80" "1e3",
                                            "ｉｎｆ", "－5", " 5", "5"};
    ExpectNumbersAsAtof(texts);
    std::setlocale(LC_ALL, before.c_str());
}

// A record's texts are what GetCellValue gives, read in place from its
// cells where it may and through GetCellValue where it may not: a merged
// block's covered cells, an area past the record's columns or rows, a
// position outside the area.
TEST(RecordCellsTest, TextsAreWhatGetCellValueGives)
{
    std::unique_ptr<CTable> design = MakeDesign(3, 3);
    std::unique_ptr<CTable> record = MakeRecord(*design);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            record->SetCellValue(r, c, std::to_string(r * 10 + c).c_str());
    record->CreateMergedArea(CRect(1, 1, 2, 2));
    const CRect areas[] = {CRect(0, 0, 2, 2), CRect(1, 1, 2, 2), CRect(0, 0, 4, 1), CRect(1, 2, 2, 5)};
    RecordCells cells;
    for (const CRect& area : areas) {
        cells.Reset(record.get(), area);
        for (int r = -1; r < 4; ++r)
            for (int c = -1; c < 4; ++c) {
                EXPECT_EQ(record->GetCellValue(r, c), cells.Get(r, c)) << r << "," << c;
                // Read again from what was kept.
                EXPECT_EQ(record->GetCellValue(r, c), cells.Get(r, c)) << r << "," << c;
            }
    }
}

// A text and number its writer noted are read as noted, where the writer
// keeps the text (here not the cell, which it left empty), without looking
// at the cell again, until the next Reset; a place outside the area notes
// nothing.
TEST(RecordCellsTest, NotedTextsAndNumbersAreReadUntilTheNextReset)
{
    std::unique_ptr<CTable> design = MakeDesign(1, 3);
    std::unique_ptr<CTable> record = MakeRecord(*design);
    record->GetCell(0, 1).SetText("x");
    record->GetCell(0, 2).SetText("5");
    RecordCells cells;
    cells.Reset(record.get(), CRect(0, 0, 1, 0));
    const std::string row = "12\0ab";
    const std::string_view first(row.data(), 2);
    const double twelve = 12.0;
    const double other = 99.0;
    EXPECT_TRUE(cells.NoteText(cells.SlotOf(0, 0), first, &twelve));
    EXPECT_FALSE(cells.NoteText(cells.SlotOf(0, 2), first, &other));
    EXPECT_TRUE(cells.NoteText(cells.SlotOf(0, 1), std::string_view(row.data(), row.size()), nullptr));
    EXPECT_EQ(RecordCells::kOutside, cells.SlotOf(0, 2));
    EXPECT_EQ(first.data(), cells.Get(0, 0).data());
    EXPECT_EQ("12", cells.Get(0, 0));
    EXPECT_EQ(12.0, cells.GetNumber(0, 0));
    EXPECT_EQ("5", cells.Get(0, 2));
    EXPECT_EQ(5.0, cells.GetNumber(0, 2));
    // A noted text without a number is read as atof reads it: up to its NUL.
    EXPECT_EQ(row, cells.Get(0, 1));
    EXPECT_EQ(12.0, cells.GetNumber(0, 1));

    record->GetCell(0, 0).SetText("7");
    cells.Reset(record.get(), CRect(0, 0, 1, 0));
    EXPECT_EQ(7.0, cells.GetNumber(0, 0));
    EXPECT_EQ("x", cells.Get(0, 1));
}

// Kept between records, the cells read for one record are read again for
// the next after Reset: its own texts, the copies of merged cells' texts
// and the numbers, also when the area grows or shrinks between them.
TEST(RecordCellsTest, EachResetReadsTheRecordAgain)
{
    std::unique_ptr<CTable> design = MakeDesign(3, 3);
    std::unique_ptr<CTable> record = MakeRecord(*design);
    record->CreateMergedArea(CRect(1, 1, 2, 2));
    const CRect areas[] = {CRect(0, 0, 1, 1), CRect(0, 0, 2, 2), CRect(1, 1, 2, 2), CRect(0, 0, 2, 2)};
    RecordCells cells;
    int round = 0;
    for (const CRect& area : areas) {
        for (int repeat = 0; repeat < 2; ++repeat, ++round) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    record->SetCellValue(r, c, std::to_string(round * 100 + r * 10 + c).c_str());
            cells.Reset(record.get(), area);
            for (int r = area.top; r <= area.bottom; ++r)
                for (int c = area.left; c <= area.right; ++c) {
                    const std::string expected = record->GetCellValue(r, c);
                    // Numbers first for half the rounds: either read may come first.
                    if (round % 2 == 0) {
                        EXPECT_EQ(std::atof(expected.c_str()), cells.GetNumber(r, c)) << round << ": " << r << "," << c;
                    }
                    EXPECT_EQ(expected, cells.Get(r, c)) << round << ": " << r << "," << c;
                    EXPECT_EQ(std::atof(expected.c_str()), cells.GetNumber(r, c)) << round << ": " << r << "," << c;
                }
        }
    }
}

// The "%f" texts a fill writes, over many magnitudes.
TEST(RecordCellsTest, FixedTextsReadAsAtofReadsThem)
{
    std::unique_ptr<CTable> design = MakeDesign(1, 100);
    std::unique_ptr<CTable> record = MakeRecord(*design);
    RecordCells cells;
    std::uint64_t seed = 40;
    for (int round = 0; round < 200; ++round) {
        for (int c = 0; c < 100; ++c) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const double value = static_cast<double>(static_cast<std::int64_t>(seed >> 11) % 2000000000000LL -
                                                     1000000000000LL) / std::pow(10.0, static_cast<int>(seed % 13));
            record->SetCellValue(0, c, Format("%f", value).c_str());
        }
        cells.Reset(record.get(), CRect(0, 0, 99, 0));
        for (int c = 0; c < 100; ++c) {
            const double expected = std::atof(record->GetCellValue(0, c).c_str());
            const double got = cells.GetNumber(0, c);
            ASSERT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << record->GetCellValue(0, c);
        }
    }
}

}  // namespace
