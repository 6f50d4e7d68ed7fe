/*
 * Edits a dictionary cell with a drop-down list laid over it. ActiveEditor fills the list from the
 * dictionary's root items, selects the cell's present code and shows the list; keys and loss of
 * focus then lead to StopCellEditing or CancelCellEditing, which hide it and tell the listeners.
 * The widget's m_bActive marks a running edit, so that the focus lost by hiding does not end the
 * edit a second time. CreateEditor has to succeed before ActiveEditor can show anything.
 */
#include "table/editor/ComboboxCellEditor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPointer>

#include <ctime>
#include <vector>

#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/editor/EditorFont.h"
#include "table/editor/EditorKeys.h"

namespace ZelkorTable {

// The list of a combo-box editor. Each entry keeps its code, so that two
// items of the same name store the one chosen.
class ComboCellEditorWidget : public TabKeys<QComboBox> {
public:
    ComboCellEditorWidget(ComboboxCellEditor* editor, QWidget* parent) : TabKeys<QComboBox>(parent), m_pEditor(editor) {}

    bool m_bActive = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Stopping comes first, so that the listeners have been told and the list is hidden
            // before the parent window acts on the key.
            m_pEditor->StopCellEditing();
            m_pEditor->PassKeyToParent(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                                       event->count());
            break;
        case Qt::Key_Escape:
            m_pEditor->CancelCellEditing();
            break;
        default: {
            const QString typed = event->text();
            // Printable characters without Ctrl or Alt go to the dictionary look-up instead of the
            // combo box's own search. Backspace has code 8, below 32, and so goes to the base
            // class.
            if (!typed.isEmpty() && typed.at(0).unicode() >= 32
                && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_pEditor->TypeAhead(typed.toStdString());
                break;
            }
            QComboBox::keyPressEvent(event);
            break;
        }
        }
        event->accept();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QComboBox::focusOutEvent(event);
        // The dropped list takes the focus while it is open.
        if (m_bActive && event->reason() != Qt::PopupFocusReason && !view()->isVisible())
            m_pEditor->StopCellEditing();
    }

private:
    ComboboxCellEditor* m_pEditor;
};

struct ComboboxCellEditor::Impl {
    // The parent owns the widget and may destroy it first; the pointer then becomes null by
    // itself.
    QPointer<ComboCellEditorWidget> combo;
};

ComboboxCellEditor::ComboboxCellEditor(const int* displayCode)
    : m_pImpl(std::make_unique<Impl>()), m_pDisplayCode(displayCode),
      m_clock([] { return static_cast<std::int64_t>(std::time(nullptr)); })
{
}

ComboboxCellEditor::~ComboboxCellEditor()
{
    // Destroying a focused widget can send it a focus-out event, which must not call
    // StopCellEditing on an editor that is going away.
    if (m_pImpl->combo)
        m_pImpl->combo->m_bActive = false;
    delete m_pImpl->combo.data();
}

QWidget* ComboboxCellEditor::GetWindow() const { return m_pImpl->combo.data(); }

bool ComboboxCellEditor::CreateEditor(QWidget* parent, unsigned id)
{
    // A second call is refused while the first list lives, since that one would be left without an
    // editor that watches it.
    if (!parent || m_pImpl->combo)
        return false;
    auto* combo = new ComboCellEditorWidget(this, parent);
    combo->setObjectName(QString::number(id));
    combo->setEditable(false);
    combo->setGeometry(0, 0, 0, 0);
    combo->hide();
    m_pImpl->combo = combo;
    return true;
}

QWidget* ComboboxCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    ComboCellEditorWidget* combo = m_pImpl->combo.data();
    // The look-up starts afresh with each edit, so characters typed in an earlier cell do not
    // count as the beginning of a code here.
    m_nLastKeyTime = m_clock();
    m_strTyped.clear();
    if (!table || !combo || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);
    combo->clear();
    m_pDiction = nullptr;
    DictionFactory* dictions = table->GetDictionFactory();
    const std::string name = cell.GetDictName();
    Diction* diction = dictions ? dictions->GetDictionByID(name.c_str()) : nullptr;
    if (!diction)
        return nullptr;
    m_pDiction = diction;
    std::vector<std::string> codes;
    diction->GetRootItems(codes);
    const bool showCode = DisplayCode();
    for (const std::string& code : codes) {
        const std::string itemName = diction->GetItemName(code.c_str());
        const std::string text = showCode ? code + " " + itemName : itemName;
        // The code travels as item data. The shown text may be the name alone, and names need not
        // be unique.
        combo->addItem(QString::fromStdString(text), QString::fromStdString(code));
    }
    combo->setFont(ZkCellEditorFont(*table, cell, *combo));

    m_strValue = table->GetCellValue(row, col);
    // Qt selects the first item added to an empty list. Taking the selection away keeps an empty
    // cell from appearing to hold the first entry.
    combo->setCurrentIndex(-1);
    if (!m_strValue.empty()) {
        const QString value = QString::fromStdString(m_strValue);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0) {
                combo->setCurrentIndex(i);
                break;
            }
        }
    }
    combo->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // Set before the focus arrives, so that a focus loss from here on ends the edit.
    combo->m_bActive = true;
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    return combo;
}

void ComboboxCellEditor::StopCellEditing()
{
    ComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (combo) {
        // No selected entry gives an empty value. If the list went with its parent, m_strValue
        // keeps what ActiveEditor read from the cell.
        const int index = combo->currentIndex();
        m_strValue = index >= 0 ? combo->itemData(index).toString().toStdString() : std::string();
        // Cleared before hiding, because hiding takes the focus away and focusOutEvent would stop
        // the edit again.
        combo->m_bActive = false;
        combo->hidePopup();
        combo->hide();
    }
    // Told last, so that a listener asking GetValue gets the new code.
    FireEditingStoped();
}

void ComboboxCellEditor::CancelCellEditing()
{
    ComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (combo)
        combo->m_bActive = false;
    FireEditingCanceled();
    if (combo) {
        combo->hidePopup();
        combo->hide();
    }
}

void ComboboxCellEditor::TypeAhead(const std::string& typed)
{
    const std::int64_t now = m_clock();
    // With the last key at second 10, a key at 12 still adds to the typed text, while one at 13
    // begins a new text.
    if (now - m_nLastKeyTime > 2)
        m_strTyped.clear();
    m_nLastKeyTime = now;
    m_strTyped += typed;
    ComboCellEditorWidget* combo = m_pImpl->combo.data();
    const std::string code = m_pDiction ? m_pDiction->Find(m_strTyped.c_str()) : std::string();
    // A miss drops all that was typed, the last character included, and leaves the selection as it
    // was.
    if (code.empty() || !combo) {
        m_strTyped.clear();
        return;
    }
    const QString wanted = QString::fromStdString(code);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    // A code typed in full is finished: after "12" has found code "12", the next character starts
    // a new look-up.
    if (m_strTyped == code)
        m_strTyped.clear();
}

void ComboboxCellEditor::PassKeyToParent(int key, int modifiers, bool autoRepeat, int count)
{
    ComboCellEditorWidget* combo = m_pImpl->combo.data();
    PassKeyTo(combo ? combo->parentWidget() : nullptr, key, modifiers, autoRepeat, count);
}

} // namespace ZelkorTable
