/*
 * Tests the business factory's products and the script data source built on them, against a period
 * database in a temporary folder. The fixture adds a fixed table to the unit task; the tests write
 * values straight into a table's file and read them back through a model, or change a cell and
 * look in the file. Where a test attaches models itself, it detaches them again before they are
 * destroyed.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/factory/DBFBusinessFactory.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/model/DBFFloatTableLKXModel.h"
#include "report/model/DBFTableModel.h"
#include "report/tests/UnitTaskSupport.h"
#include "report/unit/DBFUnitSum.h"
#include "report/unit/UnitSorter.h"

using ReportTest::UnitTask;

namespace {

// The unit task with the fixed table T2 (one 2-decimal cell A1) and the
// unit A00001, through the abstract factory as the client holds it.
struct FactoryTask : UnitTask {
    std::unique_ptr<CTable> t2 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    std::unique_ptr<CBusinessFactory> factory;

    FactoryTask()
    {
        t2->OnNewTable(1, 1, 0, 0);
        // Two decimals are why a stored 12.5 shows as 12.50 and a stored 7 as 7.00 in the tests.
        ReportTest::SetCellStyle(*t2, 0, 0, {{"d", "2"}});
        // Listed here, before OpenUnit runs, so T2 is among the tables when the period is opened.
        tables.push_back(t2.get());
        factory = std::make_unique<CDBFBusinessFactory>(dir.path.string().c_str());
    }

    // A separate step from the constructor, because the factory is also tested while the cover
    // table is still closed.
    void OpenUnit()
    {
        Open();
        AddUnit("A00001", "甲");
    }

    // Writes past the models: a unit without a record gets one first, an existing record is put
    // into edit mode, and both ways end in the same Update. A failed ASSERT leaves only this
    // helper, not the test that called it.
    static void WriteA1(MnDatabase* file, const char* unit, double value)
    {
        if (!file->Find(unit)) {
            ASSERT_TRUE(file->AddRecord("", unit));
            file->SetKeyFields(unit);
        } else {
            ASSERT_TRUE(file->Edit());
        }
        file->SetFieldValue(file->GetFieldOrderFromName("A1"), value);
        ASSERT_TRUE(file->Update());
    }

    // Null when the table is not open for that period, which is how the tests see what LoadData
    // has opened.
    MnDatabase* T2File(CTable* table, const CTaskTime* time) const
    {
        TableDBFDatabase* set = db->GetTableDatabase(table, time);
        return set ? set->GetMainDatabase() : nullptr;
    }
};

// A fixed model whose saves fail, counting them.
class FactoryFailingModel : public DBFTableModel {
public:
    bool Save(const char*) override
    {
        ++m_saves;
        return false;
    }
    int m_saves = 0;
};

}  // namespace

// Each case puts its properties on both tables and asks for a model of each. The settings decide
// the floating table's model, while the fixed table gets a DBFTableModel in every case.
TEST(BusinessFactory, ChoosesTheModelByTheTableAndTheLkxSettings)
{
    struct Case {
        const char* allowed;  // the task's "lkx.allowed", null: absent
        const char* checked;  // the table's "lkx.checked", null: absent
        bool lkx;
    };
    // An absent "lkx.allowed" permits the lkx model, but an absent "lkx.checked" does not ask for
    // it. Upper case "TRUE" counts as true, and both "0" and "false" refuse.
    const std::vector<Case> cases{{nullptr, "true", true}, {"true", "TRUE", true}, {"0", "true", false},
                                  {"false", "true", false}, {nullptr, nullptr, false}, {"1", "0", false}};
    FactoryTask task;
    task.OpenUnit();
    CFhDatabase* database = task.db.get();
    for (const Case& c : cases) {
        Properties own;
        // Null leaves the key out altogether, which is a different case from an empty value.
        if (c.checked)
            own.SetString("lkx.checked", c.checked);
        task.t1->SetProperties(own);
        task.t2->SetProperties(own);
        Properties settings;
        if (c.allowed)
            settings.SetString("lkx.allowed", c.allowed);
        const std::string name = std::string(c.allowed ? c.allowed : "-") + "/" + (c.checked ? c.checked : "-");
        std::unique_ptr<ZelkorTable::TableModel> floating =
            task.factory->CreateTableModel(task.t1.get(), &task.period, database, nullptr, settings);
        // The lkx model passes this cast as well, being a DBFFloatTableModel itself; the next
        // check tells the two apart.
        ASSERT_NE(dynamic_cast<DBFFloatTableModel*>(floating.get()), nullptr) << name;
        EXPECT_EQ(dynamic_cast<DBFFloatTableLKXModel*>(floating.get()) != nullptr, c.lkx) << name;
        std::unique_ptr<ZelkorTable::TableModel> fixed =
            task.factory->CreateTableModel(task.t2.get(), &task.period, database, nullptr, settings);
        EXPECT_NE(dynamic_cast<DBFTableModel*>(fixed.get()), nullptr) << name;
        // The factory leaves attaching to the caller.
        EXPECT_EQ(task.t1->GetTableModel(), nullptr);
    }

    // The model is initialised over the period's file.
    FactoryTask::WriteA1(task.T2File(task.t2.get(), &task.period), "A00001", 12.5);
    std::unique_ptr<ZelkorTable::TableModel> model =
        task.factory->CreateTableModel(task.t2.get(), &task.period, database, nullptr, Properties());
    task.t2->SetTableModel(model.get());
    model->Load("A00001");
    EXPECT_EQ(task.t2->GetCellValue(0, 0), "12.50");
    // The model is destroyed before the task, so the table has to let go of it first.
    task.t2->SetTableModel(nullptr);

    // April is not open in this database, and the second call has no database at all; both give a
    // null model.
    CMonthTaskTime april(2005, 4, 1, 1, 1, 1);
    EXPECT_EQ(task.factory->CreateTableModel(task.t2.get(), &april, database, nullptr, Properties()), nullptr);
    EXPECT_EQ(task.factory->CreateTableModel(task.t2.get(), &task.period, nullptr, nullptr, Properties()), nullptr);
}

TEST(BusinessFactory, MakesTheOtherProductsOverTheDatabase)
{
    FactoryTask task;
    // The factory was given the task's folder, so the name "DB" leads to a root path of that
    // folder plus "DB".
    std::unique_ptr<CFhDatabase> made = task.factory->NewFhDatabaseInstance("DB");
    ASSERT_NE(dynamic_cast<CFhDBFDatabase*>(made.get()), nullptr);
    EXPECT_EQ(made->GetDBName(), "DB");
    EXPECT_EQ(dynamic_cast<CFhDBFDatabase*>(made.get())->GetDBRootPath(), task.dir / "DB");

    // The cover table is not open yet: no sorter.
    EXPECT_EQ(task.factory->CreateUnitSorter(task.db.get(), "NAME", 1), nullptr);
    task.OpenUnit();
    EXPECT_NE(task.factory->CreateUnitSorter(task.db.get(), "NAME", 1), nullptr);

    std::unique_ptr<IUnitManager> units = task.factory->CreateUnitManager(task.cover.get(), task.db.get(),
                                                                          &task.codeDef);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->GetUnitName("A00001"), "甲");
    // The temporary owner lives until the end of the statement, so the cast still looks at a
    // living object.
    EXPECT_NE(dynamic_cast<CDBFUnitSum*>(
                  task.factory->CreateUnitSum(task.tables, &task.period, task.db.get(), nullptr, Properties()).get()),
              nullptr);
}

// The source works through whatever models the tables carry: T2's alone at first, then two failing
// ones beside it.
TEST(ScriptDataSource, LoadsAndSavesTheUnitInTheTablesWithModels)
{
    FactoryTask task;
    task.OpenUnit();
    FactoryTask::WriteA1(task.T2File(task.t2.get(), &task.period), "A00001", 7);
    std::unique_ptr<ZelkorTable::TableModel> model =
        task.factory->CreateTableModel(task.t2.get(), &task.period, task.db.get(), nullptr, Properties());
    task.t2->SetTableModel(model.get());

    CDBFScriptDataSource source;
    EXPECT_EQ(source.GetTaskTime(), nullptr);
    source.Init(task.tables, task.factory.get(), task.db.get(), nullptr, Properties(), &task.period);
    ASSERT_NE(source.GetTaskTime(), nullptr);
    // Init keeps a period object of its own: another address than the caller's, but the same text.
    EXPECT_NE(source.GetTaskTime(), &task.period);
    EXPECT_EQ(source.GetTaskTime()->toString(), "200503");
    // The cover table and T1 have no model and are passed over.
    EXPECT_EQ(source.LoadUnit("A00001"), 1);
    EXPECT_EQ(source.GetUnit(), "A00001");
    EXPECT_EQ(task.t2->GetCellValue(0, 0), "7.00");
    task.t2->SetCellValue(0, 0, "8.25");
    EXPECT_EQ(source.Update(), 1);
    // Looks in the file rather than the cell, to show that Update really stored the value.
    MnDatabase* file = task.T2File(task.t2.get(), &task.period);
    ASSERT_EQ(file->Find("A00001"), 1);
    double stored = 0;
    file->GetFieldValue(file->GetFieldOrderFromName("A1"), stored);
    EXPECT_DOUBLE_EQ(stored, 8.25);

    // A failed save is reported, and every model is still asked.
    FactoryFailingModel first;
    FactoryFailingModel second;
    task.t1->SetTableModel(&first);
    task.cover->SetTableModel(&second);
    // Whichever failing model is asked first, both counters must reach 1, so a failure may not end
    // the round early.
    EXPECT_EQ(source.Update(), 0);
    EXPECT_EQ(first.m_saves, 1);
    EXPECT_EQ(second.m_saves, 1);
    // The failing models are locals that die before the task's tables, so they are detached here.
    task.t1->SetTableModel(nullptr);
    task.cover->SetTableModel(nullptr);
    task.t2->SetTableModel(nullptr);
}

// Leads one table through several periods and checks when its model is kept, replaced or dropped.
TEST(ScriptDataSource, LoadDataOpensThePeriodAndFollowsTheAskedPeriod)
{
    FactoryTask task;
    task.OpenUnit();
    CMonthTaskTime february(2005, 2, 1, 1, 1, 1);
    CMonthTaskTime april(2005, 4, 1, 1, 1, 1);
    // LoadData opens periods that exist already; January, which is not created, serves as the
    // failing case further down.
    ASSERT_EQ(task.db->Create(task.tables, &february), 1);
    ASSERT_EQ(task.db->Create(task.tables, &april), 1);

    // A table apart from those given to Init, so that what LoadData opens and attaches for it can
    // be told from T2's own state.
    CTable copy(new ZelkorTable::StyleManager(), "", "");
    copy.Copy(task.t2.get());
    CDBFScriptDataSource source;
    source.Init(task.tables, task.factory.get(), task.db.get(), nullptr, Properties(), &task.period);

    // No unit yet: the data area is emptied and nothing loaded.
    copy.GetCell(0, 0).SetText("99");
    source.LoadData(&copy, &february);
    EXPECT_EQ(copy.GetCellValue(0, 0), "");
    ASSERT_NE(task.T2File(&copy, &february), nullptr);  // opened for this table alone
    EXPECT_EQ(task.T2File(task.t2.get(), &february), nullptr);
    ZelkorTable::TableModel* made = copy.GetTableModel();
    ASSERT_NE(made, nullptr);
    // Written after the first load, so the next one has to read the file again although the model
    // stays the same.
    FactoryTask::WriteA1(task.T2File(&copy, &february), "A00001", 2);

    source.SetUnit("A00001");
    source.LoadData(&copy, &february);
    EXPECT_EQ(copy.GetTableModel(), made);  // the same period keeps its model
    EXPECT_EQ(copy.GetCellValue(0, 0), "2.00");
    // Another period gets a model of its own, not February's data.
    source.LoadData(&copy, &april);
    // April's file has no record of the unit yet; an empty cell shows that February's 2.00 was
    // cleared.
    EXPECT_EQ(copy.GetCellValue(0, 0), "");
    FactoryTask::WriteA1(task.T2File(&copy, &april), "A00001", 4);
    source.LoadData(&copy, &april);
    EXPECT_EQ(copy.GetCellValue(0, 0), "4.00");
    source.LoadData(&copy, &february);
    EXPECT_EQ(copy.GetCellValue(0, 0), "2.00");

    // A period that cannot be opened leaves no model and an empty area.
    CMonthTaskTime january(2005, 1, 1, 1, 1, 1);
    source.LoadData(&copy, &january);
    EXPECT_EQ(copy.GetTableModel(), nullptr);
    EXPECT_EQ(copy.GetCellValue(0, 0), "");

    // Attaches a model again first, so that the null after Close is the work of Close and not left
    // over from January.
    source.LoadData(&copy, &february);
    ASSERT_NE(copy.GetTableModel(), nullptr);
    source.Close();
    EXPECT_EQ(copy.GetTableModel(), nullptr);
    EXPECT_EQ(source.GetTaskTime(), nullptr);
    EXPECT_EQ(source.GetUnit(), "A00001");  // the unit stays
    EXPECT_EQ(source.LoadUnit("A00001"), 1);  // no tables any more
}
