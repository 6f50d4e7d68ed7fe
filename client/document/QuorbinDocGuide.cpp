// Command 40357 "查看填报说明" (Ctrl+W): the task's filling guide, named by
// the task setting "docfile", opened through the desktop. The setting comes
// with the task folder, so it may name only a document inside that folder:
// a relative path without "." or ".." parts, of a known document type,
// without an execute bit, whose real path (links resolved) stays inside the
// folder. A program or a script is never started this way.

#include "client/document/QuorbinDoc.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/document/GuideTextWindow.h"
#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "platform/ui/qt/DesktopProgram.h"
#include "report/ui/CJShell.h"

namespace {

constexpr std::array<const char*, 11> kDocumentTypes = {".pdf", ".doc", ".docx", ".rtf", ".txt",  ".htm",
                                                        ".html", ".xls", ".xlsx", ".wps", ".odt"};

std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool IsDocumentType(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = name.substr(dot);
    for (const char* type : kDocumentTypes)
        if (Text::EqualsNoCase(extension, type))
            return true;
    return false;
}

}  // namespace

std::string CQuorbinDoc::GetFillingGuidePath() const
{
    const std::string folder = GetTaskDir();
    const std::string setting = m_pConfig ? m_pConfig->GetString("docfile", "") : std::string();
    if (folder.empty() || setting.empty() || !IsDocumentType(setting))
        return {};
    std::filesystem::path path(folder);
    std::string part;
    const std::string stored = Path::FromStored(setting) + "/";
    for (char c : stored) {
        if (c != '/') {
            part += c;
            continue;
        }
        if (part.empty() || part == "." || part == ".." || Text::GbkLength(part) > 255)
            return {};
        path /= part;
        part.clear();
    }
    const std::string found = Path::Resolve(path).string();
    struct stat info {};
    if (::stat(found.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0111) != 0)
        return {};
    const std::string real = RealPath(found);
    const std::string realFolder = RealPath(folder);
    if (real.empty() || realFolder.empty() || real.rfind(realFolder + "/", 0) != 0)
        return {};
    return found;
}

void CQuorbinDoc::OnViewFillingGuide()
{
    const std::string path = GetFillingGuidePath();
    if (path.empty())
        return;
    // The guide opens in a program of its own; the status bar says whether
    // it went there. A text guide that no program of the desktop opens is
    // shown in a window of ours.
    const bool ours = Text::EqualsNoCase(std::filesystem::path(path).extension().string(), ".txt") &&
                      !HasDesktopProgram(path);
    const bool opened = ours ? ShowGuideTextWindow(path) : CCJShell().ShellExec(path.c_str(), 1) > 32;
    if (m_pHost != nullptr)
        m_pHost->SetStatusPaneText(0, opened ? "已打开填报说明" : Format("不能打开填报说明:%s", path.c_str()));
}
