#pragma once

// The document of the package tests: the demo task opened from a fresh task
// folder, with a database "演示数据" made and filled here (the task
// document does not build databases yet): four units 110000, 120000 (with
// an attachment), 130000 and 140000, a second-level unit 100019 whose cover
// record has BBLX "9" and SJDM "10000", and one T01 record per unit.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "dbf/Database.h"
#include "platform/testsupport/TestSupport.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/DBFUnitManager.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace PackageTest {

class PackageDoc : public CQuorbinDoc {
public:
    // Makes, opens and fills the database; false when any step failed.
    bool MakeDatabase(const std::string& taskDir)
    {
        // The fixture's own units in place of those the demo maker gives
        // its database.
        CFhDBFDatabase(taskDir.c_str(), "演示数据").Delete();
        m_databases.push_back(std::make_unique<CFhDBFDatabase>(taskDir.c_str(), "演示数据"));
        m_pCurDatabase = m_databases.back().get();
        if (m_pCurDatabase->Create(m_tables, GetCurTaskTime()) != 1)
            return false;
        Properties none;
        if (m_pCurDatabase->OpenDatabase(none, m_tables, GetCurTaskTime()) != 1)
            return false;
        auto units = std::make_unique<CDBFUnitManager>(GetCoverTable(), m_pCurDatabase, &m_codeDef);
        const struct {
            const char* key;
            const char* name;
            const char* superior;
        } rows[] = {{"110000", "演示集团", ""}, {"120000", "一分公司", ""}, {"130000", "二分公司", ""},
                    {"140000", "三分公司", ""}, {"100019", "下级汇总", "10000"}};
        for (const auto& row : rows) {
            if (units->AddUnit(row.key) != 1 || units->SetUnitName(row.key, row.name) != 1)
                return false;
            if (*row.superior) {
                Properties bag;
                bag.SetString("SJDM", row.superior);
                units->SetProperties(row.key, bag);
            }
            MnDatabase* data = m_pCurDatabase->GetTableDatabase(FindTable("T01"), GetCurTaskTime())->GetMainDatabase();
            if (!data->AddRecord("", row.key))
                return false;
            data->SetKeyFields(row.key);
            if (!data->Update())
                return false;
        }
        m_pUnitManager = std::move(units);
        const std::string attachments = m_pCurDatabase->GetAttachmentFolder("120000", GetCurTaskTime());
        std::filesystem::create_directories(attachments);
        ZkTest::WriteFile(attachments + "scan.txt", "attachment of 120000");
        return true;
    }
};

// A temporary folder set as TMPDIR for the test, so that work files left
// behind show.
struct TempFolderAsTmpdir {
    ZkTest::TempDir dir;
    std::string previous;
    bool hadPrevious;
    TempFolderAsTmpdir()
    {
        const char* old = std::getenv("TMPDIR");
        hadPrevious = old != nullptr;
        previous = old ? old : "";
        ::setenv("TMPDIR", dir.path.c_str(), 1);
    }
    ~TempFolderAsTmpdir()
    {
        if (hadPrevious)
            ::setenv("TMPDIR", previous.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    bool Empty() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
            ADD_FAILURE() << "left behind: " << entry.path();
        return std::filesystem::is_empty(dir.path);
    }
};

struct PackageTask {
    // Qt makes its runtime folder in TMPDIR: before TMPDIR points at tmp.
    bool app = (ExchangeTestApp(), true);
    DocTest::DemoFolder folder;
    DocTest::RecordingHost host;
    PackageDoc doc;
    ZkTest::TempDir out;  // made before TMPDIR points at tmp
    TempFolderAsTmpdir tmp;

    PackageTask()
    {
        host.settings.SetString("login.name", "张三");
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask(folder.Task()));
        EXPECT_TRUE(doc.MakeDatabase(folder.dir.string()));
    }
    std::string Period() const { return doc.GetCurTaskTime()->toString(); }
};

} // namespace PackageTest
