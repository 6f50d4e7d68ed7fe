#pragma once

// The client's task document: one open task. It opens a task file (refusing
// a task in the root folder, a task without its book or task file, a book
// that does not read and a cover table that fails its design check), keeps
// the document mode and the task options of the option file, saves the
// task files and closes with the clean-close flag and the start settings.
//
// The main frame reaches the document through its frame side
// (GetFrameDocument), which also carries the document's commands on the
// command route.

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app/doc/FhBaseDoc.h"
#include "client/app/doc/TaskOptions.h"

class CFrameTaskDocument;
struct CDlgRunScript;
class CQuorbinDoc;
class CQuorbinDocFrame;

// The unit selection dialog 424 until the units package brings it: the
// builder it shows (not owned) and the chosen unit keys.
struct CDlgUnitSel {
    IUnitTreeBuilder* builder = nullptr;
    std::set<std::string> selUnits;
    static int (*s_pRunner)(CDlgUnitSel& dialog);
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};

// The options dialog 294 "选项" until the data-entry package brings it: its
// members and a runner that answers IDCANCEL unless a caller installs one.
struct CInputOptionDlg {
    TaskOptions options{};
    int bHzEditable = 1;  // control 1321 shows the inverse of bHzReadOnly
    bool bCalcWhenTableSelected = true;
    static int (*s_pRunner)(CInputOptionDlg& dialog);
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};

class CQuorbinDoc : public CFhBaseDoc {
public:
    CQuorbinDoc();
    ~CQuorbinDoc() override;

    CFrameTaskDocument& GetFrameDocument();

    // Opens the task file the user chose (".kvt", ".atk", ...); every
    // refusal shows its message once and writes nothing to the task folder.
    bool OnOpenTask(const std::string& path);
    // After a successful open: title, current table, mode 2, "currenttask",
    // and command 40438 to the main frame.
    void OnOpenCompletion();
    // Saves the task files under the path's name; false when any of them
    // could not be written (the modified flag then stays).
    bool OnSaveDocument(const std::string& path);
    // The questions before the document closes; false keeps it open.
    bool SaveModified();
    void OnCloseDocument() override;
    void DeleteContents() override;

    bool LoadTables(const std::string& bookPath);
    bool SaveTables(const std::string& bookPath);
    void LoadCodeDef() override { CFhBaseDoc::LoadCodeDef(); }
    // The design check of the tables and of the cover table's fields.
    bool CheckCoverTable();

    // --- databases, periods and modes (QuorbinDocData.cpp) ---------------
    // The database "task.curdb" names, ignoring case; -1 for none.
    int GetCurrentDatabaseIndex() override;
    void SetCurrentDatabaseIndex(int index);
    int EnsureCurrentDatabase();
    int PrepareDatabase();
    void ReopenDatabaseForPeriod();
    // 1 when data entry is on afterwards; the mode to leave is the caller's.
    int EnterDataMode(int mode);
    void OnInputState();
    void OnDatabaseManage();
    // Command 40531: the split wizard, with the tables' models detached
    // while it rewrites the files.
    void OnSplitDatabase();
    void OnSetTaskTime();
    void OnDisplayLkx();
    void OnSelectUnits();

    // --- units: adding, deleting and saving (QuorbinDocUnits.cpp) --------
    void OnAddUnit();
    void OnDeleteUnit();
    void OnSaveUnitData();
    int DeleteCurrentUnit();
    int SaveCurrentUnit();
    int SaveNewUnit(CTable* table);
    int AddNewUnitFromCover();
    int CheckCoverKeys();
    // 1 when the caller may leave the current unit.
    int SaveModifiedUnit();
    void DeleteUnits(const std::vector<std::string>& keys);
    void RefreshNewUnitState();
    void NotifyUnitPanesReset();
    bool CanClearTableData() const;
    bool CanSwitchInput() const { return m_nMode == 1 || m_nMode == 3; }
    int HasReportTypeField() const { return m_codeDef.GetReportTypeFieldName().empty() ? 0 : 1; }
    int GetFloatRows() const { return m_options.nFloatRows; }
    // Lets every table with a model save the current unit.
    int SaveUnitData();

    TaskOptions& GetOptions() { return m_options; }
    int GetMode() const { return m_nMode; }
    void SetMode(int mode) { m_nMode = mode; }
    const std::string& GetTaskName() const { return m_strTaskName; }

    void LoadTaskOptions();
    bool SaveTaskOptions();
    bool WriteCloseFlag(bool closed);
    void LoadStartMode();
    bool SaveStartSettings();
    // Command 40791 and what follows a confirmed dialog.
    void OnTaskOptions();
    void ApplyTaskOptions();

    // --- batch runs (QuorbinDocCalc.cpp) ------------------------------------
    // Commands 40664, 40665 and 123.
    void OnBatchAudit();
    void OnBatchCalculation();
    void OnBalanceCalculation();
    // Calculates and saves each unit; 0 when the user stopped the run (the
    // unit then loaded stays unsaved). Without a progress window one is
    // made for the run.
    int CalculateUnits(std::list<std::string>& units, std::list<CTable*>& tables, Report::CProgressDlg* progress);
    int CalculateUnitsWithScripts(std::list<std::string>& units, std::vector<STFORMULA*> formulas,
                                  std::list<CTable*>& tables, Report::CProgressDlg* progress);

    // Command 40655 "公式管理": the formula browser at the current table,
    // inside the unit data guard (QuorbinDocFormula.cpp). The browser lives
    // with the table views, which install it; without one nothing opens.
    void OnFormulaManager();
    static int (*s_pFormulaBrowser)(CQuorbinDoc& document, int node);

    // Commands 40424, 40425 and 40525.
    void OnExportBookXml();
    void OnImportBookXml();
    void OnCompressStyles();

    // The process-wide switch of automatic calculation that the table
    // listener reads.
    static bool s_bAutoCalculate;

private:
    // Fills the batch dialog with the units and the formulas of the kind;
    // true when it ended with OK.
    bool FillRunScriptDialog(CDlgRunScript& dialog, int kind);
    int CalculateUnitList(std::list<std::string>& units, const std::vector<STFORMULA*>* formulas,
                          std::list<CTable*>& tables, Report::CProgressDlg* progress);
    bool Refuse(const std::string& text, unsigned icon);
    // The cover table's key when it is not empty and has the key width;
    // else the message and false.
    bool ReadCoverKey(std::string& key);
    // The question before modified tables are left, and the save; false
    // when the user stays.
    bool SaveBeforeLeaving(const char* failedQuestion, unsigned failedType);
    // The chosen database opened for the current period; false after its
    // message.
    bool OpenChosenDatabase();
    // A database without units shows the empty cover table.
    void ShowCoverWithoutUnits();

    TaskOptions m_options{};
    int m_nMode = 0;
    std::string m_strTaskName;
    std::unique_ptr<CQuorbinDocFrame> m_pFrameDocument;
};
