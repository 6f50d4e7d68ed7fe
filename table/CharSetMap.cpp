/*
 * Translates character set numbers to names and back through two maps, which the constructor fills
 * from one table so that both directions agree.
 */
#include "table/CharSetMap.h"

CharSetMap::CharSetMap()
{
    static constexpr struct {
        const char* name;
        int number;
    } kSets[] = {
        {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
        {"GB2312_CHARSET", 134},      {"CHINESEBIG5_CHARSET", 136}, {"OEM_CHARSET", 255},
    };
    for (const auto& set : kSets) {
        m_names.emplace(set.number, set.name);
        m_numbers.emplace(set.name, set.number);
    }
}

std::string CharSetMap::Lookup(int number) const
{
    auto it = m_names.find(number);
    return it == m_names.end() ? std::string() : it->second;
}

int CharSetMap::Lookup(const char* name) const
{
    // A null name must not reach find, which would build a std::string from it. The result 0 is
    // also the number of "ANSI_CHARSET".
    if (!name)
        return 0;
    auto it = m_numbers.find(name);
    return it == m_numbers.end() ? 0 : it->second;
}
