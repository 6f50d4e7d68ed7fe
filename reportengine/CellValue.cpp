#include "reportengine/CellValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/text/Format.h"

namespace {

// The "%f" text of a number. to_chars writes the same digits (exactly
// rounded, C locale) without the cost of printf, which every result cell
// of a large fill would pay; infinities and NaNs keep printf's spelling.
std::string CellFixedText(double value)
{
    if (std::isfinite(value)) {
        char buffer[400];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        if (error == std::errc())
            return std::string(buffer, end);
    }
    return Format("%f", value);
}

enum CellAggregate { kSum = 0, kAverage = 1, kCount = 2, kMaximum = 3, kMinimum = 4, kLastValue = 5 };

}  // namespace

CellValue::CellValue(int numeric, int aggregate) : m_bNumeric(numeric), m_nAggregate(aggregate) {}

void CellValue::AppendValue(double value)
{
    if (!m_bNumeric) {
        m_strText = CellFixedText(value);
        return;
    }
    switch (m_nAggregate) {
    case kAverage:
        ++m_nCount;
        m_dValue += value;
        break;
    case kCount:
        ++m_nCount;
        break;
    case kMaximum:
        if (m_nCount == 0 || value > m_dValue)
            m_dValue = value;
        ++m_nCount;
        break;
    case kMinimum:
        if (m_nCount == 0 || value < m_dValue)
            m_dValue = value;
        ++m_nCount;
        break;
    case kLastValue:
        m_dValue = value;
        break;
    default:
        m_dValue += value;
        break;
    }
}

void CellValue::AppendValue(const char* text)
{
    if (m_bNumeric)
        AppendValue(std::atof(text ? text : ""));
    else
        m_strText = text ? text : "";
}

const char* CellValue::GetValue()
{
    if (!m_bNumeric)
        return m_strText.c_str();
    double value = m_dValue;
    if (m_nAggregate == kAverage)
        value = m_nCount > 0 ? m_dValue / m_nCount : 0.0;
    else if (m_nAggregate == kCount)
        value = m_nCount;
    m_strText = CellFixedText(value);
    return m_strText.c_str();
}
