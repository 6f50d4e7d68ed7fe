/*
 * Fills a tree widget with the contents of a folder, recursing into sub-folders, and finds entries
 * in it again by their text. Init remembers the root and starts ReadDirectory, which adds items
 * through the virtual InsertFold and InsertFile. Each item carries a folder flag and a path in its
 * data, and the lookups and static getters rely on these rather than on the icon or on children.
 */
#include "report/ui/FoldTreeCtrl.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>

namespace {

// Both roles sit on column 0. An item added without them would read as a file with an empty path.
constexpr int kFoldTreeFolderRole = Qt::UserRole;
constexpr int kFoldTreePathRole = Qt::UserRole + 1;

}  // namespace

CFoldTreeCtrl::CFoldTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
}

CFoldTreeCtrl::~CFoldTreeCtrl() = default;

// Null texts become empty ones, and a null parent means the top level. The tree owns the returned
// item, so it is valid only until the item is removed or the tree is cleared.
QTreeWidgetItem* CFoldTreeCtrl::InsertFile(const char* name, const char* path, QTreeWidgetItem* parent)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::fromUtf8(name ? name : "")});
    item->setIcon(0, QFileIconProvider().icon(QFileIconProvider::File));
    item->setData(0, kFoldTreeFolderRole, 0);
    item->setData(0, kFoldTreePathRole, QString::fromUtf8(path ? path : ""));
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CFoldTreeCtrl::InsertFold(const char* name, QTreeWidgetItem* parent)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::fromUtf8(name ? name : "")});
    item->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Folder));
    item->setData(0, kFoldTreeFolderRole, 1);
    item->setData(0, kFoldTreePathRole, QString());
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void CFoldTreeCtrl::Reset()
{
    clear();
}

// Adds to what is already shown: to replace an earlier root, call Reset first. A null, empty or
// unreadable root adds nothing, and the answer is still true.
bool CFoldTreeCtrl::Init(const char* root)
{
    m_strRoot = root ? root : "";
    ReadDirectory(m_strRoot.c_str(), nullptr);
    return true;
}

// Depth first, with folders ahead of files and each group by name. The title loses only its last
// extension, in folders too: "report.v2.txt" becomes "report.v2" and folder "data.old" becomes
// "data". The "scc" test uses the full name, before that cut.
void CFoldTreeCtrl::ReadDirectory(const char* folder, QTreeWidgetItem* parent)
{
    if (folder == nullptr || *folder == '\0')
        return;
    const QFileInfoList entries = QDir(QString::fromUtf8(folder))
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // The title: the name without its last extension.
        const QString title = name.lastIndexOf(QLatin1Char('.')) > 0 ? name.left(name.lastIndexOf(QLatin1Char('.'))) : name;
        if (entry.isDir()) {
            QTreeWidgetItem* item = InsertFold(title.toUtf8().constData(), parent);
            // A sub-folder is read by its own full path; a link to a folder
            // is shown but not followed, so that a loop cannot recurse.
            if (item && !entry.isSymLink())
                ReadDirectory(entry.absoluteFilePath().toUtf8().constData(), item);
        } else if (!name.endsWith(QLatin1String("scc"))) {
            (void)InsertFile(title.toUtf8().constData(), entry.absoluteFilePath().toUtf8().constData(), parent);
        }
    }
}

// Looks at direct children only and returns the first match. Since titles lack their extension,
// "a.doc" and "a.txt" both read "a" and the earlier one is found; the folder flag keeps a folder
// "a" apart from them.
QTreeWidgetItem* CFoldTreeCtrl::Find(const char* name, QTreeWidgetItem* parent, int folder)
{
    const QString text = QString::fromUtf8(name ? name : "");
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : topLevelItem(i);
        if (item->text(0) == text && IsFolder(item) == folder)
            return item;
    }
    return nullptr;
}

QTreeWidgetItem* CFoldTreeCtrl::FindFold(const char* name, QTreeWidgetItem* parent)
{
    return Find(name, parent, 1);
}

QTreeWidgetItem* CFoldTreeCtrl::FindFile(const char* name, QTreeWidgetItem* parent)
{
    return Find(name, parent, 0);
}

// A null item answers 0, the same as a file, so a caller that must tell them apart has to check
// for null itself.
int CFoldTreeCtrl::IsFolder(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kFoldTreeFolderRole).toInt() : 0;
}

std::string CFoldTreeCtrl::GetFilePath(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kFoldTreePathRole).toString().toStdString() : std::string();
}
