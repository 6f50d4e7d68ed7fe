#pragma once

// Shared pieces of the formula tests: tables with a given identifier, and
// an engine parse that hands back statements and error texts.

#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "formula/NodeFormula.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace FormulaTest {

// The table frees the manager with its last reference.
inline std::unique_ptr<CTable> MakeTable(const char* id, int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, "表");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

inline std::vector<std::string> DetachErrorTexts(Mirelda::FormulaEngine& engine)
{
    std::vector<Mirelda::FormulaError*> errors;
    engine.detachErrors(errors);
    std::vector<std::string> texts;
    for (Mirelda::FormulaError* error : errors) {
        texts.push_back(error->toString());
        delete error;
    }
    return texts;
}

inline std::vector<std::string> StatementTexts(const Mirelda::FormulaEngine& engine)
{
    std::vector<std::string> texts;
    for (const auto& statement : engine.getStatements())
        texts.push_back(statement->toString());
    return texts;
}

} // namespace FormulaTest
