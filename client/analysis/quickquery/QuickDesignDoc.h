#pragma once

// The design document of a quick query: the two-row design table (filter
// row 0 with the task's dimensions, output row 1 with the result columns,
// CQueryTable), the totals flag and the user's extra condition. From them it
// makes one report template "Quick" "快速查询" with its condition and the
// common script that loads the task's dictionaries: a list of columns, or,
// when the first output node is a coded dimension, a layout grouped by the
// dictionary's levels with total and subtotal rows. The template runs in the
// quick query's result view, or is saved as an ordinary query template.
//
// Values chosen for a dimension become regular-expression tests that match
// a value whole (a code also takes the codes that begin with it), with
// every character that means something in a pattern escaped, so that no
// stored value can leave the literal. The extra condition is joined in
// parentheses and can only narrow what the design selects.
//
// Every change of the design tells the document's views with hint 2414; the
// design pane runs the query again.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/analysis/results/DesignQueryDoc.h"

class CTable;

namespace Quarne {

class CQueryTable;
class QuickProperties;

class CQuickDesignDoc : public CDesignQueryDoc {
public:
    static constexpr long kRunQueryHint = 2414;

    // Reads the task folder's "QuickQuery.config" and puts every dimension
    // of it into the filter row.
    explicit CQuickDesignDoc(CQuorbinDoc* task);
    ~CQuickDesignDoc() override;

    // The design table, so that the base operations work on it.
    CTable* GetCurrentTable() override;
    CQueryTable* GetDesignTable() const { return m_pDesignTable.get(); }

    // Fills the target with the template and the script with its condition
    // and common script; 0 (nothing changed) for an empty output row.
    int PrepareQuery(CTable* target, CTaskScript* script, int* dimensionColumns, std::vector<int>* columnTypes);
    // The template writer: the prepared template alone, with its script.
    int WriteBookFile(const std::string& path) override;

    // 40519 and 40517.
    void OnToggleTotals();
    void OnQueryCondition();
    // 40485: a ".template" under "查询/模板/", only with an output row.
    bool CanSave() const;

    int GetTotals() const { return m_nTotals; }
    const std::string& GetExtraCondition() const { return m_strExtraCondition; }
    void SetExtraCondition(const std::string& text) { m_strExtraCondition = text; }

    // The pieces of the generation, each over the task's dictionaries and
    // units.
    struct DimensionColumns {
        int count = 0;        // e: columns the leading dimensions take
        int firstMeasure = 0; // m: index of the first indicator
        std::vector<int> codeLengths;
        std::vector<QuickProperties*> nodes;  // the node of each column
    };
    DimensionColumns ExpandDimensionColumns(const std::vector<QuickProperties*>& nodes);
    std::string MakeNodeCondition(const std::vector<QuickProperties*>& nodes);
    std::string MakeDictionaryScript();
    // The layouts; each gives the dimension column count and column types.
    void MakeListTemplate(CTable* target, int& dimensionColumns, std::vector<int>& columnTypes);
    void MakeGroupedTemplate(CTable* target, int& dimensionColumns, std::vector<int>& columnTypes);
    // The layout and the generated condition.
    std::string BuildTemplate(CTable* target, int& dimensionColumns, std::vector<int>& columnTypes);

    // Hint 2414 to every view.
    void NotifyDesignChanged();

protected:
    // The extra condition's formula generator (mode 2); IDOK with the text.
    virtual int RunConditionGenerator(std::string& condition);

private:
    std::unique_ptr<CQueryTable> m_pDesignTable;
    int m_nTotals = 1;
    std::string m_strExtraCondition;
    std::string m_strDictionaryScript;
};

// A value as an alternative of a regular-expression literal.
std::string EscapePatternValue(const std::string& value);

}  // namespace Quarne
