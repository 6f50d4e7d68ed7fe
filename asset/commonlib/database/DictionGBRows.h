#pragma once

// The rows of the built-in country dictionary, in their fixed order.

#include <cstddef>

struct DictionGBRow {
    const char* code;
    const char* name;
};

const DictionGBRow* DictionGBRows(std::size_t& count);
