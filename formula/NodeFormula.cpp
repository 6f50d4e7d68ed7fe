/*
 * Carries one statement line from parsed tree to script: resolve prepares the parts, check judges
 * them and stores the verdict, and the two writers act on that verdict. The stored verdict starts
 * as false, so a line written before check runs comes out as failed. Both writers work through the
 * context: whether the output is a plain statement, a loop or a float row is read from the
 * context's statement info, not from the copy held in this node. Audit mode replaces the plain
 * statement with an audit call and leaves out the float-row handlers.
 */
#include "formula/NodeFormula.h"

#include <ostream>

#include "formula/FloatCode.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaJsText.h"
#include "formula/NodeExpr.h"

namespace Mirelda {

NodeFormula::NodeFormula(std::unique_ptr<Node> statement, std::unique_ptr<NodeSpecialExpr> restriction,
    std::optional<std::string> comment)
    : m_pStatement(std::move(statement)), m_pRestriction(std::move(restriction)), m_comment(std::move(comment))
{
}

// Defined here because the header only forward-declares NodeSpecialExpr, and unique_ptr needs the
// complete type to delete it.
NodeFormula::~NodeFormula() = default;

std::unique_ptr<Node> NodeFormula::resolve(FormulaContext& context)
{
    resolveChild(m_pStatement, context);
    // The returned node is dropped, so the restriction stays the same object through this pass.
    if (m_pRestriction)
        m_pRestriction->resolve(context);
    return nullptr;
}

bool NodeFormula::check(FormulaContext& context, FormulaErrors& errors)
{
    bool ok = !m_pStatement || m_pStatement->check(context, errors);
    // The restriction's check stands left of "&&" so that it runs, and reports its errors, even
    // when the statement has already failed.
    if (m_pRestriction)
        ok = m_pRestriction->check(context, errors) && ok;
    m_bCheckResult = ok;
    return ok;
}

std::string NodeFormula::toString() const
{
    std::string text = textOf(m_pStatement.get()) + textOf(m_pRestriction.get());
    if (m_comment)
        text += "//" + *m_comment;
    return text;
}

void NodeFormula::outputDeclarations(FormulaContext& context, std::ostream& declarations)
{
    if (!m_bCheckResult || !m_pStatement)
        return;
    m_pStatement->outputDeclarations(context, declarations);
    if (!context.isAudit())
        FloatCode::writeStatementHandlers(context, *this, declarations);
}

void NodeFormula::toJavaScript(FormulaContext& context, std::ostream& body)
{
    body << "//" << FormulaJsCommentText(toString()) << '\n';
    if (!m_bCheckResult) {
        body << "//公式错误\n";
        return;
    }
    if (!m_pStatement)
        return;
    const FormulaStatementInfo& info = context.getStatementInfo();
    const bool loop = info.kind == FormulaStatementInfo::KIND_ROW || info.kind == FormulaStatementInfo::KIND_COLUMN;
    if (loop) {
        const char* variable = info.kind == FormulaStatementInfo::KIND_ROW ? "__f_col" : "__f_row";
        const char* count = info.kind == FormulaStatementInfo::KIND_ROW ? "colcount" : "rowcount";
        body << "for(var " << variable << "=1; " << variable << "<=" << info.tableName << '.' << count << "; "
             << variable << "++)\n{\n";
        NodeNumList* numbers = m_pRestriction ? m_pRestriction->getNumbers() : nullptr;
        // An empty list is skipped, as it would write "if()". With the numbers 1 and 3 on a row
        // formula, "=" writes "if(__f_col!=1 && __f_col!=3) continue;" and "<>" writes
        // "if(__f_col==1 || __f_col==3) continue;".
        if (numbers && !numbers->getNumbers().empty()) {
            const bool keep = m_pRestriction->getOperator() == '=';
            body << "\tif(";
            const auto& list = numbers->getNumbers();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i)
                    body << (keep ? " && " : " || ");
                body << variable << (keep ? "!=" : "==") << list[i];
            }
            body << ")\n\t\tcontinue;\n";
        }
        body << '\t';
    } else if (info.kind == FormulaStatementInfo::KIND_FLOAT) {
        body << "\t\t";
    }

    if (context.isAudit()) {
        // An if statement writes an audit call for each of its parts, so it is not wrapped here.
        // The comment reaches those calls through the context as a pointer into m_comment, and is
        // cleared afterwards so that the next statement does not inherit it.
        if (dynamic_cast<NodeIfStmt*>(m_pStatement.get())) {
            context.setComment(m_comment ? m_comment->c_str() : nullptr);
            m_pStatement->toJavaScript(context, body);
            context.setComment(nullptr);
        } else {
            std::vector<std::string> cells;
            m_pStatement->collectAuditCells(context, cells);
            body << "audit.a(";
            m_pStatement->toJavaScript(context, body);
            // The label is the line's comment or, without one, its source text; the cells follow
            // as further arguments, as in "audit.a(code,'label', cell, cell);".
            body << ',' << FormulaJsLiteral(m_comment ? *m_comment : toString(), '\'');
            for (const std::string& cell : cells)
                body << ", " << cell;
            body << ");";
        }
    } else {
        m_pStatement->toJavaScript(context, body);
        body << ';';
    }
    body << '\n';
    if (loop)
        body << "}\n";
}

void NodeFormula::getChildren(std::vector<Node*>& children) const
{
    if (m_pStatement)
        children.push_back(m_pStatement.get());
    if (m_pRestriction)
        children.push_back(m_pRestriction.get());
}

} // namespace Mirelda
