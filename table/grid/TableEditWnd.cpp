/*
 * Adds in-place editing to the grid window. A click, double click, typed character or input-method
 * character leads to EditCellAt, which ends the edit in progress, asks the owner and opens the
 * factory's editor over the cell. The editor reports back through the listener callbacks, which
 * either store its value as a command run by the table or drop it. m_pCurEditor marks the edit in
 * progress and belongs to the factory, so it is cleared before the factory is freed. The edit
 * commands are bound to ids in the constructor, and the shortcuts made in OnCreate send the same
 * ids.
 */
#include "table/grid/TableEditWnd.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CommandSetCellValue.h"
#include "table/Table.h"
#include "table/editor/CellEditor.h"
#include "table/editor/CellEditorFactory.h"
#include "table/editor/ComboboxCellEditor.h"
#include "table/editor/DateCellEditor.h"
#include "table/editor/DefaultCellEditor.h"
#include "table/editor/DesignCellEditor.h"
#include "table/editor/TreeComboboxCellEditor.h"
#include "table/grid/OleDragDrop.h"
#include "table/grid/TableWndNotify.h"
#include "table/grid/VirtualKeys.h"

using ZelkorTable::CellEditor;
using ZelkorTable::CellEditorFactory;

namespace {

// Tells the user that the table is protected and cannot be modified.
constexpr const char* kEditProtected = "表格被保护，不能修改!";

// The key of a typed character as the editors read it: printable ASCII has
// its (upper-case) character as its key.
int EditWndKeyOf(unsigned ch)
{
    if (ch == '\b')
        return Qt::Key_Backspace;
    // Qt's letter keys have the codes of the capitals: 'a' (97) gives 97 - 97 + 65 = 65, which is
    // Qt::Key_A.
    if (ch >= 'a' && ch <= 'z')
        return static_cast<int>(ch - 'a' + 'A');
    if (ch >= 0x20 && ch < 0x7F)
        return static_cast<int>(ch);
    // A character outside ASCII has no key here; the editor still gets it as the text of the key
    // event.
    return Qt::Key_unknown;
}

} // namespace

// The factory exists before the window does, so a host can put its own editors in it first;
// OnCreate then leaves those in place.
CTableEditWnd::CTableEditWnd() : m_pFactory(std::make_unique<CellEditorFactory>())
{
    AddCommand(ID_EDIT_SELECTALL, [this] { OnEditSelectall(); });
    AddCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    AddCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    AddCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    AddCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    AddCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
}

CTableEditWnd::~CTableEditWnd()
{
    // The factory goes while the window still exists; the base destructor deletes the window
    // afterwards.
    m_pCurEditor = nullptr;
    m_pFactory.reset();
}

// Handing in the factory already held must change nothing: reset() with the same pointer would
// free the object and keep its address. With a new factory, the value of an edit in progress is
// not stored.
bool CTableEditWnd::SetCellEditorFactory(CellEditorFactory* factory)
{
    if (factory != m_pFactory.get()) {
        // The edit in progress belonged to the old factory's editors.
        m_pCurEditor = nullptr;
        m_pFactory.reset(factory);
    }
    return true;
}

// Returning -1 makes CTableWnd::Create delete the window and report failure.
int CTableEditWnd::OnCreate()
{
    QWidget* window = GetWindow();
    if (!window)
        return -1;

    // The edit shortcuts: the window's own keys and those of its editors.
    static const struct {
        QKeyCombination keys;
        unsigned id;
    } accelerators[] = {
        {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECTALL}, {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},     {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},      {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    };
    for (const auto& accelerator : accelerators) {
        auto* shortcut = new QShortcut(QKeySequence(accelerator.keys), window);
        // The shortcut also works while an editor inside the grid has the focus, but not when the
        // focus is on another widget of the host, whose own Ctrl+C stays untouched.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const unsigned id = accelerator.id;
        QObject::connect(shortcut, &QShortcut::activated, window, [this, id] { OnCommand(id); });
    }
    m_bAccelerators = true;

    if (COleDropTarget* target = GetOleDropTarget())
        target->Register(window);

    // The unique_ptr owns the editor until the factory accepts it, so an editor that fails to
    // create or is refused is freed here.
    auto create = [&](int key, CellEditor* made) {
        std::unique_ptr<CellEditor> editor(made);
        if (!editor->CreateEditor(window, static_cast<unsigned>(key)))
            return false;
        // A key the host's factory holds already keeps the host's editor.
        if (m_pFactory->RegisterCellEditor(key, editor.get()))
            editor.release();
        // A refused registration still counts as success; only a failed CreateEditor stops the
        // window from being made.
        return true;
    };
    if (!create(CellEditorFactory::EDITOR_TEXT, new ZelkorTable::DefaultCellEditor()) ||
        !create(CellEditorFactory::EDITOR_COMBOBOX, new ZelkorTable::ComboboxCellEditor(&m_nDisplayDictCode)) ||
        !create(CellEditorFactory::EDITOR_TREE, new ZelkorTable::TreeComboboxCellEditor()) ||
        !create(CellEditorFactory::EDITOR_DATE, new ZelkorTable::DateCellEditor()) ||
        !create(CellEditorFactory::EDITOR_DESIGN, new ZelkorTable::DesignCellEditor()))
        return -1;
    // A factory set after this point gets neither these editors nor this listener from the window;
    // the host has to add them.
    m_pFactory->AddCellEditorListener(this);
    return 0;
}

void CTableEditWnd::Init()
{
    StopCellEditing();
    CTableWnd::Init();
}

CellEditor* CTableEditWnd::GetCellEditor(int row, int col)
{
    return m_pFactory ? m_pFactory->GetCellEditor(GetTable(), row, col) : nullptr;
}

// A positive answer from the owner is the veto: a reply of 1 gives 0, while 0 or a negative reply
// gives 1. Without a window there is nobody to ask and editing goes on.
int CTableEditWnd::NotifyParentWndEditingCell()
{
    QWidget* window = GetWindow();
    if (!window)
        return 1;
    return SendNotifyToOwner(window, TWN_EDITING) > 0 ? 0 : 1;
}

QWidget* CTableEditWnd::EditCellAt(int row, int col)
{
    CTable* table = GetTable();
    if (!table || table->IsReadOnly())
        return nullptr;
    // The old edit ends before the new cell is judged, so that its value does not stay open behind
    // the new editor. A read-only table returns before this and leaves the edit alone.
    StopCellEditing();
    if (!table->IsCellEditable(row, col) || !NotifyParentWndEditingCell())
        return nullptr;
    CellEditor* editor = GetCellEditor(row, col);
    if (!editor)
        return nullptr;
    // Points hold the column in x and the row in y, the reverse of the (row, col) arguments.
    CRect box = table->GetRectOnBox(CPoint(col, row));
    // The editor sits inside the cell's borders: a box from 100 to 200 becomes 105 to 195, in
    // table units.
    box.DeflateRect(5, 5);
    // Tested in table coordinates, hence before RectToScreen: on screen, a cell scrolled partly
    // out may well have negative coordinates.
    if (box.left < 0 || box.top < 0)
        return nullptr;
    RectToScreen(&box);
    // Set before the editor opens, because OnEditingStoped ignores a call made while no edit is
    // marked.
    m_pCurEditor = editor;
    return editor->ActiveEditor(table, row, col, box);
}

// Leaves m_pCurEditor to the listener callbacks; cleared here first, it would make OnEditingStoped
// drop the value.
void CTableEditWnd::StopCellEditing()
{
    if (m_pCurEditor)
        m_pCurEditor->StopCellEditing();
}

void CTableEditWnd::OnEditingStoped(CellEditor* editor)
{
    // A second report for an edit already finished does nothing.
    if (!m_pCurEditor || !editor)
        return;
    CTable* table = GetTable();
    const int row = editor->GetRow();
    const int col = editor->GetCol();
    // A value of a cell that is gone (or of a table no longer shown) is dropped.
    if (!table || editor->GetTable() != table || row < 0 || col < 0 || row >= table->GetRowCount() ||
        col >= table->GetColumnCount()) {
        m_pCurEditor = nullptr;
        return;
    }
    // The value is read and the edit marked as over before the command runs, so that anything the
    // change sets off finds no edit to stop again.
    const std::string value = editor->GetValue();
    m_pCurEditor = nullptr;
    table->Execute(new ZelkorTable::CommandSetCellValue(table, row, col, value.c_str()));
    Repaint();
}

// The editor's value is not read, so the cell stays as it was.
void CTableEditWnd::OnEditingCanceled(CellEditor*)
{
    m_pCurEditor = nullptr;
    Repaint();
}

bool CTableEditWnd::ProcessClickOnCell()
{
    if (CTableWnd::ProcessClickOnCell())
        return true;
    CTable* table = GetTable();
    if (!HasCells())
        return true;
    // A focus inside a merged cell is led to the merge's first cell, which holds the content and
    // is the one to edit.
    const CPoint origin = table->GetMappingBox(table->m_FocusCell);
    const CCell* cell = table->GetCellPtr(origin.y, origin.x);
    // Pickers open at once; text and numbers wait for a double click or a key.
    if (cell && (cell->GetInputType() != 0 || cell->GetDataType() == 3 || cell->GetAttribute(128)))
        EditCellAt(origin.y, origin.x);
    return true;
}

// Unlike a single click, this tries any cell whatever its input type; EditCellAt still refuses
// those that cannot be edited.
bool CTableEditWnd::ProcessDblClkOnCell()
{
    if (CTableWnd::ProcessDblClkOnCell())
        return true;
    if (HasCells()) {
        CTable* table = GetTable();
        const CPoint origin = table->GetMappingBox(table->m_FocusCell);
        EditCellAt(origin.y, origin.x);
    }
    return true;
}

void CTableEditWnd::OnChar(unsigned ch, unsigned repeat, unsigned flags)
{
    QWidget* window = GetWindow();
    // Tab, Enter and Escape never start an edit; they bring the focus back to the grid and go on
    // to the base.
    if (ch == '\t' || ch == '\r' || ch == 0x1B) {
        if (window)
            window->setFocus(Qt::OtherFocusReason);
        CTableWnd::OnChar(ch, repeat, flags);
        return;
    }
    if (HasCells()) {
        CTable* table = GetTable();
        const CPoint origin = table->GetMappingBox(table->m_FocusCell);
        // The first character typed starts the edit with itself.
        if (QWidget* editor = EditCellAt(origin.y, origin.x)) {
            const QString text = QString(QChar(static_cast<char16_t>(ch)));
            QKeyEvent press(QEvent::KeyPress, EditWndKeyOf(ch), Qt::NoModifier, text, false,
                            static_cast<quint16>(repeat));
            // sendEvent delivers at once, so the event may live on the stack.
            QCoreApplication::sendEvent(editor, &press);
        }
    }
    CTableWnd::OnChar(ch, repeat, flags);
}

long CTableEditWnd::OnImeChar(unsigned ch)
{
    if (!HasCells())
        return 0;
    CTable* table = GetTable();
    const CPoint origin = table->GetMappingBox(table->m_FocusCell);
    if (QWidget* editor = EditCellAt(origin.y, origin.x)) {
        const char32_t c = ch;
        QInputMethodEvent commit;
        // The character arrives as committed text, not as a key. fromUcs4 takes a full code point,
        // so one above 0xFFFF becomes a surrogate pair instead of being cut.
        commit.setCommitString(QString::fromUcs4(&c, 1));
        QCoreApplication::sendEvent(editor, &commit);
    }
    return 0;
}

void CTableEditWnd::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    // Delete and F4 end here and do not reach the base's key handling.
    if (key == VK_DELETE) {
        ProcessVkDelete();
        return;
    }
    if (key == VK_F4)
        return;
    CTableWnd::OnKeyDown(key, repeat, flags);
}

void CTableEditWnd::ProcessVkDelete()
{
    CTable* table = GetTable();
    // Delete on a read-only table is ignored silently, without the message the edit commands show.
    if (!table || table->IsReadOnly())
        return;
    table->EditClear();
    Repaint();
}

void CTableEditWnd::OnRButtonDown(unsigned flags, CPoint point)
{
    if (QWidget* window = GetWindow()) {
        TABLEWND_MOUSEMSG message;
        message.flags = flags;
        message.point = point;
        // The owner hears of the press before the base acts on it. The message lives on the stack,
        // so its address must not be kept.
        SendNotifyToOwner(window, WM_RBUTTONDOWN, &message);
    }
    CTableWnd::OnRButtonDown(flags, point);
}

// --- Edit commands -----------------------------------------------------------------

bool CTableEditWnd::RefuseProtected() const
{
    // Callers test the table for null first; this does not.
    if (!GetTable()->IsReadOnly())
        return false;
    MessageBox(kEditProtected, "", MB_OK);
    return true;
}

// Copying changes no cell, so a protected table allows it.
void CTableEditWnd::OnEditCopy()
{
    if (CTable* table = GetTable()) {
        table->EditCopy();
        Repaint();
    }
}

void CTableEditWnd::OnEditCut()
{
    CTable* table = GetTable();
    if (!table || RefuseProtected())
        return;
    table->EditCut();
    Repaint();
}

void CTableEditWnd::OnEditPaste()
{
    CTable* table = GetTable();
    if (!table || RefuseProtected())
        return;
    table->EditPaste();
    Repaint();
}

// A protected table is not changed by undo and redo either.
void CTableEditWnd::OnEditUndo()
{
    CTable* table = GetTable();
    if (!table || RefuseProtected())
        return;
    table->Undo();
    Repaint();
}

void CTableEditWnd::OnEditRedo()
{
    CTable* table = GetTable();
    if (!table || RefuseProtected())
        return;
    table->Redo();
    Repaint();
}

void CTableEditWnd::OnEditSelectall()
{
    CTable* table = GetTable();
    if (!table || !HasCells())
        return;
    const CRect area = table->GetDataAreaRect();
    table->m_SelectedRange = area;
    // The focus goes to a corner of the new selection; OnDraw would move a focus lying outside it.
    SetFocusCell(area.TopLeft());
    // Read back from the table rather than taken from the area, so that the anchor is the cell
    // that really got the focus.
    m_ptReturnAnchor = table->m_FocusCell;
    EnsureVisibleByScroll();
    Repaint();
}
