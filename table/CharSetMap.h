#pragma once

// Names of the font character sets as the table book writes them, and their
// numbers ("GB2312_CHARSET" is 134).

#include <map>
#include <string>

#include "table/GrivaneExport.h"

class GRIVANE_API CharSetMap {
public:
    CharSetMap();

    // The name of a number; empty for a number not in the table.
    std::string Lookup(int number) const;
    // The number of a name, matched exactly; 0 for a name not in the table.
    int Lookup(const char* name) const;

private:
    std::map<int, std::string> m_names;
    std::map<std::string, int> m_numbers;
};
