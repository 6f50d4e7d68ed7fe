// The asset grids' editor and painter factories, the check-box painter and
// the unit painter, and the check-box and unit-tree cell editors.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "UnitPickerSupport.h"
#include "asset/commonlib/grid/CheckBoxCellEditor.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/QuellixCellRenderer.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/grid/UnitCheckBoxEditor.h"
#include "asset/commonlib/grid/UnitTreeCellEditor.h"
#include "platform/gdi/Dc.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/editor/tests/EditorTestSupport.h"
#include "table/tests/TableTestSupport.h"

namespace {

using namespace Tessilon;
using UnitPickerTest::PickerUnits;

// The input type is the style property "l", written as text.
void SetInputType(CTable& table, int row, int col, int type)
{
    EditorTest::StyleCell(table, row, col, {{"l", std::to_string(type)}});
}

TEST(AssetEditorFactory, AssetInputTypesTakeTheirNumbersOthersTheLibrarys)
{
    auto table = EditorTest::MakeTable(1, 10);
    ZelkorTable::DictionFactoryImpl dictions;
    auto* diction = new ZelkorTable::DictionImpl("D2", "two levels");
    // Codes of one and two characters: "11" lies under "1", which makes the dictionary a tree of
    // two levels.
    diction->SetLength(2);
    diction->SetLevels({1, 2});
    diction->AddDictItem("1", "一");
    diction->AddDictItem("11", "一一");
    dictions.AddDiction(diction);
    table->SetDictionFactory(&dictions);

    QuellixCellEditorFactory factory;
    std::map<int, ZelkorTable::CellEditor*> editors;
    // Number 10 is left out on purpose, so that input type 8 finds nothing. The editors can be of
    // one class, since the test compares just their addresses.
    for (int key : {0, 2, 8, 9, 11, 12, 13}) {
        editors[key] = new CheckBoxCellEditor();
        ASSERT_EQ(factory.RegisterCellEditor(key, editors[key]), 1) << key;
    }
    struct Case {
        int inputType;
        int editor;  // -1: none
    };
    // Input types 1 and 7 lead to the numbers 8 and 9, and types 8 to 11 to their own value plus
    // 2: 9 becomes 11. Types 0 and 2 are left to the library's choice, which gives the same number
    // here.
    const Case cases[] = {{1, 8}, {7, 9}, {8, -1} /* nothing under 10 */, {9, 11}, {10, 12}, {11, 13},
                          {2, 2},  // a dictionary of two levels: the library's tree editor
                          {0, 0}};
    int col = 0;
    for (const Case& c : cases) {
        SetInputType(*table, 0, col, c.inputType);
        if (c.inputType == 2) {
            // An input type of 2 is not enough for the tree editor; the cell also gets the text
            // type, the store flag and the name of the dictionary registered above.
            EditorTest::StyleCell(*table, 0, col, {{"a", "text"}, {"l", "2"}});
            table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, true);
            table->GetCell(0, col).SetDictName("D2");
        }
        ZelkorTable::CellEditor* expected = c.editor < 0 ? nullptr : editors[c.editor];
        EXPECT_EQ(factory.GetCellEditor(table.get(), 0, col), expected) << "input type " << c.inputType;
        ++col;
    }
    EXPECT_EQ(factory.GetCellEditor(table.get(), 5, 0), nullptr) << "no cell";
    // Column 1 holds input type 7, which needs editor 9; with that gone there is no substitute.
    factory.RemoveCellEditor(9);
    EXPECT_EQ(factory.GetCellEditor(table.get(), 0, 1), nullptr);
    // dictions is declared after the table and so destroyed before it; the table must not keep a
    // pointer to it.
    table->SetDictionFactory(nullptr);
}

TEST(AssetRendererFactory, UnitCellsGetTheUnitPainterAndCopiesTakeThePainters)
{
    auto table = EditorTest::MakeTable(1, 2);
    SetInputType(*table, 0, 1, 7);
    QuellixCellRendererFactory factory;
    ZelkorTable::CellRenderer* plain = factory.GetCellRenderer(table.get(), 0, 0);
    ZelkorTable::CellRenderer* unit = factory.GetCellRenderer(table.get(), 0, 1);
    EXPECT_NE(dynamic_cast<QuellixCellRenderer*>(plain), nullptr);
    EXPECT_NE(dynamic_cast<UnitCellRender*>(unit), nullptr);
    // A missing cell still gets a painter, the plain one, so the caller need not expect null here.
    EXPECT_EQ(factory.GetCellRenderer(table.get(), 9, 9), plain) << "a missing cell";

    // Copying moves the painters rather than duplicating them: the copy returns the very same
    // object, while the source falls back to a painter of another class.
    QuellixCellRendererFactory copy(factory);
    EXPECT_EQ(copy.GetCellRenderer(table.get(), 0, 1), unit);
    ZelkorTable::CellRenderer* left = factory.GetCellRenderer(table.get(), 0, 1);
    EXPECT_NE(left, unit);
    EXPECT_EQ(dynamic_cast<QuellixCellRenderer*>(left), nullptr) << "the source has no painters left";
    EXPECT_NE(left, nullptr);
}

// A float table: row 0 a heading, row 1 the template, rows 2 to 6 float
// rows; column 0 check boxes.
class CheckBoxPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = EditorTest::MakeTable(2, 2);
        table->SetFloatTemplateRow(1, true);
        // Only the heading and the template get the input type. The float rows show boxes because
        // they take their format from the template row.
        for (int row : {0, 1})
            SetInputType(*table, row, 0, 1);
        // Five float rows for template row 1, which puts them at rows 2 to 6.
        model = std::make_unique<TableTest::FloatModel>(*table, std::map<int, int>{{1, 5}});
        table->SetTableModel(model.get());
    }
    // The model is declared after the table and destroyed first, so the table has to let go of it
    // here.
    void TearDown() override { table->SetTableModel(nullptr); }

    // Pixels darker than mid-grey inside the box area of a 100 by 40 cell.
    int DarkInBox(int row, const char* value)
    {
        table->SetCellValue(row, 0, value);
        CImageDC dc(120, 60);
        QuellixCellRenderer renderer;
        renderer.Draw(table.get(), row, 0, CRect(0, 0, 100, 40), &dc, false);
        // The box size comes from the current style, so the test does not depend on one look. With
        // a 13-pixel box, for instance, left would be (100 - 13) / 2 = 43.
        const int w = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int h = QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight);
        const int left = (100 - w) / 2, top = (40 - h) / 2;
        int dark = 0;
        // Three pixels on each side are left out, so that the box's frame is not counted and dark
        // pixels can only come from the check mark.
        for (int y = top + 3; y < top + h - 3; ++y)
            for (int x = left + 3; x < left + w - 3; ++x)
                if (qGray(static_cast<QRgb>(dc.GetPixel(x, y))) < 128)
                    ++dark;
        return dark;
    }

    std::unique_ptr<CTable> table;
    std::unique_ptr<TableTest::FloatModel> model;
};

TEST_F(CheckBoxPaintTest, FloatRowsShowBoxesCheckedUnlessFalseZeroOrEmpty)
{
    ASSERT_TRUE(table->IsFloatRow(3));
    const struct {
        const char* value;
        bool checked;
    } cases[] = {{"FALSE", false}, {"false", false}, {"0", false}, {"", false},
                 {"true", true},   {"1", true},      {"x", true}};
    // The rule is checked twice, on the value alone and on the painted pixels, so that the painter
    // cannot drift away from IsCheckedValue.
    for (const auto& c : cases) {
        EXPECT_EQ(QuellixCellRenderer::IsCheckedValue(c.value), c.checked) << c.value;
        const int dark = DarkInBox(3, c.value);
        if (c.checked)
            EXPECT_GT(dark, 3) << c.value;
        else
            EXPECT_EQ(dark, 0) << c.value;
    }
}

TEST_F(CheckBoxPaintTest, TheBoxIsCentredByTruncatingDivision)
{
    table->SetCellValue(2, 0, "1");
    CImageDC dc(120, 60);
    QuellixCellRenderer renderer;
    // An odd free width: (101 - w) / 2 truncates.
    renderer.Draw(table.get(), 2, 0, CRect(0, 0, 101, 41), &dc, false);
    const int w = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    const int h = QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight);
    // The first loop looks for the topmost dark pixel row by row, the second for the leftmost one
    // column by column. Both skip the outer pixels of the cell, where grid lines could be mistaken
    // for the box.
    int firstX = -1, firstY = -1;
    for (int y = 2; y < 39 && firstY < 0; ++y)
        for (int x = 2; x < 99; ++x)
            if (qGray(static_cast<QRgb>(dc.GetPixel(x, y))) < 200) {
                firstY = y;
                break;
            }
    for (int x = 2; x < 99 && firstX < 0; ++x)
        for (int y = 2; y < 39; ++y)
            if (qGray(static_cast<QRgb>(dc.GetPixel(x, y))) < 200) {
                firstX = x;
                break;
            }
    // One pixel of tolerance, as a style may start its frame slightly inside the rectangle. With a
    // 13-pixel box the expected place would be (101 - 13) / 2 = 44.
    EXPECT_NEAR(firstX, (101 - w) / 2, 1);
    EXPECT_NEAR(firstY, (41 - h) / 2, 1);
}

TEST_F(CheckBoxPaintTest, FixedAndTemplateRowsDrawTheText)
{
    table->GetCell(0, 0).SetText("1");
    EXPECT_EQ(DarkInBox(0, "1"), DarkInBox(0, "1"));
    CImageDC asText(120, 60), asBox(120, 60);
    QuellixCellRenderer renderer;
    // The library's own painter serves as the reference. Equal images show that no box is drawn in
    // these rows, although their cells carry the check-box input type.
    ZelkorTable::DefaultCellRenderer plain;
    renderer.Draw(table.get(), 0, 0, CRect(0, 0, 100, 40), &asBox, false);
    plain.Draw(table.get(), 0, 0, CRect(0, 0, 100, 40), &asText, false);
    EXPECT_EQ(asBox.ToImage(), asText.ToImage()) << "heading row";
    CImageDC templateBox(120, 60), templateText(120, 60);
    renderer.Draw(table.get(), 1, 0, CRect(0, 0, 100, 40), &templateBox, false);
    plain.Draw(table.get(), 1, 0, CRect(0, 0, 100, 40), &templateText, false);
    EXPECT_EQ(templateBox.ToImage(), templateText.ToImage()) << "template row";
}

TEST(UnitCellPaint, ShowsTheUnitsNameOrTheStoredText)
{
    PickerUnits units;
    units.Add(12, "0300000000", "骨科", 0);
    auto table = EditorTest::MakeTable(1, 1);
    SetInputType(*table, 0, 0, 7);
    // Paints one value with a fresh painter and returns the image. Without a unit manager the
    // stored text is drawn as it stands, which supplies the images to compare with.
    auto paint = [&](const char* value, IUnit* manager) {
        table->SetCellValue(0, 0, value);
        UnitCellRender renderer;
        renderer.SetUnitManager(manager);
        CImageDC dc(400, 120);
        renderer.Draw(table.get(), 0, 0, CRect(0, 0, 380, 100), &dc, false);
        return dc.ToImage();
    };
    const QImage name = paint("骨科", nullptr);
    const QImage id = paint("12", nullptr);
    // If the two reference images were equal, the comparisons below would prove nothing, so the
    // test stops here.
    ASSERT_NE(name, id);
    EXPECT_EQ(paint("12", &units), name);
    EXPECT_EQ(paint("12abc", &units), name) << "the leading digits";
    EXPECT_EQ(paint("99", &units), paint("99", nullptr)) << "an unknown unit";
}

TEST(CheckBoxEditor, FlipsTheCellAtOnceWithoutAWindow)
{
    auto table = EditorTest::MakeTable(1, 1);
    CheckBoxCellEditor editor;
    ASSERT_TRUE(editor.CreateEditor(nullptr, 8));
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"0", "1"}, {"", "1"}, {"1", "0"}, {"true", "0"}, {"x", "0"}};
    // Empty and "0" become "1", and the other values become "0". A "true" therefore turns into "0"
    // and not into "false".
    for (const auto& c : cases) {
        table->SetCellValue(0, 0, c.before);
        // Activating is the whole edit: the value is flipped and written to the cell at once, and
        // null tells the caller that there is no window to place.
        EXPECT_EQ(editor.ActiveEditor(table.get(), 0, 0, CRect(0, 0, 10, 10)), nullptr);
        EXPECT_EQ(table->GetCellValue(0, 0), c.after) << c.before;
        EXPECT_EQ(editor.GetValue(), c.after);
    }
}

TEST(UnitTreeEditorGeometry, TheTreeOpensBelowOrAboveAndAtLeast340Wide)
{
    const CSize screen(1024, 768);
    struct Case {
        CRect box;
        CRect tree;
    };
    // The expected rectangles hold left, top, width and height. Below means one pixel under the
    // box: 120 + 1 = 121. In the second case 621 + 260 passes 768, so the tree goes to 600 - 260 -
    // 1 = 339. In the last case 900 + 340 passes 1024, so its right edge meets the box's: 1000 -
    // 340 = 660.
    const Case cases[] = {
        {CRect(10, 100, 110, 120), CRect(10, 121, 340, 260)},   // 100 wide: 340
        {CRect(10, 600, 110, 620), CRect(10, 339, 340, 260)},   // near the bottom: above
        {CRect(10, 100, 510, 120), CRect(10, 121, 500, 260)},   // wide: its own width
        {CRect(900, 100, 1000, 120), CRect(660, 121, 340, 260)}, // near the right: right-aligned
    };
    for (const Case& c : cases) {
        const CRect got = UnitTreeCellEditor::CalcTreeRect(c.box, screen, 260, 340);
        EXPECT_EQ(got, c.tree) << c.box.left << "," << c.box.top;
    }
}

TEST(UnitSetSplit, CommasWithTheirBlanksSeparate)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(CUnitCheckBoxEditor::SplitUnitSet("3 , 5"), Pieces({"3", "5"}));
    // Empty pieces are kept, so a caller turning the pieces into unit numbers has to cope with
    // empty ones.
    EXPECT_EQ(CUnitCheckBoxEditor::SplitUnitSet("3,,5"), Pieces({"3", "", "5"}));
    EXPECT_EQ(CUnitCheckBoxEditor::SplitUnitSet(" , "), Pieces({"", ""}));
    EXPECT_EQ(CUnitCheckBoxEditor::SplitUnitSet(""), Pieces({""}));
}

class UnitEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = EditorTest::MakeTable(3, 2);
        SetInputType(*table, 1, 1, 7);
    }
    QWidget* Start(UnitTreeCellEditor& editor, const char* value, CRect rect = CRect(20, 20, 120, 40))
    {
        // Manager, listener and cell value are in place before activation, because the editor
        // opens on the value the cell holds at that moment.
        editor.SetUnitManager(&units);
        editor.AddCellEditorListener(&listener);
        table->SetCellValue(1, 1, value);
        return editor.ActiveEditor(table.get(), 1, 1, rect);
    }
    QTreeWidget* Tree(UnitTreeCellEditor& editor) { return editor.GetTree().GetWindow(); }
    static void Key(QWidget* to, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once and does not take the event over, so it can live on the stack
        // and the tests can check the effect on the next line.
        QApplication::sendEvent(to, &press);
    }

    PickerUnits units;
    std::unique_ptr<CTable> table;
    EditorTest::RecordingParent grid;
    EditorTest::RecordingListener listener;
};

TEST_F(UnitEditorTest, ThePickTakenWithEnterReachesTheGrid)
{
    UnitTreeCellEditor editor;
    ASSERT_TRUE(editor.CreateEditor(&grid, 9));
    QWidget* combo = Start(editor, "3");
    ASSERT_NE(combo, nullptr);
    // The editor's window is a child of the grid and carries the number given to CreateEditor as
    // its object name.
    EXPECT_EQ(combo, grid.findChild<QWidget*>(QStringLiteral("9")));
    EXPECT_EQ(editor.GetDisplayText(), "0102000000 财务处");
    QTreeWidget* tree = Tree(editor);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "0000000000 库存");
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "0102000000 财务处");
    EXPECT_FALSE(editor.GetDroppedState());

    Key(combo, Qt::Key_Down);
    EXPECT_TRUE(editor.GetDroppedState());
    EXPECT_EQ(tree->width(), 340) << "over a 100-pixel cell";
    tree->setCurrentItem(tree->topLevelItem(2));  // 分院
    // The value follows the selection in the tree right away, before the pick is confirmed.
    EXPECT_EQ(editor.GetValue(), "4");
    // Enter in the open tree just closes it; the listener hears nothing yet. The second Enter, in
    // the box, ends the edit and is also passed on to the grid.
    Key(tree, Qt::Key_Return);
    EXPECT_FALSE(editor.GetDroppedState());
    EXPECT_TRUE(listener.events.empty());
    Key(combo, Qt::Key_Return);
    EXPECT_EQ(listener.events, std::vector<std::string>({"stop:4"}));
    EXPECT_EQ(grid.keys, std::vector<int>({Qt::Key_Return}));
    EXPECT_FALSE(combo->isVisible());
}

TEST_F(UnitEditorTest, AnUnknownUnitSelectsNothingZeroTheInventoryAndEscCancels)
{
    UnitTreeCellEditor editor;
    ASSERT_TRUE(editor.CreateEditor(&grid, 9));
    QWidget* combo = Start(editor, "99");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Tree(editor)->currentItem(), nullptr);
    // The unknown number survives as the value, so opening the cell does not lose what was stored.
    EXPECT_EQ(editor.GetValue(), "99");
    Key(combo, Qt::Key_Escape);
    EXPECT_EQ(listener.events, std::vector<std::string>({"cancel"}));

    // A 0 cell opens on the inventory.
    listener.events.clear();
    ASSERT_NE(Start(editor, "0"), nullptr);
    ASSERT_NE(Tree(editor)->currentItem(), nullptr);
    EXPECT_EQ(Tree(editor)->currentItem()->text(0).toStdString(), "0000000000 库存");
    EXPECT_EQ(editor.GetValue(), "0");

    // Without a manager the editor still opens and shows the raw number instead of code and name.
    editor.SetUnitManager(nullptr);
    table->SetCellValue(1, 1, "3");
    ASSERT_NE(editor.ActiveEditor(table.get(), 1, 1, CRect(20, 20, 120, 40)), nullptr);
    EXPECT_EQ(editor.GetDisplayText(), "3") << "no unit manager";
}

TEST_F(UnitEditorTest, NearTheScreensBottomTheTreeOpensAbove)
{
    UnitTreeCellEditor editor;
    ASSERT_TRUE(editor.CreateEditor(&grid, 9));
    QWidget* combo = Start(editor, "3", CRect(20, 500, 120, 520));
    ASSERT_NE(combo, nullptr);
    const QPoint origin = combo->mapToGlobal(QPoint(0, 0));
    // Leaves 100 pixels from the box's top to the screen's bottom, too few for a tree 260 high.
    // The size is set before the tree is shown, which makes the result independent of the real
    // display.
    editor.SetScreenSize(CSize(1024, origin.y() + 100));
    editor.DisplayTree();
    EXPECT_EQ(Tree(editor)->geometry().top(), origin.y() - 260 - 1);
    EXPECT_EQ(editor.GetDroppedWidth(), 340);
}

TEST_F(UnitEditorTest, UnitSetsCheckTheirUnitsAndAppendNewOnes)
{
    CUnitCheckBoxEditor editor;
    ASSERT_TRUE(editor.CreateEditor(&grid, 12));
    QWidget* combo = Start(editor, "3 , 5");
    ASSERT_NE(combo, nullptr);
    QTreeWidget* tree = Tree(editor);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "0100000000 总院") << "no inventory";
    EXPECT_EQ(editor.GetTree().m_vecCheckedIds, std::vector<int>({3, 5}));
    EXPECT_EQ(editor.GetDisplayText(), "0102000000 财务处");
    // Changing the check state stands in for the click. The new unit goes to the end, so the order
    // is 3,5,4 and not sorted, and the blanks of the stored text are gone.
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);  // a click on 分院
    EXPECT_EQ(editor.GetValue(), "3,5,4");
    editor.StopCellEditing();
    EXPECT_EQ(listener.events, std::vector<std::string>({"stop:3,5,4"}));

    // Pieces that give no valid number are passed over while the good ones keep their checks:
    // "3,,5" still checks 3 and 5. 99999999999 is larger than an int can hold and checks nothing.
    const struct {
        const char* value;
        std::vector<int> checked;
    } bad[] = {{"3,,5", {3, 5}}, {" , ", {}}, {"99999999999", {}}};
    for (const auto& c : bad) {
        // The same editor is used again, so checks left over from the previous value would show up
        // here.
        ASSERT_NE(Start(editor, c.value), nullptr) << c.value;
        EXPECT_EQ(editor.GetTree().m_vecCheckedIds, c.checked) << c.value;
    }
}

}  // namespace
