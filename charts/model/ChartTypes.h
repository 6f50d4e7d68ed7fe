#pragma once

// What the chart model's objects share: colours in the chart kit's
// encoding, 32 bits wide whatever the platform's long.

#include <cstdint>

namespace ZelkorChart {

// 0xRRGGBB opaque; the top byte is transparency (0xff000000 fully
// transparent); palette references from 0xffff0000 (0xffff0000 background,
// 0xffff0002 text, 0xffff0008 the first data colour); -1 the kit's default.
using Color = std::uint32_t;

constexpr Color kDefaultColor = 0xFFFFFFFFu;
constexpr Color kTransparent = 0xFF000000u;
constexpr Color kTextColor = 0xFFFF0002u;
constexpr Color kBackgroundColor = 0xFFFF0000u;
constexpr Color kFirstDataColor = 0xFFFF0008u;

}  // namespace ZelkorChart
