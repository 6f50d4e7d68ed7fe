#include "client/tableviews/InputFrameStandIn.h"

#include <string>

#include <QCloseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "client/app/doc/FhBaseDoc.h"
#include "client/app/ui/MainFrame.h"
#include "client/tableviews/AuditCellHints.h"
#include "client/tableviews/BaseView.h"
#include "table/Table.h"

namespace Quarne {

// The view of the stand-in: it follows the document's hints that change
// what the grid shows.
class CInputViewStandIn : public CBaseView {
public:
    using CBaseView::CBaseView;

    void ShowTable(CTable* table)
    {
        m_pCurrentTable = table != nullptr ? table : GetEmptyTable();
        RebindTable();
        RepaintView();
    }

    // Hint 1: another unit became current (a pick in the unit panes). Its
    // data replace the tables' once; the same unit again (after a
    // calculation, or a reload that already read it) is only drawn anew.
    void ShowCurrentUnit()
    {
        CFhBaseDoc* document = GetTaskDocument();
        if (document == nullptr)
            return;
        const std::string key = document->GetCurrentUnitKey();
        if (key != m_strShownUnit) {
            document->ClearAllTables();
            if (!key.empty())
                (void)document->LoadUnitData();
            m_strShownUnit = key;
        }
        ShowTable(document->GetCurrentTable());
    }

    void OnInitialUpdate() override
    {
        CBaseView::OnInitialUpdate();
        if (CFhBaseDoc* document = GetTaskDocument())
            m_strShownUnit = document->GetCurrentUnitKey();
    }

    // Hints of the audit pane: the cells of the picked message turn red (6)
    // or back (5); the table of the cell to show comes to the front.
    void ShowAuditCells(long hint, const void* hintObject)
    {
        CFhBaseDoc* document = GetTaskDocument();
        if (document == nullptr)
            return;
        const AuditCellRef* focus = nullptr;
        if (!ApplyAuditCellHint(document->GetTables(), hint, hintObject, &focus))
            return;
        if (focus != nullptr && focus->m_pTable != m_pCurrentTable) {
            if (auto* frame = dynamic_cast<CInputFrameStandIn*>(GetChildFrame()))
                (void)frame->SelectTable(focus->m_pTable);
        }
        if (focus != nullptr && focus->m_pTable == m_pCurrentTable)
            GoToCell(focus->m_nCol, focus->m_nRow);
        RepaintView();
    }

    void OnUpdate(CDocView* sender, long hint, void* hintObject) override
    {
        CBaseView::OnUpdate(sender, hint, hintObject);
        switch (hint) {
        case 1:
            ShowCurrentUnit();
            break;
        case 2:
            ShowTable(GetDocument()->GetCurrentTable());
            break;
        case 7:
            ShowEmptyTable();
            break;
        case 5:
        case 6:
            ShowAuditCells(hint, hintObject);
            break;
        default:
            // A new unit's data or new marks: the grid draws them again.
            RepaintView();
            break;
        }
    }

private:
    std::string m_strShownUnit;
};

CInputFrameStandIn::CInputFrameStandIn(CFhBaseDoc& document, QWidget* parent)
    : CChildFrame(parent), m_document(document), m_pTabs(new QTabBar(this)),
      m_pInputView(new CInputViewStandIn(&document, this))
{
    m_pTabs->setObjectName(QStringLiteral("1269"));
    m_pTabs->setDrawBase(true);
    m_pTabs->setExpanding(false);
    GetLayout()->addWidget(m_pTabs);
    SetActiveView(m_pInputView);
    CTable* current = document.GetCurrentTable();
    int selected = 0;
    const std::vector<CTable*>& tables = document.GetTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        m_pTabs->addTab(QString::fromStdString(tables[i]->GetTableName()));
        if (tables[i] == current)
            selected = static_cast<int>(i);
    }
    m_pTabs->setCurrentIndex(selected);
    if (current == nullptr && !tables.empty())
        document.SetCurrentTable(tables.front());
    m_pInputView->OnInitialUpdate();
    QObject::connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
        const std::vector<CTable*>& all = m_document.GetTables();
        if (index >= 0 && index < static_cast<int>(all.size()))
            (void)SelectTable(all[static_cast<std::size_t>(index)]);
    });
}

CInputFrameStandIn::~CInputFrameStandIn() = default;

bool CInputFrameStandIn::SelectTable(CTable* table)
{
    const std::vector<CTable*>& tables = m_document.GetTables();
    const auto found = std::find(tables.begin(), tables.end(), table);
    if (table == nullptr || found == tables.end())
        return false;
    const int index = static_cast<int>(found - tables.begin());
    if (m_pTabs->currentIndex() != index) {
        // The tab's signal comes back here.
        m_pTabs->setCurrentIndex(index);
        return true;
    }
    m_document.SetCurrentTable(table);
    m_pInputView->ShowTable(table);
    return true;
}

void CInputFrameStandIn::closeEvent(QCloseEvent* event)
{
    // The document may go before the window: no tab reaches it any more.
    m_pTabs->blockSignals(true);
    CChildFrame::closeEvent(event);
}

void CInputFrameStandIn::showEvent(QShowEvent* event)
{
    CChildFrame::showEvent(event);
    CMainFrame* frame = GetMainFrame();
    if (frame != nullptr && frame->findChild<QToolBar*>(QStringLiteral("499")) == nullptr) {
        (void)frame->AddCommandBar(499, QStringLiteral("格式"));
        UpdateEnterDirectionButton(m_pInputView->GetTabOrder());
    }
}

}  // namespace Quarne
