#pragma once

// The client program's application object: start-up with the login, the
// main window, the two settings files beside the program (global.properties
// with the task list, user.properties with the users), the window theme of
// the profile and the application's own commands. It runs over the
// QApplication that the program creates first; one exists at a time.
//
// "The program folder" is the settings folder (Path::SettingsFolder,
// QUARNE_HOME in tests); the profile is "profile.ini" there.

#include <functional>
#include <memory>
#include <string>

#include "client/frame/BaseApp.h"

class CAppTaskHost;
class CMainFrame;
class CommandTarget;
class Config;
class CQuorbinDoc;
class QtFileDialog;
struct CQueryTemplates;
class QMainWindow;
class QTranslator;
class QWidget;

class CQuorbinApp : public CBaseApp {
public:
    CQuorbinApp();
    ~CQuorbinApp() override;

    // The application object alive now; null when there is none.
    static CQuorbinApp* GetInstance();

    // Start-up; false ends the program (a cancelled login among others).
    bool InitInstance();
    // Saves the application settings and frees both settings files.
    int ExitInstance();

    // Records the task file in the task list (saved when it grows), then
    // opens it; false when it could not be opened.
    bool OpenDocumentFile(const std::string& path);

    // The open task document with its path name; null when no task is open.
    CQuorbinDoc* GetTaskDocument(std::string* path = nullptr) const;
    // Command 57601: a task file chosen in the open dialog.
    void OnFileOpen();
    // Command 57602: closes the task after the save questions; false when
    // the user kept it open.
    bool CloseTaskDocument();
    // Command 40047: the task manager over the open task, whose database
    // is closed meanwhile and reopened when the task is still the same.
    void OnTaskManager();
    // Commands 57616 to 57625: the entries of the recent-file list; an entry
    // whose file is gone leaves the list after the failed open.
    void OnOpenRecentFile(unsigned id);

    // Created and loaded on first use.
    Config* GetGlobalConfig();
    Config* GetUserConfig();

    // Translates the profile's "WindowTheme": theme 1, 2, 3 give the paint
    // themes 0, 2, 3; pane 1 and 2 give the pane themes 5 and 1; any other
    // value leaves the caller's preset.
    virtual void GetWindowTheme(int& paintTheme, int& paneTheme);
    virtual void SetWindowTheme(int theme, int pane);

    // Command 40585: the logged-in user changes his password.
    void OnChangePassword();
    // Command 40583 (the main frame's): user management; enabled for
    // administrators only.
    void OnUserManage();
    bool IsUserManageEnabled() const { return m_strRole == "1"; }
    // Command 40589: after the question, starts "zvupdate/zvupdate" of the
    // program folder in that folder and closes the main window.
    void OnAutoUpdate();

    QMainWindow* GetMainWnd() const { return m_pMainWnd.get(); }
    // The data-entry window the main frame opens for the task document; set
    // before InitInstance. Without one the frame opens an empty window.
    using InputFrameFactory = std::function<QWidget*(CQuorbinDoc& document)>;
    void SetInputFrameFactory(InputFrameFactory factory) { m_inputFrameFactory = std::move(factory); }
    // What the program puts into the main frame once it exists (windows of
    // libraries above this one); set before InitInstance.
    using FrameInstaller = std::function<void(CMainFrame& frame)>;
    void SetFrameInstaller(FrameInstaller installer) { m_frameInstaller = std::move(installer); }
    // The folder of the settings files, without a trailing '/'.
    std::string GetProgramFolder() const;

    // Set by the upload wizard (false for "二级数据"), read by the package
    // writer: one flag for the process, all levels by default.
    static bool m_bNotSecondLevel;

    std::string m_strUser;
    std::string m_strRole;

protected:
    // Opens a task into a new task document, after the open one is closed.
    virtual bool OpenTask(const std::string& path);

private:
    // Closes the task without the save questions.
    void CloseTaskDocumentNow();
    void LoadResourceLibrary();
    void CreateMainWindow();
    std::string GetUserKey() const;
    std::string GetProfilePath() const;

    std::unique_ptr<Config> m_pGlobalConfig;
    std::unique_ptr<Config> m_pUserConfig;
    std::unique_ptr<CommandTarget> m_pCommands;
    std::unique_ptr<QMainWindow> m_pMainWnd;
    std::unique_ptr<QTranslator> m_pTranslator;
    std::unique_ptr<CAppTaskHost> m_pTaskHost;
    std::unique_ptr<QtFileDialog> m_pFileDialog;
    // The query module's document templates, kept until exit.
    std::unique_ptr<CQueryTemplates> m_pQueryTemplates;
    InputFrameFactory m_inputFrameFactory;
    FrameInstaller m_frameInstaller;
    // Declared last: it goes first, while the frame and the host still live.
    std::unique_ptr<CQuorbinDoc> m_pTaskDocument;
};
