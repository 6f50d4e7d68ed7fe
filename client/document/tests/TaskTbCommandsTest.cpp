#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"

using DocTest::CommandTask;

namespace {

struct TbCalls {
    inline static std::vector<std::string> calls;
    inline static std::string unitSeen;
    static void Export(CQuorbinDoc& doc, bool byUnit)
    {
        calls.push_back(byUnit ? "by unit" : "all");
        // Read during the call, so the test can prove the shown unit is still current while the
        // export runs.
        unitSeen = doc.GetCurrentUnitKey();
    }
    static void Mail(CQuorbinDoc&) { calls.push_back("mail"); }
};

// Installs the TB services for the scope's life.
struct InstalledTbServices {
    InstalledTbServices()
    {
        // The log is static and outlives a test, so a new scope has to start it empty.
        TbCalls::calls.clear();
        CQuorbinDoc::s_pTbExporter = &TbCalls::Export;
        CQuorbinDoc::s_pTbMailer = &TbCalls::Mail;
    }
    ~InstalledTbServices()
    {
        // The hooks belong to the class, not to one document: left set, they would enable the
        // items in tests that expect no service.
        CQuorbinDoc::s_pTbExporter = nullptr;
        CQuorbinDoc::s_pTbMailer = nullptr;
    }
};

}  // namespace

TEST(TaskTbCommands, ShownInDataEntryByTheirSettingsFileAndEnabledOnceTheServiceIsInstalled)
{
    CommandTask task;
    task.doc.SetMode(1);
    // The demo's own TB settings go: the items follow the files.
    std::filesystem::remove(task.demo.File("tbconfig.properties"));
    std::filesystem::remove(task.demo.File("tbfconfig.properties"));
    for (unsigned id : {61504u, 40397u, 225u})
        EXPECT_FALSE(task.Update(id).visible) << id;  // no settings file

    // "TBCONFIG.properties" as a Windows task folder may spell it.
    ZkTest::WriteFile(task.demo.File("TBCONFIG.properties"), Text::Utf8ToGbk("zvtbmail=发送TB邮件\r\n"));
    ZkTest::WriteFile(task.demo.File("tbfconfig.properties"), "zvtotb=\r\n");
    const struct {
        unsigned id;
        const char* text;
    } shown[] = {
        {61504, "卸出TB格式数据"},  // the key is missing: the menu's text
        {225, "发送TB邮件"},
        {40397, "卸出TB分户格式数据"},  // the key is empty
    };
    for (const auto& row : shown) {
        const CommandState state = task.Update(row.id);
        EXPECT_TRUE(state.visible) << row.id;
        EXPECT_EQ(state.text.value_or(""), row.text) << row.id;
        EXPECT_FALSE(state.enabled) << row.id;  // no service yet
    }
    {
        InstalledTbServices services;
        for (const auto& row : shown)
            EXPECT_TRUE(task.Update(row.id).enabled) << row.id;
        // Files and services are still in place here, so the mode alone hides the items.
        task.doc.SetMode(3);
        for (const auto& row : shown)
            EXPECT_FALSE(task.Update(row.id).visible) << row.id;
    }
}

TEST(TaskTbCommands, RunTheServiceOverSavedRecordsAndShowTheUnitAgain)
{
    CommandTask task;
    task.doc.SetMode(1);
    task.Show("110000");
    InstalledTbServices services;
    ASSERT_TRUE(task.Run(61504));
    ASSERT_TRUE(task.Run(40397));
    ASSERT_TRUE(task.Run(225));
    EXPECT_EQ(TbCalls::calls, (std::vector<std::string>{"all", "by unit", "mail"}));
    EXPECT_EQ(TbCalls::unitSeen, "110000");
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    // One message per command: three runs, three entries.
    EXPECT_EQ(task.host.unitMessages, (std::vector<std::string>{"1128(0,1)", "1128(0,1)", "1128(0,1)"}));
    EXPECT_NE(task.doc.FindTable("T01")->GetCellValue(1, 2), "");  // loaded again
}
