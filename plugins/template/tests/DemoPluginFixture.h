#pragma once

// The demo task, last year's task and the import folder in a settings
// folder whose path holds a blank and Chinese, as the conversion plug-ins
// meet them; with readers of the target tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/demo/DemoTask.h"
#include "dbf/Database.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/tests/TemplateFixtures.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

namespace TemplateTest {

class DemoPluginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = dir.path / "设置 目录";
        std::string error;
        ASSERT_TRUE(QuarneDemo::MakeDemoTask(settings.string(), nullptr, &error)) << error;
        task = (settings / "demo").string();
        source = (settings / "demo2025").string();
        imports = (settings / "导入数据").string();
        DfFhTaskInfo info;
        info.init((task + "/demo.kvt").c_str());
        std::unique_ptr<CTaskTimeManager> periods = info.getTaskTimeManager();
        std::unique_ptr<CTaskTime> current = periods ? periods->getCurTaskTime() : nullptr;
        ASSERT_TRUE(current);
        targetPeriod = task + "/演示数据/" + current->toString();
        sourcePeriod = source + "/演示数据/202512";
    }

    // Replaces the mapping file <name>.dbf of the task.
    void ReplaceMapping(const std::string& name, const std::vector<std::vector<std::string>>& rows)
    {
        std::filesystem::remove(task + "/" + name + ".dbf");
        ASSERT_TRUE(MakeMappingDbf(task + "/" + name + ".dbf", rows));
    }
    // The settings of the conversion, the units and the log's date.
    void LoadConversion(ZvTemplate::CDataConverter& converter, const char* conversion,
                        std::initializer_list<const char*> units)
    {
        ASSERT_EQ(converter.LoadSettings(task + "/", "demo", conversion), 0);
        for (const char* unit : units)
            converter.InsertUnitKey(unit);
        converter.SetLogDate("2026-12-18");
    }
    // A log of the task folder as text.
    std::string Log(const std::string& name) const { return Text::GbkToUtf8(ZkTest::ReadFile(task + "/" + name)); }

    // The number or text of a field of the record with the key; "" or -1
    // when the record or the table is missing.
    static double Number(const std::string& folder, const std::string& table, const std::string& key,
                         const std::string& field)
    {
        MnDatabase db;
        if (!db.Open(folder.c_str(), table.c_str()) || db.FindRec(key.c_str()) <= 0 ||
            !db.Move(db.FindRec(key.c_str())))
            return -1;
        double value = 0;
        db.GetFieldValue(db.GetFieldOrderFromName(field), value);
        (void)db.Close();
        return value;
    }
    static std::string Text(const std::string& folder, const std::string& table, const std::string& key,
                            const std::string& field)
    {
        MnDatabase db;
        if (!db.Open(folder.c_str(), table.c_str()) || db.FindRec(key.c_str()) <= 0 ||
            !db.Move(db.FindRec(key.c_str())))
            return "";
        std::string value;
        db.GetFieldValue(db.GetFieldOrderFromName(field), value);
        (void)db.Close();
        return value;
    }

    ZkTest::TempDir dir;
    std::filesystem::path settings;
    std::string task;
    std::string source;
    std::string imports;
    std::string targetPeriod;
    std::string sourcePeriod;
};

}  // namespace TemplateTest
