/*
 * Shows a code dictionary as a pop-up tree and turns what the user does there into commands for a
 * combo box. Items are made one level at a time, when their parent is expanded or when a search
 * passes through it. A change of the current item reaches OnSelchanged, which reports it unless
 * m_nBuilding is raised; m_nClosing likewise keeps a close the control makes itself from being
 * reported as CMD_CLOSED. Create must come before SetComboboxWnd and BuildTree, and searches do
 * nothing until BuildTree has set a dictionary.
 */
#include "table/editor/DictionTreeCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/ui/qt/CommandHook.h"
#include "table/Diction.h"

namespace ZelkorTable {

namespace {

// The bare code, kept beside the label because the label also carries the name.
constexpr int kDictTreeCodeRole = Qt::UserRole;
constexpr int kDictTreeFilledRole = Qt::UserRole + 1;  // children inserted once

// A null item gives an empty code, so currentItem() can be passed unchecked.
std::string DictTreeItemCode(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kDictTreeCodeRole).toString().toStdString() : std::string();
}

// A text shorter than the prefix does not match; an empty prefix matches any text.
bool DictTreeStartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// The tree window: keys, presses and the focus go to the control first.
class DictionTreeWidget : public QTreeWidget {
public:
    DictionTreeWidget(CDictionTreeCtrl* ctrl, QWidget* owner) : QTreeWidget(owner), m_pCtrl(ctrl) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        // Enter and Escape both just close: a changed selection was already reported when it
        // happened.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: m_pCtrl->ReturnFocusToCombo(); return;
        // Tested before the printable characters, or the type-ahead would swallow the keys with
        // which QTreeWidget expands and collapses items.
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Asterisk: QTreeWidget::keyPressEvent(event); return;
        default: break;
        }
        const QString typed = event->text();
        // Printable text without Ctrl or Alt feeds the type-ahead. Arrow keys carry no text and go
        // on to the base class, which moves the current item.
        if (!typed.isEmpty() && typed.at(0).unicode() >= 32
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            for (const QChar ch : typed)
                m_pCtrl->OnChar(ch.unicode());
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class goes first: it makes the pressed item current, which reports the
        // selection before OnLButtonDown may close the tree.
        QTreeWidget::mousePressEvent(event);
        const QPoint pos = event->position().toPoint();
        QTreeWidgetItem* hit = itemAt(pos);
        // The item's rectangle leaves out the indentation, so a press on the expand mark opens the
        // branch without closing the tree.
        if (hit && hit == currentItem() && visualItemRect(hit).contains(pos))
            m_pCtrl->OnLButtonDown(hit);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusOutEvent(event);
        m_pCtrl->OnKillFocus();
    }

private:
    CDictionTreeCtrl* m_pCtrl;
};

struct CDictionTreeCtrl::Impl {
    // Becomes null when the owner widget deletes the tree, so each use checks it.
    QPointer<DictionTreeWidget> tree;
    QPointer<QWidget> combo;
};

CDictionTreeCtrl::CDictionTreeCtrl()
    : m_pImpl(std::make_unique<Impl>()), m_clock([] { return static_cast<std::int64_t>(std::time(nullptr)); })
{
}

// The signals are cut before the delete, since destroying the items could otherwise call back into
// a control that is half gone.
CDictionTreeCtrl::~CDictionTreeCtrl()
{
    if (DictionTreeWidget* tree = m_pImpl->tree.data()) {
        tree->disconnect();
        m_nClosing = 1;
        delete tree;
    }
}

QWidget* CDictionTreeCtrl::GetWindow() const { return m_pImpl->tree.data(); }

bool CDictionTreeCtrl::Create(QWidget* owner, unsigned id)
{
    // A second call while the tree exists changes nothing and fails.
    if (m_pImpl->tree)
        return false;
    auto* tree = new DictionTreeWidget(this, owner);
    tree->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(true);
    tree->setItemsExpandable(true);
    tree->setDragEnabled(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setGeometry(0, 0, 10, 10);
    tree->hide();
    // Expansion by the user fills the branch here; SelectItemByCode fills it itself before
    // expanding. With the tree as context object, both connections end when it is destroyed.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                     [this](QTreeWidgetItem* item) { EnsureChildItenInserted(item); });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] { OnSelchanged(); });
    m_pImpl->tree = tree;
    return true;
}

// Call it after Create, as the hook is set only on an existing tree. A combo that does not
// implement CommandHook leaves the hook null.
void CDictionTreeCtrl::SetComboboxWnd(QWidget* combo)
{
    m_pImpl->combo = combo;
    if (DictionTreeWidget* tree = m_pImpl->tree.data())
        SetCommandHook(tree, dynamic_cast<CommandHook*>(combo));
}

// Needs m_pDiction set, which both callers check. The label must begin with the code, because
// SelectItemByCode compares label prefixes: code 0102 gives "0102 name".
QTreeWidgetItem* CDictionTreeCtrl::MakeItem(const std::string& code) const
{
    const std::string label = code + " " + m_pDiction->GetItemName(code.c_str());
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(label)));
    item->setData(0, kDictTreeCodeRole, QString::fromStdString(code));
    // The children are not inserted yet, so the expand mark has to be forced from the dictionary's
    // count.
    item->setChildIndicatorPolicy(m_pDiction->GetChildrenCount(code.c_str()) != 0
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicator);
    return item;
}

// Keeps the pointer without owning it, so the dictionary must outlive its use here. Null empties
// the tree.
void CDictionTreeCtrl::BuildTree(Diction* dictionary)
{
    DictionTreeWidget* tree = m_pImpl->tree.data();
    m_pDiction = dictionary;
    if (!tree)
        return;
    // Clearing the tree can change the current item, which must not be reported as a choice.
    m_nBuilding = 1;
    tree->clear();
    if (m_pDiction) {
        std::vector<std::string> codes;
        m_pDiction->GetRootItems(codes);
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(codes.size()));
        for (const std::string& code : codes)
            items.append(MakeItem(code));
        tree->addTopLevelItems(items);
    }
    m_nBuilding = 0;
}

// Fills a branch at most once per build; a repeated call returns at the filled mark, so expanding
// an item again does not duplicate its children.
void CDictionTreeCtrl::EnsureChildItenInserted(QTreeWidgetItem* item)
{
    if (!item || !m_pDiction || item->data(0, kDictTreeFilledRole).toBool())
        return;
    const std::string code = DictTreeItemCode(item);
    if (m_pDiction->GetChildrenCount(code.c_str()) == 0)
        return;
    // The former value is restored rather than zeroed, because the call may come while a caller
    // has reporting switched off.
    const int building = m_nBuilding;
    m_nBuilding = 1;
    std::vector<std::string> children;
    m_pDiction->GetChildren(code.c_str(), children);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(children.size()));
    for (const std::string& child : children)
        items.append(MakeItem(child));
    item->addChildren(items);
    item->setData(0, kDictTreeFilledRole, true);
    m_nBuilding = building;
}

// Searches with quiet set to 1, so showing a stored value sends no command. An empty code leaves
// the selection as it is.
void CDictionTreeCtrl::ActiveItem(const std::string& code)
{
    m_strTyped.clear();
    m_nLastKeyTime = m_clock();
    if (m_pDiction && !code.empty())
        SelectItemByCode(code, 1);
}

// Makes the item for the code current, opening branches on the way; when no item matches, the
// selection stays. A nonzero quiet suppresses the report.
void CDictionTreeCtrl::SelectItemByCode(const std::string& code, int quiet)
{
    DictionTreeWidget* tree = m_pImpl->tree.data();
    if (!tree || !m_pDiction)
        return;
    if (QTreeWidgetItem* current = tree->currentItem()) {
        // A current item whose label already begins with the code is kept: with 0102 current, a
        // search for 01 does not move up to the parent.
        if (DictTreeStartsWith(current->text(0).toStdString(), code)) {
            tree->scrollToItem(current);
            return;
        }
    }
    // Down the levels: at each, the item whose label has the code's prefix
    // of that level's length. A dictionary without levels is searched on its
    // top level only.
    const std::vector<int> levels = m_pDiction->GetLevels();
    QTreeWidgetItem* found = nullptr;
    QTreeWidgetItem* parent = nullptr;
    std::size_t k = 0;
    auto prefixLength = [&](std::size_t level) {
        // Level values count from the start of the code, not from the previous level. With levels
        // 2 and 4, code 0102 is sought as 01 at the top and then as 0102 among the children.
        return levels.empty() ? code.size() : static_cast<std::size_t>(std::max(levels[level], 0));
    };
    std::string prefix = code.substr(0, prefixLength(0));
    int index = 0;
    for (;;) {
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index >= count)
            break;
        QTreeWidgetItem* item = parent ? parent->child(index) : tree->topLevelItem(index);
        const std::string label = item->text(0).toStdString();
        if (label.substr(0, prefixLength(k)) != prefix) {
            ++index;
            continue;
        }
        if (DictTreeStartsWith(label, code)) {
            found = item;
            break;
        }
        // The last level is reached, or there are no levels: nothing deeper can match.
        if (k + 1 >= levels.size())
            break;
        // The children must exist before the loop goes down and counts them.
        EnsureChildItenInserted(item);
        item->setExpanded(true);
        ++k;
        prefix = code.substr(0, prefixLength(k));
        parent = item;
        index = 0;
    }

    // Set only now, just before the current item changes, so that quiet decides whether
    // OnSelchanged reports it.
    m_nBuilding = quiet;
    if (found) {
        if (quiet == 0 && m_pDiction->IsOnlyLeafSelectable()) {
            // Where only leaves may be chosen, a typed branch code goes on to the first child
            // until a leaf is reached. The quiet path skips this and shows the stored code itself.
            while (m_pDiction->GetChildrenCount(DictTreeItemCode(found).c_str()) != 0) {
                EnsureChildItenInserted(found);
                found->setExpanded(true);
                if (found->childCount() == 0)
                    break;
                found = found->child(0);
            }
        }
        tree->setCurrentItem(found);
        tree->scrollToItem(found);
    }
    m_nBuilding = 0;
}

// Adds the character to the typed text, asks the dictionary for a code matching it and selects
// that code with reporting on. A text that finds nothing is dropped whole, so the next character
// starts afresh.
void CDictionTreeCtrl::OnChar(unsigned ch)
{
    const std::int64_t now = m_clock();
    // The clock counts whole seconds: a difference of 2 still continues the text, 3 starts a new
    // one.
    if (now - m_nLastKeyTime > 2)
        m_strTyped.clear();
    m_nLastKeyTime = now;
    m_strTyped += QString(QChar(static_cast<char16_t>(ch))).toStdString();
    const std::string code = m_pDiction ? m_pDiction->Find(m_strTyped.c_str()) : std::string();
    if (code.empty()) {
        m_strTyped.clear();
        return;
    }
    SelectItemByCode(code, 0);
    // A complete code ends the text at once, without waiting for the pause. With a length of 4,
    // typing 0102 clears it when that item is selected, while 01 stays open for more characters.
    if (GetSelectedCode() == m_strTyped && m_pDiction
        && m_strTyped.size() >= static_cast<std::size_t>(std::max(m_pDiction->GetLength(), 0)))
        m_strTyped.clear();
}

std::string CDictionTreeCtrl::GetSelectedCode() const
{
    const DictionTreeWidget* tree = m_pImpl->tree.data();
    return tree ? DictTreeItemCode(tree->currentItem()) : std::string();
}

void CDictionTreeCtrl::OnSelchanged()
{
    if (m_nBuilding)
        return;
    if (DictionTreeWidget* tree = m_pImpl->tree.data(); tree && m_pImpl->combo)
        SendCommandToOwner(tree, CMD_SELCHANGED);
}

// Closes the tree on a press, except on a branch when only leaves may be chosen; there the tree
// stays open for the user to go deeper.
void CDictionTreeCtrl::OnLButtonDown(QTreeWidgetItem* hit)
{
    if (!m_pImpl->combo || !m_pDiction)
        return;
    const std::string code = DictTreeItemCode(hit);
    if (m_pDiction->IsOnlyLeafSelectable() && m_pDiction->GetChildrenCount(code.c_str()) != 0)
        return;
    ReturnFocusToCombo();
}

void CDictionTreeCtrl::ReturnFocusToCombo()
{
    DictionTreeWidget* tree = m_pImpl->tree.data();
    QWidget* combo = m_pImpl->combo.data();
    // Raised while hiding and moving the focus, because the focus-out event this causes would
    // otherwise count as leaving the control.
    m_nClosing = 1;
    if (tree)
        tree->hide();
    if (combo) {
        combo->activateWindow();
        combo->setFocus(Qt::OtherFocusReason);
    }
    m_nClosing = 0;
}

// Hides the tree and reports CMD_CLOSED when the focus is lost to something else. A tree already
// hidden reports nothing, so one close is not told twice.
void CDictionTreeCtrl::OnKillFocus()
{
    DictionTreeWidget* tree = m_pImpl->tree.data();
    QWidget* combo = m_pImpl->combo.data();
    if (!tree || !combo || !tree->isVisible())
        return;
    if (m_nClosing) {
        tree->hide();
        return;
    }
    // A press on the combo box is the combo box's: it toggles the drop-down.
    if (QApplication::widgetAt(QCursor::pos()) == combo)
        return;
    tree->hide();
    SendCommandToOwner(tree, CMD_CLOSED);
}

void CDictionTreeCtrl::Display(CRect rect)
{
    DictionTreeWidget* tree = m_pImpl->tree.data();
    if (!tree)
        return;
    // The last two members are a size, as PlaceDropDown returns them, not a far corner.
    tree->setGeometry(rect.left, rect.top, rect.right, rect.bottom);
    tree->show();
    tree->activateWindow();
    tree->setFocus(Qt::PopupFocusReason);
}

} // namespace ZelkorTable
