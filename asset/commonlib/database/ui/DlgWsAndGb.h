#pragma once

// Dialog 111 "国标码和卫生部分类代码对照": the table weisheng_gb edited in a
// grid built from the stored form "国别_卫生部" (table factory 0 over the
// process connection) and bound to the table through an editable model.
// Columns come in pairs: a code typed in an even column fills the code's
// meaning, from the cell's dictionary, into the column to its right. Rows
// are added and deleted; "保存" saves and says "保存成功!" once the saving
// succeeded; closing with unsaved changes asks first.

#include <memory>

#include <QDialog>

#include "asset/commonlib/TessilonExport.h"
#include "table/TableEventListener.h"
#include "table/xml/TaskScript.h"

class CEditTableModel;
class CTable;
class CTableEditWnd;

namespace ZelkorTable {
class DictionFactory;
}

namespace Tessilon {

class TESSILON_API CDlgWsAndGb : public QDialog, public ZelkorTable::TableEventListener {
public:
    explicit CDlgWsAndGb(QWidget* parent = nullptr);
    ~CDlgWsAndGb() override;

    // Builds the grid; false when the form could not be read.
    bool OnInitDialog();
    int DoModal();

    void OnOK();
    void OnBnClickedDelete();
    void OnBnClickedSave();
    void OnCancel();
    bool IsModified() const { return m_bModified; }
    CTable* GetTable() const { return m_pTable; }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }

    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;

    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;

protected:
    void reject() override;
    void accept() override;

private:
    bool CreateNewTable();
    bool SaveData();

    std::unique_ptr<CTableEditWnd> m_pGrid;
    std::unique_ptr<CEditTableModel> m_pModel;
    CTable* m_pTable = nullptr;
    CTaskScript m_script;
    bool m_bModified = false;
};

}  // namespace Tessilon
