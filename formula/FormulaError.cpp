/*
 * Stores a compile message with its position and severity and formats the three for display.
 */
#include "formula/FormulaError.h"

#include <utility>

#include "platform/text/Format.h"

namespace Mirelda {

FormulaError::FormulaError(bool warning, const TokenPosition& position, std::string message)
    : m_bWarning(warning), m_position(position), m_strMessage(std::move(message))
{
}

FormulaError::FormulaError(bool warning, int line, int firstColumn, int lastColumn, std::string message)
    : m_bWarning(warning), m_position{line, firstColumn, lastColumn}, m_strMessage(std::move(message))
{
}

std::string FormulaError::toString() const
{
    // The message is added outside Format, so percent signs in it stay plain text.
    return Format("%s(%d,%d):", m_bWarning ? "警告" : "错误", m_position.line, m_position.firstColumn)
        + m_strMessage;
}

} // namespace Mirelda
