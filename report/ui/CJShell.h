#pragma once

// A utility object over one file path: the parts of the path, the file's
// type name, display name and icon as the desktop gives them, opening a
// document with the program the desktop associates with it, the folder
// chooser and a small context menu of a file. Opening goes through the
// desktop (QDesktopServices) only: no shell and no command line.

#include <string>

#include "report/ReportExport.h"

class CTime;
class QIcon;
class QPoint;
class QWidget;

class REPORT_API CCJShell {
public:
    explicit CCJShell(const char* path = nullptr);
    CCJShell(const CCJShell&) = default;
    CCJShell& operator=(const CCJShell&) = default;
    virtual ~CCJShell();

    // The members that return parts split a non-null path first; otherwise
    // they give the parts of the path split last (at first the
    // constructor's).
    std::string GetFileName(const char* path = nullptr);   // name and extension
    std::string GetFileDrive(const char* path = nullptr);  // always empty here
    std::string GetRoot(const char* path = nullptr);       // the folder, with its '/'
    std::string GetFileTitle(const char* path = nullptr);  // the name without extension
    std::string GetFileExt(const char* path = nullptr);    // the extension with its dot
    // The desktop's type name of the file ("PNG image").
    std::string GetFileType(const char* path = nullptr);
    std::string GetDisplayName(const char* path = nullptr);
    // Icons come from the desktop's icon provider; one list serves small and
    // large icons, so every file has index 0.
    int GetIconIndex(const char* path = nullptr, unsigned flags = 0);
    static QIcon GetIcon(const std::string& path);
    bool Exist(const char* path = nullptr);
    // The byte count given as decimal text, as FormatFileSize gives it.
    std::string GetFileSize(const char* size);
    std::string GetLastWriteTime(const CTime* time);
    // Opens the document through the desktop: 33 on success, 31 (no
    // association) on failure.
    int ShellExec(const char* file, int show = 1);
    // The folder chooser; true with the folder in m_strFolderName.
    bool BrowseForFolder(QWidget* owner);
    // A menu of the file at the point: "打开" opens it, "删除" moves it to
    // the trash and calls refresh. True, also when nothing was chosen.
    bool DoTheMenuThing(QWidget* owner, const std::string& path, const QPoint& point,
                        void (*refresh)(QWidget* owner) = nullptr);
    // No registry here: always 2 (not found).
    long GetRegKey(const char* key, std::string& value);

    // Sizes: 0 bytes "0KB", 1 to 999 "1KB", else the thousands, truncated.
    static std::string FormatFileSize(long long bytes);
    // The local time as the program's lists show dates (ListDateTimeText:
    // the locale's short date with the whole year, then hours and minutes,
    // "2006-03-15 09:05" in Chinese); empty for null.
    static std::string FormatLastWriteTime(const CTime* time);

    int m_nImageIndex = 0;
    std::string m_strFolderName;  // the folder last chosen
    std::string m_strRoot;        // where the chooser starts (empty: home)
    std::string m_strSelect;      // the folder selected when it opens
    std::string m_strTitle;       // the chooser's title (empty: "Open")
    std::string m_strPath;
    std::string m_szDrive, m_szDir, m_szFname, m_szExt;

private:
    void Split(const char* path);
    std::string PathOr(const char* path) const;
};
