#include "formula/NodeFunc.h"

#include "formula/FormulaContext.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaToken.h"
#include "formula/NodeTable.h"
#include "table/Table.h"

namespace Mirelda {

// --- NodeFuncParams ----------------------------------------------------------

std::unique_ptr<Node> NodeFuncParams::resolve(FormulaContext& context)
{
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
    m_pFunction = factory ? factory->findFunc(m_strName.c_str()) : nullptr;
    if (m_pParams) {
        m_pParams->setFunction(m_pFunction);
        m_pParams->resolve(context);
    }
    return nullptr;
}

bool NodeFunc::check(FormulaContext& context, FormulaErrors& errors)
{
    return checkChildren(context, errors);
}

int NodeFunc::getType() const
{
    return m_pFunction ? m_pFunction->getReturnType() : 0;
}

std::string NodeFunc::toString() const
{
    return m_strName + "(" + textOf(m_pParams.get()) + ")";
}

void NodeFunc::getChildren(std::vector<Node*>& children) const
{
    if (m_pParams)
        children.push_back(m_pParams.get());
}

// --- NodeFuncMonth -----------------------------------------------------------

std::unique_ptr<Node> NodeFuncMonth::resolve(FormulaContext& context)
{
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
            if (name && !name->getPrefix() && !name->isTablePrefix()) {
                auto node = std::make_unique<NodeTable>(name->getIdentifier());
                node->setPosition(name->position());
                arguments[0] = std::move(node);
            }
        }
    }
    return NodeFunc::resolve(context);
}

std::string NodeFuncMonth::getName() const
{
    if (m_pParams && !m_pParams->getArguments().empty() && m_pParams->getArguments()[0]->getType() == 2)
        return m_pParams->getArguments()[0]->getName();
    return {};
}

// --- NodeFuncFltAgg ----------------------------------------------------------

NodeFuncFltAgg::NodeFuncFltAgg(std::string name, std::unique_ptr<NodeFuncParams> params)
    : NodeFunc(std::move(name), std::move(params))
{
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
}

} // namespace Mirelda
