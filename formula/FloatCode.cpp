/*
 * Writes the JavaScript that keeps formulas over float rows up to date: loops that compute
 * aggregates over all rows, change and delete handlers for single statements, and handlers that
 * rerun the remaining statements of a float table. Nodes print themselves through toJavaScript
 * with the shared context, so the writers set the statement info or an event flag there before a
 * node prints and reset it afterwards. A cell's text from floatCellCode depends on those flags,
 * which lets one expression tree yield different code for each event.
 */
#include "formula/FloatCode.h"

#include <map>
#include <ostream>

#include "formula/FormulaContext.h"
#include "formula/FormulaJsText.h"
#include "formula/NodeExpr.h"
#include "formula/NodeFormula.h"
#include "formula/NodeFunc.h"
#include "table/Table.h"

namespace Mirelda {

namespace FloatCode {

namespace {

// Declares the two variables that the loops and handlers written next refer to, so it has to come
// before them in the output.
void FloatRowHead(std::ostream& out, const char* indent, const std::string& table, int row)
{
    out << indent << "var " << FLOAT_TABLE << "= " << FormulaJsTableRef(table) << ";\n";
    out << indent << "var " << FLOAT_ROW << '=' << FLOAT_TABLE << ".getFloatRow(" << row << ");\n";
}

void FloatChangeHead(std::ostream& out)
{
    // Using the list's own length as the index appends the handler and keeps those already there.
    // The first parameter has the name of the outer row variable and hides it, so the body works
    // on the row object passed in.
    out << FLOAT_ROW << ".onCellValueChanged[" << FLOAT_ROW << ".onCellValueChanged.length]= function("
        << FLOAT_ROW << ", row, col, oldValue) \n";
}

void FloatDeleteHead(std::ostream& out)
{
    // Unlike the change handler, this function receives no row object, just the deleted row's
    // values.
    out << FLOAT_ROW << ".onDelRow[" << FLOAT_ROW << ".onDelRow.length]= function(values) \n";
}

std::vector<NodeFuncFltAgg*> FloatAggregatesOf(Node* node)
{
    std::vector<Node*> found;
    if (node)
        node->collectFltAggregates(found);
    std::vector<NodeFuncFltAgg*> aggregates;
    for (Node* each : found) {
        // Collected nodes of another type are dropped; a null node gives an empty list.
        if (auto* aggregate = dynamic_cast<NodeFuncFltAgg*>(each))
            aggregates.push_back(aggregate);
    }
    return aggregates;
}

// The update of one aggregate inside its block's loop.
void FloatAggregateUpdate(FormulaContext& context, NodeFuncFltAgg& aggregate, std::ostream& body)
{
    // A copy, because the next line overwrites the context's info; the condition and the value
    // must print under the aggregate's own info.
    const FormulaStatementInfo statement = context.getStatementInfo();
    context.setStatementInfo(aggregate.getAggregateInfo());
    const std::string v = aggregate.variableName();
    body << "\t\t//" << FormulaJsCommentText(aggregate.toString()) << '\n';
    Node* test = aggregate.condition();
    if (test) {
        body << "\t\tif(";
        test->toJavaScript(context, body);
        body << ")\n\t\t{\n\t";
    }
    body << "\t\t";
    auto value = [&] {
        if (Node* number = aggregate.value())
            number->toJavaScript(context, body);
    };
    switch (aggregate.getAggregateKind()) {
    case NodeFuncFltAgg::AGG_MAX:
    case NodeFuncFltAgg::AGG_MIN:
        // The first row that reaches its update replaces the start value.
        body << "var tmpvalue = ";
        value();
        // The count test matters when no value beats the start value 0: for the maximum of -4 and
        // -2, the first row sets -4 and the second -2, where a plain comparison would leave 0.
        body << ";\n\t\t\tif(" << v << "_count==0 || tmpvalue "
             << (aggregate.getAggregateKind() == NodeFuncFltAgg::AGG_MAX ? '>' : '<') << ' ' << v << ")\n";
        body << "\t\t\t\t" << v << "= tmpvalue;\n";
        body << "\t\t\t" << v << "_count++;\n";
        break;
    case NodeFuncFltAgg::AGG_AVG:
        body << v << "+= ";
        value();
        // Gathers just the sum and the count here; the division follows after the loop, in
        // writeAggregateBlocks.
        body << ";\n\t\t\t" << v << "_count++;\n";
        break;
    case NodeFuncFltAgg::AGG_COUNT:
        body << v << "++;\n";
        break;
    default:
        body << v << " += ";
        value();
        body << ";\n";
        break;
    }
    if (test)
        body << "\t\t}\n";
    body << '\n';
    context.setStatementInfo(statement);
}

// Linear in the aggregates, which are all sums over one float row.
bool FloatIncremental(NodeFormula& statement, const std::vector<NodeFuncFltAgg*>& aggregates)
{
    auto* assignment = dynamic_cast<NodeEQExpr*>(statement.getStatement());
    if (!assignment || !assignment->isAssignment() || aggregates.empty())
        return false;
    for (NodeFuncFltAgg* aggregate : aggregates) {
        if (aggregate->getAggregateKind() != NodeFuncFltAgg::AGG_SUM
            || aggregate->floatKey() != aggregates.front()->floatKey())
            return false;
    }
    // A result divided by an aggregate cannot be corrected by a difference: when a sum goes from
    // 10 to 20, 100 / sum falls from 10 to 5, which the added 10 alone does not tell.
    return !assignment->hasAggregateDivisor();
}

} // namespace

bool holdsAggregate(const Node* node)
{
    if (!node)
        return false;
    std::vector<Node*> found;
    // The cast is needed because collectFltAggregates is not a const method.
    const_cast<Node*>(node)->collectFltAggregates(found);
    return !found.empty();
}

std::string floatCellCode(const FormulaContext& context, int col)
{
    const std::string cell = std::string(FLOAT_ROW) + "[" + std::to_string(col) + "]";
    // Take column 3. On a change, the old part reads oldValue if column 3 is the one that changed
    // and the row's cell otherwise, as the other columns kept their values. On a delete, the new
    // part is 0 and the old part is values[3-1], since values counts from 0. With neither flag
    // set, the plain cell is used; the change flag wins over the delete flag.
    const bool newPart = context.getEventFlag(NEW_PART);
    if (context.getEventFlag(ON_CHANGE))
        return newPart ? cell : "(col == " + std::to_string(col) + " ? oldValue : " + cell + ")";
    if (context.getEventFlag(ON_DELETE))
        return newPart ? std::string("0") : "values[" + std::to_string(col) + "-1]";
    return cell;
}

void writeAggregateBlocks(FormulaContext& context, const std::vector<std::unique_ptr<NodeFormula>>& statements,
    std::ostream& body)
{
    struct Block {
        std::vector<NodeFormula*> formulas;
        std::vector<NodeFuncFltAgg*> aggregates;
    };
    // Float statements and aggregates with the same key share one loop; a statement on row 5 of
    // table T1 has the key "T1_5". The blocks come out in the order of the key texts, not of the
    // statements.
    std::map<std::string, Block> blocks;
    for (const auto& statement : statements) {
        if (!statement->getCheckResult())
            continue;
        const FormulaStatementInfo& info = statement->getStatementInfo();
        if (info.kind == FormulaStatementInfo::KIND_FLOAT)
            blocks[info.tableName + "_" + std::to_string(info.floatRow)].formulas.push_back(statement.get());
        for (NodeFuncFltAgg* aggregate : FloatAggregatesOf(statement->getStatement()))
            blocks[aggregate->floatKey()].aggregates.push_back(aggregate);
    }
    const FormulaStatementInfo saved = context.getStatementInfo();
    for (auto& [key, block] : blocks) {
        std::string table;
        int row = 0;
        // A block comes into being when something is added to one of its lists, so without
        // aggregates there is at least one formula and front() is valid.
        if (!block.aggregates.empty()) {
            table = block.aggregates.front()->getAggregateInfo().tableName;
            row = block.aggregates.front()->getAggregateInfo().floatRow;
        } else {
            table = block.formulas.front()->getStatementInfo().tableName;
            row = block.formulas.front()->getStatementInfo().floatRow;
        }
        body << "{\n";
        for (NodeFuncFltAgg* aggregate : block.aggregates) {
            const std::string v = aggregate->variableName();
            // Starting from 0 means that an aggregate over no rows, or with no row meeting its
            // condition, ends as 0.
            body << '\t' << v << "=0;\n\tvar " << v << "_count=0;\n\n";
        }
        FloatRowHead(body, "\t", table, row);
        body << "\tfor(" << FLOAT_ROW << ".row=1;" << FLOAT_ROW << ".row <= " << FLOAT_ROW << ".rowCount; "
             << FLOAT_ROW << ".row++)\n\t{\n";
        body << "\t\tif(" << FLOAT_ROW << ".isLKX) continue;\n\n";
        // The row's float statements come before the aggregate updates, so that the aggregates
        // take in the values just assigned in that row.
        for (NodeFormula* formula : block.formulas) {
            context.setStatementInfo(formula->getStatementInfo());
            body << "\t\t";
            formula->toJavaScript(context, body);
        }
        for (NodeFuncFltAgg* aggregate : block.aggregates)
            FloatAggregateUpdate(context, *aggregate, body);
        body << "\t}\n";
        for (NodeFuncFltAgg* aggregate : block.aggregates) {
            if (aggregate->getAggregateKind() == NodeFuncFltAgg::AGG_AVG) {
                const std::string v = aggregate->variableName();
                // Values 4 and 8 leave the sum 12 and the count 2, giving 6. The test for a zero
                // count avoids 0/0, which is NaN in JavaScript.
                body << '\t' << v << "= " << v << "_count==0? 0 : " << v << '/' << v << "_count;\n";
            }
        }
        body << "}\n\n";
    }
    context.setStatementInfo(saved);
}

void writeStatementHandlers(FormulaContext& context, NodeFormula& statement, std::ostream& declarations)
{
    Node* code = statement.getStatement();
    // The kind is read from the context, not from the statement, so the caller must have set the
    // context to this statement's info first.
    const FormulaStatementInfo& info = context.getStatementInfo();
    if (info.kind == FormulaStatementInfo::KIND_FLOAT) {
        declarations << "//" << FormulaJsCommentText(statement.toString()) << '\n';
        FloatRowHead(declarations, "", info.tableName, info.floatRow);
        FloatChangeHead(declarations);
        // Moves the row object to the changed row, so that the statement is recomputed for that
        // row alone.
        declarations << "{\n\t" << FLOAT_ROW << ".row=row;\n\t";
        code->toJavaScript(context, declarations);
        declarations << ";\n}\n\n";
        return;
    }
    if (info.kind != FormulaStatementInfo::KIND_PLAIN)
        return;
    const std::vector<NodeFuncFltAgg*> aggregates = FloatAggregatesOf(code);
    if (!FloatIncremental(statement, aggregates))
        return;
    // FloatIncremental has made sure that the list is not empty and that the aggregates share one
    // float key, so the first one's table and row stand for all.
    const FormulaStatementInfo& first = aggregates.front()->getAggregateInfo();
    declarations << "//" << FormulaJsCommentText(statement.toString()) << '\n';
    FloatRowHead(declarations, "", first.tableName, first.floatRow);

    // The same tree is printed twice, and the flags alone make the change and delete bodies
    // differ. Each flag is cleared right after its printing, or later cell references would keep
    // the event form.
    context.setEventFlag(ON_CHANGE, true);
    FloatChangeHead(declarations);
    declarations << "{\n\t" << FLOAT_ROW << ".row=row;\n\t";
    code->toJavaScript(context, declarations);
    declarations << ";\n}\n";
    context.setEventFlag(ON_CHANGE, false);

    context.setEventFlag(ON_DELETE, true);
    FloatDeleteHead(declarations);
    declarations << "{\n\t";
    code->toJavaScript(context, declarations);
    declarations << ";\n}\n";
    context.setEventFlag(ON_DELETE, false);
    declarations << '\n';
}

void writeFloatTableHandlers(FormulaContext& context, const std::vector<std::unique_ptr<NodeFormula>>& statements,
    std::ostream& declarations)
{
    CTable* table = context.getDefaultTable();
    if (context.isAudit() || !table || !table->IsFloatTable())
        return;
    std::vector<NodeFormula*> kept;
    for (const auto& statement : statements) {
        // Statements on float rows and those holding aggregates are left out, as are those whose
        // check result is false.
        if (statement->getCheckResult()
            && statement->getStatementInfo().kind != FormulaStatementInfo::KIND_FLOAT
            && !holdsAggregate(statement->getStatement()))
            kept.push_back(statement.get());
    }
    const FormulaStatementInfo saved = context.getStatementInfo();
    auto writeKept = [&] {
        for (NodeFormula* statement : kept) {
            context.setStatementInfo(statement->getStatementInfo());
            statement->toJavaScript(context, declarations);
        }
    };
    declarations << "// float table " << FormulaJsCommentText(table->GetTableID()) << " non float formula actions\n";
    declarations << "var " << FLOAT_TABLE << "= " << FormulaJsTableRef(table->GetTableID()) << ";\n";
    for (int row = 0; row < table->GetRowCount(); ++row) {
        if (!table->IsFloatTemplRow(row))
            continue;
        // The loop counts rows from 0, while the conversion is given a row counted from 1: row 4
        // is passed as 5. Each template row gets its own pair of handlers.
        declarations << "var " << FLOAT_ROW << '=' << FLOAT_TABLE << ".getFloatRow("
                     << table->PhyRowToLogicRow(row + 1) << ");\n";
        FloatChangeHead(declarations);
        declarations << "{\n";
        // No event flag is set here, so both handlers rerun the kept statements in full instead of
        // correcting by old and new parts.
        writeKept();
        declarations << "}\n";
        FloatDeleteHead(declarations);
        declarations << "{\n";
        writeKept();
        declarations << "}\n\n";
    }
    // writeKept leaves the info of the last statement it printed in the context, so the caller's
    // info is put back.
    context.setStatementInfo(saved);
}

} // namespace FloatCode

} // namespace Mirelda
