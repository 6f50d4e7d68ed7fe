/*
 * Edits a cell whose value is a dictionary code, with a combo box as the field and a
 * CDictionTreeCtrl as its drop-down. ActiveEditor loads the cell's dictionary and value into both;
 * the tree's commands then come back through OnChildCommand, where TakeTreeSelection copies the
 * selected code into m_strValue and UpdateField shows it. StopCellEditing and CancelCellEditing
 * end the edit and tell the listeners. The field's m_bActive is true only between ActiveEditor and
 * either of these, and keeps a focus loss during closing from ending the edit twice.
 */
#include "table/editor/TreeComboboxCellEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPointer>

#include "platform/ui/qt/CommandHook.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/editor/DropDownPlace.h"
#include "table/editor/EditorFont.h"
#include "table/editor/EditorKeys.h"

namespace ZelkorTable {

// The field: its own list never drops; a press or F4 toggles the tree, and
// the tree's commands arrive here.
class TreeComboCellEditorWidget : public TabKeys<QComboBox>, public CommandHook {
public:
    TreeComboCellEditorWidget(TreeComboboxCellEditor* editor, QWidget* parent)
        : TabKeys<QComboBox>(parent), m_pEditor(editor)
    {
    }
    // The tree goes with the field: it must report nothing on its way out.
    ~TreeComboCellEditorWidget() override
    {
        if (QWidget* tree = m_pEditor->m_tree.GetWindow()) {
            tree->disconnect();
            SetCommandHook(tree, nullptr);
        }
    }

    // Cleared before the field is hidden, since hiding it raises the focus-out event that reads
    // this.
    bool m_bActive = false;

    void showPopup() override { m_pEditor->ToggleDropDown(); }
    void hidePopup() override {}

    bool OnChildCommand(QWidget*, unsigned id, int) override
    {
        switch (id) {
        // The command may arrive after the edit has ended, so an inactive field ignores it.
        case TreeComboboxCellEditor::CMD_STOP:
            if (m_bActive)
                m_pEditor->StopCellEditing();
            return true;
        case TreeComboboxCellEditor::CMD_TAKE_SELECTION: m_pEditor->TakeTreeSelection(); return true;
        case TreeComboboxCellEditor::CMD_FOCUS:
            activateWindow();
            setFocus(Qt::OtherFocusReason);
            return true;
        default: return false;
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
            // The edit ends before the key is passed on, so the listeners have heard of it by the
            // time the grid handles the key.
            m_pEditor->StopCellEditing();
            m_pEditor->PassKeyToParent(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                                       event->count());
            break;
        case Qt::Key_Escape: m_pEditor->CancelCellEditing(); break;
        // Down opens the tree instead of leaving the cell, unlike the other arrows.
        case Qt::Key_Down: {
            QWidget* tree = m_pEditor->m_tree.GetWindow();
            if (tree && !tree->isVisible())
                m_pEditor->DropDown();
            break;
        }
        default: {
            const QString typed = event->text();
            if (!typed.isEmpty() && typed.at(0).unicode() >= 32
                && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Typing works with the tree closed too: the tree selects the matching code, and
                // its command updates the field.
                for (const QChar ch : typed)
                    m_pEditor->m_tree.OnChar(ch.unicode());
                break;
            }
            QComboBox::keyPressEvent(event);
            break;
        }
        }
        // An ignored key event would travel on to the parent, which would then handle the key as
        // well.
        event->accept();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QComboBox::focusOutEvent(event);
        // The dropped tree has the focus while it is open.
        QWidget* tree = m_pEditor->m_tree.GetWindow();
        // An inactive field is already being closed. A visible tree means the focus only moved to
        // the drop-down, so the edit goes on.
        if (!m_bActive || (tree && (tree->isVisible() || QApplication::focusWidget() == tree)))
            return;
        m_pEditor->StopCellEditing();
    }

private:
    TreeComboboxCellEditor* m_pEditor;
};

struct TreeComboboxCellEditor::Impl {
    // Becomes null with the grid, and PassKeyTo then sends nothing.
    QPointer<QWidget> parent;
    QPointer<TreeComboCellEditorWidget> combo;
};

TreeComboboxCellEditor::TreeComboboxCellEditor() : m_pImpl(std::make_unique<Impl>()) {}

// The field is deleted here, not left to a member's destructor, because its own destructor still
// uses m_tree. It is made inactive first, so losing the focus cannot start StopCellEditing.
TreeComboboxCellEditor::~TreeComboboxCellEditor()
{
    if (m_pImpl->combo)
        m_pImpl->combo->m_bActive = false;
    if (QWidget* tree = m_tree.GetWindow())
        SetCommandHook(tree, nullptr);
    delete m_pImpl->combo.data();  // the tree window goes with it
}

QWidget* TreeComboboxCellEditor::GetWindow() const { return m_pImpl->combo.data(); }

// Makes the field and its tree once, both hidden; fails without a parent or when the field exists.
bool TreeComboboxCellEditor::CreateEditor(QWidget* parent, unsigned id)
{
    if (!parent || m_pImpl->combo)
        return false;
    m_pImpl->parent = parent;
    auto* combo = new TreeComboCellEditorWidget(this, parent);
    combo->setObjectName(QString::number(id));
    combo->setEditable(false);
    combo->setGeometry(0, 0, 0, 0);
    combo->hide();
    m_pImpl->combo = combo;
    if (!m_tree.Create(combo, 0))
        return false;
    // The tree must exist by now, as the command hook is attached to its window.
    m_tree.SetComboboxWnd(combo);
    return true;
}

// Returns null and shows nothing when the table, field, cell or dictionary is missing.
QWidget* TreeComboboxCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    TreeComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (!table || !combo || !table->GetCellPtr(row, col))
        return nullptr;
    SetCell(table, row, col);
    const CCell& cell = table->GetCell(row, col);
    const QFont font = ZkCellEditorFont(*table, cell, *combo);
    combo->setFont(font);
    if (QWidget* tree = m_tree.GetWindow())
        tree->setFont(font);
    // Cleared first, so a failed lookup does not leave the previous cell's dictionary in use.
    m_pDiction = nullptr;
    DictionFactory* dictions = table->GetDictionFactory();
    const std::string name = cell.GetDictName();
    Diction* diction = dictions ? dictions->GetDictionByID(name.c_str()) : nullptr;
    if (!diction)
        return nullptr;
    m_pDiction = diction;
    m_strValue = table->GetCellValue(row, col);
    // The tree is built before the value is selected in it. ActiveItem does this quietly, so no
    // command comes back to change m_strValue.
    m_tree.BuildTree(diction);
    m_tree.ActiveItem(m_strValue);
    UpdateField();
    combo->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // Set before the field gets the focus, so that losing it again ends the edit.
    combo->m_bActive = true;
    combo->show();
    combo->activateWindow();
    combo->setFocus(Qt::OtherFocusReason);
    return combo;
}

// The field's list holds one entry, the text to show, such as "0102 name"; an empty value shows as
// blank.
void TreeComboboxCellEditor::UpdateField()
{
    TreeComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (!combo)
        return;
    std::string text = m_strValue;
    if (!m_strValue.empty() && m_pDiction)
        text += " " + m_pDiction->GetItemName(m_strValue.c_str());
    combo->clear();
    combo->addItem(QString::fromStdString(text));
    combo->setCurrentIndex(0);
    combo->update();
}

// Hides the tree and the field before the listeners are told; m_strValue already holds the last
// code taken from the tree.
void TreeComboboxCellEditor::StopCellEditing()
{
    TreeComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (combo)
        combo->m_bActive = false;
    if (QWidget* tree = m_tree.GetWindow())
        tree->hide();
    if (combo)
        combo->hide();
    FireEditingStoped();
}

void TreeComboboxCellEditor::CancelCellEditing()
{
    TreeComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (combo)
        combo->m_bActive = false;
    // Here the listeners are told first and the windows hidden afterwards, the reverse of
    // StopCellEditing.
    FireEditingCanceled();
    if (QWidget* tree = m_tree.GetWindow())
        tree->hide();
    if (combo)
        combo->hide();
}

// Where only leaves may be chosen, moving onto a branch leaves the former value in place.
void TreeComboboxCellEditor::TakeTreeSelection()
{
    const std::string code = m_tree.GetSelectedCode();
    if (m_pDiction && m_pDiction->IsOnlyLeafSelectable() && m_pDiction->GetChildrenCount(code.c_str()) != 0)
        return;
    m_strValue = code;
    UpdateField();
}

CRect TreeComboboxCellEditor::CalcDropDownRect(CRect box, CSize screen)
{
    return PlaceDropDown(box, screen, DROP_HEIGHT, DROP_WIDTH);
}

void TreeComboboxCellEditor::DropDown()
{
    TreeComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (!combo)
        return;
    // The box is read anew at each opening, so the tree follows a field that has moved.
    const CRect box = FieldScreenBox(combo);
    m_tree.Display(CalcDropDownRect(box, FieldScreenSize(combo, box)));
}

void TreeComboboxCellEditor::ToggleDropDown()
{
    QWidget* tree = m_tree.GetWindow();
    TreeComboCellEditorWidget* combo = m_pImpl->combo.data();
    if (!tree || !combo)
        return;
    if (!tree->isVisible()) {
        DropDown();
        return;
    }
    // Hidden before the focus moves, so the tree's focus loss finds it invisible and sends no
    // command to end the edit.
    tree->hide();
    combo->activateWindow();
    combo->setFocus(Qt::OtherFocusReason);
}

void TreeComboboxCellEditor::PassKeyToParent(int key, int modifiers, bool autoRepeat, int count)
{
    PassKeyTo(m_pImpl->parent.data(), key, modifiers, autoRepeat, count);
}

} // namespace ZelkorTable
