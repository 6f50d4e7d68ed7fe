#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaFunction.h"

namespace Mirelda {

// The function table with the built-in functions of the formula language;
// callers register more. It owns its functions.
class MIRELDA_API DefaultFormulaFunctionFactory : public FormulaFunctionFactory {
public:
    DefaultFormulaFunctionFactory();
    ~DefaultFormulaFunctionFactory() override;
    DefaultFormulaFunctionFactory(const DefaultFormulaFunctionFactory&) = delete;
    DefaultFormulaFunctionFactory& operator=(const DefaultFormulaFunctionFactory&) = delete;

    FormulaFunction* findFunc(const char* name) override;
    // A function of the same name is deleted and replaced.
    void registerFunc(FormulaFunction* function) override;
    // In name order.
    std::vector<FormulaFunction*> getAllFunctions() override;

private:
    std::map<std::string, std::unique_ptr<FormulaFunction>> m_functions;
};

} // namespace Mirelda
