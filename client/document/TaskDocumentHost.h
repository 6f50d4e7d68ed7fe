#pragma once

// What the task document needs of the program around it: the main frame's
// status panes, title, money-unit combo and command route, the application
// settings and the recent-file list. The application gives the document its
// host; a document without one (tests of the model alone) does without.

#include <list>
#include <string>
#include <vector>

#include "script/AuditResult.h"

class CFhBaseDoc;
class CInputModesManager;
class CTable;
class Config;
class QWidget;

// The data-entry window as the task document drives it.
class CInputWindowLink {
public:
    virtual ~CInputWindowLink() = default;
    // Makes the table current in the window (asking while switching is
    // locked); 1 when done, 0 when refused or the table has no tab.
    virtual int SelectTable(CTable* table) = 0;
    // The tabs of the default input mode again; 0 without a tab control.
    virtual int RebuildTableTabs() = 0;
    virtual int SetTableSwitchAllowed(int allowed, const std::string& prompt) = 0;
    // After the options dialog: the entry view's read-only flag, then its
    // table again (saving the one it showed, calculating the new one).
    virtual void ApplyEntryOptions(int readOnly, CTable* table) = 0;
    // The input-mode dialog over the manager and the document's tables;
    // the dialog's answer (1 OK).
    virtual int RunInputModesDialog(CInputModesManager& manager) = 0;
    // The document's data-entry state changed (1 input on, 3 input left):
    // the window shows only while input is on.
    virtual void OnInputStateChanged(int /*mode*/) {}
};

class CTaskDocumentHost {
public:
    virtual ~CTaskDocumentHost() = default;
    virtual void SetStatusPaneText(int pane, const std::string& text) = 0;
    // Sends a command to the main frame through its route.
    virtual void SendFrameCommand(unsigned id) = 0;
    virtual void UpdateFrameTitle() = 0;
    virtual void RepaintMainWindow() = 0;
    // The position chosen in the money-unit combo, -1 without the combo.
    virtual int GetMoneyUnitIndex() const = 0;
    virtual void SetMoneyUnitIndex(int index) = 0;
    // The application settings (global.properties) and their save, which
    // reports a failure itself.
    virtual Config* GetGlobalConfig() = 0;
    virtual void SaveGlobalConfig() = 0;
    // Puts the path first in the recent-file list.
    virtual void AddToRecentFileList(const std::string& path) = 0;

    // The unit panes (the tree 217, then the list 216) get a message; the
    // list's answer. lParam 1 reaches a hidden pane as well.
    virtual long SendToUnitPanes(unsigned /*message*/, unsigned long /*wParam*/, long /*lParam*/) { return 0; }
    // The message to the window of one docking pane (216 the unit list, 217
    // the unit tree); lParam 1 reaches a hidden pane as well.
    virtual long SendPaneMessage(int /*paneId*/, unsigned /*message*/, unsigned long /*wParam*/, long /*lParam*/)
    {
        return 0;
    }
    // Whether a docking pane exists with its window shown; shows a pane.
    virtual bool IsPaneVisible(int /*paneId*/) { return false; }
    virtual void ShowPane(int /*paneId*/) {}
    // The information dialog (CDlgInfo) with its caption and text.
    virtual void ShowInfoDialog(const std::string& /*caption*/, const std::string& /*text*/) {}
    // The organisation-code check dialog (MnCodeCheckDlg).
    virtual void ShowCodeCheckDialog() {}
    // The money-unit dialog "金额转换" with the decimals and the shown unit,
    // which it changes on OK; true on OK.
    virtual bool RunPrecisionConvertDialog(int& /*decimals*/, int& /*unit*/, int /*baseUnit*/) { return false; }
    // The upload wizard over the document's open database: the unit name
    // of its default package name and the keys of the units offered.
    virtual void RunUploadWizard(CFhBaseDoc& /*document*/, const std::string& /*unitName*/,
                                 const std::list<std::string>& /*unitKeys*/)
    {
    }
    // The sort-cell dialog "挑选排序指标" over the table (a working copy of the
    // cover table): the chosen DBF field and 1 ascending, 0 descending; true
    // on OK.
    virtual bool RunUnitTreeSortDialog(CTable& /*table*/, std::string& /*field*/, int& /*ascending*/)
    {
        return false;
    }
    // The window that owns the document's modeless dialogs: the main window.
    virtual QWidget* GetMainWindow() { return nullptr; }
    // Closes the active task window.
    virtual void CloseActiveFrame() {}
    // The message to the window of every docking pane.
    virtual void SendToAllPanes(unsigned /*message*/, unsigned long /*wParam*/, long /*lParam*/) {}
    // The active data-entry window: locks (0) or frees table switching, the
    // prompt asked while locked; and makes a table current.
    virtual void SetTableSwitchAllowed(int allowed, const std::string& prompt)
    {
        if (CInputWindowLink* window = GetInputWindow())
            (void)window->SetTableSwitchAllowed(allowed, prompt);
    }
    virtual void SelectInputTable(CTable* table)
    {
        if (CInputWindowLink* window = GetInputWindow())
            (void)window->SelectTable(table);
    }
    // The main window's active document window when it is the data-entry
    // window; null otherwise.
    virtual CInputWindowLink* GetInputWindow() { return nullptr; }
    // Every data-entry window, shown or hidden, hears of a new data-entry
    // state.
    virtual void NotifyInputState(int mode)
    {
        if (CInputWindowLink* window = GetInputWindow())
            window->OnInputStateChanged(mode);
    }

    // The audit message pane 221: shows the results of an audit of the
    // current unit, which it owns from now on (a host without the pane
    // frees them); closes when an audit found nothing; forgets its results
    // when the task's tables go.
    virtual void ShowAuditMessages(std::vector<CAuditResult*> results)
    {
        for (CAuditResult* result : results)
            delete result;
    }
    virtual void CloseAuditPane() {}
    virtual void ClearAuditMessages() {}
};
