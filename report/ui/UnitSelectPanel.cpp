/*
 * Lays out the controls for choosing units on a host widget and keeps a list view, a tree view and
 * a count in step with one selection set held by the core. The constructor makes and wires the
 * controls; Build has to follow before the views show units. The selection buttons and the tree's
 * commands meet in OnTreeCommand, which changes the set and then repaints both views from it. The
 * condition combo may hold a listed item or free text, and the Condition getters tell the two
 * apart for the front-end.
 */
#include "report/ui/UnitSelectPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/qt/FindReplaceDialog.h"
#include "report/ui/DlgSaveDefine.h"
#include "report/ui/DlgSelectDefine.h"
#include "report/ui/UnitList.h"
#include "report/ui/UnitSelectCore.h"
#include "report/ui/UnitTree.h"

namespace Report {

// The id becomes the object name, by which the button can be looked up under the host.
// Auto-default is off so that Enter in the combo's edit field presses no button when the host is a
// dialog.
QPushButton* CUnitSelectPanel::AddButton(QHBoxLayout* row, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &m_host);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// The layout is made without a parent, so the front-end has to install Layout() on the host. The
// connections have the host as context but capture this: they end with the host, not with the
// panel, so the panel must live as long as its controls can send signals.
CUnitSelectPanel::CUnitSelectPanel(QWidget& host, CUnitSelectCore& core, const UnitSelectIds& ids)
    : m_host(host), m_core(core), m_ids(ids)
{
    auto* conditionRow = new QHBoxLayout;
    conditionRow->addWidget(new QLabel(QStringLiteral("查找条件："), &host));
    m_pCondition = new QComboBox(&host);
    m_pCondition->setObjectName(QStringLiteral("1456"));
    m_pCondition->setEditable(true);
    // Enter in the edit field adds no item, so typed text never shifts the item indexes.
    m_pCondition->setInsertPolicy(QComboBox::NoInsert);
    m_pCondition->setMinimumWidth(220);
    conditionRow->addWidget(m_pCondition, 1);
    QPushButton* condition = AddButton(conditionRow, "1450", "条件");
    QPushButton* query = AddButton(conditionRow, "1457", "查询");
    QPushButton* find = ids.findButton ? AddButton(conditionRow, "1473", "查找") : nullptr;

    m_pTabs = new QTabBar(&host);
    m_pTabs->setObjectName(QStringLiteral("1356"));
    m_pTabs->addTab(QStringLiteral("按列表选择"));
    m_pTabs->addTab(QStringLiteral("按树选择"));
    m_pList = std::make_unique<CUnitList>(&host);
    m_pList->GetSafeHwnd()->setObjectName(QStringLiteral("1298"));
    m_pList->GetSafeHwnd()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->GetSafeHwnd()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTree = std::make_unique<CUnitTree>(&host);
    m_pTree->GetSafeHwnd()->setObjectName(QStringLiteral("1285"));
    if (!ids.childButtons)
        m_pTree->SetPopupMenuID(557);
    m_pTree->SetCommandHandler([this](unsigned id) { OnTreeCommand(id); });
    // Matches tab 0, which is current from the start; OnTab runs only on a later change.
    m_pTree->GetSafeHwnd()->hide();

    auto* selectRow = new QHBoxLayout;
    QPushButton* all = AddButton(selectRow, ids.selectAllId, "全选");
    QPushButton* none = AddButton(selectRow, "1046", "全不选");
    QPushButton* invert = AddButton(selectRow, "1570", "反选");
    if (ids.childButtons) {
        const char* const childIds[] = {"1414", "1415", "1413"};
        const char* const childTexts[] = {"选中所有子节点", "选中直接子节点", "选中所有叶子节点"};
        for (int i = 0; i < 3; ++i) {
            m_childButtons[i] = AddButton(selectRow, childIds[i], childTexts[i]);
            m_childButtons[i]->setEnabled(false);
            // One text serves as object name and command number: "1414" becomes command 1414.
            const unsigned id = static_cast<unsigned>(std::stoi(childIds[i]));
            QObject::connect(m_childButtons[i], &QPushButton::clicked, &host, [this, id] { OnTreeCommand(id); });
        }
    }
    selectRow->addStretch(1);
    QPushButton* save = AddButton(selectRow, "1573", ids.saveDefineText);
    QPushButton* load = AddButton(selectRow, "1574", "选择方案");
    m_pExtraRow = new QHBoxLayout;
    m_pCount = new QLabel(&host);
    m_pCount->setObjectName(QString::fromLatin1(ids.countId));

    m_pLayout = new QVBoxLayout;
    m_pLayout->addLayout(conditionRow);
    m_pLayout->addWidget(m_pTabs);
    m_pLayout->addWidget(m_pList->GetSafeHwnd(), 1);
    m_pLayout->addWidget(m_pTree->GetSafeHwnd(), 1);
    m_pLayout->addLayout(selectRow);
    m_pLayout->addLayout(m_pExtraRow);
    m_pLayout->addWidget(m_pCount);

    // Connected only now: adding the first tab already changes the current index, and OnTab needs
    // the list and the tree to exist.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, &host, [this](int index) { OnTab(index); });
    QObject::connect(all, &QPushButton::clicked, &host, [this] { OnTreeCommand(1300); });
    QObject::connect(none, &QPushButton::clicked, &host, [this] { OnTreeCommand(1046); });
    QObject::connect(invert, &QPushButton::clicked, &host, [this] { OnTreeCommand(1570); });
    QObject::connect(condition, &QPushButton::clicked, &host, [this] {
        if (onCondition)
            onCondition();
    });
    QObject::connect(query, &QPushButton::clicked, &host, [this] {
        if (onQuery)
            onQuery();
    });
    if (find)
        QObject::connect(find, &QPushButton::clicked, &host, [this] { OnFind(); });
    QObject::connect(save, &QPushButton::clicked, &host, [this] { OnSaveDefine(); });
    QObject::connect(load, &QPushButton::clicked, &host, [this] { OnSelectDefine(); });
    // The activated signal comes from a user's choice only, so the setCurrentIndex calls in this
    // class do not start OnConditionChosen.
    QObject::connect(m_pCondition, QOverload<int>::of(&QComboBox::activated), &host,
                     [this](int index) { OnConditionChosen(index); });
    // A tick toggled by a click shows in the count.
    QObject::connect(m_pList->GetSafeHwnd(), &QAbstractItemView::pressed, &host, [this] { RefreshCount(); });
    QObject::connect(m_pTree->GetSafeHwnd(), &QTreeWidget::itemPressed, &host, [this] { Repaint(); });
}

CUnitSelectPanel::~CUnitSelectPanel()
{
    // The dialog's callback captures this, so it must not outlive the panel.
    delete m_pFindDialog;
}

bool CUnitSelectPanel::IsTreeShown() const
{
    return m_pTabs->currentIndex() == 1;
}

void CUnitSelectPanel::Build(CallBackUnitSorter* sorter)
{
    // Both views get the address of the core's own set, not a copy, so a change to the set needs
    // only a repaint.
    std::set<std::string>* selection = &m_core.Selection();
    IUnitTreeBuilder* builder = m_core.GetBuilder();
    m_pTree->SetSelUnitSet(selection);
    // Init empties the tree and takes ownership of the sorter, so it comes before BuildTree and
    // the caller must not free the sorter.
    m_pTree->Init(1, builder, sorter);
    m_pTree->BuildTree();
    m_pList->Init(1);
    m_pList->BuildList(m_core.AllNodes());
    m_pList->SetSelUnitSet(selection);
    RefreshCount();
}

void CUnitSelectPanel::Repaint()
{
    m_pTree->RefreshItems();
    m_pList->GetSafeHwnd()->viewport()->update();
    RefreshCount();
}

void CUnitSelectPanel::RefreshCount()
{
    m_pCount->setText(QString::fromStdString(m_core.CountText()));
}

void CUnitSelectPanel::FillConditions(int preferred)
{
    m_pCondition->clear();
    for (const auto& item : m_core.GetConditionItems())
        m_pCondition->addItem(QString::fromStdString(item.text), item.data);
    const int count = m_pCondition->count();
    // Item 0 is never preselected: with 5 items, preferred 3 gives 3, while 0 or 7 gives 1. A lone
    // item stays unselected.
    if (count >= 2)
        m_pCondition->setCurrentIndex(preferred > 0 && preferred < count ? preferred : 1);
    else
        m_pCondition->setCurrentIndex(-1);
}

// Typing leaves the combo's current index on the item chosen last, so the index counts only while
// the text still equals that item's.
int CUnitSelectPanel::ConditionIndex() const
{
    const int index = m_pCondition->currentIndex();
    // Text typed over an item is a condition of its own.
    if (index >= 0 && m_pCondition->currentText() != m_pCondition->itemText(index))
        return -1;
    return index;
}

std::string CUnitSelectPanel::ConditionItemText() const
{
    const int index = ConditionIndex();
    return index < 0 ? std::string() : m_pCondition->itemText(index).toStdString();
}

int CUnitSelectPanel::ConditionItemData() const
{
    const int index = ConditionIndex();
    return index < 0 ? -1 : m_pCondition->itemData(index).toInt();
}

std::string CUnitSelectPanel::ConditionTyped() const
{
    return m_pCondition->currentText().toStdString();
}

void CUnitSelectPanel::SelectOrAddCondition(const std::string& text)
{
    if (text.empty())
        return;
    const QString wanted = QString::fromStdString(text);
    for (int i = 0; i < m_pCondition->count(); ++i) {
        // The first match wins, even before an exact one: "ab" selects "ABC" if that comes before
        // "ab".
        if (m_pCondition->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            m_pCondition->setCurrentIndex(i);
            return;
        }
    }
    m_pCondition->addItem(wanted, CUnitSelectCore::kFormulaCondition);
    m_pCondition->setCurrentIndex(m_pCondition->count() - 1);
}

void CUnitSelectPanel::OnConditionChosen(int index)
{
    // The kBuildCondition item is a command, not a condition; other items need no step here.
    if (index < 0 || m_pCondition->itemData(index).toInt() != CUnitSelectCore::kBuildCondition)
        return;
    if (onCondition)
        onCondition();
    // If the hook has selected another item, that choice stays; otherwise the combo is emptied so
    // that the command's text is not taken for a condition.
    if (m_pCondition->currentIndex() == index) {
        m_pCondition->setCurrentIndex(-1);
        m_pCondition->setEditText(QString());
    }
}

void CUnitSelectPanel::OnTab(int index)
{
    m_pList->GetSafeHwnd()->setVisible(index == 0);
    m_pTree->GetSafeHwnd()->setVisible(index == 1);
    for (QPushButton* button : m_childButtons)
        if (button)
            button->setEnabled(index == 1);
}

// The front-end's hooks replace the core's step but not the repaint at the end, so a hook need not
// repaint. Ways out that change nothing return before it.
void CUnitSelectPanel::OnTreeCommand(unsigned id)
{
    switch (id) {
    case 1300:
        if (onSelectAll)
            onSelectAll();
        else
            m_core.SelectAll();
        break;
    case 1046:
        m_core.ClearAll();
        break;
    case 1570:
        if (onInvert)
            onInvert();
        else
            m_core.Invert();
        break;
    case 1414:
    case 1415:
    case 1413: {
        QTreeWidgetItem* item = m_pTree->GetSafeHwnd()->currentItem();
        // The tree keeps its current item while hidden, so the shown tab is tested as well.
        if (!IsTreeShown() || !item)
            return;
        if (id == 1414)
            m_pTree->SelectAllChild(item);
        else if (id == 1415)
            m_pTree->SelectDirectChild(item);
        else
            m_pTree->SelectAllLeaf(item);
        break;
    }
    default:
        return;
    }
    Repaint();
}

void CUnitSelectPanel::OnFind()
{
    m_core.StartFind();
    // At most one find dialog is kept; deleting null on the first search does nothing.
    delete m_pFindDialog;
    m_pFindDialog = new CFindReplaceDialog(&m_host);
    m_pFindDialog->setWindowTitle(QStringLiteral("查找单位"));
    (void)m_pFindDialog->Create("", CFindReplaceDialog::FR_DOWN, [this] { OnFindMessage(); });
}

void CUnitSelectPanel::OnFindMessage()
{
    CFindReplaceDialog* dialog = m_pFindDialog;
    if (!dialog)
        return;
    if (dialog->IsTerminating()) {
        m_pFindDialog = nullptr;
        // This runs inside the dialog's own callback, so its deletion waits for the event loop;
        // the member is cleared first so that nothing deletes or uses the dialog again.
        dialog->deleteLater();
        return;
    }
    if (dialog->FindNext())
        FindNext(dialog->GetFindString(), dialog->MatchCase(), dialog->MatchWholeWord(), dialog->SearchDown());
}

void CUnitSelectPanel::FindNext(const std::string& text, bool matchCase, bool wholeWord, bool down)
{
    // The result is both a list row and an index into FindNodes, so the two must keep the same
    // order. A negative result leaves the current row alone.
    const int found = m_core.FindNext(text, matchCase, wholeWord, down);
    if (found < 0)
        return;
    QTableView* list = m_pList->GetSafeHwnd();
    const QModelIndex row = list->model()->index(found, 0);
    list->setCurrentIndex(row);
    list->selectRow(found);
    list->scrollTo(row);
    if (const auto* node = m_core.FindNodes()[static_cast<std::size_t>(found)])
        m_pTree->SetCurrentUnit(node->code);
}

void CUnitSelectPanel::OnSaveDefine()
{
    CDlgSaveDefine dialog(&m_host);
    dialog.SetDocPath(m_strTaskDir.c_str());
    // Copied out of a std::set, so the units are saved sorted and without duplicates.
    dialog.m_units.assign(m_core.Selection().begin(), m_core.Selection().end());
    (void)dialog.DoModal();
}

void CUnitSelectPanel::OnSelectDefine()
{
    CDlgSelectDefine dialog(&m_host);
    dialog.SetDocPath(m_strTaskDir.c_str());
    if (dialog.DoModal() != 1)
        return;
    // Assigned into the core's existing set, so the pointers held by the views stay valid; a unit
    // named twice in the plan counts once.
    m_core.Selection() = std::set<std::string>(dialog.m_units.begin(), dialog.m_units.end());
    // Each Build needs a new sorter because the tree frees the one it held when it takes another.
    Build(makeSorter ? makeSorter() : nullptr);
}

}  // namespace Report
