/*
 * Lets the user build an ordered list of indicators from the task's tables. The chosen targets
 * live in m_targets and the list widget mirrors them row for row, so an edit changes the targets
 * first and then the list, and a row number is valid in both. Tabs and tables share one index,
 * with m_nShown as the table on display. The constructor may empty the task's tables under a
 * guard, and the destructor gives things back in a fixed order. OnOK copies the check boxes into
 * the public fields, which the caller reads after DoModal.
 */
#include "client/analysis/results/PageSelectContent.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandHook.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Quarne {

namespace {

// Custom item data starts at Qt::UserRole because Qt keeps the lower roles for itself. The four
// roles hold the target's table, row, column and key.
constexpr int kTableRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kColRole = Qt::UserRole + 2;
constexpr int kKeyRole = Qt::UserRole + 3;

QPushButton* SelectButton(QDialog* dialog, const char* id, const QString& text)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(id));
    // Push buttons in a QDialog are auto-default by default, so Enter would press whichever one
    // has the focus. With that off, Enter goes to the button made default explicitly, which is OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The grid's double click reaches the dialog.
class PageSelectGridHook : public CommandHook {
public:
    // The owner is borrowed: the hook sits inside the owner's own window, so it cannot outlive it.
    explicit PageSelectGridHook(CPageSelectContent* owner) : m_pOwner(owner) {}
    long OnChildNotify(const NotifyHeader& header, void*) override
    {
        if (header.code == NM_DBLCLK)
            m_pOwner->OnDblClkTable();
        return 0;
    }

private:
    CPageSelectContent* m_pOwner;
};

// Member order matters here. The dialog comes first because the widgets after it are created as
// its children, and Qt deletes them with it. The grid comes last, so it is destroyed before the
// hook it calls and before the dialog that contains its window.
struct CPageSelectContent::Window {
    QDialog dialog;
    QTabBar* tabs;
    QWidget* area;
    QListWidget* list;
    QCheckBox* sumRow;
    QCheckBox* floatRows;
    PageSelectGridHook hook;
    std::unique_ptr<CTableWnd> grid;

    Window(QWidget* parent, CPageSelectContent* owner)
        : dialog(parent), tabs(new QTabBar(&dialog)), area(new QWidget(&dialog)), list(new QListWidget(&dialog)),
          sumRow(new QCheckBox(QStringLiteral("合计行"), &dialog)),
          floatRows(new QCheckBox(QStringLiteral("罗列浮动指标"), &dialog)), hook(owner)
    {
        dialog.setObjectName(QStringLiteral("3604"));
        dialog.setWindowTitle(QStringLiteral("选择查询指标"));
        dialog.setSizeGripEnabled(true);
        tabs->setObjectName(QStringLiteral("1370"));
        tabs->setExpanding(false);
        area->setObjectName(QStringLiteral("1425"));
        auto* areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        list->setObjectName(QStringLiteral("1094"));
        sumRow->setObjectName(QStringLiteral("1559"));
        floatRows->setObjectName(QStringLiteral("1045"));
        grid = std::make_unique<CTableWnd>();
        // When the grid window cannot be created the pointer is cleared and the dialog works
        // without it, which is why the methods below test grid before using it.
        if (grid->Create(area, 1025)) {
            SetCommandHook(grid->GetWindow(), &hook);
            areaLayout->addWidget(grid->GetWindow());
        } else {
            grid.reset();
        }

        auto* arrows = new QVBoxLayout;
        arrows->addStretch(1);
        const struct {
            const char* id;
            const char* text;
            void (CPageSelectContent::*action)();
        } buttons[] = {{"1419", ">", &CPageSelectContent::OnAdd},
                       {"1420", ">>", &CPageSelectContent::OnAddAll},
                       {"1018", "<", &CPageSelectContent::OnRemove},
                       {"1421", "<<", &CPageSelectContent::OnRemoveAll}};
        for (const auto& b : buttons) {
            QPushButton* button = SelectButton(&dialog, b.id, QString::fromUtf8(b.text));
            // The action is captured by value since the buttons array is gone once the constructor
            // returns. Passing the dialog as context ties the connection to its lifetime.
            QObject::connect(button, &QPushButton::clicked, &dialog, [owner, action = b.action] { (owner->*action)(); });
            arrows->addWidget(button);
        }
        QPushButton* up = SelectButton(&dialog, "1259", QStringLiteral("↑"));
        QPushButton* down = SelectButton(&dialog, "1258", QStringLiteral("↓"));
        QObject::connect(up, &QPushButton::clicked, &dialog, [owner] { owner->OnMove(true); });
        QObject::connect(down, &QPushButton::clicked, &dialog, [owner] { owner->OnMove(false); });
        arrows->addWidget(up);
        arrows->addWidget(down);
        arrows->addStretch(1);

        auto* right = new QVBoxLayout;
        right->addWidget(list, 1);
        right->addWidget(sumRow);
        right->addWidget(floatRows);
        auto* buttonsRow = new QHBoxLayout;
        QPushButton* ok = SelectButton(&dialog, "1", QStringLiteral("确 定"));
        ok->setDefault(true);
        QPushButton* cancel = SelectButton(&dialog, "2", QStringLiteral("取消"));
        // OK goes through OnOK, which may refuse and leave the dialog open; Cancel rejects at once
        // and leaves the public fields as they were.
        QObject::connect(ok, &QPushButton::clicked, &dialog, [owner] { (void)owner->OnOK(); });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        buttonsRow->addStretch(1);
        buttonsRow->addWidget(ok);
        buttonsRow->addWidget(cancel);
        right->addLayout(buttonsRow);

        auto* left = new QVBoxLayout;
        left->addWidget(area, 1);
        left->addWidget(tabs);
        auto* layout = new QHBoxLayout(&dialog);
        layout->addLayout(left, 1);
        layout->addLayout(arrows);
        layout->addLayout(right);
    }
};

CPageSelectContent::CPageSelectContent(CQuorbinDoc* task, int mode, QWidget* parent)
    : m_pTask(task), m_pModes(std::make_unique<CellModeGuard>(CCell::m_nDispContent, -1)), m_nMode(mode),
      m_pWindow(std::make_unique<Window>(parent, this))
{
    m_targets.SetMode(mode);
    // The task tables are emptied in data entry while the dialog shows; the
    // guard asks about edits first and brings the current unit back after.
    if (m_pTask != nullptr && m_pTask->GetMode() == 1) {
        // The tables are emptied only if the guard was allowed. After a refusal the data stays,
        // the constructor stops before filling the tabs, and DoModal answers IDCANCEL without
        // showing anything.
        m_pGuard = std::make_unique<CUnitDataGuard>(m_pTask);
        if (m_pGuard->IsAllowed())
            m_pTask->ClearAllTables();
    }
    if (!IsAllowed() || m_pTask == nullptr)
        return;
    const std::vector<CTable*>& tables = m_pTask->GetTables();
    {
        // Adding the first tab changes the current index. The signal is held back because the
        // first table is shown explicitly at the end, after m_targets has been given the tables.
        const QSignalBlocker quiet(m_pWindow->tabs);
        for (CTable* table : tables)
            m_pWindow->tabs->addTab(
                QString::fromStdString(table->GetTableName() + "(" + table->GetTableID() + ")"));
    }
    QObject::connect(m_pWindow->tabs, &QTabBar::currentChanged, &m_pWindow->dialog,
                     [this](int index) { ShowTable(index); });
    // The boxes take the fields' values here, once. Setting a field after construction has no
    // effect on the box, and OnOK overwrites the field with the box's state.
    m_pWindow->sumRow->setChecked(m_bSumRow);
    m_pWindow->floatRows->setChecked(m_bListFloatRows);
    // Must come before ShowTable, which looks up the table in m_targets. The tabs were added from
    // the same vector, so tab i is table i.
    m_targets.SetTables(tables);
    if (!tables.empty())
        ShowTable(0);
}

// The order is deliberate: the display mode is given back, then the grid lets go of its table, and
// only then does the guard go, so the grid is not attached to a task table while the unit is
// loaded again. The cells are ensured last, after that load.
CPageSelectContent::~CPageSelectContent()
{
    m_pModes.reset();
    if (m_pWindow->grid)
        m_pWindow->grid->SetTable(nullptr);
    m_pGuard.reset();
    m_targets.EnsureCells();
}

bool CPageSelectContent::IsAllowed() const
{
    // Outside data entry no guard is made, and that counts as allowed.
    return !m_pGuard || m_pGuard->IsAllowed();
}

QDialog* CPageSelectContent::GetSafeHwnd() const
{
    // The dialog is a member of the window, so the pointer is good as long as this object lives.
    return &m_pWindow->dialog;
}

QListWidget* CPageSelectContent::GetList() const
{
    return m_pWindow->list;
}

int CPageSelectContent::DoModal()
{
    if (!IsAllowed())
        return IDCANCEL;
    m_pWindow->dialog.showMaximized();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPageSelectContent::ShowTable(int index)
{
    const std::vector<CTable*>& tables = m_targets.GetTables();
    // QTabBar reports -1 when it has no current tab; that and an index past the end leave the
    // shown table unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= tables.size())
        return;
    m_nShown = index;
    // A call from the tab bar finds the index already current and skips this. For a direct call
    // the tab is moved with signals blocked, otherwise currentChanged would call ShowTable a
    // second time.
    if (m_pWindow->tabs->currentIndex() != index) {
        const QSignalBlocker quiet(m_pWindow->tabs);
        m_pWindow->tabs->setCurrentIndex(index);
    }
    if (m_pWindow->grid) {
        m_pWindow->grid->SetTable(tables[static_cast<std::size_t>(index)]);
        m_pWindow->grid->Init();
        m_pWindow->grid->GetWindow()->update();
    }
}

// Appends list rows for the targets from the given index on. With 3 targets before and 5 after,
// from = 3 adds rows 3 and 4 and leaves the earlier rows alone.
void CPageSelectContent::AddListEntries(std::size_t from)
{
    QListWidget* list = m_pWindow->list;
    const std::vector<SelectTarget>& targets = m_targets.GetTargets();
    for (std::size_t i = from; i < targets.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(targets[i].caption), list);
        item->setData(kTableRole, targets[i].table);
        item->setData(kRowRole, targets[i].row);
        item->setData(kColRole, targets[i].col);
        item->setData(kKeyRole, static_cast<qlonglong>(targets[i].key));
    }
}

void CPageSelectContent::RefillList(int select)
{
    m_pWindow->list->clear();
    AddListEntries(0);
    // An out-of-range row is ignored, so asking for row 0 of an empty list selects nothing.
    if (select >= 0 && select < m_pWindow->list->count())
        m_pWindow->list->setCurrentRow(select);
}

void CPageSelectContent::OnAdd()
{
    // The old count doubles as the index of the first new entry, which is the row to select
    // afterwards. If nothing was added, the selection stays where it was.
    const std::size_t before = m_targets.GetTargets().size();
    if (m_targets.SelectTable(m_nShown) == 0) {
        m_targets.ShowMessage();
        return;
    }
    AddListEntries(before);
    if (m_targets.GetTargets().size() > before)
        m_pWindow->list->setCurrentRow(static_cast<int>(before));
}

void CPageSelectContent::OnAddAll()
{
    (void)m_targets.SelectAll(m_nShown);
    // The list is rebuilt from the targets rather than extended, so it matches them whatever the
    // selection did to the existing entries.
    RefillList(0);
}

void CPageSelectContent::OnRemove()
{
    const int row = m_pWindow->list->currentRow();
    if (row < 0)
        return;
    // Target and row are removed together to keep the indexes equal. takeItem hands the item to
    // the caller, so it has to be deleted here.
    m_targets.RemoveTarget(row);
    delete m_pWindow->list->takeItem(row);
    const int count = m_pWindow->list->count();
    // The entry that moved up into the gap is selected, or the new last one: removing row 4 of 5
    // leaves 4 entries and selects row 3, while removing row 1 selects row 1 again. Repeated
    // clicks can so empty the list.
    if (count > 0)
        m_pWindow->list->setCurrentRow(row < count ? row : count - 1);
    if (m_pWindow->grid)
        m_pWindow->grid->GetWindow()->update();
}

void CPageSelectContent::OnRemoveAll()
{
    m_targets.RemoveAll();
    m_pWindow->list->clear();
    if (m_pWindow->grid)
        m_pWindow->grid->GetWindow()->update();
}

void CPageSelectContent::OnMove(bool up)
{
    QListWidget* list = m_pWindow->list;
    const int row = list->currentRow();
    const int other = up ? row - 1 : row + 1;
    // Stops when nothing is selected (row -1), when the first entry is moved up or when the last
    // is moved down.
    if (row < 0 || other < 0 || other >= list->count())
        return;
    m_targets.SwapTargets(row, up);
    // The same item is taken out and put back, so its stored roles survive. Moving row 1 down
    // lifts the old row 2 to row 1 and inserts the item at 2.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(other, item);
    list->setCurrentRow(other);
}

void CPageSelectContent::OnDblClkTable()
{
    const std::vector<CTable*>& tables = m_targets.GetTables();
    if (m_nShown < 0 || static_cast<std::size_t>(m_nShown) >= tables.size())
        return;
    const CPoint focus = tables[static_cast<std::size_t>(m_nShown)]->m_FocusCell;
    // Looks for the focus cell of the shown table among the targets: a miss adds the table's
    // selection through OnAdd, a hit removes the entry.
    const int found = m_targets.FindTarget(m_nShown, focus.x, focus.y);
    if (found < 0) {
        OnAdd();
        return;
    }
    // OnRemove works on the current row, so the found entry must be selected first.
    m_pWindow->list->setCurrentRow(found);
    OnRemove();
}

bool CPageSelectContent::OnOK()
{
    if (m_pWindow->list->count() == 0) {
        MessageBox("请选择要查询的指标", "", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    m_bSumRow = m_pWindow->sumRow->isChecked();
    m_bListFloatRows = m_pWindow->floatRows->isChecked();
    // Starts from an empty record, so nothing from an earlier call is left in it. In mode 2 it
    // stays empty and the caller reads GetTargets instead.
    m_output = SelectContentOutput();
    const std::vector<CTable*>& tables = m_targets.GetTables();
    if (m_nMode != 2 && m_nShown >= 0 && static_cast<std::size_t>(m_nShown) < tables.size()) {
        CTable* shown = tables[static_cast<std::size_t>(m_nShown)];
        if (m_pTask != nullptr)
            m_pTask->SetCurrentTable(shown);
        m_output.tableId = shown->GetTableID();
        const long columns = shown->GetColumnCount();
        for (const SelectTarget& target : m_targets.GetTargets()) {
            m_output.keys.push_back(target.key);
            // The remainder of the key by the column count gives the column: with 8 columns, key
            // 19 is column 3. A table without columns uses 0, which avoids dividing by zero.
            if (m_nMode == 1)
                m_output.areas.push_back(AreaNumberOf(shown, static_cast<int>(columns ? target.key % columns : 0)));
        }
    }
    // Accepting ends exec in DoModal, which then returns IDOK; the fields and the output are
    // already filled by then.
    m_pWindow->dialog.accept();
    return true;
}

}  // namespace Quarne
