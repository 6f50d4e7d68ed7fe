#include "report/ui/DictionTreeCtrl.h"

#include <vector>

#include <QKeyEvent>
#include <QTreeWidget>

#include "table/Diction.h"

namespace {

// Marks an item whose children are in the tree (the expanded-once bit).
constexpr int kDictionTreeExpandedOnce = Qt::UserRole + 1;

// The code of an item: its text up to the first blank; a text without a blank
// has no code.
std::string DictionTreeItemCode(const QTreeWidgetItem* item)
{
    const std::string text = item->text(0).toStdString();
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(0, blank);
}

// The first n characters of a and of b are the same (either may be shorter).
bool DictionTreeLeftEqual(const std::string& a, const std::string& b, std::size_t n)
{
    return a.compare(0, n, b, 0, n) == 0;
}

// An item reading "code name", marked as having children before any exists.
QTreeWidgetItem* NewDictionTreeItem(const ZelkorTable::Diction& diction, const std::string& code)
{
    const std::string text = code + " " + diction.GetItemName(code.c_str());
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    if (diction.GetChildrenCount(code.c_str()) != 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

}  // namespace

namespace Report {

class CDictionTreeCtrl::Tree : public QTreeWidget {
public:
    Tree(QWidget* parent, CDictionTreeCtrl* owner) : QTreeWidget(parent), m_owner(owner)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        setRootIsDecorated(true);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(this, &QTreeWidget::itemExpanded, this,
                [this](QTreeWidgetItem* item) { m_owner->EnsureChildItenInserted(item); });
    }
    // A parent window that goes first takes the tree with it.
    ~Tree() override
    {
        if (m_owner)
            m_owner->m_pTree.release();
    }
    void Disown() { m_owner = nullptr; }

protected:
    // Key-down and character messages are swallowed whole.
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyboardSearch(const QString&) override {}

private:
    CDictionTreeCtrl* m_owner;
};

CDictionTreeCtrl::CDictionTreeCtrl(QWidget* parent) : m_pTree(std::make_unique<Tree>(parent, this))
{
}

CDictionTreeCtrl::~CDictionTreeCtrl()
{
    if (m_pTree)
        m_pTree->Disown();
}

QTreeWidget* CDictionTreeCtrl::GetSafeHwnd() const
{
    return m_pTree.get();
}

QTreeWidgetItem* CDictionTreeCtrl::InsertItem(QTreeWidgetItem* parent, const std::string& code)
{
    QTreeWidgetItem* item = NewDictionTreeItem(*m_pDiction, code);
    if (parent)
        parent->addChild(item);
    else
        m_pTree->addTopLevelItem(item);
    return item;
}

void CDictionTreeCtrl::BuildTree(ZelkorTable::Diction* diction)
{
    if (!m_pTree)
        return;
    m_pTree->clear();
    if (!diction)
        return;
    m_pDiction = diction;
    std::vector<std::string> roots;
    diction->GetRootItems(roots);
    // One insertion of the whole level costs far less than one per item.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(roots.size()));
    for (const std::string& code : roots)
        items.append(NewDictionTreeItem(*diction, code));
    m_pTree->addTopLevelItems(items);
}

void CDictionTreeCtrl::EnsureChildItenInserted(QTreeWidgetItem* item)
{
    if (!item || !m_pDiction)
        return;
    // An item without a code has no children, whatever a dictionary would
    // answer for the empty code (some list their roots under it).
    const std::string code = DictionTreeItemCode(item);
    if (code.empty() || m_pDiction->GetChildrenCount(code.c_str()) == 0 || item->data(0, kDictionTreeExpandedOnce).toBool())
        return;
    std::vector<std::string> children;
    m_pDiction->GetChildren(code.c_str(), children);
    for (const std::string& child : children)
        InsertItem(item, child);
    item->setData(0, kDictionTreeExpandedOnce, true);
}

void CDictionTreeCtrl::SelectItemByCode(const std::string& code, int flag)
{
    if (!m_pTree || !m_pDiction)
        return;
    const std::size_t n = code.size();
    QTreeWidgetItem* selected = m_pTree->currentItem();
    if (selected && selected->isSelected() && DictionTreeLeftEqual(selected->text(0).toStdString(), code, n)) {
        m_pTree->scrollToItem(selected);
        return;
    }
    const std::vector<int> levels = m_pDiction->GetLevels();
    std::size_t level = 0;
    QTreeWidgetItem* parent = nullptr;
    int index = 0;
    while (level < levels.size()) {
        const std::size_t length = levels[level] < 0 ? 0 : static_cast<std::size_t>(levels[level]);
        QTreeWidgetItem* item = parent ? parent->child(index) : m_pTree->topLevelItem(index);
        if (!item)
            return;
        const std::string text = item->text(0).toStdString();
        if (!DictionTreeLeftEqual(text, code, length)) {
            ++index;
            continue;
        }
        if (DictionTreeLeftEqual(text, code, n)) {
            if (flag == 0 && m_pDiction->IsOnlyLeafSelectable()) {
                while (m_pDiction->GetChildrenCount(DictionTreeItemCode(item).c_str()) != 0) {
                    EnsureChildItenInserted(item);
                    if (item->childCount() == 0)
                        break;
                    item = item->child(0);
                }
            }
            m_pTree->setCurrentItem(item);
            m_pTree->scrollToItem(item);
            return;
        }
        EnsureChildItenInserted(item);
        item->setExpanded(true);
        parent = item;
        index = 0;
        ++level;
    }
}

}  // namespace Report
