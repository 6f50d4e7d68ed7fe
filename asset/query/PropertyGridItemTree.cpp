/*
 * Keeps a grid item's comma-joined text and a set of codes in step, and lets the user edit that
 * set in a pop-up tree. Opening the drop-down splits the item's text into m_selected and lends
 * that same set to the tree control, so clicks and ticks change it directly. An event filter on
 * the tree's window leads keys, loss of focus and hiding to Close, which on confirmation has the
 * item join the set and take it as its value. Item and control point at each other, and whichever
 * goes first clears the other's pointer.
 */
#include "asset/query/PropertyGridItemTree.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTreeWidget>

#include "asset/query/QueryErrors.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "table/Properties.h"

namespace Kestrune {

CXTPPropertyGridItemTree::CXTPPropertyGridItemTree(PropertyGrid* grid, PropertyGridItem* item)
    : m_pGrid(grid), m_pItem(item)
{
}

CXTPPropertyGridItemTree::~CXTPPropertyGridItemTree()
{
    if (m_pOpen)
        m_pOpen->Detach();
}

void CXTPPropertyGridItemTree::SetTreeBuilder(Tessilon::ITreeNodeBuilder* builder, bool multiselect)
{
    m_pBuilder = builder;
    m_bMultiSelect = multiselect;
}

namespace {

// The set is sorted and holds no duplicates, so equal sets give equal texts: "b" and "a" come out
// as "a,b", and an empty set as an empty text.
std::string JoinCodes(const std::set<std::string>& codes)
{
    std::string value;
    for (const std::string& code : codes)
        value += (value.empty() ? "" : ",") + code;
    return value;
}

// The codes of a shown value; a trailing or doubled "," gives none.
void SplitCodes(const QString& value, std::set<std::string>& codes)
{
    codes.clear();
    // Pieces are not trimmed: "a, b" gives "a" and " b". Repeated codes merge in the set.
    for (const QString& piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codes.insert(piece.toStdString());
}

}  // namespace

void CXTPPropertyGridItemTree::OnValueChanged(const std::string&)
{
    const QString value = QString::fromStdString(JoinCodes(m_selected));
    // Texts are compared, not sets: an item showing "b,a" differs from the joined "a,b" and is
    // changed although the codes are the same.
    if (value != m_pItem->GetValue())
        m_pItem->ChangeByUser(value);
}

void CXTPPropertyGridItemTree::TakeTypedValue()
{
    SplitCodes(m_pItem->GetValue(), m_selected);
    // Typing "b,,a,b" leaves the codes "a" and "b" and shows "a,b".
    m_pItem->SetValue(QString::fromStdString(JoinCodes(m_selected)));
}

QPoint CXTPPropertyGridItemTree::TreePlacement(const QRect& item, const QSize& screen)
{
    // QRect's right() and bottom() are the last pixels inside it, hence the + 1. On a 1024 by 768
    // screen, an item of 100 by 20 at (900, 700) would need 900 + 250 = 1150, so the tree ends at
    // the item's right edge: 1000 - 250 = 750. Below, 720 + 200 = 920 is too far, so the top is
    // 700 - 201 = 499. Either way one pixel row stays free between item and tree.
    const int left = item.left() + kTreeWidth > screen.width() ? item.right() + 1 - kTreeWidth : item.left();
    const int bottom = item.bottom() + 1;
    const int top = bottom + kTreeHeight <= screen.height() ? bottom + 1 : item.top() - (kTreeHeight + 1);
    return {left, top};
}

bool CXTPPropertyGridItemTree::OnInplaceButtonDown()
{
    if (m_pOpen)
        return true;
    auto* tree = new CItemTreeCtrl(this);
    if (!tree->Create(m_pGrid, 0, m_bMultiSelect)) {
        // m_pOpen is not set yet, so this deletion leaves the item as it was.
        delete tree;
        return false;
    }
    QTreeWidget* window = tree->GetWindow();
    window->setWindowFlags(Qt::Popup | Qt::WindowStaysOnTopHint);
    window->setFrameShape(QFrame::Box);
    window->setSelectionBehavior(QAbstractItemView::SelectRows);

    // The set is read afresh from the item's value at each opening, which drops ticks left over
    // from a tree closed with Esc.
    SplitCodes(m_pItem->GetValue(), m_selected);
    tree->SetSelUnitSet(&m_selected);
    Properties props;
    props.SetString("multiselect", m_bMultiSelect ? "true" : "false");
    tree->Init(m_pBuilder, &props);
    tree->SetSelUnitSet(&m_selected);
    window->setUpdatesEnabled(false);
    tree->BuildTree();
    for (int i = 0; i < window->topLevelItemCount(); ++i)
        window->topLevelItem(i)->setExpanded(true);
    window->setUpdatesEnabled(true);

    // Caption and value together make the whole row: the tree lines up with the caption's left
    // edge, or with the value's right edge when it would leave the screen.
    const QRect caption = m_pGrid->ItemRect(*m_pItem, 0);
    const QRect value = m_pGrid->ItemRect(*m_pItem, 1);
    const QRect local = caption.united(value);
    const QRect onScreen(m_pGrid->mapToGlobal(local.topLeft()), local.size());
    QScreen* screen = m_pGrid->screen() ? m_pGrid->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    window->setGeometry(QRect(TreePlacement(onScreen, screenSize), QSize(kTreeWidth, kTreeHeight)));
    // Set before the watcher and the window become active, so that a Close they cause finds the
    // pointer and clears it.
    m_pOpen = tree;
    tree->Attach();
    window->show();
    window->setFocus(Qt::PopupFocusReason);
    return true;
}

// The tree window's focus loss, Enter and Esc, and its end.
class CItemTreeCtrl::Watcher : public QObject {
public:
    // The tree window is the parent, so the watcher goes with the window it watches.
    Watcher(CItemTreeCtrl* ctrl, QObject* parent) : QObject(parent), m_pCtrl(ctrl) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QTreeWidget* tree = m_pCtrl->GetWindow();
        if (watched != tree)
            return false;
        bool handled = false;
        Guarded([&] {
            switch (event->type()) {
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                    m_pCtrl->Close(key != Qt::Key_Escape);
                    // Consumes the key, so the tree does not act on it as well.
                    handled = true;
                }
                break;
            }
            case QEvent::FocusOut: {
                // The tree's own in-place windows keep it open.
                QWidget* next = QApplication::focusWidget();
                if (next && tree->isAncestorOf(next))
                    break;
                // Opening a pop-up such as a context menu takes the focus with this reason and
                // must not close the tree.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    m_pCtrl->Close(true);
                break;
            }
            case QEvent::Hide:
                // A click outside the pop-up closes it.
                m_pCtrl->Close(true);
                break;
            default:
                break;
            }
        });
        return handled;
    }

private:
    CItemTreeCtrl* m_pCtrl;
};

CItemTreeCtrl::CItemTreeCtrl(CXTPPropertyGridItemTree* item) : m_pItem(item) {}

CItemTreeCtrl::~CItemTreeCtrl()
{
    // Matters for a control deleted without Close. The comparison keeps a control that never
    // became the open one from clearing another's pointer.
    if (m_pItem && m_pItem->m_pOpen == this)
        m_pItem->m_pOpen = nullptr;
}

void CItemTreeCtrl::Init(Tessilon::ITreeNodeBuilder* builder, IProperties* props)
{
    CNodeTreeCtrl::Init(builder, props);
    m_bMultiSelect = props && props->GetBool("multiselect", false);
}

void CItemTreeCtrl::Attach()
{
    QTreeWidget* tree = GetWindow();
    auto* watcher = new Watcher(this, tree);
    m_pWatcher = watcher;
    tree->installEventFilter(watcher);
    // Without check boxes the node clicked is the choice; a double click
    // confirms it.
    QObject::connect(tree, &QTreeWidget::itemClicked, watcher, [this](QTreeWidgetItem* item, int) { Choose(item); });
    // The watcher is the connection's context object, so the lambda is not called once the watcher
    // is gone. With check boxes a double click neither chooses nor closes.
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, watcher, [this](QTreeWidgetItem* item, int) {
        Choose(item);
        if (!m_bMultiSelect)
            Guarded([this] { Close(true); });
    });
}

void CItemTreeCtrl::Detach()
{
    // The item is being destroyed. Clearing m_pItem first makes Close skip both the new value and
    // the item's m_pOpen, and the set must be let go because it is the item's member while this
    // control lives on until its queued deletion.
    m_pItem = nullptr;
    SetSelUnitSet(nullptr);
    Close(false);
}

void CItemTreeCtrl::Choose(QTreeWidgetItem* item)
{
    std::set<std::string>* codes = GetSelUnitSet();
    Node* node = ItemNode(item);
    // A click on a node that stands for no code keeps the earlier choice.
    if (m_bMultiSelect || !codes || !node || !IsCodeNode(*node))
        return;
    codes->clear();
    codes->insert(NodeCode(*node));
}

bool CItemTreeCtrl::IsCodeNode(const Node& node)
{
    // A dictionary tree's catalogue item stands for no code.
    return !(GetTreeBuilder() && GetTreeBuilder()->GetBuilderType() == 1 && node.props.GetString("DictID", "").empty());
}

std::string CItemTreeCtrl::NodeCode(const Node& node)
{
    return node.props.GetString("DictID", node.id.c_str());
}

int CItemTreeCtrl::GetStateImageIndex(const std::string& id)
{
    if (!m_bMultiSelect)
        return 0;
    const std::set<std::string>* codes = GetSelUnitSet();
    Node* node = GetTreeBuilder() ? GetTreeBuilder()->GetNode(id.c_str()) : nullptr;
    if (!codes || !node)
        return 1;
    // State 2 is a code in the set and 1 a code outside it; 0 is used when there are no check
    // boxes.
    return codes->count(NodeCode(*node)) ? 2 : 1;
}

void CItemTreeCtrl::ToggleCheck(QTreeWidgetItem* item)
{
    std::set<std::string>* codes = GetSelUnitSet();
    Node* node = ItemNode(item);
    if (!codes || !node || !IsCodeNode(*node))
        return;
    const std::string code = NodeCode(*node);
    // erase returns how many codes it removed; 0 means the code was not ticked, so it is added.
    if (!codes->erase(code))
        codes->insert(code);
}

void CItemTreeCtrl::Close(bool confirm)
{
    if (m_bClosing)
        return;
    // Raised before anything else, because the value change and the hiding below can bring events
    // that call Close again.
    m_bClosing = true;
    if (confirm && m_pItem)
        m_pItem->OnValueChanged({});
    // Tested again: if the item is destroyed during OnValueChanged, its destructor calls Detach,
    // which clears m_pItem, and the nested Close returns at the flag.
    if (m_pItem)
        m_pItem->m_pOpen = nullptr;
    m_pItem = nullptr;
    if (QTreeWidget* tree = GetWindow()) {
        // Removed before hide(), whose Hide event would otherwise reach the watcher.
        tree->removeEventFilter(m_pWatcher);
        tree->hide();
    }
    // The control and its window go once the event that closed it is done.
    QMetaObject::invokeMethod(qApp, [this] { delete this; }, Qt::QueuedConnection);
}

}  // namespace Kestrune
