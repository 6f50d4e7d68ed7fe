#pragma once

// The data-entry window (the document window "131" of the task document):
// the table tab bar 430 over the data-entry table view, which shares its
// place with the attachment view 59649 (one of the two is visible), the
// docking panes 224 (the tables as a list, control 226) and 278 (the table
// tree, when the task folder holds "Table.dir"), and the cell-information
// toolbar 591 while the cell formula manager is enabled.
//
// A new unit is entered on the cover table alone: the add-unit command
// locks table switching, and every attempt to leave the cover table asks
// the bar's prompt (yes stays, no abandons the new unit). Leaving the cover
// table of a current unit audits it first.
//
// The window shows only while the document is in data entry with input on
// (state 1): it hides when it is activated in another state or input is
// left, and shows again when input is back on. The user's close (Ctrl+F4)
// leaves input first (asking for the unit's changes) and then closes the
// task window through the main window; a refusal keeps the window.

#include <string>

#include "client/document/TaskDocumentHost.h"
#include "client/tableviews/AttachmentView.h"
#include "client/tableviews/ChildFrame.h"

class CQuorbinDoc;
class QDockWidget;
class QLabel;
class QListWidget;
class QMainWindow;
class QStackedWidget;
class QToolBar;
class CZelkorTabCtrl;

namespace Quarne {

class CInputTableView;
class CTableTreeCtrl;
class KsTableListDialogBar;

class CInputChildFrame : public CChildFrame, public CInputWindowLink {
public:
    static constexpr const char* kAttachmentTab = "附件";

    explicit CInputChildFrame(CQuorbinDoc& document, QWidget* parent = nullptr);
    ~CInputChildFrame() override;

    // Makes the table current in the window; null stands for the
    // attachments. 1 when done, 0 when refused or the table has no tab.
    int SelectTable(CTable* table) override;
    // The tabs of the document's default input mode, and "附件" when the
    // task property "attachment.display" is true; 0 without a tab control.
    int RebuildTableTabs() override;
    int SetTableSwitchAllowed(int allowed, const std::string& prompt) override;
    void ApplyEntryOptions(int readOnly, CTable* table) override;
    int RunInputModesDialog(CInputModesManager& manager) override;
    void OnInputStateChanged(int mode) override;
    // The frame loaded its bars for this window: the format bar goes in.
    void OnUpdateFrameMenu(bool activate) override;

    // The user's close (the system command 61536, Ctrl+F4): input is left
    // first, the unit's changes saved or dropped by the user's word; 0 when
    // the user stays in input and the window stays. A close by the program
    // (the task's windows closing) asks nothing here.
    int OnSysCommandClose();
    // The window's activation: outside input state 1 it hides itself.
    void OnMdiActivate(bool activating);

    // The look of the panes and the tabs for the profile's "WindowTheme"
    // "pane" value: 1 the docking theme 5, 2 the docking theme 1 with the
    // tab appearance 5 and the tab colour 2; other values change nothing.
    void ApplyWindowTheme(int paneSetting);
    // The profile's value (default 2); 0 when it names no theme.
    static int ReadPaneThemeSetting();
    // The application's window theme of the profile (paint, pane), which
    // the application object sets while it lives; null gives the default.
    inline static void (*s_pWindowTheme)(int& paintTheme, int& paneTheme) = nullptr;
    int GetDockingTheme() const { return m_nDockingTheme; }

    // The lock goes back to the document, which ends the adding of a unit.
    void UnlockTableSwitch();
    // 1 when the current table may be left, 0 when the cover table of the
    // current unit failed its audit ("审核未通过").
    int AuditCoverTableBeforeSwitch();
    // The tab-click road's selection (the lock was asked already).
    int SelectTabTable(CTable* table) { return SelectTable(table); }
    void FillTableList();
    // The four captions of toolbar 591 from the current cell.
    void UpdateCellInfo();

    // The caption of a table's tab for the label mode (0 name, 1 ID, 2 ID
    // and name, 3 short name or ID).
    static std::string TabCaption(const CTable* table, int mode);

    KsTableListDialogBar* GetTableBar() const { return m_pBar; }
    CZelkorTabCtrl* GetTabControl() const;
    CInputTableView* GetInputView() const { return m_pInputView; }
    CAttachmentView* GetAttachmentView() const { return m_pAttachmentView; }
    QListWidget* GetTableList() const { return m_pTableList; }
    // The table tree of pane 278, made when the pane first shows; null
    // before, and without "Table.dir".
    CTableTreeCtrl* GetTableTree() const { return m_pTableTree; }
    QMainWindow* GetInnerWindow() const { return m_pInner; }
    CQuorbinDoc& GetDocument() const { return m_document; }
    // Which of the two views shows (CQuorbinDoc::ActivateInputView).
    void ActivateInputView(bool attachments);

    bool IsDataEntryView() override { return true; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void AddFormatBar();
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePanes();
    void CreateCellInfoBar();
    QDockWidget* NewPane(int id, const char* title);
    // The sub-window around the frame, or the frame itself outside one.
    QWidget* OuterWindow();
    void WatchSubWindow();
    void OnTableListChosen(int row);
    void CreateTableTree();
    void OnTableTreeChosen();

    CQuorbinDoc& m_document;
    QMainWindow* m_pInner = nullptr;
    KsTableListDialogBar* m_pBar = nullptr;
    QStackedWidget* m_pViews = nullptr;
    CInputTableView* m_pInputView = nullptr;
    CAttachmentView* m_pAttachmentView = nullptr;
    QDockWidget* m_pListPane = nullptr;
    QListWidget* m_pTableList = nullptr;
    QDockWidget* m_pTreePane = nullptr;
    // The tabs of the side panes, one per pane.
    QToolBar* m_pPaneTabs = nullptr;
    CTableTreeCtrl* m_pTableTree = nullptr;
    QToolBar* m_pCellBar = nullptr;
    QLabel* m_pCellInfo[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_nDockingTheme = 0;
    // Set while the user's close runs, so that the window neither hides
    // nor asks again on its way out.
    bool m_bClosing = false;
    bool m_bClosed = false;
    bool m_bHiddenByState = false;
    QObject* m_pWatchedSub = nullptr;
};

}  // namespace Quarne
