#pragma once

// The sub-folders and files under one root folder, as a tree: folders show
// their names without the last extension, files their titles; hidden
// entries (names beginning with ".") and files ending in "scc" (letter case
// counting) are left out. Each item knows whether it is a folder and, for
// a file, its full path.

#include <string>

#include <QTreeWidget>

#include "report/ReportExport.h"

class REPORT_API CFoldTreeCtrl : public QTreeWidget {
public:
    explicit CFoldTreeCtrl(QWidget* parent = nullptr);
    ~CFoldTreeCtrl() override;

    virtual QTreeWidgetItem* InsertFile(const char* name, const char* path, QTreeWidgetItem* parent);
    virtual QTreeWidgetItem* InsertFold(const char* name, QTreeWidgetItem* parent);
    virtual void Reset();
    // Reads the root into the top level; true.
    virtual bool Init(const char* root);
    // The first direct child of the parent (null: the top level) that is a
    // folder, or a file, of that text.
    virtual QTreeWidgetItem* FindFold(const char* name, QTreeWidgetItem* parent);
    virtual QTreeWidgetItem* FindFile(const char* name, QTreeWidgetItem* parent);

    // 1 for a folder, 0 for a file; the file's full path (empty for a folder).
    static int IsFolder(const QTreeWidgetItem* item);
    static std::string GetFilePath(const QTreeWidgetItem* item);

protected:
    virtual void ReadDirectory(const char* folder, QTreeWidgetItem* parent);

private:
    QTreeWidgetItem* Find(const char* name, QTreeWidgetItem* parent, int folder);

    std::string m_strRoot;
};
