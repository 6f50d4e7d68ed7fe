/*
 * Runs web service calls against a local ReplayPeer and checks what can be seen from outside: the
 * call's result, the dialog's log, the requests the peer received and the files left on disk. A
 * service call blocks in a modal dialog, so RunWithDialog works that dialog from a timer while the
 * call is still running. The peer gets its reply before the call that needs it, and
 * ExchangeTestApp comes first in each test, ahead of the dialogs. Two tests near the end need no
 * server: they drive the animation and the password check directly.
 */
#include "client/exchange/DlgWsRequest.h"
#include "client/exchange/HttpConfigDlg.h"
#include "client/exchange/QuarneWebService.h"
#include "client/exchange/WsBase64.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>

#include <zlib.h>

#include "client/exchange/DownLoadPageGenerate.h"
#include "client/exchange/DownLoadSheet.h"
#include "client/exchange/tests/PackageFixture.h"
#include "common/config/Config.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Base64.h"
#include "platform/ui/MessageSink.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/MonthTaskTime.h"
#include "wsclient/testpeer/ServicePeer.h"

using NuvessaTest::ReplayPeer;
using NuvessaTest::ResultReply;

namespace {

// The settings of a client that talks to the peer, trusting its authority.
Config WsSettings(const ReplayPeer& peer, const std::string& url)
{
    // The settings hold the login name u and no password; a test that needs another login or
    // address overwrites the value in its own copy.
    Config settings;
    settings.SetString("server.url", url.c_str());
    settings.SetString("server.cafile", peer.CaFile().string().c_str());
    settings.SetString("login.name", "u");
    return settings;
}

// Runs `call`, which shows the request dialog modally; `whileOpen` sees the
// dialog once it is up, then it is closed as soon as its close button is
// enabled. Gives the call's result and the log's text.
struct WsRun {
    // The start values tell an unseen dialog apart: if none came up, the log stays empty and
    // closeEnabledAtStart stays true, so a test that expects false fails.
    int result = -1;
    std::string log;
    bool closeEnabledAtStart = true;
};

// The call does not return until the dialog closes, so the code after it cannot press anything.
// The timer is started first and fires inside the dialog's own event loop. If the close button is
// never enabled, the call never returns and the test hangs.
WsRun RunWithDialog(const std::function<int()>& call, const std::function<void(CDlgWsRequest&)>& whileOpen = {})
{
    WsRun run;
    bool seen = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&] {
        // Ticks can come before the dialog is up, or while another modal window is active; the
        // cast gives null then and the next tick tries again.
        auto* dialog = dynamic_cast<CDlgWsRequest*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* close = dialog->findChild<QPushButton*>("2");
        if (!seen) {
            // Set before whileOpen runs, because whileOpen may process events itself, and a tick
            // delivered meanwhile must not start it a second time.
            seen = true;
            run.closeEnabledAtStart = close->isEnabled();
            if (whileOpen)
                whileOpen(*dialog);
        }
        // Asked again after whileOpen, so a button that whileOpen caused to be enabled is pressed
        // in the same tick. The log is read before the click, while the dialog is still open.
        if (close->isEnabled()) {
            run.log = dialog->LogText();
            QTest::mouseClick(close, Qt::LeftButton);
        }
    });
    poll->start();
    run.result = call();
    poll->stop();
    // The lambda refers to locals of this function, so the timer must be gone before they are.
    delete poll;
    return run;
}

}  // namespace

TEST(WebServiceTest, TheEndpointAndTheLoginComeFromTheSettings)
{
    ExchangeTestApp();
    ReplayPeer peer;
    peer.Reply(ResultReply("uploadData", 0, ""));
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir.File("data.xml.gz"), "abc");
    // Both spellings of the base address must give the same request line, so the joining slash is
    // added only where it is missing. The one reply set above answers both rounds.
    for (const std::string path : {"/rs/", "/rs"}) {
        SCOPED_TRACE(path);
        Config settings = WsSettings(peer, peer.Url(path));
        settings.SetString("login.name", "张三");
        QuarneWebService service(settings);
        const WsRun run = RunWithDialog([&] { return service.UploadData(dir.File("data.xml.gz").c_str()); });
        // The service returns 1 when the server's code is 0, and 0 for a refusal or a failure.
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.closeEnabledAtStart);
        EXPECT_EQ(run.log, "生成上报数据...\r\n上报数据...\r\n操作成功!\r\n\r\n返回代码：0\n\r\n返回信息：操作成功");
    }
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.head.rfind("POST /rs/services/FrontService HTTP/1.1\r\n", 0), 0u);
        // The login travels as base64 of its GBK bytes: 张三 is D5 C5 C8 FD, which gives 1cXI/Q==.
        // The UTF-8 bytes of the same name would give another string. The file's abc is sent as
        // YWJj.
        EXPECT_NE(request.body.find(">1cXI/Q==</username>"), std::string::npos);
        EXPECT_NE(request.body.find(">YWJj</data>"), std::string::npos);
    }
    EXPECT_EQ(EncodeBase64("u"), "dQ==");
}

TEST(WebServiceTest, AServerRefusalShowsItsDecodedMessage)
{
    ExchangeTestApp();
    ReplayPeer peer;
    // The message arrives as base64 of GBK text, and the log has to show it as readable
    // characters. Code 3 is any code other than 0 here: it makes the result 0 although the
    // exchange itself worked.
    peer.Reply(ResultReply("publishTask", 3, "yM7O8bK7tObU2g=="));
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir.File("task.xml"), "<task/>");
    QuarneWebService service(WsSettings(peer, peer.Url("/rs")));
    const WsRun run = RunWithDialog([&] { return service.PublishTask(dir.File("task.xml").c_str()); });
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.log, "生成发布数据...\r\n发布任务...\r\n操作失败!\r\n\r\n返回代码：3\n\r\n返回信息：任务不存在");
}

TEST(WebServiceTest, FailuresBeforeTheServerAnswers)
{
    ExchangeTestApp();
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir.File("suite.xml"), "s");
    {
        SCOPED_TRACE("an unreadable file");
        ReplayPeer peer;
        QuarneWebService service(WsSettings(peer, peer.Url("/rs")));
        const WsRun run =
            RunWithDialog([&] { return service.PublishScriptSuit("T", dir.File("missing.xml").c_str()); });
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.log, "生成数据...\r\n读取文件失败。");
        // The file is read before the network is used, so a failed read leaves the peer without a
        // single connection.
        EXPECT_EQ(peer.Connections(), 0);
    }
    {
        SCOPED_TRACE("a refused connection");
        Config settings;
        // Nothing is expected to listen on port 1 of the local machine, so the connection is
        // refused at once.
        settings.SetString("server.url", "https://127.0.0.1:1/rs");
        QuarneWebService service(settings);
        const WsRun run = RunWithDialog([&] { return service.PublishScriptSuit("T", dir.File("suite.xml").c_str()); });
        EXPECT_EQ(run.result, 0);
        // Just the beginning is compared, since the code and text after it come from the network
        // layer and can differ between systems.
        EXPECT_EQ(run.log.rfind("生成数据...\r\n发布脚本...\r\n网络操作失败!\r\n\r\n返回代码：", 0), 0u) << run.log;
    }
    {
        // The endpoint is the service's path alone, which reaches no server.
        SCOPED_TRACE("no server address");
        QuarneWebService service(Config{});
        EXPECT_EQ(service.GetEndpoint(), "services/FrontService");
        const WsRun run = RunWithDialog([&] { return service.PublishScriptSuit("T", dir.File("suite.xml").c_str()); });
        EXPECT_EQ(run.result, 0);
        // Both fields stay blank here, where an answered call has a number followed by its own
        // line feed.
        EXPECT_EQ(run.log, "生成数据...\r\n发布脚本...\r\n网络操作失败!\r\n\r\n返回代码：\r\n返回信息：");
    }
    {
        SCOPED_TRACE("an address with blanks");
        ReplayPeer peer;
        // The blank makes the address unusable, so the call must fail before it connects. The peer
        // is up and would have counted a connection.
        QuarneWebService service(WsSettings(peer, peer.Url("/r s")));
        const WsRun run = RunWithDialog([&] { return service.PublishScriptSuit("T", dir.File("suite.xml").c_str()); });
        EXPECT_EQ(run.result, 0);
        EXPECT_NE(run.log.find("网络操作失败!"), std::string::npos);
        EXPECT_EQ(peer.Connections(), 0);
    }
}

TEST(WebServiceTest, ThePlainHttpAddressIsRefusedUnlessAllowed)
{
    ExchangeTestApp();
    ReplayPeer peer(false);
    peer.Reply(ResultReply("uploadData", 0, ""));
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir.File("data"), "d");
    Config settings = WsSettings(peer, peer.Url(""));
    {
        QuarneWebService service(settings);
        const WsRun run = RunWithDialog([&] { return service.UploadData(dir.File("data").c_str()); });
        EXPECT_EQ(run.result, 0);
        // The refusal is the whole log. The usual first line about preparing the data is absent,
        // so the address is checked before any work starts, and the login never leaves the client.
        EXPECT_EQ(run.log, "服务器地址不是https地址，不能发送登录信息。");
        EXPECT_EQ(peer.Connections(), 0);
    }
    {
        // An address without a scheme would go in clear just the same.
        Config bare = settings;
        bare.SetString("server.url", peer.Url("").substr(std::string("http://").size()).c_str());
        QuarneWebService service(bare);
        const WsRun run = RunWithDialog([&] { return service.UploadData(dir.File("data").c_str()); });
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.log, "服务器地址不是https地址，不能发送登录信息。");
        EXPECT_EQ(peer.Connections(), 0);
    }
    // Nothing but this setting changes, so the success below is due to it alone. One request in
    // total also confirms that the two refused calls sent nothing.
    settings.SetString("server.allowhttp", "true");
    QuarneWebService service(settings);
    const WsRun run = RunWithDialog([&] { return service.UploadData(dir.File("data").c_str()); });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(WebServiceTest, ADownloadWritesExactlyTheDecodedBytes)
{
    ExchangeTestApp();
    ReplayPeer peer;
    peer.Reply(ResultReply("downloadData", 0, "H4sIAABhYg=="));
    ZkTest::TempDir dir;
    CMonthTaskTime period(2005, 6, 1, 1, 1, 1);
    QuarneWebService service(WsSettings(peer, peer.Url("/rs")));
    const std::string out = dir.File("unit.gz");
    const WsRun run = RunWithDialog([&] { return service.DownloadData("T", "U", &period, out); });
    EXPECT_EQ(run.result, 1);
    // The length 7 is needed because the data contains zero bytes: built from the bare literal,
    // the string would end after 1f 8b 08. The gzip bytes are written as they came, not unpacked.
    EXPECT_EQ(ZkTest::ReadFile(out), std::string("\x1f\x8b\x08\x00\x00\x61\x62", 7));
    // The period goes out as seconds since 1970: 1117555200 is 16:00 UTC on 31 May 2005, which is
    // midnight of 1 June at UTC+8.
    EXPECT_NE(peer.Requests().at(0).body.find(">1117555200</time>"), std::string::npos);

    // A file that cannot be written fails the download and says where.
    const std::string blocked = dir.File("no/such/folder/unit.gz");
    const WsRun failed = RunWithDialog([&] { return service.DownloadData("T", "U", &period, blocked); });
    // The server's success is not enough: the log first reports code 0, then the failed write, and
    // the write decides the result.
    EXPECT_EQ(failed.result, 0);
    EXPECT_EQ(failed.log, "下载数据...\r\n操作成功!\r\n\r\n返回代码：0\n\r\n返回信息：操作成功\r\n写入文件" + blocked +
                              "失败。");
}

TEST(WebServiceTest, StopAbandonsAHeldRequestAtOnce)
{
    ExchangeTestApp();
    ReplayPeer peer;
    // The delay must stay well above the 20 seconds allowed below; otherwise a client that simply
    // waited for the reply would pass too.
    peer.Delay(30000);
    peer.Reply(ResultReply("downloadData", 0, "H4sIAABhYg=="));
    ZkTest::TempDir dir;
    CMonthTaskTime period(2005, 6, 1, 1, 1, 1);
    const std::string out = dir.File("unit.gz");
    const auto start = std::chrono::steady_clock::now();
    WsRun run;
    {
        // The service lives in this inner block so that its destructor runs before the time is
        // measured. Neither the Stop button nor the destructor may wait for the held reply.
        QuarneWebService service(WsSettings(peer, peer.Url("/rs")));
        run = RunWithDialog([&] { return service.DownloadData("T", "U", &period, out); },
                            [&](CDlgWsRequest& dialog) {
                                const auto waited = std::chrono::steady_clock::now();
                                // Stop is pressed once the request has reached the peer, so that a
                                // request under way is abandoned and not one that was still to be
                                // sent. The 10 second limit keeps the test from hanging if it
                                // never arrives.
                                while (peer.Requests().empty() &&
                                       std::chrono::steady_clock::now() - waited < std::chrono::seconds(10))
                                    QTest::qWait(10);
                                auto* close = dialog.findChild<QPushButton*>("2");
                                EXPECT_FALSE(close->isEnabled());
                                QTest::mouseClick(dialog.findChild<QPushButton*>("1598"), Qt::LeftButton);
                                // No event is processed between the click and this check, so the
                                // button must be enabled directly by Stop and not when the worker
                                // ends.
                                EXPECT_TRUE(close->isEnabled());
                            });
    }
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.log, "下载数据...");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // An abandoned worker may outlive its service. Joining it first makes the next check final: a
    // late reply can no longer write the file. It also ends the worker before the peer and the
    // folder are destroyed.
    QuarneWebService::JoinAbandonedWorkers();
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(WebServiceTest, TheTravellingBitmapMovesTwoPixelsPerTickAndWrapsAround)
{
    ExchangeTestApp();
    CDlgWsRequest dialog("上报数据", nullptr);
    dialog.show();
    auto* moving = dialog.findChild<QLabel*>("1610");
    const int start = moving->x();
    // The tick is called by hand, and no events run in between, so the step is exactly one tick
    // whatever the dialog's own timer does.
    dialog.OnTimer();
    EXPECT_EQ(moving->x(), start + 2);
    const int limit = dialog.findChild<QLabel*>("1609")->geometry().left();
    // Puts the picture's edge one pixel short of the limit, so that one step of 2 crosses it. With
    // a limit of 200 and a width of 16, x is 183, and a step to 185 would reach 201.
    moving->move(limit - moving->width() - 1, moving->y());
    dialog.OnTimer();
    // QRect::right() is the last pixel inside the label, so the picture restarts on the first
    // pixel after it.
    EXPECT_EQ(moving->x(), dialog.findChild<QLabel*>("1608")->geometry().right() + 1);
    EXPECT_EQ(moving->width(), 16);
}

TEST(WebServiceTest, TheNetworkDialogAsksForTheSamePasswordTwice)
{
    ExchangeTestApp();
    RecordingMessageSink sink;
    CHttpConfigDlg dialog;
    dialog.m_strUser = "u";
    dialog.m_strPassword = "secret";
    dialog.m_strUrl = "https://x/rs";
    // Queued before DoModal blocks, and run by the dialog's own event loop once it has started.
    QTimer::singleShot(0, [&] {
        auto* password = dialog.findChild<QLineEdit*>("1048");
        auto* confirm = dialog.findChild<QLineEdit*>("1050");
        EXPECT_EQ(confirm->text(), "secret");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
        confirm->setText("other");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
        // A mismatch leaves the dialog open for another try. The single message expected at the
        // end shows that the second, matching attempt raised none.
        EXPECT_TRUE(dialog.isVisible());
        confirm->setText("secret");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"密码不一致,请重新输入"});
    EXPECT_EQ(dialog.m_strPassword, "secret");
}

// The web mode of the upload's last page: the units' data XML, gzipped,
// reaches the server's uploadData as its data; the gzip file is gone after.
TEST(WebServiceTest, TheUploadSendsTheGzippedUnitDataAndKeepsNoFile)
{
    ExchangeTestApp();
    ReplayPeer peer;  // its files before TMPDIR points at the task's folder
    peer.Reply(ResultReply("uploadData", 0, ""));
    PackageTest::PackageTask task;
    Config settings = WsSettings(peer, peer.Url("/rs"));
    CDownLoadSheet sheet;
    sheet.m_pDoc = &task.doc;
    sheet.m_pGlobalConfig = &settings;
    sheet.m_units = {"110000", "120000"};
    // Two empty pages stand where the user would choose; the function supplies the chosen tables,
    // FM and T01.
    sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [] { return std::vector<std::string>{"FM", "T01"}; });
    sheet.AddPages();
    sheet.m_nMode = 1;
    RecordingMessageSink messages;
    // The wizard is not shown, so the page's two steps are called by hand in the order the wizard
    // would use: initializePage on entry, validatePage on the button.
    sheet.m_pGenerate->initializePage();
    const WsRun run = RunWithDialog([&] { return sheet.m_pGenerate->validatePage() ? 1 : 0; });
    EXPECT_EQ(run.result, 0);  // the page stays with only Finish enabled
    EXPECT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "上报文件完成。")
        << (messages.Texts().empty() ? "" : messages.Texts()[0]);
    EXPECT_NE(run.log.find("操作成功!"), std::string::npos) << run.log;

    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // The opening tag may carry attributes, so the content starts after the first > that follows
    // <data, not at a fixed distance.
    const std::size_t data = body.find("<data"), open = body.find('>', data), close = body.find("</data>");
    ASSERT_TRUE(data != std::string::npos && close != std::string::npos) << body;
    std::string gzip;
    ASSERT_TRUE(Base64::Decode(body.substr(open + 1, close - open - 1), gzip));
    std::string xml(1 << 20, '\0');
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib accept a gzip header and trailer and nothing else, so a
    // bare zlib stream would fail. The zeroed z_stream selects zlib's default allocator.
    ASSERT_EQ(inflateInit2(&stream, 16 + MAX_WBITS), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(gzip.data());
    stream.avail_in = static_cast<uInt>(gzip.size());
    stream.next_out = reinterpret_cast<Bytef*>(xml.data());
    stream.avail_out = static_cast<uInt>(xml.size());
    // With Z_FINISH the whole output has to fit the 1 MiB buffer in one call; longer data would
    // not give Z_STREAM_END. total_out then trims the buffer to the real length.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    xml.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_NE(xml.find("<taskModel ID=\"" + task.doc.GetTaskInfo().getTaskID() + "\""), std::string::npos) << xml;
    for (const char* unit : {"110000", "120000"})
        EXPECT_NE(xml.find(std::string("<unit ID=\"") + unit + "\""), std::string::npos) << unit;
    // A unit that was not selected must not be sent along.
    EXPECT_EQ(xml.find("130000"), std::string::npos);
    EXPECT_TRUE(task.tmp.Empty());
}
