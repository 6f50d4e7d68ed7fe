/*
 * Runs a one-line edit over a condition cell and decides which keys stay in it and which go on to
 * the grid. ActiveEditor binds the cell, then sets font, text, place and focus; the widget's key
 * and focus events call back into the editor, which ends through StopCellEditing or
 * CancelCellEditing.
 */
#include "asset/commonlib/grid/DefaultConditionEditor.h"

#include <cstdlib>

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>

#include "asset/commonlib/grid/GbkLimitEdit.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/editor/LineEditorWindow.h"

namespace Tessilon {

class ConditionEditWidget : public CGbkLimitEdit {
public:
    ConditionEditWidget(CDefaultConditionEditor* editor, QWidget* parent) : CGbkLimitEdit(parent), m_pEditor(editor) {}

    bool m_bActive = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Selection and caret are read before the edit handles the key, as handling it would
        // change them.
        const bool selection = hasSelectedText();
        const int caret = cursorPosition();
        // Stops the edit first, so the grid receives the key with the editing already over.
        auto passOn = [&] {
            m_pEditor->StopCellEditing();
            m_pEditor->PassKeyToGrid(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                                     event->count());
            event->accept();
        };
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter stays in the edit.
            if (event->modifiers() & Qt::ControlModifier)
                CGbkLimitEdit::keyPressEvent(event);
            else
                passOn();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down: passOn(); return;
        case Qt::Key_Escape:
            m_pEditor->CancelCellEditing();
            CGbkLimitEdit::keyPressEvent(event);
            event->accept();
            return;
        case Qt::Key_Left:
            if (!selection && caret == 0)
                passOn();
            else
                CGbkLimitEdit::keyPressEvent(event);
            return;
        // In "100" with the caret at 2, Right moves it to 3; the next Right leaves the cell. With
        // a selection the key stays in the edit.
        case Qt::Key_Right:
            if (!selection && caret == text().size())
                passOn();
            else
                CGbkLimitEdit::keyPressEvent(event);
            return;
        default: CGbkLimitEdit::keyPressEvent(event); return;
        }
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        CGbkLimitEdit::focusOutEvent(event);
        // A popup such as the context menu takes the focus only for a while, so it doesn't stop
        // the edit.
        if (m_bActive && event->reason() != Qt::PopupFocusReason)
            m_pEditor->StopCellEditing();
    }

private:
    CDefaultConditionEditor* m_pEditor;
};

struct CDefaultConditionEditor::Impl {
    ZelkorTable::LineEditorWindow<ConditionEditWidget> window;
};

CDefaultConditionEditor::CDefaultConditionEditor() : m_pImpl(std::make_unique<Impl>()) {}

CDefaultConditionEditor::~CDefaultConditionEditor()
{
    m_pImpl->window.Destroy();
}

QWidget* CDefaultConditionEditor::GetWindow() const
{
    return m_pImpl->window.Get();
}

bool CDefaultConditionEditor::CreateEditor(QWidget* grid, unsigned id)
{
    return m_pImpl->window.Create(this, grid, id);
}

QWidget* CDefaultConditionEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    ConditionEditWidget* edit = m_pImpl->window.Get();
    if (!table || !edit || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);

    // The stored height as it is: this editor never converted points.
    const LOGFONTA logFont = cell.GetFont();
    QFont font(QString::fromStdString(logFont.lfFaceName));
    // The sign is dropped, so -16 and 16 both give 16 pixels; 0 keeps the default size.
    if (logFont.lfHeight != 0)
        font.setPixelSize(std::abs(static_cast<int>(logFont.lfHeight)));
    // Weight 700 shows bold, 400 doesn't.
    font.setBold(logFont.lfWeight >= 600);
    font.setItalic(logFont.lfItalic != 0);
    edit->setFont(font);

    edit->StartCellText(cell, table->GetCellValue(row, col));

    m_pImpl->window.Place(rect);
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void CDefaultConditionEditor::StopCellEditing()
{
    // m_strValue goes through Stop before the event fires, because listeners read it with
    // GetValue.
    m_pImpl->window.Stop(m_strValue);
    FireEditingStoped();
}

void CDefaultConditionEditor::CancelCellEditing()
{
    // This path leaves m_strValue alone, and hides the window only after the cancel was reported.
    m_pImpl->window.Deactivate();
    FireEditingCanceled();
    m_pImpl->window.Hide();
}

void CDefaultConditionEditor::PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count)
{
    ZelkorTable::PassKeyTo(m_pImpl->window.Grid(), key, modifiers, autoRepeat, count);
}

}  // namespace Tessilon
