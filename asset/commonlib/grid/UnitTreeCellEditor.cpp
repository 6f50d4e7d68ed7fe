#include "asset/commonlib/grid/UnitTreeCellEditor.h"

#include <cstdlib>

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTreeWidget>

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/grid/CellFont.h"
#include "asset/commonlib/grid/DropDownEditorKeys.h"
#include "asset/commonlib/grid/UnitValueId.h"
#include "platform/ui/qt/CommandHook.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/editor/DropDownPlace.h"
#include "table/editor/EditorKeys.h"

namespace Tessilon {

// The closed editor: paints the value, toggles the tree on a press, and
// receives the tree's commands.
class UnitComboWidget : public ZelkorTable::TabKeys<QWidget>, public CommandHook {
public:
    UnitComboWidget(UnitTreeCellEditor* editor, QWidget* parent) : TabKeys<QWidget>(parent), m_pEditor(editor)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    bool m_bActive = false;

    bool OnChildCommand(QWidget*, unsigned id, int) override
    {
        switch (id) {
        case UnitTreeCellEditor::CMD_END_EDITING: m_pEditor->OnEndEditing(); return true;
        case UnitTreeCellEditor::CMD_TREE_CHANGED: m_pEditor->OnTreeSelectItemChanged(); return true;
        case UnitTreeCellEditor::CMD_COLLAPSE: m_pEditor->OnCollapseTree(); return true;
        default: return false;
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_pEditor->DrawItem(&painter, rect(), hasFocus());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const auto passToGrid = [this](int key, int modifiers, bool autoRepeat, int count) {
            m_pEditor->PassKeyToGrid(key, modifiers, autoRepeat, count);
        };
        HandleDropDownEditorKey(*m_pEditor, *event, passToGrid);
        event->accept();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pEditor->OnLButtonDown();
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pEditor->OnLButtonDown();
        event->accept();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        QWidget* tree = m_pEditor->m_tree.GetWindow();
        if (!m_bActive || (tree && (tree->isVisible() || QApplication::focusWidget() == tree)))
            return;
        m_pEditor->StopCellEditing();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }

private:
    UnitTreeCellEditor* m_pEditor;
};

struct UnitTreeCellEditor::Impl {
    QPointer<QWidget> grid;
    QPointer<UnitComboWidget> combo;
};

UnitTreeCellEditor::UnitTreeCellEditor() : m_pImpl(std::make_unique<Impl>()) {}

UnitTreeCellEditor::~UnitTreeCellEditor()
{
    if (UnitComboWidget* combo = m_pImpl->combo.data()) {
        combo->m_bActive = false;
        if (QWidget* tree = m_tree.GetWindow()) {
            tree->disconnect();
            SetCommandHook(tree, nullptr);
        }
        delete combo;  // the tree window goes with it
    }
}

QWidget* UnitTreeCellEditor::GetWindow() const
{
    return m_pImpl->combo.data();
}

bool UnitTreeCellEditor::CreateFrame(QWidget* grid, unsigned id, bool checkBoxes)
{
    if (!grid || m_pImpl->combo)
        return false;
    m_pImpl->grid = grid;
    auto* combo = new UnitComboWidget(this, grid);
    combo->setObjectName(QString::number(id));
    combo->setGeometry(0, 0, 0, 0);
    combo->hide();
    m_pImpl->combo = combo;
    if (!m_tree.Create(combo, 0, checkBoxes, true))
        return false;
    m_tree.SetComboboxWnd(combo);
    return true;
}

bool UnitTreeCellEditor::CreateEditor(QWidget* grid, unsigned id)
{
    return CreateFrame(grid, id, false);
}

UnitComboWidget* UnitTreeCellEditor::BeginActivation(CTable* table, int row, int col)
{
    UnitComboWidget* combo = m_pImpl->combo.data();
    if (!table || !combo || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const QFont font = AssetEditorFont(table->GetCell(row, col));
    combo->setFont(font);
    if (QWidget* tree = m_tree.GetWindow())
        tree->setFont(font);
    m_strValue = table->GetCellValue(row, col);
    return combo;
}

QWidget* UnitTreeCellEditor::ShowCombo(CRect rect)
{
    UnitComboWidget* combo = m_pImpl->combo.data();
    combo->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    combo->m_bActive = true;
    combo->show();
    combo->raise();
    combo->activateWindow();
    combo->setFocus(Qt::OtherFocusReason);
    combo->update();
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

void UnitTreeCellEditor::HideEditor()
{
    UnitComboWidget* combo = m_pImpl->combo.data();
    if (combo)
        combo->m_bActive = false;
    if (QWidget* tree = m_tree.GetWindow())
        tree->hide();
    if (combo)
        combo->hide();
}

void UnitTreeCellEditor::StopCellEditing()
{
    HideEditor();
    FireEditingStoped();
}

void UnitTreeCellEditor::CancelCellEditing()
{
    HideEditor();
    FireEditingCanceled();
}

bool UnitTreeCellEditor::GetDroppedState() const
{
    const QWidget* tree = m_tree.GetWindow();
    return tree && tree->isVisible();
}

CRect UnitTreeCellEditor::CalcTreeRect(CRect box, CSize screen, int height, int minWidth)
{
    return ZelkorTable::PlaceDropDown(box, screen, height, minWidth);
}

int UnitTreeCellEditor::GetDroppedWidth() const
{
    const QWidget* combo = m_pImpl->combo.data();
    const int width = combo ? combo->width() : 0;
    return width + 10 < m_nDropWidth ? m_nDropWidth : width;
}

void UnitTreeCellEditor::DisplayTree()
{
    UnitComboWidget* combo = m_pImpl->combo.data();
    if (!combo)
        return;
    const CRect box = ZelkorTable::FieldScreenBox(combo);
    CSize screen = m_screen;
    if (screen.cx <= 0 || screen.cy <= 0)
        screen = ZelkorTable::FieldScreenSize(combo, box);
    m_tree.Display(CalcTreeRect(box, screen, m_nDropHeight, m_nDropWidth));
}

void UnitTreeCellEditor::OnLButtonDown()
{
    UnitComboWidget* combo = m_pImpl->combo.data();
    QWidget* tree = m_tree.GetWindow();
    if (!combo || !tree)
        return;
    if (!tree->isVisible()) {
        DisplayTree();
        return;
    }
    tree->hide();
    combo->activateWindow();
    combo->setFocus(Qt::OtherFocusReason);
}

void UnitTreeCellEditor::OnEndEditing()
{
    if (UnitComboWidget* combo = m_pImpl->combo.data(); combo && combo->m_bActive)
        StopCellEditing();
}

void UnitTreeCellEditor::OnCollapseTree()
{
    if (UnitComboWidget* combo = m_pImpl->combo.data()) {
        combo->activateWindow();
        combo->setFocus(Qt::OtherFocusReason);
    }
}

void UnitTreeCellEditor::OnTreeSelectItemChanged()
{
    QTreeWidget* tree = m_tree.GetWindow();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    m_strValue = item ? std::to_string(CUnitTreeCtrl::ItemUnit(item)) : std::string();
    if (QWidget* combo = m_pImpl->combo.data())
        combo->update();
}

std::string UnitTreeCellEditor::GetDisplayText() const
{
    if (m_strValue.empty() || !m_pUnits)
        return m_strValue;
    const int id = UnitValueId(m_strValue);
    return m_pUnits->GetCodeByID(id) + " " + m_pUnits->GetUnitName(id);
}

void UnitTreeCellEditor::DrawItem(QPainter* painter, const QRect& rect, bool selected)
{
    const QPalette palette = QApplication::palette();
    if (selected) {
        painter->fillRect(rect, palette.color(QPalette::Highlight));
        QPen pen(palette.color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
        painter->fillRect(rect, Qt::white);
        painter->setPen(Qt::black);
    }
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QString::fromStdString(GetDisplayText()));
}

void UnitTreeCellEditor::PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count)
{
    ZelkorTable::PassKeyTo(m_pImpl->grid.data(), key, modifiers, autoRepeat, count);
}

}  // namespace Tessilon
