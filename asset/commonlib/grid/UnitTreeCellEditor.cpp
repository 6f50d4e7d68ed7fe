/*
 * Edits a single unit id with a drop-down tree, and supplies the steps that a check-box variant
 * shares. CreateFrame makes the combo and then the tree; activation copies the cell's text into
 * m_strValue, rebuilds the tree and selects the matching unit. The tree answers with command
 * numbers, which OnTreeCommand passes to virtual handlers that update m_strValue or return the
 * focus. m_strValue is the state that the handlers, the drawn text and GetValue share.
 */
#include "asset/commonlib/grid/UnitTreeCellEditor.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTreeWidget>

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/grid/UnitValueId.h"
#include "table/Table.h"

namespace Tessilon {

UnitTreeCellEditor::UnitTreeCellEditor() = default;

UnitTreeCellEditor::~UnitTreeCellEditor()
{
    // Done in the body because m_tree, a member, is destroyed only after it.
    DestroyCombo();
}

QWidget* UnitTreeCellEditor::TreeWindow() const
{
    return m_tree.GetWindow();
}

bool UnitTreeCellEditor::CreateFrame(QWidget* grid, unsigned id, bool checkBoxes)
{
    if (!CreateCombo(grid, id))
        return false;
    if (!m_tree.Create(TreeParent(), 0, checkBoxes, true))
        return false;
    m_tree.SetComboboxWnd(TreeParent());
    return true;
}

bool UnitTreeCellEditor::CreateEditor(QWidget* grid, unsigned id)
{
    return CreateFrame(grid, id, false);
}

QWidget* UnitTreeCellEditor::BeginActivation(CTable* table, int row, int col)
{
    QWidget* combo = CPopupTreeCellEditor::BeginActivation(table, row, col);
    // The value is replaced only when the base accepts the cell, so a refused activation leaves
    // the former text.
    if (combo)
        m_strValue = table->GetCellValue(row, col);
    return combo;
}

QWidget* UnitTreeCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    if (!BeginActivation(table, row, col))
        return nullptr;
    m_tree.BuildTree(m_pUnits, true);
    const int id = UnitValueId(m_strValue);
    const std::string code = m_pUnits ? m_pUnits->GetCodeByID(id) : std::string();
    // Id 0 is the inventory, the tree's first item, which an empty code
    // selects; an id the units do not know selects nothing.
    if (id == 0 || !code.empty())
        m_tree.SelectOneItem(code.c_str());
    return ShowCombo(rect);
}

void UnitTreeCellEditor::ShowTreeAt(const CRect& at)
{
    m_tree.Display(at);
}

bool UnitTreeCellEditor::OnTreeCommand(unsigned id)
{
    switch (id) {
    case CMD_END_EDITING: OnEndEditing(); return true;
    case CMD_TREE_CHANGED: OnTreeSelectItemChanged(); return true;
    case CMD_COLLAPSE: OnCollapseTree(); return true;
    default: return false;
    }
}

void UnitTreeCellEditor::OnCollapseTree()
{
    FocusCombo();
}

void UnitTreeCellEditor::OnTreeSelectItemChanged()
{
    QTreeWidget* tree = m_tree.GetWindow();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // With no current item the value becomes empty, which GetDisplayText shows as an empty field
    // instead of looking up id 0.
    m_strValue = item ? std::to_string(CUnitTreeCtrl::ItemUnit(item)) : std::string();
    UpdateCombo();
}

std::string UnitTreeCellEditor::GetDisplayText() const
{
    if (m_strValue.empty() || !m_pUnits)
        return m_strValue;
    // A list shows its first unit only: "12,15" is looked up as 12.
    const int id = UnitValueId(m_strValue);
    return m_pUnits->GetCodeByID(id) + " " + m_pUnits->GetUnitName(id);
}

void UnitTreeCellEditor::DrawItem(QPainter* painter, const QRect& rect, bool selected)
{
    CPopupTreeCellEditor::DrawItem(painter, rect, selected);
    // The focused field also shows a dotted frame.
    if (selected) {
        QPen pen(QApplication::palette().color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        // A one-pixel outline reaches one pixel past the given width and height, so a field of 100
        // by 20 is drawn as 99 by 19 to keep the right and bottom edges inside.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

}  // namespace Tessilon
