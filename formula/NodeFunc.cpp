/*
 * Represents function calls in a formula and writes them as script calls, with special nodes for
 * the functions that need more than a name and arguments. Resolve looks up the function's
 * declaration, which check then uses for argument counts and kinds and the writers for the script
 * name, so the passes must run in that order. The float-row functions also share state through the
 * context: flt records its table and row in the statement info, while an aggregate swaps in an
 * info of its own during its check. Variable names for dictionaries and aggregates are fixed by
 * the numbers drawn in resolve.
 */
#include "formula/NodeFunc.h"

#include <ostream>

#include "formula/FloatCode.h"
#include "formula/FormulaContext.h"
#include "formula/NodeCell.h"
#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaToken.h"
#include "formula/FormulaJsText.h"
#include "formula/NodeTable.h"
#include "table/Table.h"

namespace Mirelda {

// --- NodeFuncParams ----------------------------------------------------------

std::unique_ptr<Node> NodeFuncParams::resolve(FormulaContext& context)
{
    // Inside a condition parameter "=" is a test, not an assignment. The flag is saved and put
    // back around each argument, so one condition does not affect the next argument, and a call
    // nested in a condition stays in condition mode for all its arguments.
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        const bool condition = context.isCondition();
        if (m_pFunction && m_pFunction->getParamType(static_cast<int>(i)) == FormulaFunction::PARAM_CONDITION)
            context.setCondition(true);
        resolveChild(m_arguments[i], context);
        context.setCondition(condition);
    }
    return nullptr;
}

bool NodeFuncParams::check(FormulaContext& context, FormulaErrors& errors)
{
    return checkChildren(context, errors);
}

std::string NodeFuncParams::toString() const
{
    std::string text;
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        if (i)
            text += ", ";
        text += textOf(m_arguments[i].get());
    }
    return text;
}

void NodeFuncParams::getChildren(std::vector<Node*>& children) const
{
    for (const auto& argument : m_arguments)
        children.push_back(argument.get());
}

// --- NodeFunc ----------------------------------------------------------------

NodeFunc::NodeFunc(std::string name, std::unique_ptr<NodeFuncParams> params)
    : m_strName(std::move(name)), m_pParams(std::move(params))
{
}

NodeFunc::~NodeFunc() = default;

std::unique_ptr<NodeFunc> NodeFunc::create(std::string name, std::unique_ptr<NodeFuncParams> params)
{
    // Without a parameter node even a special name gives a plain NodeFunc, so the special nodes
    // built here start with parameters. Names are compared exactly, in lower case.
    if (params) {
        if (name == "flt")
            return std::make_unique<NodeFuncFlt>(std::move(name), std::move(params));
        if (name == "fltsum" || name == "fltmax" || name == "fltmin" || name == "fltavg" || name == "fltcount")
            return std::make_unique<NodeFuncFltAgg>(std::move(name), std::move(params));
        if (name == "month")
            return std::make_unique<NodeFuncMonth>(std::move(name), std::move(params));
        if (name == "codemean")
            return std::make_unique<NodeFuncCodeMean>(std::move(name), std::move(params));
    }
    return std::make_unique<NodeFunc>(std::move(name), std::move(params));
}

std::unique_ptr<Node> NodeFunc::resolve(FormulaContext& context)
{
    FormulaFunctionFactory* factory = context.getFunctionFactory();
    // Null when there is no factory or no such function; this is not an error yet, check reports
    // it.
    m_pFunction = factory ? factory->findFunc(m_strName.c_str()) : nullptr;
    if (m_pParams) {
        // The parameters need the declaration before they resolve, since it tells them which
        // positions are conditions.
        m_pParams->setFunction(m_pFunction);
        m_pParams->resolve(context);
    }
    return nullptr;
}

namespace {

// A reference to one cell (for a row or column reference, one per loop turn).
NodeCell* FuncSingleCell(Node* node)
{
    auto* cell = dynamic_cast<NodeCell*>(node);
    return cell && cell->isSingleCell() ? cell : nullptr;
}

// The first cell reference in the node, depth first.
NodeCell* FuncFirstCell(Node* node)
{
    if (!node)
        return nullptr;
    // The search stops at a cell and does not look into its children.
    if (auto* cell = dynamic_cast<NodeCell*>(node))
        return cell;
    std::vector<Node*> children;
    node->getChildren(children);
    for (Node* child : children) {
        if (NodeCell* cell = FuncFirstCell(child))
            return cell;
    }
    return nullptr;
}

} // namespace

// An undeclared function or a wrong count ends the check at once, as the arguments cannot then be
// matched to their declared kinds. Wrong kinds are collected over all arguments instead, so one
// pass can report several.
bool NodeFunc::check(FormulaContext& context, FormulaErrors& errors)
{
    if (!m_pFunction) {
        addError(errors, "函数没有声明: " + toString());
        return false;
    }
    if (!m_pParams)
        return true;
    const int count = static_cast<int>(m_pParams->size());
    if (count < m_pFunction->getMinParamCount()) {
        addError(errors, "函数参数太少: " + m_pParams->toString());
        return false;
    }
    // A maximum of -1 means no upper limit.
    if (m_pFunction->getMaxParamCount() != -1 && count > m_pFunction->getMaxParamCount()) {
        addError(errors, "函数参数太多: " + m_pParams->toString());
        return false;
    }
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        if (m_pFunction->getParamType(i) == FormulaFunction::PARAM_CELL
            && !FuncSingleCell(m_pParams->getArguments()[static_cast<std::size_t>(i)].get())) {
            addError(errors, Format("第%d个函数参数需要单元格引用", i) + ": " + m_pParams->toString());
            ok = false;
        }
    }
    // The arguments' own check comes first in the "&&", so it runs even after a kind error.
    return m_pParams->check(context, errors) && ok;
}

// Gives null for a position past the end, so callers can ask for an optional argument without
// testing the count first.
Node* NodeFunc::argument(std::size_t position) const
{
    if (!m_pParams || position >= m_pParams->size())
        return nullptr;
    return m_pParams->getArguments()[position].get();
}

void NodeFunc::toJavaScript(FormulaContext& context, std::ostream& body)
{
    body << (m_pFunction ? m_pFunction->getJavaScriptName() : m_strName.c_str()) << '(';
    if (m_pParams) {
        const auto& arguments = m_pParams->getArguments();
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (i)
                body << ", ";
            // Set again for each argument, because a nested call clears the flag when it finishes;
            // set once before the loop, it would be lost for the arguments after that call.
            context.setArgumentList(true);
            arguments[i]->toJavaScript(context, body);
        }
    }
    context.setArgumentList(false);
    body << ')';
}

// An aggregate anywhere in the arguments makes the call count as not linear: a change in the
// aggregate cannot in general be carried through a function as an added amount.
bool NodeFunc::hasAggregateDivisor() const
{
    return FloatCode::holdsAggregate(m_pParams.get());
}

int NodeFunc::getType() const
{
    return m_pFunction ? m_pFunction->getReturnType() : 0;
}

std::string NodeFunc::toString() const
{
    // Uses the name from the formula, not the script name, so messages and audit labels show what
    // was typed.
    return m_strName + "(" + textOf(m_pParams.get()) + ")";
}

void NodeFunc::getChildren(std::vector<Node*>& children) const
{
    // The parameter node is the one direct child; the arguments lie a level below it.
    if (m_pParams)
        children.push_back(m_pParams.get());
}

// --- NodeFuncMonth -----------------------------------------------------------

std::unique_ptr<Node> NodeFuncMonth::resolve(FormulaContext& context)
{
    // Brings both forms of the call to "table, value" before the base class resolves the
    // arguments. With one argument the default table is put in front, so month(x) becomes
    // month(table, x) and x moves from position 0 to 1, where its declared kind is looked up.
    if (m_pParams) {
        auto& arguments = m_pParams->arguments();
        if (arguments.size() == 1) {
            if (CTable* table = context.getDefaultTable()) {
                auto node = std::make_unique<NodeTable>(FormulaLower(table->GetTableID()));
                node->setPosition(position());
                arguments.insert(arguments.begin(), std::move(node));
            }
        } else if (arguments.size() == 2) {
            auto* name = dynamic_cast<NodeCellIdentifier*>(arguments[0].get());
            // A bare identifier in first place is read as a table name; one with a prefix is left
            // as it is.
            if (name && !name->getPrefix() && !name->isTablePrefix()) {
                auto node = std::make_unique<NodeTable>(name->getIdentifier());
                // The position must be copied before the assignment below, which destroys the
                // identifier that name points to.
                node->setPosition(name->position());
                arguments[0] = std::move(node);
            }
        }
    }
    return NodeFunc::resolve(context);
}

bool NodeFuncMonth::check(FormulaContext& context, FormulaErrors& errors)
{
    if (!NodeFunc::check(context, errors))
        return false;
    Node* table = argument(0);
    // Tested after the base check, so a wrong argument count is reported first; type 2 is the type
    // accepted as a table.
    if (!table || table->getType() != 2) {
        addError(errors, "MONTH第一个参数必须是表: " + toString());
        return false;
    }
    return true;
}

// The call answers with the name of its table argument, or an empty string when the first argument
// is not a table.
std::string NodeFuncMonth::getName() const
{
    if (m_pParams && !m_pParams->getArguments().empty() && m_pParams->getArguments()[0]->getType() == 2)
        return m_pParams->getArguments()[0]->getName();
    return {};
}

// --- NodeFuncCodeMean ---------------------------------------------------------

namespace {

// The codemean calls made in the process.
unsigned s_nFuncCodeMeanCount = 0;

} // namespace

NodeFuncCodeMean::NodeFuncCodeMean(std::string name, std::unique_ptr<NodeFuncParams> params)
    : NodeFunc(std::move(name), std::move(params)), m_nSerial(++s_nFuncCodeMeanCount)
{
}

std::unique_ptr<Node> NodeFuncCodeMean::resolve(FormulaContext& context)
{
    // The serial belongs to the node and counts over the process, so two calls get different
    // variables even if their contexts hand out the same node number. Number 3 with serial 10
    // gives "_var_dict_3_0000000a". The declaration and the call both use this name, so resolve
    // must come before either.
    m_strVariable = Format("_var_dict_%d_%08x", context.nextNodeNumber(), m_nSerial);
    return NodeFunc::resolve(context);
}

namespace {

// The cell that a codemean call reads, when its table exists.
const CCell* FuncCodeMeanCell(FormulaContext& context, NodeCell* reference, CTable** table)
{
    // Returns before table is written when there is no usable reference, so callers start with a
    // null table. For a reference to several cells the first row and column count.
    if (!reference || !reference->getTable())
        return nullptr;
    *table = context.findTable(reference->getTable()->getName());
    if (!*table)
        return nullptr;
    // The logical row and column are mapped to physical ones, then lowered by one for GetCellPtr.
    return (*table)->GetCellPtr((*table)->LogicRowToPhyRow(reference->getFirstRow()) - 1,
        (*table)->LogicColToPhyCol(reference->getFirstCol()) - 1);
}

} // namespace

bool NodeFuncCodeMean::check(FormulaContext& context, FormulaErrors& errors)
{
    if (!NodeFunc::check(context, errors))
        return false;
    CTable* table = nullptr;
    // The argument may be an expression: the first cell reference found in it decides the
    // dictionary, and that cell must have dictionary input.
    const CCell* cell = FuncCodeMeanCell(context, FuncFirstCell(argument(0)), &table);
    if (!cell || !cell->IsDictionInputType()) {
        addError(errors, "CodeMean()函数必须引用代码字典单元格: " + toString());
        return false;
    }
    return true;
}

void NodeFuncCodeMean::outputDeclarations(FormulaContext& context, std::ostream& declarations)
{
    NodeFunc::outputDeclarations(context, declarations);
    CTable* table = nullptr;
    const CCell* cell = FuncCodeMeanCell(context, FuncFirstCell(argument(0)), &table);
    // A cell is returned only once its table was found, so table needs no null test of its own
    // here.
    if (!cell || !table->GetDictionFactory())
        return;
    const std::string id = cell->GetDictName();
    ZelkorTable::Diction* diction = table->GetDictionFactory()->GetDictionByID(id.c_str());
    if (!diction)
        return;
    declarations << "var " << m_strVariable << "= LoadDict(" << FormulaJsLiteral(diction->GetName(), '\'')
                 << ");\n";
}

void NodeFuncCodeMean::toJavaScript(FormulaContext& context, std::ostream& body)
{
    // The lookup goes to the variable from the declarations, as in
    // "_var_dict_3_0000000a.getItemName(code)", and not to a function named codemean.
    body << m_strVariable << ".getItemName(";
    if (Node* code = argument(0)) {
        context.setArgumentList(true);
        code->toJavaScript(context, body);
        context.setArgumentList(false);
    }
    body << ')';
}

// --- NodeFuncFlt ---------------------------------------------------------------

bool NodeFuncFlt::check(FormulaContext& context, FormulaErrors& errors)
{
    if (!NodeFunc::check(context, errors))
        return false;
    // The flag is on while an aggregate checks its arguments, so a flt inside an aggregate is
    // refused.
    if (context.isFloatFunction()) {
        addError(errors, "浮动行函数不可以嵌套: " + toString());
        return false;
    }
    NodeCell* cell = FuncSingleCell(argument(0));
    if (!cell || !cell->getTable())
        return false;
    CTable* table = context.findTable(cell->getTable()->getName());
    FormulaStatementInfo& info = context.getStatementInfo();
    const std::string name = cell->getTable()->getName();
    // The first flt turns a plain statement into a float-row statement and records its table and
    // row; later ones must match. After a first flt on row 3, another on row 3 of the same table
    // passes with any column, while row 4 or another table fails.
    switch (info.kind) {
    case FormulaStatementInfo::KIND_PLAIN:
        info.kind = FormulaStatementInfo::KIND_FLOAT;
        info.floatTable = cell->getTable();
        info.tableName = name;
        info.floatRow = cell->getFirstRow();
        if (!table || !table->IsFloatTemplRow(table->LogicRowToPhyRow(cell->getFirstRow()) - 1)) {
            addError(errors, "FLT中引用的单元格必须是浮动行单元格。: " + toString());
            return false;
        }
        return true;
    // Row and column formulas already loop over the table, and a statement has only one kind.
    case FormulaStatementInfo::KIND_ROW:
    case FormulaStatementInfo::KIND_COLUMN:
        addError(errors, "行列公式不能和FLT()函数同时使用: " + toString());
        return false;
    default:
        if (info.tableName != name || info.floatRow != cell->getFirstRow()) {
            addError(errors, "公式中FLT()函数不能引用多个浮动行: " + toString());
            return false;
        }
        return true;
    }
}

void NodeFuncFlt::toJavaScript(FormulaContext&, std::ostream& body)
{
    const auto* cell = dynamic_cast<const NodeCell*>(argument(0));
    // Only the column is written. The row needs no mention, since check holds all flt calls of the
    // statement to one float row.
    body << FloatCode::FLOAT_ROW << '[' << (cell ? cell->getFirstCol() : 0) << ']';
}

void NodeFuncFlt::collectAuditCells(FormulaContext&, std::vector<std::string>& cells)
{
    const auto* cell = dynamic_cast<const NodeCell*>(argument(0));
    // One reference adds two entries, the row variable and then the column, which become two
    // separate arguments of the audit call.
    cells.push_back(FloatCode::FLOAT_ROW);
    cells.push_back(std::to_string(cell ? cell->getFirstCol() : 0));
}

// --- NodeFuncFltAgg ----------------------------------------------------------

NodeFuncFltAgg::NodeFuncFltAgg(std::string name, std::unique_ptr<NodeFuncParams> params)
    : NodeFunc(std::move(name), std::move(params))
{
    // Reads the member, as the parameter was moved from in the initializer list. The final branch
    // serves fltsum.
    if (m_strName == "fltmax")
        m_info.kind = AGG_MAX;
    else if (m_strName == "fltmin")
        m_info.kind = AGG_MIN;
    else if (m_strName == "fltavg")
        m_info.kind = AGG_AVG;
    else if (m_strName == "fltcount")
        m_info.kind = AGG_COUNT;
    else
        m_info.kind = AGG_SUM;
    // A second copy of the kind, because check resets m_info and needs the kind back afterwards.
    m_nKind = m_info.kind;
}

std::unique_ptr<Node> NodeFuncFltAgg::resolve(FormulaContext& context)
{
    m_nNumber = context.nextNodeNumber();
    return NodeFunc::resolve(context);
}

bool NodeFuncFltAgg::check(FormulaContext& context, FormulaErrors& errors)
{
    if (context.isFloatFunction()) {
        addError(errors, "浮动行函数不可以嵌套: " + toString());
        return false;
    }
    // The arguments are checked against the aggregate's own info, so that the float row they refer
    // to is kept apart from the kind and row of the surrounding statement. The saved info is put
    // back whether or not the check succeeds.
    const FormulaStatementInfo saved = context.getStatementInfo();
    m_info.reset();
    m_info.kind = m_nKind;
    context.setStatementInfo(m_info);
    context.setFloatFunction(true);
    const bool ok = NodeFunc::check(context, errors);
    // Plain false is enough: the test at the top has shown that the flag was off on entry.
    context.setFloatFunction(false);
    // Must be taken before the saved info goes back, or what the arguments recorded would be lost.
    // The kind is set once more so that no change made during their check stays.
    m_info = context.getStatementInfo();
    m_info.kind = m_nKind;
    context.setStatementInfo(saved);
    // Arguments can be valid in themselves and still name no float row; the aggregate then has
    // nothing to run over.
    if (ok && !m_info.floatTable) {
        addError(errors, "浮动行引用错误: " + toString());
        return false;
    }
    return ok;
}

std::string NodeFuncFltAgg::variableName() const
{
    // The number drawn in resolve keeps two calls of the same function apart: script name f with
    // number 4 gives "_var_f_4".
    return "_var_" + std::string(m_pFunction ? m_pFunction->getJavaScriptName() : m_strName.c_str()) + "_"
        + std::to_string(m_nNumber);
}

std::string NodeFuncFltAgg::floatKey() const
{
    // Aggregates over the same float row share a key: table "t1" and row 3 give "t1_3".
    return m_info.tableName + "_" + std::to_string(m_info.floatRow);
}

void NodeFuncFltAgg::toJavaScript(FormulaContext& context, std::ostream& body)
{
    // Outside the change and delete handlers the aggregate is just its variable. Inside them the
    // text stands for what a single row adds: "(test ? value : 0)" with a condition, so a row that
    // fails the test counts as 0, or the bare value without one. The brackets keep the choice
    // whole within a larger expression.
    if (!context.getEventFlag(FloatCode::ON_CHANGE) && !context.getEventFlag(FloatCode::ON_DELETE)) {
        body << variableName();
        return;
    }
    // One float row's contribution.
    Node* test = condition();
    if (test) {
        body << '(';
        test->toJavaScript(context, body);
        body << " ? ";
    }
    if (Node* number = value())
        number->toJavaScript(context, body);
    if (test)
        body << " : 0)";
}

void NodeFuncFltAgg::collectFltAggregates(std::vector<Node*>& aggregates)
{
    // Adds itself and goes no deeper, since check refuses aggregates within aggregates. The
    // pointer does not own the node.
    aggregates.push_back(this);
}

} // namespace Mirelda
