#pragma once

// The files of one folder in a list of name, size, type and modification
// time; a double click opens a file with its program, and the selected
// files can be deleted after one question. Sub-folders are not listed;
// hidden files are.

#include <list>
#include <string>
#include <vector>

#include <QTreeWidget>

#include "report/ReportExport.h"
#include "report/ui/CJShell.h"

class CTime;

class REPORT_API CFolderList : public QTreeWidget {
public:
    explicit CFolderList(QWidget* parent = nullptr);
    ~CFolderList() override;

    // Shows the folder's files; a null or empty folder empties the list.
    void ShowFolder(const char* folder);
    void Refresh();
    // Appends the full paths of the selected rows, top to bottom.
    void GetSelFiles(std::list<std::string>& files);
    // Asks "确实要删除所选的%d个文件吗?" and deletes them for good; a file
    // that cannot be deleted shows "不能删除文件%s", the others still go.
    void DoDeleteSelFiles();
    virtual bool SortList(int column, bool ascending);

    static std::string FormatFileSize(long long bytes) { return CCJShell::FormatFileSize(bytes); }
    static std::string FormatLastWriteTime(const CTime* time) { return CCJShell::FormatLastWriteTime(time); }

protected:
    void BuildDefaultColumns();
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::string m_strFolder;
    std::vector<std::string> m_paths;  // a row's data is the index of its path
    CCJShell m_shell;
};
