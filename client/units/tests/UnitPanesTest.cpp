// The unit tree and unit list panes over the demo task (offscreen): counts,
// choosing units with the save question, rebuilds after a unit went, moving
// and sorting, the units of the last batch audit.

#include <fstream>
#include <list>

#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/tableviews/ButtonTaskTime.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "client/units/views/MnEnterpriseTreeView.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "dbf/Database.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/ui/UnitTree.h"

namespace {

using UnitsTest::DemoDocument;

// The demo task with both panes; pane messages between them delivered.
struct Panes : DemoDocument {
    // Carries pane messages straight to the panes of the fixture: 216 is the list, and other
    // numbers go to the tree.
    struct Host : DocTest::RecordingHost {
        Panes* panes = nullptr;
        long SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam) override
        {
            // The casts give both branches one type. A pane that is not built yet or was reset
            // stays null through the cast, and the message then returns 0.
            CPaneMessageTarget* target = paneId == 216 ? static_cast<CPaneMessageTarget*>(panes->list.get())
                                                       : static_cast<CPaneMessageTarget*>(panes->tree.get());
            return target ? target->OnPaneMessage(message, wParam, lParam) : 0;
        }
        void SendToAllPanes(unsigned message, unsigned long wParam, long lParam) override
        {
            (void)SendToUnitPanes(message, wParam, lParam);
        }
        long SendToUnitPanes(unsigned message, unsigned long wParam, long lParam) override
        {
            (void)SendPaneMessage(217, message, wParam, lParam);
            // The tree has had the message before the list, so a unit the tree chooses is already
            // current when the list refreshes. The list's result is the one returned.
            return SendPaneMessage(216, message, wParam, lParam);
        }
    } paneHost;
    std::unique_ptr<MnEnterpriseTreeView> tree;
    std::unique_ptr<CSelUnitListView> list;

    Panes()
    {
        // The way back to the panes is set before the document gets this host, because messages
        // may pass through it from then on.
        paneHost.panes = this;
        doc.SetHost(&paneHost);
        // The panes reach the document through this function, which captures the fixture, so they
        // must not outlive it.
        const UnitPaneDocument get = [this] { return &doc; };
        list = std::make_unique<CSelUnitListView>(get);
        tree = std::make_unique<MnEnterpriseTreeView>(get);
        list->resize(300, 400);
        tree->resize(300, 400);
        // Messages from the set-up are dropped, so the tests compare only what they cause
        // themselves.
        sink.Clear();
    }
    // The panes go while the document and paneHost still exist. The document then gets the base's
    // host back, because paneHost is a member of this struct and is destroyed before the base's
    // document.
    ~Panes()
    {
        list.reset();
        tree.reset();
        doc.SetHost(&host);
    }
    QTreeWidget* Tree() { return tree->GetTree().GetSafeHwnd(); }
    QTableView* List() { return list->GetList().GetSafeHwnd(); }
    // The unit key of the tree's current item, or "" when no item with a node is current.
    std::string TreeKey()
    {
        const auto* node = Report::CNodeTreeCtrl::ItemNode(Tree()->currentItem());
        return node ? node->code : "";
    }
    // The selection model promises no order of rows, so they are sorted to be comparable.
    std::vector<int> ListRows()
    {
        std::vector<int> rows;
        for (const QModelIndex& index : List()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Makes the row current and selects it whole in one step, dropping the earlier selection.
    // ListRows sees only rows selected across their full width.
    void ClickRow(int row)
    {
        List()->selectionModel()->setCurrentIndex(List()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The demo's root is 100009 with the children 110000, 120000 and 130000. Child n therefore
    // stands in row n + 1 of the list, as the root takes row 0.
    QTreeWidgetItem* Branch(int n)
    {
        QTreeWidgetItem* group = Tree()->topLevelItem(0);
        group->setExpanded(true);
        return group->child(n);
    }
};

TEST(UnitPanesTest, TheCountShowsDisplayedAndAllUnits)
{
    Panes panes;
    // The units 141000 to 148000 join the four of the demo, which makes twelve.
    for (int n = 1; n <= 8; ++n)
        ASSERT_EQ(1, panes.Units().AddUnit(("14" + std::to_string(n) + "000").c_str()));
    panes.doc.ResetUnitTree();
    (void)panes.paneHost.SendToUnitPanes(1128, 1, 1);
    EXPECT_EQ("单位(12/12)", panes.tree->GetUnitCountButton().GetCaption().toStdString());
    EXPECT_EQ("单位(12/12)", panes.list->GetUnitCountButton().GetCaption().toStdString());
    std::set<std::string> three = {"110000", "120000", "130000"};
    // The first number counts the units displayed, the second those of the task. Setting the
    // selection updates both panes without a message from the test.
    panes.doc.SetSelUnits(three);
    EXPECT_EQ("单位(3/12)", panes.tree->GetUnitCountButton().GetCaption().toStdString());
    EXPECT_EQ("单位(3/12)", panes.list->GetUnitCountButton().GetCaption().toStdString());
    EXPECT_EQ(3, panes.list->GetList().GetRowCount());
}

TEST(UnitPanesTest, ChoosingInTheTreeMovesTheList)
{
    Panes panes;
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ("100009", panes.TreeKey());
    EXPECT_EQ(std::vector<int>{0}, panes.ListRows());
    // The third child is 130000, row 3 of the list. The document's current unit and the list's row
    // follow the tree, and the click below checks the way back.
    panes.Tree()->setCurrentItem(panes.Branch(2));
    EXPECT_EQ("130000", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ(std::vector<int>{3}, panes.ListRows());
    panes.ClickRow(1);
    EXPECT_EQ("110000", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ("110000", panes.TreeKey());
    // 1126 appends the pane's selected keys to the list whose address is in wParam. Neither pane
    // empties it first, so the shared list ends with 110000 twice.
    std::list<std::string> keys;
    (void)panes.tree->OnPaneMessage(1126, reinterpret_cast<unsigned long>(&keys), 0);
    (void)panes.list->OnPaneMessage(1126, reinterpret_cast<unsigned long>(&keys), 0);
    EXPECT_EQ((std::list<std::string>{"110000", "110000"}), keys);
    EXPECT_TRUE(panes.sink.Texts().empty());
}

// Cancel in the save question keeps the old unit, and its item or row.
TEST(UnitPanesTest, CancelInTheSaveQuestionKeepsTheOldUnitSelected)
{
    Panes panes;
    panes.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    panes.doc.SetTablesModified(true);
    // The answer is set before the choice, because the question comes up inside setCurrentItem and
    // needs it at once.
    panes.sink.Answer(IDCANCEL);
    panes.Tree()->setCurrentItem(panes.Branch(1));
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    // The tree had already moved to 120000 when the question was asked, so its current item must
    // be put back.
    EXPECT_EQ("100009", panes.TreeKey());
    panes.sink.Answer(IDCANCEL);
    panes.ClickRow(2);
    // One question for each pane's attempt: putting the old item or row back asks nothing more.
    EXPECT_EQ(2u, panes.sink.Texts().size());
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ(std::vector<int>{0}, panes.ListRows());
}

TEST(UnitPanesTest, ARefreshAfterTheCurrentUnitWentChoosesAnother)
{
    Panes panes;
    panes.ClickRow(2);
    ASSERT_EQ("120000", panes.doc.GetCurrentUnitKey());
    ASSERT_EQ(1, panes.doc.DeleteUnitRecord("120000"));
    // The tree is rebuilt before the panes hear 1124, so they refresh from a tree without the
    // deleted unit.
    panes.doc.ResetUnitTree();
    (void)panes.paneHost.SendToUnitPanes(1124, 0, 1);
    // The tree makes its first root current; the list follows it.
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ("100009", panes.TreeKey());
    EXPECT_EQ(std::vector<int>{0}, panes.ListRows());
    // The list alone keeps the row that was selected, or the last one.
    panes.tree.reset();
    // After 120000 went, the rows are 100009, 110000 and 130000, so row 2 is now the last one.
    panes.ClickRow(2);
    ASSERT_EQ("130000", panes.doc.GetCurrentUnitKey());
    ASSERT_EQ(1, panes.doc.DeleteUnitRecord("130000"));
    // The builder is told of the one unit that went, in place of a full reset.
    panes.doc.GetUnitTreeBuilder()->OnUnitChanged({"130000"}, {});
    (void)panes.list->OnPaneMessage(1124, 0, 1);
    // Row 2 no longer exists, so the list falls back to its last row, 1, and that unit becomes
    // current.
    EXPECT_EQ("110000", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ(std::vector<int>{1}, panes.ListRows());
}

// A unit under "其他" of a schema tree can be current: the tree finds its
// item, so a refresh keeps it rather than choosing the first root.
TEST(UnitPanesTest, AUnitUnderOtherStaysCurrentInASchemaTree)
{
    Panes panes;
    // The schema's one node does not take 100009, which therefore ends up under "其他". Tree type 1
    // shows this schema tree.
    panes.UseSchema("<selsum name=\"S\"><node id=\"10001\" name=\"N\" logicexpr=\"fm.b2 == '0'\"/></selsum>");
    panes.doc.SetUnitTreeType(1);
    panes.doc.ResetUnitTree();
    (void)panes.paneHost.SendToUnitPanes(1128, 1, 1);
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    EXPECT_EQ("100009", panes.TreeKey());
    EXPECT_EQ("其他", panes.Tree()->currentItem()->parent()->text(0).toStdString());
    (void)panes.tree->OnPaneMessage(1124, 0, 1);
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    // The list still shows the four units, whatever node of the schema they fall under.
    EXPECT_EQ(4, panes.list->GetList().GetRowCount());
}

TEST(UnitPanesTest, MovingWithoutSelectionAndAtTheEnds)
{
    Panes panes;
    (void)panes.list->OnPaneMessage(1134, 0, 0);
    // 1134 has cleared the selection. Command 6 moves down and 5 moves up; without a selected row
    // each just shows its own message.
    panes.list->OnCommand(6);
    panes.list->OnCommand(5);
    EXPECT_EQ((std::vector<std::string>{"请选择一个要下移的单位！", "请选择一个要上移的单位！"}), panes.sink.Texts());
    (void)panes.list->OnPaneMessage(1127, 0, 0);
    panes.list->OnCommand(5);  // the first unit up: nothing
    EXPECT_EQ("100009", panes.list->GetList().GetItemText(0, 0));
    // Rows 0 and 1 change places. The selection goes with the unit to row 1, and the current unit
    // stays the same.
    panes.list->OnCommand(6);
    EXPECT_EQ("110000", panes.list->GetList().GetItemText(0, 0));
    EXPECT_EQ("100009", panes.list->GetList().GetItemText(1, 0));
    EXPECT_EQ(std::vector<int>{1}, panes.ListRows());
    EXPECT_EQ("100009", panes.doc.GetCurrentUnitKey());
    // Kind 1 with the ascending flag at 0 puts the highest key, 130000, on top.
    panes.doc.SetListSortKind(1);
    panes.doc.SetListAscending(0);
    panes.list->SortByDocumentChoice();
    EXPECT_EQ("130000", panes.list->GetList().GetItemText(0, 0));
    panes.doc.SetListSortKind(2);
    panes.list->SortByDocumentChoice();
    EXPECT_EQ("本功能还未实现", panes.sink.Texts().back());
}

// The list's texts are the document's texts by record, the code in
// brackets after the name, whichever of the code definition's fields are
// named, unknown, not text or in lower case; rows and columns outside give
// nothing.
TEST(UnitPanesTest, TheListShowsTheDocumentsTextsByRecord)
{
    Panes panes;
    CSortUnitList& list = panes.list->GetList();
    DfCodeDef& codes = panes.doc.GetCodeDef();
    ASSERT_EQ("100009", list.GetItemText(0, 0));
    // With an empty code the text would have no brackets, and the comparison below would not test
    // them.
    ASSERT_FALSE(panes.doc.GetUnitCodeByRecord(panes.doc.GetUnitOrderAt(0)).empty());
    EXPECT_EQ(panes.doc.GetUnitNameByRecord(panes.doc.GetUnitOrderAt(0)) + "(" +
                  panes.doc.GetUnitCodeByRecord(panes.doc.GetUnitOrderAt(0)) + ")",
              list.GetItemText(0, 1));
    const struct {
        const char* name;
        const char* code;
    } definitions[] = {{"DWMC", "DWDM"}, {"DWMC", ""}, {"", "DWDM"}, {"", ""},
                       {"dwmc", "dwdm"}, {"NOPE", "DWDM"}, {"DWMC", "NOPE"},
                       // fields of other roles
                       {"P_DATE", "BBLX"}};
    // The definition is changed in the live document, and no message tells the list. Its texts
    // must agree with the document's for each pair all the same, and an empty code must leave out
    // the brackets as well.
    for (const auto& definition : definitions) {
        codes.SetMainNameDesc(definition.name);
        codes.SetMainCodeDesc(definition.code);
        for (int row = 0; row < list.GetRowCount(); ++row) {
            const int record = panes.doc.GetUnitOrderAt(row);
            const std::string name = panes.doc.GetUnitNameByRecord(record);
            const std::string code = panes.doc.GetUnitCodeByRecord(record);
            EXPECT_EQ(panes.doc.GetUnitKeyByRecord(record), list.GetItemText(row, 0));
            EXPECT_EQ(code.empty() ? name : name + "(" + code + ")", list.GetItemText(row, 1))
                << definition.name << " " << definition.code << " row " << row;
            // The view reads its text through the model, so the model must give the same text as
            // GetItemText.
            const QModelIndex index = panes.List()->model()->index(row, 1);
            EXPECT_EQ(list.GetItemText(row, 1), index.data().toString().toStdString());
        }
    }
    // Column 0 is the key and column 1 the name with the code, so column 2, row -1 and the row
    // equal to the row count lie just outside.
    EXPECT_EQ("", list.GetItemText(0, 2));
    EXPECT_EQ("", list.GetItemText(-1, 0));
    EXPECT_EQ("", list.GetItemText(list.GetRowCount(), 0));
}

// What the list shows follows the record, whatever wrote it and whether
// the pane was told or not: a name or code written straight into the cover
// shows at the next look.
TEST(UnitPanesTest, TheListShowsTheRecordAsItIsNow)
{
    Panes panes;
    // The index is kept through the writes below. Its data() asks the model again at each call, so
    // it shows whether the text is read anew.
    const QModelIndex index = panes.List()->model()->index(1, 1);
    const std::string before = index.data().toString().toStdString();
    const int record = panes.doc.GetUnitOrderAt(1);
    ASSERT_NE(panes.doc.GetCurrentDatabase(), nullptr);
    MnDatabase* cover = panes.doc.GetCurrentDatabase()->GetCoverTableDatabase()->GetMainDatabase();
    ASSERT_NE(cover, nullptr);
    const int name = cover->GetFieldOrderFromName("DWMC");
    const int code = cover->GetFieldOrderFromName("DWDM");
    const std::string oldName = panes.doc.GetUnitNameByRecord(record);
    const std::string oldCode = panes.doc.GetUnitCodeByRecord(record);
    ASSERT_EQ(oldName + "(" + oldCode + ")", before);
    // The writes build on one another. The changed name stays while the code becomes X1 and then
    // empty; the fourth write restores the name while the code is still empty, so the bare old
    // name shows; the last one brings back the text of the start.
    const struct {
        int field;
        const char* text;
        std::string shown;
    } writes[] = {{name, "改过的名称", "改过的名称(" + oldCode + ")"},
                  {code, "X1", "改过的名称(X1)"},
                  {code, "", "改过的名称"},
                  {name, oldName.c_str(), oldName},
                  {code, oldCode.c_str(), before}};
    for (const auto& write : writes) {
        // A record is opened for editing, changed and then written with Update. Nothing is sent to
        // the list before the text is compared.
        ASSERT_TRUE(cover->MoveToEdit(record));
        ASSERT_TRUE(cover->SetFieldValue(write.field, write.text));
        ASSERT_TRUE(cover->Update());
        EXPECT_EQ(write.shown, index.data().toString().toStdString()) << write.text;
    }
}

TEST(UnitPanesTest, AllSelectedUnitsOrTheFirst)
{
    Panes panes;
    // 40707 selects all rows and 40708 none. Even with all selected, 1126 gives only the first key
    // until the document's flag for all selected units is set.
    panes.list->OnCommand(40707);
    std::list<std::string> first, all;
    (void)panes.list->OnPaneMessage(1126, reinterpret_cast<unsigned long>(&first), 0);
    panes.doc.SetAllSelectedUnits(1);
    (void)panes.list->OnPaneMessage(1126, reinterpret_cast<unsigned long>(&all), 0);
    EXPECT_EQ((std::list<std::string>{"100009"}), first);
    EXPECT_EQ((std::list<std::string>{"100009", "110000", "120000", "130000"}), all);
    panes.list->OnCommand(40708);
    // Without a selection 1126 adds nothing: neither pane falls back to the document's current
    // unit.
    std::list<std::string> none, noneOfTree;
    (void)panes.list->OnPaneMessage(1126, reinterpret_cast<unsigned long>(&none), 0);
    EXPECT_TRUE(none.empty());
    (void)panes.tree->OnPaneMessage(1134, 0, 0);
    (void)panes.tree->OnPaneMessage(1126, reinterpret_cast<unsigned long>(&noneOfTree), 0);
    EXPECT_TRUE(noneOfTree.empty());
}

TEST(UnitPanesTest, TheUnitsOfTheLastBatchAudit)
{
    Panes panes;
    const std::string root = panes.doc.GetCurrentDatabase()->GetDBRootPath();
    // Only the first line counts, as keys divided by commas. The comma at its end adds no unit, so
    // two of the four units are left.
    std::ofstream(root + "/AuditError.txt", std::ios::binary) << "110000,130000,\r\nignored\r\n";
    panes.list->OnCommand(40596);
    EXPECT_EQ(2, panes.list->GetList().GetRowCount());
    EXPECT_EQ("单位(2/4)", panes.list->GetUnitCountButton().GetCaption().toStdString());
    // 40598 shows all units again after 40596 has narrowed the list to those of the file.
    panes.list->OnCommand(40598);
    EXPECT_EQ(4, panes.list->GetList().GetRowCount());
    // A long first line is read whole; no key of it names a unit, so none
    // is shown.
    {
        // The block closes the stream, so the whole line is on disk before the command reads it.
        std::ofstream big(root + "/AuditError.txt", std::ios::binary | std::ios::trunc);
        for (int n = 0; n < 1000000; ++n)
            big << "x" << n << ",";
    }
    panes.list->OnCommand(40596);
    EXPECT_EQ(0, panes.list->GetList().GetRowCount());
    // With no unit displayed there is no current one either, and the document's key becomes empty.
    EXPECT_EQ("", panes.doc.GetCurrentUnitKey());
}

}  // namespace
