/*
 * Carries out the web-service requests as command objects shown behind a modal dialog, and returns
 * 1 for success or 0. A public method builds its command and hands it to RunDialog; the command's
 * Run checks the endpoint, makes one call on the client and posts its lines to the dialog. A
 * command and its copies share one RequestState, whose mutex guards the window pointer. The
 * success flag set there during Run is what RunDialog returns after the dialog closes. Each Run
 * ends with PostDone, also after a refusal or an unreadable file.
 */
#include "client/exchange/QuarneWebService.h"

#include <QApplication>
#include <QMetaObject>

#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "client/document/settings/LoginPassword.h"
#include "client/exchange/DlgWsRequest.h"
#include "client/exchange/WsBase64.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/tasktime/TaskTime.h"

namespace {

constexpr const char* kPlainHttpRefused = "服务器地址不是https地址，不能发送登录信息。";

// The service's path below the server address; alone, it is the endpoint of
// settings that name no server, which the transport refuses unsent as a
// network failure rather than as an address that is not https.
constexpr const char* kServicePath = "services/FrontService";

// Only an https address protects the login; the transport sends anything
// else (http, or an address without a scheme) in clear.
bool IsHttpsUrl(const std::string& url)
{
    return url.size() >= 6 && Text::EqualsNoCase(std::string_view(url).substr(0, 6), "https:");
}

}  // namespace

// --- the request's two sides -------------------------------------------------

QuarneWebService::DoService::DoService(std::shared_ptr<QuarneService> client, std::string first, bool allowHttp)
    : m_client(std::move(client)), m_first(std::move(first)), m_allowHttp(allowHttp)
{
}

QuarneWebService::DoService::~DoService() = default;

void QuarneWebService::DoService::SetParentWnd(QObject* window)
{
    {
        // The inner scope releases the mutex before setParentWnd, so the client's code never runs
        // under this lock.
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->window = window;
    }
    QuarneService::setParentWnd(window);
}

void QuarneWebService::DoService::PostStatus(const std::string& text)
{
    // Held over both the test and the queuing, so Abandon cannot clear the window between them.
    // The lambda takes a copy of the text because it runs later, when the caller's string may be
    // gone.
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->abandoned || !m_state->window)
        return;
    auto* dialog = static_cast<CDlgWsRequest*>(m_state->window);
    // Runs on the dialog's thread, and not at all once the dialog is gone.
    QMetaObject::invokeMethod(dialog, [dialog, text] { dialog->OnStatusText(text); }, Qt::QueuedConnection);
}

void QuarneWebService::DoService::PostDone()
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    // Set before the test below, so IsDone turns true even for an abandoned request that no dialog
    // listens to.
    m_state->done = true;
    if (m_state->abandoned || !m_state->window)
        return;
    auto* dialog = static_cast<CDlgWsRequest*>(m_state->window);
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->OnRequestDone(); }, Qt::QueuedConnection);
}

void QuarneWebService::DoService::Abandon()
{
    {
        // The state changes before abort is called: when the broken call returns on the worker,
        // PostStatus and PostDone already find the request abandoned. abort itself runs after the
        // lock is released, so a worker about to post is not held up by it.
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->abandoned = true;
        m_state->window = nullptr;
        m_state->success = 0;
    }
    if (m_client)
        m_client->abort();
}

// Each Run asks this first and on false goes straight to PostDone, so no file is read and no call
// is made, and the refusal is the only line posted.
bool QuarneWebService::DoService::EndpointAllowed()
{
    if (m_allowHttp || !m_client)
        return true;
    const std::string& endpoint = m_client->getEndpoint();
    if (IsHttpsUrl(endpoint) || endpoint == kServicePath)
        return true;
    PostStatus(kPlainHttpRefused);
    m_state->success = 0;
    return false;
}

// Tells three outcomes apart. A non-zero code means the call itself failed, and the client's fault
// texts are shown; a zero code with a non-zero errCode is the server's own refusal; both zero is
// success.
std::string QuarneWebService::RemoteService::FormatResult(int code, const QuarneService::Result& result)
{
    if (code != 0) {
        m_state->success = 0;
        const char* faultCode = m_client->getErrorCode();
        const char* faultText = m_client->getErrorString();
        // A null pointer becomes an empty text here, since appending null to a std::string is
        // undefined.
        return std::string("网络操作失败!\r\n\r\n") + "返回代码：" + (faultCode ? faultCode : "") + "\r\n" +
               "返回信息：" + (faultText ? faultText : "");
    }
    const bool ok = result.errCode == 0;
    // An answer that arrives after "停止" must not count as success, even when the server accepted
    // the request.
    m_state->success = ok && !m_state->abandoned ? 1 : 0;
    std::string text = ok ? "操作成功!\r\n\r\n" : "操作失败!\r\n\r\n";
    text += "返回代码：" + std::to_string(result.errCode) + "\n" + "\r\n";
    // On refusal the content is the server's message, GBK text in Base64. On success it may be
    // downloaded data, so a fixed line is shown instead.
    text += ok ? std::string("返回信息：操作成功") : "返回信息：" + Text::GbkToUtf8(DecodeBase64(result.content));
    return text;
}

// --- the four commands --------------------------------------------------------

namespace {

// The steps every upload shares: the first line, the file, the refusal of a
// plain endpoint, the second line, the call and its answer.
template <class Call>
void RunUpload(QuarneWebService::RemoteService& command, const std::string& path, const char* first,
               const char* unreadable, const char* second, Call call)
{
    command.PostStatus(first);
    std::string base64;
    // Nothing needs resetting when the file cannot be read: the flag starts at 0 and only
    // FormatResult raises it.
    if (!EncodeFileBase64(path, base64)) {
        command.PostStatus(unreadable);
        return;
    }
    command.PostStatus(second);
    QuarneService::Result result;
    const int code = call(base64, result);
    // After an abandon FormatResult is skipped as well, which leaves the 0 that Abandon stored.
    if (!command.IsAbandoned())
        command.PostStatus(command.FormatResult(code, result));
}

}  // namespace

void QuarneWebService::PublishTaskService::Run()
{
    if (EndpointAllowed())
        RunUpload(*this, m_first, "生成发布数据...", "读取文件失败。", "发布任务...",
                  [this](const std::string& data, QuarneService::Result& result) {
                      return m_client->publishTask(data.c_str(), result);
                  });
    PostDone();
}

void QuarneWebService::PublishScriptSuitService::Run()
{
    if (EndpointAllowed())
        RunUpload(*this, m_first, "生成数据...", "读取文件失败。", "发布脚本...",
                  [this](const std::string& data, QuarneService::Result& result) {
                      // The file's data arrives already encoded from RunUpload; the task ID is
                      // plain until here and is encoded for the call.
                      return m_client->publishScriptSuit(EncodeBase64(m_taskID).c_str(), data.c_str(), result);
                  });
    PostDone();
}

void QuarneWebService::UploadDataService::Run()
{
    if (EndpointAllowed())
        RunUpload(*this, m_first, "生成上报数据...", "读取文件失败。", "上报数据...",
                  [this](const std::string& data, QuarneService::Result& result) {
                      return m_client->uploadData(data.c_str(), result);
                  });
    PostDone();
}

// In this command m_first holds the task ID, not a path; the file to write is m_output.
void QuarneWebService::DownloadDataService::Run()
{
    if (EndpointAllowed()) {
        PostStatus("下载数据...");
        QuarneService::Result result;
        const int code = m_client->downloadData(EncodeBase64(m_first).c_str(), EncodeBase64(m_unitID).c_str(),
                                                m_begin, result);
        if (!IsAbandoned()) {
            // Must come before the save, because FormatResult sets the success flag that decides
            // whether there is data to write.
            const std::string line = FormatResult(code, result);
            // The bytes exactly, written whole or not at all; a file that
            // cannot be written fails the command, and its failure is the
            // last line the user reads, after the server's answer.
            const bool saveFailed = GetSuccess() && !AtomicFile::SaveBytes(m_output, DecodeBase64(result.content));
            // FormatResult has already stored 1; without this RunDialog would report success
            // although no file was written.
            if (saveFailed)
                m_state->success = 0;
            PostStatus(line);
            if (saveFailed)
                PostStatus(Format("写入文件%s失败。", m_output.c_str()));
        }
    }
    PostDone();
}

// --- the commands' front -------------------------------------------------------

namespace {

std::string ServiceEndpoint(const std::string& url)
{
    if (url.empty() || url.back() == '/')
        return url + kServicePath;
    return url + "/" + kServicePath;
}

}  // namespace

// The settings are read once, here; a later change needs a new object. Only the exact text "true"
// allows http, so "TRUE" does not. setNamespaces is a static call and so not tied to this object's
// client.
QuarneWebService::QuarneWebService(const Config& settings)
    : m_endpoint(ServiceEndpoint(settings.GetString("server.url", ""))),
      m_allowHttp(settings.GetString("server.allowhttp", "") == "true")
{
    const std::string name = EncodeBase64(settings.GetString("login.name", ""));
    const std::string password = EncodeBase64(GetLoginPassword(settings));
    m_client = std::make_shared<QuarneService>(m_endpoint.c_str(), name.c_str(), password.c_str());
    m_client->setCaFile(settings.GetString("server.cafile", ""));
    QuarneService::setNamespaces(settings.GetString("server.ns1", "").c_str(),
                                 settings.GetString("server.ns3", "").c_str());
}

QuarneWebService::~QuarneWebService() = default;

int QuarneWebService::RunDialog(const char* caption, DoService& command)
{
    CDlgWsRequest dialog(caption, nullptr);
    dialog.SetService(&command);
    // Blocks until the dialog closes, while its event loop delivers the lines the worker queued.
    // Copies share the state, so the flag read next is the one the worker set.
    dialog.exec();
    return command.GetSuccess();
}

int QuarneWebService::PublishTask(const char* path)
{
    PublishTaskService command(m_client, path ? path : "", m_allowHttp);
    return RunDialog("发布任务", command);
}

int QuarneWebService::PublishScriptSuit(const char* taskID, const char* path)
{
    PublishScriptSuitService command(m_client, path ? path : "", m_allowHttp, taskID ? taskID : "");
    return RunDialog("发布脚本", command);
}

int QuarneWebService::UploadData(const char* path)
{
    UploadDataService command(m_client, path ? path : "", m_allowHttp);
    return RunDialog("上报数据", command);
}

int QuarneWebService::DownloadData(const char* taskID, const char* unitID, CTaskTime* period, const std::string& path)
{
    CTime begin;
    try {
        // Without a period the default CTime is passed on. A begin time that throws
        // invalid_argument ends the command with 0 before a dialog opens.
        if (period)
            begin = period->getBeginTime();
    } catch (const std::invalid_argument&) {
        return 0;
    }
    DownloadDataService command(m_client, taskID ? taskID : "", m_allowHttp, unitID ? unitID : "", begin, path);
    return RunDialog("下载数据", command);
}
