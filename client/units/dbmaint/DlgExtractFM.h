#pragma once

// The data extraction dialog (561): copies chosen units' data from another
// task (the source) into the open task, table by table and field by field.
// The user picks the source task file, its database and period and an
// extraction scheme ("录入方案"); each tab shows a target table's fields with
// the source expression mapped to each, from the scheme's mapping file or by
// equal names, in a grid the user may change. "提取" runs the copy
// (ExtractRun.h) with what the grid shows.
//
// 40564 opens the cover-table form (default constructor), 40569 the
// cross-task form with its caption.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/units/dbmaint/ExtractMapping.h"

class Config;
class CQuorbinDoc;
class CTable;
class CTableEditWnd;
class CTableHelper;
class CTaskTime;
class DfCodeDef;
class QDialog;
class QWidget;

// The file of the source task with the extension (".TSK", ".atk"): named by
// its "task.name", else by the task file's own name; empty for none.
std::string ExtractSourceFile(const std::string& taskFile, const std::string& extension);

class CDlgExtractFM {
public:
    CDlgExtractFM();
    explicit CDlgExtractFM(std::string caption);
    ~CDlgExtractFM();
    CDlgExtractFM(const CDlgExtractFM&) = delete;
    CDlgExtractFM& operator=(const CDlgExtractFM&) = delete;

    void SetTargetTask(const std::string& folder, const std::vector<CTable*>& tables, CTaskTime* time);
    void SetCodeDef(DfCodeDef* codes) { m_pCodeDef = codes; }
    int DoModal();
    // The window, initialised on the first call (what DoModal shows).
    QDialog* GetSafeHwnd();

    void RefreshSource();
    void ListSourcePeriods();
    void LoadSourceBook();
    void LoadSchemes();
    void OnSchemeChanged();
    void LoadSchemeFile();
    void BuildMappings();
    void BuildTableTabs();
    void ShowTableFields(int tab);
    void ShowCorrespondence();
    void RefreshSourceFields();
    void FillMappingColumn();
    void StoreGridMappings();
    void OnTabChanged(int tab);
    // The grid's focus cell moved: onto the header of the mapping column,
    // the source fields are read again for the table it names.
    void OnGridFocusMoved();
    // Delete: the stored cells of the grid's selection become empty.
    void OnDeleteKey();
    void OnPickTaskFromList();
    void OnPickTaskFromFile();
    void OnSourcePathChanged();
    void OnExtract();

    bool m_bCoverTable = false;
    std::string m_strCaption;
    std::string m_strTargetFolder;
    std::vector<CTable*> m_targetTables;
    CTaskTime* m_pTime = nullptr;
    DfCodeDef* m_pCodeDef = nullptr;
    CQuorbinDoc* m_pDocument = nullptr;

    std::string m_strSourcePath;
    std::string m_strSourceCoverID;
    std::vector<std::unique_ptr<CTable>> m_sourceTables;
    std::map<std::string, std::string> m_correspondence;
    ExtractScheme m_scheme;
    FieldMappingStore m_mappings;
    std::vector<std::string> m_tabTables;
    int m_nShownTab = 0;
    bool m_bOverwrite = false;

    // The task manager in pick-only mode, which the program installs: true
    // with the chosen task file.
    inline static std::function<bool(std::string& taskFile)> s_pickTask;
    // When set, answers DoModal in place of the window (tests script the
    // callers with it; the program never sets it).
    inline static int (*s_pRunner)(CDlgExtractFM& dialog) = nullptr;

    // The grid's table (three columns, a head row and a row per field).
    CTable* GetGridTable() const { return m_pGridTable.get(); }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }

    struct Window;

private:
    friend struct Window;
    void OnInitDialog();
    void ReadControls();
    std::string TaskDir() const;
    Config* TaskConfig() const;
    std::string SourceFolder() const;
    std::string SelectedDatabase() const;
    std::string SelectedPeriod() const;
    void EndDialog(int result);

    std::unique_ptr<Window> m_pWindow;
    std::unique_ptr<CTableHelper> m_pHelper;
    std::unique_ptr<CTable> m_pGridTable;
    std::unique_ptr<CTableEditWnd> m_pGrid;
    bool m_bInitialised = false;
};
