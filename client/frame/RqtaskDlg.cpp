/*
 * Shows the known tasks as rows and runs the user's commands on the selected one, whose path in
 * column 3 identifies it. The task list is read from the settings on first use and written back
 * whole when a task is opened or the dialog closes; in between the rows are the list. Rows from
 * the settings, an install, a restore or a search all enter through AddTask, which refuses
 * duplicates. The search runs on its own thread, shares two atomic flags with the dialog and posts
 * its finds to the window's thread. A second, smaller dialog asks for the search scope.
 */
#include "client/frame/RqtaskDlg.h"

#include <strings.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>

#include "client/document/settings/SettingsFile.h"
#include "client/document/settings/TaskList.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/SortedListCtrl.h"
#include "client/exchange/TaskRemoval.h"
#include "client/exchange/TaskSearch.h"
#include "client/exchange/TaskUnpack.h"
#include "client/exchange/UpLoadTaskParamSheet.h"
#include "client/exchange/ZipUtil.h"
#include "client/tableviews/DfDlgTaskLoad.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "common/fileutil/ui/DirectoryDialog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/task/DfFhTaskInfo.h"

namespace fs = std::filesystem;

// Holds the widgets the handlers reach by name. Qt's parent chain owns them, so these raw pointers
// last as long as the window and are not deleted by hand.
struct CRqtaskDlg::Window : QDialog {
    Window(CRqtaskDlg& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}
    // Escape, "退  出" and the close box: the search stops first.
    void reject() override { m_owner.CloseRequested(); }

    CRqtaskDlg& m_owner;
    CSortedListCtrl* m_pList = nullptr;
    QLabel* m_pCount = nullptr;
    QProgressBar* m_pBusy = nullptr;
    QPushButton* m_pOpen = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pInstall = nullptr;
    QPushButton* m_pBackup = nullptr;
    QPushButton* m_pRestore = nullptr;
    QPushButton* m_pSearch = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pExit = nullptr;
};

namespace {

QPushButton* AddTaskButton(QWidget* parent, QVBoxLayout* layout, const char* text, const char* id)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(id));
    // Without this, Enter would press whichever button has the focus, such as the one that
    // deletes; now it goes to the dialog's default button, "打开任务".
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

// An unset and an empty HOME both give "/", so callers get a usable start folder.
std::string TaskManagerHome()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

}  // namespace

CRqtaskDlg::CRqtaskDlg(QWidget* parent, Config* settings)
    : m_pWindow(std::make_unique<Window>(*this, parent)), m_pSettings(settings)
{
    // With neither a settings argument nor an application object the pointer stays null: the list
    // then starts empty and SaveList does nothing.
    if (!m_pSettings && CQuorbinApp::GetInstance())
        m_pSettings = CQuorbinApp::GetInstance()->GetGlobalConfig();
    Window& w = *m_pWindow;
    w.setObjectName(QStringLiteral("102"));
    w.setWindowTitle(QStringLiteral("任务管理"));
    auto* layout = new QHBoxLayout(&w);
    auto* left = new QVBoxLayout;
    w.m_pList = new CSortedListCtrl(&w);
    w.m_pList->setObjectName(QStringLiteral("1000"));
    w.m_pList->setRootIsDecorated(false);
    w.m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    w.m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    w.m_pList->setHeaderLabels({QStringLiteral("任务名称"), QStringLiteral("任务标识"), QStringLiteral("类型"),
                                QStringLiteral("位 置")});
    const int widths[4] = {140, 80, 70, 400};
    for (int c = 0; c < 4; ++c)
        w.m_pList->setColumnWidth(c, widths[c]);
    left->addWidget(w.m_pList, 1);
    w.m_pCount = new QLabel(&w);
    w.m_pCount->setObjectName(QStringLiteral("1010"));
    left->addWidget(w.m_pCount);
    layout->addLayout(left, 1);
    auto* group = new QGroupBox(&w);
    group->setObjectName(QStringLiteral("1014"));
    auto* buttons = new QVBoxLayout(group);
    w.m_pOpen = AddTaskButton(group, buttons, "打开任务", "1017");
    w.m_pOpen->setDefault(true);
    w.m_pRemove = AddTaskButton(group, buttons, "删除任务", "1018");
    w.m_pInstall = AddTaskButton(group, buttons, "装入任务", "1021");
    w.m_pBackup = AddTaskButton(group, buttons, "备份任务", "1019");
    w.m_pRestore = AddTaskButton(group, buttons, "恢复任务", "1020");
    w.m_pSearch = AddTaskButton(group, buttons, "搜  索", "1004");
    w.m_pStop = AddTaskButton(group, buttons, "停止搜索", "1005");
    w.m_pBusy = new QProgressBar(group);
    w.m_pBusy->setObjectName(QStringLiteral("1009"));
    // An empty range makes Qt show a moving busy bar, since the length of a search is not known.
    w.m_pBusy->setRange(0, 0);
    w.m_pBusy->setTextVisible(false);
    buttons->addWidget(w.m_pBusy);
    buttons->addStretch(1);
    w.m_pExit = AddTaskButton(group, buttons, "退  出", "2");
    layout->addWidget(group);
    w.resize(900, 420);

    QObject::connect(w.m_pOpen, &QPushButton::clicked, &w, [this] { OnOpen(); });
    QObject::connect(w.m_pList, &QTreeWidget::itemDoubleClicked, &w, [this] {
        // The open button is disabled during a search, but a double click on a row does not pass
        // through it and needs its own check.
        if (!IsSearching())
            OnOpen();
    });
    QObject::connect(w.m_pRemove, &QPushButton::clicked, &w, [this] { OnRemove(); });
    QObject::connect(w.m_pInstall, &QPushButton::clicked, &w, [this] { OnInstall(); });
    QObject::connect(w.m_pBackup, &QPushButton::clicked, &w, [this] { OnBackup(); });
    QObject::connect(w.m_pRestore, &QPushButton::clicked, &w, [this] { OnRestore(); });
    QObject::connect(w.m_pSearch, &QPushButton::clicked, &w, [this] { OnSearch(); });
    // Only raises the flag and returns, so the window stays responsive; the buttons change when
    // the thread has ended and OnSearchEnded arrives.
    QObject::connect(w.m_pStop, &QPushButton::clicked, &w, [this] { m_bStop = true; });
    QObject::connect(w.m_pExit, &QPushButton::clicked, &w, [this] { CloseRequested(); });
}

// The thread uses this object and its window, so it must end before either goes; destroying a
// std::thread that is still joinable would also terminate the program. Queued calls not yet
// delivered are dropped by Qt with the window.
CRqtaskDlg::~CRqtaskDlg()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QDialog* CRqtaskDlg::GetSafeHwnd()
{
    // Filled once only: a second DoModal on the same object keeps the rows as they are and does
    // not read the settings again.
    if (!m_bInitialised)
        OnInitDialog();
    return m_pWindow.get();
}

int CRqtaskDlg::DoModal()
{
    GetSafeHwnd();
    return m_pWindow->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CRqtaskDlg::OnInitDialog()
{
    m_bInitialised = true;
    m_bStop = false;
    m_bSearching = false;
    Window& w = *m_pWindow;
    w.m_pList->clear();
    if (m_pSettings) {
        const std::string current = m_pSettings->GetString("currenttask", "");
        for (const std::string& path : ReadTaskList(*m_pSettings)) {
            // The error_code overload keeps an unreachable path from throwing. A skipped path gets
            // no row, and as SaveList writes only the rows, it also leaves the stored list at the
            // next save.
            std::error_code ec;
            if (path.empty() || !fs::exists(path, ec))
                continue;
            // An entry that AddTask refuses must not move the selection. Selecting the current
            // task lets "打开任务" work at once.
            if (AddTask(path) == 0 && path == current) {
                QTreeWidgetItem* row = w.m_pList->topLevelItem(w.m_pList->topLevelItemCount() - 1);
                w.m_pList->setCurrentItem(row);
            }
        }
    }
    UpdateCount();
    UpdateButtons();
}

// Must run on the window's thread because it reads and changes the list widget. The task file is
// read first, so a file without ID or name is refused with 1 even when its path is listed.
int CRqtaskDlg::AddTask(const std::string& path)
{
    DfFhTaskInfo info;
    info.init(path.c_str());
    if (info.getTaskID().empty() || info.getName().empty())
        return 1;
    CSortedListCtrl* list = m_pWindow->m_pList;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (::strcasecmp(list->topLevelItem(i)->text(3).toStdString().c_str(), path.c_str()) == 0)
            return 2;
    auto* row = new QTreeWidgetItem(list);
    row->setText(0, QString::fromStdString(info.getName()));
    row->setText(1, QString::fromStdString(info.getTaskID()));
    row->setText(2, QString::fromStdString(info.getTaskType()));
    row->setText(3, QString::fromStdString(path));
    // The constructor has already put the row into the list, so the count minus 1 numbers it: 0
    // for the first row.
    CSortedListCtrl::SetItemData(row, list->topLevelItemCount() - 1);
    return 0;
}

void CRqtaskDlg::UpdateCount()
{
    m_pWindow->m_pCount->setText(
        QString::fromStdString(Format(" 共 %d 个任务。", m_pWindow->m_pList->topLevelItemCount())));
}

// Derives the whole button state from the search flag and the pick-only mode, so it has to be
// called after either changes. Pick-only leaves opening, searching and leaving; a search leaves
// just the stop button.
void CRqtaskDlg::UpdateButtons()
{
    Window& w = *m_pWindow;
    const bool searching = IsSearching();
    w.m_pOpen->setEnabled(!searching);
    for (QPushButton* button : {w.m_pRemove, w.m_pInstall, w.m_pBackup, w.m_pRestore})
        button->setEnabled(!searching && !m_bPickOnly);
    w.m_pExit->setEnabled(!searching);
    w.m_pSearch->setVisible(!searching);
    w.m_pStop->setVisible(searching);
    w.m_pBusy->setVisible(searching);
}

std::string CRqtaskDlg::SelectedPath() const
{
    const QTreeWidgetItem* row = m_pWindow->m_pList->currentItem();
    // In Qt the current row need not be selected, so both are checked. An empty result means no
    // choice, and the handlers test for that.
    return row && row->isSelected() ? row->text(3).toStdString() : std::string();
}

// Replaces the stored list with the rows in their present order. A failed save is reported but
// does not hold up the caller, which goes on to close the dialog.
void CRqtaskDlg::SaveList()
{
    if (!m_pSettings)
        return;
    std::vector<std::string> paths;
    for (int i = 0; i < m_pWindow->m_pList->topLevelItemCount(); ++i)
        paths.push_back(m_pWindow->m_pList->topLevelItem(i)->text(3).toStdString());
    WriteTaskList(*m_pSettings, paths);
    if (!SaveSettingsFile(*m_pSettings))
        MessageBox("保存任务列表失败。", {}, MB_OK | MB_ICONERROR);
}

void CRqtaskDlg::OnOpen()
{
    const std::string path = SelectedPath();
    if (path.empty()) {
        MessageBox("请先选择要打开的任务!");
        return;
    }
    // Saved here too because accept does not go through CloseRequested; tasks found by a search
    // would otherwise be lost on this way out.
    SaveList();
    m_strChosenTask = path;
    m_pWindow->accept();
}

void CRqtaskDlg::OnRemove()
{
    const std::string path = SelectedPath();
    if (path.empty()) {
        MessageBox("请先选择要删除的任务!");
        return;
    }
    if (MessageBox(" 真的从任务列表中删去本任务吗? ", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::string folder = getDirFromPath(path);
    // The second question defaults to No, so pressing Enter keeps the folder on disk.
    if (MessageBox(Format(" 是否同时从磁盘上删除? \n\n 将删除目录: %s", folder.c_str()), {},
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        // The permission check runs first, and a refusal skips the deletion. Either failure only
        // shows the message; the row below still leaves the list.
        if (!CanRemoveTaskFolder(folder, path, m_strOpenTaskDir) || !RemoveTaskFolder(folder))
            MessageBox(Format("不能删除目录%s。", folder.c_str()), {}, MB_OK | MB_ICONERROR);
    }
    CSortedListCtrl* list = m_pWindow->m_pList;
    const int index = list->indexOfTopLevelItem(list->currentItem());
    // takeTopLevelItem hands the row over to the caller, so it has to be deleted here.
    delete list->takeTopLevelItem(index);
    const int count = list->topLevelItemCount();
    // Selects the row that moved up, or the new last one: removing index 0 of 3 selects 0 again,
    // removing index 2 leaves a count of 2 and selects 1.
    if (count > 0)
        list->setCurrentItem(list->topLevelItem(index < count ? index : count - 1));
    UpdateCount();
}

void CRqtaskDlg::OnInstall()
{
    const std::string path = SelectedPath();
    std::string currentDir;
    // A selection is optional here; it only gives the wizard a folder to start from.
    if (!path.empty()) {
        DfFhTaskInfo info;
        info.init(path.c_str());
        currentDir = info.getPath();
    }
    std::string taskFile;
    if (m_runParamWizard) {
        taskFile = m_runParamWizard(currentDir);
    } else {
        CUpLoadTaskParamSheet sheet(m_pWindow.get());
        sheet.m_strCurrentTaskDir = currentDir;
        sheet.m_strOpenTaskDir = m_strOpenTaskDir;
        // Runs when the sheet wants the documents closed. The flag is set even without a callback,
        // so the owner of the dialog learns of the change either way.
        sheet.m_closeDocuments = [this] {
            m_bOpenTaskChanged = true;
            if (m_closeDocuments)
                m_closeDocuments();
        };
        (void)sheet.DoModal();
        taskFile = sheet.GetTaskFile();
        // In mode 1 a file installed into the open task's folder also counts as a change, whether
        // or not the callback above ran.
        if (sheet.m_nMode == 1 && !taskFile.empty() && !m_strOpenTaskDir.empty() &&
            getDirFromPath(taskFile) == m_strOpenTaskDir)
            m_bOpenTaskChanged = true;
    }
    // The result is ignored on purpose of the list: a task listed already keeps its single row.
    if (!taskFile.empty())
        (void)AddTask(taskFile);
    UpdateCount();
}

void CRqtaskDlg::OnBackup()
{
    const std::string path = SelectedPath();
    if (path.empty()) {
        MessageBox("请先选择要备份的任务!");
        return;
    }
    std::string target;
    if (!(m_chooseFolder ? m_chooseFolder(target) : getDirectory(target)))
        return;
    DfFhTaskInfo info;
    info.init(path.c_str());
    const std::string folder = info.getPath();
    if (!DfFhTaskInfo::IsValidFhTaskDir(folder) || !fs::is_directory(folder)) {
        MessageBox("该任务是一个有错的任务，可能已经被删除,不能下发");
        return;
    }
    // Makes the name below land inside the folder: "/bak" with a task named T1 gives
    // "/bak/T1.abk". The empty test comes first because back() on an empty string is undefined.
    if (target.empty() || target.back() != '/')
        target += '/';
    CZipUtil zip;
    zip.m_strTitle = "正在备份任务...";
    // The worker has shown why when it fails; an old backup stays as it was.
    if (zip.CompressFiles(target + info.getName() + ".abk", {"", folder + "/"}, nullptr, nullptr))
        MessageBox("任务备份完毕!");
}

void CRqtaskDlg::OnRestore()
{
    std::string file, folder;
    if (m_askRestore) {
        if (!m_askRestore(file, folder))
            return;
    } else {
        Quarne::DfDlgTaskLoad load(m_pWindow.get());
        load.m_nMode = 2;
        if (load.DoModal() != IDOK)
            return;
        file = load.m_strSourceFile;
        folder = load.m_strTargetDir;
    }
    TaskUnpackRequest request;
    request.archive = file;
    request.folder = folder;
    // Tells the restore which folder the current task uses; closeDocuments below goes along with
    // it in the same request.
    if (m_pSettings)
        request.currentTaskFolder = getDirFromPath(m_pSettings->GetString("currenttask", ""));
    request.closeDocuments = [this] {
        m_bOpenTaskChanged = true;
        if (m_closeDocuments)
            m_closeDocuments();
    };
    request.progressParent = m_pWindow.get();
    std::string taskFile;
    if (!RestoreTaskBackup(request, taskFile))
        return;
    if (!taskFile.empty())
        (void)AddTask(taskFile);
    UpdateCount();
    MessageBox("任务恢复完毕!");
}

void CRqtaskDlg::OnSearch()
{
    int scope = 0;
    std::string folder;
    if (m_askSearch) {
        if (!m_askSearch(scope, folder))
            return;
    } else {
        KsFindTaskDlg find(m_pWindow.get());
        if (find.DoModal() != IDOK)
            return;
        scope = find.m_nScope;
        folder = find.m_strFolder;
    }
    // An ended thread stays joinable until OnSearchEnded has run, and assigning to a joinable
    // std::thread terminates the program.
    if (m_thread.joinable())
        m_thread.join();
    // Flags, scope and folder are set before the thread starts. It reads scope and folder without
    // a lock, so they must not change while it runs.
    m_bStop = false;
    m_bSearching = true;
    m_nScope = scope;
    m_strSearchDir = folder;
    UpdateButtons();
    m_thread = std::thread([this] { SearchTasks(); });
}

void CRqtaskDlg::SearchTasks()
{
    QDialog* window = m_pWindow.get();
    // Called on the search thread, so it only posts. The path is captured by value because the
    // reference may be gone when the window's thread gets to it.
    const TaskSearch::Found found = [this, window](const std::string& path) {
        QMetaObject::invokeMethod(
            window,
            [this, path] {
                if (AddTask(path) == 0)
                    UpdateCount();
            },
            Qt::QueuedConnection);
    };
    if (m_nScope == 1)
        TaskSearch::SearchFolder(m_strSearchDir, m_bStop, found);
    else
        TaskSearch::Search(TaskSearch::DiskRoots(TaskManagerHome()), true, m_bStop, found);
    // Cleared before the call is posted, since OnSearchEnded joins and shows the normal buttons
    // only when no search is running. Qt delivers queued calls to one receiver in order, so the
    // rows arrive before it.
    m_bSearching = false;
    QMetaObject::invokeMethod(window, [this] { OnSearchEnded(); }, Qt::QueuedConnection);
}

void CRqtaskDlg::OnSearchEnded()
{
    // If a new search had started before this call arrived, joining would freeze the window until
    // that search ended.
    if (m_thread.joinable() && !IsSearching())
        m_thread.join();
    UpdateButtons();
    UpdateCount();
}

// Call it from the window's thread; it blocks until the search notices the flag. Joining comes
// before delivering the queued calls, as after it no further row can be posted. An OnSearchEnded
// delivered here finds nothing left to join.
void CRqtaskDlg::StopSearch()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    // The rows the thread found before it stopped are still queued.
    QCoreApplication::sendPostedEvents(m_pWindow.get(), QEvent::MetaCall);
    m_bSearching = false;
    UpdateButtons();
}

void CRqtaskDlg::CloseRequested()
{
    // Stopping first brings the last finds into the rows, so that SaveList stores them too.
    StopSearch();
    SaveList();
    // Names the base class, because the window's own reject calls this method and would recurse
    // without end.
    m_pWindow->QDialog::reject();
}

// --- KsFindTaskDlg -----------------------------------------------------------

struct KsFindTaskDlg::Window : QDialog {
    using QDialog::QDialog;
    QRadioButton* m_pAll = nullptr;
    QRadioButton* m_pFolderScope = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QPushButton* m_pBrowse = nullptr;
};

KsFindTaskDlg::KsFindTaskDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.setObjectName(QStringLiteral("3566"));
    w.setWindowTitle(QStringLiteral("查找任务并加入到列表"));
    auto* layout = new QVBoxLayout(&w);
    auto* group = new QGroupBox(QStringLiteral("选择查找范围"), &w);
    auto* inside = new QVBoxLayout(group);
    // Both radio buttons have the group box as parent, which makes Qt uncheck one when the other
    // is checked.
    w.m_pAll = new QRadioButton(QStringLiteral("整个硬盘"), group);
    w.m_pAll->setObjectName(QStringLiteral("1027"));
    w.m_pFolderScope = new QRadioButton(QStringLiteral("指定目录"), group);
    w.m_pFolderScope->setObjectName(QStringLiteral("1028"));
    w.m_pFolder = new QLineEdit(QString::fromStdString(TaskManagerHome()), group);
    w.m_pFolder->setObjectName(QStringLiteral("1183"));
    w.m_pBrowse = new QPushButton(QStringLiteral("目录"), group);
    w.m_pBrowse->setObjectName(QStringLiteral("3"));
    inside->addWidget(w.m_pAll);
    inside->addWidget(w.m_pFolderScope);
    auto* row = new QHBoxLayout;
    row->addWidget(w.m_pFolder, 1);
    row->addWidget(w.m_pBrowse);
    inside->addLayout(row);
    layout->addWidget(group);
    auto* ok = new QPushButton(QStringLiteral("开 始"), &w);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), &w);
    cancel->setObjectName(QStringLiteral("2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Keeps the scope, the radio buttons and the folder fields in step. It is copied into the
    // connections, so it captures just this, not locals of the constructor. The buttons use
    // clicked, which setChecked does not emit, so it never triggers itself.
    const auto setScope = [this](int scope) {
        m_nScope = scope;
        (scope == 1 ? m_pWindow->m_pFolderScope : m_pWindow->m_pAll)->setChecked(true);
        m_pWindow->m_pFolder->setEnabled(scope == 1);
        m_pWindow->m_pBrowse->setEnabled(scope == 1);
    };
    setScope(0);
    QObject::connect(w.m_pAll, &QRadioButton::clicked, &w, [setScope] { setScope(0); });
    QObject::connect(w.m_pFolderScope, &QRadioButton::clicked, &w, [setScope] { setScope(1); });
    QObject::connect(w.m_pBrowse, &QPushButton::clicked, &w, [this] {
        // The present text goes in as the start value; a cancelled choice leaves the field alone.
        std::string folder = m_pWindow->m_pFolder->text().toStdString();
        if (m_chooseFolder ? m_chooseFolder(folder) : getDirectory(folder))
            m_pWindow->m_pFolder->setText(QString::fromStdString(folder));
    });
    QObject::connect(ok, &QPushButton::clicked, &w, [this] {
        m_strFolder = m_pWindow->m_pFolder->text().toStdString();
        // Only scope 1 needs a folder; the return keeps the dialog open for another try. For scope
        // 0 the text is stored as well, but the search does not use it.
        if (m_nScope == 1 && m_strFolder.empty()) {
            MessageBox(" 请选择要搜索的目录. ");
            return;
        }
        m_pWindow->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &w, [this] { m_pWindow->reject(); });
}

// Defined here because the unique_ptr needs the complete Window type to delete it.
KsFindTaskDlg::~KsFindTaskDlg() = default;

// Read the results only after IDOK: m_nScope follows each click and may have changed before a
// cancel, while m_strFolder is set by the start button.
int KsFindTaskDlg::DoModal()
{
    return m_pWindow->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QDialog* KsFindTaskDlg::GetSafeHwnd() const
{
    return m_pWindow.get();
}
