#pragma once

// The document of every query window: a list of tables (not owned here),
// the selected table, a script suite and the book's key=value settings,
// read and written as one table book. Views register as listeners and are
// told what changed: hint 0 the table list, 1 the selected table, 2 the
// template folder tree.
//
// A plain class: no toolkit document stands behind it. While it exists the
// tables show their contents (cell display content 0); the value in force
// before comes back when it goes.
//
// A book that does not read leaves the document as it was: Read returns
// false and GetLastError gives the reader's text. A book that cannot be
// written leaves the old file, shows "打开文件"…"失败!不能进行保存操作!"
// and the document stays modified.

#include <memory>
#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class CellModeGuard;

namespace Query {

// What a document tells its views.
class QUERY_API IQueryView {
public:
    virtual ~IQueryView() = default;
    virtual void OnUpdate(int hint) = 0;
};

class QUERY_API CQueryDoc {
public:
    enum Hint { HINT_TABLES = 0, HINT_SELECTION = 1, HINT_TREE = 2 };

    CQueryDoc();
    virtual ~CQueryDoc();
    CQueryDoc(const CQueryDoc&) = delete;
    CQueryDoc& operator=(const CQueryDoc&) = delete;

    // Null for an index outside the list; the second form the selected one.
    virtual CTable* GetTable(int index) const;
    virtual CTable* GetTable() const;
    // Selects an index within the list; any other leaves the selection.
    virtual void SetSelTable(int index);
    virtual int GetSelTable() const;
    // Takes the list, selects 0 (-1 for none), gives every table the
    // environment's dictionaries and sends hints 0 and 1.
    virtual void SetTables(const std::vector<CTable*>& tables);
    virtual int GetTableCount() const;
    // False outside the list; true without a hint when already selected.
    virtual bool SwitchTable(int index);
    // Writes tables, settings and script suite (no dictionaries); true
    // without writing when there are no tables.
    virtual bool Save(const char* path);
    // The book's tables (the caller takes care of them), suite and settings;
    // selection 0. False when the book does not read, and nothing changes.
    virtual bool Read(const char* path);

    std::vector<CTable*> GetTables() const { return m_tables; }
    bool IsTableModified() const;
    Properties* GetConfig() { return &m_config; }
    CTaskScript* GetScript() { return &m_script; }
    void OnRenameTable() {}
    // Closing a query window never asks through the platform.
    bool SaveModified() { return true; }

    void AddView(IQueryView* view);
    void RemoveView(IQueryView* view);
    void UpdateAllViews(int hint);
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    // The reader's error of the last Read that failed.
    const std::string& GetLastError() const { return m_strLastError; }

    // The kind the template-query entry points set before they create a
    // design document: 1 analysis, 3 vertical, 2 horizontal.
    static int m_nQueryType;

protected:
    std::vector<CTable*> m_tables;
    int m_nSelTable = -1;
    CTaskScript m_script;
    Properties m_config;
    std::string m_strLastError;

private:
    std::unique_ptr<CellModeGuard> m_pModes;
    std::vector<IQueryView*> m_views;
    bool m_bModified = false;
};

// "打开文件\"path\"失败!不能进行保存操作!", the message of a book that could
// not be written.
QUERY_API std::string SaveFailedMessage(const std::string& path);

}  // namespace Query
