/*
 * Edits a grid cell in a line edit and offers matching rows from a database table in a drop-down
 * list. ActiveEditor finds the lookup table for the cell in the settings and prepares the list;
 * after that each text change goes through OnChange to MoveListWindow, which runs the query, fills
 * the list and places it by the edit. The line edit decides which keys stay in the text, which go
 * to the list, and which end the edit and move on to the grid. Cells without a lookup entry are
 * refused.
 */
#include "asset/commonlib/grid/AutoCompleteEdit.h"

#include <cstdlib>

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QTableView>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/grid/AutoListCtrl.h"
#include "asset/commonlib/grid/CellFont.h"
#include "asset/commonlib/grid/GbkLimitEdit.h"
#include "asset/commonlib/grid/PopUpEditListCtrl.h"
#include "common/config/Config.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/editor/LineEditorWindow.h"

namespace Tessilon {

class AutoCompleteEditWidget : public CGbkLimitEdit {
public:
    AutoCompleteEditWidget(CAutoCompleteEdit* editor, QWidget* parent) : CGbkLimitEdit(parent), m_pEditor(editor)
    {
        // textChanged also fires when a program sets the text, not just on typing, so SetEditText
        // reaches OnChange as well.
        connect(this, &QLineEdit::textChanged, this, [this] { m_pEditor->OnChange(); });
    }

    bool m_bActive = false;

protected:
    bool event(QEvent* event) override
    {
        // The drop-down's filter sees every key first, Tab included.
        if (event->type() == QEvent::KeyPress && m_pEditor->m_pDropDown &&
            m_pEditor->m_pDropDown->PreTranslateKey(this, static_cast<QKeyEvent*>(event)->key()))
            return true;
        return CGbkLimitEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Selection and caret are read before the base class handles the key, which would move
        // them.
        const bool selection = hasSelectedText();
        const int caret = cursorPosition();
        QWidget* drop = m_pEditor->m_pDropDown ? m_pEditor->m_pDropDown->GetWindow() : nullptr;
        auto passOn = [&] {
            // The edit is ended before the grid receives the key, so that a key which moves the
            // grid's cell does not meet an open edit.
            m_pEditor->StopCellEditing();
            m_pEditor->PassKeyToGrid(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                                     event->count());
            event->accept();
        };
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With Ctrl held, Enter stays with the line edit and does not leave the cell.
            if (event->modifiers() & Qt::ControlModifier)
                CGbkLimitEdit::keyPressEvent(event);
            else
                passOn();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up: passOn(); return;
        case Qt::Key_Left:
            // Left leaves the cell only from the very start of the text, and Right only from its
            // end: in "abc" at caret 0 and 3. With a selection the arrow goes to the line edit,
            // which drops the selection first.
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
        case Qt::Key_Down:
            if (drop && drop->isVisible()) {
                // With the list showing, Down moves the focus into it; otherwise it looks up the
                // current text and shows the list without any typing.
                if (QWidget* list = m_pEditor->m_pDropDown->GetList().GetWindow())
                    list->setFocus(Qt::OtherFocusReason);
            } else {
                m_pEditor->MoveListWindow();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            if (drop && drop->isVisible())
                drop->hide();
            event->accept();
            return;
        // F7 and F8 choose the column that the next lookup searches; they start no lookup
        // themselves. The choice lasts until ActiveEditor sets it back to "jianma".
        case Qt::Key_F7: m_pEditor->m_strSearchColumn = "jianma"; break;
        case Qt::Key_F8: {
            const CTable* table = m_pEditor->GetTable();
            const CCell* cell = table ? table->GetCellPtr(m_pEditor->GetRow(), m_pEditor->GetCol()) : nullptr;
            const std::string name = cell ? Text::AsciiUpper(cell->GetName()) : std::string();
            // Only cells with one of these two names can switch to the second column; elsewhere F8
            // changes nothing. The cell name is compared in upper case.
            if (name == "EQUIP_MAIN_SBMC" || name == "COMMON_EQUIP_MAIN_SBMC")
                m_pEditor->m_strSearchColumn = "cyjf";
            break;
        }
        default: break;
        }
        CGbkLimitEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        CGbkLimitEdit::focusOutEvent(event);
        // A focus loss caused by a pop-up, such as the line edit's context menu, is not the end of
        // the edit.
        if (!m_bActive || event->reason() == Qt::PopupFocusReason)
            return;
        QWidget* now = QApplication::focusWidget();
        QWidget* drop = m_pEditor->m_pDropDown ? m_pEditor->m_pDropDown->GetWindow() : nullptr;
        // No focus widget: another window became active (the drop-down
        // showing, or another program); the edit goes on.
        if (!now || now == this || (drop && (now == drop || drop->isAncestorOf(now))))
            return;
        // The focus went to some other widget of this program, so the edit ends as if it were
        // finished, not cancelled.
        m_pEditor->StopCellEditing();
    }

private:
    CAutoCompleteEdit* m_pEditor;
};

struct CAutoCompleteEdit::Impl {
    ZelkorTable::LineEditorWindow<AutoCompleteEditWidget> window;
};

CAutoCompleteEdit::CAutoCompleteEdit()
    : m_pImpl(std::make_unique<Impl>()), m_pConfig(std::make_unique<Config>()),
      m_pResult(std::make_unique<mysqlpp::StoreQueryResult>())
{
}

CAutoCompleteEdit::~CAutoCompleteEdit()
{
    m_pImpl->window.Deactivate();
    // The drop-down's window goes before the list that its view shows.
    if (m_pDropDown)
        delete m_pDropDown->GetWindow();
    m_pDropDown.reset();
    m_pImpl->window.Destroy();
}

QWidget* CAutoCompleteEdit::GetWindow() const
{
    return m_pImpl->window.Get();
}

mysqlpp::Connection* CAutoCompleteEdit::Connection() const
{
    // May be null; GetDBResult then reports no result.
    return MysqlppConnectionManager::GetInstance()->TryGetConnection();
}

bool CAutoCompleteEdit::CreateEditor(QWidget* grid, unsigned id)
{
    if (!m_pImpl->window.Create(this, grid, id))
        return false;
    if (!m_pDropDown) {
        m_pDropDown = std::make_unique<CPopUpEditListCtrl>();
        if (!m_pDropDown->Create(grid))
            return false;
        m_pDropDown->SetOwnerEdit(this);
    }
    return true;
}

std::string CAutoCompleteEdit::GetCellKey() const
{
    const CTable* table = GetTable();
    const CCell* cell = table ? table->GetCellPtr(GetRow(), GetCol()) : nullptr;
    if (!cell)
        return {};
    const std::string name = cell->GetName();
    // For a table with id "T1" and a cell named "sbmc" the key is "T1.SBMC". A cell without a name
    // uses its label in place of the name.
    return Text::AsciiUpper(table->GetTableID() + "." + (name.empty() ? table->GetCellLabel(GetRow(), GetCol()) : name));
}

int CAutoCompleteEdit::GetDBName()
{
    const std::string folder = m_strFolder.empty() ? Path::SettingsFolder() : m_strFolder;
    m_pConfig->Attach((folder + "/autolist.properties").c_str());
    // The value is the name of the table to search, and an empty or absent one means that the cell
    // has no lookup. GetDBResult and the list's columns both use it.
    m_strLookup = m_pConfig->GetString(GetCellKey(), "");
    m_bConfigured = !m_strLookup.empty();
    return m_bConfigured ? 1 : 0;
}

QWidget* CAutoCompleteEdit::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    AutoCompleteEditWidget* edit = m_pImpl->window.Get();
    if (!table || !edit || !m_pDropDown || !table->GetCellPtr(row, col))
        return nullptr;
    // The cell has to be set first, because GetDBName builds its key from the editor's current
    // table, row and column.
    SetCell(table, row, col);
    if (!GetDBName())
        return nullptr;
    // Undoes a column chosen with F7 or F8 in an earlier cell.
    m_strSearchColumn = "jianma";
    m_pDropDown->SetTable(table);
    m_pDropDown->SetLookupTable(m_strLookup);
    m_pDropDown->SetCell(row, col);
    // This needs m_strLookup and the attached settings, both prepared by GetDBName above. The
    // width it returns is used later to place the list.
    m_pDropDown->SetListWidth(
        m_pDropDown->GetList().SetupColumns(m_strLookup, m_pConfig.get(), table, row, col, Connection()));

    const CCell& cell = table->GetCell(row, col);
    edit->setFont(AssetEditorFont(cell));
    edit->StartCellText(cell, table->GetCellValue(row, col));

    m_pImpl->window.Place(rect);
    // Putting in the starting text can emit textChanged and so bring up the list. It is hidden
    // here, so an edit begins without it until the user types or presses Down.
    if (QWidget* drop = m_pDropDown->GetWindow(); drop && drop->isVisible())
        drop->hide();
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void CAutoCompleteEdit::StopCellEditing()
{
    // The list is a window of its own and would stay on the screen if only the line edit were
    // closed.
    if (m_pDropDown && m_pDropDown->GetWindow() && m_pDropDown->GetWindow()->isVisible())
        m_pDropDown->GetWindow()->hide();
    m_pImpl->window.Stop(m_strText);
    CellEditor::StopCellEditing();
}

void CAutoCompleteEdit::CancelCellEditing()
{
    // Unlike StopCellEditing, this never hands m_strText to the window, so the typed text is not
    // taken over.
    m_pImpl->window.Deactivate();
    CellEditor::CancelCellEditing();
    if (m_pDropDown && m_pDropDown->GetWindow())
        m_pDropDown->GetWindow()->hide();
    m_pImpl->window.Hide();
}

void CAutoCompleteEdit::OnChange()
{
    // A cleared flag skips a single change and is set again at once, so whoever clears it does so
    // for one change of text.
    if (!m_bChangeEnabled) {
        m_bChangeEnabled = true;
        return;
    }
    if (AutoCompleteEditWidget* edit = m_pImpl->window.Get()) {
        m_strText = edit->text().toStdString();
        MoveListWindow();
    }
}

int CAutoCompleteEdit::GetDBResult(const std::string& text)
{
    // An empty prefix would match every row with a value in the column, so no query is run for it.
    if (text.empty())
        return 0;
    mysqlpp::Connection* connection = Connection();
    if (!connection)
        return 0;
    try {
        // A typed "%" or "_" stays a wildcard of the prefix match: the
        // escaping of a value leaves both alone.
        const std::string pattern = SqlEscape(connection, text);
        // Typing "ab" with lookup table dict searches dict for jianma like 'ab%', sorted by
        // jianma. Sorting before the limit makes the cut keep the first MAX_ROWS matches in that
        // order. Table and column names go through SqlIdentifier, since escaping as a value does
        // not fit a name.
        const std::string sql = "select * from " + SqlIdentifier(m_strLookup) + " where " +
                                SqlIdentifier(m_strSearchColumn) + " like '" + pattern + "%' order by " +
                                SqlIdentifier(m_strSearchColumn) + " limit " + std::to_string(MAX_ROWS);
        *m_pResult = SqlStore(connection, sql);
        return 1;
    } catch (const std::exception&) {
        // Lookups run inside Qt event handlers, which exceptions must not leave, so a failed query
        // becomes a 0.
        return 0;
    }
}

void CAutoCompleteEdit::MoveListWindow()
{
    AutoCompleteEditWidget* edit = m_pImpl->window.Get();
    QWidget* drop = m_pDropDown ? m_pDropDown->GetWindow() : nullptr;
    if (!edit || !drop)
        return;
    if (!m_bConfigured) {
        drop->hide();
        return;
    }
    const std::string text = edit->text().toStdString();
    GetDBResult(text);
    // The list is given the editor's own result object, which each lookup overwrites in place.
    m_pDropDown->GetList().SetResult(m_pResult.get());
    m_pDropDown->SetEditTexts(text);
    const int width = m_pDropDown->GetListWidth();
    const QPoint bottomLeft = edit->mapToGlobal(QPoint(0, edit->height()));
    const QPoint bottomRight = edit->mapToGlobal(QPoint(edit->width(), edit->height()));
    QWidget* grid = m_pImpl->window.Grid();
    // Without a grid the limit equals the list's own right edge, so the test below never moves it.
    const int gridRight = grid ? grid->mapToGlobal(QPoint(grid->width(), 0)).x() : bottomLeft.x() + width;
    int left = bottomLeft.x();
    // A list that would pass the grid's right edge is lined up with the right edge of the edit
    // instead. With the edit from 700 to 800, a width of 300 and the grid ending at 900, 1000 is
    // too far, so left becomes 500. If that would not be above 0, the list stays at the edit's
    // left edge.
    if (left + width > gridRight && bottomRight.x() - width > 0)
        left = bottomRight.x() - width;
    drop->setGeometry(left, bottomLeft.y() + 1, width, CPopUpEditListCtrl::HEIGHT);
    drop->show();
    drop->raise();
    // Showing and raising the list can take the activation away, so the edit takes it back and
    // typing goes on.
    FocusEdit();
}

void CAutoCompleteEdit::SetEditText(const std::string& text)
{
    // A text that differs from the current one starts a new lookup through OnChange, unless
    // m_bChangeEnabled was cleared before.
    if (AutoCompleteEditWidget* edit = m_pImpl->window.Get())
        edit->setText(QString::fromStdString(text));
}

void CAutoCompleteEdit::FocusEdit()
{
    if (AutoCompleteEditWidget* edit = m_pImpl->window.Get()) {
        edit->activateWindow();
        edit->setFocus(Qt::OtherFocusReason);
    }
}

void CAutoCompleteEdit::PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count)
{
    ZelkorTable::PassKeyTo(m_pImpl->window.Grid(), key, modifiers, autoRepeat, count);
}

}  // namespace Tessilon
