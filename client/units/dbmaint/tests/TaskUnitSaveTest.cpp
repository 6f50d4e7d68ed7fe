// The current unit's edits on every path that leaves, saves or rewrites
// them: the batch runs, the task save, the closing question, the period
// change, the database commands, the choice of displayed units and the
// merge. After each, the stored records of every unit are those the user
// chose to keep, byte for byte; a refused save stops with the unit current
// and its edits in the tables.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/document/DlgAuditResult.h"
#include "client/document/DlgRunScript.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "report/database/FhDBFDatabase.h"
#include "report/formulaset/FormulaSetManager.h"
#include "table/TableModel.h"
#include "table/xml/TaskScript.h"

using DocTest::CommandTask;

namespace fs = std::filesystem;

namespace {

// Closes the merge sheet once it is shown; the flag tells whether it was.
// A guard may keep the sheet from showing: the caller then sets the flag,
// and the pending check gives up.
void CloseSheetStep(const std::shared_ptr<bool>& shown)
{
    if (*shown)
        return;
    if (auto* sheet = dynamic_cast<CSheetDataBaseCombine*>(QApplication::activeModalWidget())) {
        *shown = true;
        sheet->reject();
        return;
    }
    QTimer::singleShot(0, [shown] { CloseSheetStep(shown); });
}

std::shared_ptr<bool> CloseSheetWhenShown()
{
    auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(0, [shown] { CloseSheetStep(shown); });
    return shown;
}


using UnitSaveFiles = std::map<std::string, std::string>;

// Every file of the current database that holds records or attachments,
// whole. Indexes (".tdx") reach the disk when the database closes and the
// display order (".tcx") is written then; neither holds a unit's figures,
// and what the batch audit writes beside the tables is no record either.
UnitSaveFiles StoredRecords(CQuorbinDoc& doc)
{
    UnitSaveFiles files;
    const fs::path root = doc.GetCurrentDatabase()->GetDBRootPath();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || path.filename() == "AuditError.txt" || path.extension() == ".tdx" ||
            path.extension() == ".tcx")
            continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(path, root).string()] = bytes.str();
    }
    return files;
}

// The files whose bytes differ, or that only one side has.
std::vector<std::string> Differing(const UnitSaveFiles& got, const UnitSaveFiles& expected)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : got) {
        const auto other = expected.find(name);
        if (other == expected.end() || other->second != bytes)
            names.push_back(name);
    }
    for (const auto& [name, bytes] : expected)
        if (!got.count(name))
            names.push_back(name + " (missing)");
    return names;
}

// The demo on 110000 with its figures read, the save question asked before
// the unit is left.
struct UnitSaveTask : CommandTask {
    UnitSaveTask()
    {
        doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
        Show("110000");
        EXPECT_EQ(Cell(), 100);
        Forget();
    }
    CTable* Balance() { return doc.FindTable("T01"); }
    double Cell()
    {
        const std::string text = Balance()->GetCellValue(1, 2);
        return text.empty() ? 0 : std::stod(text);
    }
    // 货币资金 期末数 of the current unit edited in the table.
    void Edit(const char* value = "555")
    {
        ASSERT_GE(Balance()->SetCellValue(1, 2, value), 0);
        Balance()->SetTableDataModified(true);
    }
    void EditCover(const char* code)
    {
        ASSERT_GE(doc.GetCoverTable()->SetCellValue(0, 1, code), 0);
        doc.GetCoverTable()->SetTableDataModified(true);
    }
};

// The batch dialogs pick 110000 and 120000 and every formula.
int UnitSavePickRun(CDlgRunScript& dialog)
{
    dialog.selectedUnits = {"110000", "120000"};
    return IDOK;
}
int UnitSavePickUnits(CDlgUnitSel& dialog)
{
    dialog.selUnits = {"110000", "120000"};
    return IDOK;
}
int UnitSaveShowResults(CDlgAuditResult&)
{
    return IDOK;
}

struct UnitSaveBatchDialogs {
    UnitSaveBatchDialogs()
    {
        CDlgRunScript::s_pRunner = UnitSavePickRun;
        CDlgUnitSel::s_pRunner = UnitSavePickUnits;
        CDlgAuditResult::s_pRunner = UnitSaveShowResults;
    }
    ~UnitSaveBatchDialogs()
    {
        CDlgRunScript::s_pRunner = nullptr;
        CDlgUnitSel::s_pRunner = nullptr;
        CDlgAuditResult::s_pRunner = nullptr;
    }
};

// A balance set that writes 应收账款 of every unit it runs over.
void UnitSaveBalanceSet()
{
    auto factory = CFormulaSetManagerFactory::getInstance();
    auto manager = factory->getFormulaSetManager(0);
    CTaskScript balance;
    balance.setCalcScript("T01", "cells[2][2]=77;");
    ASSERT_TRUE(manager->addFormulaSet("平衡运算公式方案"));
    ASSERT_TRUE(manager->saveFormulaSet("平衡运算公式方案", &balance));
}

// A model whose saves fail, in front of the table's own.
struct RefusingModel : ZelkorTable::TableModel {
    ZelkorTable::TableModel* inner;
    explicit RefusingModel(ZelkorTable::TableModel* model) : inner(model) {}
    bool Load(const char* key) override { return inner->Load(key); }
    bool Save(const char*) override { return false; }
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

// The refusing model in front of a table for the scope's life.
class RefusedSaves {
public:
    explicit RefusedSaves(CTable* table) : m_table(table), m_model(table->GetTableModel())
    {
        m_table->SetTableModel(&m_model);
    }
    ~RefusedSaves()
    {
        if (m_table->GetTableModel() == &m_model)
            m_table->SetTableModel(m_model.inner);
    }
    RefusedSaves(const RefusedSaves&) = delete;
    RefusedSaves& operator=(const RefusedSaves&) = delete;

private:
    CTable* m_table;
    RefusingModel m_model;
};

bool UnitSaveShown(UnitSaveTask& task, const std::string& text)
{
    const std::vector<std::string> texts = task.sink.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Presses OK on the period dialog once its loop is up.
void UnitSaveAcceptPeriod()
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "352") {
            UnitSaveAcceptPeriod();
            return;
        }
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1")))
            ok->click();
    });
}

}  // namespace

// Yes saves the edit first, No drops it (the run sees the stored figures and
// the unit comes back from disk), Cancel runs nothing.
TEST(TaskUnitSave, TheBatchRunsKeepOnlyTheEditsTheUserKept)
{
    const struct {
        unsigned id;
        const char* name;
    } commands[] = {{40665, "批量运算"}, {40664, "批量审核"}, {123, "平衡运算"}};
    for (const auto& command : commands) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(command.name) + " " + std::to_string(answer));
            UnitSaveBatchDialogs dialogs;
            // The same command over what the user kept, in a task of its own.
            UnitSaveFiles expected;
            {
                UnitSaveTask twin;
                if (command.id == 123)
                    UnitSaveBalanceSet();
                if (answer == IDYES) {
                    twin.Edit();
                    twin.doc.OnSaveUnitData();
                }
                if (answer != IDCANCEL) {
                    ASSERT_TRUE(twin.Run(command.id));
                }
                expected = StoredRecords(twin.doc);
            }
            UnitSaveTask task;
            if (command.id == 123)
                UnitSaveBalanceSet();
            task.Edit();
            task.sink.Answer(answer);
            ASSERT_TRUE(task.Run(command.id));
            ASSERT_FALSE(task.sink.Texts().empty());
            EXPECT_EQ(task.sink.Texts().front(), "\n 当前单位的数据已经作了修改 . \n\n 要保存吗?");
            EXPECT_EQ(Differing(StoredRecords(task.doc), expected), std::vector<std::string>());
            EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
            EXPECT_EQ(task.Cell(), answer == IDNO ? 100 : 555);
            EXPECT_EQ(task.Balance()->GetTableDataModified(), answer == IDCANCEL);
        }
    }
}

// An edited cover code passes the checks of the save command on every path
// that saves the unit: a taken key is refused with the unit current and its
// edits kept, a new key renames the unit.
TEST(TaskUnitSave, EverySavePathChecksTheCoverKeys)
{
    struct Path {
        const char* name;
        // Runs the path; false when the path itself said it did not save.
        std::function<bool(UnitSaveTask&)> run;
    };
    const Path paths[] = {
        {"57603", [](UnitSaveTask& t) { return t.Run(57603) && !t.doc.GetCoverTable()->GetTableDataModified(); }},
        {"closing question",
         [](UnitSaveTask& t) {
             t.sink.Answer(IDYES);
             t.sink.Answer(IDOK);  // the refusal's own message
             t.sink.Answer(IDNO);  // "数据存盘失败,还要退出吗?"
             return t.doc.SaveModified();
         }},
        {"period change",
         [](UnitSaveTask& t) {
             UnitSaveAcceptPeriod();
             t.doc.OnSetTaskTime();
             return !t.doc.GetCoverTable()->GetTableDataModified();
         }},
        {"database command",
         [](UnitSaveTask& t) {
             const auto shown = CloseSheetWhenShown();
             EXPECT_TRUE(t.Run(33646));
             const bool seen = *shown;
             *shown = true;  // a check still pending does nothing
             return seen;
         }},
        {"CloseDatabase", [](UnitSaveTask& t) { return t.doc.CloseDatabase() == 1; }},
        // The main frame closes the database before a query window opens.
        {"query window", [](UnitSaveTask& t) { return t.doc.GetFrameDocument().CloseDatabase(); }},
        {"class items",
         [](UnitSaveTask& t) {
             t.doc.OnDisplayLkx();
             return !t.doc.GetCoverTable()->GetTableDataModified();
         }},
        {"money unit",
         [](UnitSaveTask& t) {
             t.host.moneyIndex = 1;  // 千元
             t.doc.OnCurrencyUnitExecute();
             return !t.doc.GetCoverTable()->GetTableDataModified();
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // A code taken by 120000.
        {
            UnitSaveTask task;
            const UnitSaveFiles before = StoredRecords(task.doc);
            task.EditCover("12000");
            task.Edit();
            task.doc.SetModifiedFlag(true);
            EXPECT_FALSE(path.run(task));
            EXPECT_TRUE(UnitSaveShown(task, "关键字为120000的单位已经存在!"));
            EXPECT_EQ(Differing(StoredRecords(task.doc), before), std::vector<std::string>());
            EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
            EXPECT_NE(task.doc.GetUnitManager(), nullptr);
            EXPECT_TRUE(task.doc.GetCoverTable()->GetTableDataModified());
            EXPECT_EQ(task.doc.GetCoverTable()->GetCellValue(0, 1), "12000");
            EXPECT_EQ(task.Cell(), 555);
            EXPECT_TRUE(task.doc.IsModified());
            EXPECT_EQ(task.Units().GetUnitName("120000"), "第二分公司");
        }
        // A new code: the unit is renamed and saved under it, as the save
        // command does.
        UnitSaveFiles expected;
        {
            UnitSaveTask twin;
            twin.EditCover("14000");
            twin.Edit();
            twin.doc.OnSaveUnitData();
            ASSERT_TRUE(twin.sink.Texts().empty()) << twin.sink.Texts().front();
            ASSERT_TRUE(twin.Units().IsUnitExisted("140000"));
            expected = StoredRecords(twin.doc);
        }
        UnitSaveTask task;
        task.EditCover("14000");
        task.Edit();
        EXPECT_TRUE(path.run(task));
        EXPECT_FALSE(UnitSaveShown(task, "保存数据失败!"));
        EXPECT_FALSE(UnitSaveShown(task, "数据存盘失败,还要退出吗?"));
        ASSERT_NE(task.doc.GetCurrentDatabase(), nullptr);
        EXPECT_EQ(Differing(StoredRecords(task.doc), expected), std::vector<std::string>());
        if (IUnitManager* units = task.doc.GetUnitManager()) {
            EXPECT_TRUE(units->IsUnitExisted("140000"));
            EXPECT_FALSE(units->IsUnitExisted("110000"));
        }
    }
}

// A table whose save fails keeps its flag, and the caller says so: the save
// command, the closing question and the next change of unit.
TEST(TaskUnitSave, AFailedSaveKeepsTheEditsAndIsReported)
{
    UnitSaveTask task;
    RefusedSaves refused(task.Balance());
    task.Edit();
    ASSERT_GE(task.doc.FindTable("T02")->SetCellValue(1, 1, "222"), 0);
    task.doc.FindTable("T02")->SetTableDataModified(true);
    EXPECT_EQ(task.doc.SaveAllTables(), 0);
    EXPECT_TRUE(task.Balance()->GetTableDataModified());
    // The other tables saved all the same.
    EXPECT_FALSE(task.doc.FindTable("T02")->GetTableDataModified());

    task.doc.OnSaveUnitData();
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"保存数据失败!"});
    EXPECT_TRUE(task.Balance()->GetTableDataModified());

    task.Forget();
    task.sink.Answer(IDYES);
    task.sink.Answer(IDNO);
    EXPECT_FALSE(task.doc.SaveModified());
    EXPECT_EQ(task.sink.Texts(), (std::vector<std::string>{"数据已经改变,需要存盘吗?", "数据存盘失败,还要退出吗?"}));
    EXPECT_EQ(task.Cell(), 555);

    // The unit panes ask before the figures would go.
    task.Forget();
    task.sink.Answer(IDYES);
    task.sink.Answer(IDNO);
    EXPECT_EQ(task.doc.SaveModifiedUnit(), 0);
    EXPECT_EQ(task.sink.Texts(),
              (std::vector<std::string>{"\n 当前单位的数据已经作了修改 . \n\n 要保存吗?",
                                        "\n 当前单位数据没有通过审核, 不能保存. \n\n 继续切换单位吗?"}));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(task.Cell(), 555);
    EXPECT_TRUE(task.Balance()->GetTableDataModified());
    // T02 was saved, T01's record is as it was.
    EXPECT_EQ(task.Figure("110000", "T02", 1, 1), 222);
    EXPECT_EQ(task.Figure("110000"), 100);
}

// Choosing the displayed units and merging databases: the edits are saved
// or dropped by the user's word, and the unit comes back with its figures.
TEST(TaskUnitSave, DisplayedUnitsAndTheMergeAskFirstAndBringTheUnitBack)
{
    struct Command {
        const char* name;
        std::function<void(UnitSaveTask&)> run;
        std::function<bool(UnitSaveTask&)> ran;
    };
    const Command commands[] = {
        {"1156",
         [](UnitSaveTask& t) {
             CDlgUnitSel::s_pRunner = UnitSavePickUnits;
             EXPECT_TRUE(t.Run(1156));
             CDlgUnitSel::s_pRunner = nullptr;
         },
         [](UnitSaveTask& t) {
             return t.doc.GetSelUnits() == std::set<std::string>{"110000", "120000"};
         }},
        {"40530",
         [](UnitSaveTask& t) {
             t.doc.GetSelUnits() = {"120000"};
             const auto shown = CloseSheetWhenShown();
             EXPECT_TRUE(t.Run(40530));
             *shown = true;
         },
         [](UnitSaveTask& t) { return t.doc.GetSelUnits().empty(); }},
    };
    for (const Command& command : commands) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(command.name) + " " + std::to_string(answer));
            UnitSaveFiles expected;
            {
                UnitSaveTask twin;
                if (answer == IDYES) {
                    twin.Edit();
                    twin.doc.OnSaveUnitData();
                }
                expected = StoredRecords(twin.doc);
            }
            UnitSaveTask task;
            task.Edit();
            task.sink.Answer(answer);
            command.run(task);
            ASSERT_FALSE(task.sink.Texts().empty());
            EXPECT_EQ(task.sink.Texts().front(), "\n 当前单位的数据已经作了修改 . \n\n 要保存吗?");
            EXPECT_EQ(command.ran(task), answer != IDCANCEL);
            EXPECT_EQ(Differing(StoredRecords(task.doc), expected), std::vector<std::string>());
            EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
            EXPECT_EQ(task.Cell(), answer == IDNO ? 100 : 555);
            EXPECT_EQ(task.Balance()->GetTableDataModified(), answer == IDCANCEL);
        }
    }
}
