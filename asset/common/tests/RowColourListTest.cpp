// The row-colour painter (the row's "bkcolor" as RGB(r,g,b)) with its
// factory, and the three-state list: clicks on the state icon, the owner's
// veto, one ticked item required and the state array of the virtual mode.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "asset/common/QuellixSelfRowbkclrCellRenderer.h"
#include "asset/common/ThreeStateListCtrl.h"
#include "asset/commonlib/tests/FormTestSupport.h"
#include "table/Cell.h"
#include "table/TableModel.h"

namespace {

// A model whose rows name the colours the test gives them.
class ColourRowsModel : public ZelkorTable::TableModel {
public:
    // The text of the "bkcolor" property by row. A row without an entry answers with an empty
    // text, as a model does that names no colour.
    std::map<int, std::string> colours;

    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return 3; }
    bool IsCellEditable(int, int) const override { return false; }
    int SetCellValue(int, int, const char*) override { return 0; }
    int SetCellValue(int, int, Variant&) override { return 0; }
    std::string GetCellValue(int, int) const override { return {}; }
    bool IsFloatRow(int) const override { return false; }
    // There are no float rows here, so rows map to themselves and the painter's lookup needs no
    // translation.
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override
    {
        phyRow = row;
        floatIndex = 0;
    }
    int OriPhyRowToFloatRow(int phyRow) const override { return phyRow; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return -1; }
    int GetFloatRowCount(int) const override { return 0; }
    bool IsReadOnly() const override { return true; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}
    std::string GetRowProperty(int row, const char* name) const override
    {
        auto found = colours.find(row);
        return std::string(name) == "bkcolor" && found != colours.end() ? found->second : std::string();
    }
};

// The asset grid's own colour, for comparison.
struct PlainRenderer : Tessilon::QuellixCellRenderer {
    using Tessilon::QuellixCellRenderer::GetBackgroundColor;
};

// First the parser alone, then the painter against the asset grid's own colours, and last who
// holds the painter when factories are copied.
TEST(RowColourRenderer, ReadsTheRowsRgbOrKeepsTheDefault)
{
    // A COLORREF keeps red in its lowest byte, so RGB(1,2,3) is 0x030201. Numbers are cut to their
    // low byte: 300 gives 44, and 99999999999 gives 255. Case is ignored and text around the
    // colour is allowed, but a blank, a sign or a missing parenthesis rejects it. A failed start
    // does not end the search, so "RGB(9,RGB(1,2,3)" still yields the inner colour.
    const struct {
        const char* text;
        bool named;
        COLORREF colour;
    } cases[] = {
        {"rgb(255,0,0)", true, 0x0000FF},
        {"RGB(1,2,3)", true, 0x030201},
        {"row RGB(0,128,255) here", true, 0xFF8000},
        {"RGB(300,0,0)", true, 44},
        {"RGB(99999999999,0,256)", true, 99999999999ULL % 256},
        {"RGB(255, 0, 0)", false, 0},
        {"RGB(1,2)", false, 0},
        {"RGB(-1,0,0)", false, 0},
        {"RGB(1,2,3", false, 0},
        {"RGB(9,RGB(1,2,3)", true, 0x030201},
        {"(1,2,3) rGb(4,5,6)", true, 0x060504},
        {"RB(1,2,3)", false, 0},
        {"GB(1,2,3)", false, 0},
        {"RGB[1,2,3)", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so a successful parse that left the colour unset
        // would show.
        COLORREF colour = 0xABCDEF;
        EXPECT_EQ(QuellixSelfRowbkclrCellRenderer::ParseRowColor(c.text, colour), c.named) << c.text;
        if (c.named) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }

    auto table = TessilonFormTest::MakeFormTable("T1", 3, 2);
    ColourRowsModel model;
    // Row 0 has a readable colour, row 1 one that the blanks make unreadable, and row 2 none.
    model.colours = {{0, "RGB(255,220,220)"}, {1, "RGB(255, 0, 0)"}};
    table->SetTableModel(&model);
    QuellixSelfRowbkclrCellRendererFacotry factory;
    // The factory returns the general renderer type; the cast shows that the painter behind it is
    // the row-colour one.
    auto* renderer = dynamic_cast<QuellixSelfRowbkclrCellRenderer*>(factory.GetCellRenderer(table.get(), 0, 0));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(factory.GetCellRenderer(table.get(), 2, 1), renderer) << "one painter for every cell";
    PlainRenderer plain;
    const CCell* cell = table->GetCellPtr(0, 1);
    // 220 is 0xDC, so RGB(255,220,220) becomes 0xDCDCFF with red lowest.
    EXPECT_EQ(renderer->GetBackgroundColor(table.get(), 0, 1, nullptr, cell, false), COLORREF(0xDCDCFF));
    // Both the unreadable and the absent colour have to fall back to what the plain renderer gives
    // for the same cell.
    for (int row : {1, 2})
        EXPECT_EQ(renderer->GetBackgroundColor(table.get(), row, 1, nullptr, table->GetCellPtr(row, 1), false),
                  plain.GetBackgroundColor(table.get(), row, 1, nullptr, table->GetCellPtr(row, 1), false));
    EXPECT_EQ(renderer->GetBackgroundColor(table.get(), 0, 1, nullptr, cell, true),
              plain.GetBackgroundColor(table.get(), 0, 1, nullptr, cell, true))
        << "printing keeps the default colour";

    // The same painter object passes to the copy and the source then returns null, so a factory
    // has no painter to give once it has been copied from. Assignment hands it on in the same way.
    QuellixSelfRowbkclrCellRendererFacotry copy(factory);
    EXPECT_EQ(copy.GetCellRenderer(nullptr, 0, 0), renderer) << "a copy takes the painter over";
    EXPECT_EQ(factory.GetCellRenderer(nullptr, 0, 0), nullptr);
    QuellixSelfRowbkclrCellRendererFacotry assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetCellRenderer(nullptr, 0, 0), renderer);
    // The model is declared after the form and is destroyed first, so the form must let go of it
    // here.
    table->SetTableModel(nullptr);
}

// The owner that answers each switch as told and writes it down.
class StateListOwner : public QWidget, public IThreeStateListOwner {
public:
    // The question is written down before it is answered, so vetoed switches are recorded too.
    // Zero lets the switch happen and any other value forbids it.
    long OnStateChanging(int index, unsigned newState) override
    {
        asked.emplace_back(index, newState);
        return veto;
    }
    std::vector<std::pair<int, unsigned>> asked;
    long veto = 0;
};

// A shown window with four items in state 0. The owner is the list's parent, so it frees the list
// and is also the one asked about each click that may switch a state.
class ThreeStateListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(300, 200);
        list = new CThreeStateListCtrl(&owner);
        list->setHeaderHidden(true);
        list->resize(300, 200);
        for (const char* text : {"在用", "闲置", "待修", "报废"})
            list->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromUtf8(text))));
        list->Init(false);
        owner.show();
        // The icon rectangles and clicks need a window that is laid out, so the tests wait until
        // it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    // Clicks the middle of an item's state icon. The event goes to the viewport because that is
    // the widget of a scroll area that takes the mouse. A failed assertion leaves only this
    // helper, and the calling test goes on.
    void ClickIcon(int index)
    {
        const QRect icon = list->StateIconRect(index);
        ASSERT_FALSE(icon.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, icon.center());
    }

    std::vector<unsigned> States() const
    {
        std::vector<unsigned> states;
        for (int i = 0; i < 4; ++i)
            states.push_back(list->GetSelected(i));
        return states;
    }

    StateListOwner owner;
    CThreeStateListCtrl* list = nullptr;
};

TEST_F(ThreeStateListTest, IconClicksSwitchWithTheOwnersConsent)
{
    // Setting a state from code asks nobody: the owner's record further down holds just the click
    // on item 0.
    list->SetSelected(3, 2);
    EXPECT_EQ(States(), (std::vector<unsigned>{0, 0, 0, 2}));
    // The item stores its state counted from 1 and shifted by 12 bits, so state 2 is kept as 3 *
    // 0x1000.
    EXPECT_EQ(list->topLevelItem(3)->data(0, CThreeStateListCtrl::StateRole).toUInt(), 3u * 0x1000);

    ClickIcon(0);
    ClickIcon(3);
    EXPECT_EQ(States(), (std::vector<unsigned>{1, 0, 0, 2})) << "state 2 never changes by a click";
    EXPECT_EQ(owner.asked, (std::vector<std::pair<int, unsigned>>{{0, 1}}));

    owner.veto = 1;
    // Both directions are vetoed: item 0 would lose its tick and item 1 would gain one.
    ClickIcon(0);
    ClickIcon(1);
    EXPECT_EQ(States(), (std::vector<unsigned>{1, 0, 0, 2})) << "a vetoed switch keeps the state";
    owner.veto = 0;
    ClickIcon(0);
    EXPECT_EQ(list->GetSelected(0), 0u);

    // A click on the text selects the row and leaves the state; with
    // selection off it does neither.
    const QRect row = list->visualItemRect(list->topLevelItem(2));
    // Near the right edge of the row, well away from the icon at its start.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 5, row.center().y()));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    EXPECT_EQ(list->GetSelected(2), 0u);
    list->SetEnableSelect(false);
    const QRect other = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(other.right() - 5, other.center().y()));
    // The earlier selection stays, so the disabled click neither moves nor clears it.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));

    // Out of the list: nothing, and state 0.
    list->SetSelected(99, 1);
    // Indexes past the end and below zero are both accepted and ignored.
    list->SetSelected(-1, 1);
    EXPECT_EQ(list->GetSelected(99), 0u);
    EXPECT_EQ(list->GetSelected(-1), 0u);
}

TEST_F(ThreeStateListTest, TheOnlyTickedItemStaysWhenOneIsRequired)
{
    list->SetNeedOneSelectState(true);
    list->SetSelected(0, 1);
    // Item 0 is the single ticked one, so the rule refuses the click before the owner is
    // consulted.
    ClickIcon(0);
    EXPECT_EQ(list->GetSelected(0), 1u);
    EXPECT_TRUE(owner.asked.empty()) << "no question for a switch that cannot happen";

    // With a second item ticked, item 0 may be cleared again, and now the owner is asked for state
    // 0.
    list->SetSelected(1, 1);
    ClickIcon(0);
    EXPECT_EQ(States(), (std::vector<unsigned>{0, 1, 0, 0}));
    EXPECT_EQ(owner.asked, (std::vector<std::pair<int, unsigned>>{{0, 0}}));

    // A double click on the icon is one click: the platform's second press
    // comes before the double click itself, both within the interval.
    const QPoint at = list->StateIconRect(2).center();
    const QPoint global = list->viewport()->mapToGlobal(at);
    const ulong start = 100000;
    // The second press comes 120 ms after the first. If it counted as a click of its own, item 2
    // would go from 0 to 1 and back to 0.
    const struct {
        QEvent::Type type;
        ulong time;
    } events[] = {{QEvent::MouseButtonPress, start},
                  {QEvent::MouseButtonRelease, start + 40},
                  {QEvent::MouseButtonPress, start + 120},
                  {QEvent::MouseButtonDblClick, start + 120},
                  {QEvent::MouseButtonRelease, start + 160}};
    for (const auto& e : events) {
        const bool down = e.type != QEvent::MouseButtonRelease;
        QMouseEvent event(e.type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Fixed times keep the spacing of the presses independent of how fast the test runs.
        event.setTimestamp(e.time);
        // Delivery is synchronous, so the state can be checked right after the loop.
        QApplication::sendEvent(list->viewport(), &event);
    }
    EXPECT_EQ(list->GetSelected(2), 1u);
}

TEST_F(ThreeStateListTest, VirtualModeKeepsTheStatesInTheArray)
{
    // Switches the list over from the item mode chosen in SetUp. The count is then independent of
    // the four tree items, and index 4 is valid.
    list->Init(true);
    list->SetCount(5);
    list->SetSelected(1, 1);
    list->SetSelected(4, 2);
    // Shrinking cuts off entries 3 and 4 and leaves the others alone: entry 1 reads 2 * 0x1000 for
    // state 1, entry 2 reads 0x1000 for state 0.
    list->SetCount(3);
    EXPECT_EQ(list->GetState(1), 2u * 0x1000);
    EXPECT_EQ(list->GetState(2), 1u * 0x1000);
    EXPECT_EQ(list->GetSelected(4), 0u) << "dropped with the last entries";
    // Growing again must not bring back the state 2 that entry 4 held before.
    list->SetCount(5);
    EXPECT_EQ(list->GetSelected(4), 0u) << "new entries hold state 0";
    EXPECT_EQ(list->GetSelected(1), 1u);

    ClickIcon(0);
    EXPECT_EQ(list->GetState(0), 2u * 0x1000);
    // Zero means that nothing was stored, since even state 0 would be kept as 0x1000.
    EXPECT_EQ(list->topLevelItem(0)->data(0, CThreeStateListCtrl::StateRole).toUInt(), 0u)
        << "the items keep nothing in virtual mode";

    // A negative count empties the array. GetState then gives 0, which stands for no entry, while
    // GetSelected still reports state 0.
    list->SetCount(-1);
    EXPECT_EQ(list->GetState(0), 0u);
    EXPECT_EQ(list->GetSelected(0), 0u);
}

}  // namespace
