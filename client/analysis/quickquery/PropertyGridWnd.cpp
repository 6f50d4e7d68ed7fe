/*
 * Hosts one property grid in a margin-free layout. Create builds the grid, themes it, connects its
 * change callback to OnGridNotify and only then calls InitGrid.
 */
#include "client/analysis/quickquery/PropertyGridWnd.h"

#include <QVBoxLayout>

#include "client/tableviews/InputChildFrame.h"
#include "platform/ui/qt/PropertyGrid.h"

namespace Quarne {

CPropertyGridWnd::CPropertyGridWnd(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CPropertyGridWnd::~CPropertyGridWnd() = default;

bool CPropertyGridWnd::Create()
{
    // A second call keeps the existing grid and does not run InitGrid again.
    if (m_pGrid != nullptr)
        return true;
    m_pGrid = new PropertyGrid(this);
    m_pGrid->setObjectName(QString::number(ID_GRID));
    layout()->addWidget(m_pGrid);
    // The panes share one setting with the data-entry window's panes.
    m_pGrid->SetPaintTheme(PropertyGrid::PaintThemeOfPaneSetting(CInputChildFrame::ReadPaneThemeSetting()));
    m_pGrid->onValueChanged = [this](PropertyGridItem& item) { (void)OnGridNotify(GRID_ITEM_VALUE_CHANGED, &item); };
    if (InitGrid())
        return true;
    // Deleting the child widget also takes it out of the layout; with the pointer null again, a
    // later Create starts afresh.
    delete m_pGrid;
    m_pGrid = nullptr;
    return false;
}

long CPropertyGridWnd::OnGridNotify(int, PropertyGridItem*)
{
    return 0;
}

}  // namespace Quarne
