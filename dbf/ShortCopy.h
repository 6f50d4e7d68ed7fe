#pragma once

// Copies and fills of a few bytes (a key, a key part, the bytes a leaf entry
// stores, a short text field): up to 16 bytes in two moves of a fixed size,
// overlapping where the count is not their sum, instead of a call of the
// library's block copy, whose start costs more than such a copy; longer ones
// go to memcpy and memset.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ShortCopy {

// Whether any of the eight bytes of a word is zero.
inline bool HasZeroByte(std::uint64_t word)
{
    constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
    return ((word - kLowBits) & ~word & (kLowBits << 7)) != 0;
}

inline void CopyFew(void* to, const void* from, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (count > 16) {
        std::memcpy(out, in, count);
    } else if (count >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + count - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + count - 8, &tail, 8);
    } else if (count >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + count - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + count - 4, &tail, 4);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = in[i];
    }
}

inline void FillFew(void* to, unsigned char byte, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(to);
    const std::uint64_t word = 0x0101010101010101ULL * byte;
    if (count > 16) {
        std::memset(out, byte, count);
    } else if (count >= 8) {
        std::memcpy(out, &word, 8);
        std::memcpy(out + count - 8, &word, 8);
    } else if (count >= 4) {
        std::memcpy(out, &word, 4);
        std::memcpy(out + count - 4, &word, 4);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = byte;
    }
}

}  // namespace ShortCopy
