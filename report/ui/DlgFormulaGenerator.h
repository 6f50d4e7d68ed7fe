#pragma once

// Dialog 554 "公式生成器": the user composes a condition in the formula
// language by clicking. The task's tables are shown in a grid, one tab each;
// a double click on a storage cell inserts its reference ("T01[A5]"), on an
// operator or a function its text, on a code of the clicked cell's code
// dictionary the code in quotes; each goes in at the caret of the formula
// field. OK compiles the condition in a test formula and stays open while
// the compiler reports errors or warnings.
//
// Calling protocol: construct, Init with the tables, DoModal, and after IDOK
// read m_strFormula (exactly as typed). While the dialog exists every grid
// of the process shows the design view: storage cells show their names in
// the colourless read-only drawing (a CellModeGuard of the dialog). Init
// clears the data areas of the tables and switches them to design mode;
// the destructor switches them back out of it. With no tables the dialog
// opens empty and accepts only a blank formula.
//
// The grid is a viewer: clicks and double clicks only, no cell editor.
// Not the client's quick-query generator of the same caption, which writes
// script syntax ("T01.A5").

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class CTableWnd;
class QDialog;
class QWidget;

namespace Mirelda {
class DefaultFormulaFunctionFactory;
class FormulaCompiler;
}  // namespace Mirelda

namespace ZelkorTable {
class DictionFactory;
}

class CellModeGuard;

namespace Report {

class CDictionTreeCtrl;

class REPORT_API CDlgFormulaGenerator {
public:
    // The dictionaries of the task (not owned; may be null).
    explicit CDlgFormulaGenerator(ZelkorTable::DictionFactory* dictions, QWidget* parent = nullptr);
    virtual ~CDlgFormulaGenerator();
    CDlgFormulaGenerator(const CDlgFormulaGenerator&) = delete;
    CDlgFormulaGenerator& operator=(const CDlgFormulaGenerator&) = delete;

    // The tables (not owned), in the caller's order. May be called again.
    virtual void Init(std::vector<CTable*>& tables);
    virtual void InitOperators();
    virtual void InitFunctions();

    int DoModal();
    // The dialog window (object name "554").
    QDialog* GetSafeHwnd() const;

    std::string m_strFormula;

    // The function list (shown, inserted), the operators and the display
    // methods; each list ends with an empty entry.
    static const char* const _functions[][2];
    static const char* const _operators[];
    static const char* const _diplayModes[];

protected:
    virtual bool OnInitDialog();
    void OnOK();
    // True when the formula compiles as a condition; otherwise the compiler's
    // messages, one a line, in `errors`.
    bool ValidateFormula(const std::string& formula, std::string& errors);
    std::string GetItemName(int index) const;
    void ForceRefreshTabCtrl();

    void OnTcnSelchangeTabCtrl();
    void OnBnClickedButtonCheck();
    void OnBnClickedSelTables();
    void OnDblClick();
    void OnTableClick();
    void OnDictDblClick();
    void OnLbnDblclkListOperators();
    void OnLbnDblclkListFunctions();
    void OnCbnSelchangeDisplayMethod();

    std::string m_strItemType;
    std::string m_strItemDesc;
    std::unique_ptr<CTableWnd> m_pTableWnd;
    std::vector<CTable*> m_allTables;
    std::vector<CTable*> m_tables;
    std::set<int> m_selTables;
    int m_nCurTable = 0;
    int m_nDisplayMethod = 1;

private:
    struct Window;
    void UpdateData(bool save);
    void InsertText(const std::string& text);
    void FocusFormula();
    void ShowFormulaErrors(const std::string& errors);
    void ShowCurrentTable();

    // Saves and sets the process-wide cell display first, restores it last.
    std::unique_ptr<CellModeGuard> m_displayGuard;
    std::unique_ptr<Mirelda::DefaultFormulaFunctionFactory> m_pFunctionFactory;
    std::unique_ptr<Mirelda::FormulaCompiler> m_pCompiler;
    ZelkorTable::DictionFactory* m_pDictionFactory;
    std::unique_ptr<Window> m_pWindow;
    std::unique_ptr<CDictionTreeCtrl> m_dictTree;
};

}  // namespace Report
