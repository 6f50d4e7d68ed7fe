// The cell property grid: the items an update makes and fills, what a mixed
// selection blanks, and each edit as one undoable command over the selected
// range, checked by execute, undo and redo against the whole table.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/ui/qt/PropertyGrid.h"
#include "report/ui/CellPropertyGrid.h"
#include "reportengine/ReportEngine.h"
#include "table/CellStyle.h"
#include "table/CommandCellsProperty.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/tests/TableTestSupport.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Every cell of the table as text: what any edit could change.
std::vector<std::string> Snapshot(CTable& table)
{
    std::vector<std::string> cells;
    for (int row = 0; row < table.GetRowCount(); ++row)
        for (int column = 0; column < table.GetColumnCount(); ++column) {
            const CCell& cell = table.GetCell(row, column);
            // The style goes in by address, so two snapshots match only when the cell has the same
            // style object again, not merely one that looks alike.
            cells.push_back(std::to_string(cell.GetAttributes()) + "|" + cell.GetText() + "|" + cell.GetName() + "|" +
                            cell.GetDescription() + "|" + cell.GetDictName() + "|" +
                            std::to_string(cell.GetDisplayType()) + "|" +
                            std::to_string(reinterpret_cast<std::uintptr_t>(cell.GetStyle())));
        }
    return cells;
}

// Counts by undoing. On return the table is back at its oldest state, so a caller that needs the
// edited state must take its snapshot first.
int UndoSteps(CTable& table)
{
    int steps = 0;
    for (; table.CanUndo(); ++steps)
        table.Undo();
    return steps;
}

// Prepares cells with a command and then drops the history, so that steps counted later come from
// the grid alone. The range reads left, top, right, bottom with inclusive ends: CRect(1, 0, 1, 0)
// is the single cell in row 0, column 1.
void SetKeys(CTable& table, CRect cells, std::initializer_list<std::pair<const char*, const char*>> values)
{
    Properties keys;
    for (const auto& [key, value] : values)
        keys.SetString(key, value);
    table.Execute(new ZelkorTable::CommandCellsProperty(&table, cells, keys, nullptr));
    table.ClearCommandQueue();
}

struct CellGrid : ::testing::Test {
    CellGrid()
    {
        // The whole table: columns 0 to 3 and rows 0 to 2.
        SetKeys(*table, CRect(0, 0, 3, 2), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "2"}});
        auto* sex = new ZelkorTable::DictionImpl("XB", "性别");
        // A cell that takes this dictionary gets this length as its text width, which the combo
        // box test checks.
        sex->SetLength(1);
        dictions.AddDiction(sex);
        dictions.AddDiction(new ZelkorTable::DictionImpl("HY", "行业"));
    }

    // The range and the focus cell, its top left corner, must be set before the update, because
    // the grid is handed only the table and reads the selection from it.
    void Select(CRect range)
    {
        table->m_SelectedRange = range;
        table->m_FocusCell = CPoint(range.left, range.top);
        grid.UpdatePropertyGridContent(table.get(), &dictions, 0);
    }
    PropertyGridItem& Item(int id)
    {
        PropertyGridItem* item = grid.GetGrid().FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }
    QStringList Categories() const
    {
        QStringList captions;
        for (PropertyGridItem* category : grid.GetGrid().GetCategories())
            captions << category->GetCaption();
        return captions;
    }

    std::unique_ptr<CTable> table = TableTest::MakeTable(3, 4);
    ZelkorTable::DictionFactoryImpl dictions;
    // Declared after the table and the dictionaries it is given pointers to, so it is destroyed
    // before them.
    CCellPropertyGrid grid;
};

// The items are made once, by the first update. Later updates only fill them, so the query flag of
// the first one decides which items exist.
TEST_F(CellGrid, TheFirstUpdateMakesTheCategoriesOfItsQueryFlag)
{
    grid.UpdatePropertyGridContent(nullptr, nullptr, 0);
    EXPECT_EQ(Categories(), (QStringList{U("内容"), U("存储"), U("录入方式"), U("格式"), U("边框")}));
    EXPECT_EQ(grid.GetGrid().FindItem(163), nullptr);
    EXPECT_EQ(Item(130).GetNumber(), 10);  // no table: the items keep their first values
    // A query flag over a grid made without it finds no query items.
    Select(CRect(0, 0, 0, 0));
    grid.UpdatePropertyGridContent(table.get(), nullptr, 1);
    EXPECT_EQ(grid.GetGrid().FindItem(163), nullptr);

    // A fresh grid is needed, since the other one has already made its items without the query
    // category.
    CCellPropertyGrid query;
    query.UpdatePropertyGridContent(table.get(), nullptr, 1);
    ASSERT_FALSE(query.GetGrid().GetCategories().empty());
    EXPECT_EQ(query.GetGrid().GetCategories()[0]->GetCaption(), U("查询属性"));
    // The five categories listed above, with the query category in front.
    EXPECT_EQ(query.GetGrid().GetCategories().size(), 6u);
    EXPECT_EQ(query.GetGrid().FindItem(166)->GetValue(), U("求总和"));
    EXPECT_EQ(query.GetGrid().FindItem(169)->GetValue(), U("是"));
    EXPECT_EQ(query.GetGrid().FindItem(130)->objectName(), QStringLiteral("130"));
}

TEST_F(CellGrid, AnUpdateShowsTheAnchorAndBlanksWhatTheSelectionDoesNotShare)
{
    Properties font;
    LogFont nine = table->GetCell(0, 0).GetFont();
    nine.lfHeight = 9;
    // The keys are empty and a font is given, so this command changes the font alone.
    table->Execute(new ZelkorTable::CommandCellsProperty(table.get(), CRect(0, 0, 0, 0), font, &nine));
    // Column 1 now differs from column 0 in alignment and top border, the two items expected to go
    // blank when both cells are selected.
    SetKeys(*table, CRect(1, 0, 1, 0), {{Keys::PROP_halign, "right"}, {Keys::PROP_topBorder, "false"}});
    table->GetCell(0, 0).SetName("HBZJ");
    Select(CRect(0, 0, 0, 0));
    EXPECT_EQ(Item(129).GetValue(), U("数值"));
    EXPECT_EQ(Item(136).GetNumber(), 2);
    EXPECT_EQ(Item(142).GetValue(), U("真"));
    EXPECT_EQ(Item(145).GetValue(), QStringLiteral("HBZJ"));
    // The height 9 set above is shown as -12: 9 * 96 / 72 = 12 pixels, negative as a LOGFONT
    // character height is.
    EXPECT_EQ(Item(159).GetFont().lfHeight, -12);
    EXPECT_FALSE(Item(145).IsReadOnly());
    EXPECT_FALSE(Item(136).IsReadOnly());
    EXPECT_TRUE(Item(139).IsReadOnly());
    EXPECT_TRUE(Item(146).IsReadOnly());
    // Kept to compare with the right-aligned cell, whose item must show another text.
    const QString horizontal = Item(157).GetValue();

    Select(CRect(0, 0, 1, 0));  // two effective cells
    // A name belongs to one cell, so item 145 is locked while two are selected and opens again for
    // one.
    EXPECT_TRUE(Item(145).IsReadOnly());
    EXPECT_TRUE(Item(141).IsReadOnly());
    EXPECT_EQ(Item(157).GetValue(), QString());  // alignments differ
    EXPECT_EQ(Item(149).GetValue(), QString());  // top borders differ
    // Both cells agree on item 151, so it keeps its value while the differing ones go blank.
    EXPECT_EQ(Item(151).GetValue(), QStringLiteral("1"));
    Select(CRect(1, 0, 1, 0));
    EXPECT_FALSE(Item(145).IsReadOnly());
    EXPECT_EQ(Item(149).GetValue(), U("无"));
    EXPECT_NE(Item(157).GetValue(), horizontal);

    // A type the grid does not name shows as numeric, with numeric items.
    SetKeys(*table, CRect(2, 0, 2, 0), {{Keys::PROP_dataType, "text"}});
    table->GetCell(0, 3).SetDictName("XB");
    SetKeys(*table, CRect(3, 0, 3, 0), {{Keys::PROP_dataType, "text"}, {Keys::PROP_inputControl, "2"}});
    Select(CRect(3, 0, 3, 0));
    EXPECT_EQ(Item(129).GetValue(), U("文本"));
    // The input control 2 is the combo box, and with it the dictionary item 147 can be edited.
    EXPECT_EQ(Item(146).GetValue(), U("组合框"));
    EXPECT_EQ(Item(147).GetValue(), U("性别"));
    // The choices do not follow the order of adding: 性别 was added first and is listed second.
    EXPECT_EQ(Item(147).GetChoices(), (QStringList{U("行业"), U("性别")}));
    EXPECT_FALSE(Item(147).IsReadOnly());
    // A dictionary the registry does not hold leaves the name shown before.
    table->GetCell(0, 3).SetDictName("NOSUCH");
    Select(CRect(3, 0, 3, 0));
    EXPECT_EQ(Item(147).GetValue(), U("性别"));
}

// Each case makes one edit as a user would, then compares snapshots: undo must give the table
// before the edit, and redo the table after it.
TEST_F(CellGrid, EachEditIsOneCommandThatUndoesExactly)
{
    struct Case {
        int id;
        const char* value;
        const char* shown;  // what the item shows after the edit
        std::function<void(const CCell&)> check;
    };
    // Numbers out of range are clamped, not refused. Item 130 holds 1 to 255, so 0 becomes 1 and
    // 300 becomes 255; item 136 holds 0 to 30, so 31 becomes 30 and -1 becomes 0.
    const std::vector<Case> cases = {
        {130, "0", "1", [](const CCell& c) { EXPECT_EQ(c.GetTextWidth(), 1); }},
        {130, "300", "255", [](const CCell& c) { EXPECT_EQ(c.GetTextWidth(), 255); }},
        {136, "31", "30", [](const CCell& c) { EXPECT_EQ(c.GetDecimal(), 30); }},
        {136, "-1", "0", [](const CCell& c) { EXPECT_EQ(c.GetDecimal(), 0); }},
        {129, "日期", "日期", [](const CCell& c) {
             // Choosing the date type also sets the input type and the width, all within the same
             // undo step.
             EXPECT_EQ(c.GetDataType(), 3);
             EXPECT_EQ(c.GetInputType(), 6);
             EXPECT_EQ(c.GetTextWidth(), 8);
             EXPECT_TRUE(c.IsStore());
         }},
        {149, "无", "无", [](const CCell& c) {
             // Hiding a border only clears its display flag; the line width stays 1.
             EXPECT_FALSE(c.GetStyle()->GetTopBorder().Display);
             EXPECT_EQ(c.GetStyle()->GetTopBorder().LineWidth, 1);
         }},
        {157, "居中", "居中", [](const CCell& c) { EXPECT_EQ(c.GetHoriAlign(), 1u); }},
        {145, "QTZ", "QTZ", [](const CCell& c) { EXPECT_EQ(c.GetName(), "QTZ"); }},
        {165, "真", "真", [](const CCell& c) {
             // A cell that shrinks its text to fit must not break words as well.
             EXPECT_TRUE(c.IsShrinkToFit());
             EXPECT_FALSE(c.IsWordBreak());
         }},
    };
    for (const Case& c : cases) {
        Select(CRect(0, 0, 0, 0));
        const std::vector<std::string> before = Snapshot(*table);
        Item(c.id).ChangeByUser(U(c.value));
        EXPECT_EQ(Item(c.id).GetValue(), U(c.shown)) << c.id << " " << c.value;
        c.check(table->GetCell(0, 0));
        EXPECT_TRUE(table->GetTableDataModified());
        // Must be taken before UndoSteps, which takes the edit back.
        const std::vector<std::string> after = Snapshot(*table);
        EXPECT_EQ(UndoSteps(*table), 1) << c.id;
        EXPECT_EQ(Snapshot(*table), before) << c.id;
        table->Redo();
        EXPECT_EQ(Snapshot(*table), after) << c.id;
        // Undoes the redone edit and drops the history, so that the next case starts from the same
        // table and counts only its own step.
        UndoSteps(*table);
        table->ClearCommandQueue();
    }
    // The date type makes the numeric and text items read-only.
    Item(129).ChangeByUser(U("日期"));
    for (int id : {136, 137, 138, 139})
        EXPECT_TRUE(Item(id).IsReadOnly()) << id;
}

TEST_F(CellGrid, AComboBoxWritesTheDictionaryInASecondCommand)
{
    SetKeys(*table, CRect(0, 0, 0, 0), {{Keys::PROP_dataType, "text"}});
    Select(CRect(0, 0, 0, 0));
    // SetValue only fills the item; unlike ChangeByUser it edits no cell, as the empty dictionary
    // name below shows.
    Item(147).SetValue(U("性别"));
    Item(146).ChangeByUser(U("组合框"));
    EXPECT_EQ(table->GetCell(0, 0).GetInputType(), 2);
    EXPECT_EQ(table->GetCell(0, 0).GetDictName(), "");
    // The dictionary is written by a posted event, so the cell has no dictionary name until the
    // queue is run here.
    QCoreApplication::sendPostedEvents();
    const CCell& cell = table->GetCell(0, 0);
    EXPECT_EQ(cell.GetDictName(), "XB");
    // The width is the length of XB, and the two decimals from the fixture are gone.
    EXPECT_EQ(cell.GetTextWidth(), 1);
    EXPECT_EQ(cell.GetDecimal(), 0);
    EXPECT_EQ(UndoSteps(*table), 2);

    // Back to an edit box: the dictionary reference stays.
    Item(146).ChangeByUser(U("编辑框"));
    EXPECT_TRUE(Item(147).IsReadOnly());
}

TEST_F(CellGrid, QueryAttributesGoStraightIntoTheCells)
{
    CCellPropertyGrid query;
    // Column 1 is not stored, so the aggregate edit passes it over, while the merge value is 0 in
    // both cells afterwards.
    SetKeys(*table, CRect(1, 0, 1, 0), {{Keys::PROP_isStore, "false"}});
    // Set by hand, because Select would update the fixture's grid instead of this one.
    table->m_SelectedRange = CRect(0, 0, 1, 0);
    query.UpdatePropertyGridContent(table.get(), nullptr, 1);
    query.GetGrid().FindItem(166)->ChangeByUser(U("最大值"));
    EXPECT_EQ(ReportEngine::GetCellAggregate(&table->GetCell(0, 0)), 3);
    EXPECT_EQ(ReportEngine::GetCellAggregate(&table->GetCell(0, 1)), 0);
    // The aggregate sits in the attribute bits from bit 18 up: the maximum is 3, so the masked
    // value is 3 * 262144 = 786432.
    EXPECT_EQ(table->GetCell(0, 0).GetAttributes() & ReportEngine::AGGREGATE_MASK, 3u << 18);
    query.GetGrid().FindItem(169)->ChangeByUser(U("否"));
    EXPECT_EQ(ReportEngine::GetCellMerge(&table->GetCell(0, 0)), 0);
    EXPECT_EQ(ReportEngine::GetCellMerge(&table->GetCell(0, 1)), 0);
    EXPECT_EQ(UndoSteps(*table), 2);  // empty commands, one per edit
}

}  // namespace
