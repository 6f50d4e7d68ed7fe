#pragma once

// The document of a result window: the tables a query run produced or a
// ".table" file held. It owns its tables; replacing the list (a read, new
// tables from a run) frees those that are not kept. While it exists cells
// show their values in normal drawing (display and drawing mode 0).
//
// Its file commands: 40375 opens a result file, 40353 saves to the name of
// the last save-as (its full path, so the save lands where the user chose)
// and 40485 asks for a name in the task's result folder first. A failed
// write shows the save message and leaves the document modified; a file
// that does not read shows "读取文件%s失败!\n%s" and keeps the tables.

#include <memory>
#include <string>
#include <vector>

#include "query/QueryDoc.h"

namespace Query {

class QUERY_API CQueryResultDoc : public CQueryDoc {
public:
    CQueryResultDoc();
    ~CQueryResultDoc() override;

    // Frees the tables of the old list that the new one does not hold.
    void SetTables(const std::vector<CTable*>& tables) override;
    // The base read; then each table out of design mode, with the
    // environment's dictionaries, hidden rows and columns hidden.
    bool Read(const char* path) override;

    // 40375 "打开(&O)", 40353 "保存(&S)", 40485 "另存为...".
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();

    // The result as a book of its tables alone (no settings, suite or
    // dictionaries); false, after the message, when it cannot be written.
    bool WriteResult(const std::string& path);

    // The file of the last save-as, with its folder; empty before.
    const std::string& GetFileName() const { return m_strFileName; }

private:
    std::string m_strFileName;
    std::unique_ptr<CellModeGuard> m_pModes;
};

}  // namespace Query
