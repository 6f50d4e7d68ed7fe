/*
 * Runs a dialog that enters one new record: Open fetches the form's table, loads its script set,
 * empties the record and applies the defaults. From then on each cell change comes back through
 * the table listener and runs the calculation scripts. Save asks the purchase date guard, then the
 * audit, then Insert, and closes the dialog only when all have passed. Open has to succeed before
 * Save can do anything, since it provides both the table and the script runner. The flag
 * m_bCalculating separates the scripts' writes from the user's.
 */
#include "asset/host/InputForm.h"
#include "asset/host/HostMenuBar.h"

#include <algorithm>
#include <filesystem>

#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <mysql++/mysql++.h>

#include "asset/common/AppManager.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/common/InputScript.h"
#include "asset/common/InputScriptRun.h"
#include "asset/common/SqlBuilders.h"
#include "asset/common/Transaction.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "platform/ui/MessageSink.h"
#include "script/AuditResult.h"
#include "table/Cell.h"
#include "table/Table.h"

CInputForm::CInputForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputForm"));
    auto* layout = new QVBoxLayout(this);
    m_pGrid = std::make_unique<Tessilon::CToolTipTableWnd>();
    m_pGrid->SetCellEditorFactory(new Tessilon::QuellixCellEditorFactory());
    if (m_pGrid->Create(this, 100))
        layout->addWidget(m_pGrid->GetWindow(), 1);
    auto* save = new QPushButton(QString::fromUtf8("保存"), this);
    save->setObjectName(QString::fromUtf8("保存"));
    // Return ends a cell's edit; it never saves the record half typed.
    save->setAutoDefault(false);
    save->setFocusPolicy(Qt::NoFocus);
    connect(save, &QPushButton::clicked, this, [this] { AssetHost::RunCommand([this] { static_cast<void>(Save()); }); });
    layout->addWidget(save, 0, Qt::AlignRight);
}

// The table is kept by its factory and outlives the dialog, so the listener must go first or the
// table would call a destroyed object. The script runner holds a pointer to the script set and is
// released before it.
CInputForm::~CInputForm()
{
    if (CTable* table = GetTable())
        table->RemoveEventListener(this);
    m_pGrid.reset();
    m_pRun.reset();
}

std::string CInputForm::ScriptPath(const std::string& folder, std::string name)
{
    // Backslashes become slashes first, so that "..\a.xml" is split into parts here and is caught
    // by the ".." test below.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // Read as unsigned char, because bytes of UTF-8 text above 0x7f would be negative in a signed
    // char and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return {};
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute())
        return {};
    for (const auto& part : relative)
        if (part == "..")
            return {};
    std::error_code error;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return {};
    const std::filesystem::path full = std::filesystem::weakly_canonical(base / relative, error);
    if (error)
        return {};
    // Links inside the folder may not lead out of it.
    const auto mismatch = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // The paths are compared part by part, and the whole base must match: with base /opt/app,
    // /opt/app/s/a.xml is accepted, while /opt/app2/a.xml differs at its second name and gives an
    // empty string.
    return mismatch.first == base.end() ? full.string() : std::string();
}

bool CInputForm::Open(const std::string& form)
{
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    if (!factory) {
        MessageBox("程序初始化失败", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    bool opened = false;
    // Two results are needed: clean tells whether the block ended without an error, opened whether
    // the form was found. m_tables is replaced only on success.
    const bool clean = Authority::Guarded([&] {
        std::vector<CTable*> tables;
        if (!factory->GetTables(tables, &m_script, &m_settings, form.c_str()) || tables.empty()) {
            MessageBox("没有找到表单" + form, {}, MB_OK | MB_ICONERROR);
            return;
        }
        m_tables = tables;
        opened = true;
    });
    if (!clean || !opened)
        return false;
    m_pSet = std::make_unique<CInputScript>();
    const std::string name = GetTable()->GetProperties()->GetString("InputScript", "");
    // A form without a script name, or with one that ScriptPath refuses, goes on with an empty
    // script set.
    const std::string path = name.empty() ? std::string() : ScriptPath(CAppManager::GetInstance()->GetAppPath(), name);
    if (!path.empty())
        static_cast<void>(m_pSet->loadXml(path.c_str()));  // an unreadable set runs no scripts
    m_pRun.reset(CInputScriptRun::CreateInstance(nullptr, m_tables, m_pSet.get()));
    setWindowTitle(QString::fromStdString(form));
    m_pGrid->SetTable(GetTable());
    m_pGrid->Init();
    m_bCalculating = true;
    // The factory keeps the form's table: a new record starts empty.
    CTable* table = GetTable();
    // Only store cells are emptied; the other cells, such as fixed texts, keep their content.
    for (int row = 0; row < table->GetRowCount(); ++row)
        for (int col = 0; col < table->GetColumnCount(); ++col)
            if (const CCell* cell = table->GetCellPtr(row, col); cell && cell->IsStore())
                table->SetCellValue(row, col, "");
    // Only the defaults: the calculation (and every edit-value script with
    // it) waits for the user's first value, so that a field computed from
    // fields nobody has filled stays empty rather than showing 0.
    m_pRun->RunDefaultValueScript(table);
    m_bCalculating = false;
    // Registered after the clearing and the defaults, so that a newly opened form's own writes do
    // not start the calculation.
    GetTable()->AddEventListener(this);
    FitToFields();
    if (QWidget* window = m_pGrid->GetWindow())
        window->setFocus();
    return true;
}

void CInputForm::FitToFields()
{
    QWidget* grid = m_pGrid->GetWindow();
    CTable* table = GetTable();
    if (!grid || !table)
        return;
    // The grid's own size hint is a stock one: the window takes the size
    // of the whole table with its header strips instead, plus the frame and
    // the scroll bars' room, within the screen it opens on.
    CPoint origin(0, 0);
    // The corner is the table's far end in logical units, headers included. Both points are
    // converted and then subtracted, so an offset of the grid's origin cancels out.
    CPoint corner(table->GetTotalWidth() + table->m_nRowHeaderWidth,
                  table->GetTotalHeight() + table->m_nColHeaderHeight);
    m_pGrid->Tbl_LPtoDP(&origin);
    m_pGrid->Tbl_LPtoDP(&corner);
    const int room = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grid->contentsMargins().left() + 4;
    const QSize needed(corner.x - origin.x + room, corner.y - origin.y + room);
    // The dialog's hint less the grid's hint is what surrounds the grid, such as the button and
    // margins. With hints of 300x250 and 256x192 and a need of 600x400, the window becomes
    // 644x458.
    QSize size = sizeHint() - grid->sizeHint() + needed;
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

void CInputForm::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* /*event*/)
{
    // The calculation writes cells and so raises this event again; the flag ends the nested call,
    // which would otherwise recurse.
    if (m_bCalculating || !m_pRun)
        return;
    m_bCalculating = true;
    m_pRun->RunCalcScript(GetTable()->GetTableID().c_str());
    m_bCalculating = false;
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}

bool CInputForm::Save()
{
    CTable* table = GetTable();
    if (!table || !m_pRun)
        return false;
    int row = 0, col = 0;
    // A form without this field skips the guard. The cell lookup fills row and col, so it has to
    // stand before the guard in the condition.
    if (m_purchaseDateGuard && table->GetCellByFieldName("EQUIP_MAIN_GZRQ", row, col) &&
        !m_purchaseDateGuard(table->GetCellValue(row, col)))
        return false;
    std::unique_ptr<CAuditResult> audit(m_pRun->RunAuditScrips(table));
    if (audit && !audit->getErrors().empty()) {
        std::string text = "审核未通过:";
        for (const auto* info : audit->getErrors())
            text += "\n" + info->m_strMsg;
        // The grid receives the audit result itself, so the message text is collected before
        // release() empties the pointer.
        m_pGrid->SetAuitResult(audit.release());
        MessageBox(text, {}, MB_OK | MB_ICONWARNING);
        return false;
    }
    // On failure the dialog stays open with the typed values, and Save can be tried again.
    if (!Insert())
        return false;
    MessageBox("保存成功", {}, MB_OK | MB_ICONINFORMATION);
    accept();
    return true;
}

bool CInputForm::Insert()
{
    mysqlpp::Connection* connection = COMMON::CEquipCoreEngine::GetInstance()->GetConnection();
    COMMON::CSQLInsertHelper insert;
    insert.CreateSQl(GetTable());
    // Declared outside the guarded block, so it is still there after an error has been caught and
    // ends with this method.
    COMMON::CTransaction transaction(connection);
    bool committed = false;
    const bool clean = Authority::Guarded([&] {
        // Failures reported by a return value are thrown as query errors, so they take the same
        // way out as a failing insert.
        if (!transaction.Transaction())
            throw mysqlpp::BadQuery(connection->error());
        for (const auto& [key, entry] : insert.Entries()) {
            if (entry.name.empty())
                continue;  // a computed cell ("jz") names no table
            mysqlpp::Query query = connection->query();
            // With exceptions on, a failing insert leaves the loop at once, before the later
            // inserts and the commit.
            query.enable_exceptions();
            query.exec("insert into " + entry.name + " (" + entry.columns + ") values (" + entry.values + ")");
        }
        if (!transaction.Commit())
            throw mysqlpp::BadQuery(connection->error());
        committed = true;
    });
    // A guard still active rolls back as it goes.
    return clean && committed;
}
