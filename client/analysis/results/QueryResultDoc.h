#pragma once

// The document of the client's query result window: it runs a query design
// over the open task's units through the report engine and keeps the result
// tables, which it saves as ".table" books under the task folder's
// "查询/结果/" and reads back.
//
// The run loads unit after unit into the task tables; it runs inside the
// task document's unit data guard, which asks first when the current unit
// holds edits (a refusal runs nothing) and loads the current unit again
// afterwards. A book that does not read leaves the document as it was; a
// book that cannot be written leaves the old file and the modified flags,
// and says so ("保存文件%s失败!").

#include <functional>
#include <string>
#include <vector>

#include "client/analysis/results/QueryDoc.h"

class CFoldTreeCtrl;
class QTreeWidgetItem;
class CQuorbinDoc;
class CTaskScript;
class IProperties;

namespace Quarne {

class CQueryResultDoc : public CQueryDoc {
public:
    // The task document whose units are queried (not owned; may be null,
    // then nothing runs and nothing is saved under a task).
    explicit CQueryResultDoc(CQuorbinDoc* task);
    ~CQueryResultDoc() override;

    // Reads a ".table" book; 1 at once for the file already loaded; 0, with
    // the reader's text in GetLastError, for a book that does not read.
    int ReadBookFile(const std::string& path) override;
    // Writes the tables alone; 1 and the modified flags cleared, or 0.
    int WriteBookFile(const std::string& path) override;

    // Fills the templates over the units (null: all units of the task) and
    // installs the results; 1 when it ran, 0 when the task document refused.
    virtual int RunQuery(const std::vector<CTable*>& templates, CTaskScript* script, IProperties* properties,
                         const std::vector<std::string>* units);

    // 40375, 40353, 40485 and the Excel import's question (40487). The save
    // is true when nothing needed saving or the book was written; false when
    // the write failed (said) or the save dialog was cancelled, and then the
    // open and the import end with the result as it was.
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnImportExcelAsk();
    // A read with the command's failure message; true when it read.
    bool OpenBook(const std::string& path);

    // "<task folder>/查询/结果/"; empty without a task.
    std::string GetResultsRoot() const;
    // The folder the save dialog starts in: the root and the description
    // of the task's current period.
    std::string GetSaveFolder() const;
    // The results tree the save adds its folders and files to.
    void SetResultsTreeProvider(std::function<CFoldTreeCtrl*()> provider) { m_resultsTree = std::move(provider); }

    CQuorbinDoc* GetTaskDocument() const { return m_pTask; }
    const std::string& GetLastError() const { return m_strLastError; }

private:
    // The book written, shown in the tree when it lies under the root.
    bool SaveTo(const std::string& path);
    // For a path under the root: makes the path's folders on disk and, when
    // the results tree is shown, in the tree, giving the item of the last
    // (null for the root) and true; false when there is no tree to show the
    // file in.
    bool MakeResultFolders(const std::string& path, QTreeWidgetItem*& folder);
    // The file's item in the folder's item, once; the folder opened.
    void AddResultFile(const std::string& path, QTreeWidgetItem* folder);

    CQuorbinDoc* m_pTask;
    std::function<CFoldTreeCtrl*()> m_resultsTree;
    std::string m_strLastError;
};

// The pieces of a comma list, white space around each comma dropped.
std::vector<std::string> SplitCommaList(const std::string& text);
// A decimal number as strtol reads it, held inside int; 0 for text that
// does not begin with one.
int DecimalToInt(const std::string& text);

}  // namespace Quarne
