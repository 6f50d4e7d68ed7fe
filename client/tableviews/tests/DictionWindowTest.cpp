// The code dictionary window over the demo task: the list of dictionaries,
// the chosen one's codes as a table and as a tree, its read-only
// properties; and the dictionary table model's write-back rules.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DicTableModel.h"
#include "client/tableviews/DictionContentView.h"
#include "client/tableviews/DictionDlg.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "report/ui/DictionTreeCtrl.h"
#include "table/Cell.h"
#include "table/DictionImpl.h"
#include "table/Table.h"

namespace {

using Lines = std::vector<std::string>;

// Makes the demo task in a temporary folder, opens it and sets up the dictionary window on its
// dictionaries. The helpers read what the window shows as lines of text, so tests can compare a
// whole table or tree at once.
struct DictionDemo {
    DictionDemo()
    {
        // The folder name has a space and Chinese characters, so each test here also opens a task
        // through such a path.
        const std::string folder = temp / "字典 演示";
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(folder, &error)) << error;
        EXPECT_TRUE(doc.OnOpenTask(folder + "/demo.kvt"));
        window = std::make_unique<Quarne::CDictionDlg>();
        // The factory is handed over before OnInitDialog, which fills the window.
        window->SetDictionFactory(doc.GetDictionFactory());
        window->OnInitDialog();
        window->resize(1024, 768);
    }
    QTreeWidget* List() { return window->GetListView()->GetList(); }
    // Selects by the name in column 1. The selection stays as it is if no row has that name, and
    // the last match wins if several do.
    void Choose(const std::string& name)
    {
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->text(1).toStdString() == name)
                List()->setCurrentItem(List()->topLevelItem(i));
    }
    // Row 0 is the heading, so the result has one line more than the dictionary has codes.
    Lines Rows()
    {
        Lines rows;
        CTable* table = window->GetContentView()->GetTable();
        for (int r = 0; r < table->GetRowCount(); ++r)
            rows.push_back(table->GetCellValue(r, 0) + " " + table->GetCellValue(r, 1));
        return rows;
    }
    Lines Tree()
    {
        // Writes the tree depth first with two spaces per level, so "101" below "1" reads "  101
        // 制造业". Each item is expanded before its children are counted, so children that are filled
        // in on expansion are seen too.
        Lines lines;
        QTreeWidget* tree = window->GetContentView()->GetTree().GetSafeHwnd();
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            item->setExpanded(true);
            lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return lines;
    }
    // The id must exist in the property grid, as the item found is used without a check.
    std::string Property(int id) { return window->GetListView()->GetPropertyGrid()->FindItem(id)->GetValue().toStdString(); }

    // Members are destroyed in reverse order: the window goes first, then the document whose
    // dictionaries it uses, then the sink, and the temporary folder last.
    ZkTest::TempDir temp;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    std::unique_ptr<Quarne::CDictionDlg> window;
};

}  // namespace

TEST(DictionWindow, ListsTheDictionariesAndShowsTheChosenOnesCodes)
{
    DictionDemo demo;
    EXPECT_EQ(demo.window->windowTitle().toStdString(), "字典编辑");
    Lines names;
    for (int i = 0; i < demo.List()->topLevelItemCount(); ++i)
        names.push_back(demo.List()->topLevelItem(i)->text(1).toStdString());
    EXPECT_NE(std::find(names.begin(), names.end(), "性别"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "行业"), names.end());
    // Nothing chosen: the heading row only.
    EXPECT_EQ(demo.Rows(), Lines{"代码 代码含义"});

    demo.Choose("行业");
    EXPECT_EQ(demo.window->GetCurrentDictionID(), "HY");
    // The heading and five codes. A first-level code is shown without its padding: "1", not "100",
    // as the levels are 1 and 3.
    EXPECT_EQ(demo.Rows(), (Lines{"代码 代码含义", "1 工业", "101 制造业", "102 采矿业", "2 服务业", "201 零售"}));
    EXPECT_EQ(demo.Property(222), "HY");
    EXPECT_EQ(demo.Property(223), "行业");
    EXPECT_EQ(demo.Property(226), "3");
    EXPECT_EQ(demo.Property(227), "1,3");
    EXPECT_EQ(demo.Property(230), "真");
    for (int id : {222, 223, 226, 227, 230})
        EXPECT_TRUE(demo.window->GetListView()->GetPropertyGrid()->FindItem(id)->IsReadOnly()) << id;

    // This command goes with the tree and 32954 with the table; going back must give the same six
    // rows again.
    demo.window->OnCommand(32955);
    EXPECT_EQ(demo.Tree(), (Lines{"1 工业", "  101 制造业", "  102 采矿业", "2 服务业", "  201 零售"}));
    demo.window->OnCommand(32954);
    EXPECT_EQ(demo.Rows().size(), 6u);
    // The content is only viewed: edits reach no dictionary.
    CTable* table = demo.window->GetContentView()->GetTable();
    (void)demo.window->GetContentView()->GetModel().SetCellValue(1, 1, "改");
    EXPECT_EQ(table->GetCellValue(1, 1), "工业");
}

TEST(DictionWindow, KeysLeaveItOpenAndClosingRestoresTheCellDisplay)
{
    DictionDemo demo;
    // The fixture's window has to be gone before the values below are set. Were it replaced in one
    // step, the new window would be constructed first, and the old one, on its way out, would put
    // its own saved display over them.
    demo.window.reset();
    // Data entry's display while the window opens.
    CCell::m_nDrawMode = 2;
    CCell::m_nDispContent = 1;
    demo.window = std::make_unique<Quarne::CDictionDlg>();
    demo.window->SetDictionFactory(demo.doc.GetDictionFactory());
    demo.window->OnInitDialog();
    // The window draws its cells with both values at 0. They are static and shared by all cells,
    // which is why it has to put them back.
    EXPECT_EQ(CCell::m_nDrawMode, 0);
    EXPECT_EQ(CCell::m_nDispContent, 0);
    demo.window->show();
    // A plain QDialog closes on Escape, and on Return if it has a default button; this window must
    // ignore both.
    QTest::keyClick(demo.window.get(), Qt::Key_Escape);
    QTest::keyClick(demo.window.get(), Qt::Key_Return);
    EXPECT_TRUE(demo.window->isVisible());
    demo.window->OnCommand(32963);
    EXPECT_FALSE(demo.window->isVisible());
    demo.window.reset();
    EXPECT_EQ(CCell::m_nDrawMode, 2);
    EXPECT_EQ(CCell::m_nDispContent, 1);
    // Static values outlive the test, so they are set back to 0 for whatever runs next in the same
    // process.
    CCell::m_nDrawMode = 0;
    CCell::m_nDispContent = 0;
}

TEST(DictionWindow, LevelsJoinAndParseAsTheEditorWritesThem)
{
    using Quarne::CDictNameListView;
    EXPECT_EQ(CDictNameListView::JoinLevels({2, 4, 6}), "2,4,6");
    EXPECT_EQ(CDictNameListView::JoinLevels({}), "");
    // A comma at the end adds no level, a zero at the end is dropped but one at the start is kept,
    // and text that is no number reads as 0.
    const struct {
        const char* text;
        std::vector<int> levels;
    } cases[] = {{"2,4,", {2, 4}}, {"", {}}, {"0,3", {0, 3}}, {"1,3,0", {1, 3}}, {"x,5", {0, 5}}};
    for (const auto& c : cases)
        EXPECT_EQ(CDictNameListView::ParseLevels(c.text), c.levels) << c.text;
}

// A writable model writes edits back with the width and duplicate checks.
TEST(DicTableModel, WritableEditsCheckWidthAndDuplicates)
{
    RecordingMessageSink sink;
    ZelkorTable::DictionImpl diction("D", "地区");
    diction.SetLength(4);
    diction.SetLevels({2, 4});
    for (const char* code : {"1100", "1101", "1102", "1200"})
        diction.AddDictItem(code, code);
    ZelkorTable::CDicTableModel model;
    model.Attach(&diction);
    // Four codes and the heading in row 0, so code n stands in row n counting from 1.
    EXPECT_EQ(model.GetRowCount(), 5);
    EXPECT_EQ(model.GetCellValue(0, 1), "代码含义");

    // Row 2 holds "1101". "11" and the empty text fail on the width, which must be exactly 4,
    // although 2 is one of the levels; "1200" has the width but is already taken. The row keeps
    // its code each time.
    model.SetCellValue(2, 0, "11");
    model.SetCellValue(2, 0, "");
    model.SetCellValue(2, 0, "1200");
    EXPECT_EQ(sink.Texts(), (Lines{"代码字典宽度不够,请重新填写!", "代码字典宽度不够,请重新填写!",
                                   "有重复代码，请重新填写！"}));
    EXPECT_EQ(model.GetCellValue(2, 0), "1101");
    // A valid new code renames the entry: the meaning "1101" moves over to "1103", and the old
    // code no longer has one.
    model.SetCellValue(2, 0, "1103");
    EXPECT_EQ(model.GetCellValue(2, 0), "1103");
    EXPECT_EQ(diction.GetItemName("1103"), "1101");
    EXPECT_EQ(diction.GetItemName("1101"), "");
    model.SetCellValue(2, 1, "新名");
    EXPECT_EQ(diction.GetItemName("1103"), "新名");

    // Deleting a code takes its subtree off the rows.
    EXPECT_EQ(model.DeleteFloatRow(1, 1), 1);
    EXPECT_EQ(model.GetCodes(), Lines{"1200"});
    // Asking for zero rows is refused with -1 and removes nothing.
    EXPECT_EQ(model.DeleteFloatRow(1, 0), -1);
    EXPECT_EQ(model.InsertFloatRow(0, 1, 0), 1);
    // The heading, "1200" and the new row.
    EXPECT_EQ(model.GetRowCount(), 3);

    model.SetReadOnly(true);
    // "9999" has the right width and is no duplicate, so the read-only flag alone is what stops
    // it.
    model.SetCellValue(1, 0, "9999");
    EXPECT_EQ(model.GetCellValue(1, 0), "1200");
}

// Large and odd dictionaries: 50,000 codes, levels that end in a comma, a
// code longer than its length; none of it fails.
TEST(DicTableModel, LargeAndOddDictionaries)
{
    ZelkorTable::DictionImpl big("B", "大");
    big.SetLength(5);
    for (int i = 0; i < 50000; ++i) {
        char code[16];
        // Zero padding gives each code the full five characters, 42 becoming "00042", so they sort
        // as numbers would.
        std::snprintf(code, sizeof code, "%05d", i);
        big.AddDictItem(code, code);
    }
    // Parses to 2 and 4, so the last level stops short of the code length 5.
    big.SetLevels(Quarne::CDictNameListView::ParseLevels("2,4,"));
    big.AddDictItem("1234567", "过长");
    ZelkorTable::CDicTableModel model;
    model.Attach(&big);
    // 50,000 codes, the overlong one and the heading.
    EXPECT_EQ(model.GetRowCount(), 50002);
    EXPECT_EQ(model.GetCellValue(1, 0), "00000");
    EXPECT_NE(std::find(model.GetCodes().begin(), model.GetCodes().end(), "1234567"), model.GetCodes().end());
    // Without a dictionary the model still has its heading row, and an empty dictionary gives the
    // same.
    model.Attach(nullptr);
    EXPECT_EQ(model.GetRowCount(), 1);
    ZelkorTable::DictionImpl empty("E", "空");
    model.Attach(&empty);
    EXPECT_EQ(model.GetRowCount(), 1);
    // Row 1 lies past the end here and reads as empty text.
    EXPECT_EQ(model.GetCellValue(1, 0), "");
}
