/*
 * Lets the user tick nodes of a tree in a small frameless window placed at a given screen point.
 * All ticking works on one local set, shared by the tree, its icons and the context menu, and that
 * set replaces m_setSelected when the user accepts. DoModal first fills the set, then builds the
 * tree on it, fits the window to the screen and runs it. Before returning it detaches the set from
 * the tree.
 */
#include "client/units/dialogs/DlgScalarSel.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "report/ui/NodeTreeCtrl.h"

namespace {

// Bitmap 540: an empty box (0) and a ticked one (1), 13 pixels wide.
QIcon CheckImage(int index)
{
    QPixmap image(13, 13);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(28, 81, 128));
    painter.setBrush(Qt::white);
    // The outline of a 12 by 12 rectangle drawn with a one pixel pen covers 13 by 13 pixels, which
    // fills the image exactly.
    painter.drawRect(0, 0, 12, 12);
    if (index == 1) {
        painter.setPen(QPen(QColor(33, 161, 33), 2));
        painter.drawPolyline(QPolygon({QPoint(3, 6), QPoint(5, 9), QPoint(10, 3)}));
    }
    return QIcon(image);
}

// A node tree whose check state lives in the attached selection set and not in its items. The
// image index is looked up there by node code, so a change to the set needs a refresh before it
// shows.
class SelNodeTree : public Report::CNodeTreeCtrl {
public:
    SelNodeTree(QWidget* parent, ITreeNodeBuilder* builder) : CNodeTreeCtrl(parent)
    {
        SetBuilder(builder);
        SetPopupMenuID(539);
    }
    int GetImageIndex(const std::string& code, QTreeWidgetItem* /*item*/) override
    {
        // With no set attached, a node counts as not ticked, so the lookup also holds before
        // SetSelUnitSet and after it is given null.
        return GetSelUnitSet() != nullptr && GetSelUnitSet()->count(code) != 0 ? 1 : 0;
    }
    // The empty override leaves the nodes in the order in which they arrive.
    void SortUnits(std::vector<Node*>& /*nodes*/, Node* /*parent*/) override {}

protected:
    QIcon ItemIcon(int index) override { return CheckImage(index); }
};

// Adds the code of every node the builder reports to the set. Codes already present stay, and a
// null builder adds nothing.
void SelectAll(ITreeNodeBuilder* builder, std::set<std::string>& selected)
{
    std::vector<ITreeNodeBuilder::Node*> nodes;
    if (builder != nullptr)
        builder->GetAllNodes(nodes);
    for (const ITreeNodeBuilder::Node* node : nodes)
        selected.insert(node->code);
}

}  // namespace

int CDlgScalarSel::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    // Works on a copy, so that a cancelled dialog leaves m_setSelected as it was.
    std::set<std::string> selected = m_setSelected;
    // An empty set stands for "all" on entry only. A user who clears every tick and accepts gets
    // an empty set back, and passing that set in again opens the dialog with everything ticked.
    if (selected.empty())
        SelectAll(m_pNodeBuilder, selected);

    QDialog dialog(m_pParent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("538"));
    dialog.setStyleSheet(QStringLiteral("QDialog#538 { border: 1px solid palette(dark); }"));
    SelNodeTree tree(&dialog, m_pNodeBuilder);
    QTreeWidget* view = tree.GetSafeHwnd();
    view->setObjectName(QStringLiteral("1285"));
    view->setIconSize(QSize(13, 13));
    // The set has to be attached before the tree is built, because the icons are chosen from it.
    // It is declared ahead of the tree and so outlives it.
    tree.SetSelUnitSet(&selected);
    tree.BuildTree();

    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Menu 539 over the tree's current item.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, &dialog, [&](const QPoint& at) {
        QMenu menu(view);
        menu.setObjectName(QStringLiteral("539"));
        const std::pair<unsigned, const char*> items[] = {{40512, "全选(&A)"}, {40513, "全不选(&N)"},
                                                          {40514, "选中直接子节点(&D)"}, {40515, "选中所有子节点(&S)"},
                                                          {40516, "选中所有叶子节点(&L)"}};
        for (const auto& [id, text] : items) {
            QAction* action = menu.addAction(QString::fromUtf8(text));
            action->setObjectName(QString::number(id));
            // The id travels in the action's data, and the switch below reads it back.
            action->setData(id);
        }
        // exec() blocks until the menu closes and returns null when it is dismissed without a
        // choice.
        QAction* chosen = menu.exec(view->viewport()->mapToGlobal(at));
        if (chosen == nullptr)
            return;
        QTreeWidgetItem* current = view->currentItem();
        switch (chosen->data().toUInt()) {
        // The first two commands change the set directly, without the tree's own methods, so
        // RefreshItems must follow to bring the icons up to date. The other three start from the
        // current item and do nothing when there is none.
        case 40512: SelectAll(m_pNodeBuilder, selected); tree.RefreshItems(); break;
        case 40513: selected.clear(); tree.RefreshItems(); break;
        case 40514: if (current) tree.SelectDirectChild(current); break;
        case 40515: if (current) { tree.SelectAllChild(current); tree.RefreshItems(); } break;
        case 40516: if (current) tree.SelectAllLeaf(current); break;
        default: break;
        }
    });

    // Its own size, at the point, moved left (and up) into the screen.
    dialog.resize(260, 300);
    QRect place(QPoint(m_ptPos.x, m_ptPos.y), dialog.size());
    // The point may lie outside every screen; the primary screen is then the one the window is
    // fitted to.
    QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        // For example, on a screen spanning x 0 to 1919, a window 260 wide opened at x 1800 would
        // end at 2059; moving its right edge to 1919 puts its left edge at 1660.
        if (place.right() > room.right())
            place.moveRight(room.right());
        if (place.bottom() > room.bottom())
            place.moveBottom(room.bottom());
        // The left and top edges are corrected last, so they win when the window is larger than
        // the room available and its top-left corner stays visible.
        place.moveLeft(std::max(place.left(), room.left()));
        place.moveTop(std::max(place.top(), room.top()));
    }
    dialog.move(place.topLeft());

    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The set is a local of this call, so the tree must let go of the pointer before the call
    // ends.
    tree.SetSelUnitSet(nullptr);
    view->clear();
    if (!accepted)
        return IDCANCEL;
    m_setSelected = selected;
    return IDOK;
}
