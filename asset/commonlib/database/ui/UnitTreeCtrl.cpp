/*
 * Shows the units as a tree that is filled level by level and can be searched by unit code. Create
 * makes the widget and BuildTree then fills the top level; deeper items are inserted by
 * EnsureChildItenInserted when an item is opened, by the user or by the program. The widget passes
 * keys, presses and focus loss to virtual hooks, and selection and check changes arrive there
 * through signals. Code that changes items itself raises m_nUpdating around the change, which
 * keeps those signals from the hooks.
 */
#include "asset/commonlib/database/ui/UnitTreeCtrl.h"

#include <cstdlib>
#include <vector>

#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/ui/UnitImageList.h"
#include "platform/ui/WaitCursor.h"

namespace Tessilon {

namespace {

// The unit id is kept as item data; ItemUnit reads it back and gives 0 for an item without one.
constexpr int kUnitTreeIdRole = Qt::UserRole;
constexpr int kUnitTreeFilledRole = Qt::UserRole + 1;  // children inserted once

// The level length of a code: without trailing '0' characters, raised to
// an even length.
std::size_t UnitTreeLevelLength(const std::string& code)
{
    const std::size_t end = code.find_last_not_of('0');
    // Each level of a code takes two characters. "0102000000" has its last other character at
    // index 3, giving 4. "0110000000" gives 3, raised to 4, because the "0" after the second "1"
    // belongs to that level. A code of zeros only gives 0.
    std::size_t length = end == std::string::npos ? 0 : end + 1;
    return length + length % 2;
}

bool UnitTreeStartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, so it needs no length test.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

class UnitTreeWidget : public QTreeWidget {
public:
    UnitTreeWidget(CUnitTreeCtrl* ctrl, QWidget* parent) : QTreeWidget(parent), m_pCtrl(ctrl) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // The space bar is not counted as printable because the default handling uses it to flip
        // the current item's check box. Control characters below 32 are left out as well.
        const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 && event->key() != Qt::Key_Space;
        if (m_pCtrl->OnKeyDown(event->key(), printable)) {
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The default handling comes first because it moves the current item, and the hook
        // compares the pressed item with it.
        QTreeWidget::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint pos = event->position().toPoint();
        QTreeWidgetItem* hit = itemAt(pos);
        m_pCtrl->OnLButtonDown(hit, hit && OnLabel(hit, pos));
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusOutEvent(event);
        m_pCtrl->OnKillFocus();
    }

private:
    // The item's text, not its check box, icon or expand button.
    bool OnLabel(QTreeWidgetItem* item, QPoint pos) const
    {
        // The option describes the item as the delegate would draw it, so that the style can tell
        // where the text lies. Check box and icon must be declared when present, since each of
        // them shifts the text to the right.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualItemRect(item);
        option.index = indexFromItem(item);
        option.text = item->text(0);
        option.features |= QStyleOptionViewItem::HasDisplay;
        if (item->flags() & Qt::ItemIsUserCheckable) {
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            option.checkState = item->checkState(0);
        }
        if (!item->icon(0).isNull()) {
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.icon = item->icon(0);
        }
        const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
        return text.contains(pos);
    }

    CUnitTreeCtrl* m_pCtrl;
};

struct CUnitTreeCtrl::Impl {
    // A QPointer, because a parent widget may delete the tree before this object goes; it then
    // turns null and GetWindow returns null.
    QPointer<UnitTreeWidget> tree;
};

CUnitTreeCtrl::CUnitTreeCtrl() : m_pImpl(std::make_unique<Impl>()) {}

CUnitTreeCtrl::~CUnitTreeCtrl()
{
    if (UnitTreeWidget* tree = m_pImpl->tree.data()) {
        // Deleting the tree can still change its current item. Cutting the connections and raising
        // the count keep such signals from calling into an object that is being destroyed. The
        // count is never lowered again, as the object ends here.
        tree->disconnect();
        ++m_nUpdating;
        delete tree;
    }
}

QTreeWidget* CUnitTreeCtrl::GetWindow() const
{
    return m_pImpl->tree.data();
}

bool CUnitTreeCtrl::Create(QWidget* parent, unsigned id, bool checkBoxes, bool popup)
{
    if (m_pImpl->tree)
        return false;
    auto* tree = new UnitTreeWidget(this, parent);
    m_pImpl->tree = tree;
    if (popup) {
        // These flags make the tree a window of its own, though the parent still owns and deletes
        // it.
        tree->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        tree->setFrameShape(QFrame::Box);
        tree->setGeometry(0, 0, 10, 10);
        tree->hide();
    }
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(true);
    tree->setDragEnabled(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bCheckBoxes = checkBoxes;
    m_pImages = std::make_unique<CUnitImageList>();
    // Opening by the program emits this signal too, so it is not tied to m_nUpdating; the filled
    // mark makes a second call for the same item harmless. With the tree as context object, the
    // connections end with it.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                     [this](QTreeWidgetItem* item) { EnsureChildItenInserted(item); });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] {
        if (m_nUpdating == 0)
            OnSelchanged();
    });
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* item, int) {
        if (m_nUpdating == 0)
            OnCheckFlipped(item);
    });
    return true;
}

int CUnitTreeCtrl::ItemUnit(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kUnitTreeIdRole).toInt() : 0;
}

std::string CUnitTreeCtrl::ItemCode(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    const std::string text = item->text(0).toStdString();
    // The code is the label up to its first blank: "0102000000 Lab" gives "0102000000". A label
    // without a blank is returned whole.
    return text.substr(0, text.find(' '));
}

int CUnitTreeCtrl::GetImageIndex(int hasChildren, const char* nature)
{
    if (hasChildren)
        return CUnitImageList::kHasChildren;
    // A nature that is null or not a number counts as 0.
    const int value = nature ? std::atoi(nature) : 0;
    return value >= 0 && value < 6 ? value : 0;
}

QTreeWidgetItem* CUnitTreeCtrl::MakeUnitItem(int id)
{
    const std::string code = m_pUnits->GetCodeByID(id);
    const std::string label = code + " " + m_pUnits->GetUnitName(id);
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(label)));
    std::vector<int> children;
    m_pUnits->GetChildren(id, children);
    // The children are not inserted yet, so Qt would draw no expand button by itself. The policy
    // forces one where the unit has children, and without it the user could never open the item.
    item->setChildIndicatorPolicy(children.empty() ? QTreeWidgetItem::DontShowIndicator
                                                   : QTreeWidgetItem::ShowIndicator);
    item->setIcon(0, m_pImages->Icon(GetImageIndex(!children.empty(), m_pUnits->GetUnitAttrib(code.c_str()))));
    item->setData(0, kUnitTreeIdRole, id);
    if (m_bCheckBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return item;
}

void CUnitTreeCtrl::BuildTree(IUnit* units, bool withInventory)
{
    // The interface is kept even when there is no tree, and it is used again whenever an item is
    // opened, so it must outlive its use here.
    m_pUnits = units;
    UnitTreeWidget* tree = m_pImpl->tree.data();
    if (!tree)
        return;
    // Clearing and refilling can change the current item, which must not be reported as a
    // selection by the user. Item pointers taken before clear() are dangling afterwards.
    ++m_nUpdating;
    tree->setUpdatesEnabled(false);
    tree->clear();
    QList<QTreeWidgetItem*> items;
    if (withInventory) {
        auto* inventory = new QTreeWidgetItem(QStringList(QStringLiteral("0000000000 库存")));
        inventory->setIcon(0, m_pImages->Icon(1));
        // Id 0 at the first position is how InventoryItem recognises this entry, so it has to stay
        // the first item appended.
        inventory->setData(0, kUnitTreeIdRole, 0);
        inventory->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        if (m_bCheckBoxes) {
            inventory->setFlags(inventory->flags() | Qt::ItemIsUserCheckable);
            inventory->setCheckState(0, Qt::Unchecked);
        }
        items.append(inventory);
    }
    if (m_pUnits) {
        std::vector<int> roots;
        m_pUnits->GetRootUnits(roots);
        items.reserve(static_cast<qsizetype>(roots.size()) + 1);
        for (int id : roots)
            items.append(MakeUnitItem(id));
    }
    tree->addTopLevelItems(items);
    tree->setUpdatesEnabled(true);
    --m_nUpdating;
}

void CUnitTreeCtrl::EnsureChildItenInserted(QTreeWidgetItem* item)
{
    // The mark stops a second insertion when an item is closed and opened again. A unit found
    // without children is not marked and is asked about again next time.
    if (!item || !m_pUnits || item->data(0, kUnitTreeFilledRole).toBool())
        return;
    std::vector<int> children;
    m_pUnits->GetChildren(ItemUnit(item), children);
    if (children.empty())
        return;
    CWaitCursor wait;
    ++m_nUpdating;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(children.size()));
    // Children whose code is empty are left out: SelectOneItem finds items by their code.
    for (int id : children)
        if (!m_pUnits->GetCodeByID(id).empty())
            items.append(MakeUnitItem(id));
    item->addChildren(items);
    // setData emits itemChanged, which would pass for a flipped check box, so the mark is set
    // before the count is lowered.
    item->setData(0, kUnitTreeFilledRole, true);
    --m_nUpdating;
}

void CUnitTreeCtrl::ExpandItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The children go in before the item opens; the itemExpanded signal that follows then finds
    // the item marked and does nothing more.
    EnsureChildItenInserted(item);
    ++m_nUpdating;
    item->setExpanded(true);
    --m_nUpdating;
}

QTreeWidgetItem* CUnitTreeCtrl::InventoryItem() const
{
    QTreeWidget* tree = GetWindow();
    QTreeWidgetItem* first = tree && tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    return first && ItemUnit(first) == 0 ? first : nullptr;
}

const char* CUnitTreeCtrl::GetSelCode()
{
    QTreeWidget* tree = GetWindow();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return nullptr;
    m_strSelCode = ItemCode(item);
    return m_strSelCode.c_str();
}

int CUnitTreeCtrl::SelectOneItem(const char* code)
{
    QTreeWidget* tree = GetWindow();
    if (!tree)
        return 0;
    auto select = [&](QTreeWidgetItem* item) {
        // The item's children are inserted, but it is not opened. As the count is raised during
        // setCurrentItem, a selection made by the program never calls OnSelchanged.
        EnsureChildItenInserted(item);
        ++m_nUpdating;
        tree->setCurrentItem(item);
        --m_nUpdating;
        tree->scrollToItem(item);
        return 1;
    };
    const std::string target = code ? code : "";
    QTreeWidgetItem* current = tree->currentItem();
    if (target.empty()) {
        // The first top-level item, which is the inventory when it is shown:
        // its code of zeros is one the walk below never finds.
        if (tree->topLevelItemCount() == 0)
            return 0;
        QTreeWidgetItem* first = tree->topLevelItem(0);
        if (current == first) {
            tree->scrollToItem(current);
            return 1;
        }
        return select(first);
    }
    if (current && ItemCode(current) == target) {
        tree->scrollToItem(current);
        return 1;
    }
    // For "0102000000" the depth is 4 and the sought prefix "0102". The walk looks at the top
    // level for "01", opens that item, then looks among its children for "0102" and selects the
    // match.
    const std::size_t depth = UnitTreeLevelLength(target);
    if (depth == 0)
        return 0;
    const std::string whole = target.substr(0, depth);
    QTreeWidgetItem* parent = nullptr;
    std::size_t n = 2;
    int index = 0;
    for (;;) {
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        // The walk never goes back up: once an item is entered, only its children are searched,
        // and running out of them means the code is not found. Levels opened on the way stay open.
        if (index >= count)
            return 0;
        QTreeWidgetItem* item = parent ? parent->child(index) : tree->topLevelItem(index);
        const std::string text = item->text(0).toStdString();
        if (!UnitTreeStartsWith(text, target.substr(0, n))) {
            ++index;
            continue;
        }
        // When n reaches depth both prefixes are the same, so a match always ends here and n never
        // grows past depth.
        if (UnitTreeStartsWith(text, whole))
            return select(item);
        ExpandItem(item);
        parent = item;
        n += 2;
        index = 0;
    }
}

// False leaves the key to the widget's own handling.
bool CUnitTreeCtrl::OnKeyDown(int, bool)
{
    return false;
}

void CUnitTreeCtrl::OnLButtonDown(QTreeWidgetItem*, bool) {}

void CUnitTreeCtrl::OnKillFocus() {}

void CUnitTreeCtrl::OnSelchanged() {}

void CUnitTreeCtrl::OnCheckFlipped(QTreeWidgetItem*) {}

}  // namespace Tessilon
