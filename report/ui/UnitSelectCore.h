#pragma once

// What the unit selection dialogs and the wizard page share, without a
// window: the selection set and its commands, the unit conditions of
// "UnitCondition.properties" and the query that evaluates one for every
// unit, and the find passes over the keys and names with their cursors.
// Each front-end keeps its controls and only calls in here.
//
// The selection belongs to the front-end (its public member); the core works
// on it by reference. The builder is the caller's and must outlive the core.

#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"
#include "report/unit/ITreeNodeBuilder.h"

class CScriptEngine;
class CompiledScript;
class CTable;
class ILoadTableData;

namespace Report {

// The units a query walks and the loading of one unit's data into the
// tables; implemented over the query module's loader and over the task
// document.
class REPORT_API IUnitQuerySource {
public:
    virtual ~IUnitQuerySource() = default;
    // The unit keys, in the unit manager's order.
    virtual std::vector<std::string> GetUnits() = 0;
    // Clears the tables and loads the unit's data.
    virtual void LoadUnit(const std::string& key) = 0;
};

// The progress window of a query, kept out of the core.
class REPORT_API IUnitQueryProgress {
public:
    virtual ~IUnitQueryProgress() = default;
    virtual void Open(int upper) = 0;
    virtual void SetPos(int position) = 0;
    virtual void Step() = 0;
    // True once Cancel was pressed.
    virtual bool Cancelled() = 0;
    virtual void Close() = 0;
};

// A source over the query module's loader: the manager's units, each loaded
// after the tables were cleared.
class REPORT_API CLoaderQuerySource : public IUnitQuerySource {
public:
    CLoaderQuerySource(ILoadTableData* loader, std::vector<std::string> units)
        : m_pLoader(loader), m_units(std::move(units))
    {
    }
    std::vector<std::string> GetUnits() override { return m_units; }
    void LoadUnit(const std::string& key) override;

private:
    ILoadTableData* m_pLoader;
    std::vector<std::string> m_units;
};

class REPORT_API CUnitSelectCore {
public:
    using Node = ITreeNodeBuilder::Node;

    // Item data of the condition combo.
    enum { kNamedCondition = 0, kFormulaCondition = 1, kBuildCondition = 2 };
    struct ConditionItem {
        std::string text;
        int data;
    };

    enum class QueryResult { Stopped, Empty, CompileError, Cancelled, Done };

    explicit CUnitSelectCore(std::set<std::string>& selection);
    // Frees the script the last query left compiled, in its engine: the
    // engine of a query must outlive the core (a document's engine outlives
    // the dialogs over it) or be cleared first.
    ~CUnitSelectCore();
    CUnitSelectCore(const CUnitSelectCore&) = delete;
    CUnitSelectCore& operator=(const CUnitSelectCore&) = delete;

    void SetBuilder(IUnitTreeBuilder* builder) { m_pBuilder = builder; }
    IUnitTreeBuilder* GetBuilder() const { return m_pBuilder; }
    std::set<std::string>& Selection() { return m_selection; }
    // The builder's nodes (none without a builder).
    std::vector<Node*> AllNodes() const;

    // Selection commands; empty keys never enter the set.
    void SelectAll();
    void ClearAll();
    void Invert();
    // The keys of the root nodes and of their direct children.
    std::set<std::string> FirstTwoLevelKeys() const;
    // selection := first two levels minus selection.
    void InvertSecondLevel();
    // "已选择%d个单位".
    std::string CountText() const;

    // Reads "UnitCondition.properties" of the task folder (missing: none)
    // and makes the combo items: "......" first, then one per stored entry
    // in key order, "<name>" or, for an empty name, the formula itself.
    void LoadConditions(const std::string& taskDir);
    const std::vector<ConditionItem>& GetConditionItems() const { return m_items; }
    // The stored formula of a name; empty when absent.
    std::string NamedCondition(const std::string& name) const;
    // The condition a query runs: the typed text when no item is selected
    // (index < 0), else the item's. "<name>" (all leading "<" and trailing
    // ">" removed) takes the stored formula. Shows "单位条件不能为空" and
    // gives Empty for an empty typed or looked-up condition; Stopped for
    // "......" or an empty item; Done otherwise.
    QueryResult ResolveCondition(int index, const std::string& itemText, int itemData, const std::string& typed,
                                 std::string& condition) const;

    // The script a condition compiles to: "bFlag = false;\n" + the test of
    // "IF <condition> then <tableId>[a1] = 10" (made strict: only the
    // boolean true passes) + "{bFlag = true;} bFlag;\n", before
    // PredealScript. False when the formula compiler reported errors
    // (the script is still given).
    static bool BuildQueryScript(const std::string& condition, const std::vector<CTable*>& tables,
                                 const std::string& tableId, std::string& script);
    // Evaluates the condition for every unit of the source; the units whose
    // script gives the boolean true become the selection. A script that does
    // not compile shows "公式错：\n" + its text; a cancel puts the former
    // selection back. Neither changes the selection. The compiled script is
    // kept for the next query of the same condition and cover table over the
    // same table objects in the same engine, not cleared since (a query is
    // run again after the data changed; the tables' design does not change
    // while units are selected). One that does not compile is compiled, and
    // shown, every time.
    QueryResult RunQuery(const std::string& condition, const std::vector<CTable*>& tables, const std::string& tableId,
                         CScriptEngine& engine, IUnitQuerySource& source, IUnitQueryProgress* progress);

    // Find: a fresh copy of the nodes, both cursors 0, the key pass open.
    void StartFind();
    bool IsFindStarted() const { return m_bFindStarted; }
    // The whole-word pass of the key search starts from the name cursor
    // (the query module's dialog) rather than from the key cursor.
    void SetWholeWordFromNameCursor(bool on) { m_bWholeWordFromNameCursor = on; }
    // The key pass, then the name pass; the index of the found node in the
    // copy, or -1. A pattern Boost refuses shows "查找内容不是有效的正则表达式:
    // %s" and searches nothing.
    int FindNext(const std::string& text, bool matchCase, bool wholeWord, bool down);
    const std::vector<Node*>& FindNodes() const { return m_findNodes; }
    bool IsCodePassOpen() const { return m_bCodePass; }

private:
    // The script of the last query that compiled, and what it was made of.
    // The engine is known to be the one it was compiled in, not cleared
    // since, while its global object holds the marker property of that
    // compilation: a name no script can write (scripts are lower-cased), a
    // number no other compilation in the process gets.
    struct CompiledQuery {
        CScriptEngine* engine = nullptr;
        CompiledScript* script = nullptr;
        std::string marker;
        int serial = 0;
        std::string condition;
        std::string tableId;
        std::vector<CTable*> tables;
    };
    CompiledScript* ReusableQuery(const std::string& condition, const std::vector<CTable*>& tables,
                                  const std::string& tableId, CScriptEngine& engine);
    bool IsQueryEngineIntact() const;
    void ForgetQuery();

    int FindPass(const std::string& text, bool matchCase, bool wholeWord, bool down, bool byName, bool& bad);

    std::set<std::string>& m_selection;
    IUnitTreeBuilder* m_pBuilder = nullptr;
    std::vector<ConditionItem> m_items;
    std::vector<std::pair<std::string, std::string>> m_conditions;
    std::vector<Node*> m_findNodes;
    int m_nCodeCursor = 0;
    int m_nNameCursor = 0;
    bool m_bCodePass = true;
    bool m_bFindStarted = false;
    bool m_bWholeWordFromNameCursor = false;
    CompiledQuery m_query;
};

}  // namespace Report
