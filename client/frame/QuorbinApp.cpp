#include "client/exchange/HttpConfigDlg.h"
#include "client/exchange/RemoteTransferCommand.h"
#include "client/exchange/tb/DlgToTB.h"
#include "client/exchange/tb/TbCommands.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/TaskExchangeServices.h"
#include "client/frame/QuorbinApp.h"

#include "client/frame/RunScriptDialogs.h"
#include "client/tableviews/CheckMsgView.h"
#include "client/tableviews/FormulaBrowse.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/TableViewCommands.h"
#include "client/units/dbmaint/DatabaseCommands.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dialogs/UnitCommands.h"

#include <spawn.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QResource>
#include <QSettings>
#include <QTranslator>

#include "client/document/settings/SettingsFile.h"
#include "client/document/settings/TaskList.h"
#include "client/document/settings/UserList.h"
#include "client/document/QuorbinDoc.h"
#include "client/frame/AppTaskHost.h"
#include "client/frame/DialogFont.h"
#include "client/frame/DlgAddUser.h"
#include "client/frame/DlgLogin.h"
#include "client/frame/DlgUserManage.h"
#include "client/document/FrameTaskDocument.h"
#include "client/frame/MainFrame.h"
#include "client/frame/RecentFileList.h"
#include "client/frame/RqtaskDlg.h"
#include "client/frame/SplashWnd.h"
#include "client/frame/QueryWindowFrame.h"
#include "query/ui/ChildFrame.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/PageSelUnits.h"
#include "client/units/views/MnEnterpriseTreeView.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/UnitTreePrintFrameWnd.h"
#include "common/config/Config.h"
#include "common/secrets/DeploymentSecrets.h"
#include "formula/CellFormulaManager.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/QtFileDialog.h"

extern char** environ;

bool CQuorbinApp::m_bNotSecondLevel = true;

namespace {

CQuorbinApp* g_pQuorbinApp = nullptr;

}  // namespace

CQuorbinApp::CQuorbinApp()
{
    g_pQuorbinApp = this;
    // The unit selection works on the open task unless a caller names one;
    // the wizards' unit page sets the application's scope flag.
    CDlgUnitSel::s_pOpenTask = [] { return g_pQuorbinApp ? g_pQuorbinApp->GetTaskDocument() : nullptr; };
    CPageSelUnits::s_pAllUnitData = &m_bNotSecondLevel;
    // The extraction dialog picks its source task in the task manager.
    CDlgExtractFM::s_pickTask = [](std::string& taskFile) {
        CRqtaskDlg manager(g_pQuorbinApp ? g_pQuorbinApp->GetMainWnd() : nullptr);
        manager.SetPickOnly();
        if (manager.DoModal() != IDOK)
            return false;
        taskFile = manager.m_strChosenTask;
        return true;
    };
    // The data-entry window takes the look of its panes from the profile.
    Quarne::CInputChildFrame::s_pWindowTheme = [](int& paint, int& pane) {
        if (g_pQuorbinApp)
            g_pQuorbinApp->GetWindowTheme(paint, pane);
    };
    // The query windows read the same setting for their panes.
    Query::CChildFrame::s_pPaneThemeSetting = [] { return Quarne::CInputChildFrame::ReadPaneThemeSetting(); };
}

CQuorbinApp::~CQuorbinApp()
{
    if (m_pTaskDocument) {
        m_pTaskDocument->OnCloseDocument();
        m_pTaskDocument.reset();
    }
    if (m_pFileDialog)
        SetFileDialogSink(nullptr);
    if (g_pQuorbinApp == this) {
        g_pQuorbinApp = nullptr;
        CDlgUnitSel::s_pOpenTask = nullptr;
        CPageSelUnits::s_pAllUnitData = nullptr;
        CDlgExtractFM::s_pickTask = nullptr;
        Quarne::CInputChildFrame::s_pWindowTheme = nullptr;
        Query::CChildFrame::s_pPaneThemeSetting = nullptr;
    }
}

CQuorbinApp* CQuorbinApp::GetInstance()
{
    return g_pQuorbinApp;
}

std::string CQuorbinApp::GetProgramFolder() const
{
    return Path::SettingsFolder();
}

std::string CQuorbinApp::GetProfilePath() const
{
    return GetProgramFolder() + "/profile.ini";
}

std::string CQuorbinApp::GetUserKey() const
{
    return DeploymentSecrets::Load().GetUserKey();
}

Config* CQuorbinApp::GetGlobalConfig()
{
    if (!m_pGlobalConfig) {
        m_pGlobalConfig = std::make_unique<Config>();
        m_pGlobalConfig->Attach((GetProgramFolder() + "/global.properties").c_str());
    }
    return m_pGlobalConfig.get();
}

Config* CQuorbinApp::GetUserConfig()
{
    if (!m_pUserConfig) {
        m_pUserConfig = std::make_unique<Config>();
        m_pUserConfig->Attach((GetProgramFolder() + "/user.properties").c_str());
    }
    return m_pUserConfig.get();
}

void CQuorbinApp::LoadResourceLibrary()
{
    // The optional resources of a deployment, from the program folder only.
    const std::string folder = GetProgramFolder();
    QResource::registerResource(QString::fromStdString(folder + "/Dorvenil.rcc"));
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QString::fromStdString(folder + "/Dorvenil.qm"))) {
        QCoreApplication::installTranslator(translator.get());
        m_pTranslator = std::move(translator);
    }
}

void CQuorbinApp::CreateMainWindow()
{
    // The application's own commands, last on the command route.
    m_pCommands = std::make_unique<CommandTarget>();
    m_pCommands->AddCommand(40585, [this] { OnChangePassword(); });
    m_pCommands->AddCommand(40589, [this] { OnAutoUpdate(); });
    m_pCommands->AddCommand(57601, [this] { OnFileOpen(); });
    m_pCommands->AddCommand(40047, [this] { OnTaskManager(); });
    m_pCommands->AddCommand(57602, [this] { (void)CloseTaskDocument(); });
    m_pCommands->AddUpdate(57602, [this](CommandState& s) { s.Enable(m_pTaskDocument != nullptr); });
    m_pCommands->AddCommandRange(57616, 57625, [this](unsigned id) { OnOpenRecentFile(id); });
    for (unsigned id = 57616; id <= 57625; ++id) {
        m_pCommands->AddUpdate(id, [this, id](CommandState& s) {
            const auto entries = RecentFileList::Read(GetProfilePath());
            const std::size_t index = id - 57616;
            if (index < entries.size())
                s.SetText(std::to_string(index + 1) + " " + entries[index]);
            s.Enable(index < entries.size());
        });
    }
    CMainFrameServices services;
    // The task document comes with the task package; until then no task
    // is open.
    services.getTaskDocument = [this]() -> CFrameTaskDocument* {
        return m_pTaskDocument ? &m_pTaskDocument->GetFrameDocument() : nullptr;
    };
    services.application = m_pCommands.get();
    services.getWindowTheme = [this](int& paint, int& pane) { GetWindowTheme(paint, pane); };
    services.setWindowTheme = [this](int theme, int pane) { SetWindowTheme(theme, pane); };
    services.isUserManageEnabled = [this] { return IsUserManageEnabled(); };
    services.onUserManage = [this] { OnUserManage(); };
    services.onNetworkSettings = [this] { (void)RunNetworkSettings(*GetGlobalConfig(), m_pMainWnd.get()); };
    services.onUploadData = [this] {
        if (m_pTaskDocument)
            m_pTaskDocument->OnUploadData();
    };
    m_pQueryTemplates = std::make_unique<CQueryTemplates>();
    services.openQueryWindow = [this](const CQueryWindowRequest& request) {
        return OpenModuleQueryWindow(request, m_pMainWnd.get(), *m_pQueryTemplates);
    };
    m_pMainWnd = std::make_unique<CMainFrame>(std::move(services));
    m_pTaskHost = std::make_unique<CAppTaskHost>(*this, [this] { return static_cast<CMainFrame*>(m_pMainWnd.get()); });
    // The unit panes: the list (216) and the tree (217).
    const UnitPaneDocument document = [this] { return m_pTaskDocument.get(); };
    auto* frame = static_cast<CMainFrame*>(m_pMainWnd.get());
    frame->SetPaneFactory(216, [document] { return new CSelUnitListView(document); });
    frame->SetPaneFactory(217, [document] { return new MnEnterpriseTreeView(document); });
    if (m_inputFrameFactory) {
        frame->SetInputFrameFactory([this]() -> QWidget* {
            return m_pTaskDocument ? m_inputFrameFactory(*m_pTaskDocument) : nullptr;
        });
    }
    frame->SetPaneFactory(221, [document] {
        return new CCheckMsgView([document]() -> CFhBaseDoc* { return document(); });
    });
    m_pFileDialog = std::make_unique<QtFileDialog>(m_pMainWnd.get());
    SetFileDialogSink(m_pFileDialog.get());
    if (m_frameInstaller)
        m_frameInstaller(*frame);
}

namespace {

// The TB conversion dialog's unit choice: the unit selection dialog over
// the document's unit tree.
int ChooseTbUnits(CQuorbinDoc& document, std::set<std::string>& units)
{
    CDlgUnitSel dialog(document.GetHost() ? document.GetHost()->GetMainWindow() : nullptr);
    dialog.m_pDocument = &document;
    dialog.m_pUnitTreeBuilder = document.GetUnitTreeBuilder();
    dialog.m_setSelUnits = units;
    const int result = dialog.DoModal();
    if (result == IDOK)
        units = dialog.m_setSelUnits;
    return result;
}

}  // namespace

bool CQuorbinApp::InitInstance()
{
    InstallFontSubstitutions();
    InstallRunScriptDialogs();
    Quarne::InstallFormulaBrowser();
    InstallUnitTreePrinter();
    // The task commands that open a window of a room below this one.
    UnitCommands::Install();
    DatabaseCommands::Install();
    Quarne::InstallTableViewCommands();
    RemoteTransferCommand::Install();
    TbCommands::Install();
    CDlgToTB::s_pUnitChooser = &ChooseTbUnits;
    TaskExchangeServices::Install();
    (void)Path::CreateSettingsFolder(GetProgramFolder());
    LoadResourceLibrary();
    // No launch of this program is an embedding, automation or print
    // request, the launches that showed no splash; it comes after the
    // resource file, which may bring its own picture.
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen();
    Mirelda::CCellFormulaManager::GetInstance()->SetEnable(1);

    Config* settings = GetGlobalConfig();
    // The login asks on a clear screen: the splash ends first, by its time
    // or the user's key or click.
    CSplashWnd::WaitUntilClosed();
    CDlgLogin login(*GetUserConfig(), GetUserKey());
    login.m_strUser = settings->GetString("lastlogin", "");
    if (login.exec() != QDialog::Accepted)
        return false;
    m_strUser = login.m_strUser;
    m_strRole = login.m_strRole;
    settings->SetString("lastlogin", m_strUser.c_str());

    CreateMainWindow();
    m_pMainWnd->showMaximized();

    QSettings profile(QString::fromStdString(GetProfilePath()), QSettings::IniFormat);
    const std::string last = profile.value(QStringLiteral("Recent File List/File1")).toString().toStdString();
    if (!last.empty())
        (void)OpenDocumentFile(last);  // a failure is reported there; start-up goes on
    return true;
}

int CQuorbinApp::ExitInstance()
{
    // The task's windows let go of the document before it goes.
    if (m_pMainWnd)
        static_cast<CMainFrame*>(m_pMainWnd.get())->GetMdiArea()->closeAllSubWindows();
    if (m_pTaskDocument) {
        m_pTaskDocument->OnCloseDocument();
        m_pTaskDocument.reset();
    }
    if (m_pGlobalConfig) {
        (void)SaveSettingsFile(*m_pGlobalConfig);
        m_pGlobalConfig.reset();
    }
    m_pUserConfig.reset();
    m_pMainWnd.reset();
    if (m_pTranslator) {
        QCoreApplication::removeTranslator(m_pTranslator.get());
        m_pTranslator.reset();
    }
    return 0;
}

bool CQuorbinApp::OpenDocumentFile(const std::string& path)
{
    Config* settings = GetGlobalConfig();
    if (RecordTask(*settings, path))
        (void)SaveSettingsFile(*settings);
    return OpenTask(path);
}

bool CQuorbinApp::OpenTask(const std::string& path)
{
    if (m_pTaskDocument && !CloseTaskDocument())
        return false;
    auto document = std::make_unique<CQuorbinDoc>();
    document->SetHost(m_pTaskHost.get());
    if (!document->OnOpenTask(path))
        return false;
    // The frame finds the document through GetTaskDocument while the open
    // completes (its command 40438 asks for it).
    m_pTaskDocument = std::move(document);
    m_pTaskDocument->OnOpenCompletion();
    return true;
}

CQuorbinDoc* CQuorbinApp::GetTaskDocument(std::string* path) const
{
    if (m_pTaskDocument && path)
        *path = m_pTaskDocument->GetPathName();
    return m_pTaskDocument.get();
}

bool CQuorbinApp::CloseTaskDocument()
{
    if (!m_pTaskDocument)
        return true;
    if (!m_pTaskDocument->SaveModified())
        return false;
    CloseTaskDocumentNow();
    return true;
}

void CQuorbinApp::CloseTaskDocumentNow()
{
    if (!m_pTaskDocument)
        return;
    // The task's windows go with it.
    if (m_pMainWnd) {
        auto* frame = static_cast<CMainFrame*>(m_pMainWnd.get());
        frame->CloseTaskWindows();
        // A data-entry window kept behind a query window shows the
        // document's tables: it lets go of them before they go.
        frame->GetMdiArea()->closeAllSubWindows();
        // With no window left the panes go too, before the document: the
        // conditions pane writes its library as it goes.
        if (frame->GetMdiArea()->activeSubWindow() == nullptr)
            frame->CloseTaskWindows();
    }
    m_pTaskDocument->OnCloseDocument();
    m_pTaskDocument.reset();
    if (m_pMainWnd)
        static_cast<CMainFrame*>(m_pMainWnd.get())->UpdateFrameTitle();
}

void CQuorbinApp::OnTaskManager()
{
    std::string openPath, openFile, openId;
    CRqtaskDlg dialog(m_pMainWnd.get(), GetGlobalConfig());
    if (CQuorbinDoc* document = GetTaskDocument(&openPath)) {
        // The manager works on the task's files: its database is closed
        // meanwhile (a refused save of the current unit keeps it open, and
        // the manager then does not open).
        if (!document->CloseDatabase())
            return;
        openFile = document->GetTaskInfo().getFullPath();
        openId = document->GetTaskInfo().getTaskID();
        dialog.m_strOpenTaskDir = document->GetTaskInfo().getPath();
    }
    // Its data are on disk already: the open task goes without asking.
    dialog.m_closeDocuments = [this] { CloseTaskDocumentNow(); };
    const int result = dialog.DoModal();
    if (m_pTaskDocument) {
        DfFhTaskInfo now;
        if (!openFile.empty() && std::filesystem::exists(openFile))
            now.init(openFile.c_str());
        if (dialog.m_bOpenTaskChanged || now.getTaskID().empty() || now.getTaskID() != openId) {
            CloseTaskDocumentNow();
        } else {
            Config* config = m_pTaskDocument->GetConfig();
            if (!m_pTaskDocument->OpenDatabase(config && config->GetBool("display.lkx", false)))
                MessageBox("打开数据库失败.", {}, MB_OK | MB_ICONERROR);
            else {
                // Closing emptied the unit list and tree: they fill again.
                // The new tables' models hold nothing of the current unit
                // yet: a table shown later, and a save, would find it empty.
                (void)m_pTaskDocument->SendToUnitPanes(1128, 1, 1);
                m_pTaskDocument->ReloadCurrentUnit();
            }
        }
    }
    if (result == IDOK && dialog.m_strChosenTask != openPath) {
        CloseTaskDocumentNow();
        (void)OpenDocumentFile(dialog.m_strChosenTask);
    }
}

void CQuorbinApp::OnFileOpen()
{
    FileDialogRequest request;
    request.filter = "月报任务(*.atk)|*.atk|任务文件(*.kvt)|*.kvt||";
    request.defaultExt = "atk";
    std::string path;
    if (GetFileName(request, path))
        (void)OpenDocumentFile(path);
}

void CQuorbinApp::OnOpenRecentFile(unsigned id)
{
    const auto entries = RecentFileList::Read(GetProfilePath());
    const std::size_t index = id - 57616;
    if (index >= entries.size())
        return;
    const std::string path = entries[index];
    if (!OpenDocumentFile(path) && !std::filesystem::exists(path))
        RecentFileList::Remove(GetProfilePath(), path);
}

void CQuorbinApp::GetWindowTheme(int& paintTheme, int& paneTheme)
{
    QSettings profile(QString::fromStdString(GetProfilePath()), QSettings::IniFormat);
    bool ok = false;
    const int theme = profile.value(QStringLiteral("WindowTheme/theme"), 1).toInt(&ok);
    if (ok && theme == 1)
        paintTheme = 0;
    else if (ok && (theme == 2 || theme == 3))
        paintTheme = theme;
    const int pane = profile.value(QStringLiteral("WindowTheme/pane"), 2).toInt(&ok);
    if (ok && pane == 1)
        paneTheme = 5;
    else if (ok && pane == 2)
        paneTheme = 1;
}

void CQuorbinApp::SetWindowTheme(int theme, int pane)
{
    QSettings profile(QString::fromStdString(GetProfilePath()), QSettings::IniFormat);
    profile.setValue(QStringLiteral("WindowTheme/theme"), theme);
    profile.setValue(QStringLiteral("WindowTheme/pane"), pane);
}

void CQuorbinApp::OnChangePassword()
{
    CDlgAddUser dialog(m_pMainWnd.get());
    dialog.SetEditMode();
    dialog.m_strUser = m_strUser;
    dialog.m_strRole = UserList::RoleText(m_strRole);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Config* users = GetUserConfig();
    if (!UserList::SetPassword(*users, m_strUser, dialog.m_strAccepted, GetUserKey())) {
        MessageBox("用户口令不能加密保存，设置未保存!");
        return;
    }
    (void)SaveSettingsFile(*users);
}

void CQuorbinApp::OnUserManage()
{
    CDlgUserManage dialog(*GetUserConfig(), m_strUser, GetUserKey(), m_pMainWnd.get());
    dialog.exec();
}

void CQuorbinApp::OnAutoUpdate()
{
    if (MessageBox("升级前需要先关闭本程序，继续升级吗？", "提示", MB_YESNO) != IDYES)
        return;
    // The updater is a program of the deployment; it is started in its own
    // folder, and whether it ran is not checked.
    const std::string folder = GetProgramFolder() + "/zvupdate";
    const std::string program = folder + "/zvupdate";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0)
        (void)::waitpid(pid, nullptr, WNOHANG);
    posix_spawn_file_actions_destroy(&actions);
    if (m_pMainWnd)
        m_pMainWnd->close();
}
