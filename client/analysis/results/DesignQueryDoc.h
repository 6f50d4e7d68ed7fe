#pragma once

// The client's query template document: design tables with the script
// suite of a query run (the common query script, the common calculation
// script, per table a calculation formula and a condition), the template's
// settings and the units it queries. It is kept as a ".template" book under
// the task folder's "查询/模板/", grown table by table or by the indicator
// wizard, and run into the client's result window (message 1035).
//
// The modified flag is cleared only by a save that wrote the file: a
// cancelled Save As or a failed write keeps it, and the commands that save
// first (open, new, run) go on only after a written save. A book that does
// not read leaves the document as it was. The condition command (40517)
// shows the task's bare tables and so runs inside the task document's unit
// data guard.

#include <string>
#include <vector>

#include "client/analysis/results/QueryDoc.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CFoldTreeCtrl;
class CQuorbinDoc;

namespace Quarne {

class CCreateQueryOption;
class CPageSelectContent;
class CQueryTableInfo;

// What the document asks of the main frame.
class CDesignQueryHost {
public:
    virtual ~CDesignQueryHost() = default;
    // A command to the main window (40441 opens the result window).
    virtual void SendCommand(unsigned id) = 0;
    // A message to the active document window (1035 runs the design).
    virtual long SendToActiveChild(unsigned message, unsigned long wParam, long lParam) = 0;
    // The template tree of pane 236, or null.
    virtual CFoldTreeCtrl* GetFolderTree() = 0;
};

class CDesignQueryDoc : public CQueryDoc {
public:
    static constexpr unsigned kRunQueryMessage = 1035;

    // The task document whose units and tables the design works on (not
    // owned; may be null).
    explicit CDesignQueryDoc(CQuorbinDoc* task = nullptr);
    ~CDesignQueryDoc() override;

    // 1 when read (at once for the document's own path); 0 for a book that
    // does not read, with the reader's text in GetLastError.
    int ReadBookFile(const std::string& path) override;
    // 1 when written (the modified flags cleared); 0 and nothing written.
    int WriteBookFile(const std::string& path) override;
    // The tables, then the settings.
    void ClearTables() override;

    virtual void NewQueryTable();
    virtual void NewQueryTableByWizard();
    virtual void DeleteCurrentTable();
    virtual void EditTableInfo();
    virtual std::string GetCommonQueryScript();
    virtual void SetCommonQueryScript(const std::string& text);
    // The current table's entries; empty, or nothing done, without one.
    // A get makes an empty entry, so that the next write carries it.
    virtual std::string GetTableCalcFormula();
    virtual void SetTableCalcFormula(const std::string& text);
    virtual std::string GetTableCondition();
    virtual void SetTableCondition(const std::string& text);
    // The plain design asks for every record: " true ".
    virtual std::string GetCommonCondition();
    std::string GetCommonCalcScript();
    void SetCommonCalcScript(const std::string& text);

    // 40481 and 57603: true when the file was written.
    bool OnSave();
    // 40491: true when the file was written.
    bool SaveTemplateAs();
    void OnOpen();         // 40485
    void OnNewTemplate();  // 40493
    void OnSetCondition(); // 40517
    void OnSelectUnits();  // 1156
    void OnRunQuery();     // 40494

    CTaskScript* GetScript() { return &m_script; }
    Properties* GetProperties() { return &m_properties; }
    std::vector<std::string>& GetQueryUnits() { return m_units; }
    // ReadBookFile with the reader's text; false when it did not read.
    bool ReadTemplate(const std::string& path, std::string& error);

    CQuorbinDoc* GetTaskDocument() const { return m_pTask; }
    void SetHost(CDesignQueryHost* host) { m_pHost = host; }
    // "<task folder>/查询/模板/"; empty without a task.
    std::string GetTemplateFolder() const;
    const std::string& GetLastError() const { return m_strLastError; }

protected:
    // The dialogs, overridable so that tests can answer them.
    virtual int RunCreateQueryOption(CCreateQueryOption& dialog);
    virtual int RunTableInfo(CQueryTableInfo& dialog);
    virtual int RunSelectContent(CPageSelectContent& page);
    // The formula generator over the task's tables: IDOK with the formula.
    virtual int RunFormulaGenerator(std::string& formula);

    // Every unit of the task's unit tree, in the tree's order.
    void ResetUnitsToAll();
    // Writes the book; a failure is told ("保存文件%s失败!").
    bool SaveTo(const std::string& path);
    // Save when the tables or the document changed; false when that save
    // did not write.
    bool SaveIfModified();
    // The current table's ID, or empty without a current table.
    std::string CurrentTableID();
    void AddToTemplateTree(const std::string& path);
    void ExpandSchemaCells();
    // Gives a table the look and mode of a design table.
    static void PrepareDesignTable(CTable* table);

    CQuorbinDoc* m_pTask;
    CDesignQueryHost* m_pHost = nullptr;
    CTaskScript m_script;
    Properties m_properties;
    std::vector<std::string> m_units;
    std::string m_strLastError;
};

// The suite without the entries of the table ID.
void EraseTableScripts(CTaskScript& script, const std::string& tableId);

}  // namespace Quarne
