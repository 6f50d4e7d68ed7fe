/*
 * Lets the user try out a depreciation calculation on the form without a data model behind it.
 * Init must come first: it fetches the shared table, registers the dialog as its listener, and
 * loads the method list, form scripts and formulas; OnInitDialog then shows the table in the grid.
 * A changed field cell reaches OnEventCellValueChanged, which keeps residual rate and residual
 * value in step and then calculates. The formula editor works on the same stored formulas, so they
 * are loaded again after it closes.
 */
#include "asset/finance/DlgZhejiuCalc.h"

#include <cstdio>
#include <cstdlib>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <mysql++/mysql++.h>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/finance/DlgZhejiuFormula.h"
#include "asset/finance/FinanceSql.h"
#include "script/ScriptEngine.h"
#include "table/Table.h"
#include "table/TableEvent.h"

namespace {

// Fixed notation with six decimals, so 500 becomes "500.000000" and large amounts never turn into
// exponent form.
std::string SixDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace

CDlgZhejiuCalc::CDlgZhejiuCalc(QWidget* parent)
    : QDialog(parent),
      m_pGrid(std::make_unique<Tessilon::CToolTipTableWnd>()),
      m_pFactory(std::make_unique<TableScriptEngineFactory>())
{
    m_pHelper = std::make_unique<ScriptEngineHelper>(m_pFactory.get());
    setObjectName(QStringLiteral("144"));
    setWindowTitle(QStringLiteral("折旧计算..."));
    auto* layout = new QVBoxLayout(this);
    m_pGrid->SetCellEditorFactory(new Tessilon::QuellixCellEditorFactory());
    if (m_pGrid->Create(this, 5002)) {
        m_pGrid->GetWindow()->setObjectName(QStringLiteral("5002"));
        layout->addWidget(m_pGrid->GetWindow(), 1);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    m_pCustom = new QPushButton(QStringLiteral("自定义"), this);
    m_pCustom->setObjectName(QStringLiteral("1027"));
    m_pCalc = new QPushButton(QStringLiteral("计算"), this);
    m_pCalc->setObjectName(QStringLiteral("1"));
    m_pCalc->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("2"));
    for (QPushButton* button : {m_pCustom, m_pCalc, close})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(m_pCalc, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCustom, &QPushButton::clicked, this, [this] { OnCustomFormula(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(800, 600);
}

CDlgZhejiuCalc::~CDlgZhejiuCalc()
{
    // The listener goes first, so that changes to the shared table no longer reach a dialog being
    // destroyed.
    if (m_pTable) {
        m_pTable->RemoveEventListener(this);
        // The cached table outlives the sheet: it keeps no pointer to what
        // goes with it.
        m_pTable->SetScriptEngineFactory(nullptr);
    }
    // The formulas were loaded with the engine of m_pFactory, so they are cleared while that
    // factory is still alive.
    m_pGrid.reset();
    m_formulas.Clear();
    m_pHelper.reset();
}

bool CDlgZhejiuCalc::Init(IProperties* /*properties*/, mysqlpp::Connection* connection,
                          ZelkorTable::DictionFactory* dictions, int catalogue)
{
    m_pDictions = dictions;
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    std::vector<CTable*> tables;
    if (!factory || !Authority::Guarded([&] { factory->GetTables(tables, &m_script, nullptr, "资产折旧"); }) ||
        tables.empty()) {
        // Without a table there is nothing to calculate or customise, so just the close button
        // stays usable. m_pTable stays null, which the other methods check.
        m_pCalc->setEnabled(false);
        m_pCustom->setEnabled(false);
        return false;
    }
    m_nCatalogue = catalogue;
    m_pTable = tables.front();
    // With no model attached, the typed values live in the table itself.
    m_pTable->SetTableModel(nullptr);
    m_pTable->SetDesignMode(false);
    m_pTable->CreateRefTable();
    m_pTable->AddEventListener(this);
    m_pConnection = connection;
    // A list that cannot be read stays empty; the sheet still calculates.
    Authority::Guarded([this] {
        // Each pair holds the method's code and then its display text. OnCustomFormula passes the
        // list on to the formula editor in this order.
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(m_pConnection, "Select CODE , CODEMEAN from  dic_zjfs");
        for (const mysqlpp::Row& row : rows)
            m_methods.emplace_back(Tessilon::SqlFieldText(row[0]), Tessilon::SqlFieldText(row[1]));
    });
    m_pHelper->Init(m_pTable, m_script);
    m_formulas.Load(m_pTable, m_pFactory->GetEngine(), m_nCatalogue, m_pConnection);
    m_pTable->SetScriptEngineFactory(m_pFactory.get());
    m_pTable->SetDictionFactory(dictions);
    m_bInit = true;
    return true;
}

bool CDlgZhejiuCalc::OnInitDialog()
{
    if (!m_pTable || !m_pGrid->GetWindow())
        return false;
    m_pGrid->SetTable(m_pTable);
    m_pGrid->Init();
    setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void CDlgZhejiuCalc::OnOK()
{
    if (!m_pTable)
        return;
    Calculate();
}

void CDlgZhejiuCalc::Calculate()
{
    // The method's formula runs before the form's own scripts, so those can build on its results.
    // With no formula for the row they still run, and the formula's return value is not looked at.
    if (CompiledScript* script = m_formulas.GetRowScript())
        static_cast<void>(m_pFactory->GetEngine()->Execute(script, nullptr));
    m_pHelper->RunAllCalcScripts();
    Repaint();
}

void CDlgZhejiuCalc::Repaint()
{
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}

bool CDlgZhejiuCalc::FieldCell(const char* field, int& row, int& col) const
{
    return m_pTable && m_pTable->GetCellByFieldName(field, row, col);
}

void CDlgZhejiuCalc::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event)
{
    if (!m_pTable || !event)
        return;
    // The position holds the column in x and the row in y, while the table's calls take the row
    // first.
    const CPoint at = event->GetCellPosition();
    // A cell without a field name, such as a caption, starts no calculation.
    const std::string field = m_pTable->GetCellDBFieldName(at.y, at.x);
    if (field.empty())
        return;
    const std::string value = event->GetCellNewValue();
    int yzRow = 0, yzCol = 0, row = 0, col = 0;
    if (field == "CZL" || field == "CZ") {
        // Rate and value are both measured against YZ; on a form without that cell the change ends
        // here, before Calculate.
        if (!FieldCell("YZ", yzRow, yzCol))
            return;
        const double original = Finance::LeadingNumber(m_pTable->GetCellValue(yzRow, yzCol));
        if (field == "CZL") {
            // The rate is typed in percent. With YZ 10000, a CZL of "5" becomes 0.05 and CZ
            // "500.000000"; "120" is cut to 1.0, the cell is set to "100" and CZ equals YZ.
            double rate = Finance::LeadingNumber(value) * 0.01;
            if (rate > 1.0) {
                rate = 1.0;
                m_pTable->SetCellValue(at.y, at.x, "100");
            } else if (rate < 0.0) {
                rate = 0.0;
                m_pTable->SetCellValue(at.y, at.x, "0");
            }
            if (FieldCell("CZ", row, col))
                m_pTable->SetCellValue(row, col, SixDecimals(rate * original).c_str());
        } else if (original > 0.000001) {
            // The original is above zero here, so the division below is defined; otherwise CZL
            // keeps its value. With YZ 8000, a CZ of 400 gives "5.000000", while 9000 is cut to
            // 8000 and gives "100.000000".
            double residual = Finance::LeadingNumber(value);
            if (residual > original) {
                residual = original;
                m_pTable->SetCellValue(at.y, at.x, SixDecimals(residual).c_str());
            }
            if (residual < 0.0) {
                residual = 0.0;
                m_pTable->SetCellValue(at.y, at.x, SixDecimals(residual).c_str());
            }
            if (FieldCell("CZL", row, col))
                m_pTable->SetCellValue(row, col, SixDecimals(residual / original * 100).c_str());
        }
    }
    // Runs for a change in other named fields too, not just for the residual pair.
    Calculate();
}

void CDlgZhejiuCalc::OnCustomFormula()
{
    if (!m_pTable)
        return;
    {
        // The inner block destroys the editor, together with its grid, before the formulas are
        // loaded again for this sheet.
        CDlgZhejiuFormula editor;
        // The methods must be set before LoadFormulas, which loads nothing while the list is
        // empty.
        editor.SetMethods(m_methods);
        editor.LoadFormulas(m_pConnection, m_nCatalogue);
        int row = 0, col = 0;
        // The editor opens on the method now in the sheet; on a form without this field no method
        // is handed over.
        if (FieldCell("FDZJFS", row, col))
            editor.SetCurrentMethod(m_pTable->GetCellValue(row, col));
        editor.DoModal();
    }
    // Loaded again however the editor was closed, since a formula may have been saved before the
    // user closed it.
    m_formulas.Load(m_pTable, m_pFactory->GetEngine(), m_nCatalogue, m_pConnection);
    Calculate();
}
