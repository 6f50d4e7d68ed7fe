/*
 * Turns cell references into corners of logical row and column numbers, and those into JavaScript.
 * resolve settles the table node and lets complete fill in corners that depend on the table; check
 * tests the bounds, scans the stored cells for the statement's numeric flag and records the
 * statement's kind; collectCellCode then writes one term per cell. The passes must run in that
 * order, since code generation reads the corners and the float flag the earlier ones left. Row and
 * column references leave one coordinate open as a loop variable.
 */
#include "formula/NodeCell.h"

#include <algorithm>
#include <ostream>

#include "formula/CellFormulaManager.h"
#include "formula/FloatCode.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaToken.h"
#include "formula/FormulaJsText.h"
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

// Null without a table node. The lookup goes by the node's name and is repeated on each call, so
// it follows a table node that resolve has replaced.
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
        // The new node takes over the reference's position, so an error it reports points at the
        // reference.
        m_pTable->setPosition(position());
    }
    // A table that is not found is no error yet: the corners stay as they are, and check reports
    // it.
    if (CTable* table = findTable(context))
        complete(context, table);
    return nullptr;
}

void NodeCell::complete(FormulaContext&, CTable*) {}

bool NodeCell::check(FormulaContext& context, FormulaErrors& errors)
{
    if (!m_pTable) {
        addError(errors, "无效的单元格引用：: " + toString());
        return false;
    }
    // The table node has reported its own failure by now; returning here avoids a second error
    // about the same table.
    if (!m_pTable->check(context, errors))
        return false;
    CTable* table = findTable(context);
    if (!table) {
        addError(errors, "单元格引用没有指向有效的表: " + toString());
        return false;
    }
    FormulaStatementInfo& info = context.getStatementInfo();
    bool ok = checkBounds(table);
    if (!ok) {
        addError(errors, "单元格引用错误: " + toString());
    } else {
        scanCells(context, table);
    }

    if (ok && context.isFloatFunction()) {
        if (!isSingleCell()) {
            addError(errors, "浮动行聚集函数只能引用单个单元格: " + toString());
            ok = false;
        } else if (table->IsFloatTemplRow(table->LogicRowToPhyRow(m_nFirstRow) - 1)) {
            m_bFloatCell = true;
            const std::string name = m_pTable->getName();
            // The first float cell fixes the float row for the whole statement. After t01[5,2], a
            // reference to t01[5,3] passes, while t01[6,2] or a cell of another table is refused.
            if (!info.floatTable) {
                // Points into this node's tree, so the statement must outlive any use of the info.
                info.floatTable = m_pTable.get();
                info.tableName = name;
                info.floatRow = m_nFirstRow;
            } else if (info.tableName != name || info.floatRow != m_nFirstRow) {
                addError(errors, "浮动行函数不能引用多个浮动行: " + toString());
                ok = false;
            }
        }
    }

    const int kind = formulaKind();
    if (kind != FormulaStatementInfo::KIND_PLAIN) {
        const int other = kind == FormulaStatementInfo::KIND_ROW ? FormulaStatementInfo::KIND_COLUMN
                                                                 : FormulaStatementInfo::KIND_ROW;
        // The kind set by earlier references of the same statement decides: once a row reference
        // has passed, a column reference is an error, and the other way round.
        if (info.kind == other) {
            addError(errors, "行列不能在公式中同时引用: " + toString());
            ok = false;
        } else if (ok) {
            // A failed reference leaves the kind alone. Among those that pass, the last one
            // checked decides tableName.
            info.kind = kind;
            info.tableName = m_pTable->getName();
        }
    }
    return ok;
}

void NodeCell::scanCells(FormulaContext& context, CTable* table) const
{
    // The corners may be written either way round: [5,4,2,1] is scanned as rows 2 to 5 and columns
    // 1 to 4. The minus one turns a physical number counted from 1 into the index from 0 that the
    // table calls take.
    const int firstRow = table->LogicRowToPhyRow(std::min(m_nFirstRow, m_nLastRow)) - 1;
    const int lastRow = table->LogicRowToPhyRow(std::max(m_nFirstRow, m_nLastRow)) - 1;
    const int firstCol = table->LogicColToPhyCol(std::min(m_nFirstCol, m_nLastCol)) - 1;
    const int lastCol = table->LogicColToPhyCol(std::max(m_nFirstCol, m_nLastCol)) - 1;
    if (firstRow < 0 || lastRow < 0 || firstCol < 0 || lastCol < 0)
        return;
    FormulaStatementInfo& info = context.getStatementInfo();
    CCellFormulaManager* registry = CCellFormulaManager::GetInstance();
    // Audit formulas are not entered in the registry; for them the scan serves the numeric flag
    // alone.
    const bool record = registry->IsEnable() && !context.isAudit();
    // The flag is already set and nothing is to be recorded, so the walk could add nothing.
    if (info.numeric && !record)
        return;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            // Such cells neither make the statement numeric nor enter the registry.
            if (!cell || !cell->IsStore() || !cell->IsEffective())
                continue;
            if (cell->IsNumeric())
                info.numeric = true;
            // Recording has to visit the whole rectangle. Without it, the first numeric cell
            // settles the flag and ends the scan.
            if (record)
                registry->AddCell(table, r, c, context.registryFormulaId());
            else if (info.numeric)
                return;
        }
    }
}

void NodeCell::toJavaScript(FormulaContext& context, std::ostream& body)
{
    std::vector<std::string> cells;
    collectCellCode(context, false, cells);
    if (cells.size() == 1) {
        body << cells.front();
        return;
    }
    // With cells a and b, a call receives "a, b" as separate arguments; elsewhere the same
    // reference becomes "(a + b)", one value that fits into any expression.
    if (context.isArgumentList()) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            body << (i ? ", " : "") << cells[i];
        return;
    }
    body << '(';
    for (std::size_t i = 0; i < cells.size(); ++i)
        body << (i ? " + " : "") << cells[i];
    body << ')';
}

void NodeCell::collectAuditCells(FormulaContext& context, std::vector<std::string>& cells)
{
    collectCellCode(context, true, cells);
}

std::string NodeCell::tableToString() const
{
    // A table node not marked as a written prefix is left out, which keeps messages close to what
    // the user typed.
    return m_pTable && m_pTable->isTablePrefix() ? m_pTable->toString() : std::string();
}

bool NodeCell::checkBounds(CTable* table) const
{
    const int rows = table->GetMaxDataRow();
    const int cols = table->GetMaxDataCol();
    // Both corners are tested in full because neither has to be the smaller one. A corner still at
    // -1, as after a label that was not found, fails here too.
    auto inside = [](int n, int max) { return n >= 1 && n <= max; };
    return inside(m_nFirstCol, cols) && inside(m_nLastCol, cols) && inside(m_nFirstRow, rows)
        && inside(m_nLastRow, rows);
}

namespace {

// The row index comes first. Row 3 and column 4 end in .cells[3][4], or in ._cells[3][4] for an
// audit.
std::string NodeCellCode(const std::string& table, bool forAudit, int row, int col)
{
    std::string code = FormulaJsTableRef(table);
    code += forAudit ? "._cells[" : ".cells[";
    code += std::to_string(row);
    code += "][";
    code += std::to_string(col);
    code += ']';
    return code;
}

} // namespace

void NodeCell::collectCellCode(FormulaContext& context, bool forAudit, std::vector<std::string>& cells)
{
    const std::string table = m_pTable ? m_pTable->getName() : std::string();
    if (m_bFloatCell && isSingleCell()) {
        // A float row's cell: values only, as the event under way reads them.
        if (!forAudit)
            cells.push_back(FloatCode::floatCellCode(context, m_nFirstCol));
        // For an audit the list stays as it was, so a float cell does not appear among the audit
        // call's arguments.
        return;
    }
    if (isSingleCell()) {
        cells.push_back(NodeCellCode(table, forAudit, m_nFirstRow, m_nFirstCol));
        return;
    }
    // From the lower to the higher number whichever way the corners were written.
    const int firstRow = std::min(m_nFirstRow, m_nLastRow), lastRow = std::max(m_nFirstRow, m_nLastRow);
    const int firstCol = std::min(m_nFirstCol, m_nLastCol), lastCol = std::max(m_nFirstCol, m_nLastCol);
    // A corner that was never filled in is -1 and would otherwise end up as an index in the
    // script.
    if (firstRow < 0 || firstCol < 0)
        return;
    // Row by row: [1,1,2,2] gives the cells 1,1 then 1,2 then 2,1 then 2,2.
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int j = firstCol; j <= lastCol; ++j)
            cells.push_back(NodeCellCode(table, forAudit, i, j));
    }
}

std::string NodeCell::toString() const
{
    // Goes by the corners, not by m_bSingle: [2,3,2,3] prints as [2,3], yet getType still answers
    // 1 for it, so it cannot be the target of an assignment.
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
        // A corner is taken over only when its label is found; otherwise it keeps -1 and
        // checkBounds rejects the reference.
        m_nFirstRow = row;
        m_nFirstCol = col;
    }
    // Cleared so that the second lookup starts like the first, not from its result.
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
    // Single here means one row, not one cell. getType therefore answers 3, and [2] may stand on
    // the left of an assignment, with __f_col choosing the cell.
    m_bSingle = true;
}

NodeCellRowRange::NodeCellRowRange(std::unique_ptr<Node> table, int first, int last)
    : NodeCell(std::move(table)), m_nFirst(first), m_nLast(last)
{
}

void NodeCellRowRange::complete(FormulaContext&, CTable* table)
{
    m_nFirstCol = 1;
    // Searches backwards for the last column that is not empty. The index c counts from 0, so c +
    // 1 goes into the conversion: index 6 is physical column 7. If every column is empty,
    // m_nLastCol stays -1.
    for (int c = table->GetColumnCount() - 1; c >= 0; --c) {
        if (!table->IsEmptyCol(c)) {
            m_nLastCol = table->PhyColToLogicCol(c + 1);
            break;
        }
    }
    m_nFirstRow = std::min(m_nFirst, m_nLast);
    m_nLastRow = std::max(m_nFirst, m_nLast);
}

void NodeCellRowRange::collectCellCode(FormulaContext&, bool forAudit, std::vector<std::string>& cells)
{
    const std::string table = m_pTable ? m_pTable->getName() : std::string();
    const char* member = forAudit ? "._cells[" : ".cells[";
    // The members keep the written order for toString, so the bounds are sorted here: [3-1] still
    // gives rows 1, 2 and 3. The script around these terms has to define __f_col.
    for (int i = std::min(m_nFirst, m_nLast); i <= std::max(m_nFirst, m_nLast); ++i)
        cells.push_back(table + member + std::to_string(i) + "][__f_col]");
}

bool NodeCellRowRange::checkBounds(CTable* table) const
{
    // The column corners are left out on purpose of the rule: the reference names rows only, and
    // an empty table may have left the last column at -1.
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
    // As with a single row, this makes getType answer 3, so one whole column can be assigned to.
    m_bSingle = true;
}

NodeCellColRange::NodeCellColRange(std::unique_ptr<Node> table, int first, int last)
    : NodeCell(std::move(table)), m_nFirst(first), m_nLast(last)
{
}

NodeCellColRange::NodeCellColRange(std::unique_ptr<Node> table, std::string letters)
    : NodeCell(std::move(table)), m_bLetters(true), m_strFirst(std::move(letters))
{
    // Converted once, here; the letters are kept for toString. A result below 1 or past the last
    // column is caught by checkBounds.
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
    // The same backward search as for rows, now for the last row that is not empty; m_nLastRow
    // stays -1 if there is none.
    for (int r = table->GetRowCount() - 1; r >= 0; --r) {
        if (!table->IsEmptyRow(r)) {
            m_nLastRow = table->PhyRowToLogicRow(r + 1);
            break;
        }
    }
    // In the written order, not sorted.
    m_nFirstCol = m_nFirst;
    // scanCells sorts the corners itself, so a reference written from high to low is still scanned
    // in full.
    m_nLastCol = m_nLast;
}

void NodeCellColRange::collectCellCode(FormulaContext&, bool forAudit, std::vector<std::string>& cells)
{
    const std::string table = m_pTable ? m_pTable->getName() : std::string();
    const char* member = forAudit ? "._cells[__f_row][" : ".cells[__f_row][";
    // The row is the open coordinate: [*,2-3] ends in .cells[__f_row][2] and .cells[__f_row][3],
    // and [*,3-2] gives the same two terms in the same order.
    for (int i = std::min(m_nFirst, m_nLast); i <= std::max(m_nFirst, m_nLast); ++i)
        cells.push_back(table + member + std::to_string(i) + "]");
}

bool NodeCellColRange::checkBounds(CTable* table) const
{
    const int cols = table->GetMaxDataCol();
    return m_nFirst >= 1 && m_nFirst <= cols && m_nLast >= 1 && m_nLast <= cols;
}

std::string NodeCellColRange::toString() const
{
    // Letters come back as letters, so a message shows [a-b] and not column numbers the user never
    // wrote.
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
