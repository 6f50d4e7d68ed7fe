#pragma once

// The task document's model: everything a task consists of while it is
// open. The book's tables (the first is the cover table), the task
// definition with its period manager and current period, the code list,
// the settings files of the task folder, the formula sets, the script
// engine with its factory and data source, the databases and the unit
// manager, the current unit and the selected units. The derived client
// document (QuorbinDoc.h) adds the windows' side.
//
// The task folder is the path name up to its last '/'. Files of the folder
// are found ignoring case; files the document creates get the spelling of
// their kind (".FNI", "temp").

#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/document/BaseDoc.h"
#include "dbf/DbfExport.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"

class CAuditResult;
class CDBFBusinessFactory;
class CDBFScriptDataSource;
class CFhDBFDatabase;
class CInputModesManager;
class CNewTaskScript;
class CScriptFhEngine;
class CScriptFhHelper;
class CUnitAuditResult;
struct STFORMULA;
class CSelSumSchema;
class CTaskDocumentHost;
class CTaskScript;
class CTaskTime;
class CTaskTimeManager;
class CZelkorScriptEngineFactory;
class Config;
class FhCurrencyConfiguration;
class IUnitManager;
class IUnitSorter;
class IUnitTreeBuilder;
DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END

namespace Mirelda {
class DefaultFormulaFunctionFactory;
class FormulaCompiler;
}  // namespace Mirelda

namespace Report {
class CProgressDlg;
}

namespace ZelkorTable {
class DictionFactory;
class ScriptEngineFactory;
class TableModel;
}  // namespace ZelkorTable

// The path with the extension of its file name replaced (from the last '.'
// after the last '/'); a name without '.' gets the extension appended.
std::string ReplaceFileExt(const std::string& path, const std::string& extension);

// The message callback of the calculation and audit runs: the text in a
// message box with an OK button.
void ShowScriptMessage(void* context, const char* text);

class CFhBaseDoc : public CBaseDoc, public ICurrencyUnit {
public:
    CFhBaseDoc();
    ~CFhBaseDoc() override;

    CTable* GetCurrentTable() override { return m_pCurTable; }
    // The data-entry window makes the table chosen current.
    void SetCurrentTable(CTable* table) { m_pCurTable = table; }
    virtual CTable* GetCoverTable() { return m_tables.empty() ? nullptr : m_tables.front(); }
    virtual int GetCurrentDatabaseIndex() { return -1; }

    // Money units: the task's "currency.base" (10000 when absent) and the
    // money-unit combo's choice (the base unit without the combo).
    int GetBaseUnit() const override;
    int GetDisplayUnit() const override;
    void SetDisplayUnit(int unit) override;

    void SetHost(CTaskDocumentHost* host) { m_pHost = host; }
    CTaskDocumentHost* GetHost() const { return m_pHost; }

    std::string GetTaskDir() const;
    // The task folder's "temp", made when it is missing.
    std::string GetTempDir() const;
    std::string GetOptionFileName() const;

    CTable* FindTable(const std::string& id) const;
    CTable* FindTableByName(const std::string& name) const;
    int GetTableIndex(const CTable* table) const;
    int IsAnyTableModified() const;
    void SetTablesModified(bool modified);
    const std::vector<CTable*>& GetTables() const { return m_tables; }

    CFhDBFDatabase* GetCurrentDatabase() const { return m_pCurDatabase; }
    CDBFBusinessFactory* GetBusinessFactory() const { return m_pBusinessFactory.get(); }
    IUnitManager* GetUnitManager() const { return m_pUnitManager.get(); }
    CTaskTimeManager* GetTaskTimeManager() const { return m_pTaskTimeManager.get(); }
    CTaskTime* GetCurTaskTime() const { return m_pCurTaskTime.get(); }
    CDBFScriptDataSource* GetScriptDataSource() const { return m_pScriptDataSource.get(); }
    ZelkorTable::DictionFactory* GetDictionFactory() const { return m_pDictionFactory.get(); }
    ZelkorTable::ScriptEngineFactory* GetScriptEngineFactory() const;
    CScriptFhEngine* GetScriptEngine() const;
    CScriptFhHelper* GetScriptHelper() const { return m_pScriptHelper.get(); }
    std::set<std::string>& GetSelUnits() { return m_selUnits; }
    const std::string& GetCurrentUnitKey() const { return m_strCurUnitKey; }
    DfFhTaskInfo& GetTaskInfo() { return m_taskInfo; }
    DfCodeDef& GetCodeDef() { return m_codeDef; }
    Config* GetConfig() const { return m_pConfig.get(); }
    Config* GetTempConfig() const { return m_pTempConfig.get(); }
    CTaskScript* GetTaskScript() const { return m_pTaskScript.get(); }
    CNewTaskScript* GetNewTaskScript() const { return m_pNewTaskScript.get(); }
    // The document owns its formula list: this one replaces it and the old
    // one is freed (its compiled scripts die with the next InitScripts).
    void SetNewTaskScript(std::unique_ptr<CNewTaskScript> script);
    void SetAddingUnit(int adding) { m_bAddingUnit = adding; }
    int IsAddingUnit() const { return m_bAddingUnit; }

    // The input modes of the task, attached again at each call; and the
    // tables of the default mode (the data-entry tabs).
    CInputModesManager* GetInputModesManager();
    void GetInputModeTables(std::list<CTable*>& tables);

    // The script helper's compiler (null before a task is open).
    Mirelda::FormulaCompiler* GetFormulaCompiler();

    // --- databases and periods (FhBaseDocDatabase.cpp) ---------------------
    // The valid database folders of the task in the order of
    // "dborder.config": named ones first, then the others as found.
    void LoadDatabaseList();
    void CloseAllDatabases();
    bool HasDatabase() const { return !m_databases.empty(); }
    std::vector<std::unique_ptr<CFhDBFDatabase>>& GetDatabases() { return m_databases; }
    void SetCurrentDatabase(CFhDBFDatabase* database) { m_pCurDatabase = database; }
    // Opens the current database for the current period and binds a model
    // to every table; 1 on success. 0, with the open database as it was,
    // when the current unit's edits could not be saved first.
    int OpenDatabase(int lkxAllowed);
    // Saves the current unit's edits (SaveUnitData), writes the display
    // order and unbinds. When the save is refused nothing is closed and the
    // result is 0: the unit stays current with its edits.
    int CloseDatabase();
    void SetCurrentTaskTime(std::unique_ptr<CTaskTime> time);
    // Writes the order of the databases into "dborder.config".
    bool SaveDatabaseOrder();

    // --- the current unit and its data ------------------------------------
    // The current unit: stored and handed to the script data source.
    void SetCurrentUnitKey(const std::string& key);
    // 0 without a current unit; else every table with a model loads it and
    // loses its data-modified flag.
    int LoadUnitData();
    void ClearAllTables();
    // After the database was closed and opened again: the current unit's
    // figures, if a unit is current, are read again through the new models
    // and the views are told (hints 1 and 3).
    void ReloadCurrentUnit();
    // Without a current unit nothing is saved: the tables then hold no
    // unit's data, or the cover of a unit not yet created. A table whose
    // model could not save keeps its modified flag and makes the result 0
    // (the other tables are saved all the same).
    int SaveTable(int index);
    int SaveAllTables();
    // The one save of the current unit's edits, which every path that saves
    // them takes: here every modified table; the client document adds the
    // checks of the cover's keys and the unit being added. 1 when nothing is
    // left unsaved; 0 leaves the current unit, the tables and their flags.
    virtual int SaveUnitData() { return SaveAllTables(); }
    int DeleteTableData(int index, const std::string& unit);
    std::string GetUnitKeyByRecord(int record);
    std::string GetUnitNameByRecord(int record);
    std::string GetUnitCodeByRecord(int record);
    std::string GetFieldValueByRecord(int record, const std::string& field);
    int FindUnitRecord(const std::string& key);
    // The unit manager's DeleteUnit; the unit leaves the display order only
    // when it was deleted.
    int DeleteUnitRecord(const std::string& key);
    int GetUnitCount() const;
    std::string GetUnitReportType(const std::string& key) const;
    int ModifyParentUnit(const std::string& oldParent, const std::string& newParent);
    std::unique_ptr<IUnitSorter> CreateUnitSorter();

    // --- displayed units and the unit tree ---------------------------------
    // The unit tree, built on first use; null when none can be made, and to
    // a caller reached from the events of a build still running.
    IUnitTreeBuilder* GetUnitTreeBuilder();
    void ResetUnitTree();
    // The tree brought up to date in place after a unit was added and others
    // moved under new parents (IUnitTreeBuilder::OnUnitsMoved), the panes
    // told to show it again; false when there is no tree or it cannot be:
    // the caller resets it.
    bool MoveUnitsInTree(const std::string& added, const std::vector<std::pair<std::string, std::string>>& moved);
    // The message to the unit panes (the tree 217, then the list 216)
    // through the host; the list's answer, 0 without a host.
    long SendToUnitPanes(unsigned message, unsigned long wParam, long lParam);
    // The units shown in the panes; 1 when they were set (the client
    // document may refuse: 0).
    virtual int SetSelUnits(std::set<std::string>& units);
    int GetUnitTreeType() const { return m_nUnitTreeType; }
    // The kind of the next builder (ResetUnitTree drops the current one).
    void SetUnitTreeType(int type) { m_nUnitTreeType = type; }
    // The schema the tree of kind 1 shows, shared with whoever chose it.
    void SetSumSchema(std::shared_ptr<CSelSumSchema> schema) { m_pSumSchema = std::move(schema); }
    CSelSumSchema* GetSumSchema() const { return m_pSumSchema.get(); }
    // The unit list's sort choice: 0 by name, 1 by key, 2 by an indicator;
    // and its direction.
    int GetListSortKind() const { return m_nListSortKind; }
    void SetListSortKind(int kind) { m_nListSortKind = kind; }
    int IsListAscending() const { return m_bListAscending; }
    void SetListAscending(int ascending) { m_bListAscending = ascending; }
    // Whether the unit list hands over every selected unit (message 1126)
    // or only the first.
    int IsAllSelectedUnits() const { return m_bAllSelectedUnits; }
    void SetAllSelectedUnits(int all) { m_bAllSelectedUnits = all; }

    // --- the unit display order (FhBaseDocUnitOrder.cpp) --------------------
    int LoadUnitSortFile();
    int SaveUnitSortFile();
    int SortUnitOrder(int kind);
    void InitUnitOrder();
    int MoveUnitOrder(int position, int direction);
    int GetUnitOrderAt(int position) const;
    void AppendUnitOrder(const std::string& key);
    const std::vector<int>& GetUnitOrder() const { return m_unitOrder; }
    void SetOrderField(const std::string& field, int ascending)
    {
        m_strOrderField = field;
        m_bOrderAscending = ascending;
    }
    void SetSortCurrentOrder(int on) { m_bSortCurrentOrder = on; }
    const std::string& GetSortField() const { return m_strSortField; }
    int GetSortAscend() const { return m_bSortAscend; }

    // --- calculation (FhBaseDocScripts.cpp) ---------------------------------
    // Binds the engine to the tables and the unit data, compiles every
    // formula of the new-format set once and calculates everything; the flag
    // changes nothing. Formulas that do not compile are reported once here
    // and make every audit run that takes them fail.
    virtual void InitScripts(int flag = 0);
    // Null runs the cross-table formulas.
    void CalculateTable(const char* tableID);
    void CalculateTableWithScripts(const char* tableID, std::vector<STFORMULA*> formulas);
    void CalculateAll();
    // The formulas of the new-format set whose compilation failed, with the
    // first error of each, in stored order.
    const std::vector<std::pair<const STFORMULA*, std::string>>& GetUncompiledFormulas() const
    {
        return m_uncompiled;
    }

    // --- audit (FhBaseDocAudit.cpp, FhBaseDocCompare.cpp) --------------------
    // Null audits the cross-table formulas. The result is the caller's.
    CAuditResult* RunAuditFormulas(CTable* table);
    CAuditResult* AuditTableWithScripts(CTable* table, std::vector<STFORMULA*> formulas);
    // 1 when nothing was reported; else the results go to the audit pane.
    int AuditTable(CTable* table);
    int AuditAllTables();
    // 1 when every unit was audited, 0 when the user cancelled. The results
    // are appended to the caller's list; the current unit is loaded again
    // afterwards.
    int AuditUnits(const std::list<std::string>& units, std::list<CUnitAuditResult*>* results);
    int AuditUnitsBatch(const std::list<std::string>& units, std::vector<STFORMULA*> formulas,
                        std::list<CUnitAuditResult*>* results);
    // A record comparison of the cross-table pass; null when nothing is to
    // be reported.
    CAuditResult* EvaluateCompareFormula(std::string formula, std::string comment, std::string keyword);
    static bool ParseTableColumnRef(const std::string& text, const std::string& open, char close,
                                    std::string& tableID, std::string& column, std::string& error);
    static CAuditResult* MakeErrorResult(const std::string& message);

    // Tests answer the Cancel check of the unit runs in place of the
    // progress window; null asks the window.
    static int (*s_pCancelProbe)(Report::CProgressDlg& progress);
    static int CheckRunCancel(Report::CProgressDlg& progress);

    bool LoadTaskInfo();
    // False after "保存文件%s失败!" when the task file cannot be written.
    bool SaveTaskInfo();
    virtual void LoadCodeDef();
    bool SaveCodeDef();

    // Opens the task of the book path: settings files, formula sets, task
    // definition, periods and the script engine.
    virtual bool OnOpenDocument(const std::string& bookPath);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    bool OnNewDocument();

protected:
    // Shows "保存文件%s失败!" with the path.
    static void ReportSaveFailure(const std::string& path);
    // The cover table's main DBF of the open database; null when closed.
    MnDatabase* GetCoverDBF() const;
    void RemoveFromUnitOrder(const std::string& key);
    // The sort behind SortUnitOrder; 0 when the walk cannot start.
    int SortUnits(int kind, std::vector<int>& order);

    CTaskDocumentHost* m_pHost = nullptr;
    std::unique_ptr<Config> m_pConfig;
    std::unique_ptr<Config> m_pTempConfig;
    std::vector<CTable*> m_tables;
    DfFhTaskInfo m_taskInfo;
    std::vector<std::unique_ptr<CFhDBFDatabase>> m_databases;
    DfCodeDef m_codeDef;
    CTable* m_pCurTable = nullptr;
    std::unique_ptr<CTaskScript> m_pTaskScript;
    std::unique_ptr<CNewTaskScript> m_pNewTaskScript;
    CFhDBFDatabase* m_pCurDatabase = nullptr;
    std::string m_strSortField;
    int m_bSortAscend = 1;
    std::unique_ptr<CDBFBusinessFactory> m_pBusinessFactory;
    std::unique_ptr<IUnitManager> m_pUnitManager;
    std::list<std::unique_ptr<ZelkorTable::TableModel>> m_tableModels;
    std::unique_ptr<FhCurrencyConfiguration> m_pCurrencyConfig;
    std::string m_strCurUnitKey;
    std::unique_ptr<CScriptFhHelper> m_pScriptHelper;
    std::unique_ptr<CDBFScriptDataSource> m_pScriptDataSource;
    std::unique_ptr<CTaskTime> m_pCurTaskTime;
    std::unique_ptr<IUnitTreeBuilder> m_pUnitTreeBuilder;
    // Set while the tree is built: the build's progress window lets events
    // through, and a command update among them asks for the tree again.
    bool m_bBuildingUnitTree = false;
    std::unique_ptr<CTaskTimeManager> m_pTaskTimeManager;
    int m_bAddingUnit = 0;
    std::set<std::string> m_selUnits;
    int m_nUnitTreeType = 0;
    std::shared_ptr<CSelSumSchema> m_pSumSchema;
    int m_nListSortKind = 0;
    int m_bListAscending = 1;
    int m_bAllSelectedUnits = 0;
    std::unique_ptr<ZelkorTable::DictionFactory> m_pDictionFactory;
    std::vector<std::pair<const STFORMULA*, std::string>> m_uncompiled;
    std::unique_ptr<CInputModesManager> m_pInputModes;
    // The tree the script objects are given (DocUnitTreeProxy.h).
    std::unique_ptr<IUnitTreeBuilder> m_pScriptTree;

    int m_bOrderAscending = 1;
    std::string m_strOrderField;
    int m_nOrderReserved = -1;
    int m_bSortCurrentOrder = 0;
    std::vector<int> m_unitOrder;

    // Whether the engine of the last InitScripts initialised.
    bool IsScriptReady() const;
    bool IsUncompiled(const STFORMULA* formula) const;
    // Every compiled formula script forgotten (they die with the context).
    void ForgetFormulaScripts();
    void ExecuteFormula(const STFORMULA* formula);
    // The audit of one table (null: cross-table) by the given formulas,
    // compiled again first when recompile is set.
    CAuditResult* AuditFormulaList(CTable* table, const std::vector<STFORMULA*>& formulas, bool recompile);
    int AuditUnitList(const std::list<std::string>& units, const std::vector<STFORMULA*>* formulas,
                      std::list<CUnitAuditResult*>* results);
    // After an audit of the current unit: the pane shows the results, or
    // closes when there are none; the return value of the audit.
    int ShowCurrentUnitAudit(std::vector<CAuditResult*> results);

private:
    // This document wrote "Closed=0" into the option file: a "0" read after
    // that is its own, not the mark of an unclean end.
    bool m_bWroteOpenFlag = false;
};
