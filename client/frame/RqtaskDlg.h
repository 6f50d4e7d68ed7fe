#pragma once

// The task manager "任务管理" (dialog 102): the tasks of this installation
// from global.properties, with opening, removing (also from disk), backing
// up into "<任务名>.abk", restoring a backup, installing a task-parameter
// file and the search for task files on a thread of its own (KsFindTaskDlg
// asks where). The extraction dialog opens it in pick-only mode.
//
// The search thread never touches a widget: rows reach the dialog through
// queued calls, and the dialog joins the thread before it closes, also on
// the window's close box, which stops the search first.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class Config;
class QDialog;
class QWidget;

class CRqtaskDlg {
public:
    // settings: global.properties; null takes the application's.
    explicit CRqtaskDlg(QWidget* parent = nullptr, Config* settings = nullptr);
    ~CRqtaskDlg();
    CRqtaskDlg(const CRqtaskDlg&) = delete;
    CRqtaskDlg& operator=(const CRqtaskDlg&) = delete;

    void SetPickOnly(bool pickOnly = true) { m_bPickOnly = pickOnly; }
    // IDOK with the chosen task in m_strChosenTask after "打开任务".
    int DoModal();
    // The dialog window; the first call fills it (what DoModal does first).
    QDialog* GetSafeHwnd();

    // 0 added, 1 no task (empty ID or name), 2 listed already (letter case
    // not counting).
    int AddTask(const std::string& path);
    // The search of the chosen scope; runs on the search thread.
    void SearchTasks();
    bool IsSearching() const { return m_bSearching.load(); }
    // Sets the stop flag and waits for the search thread.
    void StopSearch();

    std::string m_strChosenTask;
    // The open task's folder: never deleted; and how to close the client's
    // documents before the folder of "currenttask" is installed over.
    std::string m_strOpenTaskDir;
    std::function<void()> m_closeDocuments;
    // True once a removal, restore or install touched the open task's folder.
    bool m_bOpenTaskChanged = false;

    // The dialogs it asks, replaceable by tests: the target folder of a
    // backup (getDirectory), the backup and folder of a restore (DfDlgTaskLoad
    // mode 2), the search scope (KsFindTaskDlg; false when cancelled), the
    // task-parameter wizard (the installed task file, empty for none).
    std::function<int(std::string& folder)> m_chooseFolder;
    std::function<bool(std::string& file, std::string& folder)> m_askRestore;
    std::function<bool(int& scope, std::string& folder)> m_askSearch;
    std::function<std::string(const std::string& currentTaskDir)> m_runParamWizard;

    struct Window;

private:
    friend struct Window;
    void OnInitDialog();
    void SaveList();
    void UpdateCount();
    void UpdateButtons();
    std::string SelectedPath() const;
    void OnOpen();
    void OnRemove();
    void OnInstall();
    void OnBackup();
    void OnRestore();
    void OnSearch();
    void OnSearchEnded();
    void CloseRequested();

    std::unique_ptr<Window> m_pWindow;
    Config* m_pSettings;
    bool m_bPickOnly = false;
    bool m_bInitialised = false;
    int m_nScope = 0;
    std::string m_strSearchDir;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bSearching{false};
    std::thread m_thread;
};

// "查找任务并加入到列表" (dialog 3566): scope 0 "整个硬盘" or 1 "指定目录"
// with its folder. Made anew for every search.
class KsFindTaskDlg {
public:
    explicit KsFindTaskDlg(QWidget* parent = nullptr);
    ~KsFindTaskDlg();
    int DoModal();
    QDialog* GetSafeHwnd() const;

    int m_nScope = 0;
    std::string m_strFolder;
    std::function<int(std::string& folder)> m_chooseFolder;

    struct Window;

private:
    std::unique_ptr<Window> m_pWindow;
};
