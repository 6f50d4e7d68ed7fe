/*
 * Takes a file path apart into folder, name and extension, and asks Qt about the file's type, icon
 * and existence. The part getters share the split members, so a call with a path changes what
 * later calls without one return. Methods that go through PathOr fall back to m_strPath instead,
 * which Split leaves alone, so the two groups can answer for different paths.
 */
#include "report/ui/CJShell.h"

#include <cstdlib>
#include <filesystem>

#include <QAction>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMimeDatabase>
#include <QPoint>

#include "common/fileutil/FileUtil.h"
#include "common/fileutil/ui/DirectoryDialog.h"
#include "platform/text/Format.h"
#include "platform/types/Time.h"
#include "platform/ui/qt/ProgramStartUp.h"
#include "report/ui/DesktopOpen.h"

CCJShell::CCJShell(const char* path) : m_strPath(path ? path : "")
{
    Split(m_strPath.c_str());
}

CCJShell::~CCJShell() = default;

// Folders are separated by '/' alone, and the dot is looked for in the last component:
// "/a.b/c.tar.gz" gives "/a.b/", "c.tar" and ".gz", while "/a.b/c" has no extension. A name whose
// only dot comes first, such as ".rc", is all extension.
void CCJShell::Split(const char* path)
{
    const std::string text = path ? path : "";
    const std::size_t slash = text.rfind('/');
    m_szDrive.clear();
    m_szDir = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    m_szFname = dot == std::string::npos ? name : name.substr(0, dot);
    m_szExt = dot == std::string::npos ? std::string() : name.substr(dot);
}

// An empty string counts as a given path; just null falls back to m_strPath.
std::string CCJShell::PathOr(const char* path) const
{
    return path ? path : m_strPath;
}

std::string CCJShell::GetFileName(const char* path)
{
    if (path)
        Split(path);
    return m_szFname + m_szExt;
}

std::string CCJShell::GetFileDrive(const char* path)
{
    if (path)
        Split(path);
    return m_szDrive;
}

std::string CCJShell::GetRoot(const char* path)
{
    if (path)
        Split(path);
    return m_szDrive + m_szDir;
}

std::string CCJShell::GetFileTitle(const char* path)
{
    if (path)
        Split(path);
    return m_szFname;
}

std::string CCJShell::GetFileExt(const char* path)
{
    if (path)
        Split(path);
    return m_szExt;
}

std::string CCJShell::GetFileType(const char* path)
{
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(PathOr(path))).comment().toStdString();
}

std::string CCJShell::GetDisplayName(const char* path)
{
    return QFileInfo(QString::fromStdString(PathOr(path))).fileName().toStdString();
}

int CCJShell::GetIconIndex(const char*, unsigned)
{
    return 0;
}

QIcon CCJShell::GetIcon(const std::string& path)
{
    return QFileIconProvider().icon(QFileInfo(QString::fromStdString(path)));
}

bool CCJShell::Exist(const char* path)
{
    // True for folders as well as files; a link whose target is missing counts as absent.
    return QFileInfo::exists(QString::fromStdString(PathOr(path)));
}

std::string CCJShell::GetFileSize(const char* size)
{
    // atoll reads the leading digits and gives 0 where there are none, so null and text without a
    // number both come out as "0KB".
    return FormatFileSize(size ? std::atoll(size) : 0);
}

std::string CCJShell::GetLastWriteTime(const CTime* time)
{
    return FormatLastWriteTime(time);
}

std::string CCJShell::FormatFileSize(long long bytes)
{
    if (bytes <= 0)
        return "0KB";
    if (bytes < 1000)
        return "1KB";
    return Format("%lldKB", bytes / 1000);
}

std::string CCJShell::FormatLastWriteTime(const CTime* time)
{
    if (time == nullptr)
        return {};
    const QDateTime local(QDate(time->GetYear(), time->GetMonth(), time->GetDay()),
                          QTime(time->GetHour(), time->GetMinute()));
    return ListDateTimeText(local).toStdString();
}

int CCJShell::ShellExec(const char* file, int)
{
    // Follows the ShellExecute convention, where results above 32 mean success; null fails without
    // asking the desktop.
    return file && Report::OpenWithDesktop(file) ? 33 : 31;
}

bool CCJShell::BrowseForFolder(QWidget*)
{
    // Works on a copy, so a cancelled chooser leaves m_strSelect and m_strFolderName as they were.
    std::string folder = m_strSelect;
    if (!getDirectory(folder))
        return false;
    m_strFolderName = folder;
    m_nImageIndex = 0;
    return true;
}

bool CCJShell::DoTheMenuThing(QWidget* owner, const std::string& path, const QPoint& point,
                              void (*refresh)(QWidget* owner))
{
    QMenu menu(owner);
    QAction* open = menu.addAction(QStringLiteral("打开"));
    QAction* remove = menu.addAction(QStringLiteral("删除"));
    // exec blocks until the menu closes and returns null when it is dismissed, which matches
    // neither action.
    QAction* chosen = menu.exec(point);
    if (chosen == open) {
        (void)ShellExec(path.c_str());
    } else if (chosen == remove && DeleteFileSafely(path.c_str()) == 0 && refresh) {
        // Deletion comes before the test of refresh, so a null refresh still deletes; a failed
        // deletion calls nothing back.
        refresh(owner);
    }
    return true;
}

long CCJShell::GetRegKey(const char*, std::string&)
{
    return 2;
}
