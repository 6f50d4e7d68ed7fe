#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/Node.h"

namespace Mirelda {

// A string constant, lower case as the scanner gives it.
class MIRELDA_API NodeConstString : public Node {
public:
    explicit NodeConstString(std::string text) : m_strText(std::move(text)) {}
    const std::string& getText() const { return m_strText; }
    std::string toString() const override;
    // A double-quoted literal that gives the script the text as held.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;

private:
    std::string m_strText;
};

class MIRELDA_API NodeConstNumber : public Node {
public:
    explicit NodeConstNumber(double value) : m_dValue(value) {}
    double getValue() const { return m_dValue; }
    // Six decimals, trailing zeros and a trailing point removed (C locale).
    std::string toString() const override;
    void toJavaScript(FormulaContext& context, std::ostream& body) override;

private:
    double m_dValue;
};

class MIRELDA_API NodeNumList : public Node {
public:
    NodeNumList() = default;
    void add(int number) { m_numbers.push_back(number); }
    const std::vector<int>& getNumbers() const { return m_numbers; }
    std::string toString() const override;

private:
    std::vector<int> m_numbers;
};

// Arithmetic: "+", "-", "*", "/", "%"; a sign has no left operand.
class MIRELDA_API NodeAExpr : public Node {
public:
    NodeAExpr(int op, std::unique_ptr<Node> left, std::unique_ptr<Node> right);
    int getOperator() const { return m_nOperator; }
    Node* getLeft() const { return m_pLeft.get(); }
    Node* getRight() const { return m_pRight.get(); }
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // A division goes through formula_div, which gives 0 for a zero divisor.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    // Not linear in the aggregates: a product of two operands that hold
    // aggregates, a division or remainder by one, or a remainder of one.
    bool hasAggregateDivisor() const override;

private:
    int m_nOperator;
    std::unique_ptr<Node> m_pLeft;
    std::unique_ptr<Node> m_pRight;
};

// "=": an assignment in calculation mode outside conditions, else a test.
class MIRELDA_API NodeEQExpr : public Node {
public:
    NodeEQExpr(std::unique_ptr<Node> left, std::unique_ptr<Node> right);
    Node* getLeft() const { return m_pLeft.get(); }
    Node* getRight() const { return m_pRight.get(); }
    bool isAssignment() const { return m_bAssignment; }
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    int getType() const override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // An assignment; an equality test, tolerant over numeric cells; in the
    // incremental float handlers, the change of the right side added.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    // An assignment looks at its right side; a test holding an aggregate is
    // not linear.
    bool hasAggregateDivisor() const override;

private:
    std::unique_ptr<Node> m_pLeft;
    std::unique_ptr<Node> m_pRight;
    bool m_bAssignment = true;
};

// Comparisons ("<", ">" as characters, TOKEN_NE, TOKEN_LE, TOKEN_GE), "and",
// "or", and the negation TOKEN_NOT, which has no right operand.
//
// A run "a and b and c ..." (or "or") is one node: left, right, then the
// further operands, meaning ((left op right) op further[0]) op ... It reads,
// checks and writes as the nested nodes would, but every pass walks it in a
// loop, so a condition of thousands of tests is no deeper than one of two.
class MIRELDA_API NodeLogicExpr : public Node {
public:
    NodeLogicExpr(int op, std::unique_ptr<Node> left, std::unique_ptr<Node> right);
    int getOperator() const { return m_nOperator; }
    Node* getLeft() const { return m_pLeft.get(); }
    Node* getRight() const { return m_pRight.get(); }
    // Whether "this op operand" extends this node: "and" and "or" only.
    bool isChain(int op) const;
    void appendOperand(std::unique_ptr<Node> operand) { m_further.push_back(std::move(operand)); }
    const std::vector<std::unique_ptr<Node>>& getFurther() const { return m_further; }
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // Tolerant "<>", "<=" and ">=" over numeric cells; "<" and ">" strict.
    // A run is written nested as its operators group, "((a && b) && c)",
    // up to kNestedRun operands; a longer one, which the nested form would
    // take past the script parser's nesting limit, as "(a && b && c ...)",
    // which groups the same.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    bool hasAggregateDivisor() const override;

    static constexpr std::size_t kNestedRun = 1000;

private:
    int m_nOperator;
    std::unique_ptr<Node> m_pLeft;
    std::unique_ptr<Node> m_pRight;
    std::vector<std::unique_ptr<Node>> m_further;
};

class MIRELDA_API NodeIfStmt : public Node {
public:
    NodeIfStmt(std::unique_ptr<Node> condition, std::unique_ptr<Node> thenPart, std::unique_ptr<Node> elsePart);
    Node* getCondition() const { return m_pCondition.get(); }
    Node* getThen() const { return m_pThen.get(); }
    Node* getElse() const { return m_pElse.get(); }
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // if(condition){then}else{else}; in audit mode each part is an audit
    // call with the condition's and the part's cells.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    bool hasAggregateDivisor() const override;

private:
    std::unique_ptr<Node> m_pCondition;
    std::unique_ptr<Node> m_pThen;
    std::unique_ptr<Node> m_pElse;
};

// A restriction block such as {row=1,3} or {cols<>2}.
class MIRELDA_API NodeSpecialExpr : public Node {
public:
    // op: '=' or TOKEN_NE.
    NodeSpecialExpr(std::string keyword, int op, std::unique_ptr<NodeNumList> numbers);
    const std::string& getKeyword() const { return m_strKeyword; }
    int getOperator() const { return m_nOperator; }
    NodeNumList* getNumbers() const { return m_pNumbers.get(); }
    bool isRow() const { return m_bRow; }
    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;

private:
    std::string m_strKeyword;
    int m_nOperator;
    std::unique_ptr<NodeNumList> m_pNumbers;
    bool m_bRow = false;
};

} // namespace Mirelda
