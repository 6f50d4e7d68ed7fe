#include "asset/commonlib/grid/DefaultConditionEditor.h"

#include <cstdlib>

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPointer>

#include "asset/commonlib/grid/GbkLimitEdit.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

class ConditionEditWidget : public CGbkLimitEdit {
public:
    ConditionEditWidget(CDefaultConditionEditor* editor, QWidget* parent) : CGbkLimitEdit(parent), m_pEditor(editor) {}

    bool m_bActive = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool selection = hasSelectedText();
        const int caret = cursorPosition();
        auto passOn = [&] {
            m_pEditor->StopCellEditing();
            m_pEditor->PassKeyToGrid(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                                     event->count());
            event->accept();
        };
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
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
        if (m_bActive && event->reason() != Qt::PopupFocusReason)
            m_pEditor->StopCellEditing();
    }

private:
    CDefaultConditionEditor* m_pEditor;
};

struct CDefaultConditionEditor::Impl {
    QPointer<QWidget> grid;
    QPointer<ConditionEditWidget> edit;
};

CDefaultConditionEditor::CDefaultConditionEditor() : m_pImpl(std::make_unique<Impl>()) {}

CDefaultConditionEditor::~CDefaultConditionEditor()
{
    if (m_pImpl->edit)
        m_pImpl->edit->m_bActive = false;
    delete m_pImpl->edit.data();
}

QWidget* CDefaultConditionEditor::GetWindow() const
{
    return m_pImpl->edit.data();
}

bool CDefaultConditionEditor::CreateEditor(QWidget* grid, unsigned id)
{
    if (!grid || m_pImpl->edit)
        return false;
    m_pImpl->grid = grid;
    auto* edit = new ConditionEditWidget(this, grid);
    edit->setObjectName(QString::number(id));
    edit->setFrame(false);
    edit->setGeometry(0, 0, 0, 0);
    edit->hide();
    m_pImpl->edit = edit;
    return true;
}

QWidget* CDefaultConditionEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    ConditionEditWidget* edit = m_pImpl->edit.data();
    if (!table || !edit || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);

    // The stored height as it is: this editor never converted points.
    const LOGFONTA logFont = cell.GetFont();
    QFont font(QString::fromStdString(logFont.lfFaceName));
    if (logFont.lfHeight != 0)
        font.setPixelSize(std::abs(static_cast<int>(logFont.lfHeight)));
    font.setBold(logFont.lfWeight >= 600);
    font.setItalic(logFont.lfItalic != 0);
    edit->setFont(font);

    edit->StartCellText(cell, table->GetCellValue(row, col));

    edit->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    edit->m_bActive = true;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void CDefaultConditionEditor::StopCellEditing()
{
    ConditionEditWidget* edit = m_pImpl->edit.data();
    if (edit) {
        m_strValue = edit->text().toStdString();
        edit->m_bActive = false;
        edit->hide();
    }
    FireEditingStoped();
}

void CDefaultConditionEditor::CancelCellEditing()
{
    ConditionEditWidget* edit = m_pImpl->edit.data();
    if (edit)
        edit->m_bActive = false;
    FireEditingCanceled();
    if (edit)
        edit->hide();
}

void CDefaultConditionEditor::PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count)
{
    ZelkorTable::PassKeyTo(m_pImpl->grid.data(), key, modifiers, autoRepeat, count);
}

}  // namespace Tessilon
