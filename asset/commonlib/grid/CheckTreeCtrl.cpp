/*
 * Shows a dictionary as a drop-down tree of check items for a combo box and reports back to it by
 * commands. Items are made from dictionary codes, and children are fetched only when an item is
 * expanded or a search passes through it. Ticks by the user and codes set by SetItemCheck both end
 * up in m_vecChecked. While m_nBusy is above 0 the tree is being changed by code, and the item and
 * selection handlers stay silent. Create comes first, then SetComboboxWnd and SetDiction, which
 * need the tree window.
 */
#include "asset/commonlib/grid/CheckTreeCtrl.h"

#include <algorithm>
#include <ctime>

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTreeWidget>

#include "platform/ui/qt/CommandHook.h"
#include "table/Diction.h"

namespace Tessilon {

namespace {

// Set once an item's children have been added, so that expanding it again does not add them twice.
constexpr int kCheckTreeLoadedRole = Qt::UserRole + 1;  // the children are in

}  // namespace

class CheckTreeWidget : public QTreeWidget {
public:
    CheckTreeWidget(CCheckTreeCtrl* owner, QWidget* parent) : QTreeWidget(parent), m_pOwner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            m_pOwner->OnKeyDown(key);
            event->accept();
            return;
        }
        const QString text = event->text();
        // Printable characters, the space included, go to the code search in OnChar instead of
        // Qt's own key handling; Ctrl combinations and keys without text, such as the arrows, stay
        // with Qt.
        if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && !(event->modifiers() & Qt::ControlModifier)) {
            for (QChar c : text)
                m_pOwner->OnChar(c.unicode());
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusOutEvent(event);
        m_pOwner->OnKillFocus();
    }

private:
    CCheckTreeCtrl* m_pOwner;
};

struct CCheckTreeCtrl::Impl {
    // The parent widget may delete the tree before this object goes; the QPointer then turns null
    // and the methods here do nothing with it.
    QPointer<CheckTreeWidget> tree;
};

CCheckTreeCtrl::CCheckTreeCtrl() : m_pImpl(std::make_unique<Impl>())
{
    m_clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

CCheckTreeCtrl::~CCheckTreeCtrl()
{
    if (CheckTreeWidget* tree = m_pImpl->tree.data()) {
        // The signal handlers use this object, so they are cut off before the tree is torn down.
        tree->disconnect();
        SetCommandHook(tree, nullptr);
        delete tree;
    }
}

QWidget* CCheckTreeCtrl::GetWindow() const
{
    return m_pImpl->tree.data();
}

bool CCheckTreeCtrl::Create(QWidget* owner, unsigned id)
{
    if (m_pImpl->tree)
        return false;
    auto* tree = new CheckTreeWidget(this, owner);
    tree->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->hide();
    m_pImpl->tree = tree;
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) { LoadChildren(item); });
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] { OnSelchanged(); });
    return true;
}

void CCheckTreeCtrl::SetComboboxWnd(QWidget* combo)
{
    m_pCombo = combo;
    // The cast gives null when the combo does not implement CommandHook. Without a tree only the
    // pointer is stored and no hook is set.
    if (QWidget* tree = GetWindow())
        SetCommandHook(tree, dynamic_cast<CommandHook*>(combo));
}

std::string CCheckTreeCtrl::ItemCode(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    // Takes the text before the first space: "0102 Pump" gives "0102". Without a space find
    // returns npos and the whole text is the code. Codes must therefore hold no space themselves.
    const std::string text = item->text(0).toStdString();
    return text.substr(0, text.find(' '));
}

std::string CCheckTreeCtrl::GetSelectedCode() const
{
    const QTreeWidget* tree = m_pImpl->tree.data();
    return tree ? ItemCode(tree->currentItem()) : std::string();
}

QTreeWidgetItem* CCheckTreeCtrl::MakeItem(const std::string& code) const
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(code + " " + m_pDiction->GetItemName(code.c_str())));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // The children are not there yet, so the expand mark has to be forced; otherwise the user
    // could not open the item and trigger LoadChildren.
    if (m_pDiction->GetChildrenCount(code.c_str()) > 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void CCheckTreeCtrl::SetDiction(ZelkorTable::Diction* diction)
{
    m_pDiction = diction;
    QTreeWidget* tree = m_pImpl->tree.data();
    if (!tree)
        return;
    // Clearing and filling can move the current item, which would send the combo a change the user
    // did not make.
    ++m_nBusy;
    tree->clear();
    if (diction) {
        std::vector<std::string> roots;
        diction->GetRootItems(roots);
        QList<QTreeWidgetItem*> items;
        for (const std::string& code : roots)
            items.append(MakeItem(code));
        tree->addTopLevelItems(items);
    }
    --m_nBusy;
}

void CCheckTreeCtrl::LoadChildren(QTreeWidgetItem* item)
{
    if (!item || !m_pDiction || item->data(0, kCheckTreeLoadedRole).toBool())
        return;
    const std::string code = ItemCode(item);
    if (m_pDiction->GetChildrenCount(code.c_str()) <= 0)
        return;
    // Setting the loaded mark below raises itemChanged as well, which must not be taken for a tick
    // by the user.
    ++m_nBusy;
    std::vector<std::string> children;
    m_pDiction->GetChildren(code.c_str(), children);
    QList<QTreeWidgetItem*> items;
    for (const std::string& child : children)
        items.append(MakeItem(child));
    item->addChildren(items);
    item->setData(0, kCheckTreeLoadedRole, true);
    --m_nBusy;
}

QTreeWidgetItem* CCheckTreeCtrl::FindItem(const std::string& code, bool prefixMatch)
{
    QTreeWidget* tree = m_pImpl->tree.data();
    if (!tree || !m_pDiction || code.empty())
        return nullptr;
    auto matches = [&](const QTreeWidgetItem* item) {
        if (prefixMatch)
            return item->text(0).toStdString().compare(0, code.size(), code) == 0;
        return ItemCode(item) == code;
    };
    const std::vector<int> levels = m_pDiction->GetLevels();
    if (levels.size() <= 1) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).toStdString().compare(0, code.size(), code) == 0)
                return tree->topLevelItem(i);
        return nullptr;
    }
    // Level by level: the items of a level compare their first Lk bytes
    // with the code's; only the path to the code is expanded.
    QTreeWidgetItem* parent = nullptr;
    // With levels 2, 4 and 6 the code 010203 is reached through the items starting with 01, then
    // 0102, then 010203. A level without a fitting item ends the search with null.
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const std::size_t length = static_cast<std::size_t>(std::max(levels[level], 0));
        const std::string prefix = code.substr(0, length);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
            if (item->text(0).toStdString().compare(0, length, prefix) == 0)
                next = item;
        }
        if (!next)
            return nullptr;
        if (matches(next))
            return next;
        ++m_nBusy;
        // The children must be in before the next round looks through them. Expanding then calls
        // LoadChildren again by signal, which finds nothing left to do.
        LoadChildren(next);
        next->setExpanded(true);
        --m_nBusy;
        parent = next;
    }
    return nullptr;
}

// Adds to the checks already present and clears none. Codes that are empty or not found in the
// tree are passed over and not recorded.
void CCheckTreeCtrl::SetItemCheck(const std::vector<std::string>& codes)
{
    QTreeWidget* tree = m_pImpl->tree.data();
    if (!tree)
        return;
    for (const std::string& code : codes) {
        if (code.empty())
            continue;
        // The same code again: already checked and listed.
        if (std::find(m_vecChecked.begin(), m_vecChecked.end(), code) != m_vecChecked.end())
            continue;
        QTreeWidgetItem* item = FindItem(code, false);
        if (!item)
            continue;
        // With the handler silenced the code is recorded by hand below, and the combo gets no
        // command for checks set by the program.
        ++m_nBusy;
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        item->setCheckState(0, Qt::Checked);
        m_vecChecked.push_back(code);
        --m_nBusy;
    }
}

void CCheckTreeCtrl::OnItemChanged(QTreeWidgetItem* item)
{
    // Qt raises itemChanged for other item data too, so the list is compared with the actual check
    // state before it is altered. The codes stay in the order they were ticked.
    if (m_nBusy || !item || !m_pCombo)
        return;
    const std::string code = ItemCode(item);
    const auto found = std::find(m_vecChecked.begin(), m_vecChecked.end(), code);
    if (item->checkState(0) == Qt::Checked) {
        if (found == m_vecChecked.end())
            m_vecChecked.push_back(code);
    } else if (found != m_vecChecked.end()) {
        m_vecChecked.erase(found);
    }
    SendCommandToOwner(m_pImpl->tree.data(), CMD_CHANGED);
}

void CCheckTreeCtrl::OnSelchanged()
{
    if (!m_nBusy && m_pCombo)
        SendCommandToOwner(m_pImpl->tree.data(), CMD_CHANGED);
}

void CCheckTreeCtrl::OnChar(unsigned ch)
{
    QTreeWidget* tree = m_pImpl->tree.data();
    if (!tree || !m_pDiction)
        return;
    const std::int64_t now = m_clock ? m_clock() : 0;
    // Characters less than 3 whole seconds apart build one code: 0 and then 1 search for 01. After
    // a longer pause the second one starts a new search.
    if (now - m_nLastCharTime > 2)
        m_strTyped.clear();
    m_nLastCharTime = now;
    m_strTyped += QString(QChar(static_cast<char16_t>(ch))).toStdString();
    const std::string found = m_pDiction->Find(m_strTyped.c_str());
    if (found.empty()) {
        m_strTyped.clear();
        return;
    }
    // The current item is kept if it already starts with the code found, so typing on does not
    // jump away from it.
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || item->text(0).toStdString().compare(0, found.size(), found) != 0)
        item = FindItem(found, true);
    if (item && m_pDiction->IsOnlyLeafSelectable()) {
        // Goes down through first children to a leaf, for example from 01 to 0101 to 010101. The
        // break covers a dictionary that counts children but delivers none, where child(0) would
        // be null.
        while (m_pDiction->GetChildrenCount(ItemCode(item).c_str()) > 0) {
            LoadChildren(item);
            if (item->childCount() == 0)
                break;
            item->setExpanded(true);
            item = item->child(0);
        }
    }
    if (item) {
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
    }
    // Once a full-length code is selected, the next character begins a new search without waiting
    // for the pause.
    if (GetSelectedCode() == m_strTyped && static_cast<int>(m_strTyped.size()) >= m_pDiction->GetLength())
        m_strTyped.clear();
}

void CCheckTreeCtrl::OnKeyDown(int)
{
    // Enter and Esc close alike and keep the ticks. Moving the focus to the combo can run
    // OnKillFocus at once; the flag makes it hide the tree without sending CMD_END_EDITING.
    m_bClosing = true;
    if (m_pCombo) {
        m_pCombo->activateWindow();
        m_pCombo->setFocus(Qt::OtherFocusReason);
    }
    if (QWidget* tree = GetWindow(); tree && tree->isVisible())
        tree->hide();
    m_bClosing = false;
}

void CCheckTreeCtrl::OnKillFocus()
{
    QWidget* tree = GetWindow();
    if (!tree || !tree->isVisible())
        return;
    if (m_bClosing) {
        tree->hide();
        return;
    }
    // With the mouse over the combo the tree stays open, leaving it to the combo to handle the
    // click.
    if (m_pCombo && QApplication::widgetAt(QCursor::pos()) == m_pCombo)
        return;
    // Hidden before the commands go out, so a further loss of focus while they are handled returns
    // at the visibility test above.
    tree->hide();
    if (m_pCombo) {
        SendCommandToOwner(tree, CMD_CHANGED);
        SendCommandToOwner(tree, CMD_END_EDITING);
    }
}

void CCheckTreeCtrl::ShowDropDown(int x, int y, int width, int height)
{
    QWidget* tree = GetWindow();
    if (!tree)
        return;
    // The tree is a top-level window, so x and y are screen coordinates. It must also get the
    // focus, since losing it is what closes the list on a click elsewhere.
    tree->setGeometry(x, y, width, height);
    tree->show();
    tree->raise();
    tree->activateWindow();
    tree->setFocus(Qt::PopupFocusReason);
}

}  // namespace Tessilon
