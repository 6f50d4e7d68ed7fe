/*
 * Keeps a tree of units in step with the document's current unit, under a strip with one or two
 * buttons. Refresh rebuilds the items from the document's builder; a change of the current item
 * goes to OnCurrentItemChanged, which has the document save, stores the new key and tells pane
 * 216. In the other direction, message 1127 makes SelectCurrentUnit follow the key. m_bUpdating is
 * raised around rebuilds and reverts so that the handler ignores them; m_bRefreshing stops Refresh
 * from entering itself.
 */
#include "client/units/views/MnEnterpriseTreeView.h"

#include <algorithm>
#include <list>

#include <QFrame>
#include <QScrollBar>
#include <QTreeWidget>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/tableviews/ButtonTaskTime.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "report/ui/UnitTree.h"
#include "report/unit/ITreeNodeBuilder.h"

MnEnterpriseTreeView::MnEnterpriseTreeView(UnitPaneDocument document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_pTree(std::make_unique<Report::CUnitTree>(this))
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1"));
    tree->setRootIsDecorated(true);
    m_pTree->SetPopupMenuID(1014);
    // Node aggregation and node check go to the document by the frame's route.
    m_pTree->SetCommandHandler([this](unsigned id) {
        CQuorbinDoc* doc = m_document();
        if (doc && doc->GetHost())
            doc->GetHost()->SendFrameCommand(id);
    });
    m_pCaption = MakeUnitPaneCaption(this);
    m_pPeriodButton = new CButtonTaskTime(this);
    m_pPeriodButton->setObjectName(QStringLiteral("2"));
    m_pCountButton = new CButtonTaskTime(this);
    m_pCountButton->setObjectName(QStringLiteral("3"));
    m_pCountButton->setText(QStringLiteral("单位(9999/9999)"));
    connect(m_pPeriodButton, &QPushButton::clicked, this, [this] {
        if (CQuorbinDoc* doc = m_document())
            doc->OnSetTaskTime();
    });
    connect(m_pCountButton, &QPushButton::clicked, this, [this] {
        CQuorbinDoc* doc = m_document();
        if (doc && doc->GetHost())
            doc->GetHost()->SendFrameCommand(1156);
    });
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { OnCurrentItemChanged(current, previous); });
    // Comes last because it lays out and fills the widgets made above; the first Refresh may
    // already change the document's current unit, so the signal must be connected by then.
    OnInitialUpdate();
}

MnEnterpriseTreeView::~MnEnterpriseTreeView()
{
    // m_pTree is destroyed after this body, and a change of the current item on the way could
    // still reach the handler; the flag makes it return.
    m_bUpdating = 1;
}

void MnEnterpriseTreeView::OnInitialUpdate()
{
    CQuorbinDoc* doc = m_document();
    m_pPeriodButton->SetDocument(doc);
    Layout();
    Refresh();
}

QSize MnEnterpriseTreeView::sizeHint() const
{
    // The layout below: both buttons share the width, the count button 20
    // narrower.
    const int count = UnitPaneButtonWidth(*m_pCountButton, m_pCountButton->GetCaption());
    int caption = count + 4;
    if (UnitPaneShowsPeriod(m_document())) {
        const int period = UnitPaneButtonWidth(*m_pPeriodButton, m_pPeriodButton->GetCaption());
        // Solves Layout's split for the width: with count 100 and period 130, max(110, 120) gives
        // 245, for which Layout has half 120, a period button of 130 and a count button of 110.
        caption = 2 * std::max(count + 10, period - 10) + 5;
    }
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    // The widest item, each indented by its depth below the decorated root.
    int widest = 0;
    // itemBelow walks the rows as shown, so children of collapsed items do not count. An item two
    // levels below a root has depth 3: with an indentation of 20 and a hint of 100 it needs 160.
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item != nullptr; item = tree->itemBelow(item)) {
        int depth = 1;
        for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
            ++depth;
        widest = std::max(widest, depth * tree->indentation() + tree->sizeHintForIndex(tree->indexFromItem(item)).width());
    }
    const int items = 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width() + widest;
    return {std::max(caption, items), QWidget::sizeHint().height()};
}

void MnEnterpriseTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void MnEnterpriseTreeView::Layout()
{
    const int cx = width();
    const int cy = height();
    m_pCaption->setGeometry(0, 0, cx, kUnitPaneCaptionHeight);
    if (UnitPaneShowsPeriod(m_document())) {
        // For cx 205 half is 100: the period button covers 2 to 112, the count button 114 to 204.
        const int half = (cx - 5) / 2;
        m_pPeriodButton->setGeometry(2, 2, half + 10, 22);
        m_pCountButton->setGeometry(half + 14, 2, half - 10, 22);
        m_pPeriodButton->show();
    } else {
        m_pCountButton->setGeometry(2, 2, cx - 4, 22);
        m_pPeriodButton->setGeometry(0, 0, 0, 0);
        m_pPeriodButton->hide();
    }
    // The caption covers the same strip, so the buttons must lie above it to be seen and clicked.
    m_pPeriodButton->raise();
    m_pCountButton->raise();
    m_pTree->GetSafeHwnd()->setGeometry(0, kUnitPaneCaptionHeight, cx, std::max(0, cy - kUnitPaneCaptionHeight));
}

long MnEnterpriseTreeView::OnPaneMessage(unsigned message, unsigned long wParam, long)
{
    switch (message) {
    case 1124:
        Refresh();
        break;
    case 1125:
        m_pTree->GetSafeHwnd()->viewport()->update();
        break;
    case 1126:
        // wParam carries the address of the sender's list. The code is appended only when the
        // current item is also selected, so after 1134 the list comes back unchanged.
        if (auto* keys = reinterpret_cast<std::list<std::string>*>(wParam)) {
            if (auto* node = Report::CNodeTreeCtrl::ItemNode(m_pTree->GetSafeHwnd()->currentItem());
                node && m_pTree->GetSafeHwnd()->currentItem()->isSelected())
                keys->push_back(node->code);
        }
        break;
    case 1127:
        SelectCurrentUnit();
        break;
    case 1128:
        Refresh();
        Layout();
        m_pPeriodButton->update();
        m_pCountButton->update();
        break;
    case 1129:
        Clear();
        break;
    case 1134:
        // The item stays the current one; only its selected look goes.
        if (QTreeWidgetItem* item = m_pTree->GetSafeHwnd()->currentItem())
            item->setSelected(false);
        break;
    default:
        break;
    }
    return 0;
}

void MnEnterpriseTreeView::Refresh()
{
    CQuorbinDoc* doc = m_document();
    // Building the document's first builder tells both panes to refresh:
    // the refresh under way finishes the work.
    if (m_bRefreshing || !doc)
        return;
    // From here to the end there is no early return: one would leave m_bRefreshing set, and every
    // later Refresh would do nothing.
    m_bRefreshing = true;
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    m_bUpdating = 1;
    tree->setUpdatesEnabled(false);
    // The items go first: making the builder may delete the one they show.
    m_pTree->Init(0, nullptr, nullptr);
    IUnitTreeBuilder* builder = doc->GetUnitManager() ? doc->GetUnitTreeBuilder() : nullptr;
    m_pTree->Init(0, builder, new FhCallBackUnitSorter(doc));
    m_pTree->BuildTree();
    m_bUpdating = 0;
    m_pCountButton->setText(UnitCountText(*doc));
    // Runs with m_bUpdating at 0, yet an item with this key is no change of unit to
    // OnCurrentItemChanged.
    if (!doc->GetCurrentUnitKey().empty())
        m_pTree->SetCurrentUnit(doc->GetCurrentUnitKey());
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !current->isSelected()) {
        // No item took the key. Emptying it makes the first root's code count as a change in
        // OnCurrentItemChanged, which can then store it and tell the views.
        doc->SetCurrentUnitKey("");
        // Through the selection handling: the first root becomes current.
        if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
            tree->setCurrentItem(first);
            first->setSelected(true);
            tree->scrollToItem(first);
        }
    }
    tree->setUpdatesEnabled(true);
    m_bRefreshing = false;
}

void MnEnterpriseTreeView::Clear()
{
    CQuorbinDoc* doc = m_document();
    m_bUpdating = 1;
    m_pTree->Init(0, nullptr, new FhCallBackUnitSorter(doc));
    m_bUpdating = 0;
}

void MnEnterpriseTreeView::SelectCurrentUnit()
{
    CQuorbinDoc* doc = m_document();
    if (!doc)
        return;
    const std::string key = doc->GetCurrentUnitKey();
    const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(m_pTree->GetSafeHwnd()->currentItem());
    // Nothing to do when the selected item already has the key. Moving to it sends no 1127 back to
    // the list, because OnCurrentItemChanged finds the key unchanged.
    if (node && node->code == key && m_pTree->GetSafeHwnd()->currentItem()->isSelected())
        return;
    m_pTree->SetCurrentUnit(key);
}

void MnEnterpriseTreeView::RevertSelection(QTreeWidgetItem* previous)
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    // Without the flag, going back would enter OnCurrentItemChanged again while the first call is
    // still running.
    m_bUpdating = 1;
    if (previous) {
        tree->setCurrentItem(previous);
        previous->setSelected(true);
    } else {
        tree->setCurrentItem(nullptr);
    }
    m_bUpdating = 0;
}

void MnEnterpriseTreeView::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    CQuorbinDoc* doc = m_document();
    if (m_bUpdating || !doc || !current)
        return;
    const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(current);
    if (!node)
        return;
    const std::string key = node->code;
    // Worked out before SetCurrentUnitKey overwrites the old key; the last step still needs this
    // answer.
    const bool changed = key != doc->GetCurrentUnitKey();
    // Leaving the unit: its edits are saved or dropped first; a cancel keeps
    // the old item. Re-selecting the current unit leaves nothing.
    if ((changed || doc->IsAddingUnit() == 1) && !doc->SaveModifiedUnit()) {
        RevertSelection(previous);
        return;
    }
    // While a unit is being added the views are updated even if the key is the same; otherwise
    // only a new key counts.
    if (doc->IsAddingUnit() == 1) {
        doc->SetAddingUnit(0);
        doc->SetCurrentUnitKey(key);
        doc->UpdateAllViews(nullptr, 1);
    } else if (changed) {
        doc->SetCurrentUnitKey(key);
        doc->UpdateAllViews(nullptr, 1);
    }
    // Sent after the key is stored, because the list pane reads it from the document when 1127
    // arrives.
    if (changed && doc->GetHost())
        (void)doc->GetHost()->SendPaneMessage(216, 1127, 0, 1);
}
