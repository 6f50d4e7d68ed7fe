/*
 * Tests the sums and checks over a unit tree: a node summed from its children, a difference unit
 * filled with what the children lack, a node compared with its children, and grouping nodes summed
 * from the units below them. NodeTask holds the tables, their models and the tree; a test opens
 * it, adds units, writes values straight into the table files, runs a CDBFUnitSum and reads the
 * files again. OpenTask has to come first, since units and values go into the files it opens.
 * Small recorders stand in for the currency setting, the progress display and the wait cursor.
 */
#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/model/DBFTableModel.h"
#include "report/model/ModelText.h"
#include "report/tests/NodeSumSupport.h"
#include "report/tests/UnitTaskSupport.h"
#include "report/unit/DBFUnitSum.h"
#include "reportengine/ProgressCallback.h"

using ReportTest::FixedTreeBuilder;
using ReportTest::UnitTask;

namespace {

// The base unit is fixed at 1, so sums are accepted while m_display is 1 and refused once a test
// sets another value.
class NodeSumCurrency : public CurrencyConfiguration {
public:
    int GetBaseUnit() const override { return 1; }
    int GetDisplayUnit() const override { return m_display; }
    void SetDisplayUnit(int unit) override { m_display = unit; }
    int m_display = 1;
};

// Records what a sum reports, for comparison afterwards. CheckCancel answers 0, and the sums run
// to their end with it.
class NodeSumProgress : public ProgressCallback {
public:
    void SetRange(int range) override { m_ranges.push_back(range); }
    void SetMessage(const char* text) override { m_messages.emplace_back(text); }
    void StepIt() override { ++m_steps; }
    int CheckCancel() override { return 0; }
    void DisableCancel() override { m_cancelDisabled = true; }
    std::vector<int> m_ranges;
    std::vector<std::string> m_messages;
    int m_steps = 0;
    bool m_cancelDisabled = false;
};

// Installs itself as the wait cursor sink for its lifetime and puts the previous one back when
// destroyed, so nested sinks must be destroyed in the reverse order of their creation.
class NodeSumCursor : public WaitCursorSink {
public:
    NodeSumCursor() : m_previous(SetWaitCursorSink(this)) {}
    ~NodeSumCursor() override { SetWaitCursorSink(m_previous); }
    void Begin() override
    {
        // The depth is the number of waits still open and must be 0 again after an operation; the
        // second counter only grows and proves that a wait was begun at all.
        ++m_depth;
        ++m_begun;
    }
    void End() override { --m_depth; }
    WaitCursorSink* m_previous;
    int m_depth = 0;
    int m_begun = 0;
};

// The unit task (key length 6) with the summed fixed tables T2 (one
// 2-decimal cell A1) and T3 (two rows of two 4-decimal cells), both bound to
// their models; T1, a float table, takes no part in node checks.
struct NodeTask : UnitTask {
    std::unique_ptr<CTable> t2 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    std::unique_ptr<CTable> t3 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T3", "表三");
    // Both models get the address of this one object, so a change of the display unit after
    // OpenTask reaches both.
    NodeSumCurrency currency;
    DBFTableModel model2;
    DBFTableModel model3;
    FixedTreeBuilder tree;
    Properties settings;

    NodeTask()
    {
        t2->OnNewTable(1, 1, 0, 0);
        ReportTest::SetCellStyle(*t2, 0, 0, {{"d", "2"}});
        t3->OnNewTable(2, 2, 0, 0);
        // The four cells are stored in the fields A1, B1, A2 and B2: the letter is the column and
        // the digit the row, so cell (0, 1) is B1 and cell (1, 1) is B2.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                ReportTest::SetCellStyle(*t3, r, c, {{"d", "4"}});
        for (CTable* table : {t1.get(), t2.get(), t3.get()})
            table->SetAttribute(8, true);
        tables.push_back(t2.get());
        tables.push_back(t3.get());
        settings.SetString("inner.field.reporttype", "BBLX");
    }

    void OpenTask()
    {
        // File needs the open database, so the models can be bound only after this call and not in
        // the constructor.
        Open();
        model2.Init(t2.get(), File(t2.get()), &currency, Properties());
        t2->SetTableModel(&model2);
        model3.Init(t3.get(), File(t3.get()), &currency, Properties());
        t3->SetTableModel(&model3);
    }

    // A unit of the cover table and a node of the tree.
    void Unit(const std::string& key, const std::string& parent = "")
    {
        // A unit must be in the cover table and in the tree. The tree looks the parent up with
        // at(), which throws when the parent was not added before.
        AddUnit(key.c_str(), ("单位" + key).c_str());
        tree.Add(key, "单位" + key, parent);
    }

    MnDatabase* File(CTable* table) const { return db->GetTableDatabase(table, &period)->GetMainDatabase(); }

    // Writes one field: into the unit's record if there is one, leaving its other fields as they
    // are, else into a new record with the unit as its key. A failed ASSERT leaves this function
    // but not the calling test.
    void Set(CTable* table, const std::string& unit, const char* field, double value)
    {
        MnDatabase* file = File(table);
        if (file->Find(unit.c_str())) {
            ASSERT_TRUE(file->Edit());
        } else {
            ASSERT_TRUE(file->AddRecord("", unit));
            file->SetKeyFields(unit);
        }
        file->SetFieldValue(file->GetFieldOrderFromName(field), value);
        ASSERT_TRUE(file->Update());
    }
    void Set(const std::string& unit, double value) { Set(t2.get(), unit, "A1", value); }

    // NAN when the unit has no record.
    double Get(CTable* table, const std::string& unit, const char* field) const
    {
        MnDatabase* file = File(table);
        // Starting from NAN tells a unit without a record from a unit whose stored value is 0;
        // tests use this to see that no record was created.
        double value = NAN;
        if (file->Find(unit.c_str()))
            file->GetFieldValue(file->GetFieldOrderFromName(field), value);
        return value;
    }
    double Get(const std::string& unit) const { return Get(t2.get(), unit, "A1"); }

    // The sum gets pointers to the period, the database and the tree of this task, so it must not
    // outlive the task.
    CDBFUnitSum Sum() { return CDBFUnitSum(tables, &period, db.get(), &tree, settings); }

    // The acceptance tree: node 100009 = 100 with its difference unit
    // 100001 and the children 100002 = 30 and 100003 = 50.
    void SummaryNode()
    {
        // The children with data give 30 + 50 = 80, so 20 is missing for the node's 100. The
        // difference unit 100001 gets no record here; a test that needs one sets it.
        Unit("100009");
        for (const char* child : {"100001", "100002", "100003"})
            Unit(child, "100009");
        Set("100009", 100);
        Set("100002", 30);
        Set("100003", 50);
    }

    std::list<NodeCheckError> Check(const char* node, int allLevels)
    {
        // Runs on a new CDBFUnitSum; a nonzero allLevels also checks the nodes below the given
        // one.
        std::list<NodeCheckError> errors;
        Sum().NodeCheck(node, allLevels, errors);
        return errors;
    }
};

// One text per error: key, table id and message. The table is dereferenced, so the errors passed
// here must have one.
std::vector<std::string> NodeSumMessages(const std::list<NodeCheckError>& errors)
{
    std::vector<std::string> texts;
    for (const NodeCheckError& error : errors)
        texts.push_back(error.m_strKey + " " + error.m_pTable->GetTableID() + " " + error.m_strMessage);
    return texts;
}

}  // namespace

TEST(NodeSum, AdjustingFillsTheDifferenceUnitAndTheCheckThenPasses)
{
    NodeTask task;
    task.OpenTask();
    task.SummaryNode();
    // An old value that has to be replaced: the result is 100 - 30 - 50 = 20, and neither 27 nor
    // 13.
    task.Set("100001", 7);
    NodeSumProgress progress;
    NodeSumCursor cursor;
    CDBFUnitSum sum = task.Sum();
    sum.SetProgressCallback(&progress);
    // The second argument chooses adjusting instead of summing, the third whether the levels below
    // take part. Adjusting writes the difference unit and leaves the node itself and its other
    // children alone.
    sum.NodeSum("100009", 1, 0);
    EXPECT_DOUBLE_EQ(task.Get("100001"), 20);
    EXPECT_DOUBLE_EQ(task.Get("100009"), 100);
    EXPECT_DOUBLE_EQ(task.Get("100002"), 30);
    EXPECT_EQ(progress.m_messages,
              (std::vector<std::string>{"正在进行调整差额表...", "正在进行调整 100009  差额表..."}));
    EXPECT_TRUE(progress.m_cancelDisabled);
    // The difference unit is not counted among the children here.
    EXPECT_EQ(progress.m_ranges, std::vector<int>{4});  // two children, two fixed tables
    EXPECT_EQ(progress.m_steps, 4);
    EXPECT_GE(cursor.m_begun, 1);
    // Each wait that was begun must also have been ended.
    EXPECT_EQ(cursor.m_depth, 0);

    EXPECT_TRUE(task.Check("100009", 0).empty());
    EXPECT_TRUE(task.Check("100009", 1).empty());

    // Now 100.5 - 20 - 80 leaves 0.5, which the message shows with the two decimals of the cell.
    task.Set("100009", 100.5);
    const std::list<NodeCheckError> errors = task.Check("100009", 0);
    ASSERT_EQ(errors.size(), 1u);
    const NodeCheckError& error = errors.front();
    EXPECT_EQ(error.m_strKey, "100009");
    EXPECT_EQ(error.m_strName, "单位100009");
    EXPECT_EQ(error.m_pTable, task.t2.get());
    EXPECT_EQ(error.m_strMessage, task.t2->GetCellLabel(0, 0)
                                      + " 差值(0.50)= 汇总表(100.50) - 差额表(20.00) - 子单位汇总结果(80.00)");
    EXPECT_EQ(error.toString(), "单位主键         ：100009\n单位名称         ：单位100009\n"
                                "第一张错误的表   ：表二(T2)\n第一个错误的指标 ："
                                    + error.m_strMessage);
    NodeCheckError copy = error;
    // An error without a table must still give a text; the table's name and id are then empty.
    copy = NodeCheckError("k", "n", nullptr, "m");
    EXPECT_EQ(copy.toString(), "单位主键         ：k\n单位名称         ：n\n第一张错误的表   ：()\n第一个错误的指标 ：m");
}

// A node is adjusted only if its key ends in "9" and the unit with the same key but a final "1" is
// among its children. Each node below breaks this rule in another way, and none of the stored
// values may change.
TEST(NodeSum, AdjustingLeavesNodesWithoutASummaryDifferenceUnitAlone)
{
    NodeTask task;
    task.OpenTask();
    // 100000's key does not end in "9": 100001 is a plain child.
    task.Unit("100000");
    task.Unit("100001", "100000");
    task.Unit("100002", "100000");
    task.Set("100000", 100);
    task.Set("100001", 40);
    task.Set("100002", 30);
    // 200009's difference unit 200001 exists but is no child of it.
    task.Unit("200009");
    task.Unit("200002", "200009");
    task.Unit("200001");
    task.Set("200009", 100);
    task.Set("200001", 5);
    // 300009 has no difference unit at all.
    task.Unit("300009");
    task.Unit("300002", "300009");
    task.Set("300009", 100);
    CDBFUnitSum sum = task.Sum();
    for (const char* node : {"100000", "200009", "300009"})
        sum.NodeSum(node, 1, 1);
    EXPECT_DOUBLE_EQ(task.Get("100001"), 40);
    EXPECT_DOUBLE_EQ(task.Get("100000"), 100);
    EXPECT_DOUBLE_EQ(task.Get("200001"), 5);
    EXPECT_DOUBLE_EQ(task.Get("200009"), 100);
    // NAN means that no record was created for the missing difference unit.
    EXPECT_TRUE(std::isnan(task.Get("300001")));
    EXPECT_DOUBLE_EQ(task.Get("300009"), 100);
}

TEST(NodeSum, SumsEachLevelFromTheOneBelowAndLeavesLeavesAlone)
{
    NodeTask task;
    task.OpenTask();
    // 900009 <- 910009 (its difference unit 910001, 910002), 920009 (920002)
    task.Unit("900009");
    task.Unit("910009", "900009");
    task.Unit("910001", "910009");
    task.Unit("910002", "910009");
    task.Unit("920009", "900009");
    task.Unit("920002", "920009");
    // Going up, 910009 becomes 1.25 + 2 = 3.25 and 920009 becomes 4, so 900009 gets 7.25. These
    // fractions are exact in binary, so rounding plays no part.
    task.Set("910001", 1.25);
    task.Set("910002", 2);
    task.Set("920002", 4);
    // This one value of T3 has to rise through two levels and reach the root unchanged.
    task.Set(task.t3.get(), "920002", "B2", 0.5);
    task.Set("910009", 1000);  // replaced by its children's sum
    NodeSumProgress progress;
    CDBFUnitSum sum = task.Sum();
    sum.SetProgressCallback(&progress);

    // A leaf has nothing to sum, alone or with all levels.
    sum.NodeSum("910002", 0, 0);
    sum.NodeSum("910002", 0, 1);
    sum.NodeSum("nosuch", 0, 1);
    EXPECT_DOUBLE_EQ(task.Get("910002"), 2);
    EXPECT_TRUE(progress.m_ranges.empty());

    // Clears what the calls on the leaf and the unknown node may have left, so that the index 1
    // below counts from this run.
    progress.m_messages.clear();
    sum.NodeSum("900009", 0, 1);
    EXPECT_DOUBLE_EQ(task.Get("910009"), 3.25);  // the difference unit summed in
    EXPECT_DOUBLE_EQ(task.Get("920009"), 4);
    EXPECT_DOUBLE_EQ(task.Get("900009"), 7.25);
    EXPECT_DOUBLE_EQ(task.Get(task.t3.get(), "900009", "B2"), 0.5);
    // The tables are left holding the sums of the last node summed.
    EXPECT_EQ(task.t2->GetCell(0, 0).GetText(), "7.250000");
    EXPECT_EQ(task.t3->GetCell(1, 1).GetText(), "0.500000");
    EXPECT_EQ(progress.m_messages[1], "正在进行节点 910009  汇总...");
    EXPECT_EQ(progress.m_messages.back(), "正在进行汇总...");
    EXPECT_TRUE(task.Check("900009", 1).empty());

    // One level alone reads the level below as it is.
    task.Set("910002", 3);
    sum.NodeSum("900009", 0, 0);
    // 910009 still holds 3.25 although its leaf changed, so 3.25 + 4 remains 7.25. Only summing
    // 910009 itself brings 1.25 + 3 = 4.25.
    EXPECT_DOUBLE_EQ(task.Get("900009"), 7.25);
    sum.NodeSum("910009", 0, 0);
    EXPECT_DOUBLE_EQ(task.Get("910009"), 4.25);
}

TEST(NodeSum, AllLevelsGiveWhatEachLevelSummedInTurnGives)
{
    // Leaves of two nodes interleaved in the file, values whose sums depend
    // on the order they are added in, and a leaf changed between two runs;
    // with few leaves in the file and with a file of little but leaves
    // (whose every record, the nodes' stale ones too, a node sum reads).
    for (const int leaves : {8, 24}) {
        NodeTask task;
        task.OpenTask();
        task.Unit("900009");
        task.Unit("910009", "900009");
        task.Unit("920009", "900009");
        // Doubles near 1e16 lie 2 apart, so small values get lost or rounded beside them: 1e16 -
        // 1e16 + 3.7 is 3.7, but 1e16 + 3.7 - 1e16 is 4. A changed order of adding therefore
        // changes the result.
        const double values[] = {0.1, 1e16, 0.2, -1e16, 0.3, 3.7, 1e-3, 7.25};
        // Even positions go to 910009 and odd ones to 920009, so the records of the two nodes
        // alternate in the file. From the ninth leaf on, the values are repeated with the factors
        // 2 and 3.
        for (int i = 0; i < leaves; ++i) {
            const std::string leaf = Format(i % 2 ? "92%04d" : "91%04d", i < 8 ? i + 1 : i + 2);  // past 9, the nodes
            task.Unit(leaf, i % 2 ? "920009" : "910009");
            task.Set(leaf, values[i % 8] * (1 + i / 8));
            task.Set(task.t3.get(), leaf, "B2", values[7 - i % 8]);
        }
        CDBFUnitSum sum = task.Sum();
        for (double change : {0.0, 5.5}) {
            // 910003 is the leaf of i = 2 and holds 0.2, so the first round rewrites the same
            // value and the second makes it 5.7.
            task.Set("910003", 0.2 + change);
            // The lower nodes must be summed first, because summing 900009 alone reads what is
            // stored in them.
            sum.NodeSum("910009", 0, 0);
            sum.NodeSum("920009", 0, 0);
            sum.NodeSum("900009", 0, 0);
            std::vector<double> byLevel;
            for (const char* node : {"910009", "920009", "900009"})
                byLevel.insert(byLevel.end(), {task.Get(node), task.Get(task.t3.get(), node, "B2")});
            // Stale values that the run over all levels must overwrite before they are read;
            // reading 1000 as a child's value would spoil the root.
            task.Set("910009", 1000);
            task.Set("900009", -1000);
            sum.NodeSum("900009", 0, 1);
            std::vector<double> allLevels;
            for (const char* node : {"910009", "920009", "900009"})
                allLevels.insert(allLevels.end(), {task.Get(node), task.Get(task.t3.get(), node, "B2")});
            // The comparison is exact, so both ways must add the same numbers in the same order; a
            // tolerance would hide a different order.
            EXPECT_EQ(allLevels, byLevel) << leaves << " leaves, change " << change;
            // The list holds a T2 and a T3 value per node, so places 0, 2 and 4 are the T2 values
            // of 910009, 920009 and 900009.
            EXPECT_DOUBLE_EQ(byLevel[4], byLevel[0] + byLevel[2]) << leaves;
        }
    }
}

TEST(NodeSum, NodesAddTheirChildrenInTheOrderOfTheTreeWhereverTheirRecordsLie)
{
    // One node's leaves in file order, the other's backwards with a child
    // that has no record; sums that depend on the order they are added in.
    // With units outside the tree in the file and with none.
    const struct {
        // The number of child records, followed by the number of records whose units are not in
        // the tree.
        int leaves;
        int others;
    } cases[] = {{8, 5}, {24, 0}};
    for (const auto& [leaves, others] : cases) {
        NodeTask task;
        task.OpenTask();
        // The first node's values in tree order are 1e16, 0.1, -1e16 and 3.7, which add up to 3.7
        // in doubles; added backwards they would give 4.
        const double values[] = {1e16, 1e16, 0.1, 0.3, -1e16, -1e16, 3.7, 0.7};
        std::vector<std::string> first;
        std::vector<std::string> second;
        for (int i = 0; i < leaves; ++i) {
            const std::string code = Format("8%05d", i + 1);
            // The records are written before any unit joins the tree, so the order in the file is
            // fixed by the codes here and the order in the tree by the Unit calls further down.
            task.Set(code, values[i % 8] * (1 + i / 8));
            (i % 2 ? second : first).push_back(code);
        }
        for (int i = 0; i < others; ++i)
            task.Set(Format("7%05d", i + 1), 1);
        // The second node gets its children against the file order. A child without a record is
        // put in second place and must neither stop the sum nor shift the others.
        std::reverse(second.begin(), second.end());
        second.insert(second.begin() + 1, "830000");
        task.Unit("900009");
        task.Unit("910009", "900009");
        task.Unit("920009", "900009");
        for (const std::string& code : first)
            task.Unit(code, "910009");
        for (const std::string& code : second)
            task.Unit(code, "920009");
        // Calculates the expected value independently: adds the stored values in the given order,
        // skips children without a record, and rounds the total to the two decimals of T2 as a
        // saved value is.
        const auto saved = [&](const std::vector<std::string>& children) {
            double sum = 0;
            for (const std::string& child : children)
                if (const double value = task.Get(child); !std::isnan(value))
                    sum += value;
            return ModelSavedNumber(sum, 2);
        };
        const double firstSum = saved(first);
        const double secondSum = saved(second);
        task.Sum().NodeSum("900009", 0, 1);
        EXPECT_EQ(task.Get("910009"), firstSum) << leaves;
        EXPECT_EQ(task.Get("920009"), secondSum) << leaves;
        // The root adds the saved, already rounded sums of its two nodes, not their leaves again.
        EXPECT_EQ(task.Get("900009"), ModelSavedNumber(firstSum + secondSum, 2)) << leaves;
    }
}

// What a node sum leaves in a node is what a selective sum of its children
// gives, with a leaf whose record was deleted and one without a record.
TEST(NodeSum, ANodeHoldsWhatASelectiveSumOfItsChildrenGives)
{
    NodeTask task;
    task.OpenTask();
    task.Unit("910009");
    std::list<std::string> children;
    const double values[] = {1e16, 0.1, -1e16, 0.3, 3.7, 0.7};
    for (int i = 0; i < 6; ++i) {
        children.push_back(Format("8%05d", i + 1));
        task.Unit(children.back(), "910009");
        task.Set(children.back(), values[i]);
        // T3 gets the same values in reverse, so the two tables add them in different orders.
        task.Set(task.t3.get(), children.back(), "A2", values[5 - i]);
    }
    children.push_back("830000");
    task.Unit("830000", "910009");
    // 800003 holds -1e16, so without it the sum stays near 1e16. Had the deleted record still been
    // read, the result would be small and the last check would fail.
    ASSERT_TRUE(task.File(task.t2.get())->Delete("800003"));
    CDBFUnitSum sum = task.Sum();
    sum.NodeSum("910009", 0, 0);
    // The selective sum writes into 990009, which is no node of the tree, so both results exist
    // side by side and can be compared.
    ASSERT_EQ(sum.SelSum("990009", children, nullptr), 1);
    for (const auto& [table, field] : {std::pair{task.t2.get(), "A1"}, std::pair{task.t3.get(), "A2"}})
        EXPECT_EQ(task.Get(table, "910009", field), task.Get(table, "990009", field)) << field;
    EXPECT_EQ(task.Get("910009"), ModelSavedNumber(1e16 + 0.1 + 0.3 + 3.7 + 0.7, 2));
}

TEST(NodeCheck, ReportsTheFirstFailingRowOfEachTableAndKeepsToTheTolerance)
{
    NodeTask task;
    task.OpenTask();
    // 500000 does not end in "9": its unit 500001 is an ordinary child.
    task.Unit("500000");
    task.Unit("500001", "500000");
    task.Unit("500002", "500000");
    task.Set("500000", 10);
    task.Set("500001", 4);
    task.Set("500002", 5);
    for (const char* field : {"A1", "B1", "A2", "B2"})
        task.Set(task.t3.get(), "500000", field, 1);
    // The other child has no A1 value, so the difference is 1 - 1.00009 = -0.00009, which must not
    // be reported. B1 gives 1 - 2 = -1 in the same row and must be.
    task.Set(task.t3.get(), "500001", "A1", 1.00009);  // within the tolerance
    task.Set(task.t3.get(), "500001", "B1", 2);
    task.Set(task.t3.get(), "500002", "B2", 3);
    std::list<NodeCheckError> errors = task.Check("500000", 0);
    EXPECT_EQ(NodeSumMessages(errors),
              (std::vector<std::string>{
                  "500000 T2 " + task.t2->GetCellLabel(0, 0) + " 差值(1.00)= 汇总表(10.00) - 子单位汇总结果(9.00)",
                  "500000 T3 " + task.t3->GetCellLabel(0, 1)
                      + " 差值(-1.0000)= 汇总表(1.0000) - 子单位汇总结果(2.0000)"}))
        << "A1 is within the tolerance; row 0 failed, so B2 of row 1 is not checked";

    // Every failing cell of the first failing row, nothing from later rows.
    task.Set(task.t3.get(), "500001", "A2", 1);
    // B1 now agrees with the node, and A1 set to 2 is off by -1, so row 0 reports A1 alone.
    task.Set(task.t3.get(), "500001", "B1", 1);
    task.Set(task.t3.get(), "500001", "A1", 2);
    errors = task.Check("500000", 0);
    // Each message starts with the label of its cell, so cutting it at the first blank is enough
    // to tell which cells were reported.
    std::vector<std::string> t3;
    for (const NodeCheckError& error : errors)
        if (error.m_pTable == task.t3.get())
            t3.push_back(error.m_strMessage.substr(0, error.m_strMessage.find(' ')));
    EXPECT_EQ(t3, (std::vector<std::string>{task.t3->GetCellLabel(0, 0)}));
    // A difference of about 0.0001 is already reported while 0.00009 was not. With B1 at 0 against
    // 1, both cells of row 0 fail and are listed from left to right.
    task.Set(task.t3.get(), "500001", "A1", 1.0001);
    task.Set(task.t3.get(), "500001", "B1", 0);
    errors = task.Check("500000", 0);
    t3.clear();
    for (const NodeCheckError& error : errors)
        if (error.m_pTable == task.t3.get())
            t3.push_back(error.m_strMessage.substr(0, error.m_strMessage.find(' ')));
    EXPECT_EQ(t3, (std::vector<std::string>{task.t3->GetCellLabel(0, 0), task.t3->GetCellLabel(0, 1)}));

    // Units without records count as 0.
    task.Unit("600000");
    task.Unit("600001", "600000");
    // Neither the node nor its child has a record, so 0 is compared with 0 and nothing is
    // reported.
    EXPECT_TRUE(task.Check("600000", 0).empty());
    task.Set("600001", 2);
    EXPECT_EQ(NodeSumMessages(task.Check("600000", 0)),
              std::vector<std::string>{"600000 T2 " + task.t2->GetCellLabel(0, 0)
                                       + " 差值(-2.00)= 汇总表(0.00) - 子单位汇总结果(2.00)"});

    // No builder, no node: nothing.
    std::list<NodeCheckError> none;
    // Without a tree the check returns with no error added; the next call does the same for a key
    // the tree does not know.
    CDBFUnitSum(task.tables, &task.period, task.db.get(), nullptr, task.settings).NodeCheck("500000", 1, none);
    task.Sum().NodeCheck("nosuch", 1, none);
    EXPECT_TRUE(none.empty());
}

TEST(NodeCheck, ReportsProgressPerNode)
{
    NodeTask task;
    task.OpenTask();
    task.SummaryNode();
    // 100019 is a child of 100009 and a node itself, so there are two nodes to check, the lower
    // one first. It has no data at all and gives no error.
    task.Unit("100019", "100009");
    task.Unit("100012", "100019");
    NodeSumProgress progress;
    CDBFUnitSum sum = task.Sum();
    sum.SetProgressCallback(&progress);
    std::list<NodeCheckError> errors;
    sum.NodeCheck("100009", 1, errors);
    // The range counts the nodes that have children; leaves take no step.
    EXPECT_EQ(progress.m_ranges, std::vector<int>{2});
    EXPECT_EQ(progress.m_steps, 2);
    EXPECT_EQ(progress.m_messages, (std::vector<std::string>{"正在进行节点检查...", "正在检查节点100019 ...",
                                                             "正在检查节点100009 ..."}));
    // 100009 = 100 against 80 and no difference data: "差额表(0.00)".
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().m_strMessage.find("差值(20.00)= 汇总表(100.00) - 差额表(0.00)"), std::string::npos);
}

TEST(CodeDictSum, SumsEachGroupingNodeFromTheRealUnitsBelowIt)
{
    NodeTask task;
    task.OpenTask();
    // 10000H <- 11000H <- 110001, 110002; 10000H <- 120001; 13000H <- 13100H
    task.Unit("10000H");
    task.Unit("11000H", "10000H");
    task.Unit("110001", "11000H");
    task.Unit("110002", "11000H");
    task.Unit("120001", "10000H");
    task.Unit("13000H", "10000H");
    task.Unit("13100H", "13000H");
    task.Set("110001", 1);
    task.Set("110002", 2);
    task.Set("120001", 4);
    task.Set("11000H", 500);  // a grouping node's own data is not summed in
    task.Set("13000H", 9);
    NodeSumProgress progress;
    CDBFUnitSum sum = task.Sum();
    sum.SetProgressCallback(&progress);
    // Without a node nothing happens, not even a message.
    sum.CodeDictSum(nullptr);
    EXPECT_TRUE(progress.m_messages.empty());
    sum.CodeDictSum(task.tree.GetNode("10000H"));
    // 11000H becomes 1 + 2 = 3 in place of its own 500. 10000H becomes 1 + 2 + 4 = 7, taken from
    // the real units at both depths; the 500 of 11000H and the 9 of 13000H do not enter.
    EXPECT_DOUBLE_EQ(task.Get("11000H"), 3);
    EXPECT_DOUBLE_EQ(task.Get("10000H"), 7);
    EXPECT_DOUBLE_EQ(task.Get("13000H"), 9);  // nothing summable below it
    EXPECT_EQ(progress.m_messages[1], "正在进行节点 \"单位11000H\"  汇总...");
}

TEST(NodeSum, ARefusedSumInADisplayMoneyUnitEndsTheOperationAtOnce)
{
    NodeTask task;
    task.OpenTask();
    task.SummaryNode();
    task.Unit("100019", "100009");
    task.Unit("100012", "100019");
    task.Set("100012", 1);
    task.Set("100019", 1000);
    // The display unit now differs from the base unit 1, which makes the models refuse to sum.
    task.currency.m_display = 10000;
    RecordingMessageSink sink;
    CDBFUnitSum sum = task.Sum();
    // Several nodes would be summed in these calls, so a refusal that ended only one node would be
    // shown again for the next.
    for (int adjust : {0, 1})
        sum.NodeSum("100009", adjust, 1);
    task.Unit("20000H");
    task.Unit("200001", "20000H");
    task.Unit("21000H", "20000H");
    task.Unit("210001", "21000H");
    task.Set("200001", 1);
    sum.CodeDictSum(task.tree.GetNode("20000H"));
    // One message each for the summing, the adjusting and the grouping call: three in all.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>(3, "当前金额单位不是基本单位，不能汇总!")));
    // The old 1000 must still be there; had the sum run, it would be 1 from 100012.
    EXPECT_DOUBLE_EQ(task.Get("100019"), 1000);
    EXPECT_DOUBLE_EQ(task.Get("100009"), 100);
    // A refused operation must not leave new, empty records behind either, so the difference unit
    // and the grouping node still have none.
    EXPECT_TRUE(std::isnan(task.Get("100001")));
    EXPECT_TRUE(std::isnan(task.Get("20000H")));
}
