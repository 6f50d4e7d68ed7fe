/*
 * Shows the records of a form's query one at a time as a card in a grid, with commands to move,
 * jump, modify and save. Init must hand over the units, connection, dictionaries and settings
 * before DoModal, which fetches the table, opens a source over it and lays out the grid. Moves and
 * jumps share a pattern: end cell editing, load the record under m_bFilling, then refresh
 * position, buttons and grid. m_bHasRecords decides whether commands act at all, and m_bModified
 * whether saving is offered.
 */
#include "asset/common/DlgCardBrowse.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlQuerySource.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/AssetGrid.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/grid/RecordNumEdit.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Table.h"

namespace {

// A COLORREF holds red in its low byte, then green, then blue: 255, 200 and 200 make a light red.
constexpr COLORREF kBoxColour = 255 + 200 * 256 + 200 * 65536;
// The largest number of nine digits, 999999999, still fits a 32-bit int.
constexpr std::size_t kMaxNumberDigits = 9;

// Marks the card as filled by the program while it lives.
class Filling {
public:
    // The end of the scope sets the flag to false, not to its earlier value. Scopes on one flag
    // must therefore not nest, or the inner one would end the outer one's cover.
    explicit Filling(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Filling() { m_flag = false; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

private:
    bool& m_flag;
};

QString Position(int index, int count)
{
    return QStringLiteral("%1/%2").arg(index).arg(count);
}

}  // namespace

// Builds only the frame and the top buttons; the table, grid and status bar come with
// OnInitDialog. The start value is a zero-based record index, as it is passed to MoveTo unchanged.
CDlgCardBrowse::CDlgCardBrowse(const std::string& form, const std::string& condition, const std::string& order,
                               unsigned start, QWidget* parent, unsigned templateId)
    : QDialog(parent),
      m_pGrid(std::make_unique<Tessilon::CToolTipTableWnd>()),
      m_pScriptFactory(std::make_unique<TableScriptEngineFactory>()),
      m_strForm(form),
      m_strCondition(condition),
      m_strOrder(order),
      m_nStart(start)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(QStringLiteral("设备浏览"));
    resize(990, 592);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("158"));
    top->addWidget(m_pToolBar, 1);
    const struct {
        unsigned id;
        const char* caption;
    } buttons[] = {{192, "删除"}, {ID_MODIFY, "修改"}, {ID_SAVE, "保存"}, {1, "关闭"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::number(b.id));
        // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter typed in
        // one of the record boxes could then press one of them.
        button->setAutoDefault(false);
        top->addWidget(button);
        if (b.id == 192)
            button->hide();
        else if (b.id == ID_MODIFY)
            m_pModify = button;
        else if (b.id == ID_SAVE)
            m_pSave = button;
        else
            connect(button, &QPushButton::clicked, this, [this] { accept(); });
    }
    connect(m_pModify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    layout->addLayout(top);
    // The grid takes the placeholder's place when the dialog is set up.
    auto* placeholder = new QLabel(this);
    placeholder->setObjectName(QStringLiteral("1013"));
    placeholder->hide();
    layout->addWidget(placeholder);
}

CDlgCardBrowse::~CDlgCardBrowse()
{
    // The table is not deleted here, so a listener left on it would point to a dialog that is
    // gone.
    if (m_pTable)
        m_pTable->RemoveEventListener(this);
    // The grid that shows the table goes before the source that was built over it.
    m_pGrid.reset();
    m_pSource.reset();
    m_pScriptFactory.reset();
}

// The pointers are kept without ownership and must outlive the dialog's use of them. The settings
// are copied, after a clearing that keeps keys of an earlier call from surviving.
void CDlgCardBrowse::Init(IUnit* units, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
                          const Properties& settings)
{
    m_pUnits = units;
    m_pConnection = connection;
    m_pDictions = dictions;
    m_settings.RemoveAll();
    settings.CopyTo(&m_settings);
}

// Looked up at each call: a pointer kept here could go stale, since CCommonApp::ExitInstance
// releases factory 0.
TableFactory* CDlgCardBrowse::FormFactory() const
{
    return TableFactoryManager::getInstance()->getTableFactory(0);
}

// The outcome is dropped, so a caller that must know whether the work finished sets a local
// variable inside it.
template <typename Work>
void CDlgCardBrowse::Guarded(Work&& work)
{
    (void)Authority::Guarded(std::forward<Work>(work));
}

// The new source is prepared aside and taken over after its Init has returned, so an exception
// leaves the old source and m_bHasRecords in place. A query that finds nothing still replaces the
// source, with m_bHasRecords false.
bool CDlgCardBrowse::OpenSource()
{
    auto source = std::make_unique<MysqlQuerySource>(m_pConnection, m_pTable, m_strCondition.c_str(),
                                                     m_strOrder.c_str());
    bool found = false;
    {
        // Cell changes made during Init must not count as the user's edits.
        const Filling filling(m_bFilling);
        found = source->Init(m_settings);
    }
    m_pSource = std::move(source);
    m_bHasRecords = found;
    return found;
}

// Gives whether a record was found, not a number. It loads the form's tables, attaches the dialog
// to the first one and opens the source on it.
bool CDlgCardBrowse::GetQueryCount()
{
    TableFactory* factory = FormFactory();
    std::vector<CTable*> tables;
    if (!factory || !factory->GetTables(tables, &m_script, &m_formSettings, m_strForm.c_str()) || tables.empty()) {
        MessageBox("系统加载参数错误", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_pTable)
        m_pTable->RemoveEventListener(this);
    m_pTable = tables.front();
    // The card starts read-only; RefreshState lifts this when the source allows editing.
    m_pTable->SetReadOnly(true);
    m_pTable->AddEventListener(this);
    m_pTable->SetDictionFactory(m_pDictions);
    // The old source belongs to the previous table. Dropping it before the query means that a
    // failure leaves a card without records, not one with stale ones.
    m_pSource.reset();
    m_bHasRecords = false;
    bool found = false;
    Guarded([&] { found = OpenSource(); });
    return found;
}

bool CDlgCardBrowse::OnInitDialog()
{
    CWaitCursor wait;
    const bool found = GetQueryCount();
    // Without a table there is nothing to lay out, and GetQueryCount has already shown why. A
    // query without records goes on and gives an empty card.
    if (!m_pTable)
        return false;
    if (found) {
        const Filling filling(m_bFilling);
        Guarded([&] { (void)m_pSource->MoveTo(static_cast<int>(m_nStart)); });
    }
    if (CreateStatusBar() != 0)
        return true;
    if (!Tessilon::CreateAssetGrid(*m_pGrid, this, 2008, m_pUnits, true))
        return true;
    QWidget* window = m_pGrid->GetWindow();
    window->setObjectName(QStringLiteral("2008"));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Items 0 and 1 of the layout are the button row and the hidden placeholder. The grid goes in
    // at 2 with the stretch, and the status bar follows below it.
    layout->insertWidget(2, window, 1);
    layout->addWidget(m_pStatusBar);
    auto* renderers = new Tessilon::QuellixCellRendererFactory();
    renderers->SetUnitManager(m_pUnits);
    // The renderers are set before the grid receives the table, so the grid never works with a
    // table that lacks them.
    m_pTable->SetCellRendererFactory(renderers);
    m_pGrid->SetTable(m_pTable);
    m_pGrid->Init();
    {
        const Filling filling(m_bFilling);
        // The calculation script runs under the filling flag, so values it writes do not mark the
        // card as modified.
        ScriptEngineHelper helper(m_pScriptFactory.get());
        if (helper.Init(m_pTable, m_script))
            helper.RunCalcScript(m_pTable->GetTableID().c_str());
    }
    ShowPosition();
    RefreshState();
    m_bLaidOut = true;
    return true;
}

int CDlgCardBrowse::DoModal()
{
    if (!OnInitDialog())
        return QDialog::Rejected;
    // Maximised before exec shows it: a dialog already shown would not
    // become modal.
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

// Gives 0 for success, which is what OnInitDialog tests for. It must run before ShowPosition and
// UpdateCommands can have any effect, as it makes the boxes and buttons they set.
int CDlgCardBrowse::CreateStatusBar()
{
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("status"));
    m_pStatusBar->setSizeGripEnabled(false);
    m_pStatusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    auto* text = new QLabel(m_pStatusBar);
    text->setObjectName(QString::number(ID_TEXT_PANE));
    m_pStatusBar->addWidget(text, 1);
    m_pKeyBox = new Tessilon::CRecordNumEdit(kBoxColour, m_pStatusBar);
    m_pKeyBox->setObjectName(QString::number(ID_RECORD_KEY));
    m_pKeyBox->setFixedWidth(110);
    m_pKeyBox->m_pNotifyWnd = this;
    m_pStatusBar->addPermanentWidget(m_pKeyBox);
    m_pNumberBox = new Tessilon::CRecordNumEdit(kBoxColour, m_pStatusBar);
    m_pNumberBox->setObjectName(QString::number(ID_RECORD_NUM));
    m_pNumberBox->setFixedWidth(70);
    m_pNumberBox->m_pNotifyWnd = this;
    const struct {
        unsigned id;
        const char* caption;
        void (CDlgCardBrowse::*handler)();
    } moves[] = {{ID_FIRST, "首条", &CDlgCardBrowse::OnMoveFirst},
                 {ID_PREV, "上一条", &CDlgCardBrowse::OnMovePrev},
                 {ID_NEXT, "下一条", &CDlgCardBrowse::OnMoveNext},
                 {ID_LAST, "末条", &CDlgCardBrowse::OnMoveLast}};
    int at = 0;
    for (const auto& move : moves) {
        auto* button = new QToolButton(m_pStatusBar);
        button->setObjectName(QString::number(move.id));
        button->setText(QString::fromUtf8(move.caption));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, handler = move.handler] { (this->*handler)(); });
        // UpdateCommands relies on this order: slots 0 and 1 move back, 2 and 3 move forward.
        m_pMoves[at] = button;
        m_pStatusBar->addPermanentWidget(button);
        // After the second button the number box goes in, so the row reads first, previous, box,
        // next, last.
        if (++at == 2)
            m_pStatusBar->addPermanentWidget(m_pNumberBox);
    }
    return 0;
}

void CDlgCardBrowse::ShowPosition()
{
    if (!m_pNumberBox)
        return;
    const bool records = m_pSource && m_bHasRecords;
    m_pNumberBox->setEnabled(records);
    m_pKeyBox->setEnabled(records);
    if (!records) {
        m_pNumberBox->setText(Position(0, 0));
        m_pKeyBox->clear();
        return;
    }
    m_pKeyBox->setText(QString::fromStdString(m_pSource->GetKey()));
    // The source counts from 0 and the box from 1: index 4 of 20 records shows as "5/20".
    m_pNumberBox->setText(Position(static_cast<int>(m_pSource->GetIndex()) + 1, m_pSource->GetCount()));
}

void CDlgCardBrowse::UpdateCommands()
{
    const bool records = m_pSource && m_bHasRecords;
    // Without records both ends count as reached, which turns all four moves off.
    const bool bof = !records || m_pSource->IsBof();
    const bool eof = !records || m_pSource->IsEof();
    // The four buttons are made together, so testing the first covers the others.
    if (m_pMoves[0]) {
        m_pMoves[0]->setEnabled(!bof);
        m_pMoves[1]->setEnabled(!bof);
        m_pMoves[2]->setEnabled(!eof);
        m_pMoves[3]->setEnabled(!eof);
    }
}

// Sets the buttons and the table's read-only state from the source, so it is called after each
// step that may change them. Cells open only when the source is editable, permits modification and
// m_bCanEdit holds. With records present, the save button follows m_bModified alone.
void CDlgCardBrowse::RefreshState()
{
    Guarded([&] {
        if (!m_pSource || !m_bHasRecords || !m_pTable) {
            m_pModify->setEnabled(false);
            m_pSave->setEnabled(false);
            if (m_pTable)
                m_pTable->SetReadOnly(true);
        } else {
            const bool may = m_pSource->IsModify() && m_bCanEdit;
            m_pModify->setEnabled(may);
            m_pTable->SetReadOnly(!(m_pSource->IsEditable() && may));
            m_pSave->setEnabled(m_bModified);
        }
        UpdateCommands();
    });
}

void CDlgCardBrowse::Repaint()
{
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}

// The common path of the four move commands, which differ only in the call made on the source.
template <typename Move>
void CDlgCardBrowse::Moved(Move&& move)
{
    if (!m_pSource || !m_bHasRecords)
        return;
    // Done before the filling flag is set, so a change that arrives while the editor closes still
    // counts as the user's.
    m_pGrid->StopCellEditing();
    Guarded([&] {
        {
            const Filling filling(m_bFilling);
            move(*m_pSource);
        }
        ShowPosition();
        RefreshState();
        Repaint();
    });
}

void CDlgCardBrowse::OnMoveFirst()
{
    Moved([](MysqlQuerySource& source) { source.MoveFirst(); });
}

void CDlgCardBrowse::OnMovePrev()
{
    Moved([](MysqlQuerySource& source) { source.MovePrev(); });
}

void CDlgCardBrowse::OnMoveNext()
{
    Moved([](MysqlQuerySource& source) { source.MoveNext(); });
}

void CDlgCardBrowse::OnMoveLast()
{
    Moved([](MysqlQuerySource& source) { source.MoveLast(); });
}

// Reads the digits before the slash and keeps the result within 1 and count. With 20 records,
// "5/20" gives 5, "/20" gives 1, "abc" gives 0 and is raised to 1, and "99" gives 20.
int CDlgCardBrowse::RecordNumber(const std::string& text, int count)
{
    std::string number = text.substr(0, text.find('/'));
    if (number.empty())
        number = "1";
    std::size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9')
        ++digits;
    // A run of more than nine digits is taken as the last record without being converted, since
    // std::stoll throws on a value too large for its type.
    const long long value = digits > kMaxNumberDigits ? static_cast<long long>(count)
                            : digits == 0             ? 0
                                                      : std::stoll(number.substr(0, digits));
    if (value < 1)
        return 1;
    // With a count of 0 the result is still 1, so the caller's number - 1 never goes below 0.
    return value > count ? std::max(count, 1) : static_cast<int>(value);
}

void CDlgCardBrowse::OnRecordNum()
{
    if (!m_pNumberBox)
        return;
    const std::string text = std::string(Text::Trim(m_pNumberBox->text().toStdString()));
    if (text.empty()) {
        MessageBox("输入不能为空", {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!m_pSource || !m_bHasRecords) {
        // Puts "0/0" back over what was typed.
        ShowPosition();
        return;
    }
    const int number = RecordNumber(text, m_pSource->GetCount());
    m_pGrid->StopCellEditing();
    Guarded([&] {
        bool moved = false;
        {
            const Filling filling(m_bFilling);
            moved = m_pSource->MoveTo(number - 1);
        }
        if (!moved) {
            char message[64];
            std::snprintf(message, sizeof message, "读取第\"%d\"条数据出错", number);
            MessageBox(message, {}, MB_OK | MB_ICONERROR);
            // After a failed jump the card goes to the first record, and the refresh below makes
            // the position box agree with it.
            const Filling filling(m_bFilling);
            m_pSource->MoveFirst();
        }
        RefreshState();
        ShowPosition();
        Repaint();
    });
}

void CDlgCardBrowse::OnRecordKey()
{
    if (!m_pKeyBox)
        return;
    const std::string key = std::string(Text::Trim(m_pKeyBox->text().toStdString()));
    if (key.empty()) {
        MessageBox("输入不能为空", {}, MB_OK | MB_ICONERROR);
        return;
    }
    Properties settings;
    // Switch empties m_settings before it copies its argument in, so it must be given a copy;
    // passing m_settings itself would lose the settings.
    m_settings.CopyTo(&settings);
    settings.SetString("sbid", key.c_str());
    Switch(settings);
}

void CDlgCardBrowse::Switch(Properties& settings)
{
    if (!m_pTable)
        return;
    // The grid's window may not exist yet, and then there is no cell editor to end.
    if (m_pGrid->GetWindow())
        m_pGrid->StopCellEditing();
    m_settings.RemoveAll();
    settings.CopyTo(&m_settings);
    Guarded([&] {
        if (!OpenSource()) {
            MessageBox("查询错误", {}, MB_OK | MB_ICONERROR);
            // The source has been replaced and the settings overwritten by now, so there is no
            // earlier record to return to and the card closes as rejected.
            reject();
            return;
        }
        // Changes marked on the record before must not enable saving for the new one.
        m_bModified = false;
        ShowPosition();
        RefreshState();
        Repaint();
    });
}

// The result of Modify is not needed: RefreshState asks the source again and opens the cells or
// leaves them closed.
void CDlgCardBrowse::OnModify()
{
    if (!m_pSource || !m_bHasRecords)
        return;
    Guarded([&] {
        (void)m_pSource->Modify();
        RefreshState();
    });
}

void CDlgCardBrowse::OnSave()
{
    if (!m_pSource || !m_bHasRecords)
        return;
    // Cell editing ends before the update, so no editor is still open on a value while the record
    // is saved.
    m_pGrid->StopCellEditing();
    Guarded([&] {
        if (m_pSource->Update()) {
            MessageBox("修改保存成功", {}, MB_OK | MB_ICONINFORMATION);
            // Cleared only on success, so after a failure the save button stays enabled for
            // another try.
            m_bModified = false;
            RefreshState();
        } else {
            MessageBox("修改保存失败", {}, MB_OK | MB_ICONERROR);
        }
    });
}

// Tells the two record boxes apart by id; false leaves any other command to the caller.
bool CDlgCardBrowse::OnChildCommand(QWidget*, unsigned id, int)
{
    if (id == ID_RECORD_NUM) {
        OnRecordNum();
        return true;
    }
    if (id == ID_RECORD_KEY) {
        OnRecordKey();
        return true;
    }
    return false;
}

void CDlgCardBrowse::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged*)
{
    // Changes that arrive now come from loading a record or from the calculation script, not from
    // the user.
    if (m_bFilling)
        return;
    m_bModified = true;
    RefreshState();
}

void CDlgCardBrowse::keyPressEvent(QKeyEvent* event)
{
    // Esc in the grid moves on as Tab does, rather than closing the card.
    QWidget* grid = m_pGrid->GetWindow();
    QWidget* focus = focusWidget();
    // The focus may be on the grid itself or on a widget inside it, and both count. Elsewhere Esc
    // goes to QDialog, which rejects the card.
    if (event->key() == Qt::Key_Escape && grid && focus && (focus == grid || grid->isAncestorOf(focus))) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
