// Input-form script sets: both file forms, filling from a task suite, and
// the runner's default values, edit values, field audits and reporter.

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "asset/common/AppManager.h"
#include "asset/common/InputScript.h"
#include "asset/common/InputScriptRun.h"
#include "platform/testsupport/TestSupport.h"
#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

// A failed save marks the test as failed but still returns what was written, so the caller's own
// checks can go on.
std::string Saved(CInputScript& set)
{
    std::ostringstream out;
    EXPECT_TRUE(set.saveXml(out));
    return out.str();
}

// The search resumes one character after each hit, so overlapping hits count separately: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class InputScriptFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Binary mode keeps the bytes exact, and an earlier file of that
        // name is overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ZkTest::TempDir folder;
};

TEST_F(InputScriptFileTest, SavedSetsReadBackWhole)
{
    CInputScript set;
    set.setName("设备录入");
    // The line break and the three markup characters have to survive being escaped in XML and read
    // back.
    set.setCommonScript("var a = 1;\nvar b = '<&>';");
    set.setCalcScript("T1", "x = 1;");
    // These four bytes are the UTF-8 form of U+1F600, which lies beyond the 16-bit range and is a
    // harder case for the encoding than Chinese text.
    set.setDefaultValueScript("T1.F2", "f2 = '\xF0\x9F\x98\x80';");
    const std::string xml = Saved(set);
    EXPECT_EQ(Count(xml, "<common"), 1U);
    // The space after the tag name keeps the root element <Scripts from being counted as a script.
    EXPECT_EQ(Count(xml, "<Script "), 2U);
    EXPECT_LT(xml.find("type=\"calc\""), xml.find("type=\"defaultvalue\""));
    EXPECT_NE(xml.find("<Script name=\"T1\" type=\"calc\">"), std::string::npos) << xml;

    CInputScript read;
    ASSERT_TRUE(read.loadXml(Write("set.xml", xml).c_str()));
    EXPECT_EQ(read.getName(), "设备录入");
    EXPECT_EQ(read.getCommonScript(), "var a = 1;\nvar b = '<&>';");
    EXPECT_EQ(read.getCalcScript("T1"), "x = 1;");
    EXPECT_EQ(read.getDefaultValueScript("T1.F2"), "f2 = '\xF0\x9F\x98\x80';");

    // A key read but not there is added and saved empty.
    EXPECT_EQ(read.getEditValueScript("T1.F3"), "");
    EXPECT_NE(Saved(read).find("<Script name=\"T1.F3\" type=\"editvalue\""), std::string::npos);
}

// A set can be read from a task suite's file as well as from its own form. Refused files must
// leave a filled set alone, which is why one set with a known script is used for all of them.
TEST_F(InputScriptFileTest, ReadsTaskSuitesAndRefusesOtherFiles)
{
    CTaskScript suite;
    suite.setName("s");
    suite.setCommonScript("var c;");
    suite.setCalcScript("T1", "calc();");
    suite.setAuditScript("T1", "audit();");
    std::ostringstream out;
    ASSERT_TRUE(suite.saveXml(out));
    CInputScript read;
    ASSERT_TRUE(read.loadXml(Write("suite.xml", out.str()).c_str()));
    EXPECT_EQ(read.getName(), "s");
    EXPECT_EQ(read.getCalcScript("T1"), "calc();");
    EXPECT_EQ(read.getAuditScript("T1"), "audit();");

    CInputScript kept;
    kept.setCalcScript("K", "kept();");
    const std::string good = Saved(kept);
    // In order: an empty file, a foreign root element, a file cut in half and a script element
    // that is never closed.
    const std::string bad[] = {
        "",
        "<other name=\"x\"/>",
        good.substr(0, good.size() / 2),
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><Scripts name=\"x\"><Script name=\"A\" type=\"calc\">a</Scripts>",
    };
    for (const std::string& bytes : bad) {
        EXPECT_FALSE(kept.loadXml(Write("bad.xml", bytes).c_str())) << bytes;
        EXPECT_EQ(kept.getCalcScript("K"), "kept();");
    }
    EXPECT_FALSE(kept.loadXml((folder / "missing.xml").c_str()));
    // A null path is refused in the same way as a missing file.
    EXPECT_FALSE(kept.loadXml(nullptr));

    // Every byte flipped in turn: a refusal or a set, never a crash.
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        // Flipping this bit changes the case of a letter and turns markup into control characters:
        // '<' (0x3C) becomes 0x1C.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        CInputScript any;
        // The result is dropped on purpose, since a flip inside a name or script can leave a file
        // that is still valid.
        static_cast<void>(any.loadXml(Write("flip.xml", flipped).c_str()));
    }

    // An unknown type is passed over; 5 MB of script reads.
    const std::string big(5 * 1024 * 1024, 'x');
    CInputScript large;
    ASSERT_TRUE(large.loadXml(Write("big.xml", "<Scripts name=\"b\"><Script name=\"A\" type=\"other\">o</Script>"
                                                "<Script name=\"B\" type=\"editvalue\">" + big +
                                                    "</Script></Scripts>").c_str()));
    EXPECT_EQ(large.getEditValueScript("B").size(), big.size());
    EXPECT_EQ(large.getCalcScript("A"), "");
}

// Loading merges by kind and key, and the loop shows it for both file forms. The calculation for
// T1 is in the file and replaces the old one; the other two scripts for T1 are not in it and stay.
TEST_F(InputScriptFileTest, AFileReplacesOnlyTheScriptsItHolds)
{
    CTaskScript suite;
    suite.setName("s");
    suite.setCalcScript("T1", "calc();");
    std::ostringstream suiteXml;
    ASSERT_TRUE(suite.saveXml(suiteXml));
    CInputScript saved;
    saved.setCalcScript("T1", "calc();");
    // An edit script for another key must not clear the set's own edit script for T1, so
    // replacement goes by key and not by whole kind.
    saved.setEditValueScript("T2", "edit2();");
    const struct {
        const char* form;
        std::string bytes;
    } files[] = {{"scriptSuit", suiteXml.str()}, {"Scripts", Saved(saved)}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.form);
        CInputScript set;
        set.setDefaultValueScript("T1", "default();");
        set.setEditValueScript("T1", "edit();");
        set.setCalcScript("T1", "old();");
        ASSERT_TRUE(set.loadXml(Write("set.xml", file.bytes).c_str()));
        EXPECT_EQ(set.getCalcScript("T1"), "calc();") << "what the file holds replaces";
        EXPECT_EQ(set.getDefaultValueScript("T1"), "default();") << "what it does not hold stays";
        EXPECT_EQ(set.getEditValueScript("T1"), "edit();");
    }
}

TEST(InputScript, KindsAndCopyFromASuite)
{
    CInputScript set;
    set.setScript("AUDIT", "T1.F1", "a();");
    // Kind names match in any letter case but are not trimmed: "AUDIT" is accepted, while "CALC "
    // with its space and the empty name are ignored without an error.
    set.setScript("CALC ", "T1", "no();");
    set.setScript("", "T1", "no();");
    EXPECT_EQ(set.getAuditScript("T1.F1"), "a();");
    // The range is counted instead of calling getCalcScript, because reading a missing key adds
    // it, and the check would then change what it checks.
    EXPECT_EQ(std::distance(set.begin(CInputScript::KIND_CALC), set.end(CInputScript::KIND_CALC)), 0);
    EXPECT_EQ(set.begin(3), set.end(3));

    CTaskScript suite;
    suite.setCommonScript("var c;");
    suite.setCalcScript("T1", "calc();");
    // A suite has no kinds for default and edit values, so they travel as calculations with a
    // suffix on the key. The copy takes the suffix off and files the script under the matching
    // kind, here as the default value of T1.
    suite.setCalcScript("T1.defaultvalue", "dv();");
    suite.setCalcScript("T2.editvalue", "ev();");
    suite.setAuditScript("T1", "au();");
    set.setEditValueScript("KEPT", "kept();");
    // Despite its name, the call fills this set from the suite. Edit scripts already in the set
    // are kept, but the audits are replaced as a whole.
    set.copyTo(&suite);
    EXPECT_EQ(set.getCommonScript(), "var c;");
    EXPECT_EQ(set.getCalcScript("T1"), "calc();");
    EXPECT_EQ(set.getDefaultValueScript("T1"), "dv();");
    EXPECT_EQ(set.getEditValueScript("T2"), "ev();");
    EXPECT_EQ(set.getEditValueScript("KEPT"), "kept();");
    EXPECT_EQ(set.getAuditScript("T1"), "au();");
    EXPECT_EQ(set.getAuditScript("T1.F1"), "");  // the audit map was emptied
}

// Global because the reporter is a plain function and cannot reach the fixture. SetUp clears it,
// or messages would carry over between tests.
std::vector<std::string> g_inputReported;

void RecordInputReport(JSContext*, const char* message, const ScriptErrorReport*)
{
    // Building a std::string from a null pointer is undefined, so a missing message is stored as
    // empty text.
    g_inputReported.push_back(message ? message : "");
}

class InputScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(JSScriptRuntime::GetInstance(), nullptr);
        ::setenv("QUARNE_HOME", home.path.c_str(), 1);
        std::filesystem::create_directories(home.path / "config");
        ZkTest::WriteFile(home / "config/equip.properties", "moduleName=Equip\r\n");
        CAppManager::GetInstance()->Init("equip.properties", 0);
        table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "T1");
        table->OnNewTable(1, 4, 0, 0);
        const char* fields[] = {"syzk", "yz", "ljzj", "jz"};
        for (int col = 0; col < 4; ++col) {
            CCell& cell = table->GetCell(0, col);
            // The cell name does double duty: it is the second part of a script's key and the
            // variable the scripts use for the cell's value.
            cell.SetName(fields[col]);
            cell.SetAttribute(CCell::ATTR_STORE, true);
        }
        // The keys here differ from the table and cell names in letter case on purpose. Field
        // scripts are found all the same, whereas the key of a table calculation has to match
        // exactly.
        set.setDefaultValueScript("T1.SYZK", "syzk = '1';");
        set.setEditValueScript("t1.jz", "jz = yz - ljzj;");
        set.setAuditScript("T1.LJZJ", "ge(yz, ljzj, '原值不能小于累计折旧');");
        set.setCalcScript("T1", "seen = (typeof seen == 'undefined' ? 0 : seen) + 1;");
        g_inputReported.clear();
        // Installed before a runner exists, so that a test can see whether the runner puts it
        // back.
        CScriptEngine::SetErrorReporter(RecordInputReport);
    }
    void TearDown() override
    {
        CScriptEngine::SetErrorReporter(nullptr);
        ::unsetenv("QUARNE_HOME");
    }

    ZkTest::TempDir home;
    std::unique_ptr<CTable> table;
    CInputScript set;
};

TEST_F(InputScriptRunTest, DefaultsEditValuesAndAudits)
{
    // Both cells get the same bits. Only syzk has a default script, so only its bits are cleared
    // when the defaults run.
    table->GetCell(0, 0).SetRunAttribute(12, true);
    table->GetCell(0, 1).SetRunAttribute(12, true);
    std::unique_ptr<CInputScriptRun> run(CInputScriptRun::CreateInstance(nullptr, table.get(), &set));
    run->RunDefaultValueScript(table.get());
    // Compared as a number, so that the text form of the value does not matter.
    EXPECT_DOUBLE_EQ(std::strtod(table->GetCellValue(0, 0).c_str(), nullptr), 1);
    EXPECT_EQ(table->GetCell(0, 0).GetRunAttribute(12), 0);
    EXPECT_NE(table->GetCell(0, 1).GetRunAttribute(12), 0) << "a field without a default keeps its bits";

    table->SetCellValue(0, 1, "1000");
    table->SetCellValue(0, 2, "200");
    run->RunCalcScript("t1");  // no calculation under that exact ID; edit values still run
    // The edit script computes 1000 - 200.
    EXPECT_DOUBLE_EQ(std::strtod(table->GetCellValue(0, 3).c_str(), nullptr), 800);
    // Null means that no audit failed: 200 does not exceed 1000.
    EXPECT_EQ(run->RunAuditScrips(table.get()), nullptr);

    table->SetCellValue(0, 2, "2000");
    // Now 2000 exceeds 1000 and the one audit fails. The caller owns the result and has to free
    // it.
    std::unique_ptr<CAuditResult> first(run->RunAuditScrips(table.get()));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getErrors().size(), 1U);
    EXPECT_EQ(first->getErrors()[0]->m_strMsg, "原值不能小于累计折旧");
    EXPECT_EQ(first->getTableID(), "T1");
    // Audits the single cell in row 0, column 2, which is ljzj. Its neighbour yz in column 1 has
    // no audit script, so the same call for it gives null.
    std::unique_ptr<CAuditResult> second(run->RunAuditScript(table.get(), 0, 2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getErrors().size(), 1U) << "the second run does not repeat the first's messages";
    EXPECT_EQ(run->RunAuditScript(table.get(), 0, 1), nullptr);
}

// Three kinds of failure are mixed: a script that throws, one that does not parse and a common
// script that calls an unknown function. None may stop the runner or reach the installed reporter.
TEST_F(InputScriptRunTest, ErrorsAreDroppedAndTheReporterComesBack)
{
    set.setDefaultValueScript("T1.SYZK", "throw new Error('boom');");
    set.setEditValueScript("T1.JZ", "this is no script");
    set.setCommonScript("undefinedFunction();");
    CInputScript empty;
    std::unique_ptr<CInputScriptRun> run(CInputScriptRun::CreateInstance(nullptr, table.get(), &set));
    run->RunDefaultValueScript(table.get());
    run->RunCalcScript("T1");
    // The runner is still alive here, so the reporter is put back after the runs and not only when
    // the runner is destroyed.
    EXPECT_EQ(CScriptEngine::GetErrorReporter(), &RecordInputReport);
    std::unique_ptr<CInputScriptRun> none(CInputScriptRun::CreateInstance(nullptr, table.get(), &empty));
    // A set without audits gives null, like audits that all pass.
    EXPECT_EQ(none->RunAuditScrips(table.get()), nullptr);
    EXPECT_EQ(CScriptEngine::GetErrorReporter(), &RecordInputReport);
    EXPECT_TRUE(g_inputReported.empty());
}

}  // namespace
