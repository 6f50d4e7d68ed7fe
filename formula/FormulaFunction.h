#pragma once

#include <string>
#include <vector>

#include "formula/MireldaExport.h"

namespace Mirelda {

// One function that formulas may call: its formula name, the JavaScript name
// the call becomes, the type a call has, the allowed number of arguments and
// the kinds of some argument positions.
class MIRELDA_API FormulaFunction {
public:
    // Return types, as getType of a syntax node answers them.
    enum { TYPE_VALUE = 1, TYPE_TABLE = 2, TYPE_CELL = 3 };
    // Argument kinds: any expression, a condition ("=" compares), one cell.
    enum { PARAM_ANY = 0, PARAM_CONDITION = 1, PARAM_CELL = 2 };

    // maxParams -1: no limit.
    FormulaFunction(const char* name, const char* javaScriptName, int returnType, int minParams, int maxParams);
    FormulaFunction(const char* name, const char* javaScriptName, int returnType, int minParams, int maxParams,
        const int* paramTypes, int count);
    FormulaFunction(const FormulaFunction&) = default;
    FormulaFunction& operator=(const FormulaFunction&) = default;
    ~FormulaFunction() = default;

    const char* getName() const { return m_strName.c_str(); }
    const char* getJavaScriptName() const { return m_strJavaScriptName.c_str(); }
    int getReturnType() const { return m_nReturnType; }
    int getMinParamCount() const { return m_nMinParams; }
    int getMaxParamCount() const { return m_nMaxParams; }
    // PARAM_ANY for a negative position or one beyond the declared kinds.
    int getParamType(int position) const;

private:
    std::string m_strName;
    std::string m_strJavaScriptName;
    int m_nReturnType;
    int m_nMinParams;
    int m_nMaxParams;
    std::vector<int> m_paramTypes;
};

// The function table the compiler knows functions through. The compiler
// does not own it; it must outlive the compiler.
class MIRELDA_API FormulaFunctionFactory {
public:
    virtual ~FormulaFunctionFactory() = default;
    // Exact, case-sensitive name; null when there is none.
    virtual FormulaFunction* findFunc(const char* name) = 0;
    // The factory takes the function over.
    virtual void registerFunc(FormulaFunction* function) = 0;
    virtual std::vector<FormulaFunction*> getAllFunctions() = 0;
};

} // namespace Mirelda
