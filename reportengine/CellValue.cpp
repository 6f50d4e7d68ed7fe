#include "reportengine/CellValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "reportengine/FixedText.h"

// A list of many units keeps one value per stored cell of every unit.
static_assert(sizeof(CellValue) <= 24);

namespace {

// Result cells keep the "%f" text of their numbers, written without printf
// (every cell of a large fill pays for it).
std::string CellFixedText(double value) { return FixedText(value); }

enum CellAggregate { kSum = 0, kAverage = 1, kCount = 2, kMaximum = 3, kMinimum = 4, kLastValue = 5 };

}  // namespace

void CellValue::AppendValue(double value)
{
    if (!m_bNumeric) {
        OwnText() = CellFixedText(value);
        return;
    }
    switch (m_nAggregate) {
    case kAverage:
        ++m_nSizeOrCount;
        m_dValue += value;
        break;
    case kCount:
        ++m_nSizeOrCount;
        break;
    case kMaximum:
        if (m_nSizeOrCount == 0 || value > m_dValue)
            m_dValue = value;
        ++m_nSizeOrCount;
        break;
    case kMinimum:
        if (m_nSizeOrCount == 0 || value < m_dValue)
            m_dValue = value;
        ++m_nSizeOrCount;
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
        OwnText() = text ? text : "";
}

namespace {

// The size of the text up to its first NUL (what its c_str() reads).
std::size_t CellTextSize(const std::string& text)
{
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

}  // namespace

CellValue::CellValue(int numeric, int aggregate, const std::string& first) : CellValue(numeric, aggregate)
{
    AppendValue(first);
}

CellValue::CellValue(int numeric, int aggregate, const std::string& first, CellTexts& texts, const std::string* same)
    : CellValue(numeric, aggregate)
{
    const std::size_t size = m_bNumeric ? 0 : CellTextSize(first);
    if (m_bNumeric || size > UINT32_MAX) {
        AppendValue(first);
        return;
    }
    if (size == 0)
        return;
    if (same && same->size() == size && std::memcmp(same->data(), first.data(), size) == 0)
        m_pKept = same->c_str();
    else
        m_pKept = texts.Keep(std::string_view(first.data(), size));
    m_nSizeOrCount = static_cast<std::uint32_t>(size);
}

CellValue::CellValue(CellValue&& other) noexcept
    : m_dValue(other.m_dValue),
      m_nSizeOrCount(other.m_nSizeOrCount),
      m_nAggregate(other.m_nAggregate),
      m_bNumeric(other.m_bNumeric),
      m_bOwnsText(other.m_bOwnsText)
{
    if (m_bOwnsText)
        m_pOwned = other.m_pOwned;
    else
        m_pKept = other.m_pKept;
    other.m_bOwnsText = false;
    other.m_pKept = nullptr;
    other.m_nSizeOrCount = 0;
}

CellValue::~CellValue()
{
    if (m_bOwnsText)
        delete m_pOwned;
}

std::string& CellValue::OwnText()
{
    if (!m_bOwnsText) {
        m_pOwned = new std::string();
        m_bOwnsText = true;
    }
    return *m_pOwned;
}

void CellValue::AppendValue(const std::string& text)
{
    if (m_bNumeric) {
        AppendValue(text.c_str());
        return;
    }
    OwnText().assign(text.data(), CellTextSize(text));
}

double CellValue::GetCombined() const
{
    if (m_nAggregate == kAverage)
        return m_nSizeOrCount > 0 ? m_dValue / m_nSizeOrCount : 0.0;
    if (m_nAggregate == kCount)
        return m_nSizeOrCount;
    return m_dValue;
}

const char* CellValue::GetValue()
{
    if (m_bNumeric) {
        char buffer[kFixedTextRoom];
        std::string& text = OwnText();
        text.assign(FixedText(GetCombined(), buffer));
        return text.c_str();
    }
    if (m_bOwnsText)
        return m_pOwned->c_str();
    return m_pKept ? m_pKept : "";
}

std::string CellValue::GetText() const
{
    return m_bNumeric ? CellFixedText(GetCombined()) : std::string(Text());
}

std::string_view CellValue::GetText(char* buffer) const
{
    return m_bNumeric ? FixedText(GetCombined(), buffer) : Text();
}

const char* CellTexts::Keep(std::string_view text)
{
    const std::size_t size = text.size() + 1;
    if (size > m_nFree) {
        // Blocks of 16 KB: a list of many units makes few of them. A longer
        // text takes a block of its own.
        constexpr std::size_t kBlockSize = 16384;
        const std::size_t block = std::max(size, kBlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_pFree = m_blocks.back().get();
        m_nFree = block;
    }
    char* kept = m_pFree;
    std::memcpy(kept, text.data(), text.size());
    kept[text.size()] = '\0';
    m_pFree += size;
    m_nFree -= size;
    return kept;
}
