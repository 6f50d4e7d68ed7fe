#include "formula/NodeCell.h"

#include <algorithm>

#include "formula/FormulaContext.h"
#include "formula/FormulaToken.h"
#include "formula/NodeTable.h"
#include "platform/text/Format.h"
#include "table/Table.h"

namespace Mirelda {

NodeCell::NodeCell(std::unique_ptr<Node> table) : m_pTable(std::move(table)) {}

NodeCell::NodeCell(std::unique_ptr<Node> table, int row, int col)
    : m_pTable(std::move(table)), m_nFirstCol(col), m_nFirstRow(row), m_nLastCol(col), m_nLastRow(row),
      m_bSingle(true)
{
}

NodeCell::NodeCell(std::unique_ptr<Node> table, int firstRow, int firstCol, int lastRow, int lastCol)
    : m_pTable(std::move(table)), m_nFirstCol(firstCol), m_nFirstRow(firstRow), m_nLastCol(lastCol),
      m_nLastRow(lastRow)
{
}

NodeCell::~NodeCell() = default;

CTable* NodeCell::findTable(FormulaContext& context) const
{
    return m_pTable ? context.findTable(m_pTable->getName()) : nullptr;
}

std::unique_ptr<Node> NodeCell::resolve(FormulaContext& context)
{
    if (m_pTable) {
        resolveChild(m_pTable, context);
    } else if (CTable* defaultTable = context.getDefaultTable()) {
        m_pTable = std::make_unique<NodeTable>(FormulaLower(defaultTable->GetTableID()));
        m_pTable->setPosition(position());
    }
    if (CTable* table = findTable(context))
        complete(context, table);
    return nullptr;
}

void NodeCell::complete(FormulaContext&, CTable*) {}

bool NodeCell::check(FormulaContext& context, FormulaErrors& errors)
{
    return checkChildren(context, errors);
}

std::string NodeCell::tableToString() const
{
    return m_pTable && m_pTable->isTablePrefix() ? m_pTable->toString() : std::string();
}

bool NodeCell::checkBounds(CTable* table) const
{
    const int rows = table->GetMaxDataRow();
    const int cols = table->GetMaxDataCol();
    auto inside = [](int n, int max) { return n >= 1 && n <= max; };
    return inside(m_nFirstCol, cols) && inside(m_nLastCol, cols) && inside(m_nFirstRow, rows)
        && inside(m_nLastRow, rows);
}

void NodeCell::collectCellCode(FormulaContext&, bool, std::vector<std::string>&) {}

std::string NodeCell::toString() const
{
    if (m_nFirstRow == m_nLastRow && m_nFirstCol == m_nLastCol)
        return tableToString() + Format("[%d,%d]", m_nFirstRow, m_nFirstCol);
    return tableToString() + Format("[%d,%d,%d,%d]", m_nFirstRow, m_nFirstCol, m_nLastRow, m_nLastCol);
}

void NodeCell::getChildren(std::vector<Node*>& children) const
{
    if (m_pTable)
        children.push_back(m_pTable.get());
}

// --- NodeCellByLabel ---------------------------------------------------------

NodeCellByLabel::NodeCellByLabel(std::unique_ptr<Node> table, std::string label, int row, int col)
    : NodeCell(std::move(table), row, col), m_strLabel(std::move(label))
{
}

std::string NodeCellByLabel::toString() const
{
    return tableToString() + "[" + m_strLabel + "]";
}

// --- NodeCellLabelRange ------------------------------------------------------

NodeCellLabelRange::NodeCellLabelRange(std::unique_ptr<Node> table, std::string first, std::string second)
    : NodeCell(std::move(table)), m_strFirst(std::move(first)), m_strSecond(std::move(second))
{
}

void NodeCellLabelRange::complete(FormulaContext& context, CTable* table)
{
    int row = -1, col = -1;
    if (context.findCellByLabel(table, m_strFirst, row, col)) {
        m_nFirstRow = row;
        m_nFirstCol = col;
    }
    row = col = -1;
    if (context.findCellByLabel(table, m_strSecond, row, col)) {
        m_nLastRow = row;
        m_nLastCol = col;
    }
}

std::string NodeCellLabelRange::toString() const
{
    return tableToString() + "[" + m_strFirst + ":" + m_strSecond + "]";
}

// --- NodeCellRowRange --------------------------------------------------------

NodeCellRowRange::NodeCellRowRange(std::unique_ptr<Node> table, int row)
    : NodeCell(std::move(table)), m_nFirst(row), m_nLast(row)
{
    m_bSingle = true;
}

NodeCellRowRange::NodeCellRowRange(std::unique_ptr<Node> table, int first, int last)
    : NodeCell(std::move(table)), m_nFirst(first), m_nLast(last)
{
}

void NodeCellRowRange::complete(FormulaContext&, CTable* table)
{
    m_nFirstCol = 1;
    for (int c = table->GetColumnCount() - 1; c >= 0; --c) {
        if (!table->IsEmptyCol(c)) {
            m_nLastCol = table->PhyColToLogicCol(c + 1);
            break;
        }
    }
    m_nFirstRow = std::min(m_nFirst, m_nLast);
    m_nLastRow = std::max(m_nFirst, m_nLast);
}

bool NodeCellRowRange::checkBounds(CTable* table) const
{
    const int rows = table->GetMaxDataRow();
    return m_nFirst >= 1 && m_nFirst <= rows && m_nLast >= 1 && m_nLast <= rows;
}

std::string NodeCellRowRange::toString() const
{
    if (m_bSingle)
        return tableToString() + Format("[%d]", m_nFirst);
    return tableToString() + Format("[%d-%d]", m_nFirst, m_nLast);
}

// --- NodeCellColRange --------------------------------------------------------

NodeCellColRange::NodeCellColRange(std::unique_ptr<Node> table, int col)
    : NodeCell(std::move(table)), m_nFirst(col), m_nLast(col)
{
    m_bSingle = true;
}

NodeCellColRange::NodeCellColRange(std::unique_ptr<Node> table, int first, int last)
    : NodeCell(std::move(table)), m_nFirst(first), m_nLast(last)
{
}

NodeCellColRange::NodeCellColRange(std::unique_ptr<Node> table, std::string letters)
    : NodeCell(std::move(table)), m_bLetters(true), m_strFirst(std::move(letters))
{
    m_nFirst = m_nLast = CTable::ConvertColLabelToCol(m_strFirst.c_str());
    m_bSingle = true;
}

NodeCellColRange::NodeCellColRange(std::unique_ptr<Node> table, std::string firstLetters,
    std::string lastLetters)
    : NodeCell(std::move(table)), m_bLetters(true), m_strFirst(std::move(firstLetters)),
      m_strLast(std::move(lastLetters))
{
    m_nFirst = CTable::ConvertColLabelToCol(m_strFirst.c_str());
    m_nLast = CTable::ConvertColLabelToCol(m_strLast.c_str());
}

void NodeCellColRange::complete(FormulaContext&, CTable* table)
{
    m_nFirstRow = 1;
    for (int r = table->GetRowCount() - 1; r >= 0; --r) {
        if (!table->IsEmptyRow(r)) {
            m_nLastRow = table->PhyRowToLogicRow(r + 1);
            break;
        }
    }
    // In the written order, not sorted.
    m_nFirstCol = m_nFirst;
    m_nLastCol = m_nLast;
}

bool NodeCellColRange::checkBounds(CTable* table) const
{
    const int cols = table->GetMaxDataCol();
    return m_nFirst >= 1 && m_nFirst <= cols && m_nLast >= 1 && m_nLast <= cols;
}

std::string NodeCellColRange::toString() const
{
    if (m_bLetters) {
        if (m_bSingle)
            return tableToString() + "[" + m_strFirst + "]";
        return tableToString() + "[" + m_strFirst + "-" + m_strLast + "]";
    }
    if (m_bSingle)
        return tableToString() + Format("[*, %d]", m_nFirst);
    return tableToString() + Format("[*, %d-%d]", m_nFirst, m_nLast);
}

} // namespace Mirelda
