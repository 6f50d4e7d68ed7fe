#pragma once

// Sizes a new table, row or column takes, in table units (1/360 inch).

#include <cstdint>

namespace ZelkorTable {

constexpr std::uint32_t NEW_COLUMN_WIDTH = 270;
constexpr std::uint32_t NEW_ROW_HEIGHT = 85;

}  // namespace ZelkorTable
