/*
 * Builds an upload package in the temporary folder and delivers it to the output folder. Run
 * copies the task's database, lets CDataConverter fill the copy, appends the check trailers and
 * packs the result; DeliverJio then splits it, adds the headers and copies the files out. The
 * order matters, because the trailers cover the converted bytes and must be in the tables before
 * packing. Task files named in the settings are located through TaskPath.
 */
#include "plugins/ravmuth/JioUploadJob.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/ravmuth/JioDataConverter.h"
#include "plugins/ravmuth/JioPackager.h"
#include "plugins/ravmuth/JioPaths.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/PropertiesReader.h"

namespace Ravmuth {

namespace fs = std::filesystem;

std::uint64_t JioCapacityOfItem(int item)
{
    // Item 0 and an item out of range both give 0, which DeliverJio takes as no splitting. Item 4
    // gives 1468006, which SplitFile rounds down to 22 blocks of 65536, or 1441792 bytes a part.
    static const std::uint64_t sizes[] = {0, 204800, 512000, 1258291, 1468006};
    return item >= 0 && item < 5 ? sizes[item] : 0;
}

bool DeliverJio(const std::string& package, const JioJobRequest& request, const std::string& headFile)
{
    CJioPackager packager;
    std::vector<std::string> files{package};
    // Splitting comes before AddHeaders so that every part gets a header of its own.
    if (request.split && request.capacity > 0 && !packager.SplitFile(files, request.capacity)) {
        MessageBox("生成临时文件出错");
        return false;
    }
    if (!packager.AddHeaders(files, headFile)) {
        MessageBox("缺少久其任务文件信息");
        return false;
    }
    std::vector<std::string> copied;
    // CopyToTarget can return nonzero after a failed copy when the user chose to go on, so the
    // number of destinations written is compared as well.
    if (!packager.CopyToTarget(files, request.outputFolder, &copied) || copied.size() != files.size()) {
        // Parts of a package that did not arrive whole are of no use.
        std::error_code ec;
        for (const std::string& file : copied)
            fs::remove(file, ec);
        MessageBox("拷贝文件失败!");
        return false;
    }
    return true;
}

bool CJioUploadJob::Fail(const std::string& message)
{
    if (!message.empty())
        MessageBox(message);
    return false;
}

void CJioUploadJob::Status(const std::string& text)
{
    if (m_status)
        m_status(text);
}

std::string CJioUploadJob::TaskPath(const std::string& key) const
{
    const std::string value = m_settings.GetString(key, "");
    if (value.empty())
        return {};
    const std::string path = ResolveRelative(m_folders.taskFolder, value);
    // Cuts off the trailing "/" that taskFolder must carry. For "/t/x/" the limit is "/t": "..\y"
    // passes as "/t/y", while "..\..\y" becomes "/t/../y" and is refused.
    const std::string task = m_folders.taskFolder.substr(0, m_folders.taskFolder.size() - 1);
    const std::size_t cut = task.find_last_of('/');
    const std::string parent = cut == std::string::npos || cut == 0 ? "/" : task.substr(0, cut);
    return IsInsideFolder(path, parent) ? path : std::string();
}

bool CJioUploadJob::Run(const JioJobRequest& request)
{
    CWaitCursor wait;
    const std::string dataName = m_settings.GetString("datafolder", "Data");
    const std::string docName = m_settings.GetString("docfolder", "");
    // Both names come from the settings and end up in paths or in the package, so anything but a
    // plain file name is refused.
    if (!ZvTemplate::IsPlainFileName(dataName) || (!docName.empty() && !ZvTemplate::IsPlainFileName(docName)))
        return Fail("生成临时文件出错");
    const std::string dataFolder = m_folders.tempFolder + dataName;
    createSubdir(dataFolder + "/");
    std::error_code ec;
    if (!fs::is_directory(dataFolder, ec))
        return Fail("生成临时文件出错");

    const std::string dataPath = TaskPath(request.taskName + ".datapath");
    if (dataPath.empty() || !fs::is_directory(dataPath, ec))
        return Fail("缺少久其数据库");
    const std::string headFile = TaskPath(request.taskName + ".jqheadfile");
    if (headFile.empty())
        return Fail("缺少久其任务文件信息");
    // The conversion writes into this copy, so the task's own database stays as it is for the next
    // run.
    if (CopyDirectory(dataFolder.c_str(), dataPath.c_str(), dataFolder.c_str(), 1) != 0)
        return Fail("生成临时文件出错");

    CDataConverter loader;
    loader.SetProgress(m_progress);
    loader.SetPeriod(m_folders.period);
    const std::string mapping = TaskPath(request.taskName + ".referfilename");
    if (mapping.empty())
        return Fail("缺少对照表文件");
    Status("正在提取数据...");
    if (loader.CheckMappingFile(m_folders.taskFolder, request.taskName, mapping) != 0)
        return false;
    const int loaded = loader.Run(m_folders.periodFolder, dataFolder);
    loader.ClearProgress();
    if (loaded != 0)
        return Fail("生成临时文件出错");

    Status("正在压缩数据...");
    CheckTrailerSettings check;
    const std::string settingsFolder = fs::path(m_folders.settingsPath).parent_path().string();
    if (!check.Read(m_settings) || !ZvTemplate::IsPlainFileName(check.tableName))
        return Fail(Format("读%s配置文件失败", m_folders.settingsPath.c_str()));
    const std::string tablePath = ZvTemplate::FindInFolder(settingsFolder, check.tableName);
    std::vector<std::uint32_t> table;
    // Read here only to stop early with a message naming the file; AppendCheckTrailer is given the
    // path, not these words.
    if (!ReadCheckTable(tablePath, table))
        return Fail(Format("缺少校验表文件%s", tablePath.c_str()));
    for (const auto& entry : fs::directory_iterator(dataFolder, ec)) {
        const std::string leaf = entry.path().filename().string();
        // The length test must precede substr, whose start would wrap around for a name under four
        // characters. Links are skipped, so no trailer is written through one into another file.
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec) || leaf.size() < 4 ||
            !Text::EqualsNoCase(leaf.substr(leaf.size() - 4), ".dbf"))
            continue;
        if (!AppendCheckTrailer(entry.path().string(), tablePath, check))
            return Fail("生成临时文件出错");
    }

    CJioPackager packager;
    const std::string package = m_folders.tempFolder + request.fileName;
    // A period without attachments has no folder to pack.
    const bool docs = !docName.empty() && fs::is_directory(m_folders.attachmentFolder, ec);
    if (!packager.PackFolders(dataName, dataFolder, docs ? docName : std::string(), m_folders.attachmentFolder,
                              package, m_progress))
        return false;
    Status("正在整理数据...");
    return DeliverJio(package, request, headFile);
}

}  // namespace Ravmuth
