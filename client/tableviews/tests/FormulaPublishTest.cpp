/*
 * Publishes the formula suite from a formula browser view to a local peer that plays back a
 * prepared reply. The document reaches the peer's address, certificate file and login name through
 * its host's settings. Command 1032 asks first, then writes a temporary file and sends the request
 * behind a modal dialog, which a polling timer closes. The test runs three times through the
 * command: refused, confirmed, and confirmed without a usable temporary folder.
 */
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "client/document/TaskDocumentHost.h"
#include "client/exchange/DlgWsRequest.h"
#include "client/tableviews/tests/FormulaBrowserSupport.h"
#include "wsclient/testpeer/ServicePeer.h"

using namespace FormulaBrowserTest;

namespace {

// A program around the document that has only its settings.
struct PublishHost : CTaskDocumentHost {
    void SetStatusPaneText(int, const std::string&) override {}
    void SendFrameCommand(unsigned) override {}
    void UpdateFrameTitle() override {}
    void RepaintMainWindow() override {}
    int GetMoneyUnitIndex() const override { return -1; }
    void SetMoneyUnitIndex(int) override {}
    Config* GetGlobalConfig() override { return &settings; }
    void SaveGlobalConfig() override {}
    void AddToRecentFileList(const std::string&) override {}
    Config settings;
};

// Closes the request dialog as soon as its request has ended.
struct CloseRequestDialog {
    // The command blocks in the modal dialog's own event loop, where this timer still fires. The
    // object therefore has to exist before the command is called.
    CloseRequestDialog()
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<CDlgWsRequest*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* close = dialog->findChild<QPushButton*>("2");
            // The button is enabled only once the request is over. The log is read before the
            // click, while the dialog is sure to exist.
            if (close && close->isEnabled()) {
                log = dialog->LogText();
                QTest::mouseClick(close, Qt::LeftButton);
            }
        });
        poll.start();
    }
    QTimer poll;
    std::string log;
};

}  // namespace

TEST(FormulaPublish, TheSuiteGoesToTheServerAfterTheQuestion)
{
    FormulaTask task;
    NuvessaTest::ReplayPeer peer;
    peer.Reply(NuvessaTest::ResultReply("publishScriptSuit", 0, ""));
    PublishHost host;
    host.settings.SetString("server.url", peer.Url().c_str());
    host.settings.SetString("server.cafile", peer.CaFile().string().c_str());
    host.settings.SetString("login.name", "u");
    task.doc.SetHost(&host);
    RecordingMessageSink sink;
    Browser b(task, 1);

    sink.Answer(IDNO);
    b.View().OnCommand(1032);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "网络配置信息：\r\n    服务器登录用户名：\tu\r\n    服务器登录地址：\t" + peer.Url() +
                                   "\r\n\r确认发布代码公式？");
    // Answering no must stop the command before it even connects.
    EXPECT_EQ(peer.Connections(), 0);

    sink.Answer(IDYES);
    {
        CloseRequestDialog closer;
        b.View().OnCommand(1032);
        EXPECT_NE(closer.log.find("操作成功"), std::string::npos) << closer.log;
    }
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("publishScriptSuit"), std::string::npos);

    // No temporary file: its message, and nothing is sent.
    const char* before = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv; afterwards "before" only tells
    // whether the variable was set.
    const std::string saved = before ? before : "";
    // This folder is never created, so no temporary file can be made in it.
    setenv("TMPDIR", task.dir.File("missing").c_str(), 1);
    sink.Clear();
    sink.Answer(IDYES);
    b.View().OnCommand(1032);
    // Restored ahead of the assertions: a failing ASSERT leaves the test at once and would pass
    // the bad folder on to later tests.
    if (before)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(sink.Texts().size(), 2u);
    // rfind with position 0 tests for a prefix, so whatever follows in the message is left open.
    EXPECT_EQ(sink.Texts()[1].rfind("产生临时文件错误", 0), 0u);
    EXPECT_EQ(peer.Requests().size(), 1u);
    // The host is declared after the task and so destroyed before it; the document must not keep a
    // pointer to it.
    task.doc.SetHost(nullptr);
}
