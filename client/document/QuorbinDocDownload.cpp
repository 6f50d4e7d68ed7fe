// Commands 41557 "网上获取本月数据..." and 41559 "网上获取当前单位数据(&W)...":
// this period's data of all units, or of the current unit, fetched from the
// report server and read into the database. The request belongs to the
// exchange room, which installs it; the reply is gzip-compressed unit-data
// XML. Both work files are removed on every path, and the database is
// opened again whatever happened once it was closed.

#include "client/document/QuorbinDoc.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "client/document/ContentHandlerDataImpl.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/UnitMergeChoices.h"
#include "common/config/Config.h"
#include "common/fileutil/TempFileName.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"

int (*CQuorbinDoc::s_pDataDownloader)(Config& settings, const std::string& taskID, const std::string& unit,
                                      CTaskTime* period, const std::string& replyPath) = nullptr;

namespace {

// Removes the file when it goes.
struct WorkFile {
    std::string path;
    explicit WorkFile(std::string name) : path(std::move(name)) {}
    ~WorkFile()
    {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
};

// The reply unpacked whole into the target; false for a file that is no
// gzip stream (zlib would pass it through unchanged) or whose check fails.
bool Gunzip(const std::string& source, const std::string& target)
{
    {
        std::ifstream in(source, std::ios::binary);
        char magic[2] = {};
        if (!in.read(magic, 2) || static_cast<unsigned char>(magic[0]) != 0x1F ||
            static_cast<unsigned char>(magic[1]) != 0x8B)
            return false;
    }
    gzFile file = ::gzopen(source.c_str(), "rb");
    if (!file)
        return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buffer[65536];
    int read = 0;
    while ((read = ::gzread(file, buffer, sizeof buffer)) > 0)
        out.write(buffer, read);
    int error = Z_OK;
    (void)::gzerror(file, &error);
    const bool clean = read == 0 && error == Z_OK;
    ::gzclose(file);
    out.close();
    return clean && out;
}

}  // namespace

void CQuorbinDoc::OnDownloadMonthData()
{
    DownloadData(false);
}

void CQuorbinDoc::OnDownloadUnitData()
{
    DownloadData(true);
}

void CQuorbinDoc::DownloadData(bool currentUnit)
{
    Config* settings = m_pHost ? m_pHost->GetGlobalConfig() : nullptr;
    if (!settings || !s_pDataDownloader)
        return;
    if (!EnterDataMode(m_nMode))
        return;
    if (!RequireCurrentDatabase())
        return;
    std::string login = settings->GetString("login.name", "");
    if (login.empty()) {
        (void)MessageBox("请先配置服务器信息。");
        m_pHost->SendFrameCommand(40368);
        login = settings->GetString("login.name", "");
        if (login.empty())
            return;
    } else if (!ConfirmServerSettings(*settings, "确认传送数据？")) {
        return;
    }
    if (MessageBox("本月已有数据将会被覆盖!是否继续", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    const std::string unit = currentUnit ? m_strCurUnitKey : std::string();
    // The current unit's edits are saved (or the command stays) before the
    // database closes.
    if (!SaveModifiedUnit())
        return;
    (void)SendToUnitPanes(1129, 0, 1);
    if (!CloseDatabase())
        return;
    // The unit shown stays until data arrive: a failed download leaves the
    // window as it was.
    bool arrived = false;
    {
        WorkFile reply(CreateTempFileName("Zelkor"));
        if (!reply.path.empty() &&
            s_pDataDownloader(*settings, m_taskInfo.getTaskID(), unit, m_pCurTaskTime.get(), reply.path)) {
            WorkFile unpacked(CreateTempFileName("Zelkor"));
            if (unpacked.path.empty()) {
                // The temporary file's own message was shown.
            } else if (!Gunzip(reply.path, unpacked.path)) {
                (void)MessageBox("下载的数据不能解压缩。", {}, MB_ICONERROR);
            } else {
                UnitMergeChoices choices;
                ContentHandlerDataImpl handler(m_taskInfo.getTaskID().c_str(), m_tables, m_pCurTaskTime.get(),
                                               m_pCurDatabase, &m_codeDef, m_pBusinessFactory.get());
                handler.SetUnitChoices(&choices);
                if (!handler.ReadFile(unpacked.path))
                    (void)MessageBox(Format("读入下载的数据失败：%s", handler.GetLastError().c_str()), {},
                                     MB_ICONERROR);
                else
                    arrived = true;
            }
        }
    }
    if (!currentUnit && arrived) {
        SetCurrentUnitKey({});
        UpdateAllViews(nullptr, 1);
    }
    if (ReopenAfterRewrite() && m_nMode == 1) {
        (void)SendToUnitPanes(1128, 1, 1);
        UpdateAllViews(nullptr, 3);
    }
}
