#pragma once

// Dialog 11002 "多维分析": an advanced (cross) analysis over the open task
// without a saved query design. Toolbar 586 picks the classification
// indicators (the guide, dialog 588), the statistic indicators, the
// condition and the units, runs the analysis, charts the shown table and
// saves it as an Excel file. Before a run the table window shows the
// template's expressions, after it the cross result.
//
// A run reads every chosen unit through the task tables: it takes place
// inside one unit data guard of the document, so the current unit's edits
// are saved first (or nothing runs) and its data come back afterwards.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/analysis/pivot/AdvAnalysisQuery.h"

class CQuorbinDoc;
class CScriptDataSource;
class CScriptEngine;
class CTable;
class CTableWnd;
class Config;
class IUnitManager;
class IUnitTreeBuilder;
class QDialog;
class QWidget;
namespace ZelkorTable {
class DictionFactory;
}

namespace Quarne {

class CDlgAdvAnalysis {
public:
    explicit CDlgAdvAnalysis(QWidget* parent = nullptr);
    virtual ~CDlgAdvAnalysis();
    CDlgAdvAnalysis(const CDlgAdvAnalysis&) = delete;
    CDlgAdvAnalysis& operator=(const CDlgAdvAnalysis&) = delete;

    // The open task's parts, given by the opener; nothing is owned. The
    // document guards the run and gives the current task tables.
    void SetDocument(CQuorbinDoc* document);
    std::vector<CTable*> m_tables;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    IUnitManager* m_pUnitManager = nullptr;
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    CScriptDataSource* m_pScriptDataSource = nullptr;
    CScriptEngine* m_pScriptEngine = nullptr;

    int DoModal();
    // Makes the window, its bar and the table window (OnInitDialog) without
    // showing it.
    QDialog* Create();
    QDialog* GetWindow() const;
    // The toolbar's commands; false for no handler.
    bool RunCommand(unsigned id);

    CAdvAnalysisQuery& GetQuery() { return m_query; }
    CTable* GetTable() const { return m_pTable.get(); }
    CTableWnd* GetTableWnd() const { return m_pTableWnd.get(); }
    const std::set<std::string>& GetUnits() const { return m_units; }
    Config& GetSettings() { return *m_pSettings; }

    void OnClassIndicators();  // 294
    void OnStatIndicators();   // 296
    void OnRun();              // 40614
    void OnCondition();        // 293
    void OnUnits();            // 295
    void OnChart();            // 298
    void OnExport();           // 299

    // When set, answers DoModal after Create in place of the event loop.
    inline static int (*s_pRunner)(CDlgAdvAnalysis& dialog) = nullptr;

protected:
    // The indicator choice of 296: true with the chosen items, each a table
    // ID followed by the field name in square brackets ("T02[B2]").
    virtual bool SelectScalars(std::vector<std::string>& chosen);

private:
    struct Window;
    void OnInitDialog();
    void RefreshTables();
    // Lays the shown table out as the template of the choices.
    void Preview();
    void ShowTable(std::unique_ptr<CTable> table);

    QWidget* m_pParent;
    CQuorbinDoc* m_pDocument = nullptr;
    CAdvAnalysisQuery m_query;
    std::unique_ptr<Config> m_pSettings;
    std::set<std::string> m_units;
    std::unique_ptr<CTable> m_pTable;
    std::unique_ptr<CTableWnd> m_pTableWnd;
    std::unique_ptr<Window> m_pWindow;
};

// Gives the task document's 40622 its dialog (DlgAdvAnalysis.cpp).
void InstallAdvAnalysisCommand();

}  // namespace Quarne
