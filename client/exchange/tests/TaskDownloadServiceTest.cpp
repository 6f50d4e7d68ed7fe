// 网上获取当前单位数据 of the demo task against a service on 127.0.0.1: the
// installed downloader asks the service, and the unit's data come back
// through the request dialog into the task's database.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "client/document/tests/GzipForTests.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "client/exchange/DlgWsRequest.h"
#include "client/exchange/TaskExchangeServices.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Base64.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "table/Table.h"
#include "wsclient/testpeer/ServicePeer.h"

namespace fs = std::filesystem;

namespace {


// Closes the request dialog as soon as it lets itself be closed.
struct DialogCloser {
    // The modal dialog keeps the test inside Run, so the closing is left to a timer that fires in
    // the dialog's own event loop.
    QTimer poll;
    DialogCloser()
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [] {
            // Before the dialog opens there is no modal widget; the cast of null gives null and
            // the tick does nothing.
            auto* dialog = dynamic_cast<CDlgWsRequest*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* close = dialog->findChild<QPushButton*>("2");
            // While the button is disabled the click is left out, and the tick 20 ms later tries
            // again.
            if (close && close->isEnabled())
                QTest::mouseClick(close, Qt::LeftButton);
        });
        poll.start();
    }
};

}  // namespace

TEST(TaskDownloadService, TheCurrentUnitsDataComeFromTheService)
{
    ExchangeTestApp();
    DocTest::CommandTask task;
    NuvessaTest::ReplayPeer peer;
    task.doc.SetMode(1);
    task.host.settings.SetString("server.url", peer.Url("/rs").c_str());
    task.host.settings.SetString("server.cafile", peer.CaFile().string().c_str());
    task.host.settings.SetString("login.name", "u");
    // The downloader is a static pointer that outlives the test, so its earlier value is kept to
    // be put back.
    auto* previous = CQuorbinDoc::s_pDataDownloader;
    TaskExchangeServices::Install();

    // The service answers 110000's data with 货币资金 (T01 row 1, column 2) 999.
    task.Show("110000");
    std::ostringstream data;
    UnitDataXMLWriter writer;
    ASSERT_EQ(writer.OutputXML("DEMO", task.doc.GetTables(), task.doc.GetCurTaskTime(),
                               task.doc.GetCurrentDatabase(), task.doc.GetUnitManager(), {"110000"}, data, nullptr),
              1);
    std::string xml = data.str();
    // The key ends just behind the opening quote of the value, so at + cell.size() is the figure's
    // first character. With value="250" the next quote lies 3 further on, and exactly those 3
    // characters give way to 999.
    const std::string cell = "field=\"" + task.doc.FindTable("T01")->GetCellDBFieldName(1, 2) + "\" value=\"";
    const std::size_t at = xml.find(cell);
    ASSERT_NE(at, std::string::npos);
    const std::size_t value = at + cell.size();
    xml.replace(value, xml.find('"', value) - value, "999");
    // Compression comes first, then Base64, which turns the compressed bytes into text that an XML
    // reply can carry.
    peer.Reply(NuvessaTest::ResultReply("downloadData", 0, Base64::Encode(DocTest::Gzip(xml)).c_str()));

    ZkTest::TempDir tmp;
    // The text is copied at once, because setenv may make the pointer from getenv invalid.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string previousTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.path.c_str(), 1);
    // Both answers are queued beforehand, since nothing here can answer while Run is busy.
    task.sink.Answer(IDYES);
    task.sink.Answer(IDYES);
    bool ran = false;
    {
        DialogCloser closer;
        ran = task.Run(41559);
    }
    if (previousTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", previousTmp.c_str(), 1);
    // The environment and the downloader are put back before the next ASSERT, which would leave
    // the test on failure.
    CQuorbinDoc::s_pDataDownloader = previous;

    ASSERT_TRUE(ran);
    ASSERT_EQ(peer.Requests().size(), 1u);
    // The service's texts travel in Base64.
    const std::string asked = peer.Requests()[0].body;
    // The "<" behind the text makes the whole value count: "DEMO" must travel as REVNTw== and end
    // there.
    EXPECT_NE(asked.find("<taskID xsi:type=\"xsd:string\">" + Base64::Encode("DEMO") + "<"), std::string::npos) << asked;
    EXPECT_NE(asked.find("<unitID xsi:type=\"xsd:string\">" + Base64::Encode("110000") + "<"), std::string::npos);
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(task.Figure("110000"), 999);
    // The private TMPDIR began empty, so whatever is found now was left by the download.
    for (const auto& entry : fs::directory_iterator(tmp.path))
        ADD_FAILURE() << "left in the temporary folder: " << entry.path();
}
