/*
 * Lists one folder's files with size, type and time, and lets the user sort, open or delete them.
 * Refresh rebuilds the rows and, in step with them, the vector of full paths; each row keeps the
 * index of its path. Selection, deletion and double click go through that index, so they still
 * find the right file after sorting. Deleting ends in another Refresh, which makes all earlier
 * indexes and row pointers invalid.
 */
#include "report/ui/FolderList.h"

#include <filesystem>
#include <system_error>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>

#include "platform/text/Format.h"
#include "platform/types/Time.h"
#include "platform/ui/MessageSink.h"

namespace {

constexpr int kFileListPathRole = Qt::UserRole;
constexpr int kFileListSortRole = Qt::UserRole + 1;

// Sizes sort as numbers and times as times, the rest as text.
class FileRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the raw numbers that Refresh stores beside the displayed text, bytes for the size
    // and seconds for the time. As text, "10" would come before "9". A new column holding numbers
    // needs its own sort value and a place in this test.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 1 || column == 3)
            return data(column, kFileListSortRole).toLongLong() < other.data(column, kFileListSortRole).toLongLong();
        return text(column) < other.text(column);
    }
};

}  // namespace

CFolderList::CFolderList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    BuildDefaultColumns();
    header()->setSectionsClickable(true);
    // A click only works out the direction; the sorting goes through the virtual SortList, so an
    // override also governs clicks on the header.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool ascending = !(sortColumn() == column && header()->sortIndicatorOrder() == Qt::AscendingOrder);
        (void)SortList(column, ascending);
    });
}

CFolderList::~CFolderList() = default;

void CFolderList::BuildDefaultColumns()
{
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"), QStringLiteral("修改日期")});
    const int widths[] = {280, 80, 150, 120};
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, widths[column]);
}

void CFolderList::ShowFolder(const char* folder)
{
    m_strFolder = folder ? folder : "";
    Refresh();
}

// Rows and paths are cleared together before the empty-folder check, so an empty folder leaves a
// blank list. New rows come in name order, whatever column was sorted before.
void CFolderList::Refresh()
{
    clear();
    m_paths.clear();
    std::string folder = m_strFolder;
    // "/data/in//" becomes "/data/in", while the size test keeps the root "/" from being reduced
    // to nothing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return;
    const QFileInfoList files = QDir(QString::fromStdString(folder))
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        const std::string path = file.absoluteFilePath().toStdString();
        const CTime modified(file.lastModified().toSecsSinceEpoch());
        auto* row = new FileRow(this);
        row->setText(0, QString::fromStdString(m_shell.GetDisplayName(path.c_str())));
        row->setIcon(0, CCJShell::GetIcon(path));
        row->setText(1, QString::fromStdString(FormatFileSize(file.size())));
        row->setData(1, kFileListSortRole, static_cast<qlonglong>(file.size()));
        row->setText(2, QString::fromStdString(m_shell.GetFileType(path.c_str())));
        row->setText(3, QString::fromStdString(FormatLastWriteTime(&modified)));
        row->setData(3, kFileListSortRole, static_cast<qlonglong>(modified.GetTime()));
        // Must run before the push_back: the vector's size at this moment is the index the path is
        // about to get, 0 for the first row.
        row->setData(0, kFileListPathRole, static_cast<qulonglong>(m_paths.size()));
        m_paths.push_back(path);
    }
}

// Adds to the list without clearing it, so a caller that reuses a list gets the earlier entries
// too. The order is that of the rows as now sorted.
void CFolderList::GetSelFiles(std::list<std::string>& files)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        const auto index = row->data(0, kFileListPathRole).toULongLong();
        if (row->isSelected() && index < m_paths.size())
            files.push_back(m_paths[index]);
    }
}

void CFolderList::DoDeleteSelFiles()
{
    std::list<std::string> files;
    GetSelFiles(files);
    if (files.empty())
        return;
    if (MessageBox(Format("确实要删除所选的%d个文件吗?", static_cast<int>(files.size())), {}, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // The paths were copied out beforehand, so nothing here depends on the rows. The overload with
    // an error code does not throw on a file system error, so one failure does not stop the rest.
    // It also returns false for a file that has already vanished, and the message then appears for
    // it as well.
    for (const std::string& file : files) {
        std::error_code error;
        if (!std::filesystem::remove(file, error))
            MessageBox(Format("不能删除文件%s", file.c_str()), {}, MB_ICONERROR);
    }
    // Also needed after failures, since some of the files may be gone.
    Refresh();
}

bool CFolderList::SortList(int column, bool ascending)
{
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
    return true;
}

void CFolderList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    // The base class has handled the click by now. A click below the last row finds no item and
    // opens nothing.
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (row == nullptr)
        return;
    const auto index = row->data(0, kFileListPathRole).toULongLong();
    if (index < m_paths.size())
        (void)m_shell.ShellExec(m_paths[index].c_str());
}
