/*
 * Takes units through data entry: adding, renaming, deleting, leaving with unsaved edits, and the
 * guard that brings a unit back after an operation. UnitEntry opens the demo task and puts a
 * RecordingModel between each table and its real model, so loads and saves still happen but also
 * leave a line in one shared log. Tests fill in the cover, raise its modified flag and call the
 * document's commands, then check messages, units, tree and log. The rule behind many of them is
 * that cells are saved only under the key they were loaded for or are being created for, which is
 * why saving comes before any change of the current key.
 */
#include <map>

#include <gtest/gtest.h>

#include "client/document/UnitDataGuard.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/ui/MessageSink.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"
#include "table/TableModel.h"

using DocTest::DemoFolder;
using DocTest::RecordingHost;

namespace {

// A model that forwards to the real one and records every key it loads and
// saves, as "L110000" and "S110000".
struct RecordingModel : ZelkorTable::TableModel {
    // Borrowed, not owned: the recorder never deletes it, and UnitEntry hands it back to the table
    // at the end.
    ZelkorTable::TableModel* inner;
    // Shared by the recorders of all tables, so the entries also show the order of calls across
    // tables.
    std::vector<std::string>* log;
    std::string table;
    RecordingModel(ZelkorTable::TableModel* model, std::vector<std::string>* calls, std::string id)
        : inner(model), log(calls), table(std::move(id))
    {
    }
    bool Load(const char* key) override
    {
        // Logged before forwarding, so a load that fails is in the log too. The entry reads like
        // "T01 L110000"; the key is appended to a string and must not be null.
        log->push_back(table + " L" + key);
        return inner->Load(key);
    }
    bool Save(const char* key) override
    {
        log->push_back(table + " S" + key);
        return inner->Save(key);
    }
    // From here on calls pass through unrecorded. A virtual added to TableModel needs a forward
    // here as well, or the base version would answer instead of the real model.
    void Clear() override { inner->Clear(); }
    int GetRowCount() const override { return inner->GetRowCount(); }
    bool IsCellEditable(int r, int c) const override { return inner->IsCellEditable(r, c); }
    int SetCellValue(int r, int c, const char* v) override { return inner->SetCellValue(r, c, v); }
    int SetCellValue(int r, int c, Variant& v) override { return inner->SetCellValue(r, c, v); }
    std::string GetCellValue(int r, int c) const override { return inner->GetCellValue(r, c); }
    bool IsFloatRow(int r) const override { return inner->IsFloatRow(r); }
    void FloatRowToPhyRow(int r, int& p, int& f) const override { inner->FloatRowToPhyRow(r, p, f); }
    int OriPhyRowToFloatRow(int p) const override { return inner->OriPhyRowToFloatRow(p); }
    int InsertFloatRow(int r, int n, int a) override { return inner->InsertFloatRow(r, n, a); }
    int DeleteFloatRow(int r, int n) override { return inner->DeleteFloatRow(r, n); }
    int GetFloatRowCount(int p) const override { return inner->GetFloatRowCount(p); }
    bool IsReadOnly() const override { return inner->IsReadOnly(); }
    void SetReadOnly(bool readOnly) override { inner->SetReadOnly(readOnly); }
    void ResetProperties(const IProperties* p) override { inner->ResetProperties(p); }
};

// Members are destroyed in reverse order: the recorders go before the document, and the document
// before the host it points to and the folder it works in. Keep this order when adding members.
struct UnitEntry {
    DemoFolder demo;
    RecordingHost host;
    CQuorbinDoc doc;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<RecordingModel>> recorders;
    RecordingMessageSink sink;

    UnitEntry()
    {
        // Set before the task is opened, so the host is there for whatever the opening tells it.
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        // Comes after data entry has started, so the log holds none of the start-up's loads;
        // clearing the sink does the same for messages and lets tests compare the whole list.
        Record();
        sink.Clear();
    }
    ~UnitEntry()
    {
        // The recorders die before the document, whose tables would be left pointing at them, so
        // the real models go back first. Comparing the pointers leaves alone a table whose model
        // has been changed since.
        for (CTable* table : doc.GetTables())
            if (table->GetTableModel())
                for (auto& recorder : recorders)
                    if (table->GetTableModel() == recorder.get())
                        table->SetTableModel(recorder->inner);
    }
    // Puts a recorder in front of every table's model.
    void Record()
    {
        for (CTable* table : doc.GetTables()) {
            if (!table->GetTableModel())
                continue;
            // Tables keep the raw address, so each recorder is allocated on its own: growing the
            // vector moves the owning pointers but not the recorders.
            recorders.push_back(std::make_unique<RecordingModel>(table->GetTableModel(), &calls, table->GetTableID()));
            table->SetTableModel(recorders.back().get());
        }
    }
    // What the unit panes do when the user picks a unit.
    bool SwitchTo(const std::string& key)
    {
        // Must come before the key changes, since the edited cells belong to the key still
        // current. On false nothing has been touched and the user stays on the unit.
        if (!doc.SaveModifiedUnit())
            return false;
        // Picking an existing unit ends any adding still under way.
        doc.SetAddingUnit(0);
        doc.SetCurrentUnitKey(key);
        // Empties the tables between the two units, so that the load starts from no cells of the
        // unit just left.
        doc.ClearAllTables();
        return doc.LoadUnitData() == 1;
    }
    CTable* Cover() { return doc.GetCoverTable(); }
    void SetCover(const char* code, const char* type, const char* name, const char* superior)
    {
        // The cover's first four rows hold these values in column 1. Code and type together form
        // the key: "20000" and "9" give 200009.
        const char* values[] = {code, type, name, superior};
        for (int r = 0; r < 4; ++r)
            (void)Cover()->SetCellValue(r, 1, values[r]);
        Cover()->SetTableDataModified(true);
    }
    std::string CoverField(int row) { return Cover()->GetCellValue(row, 1); }
};

}  // namespace

TEST(TaskUnits, NewUnitsPassTheKeyChecks)
{
    // The key is code plus type, and each row fails at a different check. "1100" with "0" is 5
    // characters where 6 are needed; "11000" with "0" is 110000, which the demo has; six blanks
    // have the right width but no content; 1/0000 gets through these checks and fails when the
    // unit is added.
    const struct {
        const char *code, *type;
        std::string message;
    } refused[] = {
        {"1100", "0", "主关键字宽度必须为 6 位."},
        {"11000", "0", "单位 110000 已经存在。"},
        {"     ", " ", "主关键字不能为空"},
        {"1/000", "0", "增加单位1/0000失败!"},
    };
    for (const auto& c : refused) {
        // A refusal leaves the document in the adding state, so each case needs a fresh one.
        UnitEntry entry;
        entry.doc.OnAddUnit();
        ASSERT_EQ(entry.doc.IsAddingUnit(), 1);
        // While a unit is being added the host is told that switching is not allowed; the group
        // test below sees it allowed again after a successful save.
        EXPECT_EQ(entry.host.switchAllowed, 0);
        entry.SetCover(c.code, c.type, "新单位", "");
        entry.doc.OnSaveUnitData();
        EXPECT_EQ(entry.sink.Texts(), std::vector<std::string>{c.message});
        // The adding state survives the refusal, so the user can correct the cover and save again.
        EXPECT_EQ(entry.doc.IsAddingUnit(), 1) << c.message;
        EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "");
        EXPECT_EQ(entry.doc.GetUnitCount(), 4);
        // The blank before S belongs to the search: it marks a save entry and cannot be confused
        // with an S inside a table's id.
        for (const std::string& call : entry.calls)
            EXPECT_EQ(call.find(" S"), std::string::npos) << call;
    }
}

TEST(TaskUnits, AGroupUnitBringsItsFirstUnitAndStaysCurrent)
{
    UnitEntry entry;
    // The main code is the top code: the group has no parent.
    entry.doc.GetCodeDef().SetTopCodeDesc("DWDM");
    entry.doc.OnAddUnit();
    entry.SetCover("20000", "9", "新集团", "10000");
    entry.host.unitMessages.clear();
    entry.doc.OnSaveUnitData();
    EXPECT_TRUE(entry.sink.Texts().empty()) << entry.sink.Texts().front();
    EXPECT_EQ(entry.doc.IsAddingUnit(), 0);
    EXPECT_EQ(entry.host.switchAllowed, 1);
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "200009");
    IUnitManager* units = entry.doc.GetUnitManager();
    EXPECT_EQ(units->GetParentUnit("200009"), "");
    // The group brings along a unit of the same code with type 1: 20000 and 1 give 200001, placed
    // under 200009.
    EXPECT_EQ(units->GetParentUnit("200001"), "200009");
    EXPECT_EQ(units->GetUnitReportType("200001"), "1");
    EXPECT_EQ(entry.host.unitMessages.back(), "1124(0,1)");
    // The tables show the group, not its first unit.
    EXPECT_EQ(entry.CoverField(1), "9");
    EXPECT_EQ(entry.CoverField(3), "");
    ASSERT_NE(entry.doc.GetUnitTreeBuilder(), nullptr);
    EXPECT_NE(entry.doc.GetUnitTreeBuilder()->GetNode("200001"), nullptr);
    // Four demo units plus the group and its first unit.
    EXPECT_EQ(entry.doc.GetUnitOrder().size(), 6u);
    // The last entry in the log is a load of the group, so the work on the first unit is done
    // before the tables are filled for display.
    EXPECT_EQ(entry.calls.back(), "T03 L200009");
}

TEST(TaskUnits, AGroupWhoseFirstUnitExistsIsAddedAloneWithAMessage)
{
    UnitEntry entry;
    // Added directly through the unit manager, so that the automatic adding of 200001 finds its
    // key taken.
    ASSERT_EQ(entry.doc.GetUnitManager()->AddUnit("200001"), 1);
    entry.doc.OnAddUnit();
    entry.SetCover("20000", "9", "新集团", "");
    entry.doc.OnSaveUnitData();
    EXPECT_EQ(entry.sink.Texts(), std::vector<std::string>{"增加单位200001失败!"});
    // Failing to add the first unit is reported but does not undo the group: adding is over and
    // the group is current.
    EXPECT_EQ(entry.doc.IsAddingUnit(), 0);
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "200009");
    EXPECT_EQ(entry.CoverField(1), "9");
    EXPECT_EQ(entry.doc.GetUnitManager()->GetUnitName("200009"), "新集团");
    EXPECT_EQ(entry.doc.GetUnitManager()->GetUnitName("200001"), "");
}

TEST(TaskUnits, ARenameToATakenKeyIsRefusedAndANewNameIsSaved)
{
    UnitEntry entry;
    ASSERT_TRUE(entry.SwitchTo("110000"));
    (void)entry.Cover()->SetCellValue(0, 1, "12000");
    // Code 12000 with the unit's type 0 makes the key 120000, which another unit holds.
    entry.Cover()->SetTableDataModified(true);
    entry.doc.OnSaveUnitData();
    // Two messages in this order: first the reason, then the general failure of the save.
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"关键字为120000的单位已经存在!", "保存数据失败!"}));
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(entry.doc.GetUnitManager()->GetUnitName("110000"), "第一分公司");

    entry.sink.Clear();
    // The tree has to exist before the save, because the check below is that its node gets the new
    // name.
    ASSERT_NE(entry.doc.GetUnitTreeBuilder(), nullptr);
    (void)entry.Cover()->SetCellValue(0, 1, "11000");
    (void)entry.Cover()->SetCellValue(2, 1, "一分公司");
    // With the old code back, the key is 110000 again, so this save changes only the name.
    entry.Cover()->SetTableDataModified(true);
    entry.host.unitMessages.clear();
    entry.doc.OnSaveUnitData();
    EXPECT_TRUE(entry.sink.Texts().empty());
    EXPECT_EQ(entry.doc.GetUnitManager()->GetUnitName("110000"), "一分公司");
    EXPECT_EQ(entry.doc.GetUnitTreeBuilder()->GetNode("110000")->name, "一分公司");
    // A new name sends this one message and nothing that tells of a rebuilt tree.
    EXPECT_EQ(entry.host.unitMessages, std::vector<std::string>{"1125(0,0)"});
}

TEST(TaskUnits, DeletingTheCurrentUnitLeavesNoUnitToSave)
{
    UnitEntry entry;
    ASSERT_TRUE(entry.SwitchTo("130000"));
    entry.sink.Answer(IDYES);
    entry.doc.OnDeleteUnit();
    EXPECT_EQ(entry.sink.Texts(), std::vector<std::string>{"您确定要删除代码为\"130000\"的单位吗?"});
    EXPECT_EQ(entry.doc.GetUnitCount(), 3);
    // The order list shrinks together with the unit count: three entries for three units.
    EXPECT_EQ(entry.doc.GetUnitOrder(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "");
    EXPECT_EQ(entry.doc.GetUnitTreeBuilder()->GetNode("130000"), nullptr);
    // A key that is no unit leaves the order as it was.
    EXPECT_EQ(entry.doc.DeleteUnitRecord("999990"), 0);
    EXPECT_EQ(entry.doc.GetUnitOrder().size(), 3u);
}

TEST(TaskUnits, LeavingAModifiedUnitAsksAndSavesOnlyItsOwnKey)
{
    UnitEntry entry;
    entry.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    ASSERT_TRUE(entry.SwitchTo("110000"));
    CTable* balance = entry.doc.FindTable("T01");
    (void)balance->SetCellValue(1, 1, "9");
    balance->SetTableDataModified(true);
    entry.sink.Answer(IDCANCEL);
    // Cancel makes the save step fail, so the switch stops before it changes the key or clears a
    // table.
    EXPECT_FALSE(entry.SwitchTo("120000"));
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
    entry.sink.Answer(IDYES);
    EXPECT_TRUE(entry.SwitchTo("120000"));
    // 80 is the figure of 120000 itself, so nothing of the edited unit is left in the table.
    // Comparing as numbers keeps the format of the cell text out of the test.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 80);
    ASSERT_TRUE(entry.SwitchTo("110000"));
    // Coming back shows that the 9 was stored under 110000, the unit it was typed into.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 1)), 9);
}

// Every path of data entry: a table saves a key only when it is the key it
// loaded last, or the unit being created (or the unit's new key).
TEST(TaskUnits, NoTableSavesAKeyItDidNotLoad)
{
    UnitEntry entry;
    CQuorbinDoc& doc = entry.doc;
    CTable* balance = doc.FindTable("T01");
    // Leaves an unsaved change in T01, so that the next step has something to save and a wrong key
    // would show up in the log.
    const auto edit = [&] {
        (void)balance->SetCellValue(2, 1, "3");
        balance->SetTableDataModified(true);
    };
    const auto editCover = [&](int row, const char* value) {
        (void)entry.Cover()->SetCellValue(row, 1, value);
        entry.Cover()->SetTableDataModified(true);
    };
    // With 1 the document saves on leaving without asking, so no answers are prepared in this
    // test.
    doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 1;
    ASSERT_TRUE(entry.SwitchTo("110000"));
    edit();
    ASSERT_TRUE(entry.SwitchTo("120000"));
    edit();
    doc.OnInputState();  // leaves input, saving
    doc.OnInputState();  // back, reloading
    edit();
    doc.OnAddUnit();  // saves 120000, then a new unit
    entry.SetCover("14000", "0", "第四分公司", "10000");
    doc.OnSaveUnitData();
    edit();
    doc.OnAddUnit();
    entry.SetCover("30000", "9", "新集团", "");
    doc.OnSaveUnitData();
    edit();
    // Code 31000 with type 9 turns 300009 into 310009, a key that gets saved without having been
    // loaded before.
    editCover(0, "31000");  // a new key for the group
    doc.OnSaveUnitData();
    ASSERT_TRUE(entry.SwitchTo("100009"));
    edit();
    doc.OnAddUnit();  // saved first
    doc.OnInputState();  // abandons the new unit
    doc.OnInputState();
    ASSERT_TRUE(entry.SwitchTo("130000"));
    edit();
    // Sets the key already current, without a load, while an edit is pending; closing must still
    // save under the key that was loaded.
    doc.SetCurrentUnitKey("130000");
    EXPECT_EQ(doc.CloseDatabase(), 1);

    // Keys made during this test, which a table may save without loading them first: 300001 comes
    // with the group 300009, and 310009 is the group's new key.
    const std::set<std::string> created = {"140000", "300009", "300001", "310009"};
    std::map<std::string, std::string> loaded;
    int saves = 0;
    for (const std::string& call : entry.calls) {
        // In "T01 L110000" the blank is at 3, so the table is the first 3 characters, the letter
        // stands at 4 and the key starts at 5.
        const std::size_t space = call.find(' ');
        const std::string table = call.substr(0, space);
        const std::string key = call.substr(space + 2);
        if (call[space + 1] == 'L') {
            // Only the latest load of a table counts; a save under a key loaded earlier and since
            // replaced fails the check below.
            loaded[table] = key;
            continue;
        }
        ++saves;
        EXPECT_TRUE(key == loaded[table] || created.count(key)) << call << " after loading " << loaded[table];
    }
    // A lower bound, so the test cannot pass just because nothing was saved.
    EXPECT_GE(saves, 8);
    EXPECT_EQ(doc.GetUnitManager(), nullptr);
}

TEST(TaskUnits, TheUnitDataGuardAsksFirstAndBringsTheUnitBack)
{
    // Cancel: the operation may not run and the edit stays in the table.
    {
        UnitEntry entry;
        entry.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;  // ask before leaving
        ASSERT_TRUE(entry.SwitchTo("110000"));
        (void)entry.Cover()->SetCellValue(2, 1, "改过的名称");
        entry.Cover()->SetTableDataModified(true);
        entry.sink.Answer(IDCANCEL);
        {
            // The guard asks in its constructor and brings the unit back in its destructor. The
            // inner braces end its life before the checks that follow.
            CUnitDataGuard guard(&entry.doc);
            EXPECT_FALSE(guard.IsAllowed());
        }
        // One question in all: the end of a guard that was refused asks nothing more.
        EXPECT_EQ(entry.sink.Texts().size(), 1u);
        EXPECT_EQ(entry.CoverField(2), "改过的名称");
        EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
    }
    // No: the edit is dropped and, whatever the operation loaded in between,
    // the unit comes back with its stored data.
    {
        UnitEntry entry;
        entry.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;  // ask before leaving
        ASSERT_TRUE(entry.SwitchTo("110000"));
        (void)entry.Cover()->SetCellValue(2, 1, "改过的名称");
        entry.Cover()->SetTableDataModified(true);
        entry.sink.Answer(IDNO);
        {
            CUnitDataGuard guard(&entry.doc);
            ASSERT_TRUE(guard.IsAllowed());
            EXPECT_EQ(guard.GetUnitKey(), "110000");
            // Plays the part of an operation that moves the document to another unit and leaves it
            // there.
            entry.doc.SetCurrentUnitKey("130000");
            entry.doc.ClearAllTables();
            (void)entry.doc.LoadUnitData();
        }
        EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
        EXPECT_EQ(entry.CoverField(2), "第一分公司");
        // The unit comes back unmodified, so the dropped edit cannot lead to another question or
        // save.
        EXPECT_FALSE(entry.Cover()->GetTableDataModified());
    }
    // Nothing modified: no question at all.
    {
        UnitEntry entry;
        ASSERT_TRUE(entry.SwitchTo("120000"));
        CUnitDataGuard guard(&entry.doc);
        EXPECT_TRUE(guard.IsAllowed());
        EXPECT_TRUE(entry.sink.Texts().empty());
    }
    // Without a document the guard refuses, and both its constructor and its destructor have to
    // cope with the null.
    EXPECT_FALSE(CUnitDataGuard(nullptr).IsAllowed());
}
