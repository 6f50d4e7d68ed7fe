/*
 * Runs download commands 41559 and 41557 on the demo task, with a static function standing in for
 * the server. DownloadTask hooks FakeServer::Download into the document, which records each
 * request and writes the prepared reply to the path it is given. The tests then check the
 * questions asked, the current unit, the figure and that the temporary folder is empty again. The
 * request log and result are reset by the fixture's constructor, but the reply is not, so a test
 * sets it before a command that is to reach the server.
 */
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/tests/GzipForTests.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "report/database/FhDBFDatabase.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "table/Table.h"

namespace fs = std::filesystem;
using DocTest::CommandTask;

namespace {

// The server's answer for the test, and what it was asked.
struct FakeServer {
    // Static, because Download is installed as a plain static function and has no object through
    // which to reach them.
    inline static std::string reply;
    inline static int result = 1;
    inline static std::vector<std::string> asked;
    static int Download(Config&, const std::string& task, const std::string& unit, CTaskTime*,
                        const std::string& path)
    {
        asked.push_back(task + "/" + unit);
        // The file is written even when the result is 0, so the failed-request row also checks
        // that a complete file is neither imported nor left behind.
        ZkTest::WriteFile(path, reply);
        return result;
    }
};

// The demo task with the server configured, the downloads installed and the
// system's temporary folder pointed at a folder of the test.
struct DownloadTask : CommandTask {
    ZkTest::TempDir tmp;
    // An unset TMPDIR and an empty one both become "" here, and the destructor unsets the variable
    // in either case.
    std::string previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    DownloadTask()
    {
        doc.SetMode(1);
        // Both settings must be in place before a command runs: with login.name empty, 41557 stops
        // with a message and sends no request.
        host.settings.SetString("login.name", "u");
        host.settings.SetString("server.url", "https://server/");
        ::setenv("TMPDIR", tmp.path.c_str(), 1);
        // Static state outlives the fixture, so requests left by an earlier test would otherwise
        // be counted in this one.
        FakeServer::asked.clear();
        FakeServer::result = 1;
        CQuorbinDoc::s_pDataDownloader = &FakeServer::Download;
    }
    ~DownloadTask()
    {
        // The hook is static too and would keep sending later documents to FakeServer.
        CQuorbinDoc::s_pDataDownloader = nullptr;
        if (previousTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previousTmp.c_str(), 1);
    }
    // 110000's data with 货币资金 (T01 row 1, column 2) made 999.
    std::string UnitXml()
    {
        std::ostringstream out;
        UnitDataXMLWriter writer;
        EXPECT_EQ(writer.OutputXML("DEMO", doc.GetTables(), doc.GetCurTaskTime(), doc.GetCurrentDatabase(),
                                   doc.GetUnitManager(), {"110000"}, out, nullptr),
                  1);
        // This leaves 110000 as the current unit after the return. The test of bad replies relies
        // on that, as it shows no unit itself.
        Show("110000");
        CTable* t01 = doc.FindTable("T01");
        // The search text ends just behind the opening quote of the value, so the replacement runs
        // from there to the next quote: value="100" becomes value="999", whatever the old length.
        const std::string cell = "field=\"" + t01->GetCellDBFieldName(1, 2) + "\" value=\"";
        std::string xml = out.str();
        const std::size_t at = xml.find(cell);
        EXPECT_NE(at, std::string::npos);
        const std::size_t value = at + cell.size();
        xml.replace(value, xml.find('"', value) - value, "999");
        return xml;
    }
    bool TempFolderEmpty() const { return fs::is_empty(tmp.path); }
};

}  // namespace

TEST(TaskDownload, TheCurrentUnitsDataComeFromTheServer)
{
    DownloadTask task;
    task.Show("110000");
    FakeServer::reply = DocTest::Gzip(task.UnitXml());
    // Answers are queued before the command runs: one Yes for each of the two questions, the
    // second being the overwrite warning checked below.
    task.sink.Answer(IDYES);
    task.sink.Answer(IDYES);
    EXPECT_TRUE(task.Update(41559).enabled);
    ASSERT_TRUE(task.Run(41559));
    EXPECT_EQ(FakeServer::asked, std::vector<std::string>{"DEMO/110000"});
    ASSERT_EQ(task.sink.Texts().size(), 2u);
    EXPECT_EQ(task.sink.Texts()[1], "本月已有数据将会被覆盖!是否继续");
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    // 999 was put only into the reply, not into the document, so finding it here shows that the
    // reply was imported.
    EXPECT_EQ(task.Figure("110000"), 999);
    EXPECT_TRUE(task.TempFolderEmpty());
}

TEST(TaskDownload, RepliesThatDoNotReadSayWhyAndLeaveNothingBehind)
{
    DownloadTask task;
    const std::string xml = task.UnitXml();
    // Taken after UnitXml, which edits only its own string, so this is still the figure before any
    // download.
    const double before = task.Figure("110000");
    const struct {
        std::string reply;
        int result;
        const char* message;  // the last message; null: none after the questions
    } rows[] = {
        {xml, 1, "下载的数据不能解压缩。"},  // no gzip stream
        {"", 1, "下载的数据不能解压缩。"},
        {DocTest::Gzip(xml).substr(0, 40), 1, "下载的数据不能解压缩。"},  // cut short
        {DocTest::Gzip("<taskModel ID=\"DEMO\"><unit"), 1, "读入下载的数据失败："},
        {DocTest::Gzip(xml), 0, nullptr},  // the request failed: its dialog said so
    };
    for (const auto& row : rows) {
        FakeServer::reply = row.reply;
        FakeServer::result = row.result;
        // Drops the texts of the previous row, so that the counts below belong to this row alone.
        task.sink.Clear();
        task.sink.Answer(IDYES);
        task.sink.Answer(IDYES);
        ASSERT_TRUE(task.Run(41557));
        const std::vector<std::string> texts = task.sink.Texts();
        if (row.message) {
            // The two questions come first, which makes the error the third text.
            ASSERT_EQ(texts.size(), 3u) << row.message;
            // Only the beginning is compared, since the read error ends in a colon and may go on
            // with details.
            EXPECT_EQ(texts[2].rfind(row.message, 0), 0u) << texts[2];
        } else {
            EXPECT_EQ(texts.size(), 2u);
        }
        // The database has to be open again after a failed download as well.
        ASSERT_NE(task.doc.GetCurrentDatabase(), nullptr);
        EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000") << "the unit shown before stays";
        EXPECT_EQ(task.Figure("110000"), before);
        EXPECT_TRUE(task.TempFolderEmpty());
    }

    // Once data arrive for all units, no unit is current.
    FakeServer::reply = DocTest::Gzip(xml);
    // The last row of the table left the result at 0, which would make this download fail too.
    FakeServer::result = 1;
    task.sink.Clear();
    task.sink.Answer(IDYES);
    task.sink.Answer(IDYES);
    ASSERT_TRUE(task.Run(41557));
    EXPECT_TRUE(task.doc.GetCurrentUnitKey().empty());
    EXPECT_EQ(task.Figure("110000"), 999);
}

TEST(TaskDownload, WithoutAServerItAsksForOneAndStopsWhenNoneIsGiven)
{
    DownloadTask task;
    task.host.settings.SetString("login.name", "");
    ASSERT_TRUE(task.Run(41557));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"请先配置服务器信息。"});
    // After the message the host is told to run 40368, and the download ends there because the
    // settings are still empty.
    EXPECT_EQ(task.host.commands.back(), 40368u);
    EXPECT_TRUE(FakeServer::asked.empty());

    // Answering No to the overwrite question leaves everything as it was.
    task.host.settings.SetString("login.name", "u");
    task.sink.Clear();
    task.sink.Answer(IDYES);
    // Yes to the first question and No to the second, so the refusal comes at the last point
    // before a request would go out.
    task.sink.Answer(IDNO);
    ASSERT_TRUE(task.Run(41557));
    EXPECT_TRUE(FakeServer::asked.empty());
    EXPECT_NE(task.doc.GetCurrentDatabase(), nullptr);
}
