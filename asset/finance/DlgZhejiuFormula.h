#pragma once

// "自定义折旧算法": the formula of each depreciation method of a catalogue,
// written in a script editor below the form "资产折旧" (each data cell
// labelled by its field name, as a reference of what a formula can use),
// checked by compiling it as the monthly run will, and stored in `calc_zj`
// under (catalogue, method). A modified formula is offered for saving when
// another method is chosen and when the editor closes.
//
// Controls by object name: the dialog "142", the grid "5000", the editor
// "5001", the label "1029", the method box "1024", "1025" 语法检查,
// "1" 保存, "2" 关闭.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "asset/finance/FinanceExport.h"
#include "table/CellModeGuard.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class CTableEditWnd;
class QComboBox;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}
namespace Corvasse {
class CScintillaWnd;
}

class FINANCE_API CDlgZhejiuFormula : public QDialog {
public:
    using Methods = std::vector<std::pair<std::string, std::string>>;

    explicit CDlgZhejiuFormula(QWidget* parent = nullptr);
    ~CDlgZhejiuFormula() override;
    CDlgZhejiuFormula(const CDlgZhejiuFormula&) = delete;
    CDlgZhejiuFormula& operator=(const CDlgZhejiuFormula&) = delete;

    void SetMethods(const Methods& methods) { m_methods = methods; }
    void SetCurrentMethod(const std::string& method) { m_strMethod = method; }
    // After SetMethods, before the editor is shown.
    void LoadFormulas(mysqlpp::Connection* connection, int catalogue);

    bool OnInitDialog();
    int DoModal();
    // "保存".
    void OnOK();
    void OnSyntaxCheck();
    void OnSelchangeMethod();
    // The editor's text as the method's formula, in `calc_zj` and, once
    // the server has taken it, in the cache; false without a method or
    // after the database's message (for a text too long for the column,
    // with its length and the column's limit).
    bool SaveFormula(const std::string& method);
    // "关闭", Escape and the close box: asks about an edit first.
    void reject() override;

    Corvasse::CScintillaWnd* GetEditor() const { return m_pEditor.get(); }
    CTable* GetTable() const { return m_pTable; }
    const std::string& GetCurrentMethod() const { return m_strMethod; }
    // The code of the entry the method box shows, "" for typed text.
    std::string SelectedMethod() const;

private:
    void ShowFormula(const std::string& method);
    // What follows the server's "Data too long": the formula's length and
    // the column's limit in bytes.
    std::string FormulaLimitText(std::size_t size) const;
    bool IsModified() const;
    void SetSavePoint();

    Methods m_methods;
    std::string m_strMethod;
    CTable* m_pTable = nullptr;  // the factory's
    CTaskScript m_script;
    Properties m_settings;
    std::unique_ptr<CTableEditWnd> m_pGrid;
    std::unique_ptr<Corvasse::CScintillaWnd> m_pEditor;
    std::unique_ptr<TableScriptEngineFactory> m_pCheck;
    std::map<std::string, std::string> m_formulas;
    CellModeGuard m_display{1, 2};
    mysqlpp::Connection* m_pConnection = nullptr;
    int m_nCatalogue = 0;
    QComboBox* m_pMethods = nullptr;
    QWidget* m_pEditorArea = nullptr;
    bool m_bFilling = false;
};
