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

}  // namespace

void CellValue::AppendNumberText(double value)
{
    OwnText() = CellFixedText(value);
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
std::size_t CellTextSize(std::string_view text)
{
    // An empty view may view nothing at all.
    if (text.empty())
        return 0;
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

// Whether `same` holds exactly the `size` bytes at `text`. A group's key,
// which `same` mostly is, was copied byte by byte an instant before: a short
// one is compared a byte at a time, each load read back from a store still
// in flight, where a wide compare would wait for those stores to land.
bool CellSameText(const std::string& same, const char* text, std::size_t size)
{
    if (same.size() != size)
        return false;
    if (size > 32)
        return std::memcmp(same.data(), text, size) == 0;
    const char* held = same.data();
    for (std::size_t i = 0; i < size; ++i)
        if (held[i] != text[i])
            return false;
    return true;
}

}  // namespace

CellValue::CellValue(int numeric, int aggregate, std::string_view first) : CellValue(numeric, aggregate)
{
    AppendValue(first);
}

CellValue::CellValue(int numeric, int aggregate, std::string_view first, CellTexts& texts, const std::string* same)
    : CellValue(numeric, aggregate)
{
    const std::size_t size = m_bNumeric ? 0 : CellTextSize(first);
    if (m_bNumeric || size > UINT32_MAX) {
        AppendValue(first);
        return;
    }
    if (size == 0)
        return;
    if (same && CellSameText(*same, first.data(), size))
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

std::string& CellValue::OwnText()
{
    if (!m_bOwnsText) {
        m_pOwned = new std::string();
        m_bOwnsText = true;
    }
    return *m_pOwned;
}

void CellValue::AppendValue(std::string_view text)
{
    const std::size_t size = CellTextSize(text);
    if (m_bNumeric) {
        AppendValue(std::string(text.data(), size).c_str());
        return;
    }
    OwnText().assign(text.data(), size);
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
    if (!text.empty())
        std::memcpy(kept, text.data(), text.size());
    kept[text.size()] = '\0';
    m_pFree += size;
    m_nFree -= size;
    return kept;
}
