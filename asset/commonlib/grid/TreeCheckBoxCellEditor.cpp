#include "asset/commonlib/grid/TreeCheckBoxCellEditor.h"

#include <cstdlib>

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include "asset/commonlib/grid/CellFont.h"
#include "asset/commonlib/grid/DropDownEditorKeys.h"
#include "asset/commonlib/grid/UnitTreeCellEditor.h"
#include "platform/ui/qt/CommandHook.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/editor/DropDownPlace.h"
#include "table/editor/EditorKeys.h"

namespace Tessilon {

namespace {

// The pieces of a stored code set: cut at each comma with the blanks
// around it.
std::vector<std::string> CodeSetPieces(const std::string& value)
{
    std::vector<std::string> pieces;
    std::string piece;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ',') {
            while (!piece.empty() && blank(piece.back()))
                piece.pop_back();
            pieces.push_back(piece);
            piece.clear();
            while (i + 1 < value.size() && blank(value[i + 1]))
                ++i;
        } else {
            piece += value[i];
        }
    }
    pieces.push_back(piece);
    return pieces;
}

}  // namespace

class CodeSetComboWidget : public ZelkorTable::TabKeys<QWidget>, public CommandHook {
public:
    CodeSetComboWidget(CTreeCheckBoxCellEditor* editor, QWidget* parent) : TabKeys<QWidget>(parent), m_pEditor(editor)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    bool m_bActive = false;

    bool OnChildCommand(QWidget*, unsigned id, int) override
    {
        switch (id) {
        case CCheckTreeCtrl::CMD_END_EDITING: m_pEditor->OnEndEditing(); return true;
        case CCheckTreeCtrl::CMD_CHANGED: m_pEditor->OnTreeChanged(); return true;
        case CCheckTreeCtrl::CMD_COLLAPSE:
            setFocus(Qt::OtherFocusReason);
            return true;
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
        if (!HandleDropDownEditorKey(*m_pEditor, *event, passToGrid)) {
            const QString text = event->text();
            if (!text.isEmpty() && text.at(0).unicode() >= 0x20)
                for (QChar c : text)
                    m_pEditor->GetTree().OnChar(c.unicode());
        }
        event->accept();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pEditor->OnLButtonDown();
        event->accept();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        QWidget* tree = m_pEditor->GetTree().GetWindow();
        if (!m_bActive || (tree && (tree->isVisible() || QApplication::focusWidget() == tree)))
            return;
        m_pEditor->StopCellEditing();
    }

private:
    CTreeCheckBoxCellEditor* m_pEditor;
};

struct CTreeCheckBoxCellEditor::Impl {
    QPointer<QWidget> grid;
    QPointer<CodeSetComboWidget> combo;
};

CTreeCheckBoxCellEditor::CTreeCheckBoxCellEditor() : m_pImpl(std::make_unique<Impl>()) {}

CTreeCheckBoxCellEditor::~CTreeCheckBoxCellEditor()
{
    if (CodeSetComboWidget* combo = m_pImpl->combo.data()) {
        combo->m_bActive = false;
        if (QWidget* tree = m_tree.GetWindow())
            SetCommandHook(tree, nullptr);
        m_tree.SetComboboxWnd(nullptr);
        delete combo;  // the tree window goes with it
    }
}

QWidget* CTreeCheckBoxCellEditor::GetWindow() const
{
    return m_pImpl->combo.data();
}

bool CTreeCheckBoxCellEditor::CreateEditor(QWidget* grid, unsigned id)
{
    if (!grid || m_pImpl->combo)
        return false;
    m_pImpl->grid = grid;
    auto* combo = new CodeSetComboWidget(this, grid);
    combo->setObjectName(QString::number(id));
    combo->setGeometry(0, 0, 0, 0);
    combo->hide();
    m_pImpl->combo = combo;
    if (!m_tree.Create(combo, 0))
        return false;
    m_tree.SetComboboxWnd(combo);
    return true;
}

QWidget* CTreeCheckBoxCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    CodeSetComboWidget* combo = m_pImpl->combo.data();
    if (!table || !combo || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);
    const QFont font = AssetEditorFont(cell);
    combo->setFont(font);
    if (QWidget* tree = m_tree.GetWindow())
        tree->setFont(font);
    m_pDiction = nullptr;
    ZelkorTable::DictionFactory* dictions = table->GetDictionFactory();
    const std::string id = cell.GetDictName();
    if (!dictions || id.empty() || !(m_pDiction = dictions->GetDictionByID(id.c_str())))
        return nullptr;
    m_strValue = table->GetCellValue(row, col);
    m_tree.ClearCheckedCodes();
    m_tree.SetDiction(m_pDiction);
    m_tree.SetItemCheck(CodeSetPieces(m_strValue));

    combo->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    combo->m_bActive = true;
    combo->show();
    combo->raise();
    combo->setFocus(Qt::OtherFocusReason);
    combo->update();
    return combo;
}

void CTreeCheckBoxCellEditor::HideEditor()
{
    CodeSetComboWidget* combo = m_pImpl->combo.data();
    if (combo)
        combo->m_bActive = false;
    if (QWidget* tree = m_tree.GetWindow())
        tree->hide();
    if (combo)
        combo->hide();
}

void CTreeCheckBoxCellEditor::StopCellEditing()
{
    m_tree.ClearCheckedCodes();
    HideEditor();
    FireEditingStoped();
}

void CTreeCheckBoxCellEditor::CancelCellEditing()
{
    HideEditor();
    FireEditingCanceled();
}

bool CTreeCheckBoxCellEditor::GetDroppedState() const
{
    const QWidget* tree = m_tree.GetWindow();
    return tree && tree->isVisible();
}

void CTreeCheckBoxCellEditor::DisplayTree()
{
    CodeSetComboWidget* combo = m_pImpl->combo.data();
    if (!combo)
        return;
    const CRect box = ZelkorTable::FieldScreenBox(combo);
    CSize screen = m_screen;
    if (screen.cx <= 0 || screen.cy <= 0)
        screen = ZelkorTable::FieldScreenSize(combo, box);
    const CRect at = UnitTreeCellEditor::CalcTreeRect(box, screen, DROP_HEIGHT, DROP_WIDTH);
    m_tree.ShowDropDown(at.left, at.top, at.right, at.bottom);
}

void CTreeCheckBoxCellEditor::OnLButtonDown()
{
    QWidget* tree = m_tree.GetWindow();
    if (!tree)
        return;
    if (!tree->isVisible()) {
        DisplayTree();
        return;
    }
    tree->hide();
    if (CodeSetComboWidget* combo = m_pImpl->combo.data())
        combo->setFocus(Qt::OtherFocusReason);
}

void CTreeCheckBoxCellEditor::OnEndEditing()
{
    if (CodeSetComboWidget* combo = m_pImpl->combo.data(); combo && combo->m_bActive)
        StopCellEditing();
}

void CTreeCheckBoxCellEditor::OnTreeChanged()
{
    std::string value;
    for (const std::string& code : m_tree.GetCheckedCodes()) {
        if (!value.empty())
            value += ',';
        value += code;
    }
    SetValueText(value);
    if (QWidget* combo = m_pImpl->combo.data())
        combo->update();
}

std::string CTreeCheckBoxCellEditor::GetDisplayText() const
{
    if (m_strValue.empty() || !m_pDiction)
        return m_strValue;
    return m_strValue + " " + m_pDiction->GetItemName(m_strValue.c_str());
}

void CTreeCheckBoxCellEditor::DrawItem(QPainter* painter, const QRect& rect, bool selected)
{
    const QPalette palette = QApplication::palette();
    if (selected) {
        painter->fillRect(rect, palette.color(QPalette::Highlight));
        painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
        painter->fillRect(rect, Qt::white);
        painter->setPen(Qt::black);
    }
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QString::fromStdString(GetDisplayText()));
}

void CTreeCheckBoxCellEditor::PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count)
{
    ZelkorTable::PassKeyTo(m_pImpl->grid.data(), key, modifiers, autoRepeat, count);
}

}  // namespace Tessilon
