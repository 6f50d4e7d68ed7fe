#pragma once

// "设备盘点": the inventory records of `equip_pd` in an editing grid over
// the float form of the same name, units shown by name and picked from the
// unit tree, the "已盘点" box flipped with a click. "新增" adds a record
// under the next number of the series ("equip_pd", ""), asking for the
// first number when the series is new; "保存" writes the edits.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CInventoryTableModel;
class CTable;
class CTableEditWnd;

class CInventoryWindow : public QWidget {
public:
    explicit CInventoryWindow(QWidget* parent = nullptr);
    ~CInventoryWindow() override;

    // Loads the form and its records; false after a message.
    bool Open();
    // A new record with the next number; false when no number was given
    // or it could not be stored (after a message).
    bool AddRecord();
    // Writes the edits; false after the database's message.
    bool Save();

    CTable* GetTable() const { return m_tables.empty() ? nullptr : m_tables.front(); }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }
    CInventoryTableModel* GetModel() const { return m_pModel.get(); }

private:
    std::vector<CTable*> m_tables;  // factory 0's
    CTaskScript m_script;
    Properties m_settings;
    std::unique_ptr<CInventoryTableModel> m_pModel;
    std::unique_ptr<CTableEditWnd> m_pGrid;
};
