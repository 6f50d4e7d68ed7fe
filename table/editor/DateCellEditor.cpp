/*
 * Lays the date entry control over a cell and turns its text into a cell value. ActiveEditor
 * remembers both the cell's value and the text shown for it; StopCellEditing compares the text
 * with the latter to tell an edit from a mere visit. The active flag is cleared before anything is
 * hidden or refocused, so that OnFocusLeft cannot stop the same edit twice.
 */
#include "table/editor/DateCellEditor.h"

#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QWidget>

#include "table/Cell.h"
#include "table/Table.h"
#include "table/editor/DateText.h"
#include "table/editor/EditorFont.h"
#include "table/editor/EditorKeys.h"

namespace ZelkorTable {

DateCellEditor::~DateCellEditor() { m_bActive = false; }

bool DateCellEditor::CreateEditor(QWidget* parent, unsigned id)
{
    return parent && Create(parent, id, 0);
}

QWidget* DateCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    QWidget* window = GetWindow();
    if (!table || !window || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);
    SetFont(ZkCellEditorFont(*table, cell, *window));
    m_strCellValue = table->GetCellValue(row, col);
    SYSTEMTIME date;
    (void)ZkReadDateText(m_strCellValue, &date);
    // A year of 0 is shown as an empty text.
    SetSystemTime(GDT_VALID, &date);
    // Read back from the edit, because the shown form can differ from the stored one: "2004-5-1"
    // is shown as "2004-05-01", and leaving that alone gives back "2004-5-1".
    m_strShown = GetText();
    // One pixel is left free on each side: a cell 80 wide gets a window of 78.
    window->setGeometry(rect.left + 1, rect.top + 1, std::max(0, rect.Width() - 2), std::max(0, rect.Height() - 2));
    m_bActive = true;
    window->show();
    window->setFocus(Qt::OtherFocusReason);
    return window;
}

void DateCellEditor::StopCellEditing()
{
    m_bActive = false;
    CloseCalendar(false);
    const std::string text = GetText();
    SYSTEMTIME date;
    // An unchanged text, or a window gone with its parent, keeps the cell's value.
    if (text == m_strShown || !GetWindow())
        m_strValue = m_strCellValue;
    else
        m_strValue = GetSystemTime(&date) == 0 ? ZkFormatCellDate(date) : std::string();
    if (QWidget* window = GetWindow())
        window->hide();
    FireEditingStoped();
}

void DateCellEditor::CancelCellEditing()
{
    m_bActive = false;
    CloseCalendar(false);
    FireEditingCanceled();
    if (QWidget* window = GetWindow())
        window->hide();
}

void DateCellEditor::OnFocusLeft()
{
    if (m_bActive)
        StopCellEditing();
}

void DateCellEditor::OnKeyDown(int key, int modifiers, bool autoRepeat, int count)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        StopCellEditing();
        // Asked for after the stop, as the listeners have run in between.
        QWidget* window = GetWindow();
        PassKeyTo(window ? window->parentWidget() : nullptr, key, modifiers, autoRepeat, count);
        return;
    }
    case Qt::Key_Escape:
        // The edit is cancelled first; the base class then still reports the key to the owner.
        CancelCellEditing();
        CDateTimeEditCtrl::OnKeyDown(key, modifiers, autoRepeat, count);
        return;
    default: CDateTimeEditCtrl::OnKeyDown(key, modifiers, autoRepeat, count); return;
    }
}

} // namespace ZelkorTable
