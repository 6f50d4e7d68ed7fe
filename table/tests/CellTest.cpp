// Cells: initial state, copy semantics, merge geometry, style-derived
// answers, copying across style managers, and the number texts of cells.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/NumericText.h"
#include "table/Properties.h"
#include "table/StyleManager.h"

using ZelkorTable::CellStyle;
using ZelkorTable::StyleManager;

namespace {

// Makes a style from the keys alone, with no base style and no font. The tests declare the manager
// ahead of the cells that point to its styles, so the manager is destroyed after them.
const CellStyle* Style(StyleManager& m, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties p;
    for (const auto& [k, v] : keys)
        p.SetString(k, v);
    return m.NewStyle(nullptr, p, nullptr);
}

// Makes the inherited Init callable from the tests.
class ResettableCell : public CCell {
public:
    using CCell::Init;
};

TEST(CellTest, NewCell)
{
    CCell c;
    EXPECT_TRUE(c.IsEffective());
    EXPECT_TRUE(c.IsSum());
    EXPECT_FALSE(c.IsStore());
    // Bits 0x01, 0x08 and 0x20 together; Init goes back to the same value in the next test.
    EXPECT_EQ(c.GetAttributes(), 0x29u);
    EXPECT_EQ(c.GetCoveredScale(), CSize(1, 1));
    EXPECT_EQ(c.GetKeyOrder(), 0xFFFF);
    EXPECT_EQ(c.GetDisplayType(), 1);
    EXPECT_EQ(c.GetStyle(), nullptr);
    EXPECT_TRUE(c.IsNumeric());  // a loose cell reads the default style
}

TEST(CellTest, CopyDropsRunMarksMoveKeepsThem)
{
    StyleManager m;
    CCell source;
    source.SetText("1");
    source.SetName("F1");
    source.SetDescription("d");
    source.SetRemark("r");
    source.SetDictName("D1");
    source.SetKeyOrder(3);
    source.SetDisplayType(0);
    // The highest of these bits lies above the lower 16, so the comparison of attributes after the
    // copy also shows that nothing is cut to 16 bits.
    source.SetAttribute(0x10 | 0x200 | 0x10000, true);
    source.SetCoveredScale(CSize(2, 3));
    source.SetStyle(m.NewStyle(nullptr, -1));
    source.SetAuditErrorFlag(1);
    source.SetRunAttribute(CCell::RUN_FORMULA, true);

    CCell target;
    // The target gets a mark of its own, which the source lacks: assigning has to clear the
    // target's marks as well as leave the source's behind.
    target.SetRunAttribute(CCell::RUN_FORMULA2, true);
    target = source;
    EXPECT_EQ(target.GetText(), "1");
    EXPECT_EQ(target.GetName(), "F1");
    EXPECT_EQ(target.GetDescription(), "d");
    EXPECT_EQ(target.GetRemark(), "r");
    EXPECT_EQ(target.GetDictName(), "D1");
    EXPECT_EQ(target.GetKeyOrder(), 3);
    EXPECT_EQ(target.GetDisplayType(), 0);
    EXPECT_EQ(target.GetAttributes(), source.GetAttributes());
    EXPECT_EQ(target.GetCoveredScale(), CSize(2, 3));
    EXPECT_EQ(target.GetStyle(), source.GetStyle());
    EXPECT_FALSE(target.IsAuditError());
    EXPECT_FALSE(target.GetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2));
    EXPECT_FALSE(CCell(source).IsAuditError());

    // Comes after the last comparison with source, whose contents are given away here.
    CCell moved(std::move(source));
    EXPECT_TRUE(moved.IsAuditError());
    EXPECT_TRUE(moved.IsNoEdit());

    ResettableCell reset;
    // Assigned through the base class because a ResettableCell has no assignment from a plain
    // CCell.
    static_cast<CCell&>(reset) = moved;
    // The assignment above dropped the marks of moved, so one is set again for Init to clear.
    reset.SetRunAttribute(CCell::RUN_AUDIT_ERROR, true);
    // Init is a partial reset: text, dictionary name and style stay, while the name, attributes,
    // key order, covered scale, display type and run marks go back to those of a new cell.
    reset.Init();
    EXPECT_EQ(reset.GetName(), "");
    EXPECT_EQ(reset.GetText(), "1");
    EXPECT_EQ(reset.GetDictName(), "D1");
    EXPECT_EQ(reset.GetAttributes(), 0x29u);
    EXPECT_EQ(reset.GetKeyOrder(), 0xFFFF);
    EXPECT_EQ(reset.GetCoveredScale(), CSize(1, 1));
    EXPECT_EQ(reset.GetDisplayType(), 1);
    EXPECT_FALSE(reset.IsAuditError());
    EXPECT_EQ(reset.GetStyle(), moved.GetStyle());
}

// The name, description, remark and dictionary live apart from the rest of
// a cell and only when one is set: every way of copying or moving a cell
// between cells with and without them carries exactly the source's four.
TEST(CellTest, SeldomTextsFollowEveryCopyAndMove)
{
    // The order of the fields matters, since the cases and the texts lambda fill them by position.
    struct Texts {
        std::string name, description, remark, dict;
    };
    const auto texts = [](const CCell& c) {
        return Texts{c.GetName(), c.GetDescription(), c.GetRemark(), c.GetDictName()};
    };
    const auto make = [](const Texts& t) {
        CCell c;
        c.SetText("x");
        c.SetName(t.name);
        c.SetDescription(t.description);
        c.SetRemark(t.remark);
        c.SetDictName(t.dict);
        return c;
    };
    // The last argument names the way of copying, so that a failure inside the loops tells which
    // one lost a text.
    const auto expectTexts = [&](const CCell& c, const Texts& t, const char* how) {
        const Texts got = texts(c);
        EXPECT_EQ(got.name, t.name) << how;
        EXPECT_EQ(got.description, t.description) << how;
        EXPECT_EQ(got.remark, t.remark) << how;
        EXPECT_EQ(got.dict, t.dict) << how;
    };
    // none; one only; all four, longer than a short-text buffer; set and then
    // cleared back to empty (a block with nothing in it).
    const std::string longText(40, 'n');
    const Texts cases[] = {{}, {"", "", "r", ""}, {"F1", longText, "r", "D1"}};
    std::vector<CCell> sources;
    for (const Texts& t : cases)
        sources.push_back(make(t));
    CCell cleared = make(cases[2]);
    cleared.SetName("");
    cleared.SetDescription("");
    cleared.SetRemark("");
    cleared.SetDictName("");
    // From here on sources and expected run in step: the fourth source is the cleared cell and its
    // expected texts are the empty ones added below.
    sources.push_back(cleared);
    std::vector<Texts> expected(std::begin(cases), std::end(cases));
    expected.push_back({});

    for (size_t s = 0; s < sources.size(); ++s) {
        const CCell& source = sources[s];
        const Texts& want = expected[s];
        expectTexts(CCell(source), want, "copied");
        expectTexts(CCell(source, std::string("y")), want, "copied with a text");
        expectTexts(CCell(source, std::string_view("y")), want, "copied with a view");
        // Each source is put onto a copy of each of the four, itself included, which makes 16
        // pairs. The target's old texts must not shine through: the cell without texts assigned
        // onto the one named "F1" has to leave the name empty.
        for (size_t t = 0; t < sources.size(); ++t) {
            CCell target = sources[t];
            target = source;
            expectTexts(target, want, "assigned");
            CCell moveTarget = sources[t];
            // Moves from a copy, because the sources are needed again in the later rounds.
            CCell moving(source);
            moveTarget = std::move(moving);
            expectTexts(moveTarget, want, "moved onto");
        }
        CCell moving(source);
        const CCell moved(std::move(moving));
        expectTexts(moved, want, "moved");
        // A moved-from cell reads empty and takes new texts.
        expectTexts(moving, {}, "moved from");
        moving.SetRemark("again");
        EXPECT_EQ(moving.GetRemark(), "again");
    }

    // A copy's texts are its own.
    CCell copy(sources[2]);
    copy.SetName("F2");
    copy.SetDictName("");
    EXPECT_EQ(sources[2].GetName(), "F1");
    EXPECT_EQ(sources[2].GetDictName(), "D1");
    EXPECT_EQ(copy.GetName(), "F2");

    // A name held by reference stays readable while the other texts are set
    // (the first of them makes the block of a cell that had none).
    CCell named;
    named.SetName(longText);
    const std::string& name = named.GetNameRef();
    named.SetDescription("d");
    named.SetDictName(longText + "d");
    EXPECT_EQ(name, longText);
    CCell plain;
    // A cell without any of the four texts still hands out a reference to an empty string, which
    // must remain readable after the remark is set.
    const std::string& none = plain.GetNameRef();
    plain.SetRemark(longText);
    EXPECT_EQ(none, "");
}

// The effective flag goes with two kinds of answer. A cell that has it reports the scale it covers
// and a mapping box of (0, 0); one without it reports a scale of (1, 1) and the mapping box it was
// given.
TEST(CellTest, MergeGeometry)
{
    CCell owner;
    owner.SetCoveredScale(CSize(3, 2));
    EXPECT_EQ(owner.GetCoveredScale(), CSize(3, 2));
    EXPECT_EQ(owner.GetMappingBox(), CSize(0, 0));
    CCell covered;
    covered.SetAttribute(CCell::ATTR_EFFECTIVE, false);
    covered.SetMappingBox(CSize(2, 1));
    EXPECT_EQ(covered.GetCoveredScale(), CSize(1, 1));
    EXPECT_EQ(covered.GetMappingBox(), CSize(2, 1));
}

TEST(CellTest, AnswersFromFlagsAndStyle)
{
    StyleManager m;
    const CellStyle* numeric = Style(m, {});
    const CellStyle* text = Style(m, {{"a", "text"}, {"l", "2"}, {"c", "true"}});
    const CellStyle* varText = Style(m, {{"a", "text"}, {"g", "true"}, {"c", "true"}});

    CCell c;
    c.SetStyle(numeric);
    c.SetAttribute(CCell::ATTR_STORE, true);
    // Three things are needed at once: the two flags and a numeric style. The next checks take
    // away the sum flag and then the numeric style, and each time the answer turns false.
    EXPECT_TRUE(c.IsSumable());
    c.SetAttribute(CCell::ATTR_SUM, false);
    EXPECT_FALSE(c.IsSumable());  // stored numeric, not summed
    c.SetAttribute(CCell::ATTR_SUM, true);
    c.SetStyle(text);
    EXPECT_FALSE(c.IsSumable());  // summed text

    EXPECT_FALSE(c.IsDictionInputType());
    c.SetDictName("D1");
    EXPECT_TRUE(c.IsDictionInputType());
    EXPECT_TRUE(c.IsCheckWidth());
    c.SetStyle(varText);
    // This style has the same "c" as the one before, but a text of variable length is not checked
    // for width.
    EXPECT_FALSE(c.IsCheckWidth());
    EXPECT_TRUE(c.IsVarText());

    EXPECT_FALSE(c.IsReadOnly());
    c.SetAttribute(CCell::ATTR_READONLY, true);
    EXPECT_TRUE(c.IsReadOnly());
    EXPECT_TRUE(c.IsNoEdit());

    c.SetAuditErrorFlag(1);
    c.SetAuditErrorFlag(2);
    EXPECT_TRUE(c.IsAuditError() && c.IsReasonAuditError());
    // The flags 1 and 2 add up, but 3 is not the two together: it clears both marks.
    c.SetAuditErrorFlag(3);
    EXPECT_FALSE(c.IsAuditError() || c.IsReasonAuditError());

    const CellStyle* borders = Style(m, {{"w", "2"}, {"y", "3"}, {"A", "4"}, {"C", "5"}, {"E", "99"}});
    c.SetStyle(borders);
    EXPECT_EQ(c.GetPenSize(0), 2);
    EXPECT_EQ(c.GetPenSize(1), 3);
    EXPECT_EQ(c.GetPenSize(2), 4);
    EXPECT_EQ(c.GetPenSize(3), 5);
    // There are four pen sizes, 0 to 3; an index past them answers 0.
    EXPECT_EQ(c.GetPenSize(4), 0);
    EXPECT_EQ(c.GetLineColor(), 99u);

    CCell::m_nDrawMode = 2;
    EXPECT_TRUE(CCell::IsDrawReadOnly() && CCell::IsPrintNoColor());
    // The draw mode is static, so leaving it at 2 would change what later tests in the same
    // program see.
    CCell::m_nDrawMode = 0;
    EXPECT_FALSE(CCell::IsDrawReadOnly());
}

TEST(CellTest, TypeLengthStrings)
{
    StyleManager m;
    struct {
        // An initializer_list only refers to its elements. Here they live as long as the local
        // array of cases; a list copied out of it and kept longer would refer to nothing.
        std::initializer_list<std::pair<const char*, const char*>> keys;
        const char* expected;
    } cases[] = {
        {{{"a", "text"}, {"g", "true"}, {"b", "300"}}, "M"},
        {{{"a", "text"}}, "C20"},
        {{}, "N20.2"},
        {{{"b", "12"}, {"d", "0"}}, "N12.0"},
        {{{"a", "date"}, {"b", "8"}}, "D8"},
    };
    // The string is a letter for the type, then the length, then the decimals of a number: a "b"
    // of 12 and a "d" of 0 give "N12.0". An empty style gives "N20.2", so the length defaults to
    // 20 and the decimals to 2. A variable text is "M" alone, without its 300.
    for (const auto& c : cases) {
        CCell cell;
        cell.SetStyle(Style(m, c.keys));
        EXPECT_EQ(cell.GetCellTypeLenString(), c.expected);
    }
}

TEST(CellTest, HeaderFont)
{
    LOGFONTA f;
    // Called without a cell. The struct is not initialised beforehand, so the values checked are
    // those the call wrote.
    CCell::GetLogFont(&f);
    EXPECT_EQ(f.lfHeight, 9);
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfCharSet, 134);
    EXPECT_EQ(f.lfFaceName, "宋体");
}

// Style pointers belong to one manager, so a copy between managers must not carry the source's
// pointer over. Within one manager the pointer is kept; otherwise the target gets its own
// manager's equal style, or the default if there is none.
TEST(CellTest, CopyWithStyleAcrossManagers)
{
    StyleManager mine, theirs;
    const CellStyle* shared = Style(theirs, {{"a", "text"}});
    const CellStyle* odd = Style(theirs, {{"d", "5"}});
    // Equal in content to shared but held by the other manager; the test tells the two apart by
    // address.
    const CellStyle* myText = Style(mine, {{"a", "text"}});

    CCell source;
    source.SetText("x");
    source.SetStyle(shared);
    CCell target;

    CopyCellWithStyle(target, &theirs, source, &theirs);
    EXPECT_EQ(target.GetStyle(), shared);
    CopyCellWithStyle(target, &mine, source, &theirs);
    EXPECT_EQ(target.GetStyle(), myText);
    EXPECT_EQ(target.GetText(), "x");
    source.SetStyle(odd);
    CopyCellWithStyle(target, &mine, source, &theirs);
    EXPECT_EQ(target.GetStyle(), mine.NewStyle(nullptr, -1));  // not held there: the default style
}

struct FormatCase {
    const char* value;
    bool thousands;
    int decimals;
    const char* expected;
};

// Commas in the input are skipped, so "1,234.5" is 1234.5 and rounds to "1235", unlike
// CCell::TextToNumber, which stops at the comma. Rounding comes before grouping: "-999999.5" first
// becomes -1000000 and so gains a group. Text that is no number counts as 0.
TEST(NumericTextTest, FormatNumericText)
{
    const FormatCase cases[] = {
        {"1234567.891", true, 2, "1,234,567.89"},
        {"-1234", true, 0, "-1,234"},
        {"1,234.5", false, 0, "1235"},
        {"-0.5", false, 0, "-1"},   // half away from zero
        {"0.5", false, 0, "1"},
        {"0.125", false, 2, "0.13"},
        {"abc", false, 2, "0.00"},
        {"123", true, 0, "123"},
        {"1234", true, 0, "1,234"},
        {"123456", true, 1, "123,456.0"},
        {"-999999.5", true, 0, "-1,000,000"},
        {" +12", false, 1, "12.0"},
        {"", false, 0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumericText(c.value, c.thousands, c.decimals), c.expected) << c.value;
    // Any number of decimals, and the largest numbers whole.
    for (int decimals : {0, 1, 63, 64, 65, 100, 400})
        EXPECT_EQ(FormatNumericText("0", false, decimals), decimals == 0 ? "0" : "0." + std::string(decimals, '0'))
            << decimals;
    const std::string largest = FormatNumericText("-1.7976931348623157e308", true, 0);
    // A sign, 309 digits and a comma between each two of the 103 groups of three.
    EXPECT_EQ(1u + 309u + 102u, largest.size());
    EXPECT_EQ("-179,769,313,486,231,570", largest.substr(0, 24));
}

// A text still being typed passes: empty, or a lone sign or point. Otherwise a point needs a digit
// after it, so "-.5" passes but "1." and "+." do not. Grouping commas and exponents are refused,
// although FormatNumericText reads both.
TEST(NumericTextTest, IsNumericText)
{
    for (const char* yes : {"", "-", ".", "+", "7", ".5", "-5", "12.50", "-.5", "+1.0"})
        EXPECT_TRUE(IsNumericText(yes)) << '"' << yes << '"';
    for (const char* no : {"1.", "1.2.3", "1,000", "1e5", "+.", "12 ", "a", "--5", "5-5", ".5.5"})
        EXPECT_FALSE(IsNumericText(no)) << '"' << no << '"';
}

}  // namespace
