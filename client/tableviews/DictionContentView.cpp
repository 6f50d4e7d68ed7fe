/*
 * Shows the dictionary chosen in the owner window, either as a grid over a table and its model or
 * as a tree in the same place. The owner calls OnUpdate after a change of choice; it finds the
 * dictionary through ChosenDiction and refills only the display in use. For the grid, NewTable
 * rebuilds the table around the model and ShowGrid connects the grid to it again. SetDisplayMode
 * switches between the two and fills the tree itself, whereas the table is filled by OnUpdate.
 */
#include "client/tableviews/DictionContentView.h"

#include <string>

#include <QTreeWidget>

#include "client/tableviews/DicTableModel.h"
#include "client/tableviews/DictionDlg.h"
#include "report/ui/DictionTreeCtrl.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandMacro.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

namespace {

// Builds the command that formats one cell of row 0, the template row: the rectangle runs from
// column col, row 0 to the same cell. With check set, the length is enforced as well as stated.
ZelkorTable::CommandCellsProperty* DictionColumnSetup(CTable* table, int col, const std::string& length, bool check,
                                                      const char* align)
{
    Properties keys;
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_length, length.c_str());
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_checkLength, check ? "true" : "false");
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_halign, align);
    return new ZelkorTable::CommandCellsProperty(table, CRect(col, 0, col, 0), keys, nullptr);
}

}  // namespace

CDictionContentView::CDictionContentView(QWidget* parent)
    : QWidget(parent), m_pGrid(std::make_unique<CTableEditWnd>()),
      m_pTable(std::make_unique<CTable>(new ZelkorTable::StyleManager(), "DictionTable", "Empty Table")),
      m_pTree(std::make_unique<Report::CDictionTreeCtrl>(this)),
      m_pModel(std::make_unique<ZelkorTable::CDicTableModel>())
{
    m_pTable->OnNewTable(1, 2, 1, 0);
    m_pTable->CreateRefTable();
    m_pModel->SetReadOnly(true);
    m_pTable->SetReadOnly(true);
    if (m_pGrid->Create(this, 318))
        m_pGrid->GetWindow()->setObjectName(QStringLiteral("318"));
    m_pTable->SetColWidth(0, 400);
    m_pTable->SetColWidth(1, 1400);
    (void)m_pTable->SetCellValue(0, 0, "代码");
    (void)m_pTable->SetCellValue(0, 1, "代码含义");
    m_pTable->CreateRefTable();
    ShowGrid();
    m_pTree->GetSafeHwnd()->setObjectName(QStringLiteral("4101"));
    // The mode starts at -1, so this call is not taken for a repeat and really hides the tree. No
    // owner is set yet, which mode 0 does not need.
    SetDisplayMode(0);
}

// Members are destroyed in reverse order of declaration, which would end the model before the
// table and the table before the grid; the resets turn that round.
CDictionContentView::~CDictionContentView()
{
    // The grid listens to the table and the table to the model.
    m_pGrid.reset();
    m_pTable.reset();
}

void CDictionContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Grid and tree share one rectangle, as only one is visible at a time. The lowest 14 pixels
    // stay free, and a view lower than that gets height 0 instead of a negative one.
    const QRect area(0, 0, width(), std::max(0, height() - 14));
    if (QWidget* grid = m_pGrid->GetWindow())
        grid->setGeometry(area);
    m_pTree->GetSafeHwnd()->setGeometry(area);
}

// Gives null while there is no owner, no chosen ID or no factory, so callers must test the result.
ZelkorTable::Diction* CDictionContentView::ChosenDiction() const
{
    if (!m_pOwner || m_pOwner->GetCurrentDictionID().empty() || !m_pOwner->GetDictionFactory())
        return nullptr;
    return m_pOwner->GetDictionFactory()->GetDictionByID(m_pOwner->GetCurrentDictionID().c_str());
}

void CDictionContentView::ShowGrid()
{
    m_pGrid->SetTable(m_pTable.get());
    m_pGrid->Init();
    m_pGrid->SetTabOrder(0);
}

void CDictionContentView::SetDisplayMode(int mode)
{
    if (mode == m_nDisplayMode)
        return;
    if (QWidget* grid = m_pGrid->GetWindow())
        grid->setVisible(mode == 0);
    m_pTree->GetSafeHwnd()->setVisible(mode == 1);
    m_nDisplayMode = mode;
    // The tree is built on entering its mode, since OnUpdate leaves it alone while the table is
    // showing.
    if (mode == 1)
        if (ZelkorTable::Diction* diction = ChosenDiction())
            RebuildTree(diction);
    update();
}

void CDictionContentView::RebuildTree(ZelkorTable::Diction* diction)
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    // Painting is held back while the nodes are replaced, so the tree is redrawn once at the end.
    tree->setUpdatesEnabled(false);
    m_pTree->BuildTree(diction);
    tree->setUpdatesEnabled(true);
}

void CDictionContentView::NewTable(ZelkorTable::Diction* diction)
{
    // The model is detached first and set again only after Attach, so the table is not connected
    // to it while its layout and the list of codes change.
    m_pTable->SetTableModel(nullptr);
    m_pTable->OnNewTable(1, 2, 0, 0);
    m_pTable->SetFloatTemplateRow(0, true);
    m_pTable->SetColWidth(0, 400);
    m_pTable->SetColWidth(1, 1400);
    if (diction) {
        // The data rows take the template row's cells: a centred code of the
        // dictionary's length, a meaning of up to 254 characters.
        auto* macro = new ZelkorTable::CommandMacro("cmd");
        macro->Add(DictionColumnSetup(m_pTable.get(), 0, std::to_string(diction->GetLength()), true, "center"));
        macro->Add(DictionColumnSetup(m_pTable.get(), 1, "254", false, "left"));
        m_pTable->CreateRefTable();
        m_pTable->Execute(macro);
        // Drops the formatting from the command queue, as it is part of the setup and not an edit.
        m_pTable->ClearCommandQueue();
    } else {
        m_pTable->CreateRefTable();
    }
    // With a null dictionary the model has no codes, and the table shows its heading row alone.
    m_pModel->Attach(diction);
    m_pTable->SetTableModel(m_pModel.get());
    m_pTable->SetDesignMode(false);
    m_pTable->SetReadOnly(true);
}

void CDictionContentView::LoadDictionIntoTable(ZelkorTable::Diction* diction)
{
    NewTable(diction);
}

void CDictionContentView::OnUpdate()
{
    if (!m_pOwner)
        return;
    // An empty ID means nothing is chosen, and the current display is emptied. An ID that yields
    // no dictionary returns further down and leaves the display as it was.
    if (m_pOwner->GetCurrentDictionID().empty()) {
        if (m_nDisplayMode == 1) {
            m_pTree->BuildTree(nullptr);
        } else {
            NewTable(nullptr);
            ShowGrid();
            m_pGrid->SetFocusCell(CPoint(0, 0));
            m_pGrid->EnsureVisibleByScroll();
        }
    } else {
        ZelkorTable::Diction* diction = ChosenDiction();
        if (!diction)
            return;
        if (m_nDisplayMode == 1) {
            RebuildTree(diction);
        } else {
            LoadDictionIntoTable(diction);
            ShowGrid();
            // Puts the focus back on the top left cell, because a position from the previous
            // dictionary may not exist in this one.
            m_pGrid->SetFocusCell(CPoint(0, 0));
            m_pGrid->EnsureVisibleByScroll();
        }
    }
    update();
}

}  // namespace Quarne
