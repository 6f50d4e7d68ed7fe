/*
 * Stores the description of one callable function and answers which kind of argument a position
 * expects; the shorter constructor delegates to the longer one, so null names become empty texts
 * through either.
 */
#include "formula/FormulaFunction.h"

namespace Mirelda {

FormulaFunction::FormulaFunction(const char* name, const char* javaScriptName, int returnType, int minParams,
    int maxParams)
    : FormulaFunction(name, javaScriptName, returnType, minParams, maxParams, nullptr, 0)
{
}

FormulaFunction::FormulaFunction(const char* name, const char* javaScriptName, int returnType, int minParams,
    int maxParams, const int* paramTypes, int count)
    : m_strName(name ? name : ""),
      m_strJavaScriptName(javaScriptName ? javaScriptName : ""),
      m_nReturnType(returnType),
      m_nMinParams(minParams),
      m_nMaxParams(maxParams)
{
    // A null array or a count of zero or less leaves no declared kinds.
    if (paramTypes && count > 0)
        m_paramTypes.assign(paramTypes, paramTypes + count);
}

int FormulaFunction::getParamType(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_paramTypes.size())
        return PARAM_ANY;
    return m_paramTypes[static_cast<std::size_t>(position)];
}

} // namespace Mirelda
