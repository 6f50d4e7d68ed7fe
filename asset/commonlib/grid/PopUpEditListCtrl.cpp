/*
 * Runs a small popup window beside a cell's edit: a list of candidates to pick from and a row of
 * fields to add a new one. PopUpWindow builds the widgets and sends their key presses to
 * PreTranslateKey, which moves the focus, picks, adds or closes. A pick goes through
 * ApplySelection, which fills the owner edit and, as the settings say, linked cells of the table.
 * AddEntry writes a new code and name to the lookup table in the database and then to the list.
 * The m_bOverwrite flag carries the F9 choice from the key handler to ApplySelection.
 */
#include "asset/commonlib/grid/PopUpEditListCtrl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/grid/AutoCompleteEdit.h"
#include "asset/commonlib/grid/AutoListCtrl.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace Tessilon {

// The popup's widgets and layout; decisions are left to the control behind m_pOwner. It is a Qt
// child of the grid, which deletes it, so the control holds only a plain pointer. The constructor
// uses the owner's m_pList, which must exist by then.
class PopUpWindow : public QWidget {
public:
    PopUpWindow(CPopUpEditListCtrl* owner, QWidget* grid) : QWidget(grid), m_pOwner(owner)
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // Showing the popup must not take the keyboard from the edit in which the user is typing.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("popupedit"));
        setWindowTitle(QStringLiteral("popupedit"));
        QPalette yellow = palette();
        yellow.setColor(QPalette::Window, QColor(255, 255, 223));
        setPalette(yellow);
        setAutoFillBackground(true);
        const QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9);
        setFont(font);
        list = owner->m_pList->Create(this);
        codeLabel = new QLabel(QStringLiteral("简码："), this);
        codeLabel->setObjectName(QStringLiteral("0"));
        nameLabel = new QLabel(QStringLiteral("名称："), this);
        nameLabel->setObjectName(QStringLiteral("65535"));
        for (QLabel* label : {codeLabel, nameLabel})
            label->setAlignment(Qt::AlignCenter);
        code = new QLineEdit(this);
        code->setObjectName(QStringLiteral("2"));
        connect(code, &QLineEdit::textEdited, code, [this](const QString& text) {
            // setText puts the cursor at the end, so the position is kept and restored; otherwise
            // typing in the middle of a code would jump to its end. setText emits no textEdited,
            // so the handler does not call itself.
            const int caret = code->cursorPosition();
            code->setText(text.toUpper());
            code->setCursorPosition(caret);
        });
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("3"));
        add = new QPushButton(QStringLiteral("添加"), this);
        add->setObjectName(QStringLiteral("4"));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, add, [this] { m_pOwner->AddEntry(); });
        connect(list, &QTableView::doubleClicked, list, [this] { m_pOwner->PickAndClose(); });
        // The filter sees the keys before the widgets do, which is how Tab and Enter get their own
        // meaning in the popup.
        for (QWidget* child : std::initializer_list<QWidget*>{list, code, name, add})
            child->installEventFilter(this);
        hide();
    }

    QTableView* list = nullptr;
    QLabel* codeLabel = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* add = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int w = event->size().width();
        const int h = event->size().height();
        // The bottom 45 pixels are reserved for the entry row. At a height of 200 the list ends at
        // 156, the labels start at 164 and the fields fill 180 to 198. The entry row has fixed
        // widths and needs about 245 pixels.
        list->setGeometry(1, 1, w - 2, h - 45);
        codeLabel->setGeometry(1, h - 36, 40, 14);
        nameLabel->setGeometry(83, h - 36, 40, 14);
        code->setGeometry(1, h - 20, 80, 18);
        name->setGeometry(83, h - 20, 100, 18);
        add->setGeometry(185, h - 20, 60, 18);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A true result swallows the key; with false the widget handles it as usual.
        if (event->type() == QEvent::KeyPress)
            return m_pOwner->PreTranslateKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)->key());
        return QWidget::eventFilter(watched, event);
    }

private:
    CPopUpEditListCtrl* m_pOwner;
};

CPopUpEditListCtrl::CPopUpEditListCtrl() : m_pList(std::make_unique<CAutoListCtrl>()) {}

CPopUpEditListCtrl::~CPopUpEditListCtrl() = default;

// Makes the hidden window once; a second call while it lives, or a null grid, returns false and
// changes nothing.
bool CPopUpEditListCtrl::Create(QWidget* grid)
{
    if (m_pWindow || !grid)
        return false;
    m_pWindow = new PopUpWindow(this, grid);
    // When the grid deletes the window the pointer is cleared, so the methods that test it treat
    // the popup as absent and Create can make a new one.
    QObject::connect(m_pWindow, &QObject::destroyed, [this] { m_pWindow = nullptr; });
    return true;
}

QWidget* CPopUpEditListCtrl::GetWindow() const
{
    return m_pWindow;
}

// One text goes to both fields, but SetCode raises it to capitals: "ab" gives code "AB" and name
// "ab".
void CPopUpEditListCtrl::SetEditTexts(const std::string& text)
{
    SetCode(text);
    SetName(text);
}

std::string CPopUpEditListCtrl::GetCode() const
{
    return m_pWindow ? m_pWindow->code->text().toStdString() : std::string();
}

std::string CPopUpEditListCtrl::GetName() const
{
    return m_pWindow ? m_pWindow->name->text().toStdString() : std::string();
}

void CPopUpEditListCtrl::SetCode(const std::string& code)
{
    if (m_pWindow)
        m_pWindow->code->setText(QString::fromStdString(code).toUpper());
}

void CPopUpEditListCtrl::SetName(const std::string& name)
{
    if (m_pWindow)
        m_pWindow->name->setText(QString::fromStdString(name));
}

// Copies the selected list row into the owner edit and the linked cells. The settings under the
// cell's key give the list column for the edit (".ORDER", 1 by default) and the number of links
// (".HSNUM", 0 by default). The keys of the links start with the capitalised cell name, or with
// the cell label when there is no name.
void CPopUpEditListCtrl::ApplySelection()
{
    const int selected = m_pList->GetSelectedRow();
    if (selected < 0 || !m_pTable || !m_pOwner) {
        // The flag is cleared on this way out too, so an F9 without a selected row does not carry
        // over to a later pick.
        m_bOverwrite = false;
        return;
    }
    Config* settings = m_pOwner->GetConfig();
    const std::string key = m_pOwner->GetCellKey();
    const CCell* cell = m_pTable->GetCellPtr(m_nRow, m_nCol);
    const std::string name = cell ? cell->GetName() : std::string();
    const std::string prefix = Text::AsciiUpper(name.empty() ? m_pTable->GetCellLabel(m_nRow, m_nCol) : name);

    m_pOwner->SetNoChange();
    m_pOwner->SetEditText(m_pList->GetItemText(selected, settings->GetInt(key + ".ORDER", 1)));
    const int linked = settings->GetInt(key + ".HSNUM", 0);
    for (int i = 0; i < linked; ++i) {
        // For a cell named "dept" with two links the keys are "DEPT0" and "DEPT1". Each holds the
        // field name of a target cell, filled from list column 2 or 3 unless its own ".ORDER" says
        // otherwise.
        const std::string cellKey = prefix + std::to_string(i);
        const std::string field = settings->GetString(cellKey, "");
        int row = 0, col = 0;
        if (field.empty() || !m_pTable->GetCellByFieldName(field.c_str(), row, col))
            continue;
        const std::string text = m_pList->GetItemText(selected, settings->GetInt(cellKey + ".ORDER", i + 2));
        const CCell& target = m_pTable->GetCell(row, col);
        // A target bound to a dictionary takes only a text for which the dictionary has an item
        // name; any other text is skipped and the cell keeps its value.
        if (!target.GetDictName().empty() && m_pTable->GetDictionFactory()) {
            const ZelkorTable::Diction* diction =
                m_pTable->GetDictionFactory()->GetDictionByID(target.GetDictName().c_str());
            if (diction && diction->GetItemName(text.c_str()).empty())
                continue;
        }
        // Filled cells keep their value on a plain Enter or double click; F9 replaces them.
        if (m_bOverwrite || m_pTable->GetCellValue(row, col).empty())
            m_pTable->SetCellValue(row, col, text.c_str());
    }
    m_bOverwrite = false;
}

void CPopUpEditListCtrl::AddEntry()
{
    const std::string code = GetCode();
    const std::string name = GetName();
    if (code.empty()) {
        MessageBox("请输入简码");
        if (m_pWindow)
            m_pWindow->code->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (name.empty()) {
        MessageBox("请输入名称");
        if (m_pWindow)
            m_pWindow->name->setFocus(Qt::OtherFocusReason);
        return;
    }
    mysqlpp::Connection* connection = m_pOwner ? m_pOwner->Connection() : nullptr;
    try {
        // A missing connection is thrown so that it ends in the general handler below, with the
        // same message as other unexpected failures.
        if (!connection)
            throw std::runtime_error("no connection");
        SqlExec(connection, "insert into " + SqlIdentifier(m_strLookup) + " (`jianma`, `hanyi`) values (" +
                                SqlTextLiteral(connection, code) + ", " + SqlTextLiteral(connection, name) + ")");
    } catch (const mysqlpp::BadQuery& error) {
        MessageBox(error.what(), {}, MB_OK | MB_ICONERROR);
        return;
    } catch (const std::exception&) {
        MessageBox("未知错误.", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Reached only after the insert succeeded, so a refused entry does not appear in the list.
    m_pList->AddItem(code, name);
}

// Closes the popup and returns the focus to the edit even when no row was selected.
void CPopUpEditListCtrl::PickAndClose()
{
    ApplySelection();
    if (m_pWindow)
        m_pWindow->hide();
    if (m_pOwner)
        m_pOwner->FocusEdit();
}

// Handles a key for the visible popup and returns true when it is used up. The target is the
// widget that got the key, either a child of the popup or the owner's edit.
bool CPopUpEditListCtrl::PreTranslateKey(QWidget* target, int key)
{
    if (!m_pWindow || !m_pWindow->isVisible() || !target)
        return false;
    PopUpWindow& w = *m_pWindow;
    QWidget* owner = m_pOwner ? m_pOwner->GetWindow() : nullptr;
    if (key == Qt::Key_Tab) {
        // Tab runs from list to code, name, add button and back to the owner edit. Other targets
        // go to the list, as does the add button when there is no owner window.
        QWidget* next = w.list;
        if (target == w.list)
            next = w.code;
        else if (target == w.code)
            next = w.name;
        else if (target == w.name)
            next = w.add;
        else if (target == w.add && owner)
            next = owner;
        if (next == owner)
            m_pOwner->FocusEdit();
        else
            next->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (key == Qt::Key_F9) {
        // F9 works as Enter with overwriting on; on the list the flag reaches ApplySelection
        // through PickAndClose.
        m_bOverwrite = true;
        key = Qt::Key_Return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (target == w.list) {
        PickAndClose();
        return true;
    }
    if (target == w.add) {
        AddEntry();
        return true;
    }
    if (target == w.code || target == w.name) {
        // Enter in either field hands the typed name to the edit without storing it in the
        // database; only the add button does that.
        if (m_pOwner)
            m_pOwner->SetEditText(GetName());
        w.hide();
        if (m_pOwner)
            m_pOwner->FocusEdit();
        return true;
    }
    // The owner edit handles its Enter itself, once: one stop, one Enter
    // to the grid.
    m_bOverwrite = false;
    return false;
}

}  // namespace Tessilon
