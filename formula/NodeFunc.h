#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaStatementInfo.h"
#include "formula/Node.h"

namespace Mirelda {

class FormulaFunction;

// The arguments of a call.
class MIRELDA_API NodeFuncParams : public Node {
public:
    NodeFuncParams() = default;
    void add(std::unique_ptr<Node> argument) { m_arguments.push_back(std::move(argument)); }
    const std::vector<std::unique_ptr<Node>>& getArguments() const { return m_arguments; }
    std::size_t size() const { return m_arguments.size(); }
    FormulaFunction* getFunction() const { return m_pFunction; }
    void setFunction(FormulaFunction* function) { m_pFunction = function; }
    std::vector<std::unique_ptr<Node>>& arguments() { return m_arguments; }

    // Resolves each argument in order; a condition argument with the
    // condition flag set.
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    // The arguments joined by ", ".
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;

private:
    std::vector<std::unique_ptr<Node>> m_arguments;
    FormulaFunction* m_pFunction = nullptr;  // not owned
};

// A call of a function of the compiler's function table.
class MIRELDA_API NodeFunc : public Node {
public:
    // params null: a call written with empty parentheses.
    NodeFunc(std::string name, std::unique_ptr<NodeFuncParams> params);
    ~NodeFunc() override;

    const std::string& getFuncName() const { return m_strName; }
    NodeFuncParams* getParams() const { return m_pParams.get(); }
    FormulaFunction* getFunction() const { return m_pFunction; }

    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    // The function must exist; a call with arguments must give as many as
    // it takes, and a single cell where the function asks for one.
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    // The function's return type; 0 when no function of that name exists.
    int getType() const override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // A call of the JavaScript name; a range argument gives one argument per cell.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    // A call is not linear in an aggregate that it holds.
    bool hasAggregateDivisor() const override;

    // The argument at the position, or null.
    Node* argument(std::size_t position) const;

    // The node the parser builds for a call: by exact name "flt", the float
    // aggregates, "month" and "codemean" get their own classes, any other
    // name and every call without arguments a plain NodeFunc.
    static std::unique_ptr<NodeFunc> create(std::string name, std::unique_ptr<NodeFuncParams> params);

protected:
    std::string m_strName;
    std::unique_ptr<NodeFuncParams> m_pParams;
    FormulaFunction* m_pFunction = nullptr;  // not owned
};

// codemean(cell): the name of the dictionary code held in a cell.
class MIRELDA_API NodeFuncCodeMean : public NodeFunc {
public:
    NodeFuncCodeMean(std::string name, std::unique_ptr<NodeFuncParams> params);
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    // The argument's first cell must take its input from a dictionary.
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    // Loads the cell's dictionary into the call's variable.
    void outputDeclarations(FormulaContext& context, std::ostream& declarations) override;
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    // "_var_dict_", the call's number in its parse, "_", the number of such
    // calls made in the process.
    const std::string& variableName() const { return m_strVariable; }

private:
    std::string m_strVariable;
    unsigned m_nSerial;
};

// month(table, offset): the same table in another period.
class MIRELDA_API NodeFuncMonth : public NodeFunc {
public:
    using NodeFunc::NodeFunc;
    // One argument: the default table is put before it; a bare name as the
    // first of two becomes a table.
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    // The first argument must be a table.
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string getName() const override;
};

// flt(cell): a float formula over each float row of the cell's template.
class MIRELDA_API NodeFuncFlt : public NodeFunc {
public:
    using NodeFunc::NodeFunc;
    // Makes the statement a float formula over the cell's template row.
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    // The column of the float row under the cursor.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    // The float-row object and the column.
    void collectAuditCells(FormulaContext& context, std::vector<std::string>& cells) override;
    bool hasAggregateDivisor() const override { return false; }
};

// fltsum, fltmax, fltmin, fltavg, fltcount (value, optional condition).
class MIRELDA_API NodeFuncFltAgg : public NodeFunc {
public:
    enum { AGG_SUM = 0, AGG_MAX = 1, AGG_MIN = 2, AGG_AVG = 3, AGG_COUNT = 4 };

    NodeFuncFltAgg(std::string name, std::unique_ptr<NodeFuncParams> params);
    // The aggregate kind lies in the kind field; the float table and row
    // are found by the check.
    FormulaStatementInfo& getAggregateInfo() { return m_info; }
    const FormulaStatementInfo& getAggregateInfo() const { return m_info; }
    int getAggregateKind() const { return m_nKind; }

    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    // Its cells must be single cells of one float row; it holds no other
    // float function.
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    // Its variable; inside an incremental handler, one row's contribution.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    void collectFltAggregates(std::vector<Node*>& aggregates) override;
    bool hasAggregateDivisor() const override { return false; }

    // "_var_", the JavaScript name, "_", the aggregate's number in its parse.
    std::string variableName() const;
    // "table_row" of its float row.
    std::string floatKey() const;
    Node* value() const { return argument(0); }
    Node* condition() const { return argument(1); }

private:
    FormulaStatementInfo m_info;
    int m_nKind;
    int m_nNumber = 0;
};

} // namespace Mirelda
