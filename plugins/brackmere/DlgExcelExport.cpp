/*
 * Shows a modal dialog that turns one period's tables into one workbook per unit. The constructor
 * builds the widgets, splits the task path into folder and name, and fills the tree with databases
 * and their periods. The start button runs the export: it checks the output folder, the chosen
 * period and the template in that order, then hands each unit key to a CExcelExporter together
 * with one opened template. A refused check shows a message and leaves the dialog open, so the
 * user can correct the entry and start again.
 */
#include "plugins/brackmere/DlgExcelExport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/fileutil/ui/DirectoryDialog.h"
#include "common/xlsx/TemplateFiller.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/brackmere/ExcelExporter.h"
#include "plugins/template/ConvertData.h"
#include "plugins/template/PercentProgressBar.h"
#include "plugins/template/PluginEntry.h"

namespace Brackmere {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A period folder: a year, a year and a month, or the one-off "data".
bool IsPeriodFolder(const std::string& name)
{
    // The length is checked before the digits: "2026" and "202611" pass, "20261" does not. The
    // month's range is not looked at, and "data" has to match in lower case.
    if (name == "data")
        return true;
    if (name.size() != 4 && name.size() != 6)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return Text::IsAsciiDigit(c); });
}

// Drops trailing separators of either kind, so "/out//" becomes "/out". The size test keeps a lone
// "/" from shrinking to an empty text, which OnStart would report as no folder given.
std::string Trimmed(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

class CDlgExcelExport : public QDialog {
public:
    CDlgExcelExport(const std::string& taskPath, const std::string& periodFolder, const std::string& workbook)
        : m_period(periodFolder), m_workbook(workbook)
    {
        // The object names are the handles by which the tests find the dialog and its controls, so
        // renaming one breaks them.
        setObjectName(QStringLiteral("448"));
        setWindowTitle(QStringLiteral("上报Excel数据"));
        setFont(QFont(QStringLiteral("宋体"), 9));
        m_tree = new QTreeWidget(this);
        m_tree->setObjectName(QStringLiteral("1000"));
        m_tree->setHeaderHidden(true);
        m_folder = new QLineEdit(this);
        m_folder->setObjectName(QStringLiteral("1379"));
        auto* browse = new QPushButton(this);
        browse->setObjectName(QStringLiteral("1382"));
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("1384"));
        m_where = new QLabel(this);
        m_where->setObjectName(QStringLiteral("1385"));
        m_time = new QLabel(this);
        m_time->setObjectName(QStringLiteral("1386"));
        m_progress = new ZvTemplate::CPercentProgressBar(this);
        m_progress->setObjectName(QStringLiteral("1013"));
        m_progress->setMinimumHeight(18);
        m_progress->setVisible(false);
        m_start = new QPushButton(QStringLiteral("开始"), this);
        m_start->setObjectName(QStringLiteral("1"));
        auto* close = new QPushButton(QStringLiteral("关闭"), this);
        close->setObjectName(QStringLiteral("2"));

        auto* group = new QGroupBox(this);
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("状态："), group), 0, 0);
        grid->addWidget(m_status, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("位置："), group), 1, 0);
        grid->addWidget(m_where, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("时间："), group), 2, 0);
        grid->addWidget(m_time, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("进度："), group), 3, 0);
        grid->addWidget(m_progress, 3, 1);
        grid->setColumnStretch(1, 1);
        auto* folderRow = new QHBoxLayout;
        folderRow->addWidget(m_folder, 1);
        folderRow->addWidget(browse);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_start);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("选择要上报的数据："), this));
        layout->addWidget(m_tree, 1);
        layout->addWidget(new QLabel(QStringLiteral("请输入此传出文件的名称(&T)："), this));
        layout->addLayout(folderRow);
        layout->addWidget(new QLabel(QStringLiteral("单击“开始”，开始传出"), this));
        layout->addWidget(group);
        layout->addLayout(buttons);
        resize(420, 460);

        QObject::connect(browse, &QPushButton::clicked, this, [this] {
            std::string path;
            if (getDirectory(path))
                m_folder->setText(Q(path));
        });
        // OnStart runs through GuardEntry, the wrapper the plug-in's entry uses too. The 0 only
        // gives the wrapped call a result, which the lambda drops.
        QObject::connect(m_start, &QPushButton::clicked, this, [this] {
            ZvTemplate::GuardEntry([this] {
                OnStart();
                return 0;
            });
        });
        QObject::connect(close, &QPushButton::clicked, this, &QDialog::reject);

        // Both separators count. Without one there is no task folder to search, so the tree stays
        // empty and the start button stays disabled.
        const std::size_t cut = taskPath.find_last_of("/\\");
        if (cut == std::string::npos) {
            m_taskName = taskPath;
            m_start->setEnabled(false);
        } else {
            m_taskFolder = taskPath.substr(0, cut);
            m_taskName = taskPath.substr(cut + 1);
            // Cuts at the last dot only: "a.b.c" gives "a.b". The folder part is already split
            // off, so a dot in a folder name does no harm.
            if (std::size_t dot = m_taskName.rfind('.'); dot != std::string::npos)
                m_taskName.resize(dot);
            // Needs m_tree, m_taskFolder and m_taskName, so it comes after all three are set.
            BuildTree();
        }
    }

private:
    // Builds three levels: task, database, period. Only period items carry a path under
    // Qt::UserRole, and CheckPeriod relies on that to tell them from the two levels above.
    void BuildTree()
    {
        auto* root = new QTreeWidgetItem(m_tree, {Q(m_taskName)});
        for (const std::string& database : ZvTemplate::SortedSubFolders(m_taskFolder)) {
            const std::string folder = m_taskFolder + "/" + database;
            // A subfolder counts as a database only if it holds a "*_0.dbf" file, because the
            // export takes its unit keys from the first of these.
            if (Text::EqualsNoCase(database, "temp") || FirstKeyedTable(folder).empty())
                continue;
            auto* item = new QTreeWidgetItem(root, {Q(database)});
            for (const std::string& period : ZvTemplate::SortedSubFolders(folder)) {
                if (!IsPeriodFolder(period))
                    continue;
                const std::string path = folder + "/" + period;
                auto* child = new QTreeWidgetItem(item, {Q(ZvTemplate::PeriodFolderLabel(period))});
                child->setData(0, Qt::UserRole, Q(path));
                // Compares the texts, ignoring ASCII case and trailing separators. A current
                // period spelled with another path prefix is therefore not preselected.
                if (Text::EqualsNoCase(Trimmed(path), Trimmed(m_period))) {
                    m_tree->setCurrentItem(child);
                    child->setSelected(true);
                }
            }
        }
        m_tree->expandAll();
    }

    // The chosen period folder, or a message and false.
    bool CheckPeriod(std::string& period)
    {
        QTreeWidgetItem* item = m_tree->currentItem();
        // An item can be current without being selected, for instance after the selection is
        // cleared, so both are required.
        if (!item || !item->isSelected()) {
            MessageBox("请选择一个任务");
            return false;
        }
        period = item->data(0, Qt::UserRole).toString().toStdString();
        if (period.empty()) {
            MessageBox("该任务有多个数据库，请选择一个数据库");
            return false;
        }
        std::error_code ec;
        if (!fs::is_directory(period, ec)) {
            MessageBox("数据库不存在");
            return false;
        }
        // BuildTree stores "<task folder>/<database>/<period>", so the parent is the database
        // folder. Both folders are checked because the export opens the cover table from one and
        // the remaining tables from the other.
        const std::string database = fs::path(period).parent_path().string();
        if (ZvTemplate::IsFolderTableHeld(period) || ZvTemplate::IsFolderTableHeld(database)) {
            MessageBox("不能打开数据库,其他程序正在访问。首先关闭正在访问该数据库的所有程序");
            return false;
        }
        return true;
    }

    // A path ending in ".xls" is read as the workbook ".xlsx" beside it.
    std::string TemplatePath() const
    {
        // With an error code, is_regular_file answers false for a missing file instead of
        // throwing. "/t/a.xls" becomes "/t/a.xlsx" only if that file exists; otherwise the path
        // stays as it is, and OnStart refuses it for its ending.
        std::error_code ec;
        const std::string& path = m_workbook;
        if (path.size() > 4 && Text::EqualsNoCase(path.substr(path.size() - 4), ".xls") &&
            fs::is_regular_file(path + "x", ec))
            return path + "x";
        return path;
    }

    void OnStart()
    {
        std::string folder = Trimmed(m_folder->text().toStdString());
        if (folder.empty()) {
            MessageBox("请指定上报数据文件");
            return;
        }
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            MessageBox("请指定一个已经存在的路径");
            return;
        }
        std::string period;
        if (!CheckPeriod(period))
            return;
        const std::string path = TemplatePath();
        Xlsx::TemplateFiller filler;
        std::string reason;
        // The size test has to stand before substr: with fewer than five characters, size() - 5
        // would wrap around and substr would throw. Open comes last, so only an existing file with
        // the right ending is read.
        if (!fs::is_regular_file(path, ec) || path.size() < 5 ||
            !Text::EqualsNoCase(path.substr(path.size() - 5), ".xlsx") || !filler.Open(path, reason)) {
            MessageBox(Format("模板文件%s不存在或不是.xlsx格式!", path.c_str()));
            return;
        }
        m_status->setText(QStringLiteral("生成上报数据"));
        m_where->setText(Q(folder));
        m_time->setText(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        const std::string database = fs::path(period).parent_path().string();
        if (!m_keysLoaded) {
            m_keys = CExcelExporter::ReadUnitKeys(database);
            m_keysLoaded = true;
        }
        // A local object, so its destructor closes the tables on each early return below.
        CExcelExporter exporter;
        if (!exporter.OpenTables(database, period)) {
            MessageBox("打开数据库失败");
            return;
        }
        // Qt stacks override cursors, so each set needs one restore on every way out, including
        // the return for an empty key list.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_keys.empty()) {
            QApplication::restoreOverrideCursor();
            MessageBox("没有数据要上报");
            return;
        }
        m_progress->setVisible(true);
        m_progress->SetRange(0, static_cast<int>(m_keys.size()));
        m_progress->SetStep(1);
        m_progress->SetPos(0);
        int failed = 0;
        // A failed unit is reported and counted, but the loop goes on with the next one. The
        // progress bar steps either way, so it reaches its end after the last key.
        for (const std::string& key : m_keys) {
            m_status->setText(Q(Format("生成%s单位上报数据", key.c_str())));
            // For example "/out", "演示报表" and "110000" give "/out/演示报表_110000.xlsx". The key is not
            // checked here; ExportUnit refuses an unfit one before the path is used.
            const std::string output = folder + "/" + m_taskName + "_" + key + ".xlsx";
            if (!exporter.ExportUnit(filler, key, output, reason)) {
                ++failed;
                // The wait cursor is lifted while the message shows and set again afterwards,
                // which keeps the restore after the loop balanced.
                QApplication::restoreOverrideCursor();
                MessageBox(Format("倒出%s单位出错", key.c_str()));
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            m_progress->StepIt();
        }
        // Closed here rather than at the end of the scope, so the tables are no longer open while
        // the final message shows.
        exporter.CloseTables();
        QApplication::restoreOverrideCursor();
        if (failed == 0)
            MessageBox("导数成功");
        else
            MessageBox(Format("导数完成，%d个单位出错", failed));
    }

    // Used only to preselect a tree item; the export works on the period chosen in the tree.
    std::string m_period;
    std::string m_workbook;
    std::string m_taskFolder;
    // Without folder and extension; it labels the tree's root and begins each output file name.
    std::string m_taskName;
    std::vector<std::string> m_keys;
    bool m_keysLoaded = false;
    // The widgets are children of the dialog and Qt deletes them with it, so these pointers are
    // never deleted here.
    QTreeWidget* m_tree;
    QLineEdit* m_folder;
    QLabel* m_status;
    QLabel* m_where;
    QLabel* m_time;
    ZvTemplate::CPercentProgressBar* m_progress;
    QPushButton* m_start;
};

}  // namespace

// Blocks until the dialog is closed. The exec result is dropped, so the caller does not learn
// whether anything was exported.
void RunExcelExport(const std::string& taskPath, const std::string& periodFolder, const std::string& workbook)
{
    CDlgExcelExport dialog(taskPath, periodFolder, workbook);
    (void)dialog.exec();
}

}  // namespace Brackmere
