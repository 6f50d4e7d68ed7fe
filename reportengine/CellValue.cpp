#include "reportengine/CellValue.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "reportengine/FixedText.h"

namespace {

// Result cells keep the "%f" text of their numbers, written without printf
// (every cell of a large fill pays for it).
std::string CellFixedText(double value) { return FixedText(value); }

enum CellAggregate { kSum = 0, kAverage = 1, kCount = 2, kMaximum = 3, kMinimum = 4, kLastValue = 5 };

}  // namespace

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

namespace {

// The size of the text up to its first NUL (what its c_str() reads).
std::size_t CellTextSize(const std::string& text)
{
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

}  // namespace

CellValue::CellValue(int numeric, int aggregate, const std::string& first)
    : m_bNumeric(numeric),
      m_nAggregate(aggregate),
      m_strText(numeric ? std::string() : std::string(first.data(), CellTextSize(first)))
{
    if (m_bNumeric)
        AppendValue(first.c_str());
}

void CellValue::AppendValue(const std::string& text)
{
    if (m_bNumeric) {
        AppendValue(text.c_str());
        return;
    }
    m_strText.assign(text.data(), CellTextSize(text));
}

double CellValue::GetCombined() const
{
    if (m_nAggregate == kAverage)
        return m_nCount > 0 ? m_dValue / m_nCount : 0.0;
    if (m_nAggregate == kCount)
        return m_nCount;
    return m_dValue;
}

const char* CellValue::GetValue()
{
    if (!m_bNumeric)
        return m_strText.c_str();
    m_strText = CellFixedText(GetCombined());
    return m_strText.c_str();
}

std::string CellValue::GetText() const
{
    return m_bNumeric ? CellFixedText(GetCombined()) : m_strText;
}
