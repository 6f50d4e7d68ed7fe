/*
 * Runs the closed field of a pop-up tree editor, a bare widget that hands its paint, key, mouse,
 * focus and command events to the editor object. CreateCombo has to come first; an activation then
 * binds the cell and font in BeginActivation and places and focuses the field in ShowCombo. A
 * press toggles the tree, which the subclass opens through ShowTreeAt and whose commands come back
 * through OnTreeCommand. Stop and cancel both go through HideEditor, which clears the field's
 * m_bActive before hiding anything, so the focus changes caused by hiding do not end the edit a
 * second time.
 */
#include "asset/commonlib/grid/PopupTreeCellEditor.h"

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
#include "platform/ui/qt/CommandHook.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/editor/DropDownPlace.h"
#include "table/editor/EditorKeys.h"

namespace Tessilon {

// The closed editor: paints the value, toggles the tree on a press, and
// receives the tree's commands.
class PopupTreeCombo : public ZelkorTable::TabKeys<QWidget>, public CommandHook {
public:
    PopupTreeCombo(CPopupTreeCellEditor* editor, QWidget* parent) : TabKeys<QWidget>(parent), m_pEditor(editor)
    {
        // A plain QWidget takes no focus from Tab or a click by default, so the field asks for
        // both.
        setFocusPolicy(Qt::StrongFocus);
        // Typed characters come as key presses (the check tree's search).
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    // Set by ShowCombo and cleared by HideEditor and DestroyCombo. A focus loss or OnEndEditing
    // stops the edit only while it is set.
    bool m_bActive = false;

    bool OnChildCommand(QWidget*, unsigned id, int) override { return m_pEditor->OnTreeCommand(id); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_pEditor->DrawItem(&painter, rect(), hasFocus());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // PassKeyToGrid is private to the editor; the lambda lends it to the shared key handler,
        // which needs no knowledge of the grid.
        const auto passToGrid = [this](int key, int modifiers, bool autoRepeat, int count) {
            m_pEditor->PassKeyToGrid(key, modifiers, autoRepeat, count);
        };
        // The shared handler has first claim on a key. What it leaves counts as typed text only if
        // the subclass wants it, and only from 0x20 up: "a" (0x61) goes through, while the control
        // character of Backspace (0x08) is dropped.
        if (!HandleDropDownEditorKey(*m_pEditor, *event, passToGrid) && m_pEditor->TakesTypedText()) {
            const QString text = event->text();
            if (!text.isEmpty() && text.at(0).unicode() >= 0x20)
                m_pEditor->OnTypedText(text);
        }
        // Accepted even when nobody used the key, because Qt offers an ignored key event to the
        // parent widget, which here is the grid.
        event->accept();
    }

    // A double click is two presses: the tree opens and closes again.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pEditor->OnLButtonDown();
        event->accept();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        QWidget* tree = m_pEditor->TreeWindow();
        // Focus that went to the tree, or was lost while the tree is showing, belongs to the same
        // edit, so the edit goes on.
        if (!m_bActive || (tree && (tree->isVisible() || QApplication::focusWidget() == tree)))
            return;
        m_pEditor->StopCellEditing();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // DrawItem picks its colours by hasFocus(), so gaining the focus needs a repaint.
        QWidget::focusInEvent(event);
        update();
    }

private:
    CPopupTreeCellEditor* m_pEditor;
};

// The grid is the field's Qt parent and may delete it first. QPointer then turns null, which is
// why the methods test the field before using it.
struct CPopupTreeCellEditor::Impl {
    QPointer<QWidget> grid;
    QPointer<PopupTreeCombo> combo;
};

CPopupTreeCellEditor::CPopupTreeCellEditor() : m_pImpl(std::make_unique<Impl>()) {}

// DestroyCombo cannot run from here: it needs TreeWindow, which is pure virtual in this class, and
// the subclass part is gone by now. After DestroyCombo the pointer is null and the delete does
// nothing.
CPopupTreeCellEditor::~CPopupTreeCellEditor()
{
    // The subclass has cut the tree off already (DestroyCombo).
    delete m_pImpl->combo.data();
}

void CPopupTreeCellEditor::DestroyCombo()
{
    PopupTreeCombo* combo = m_pImpl->combo.data();
    if (!combo)
        return;
    // Cleared before the delete, so a focus loss during the teardown does not reach
    // StopCellEditing.
    combo->m_bActive = false;
    if (QWidget* tree = TreeWindow()) {
        // Without arguments disconnect() drops everything connected to the tree's signals, so
        // nothing it emits while dying reaches a subclass under destruction.
        tree->disconnect();
        SetCommandHook(tree, nullptr);
    }
    delete combo;  // the tree window goes with it
}

QWidget* CPopupTreeCellEditor::GetWindow() const
{
    return m_pImpl->combo.data();
}

bool CPopupTreeCellEditor::CreateCombo(QWidget* grid, unsigned id)
{
    if (!grid || m_pImpl->combo)
        return false;
    m_pImpl->grid = grid;
    auto* combo = new PopupTreeCombo(this, grid);
    combo->setObjectName(QString::number(id));
    combo->setGeometry(0, 0, 0, 0);
    combo->hide();
    m_pImpl->combo = combo;
    return true;
}

QWidget* CPopupTreeCellEditor::BeginActivation(CTable* table, int row, int col)
{
    PopupTreeCombo* combo = m_pImpl->combo.data();
    // A cell the table has no pointer for is refused here, before GetCell is asked for a reference
    // to it.
    if (!table || !combo || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const QFont font = AssetEditorFont(table->GetCell(row, col));
    combo->setFont(font);
    if (QWidget* tree = TreeWindow())
        tree->setFont(font);
    return combo;
}

QWidget* CPopupTreeCellEditor::ShowCombo(CRect rect)
{
    PopupTreeCombo* combo = m_pImpl->combo.data();
    if (!combo)
        return nullptr;
    combo->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // Set before the field takes the focus, so any later focus loss counts as the end of this
    // edit.
    combo->m_bActive = true;
    combo->show();
    combo->raise();
    combo->activateWindow();
    combo->setFocus(Qt::OtherFocusReason);
    combo->update();
    return combo;
}

void CPopupTreeCellEditor::FocusCombo()
{
    if (PopupTreeCombo* combo = m_pImpl->combo.data()) {
        // setFocus takes effect only inside the active window, and the tree's own window may have
        // been the active one.
        combo->activateWindow();
        combo->setFocus(Qt::OtherFocusReason);
    }
}

void CPopupTreeCellEditor::UpdateCombo()
{
    if (PopupTreeCombo* combo = m_pImpl->combo.data())
        combo->update();
}

void CPopupTreeCellEditor::HideEditor()
{
    PopupTreeCombo* combo = m_pImpl->combo.data();
    // Hiding a focused widget makes Qt send it a focus-out; with the flag still set, that event
    // would call StopCellEditing again from within this method.
    if (combo)
        combo->m_bActive = false;
    if (QWidget* tree = TreeWindow())
        tree->hide();
    if (combo)
        combo->hide();
}

void CPopupTreeCellEditor::StopCellEditing()
{
    // The field and tree are out of sight before the listeners hear of the stop.
    HideEditor();
    FireEditingStoped();
}

void CPopupTreeCellEditor::CancelCellEditing()
{
    HideEditor();
    FireEditingCanceled();
}

bool CPopupTreeCellEditor::GetDroppedState() const
{
    const QWidget* tree = TreeWindow();
    return tree && tree->isVisible();
}

CRect CPopupTreeCellEditor::CalcTreeRect(CRect box, CSize screen, int height, int minWidth)
{
    return ZelkorTable::PlaceDropDown(box, screen, height, minWidth);
}

int CPopupTreeCellEditor::GetDroppedWidth() const
{
    const QWidget* combo = m_pImpl->combo.data();
    const int width = combo ? combo->width() : 0;
    // The tree takes the field's own width unless the field is more than 10 pixels narrower than
    // the set width. With 340 set, a field of 329 gives 340 (339 < 340), but one of 330 keeps 330.
    // Without a field the width counts as 0.
    return width + 10 < m_nDropWidth ? m_nDropWidth : width;
}

void CPopupTreeCellEditor::DisplayTree()
{
    PopupTreeCombo* combo = m_pImpl->combo.data();
    if (!combo)
        return;
    const CRect box = ZelkorTable::FieldScreenBox(combo);
    CSize screen = m_screen;
    // One missing extent is enough to drop the size from SetScreenSize and take the field's screen
    // instead.
    if (screen.cx <= 0 || screen.cy <= 0)
        screen = ZelkorTable::FieldScreenSize(combo, box);
    ShowTreeAt(CalcTreeRect(box, screen, m_nDropHeight, m_nDropWidth));
}

void CPopupTreeCellEditor::OnLButtonDown()
{
    QWidget* tree = TreeWindow();
    if (!m_pImpl->combo || !tree)
        return;
    if (!tree->isVisible()) {
        DisplayTree();
        return;
    }
    // Closing by a press does not end the edit: the focus goes back to the field, which keeps
    // handling the keys.
    tree->hide();
    FocusCombo();
}

void CPopupTreeCellEditor::OnEndEditing()
{
    if (PopupTreeCombo* combo = m_pImpl->combo.data(); combo && combo->m_bActive)
        StopCellEditing();
}

void CPopupTreeCellEditor::DrawItem(QPainter* painter, const QRect& rect, bool selected)
{
    const QPalette palette = QApplication::palette();
    if (selected) {
        painter->fillRect(rect, palette.color(QPalette::Highlight));
        painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
        painter->fillRect(rect, Qt::white);
        painter->setPen(Qt::black);
    }
    // The text is inset by 2 pixels on each side, so a field 100 wide leaves 96 for it.
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QString::fromStdString(GetDisplayText()));
}

void CPopupTreeCellEditor::PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count)
{
    ZelkorTable::PassKeyTo(m_pImpl->grid.data(), key, modifiers, autoRepeat, count);
}

}  // namespace Tessilon
