/*
 * Shows the rows of a table form with a tick on each and hands the ticked keys back to the caller.
 * InitTable has to run first: it loads the form, ties table and model together and reads the
 * records. OnInitDialog then puts that table into the grid, runs the calculation script and starts
 * the title timer. The commands change the model and then repaint the grid, while OnOK reads the
 * ticks out before clearing them. The table belongs to the factory and outlives the dialog, so the
 * model is detached from it before the model is destroyed.
 */
#include "asset/common/DlgChoose.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/CheckBoxCellEditor.h"
#include "asset/commonlib/grid/DlgShowTableCol.h"
#include "asset/commonlib/grid/FindInTable.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/DesignRows.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

constexpr int kTitleTimerMs = 100;

}  // namespace

// Builds the widgets only; there is no table until InitTable. If the grid cannot be created, its
// window stays null, and OnInitDialog refuses to set the dialog up.
CDlgChoose::CDlgChoose(mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions, IUnit* units,
                       ICloseAccountDate* dates, QWidget* parent)
    : QDialog(parent),
      m_pConnection(connection),
      m_pDictions(dictions),
      m_pUnits(units),
      m_pDates(dates),
      m_pGrid(std::make_unique<CTableEditWnd>()),
      m_pScriptFactory(std::make_unique<TableScriptEngineFactory>())
{
    setObjectName(QStringLiteral("544"));
    auto* layout = new QVBoxLayout(this);
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("158"));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct {
        int id;
        const char* caption;
        void (CDlgChoose::*handler)();
    } commands[] = {{191, "选择", nullptr},
                    {32837, "筛选", &CDlgChoose::OnFilterEquip},
                    {32838, "显示列", &CDlgChoose::OnDisplayColumns},
                    {32840, "查找", &CDlgChoose::OnFileFind},
                    {32836, "选中", &CDlgChoose::OnCheckEquip},
                    {32921, "取消选中", &CDlgChoose::OnCheckEquipNo},
                    {32925, "全选", &CDlgChoose::OnSelectAll},
                    {32926, "全不选", &CDlgChoose::OnSelectNo},
                    {32927, "反选", &CDlgChoose::OnSelectRedir}};
    for (const auto& command : commands) {
        QAction* action = new QAction(QString::fromUtf8(command.caption), this);
        action->setObjectName(QString::number(command.id));
        // A null handler leaves the action unconnected, as for 191, which only opens its menu.
        if (command.handler)
            connect(action, &QAction::triggered, this, [this, handler = command.handler] { (this->*handler)(); });
        // 191 is a drop-down whose menu is the host's to fill; the tick
        // commands are the dialog's own, reached by the host's menu.
        if (command.id == 191) {
            action->setMenu(new QMenu(this));
            m_pToolBar->addAction(action);
            m_pToolBar->addSeparator();
        } else if (command.id == 32837 || command.id == 32838 || command.id == 32840) {
            m_pToolBar->addAction(action);
            if (command.id == 32837)
                m_pToolBar->addSeparator();
        } else {
            // Adding the action to the dialog itself keeps it off the toolbar but reachable by its
            // object name.
            addAction(action);
        }
    }
    layout->addWidget(m_pToolBar);
    auto* editors = new Tessilon::QuellixCellEditorFactory();
    m_pGrid->SetCellEditorFactory(editors);
    if (m_pGrid->Create(this, 2008)) {
        m_pGrid->GetWindow()->setObjectName(QStringLiteral("2008"));
        layout->addWidget(m_pGrid->GetWindow(), 1);
        // The editor needs the grid's window as parent, so it is made only after Create succeeds.
        // The unique_ptr lets go of it only when both creation and registration worked; otherwise
        // it frees the editor here.
        auto checkBox = std::make_unique<Tessilon::CheckBoxCellEditor>();
        if (checkBox->CreateEditor(m_pGrid->GetWindow(), Tessilon::QuellixCellEditorFactory::EDITOR_CHECKBOX) &&
            editors->RegisterCellEditor(Tessilon::QuellixCellEditorFactory::EDITOR_CHECKBOX, checkBox.get()))
            checkBox.release();
    }
    auto* bottom = new QHBoxLayout;
    m_pNote = new QLabel(this);
    m_pNote->setObjectName(QStringLiteral("1054"));
    m_pOK = new QPushButton(QStringLiteral("确定"), this);
    m_pOK->setObjectName(QStringLiteral("1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // QDialog presses an auto-default button on Enter. Turning this off keeps Enter, typed while
    // working in the grid, from closing the dialog.
    for (QPushButton* button : {m_pOK, cancel})
        button->setAutoDefault(false);
    bottom->addWidget(m_pNote, 1);
    bottom->addWidget(m_pOK);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CloseWith(QDialog::Rejected); });
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kTitleTimerMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CDlgChoose::~CDlgChoose()
{
    m_pTimer->stop();
    // The find window was given raw pointers to the grid and the table, so it goes before either
    // is touched.
    m_pFind.reset();
    // The grid and its editors leave the table before the model goes.
    m_pGrid.reset();
    if (m_pTable)
        m_pTable->SetTableModel(nullptr);
    m_pModel.reset();
}

TableFactory* CDlgChoose::FormFactory() const
{
    return TableFactoryManager::getInstance()->getTableFactory(0);
}

// Can be called again: the old table is detached and the old model replaced. A missing factory, a
// failed load or an empty table list returns false before that happens. Only the first table of
// the form is used.
bool CDlgChoose::InitTable(const char* form, IProperties* settings)
{
    CWaitCursor wait;
    m_pSettings = settings;
    TableFactory* factory = FormFactory();
    std::vector<CTable*> tables;
    if (!factory || !factory->GetTables(tables, &m_script, &m_formSettings, form ? form : "") || tables.empty())
        return false;
    // Without settings each text takes its default, so a null pointer is allowed here.
    const auto text = [settings](const char* key, const char* def) {
        return settings ? settings->GetString(key, def) : std::string(def);
    };
    const std::string idField = text("id", "id");
    m_strCaption = text("caption", "");
    m_strNote = text("note", "");
    m_strOK = text("OK", "确定");
    const bool selectAll = settings && settings->GetBool("selall", false);
    if (m_pTable)
        m_pTable->SetTableModel(nullptr);
    // The assignment destroys the previous model, which is why the previous table was detached
    // from it just above.
    m_pModel = std::make_unique<ChooseTableModel>(m_pConnection, m_pDates, m_pUnits, m_pDictions, settings, idField,
                                                  text("condition_table", ""));
    CTable* table = tables.front();
    table->SetTableModel(nullptr);
    table->SetDictionFactory(m_pDictions);
    table->CreateRefTable();
    // Stays null until the form has proved to have a float template row. If it has none,
    // OnInitDialog finds no table and returns false.
    m_pTable = nullptr;
    const int templateRow = FirstFloatTemplRow(*table);
    if (templateRow < 0)
        return false;
    // Gives the first cell of the template row its input control. The rectangle is left, top,
    // right, bottom with both ends included, so template row 2 gives (0, 2, 0, 2), a single cell.
    Properties tick;
    tick.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_inputControl, "1");
    table->SetCellsProperties(CRect(0, templateRow, 0, templateRow), tick);
    m_pTable = table;
    // Table and model must know each other before Load, which brings the records in.
    m_pModel->SetTable(m_pTable);
    m_pTable->SetTableModel(m_pModel.get());
    m_pModel->Load(text("condition", "").c_str());
    m_pTable->SetDesignMode(false);
    // Has to follow Load, since before it there are no records to tick.
    if (selectAll)
        m_pModel->SelectAll();
    return true;
}

bool CDlgChoose::OnInitDialog()
{
    if (!m_pTable || !m_pGrid->GetWindow())
        return false;
    m_pTable->SetShowHiddenRowCol(false);
    setWindowTitle(QString::fromStdString(m_strCaption));
    m_pOK->setText(QString::fromStdString(m_strOK));
    auto* renderers = new Tessilon::QuellixCellRendererFactory();
    renderers->SetUnitManager(m_pUnits);
    m_pTable->SetCellRendererFactory(renderers);
    m_pTable->SetReadOnly(false);
    m_pGrid->SetTable(m_pTable);
    m_pGrid->Init();
    m_pNote->setText(QString::fromStdString(m_strNote));
    // The calculation script comes after the records are loaded and the grid is attached, and is
    // skipped when the helper cannot be initialised.
    ScriptEngineHelper helper(m_pScriptFactory.get());
    if (helper.Init(m_pTable, m_script))
        helper.RunCalcScript(m_pTable->GetTableID().c_str());
    m_pTimer->start();
    // From here on, filtering and column changes may initialise the grid again; earlier it has no
    // table to lay out.
    m_bSetUp = true;
    return true;
}

int CDlgChoose::DoModal()
{
    if (OnInitDialog())
        setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

// Stops the title timer before ending the dialog, so the title is no longer refreshed once a
// result is set.
void CDlgChoose::CloseWith(int result)
{
    m_pTimer->stop();
    done(result);
}

void CDlgChoose::Repaint()
{
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}

// Like the other tick commands, this does nothing to the model before InitTable has made one; the
// repaint then shows the new ticks.
void CDlgChoose::OnCheckEquip()
{
    if (m_pModel)
        m_pModel->Select();
    Repaint();
}

void CDlgChoose::OnCheckEquipNo()
{
    if (m_pModel)
        m_pModel->UnSelect();
    Repaint();
}

void CDlgChoose::OnSelectAll()
{
    if (m_pModel)
        m_pModel->SelectAll();
    Repaint();
}

void CDlgChoose::OnSelectNo()
{
    if (m_pModel)
        m_pModel->SelectNo();
    Repaint();
}

void CDlgChoose::OnSelectRedir()
{
    if (m_pModel)
        m_pModel->SelectRedir();
    Repaint();
}

void CDlgChoose::OnFilterEquip()
{
    if (!m_pModel)
        return;
    // Ends an open cell edit first, because the filter may change the rows under the editor.
    m_pGrid->StopCellEditing();
    m_pModel->Filter();
    if (m_bSetUp)
        m_pGrid->Init();
    Repaint();
}

std::vector<std::pair<int, std::string>> CDlgChoose::OfferedColumns(const CTable& table)
{
    std::vector<std::pair<int, std::string>> offered;
    const CRect data = table.GetDataAreaRect();
    // A form without designed header rows is headed by the rows above its
    // float template row.
    int headerRows = data.top;
    // With a data area starting at row 0 and the template at row 2, rows 0 and 1 count as the
    // header. If there is no template row either, no header text is found and no column is
    // offered.
    if (headerRows <= 0)
        headerRows = std::max(headerRows, FirstFloatTemplRow(table));
    // The right edge is included, and both ends are held within the table: an area from -1 to 9 in
    // a table of 6 columns gives columns 0 to 5.
    for (int col = std::max(0, data.left); col <= data.right && col < table.GetColumnCount(); ++col) {
        std::string header;
        // Header texts are joined from top to bottom without a separator, so "资产" above "名称" reads
        // "资产名称". Missing cells add nothing.
        for (int row = 0; row < headerRows; ++row)
            if (const CCell* cell = table.GetCellPtr(row, col))
                header += cell->GetText();
        header = std::string(Text::Trim(header));
        // The tick column is left out so that the user cannot hide it and lose the means of
        // choosing.
        if (!header.empty() && header != "所选设备" && header != "选择")
            offered.emplace_back(col, header);
    }
    return offered;
}

void CDlgChoose::OnDisplayColumns()
{
    if (!m_pTable)
        return;
    const auto offered = OfferedColumns(*m_pTable);
    Tessilon::CDlgShowTableCol dialog(m_pTable, this);
    for (const auto& [col, header] : offered) {
        dialog.m_vecCols.push_back(col);
        dialog.m_vecNames.push_back(header);
    }
    // An empty choice is treated like Cancel, since it would hide each offered column.
    if (dialog.DoModal() != IDOK || dialog.m_vecShowCols.empty())
        return;
    m_pTable->SetShowHiddenRowCol(false);
    // Only offered columns are switched; the tick column and columns without a header are not
    // changed by this loop. With 1, 2 and 3 offered and 1 and 3 kept, column 2 is hidden.
    for (const auto& [col, header] : offered) {
        const auto& kept = dialog.m_vecShowCols;
        m_pTable->SetColHidden(col, std::find(kept.begin(), kept.end(), col) == kept.end());
    }
    if (m_bSetUp)
        m_pGrid->Init();
    Repaint();
}

void CDlgChoose::OnFileFind()
{
    if (!m_pTable)
        return;
    // A new search replaces the previous one, whose object is destroyed by the assignment.
    m_pFind = std::make_unique<Tessilon::FindInTable>(m_pGrid.get(), m_pTable);
    m_pFind->SetUnitManager(m_pUnits);
    (void)m_pFind->Create();
}

void CDlgChoose::OnTimer()
{
    const int count = m_pModel ? m_pModel->GetSelCount() : 0;
    // The count is filled into the suffix alone, before the caption is joined to it, so a "%1"
    // inside a caption stays as it is. Three ticks give "－－共选择3条" after the caption.
    setWindowTitle(QString::fromStdString(m_strCaption) + QStringLiteral("－－共选择%1条").arg(count));
}

void CDlgChoose::OnOK()
{
    if (m_pModel) {
        // The order matters: the open edit ends before the model is read, the save and the key
        // copy use the ticks, and Clear comes last.
        m_pGrid->StopCellEditing();
        if (m_bSaveOnOK)
            m_pModel->Save("");
        if (m_pSelectedIDs)
            m_pModel->GetSelectedIDs(*m_pSelectedIDs);
        m_pModel->Clear();
    }
    CloseWith(QDialog::Accepted);
}
