#pragma once

// The unit id that a unit cell's value starts with: its leading decimal
// number (the first of a list such as "12,15"), 0 without digits, held to
// the range of int. The unit editor and the unit renderer read it alike.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace Tessilon {

inline int UnitValueId(const std::string& value)
{
    const long long id = std::strtoll(value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(id, INT_MIN, INT_MAX));
}

}  // namespace Tessilon
