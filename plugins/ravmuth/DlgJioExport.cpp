/*
 * A Qt dialog that lets the user pick one period folder of a task's databases and turns it into a
 * single package file. The constructor splits the task path, fills the tree and reads the mapping
 * into the converter that the dialog keeps; start stays disabled when the path has no folder or
 * the mapping is misplaced or unreadable. A click then goes through the output path, the chosen
 * period, a lock probe of its database, conversion into copies of the task's tables under temp,
 * packing and delivery. The package is staged under temp, so that folder is cleared last.
 */
#include "plugins/ravmuth/DlgJioExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/FileLock.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/ravmuth/JioDataConverter.h"
#include "plugins/ravmuth/JioDialogParts.h"
#include "plugins/ravmuth/JioPackager.h"
#include "plugins/ravmuth/JioPaths.h"
#include "plugins/ravmuth/JioUploadJob.h"
#include "plugins/template/ConvertData.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/PercentProgressBar.h"
#include "plugins/template/PluginEntry.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

namespace Ravmuth {

namespace fs = std::filesystem;

namespace {

// The size test asks for at least one character before the suffix: "ab_0.DBF" passes, while a file
// named just "_0.dbf" has size 6 and does not.
bool JioIsCoverName(const std::string& leaf)
{
    return leaf.size() > 6 && Text::EqualsNoCase(leaf.substr(leaf.size() - 6), "_0.dbf");
}

// A folder that cannot be opened reports through the error code and iterates as empty, so it
// counts as having no cover table.
bool JioHasCoverTable(const fs::path& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && JioIsCoverName(entry.path().filename().string()))
            return true;
    return false;
}

// Opens the database's first cover table for reading and closes it again:
// the message that stops the start, or "" when it opens. Every opener of a
// table holds it without sharing, so a lock taken elsewhere shows here.
std::string JioCoverOpenError(const fs::path& database)
{
    std::error_code ec;
    std::vector<std::string> covers;
    for (const auto& entry : fs::directory_iterator(database, ec))
        if (JioIsCoverName(entry.path().filename().string()))
            covers.push_back(entry.path().filename().string());
    // An unreadable or missing folder ends here too, because its iteration leaves the list empty.
    if (covers.empty())
        return "数据库不存在";
    // Directory iteration has no defined order; sorting makes the probe choose the same table each
    // time.
    std::sort(covers.begin(), covers.end());
    const std::string path = (database / covers.front()).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno has to be read before another call can overwrite it. The name was listed a moment
        // ago, so these codes mean that its path no longer resolves.
        if (errno == ENOENT || errno == ENOTDIR)
            return "数据库不存在";
        if (errno == EACCES || errno == EPERM)
            return "不能打开数据库,其他程序正在访问。首先关闭正在访问该数据库的所有程序";
        return "不能打开数据库!";
    }
    std::string error;
    struct stat st {};
    // A read-only open also succeeds on a directory, and the listing above checks names only, so
    // the file type is tested before the lock.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        error = "不能打开数据库!";
    else if (!FileLock::TryLockExclusive(fd))
        error = "不能打开数据库,其他程序正在访问。首先关闭正在访问该数据库的所有程序";
    else
        FileLock::Unlock(fd);
    ::close(fd);
    return error;
}

// Returns bare folder names in GBK order, or an empty list when the folder cannot be read. Links
// need their own test because is_directory follows them to their target.
std::vector<std::string> JioSortedFolders(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Text::GbkCompare(a, b) < 0;
    });
    return names;
}

class CDlgJioExport : public QDialog {
public:
    CDlgJioExport(const std::string& taskFile, const std::string& mappingFile)
    {
        setWindowTitle(QStringLiteral("上报久其格式的数据"));
        setObjectName(QStringLiteral("448"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("选择要上报的数据："), this));
        m_tree = new QTreeWidget(this);
        m_tree->setObjectName(QStringLiteral("1000"));
        m_tree->setHeaderHidden(true);
        layout->addWidget(m_tree);
        layout->addWidget(new QLabel(QStringLiteral("输出文件："), this));
        m_parts = BuildJioDialogParts(*this, *layout, "单击“开始”，开始传出");
        connect(m_parts.start, &QPushButton::clicked, this, [this] { Start(); });

        // "/data/T1/T1.tsk" gives the folder "/data/T1" and, once the extension is cut below, the
        // name "T1". With no separator, or only a leading one, the task folder stays empty and the
        // tree shows just its root.
        const std::size_t cut = taskFile.find_last_of("/\\");
        if (cut == std::string::npos || cut == 0) {
            m_taskName = taskFile;
            m_parts.start->setEnabled(false);
        } else {
            m_taskFolder = taskFile.substr(0, cut);
            m_taskName = taskFile.substr(cut + 1);
        }
        if (const std::size_t dot = m_taskName.rfind('.'); dot != std::string::npos)
            m_taskName.resize(dot);
        BuildTree(taskFile);
        // A mapping named without a folder, or by a relative path, lies in
        // the task folder.
        std::string mapping = ResolveRelative(m_taskFolder, mappingFile);
        if (!mapping.empty() && mapping.front() != '/')
            mapping = m_taskFolder + "/" + mapping;
        // The mapping has to lie under the parent of the task folder: for "/data/T1" that is
        // "/data". The tests run left to right, so a mapping outside it is not read at all.
        // CheckMappingFile does more than check: it fills m_loader with the tables that Export
        // converts later.
        const std::string parent = fs::path(m_taskFolder).parent_path().string();
        if (m_taskFolder.empty() || !IsInsideFolder(mapping, parent) ||
            m_loader.CheckMappingFile(m_taskFolder + "/", m_taskName, mapping) != 0)
            m_parts.start->setEnabled(false);
    }

private:
    // Builds the levels task, database and period. Only a period item carries a folder path in
    // UserRole, and ChoosePeriod tells periods from the upper levels by it, so a new level must
    // leave that role empty.
    void BuildTree(const std::string& taskFile)
    {
        auto* root = new QTreeWidgetItem(m_tree, QStringList(QString::fromStdString(m_taskName)));
        if (m_taskFolder.empty())
            return;
        // A folder is a period when the task's period manager reads its
        // name: a long name of some other folder beside the periods is none.
        DfFhTaskInfo task;
        task.init(taskFile.c_str());
        const std::unique_ptr<CTaskTimeManager> periods = task.getTaskTimeManager();
        for (const std::string& database : JioSortedFolders(m_taskFolder)) {
            const fs::path folder = fs::path(m_taskFolder) / database;
            // Temp is this dialog's own work folder and can hold copies of tables, so it must not
            // be offered as a database.
            if (Text::EqualsNoCase(database, "temp") || !JioHasCoverTable(folder))
                continue;
            QTreeWidgetItem* item = nullptr;
            for (const std::string& period : JioSortedFolders(folder)) {
                if (!periods || !periods->getTaskTime(period.c_str()))
                    continue;
                // The database item is made at its first recognised period, so a database without
                // periods does not appear.
                if (!item)
                    item = new QTreeWidgetItem(root, QStringList(QString::fromStdString(database)));
                auto* leaf = new QTreeWidgetItem(item, QStringList(QString::fromStdString(ZvTemplate::PeriodFolderLabel(period))));
                leaf->setData(0, Qt::UserRole, QString::fromStdString((folder / period).string()));
            }
        }
        m_tree->expandAll();
    }

    // The result is written before the database is probed, so callers may use it only when true is
    // returned.
    bool ChoosePeriod(std::string& period)
    {
        QTreeWidgetItem* item = m_tree->currentItem();
        if (!item || !item->isSelected()) {
            MessageBox("请选择一个任务");
            return false;
        }
        // The second test catches a root without children: it has nothing below it, but no path
        // either.
        if (item->childCount() > 0 || item->data(0, Qt::UserRole).toString().isEmpty()) {
            MessageBox("该任务有多个数据库，请选择一个数据库");
            return false;
        }
        period = item->data(0, Qt::UserRole).toString().toStdString();
        // The cover tables lie one level above the period: "/data/T1/DB/202403" probes
        // "/data/T1/DB".
        if (const std::string error = JioCoverOpenError(fs::path(period).parent_path()); !error.empty()) {
            MessageBox(error);
            return false;
        }
        return true;
    }

    // Whatever it builds before delivery lies under temp, so Start can clean up in one place
    // whichever return is taken.
    bool Export(const std::string& period, const JioJobRequest& request)
    {
        CWaitCursor wait;
        const std::string temp = m_taskFolder + "/temp";
        const std::string data = temp + "/Data";
        createSubdir(data + "/");
        std::error_code ec;
        // The folder is checked on disk, as the result of createSubdir is not looked at. The
        // converter writes into the copies made here, which leaves the tables in the task's own
        // Data folder as they were.
        if (!fs::is_directory(data, ec) ||
            CopyDirectory(data.c_str(), (m_taskFolder + "/Data").c_str(), data.c_str(), 1) != 0) {
            MessageBox("生成临时文件出错");
            return false;
        }
        m_loader.SetProgress(m_parts.progress);
        const std::string leaf = fs::path(period).filename().string();
        // The period number is what follows the first four characters: "202403" gives 3. A name of
        // four characters or fewer gives 1.
        m_loader.SetPeriod(leaf.size() > 4 ? std::atoi(leaf.c_str() + 4) : 1);
        (void)m_loader.Run(period, data);  // the tables it loaded are what there is
        // The packager uses the same bar next, so the loader lets go of it first.
        m_loader.ClearProgress();
        // The staging folder lies beside Data, not in it, so the package does not become part of
        // its own input.
        const std::string staging = temp + "/~Zip";
        createSubdir(staging + "/");
        const std::string package = staging + "/" + request.fileName;
        CJioPackager packager;
        if (!packager.PackFolders("Data", data, "", "", package, m_parts.progress))
            return false;
        return DeliverJio(package, request, ZvTemplate::FindInFolder(m_taskFolder, "TASKSIGN.TSK"));
    }

    void Start()
    {
        JioJobRequest request;
        if (!ReadOutputPath(m_parts, request.outputFolder, request.fileName)) {
            MessageBox("请指定上报数据文件");
            return;
        }
        std::string period;
        if (!ChoosePeriod(period))
            return;
        request.split = m_parts.split->isChecked();
        request.capacity = JioCapacityOfItem(m_parts.sizes->currentIndex());
        const std::int64_t start = QDateTime::currentMSecsSinceEpoch();
        ShowJioStart(m_parts, "生成上报数据", start);
        // This takes Export's result only when Export returns, so work cut short by an exception
        // does not count as done.
        bool done = false;
        ZvTemplate::GuardEntry([&] {
            done = Export(period, request);
            return 1;
        });
        // Runs after success and failure alike, but must stay behind Export, which delivers the
        // package out of this folder.
        dfDeleteFiles(m_taskFolder + "/temp");
        ShowJioOutcome(m_parts, done, start, QDateTime::currentMSecsSinceEpoch());
        if (done)
            MessageBox("上报数据完成");
    }

    std::string m_taskFolder;
    std::string m_taskName;
    // A member because the mapping is read in the constructor and used only at the click; each
    // further export reuses it.
    CDataConverter m_loader;
    QTreeWidget* m_tree;
    JioDialogParts m_parts;
};

}  // namespace

std::unique_ptr<QDialog> CreateJioExportDialog(const std::string& taskFile, const std::string& /*unused*/,
                                               const std::string& mappingFile)
{
    return std::make_unique<CDlgJioExport>(taskFile, mappingFile);
}

}  // namespace Ravmuth
