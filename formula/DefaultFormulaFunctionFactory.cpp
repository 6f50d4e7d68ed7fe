/*
 * Fills a map keyed by name with the built-in functions on construction, then serves lookups and
 * further registrations from it. Built-ins enter through the same registerFunc as later additions,
 * so registering an existing name replaces a built-in too. Pointers handed out by findFunc and
 * getAllFunctions stay owned by the map and end with their entry.
 */
#include "formula/DefaultFormulaFunctionFactory.h"

namespace Mirelda {

DefaultFormulaFunctionFactory::DefaultFormulaFunctionFactory()
{
    struct Builtin {
        const char* name;
        int returnType;
        int minParams;
        int maxParams;
        int types[2];
        int typeCount;
    };
    using F = FormulaFunction;
    static const Builtin builtins[] = {
        {"sum", F::TYPE_VALUE, 1, -1, {}, 0},
        {"max", F::TYPE_VALUE, 1, -1, {}, 0},
        {"min", F::TYPE_VALUE, 1, -1, {}, 0},
        {"avg", F::TYPE_VALUE, 1, -1, {}, 0},
        {"abs", F::TYPE_VALUE, 1, 1, {}, 0},
        {"int", F::TYPE_VALUE, 1, 1, {}, 0},
        {"left", F::TYPE_VALUE, 2, 2, {}, 0},
        {"right", F::TYPE_VALUE, 2, 2, {}, 0},
        {"mid", F::TYPE_VALUE, 2, 3, {}, 0},
        {"length", F::TYPE_VALUE, 1, 1, {}, 0},
        {"str", F::TYPE_VALUE, 1, 1, {}, 0},
        {"inlist", F::TYPE_VALUE, 2, -1, {}, 0},
        {"flt", F::TYPE_CELL, 1, 1, {F::PARAM_CELL}, 1},
        {"fltsum", F::TYPE_VALUE, 1, 2, {F::PARAM_ANY, F::PARAM_CONDITION}, 2},
        {"fltcount", F::TYPE_VALUE, 1, 2, {F::PARAM_ANY, F::PARAM_CONDITION}, 2},
        {"fltmax", F::TYPE_VALUE, 1, 2, {F::PARAM_ANY, F::PARAM_CONDITION}, 2},
        {"fltmin", F::TYPE_VALUE, 1, 2, {F::PARAM_ANY, F::PARAM_CONDITION}, 2},
        {"fltavg", F::TYPE_VALUE, 1, 2, {F::PARAM_ANY, F::PARAM_CONDITION}, 2},
        {"month", F::TYPE_TABLE, 2, 2, {}, 0},
        {"codemean", F::TYPE_VALUE, 1, 1, {F::PARAM_CELL}, 1},
    };
    for (const Builtin& builtin : builtins) {
        // The entry "sum" gets the JavaScript name "formula_sum". The virtual registerFunc called
        // from this constructor is this class's own, even when a derived object is being built.
        const std::string javaScriptName = std::string("formula_") + builtin.name;
        registerFunc(new FormulaFunction(builtin.name, javaScriptName.c_str(), builtin.returnType, builtin.minParams,
            builtin.maxParams, builtin.types, builtin.typeCount));
    }
}

DefaultFormulaFunctionFactory::~DefaultFormulaFunctionFactory() = default;

FormulaFunction* DefaultFormulaFunctionFactory::findFunc(const char* name)
{
    // A null name is looked up as the empty text, since a std::string key cannot be built from
    // null.
    auto found = m_functions.find(name ? name : "");
    return found == m_functions.end() ? nullptr : found->second.get();
}

void DefaultFormulaFunctionFactory::registerFunc(FormulaFunction* function)
{
    if (!function)
        return;
    // Takes ownership of the function; a new name starts with an empty slot. Registering the
    // pointer already held must change nothing, because reset would delete the very object it then
    // keeps.
    auto& slot = m_functions[function->getName()];
    if (slot.get() != function)
        slot.reset(function);
}

std::vector<FormulaFunction*> DefaultFormulaFunctionFactory::getAllFunctions()
{
    std::vector<FormulaFunction*> all;
    all.reserve(m_functions.size());
    for (auto& entry : m_functions)
        all.push_back(entry.second.get());
    return all;
}

} // namespace Mirelda
