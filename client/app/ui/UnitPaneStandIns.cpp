/*
 * Shows the task document's units as a list and as a tree, with the current unit selected in each.
 * Messages reach OnPaneMessage in the shared base, which calls the virtual steps that the two
 * panes implement. Clicks go the other way, through SwitchToUnit into the document. Selecting is
 * more than display: with no current unit, SelectCurrent has EnsureCurrentUnit pick one and load
 * it. The document is fetched through the getter at each step, since it may be null or change
 * between calls.
 */
#include "client/app/ui/UnitPaneStandIns.h"

#include <list>

#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/app/doc/QuorbinDoc.h"
#include "report/ui/UnitList.h"
#include "report/ui/UnitTree.h"
#include "report/unit/ITreeNodeBuilder.h"

namespace {

// With no current unit (and none being added) the first root unit becomes
// current; true when the document has a current unit afterwards.
bool EnsureCurrentUnit(CQuorbinDoc& doc)
{
    if (!doc.GetCurrentUnitKey().empty())
        return true;
    // Without the first test, the root unit's data would be loaded over the unit being added.
    if (doc.IsAddingUnit() || !doc.GetUnitManager())
        return false;
    IUnitTreeBuilder* builder = doc.GetUnitTreeBuilder();
    std::list<ITreeNodeBuilder::Node*> roots;
    if (builder)
        builder->GetRootNodes(roots);
    // Also covers a null builder, which leaves the list of roots empty.
    if (roots.empty())
        return false;
    // LoadUnitData takes no key, so the current key is set before it. The views are told last,
    // once the tables are filled.
    doc.SetCurrentUnitKey(roots.front()->code);
    doc.ClearAllTables();
    (void)doc.LoadUnitData();
    doc.UpdateAllViews(nullptr, 1);
    return true;
}

// Makes the unit current when the document lets the current one go.
bool SwitchToUnit(CQuorbinDoc& doc, const std::string& key)
{
    // Nothing to do counts as success, so callers do not reset the selection. A click on the
    // current unit neither saves nor reloads it.
    if (key.empty() || key == doc.GetCurrentUnitKey())
        return true;
    // Asked before this function changes anything: after a refusal the key, the tables and the
    // adding state are still those of the old unit.
    if (!doc.SaveModifiedUnit())
        return false;
    // Leaving a unit being added abandons it.
    doc.SetAddingUnit(0);
    doc.SetCurrentUnitKey(key);
    doc.ClearAllTables();
    (void)doc.LoadUnitData();
    doc.UpdateAllViews(nullptr, 1);
    return true;
}

void FillPane(QWidget* pane, QWidget* child)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

}  // namespace

// Rebuild cannot be called from here, because the derived pane and its control do not exist yet.
// Each pane's constructor calls it at its own end.
CUnitPaneStandIn::CUnitPaneStandIn(TaskDocumentGetter document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document))
{
}

long CUnitPaneStandIn::OnPaneMessage(unsigned message, unsigned long, long)
{
    // Selecting a unit can load data and update the views. A message that comes back to this pane
    // meanwhile is dropped with 0 instead of starting a second rebuild inside the first.
    if (m_bBusy)
        return 0;
    m_bBusy = true;
    switch (message) {
    case 1124:
    case 1128:
        Rebuild();
        break;
    case 1125:
        Repaint();
        break;
    // An empty pane has no row to select, so it is filled first; Rebuild itself ends with
    // SelectCurrent.
    case 1127:
        if (IsEmpty())
            Rebuild();
        else
            SelectCurrent();
        break;
    case 1129:
        Empty();
        break;
    // Clears only what the pane shows as selected; the document keeps its current unit.
    case 1134:
        ClearSelection();
        break;
    default:
        break;
    }
    m_bBusy = false;
    return 0;
}

CUnitListPaneStandIn::CUnitListPaneStandIn(TaskDocumentGetter document, QWidget* parent)
    : CUnitPaneStandIn(std::move(document), parent), m_pList(std::make_unique<Report::CUnitList>(this))
{
    m_pList->Init(0);
    QTableView* view = m_pList->GetSafeHwnd();
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    FillPane(this, view);
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& index) { OnRowClicked(index.row()); });
    Rebuild();
}

// Defined here because unique_ptr needs the complete Report::CUnitList to delete it, and the
// header only declares that class.
CUnitListPaneStandIn::~CUnitListPaneStandIn() = default;

void CUnitListPaneStandIn::Repaint() { m_pList->GetSafeHwnd()->viewport()->update(); }
void CUnitListPaneStandIn::Empty() { m_pList->BuildList({}); }
void CUnitListPaneStandIn::ClearSelection() { m_pList->GetSafeHwnd()->clearSelection(); }
bool CUnitListPaneStandIn::IsEmpty() const { return m_pList->GetRows().empty(); }

void CUnitListPaneStandIn::Rebuild()
{
    CQuorbinDoc* doc = m_document();
    std::vector<ITreeNodeBuilder::Node*> rows;
    IUnitTreeBuilder* builder = doc && doc->GetUnitManager() ? doc->GetUnitTreeBuilder() : nullptr;
    if (builder) {
        // The display order, then any unit it does not hold.
        std::set<const ITreeNodeBuilder::Node*> shown;
        // A record without a node is skipped, and insert().second is false for a node already
        // listed, so a repeated record adds no second row.
        for (int record : doc->GetUnitOrder()) {
            ITreeNodeBuilder::Node* node = builder->GetNode(doc->GetUnitKeyByRecord(record).c_str());
            if (node && shown.insert(node).second)
                rows.push_back(node);
        }
        // With an order of B, A, B over the nodes A, B and C, the rows become B, A, C.
        std::vector<ITreeNodeBuilder::Node*> all;
        builder->GetAllNodes(all);
        for (ITreeNodeBuilder::Node* node : all)
            if (shown.insert(node).second)
                rows.push_back(node);
    }
    m_pList->BuildList(rows);
    SelectCurrent();
}

void CUnitListPaneStandIn::SelectCurrent()
{
    CQuorbinDoc* doc = m_document();
    if (!doc || !EnsureCurrentUnit(*doc))
        return;
    const auto& rows = m_pList->GetRows();
    QTableView* view = m_pList->GetSafeHwnd();
    // Cleared first, so that a current unit without a row leaves nothing selected rather than the
    // old row.
    view->clearSelection();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->code == doc->GetCurrentUnitKey()) {
            const QModelIndex index = view->model()->index(static_cast<int>(i), 0);
            // Moving the index in code does not emit clicked, so this never leads back into
            // OnRowClicked.
            view->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->scrollTo(index);
            return;
        }
    }
}

void CUnitListPaneStandIn::OnRowClicked(int row)
{
    CQuorbinDoc* doc = m_document();
    const auto& rows = m_pList->GetRows();
    if (!doc || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // The view has already selected the clicked row. When the document refuses the switch, the
    // selection goes back to the current unit.
    if (!SwitchToUnit(*doc, rows[row]->code))
        SelectCurrent();
}


CUnitTreePaneStandIn::CUnitTreePaneStandIn(TaskDocumentGetter document, QWidget* parent)
    : CUnitPaneStandIn(std::move(document), parent), m_pTree(std::make_unique<Report::CUnitTree>(this))
{
    m_pTree->SetPopupMenuID(1014);
    FillPane(this, m_pTree->GetSafeHwnd());
    connect(m_pTree->GetSafeHwnd(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        CQuorbinDoc* doc = m_document();
        ITreeNodeBuilder::Node* node = Report::CNodeTreeCtrl::ItemNode(item);
        // As in the list, a refused switch moves the selection back from the clicked item.
        if (doc && node && !SwitchToUnit(*doc, node->code))
            SelectCurrent();
    });
    Rebuild();
}

CUnitTreePaneStandIn::~CUnitTreePaneStandIn() = default;

void CUnitTreePaneStandIn::Repaint() { m_pTree->RefreshItems(); }
void CUnitTreePaneStandIn::Empty() { m_pTree->Init(0, nullptr, nullptr); }
void CUnitTreePaneStandIn::ClearSelection() { m_pTree->GetSafeHwnd()->clearSelection(); }
bool CUnitTreePaneStandIn::IsEmpty() const { return m_pTree->GetSafeHwnd()->topLevelItemCount() == 0; }

void CUnitTreePaneStandIn::Rebuild()
{
    CQuorbinDoc* doc = m_document();
    IUnitTreeBuilder* builder = doc && doc->GetUnitManager() ? doc->GetUnitTreeBuilder() : nullptr;
    // BuildTree takes no arguments and works on what Init was given, so Init comes first.
    m_pTree->Init(0, builder, nullptr);
    m_pTree->BuildTree();
    SelectCurrent();
}

void CUnitTreePaneStandIn::SelectCurrent()
{
    CQuorbinDoc* doc = m_document();
    if (doc && EnsureCurrentUnit(*doc))
        m_pTree->SetCurrentUnit(doc->GetCurrentUnitKey());
}

