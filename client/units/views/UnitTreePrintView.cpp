/*
 * Builds the unit tree as a child of the print view and hands its widget to the base class through
 * SetTreeCtrl.
 */
#include "client/units/views/UnitTreePrintView.h"

#include <QTreeWidget>

#include "report/ui/UnitTree.h"

CUnitTreePrintView::CUnitTreePrintView(QWidget* parent)
    : CPrtTViewView(parent), m_pTree(std::make_unique<Report::CUnitTree>(this))
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1"));
    tree->setRootIsDecorated(true);
    tree->setHeaderHidden(true);
    SetTreeCtrl(tree);
}

// Defined here, where Report::CUnitTree is complete: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
CUnitTreePrintView::~CUnitTreePrintView() = default;
