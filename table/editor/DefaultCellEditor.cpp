/*
 * Edits one table cell as text in a line edit placed at a given rectangle, refusing input the cell
 * cannot take. Once CreateEditor has made the edit, ActiveEditor loads the cell's text, font and
 * width limit. Typed text, pastes, drops and input-method commits then run through Checked, which
 * inserts first, asks CheckText, and trims or rolls back what fails. StopCellEditing and
 * CancelCellEditing end the edit, and a key that leaves the cell is passed to the parent after a
 * stop. In a design editor the text is loaded unformatted and input is not checked.
 */
#include "table/editor/DefaultCellEditor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <memory>

#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/NumericText.h"
#include "table/Table.h"
#include "table/editor/EditorFont.h"
#include "table/editor/EditorKeys.h"
#include "table/editor/LineEditorWindow.h"

namespace ZelkorTable {

// The edit control of a text editor: keys and typed text go to the editor
// first.
class TextCellEditorWidget : public TabKeys<QLineEdit> {
public:
    TextCellEditorWidget(DefaultCellEditor* editor, QWidget* parent) : TabKeys<QLineEdit>(parent), m_pEditor(editor) {}

    // Ending an edit can itself take the focus away; the flag lets focusOutEvent ignore a loss
    // outside an edit, which would otherwise stop it a second time.
    bool m_bActive = false;  // between ActiveEditor and the end of the edit

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        const bool selection = hasSelectedText();
        const int caret = cursorPosition();
        // The edit is stopped first, so that its end is reported before the parent acts on the
        // key.
        auto passOn = [&] {
            m_pEditor->StopCellEditing();
            m_pEditor->PassKeyToParent(key, static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                                       event->count());
        };
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (event->modifiers() & Qt::ControlModifier)
                QLineEdit::keyPressEvent(event);
            else
                passOn();
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down: passOn(); break;
        case Qt::Key_Left:
            // With "12" and the caret before the 1, Left leaves the cell; with a selection or the
            // caret further in, it stays an ordinary caret move.
            if (!selection && caret == 0)
                passOn();
            else
                QLineEdit::keyPressEvent(event);
            break;
        case Qt::Key_Right:
            if (!selection && caret == text().size())
                passOn();
            else
                QLineEdit::keyPressEvent(event);
            break;
        case Qt::Key_Escape:
            m_pEditor->CancelCellEditing();
            QLineEdit::keyPressEvent(event);
            break;
        default: {
            // Tested before the typed text, because the text of a paste shortcut can be a control
            // character and would take the unchecked path below.
            if (event->matches(QKeySequence::Paste) && !m_pEditor->IsDesignEditor()) {
                Checked([&] { QLineEdit::keyPressEvent(event); });
                break;
            }
            const QString typed = event->text();
            // Keys without text and control characters, such as Backspace (8), go straight to the
            // edit.
            if (typed.isEmpty() || typed.at(0).unicode() < 32 || m_pEditor->IsDesignEditor()) {
                QLineEdit::keyPressEvent(event);
                break;
            }
            Checked([&] { QLineEdit::keyPressEvent(event); });
            break;
        }
        }
        // The edit's own keys never travel on to the parent by themselves.
        event->accept();
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        // Text still being composed is not yet part of text(), so only a commit has something to
        // check.
        if (event->commitString().isEmpty() || m_pEditor->IsDesignEditor()) {
            QLineEdit::inputMethodEvent(event);
            return;
        }
        Checked([&] { QLineEdit::inputMethodEvent(event); });
    }

    // The menu's paste goes through the same check as a typed paste.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        std::unique_ptr<QMenu> menu(createStandardContextMenu());
        QAction* pasteAction = menu->findChild<QAction*>("edit-paste");
        if (pasteAction && !m_pEditor->IsDesignEditor()) {
            // The standard connection has to go first, or one click would also paste unchecked.
            disconnect(pasteAction, nullptr, this, nullptr);
            connect(pasteAction, &QAction::triggered, this, [this] { Checked([this] { paste(); }); });
        }
        menu->exec(event->globalPos());
    }

    void dropEvent(QDropEvent* event) override
    {
        if (m_pEditor->IsDesignEditor()) {
            QLineEdit::dropEvent(event);
            return;
        }
        Checked([&] { QLineEdit::dropEvent(event); });
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // The edit's own context menu takes the focus for a moment only.
        if (m_bActive && event->reason() != Qt::PopupFocusReason)
            m_pEditor->StopCellEditing();
    }

private:
    // Lets the edit take the input, then checks the new text. Input that
    // passes the cell's width keeps its longest part that fits (an
    // input-method commit or a paste of several characters); input of
    // which nothing fits, or that the other checks refuse, puts text and
    // selection back.
    template <typename Insert>
    void Checked(Insert insert)
    {
        // Taken before the insert, which changes all four; the trimming and the rollback both
        // depend on them.
        const QString before = text();
        const int caret = cursorPosition();
        const int start = selectionStart();
        const int length = selectionLength();
        insert();
        if (m_pEditor->CheckText(text().toStdString()))
            return;
        if (KeepFittingPart(before, start >= 0 && length > 0 ? start : caret, start >= 0 ? length : 0))
            return;
        // A selection made from right to left keeps its direction: start 1, length 2 and caret 1
        // give setSelection(3, -2), which leaves the caret at 1 again.
        setText(before);
        if (start < 0 || length <= 0)
            setCursorPosition(caret);
        else if (caret == start)
            setSelection(start + length, -length);
        else
            setSelection(start, length);
    }

    // The inserted text is what stands between the kept head and tail of
    // the text before; its longest head that leaves the whole within the
    // width (whole characters only) is kept when the cell takes the result.
    bool KeepFittingPart(const QString& before, int at, int replaced)
    {
        const std::size_t limit = m_pEditor->GetTextLimit();
        const QString after = text();
        if (limit == 0 || at < 0 || at + replaced > before.size())
            return false;
        const QString head = before.left(at);
        const QString tail = before.mid(at + replaced);
        // A change made elsewhere than at the old caret or selection does not match and is not
        // trimmed. The size test stops head and tail from sharing characters: "a" would otherwise
        // match head "a" and tail "a", and the length passed to mid() would be negative.
        if (after.size() < head.size() + tail.size() || !after.startsWith(head) || !after.endsWith(tail))
            return false;
        const QString inserted = after.mid(head.size(), after.size() - head.size() - tail.size());
        // With limit 5, "abc" before and "defg" pasted at its end, used starts at 3, d and e bring
        // it to 5, and f would make 6, so "abcde" is kept.
        std::size_t used = Text::GbkLength(head.toStdString()) + Text::GbkLength(tail.toStdString());
        qsizetype fits = 0;
        while (fits < inserted.size()) {
            // A surrogate pair is two units of the string but one character, so both are measured
            // and kept together.
            const qsizetype width = inserted.at(fits).isHighSurrogate() && fits + 1 < inserted.size() ? 2 : 1;
            used += Text::GbkLength(inserted.mid(fits, width).toStdString());
            if (used > limit)
                break;
            fits += width;
        }
        if (fits == 0)
            return false;
        const QString kept = head + inserted.left(fits) + tail;
        // Fitting the width is not enough: a numeric cell can still refuse the shortened text, and
        // the caller then restores the old one.
        if (!m_pEditor->CheckText(kept.toStdString()))
            return false;
        setText(kept);
        setCursorPosition(static_cast<int>(head.size() + fits));
        return true;
    }

    DefaultCellEditor* m_pEditor;
};

// The limit belongs to the cell being edited and is set anew by each successful ActiveEditor call.
struct DefaultCellEditor::Impl {
    LineEditorWindow<TextCellEditorWidget> window;
    std::size_t limit = 0;  // GBK bytes; 0 for none
};

DefaultCellEditor::DefaultCellEditor() : m_pImpl(std::make_unique<Impl>()) {}

DefaultCellEditor::~DefaultCellEditor()
{
    // The edit keeps a plain pointer to this editor, so it must not outlive it.
    m_pImpl->window.Destroy();
}

QWidget* DefaultCellEditor::GetWindow() const { return m_pImpl->window.Get(); }

bool DefaultCellEditor::CreateEditor(QWidget* parent, unsigned id)
{
    return m_pImpl->window.Create(this, parent, id);
}

QWidget* DefaultCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    TextCellEditorWidget* edit = m_pImpl->window.Get();
    if (!table || !edit || !table->GetCellPtr(row, col))
        return nullptr;
    // CheckText finds the cell again through this position, so it must be set before the user can
    // type.
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);

    const QFont font = ZkCellEditorFont(*table, cell, *edit);
    edit->setFont(font);

    std::string text = table->GetCellValue(row, col);
    if (!IsDesignEditor() && cell.IsEffective() && cell.IsStore() && cell.IsNumeric())
        text = FormatNumericText(text, false, cell.GetDecimal());
    edit->setText(QString::fromStdString(text));
    edit->selectAll();

    // Cleared first, so that a cell without a width check does not inherit the limit of the cell
    // edited before.
    m_pImpl->limit = 0;
    if (!IsDesignEditor() && cell.IsCheckWidth() && cell.GetTextWidth() > 0)
        m_pImpl->limit = static_cast<std::size_t>(cell.GetTextWidth());

    m_pImpl->window.Place(rect);
    // Focus is requested last, when text, font and limit already belong to this cell.
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void DefaultCellEditor::StopCellEditing()
{
    m_pImpl->window.Stop(m_strValue);
    FireEditingStoped();
}

void DefaultCellEditor::CancelCellEditing()
{
    // Deactivating comes before hiding, since hiding a focused edit makes it lose the focus, and
    // focusOutEvent would report a stop after the cancel if the edit still counted as active.
    m_pImpl->window.Deactivate();
    FireEditingCanceled();
    m_pImpl->window.Hide();
}

std::size_t DefaultCellEditor::GetTextLimit() const { return m_pImpl->limit; }

bool DefaultCellEditor::CheckText(const std::string& text) const
{
    // The width is measured in GBK bytes, not characters, and applies to text and numeric cells
    // alike.
    if (m_pImpl->limit > 0 && Text::GbkLength(text) > m_pImpl->limit)
        return false;
    const CTable* table = GetTable();
    const CCell* cell = table ? table->GetCellPtr(GetRow(), GetCol()) : nullptr;
    if (!cell || !cell->IsNumeric())
        return true;
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        const int decimals = cell->GetDecimal();
        if (decimals == 0)
            return false;
        // With 2 decimals, "1.234" has 5 - 1 - 1 = 3 characters after the point and is refused. A
        // negative number of decimals turns into a huge unsigned value here and sets no bound.
        if (text.size() - point - 1 > static_cast<std::size_t>(decimals))
            return false;
        // A point at the end is accepted as it stands, so that "12." can be typed on the way to
        // "12.5".
        if (point + 1 == text.size())
            return true;
    }
    return IsNumericText(text);
}

void DefaultCellEditor::PassKeyToParent(int key, int modifiers, bool autoRepeat, int count)
{
    // Called after the stop, so Grid() has to give the receiver even when the edit has ended.
    PassKeyTo(m_pImpl->window.Grid(), key, modifiers, autoRepeat, count);
}

} // namespace ZelkorTable
