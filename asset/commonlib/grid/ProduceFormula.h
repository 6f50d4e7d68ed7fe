#pragma once

// "公式生成器", the asset line's query-condition builder (dialog 497): the
// user fills in a condition form (a table whose stored cells stand for the
// fields of the MySQL table named by the form's table ID) and gets one SQL
// condition, the cells' conditions joined by " And ", checked against the
// database before OK closes the dialog.
//
// What a cell's text means (SplitText): the text is cut at commas,
// semicolons and runs of blanks. Numeric cells compare: a piece may begin
// with "=", ">", ">=", "<", "<=" or "<>"; without one it is compared with
// "="; two pieces are a range [first, second). Date cells match a prefix
// (a year, a year and month) or compare like numbers. Unit and code-set
// cells (input types 10, 11) match one of the values exactly; every other
// cell contains one of the pieces (LIKE, so a typed "%" or "_" stays a
// wildcard). Every value enters as an escaped string literal.
//
// Not the client's CProduceFormula: this one lives in Tessilon and builds
// asset conditions only.
//
// Controls by object name: "1026" the grid, "1425" the grid's place,
// "1006" the form list, "1163" its label, "1598" 帮助, "1370" the tab strip,
// "1" and "2" OK and Cancel; the help tip is "ProduceFormulaTip".

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CCell;
class CTable;
class CTableEditWnd;
class IUnit;
class QDialog;
class QWidget;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}

namespace Tessilon {

class TESSILON_API CProduceFormula {
public:
    static constexpr unsigned IDD = 497;
    static constexpr unsigned ID_HELP_MENU = 16;
    static constexpr int TIP_MILLISECONDS = 60000;

    // qualify: every field is written as "<table ID>.<field>".
    explicit CProduceFormula(bool qualify, QWidget* parent = nullptr);
    ~CProduceFormula();
    CProduceFormula(const CProduceFormula&) = delete;
    CProduceFormula& operator=(const CProduceFormula&) = delete;

    // The builder as the asset queries call it: the form `formName` (empty:
    // the list of all forms), read and checked on `connection` (null: the
    // shared connection). `condition` comes in as the text the builder
    // starts from and goes out as the built condition after OK; Cancel
    // leaves it. IDOK or IDCANCEL.
    static int Produce(const std::string& formName, mysqlpp::Connection* connection, std::string& condition,
                       IUnit* units = nullptr, ZelkorTable::DictionFactory* dictions = nullptr,
                       QWidget* parent = nullptr);

    void SetTableDBName(const std::string& name) { m_strTableName = name; }
    void SetUnitManager(IUnit* units) { m_pUnitManager = units; }
    void SetDictionaryFactory(ZelkorTable::DictionFactory* dictions) { m_pDictionFactory = dictions; }
    // The connection forms are read and checked on; null: the shared one.
    void SetConnection(mysqlpp::Connection* connection) { m_pConnection = connection; }
    // How long the help tip stays (tests shorten it).
    void SetTipTimeout(int milliseconds) { m_nTipTimeout = milliseconds; }

    // OnInitDialog, then the dialog; IDOK or IDCANCEL.
    int DoModal();
    // Creates the grid and loads the form(s); false when the grid cannot be
    // made. A missing form leaves the dialog empty.
    bool OnInitDialog();

    void GetFormula();
    // 1 when the built condition is empty or every loaded form's table runs
    // it; 0 otherwise.
    int CheckFormula();
    void SplitText(const std::string& tableId, const CCell* cell, std::vector<std::string>& conditions,
                   std::vector<std::string>& readable) const;
    // The value escaped for the inside of a quoted SQL literal, by the
    // connection (which knows its character set).
    std::string ReplaceString(const std::string& text) const;
    void SetTableListVisible();
    void SetDictCellProperty(CTable* table);
    void ShowTip();

    void OnSysCommand(unsigned id);
    void OnSelchangeComboTable();
    void OnSelchangeTabTables(int index);
    void OnOk();
    void OnBtnHelp() { ShowTip(); }
    void OnBtnProduce();
    void OnCheckFormual();

    // The built condition; read after OK.
    std::string m_strFormula;

    QDialog* GetSafeHwnd() const;
    CTableEditWnd* GetGrid() const;
    const std::vector<std::string>& GetTableNames() const { return m_vecTableNames; }
    const std::vector<CTable*>& GetTables() const { return m_vecTables; }
    bool IsListMode() const { return m_bListMode; }

private:
    mysqlpp::Connection* Connection() const;
    // Loads form i through the manager and prepares it; null when missing.
    CTable* LoadForm(std::size_t index);
    void ShowForm(CTable* table);

    struct Window;
    std::unique_ptr<Window> m_pWindow;
    std::string m_strTableName;
    IUnit* m_pUnitManager = nullptr;                         // not owned
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;  // not owned
    mysqlpp::Connection* m_pConnection = nullptr;            // not owned
    std::vector<CTable*> m_vecTables;                        // the manager's
    std::vector<std::string> m_vecTableNames;
    bool m_bQualify;
    bool m_bListMode = false;
    bool m_bInit = false;
    int m_nTipTimeout = TIP_MILLISECONDS;
};

}  // namespace Tessilon
