#pragma once

// 工具 → 设备清单... of the host: the pick list of the form "设备清单" over
// `equip_main`, a fully depreciated record (累计折旧 ≥ 原值) drawn on
// RGB(255,220,220), beside the three-state list of the 使用状况 codes that
// narrows it: 在用 and 闲置 ticked at first, 报废 grey and fixed, one ticked
// code at least. Buttons 全选, 全不选, 反选, 筛选 (the condition builder over
// "PRODUCE_FORMULA_MAIN") and 确定, which names the ticked records. Object
// names: the window "equiplist", the list "syzk", the grid "2008", the
// buttons their captions.

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "asset/common/TableModel_CheckBox.h"
#include "asset/common/ThreeStateListCtrl.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class CTableEditWnd;

// The pick list whose fully depreciated records name their colour.
class CEquipListModel : public COMMON::TableModel_CheckBox {
public:
    static constexpr const char* kDepreciatedColour = "RGB(255,220,220)";
    std::string GetRowProperty(int row, const char* name) const override;
};

class CEquipListWindow : public QDialog, public IThreeStateListOwner {
public:
    explicit CEquipListWindow(QWidget* parent = nullptr);
    ~CEquipListWindow() override;

    // Loads the form, the codes and the records; false after a message.
    bool Open();
    // Reloads the records of the ticked codes, with the switch asked for.
    long OnStateChanging(int index, unsigned newState) override;
    void OnFilter();
    void OnOK();

    CThreeStateListCtrl* GetStateList() const { return m_pStates; }
    CEquipListModel* GetModel() const { return m_pModel.get(); }
    CTable* GetTable() const { return m_pTable; }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }
    // The condition of the ticked codes, "syzk in ('1','2')".
    std::string StateCondition(int index, unsigned newState) const;

private:
    void Reload(const std::string& condition);
    void Repaint();
    // A button of the row: its handler, or the ticks of 全选, 全不选, 反选.
    void OnButton(const std::string& caption, void (CEquipListWindow::*handler)());

    CTable* m_pTable = nullptr;  // factory 0's
    CTaskScript m_script;
    Properties m_settings;
    std::unique_ptr<CEquipListModel> m_pModel;
    std::unique_ptr<CTableEditWnd> m_pGrid;
    CThreeStateListCtrl* m_pStates = nullptr;
    std::vector<std::string> m_codes;  // of the list's items
};
