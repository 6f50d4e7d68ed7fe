// The base of the client's property panes: the grid child, the theme of
// the profile's pane setting and a pane that refuses its grid (the value
// changes reaching a pane run in the quick query's window test).

#include <gtest/gtest.h>

#include "client/analysis/quickquery/PropertyGridWnd.h"
#include "client/tableviews/InputChildFrame.h"
#include "platform/ui/qt/PropertyGrid.h"

namespace {

class TestGridWnd : public Quarne::CPropertyGridWnd {
public:
    bool refuse = false;

protected:
    bool InitGrid() override
    {
        PropertyGridItem* category = m_pGrid->AddCategory(QStringLiteral("属性"));
        (void)m_pGrid->AddItem(category, 7, PropertyGridItem::Text, QStringLiteral("名称"));
        return !refuse;
    }
};

// The application's translation of the profile, as CQuorbinApp installs it:
// the pane setting 1 gives the pane theme 5, 2 gives 1.
int g_paneTheme = 0;

class PropertyGridWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quarne::CInputChildFrame::s_pWindowTheme = [](int&, int& pane) { pane = g_paneTheme; };
    }
    void TearDown() override { Quarne::CInputChildFrame::s_pWindowTheme = nullptr; }
};

TEST_F(PropertyGridWnd, TheGridFillsTheWindowInTheThemeOfThePaneSetting)
{
    struct Case {
        int paneTheme;  // what the profile's setting was translated to
        int gridTheme;
    };
    // 5 and 1 are the settings 1 and 2; 0 the application's preset, which
    // no setting names.
    for (const Case& c : {Case{5, 2}, Case{1, 3}, Case{0, 0}}) {
        g_paneTheme = c.paneTheme;
        TestGridWnd window;
        ASSERT_TRUE(window.Create());
        PropertyGrid* grid = window.findChild<PropertyGrid*>(QStringLiteral("283"));
        ASSERT_EQ(grid, window.GetGrid());
        EXPECT_EQ(grid->GetPaintTheme(), c.gridTheme) << c.paneTheme;
        ASSERT_NE(grid->FindItem(7), nullptr) << "filled by the pane";
        window.resize(240, 300);
        window.show();
        EXPECT_EQ(grid->geometry(), window.rect());
    }

    // Without the application the setting's default 2 holds.
    Quarne::CInputChildFrame::s_pWindowTheme = nullptr;
    TestGridWnd window;
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetGrid()->GetPaintTheme(), 3);
}

TEST_F(PropertyGridWnd, APaneThatRefusesItsGridFailsTheCreation)
{
    TestGridWnd window;
    window.refuse = true;
    EXPECT_FALSE(window.Create());
    EXPECT_EQ(window.GetGrid(), nullptr);
    EXPECT_EQ(window.findChild<PropertyGrid*>(), nullptr) << "no half-filled grid stays";
}

}  // namespace
