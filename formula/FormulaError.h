#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/MireldaExport.h"
#include "formula/TokenPosition.h"

namespace Mirelda {

// One compile message with its position. The message is UTF-8 text.
class MIRELDA_API FormulaError {
public:
    FormulaError(bool warning, const TokenPosition& position, std::string message);
    FormulaError(bool warning, int line, int firstColumn, int lastColumn, std::string message);
    FormulaError(const FormulaError&) = default;
    FormulaError& operator=(const FormulaError&) = default;
    ~FormulaError() = default;

    bool isWarning() const { return m_bWarning; }
    const TokenPosition& getPosition() const { return m_position; }
    const std::string& getMessage() const { return m_strMessage; }

    // "错误(line,column):message", or "警告(...)" for a warning.
    std::string toString() const;

private:
    bool m_bWarning;
    TokenPosition m_position;
    std::string m_strMessage;
};

using FormulaErrors = std::vector<std::unique_ptr<FormulaError>>;

} // namespace Mirelda
