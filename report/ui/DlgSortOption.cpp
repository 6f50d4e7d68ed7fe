/*
 * Lets the user tick, reorder and direct a table's sort keys, and turns the rows into two parallel
 * result vectors. The rows themselves hold the working state: tick and column number in the first
 * column, direction as text in the second. DoModal refills them from m_columns, the buttons and
 * the key filter lead to the same four handlers, and OnOK reads the rows back from top to bottom.
 * The handlers act on the current row, and only while it is selected.
 */
#include "report/ui/DlgSortOption.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "report/ui/OkDialog.h"

namespace {

// These two texts are both what the user sees and the stored direction: OnOK compares a row's text
// with kSortAscending, so rows must be filled from these constants and not from separate literals.
const QString kSortAscending = QStringLiteral("升序");
const QString kSortDescending = QStringLiteral("降序");

}  // namespace

namespace Report {

// Catches the four keys for every window of the dialog before the window
// itself sees them.
class CDlgSortOption::KeyFilter : public QObject {
public:
    explicit KeyFilter(CDlgSortOption* owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl, Alt or Meta are left to Qt, so Alt+A still reaches the button
        // whose mnemonic it is. Shift is not in the mask, so Shift+A works like A.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        void (CDlgSortOption::*handler)() = nullptr;
        switch (key->key()) {
        case Qt::Key_Up: handler = &CDlgSortOption::OnUp; break;
        case Qt::Key_Down: handler = &CDlgSortOption::OnDown; break;
        case Qt::Key_A: handler = &CDlgSortOption::OnAscend; break;
        case Qt::Key_D: handler = &CDlgSortOption::OnDscend; break;
        default: return false;
        }
        // The override request only claims the key, so that no mnemonic or
        // shortcut takes it first; the press runs the handler.
        if (event->type() == QEvent::KeyPress)
            (m_owner->*handler)();
        // Accepting the override request makes Qt deliver the same key again as an ordinary press,
        // and that second event is the one that runs the handler. The handler therefore runs once
        // per press, not twice.
        event->accept();
        return true;
    }

private:
    CDlgSortOption* m_owner;
};

// The filter is declared after the dialog and so is destroyed before it; Qt drops a destroyed
// filter from the objects that used it. Both the dialog's OK callback and the filter keep a plain
// pointer to the owner, which holds this struct and therefore outlives it.
struct CDlgSortOption::Window {
    OkDialog dialog;
    QTreeWidget* list = nullptr;
    KeyFilter filter;

    Window(QWidget* parent, CDlgSortOption* owner) : dialog(parent, [owner] { owner->OnOK(); }), filter(owner) {}
};

CDlgSortOption::CDlgSortOption(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, this))
{
    Window& w = *m_pWindow;
    OkDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("483"));
    d.setWindowTitle(QStringLiteral("排序"));
    SetChoiceDialogFont(&d, 9);

    w.list = NewChoiceList(&d, "1002", {QStringLiteral("项目"), QStringLiteral("升降序")});
    w.list->resize(260, 200);
    w.list->setMinimumSize(260, 160);
    QBoxLayout* buttons = NewChoiceButtonColumn(&d, QStringLiteral("确认"));
    QPushButton* up = AddChoiceButton(&d, buttons, "1027", QStringLiteral("上升(↑)"));
    QPushButton* down = AddChoiceButton(&d, buttons, "1029", QStringLiteral("下降(↓)"));
    QPushButton* ascend = AddChoiceButton(&d, buttons, "1280", QStringLiteral("升序(&A)"));
    QPushButton* descend = AddChoiceButton(&d, buttons, "1480", QStringLiteral("降序(&D)"));
    LayOutChoiceDialog(&d, w.list, buttons);

    QObject::connect(up, &QPushButton::clicked, &d, [this] { OnUp(); });
    QObject::connect(down, &QPushButton::clicked, &d, [this] { OnDown(); });
    QObject::connect(ascend, &QPushButton::clicked, &d, [this] { OnAscend(); });
    QObject::connect(descend, &QPushButton::clicked, &d, [this] { OnDscend(); });

    d.installEventFilter(&w.filter);
    // The search is recursive and covers only widgets that exist by now, so this must stay after
    // the list and buttons are built. A widget added later would handle the four keys itself.
    for (QWidget* child : d.findChildren<QWidget*>())
        child->installEventFilter(&w.filter);
}

CDlgSortOption::~CDlgSortOption() = default;

QDialog* CDlgSortOption::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSortOption::DoModal()
{
    // Runs before every showing, so ticks, order and directions of an earlier DoModal are dropped
    // and the rows again follow m_columns.
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

// Each row starts unticked and ascending; earlier contents of m_sortColumns and m_ascending are
// not read back into the list.
bool CDlgSortOption::OnInitDialog()
{
    QTreeWidget* list = m_pWindow->list;
    list->clear();
    // The names take what the direction column leaves, however wide the
    // list is laid out (before the dialog shows, its viewport has no width
    // yet, which made the names' column empty).
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, 100);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // Captions are the caller's promise; a short list leaves rows blank.
        const std::string caption = i < m_captions.size() ? m_captions[i] : std::string();
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(caption), kSortAscending});
        // The column number is stored with the row because the row's position stops matching the
        // index in m_columns as soon as the user moves something.
        item->setData(0, Qt::UserRole, m_columns[i]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return true;
}

// Exchanges the contents of two rows while the items stay where they are, so the selection does
// not follow and the callers move it themselves. Number, tick and both texts travel together;
// anything more stored per row must be exchanged here too. Both indexes must be valid.
void CDlgSortOption::Swap(int a, int b)
{
    QTreeWidget* list = m_pWindow->list;
    QTreeWidgetItem* first = list->topLevelItem(a);
    QTreeWidgetItem* second = list->topLevelItem(b);
    const QVariant data = first->data(0, Qt::UserRole);
    first->setData(0, Qt::UserRole, second->data(0, Qt::UserRole));
    second->setData(0, Qt::UserRole, data);
    const Qt::CheckState check = first->checkState(0);
    first->setCheckState(0, second->checkState(0));
    second->setCheckState(0, check);
    for (int column = 0; column < list->columnCount(); ++column) {
        const QString text = first->text(column);
        first->setText(column, second->text(column));
        second->setText(column, text);
    }
}

// For example, with row 2 current its contents go to row 1, and row 1 becomes current, so repeated
// presses keep carrying the same key upwards. On row 0 nothing moves, but the list still takes the
// focus.
void CDlgSortOption::OnUp()
{
    QTreeWidget* list = m_pWindow->list;
    QTreeWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = list->indexOfTopLevelItem(item);
    if (row > 0) {
        Swap(row, row - 1);
        list->setCurrentItem(list->topLevelItem(row - 1));
    }
    list->setFocus();
}

void CDlgSortOption::OnDown()
{
    QTreeWidget* list = m_pWindow->list;
    QTreeWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = list->indexOfTopLevelItem(item);
    // The last row has no successor to swap with: with 4 rows, row 3 gives 3 + 1 < 4, which is
    // false.
    if (row + 1 < list->topLevelItemCount()) {
        Swap(row, row + 1);
        list->setCurrentItem(list->topLevelItem(row + 1));
    }
    list->setFocus();
}

void CDlgSortOption::OnAscend()
{
    QTreeWidgetItem* item = m_pWindow->list->currentItem();
    if (item && item->isSelected())
        item->setText(1, kSortAscending);
}

void CDlgSortOption::OnDscend()
{
    QTreeWidgetItem* item = m_pWindow->list->currentItem();
    if (item && item->isSelected())
        item->setText(1, kSortDescending);
}

// Example: with m_columns {4, 7, 9}, the user ticks 9 and moves it up twice, then ticks 4 and
// makes it descending. The rows now read 9, 4, 7, giving m_sortColumns {9, 4} and m_ascending
// {true, false}.
void CDlgSortOption::OnOK()
{
    m_sortColumns.clear();
    m_ascending.clear();
    QTreeWidget* list = m_pWindow->list;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked)
            continue;
        m_sortColumns.push_back(item->data(0, Qt::UserRole).toInt());
        m_ascending.push_back(item->text(1) == kSortAscending);
    }
    // Without a tick the dialog stays open. Both result vectors were already cleared above, so
    // they are empty even if the user then cancels.
    if (m_sortColumns.empty()) {
        MessageBox("请选择排序项目", {}, MB_OK);
        return;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
