// Data binding: design mode against a model, values in each content mode,
// editability, dictionary display, clearing the data area and float rows.

#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "table/CommandMacro.h"
#include "table/DesignRows.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"

using TableTest::FloatModel;
using TableTest::MakeTable;
using TableTest::RecordingListener;

namespace {

// CCell::m_nDispContent is process-wide: every test puts it back.
class DispContent {
public:
    explicit DispContent(int mode) : m_old(CCell::m_nDispContent) { CCell::m_nDispContent = mode; }
    ~DispContent() { CCell::m_nDispContent = m_old; }

private:
    int m_old;
};

void SetStyleKeys(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// A table with a head row and a float template at physical row 2:
// displayed rows 0 head, 1, 2 template, 3-4 its float rows, 5.
struct BoundTable {
    std::unique_ptr<CTable> table = MakeTable(3, 2, 1, 0);
    std::unique_ptr<FloatModel> model;

    explicit BoundTable(int floatRows = 2)
    {
        table->SetFloatTemplateRow(2, true);
        model = std::make_unique<FloatModel>(*table, std::map<int, int>{{2, floatRows}});
        table->SetTableModel(model.get());
    }
};

TEST(TableBindingTest, ModeAndModelDecideWhereRowsAndValuesComeFrom)
{
    BoundTable b;
    CTable& t = *b.table;
    EXPECT_EQ(t.GetRowCount(), 6);
    EXPECT_EQ(t.GetInnerRowCount(), 4);
    b.model->SetCellValue(3, 1, "12.5");
    EXPECT_EQ(t.GetCellValue(3, 1), "12.5");
    EXPECT_EQ(t.SetCellValue(4, 0, "甲"), 4);
    EXPECT_EQ(b.model->GetCellValue(4, 0), "甲");
    EXPECT_EQ(&t.GetCell(4, 1), &t.GetCell(2, 1));  // float rows share the template's cells
    EXPECT_EQ(t.GetCellPtr(6, 0), nullptr);
    EXPECT_EQ(t.GetRowProperty(3, "test"), "p3");

    t.SetDesignMode(true);  // the design again, cells and values untouched
    EXPECT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(t.GetCellValue(3, 1), "");
    EXPECT_EQ(t.GetRowProperty(3, "test"), "p3");  // asked whenever a model is set
    EXPECT_FALSE(t.IsFloatRow(3));
    t.SetDesignMode(false);
    EXPECT_TRUE(t.IsFloatRow(3));

    t.SetTableModel(nullptr);
    EXPECT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(t.GetRowProperty(3, "test"), "");
}

TEST(TableBindingTest, ReadOnlyFlagReachesTheModel)
{
    auto table = MakeTable(2, 2);
    table->SetReadOnly(true);
    FloatModel model(*table, {});
    table->SetTableModel(&model);
    EXPECT_TRUE(model.m_bReceivedReadOnly);
    table->SetReadOnly(false);
    EXPECT_FALSE(model.m_bReceivedReadOnly);
    EXPECT_FALSE(table->IsReadOnly());
    model.m_bModelReadOnly = true;
    EXPECT_TRUE(table->IsReadOnly());
    table->SetDesignMode(true);
    EXPECT_TRUE(table->IsReadOnly());  // design mode does not matter
}

TEST(TableBindingTest, ContentModesOfAnUnboundTable)
{
    auto table = MakeTable(1, 2, 1, 0);  // row 0 head, row 1 data
    CCell& stored = table->GetCell(1, 0);
    stored.SetText("100");
    stored.SetName("QY");
    stored.SetDescription("资产");
    stored.SetAttribute(CCell::ATTR_CONVERT, true);
    table->GetCell(0, 0).SetText("标题");
    SetStyleKeys(*table, 1, 1, {{"a", "text"}, {"b", "5"}});

    struct Case {
        int mode;
        const char* stored;
        const char* nameless;
    };
    const Case cases[] = {
        {0, "100", ""},
        {1, "QY", ""},
        {2, "0", "0"},
        {3, "资产", ""},
        {4, "QY/+%N20.2", "B1/+C5"},  // the label stands in for a missing name
        {5, "N20.2", "C5"},
        {9, "100", ""},
    };
    for (const Case& c : cases) {
        DispContent mode(c.mode);
        EXPECT_EQ(table->GetCellValue(1, 0), c.stored) << c.mode;
        EXPECT_EQ(table->GetCellValue(1, 1), c.nameless) << c.mode;
        EXPECT_EQ(table->GetCellValue(0, 0), "标题") << c.mode;  // not stored: its text in every mode
    }
}

TEST(TableBindingTest, SettingTextsInContentModes)
{
    auto table = MakeTable(1, 1, 1, 0);
    {
        DispContent mode(0);
        EXPECT_EQ(table->SetCellValue(1, 0, "  12  "), 1);
        EXPECT_EQ(table->GetCell(1, 0).GetText(), "  12");
    }
    {
        DispContent mode(1);
        table->SetCellValue(1, 0, "  QY  ");
        table->SetCellValue(0, 0, " 标题 ");  // not stored: the text, not the name
        EXPECT_EQ(table->GetCell(1, 0).GetName(), "QY");
        EXPECT_EQ(table->GetCell(0, 0).GetText(), " 标题");
        EXPECT_EQ(table->GetCell(0, 0).GetName(), "");
    }
    {
        DispContent mode(2);
        EXPECT_EQ(table->SetCellValue(1, 0, "99"), 1);
        EXPECT_EQ(table->GetCell(1, 0).GetText(), "  12");
    }

    // A merged area takes texts at its owner.
    auto merged = MakeTable(2, 2);
    merged->CreateMergedArea(CRect(0, 0, 1, 1));
    merged->SetCellValue(1, 1, "合");
    EXPECT_EQ(merged->GetCell(0, 0).GetText(), "合");
    EXPECT_EQ(merged->GetCellValue(1, 0), "合");
}

TEST(TableBindingTest, VariantValuesFollowTheCellType)
{
    auto table = MakeTable(1, 3);
    SetStyleKeys(*table, 0, 0, {{"d", "2"}});
    SetStyleKeys(*table, 0, 1, {{"a", "text"}});
    SetStyleKeys(*table, 0, 2, {{"a", "date"}});
    struct Case {
        int col;
        Variant value;
        const char* text;
    };
    const Case cases[] = {
        {0, Variant(1234.567), "1234.57"},
        {0, Variant("12"), ""},          // a string into a numeric cell
        {1, Variant(3.5), ""},           // a double into a text cell
        {1, Variant("甲乙  "), "甲乙"},
        {2, Variant(" 2024/3/5 "), "2024-03-05"},
        {2, Variant("99"), "1999-12-01"},  // a year alone: 1 December
        {2, Variant("19990101"), "1999-01-01"},
        {2, Variant("不是日期"), ""},
    };
    for (const Case& c : cases) {
        table->GetCell(0, c.col).SetText("old");
        Variant value = c.value;
        EXPECT_EQ(table->SetCellValue(0, c.col, value), 0);
        EXPECT_EQ(table->GetCell(0, c.col).GetText(), c.text) << c.col << " " << c.value.ToString();
    }
}

TEST(TableBindingTest, EditabilityUnbound)
{
    auto table = MakeTable(2, 2, 1, 0);
    table->CreateMergedArea(CRect(0, 1, 1, 1));
    table->GetCell(2, 1).SetAttribute(CCell::ATTR_READONLY, true);

    EXPECT_TRUE(table->IsCellEditable(1, 0));   // stored owner
    EXPECT_FALSE(table->IsCellEditable(1, 1));  // covered
    EXPECT_FALSE(table->IsCellEditable(0, 0));  // not stored
    EXPECT_FALSE(table->IsCellEditable(2, 1));  // read-only
    EXPECT_FALSE(table->IsCellEditable(9, 0));  // outside
    table->SetDesignMode(true);
    EXPECT_TRUE(table->IsCellEditable(0, 0));
    EXPECT_TRUE(table->IsCellEditable(2, 1));
    EXPECT_FALSE(table->IsCellEditable(1, 1));

    table->SetDesignMode(false);
    table->SetRowHidden(1, true);
    EXPECT_TRUE(table->IsCellEditable(1, 0));  // hidden rows shown
    table->SetShowHiddenRowCol(false);
    EXPECT_FALSE(table->IsCellEditable(1, 0));
}

TEST(TableBindingTest, EditabilityBound)
{
    BoundTable b;
    EXPECT_FALSE(b.table->IsCellEditable(2, 0));  // the template row, whatever the model says
    EXPECT_TRUE(b.table->IsCellEditable(3, 0));
    EXPECT_TRUE(b.table->IsCellEditable(0, 0));   // not stored, yet the model decides
    b.model->m_bEditable = false;
    EXPECT_FALSE(b.table->IsCellEditable(3, 0));
}

TEST(TableBindingTest, DictionaryCellsShowItemNames)
{
    auto table = MakeTable(1, 1);
    ZelkorTable::DictionFactoryImpl factory;
    auto* diction = new ZelkorTable::DictionImpl("HY", "行业");
    diction->AddDictItem("01", "农业");
    factory.AddDiction(diction);
    table->SetDictionFactory(&factory);
    SetStyleKeys(*table, 0, 0, {{"a", "text"}, {"l", "2"}});
    CCell& cell = table->GetCell(0, 0);
    cell.SetDictName("HY");
    cell.SetText("01");

    const std::pair<int, const char*> cases[] = {{0, "01"}, {1, "农业"}, {2, "01 农业"}};
    for (const auto& [displayType, shown] : cases) {
        cell.SetDisplayType(displayType);
        EXPECT_EQ(table->GetCellDisplayValue(0, 0), shown);
    }
    DispContent names(1);
    cell.SetName("HYDM");
    EXPECT_EQ(table->GetCellDisplayValue(0, 0), "HYDM");  // not consulted outside mode 0
}

TEST(TableBindingTest, ClearingTheDataArea)
{
    auto table = MakeTable(2, 2, 1, 1);
    table->GetCell(1, 1).SetText("5");
    table->GetCell(1, 1).SetAuditErrorFlag(1);
    table->GetCell(0, 0).SetText("标题");
    table->SetTableDataModified(true);
    table->m_FocusCell = CPoint(2, 2);
    table->Execute(new ZelkorTable::CommandMacro("m"));
    table->ClearDataArea();
    EXPECT_EQ(table->GetCell(1, 1).GetText(), "");
    EXPECT_FALSE(table->GetCell(1, 1).IsAuditError());
    EXPECT_EQ(table->GetCell(0, 0).GetText(), "标题");
    EXPECT_FALSE(table->CanUndo());
    EXPECT_FALSE(table->GetTableDataModified());
    EXPECT_EQ(table->m_FocusCell, CPoint(1, 1));
    EXPECT_EQ(table->m_SelectedRange, CRect(1, 1, 1, 1));

    BoundTable b;
    b.table->GetCell(1, 0).SetText("design");
    b.model->SetCellValue(1, 0, "v");
    b.table->ClearDataArea();
    EXPECT_EQ(b.model->m_nClears, 1);
    EXPECT_EQ(b.model->GetCellValue(1, 0), "");
    EXPECT_EQ(b.table->GetCell(1, 0).GetText(), "design");  // the design stays
}

TEST(TableBindingTest, FloatRowQueries)
{
    BoundTable b;
    CTable& t = *b.table;
    EXPECT_TRUE(t.IsFloatTable());
    EXPECT_TRUE(t.IsFloatTemplRow(2));
    EXPECT_FALSE(t.IsFloatTemplRow(3));  // a generated row is no template
    EXPECT_FALSE(t.IsFloatTemplRow(99));
    EXPECT_FALSE(t.IsLastFloatRow(2));  // float rows follow it
    EXPECT_FALSE(t.IsLastFloatRow(3));
    EXPECT_TRUE(t.IsLastFloatRow(4));
    EXPECT_FALSE(t.IsLastFloatRow(5));
    EXPECT_EQ(t.OriPhyRowToFloatRow(3), 5);
    int phy = -1, index = -1;
    t.FloatRowToPhyRow(4, phy, index);
    EXPECT_EQ(std::make_pair(phy, index), std::make_pair(2, 2));

    // Float rows are never hidden and carry no page marks of their own.
    t.SetRowHidden(2, true);
    t.SetRowSplitPage(2, true);
    EXPECT_TRUE(t.IsRowHidden(2));
    EXPECT_FALSE(t.IsRowHidden(3));
    EXPECT_FALSE(t.IsRowSplitPage(3));
    t.SetShowHiddenRowCol(false);
    EXPECT_EQ(t.GetRowHeight(3, 0), 85);
    t.SetRowHeight(4, 120);  // sets the template's height
    EXPECT_EQ(t.GetRowHeight(2, 1), 120);

    t.SetDesignMode(true);
    EXPECT_TRUE(t.IsLastFloatRow(2));
}

TEST(TableBindingTest, FirstFloatTemplateRowIsTheDesignsInEitherMode)
{
    // A model whose records stand above the template would move it for a
    // bound table; the design's row is the same in both modes.
    BoundTable b;
    CTable& t = *b.table;
    for (bool design : {false, true}) {
        t.SetDesignMode(design);
        EXPECT_EQ(FirstFloatTemplRow(t), 2);
        EXPECT_EQ(t.IsDesignMode(), design);
        {
            DesignModeGuard guard(t, !design);
            EXPECT_EQ(t.IsDesignMode(), !design);
        }
        EXPECT_EQ(t.IsDesignMode(), design);
    }
    t.SetFloatTemplateRow(2, false);
    EXPECT_EQ(FirstFloatTemplRow(t), -1);
    t.SetFloatTemplateRow(2, true);
    t.SetFloatTemplateRow(1, true);
    EXPECT_EQ(FirstFloatTemplRow(t), 1);
}

TEST(TableBindingTest, InsertingAndDeletingFloatRows)
{
    BoundTable b(0);
    CTable& t = *b.table;
    RecordingListener listener;
    t.AddEventListener(&listener);

    EXPECT_EQ(t.InsertFloatRow(1, 1, 1), -1);  // neither template nor float row
    EXPECT_EQ(t.InsertFloatRow(2, 1, 1), 3);
    EXPECT_EQ(t.InsertFloatRow(3, 1, 1), 4);
    EXPECT_EQ(t.GetRowCount(), 6);
    t.SetCellValue(3, 0, "a");
    t.SetCellValue(4, 0, "b");

    b.model->m_nFailDeleteAfter = 1;  // the second deletion fails
    t.m_FocusCell = CPoint(0, 5);
    t.m_SelectedRange = CRect(0, 5, 1, 5);
    EXPECT_EQ(t.DeleteFloatRow(3, 3), 3);
    EXPECT_EQ(t.GetRowCount(), 5);
    EXPECT_EQ(t.m_FocusCell, CPoint(0, 4));
    EXPECT_EQ(t.m_SelectedRange, CRect(0, 4, 1, 4));
    EXPECT_EQ(listener.m_log, (std::vector<std::string>{"insertRow 3", "insertRow 4", "deleteFloat 2 3 a|"}));

    // Refused in design mode, on a read-only table, off the float rows.
    b.model->m_nFailDeleteAfter = -1;
    EXPECT_EQ(t.DeleteFloatRow(2, 1), -1);
    t.SetReadOnly(true);
    EXPECT_EQ(t.DeleteFloatRow(3, 1), -1);
    EXPECT_EQ(t.InsertFloatRow(2, 1, 1), -1);
    t.SetReadOnly(false);
    t.SetDesignMode(true);
    EXPECT_EQ(t.InsertFloatRow(2, 1, 1), -1);
}

} // namespace
