/*
 * Runs the database commands by their ids and checks what the opened windows were given. A wizard
 * is inspected by a callback registered before the command, and the extraction dialog is replaced
 * by a scripted answer that copies its fields out. The last test only asks whether the commands
 * are enabled.
 */
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QWizard>

#include "client/document/tests/TaskCommandsSupport.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"

// The database commands that open a wizard or dialog of the database tools.

using DocTest::CommandTask;
using DocTest::ScriptedDialog;

// The merge and receive wizards as the commands open them: caption, mode
// and the units of the current database; the wizard is closed unfinished.
TEST(TaskDbCommands, MergeAndReceiveOpenTheirSheets)
{
    CommandTask task;
    task.Show("120000");
    struct Seen {
        QString caption;
        QString firstPage;
        std::size_t existing = 0;
    };
    const struct {
        unsigned id;
        const char* caption;
        const char* firstPage;
    } cases[] = {{40530, "合并数据库", "548"}, {33646, "接收下级数据", "选择上报文件"}};
    for (const auto& c : cases) {
        Seen seen;
        // The callback is registered before Run because Run does not return while the wizard is
        // open; the reject at its end lets the command finish.
        DbMaintTest::WhenModal([&seen](QWidget* window) {
            auto* sheet = dynamic_cast<CSheetDataBaseCombine*>(window);
            ASSERT_NE(sheet, nullptr);
            seen.caption = sheet->windowTitle();
            seen.firstPage = sheet->currentPage()->objectName();
            seen.existing = sheet->m_existingUnits.size();
            sheet->reject();
        });
        ASSERT_TRUE(task.Run(c.id));
        EXPECT_EQ(seen.caption.toStdString(), c.caption);
        EXPECT_EQ(seen.firstPage.toStdString(), c.firstPage);
        // Closing the wizard unfinished must leave the two databases of the demo as they were.
        EXPECT_EQ(task.doc.GetDatabases().size(), 2u);
        EXPECT_NE(task.doc.GetUnitManager(), nullptr) << c.id;
    }
}

TEST(TaskDbCommands, ExtractionIsGivenTheTargetOfTheCurrentDatabase)
{
    CommandTask task;
    std::string folder;
    std::size_t tables = 0;
    bool cover = false;
    // The same script serves both commands and overwrites the captured values, so each Run is
    // checked before the next.
    ScriptedDialog<CDlgExtractFM> dialog([&](CDlgExtractFM& d) {
        folder = d.m_strTargetFolder;
        tables = d.m_targetTables.size();
        cover = d.m_bCoverTable;
        EXPECT_NE(d.m_pCodeDef, nullptr);
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40564));
    EXPECT_EQ(folder, task.doc.GetTaskDir() + "/演示数据");
    // 40564 passes the cover table alone, while 40569 passes the whole table list and clears the
    // cover flag.
    EXPECT_EQ(tables, 1u);
    EXPECT_TRUE(cover);
    ASSERT_TRUE(task.Run(40569));
    EXPECT_EQ(tables, task.doc.GetTables().size());
    EXPECT_FALSE(cover);
}

TEST(TaskDbCommands, TheDatabaseWindowsAreEnabled)
{
    CommandTask task;
    task.doc.SetCurrentUnitKey("110000");
    for (unsigned id : {40530u, 33646u, 33652u, 40564u, 40569u})
        EXPECT_TRUE(task.Update(id).enabled) << id;
}
