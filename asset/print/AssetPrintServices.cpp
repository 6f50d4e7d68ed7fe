/*
 * Supplies the print views with asset windows, cell renderers, script engines and the theme
 * through one process-wide object that InstallAssetPrintServices registers with PrintHostServices.
 * PrepareTable hands each table a new renderer factory, and all of these factories share the unit
 * manager that Units keeps for the current connection.
 */
#include "asset/print/AssetPrintServices.h"

#include <memory>

#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/MysqlUnitManager.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/commonlib/grid/WindowThemeManager.h"
#include "table/Table.h"

namespace Pelandro {

namespace {

class AssetPrintServices : public PrintHostServices {
public:
    std::unique_ptr<CTableWnd> NewTableWnd() override
    {
        auto window = std::make_unique<Tessilon::CToolTipTableWnd>();
        // The window owns its editor factory.
        window->SetCellEditorFactory(new Tessilon::QuellixCellEditorFactory());
        return window;
    }

    void PrepareTable(CTable& table) override
    {
        auto* renderers = new Tessilon::QuellixCellRendererFactory();
        renderers->SetUnitManager(Units());
        table.SetCellRendererFactory(renderers);  // the table owns it
    }

    std::unique_ptr<ZelkorTable::ScriptEngineFactory> NewScriptEngine(const std::vector<CTable*>& tables) override
    {
        auto factory = std::make_unique<TableScriptEngineFactory>();
        // Exactly one table is bound directly; an empty list goes to InitTables just as several
        // tables do. If either step reports failure, the half-made engine is destroyed and the
        // caller gets null.
        const bool ready = tables.size() == 1 ? factory->BindTable(tables.front()) : factory->InitTables(tables);
        if (!ready)
            return nullptr;
        return factory;
    }

    void ApplyWindowTheme() override
    {
        Tessilon::CThemePaintManager paint;
        paint.SetTheme(Tessilon::CWindowThemeManager::GetInstance()->GetCurTheme());
    }

private:
    // Made once there is a connection, and again for another connection;
    // without one unit cells show ids.
    IUnit* Units()
    {
        // The connection is asked for again on every call and compared by address. Before the
        // first connection both pointers are null, so nothing is made and the result is null; when
        // a connection goes away, the manager made for it goes too.
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->TryGetConnection();
        if (connection != m_pConnection) {
            m_pUnits.reset();
            m_pConnection = connection;
            if (connection) {
                m_pUnits = std::make_unique<MysqlUnitManager>();
                m_pUnits->SetConnection(connection);
            }
        }
        return m_pUnits.get();
    }

    mysqlpp::Connection* m_pConnection = nullptr;
    std::unique_ptr<MysqlUnitManager> m_pUnits;
};

}  // namespace

void InstallAssetPrintServices()
{
    // Static, because Install is given a bare pointer that must outlive this call; a second call
    // installs the same object.
    static AssetPrintServices services;
    PrintHostServices::Install(&services);
}

}  // namespace Pelandro
