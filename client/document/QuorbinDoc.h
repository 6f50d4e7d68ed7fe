#pragma once

// The client's task document: one open task. It opens a task file (refusing
// a task in the root folder, a task without its book or task file, a book
// that does not read and a cover table that fails its design check), keeps
// the document mode and the task options of the option file, saves the
// task files and closes with the clean-close flag and the start settings.
//
// The main frame reaches the document through its frame side
// (GetFrameDocument), which also carries the document's command table on
// the command route. The commands that open a window of a room above the
// document (a unit dialog, a database wizard, the options dialog) are that
// room's (TaskWindowCommands.h); what they leave to the document is here.
//
// Where the document's work lives (all in client/document/):
//   the model, CFhBaseDoc (FhBaseDoc.h)
//     FhBaseDoc.cpp            tables, scripts' engine, task folders, units shown
//     FhBaseDocDatabase.cpp    databases and periods, the current unit's data,
//                              the unit tree and the unit records
//     FhBaseDocUnitOrder.cpp   the unit display order and its sorts (".tcx")
//     FhBaseDocScripts.cpp     compiling the task scripts, the calculations
//     FhBaseDocAudit.cpp       audits of a table, a unit and lists of units
//     FhBaseDocCompare.cpp     the record comparison audit formulas
//   the client document, CQuorbinDoc (this header)
//     QuorbinDoc.cpp           opening, saving and closing a task
//     QuorbinDocOptions.cpp    task options, start settings, input modes, book XML
//     QuorbinDocData.cpp       choosing and opening databases, periods, modes
//     QuorbinDocDbCommands.cpp database commands: last period, after a merge
//     QuorbinDocUnits.cpp      adding, checking, saving and deleting units
//     QuorbinDocUnitCommands.cpp  unit menu work: parents, clearing, unit trees
//     QuorbinDocFind.cpp       finding a unit by key or name
//     QuorbinDocSum.cpp        complete, selective, node and schema sums
//     QuorbinDocCodeDict.cpp   the code-dictionary sum's settings
//     QuorbinDocCalc.cpp       batch audit and calculation, balance calculation
//     QuorbinDocFormula.cpp    the formula browser
//     QuorbinDocMoney.cpp      the money unit and its conversion
//     QuorbinDocPrint.cpp      unit-tree printing and the print options
//     QuorbinDocPrintSet.cpp   the print schemes
//     QuorbinDocDirectPrint.cpp   the direct-print tables ("<task>.print")
//     QuorbinDocPlugins.cpp    plug-in commands, Excel and jio export
//     QuorbinDocTb.cpp         TB export and mail
//     QuorbinDocDownload.cpp   data fetched from the report server
//     QuorbinDocUpload.cpp     the upload wizard
//     QuorbinDocTaskXml.cpp    task XML and publishing the task
//     QuorbinDocGuide.cpp      the filling guide
//   the frame side, CQuorbinDocFrame (QuorbinDocFrame.h)
//     QuorbinDocFrame.cpp      what the main frame asks of the document, the
//                              audit and data entry commands
//     QuorbinDocFrameCommands.cpp the task menus' command map and update rules
//     QuorbinDocFrameOutward.cpp  the transfer menu's items driven by task files
//   beside them: InputModesManager.cpp (the input modes' tables) and
//   DocumentTableEventListener.cpp (the tables' listener, which keeps the
//   automatic calculation switch).

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/document/DocumentTableEventListener.h"
#include "client/document/FhBaseDoc.h"
#include "client/document/TaskOptions.h"
#include "report/unit/ITreeNodeBuilder.h"

class CFindReplaceDialog;
class CFrameTaskDocument;
class CDlgRunScript;
struct NodeCheckError;
class IUnitSum;
class CQuorbinDoc;
class CQuorbinDocFrame;
class IPrintSetManager;
namespace ZvPlugin {
class CPluginLibrary;
}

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
    // Before the database dialog of 33653 and the merge wizard: no current
    // unit, views and unit panes told, the database closed.
    void LeaveCurrentDatabase();
    // The database dialog's choice (1 the first database) opened for data
    // entry; "您未选择数据库." for none.
    void SelectDatabase(int selection);
    // Around the split wizard, which rewrites the files: every table's
    // model taken off, and put back.
    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> DetachTableModels();
    void AttachTableModels(const std::vector<std::pair<CTable*, ZelkorTable::TableModel*>>& models);
    // A database a wizard made, joining the list unless it is listed.
    void AddListedDatabase(const std::string& name);
    void OnSetTaskTime();
    void OnDisplayLkx();
    // The displayed units set inside the unit data guard: the current
    // unit's edits are saved or dropped by the user's word first, and the
    // unit is current again afterwards when it is still shown. 0 when the
    // user stays.
    int SetSelUnits(std::set<std::string>& units) override;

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
    // The save of command 40709 without its message: the unit being added
    // is created from its cover, the current unit saves its modified tables
    // after the cover's key checks. Every path that saves the current unit
    // takes it.
    int SaveUnitData() override;

    TaskOptions& GetOptions() { return m_options; }
    int GetMode() const { return m_nMode; }
    void SetMode(int mode) { m_nMode = mode; }
    const std::string& GetTaskName() const { return m_strTaskName; }

    void LoadTaskOptions();
    bool SaveTaskOptions();
    bool WriteCloseFlag(bool closed);
    void LoadStartMode();
    bool SaveStartSettings();
    // What follows a confirmed options dialog (command 40791): the options
    // stored and applied, the data-entry window told.
    void TakeTaskOptions(const TaskOptions& options, int hzEditable, bool calcWhenTableSelected);
    // Commands 40524 (the input-mode dialog of the data-entry window), 40715
    // and 40726 (the built-in mode becomes the default); each saves the
    // task properties and rebuilds the data-entry window's tabs.
    void OnInputModes();
    void OnShowAllTables();
    void OnShowFilledTables();
    DocumentTableEventListener& GetTableListener() { return m_tableListener; }
    void ApplyTaskOptions();

    // --- batch runs (QuorbinDocCalc.cpp) ------------------------------------
    // Commands 40664 and 40665; the balance formula set over the units
    // chosen for command 123.
    void OnBatchAudit();
    void OnBatchCalculation();
    void RunBalanceCalculation(const std::set<std::string>& units);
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

    // --- task commands on units (QuorbinDocUnitCommands.cpp) ---------------
    // The parent chosen for the unit (40382) or for chosen units (40619):
    // refused for the unit itself and for its descendants.
    void ChangeParentUnit(const std::string& key, const std::string& parent);
    void BatchChangeParentUnit(const std::string& parent, const std::set<std::string>& units);
    // Command 40723; the current table's data of chosen units after the
    // question of 40544 (the whole units when it is the cover table).
    void OnClearTableData();
    void ClearTableDataOfUnits(const std::set<std::string>& units);
    // The tree the unit dialogs offer: the document's, or while a display
    // selection hides units one of every unit, kept in own.
    IUnitTreeBuilder* GetBuilderOfEveryUnit(std::unique_ptr<IUnitTreeBuilder>& own);
    // The current unit's cover read again after its parent changed.
    void ReloadCoverOfParentChange(const std::set<std::string>& changed);
    // Clears those units' data in every table but the cover table.
    void ClearUnitsData(const std::list<std::string>& keys);
    // The units selected in the visible unit pane, else the current unit.
    void GetSelectedUnitKeys(std::list<std::string>& keys);
    // Adds a unit above all top-level units and makes it current; 0 when
    // the unit manager refuses the key.
    int AddRootUnit(const std::string& key, const std::string& name);
    // Command 40383, the default unit tree; and the trees chosen in the
    // dialogs of 40384 (by the sum schema of the file) and 40385 (by code
    // dictionary). Each rebuilds only on a change.
    void OnDefaultUnitTree();
    void ShowUnitTreeBySchema(const std::string& path);
    void ShowUnitTreeByDictionary(int number);
    // Command 40734: the organisation-code check dialog.
    void OnUnitCodeTool();
    // Commands 40307 and 40308.
    void OnEnterDefinition();
    void OnEnterInput();
    // The file of the sum schema chosen last (commands 214 and 40384).
    const std::string& GetSumSchemaPath() const { return m_strSumSchemaPath; }
    // The settings of the code-dictionary sum ("codedictsum.properties"),
    // bound by the dictionary dialog of 40385.
    Config& GetCodeDictSumConfig();

    // --- printing of the data-entry window ------------------------------------
    // What a print job of the data-entry window covers (command 40733 keeps
    // the user's choice): units 0 the current one, 1 the selected ones, 2
    // blank forms; tables 0 the current one, 1 all shown ones, 2 the shown
    // ones whose IDs are chosen.
    struct PrintOptions {
        int nUnitRange = 0;
        int nTableRange = 0;
        std::set<std::string> tableIDs;
    };
    PrintOptions& GetPrintOptions() { return m_printOptions; }
    // Set while the print job asks for its units: the unit panes then give
    // every selected unit rather than one.
    int IsPrintingSelectedUnits() const { return m_bPrintSelectedUnits; }
    void SetPrintingSelectedUnits(int flag) { m_bPrintSelectedUnits = flag; }

    // --- finding a unit (QuorbinDocFind.cpp) ---------------------------------
    // Command 40398: the modeless find dialog over the nodes of the tree.
    void OnFindUnit();
    // The find dialog's notification: find-next or closing.
    void OnFindUnitMessage();
    // Search the keys (names) of the search list from their cursor; true
    // when a unit was found and made current. An invalid pattern shows its
    // message and finds nothing.
    bool FindUnitByKey(const std::string& text, bool matchCase, bool down);
    bool FindUnitByName(const std::string& text, bool matchCase, bool down);
    CFindReplaceDialog* GetFindDialog() const { return m_pFindDialog; }
    // A found unit made current, after its edits were saved or dropped;
    // false when the user stays on the current unit.
    bool ShowFoundUnit(const std::string& key);
    void CloseFindDialog();

    // --- aggregation (QuorbinDocSum.cpp) -------------------------------------
    // The runs behind commands 40711, 40713, 40712, 215 and 214. A sum
    // begins (data entry, the bHzReadOnly tables writable; false, read-only
    // again, when it cannot) and ends with the closing steps or, given up
    // before it ran, with the tables read-only again.
    bool BeginSum();
    void RestoreSumReadOnly();
    void RunSumClosingSteps();
    // Into the "…7" unit of the code, made when missing; into the "…H" or
    // "…9" unit over the chosen units (the "…9" unit takes them as its
    // children, under the parent kept by the unit selection).
    // False when the user stays with the current unit's unsaved edits: the
    // tables are read-only again and nothing was summed.
    bool RunCompleteSum(const std::string& code, const std::string& name);
    bool RunSelectSum(const std::string& code, const std::string& name, bool toSuperior, const std::string& kept,
                      const std::set<std::string>& chosen);
    void RunNodeSum(const std::string& node, int adjust, int allLevels);
    void RunNodeCheck(const std::string& node, int allLevels);
    // The schema is the chooser's; the document keeps its file.
    void RunSumBySchema(CSelSumSchema* schema);
    // The existing aggregate units of report type "7" (flag set) or "H".
    void GetSumUnits(int flag, std::vector<std::string>& codes, std::vector<std::string>& names);
    int AddSumUnit(const std::string& code, const std::string& name);
    // The text of the node check's result window.
    static std::string NodeCheckReport(const std::list<NodeCheckError>& errors);

    // --- database commands (QuorbinDocDbCommands.cpp) -----------------------
    // Command 40547 and its update rule.
    void OnExtractLastPeriod();
    bool CanExtractLastPeriod();
    // The current period one step back (day, month, quarter or year); null
    // for other kinds of period.
    std::unique_ptr<CTaskTime> GetPreviousTaskTime() const;
    // After the merge wizard: the databases' tree and the current database
    // opened again.
    void OpenDatabaseAfterMerge();
    // Reopens the current database after a wizard rewrote it; false after
    // "打开数据库失败.".
    bool ReopenAfterRewrite();
    // False after "没有当前数据库!" when no database of the list is current.
    bool RequireCurrentDatabase();
    // Status-bar pane 146: the current database's name in data entry.
    std::string GetCurrentDatabaseText();
    // Command 40428: the sort cell of the unit tree and the list, chosen on
    // a working copy of the cover table and kept in the task settings.
    void OnSortUnitTree();
    // Command 33647: the upload wizard, with the database closed and opened
    // again around it (QuorbinDocUpload.cpp).
    void OnUploadData();

    // --- money unit (QuorbinDocMoney.cpp) -------------------------------------
    // The money-unit combo's choice (119): edits saved in the stored unit,
    // the current unit loaded again in the chosen one.
    void OnCurrencyUnitExecute();
    // Command 61453 "金额转换": the unit and the decimals of the money cells.
    void OnCurrencyConvert();

    // --- unit-tree print (QuorbinDocPrint.cpp) --------------------------------
    // Command 145: the print window over the document's unit tree; "没有单位。"
    // without units.
    void OnPrintUnitTree();
    // The window's title: the document title up to its first ".", the
    // current database's name and "单位树".
    std::string GetUnitTreePrintTitle() const;
    // The print window of the program; it takes the document, its builder
    // and the title and opens in place of the main window. Without one
    // nothing opens.
    static void (*s_pUnitTreePrinter)(CQuorbinDoc& document, IUnitTreeBuilder* builder, const std::string& title);
    // Command 40733 in data entry (mode 1): the print-options dialog of the
    // program, which takes the document's print options and gives them back
    // on OK (IDOK or IDCANCEL). Without one the command stays disabled.
    void OnPrintOptions();
    static int (*s_pPrintOptionsDialog)(CQuorbinDoc& document);
    // Command 40526, the code dictionary window of the program over the
    // task's dictionary factory. Without one, or without a factory, the
    // command stays disabled.
    void OnDictionManage();
    static int (*s_pDictionDialog)(CQuorbinDoc& document);

    // --- TB exchange (QuorbinDocTb.cpp) ----------------------------------------
    // Commands 61504 and 40397 (the TB data file of all units or one per
    // unit) and 225 (the TB mail dialog). The exchange room installs the
    // services; without them the items stay disabled. Each runs inside the
    // unit data guard and reloads the current unit, the unit panes and the
    // views afterwards.
    void OnExportTB();
    void OnExportTBByUnit();
    void OnMailTB();
    static void (*s_pTbExporter)(CQuorbinDoc& document, bool byUnit);
    static void (*s_pTbMailer)(CQuorbinDoc& document);

    // --- direct-print tables (QuorbinDocDirectPrint.cpp) ---------------------
    // The print-only tables of "<task>.print", owned by the document: read
    // as the task opens, written at every save and close (not when the file
    // did not read), freed with the contents.
    void LoadDirectPrintTables();
    void SaveDirectPrintTables();
    void FreeDirectPrintTables();
    // The table at the current position; null when the list is empty.
    CTable* GetDirectPrintTable() const;
    const std::vector<CTable*>& GetDirectPrintTables() const { return m_directPrintTables; }
    // Takes the table over.
    void AddDirectPrintTable(CTable* table) { m_directPrintTables.push_back(table); }
    std::string GetDirectPrintFile() const;
    int m_nDirectPrintFlag = 0;
    int m_nDirectPrintPos = 0;
    // Command 40792 "打印汇总封面": the direct-print window over the first
    // table, which the client's printing installs; disabled without it or
    // without tables.
    void OnPrintSummaryCover();
    static void (*s_pDirectPrintOpener)(CQuorbinDoc& document);

    // --- the task definition XML (QuorbinDocTaskXml.cpp) ----------------------
    // Commands 40360 and 436, enabled while the task has a table; 436 also
    // needs the publisher the exchange room installs, which sends the gzip
    // file at the path and reports the outcome itself.
    void OnGenerateTaskXml();
    void OnPublishTask();
    // The question with the server settings before a request; true on Yes.
    static bool ConfirmServerSettings(const Config& settings, const char* question);
    int WriteTaskXml(std::ostream& out);
    static int (*s_pTaskPublisher)(Config& settings, const std::string& path);

    // --- server data (QuorbinDocDownload.cpp) ---------------------------------
    // Commands 41557 (all units) and 41559 (the current unit): the period's
    // data from the report server through the downloader the exchange room
    // installs, which writes the reply into the file at replyPath (nonzero
    // on success).
    void OnDownloadMonthData();
    void OnDownloadUnitData();
    void DownloadData(bool currentUnit);
    static int (*s_pDataDownloader)(Config& settings, const std::string& taskID, const std::string& unit,
                                    CTaskTime* period, const std::string& replyPath);

    // --- the filling guide (QuorbinDocGuide.cpp) -------------------------------
    // Command 40357: the document the task setting "docfile" names, opened
    // through the desktop. The path is empty, and the command disabled,
    // unless it is a document of a known type inside the task folder.
    std::string GetFillingGuidePath() const;
    void OnViewFillingGuide();

    // --- plug-ins (QuorbinDocPlugins.cpp) --------------------------------------
    // Commands 61502 (libRavmuth.so), 61503 (libBrackmere.so) and
    // 61455-61458 (a conversion plug-in over the task settings
    // "zvconvertdata<N>"). The database is closed while a plug-in runs and
    // opened again on every path.
    void OnExportJio();
    void OnExportExcel();
    void RunTaskDataPlugin(unsigned id);
    // Mode 0 libSulcover.so, 1 libWennecot.so, 2 libOstrevin.so; null after
    // the load message.
    static std::unique_ptr<ZvPlugin::CPluginLibrary> LoadConvertPlugin(int mode);
    // The task folder + "/" + the task name, as the plug-ins take it.
    std::string GetTaskFileBase();
    // Deletes the units' rows in every float region of the current period
    // (the cover table keeps its records).
    void DeleteFloatRows(const std::vector<std::string>& units);
    // The files of those float regions, whose rows DeleteFloatRows deletes.
    std::vector<std::string> GetFloatRegionFiles();
    // Commands 40533 (kind 0, the field pivot) and 40542 (kind 1, the
    // classification pivot) of the data-entry window: the pivot of the
    // program over the current table. Without one both stay disabled.
    static void (*s_pPivotRunner)(CQuorbinDoc& document, int kind);
    // Command 40403 "生成报告": the report documents of "report.properties"
    // for the current unit, made by the program's report maker. Without one
    // the command stays disabled.
    static void (*s_pReportMaker)(CQuorbinDoc& document);
    // Commands 40548, 40550 and 40532 (index 0, 1, 2): the certificate
    // documents of "certificate.properties", "certificate1.properties" and
    // "certificate2.properties", opened once made. Without a maker they
    // stay disabled.
    static void (*s_pCertificateMaker)(CQuorbinDoc& document, int index);
    // Command 40622 "快速多维分析(&A)": the program's advanced analysis
    // dialog over the task. Without one the command stays disabled.
    static void (*s_pAdvAnalysisRunner)(CQuorbinDoc& document);

    // --- print schemes (QuorbinDocPrintSet.cpp) ---------------------------------
    // The open task's scheme manager, made by the program's factory when the
    // task opens (its current scheme loaded) and dropped when it closes;
    // null without a factory. Commands 40587, 40588, 40590 and 40592.
    IPrintSetManager* GetPrintSetManager() const { return m_pPrintSets.get(); }
    void OpenPrintSets();
    void ClosePrintSets();
    static std::unique_ptr<IPrintSetManager> (*s_pPrintSetFactory)(CQuorbinDoc& document);

protected:
    // The unit sum of the sum commands over the current database.
    virtual std::unique_ptr<IUnitSum> CreateUnitSum();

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

    // Makes the mode the default when it is not, saves and rebuilds.
    void SetDefaultInputMode(const char* mode);

    TaskOptions m_options{};
    DocumentTableEventListener m_tableListener;
    int m_nMode = 0;
    std::string m_strTaskName;
    std::unique_ptr<CQuorbinDocFrame> m_pFrameDocument;

    // The bHzReadOnly tables made writable for a sum.
    void SetSumTablesWritable();
    // The tree of the type, the unit panes told and the tree pane shown.
    void RebuildUnitTree(int type);
    // The unit calculated after a sum, made current.
    void FinishSumUnit(const std::string& code);
    // A sum into a unit that exists gives it the name typed; a tree already
    // built shows the new name without being built again.
    void RenameSumUnit(const std::string& code, const std::string& name);

    PrintOptions m_printOptions;
    int m_bPrintSelectedUnits = 0;

    CFindReplaceDialog* m_pFindDialog = nullptr;
    // Key and name of every node when the find dialog opened: copies, since
    // the tree may be rebuilt while the dialog is open.
    std::vector<std::pair<std::string, std::string>> m_searchList;
    int m_nKeyCursor = 0;
    int m_nNameCursor = 0;
    std::string m_strSumSchemaPath;
    // The money unit the tables were last loaded in by the combo's choice;
    // 0 until the first choice (the stored unit).
    int m_nShownMoneyUnit = 0;
    std::unique_ptr<Config> m_pCodeDictSumConfig;
    std::vector<CTable*> m_directPrintTables;
    std::unique_ptr<IPrintSetManager> m_pPrintSets;
    bool m_bDirectPrintUnread = false;
};
