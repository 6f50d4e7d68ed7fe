/*
 * Turns a parsed name into a table, a labelled cell or a whole column, and reports names that
 * match nothing. NodeCellIdentifier::resolve hands back the replacing node, or null to stay in the
 * tree. An identifier still there when the checks run adds the error itself, so resolution has to
 * come before the check.
 */
#include "formula/NodeTable.h"

#include <ostream>

#include "formula/FormulaContext.h"
#include "formula/FormulaJsText.h"
#include "formula/NodeCell.h"
#include "table/Table.h"

namespace Mirelda {

bool NodeTable::check(FormulaContext& context, FormulaErrors& errors)
{
    if (context.findTable(m_strName))
        return true;
    addError(errors, "引用不存在的表: " + m_strName);
    return false;
}

void NodeTable::toJavaScript(FormulaContext&, std::ostream& body)
{
    body << FormulaJsTableRef(m_strName);
}

NodeCellIdentifier::NodeCellIdentifier(std::unique_ptr<Node> prefix, std::string name)
    : m_pPrefix(std::move(prefix)), m_strName(std::move(name))
{
}

std::unique_ptr<Node> NodeCellIdentifier::resolve(FormulaContext& context)
{
    // The prefix is resolved first because its name selects the table searched below.
    resolveChild(m_pPrefix, context);

    std::unique_ptr<Node> replacement;
    if (isTablePrefix()) {
        // Written before "[": the name of a table.
        replacement = std::make_unique<NodeTable>(m_strName);
        replacement->setTablePrefix(true);
        replacement->setPosition(position());
        return replacement;
    }

    // An unknown table gives null here, and the identifier stays in place with its prefix for the
    // error text.
    CTable* table = m_pPrefix ? context.findTable(m_pPrefix->getName()) : context.getDefaultTable();
    if (!table)
        return nullptr;
    int row = -1, col = -1;
    // Labels are tried before column letters, so a cell labelled "a" hides column a of its table.
    if (context.findCellByLabel(table, m_strName, row, col)) {
        replacement = std::make_unique<NodeCellByLabel>(std::move(m_pPrefix), m_strName, row, col);
    } else if (CTable::ConvertColLabelToCol(m_strName.c_str()) > 0) {
        // Column letters: the whole column (a column formula).
        replacement = std::make_unique<NodeCellColRange>(std::move(m_pPrefix), m_strName);
    } else {
        return nullptr;
    }
    // The position is passed on before the further resolve, so nodes made there can take it over.
    replacement->setPosition(position());
    if (std::unique_ptr<Node> further = replacement->resolve(context))
        replacement = std::move(further);
    return replacement;
}

bool NodeCellIdentifier::check(FormulaContext& context, FormulaErrors& errors)
{
    (void)context;
    addError(errors, "无效的名称：" + toString());
    return false;
}

std::string NodeCellIdentifier::toString() const
{
    return textOf(m_pPrefix.get()) + "[" + m_strName + "]";
}

void NodeCellIdentifier::getChildren(std::vector<Node*>& children) const
{
    if (m_pPrefix)
        children.push_back(m_pPrefix.get());
}

} // namespace Mirelda
