// Commands 40360 "生成任务XML" and 436 "发布任务": the task definition XML
// saved to a file the user chooses, or sent gzip-compressed to the report
// server. The file is written whole or not at all: a failed write leaves a
// file already at the path as it was and says so. The server request
// belongs to the exchange room, which installs it.

#include "client/document/QuorbinDoc.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "client/document/ServerTaskXMLWirter.h"
#include "client/document/TaskDocumentHost.h"
#include "common/config/Config.h"
#include "common/fileutil/TempFileName.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

int (*CQuorbinDoc::s_pTaskPublisher)(Config& settings, const std::string& path) = nullptr;

namespace {

// Writes the gzip file whole; false when a write or the close fails.
bool WriteGzipFile(const std::string& path, const std::string& bytes)
{
    gzFile file = ::gzopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    std::size_t at = 0;
    while (ok && at < bytes.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
        ok = ::gzwrite(file, bytes.data() + at, chunk) == static_cast<int>(chunk);
        at += chunk;
    }
    return ::gzclose(file) == Z_OK && ok;
}

}  // namespace

bool CQuorbinDoc::ConfirmServerSettings(const Config& settings, const char* question)
{
    const std::string login = settings.GetString("login.name", "");
    const std::string url = settings.GetString("server.url", "");
    const std::string text =
        Format("网络配置信息：\r\n    服务器登录用户名：\t%s\r\n    服务器登录地址：\t%s\r\n\r%s", login.c_str(), url.c_str(),
               question);
    return MessageBox(text, {}, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int CQuorbinDoc::WriteTaskXml(std::ostream& out)
{
    ServerTaskXMLWirter writer;
    return writer.WriteServerTaskXml(m_tables, &m_taskInfo, &m_codeDef, &out);
}

void CQuorbinDoc::OnGenerateTaskXml()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xml";
    request.filter = "任务XML文件(*.xml)|*.xml|所有文件(*.*)|*.*||";
    std::string path;
    if (!GetFileName(request, path))
        return;
    const bool saved =
        AtomicFile::Save(path, [this](std::ostream& out) { return WriteTaskXml(out) == 1; });
    if (!saved)
        ReportSaveFailure(path);
}

void CQuorbinDoc::OnPublishTask()
{
    Config* settings = m_pHost ? m_pHost->GetGlobalConfig() : nullptr;
    if (!settings || !s_pTaskPublisher)
        return;
    // Without a server there is nothing to confirm: the settings first, as
    // the downloads ask for them; a server set up just now needs no second
    // word.
    if (settings->GetString("login.name", "").empty()) {
        (void)MessageBox("请先配置服务器信息。");
        if (m_pHost)
            m_pHost->SendFrameCommand(40368);
        if (settings->GetString("login.name", "").empty())
            return;
    } else if (!ConfirmServerSettings(*settings, "确认发布任务？")) {
        return;
    }
    std::ostringstream xml;
    if (WriteTaskXml(xml) != 1) {
        (void)MessageBox("产生发布文件失败!", {}, MB_ICONERROR);
        return;
    }
    const std::string path = CreateTempFileName("xml");
    if (path.empty()) {
        (void)MessageBox("产生发布文件失败!", {}, MB_ICONERROR);
        return;
    }
    if (WriteGzipFile(path, xml.str()))
        (void)s_pTaskPublisher(*settings, path);
    else
        (void)MessageBox("产生发布文件失败!", {}, MB_ICONERROR);
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
