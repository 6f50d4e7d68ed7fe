// Shared cell styles: identity and order of styles, the manager's interning,
// aliases, numbering, purging and counted lifetime, and the cell property
// keys that set style attributes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "table/CellPropertyKeys.h"
#include "table/CellStyle.h"
#include "table/Properties.h"
#include "table/StyleManager.h"

using ZelkorTable::CellStyle;
using ZelkorTable::StyleManager;
using Keys = ZelkorTable::CommandCellsPropertyKeys;

namespace {

// Puts every value in as a string, numbers and flags included, so NewStyle has to parse them. An
// empty list gives an empty bag, which the tests pass to get a style with nothing changed.
Properties Bag(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Properties p;
    for (const auto& [k, v] : entries)
        p.SetString(k, v);
    return p;
}

TEST(CellStyleTest, DefaultsAndFont)
{
    // A style built directly has number 0, unlike one made by NewStyle from a bag, which starts at
    // -1.
    CellStyle s;
    EXPECT_EQ(s.GetID(), 0u);
    EXPECT_EQ(s.GetVertAlign(), 4u);
    EXPECT_EQ(s.GetDataType(), 1u);
    EXPECT_EQ(s.GetDecimal(), 2u);
    EXPECT_EQ(s.GetTextLength(), 20u);
    EXPECT_EQ(s.GetBackColor(), 0xFFFFFFu);
    EXPECT_TRUE(s.IsShrinkToFit());
    EXPECT_TRUE(s.IsHideFormula());
    EXPECT_EQ(s.GetLeftBorder().LineWidth, 1);
    EXPECT_TRUE(s.GetDiagRightBorder().Display);
    LOGFONTA f = s.GetFont();
    EXPECT_EQ(f.lfHeight, 11);
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfCharSet, 134);
    EXPECT_EQ(f.lfOutPrecision, 3);
    EXPECT_EQ(f.lfClipPrecision, 2);
    EXPECT_EQ(f.lfQuality, 1);
    EXPECT_EQ(f.lfPitchAndFamily, 2);
    EXPECT_EQ(f.lfFaceName, "宋体");
}

TEST(StyleManagerTest, OrderIsStrictAndIgnoresTheId)
{
    StyleManager m;
    // The five styles differ from each other in at least one attribute: none changed, one key,
    // another key, two keys at once, and last only the font's face name.
    std::vector<const CellStyle*> styles = {
        m.NewStyle(nullptr, Bag({}), nullptr),
        m.NewStyle(nullptr, Bag({{"p", "center"}}), nullptr),
        m.NewStyle(nullptr, Bag({{"r", "255"}}), nullptr),
        m.NewStyle(nullptr, Bag({{"u", "true"}, {"D", "1"}}), nullptr),
    };
    LOGFONTA font;
    CellStyle::GetDefaultLogFont(&font);
    font.lfFaceName = "黑体";
    styles.push_back(m.NewStyle(nullptr, Bag({}), &font));
    // Checked first because two styles held as one would put the same pointer in the list twice,
    // and the pair loop below would then fail for a misleading reason.
    ASSERT_EQ(m.GetStyleCount(), styles.size());
    // Takes all 25 ordered pairs, each style with itself included. Exactly one of less, greater
    // and equal may hold, so the three bools add up to 1; a sum of 0 or 2 would mean that the
    // order and the equality disagree.
    for (const CellStyle* a : styles)
        for (const CellStyle* b : styles)
            EXPECT_EQ((*a < *b) + (*b < *a) + (*a == *b), 1);

    CellStyle copy = *styles[1];
    EXPECT_EQ(copy.GetID(), styles[1]->GetID());
    // The number is not part of a style's identity. Asking for the attributes of styles[1] under
    // 42 finds the held style and makes no second one.
    const CellStyle* renumbered = m.NewStyle(styles[1], 42);
    EXPECT_EQ(renumbered, styles[1]);  // same attributes, another number: the held style
}

TEST(StyleManagerTest, EqualStylesAreOne)
{
    StyleManager m;
    Properties keys = Bag({{"a", "text"}, {"b", "10"}});
    const CellStyle* first = m.NewStyle(nullptr, keys, nullptr);
    EXPECT_EQ(m.NewStyle(nullptr, keys, nullptr), first);
    // A style made from a base and a bag has no number yet; -1 read as unsigned marks that.
    EXPECT_EQ(first->GetID(), static_cast<unsigned>(-1));
    EXPECT_EQ(m.GetStyleCount(), 1u);
    EXPECT_EQ(m.Find(first), first);
    // Has only default attributes, which this manager was never asked for. Looking it up gives
    // null and does not add it.
    CellStyle other;
    EXPECT_EQ(m.Find(&other), nullptr);

    // Cell keys do not touch the style.
    EXPECT_EQ(m.NewStyle(first, Bag({{"h", "F1"}, {"j", "true"}, {"m", "true"}, {"zz", "1"}}), nullptr), first);
}

TEST(StyleManagerTest, BookNumbersAndAliases)
{
    StyleManager m;
    Properties keys = Bag({{"a", "date"}});
    // This overload takes the number a book gives the style as its last argument. The first
    // request creates the style, so 2 becomes its own number.
    const CellStyle* held = m.NewStyle(keys, nullptr, 2);
    EXPECT_EQ(held->GetID(), 2u);
    // The attributes are already held, so no style is created; 7 is remembered as a second number
    // leading to the same style, while 2 keeps working.
    EXPECT_EQ(m.NewStyle(keys, nullptr, 7), held);
    EXPECT_EQ(m.Find(7u), held);
    EXPECT_EQ(m.Find(2u), held);
    EXPECT_EQ(m.NewStyle(keys, nullptr, -1), held);
    EXPECT_EQ(m.Find(static_cast<unsigned>(-1)), nullptr);  // no alias for -1
    EXPECT_EQ(m.Find(3u), nullptr);

    // Drops the aliases only. The style stays and is still found under its own number 2.
    m.ClearTempStyles();
    EXPECT_EQ(m.Find(7u), nullptr);
    EXPECT_EQ(m.Find(2u), held);
}

TEST(StyleManagerTest, ReNumberAndPurge)
{
    StyleManager m;
    // The default is 2 decimals, so 0, 1 and 3 give three styles that differ from the default and
    // from each other.
    const CellStyle* a = m.NewStyle(nullptr, Bag({{"d", "0"}}), nullptr);
    const CellStyle* b = m.NewStyle(nullptr, Bag({{"d", "1"}}), nullptr);
    const CellStyle* c = m.NewStyle(nullptr, Bag({{"d", "3"}}), nullptr);
    // All three styles have the number -1 until here. Renumbering hands out 0, 1, 2 in the order
    // GetStyles returns, which need not be the order of creation, so the checks go by that list
    // and not by a, b, c.
    m.ReNumber();
    std::vector<const CellStyle*> order = m.GetStyles();
    ASSERT_EQ(order.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(order[i]->GetID(), i);
        EXPECT_EQ(m.Find(i), order[i]);
    }
    // A literal 0 could also convert to a null pointer; the call has to end at the lookup by
    // number.
    EXPECT_EQ(m.Find(0), order[0]);

    // An alias of a purged style must not lead to it.
    m.NewStyle(Bag({{"d", "1"}}), nullptr, 9);
    ASSERT_EQ(m.Find(9u), b);
    // The list names the styles to keep, not those to remove, and a repeated entry does no harm: a
    // and c stay, b goes, and alias 9 goes with it.
    m.PurgeStyles({a, c, a});
    EXPECT_EQ(m.GetStyleCount(), 2u);
    EXPECT_EQ(m.Find(9u), nullptr);
    EXPECT_EQ(m.Find(a), a);
    // An empty list keeps nothing.
    m.PurgeStyles({});
    EXPECT_EQ(m.GetStyleCount(), 0u);
}

// Reports its own destruction through a flag outside the object, so a test can see whether Release
// deleted the manager without touching freed memory.
class CountingManager : public StyleManager {
public:
    explicit CountingManager(bool* deleted) : m_deleted(deleted) {}
    ~CountingManager() override { *m_deleted = true; }

private:
    // Not owned. The bool must outlive the manager, because the destructor writes to it.
    bool* m_deleted;
};

TEST(StyleManagerTest, ReleaseAtCountOneDeletes)
{
    bool deleted = false;
    auto* m = new CountingManager(&deleted);
    // The count starts at 0 and goes 1, 2 with these calls. The first Release brings it to 1; the
    // second finds 1 and deletes.
    m->AddRef();
    m->AddRef();
    m->Release();
    EXPECT_FALSE(deleted);
    m->Release();
    EXPECT_TRUE(deleted);

    deleted = false;
    auto* never = new CountingManager(&deleted);
    never->Release();  // count 0: its creator still owns it
    EXPECT_FALSE(deleted);
    // Release left the manager alive, so the test has to delete it or it would leak.
    delete never;
}

// One cell property key with a value that differs from the default, and a check that is false for
// the default style and true once the key is applied.
struct KeyCase {
    const char* key;
    const char* value;
    std::function<bool(const CellStyle&)> applied;
};

TEST(StyleManagerTest, EveryStyleKeyChangesItsAttribute)
{
    // The values are picked against the defaults: "false" for flags that start on, 4 decimals
    // against 2. The length 70000 comes back as 4464, which is 70000 - 65536, so it wraps at 16
    // bits and is not clamped.
    const std::vector<KeyCase> cases = {
        {Keys::PROP_dataType, "text", [](const CellStyle& s) { return s.GetDataType() == 0; }},
        {Keys::PROP_length, "70000", [](const CellStyle& s) { return s.GetTextLength() == 4464; }},
        {Keys::PROP_checkLength, "true", [](const CellStyle& s) { return s.IsWidthCheck(); }},
        {Keys::PROP_floatCount, "4", [](const CellStyle& s) { return s.GetDecimal() == 4; }},
        {Keys::PROP_thousandMark, "true", [](const CellStyle& s) { return s.IsThousandMark(); }},
        {Keys::PROP_showZero, "true", [](const CellStyle& s) { return s.IsShowZero(); }},
        {Keys::PROP_varText, "true", [](const CellStyle& s) { return s.IsVarText(); }},
        {Keys::PROP_inputControl, "2", [](const CellStyle& s) { return s.GetInputType() == 2; }},
        {Keys::PROP_halign, "center", [](const CellStyle& s) { return s.GetHoriAlign() == 1; }},
        {Keys::PROP_valign, "top", [](const CellStyle& s) { return s.GetVertAlign() == 0; }},
        {Keys::PROP_bgcolor, "255", [](const CellStyle& s) { return s.GetBackColor() == 255; }},
        {Keys::PROP_fgcolor, "65280", [](const CellStyle& s) { return s.GetForeColor() == 65280; }},
        {Keys::PROP_fillCell, "false", [](const CellStyle& s) { return !s.IsShrinkToFit(); }},
        {Keys::PROP_wordWrap, "true", [](const CellStyle& s) { return s.IsWrapText(); }},
        {Keys::PROP_leftBorder, "false", [](const CellStyle& s) { return !s.GetLeftBorder().Display; }},
        {Keys::PROP_leftBorderWidth, "3", [](const CellStyle& s) { return s.GetLeftBorder().LineWidth == 3; }},
        {Keys::PROP_rightBorder, "false", [](const CellStyle& s) { return !s.GetRightBorder().Display; }},
        {Keys::PROP_rightBorderWidth, "3", [](const CellStyle& s) { return s.GetRightBorder().LineWidth == 3; }},
        {Keys::PROP_topBorder, "false", [](const CellStyle& s) { return !s.GetTopBorder().Display; }},
        {Keys::PROP_topBorderWidth, "3", [](const CellStyle& s) { return s.GetTopBorder().LineWidth == 3; }},
        {Keys::PROP_bottomBorder, "false", [](const CellStyle& s) { return !s.GetBottomBorder().Display; }},
        {Keys::PROP_bottomBorderWidth, "3", [](const CellStyle& s) { return s.GetBottomBorder().LineWidth == 3; }},
        {Keys::PROP_borderColor, "9",
         [](const CellStyle& s) {
             // The common colour key reaches the two diagonals as well as the four sides.
             return s.GetLeftBorder().LineColor == 9 && s.GetRightBorder().LineColor == 9 &&
                    s.GetTopBorder().LineColor == 9 && s.GetBottomBorder().LineColor == 9 &&
                    s.GetDiagLeftBorder().LineColor == 9 && s.GetDiagRightBorder().LineColor == 9;
         }},
        {Keys::PROP_leftBorderColor, "9", [](const CellStyle& s) { return s.GetLeftBorder().LineColor == 9; }},
        {Keys::PROP_topBorderColor, "9", [](const CellStyle& s) { return s.GetTopBorder().LineColor == 9; }},
        {Keys::PROP_rightBorderColor, "9", [](const CellStyle& s) { return s.GetRightBorder().LineColor == 9; }},
        {Keys::PROP_bottomBorderColor, "9", [](const CellStyle& s) { return s.GetBottomBorder().LineColor == 9; }},
        {Keys::PROP_hideFormula, "false", [](const CellStyle& s) { return !s.IsHideFormula(); }},
    };
    StyleManager m;
    const CellStyle* base = m.NewStyle(nullptr, -1);
    for (const KeyCase& c : cases) {
        // Names the key in a failure message, since every round runs the same assertions.
        SCOPED_TRACE(c.key);
        // Guards the table above: a value equal to the default would let a key that does nothing
        // pass.
        ASSERT_FALSE(c.applied(*base));
        // NewStyle derives a new style and leaves the base as it is, so each round starts from the
        // same defaults.
        const CellStyle* s = m.NewStyle(base, Bag({{c.key, c.value}}), nullptr);
        EXPECT_TRUE(c.applied(*s));
        EXPECT_NE(s, base);
    }
}

TEST(StyleManagerTest, KeyValueFallbacksAndOrder)
{
    StyleManager m;
    const CellStyle* text = m.NewStyle(nullptr, Bag({{"a", "text"}}), nullptr);
    for (const char* v : {"right", "RIGHT", "Left"})
        EXPECT_EQ(m.NewStyle(nullptr, Bag({{"p", v}}), nullptr)->GetHoriAlign(), 2u) << v;
    // The default is 4, so 8 shows that the value was applied and not skipped.
    EXPECT_EQ(m.NewStyle(nullptr, Bag({{"q", "middle"}}), nullptr)->GetVertAlign(), 8u);
    // An unknown type name leaves the base's type. The base is text (0) because falling back to
    // the default would give 1 and be noticed.
    EXPECT_EQ(m.NewStyle(text, Bag({{"a", "picture"}}), nullptr)->GetDataType(), 0u);
    EXPECT_FALSE(m.NewStyle(nullptr, Bag({{"u", "TRUE"}}), nullptr)->IsWrapText());  // only "true" is on
    // Text that is no number counts as 0; it does not leave the default of 2.
    EXPECT_EQ(m.NewStyle(nullptr, Bag({{"d", "x"}}), nullptr)->GetDecimal(), 0u);

    // "D" comes before "E" in key order, so the left colour wins for the left border.
    const CellStyle* s = m.NewStyle(nullptr, Bag({{"E", "0"}, {"D", "255"}}), nullptr);
    EXPECT_EQ(s->GetLeftBorder().LineColor, 0u);
    // The other five borders, diagonals included, keep the common colour 255.
    for (const auto* b : {&s->GetRightBorder(), &s->GetTopBorder(), &s->GetBottomBorder(), &s->GetDiagLeftBorder(),
                          &s->GetDiagRightBorder()})
        EXPECT_EQ(b->LineColor, 255u);

    // Zeroed first, so the comparison below also shows that a given font replaces the old one
    // whole: its weight stays 0 and is not filled from the default 400.
    LOGFONTA font{};
    font.lfHeight = 20;
    font.lfFaceName = "黑体";
    const CellStyle* withFont = m.NewStyle(text, Bag({}), &font);
    EXPECT_EQ(withFont->GetFont(), font);
    // The font changes nothing else; the text type still comes from the base style.
    EXPECT_EQ(withFont->GetDataType(), 0u);
}

}  // namespace
