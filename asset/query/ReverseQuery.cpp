/*
 * Shows one equipment record as a read-only form with eight detail pages, and steps through the
 * records of whichever page is on show. OnInitDialog loads the main form and its record, builds
 * the grid and status line, then loads the detail pages by the key that line displays. Afterwards
 * the page buttons go through ShowPage, which points m_pShown and m_pCurrent at an entry of
 * m_pages, and the move buttons go through Moved, which acts on those two. Init has to come before
 * DoModal or OnInitDialog, since the connection and the query properties come from it.
 */
#include "asset/query/ReverseQuery.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/common/EquipCoreEngine.h"
#include "asset/common/ScriptEngineHelper.h"
#include "asset/commonlib/database/MysqlQuerySource.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/grid/AssetGrid.h"
#include "asset/query/QueryErrors.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Kestrune {

namespace {

// One index for the whole module, not one per dialog. SetCurrentPage keeps it within 0 to 8, so
// lookups in the page arrays need no check.
int g_nCurrentPage = 0;

// Must stay in the order of ReverseQueryPageNames, because one index serves both: 4 gives the
// caption 计量信息, the form 设备计量查询 and the button 1165 + 4 = 1169.
const char* const kPageCaptions[CDlgReverseQuery::PAGE_COUNT] = {
    "主设备", "大型设备", "随机附件", "进口信息", "计量信息", "维修信息", "效率信息", "变动信息", "非转经",
};

}  // namespace

const char* const CDlgReverseQuery::ReverseQueryPageNames[PAGE_COUNT] = {
    "设备查询主表", "大型设备查询", "设备附件查询", "设备进口信息查询", "设备计量查询",
    "设备维修查询", "设备效率查询", "设备变动查询", "设备非转经查询",
};

// The buttons, the key field and the position label are children of `dialog`, which deletes them.
// Key and position stay null until the status line is built.
struct CDlgReverseQuery::Window {
    QDialog dialog;
    QPushButton* pages[PAGE_COUNT] = {};
    QLineEdit* key = nullptr;
    QLabel* position = nullptr;
    std::unique_ptr<CTableEditWnd> grid;

    explicit Window(QWidget* parent) : dialog(parent) {}
    ~Window()
    {
        // The grid lets go of the shown table before the dialog goes.
        grid.reset();
    }
};

CDlgReverseQuery::CDlgReverseQuery(const std::string& form, const std::string& condition, const std::string& tail,
                                   int start, QWidget* parent)
    : m_strForm(form), m_strCondition(condition), m_strTail(tail), m_nStart(start), m_pParent(parent)
{
}

CDlgReverseQuery::~CDlgReverseQuery()
{
    // The window goes first because its grid still shows a table that the sources and scripts in
    // m_pages work on.
    m_pWindow.reset();
    m_pages.clear();
    g_nCurrentPage = 0;
}

int CDlgReverseQuery::GetCurrentPage()
{
    return g_nCurrentPage;
}

void CDlgReverseQuery::SetCurrentPage(int page)
{
    // Out-of-range pages fall back to the main page: -1 and 9 both give 0.
    g_nCurrentPage = page >= 0 && page < PAGE_COUNT ? page : 0;
}

void CDlgReverseQuery::Init(IUnit* units, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
                            const Properties& props)
{
    m_pUnits = units;
    m_pConnection = connection;
    m_pDictions = dictions;
    props.CopyTo(&m_props);
}

QDialog* CDlgReverseQuery::GetWindow() const
{
    return m_pWindow ? &m_pWindow->dialog : nullptr;
}

int CDlgReverseQuery::DoModal()
{
    // A window already made by a direct call of OnInitDialog is used as it is. After a failed
    // set-up, a record that was not found counts as IDOK, a form that did not load as IDCANCEL.
    if (!m_pWindow && !OnInitDialog())
        return m_bSetUp ? IDOK : IDCANCEL;
    // Maximised through its state: a dialog shown before exec is no
    // modal one any more.
    m_pWindow->dialog.setWindowState(m_pWindow->dialog.windowState() | Qt::WindowMaximized);
    m_pWindow->dialog.exec();
    return IDOK;
}

bool CDlgReverseQuery::OnInitDialog()
{
    m_pWindow = std::make_unique<Window>(m_pParent);
    QDialog& dialog = m_pWindow->dialog;
    dialog.setObjectName(QString::number(ID_DIALOG));
    dialog.setWindowTitle(QStringLiteral("设备浏览"));
    dialog.resize(990, 592);
    auto* layout = new QVBoxLayout(&dialog);
    auto* buttons = new QHBoxLayout();
    auto* group = new QButtonGroup(&dialog);
    group->setExclusive(true);
    for (int i = 0; i < PAGE_COUNT; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kPageCaptions[i]), &dialog);
        button->setObjectName(QString::number(ID_FIRST_PAGE_BUTTON + i));
        button->setCheckable(true);
        button->setFixedWidth(100);
        group->addButton(button, i);
        buttons->addWidget(button);
        m_pWindow->pages[i] = button;
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // idClicked comes from the user's clicks, not from setChecked, so RefreshState can set the
    // buttons without starting another page change.
    QObject::connect(group, &QButtonGroup::idClicked, &dialog,
                     [this](int page) { Guarded([&] { OnPageButton(page); }); });

    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    Page& main = m_pages[ReverseQueryPageNames[0]];
    std::vector<CTable*> tables;
    if (!factory || !factory->GetTables(tables, &main.script, nullptr, m_strForm.c_str()) || tables.empty())
        return false;
    CTable* table = tables.front();
    main.table = table;
    table->SetReadOnly(true);
    main.source = std::make_unique<MysqlQuerySource>(m_pConnection, table, m_strCondition.c_str(), "");
    m_pCurrent = main.source.get();
    m_pShown = table;
    if (!main.source->Init(m_props)) {
        MessageBox("找不到相应的设备信息!", {}, MB_OK | MB_ICONEXCLAMATION);
        m_bSetUp = true;  // closed as with OK
        m_pWindow.reset();
        return false;
    }
    // What follows reports its database errors and leaves the dialog as far
    // as it came.
    Guarded([&] {
        (void)main.source->MoveTo(m_nStart);

        m_pWindow->grid = std::make_unique<CTableEditWnd>();
        // This leaves the lambda only: OnInitDialog still returns true and the dialog opens
        // without the status line.
        if (!Tessilon::CreateAssetGrid(*m_pWindow->grid, &dialog, ID_TABLE_WND, m_pUnits, true))
            return;
        layout->addWidget(m_pWindow->grid->GetWindow(), 1);

        // The status bar: the record key, the position and the moves.
        auto* status = new QHBoxLayout();
        m_pWindow->key = new QLineEdit(&dialog);
        m_pWindow->key->setObjectName(QStringLiteral("key"));
        m_pWindow->key->setFixedWidth(110);
        m_pWindow->position = new QLabel(QStringLiteral("0/0"), &dialog);
        m_pWindow->position->setObjectName(QStringLiteral("position"));
        m_pWindow->position->setFixedWidth(70);
        status->addWidget(m_pWindow->key);
        status->addWidget(m_pWindow->position);
        const struct {
            const char* text;
            void (CDlgReverseQuery::*move)();
        } moves[] = {{"首条", &CDlgReverseQuery::MoveFirst}, {"上一条", &CDlgReverseQuery::MovePrev},
                     {"下一条", &CDlgReverseQuery::MoveNext}, {"末条", &CDlgReverseQuery::MoveLast}};
        for (const auto& move : moves) {
            auto* button = new QPushButton(QString::fromUtf8(move.text), &dialog);
            button->setObjectName(QString::fromUtf8(move.text));
            // The member pointer is copied into the handler because `moves` is gone once set-up
            // ends, long before a click.
            QObject::connect(button, &QPushButton::clicked, &dialog, [this, handler = move.move] {
                Guarded([&] { (this->*handler)(); });
            });
            status->addWidget(button);
        }
        status->addStretch();
        layout->addLayout(status);

        table->SetDictionFactory(m_pDictions);
        auto* renderers = new Tessilon::QuellixCellRendererFactory();
        renderers->SetUnitManager(m_pUnits);
        table->SetCellRendererFactory(renderers);
        m_pWindow->grid->SetTable(table);
        m_pWindow->grid->Init();

        main.helper = std::make_unique<ScriptEngineHelper>(COMMON::CEquipCoreEngine::GetInstance()->GetScriptEngine());
        main.helper->Init(table, main.script);
        main.helper->RunCalcScript(table->GetTableID().c_str());

        // The order matters. ShowRecordFields writes the main record's key into the field,
        // EnableDetailPages reads it back from there for each detail query, and only then may
        // ShowPage run, since it can overwrite the field with a detail page's own key.
        ShowRecordFields(*main.source);
        EnableDetailPages();
        RefreshState();
        ShowPage(g_nCurrentPage);
    });
    return true;
}

void CDlgReverseQuery::ShowRecordFields(MysqlQuerySource& source)
{
    if (!m_pWindow->key)
        return;
    if (source.GetCount() <= 0) {
        m_pWindow->key->setEnabled(false);
        return;
    }
    m_pWindow->key->setText(QString::fromStdString(source.GetKey()));
    // The source counts from 0, the label from 1: index 0 of 5 records reads 1/5.
    m_pWindow->position->setText(QStringLiteral("%1/%2").arg(source.GetIndex() + 1).arg(source.GetCount()));
    m_pWindow->key->setEnabled(false);
}

// Leaves the script and its helper in `page` but returns the table for the caller to store; null
// when the form gives no table.
CTable* CDlgReverseQuery::CreatePageTable(const std::string& form, Page& page)
{
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    std::vector<CTable*> tables;
    if (!factory || !factory->GetTables(tables, &page.script, nullptr, form.c_str()) || tables.empty())
        return nullptr;
    CTable* table = tables.front();
    table->SetReadOnly(true);
    table->SetDictionFactory(m_pDictions);
    page.helper = std::make_unique<ScriptEngineHelper>(COMMON::CEquipCoreEngine::GetInstance()->GetScriptEngine());
    page.helper->Init(table, page.script);
    page.helper->RunCalcScript(table->GetTableID().c_str());
    return table;
}

bool CDlgReverseQuery::LoadPage(const std::string& form)
{
    const std::string key = GetRecordKey();
    Properties bag;
    bag.SetString("sbid", key.c_str());
    // The entry is made before anything can fail, so a page that does not load is still found in
    // m_pages. std::map keeps its entries in place, so references to other pages stay valid.
    Page& page = m_pages[form];
    page.table = CreatePageTable(form, page);
    if (!page.table)
        return false;
    page.source = std::make_unique<MysqlQuerySource>(m_pConnection, page.table, "", "");
    return page.source->Init(bag) && page.source->GetCount() > 0;
}

void CDlgReverseQuery::EnableDetailPages()
{
    for (int i = 1; i < PAGE_COUNT; ++i) {
        // Stays false when an error cuts LoadPage short, so a failed page is disabled like an
        // empty one.
        bool loaded = false;
        // A page that fails says why and stays without rows.
        Guarded([&] { loaded = LoadPage(ReverseQueryPageNames[i]); });
        m_pWindow->pages[i]->setEnabled(loaded);
    }
}

void CDlgReverseQuery::RefreshState()
{
    if (!m_pWindow)
        return;
    // The group is exclusive and ignores unchecking its checked button; the old one is released
    // when the loop checks the new one. From page 1 to 3, button 1 stays down until i is 3.
    for (int i = 0; i < PAGE_COUNT; ++i)
        m_pWindow->pages[i]->setChecked(i == g_nCurrentPage);
}

void CDlgReverseQuery::OnPageButton(int page)
{
    if (page != g_nCurrentPage)
        ShowPage(page);
}

void CDlgReverseQuery::ShowPage(int page)
{
    // The checked index is used from here on, not `page`, so an out-of-range request opens the
    // main page.
    SetCurrentPage(page);
    RefreshState();
    const auto found = m_pages.find(ReverseQueryPageNames[g_nCurrentPage]);
    if (!m_pWindow->grid || found == m_pages.end())
        return;
    Page& shown = found->second;
    m_pShown = shown.table;
    m_pCurrent = shown.source.get();
    // A page without a form shows no table.
    m_pWindow->grid->SetTable(shown.table);
    m_pWindow->grid->Init();
    if (m_pCurrent && m_pCurrent->GetCount() > 0)
        ShowRecordFields(*m_pCurrent);
    m_pWindow->grid->GetWindow()->update();
}

// Common frame of the four moves; without a source or records it does nothing. The shown page's
// script runs after the move and before the repaint, so that calculated cells belong to the new
// record.
template <typename Move>
void CDlgReverseQuery::Moved(Move&& move)
{
    if (!m_pCurrent || m_pCurrent->GetCount() <= 0)
        return;
    move(*m_pCurrent);
    const auto found = m_pages.find(ReverseQueryPageNames[g_nCurrentPage]);
    if (found != m_pages.end() && found->second.helper && m_pShown)
        found->second.helper->RunCalcScript(m_pShown->GetTableID().c_str());
    RefreshState();
    ShowRecordFields(*m_pCurrent);
    if (m_pWindow->grid && m_pWindow->grid->GetWindow())
        m_pWindow->grid->GetWindow()->update();
}

void CDlgReverseQuery::MoveFirst()
{
    Moved([](MysqlQuerySource& source) { source.MoveFirst(); });
}

void CDlgReverseQuery::MovePrev()
{
    Moved([](MysqlQuerySource& source) { source.MovePrev(); });
}

void CDlgReverseQuery::MoveNext()
{
    Moved([](MysqlQuerySource& source) { source.MoveNext(); });
}

void CDlgReverseQuery::MoveLast()
{
    Moved([](MysqlQuerySource& source) { source.MoveLast(); });
}

std::string CDlgReverseQuery::GetRecordKey() const
{
    // Reads the field, not the source: the main record's key while the detail pages load, a detail
    // row's after a switch to such a page.
    return m_pWindow && m_pWindow->key ? m_pWindow->key->text().toStdString() : std::string();
}

std::string CDlgReverseQuery::GetPosition() const
{
    return m_pWindow && m_pWindow->position ? m_pWindow->position->text().toStdString() : std::string();
}

}  // namespace Kestrune
