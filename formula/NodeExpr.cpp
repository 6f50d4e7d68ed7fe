/*
 * Resolves, checks and writes as JavaScript the constants, operators, IF statements and row or
 * column limits of a formula. Operator nodes bracket their own output, so the tree's grouping
 * survives without any rule of precedence. Whether "=" assigns or compares is settled in resolve
 * and kept in the node; the statement's numeric flag, set while cells are checked, switches
 * comparisons to a tolerance of 0.000001. Code generation therefore relies on resolve and check
 * having run before it with the same context settings.
 */
#include "formula/NodeExpr.h"

#include <charconv>
#include <ostream>

#include "formula/FloatCode.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaJsText.h"
#include "formula/FormulaToken.h"

namespace Mirelda {

std::string NodeConstString::toString() const
{
    return "\"" + m_strText + "\"";
}

void NodeConstString::toJavaScript(FormulaContext&, std::ostream& body)
{
    // toString would put quotes round the text without changing anything in it; the script needs a
    // proper literal.
    body << FormulaJsLiteral(m_strText, '"');
}

void NodeConstNumber::toJavaScript(FormulaContext&, std::ostream& body)
{
    body << toString();
}

std::string NodeConstNumber::toString() const
{
    // Large enough for any finite double: fixed notation needs at most a sign, 309 digits, the
    // point and 6 decimals, 317 characters in all.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, m_dValue, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    // Trailing zeros go, then a bare point: 2.500000 becomes 2.5 and 100.000000 becomes 100, since
    // the loop stops at the point. Digits past the sixth decimal are rounded away, in the script
    // as well, because toJavaScript writes this text: 0.0000004 comes out as 0.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string NodeNumList::toString() const
{
    std::string text;
    for (std::size_t i = 0; i < m_numbers.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(m_numbers[i]);
    }
    return text;
}

// --- NodeAExpr ---------------------------------------------------------------

NodeAExpr::NodeAExpr(int op, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    : m_nOperator(op), m_pLeft(std::move(left)), m_pRight(std::move(right))
{
}

std::unique_ptr<Node> NodeAExpr::resolve(FormulaContext& context)
{
    resolveChild(m_pLeft, context);
    resolveChild(m_pRight, context);
    return nullptr;
}

bool NodeAExpr::check(FormulaContext& context, FormulaErrors& errors)
{
    return checkChildren(context, errors);
}

std::string NodeAExpr::toString() const
{
    // The brackets show how the parser grouped the operands: a+b*c reads (a+(b*c)).
    return "(" + textOf(m_pLeft.get()) + static_cast<char>(m_nOperator) + textOf(m_pRight.get()) + ")";
}

void NodeAExpr::toJavaScript(FormulaContext& context, std::ostream& body)
{
    // A range among the operands must now come out as one sum, not as a list with commas. The flag
    // is not put back here, so a caller that writes further arguments has to set it again.
    context.setArgumentList(false);
    // Division becomes a call with exactly two arguments, which is another reason why a range may
    // not spread into a list here.
    if (m_nOperator == '/') {
        body << "formula_div(";
        if (m_pLeft)
            m_pLeft->toJavaScript(context, body);
        body << ", ";
        if (m_pRight)
            m_pRight->toJavaScript(context, body);
        body << ')';
        return;
    }
    body << '(';
    if (m_pLeft)
        m_pLeft->toJavaScript(context, body);
    body << static_cast<char>(m_nOperator);
    if (m_pRight)
        m_pRight->toJavaScript(context, body);
    body << ')';
}

bool NodeAExpr::hasAggregateDivisor() const
{
    // A case found deeper down counts whatever this node's own operator is.
    if ((m_pLeft && m_pLeft->hasAggregateDivisor()) || (m_pRight && m_pRight->hasAggregateDivisor()))
        return true;
    const bool left = FloatCode::holdsAggregate(m_pLeft.get());
    const bool right = FloatCode::holdsAggregate(m_pRight.get());
    // These are the forms where adding a row's new part less its old one, as NodeEQExpr writes it,
    // would miss the recomputed value. With 2 and 3 summed, 10/(2+3) is 2, which is not 10/2 +
    // 10/3. An aggregate divided by a plain value splits up correctly and does not count.
    switch (m_nOperator) {
    case '*': return left && right;
    case '/': return right;
    case '%': return left || right;
    default: return false;
    }
}

void NodeAExpr::getChildren(std::vector<Node*>& children) const
{
    if (m_pLeft)
        children.push_back(m_pLeft.get());
    if (m_pRight)
        children.push_back(m_pRight.get());
}

// --- NodeEQExpr --------------------------------------------------------------

NodeEQExpr::NodeEQExpr(std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    : m_pLeft(std::move(left)), m_pRight(std::move(right))
{
}

std::unique_ptr<Node> NodeEQExpr::resolve(FormulaContext& context)
{
    // Decided now because NodeIfStmt holds the condition flag only while it resolves its
    // condition; by the time of check it is off again. In an audit every "=" compares.
    m_bAssignment = !context.isAudit() && !context.isCondition();
    resolveChild(m_pLeft, context);
    resolveChild(m_pRight, context);
    return nullptr;
}

bool NodeEQExpr::check(FormulaContext& context, FormulaErrors& errors)
{
    bool ok = checkChildren(context, errors);
    // Type 3 covers a single cell and also one whole row or column such as [2]; a range has type 1
    // and is refused.
    if (m_bAssignment && (!m_pLeft || m_pLeft->getType() != 3)) {
        addError(errors, "赋值语句左边必须是单元格引用: " + toString());
        ok = false;
    }
    return ok;
}

void NodeEQExpr::toJavaScript(FormulaContext& context, std::ostream& body)
{
    context.setArgumentList(false);
    auto write = [&](Node* node) {
        if (node)
            node->toJavaScript(context, body);
    };
    if (m_bAssignment) {
        if (context.getEventFlag(FloatCode::ON_CHANGE) || context.getEventFlag(FloatCode::ON_DELETE)) {
            // The new contribution of the float row less the old one.
            body << '(';
            write(m_pLeft.get());
            body << "+= ";
            // The right side is written twice from the same tree, giving (target+= new - old). The
            // flag has to be off again before the second writing, or both halves would be the new
            // part. In JavaScript += binds more weakly than the minus, so the difference is what
            // gets added.
            context.setEventFlag(FloatCode::NEW_PART, true);
            write(m_pRight.get());
            context.setEventFlag(FloatCode::NEW_PART, false);
            body << " - ";
            write(m_pRight.get());
            body << ')';
            return;
        }
        body << '(';
        write(m_pLeft.get());
        body << "= ";
        write(m_pRight.get());
        body << ')';
        return;
    }
    // Results of binary fractions rarely match exactly: 0.1+0.2 differs from 0.3 by about 5.6e-17.
    // The tolerance lets them count as equal, while text is compared with plain ==.
    if (context.getStatementInfo().numeric) {
        body << "(formula_abs(";
        write(m_pLeft.get());
        body << '-';
        write(m_pRight.get());
        body << ")<=0.000001)";
        return;
    }
    body << '(';
    write(m_pLeft.get());
    body << " == ";
    write(m_pRight.get());
    body << ')';
}

bool NodeEQExpr::hasAggregateDivisor() const
{
    // The target is merely written to, so the right side alone decides. For a comparison, holding
    // an aggregate anywhere is enough, as its result does not change in step with the sum.
    if (m_bAssignment)
        return m_pRight && m_pRight->hasAggregateDivisor();
    return FloatCode::holdsAggregate(this);
}

int NodeEQExpr::getType() const
{
    // An assignment answers with the type of its target, a comparison always with 1.
    if (!m_bAssignment)
        return 1;
    return m_pLeft ? m_pLeft->getType() : 0;
}

std::string NodeEQExpr::toString() const
{
    return textOf(m_pLeft.get()) + "=" + textOf(m_pRight.get());
}

void NodeEQExpr::getChildren(std::vector<Node*>& children) const
{
    if (m_pLeft)
        children.push_back(m_pLeft.get());
    if (m_pRight)
        children.push_back(m_pRight.get());
}

// --- NodeLogicExpr -----------------------------------------------------------

NodeLogicExpr::NodeLogicExpr(int op, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    : m_nOperator(op), m_pLeft(std::move(left)), m_pRight(std::move(right))
{
}

bool NodeLogicExpr::isChain(int op) const
{
    // Further operands may join this node only under the same AND or OR: a AND b AND c fits into
    // one node, a AND b OR c does not. The right operand must be there first, as the further ones
    // follow it.
    return op == m_nOperator && (op == TOKEN_AND || op == TOKEN_OR) && m_pRight;
}

std::unique_ptr<Node> NodeLogicExpr::resolve(FormulaContext& context)
{
    resolveChild(m_pLeft, context);
    resolveChild(m_pRight, context);
    for (std::unique_ptr<Node>& operand : m_further)
        resolveChild(operand, context);
    return nullptr;
}

bool NodeLogicExpr::check(FormulaContext& context, FormulaErrors& errors)
{
    return checkChildren(context, errors);
}

std::string NodeLogicExpr::toString() const
{
    if (m_nOperator == TOKEN_NOT)
        return "(NOT " + textOf(m_pLeft.get()) + ")";
    const char* op = "";
    switch (m_nOperator) {
    case '<': op = "<"; break;
    case '>': op = ">"; break;
    case TOKEN_NE: op = "<>"; break;
    case TOKEN_LE: op = "<="; break;
    case TOKEN_GE: op = ">="; break;
    case TOKEN_OR: op = " OR "; break;
    case TOKEN_AND: op = " AND "; break;
    default: break;
    }
    // One opening bracket per operator, each closed after its operand. Four operands joined by AND
    // read (((a AND b) AND c) AND d), the same text that nested nodes of two would give.
    std::string text(m_further.size() + 1, '(');
    text += textOf(m_pLeft.get());
    text += op;
    text += textOf(m_pRight.get());
    text += ')';
    for (const std::unique_ptr<Node>& operand : m_further) {
        text += op;
        text += textOf(operand.get());
        text += ')';
    }
    return text;
}

void NodeLogicExpr::toJavaScript(FormulaContext& context, std::ostream& body)
{
    context.setArgumentList(false);
    auto write = [&](Node* node) {
        if (node)
            node->toJavaScript(context, body);
    };
    if (m_nOperator == TOKEN_NOT) {
        body << "!(";
        write(m_pLeft.get());
        body << ')';
        return;
    }
    if (context.getStatementInfo().numeric && m_pLeft && m_pRight) {
        // The operators that depend on equality get the tolerance; "<", ">", AND and OR fall
        // through to the plain form below.
        switch (m_nOperator) {
        case TOKEN_NE:
            body << "(formula_abs(";
            write(m_pLeft.get());
            body << '-';
            write(m_pRight.get());
            body << ")>= 0.000001)";
            return;
        case TOKEN_LE:
        case TOKEN_GE: {
            // Both operators share one form once the sides are named: a<=b and b>=a each become
            // ((b>a) || formula_abs(b-a)<= 0.000001). Each operand is written twice, so nested
            // comparisons grow quickly.
            Node* larger = m_nOperator == TOKEN_LE ? m_pRight.get() : m_pLeft.get();
            Node* smaller = m_nOperator == TOKEN_LE ? m_pLeft.get() : m_pRight.get();
            body << "((";
            write(larger);
            body << '>';
            write(smaller);
            body << ") || formula_abs(";
            write(larger);
            body << '-';
            write(smaller);
            body << ")<= 0.000001)";
            return;
        }
        default:
            break;
        }
    }
    const char* op = "";
    switch (m_nOperator) {
    case '<': op = "<"; break;
    case '>': op = ">"; break;
    case TOKEN_NE: op = "!="; break;
    case TOKEN_LE: op = "<="; break;
    case TOKEN_GE: op = ">="; break;
    case TOKEN_OR: op = " || "; break;
    case TOKEN_AND: op = " && "; break;
    default: break;
    }
    // The operand count is the further ones plus left and right. Short runs are bracketed pair by
    // pair, ((a && b) && c); longer ones get one pair, (a && b && c), so bracket depth does not
    // grow with the run. && and || are associative, so the value is the same. Without further
    // operands both ways write the same text.
    const bool nested = m_further.size() + 2 <= kNestedRun;
    body << std::string(nested ? m_further.size() + 1 : 1, '(');
    write(m_pLeft.get());
    body << op;
    write(m_pRight.get());
    if (nested)
        body << ')';
    for (const std::unique_ptr<Node>& operand : m_further) {
        body << op;
        write(operand.get());
        if (nested)
            body << ')';
    }
    if (!nested)
        body << ')';
}

bool NodeLogicExpr::hasAggregateDivisor() const
{
    return FloatCode::holdsAggregate(this);
}

void NodeLogicExpr::getChildren(std::vector<Node*>& children) const
{
    if (m_pLeft)
        children.push_back(m_pLeft.get());
    if (m_pRight)
        children.push_back(m_pRight.get());
    for (const std::unique_ptr<Node>& operand : m_further)
        children.push_back(operand.get());
}

// --- NodeIfStmt --------------------------------------------------------------

NodeIfStmt::NodeIfStmt(std::unique_ptr<Node> condition, std::unique_ptr<Node> thenPart,
    std::unique_ptr<Node> elsePart)
    : m_pCondition(std::move(condition)), m_pThen(std::move(thenPart)), m_pElse(std::move(elsePart))
{
}

std::unique_ptr<Node> NodeIfStmt::resolve(FormulaContext& context)
{
    // Set for the condition alone: outside an audit, in IF a=1 THEN b=2 the first "=" compares and
    // the second assigns.
    context.setCondition(true);
    resolveChild(m_pCondition, context);
    context.setCondition(false);
    resolveChild(m_pThen, context);
    resolveChild(m_pElse, context);
    return nullptr;
}

bool NodeIfStmt::check(FormulaContext& context, FormulaErrors& errors)
{
    // The branches go first because all parts share one statement info. The kind and table they
    // record stay; the numeric flag does not. With a text cell a and a numeric cell b, IF a="x"
    // THEN b=1 therefore still compares a with plain ==.
    bool ok = !m_pThen || m_pThen->check(context, errors);
    if (m_pElse)
        ok = m_pElse->check(context, errors) && ok;
    // The numeric flag that remains is the condition's.
    context.getStatementInfo().numeric = false;
    if (m_pCondition)
        ok = m_pCondition->check(context, errors) && ok;
    return ok;
}

std::string NodeIfStmt::toString() const
{
    std::string text = "IF " + textOf(m_pCondition.get()) + " THEN " + textOf(m_pThen.get());
    if (m_pElse)
        text += " ELSE " + m_pElse->toString();
    return text;
}

namespace {

// One branch of an IF: an assignment, or in audit mode an audit call with
// the condition's cells and the branch's.
void IfStmtBranch(FormulaContext& context, Node* branch, const std::string& message,
    const std::vector<std::string>& conditionCells, std::ostream& body)
{
    if (!context.isAudit()) {
        branch->toJavaScript(context, body);
        body << ';';
        return;
    }
    std::vector<std::string> cells;
    branch->collectAuditCells(context, cells);
    // The call has the form audit.a(result,'message', condition cells, branch cells). With "="
    // resolved for an audit, the first argument is the outcome of a comparison and nothing is
    // assigned.
    body << "audit.a(";
    branch->toJavaScript(context, body);
    body << ',' << FormulaJsLiteral(message, '\'');
    for (const std::string& cell : conditionCells)
        body << ", " << cell;
    for (const std::string& cell : cells)
        body << ", " << cell;
    body << ");";
}

} // namespace

void NodeIfStmt::toJavaScript(FormulaContext& context, std::ostream& body)
{
    std::vector<std::string> conditionCells;
    // Gathered once and passed to both branches, so either audit call names the cells that led to
    // it.
    if (m_pCondition && context.isAudit())
        m_pCondition->collectAuditCells(context, conditionCells);
    // The statement's own comment serves as the message; without one, its source text does.
    const std::string message = context.getComment() ? std::string(context.getComment()) : toString();
    body << "if(";
    if (m_pCondition)
        m_pCondition->toJavaScript(context, body);
    body << "){";
    if (m_pThen)
        IfStmtBranch(context, m_pThen.get(), message, conditionCells, body);
    body << '}';
    if (m_pElse) {
        body << "else{";
        IfStmtBranch(context, m_pElse.get(), message, conditionCells, body);
        body << '}';
    }
}

bool NodeIfStmt::hasAggregateDivisor() const
{
    // An aggregate in the condition or in either branch is enough, since a change of the sum can
    // switch branches.
    return FloatCode::holdsAggregate(this);
}

void NodeIfStmt::getChildren(std::vector<Node*>& children) const
{
    if (m_pCondition)
        children.push_back(m_pCondition.get());
    if (m_pThen)
        children.push_back(m_pThen.get());
    if (m_pElse)
        children.push_back(m_pElse.get());
}

// --- NodeSpecialExpr ---------------------------------------------------------

NodeSpecialExpr::NodeSpecialExpr(std::string keyword, int op, std::unique_ptr<NodeNumList> numbers)
    : m_strKeyword(std::move(keyword)), m_nOperator(op), m_pNumbers(std::move(numbers))
{
}

std::unique_ptr<Node> NodeSpecialExpr::resolve(FormulaContext&)
{
    // Compared as it stands, so the keyword must arrive in lower case. check relies on this flag
    // and would take "row" for an unknown keyword if resolve had not run.
    m_bRow = m_strKeyword == "row" || m_strKeyword == "rows";
    return nullptr;
}

bool NodeSpecialExpr::check(FormulaContext& context, FormulaErrors& errors)
{
    const bool col = m_strKeyword == "col" || m_strKeyword == "cols";
    if (!m_bRow && !col) {
        addError(errors, "无法认识的行列限制关键字：" + m_strKeyword);
        return false;
    }
    // The kind comes from references checked earlier, so they must be checked before this node. A
    // row formula has its rows fixed and runs over columns, so {col=3,4} can limit it and {row=1}
    // cannot; a column formula is the reverse. A plain statement passes with either keyword.
    const int kind = context.getStatementInfo().kind;
    if (kind == FormulaStatementInfo::KIND_ROW && m_bRow) {
        addError(errors, "行公式只能在列限制：" + toString());
        return false;
    }
    if (kind == FormulaStatementInfo::KIND_COLUMN && col) {
        addError(errors, "列公式只能在行限制：" + toString());
        return false;
    }
    return true;
}

std::string NodeSpecialExpr::toString() const
{
    return "{" + m_strKeyword + "=" + textOf(m_pNumbers.get()) + "}";
}

void NodeSpecialExpr::getChildren(std::vector<Node*>& children) const
{
    if (m_pNumbers)
        children.push_back(m_pNumbers.get());
}

} // namespace Mirelda
