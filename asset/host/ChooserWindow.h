#pragma once

// "选择设备...": the chooser form "设备选择" over the equipment records
// (ChooseTableModel, key "sbid", condition form "设备查询"), column 0 the
// tick boxes; "筛选" narrows the records through the condition builder,
// OK hands back the chosen keys.

#include <memory>
#include <set>
#include <string>

#include <QDialog>

#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class CTableEditWnd;
class ChooseTableModel;

class CChooserWindow : public QDialog {
public:
    explicit CChooserWindow(QWidget* parent = nullptr);
    ~CChooserWindow() override;

    // Loads the form and its records; false after a message.
    bool Open();
    void OnFilter();

    CTable* GetTable() const { return m_pTable; }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }
    ChooseTableModel* GetModel() const { return m_pModel.get(); }
    std::set<std::string> GetChosenKeys() const;

private:
    CTable* m_pTable = nullptr;  // factory 0's
    CTaskScript m_script;
    Properties m_settings;
    std::unique_ptr<ChooseTableModel> m_pModel;
    std::unique_ptr<CTableEditWnd> m_pGrid;
};
