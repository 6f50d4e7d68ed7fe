/*
 * Checks the tool-tip grid window against a real table of 120 rows by 6 columns. The fixture hooks
 * window and table together, feeds in an audit result, and reads the outcome back from the flags
 * in the table's cells and from the tip text. The first test moves the focus through named and
 * unnamed cells; the second builds the edit menu afresh for each question, so a menu item reflects
 * the table's state at that moment.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "script/AuditResult.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Tessilon::CToolTipTableWnd;

struct AuditWindow {
    AuditWindow() : table(new ZelkorTable::StyleManager(), "SB", "设备卡片")
    {
        table.OnNewTable(120, 6, 0, 0);
        host.resize(600, 400);
        EXPECT_TRUE(window.Create(&host, 100));
        window.SetTable(&table);
        window.Init();
    }
    // One error naming (2, 3) and (5, 3), one warning naming (105, 1).
    void Audit()
    {
        auto* error = new CAuditResult::AuditInfo("原值过高<img src=x>&");
        error->AddCell(&table, 3, 2);
        error->AddCell(&table, 3, 5);
        auto* warning = new CAuditResult::AuditInfo("备注为空");
        warning->AddCell(&table, 1, 105);
        warning->AddCell(&table, 99, 999);  // outside the table
        window.SetAuitResult(new CAuditResult("SB", {error}, {warning}));
    }
    // The run flags of the cells: 1 highlighted, 2 marked, 0 none.
    std::vector<int> Flags(const std::vector<CPoint>& cells)
    {
        std::vector<int> flags;
        for (CPoint cell : cells) {
            const CCell* c = table.GetCellPtr(cell.y, cell.x);
            // The error flag is asked first, so a cell carrying both flags counts as highlighted.
            // The point's y is the row and x the column.
            flags.push_back(c->IsAuditError() ? 1 : c->IsReasonAuditError() ? 2 : 0);
        }
        return flags;
    }
    CTable table;
    QWidget host;
    CToolTipTableWnd window;
};

TEST(ToolTipTableWnd, AuditCellsAreMarkedHighlightedWithTheFocusAndCleared)
{
    AuditWindow w;
    const std::vector<CPoint> cells = {{3, 2}, {3, 5}, {1, 105}, {0, 0}};
    w.Audit();
    EXPECT_EQ((std::vector<int>{2, 2, 2, 0}), w.Flags(cells));
    EXPECT_EQ("", w.window.GetShownTip());

    w.window.SetFocusCell(CPoint(3, 2));
    // Focus on one cell of a message highlights the message's other cells too: (3, 5) turns to 1
    // along with (3, 2), while the warning's cell stays at 2.
    EXPECT_EQ((std::vector<int>{1, 1, 2, 0}), w.Flags(cells));
    // The tip is HTML, so the message's own markup characters must arrive as entities; otherwise
    // the img tag would be taken as an element.
    EXPECT_EQ("错误信息:<br><hr color=red><br><font color=black>原值过高&lt;img src=x&gt;&amp;</font>",
              w.window.GetShownTip());
    w.window.SetFocusCell(CPoint(3, 2));  // the same cell again: hidden
    EXPECT_EQ("", w.window.GetShownTip());

    w.window.SetFocusCell(CPoint(1, 105));
    EXPECT_EQ((std::vector<int>{2, 2, 1, 0}), w.Flags(cells));
    w.window.SetFocusCell(CPoint(0, 0));
    EXPECT_EQ((std::vector<int>{2, 2, 2, 0}), w.Flags(cells));
    EXPECT_EQ("", w.window.GetShownTip());

    w.window.ClearAuitResult();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), w.Flags(cells));

    // A later audit's result takes the earlier one's marks away: the cells
    // it no longer names are plain again.
    w.Audit();
    auto* left = new CAuditResult::AuditInfo("原值过高");
    left->AddCell(&w.table, 3, 2);
    w.window.SetAuitResult(new CAuditResult("SB", {left}, {}));
    EXPECT_EQ((std::vector<int>{2, 0, 0, 0}), w.Flags(cells));
    w.window.SetFocusCell(CPoint(3, 5));
    EXPECT_EQ("", w.window.GetShownTip()) << "no message of the earlier audit";
}

TEST(ToolTipTableWnd, TheEditMenuFollowsTheTableAndTheSelection)
{
    AuditWindow w;
    const auto enabled = [&](unsigned id) {
        std::unique_ptr<QMenu> menu(w.window.NewEditMenu());
        return menu->findChild<QAction*>(QString::number(id))->isEnabled();
    };
    // The rectangle's corners are inclusive: 1,1,1,1 is a single cell, 1,1,2,1 is two cells side
    // by side. Counting needs more than one.
    w.table.m_SelectedRange = CRect(1, 1, 1, 1);
    EXPECT_FALSE(enabled(CToolTipTableWnd::ID_EDIT_COUNT));
    w.table.m_SelectedRange = CRect(1, 1, 2, 1);
    EXPECT_TRUE(enabled(CToolTipTableWnd::ID_EDIT_COUNT));
    w.table.SetCellValue(0, 0, "1");
    EXPECT_FALSE(enabled(CTableEditWnd::ID_EDIT_REDO));

    w.table.SetReadOnly(true);
    for (unsigned id : {CTableEditWnd::ID_EDIT_UNDO, CTableEditWnd::ID_EDIT_REDO, CTableEditWnd::ID_EDIT_PASTE})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(CTableEditWnd::ID_EDIT_COPY));

    w.window.OnCommand(CToolTipTableWnd::ID_EDIT_SELECT_ALL);
    // The last column and row of a 6 by 120 table are 5 and 119.
    EXPECT_EQ(CRect(0, 0, 5, 119), w.table.m_SelectedRange);
}

}  // namespace
