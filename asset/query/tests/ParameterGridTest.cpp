// The parameter grid over the fixture: one typed item per parameter with
// the ids of their positions, defaults converted safely, option lists from
// the definition or its statement, a failed read shown and not kept, and
// a user's change kept as the parameter's value and sent to the host.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include "asset/query/tests/KestruneTestApp.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/ParameterGrid.h"
#include "asset/query/ParameterTrees.h"
#include "asset/query/PropertyGridItemTree.h"
#include "asset/query/QueryModule.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace {

using Kestrune::ParameterGridWnd;
using Node = Tessilon::ITreeNodeBuilder::Node;

// The host's main window: the messages it hears.
class MessageWindow : public QMainWindow {
public:
    // Each entry is the parameter's position (WParam) and its new text, copied out because the
    // pointer in LParam belongs to the sender.
    std::vector<std::pair<std::uintptr_t, std::string>> changes;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QMainWindow::event(event);
        auto* message = static_cast<WindowMessageEvent*>(event);
        // Window messages other than 1225 are answered too, but leave no entry, so the tests can
        // count changes exactly.
        if (message->Message() == 1225)
            changes.emplace_back(message->WParam(), reinterpret_cast<const char*>(message->LParam()));
        return true;
    }
};

class GridHost : public MysqlKestruneParam {
public:
    void GetContextProperties(IProperties*) override {}
    IUnit* GetUnitManager() override { return nullptr; }
};

class ParameterGridTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        KestruneTest::App();
        DatabaseTest::SetUp();
        Run("CREATE TABLE query_param (id INT PRIMARY KEY, name VARCHAR(50), caption VARCHAR(50), type VARCHAR(10), "
            "definition TEXT, multiselect VARCHAR(10))");
        Run("CREATE TABLE query_param_members (queryid INT, ParamID INT)");
        host.m_pMainWindow = &window;
        Kestrune::SetHostParam(&host);
    }
    void TearDown() override
    {
        Kestrune::QueryParameterCache::Release(&host);
        Kestrune::SetHostParam(nullptr);
        DatabaseTest::TearDown();
    }

    // Type 1 marks a query and queryid links it to its rows in query_param_members; the tests use
    // type 0 for a node that is no query.
    static Node QueryNode(const char* queryId)
    {
        Node node;
        node.id = "2";
        node.props.SetString("type", "1");
        node.props.SetString("queryid", queryId);
        return node;
    }

    // Null stands for a grid without categories, which differs from a category without items.
    PropertyGridItem* Category(ParameterGridWnd& grid)
    {
        const auto& categories = grid.GetGrid()->GetCategories();
        return categories.empty() ? nullptr : categories.front();
    }

    // The application comes before the windows below.
    struct App {
        App() { KestruneTest::App(); }
    } app;
    RecordingMessageSink messages;
    // Members are built in this order and before SetUp runs, so App() in SetUp would be too late
    // for this widget.
    MessageWindow window;
    GridHost host;
};

TEST_F(ParameterGridTest, EachParameterGetsTheItemOfItsTypeAndItsPosition)
{
    // Each row tries one type or one awkward default: type 0 is text, 1 a date, 2 a whole number,
    // 3 a decimal, 5 a list from a statement and 6 a list written out. Types 7, -1 and abc are
    // unknown to the grid.
    Run("INSERT INTO query_param VALUES "
        "(1, 'a', '文本', '0', 'x', NULL), (2, 'b', '七', '7', '', '0'), (3, 'c', '整数', '2', 'abc', '0'), "
        "(4, 'd', '大数', '2', '99999999999', '0'), (5, 'e', '小数', '3', '2.5', '0'), "
        "(6, 'f', '逗号', '3', '2,5', '0'), (7, 'g', '负', '-1', '', '0'), (8, 'h', '字', 'abc', '', '0'), "
        "(9, 'opts301', '选项', '6', 'B||A|B|', '1'), (10, 'i', '日期', '1', NULL, '0'), "
        "(11, 'opts302', '语句', '5', 'select name from query_param where id < 3 order by id', '0')");
    // All eleven belong to the query, so an item's position is the parameter's id less one: id 9
    // sits at position 8.
    Run("INSERT INTO query_param_members VALUES (301, 1), (301, 2), (301, 3), (301, 4), (301, 5), (301, 6), "
        "(301, 7), (301, 8), (301, 9), (301, 10), (301, 11)");
    ParameterGridWnd grid;
    Node node = QueryNode("301");
    grid.LoadParameters(&node);
    ASSERT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    PropertyGridItem* category = Category(grid);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->GetCaption(), QStringLiteral("参数集合"));

    // Positions 1, 6 and 7 are left out but still counted, so 整数 stays at 2. The shown values
    // follow from the defaults: abc gives 0, 99999999999 stops at the largest 32-bit integer, 2.5
    // gets two places, and 2,5 is read up to the comma and becomes 2.00.
    const struct {
        int position;
        PropertyGridItem::Kind kind;
        const char* caption;
        const char* shown;
    } items[] = {
        {0, PropertyGridItem::Text, "文本", "x"},        {2, PropertyGridItem::Number, "整数", "0"},
        {3, PropertyGridItem::Number, "大数", "2147483647"}, {4, PropertyGridItem::Decimal, "小数", "2.50"},
        {5, PropertyGridItem::Decimal, "逗号", "2.00"},  {8, PropertyGridItem::Tree, "选项", ""},
        {10, PropertyGridItem::Tree, "语句", ""},
    };
    // Seven listed items and the date make eight, which is eleven rows less the three unknown
    // types.
    ASSERT_EQ(category->GetChildren().size(), std::size(items) + 1) << "types 7, -1 and abc get no item";
    for (const auto& one : items) {
        PropertyGridItem* item = grid.GetGrid()->FindItem(ParameterGridWnd::ID_FIRST_PARAMETER + one.position);
        ASSERT_NE(item, nullptr) << one.caption;
        EXPECT_EQ(item->GetKind(), one.kind) << one.caption;
        EXPECT_EQ(item->GetCaption(), QString::fromUtf8(one.caption));
        EXPECT_EQ(item->GetValue(), QString::fromUtf8(one.shown)) << one.caption;
    }
    PropertyGridItem* date = grid.GetGrid()->FindItem(ParameterGridWnd::ID_FIRST_PARAMETER + 9);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetKind(), PropertyGridItem::Date);
    // Only the length is checked, as the value depends on the day of the run.
    EXPECT_EQ(date->GetValue().size(), 10) << "today, yyyy-mm-dd";

    // The option trees: the pieces of the definition, the statement's rows.
    Kestrune::CXTPPropertyGridItemTree* list = grid.GetTreeItem(ParameterGridWnd::ID_FIRST_PARAMETER + 8);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsMultiSelect());
    EXPECT_EQ(list->GetTreeBuilder(), Kestrune::ListTreeBuilderRegistry::GetInstance().Find("opts301"));
    Tessilon::ITreeNodeBuilder::NodeList roots;
    list->GetTreeBuilder()->GetRootNodes(roots);
    // B||A|B| holds B, A and B again with empty pieces among them; the empty ones and the repeated
    // B are dropped, and A comes first although B is written first.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots.front()->id, "A");
    Tessilon::ITreeNodeBuilder::NodeList rows;
    ASSERT_NE(Kestrune::ListTreeBuilderRegistry::GetInstance().Find("opts302"), nullptr);
    Kestrune::ListTreeBuilderRegistry::GetInstance().Find("opts302")->GetRootNodes(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front()->id, "a");

    // A change becomes the value, goes to the host and shows on a refill.
    PropertyGridItem* text = grid.GetGrid()->FindItem(ParameterGridWnd::ID_FIRST_PARAMETER);
    // Holds a quote and a whole SQL statement, which must reach the host and the refilled grid
    // character for character.
    text->ChangeByUser(QStringLiteral("y'); drop table query_param; --"));
    ASSERT_EQ(window.changes.size(), 1u);
    EXPECT_EQ(window.changes[0].first, 0u);
    EXPECT_EQ(window.changes[0].second, "y'); drop table query_param; --");
    // The same node again: the default x would show here if the change had not been kept.
    grid.LoadParameters(&node);
    EXPECT_EQ(grid.GetGrid()->FindItem(ParameterGridWnd::ID_FIRST_PARAMETER)->GetValue(),
              QStringLiteral("y'); drop table query_param; --"));
}

TEST_F(ParameterGridTest, AFailedReadIsShownAndTriedAgain)
{
    Run("INSERT INTO query_param VALUES (1, 'ok302', '好', '6', 'A|B', '0')");
    // Moving the link table away makes the read of the parameters fail, and the message shown
    // names the missing table.
    Run("RENAME TABLE query_param_members TO members_away");
    ParameterGridWnd grid;
    Node node = QueryNode("302");
    grid.LoadParameters(&node);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("query_param_members"), std::string::npos) << messages.Texts()[0];
    ASSERT_NE(Category(grid), nullptr);
    EXPECT_TRUE(Category(grid)->GetChildren().empty());

    Run("RENAME TABLE members_away TO query_param_members");
    Run("INSERT INTO query_param_members VALUES (302, 1)");
    // Loads without releasing the cache in between, so an empty result kept from the failure would
    // leave the category without its one item.
    grid.LoadParameters(&node);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(Category(grid)->GetChildren().size(), 1u) << "nothing was kept from the failed read";

    // A node that is no query, and one without parameters.
    Node root;
    // A node that is no query leaves the grid with no category at all, while a query without
    // parameters has an empty one.
    root.props.SetString("type", "0");
    grid.LoadParameters(&root);
    EXPECT_EQ(Category(grid), nullptr);
    Node none = QueryNode("303");
    grid.LoadParameters(&none);
    ASSERT_NE(Category(grid), nullptr);
    EXPECT_TRUE(Category(grid)->GetChildren().empty());
}

TEST_F(ParameterGridTest, AFailedOptionListStaysItsOwn)
{
    // The failing statement belongs to the first parameter, so the two after it show that loading
    // goes on.
    Run("INSERT INTO query_param VALUES (1, 'bad304', '坏', '5', 'select nothing from nowhere', '0'), "
        "(2, 'ok304', '好', '6', 'A|B', '0'), (3, 'n304', '数', '2', '7', '0')");
    Run("INSERT INTO query_param_members VALUES (304, 1), (304, 2), (304, 3)");
    ParameterGridWnd grid;
    Node node = QueryNode("304");
    grid.LoadParameters(&node);
    ASSERT_EQ(messages.Texts().size(), 1u) << "the server's error, once";
    EXPECT_NE(messages.Texts()[0].find("nowhere"), std::string::npos) << messages.Texts()[0];
    ASSERT_NE(Category(grid), nullptr);
    ASSERT_EQ(Category(grid)->GetChildren().size(), 3u) << "every parameter keeps its item";
    EXPECT_EQ(grid.GetGrid()->FindItem(ParameterGridWnd::ID_FIRST_PARAMETER + 2)->GetValue(), QStringLiteral("7"));
    // Gives 0 for a missing builder as well as for one without roots, so the check on bad304
    // allows either.
    const auto roots = [](const char* name) {
        Tessilon::ITreeNodeBuilder::NodeList nodes;
        if (auto* builder = Kestrune::ListTreeBuilderRegistry::GetInstance().Find(name))
            builder->GetRootNodes(nodes);
        return nodes.size();
    };
    EXPECT_EQ(roots("bad304"), 0u);
    EXPECT_EQ(roots("ok304"), 2u);
}

TEST_F(ParameterGridTest, TheGridTakesTheLookOfThePaneSetting)
{
    // The pane setting of the asset line's theme file: 2 without it.
    EXPECT_EQ(ParameterGridWnd().GetGrid()->GetPaintTheme(), 3);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next grid is made. Pane 1 gives paint theme 2, just as the default pane 2 gave 3 above.
    std::ofstream(home.folder / "windowtheme.ini", std::ios::binary) << "[WindowTheme]\r\ntheme=2\r\npane=1\r\n";
    EXPECT_EQ(ParameterGridWnd().GetGrid()->GetPaintTheme(), 2);
}

}  // namespace
