/*
 * Keeps one copy of each distinct cell style and turns every request for a look into a pointer to
 * the held copy. Each NewStyle builds a candidate of its own and hands it to Intern, which either
 * puts it in the set or deletes it in favour of an equal one. Lookups by number go through an
 * index built on demand, then through the aliases. Whatever changes the set or the IDs must clear
 * m_bIdIndexValid, or Find could return a deleted or wrongly numbered style.
 */
#include "table/StyleManager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

#include "table/CellStyle.h"
#include "table/Properties.h"

namespace ZelkorTable {

namespace {

bool IsTrue(const std::string& value)
{
    return value == "true";
}

// Reads the leading decimal number: 12px gives 12, and text without one, the empty text included,
// gives 0. Callers cast the result to narrower fields, which keeps the low bits, so -1 as a text
// length becomes 65535.
long long Integer(const std::string& value)
{
    return std::strtoll(value.c_str(), nullptr, 10);
}

COLORREF Colour(const std::string& value)
{
    return static_cast<COLORREF>(Integer(value));
}

}  // namespace

// Orders by the styles themselves, not their addresses, so two equal styles cannot both be in the
// set. ReNumber writes IDs while the styles are in it, which works only as long as this order does
// not depend on the ID.
bool StyleManager::StyleLess::operator()(const CellStyle* a, const CellStyle* b) const
{
    return *a < *b;
}

StyleManager::StyleManager() = default;

StyleManager::~StyleManager()
{
    DestroyAllStyles();
}

void StyleManager::AddRef()
{
    ++m_nRefCount;
}

void StyleManager::Release()
{
    if (m_nRefCount <= 0)
        return;
    if (--m_nRefCount == 0)
        delete this;
}

void StyleManager::SetStyleAttribute(CellStyle* style, const Properties* keys)
{
    if (!style || !keys)
        return;
    CellStyle::Border* borders = style->m_Borders;
    for (const auto& [key, value] : *keys) {
        // Key letters are case-sensitive, and a longer key must not be taken for its first letter.
        if (key.size() != 1)
            continue;
        switch (key[0]) {
        case 'a':
            // Text other than these three leaves the type the style already had, whereas p and q
            // below fall back to their last value.
            if (value == "text")
                style->m_nDataType = 0;
            else if (value == "numeric")
                style->m_nDataType = 1;
            else if (value == "date")
                style->m_nDataType = 3;
            break;
        case 'b': style->m_nTextLength = static_cast<std::uint16_t>(Integer(value)); break;
        case 'c': style->m_bWidthCheck = IsTrue(value); break;
        case 'd': style->m_nDecimal = static_cast<std::uint32_t>(Integer(value)); break;
        case 'e': style->m_bThousandMark = IsTrue(value); break;
        case 'f': style->m_bShowZero = IsTrue(value); break;
        case 'g': style->m_bVarText = IsTrue(value); break;
        case 'l': style->m_nInputType = static_cast<std::uint32_t>(Integer(value)); break;
        case 'p': style->m_nHoriAlign = value == "left" ? 0 : (value == "center" ? 1 : 2); break;
        case 'q': style->m_nVertAlign = value == "top" ? 0 : (value == "center" ? 4 : 8); break;
        case 'r': style->m_BackColor = Colour(value); break;
        case 's': style->m_ForeColor = Colour(value); break;
        case 't': style->m_bShrinkToFit = IsTrue(value); break;
        case 'u': style->m_bWrapText = IsTrue(value); break;
        case 'v': borders[CellStyle::LeftBorder].Display = IsTrue(value); break;
        case 'w': borders[CellStyle::LeftBorder].LineWidth = static_cast<int>(Integer(value)); break;
        case 'x': borders[CellStyle::RightBorder].Display = IsTrue(value); break;
        case 'y': borders[CellStyle::RightBorder].LineWidth = static_cast<int>(Integer(value)); break;
        case 'z': borders[CellStyle::TopBorder].Display = IsTrue(value); break;
        case 'A': borders[CellStyle::TopBorder].LineWidth = static_cast<int>(Integer(value)); break;
        case 'B': borders[CellStyle::BottomBorder].Display = IsTrue(value); break;
        case 'C': borders[CellStyle::BottomBorder].LineWidth = static_cast<int>(Integer(value)); break;
        // D comes before E to H in the walk, so it colours every border first and the key of a
        // single side then overrides it.
        case 'D':
            for (int i = 0; i < CellStyle::BorderCount; ++i)
                borders[i].LineColor = Colour(value);
            break;
        case 'E': borders[CellStyle::LeftBorder].LineColor = Colour(value); break;
        case 'F': borders[CellStyle::TopBorder].LineColor = Colour(value); break;
        case 'G': borders[CellStyle::RightBorder].LineColor = Colour(value); break;
        case 'H': borders[CellStyle::BottomBorder].LineColor = Colour(value); break;
        case 'I': style->m_bHideFormula = IsTrue(value); break;
        default: break;  // cell keys and unknown keys
        }
    }
}

void StyleManager::ApplyKeys(CellStyle* style, const IProperties& keys)
{
    // Bags are walked in key order; a Properties already is one, any other
    // bag is copied into one first.
    if (auto* props = dynamic_cast<const Properties*>(&keys)) {
        SetStyleAttribute(style, props);
        return;
    }
    Properties copy;
    keys.CopyTo(&copy);
    SetStyleAttribute(style, &copy);
}

// Takes ownership of a style fresh from new. One already in the set must not be passed, as it
// would be found equal to itself and deleted. Callers go on with the returned pointer alone.
const CellStyle* StyleManager::Intern(CellStyle* style, bool* wasHeld)
{
    std::unique_ptr<CellStyle> owned(style);
    auto it = m_styles.find(style);
    if (wasHeld)
        *wasHeld = it != m_styles.end();
    if (it != m_styles.end())
        return *it;
    // Ownership is given up only after the insert, so that a throwing insert still frees the
    // style.
    m_styles.insert(owned.get());
    m_bIdIndexValid = false;
    return owned.release();
}

const CellStyle* StyleManager::NewStyle(const CellStyle* base, const IProperties& keys, const LOGFONTA* font)
{
    auto* style = base ? new CellStyle(*base) : new CellStyle;
    style->m_nID = static_cast<std::uint32_t>(-1);
    ApplyKeys(style, keys);
    if (font)
        style->m_Font = *font;
    return Intern(style);
}

// If a book holds equal styles under 3 and then 7, the first is inserted with ID 3 and the second
// is dropped, with 7 kept as an alias, so Find(7) leads to the style whose ID is 3.
const CellStyle* StyleManager::NewStyle(const IProperties& keys, const LOGFONTA* font, int number)
{
    auto* style = new CellStyle;
    ApplyKeys(style, keys);
    if (font)
        style->m_Font = *font;
    style->m_nID = static_cast<std::uint32_t>(number);
    bool wasHeld = false;
    const CellStyle* result = Intern(style, &wasHeld);
    if (wasHeld && number >= 0)
        m_aliases[static_cast<unsigned>(number)] = result;
    return result;
}

const CellStyle* StyleManager::NewStyle(const CellStyle* base, int number)
{
    auto* style = base ? new CellStyle(*base) : new CellStyle;
    style->m_nID = static_cast<std::uint32_t>(number);
    return Intern(style);
}

const CellStyle* StyleManager::Find(const CellStyle* style) const
{
    if (!style)
        return nullptr;
    auto it = m_styles.find(const_cast<CellStyle*>(style));
    return it == m_styles.end() ? nullptr : *it;
}

const CellStyle* StyleManager::Find(unsigned number) const
{
    if (!m_bIdIndexValid) {
        m_idIndex.clear();
        for (const CellStyle* style : m_styles)
            m_idIndex.emplace(style->GetID(), style);  // the first in set order stays
        m_bIdIndexValid = true;
    }
    if (auto it = m_idIndex.find(number); it != m_idIndex.end())
        return it->second;
    if (auto it = m_aliases.find(number); it != m_aliases.end())
        return it->second;
    return nullptr;
}

// Aliases keep the numbers they were read under, so once ten styles hold the IDs 0 to 9, an alias
// 7 is hidden by the style whose ID is 7.
void StyleManager::ReNumber()
{
    std::uint32_t id = 0;
    for (CellStyle* style : m_styles)
        style->m_nID = id++;
    m_bIdIndexValid = false;
}

void StyleManager::ClearTempStyles()
{
    m_aliases.clear();
}

void StyleManager::PurgeStyles(const std::vector<const CellStyle*>& used)
{
    // Styles are kept by address, not by equality: an equal style owned elsewhere does not save
    // the held one.
    std::unordered_set<const CellStyle*> keep(used.begin(), used.end());
    std::unordered_set<const CellStyle*> gone;
    for (auto it = m_styles.begin(); it != m_styles.end();) {
        if (keep.count(*it)) {
            ++it;
            continue;
        }
        CellStyle* style = *it;
        it = m_styles.erase(it);
        gone.insert(style);
        delete style;
    }
    // An alias must never lead to a deleted style.
    if (!gone.empty())
        std::erase_if(m_aliases, [&gone](const auto& alias) { return gone.count(alias.second) != 0; });
    m_bIdIndexValid = false;
}

// Every style pointer handed out is dead after this. Clearing the set does not compare its
// elements, so the freed pointers left in it are not read.
void StyleManager::DestroyAllStyles()
{
    for (CellStyle* style : m_styles)
        delete style;
    m_styles.clear();
    m_aliases.clear();
    m_bIdIndexValid = false;
}

std::vector<const CellStyle*> StyleManager::GetStyles() const
{
    return {m_styles.begin(), m_styles.end()};
}

} // namespace ZelkorTable
