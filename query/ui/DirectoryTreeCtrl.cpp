/*
 * Gives the node tree its folder and template icons and its context menu. Both rest on one test,
 * whether the builder's node is a template: it picks the image and decides which delete command is
 * enabled. A chosen command leaves as a bare id through the handler, so the control itself changes
 * no nodes.
 */
#include "query/ui/DirectoryTreeCtrl.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

#include "query/DirectoryTreeBuilder.h"

namespace {

// The images of bitmap 516 that the tree uses: 0 a closed folder, 1 an open
// folder, 5 a template; the others are blank.
QPixmap DirectoryImage(int index)
{
    QStyle* style = QApplication::style();
    switch (index) {
    case 0: return style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16);
    case 1: return style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16);
    case 5: return style->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
    default: {
        // A transparent image of the same 16 by 16 size keeps the item texts aligned.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return blank;
    }
    }
}

}  // namespace

namespace Query {

CDirectoryTreeCtrl::CDirectoryTreeCtrl(QWidget* parent) : CNodeTreeCtrl(parent)
{
    QTreeWidget* tree = GetSafeHwnd();
    tree->setObjectName(QStringLiteral("103"));
    tree->setIconSize(QSize(16, 16));
    tree->setRootIsDecorated(true);
    tree->setFrameShape(QFrame::NoFrame);
    // Menu 134 is ours; the base shows only the unit menu it knows.
    SetPopupMenuID(MENU_ID);
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree,
                     [this](const QPoint& at) { OnDirectoryMenu(at); });
}

CDirectoryTreeCtrl::~CDirectoryTreeCtrl() = default;

void CDirectoryTreeCtrl::SetTreeBuilder(CDirectoryTreeBuilder* builder)
{
    SetBuilder(builder);
}

int CDirectoryTreeCtrl::GetImageIndex(const std::string& key, QTreeWidgetItem*)
{
    ITreeNodeBuilder* builder = GetTreeBuilder();
    const Node* node = builder ? builder->GetNode(key.c_str()) : nullptr;
    // A missing builder or an unknown key falls through to the closed folder.
    return node && CDirectoryTreeBuilder::IsTemplate(node) ? 5 : 0;
}

int CDirectoryTreeCtrl::GetSelectedImageIndex(const std::string& key, QTreeWidgetItem* item)
{
    return GetImageIndex(key, item) == 5 ? 5 : 1;
}

QIcon CDirectoryTreeCtrl::ItemIcon(int index)
{
    // The toolkit shows an item's selected image through the icon's
    // selected mode: the open folder for a group.
    QIcon icon(DirectoryImage(index));
    // Index 0 pairs with 1 and index 5 with itself; any other index keeps its own image in both
    // modes.
    icon.addPixmap(DirectoryImage(index == 5 ? 5 : (index == 0 ? 1 : index)), QIcon::Selected);
    return icon;
}

std::unique_ptr<QMenu> CDirectoryTreeCtrl::CreateDirectoryMenu()
{
    QTreeWidget* tree = GetSafeHwnd();
    auto menu = std::make_unique<QMenu>(tree);
    // Order here is the order in the menu.
    const std::pair<unsigned, const char*> items[] = {
        {40493, "新建"}, {40507, "删除"}, {32806, "新建组"}, {32807, "删除组"}, {32808, "重命名"}};
    // The current item decides, not the item under the pointer.
    const Node* selected = ItemNode(tree->currentItem());
    for (const auto& [id, text] : items) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        // OnDirectoryMenu reads the command id back from this data.
        action->setData(id);
        if (selected) {
            const bool isTemplate = CDirectoryTreeBuilder::IsTemplate(selected);
            // With a template selected 32807 is off; with a group selected 40507 is off. The other
            // three commands stay enabled.
            if ((id == 32807 && isTemplate) || (id == 40507 && !isTemplate))
                action->setEnabled(false);
        }
    }
    return menu;
}

void CDirectoryTreeCtrl::OnDirectoryMenu(const QPoint& at)
{
    // Built anew for each request, so the enabled states match the present selection.
    std::unique_ptr<QMenu> menu = CreateDirectoryMenu();
    // The position arrives in viewport coordinates, hence the mapping through the viewport and not
    // the tree. A dismissed menu returns null and sends nothing.
    QAction* chosen = menu->exec(GetSafeHwnd()->viewport()->mapToGlobal(at));
    if (chosen && m_onMenuCommand)
        m_onMenuCommand(chosen->data().toUInt());
}

}  // namespace Query
