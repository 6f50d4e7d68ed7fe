#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client/app/doc/tests/TaskCommandsSupport.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"

// The database commands that open a wizard or dialog of the database tools.

using DocTest::CommandTask;
using DocTest::ScriptedDialog;

TEST(TaskDbCommands, MergeAddsOnlyLegalNewDatabases)
{
    for (const char* target : {"演示数据", "新库", "../外面"}) {
        CommandTask task;
        ScriptedDialog<CSheetDataBaseCombine> wizard([target](CSheetDataBaseCombine& w) {
            EXPECT_EQ(w.m_strCaption, "合并数据库");
            EXPECT_EQ(w.m_nMode, 1);
            w.m_strTargetDBName = target;
            return IDOK;
        });
        task.doc.GetSelUnits() = {"110000"};
        ASSERT_TRUE(task.Run(40530));
        const std::size_t expected = std::string(target) == "新库" ? 2 : 1;
        EXPECT_EQ(task.doc.GetDatabases().size(), expected) << target;
        EXPECT_TRUE(task.doc.GetSelUnits().empty());
        EXPECT_EQ(task.Update(146).text, std::optional<std::string>("演示数据"));
        EXPECT_TRUE(task.Units().IsUnitExisted("110000"));
    }
}

TEST(TaskDbCommands, ReceiveListsTheExistingUnitsAndReopens)
{
    CommandTask task;
    task.Show("120000");
    std::map<std::string, std::string> existing;
    ScriptedDialog<CSheetDataBaseCombine> wizard([&](CSheetDataBaseCombine& w) {
        existing = w.m_existingUnits;
        EXPECT_EQ(w.m_strCaption, "接收下级数据");
        return IDOK;
    });
    ASSERT_TRUE(task.Run(33646));
    EXPECT_EQ(existing.size(), 4u);
    EXPECT_EQ(existing["100009"], "演示集团");
    EXPECT_NE(task.doc.GetUnitManager(), nullptr);
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "");
}

TEST(TaskDbCommands, ExtractionIsGivenTheTargetOfTheCurrentDatabase)
{
    CommandTask task;
    std::string folder;
    std::size_t tables = 0;
    bool cover = false;
    ScriptedDialog<CDlgExtractFM> dialog([&](CDlgExtractFM& d) {
        folder = d.m_strTargetFolder;
        tables = d.m_targetTables.size();
        cover = d.m_bCoverTable;
        EXPECT_NE(d.m_pCodeDef, nullptr);
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40564));
    EXPECT_EQ(folder, task.doc.GetTaskDir() + "/演示数据");
    EXPECT_EQ(tables, 1u);
    EXPECT_TRUE(cover);
    ASSERT_TRUE(task.Run(40569));
    EXPECT_EQ(tables, task.doc.GetTables().size());
    EXPECT_FALSE(cover);
}

TEST(TaskDbCommands, StandInWizardsKeepTheirCommandsDisabled)
{
    CommandTask task;
    task.doc.SetCurrentUnitKey("110000");
    for (unsigned id : {40530u, 33646u, 33652u, 40569u})
        EXPECT_FALSE(task.Update(id).enabled) << id;
}
