#pragma once

// Dialog 450 "审核结果" of a batch audit: the audited units as a tree
// (CAuditResultLeftView) beside a coloured report of the selected unit's
// errors and warnings (CAuditResultTextView), optionally with the current
// values of the cells each message names. The report prints and saves as
// RTF.
//
// Cell values are read inside one unit data guard that the dialog opens
// before the first value and closes with itself, so the document's unit
// and tables are as before once it ends; within one report each table is
// loaded once per unit.

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QTextCharFormat>
#include <QTextEdit>
#include <QWidget>

#include "client/tableviews/KeepOpenDialog.h"
#include "script/AuditResult.h"

class CFhBaseDoc;
class CTable;
class CUnitDataGuard;
class CDlgAuditResult;
class CallBackUnitSorter;
class IUnitTreeBuilder;
class QCheckBox;
class QTextDocument;
class QTimer;
class QTreeWidgetItem;
namespace Report {
class CUnitTree;
}

namespace Quarne {

// Errors plus warnings over all the unit's results.
int CountUnitMessages(const CUnitAuditResult& unit);

// The values of the cells that messages name, for the unit being written.
// A table is loaded for a unit only when it does not hold that unit yet
// (Reset forgets what the tables hold: at the start of each report).
class CAuditCellValues {
public:
    explicit CAuditCellValues(CFhBaseDoc* document);
    ~CAuditCellValues();
    CAuditCellValues(const CAuditCellValues&) = delete;
    CAuditCellValues& operator=(const CAuditCellValues&) = delete;

    // False when the document's current unit could not be put aside (the
    // user cancelled saving its edits): no value is read then.
    bool Open();
    void Reset() { m_loaded.clear(); }
    // "ID[row, col] = value" with the value quoted for text and date cells,
    // each piece followed by the separator; a reference to a table the
    // document lacks, or outside it, gives an empty value.
    std::string Format(const std::string& unitKey, const AuditCellRef& cell, const char* separator);
    // The same piece at the end of out.
    void AppendTo(std::string& out, const std::string& unitKey, const AuditCellRef& cell, const char* separator);
    // How many tables were loaded so far (the tests count reloads).
    int GetLoadCount() const { return m_nLoads; }

private:
    CFhBaseDoc* m_pDocument;
    std::unique_ptr<CUnitDataGuard> m_pGuard;
    bool m_bRefused = false;
    std::map<CTable*, std::string> m_loaded;
    int m_nLoads = 0;
};

class CAuditResultTextView : public QTextEdit {
public:
    explicit CAuditResultTextView(QWidget* parent = nullptr);

    void SetOptions(int errors, int warnings, int values);
    // Box 1508: a heading for every unit and the report over the whole list.
    void SetAllUnits(bool on) { m_bAllUnits = on; }
    void SetDocument(CFhBaseDoc* document) { m_pDocument = document; }
    void SetCellValues(CAuditCellValues* values) { m_pValues = values; }
    // The report's lines are all written at once (the cell values read
    // then); a document of the first of them shows at once, and one of all
    // of them, written in steps of the event loop, replaces it when complete,
    // so that a long report shows without waiting for Qt's document to take
    // every line.
    void ShowUnits(const std::list<CUnitAuditResult*>& units);
    // Puts the lines still waiting into the document: before anything reads
    // the whole report (export, print).
    void FinishReport();
    // Drops the lines still waiting (the document is about to be replaced).
    void StopFilling();
    // How many lines the document takes at once, and then at each step.
    void SetFillSteps(std::size_t first, std::size_t step)
    {
        m_nFirstLines = first;
        m_nStepLines = step;
    }
    // The message line and, with values shown, the line of its cells.
    std::string MessageLines(const std::string& prefix, const CAuditResult::AuditInfo& info);
    const std::string& GetCurrentUnitKey() const { return m_strCurrentKey; }

    // The title of an audit result as the audit pane shows it.
    static std::string ResultTitle(CFhBaseDoc* document, const std::string& tableID);

    QTextCharFormat m_oddFormat;
    QTextCharFormat m_countFormat;
    QTextCharFormat m_evenFormat;
    QTextCharFormat m_tableFormat;
    QTextCharFormat m_unitFormat;

private:
    int m_nErrors = 1;
    int m_nWarnings = 1;
    int m_nValues = 0;
    bool m_bAllUnits = false;
    CFhBaseDoc* m_pDocument = nullptr;
    CAuditCellValues* m_pValues = nullptr;
    std::string m_strCurrentKey;

    struct PendingLine {
        QString text;
        const QTextCharFormat* format;
    };
    void AppendPending(std::size_t count);
    void ShowReport(QTextDocument* report);
    std::vector<PendingLine> m_pending;
    std::size_t m_nNextPending = 0;
    std::size_t m_nFirstLines = 200;
    std::size_t m_nStepLines = 2000;
    QTimer* m_pFillTimer = nullptr;
    QTextDocument* m_pComplete = nullptr;  // the whole report while it is written
};

class CAuditResultLeftView : public QWidget {
public:
    explicit CAuditResultLeftView(QWidget* parent = nullptr);
    ~CAuditResultLeftView() override;

    void SetDocument(CFhBaseDoc* document) { m_pDocument = document; }
    void SetTextView(CAuditResultTextView* view) { m_pTextView = view; }
    // While it answers true (box 1508 checked) a selection shows nothing.
    void SetAllUnitsQuery(bool (*query)(void*), void* owner)
    {
        m_allUnits = query;
        m_pOwner = owner;
    }
    void SetResults(const std::list<CUnitAuditResult*>& units);
    void ShowUnitOfItem(QTreeWidgetItem* item);
    CUnitAuditResult* FindUnit(const std::string& key) const;
    Report::CUnitTree& GetTree() { return *m_pTree; }

    // The sorter of the tree's siblings; installed by the unit views.
    static CallBackUnitSorter* (*s_pNewSorter)(CFhBaseDoc* document);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CAuditResultTextView* m_pTextView = nullptr;
    std::unique_ptr<Report::CUnitTree> m_pTree;
    std::unique_ptr<IUnitTreeBuilder> m_pBuilder;
    std::set<std::string> m_keys;
    std::map<std::string, CUnitAuditResult*> m_units;
    CFhBaseDoc* m_pDocument = nullptr;
    std::list<CUnitAuditResult*> m_list;
    bool (*m_allUnits)(void*) = nullptr;
    void* m_pOwner = nullptr;
};

// Enter and Escape leave the report open.
class CAuditResultDialog : public CKeepOpenDialog {
public:
    explicit CAuditResultDialog(CDlgAuditResult& request, QWidget* parent = nullptr);
    ~CAuditResultDialog() override;

    bool OnInitDialog();
    void RefreshText();
    void ApplyNodeFilter();
    void ShowAllUnits();
    void OnExport();
    void OnPrint();
    void OnOnlyErrors();

    CAuditResultLeftView* GetLeftView() const { return m_pLeftView; }
    CAuditResultTextView* GetTextView() const { return m_pTextView; }
    const std::list<CUnitAuditResult*>& GetShownUnits() const { return m_shownUnits; }
    CAuditCellValues& GetCellValues() { return *m_pValues; }

private:
    void ReadControls();
    std::string FormatCellValues(const std::string& unitKey, const CAuditResult::AuditInfo& info);

    std::list<CUnitAuditResult*> m_shownUnits;
    std::list<CUnitAuditResult*> m_allUnits;
    CAuditResultLeftView* m_pLeftView = nullptr;
    CAuditResultTextView* m_pTextView = nullptr;
    CFhBaseDoc* m_pDocument;
    int m_nWarnings = 0;
    int m_nErrors = 0;
    int m_nValues = 0;
    int m_nOnlyErrors = 0;
    std::string m_strScheme = "默认公式方案";
    QTextCharFormat m_plainFormat;
    std::unique_ptr<CAuditCellValues> m_pValues;
    QCheckBox* m_pAllUnitsBox = nullptr;
    QCheckBox* m_pWarningsBox = nullptr;
    QCheckBox* m_pErrorsBox = nullptr;
    QCheckBox* m_pValuesBox = nullptr;
    QCheckBox* m_pOnlyErrorsBox = nullptr;
};

// The runner of CDlgAuditResult: the dialog, maximised and modal.
int RunAuditResultDialog(CDlgAuditResult& request);

}  // namespace Quarne
