/*
 * Runs the two-page wizard in which a user picks a database or period of a source task and has a
 * converter load it into the target period. The first page builds a tree from the folders beside
 * the source task file and lets only a leaf through whose tables can be opened. The second page
 * reads that choice, runs the converter once and shows the log it wrote. Next on the second page
 * never turns the page: a refused run can be tried again, a finished one leaves only the finish
 * button. The converter and the setup belong to the caller and must outlive the sheet.
 */
#include "plugins/template/ConvertData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizardPage>

#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/WizardSheet.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/PercentProgressBar.h"
#include "plugins/template/PluginEntry.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

namespace ZvTemplate {
namespace {

namespace fs = std::filesystem;

// Texts are UTF-8 inside this code; the log file, which is GBK, is converted before it comes here.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The conversion's sheet: the wizard sheet without a caption.
class CConvertData : public CWizardSheet {
public:
    CConvertData() { setWindowTitle(QString()); }
};

// The table name of a folder's first "*.dbf" file (its title cut before
// the last "_"); empty when the folder has none.
std::string FirstTableOf(const std::string& folder)
{
    std::vector<std::string> leaves;
    std::error_code ec;
    // With an error code, a missing or unreadable folder simply yields no entries, and the result
    // is empty instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string leaf = entry.path().filename().string();
        // The length test leaves out a file called just ".dbf", which would give an empty table
        // name.
        if (entry.is_regular_file(ec) && leaf.size() > 4 && Text::EqualsNoCase(leaf.substr(leaf.size() - 4), ".dbf"))
            leaves.push_back(leaf);
    }
    if (leaves.empty())
        return {};
    // The smallest name is taken because directory order is not fixed; the same folder thus gives
    // the same table each time. "T01_0.dbf" becomes "T01_0" and then "T01"; a title without "_" is
    // kept whole.
    std::string title = *std::min_element(leaves.begin(), leaves.end());
    title.resize(title.size() - 4);
    std::size_t cut = title.rfind('_');
    return cut == std::string::npos ? title : title.substr(0, cut);
}

// Whether another program holds the table: it does not open.
bool TableIsHeld(const std::string& folder)
{
    // A single table stands for the whole folder. A folder without tables has nothing to hold and
    // counts as free.
    const std::string name = FirstTableOf(folder);
    if (name.empty())
        return false;
    MnDatabase table;
    try {
        // The only test is whether the table opens, so every failure, thrown or returned, counts
        // as held and keeps the conversion from starting.
        if (!table.Open(folder.c_str(), name.c_str()))
            return true;
    } catch (const std::exception&) {
        return true;
    }
    (void)table.Close();
    return false;
}

std::vector<std::string> SubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec))
            names.push_back(entry.path().filename().string());
    // Names are compared in GBK byte order, so 旧库 comes before 演示数据 in the tree.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Text::GbkCompare(a, b) < 0; });
    return names;
}

// Tells a database folder from others: "T01_0.dbf" qualifies it, in any letter case, while
// "T01.dbf" does not.
bool HoldsKeyedTable(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string leaf = entry.path().filename().string();
        if (leaf.size() > 6 && Text::EqualsNoCase(leaf.substr(leaf.size() - 6), "_0.dbf"))
            return true;
    }
    return false;
}

// The page that chooses the source. Chosen() has a value only after validatePage has let a folder
// through, so the second page reads it when it runs and not when it is built.
class CPageSelectTask : public QWizardPage {
public:
    CPageSelectTask(CConvertData& sheet, const ConvertDataSetup& setup) : m_sheet(sheet), m_setup(setup)
    {
        setObjectName(QStringLiteral("107"));
        setTitle(Q(setup.selectCaption));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(Q(setup.selectPrompt), this);
        m_tree = new QTreeWidget(this);
        m_tree->setObjectName(QStringLiteral("1285"));
        m_tree->setHeaderHidden(true);
        auto* search = new QPushButton(QStringLiteral("搜索任务"), this);
        search->setObjectName(QStringLiteral("1374"));
        search->setVisible(false);
        search->setEnabled(false);
        connect(search, &QPushButton::clicked, this, [this] { BuildTree(); });
        // Unticked: ticked, one click through would empty the whole period
        // and the cover of every unit, also of those not chosen.
        m_clear = new QCheckBox(QStringLiteral("清除当前所有数据"), this);
        m_clear->setObjectName(QStringLiteral("1044"));
        m_clear->setVisible(setup.showClear);
        layout->addWidget(label);
        layout->addWidget(m_tree, 1);
        layout->addWidget(search);
        layout->addWidget(m_clear);
    }

    // Splits the source path at its last separator of either kind: "/x/demo2025/demo2025.kvt"
    // gives the folder "/x/demo2025" and the name "demo2025".
    void initializePage() override
    {
        const std::string& path = m_setup.sourcePath;
        std::size_t cut = path.find_last_of("/\\");
        // Without a separator the whole path is taken as the folder and the name stays empty,
        // which disables next below.
        if (cut == std::string::npos) {
            m_sourceFolder = path;
            m_sourceName.clear();
        } else {
            m_sourceFolder = path.substr(0, cut);
            m_sourceName = path.substr(cut + 1);
            if (std::size_t dot = m_sourceName.rfind('.'); dot != std::string::npos)
                m_sourceName.resize(dot);
        }
        // Trailing separators go, so that joined paths and the comparison in validatePage agree; a
        // lone "/" is kept.
        while (m_sourceFolder.size() > 1 && (m_sourceFolder.back() == '/' || m_sourceFolder.back() == '\\'))
            m_sourceFolder.pop_back();
        // Must follow the split, because the tree reads the folder and shows the name.
        BuildTree();
        m_sheet.SetNextEnabled(!m_sourceName.empty());
    }

    // QWizard calls this on next; returning false keeps the page.
    bool validatePage() override
    {
        QTreeWidgetItem* item = m_tree->currentItem();
        // In Qt an item can be current without being selected, so both are required before it
        // counts as a choice.
        if (!item || !item->isSelected()) {
            MessageBox("请选择一个任务", "", MB_OK);
            return false;
        }
        // The child test comes first in effect: a database with both a "time" folder and periods
        // carries a path, yet a period must be chosen below it.
        if (item->childCount() > 0 || item->data(0, Qt::UserRole).toString().isEmpty()) {
            MessageBox("该任务有多个数据库，请选择一个数据库", "", MB_OK);
            return false;
        }
        const std::string folder = item->data(0, Qt::UserRole).toString().toStdString();
        // The period's tables, and the cover in the database folder above.
        const std::string database = fs::path(folder).parent_path().string();
        // Both folders are tested because the conversion can touch tables in each. The comparison
        // leaves the parent out when it is the task folder itself, which is no database.
        if (TableIsHeld(folder) || (database != m_sourceFolder && TableIsHeld(database))) {
            MessageBox("选中的任务正在打开，请先关闭该任务!", "打开任务错误", MB_OK | MB_ICONERROR);
            return false;
        }
        m_chosen = folder;
        return true;
    }

    // The setup is asked as well, so a hidden box can never request clearing.
    bool ClearFirst() const { return m_setup.showClear && m_clear->isChecked(); }
    const std::string& Chosen() const { return m_chosen; }

private:
    // Rebuilds the tree from the disk. It clears first, so running it again does not double the
    // entries.
    void BuildTree()
    {
        m_tree->clear();
        DfFhTaskInfo task;
        task.init(m_setup.sourcePath.c_str());
        // This may be null; then only "data" and "time" folders are accepted below.
        std::unique_ptr<CTaskTimeManager> periods = task.getTaskTimeManager();
        struct Database {
            std::string name;
            std::string path;  // the database itself, when it has a "time" folder
            std::vector<std::pair<std::string, std::string>> periods;  // label, path
        };
        std::vector<Database> databases;
        for (const std::string& name : SubFolders(m_sourceFolder)) {
            const std::string folder = m_sourceFolder + "/" + name;
            // Skips hidden folders, "temp" in any letter case, and folders without a keyed table.
            if (name.empty() || name[0] == '.' || Text::EqualsNoCase(name, "temp") || !HoldsKeyedTable(folder))
                continue;
            Database database{name, {}, {}};
            for (const std::string& period : SubFolders(folder)) {
                const std::string path = folder + "/" + period;
                // "time" becomes the path of the database itself. It makes the database selectable
                // only when no period is listed below it.
                if (period == "time") {
                    database.path = path;
                    continue;
                }
                // Folders the task's period manager does not read are no
                // periods of the task.
                if (period != "data" && (!periods || !periods->getTaskTime(period.c_str())))
                    continue;
                // The label is for display only; the path is what validatePage later hands on.
                database.periods.emplace_back(PeriodFolderLabel(period), path);
            }
            // A database with neither "time" nor a period would be a leaf without a path, so it is
            // not listed.
            if (!database.path.empty() || !database.periods.empty())
                databases.push_back(std::move(database));
        }
        // The tree stays empty then, and next answers with the request to choose a task.
        if (databases.empty())
            return;
        auto* root = new QTreeWidgetItem(m_tree, {Q(m_sourceName)});
        for (const Database& database : databases) {
            auto* item = new QTreeWidgetItem(root, {Q(database.name)});
            // Stays empty for a database without "time"; such an item has periods below it.
            item->setData(0, Qt::UserRole, Q(database.path));
            for (const auto& [label, path] : database.periods) {
                auto* period = new QTreeWidgetItem(item, {Q(label)});
                period->setData(0, Qt::UserRole, Q(path));
            }
        }
        root->setExpanded(true);
    }

    CConvertData& m_sheet;
    const ConvertDataSetup& m_setup;
    QTreeWidget* m_tree;
    QCheckBox* m_clear;
    std::string m_sourceFolder;
    std::string m_sourceName;
    std::string m_chosen;
};

// The page that runs the converter. It borrows the sheet, the converter, the setup and the first
// page, and owns only its widgets and the record list.
class CPageConvertData : public QWizardPage {
public:
    CPageConvertData(CConvertData& sheet, CDataConverter& loader, const ConvertDataSetup& setup,
                     const CPageSelectTask& task)
        : m_sheet(sheet), m_loader(loader), m_setup(setup), m_task(task)
    {
        setObjectName(QStringLiteral("446"));
        setTitle(Q(setup.runCaption));
        auto* layout = new QVBoxLayout(this);
        m_log = new QPlainTextEdit(this);
        m_log->setObjectName(QStringLiteral("1260"));
        m_log->setReadOnly(true);
        auto* label = new QLabel(Q(setup.runLabel), this);
        label->setAlignment(Qt::AlignCenter);
        m_progress = new CPercentProgressBar(this);
        m_progress->setObjectName(QStringLiteral("1013"));
        m_progress->setMinimumHeight(20);
        layout->addWidget(m_log, 1);
        layout->addWidget(label);
        layout->addWidget(m_progress);
    }

    void initializePage() override { m_records.clear(); }

    // "下一步" runs the conversion and stays on the page.
    bool validatePage() override
    {
        // The log is the only account of a run: without one nothing is
        // written, and after a run only "完成" is left, so the same records
        // are never loaded twice.
        const std::string planned = m_loader.LogPathFor(m_setup.periodFolder);
        // Refused before anything is loaded and before the buttons change, so the user can correct
        // the log's place and press next again, or cancel.
        if (!CanWriteLog(planned)) {
            ShowLogFailure(planned);
            return false;
        }
        m_records.clear();
        // The converter receives pointers to this page's list and progress bar for the length of
        // the run.
        m_loader.SetRecordList(&m_records);
        m_loader.SetProgress(m_progress);
        // Nothing may leave a handler of Qt's event loop.
        GuardEntry([this] { return m_loader.Run(m_task.Chosen(), m_setup.periodFolder, m_task.ClearFirst()); });
        // Taken back at once, because the converter belongs to the caller and outlives this page;
        // it would otherwise keep pointers to destroyed objects.
        m_loader.ClearProgress();
        m_loader.SetRecordList(nullptr);
        const std::string& path = m_loader.GetLogPath();
        std::string bytes;
        const bool shown = !path.empty() && ReadBytes(path, bytes);
        // Comes before the test of the log, so a run whose log cannot be read is not repeated
        // either.
        m_sheet.SetFinishOnly();
        if (!shown) {
            ShowLogFailure(path);
            return false;
        }
        // The log file holds GBK bytes, so they are converted before they are shown.
        m_log->setPlainText(Q(Text::GbkToUtf8(bytes)));
        // Called only after the log has been read and shown; it is guarded because it too runs
        // inside Qt's event loop.
        if (m_setup.afterRun)
            GuardEntry([this] {
                m_setup.afterRun();
                return 0;
            });
        // False after a completed run as well: the page has to stay so the log can be read.
        return false;
    }

private:
    void ShowLogFailure(const std::string& path) const
    {
        // Only the first "%s" is replaced, by hand. Percent signs in the path are thus not read as
        // formats, and a text without "%s" is shown as it is.
        std::string text = m_setup.logFailure;
        if (std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, path);
        MessageBox(text, "", MB_OK | MB_ICONERROR);
    }

    // Whether the run can write its log there: a path, in a folder that
    // exists and takes files, where no folder or other file kind stands.
    static bool CanWriteLog(const std::string& path)
    {
        if (path.empty())
            return false;
        // A file that does not exist yet is no error here; its status just says that it does not
        // exist.
        std::error_code ec;
        const fs::path file(path);
        const fs::file_status status = fs::status(file, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            return false;
        // A bare file name has an empty parent, which is no folder, so it is refused. An existing
        // log must itself be writable, besides its folder.
        const fs::path folder = file.parent_path();
        return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0 &&
               (!fs::exists(status) || ::access(file.c_str(), W_OK) == 0);
    }

    // Appends to bytes, so the caller passes an empty string. Only a regular file is opened.
    static bool ReadBytes(const std::string& path, std::string& bytes)
    {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            return false;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        // fread returns 0 at the end and on an error alike, so the error flag is asked, and before
        // the file is closed.
        const bool ok = !std::ferror(file);
        std::fclose(file);
        return ok;
    }

    CConvertData& m_sheet;
    CDataConverter& m_loader;
    const ConvertDataSetup& m_setup;
    const CPageSelectTask& m_task;
    QPlainTextEdit* m_log;
    CPercentProgressBar* m_progress;
    // Filled by the converter during a run; it must stay in place while the converter holds its
    // address.
    std::vector<std::uint32_t> m_records;
};

}  // namespace

std::string PeriodFolderLabel(const std::string& name)
{
    // The length is tested first, so the offset of 4 stays inside the text. "200503" leaves "03",
    // which is 3, and becomes "2005年03月"; "20050" leaves "0" and falls through to the whole-year
    // label.
    if (name.size() > 4 && std::atoi(name.c_str() + 4) != 0)
        return Format("%s年%s月", name.substr(0, 4).c_str(), name.substr(4).c_str());
    return Format("%s全年", name.c_str());
}

std::vector<std::string> SortedSubFolders(const std::string& folder) { return SubFolders(folder); }

bool IsFolderTableHeld(const std::string& folder) { return TableIsHeld(folder); }

// Blocks until the wizard closes and returns the sheet's own result. Both pages keep references to
// the setup, so it must not be changed or destroyed meanwhile.
int RunConvertData(CDataConverter& loader, const ConvertDataSetup& setup)
{
    CConvertData sheet;
    // An empty caption shows the program's file name on Linux desktops:
    // the sheet is named after what it does.
    sheet.setWindowTitle(QString::fromStdString(setup.runCaption));
    // QWizard takes ownership of added pages, so neither is deleted here. This page is made first
    // because the second keeps a reference to it.
    auto* task = new CPageSelectTask(sheet, setup);
    sheet.addPage(task);
    sheet.addPage(new CPageConvertData(sheet, loader, setup, *task));
    return sheet.DoModal();
}

}  // namespace ZvTemplate
