#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Mirelda {

class FormulaContext;
class Node;
class NodeFormula;

// The JavaScript of float rows: the loops that compute float aggregates and
// run float formulas over every float row of a template, and the handlers
// that the float-row objects call when a float row changes or is deleted.
namespace FloatCode {

// Fixed identifiers of the generated code.
inline constexpr const char* FLOAT_TABLE = "__f_floattable";
inline constexpr const char* FLOAT_ROW = "__f_floatrow";

// Event flags of the context.
inline constexpr const char* ON_CHANGE = "onCellValueChanged";
inline constexpr const char* ON_DELETE = "onDelRow";
inline constexpr const char* NEW_PART = "onfloatchanged_right_expr_first";

// Whether a float aggregate lies in the node or below it.
bool holdsAggregate(const Node* node);

// A float row's cell of the column as the handler under way reads it.
std::string floatCellCode(const FormulaContext& context, int col);

// The blocks that compute the aggregates and run the float formulas of the
// statements that passed their check, one per float row, in key order.
void writeAggregateBlocks(FormulaContext& context, const std::vector<std::unique_ptr<NodeFormula>>& statements,
    std::ostream& body);

// The handlers of one statement (its information loaded in the context):
// a float formula's change handler, or the incremental handlers of an
// assignment of float sums.
void writeStatementHandlers(FormulaContext& context, NodeFormula& statement, std::ostream& declarations);

// With a float default table: every plain statement again on each change
// or deletion of a float row.
void writeFloatTableHandlers(FormulaContext& context, const std::vector<std::unique_ptr<NodeFormula>>& statements,
    std::ostream& declarations);

} // namespace FloatCode

} // namespace Mirelda
