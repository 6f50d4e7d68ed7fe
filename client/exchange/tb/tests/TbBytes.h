#pragma once

// Reading the TB files back in the tests: little-endian numbers, doubles,
// and the test scramble constants (values of no TB installation).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/exchange/tb/TbFormat.h"
#include "common/config/Config.h"

namespace TbTest {

inline std::uint32_t Le(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

inline std::vector<double> Doubles(const std::string& bytes, std::size_t at, std::size_t count)
{
    std::vector<double> values(count);
    std::memcpy(values.data(), bytes.data() + at, count * 8);
    return values;
}

inline void SetTestConstants(Config& global)
{
    global.SetString("tb.scramble.base", "12345600");
    global.SetString("tb.scramble.start", "4");
    global.SetString("tb.scramble.rotation", "40");
    global.SetString("tb.scramble.step", "40");
}

inline TbScrambleConstants TestConstants()
{
    Config global;
    SetTestConstants(global);
    return TbScrambleConstants::Load(&global);
}

}  // namespace TbTest
