#pragma once

// The short-code editor of the asset grids (input type 8, editor 10): while
// the user types into a cell, the rows of a lookup table whose short code
// (`jianma`, or `cyjf` after F8 in the equipment-name cell) starts with the
// text are listed in a drop-down (at most 50); picking one writes it into
// the cell and can fill linked cells of the same table. Which cells take
// part, with which lookup table, columns and linked cells, is read from
// "autolist.properties" in the asset program folder at every activation:
//   TABLE.CELL           the lookup table (the cell takes part when set)
//   TABLE.CELL.NAME      title of list column 1 ("含义")
//   TABLE.CELL.HSNUM     how many linked cells a pick fills (0)
//   TABLE.CELL.ORDER     the list column written into the cell (1)
//   CELLk.NAME           title of list column k + 2
//   CELLi, CELLi.ORDER   field and list column (i + 2) of linked cell i
// TABLE is the table ID, CELL the cell's name (or label), ASCII letters
// upper-cased. Enter, Tab and Up, and Left or Right past the ends of the
// text, stop the edit and go on to the grid; Down opens or enters the
// list; Esc closes it.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "table/editor/CellEditor.h"

class Config;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp

namespace Tessilon {

class AutoCompleteEditWidget;
class CPopUpEditListCtrl;

class TESSILON_API CAutoCompleteEdit : public ZelkorTable::CellEditor {
public:
    static constexpr int MAX_ROWS = 50;

    CAutoCompleteEdit();
    ~CAutoCompleteEdit() override;

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    // Null when the cell has no lookup table.
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strText; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

    Config* GetConfig() { return m_pConfig.get(); }
    void SetNoChange() { m_bChangeEnabled = false; }
    // Reads the settings; non-zero when the cell has a lookup table.
    int GetDBName();
    // Searches the lookup table; non-zero when rows were read.
    int GetDBResult(const std::string& text);
    void MoveListWindow();
    // The folder "autolist.properties" is read from (tests; empty: the
    // asset program folder).
    void SetSettingsFolder(const std::string& folder) { m_strFolder = folder; }

    QWidget* GetWindow() const;
    CPopUpEditListCtrl* GetDropDown() const { return m_pDropDown.get(); }
    const std::string& GetLookupTable() const { return m_strLookup; }
    const std::string& GetSearchColumn() const { return m_strSearchColumn; }
    // The key read for the cell ("TABLE.CELL").
    std::string GetCellKey() const;
    mysqlpp::Connection* Connection() const;

private:
    friend class AutoCompleteEditWidget;
    friend class CPopUpEditListCtrl;
    void OnChange();
    void PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count);
    void SetEditText(const std::string& text);
    void FocusEdit();

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::unique_ptr<CPopUpEditListCtrl> m_pDropDown;
    std::unique_ptr<Config> m_pConfig;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
    std::string m_strText;
    std::string m_strLookup;
    std::string m_strSearchColumn = "jianma";
    std::string m_strFolder;
    bool m_bConfigured = false;
    bool m_bChangeEnabled = false;
};

}  // namespace Tessilon
