#pragma once

// The input form "设备录入" of a new equipment record: the form's table in an
// editing grid, filled by its default-value scripts, recalculated by its
// edit-value scripts after every edit (净值 from 原值 and 累计折旧), audited
// field by field on 保存, and then written through the SQL builders in one
// transaction. The script set is the file the form's "InputScript" names in
// the program folder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "table/Properties.h"
#include "table/TableEventListener.h"
#include "table/xml/TaskScript.h"

class CInputScript;
class CInputScriptRun;
class CTable;

namespace Tessilon {
class CToolTipTableWnd;
}

class CInputForm : public QDialog, private ZelkorTable::TableEventListener {
public:
    explicit CInputForm(QWidget* parent = nullptr);
    ~CInputForm() override;
    CInputForm(const CInputForm&) = delete;
    CInputForm& operator=(const CInputForm&) = delete;

    // Loads the form and its scripts and fills a new record; false after a
    // message when the form cannot be read.
    bool Open(const std::string& form);
    // Audits the record and writes it; true once it is stored.
    bool Save();
    // Asked first on 保存 with the record's 购置日期 ("equip_main_gzrq");
    // false refuses the record (the guard has said why).
    void SetPurchaseDateGuard(std::function<bool(const std::string&)> guard) { m_purchaseDateGuard = std::move(guard); }

    CTable* GetTable() const { return m_tables.empty() ? nullptr : m_tables.front(); }
    Tessilon::CToolTipTableWnd* GetGrid() const { return m_pGrid.get(); }

    // The script file a form names, inside the program folder; empty when
    // the name is absolute, climbs out or holds a control character.
    static std::string ScriptPath(const std::string& folder, std::string name);

private:
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;
    // The INSERT of every MySQL table of the record, in one transaction.
    bool Insert();
    // Sizes the window to show every field of the form.
    void FitToFields();

    std::vector<CTable*> m_tables;
    CTaskScript m_script;
    Properties m_settings;
    std::unique_ptr<CInputScript> m_pSet;
    std::unique_ptr<CInputScriptRun> m_pRun;
    std::unique_ptr<Tessilon::CToolTipTableWnd> m_pGrid;
    bool m_bCalculating = false;  // the scripts' own writes are no edits
    std::function<bool(const std::string&)> m_purchaseDateGuard;
};
