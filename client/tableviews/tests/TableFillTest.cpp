// The schema written into table rows, and the period button.

#include <memory>

#include <gtest/gtest.h>

#include "client/tableviews/ButtonTaskTime.h"
#include "client/tableviews/TableFillRoutines.h"
#include "client/tableviews/tests/TableViewsTestSupport.h"
#include "report/tasktime/TaskTime.h"
#include "reportengine/ReportEngine.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// A three-by-three table whose middle row is the template: "[S]" in column 0 marks where the nodes
// go and column 2 holds a cell that each node row should carry over. The rows above and below show
// what must stay outside the expansion.
struct FillTable {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    std::unique_ptr<CTable> table;
    FillTable()
    {
        styles->AddRef();
        table = std::make_unique<CTable>(styles, "Q", "查询");
        table->OnNewTable(3, 3, 0, 0);
        (void)table->SetCellValue(0, 0, "表头");
        (void)table->SetCellValue(1, 0, "[S]");
        (void)table->SetCellValue(1, 2, "模板");
        (void)table->SetCellValue(2, 0, "表尾");
    }
    ~FillTable()
    {
        // The table goes before the reference taken in the constructor is released, so the style
        // manager is still alive while the table is destroyed.
        table.reset();
        styles->Release();
    }
};

TEST(TableFillTest, SchemaNodesBecomeIndentedRows)
{
    FillTable fill;
    CSelSumSchema schema;
    ASSERT_TRUE(schema.LoadBytes("<selsum name=\"S\"><node id=\"1\" name=\"A\" logicexpr=\"a\">"
                                 "<node id=\"2\" name=\"A1\" logicexpr=\"b\"/></node>"
                                 "<node id=\"3\" name=\"B\" logicexpr=\"c\"/></selsum>"));
    CTable& t = *fill.table;
    // The three nodes take the place of the one template row, so 3 - 1 + 3 gives 5 rows. A column
    // for the conditions is inserted at 1, which makes 4 columns and moves the template's cell
    // from column 2 to 3.
    EXPECT_EQ(1, ExpandTreeIntoTableRows(&t, 1, 0, &schema));
    ASSERT_EQ(5, t.GetRowCount());
    ASSERT_EQ(4, t.GetColumnCount());
    EXPECT_EQ("表头", t.GetCellValue(0, 0));
    // Rows follow the nodes depth first, and a child is indented by two spaces, so A1 under A sits
    // between A and B.
    const char* names[] = {"A", "  A1", "B"};
    const char* conditions[] = {"a", "b", "c"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(names[r], t.GetCellValue(1 + r, 0)) << r;
        EXPECT_EQ(conditions[r], t.GetCellValue(1 + r, 1)) << r;
        EXPECT_EQ("模板", t.GetCellValue(1 + r, 3)) << r;  // the template row's cells
        EXPECT_EQ(2, ReportEngine::GetCellFill(&t.GetCell(1 + r, 1)) & 2) << r;
    }
    EXPECT_EQ("表尾", t.GetCellValue(4, 0));
    EXPECT_TRUE(t.IsColHidden(1));
    EXPECT_TRUE(t.IsEmptyCol(0));
}

TEST(TableFillTest, ASchemaWithoutNodesOnlyDropsTheTemplate)
{
    FillTable fill;
    CSelSumSchema schema;
    ASSERT_TRUE(schema.LoadBytes("<selsum name=\"S\"/>"));
    // With no nodes 3 - 1 + 0 leaves 2 rows, and the footer moves up to row 1. The hidden
    // condition column is inserted all the same.
    EXPECT_EQ(1, ExpandTreeIntoTableRows(fill.table.get(), 1, 0, &schema));
    EXPECT_EQ(2, fill.table->GetRowCount());
    EXPECT_EQ(4, fill.table->GetColumnCount());
    EXPECT_TRUE(fill.table->IsColHidden(1));
    EXPECT_EQ("表尾", fill.table->GetCellValue(1, 0));
}

TEST(ButtonTaskTimeTest, CaptionWithAndWithoutDocumentAndPeriod)
{
    CButtonTaskTime button;
    button.setText(QStringLiteral("单位(1/2)"));
    EXPECT_EQ("单位(1/2)", button.GetCaption().toStdString());
    EXPECT_EQ(QColor(0, 0, 0xEE), button.GetTextColor());
    EXPECT_TRUE(button.font().underline());
    TableViewsTest::OpenDemoTask demo;
    button.SetDocument(&demo.doc);
    ASSERT_NE(nullptr, demo.doc.GetCurTaskTime());
    EXPECT_TRUE(button.GetCaption().startsWith(QStringLiteral("时间:"))) << button.GetCaption().toStdString();
    // The document stays attached but has no period now, so the caption is the prompt to choose
    // one and not the text set at the start.
    demo.doc.SetCurrentTaskTime(nullptr);
    EXPECT_EQ("选择时间", button.GetCaption().toStdString());
    // The text follows the caption when the button paints.
    button.resize(120, 22);
    (void)button.grab();
    EXPECT_EQ("选择时间", button.text().toStdString());
}

}  // namespace
