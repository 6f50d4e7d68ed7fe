#pragma once

// The chooser of the asset modules: the records of a stored table form in
// a grid, ticked one by one or all at once, narrowed by the condition
// builder; OK runs the form's save statement with the ticked keys and
// hands them to the caller (m_pSelectedIDs). The title counts the ticks.
//
// Controls by object name: toolbar "158" with actions "191", "32837",
// "32838", "32840" and the tick commands "32836", "32921", "32925",
// "32926", "32927"; the grid "2008"; status line "1054"; buttons "1" (OK,
// captioned by the setting "OK") and "2" (Cancel).

#include <memory>
#include <set>
#include <string>

#include <QDialog>

#include "asset/common/CorvasseExport.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class CTableEditWnd;
class ChooseTableModel;
class ICloseAccountDate;
class IProperties;
class IUnit;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class TableFactory;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}
namespace Tessilon {
class FindInTable;
}

class CORVASSE_API CDlgChoose : public QDialog {
public:
    CDlgChoose(mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions, IUnit* units,
               ICloseAccountDate* dates, QWidget* parent = nullptr);
    ~CDlgChoose() override;
    CDlgChoose(const CDlgChoose&) = delete;
    CDlgChoose& operator=(const CDlgChoose&) = delete;

    // Loads the form and its records; false when the form has no table or
    // its first table is no float table. Call before showing.
    virtual bool InitTable(const char* form, IProperties* settings);
    // Sets up the shown dialog (the grid, its factories, the calculation
    // script, the title timer); nothing without a table.
    virtual bool OnInitDialog();
    int DoModal();

    // The caller's set: receives the ticked keys on OK; not owned.
    std::set<std::string>* m_pSelectedIDs = nullptr;
    // Whether OK runs the form's "SqlSave" with the ticked keys (it does
    // unless told otherwise). A caller whose form's statement is its own,
    // to run after a question of its own, turns it off: OK then only hands
    // back the keys.
    void SetSaveOnOK(bool save) { m_bSaveOnOK = save; }

    void OnCheckEquip();
    void OnCheckEquipNo();
    void OnSelectAll();
    void OnSelectNo();
    void OnSelectRedir();
    void OnFilterEquip();
    void OnDisplayColumns();
    void OnFileFind();
    // "%s－－共选择%d条"; the timer calls it every 100 ms.
    void OnTimer();

    CTable* GetTable() const { return m_pTable; }
    ChooseTableModel* GetModel() const { return m_pModel.get(); }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }
    QTimer* GetTimer() const { return m_pTimer; }

    // The columns the column chooser offers: from the data area's first
    // column to its last, those whose header text is neither empty nor
    // "所选设备" nor "选择".
    static std::vector<std::pair<int, std::string>> OfferedColumns(const CTable& table);

protected:
    virtual void OnOK();
    // The table-form factory (number 0 of the registry).
    virtual TableFactory* FormFactory() const;
    void Repaint();
    void CloseWith(int result);

    mysqlpp::Connection* m_pConnection;
    ZelkorTable::DictionFactory* m_pDictions;
    IUnit* m_pUnits;
    ICloseAccountDate* m_pDates;
    std::unique_ptr<ChooseTableModel> m_pModel;
    std::unique_ptr<CTableEditWnd> m_pGrid;
    std::unique_ptr<TableScriptEngineFactory> m_pScriptFactory;
    std::unique_ptr<Tessilon::FindInTable> m_pFind;
    CTable* m_pTable = nullptr;  // the factory's
    CTaskScript m_script;
    Properties m_formSettings;
    IProperties* m_pSettings = nullptr;
    std::string m_strCaption;
    std::string m_strNote;
    std::string m_strOK = "确定";
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pNote = nullptr;
    QPushButton* m_pOK = nullptr;
    QTimer* m_pTimer = nullptr;
    bool m_bSetUp = false;
    bool m_bSaveOnOK = true;
};
