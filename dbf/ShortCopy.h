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

// The first and the last sizeof(Word) bytes of count (at least that many,
// at most twice), read before either is written.
template <typename Word>
void CopyEnds(unsigned char* out, const unsigned char* in, std::size_t count)
{
    Word head;
    Word tail;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&tail, in + count - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + count - sizeof tail, &tail, sizeof tail);
}

inline void CopyFew(void* to, const void* from, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (count > 16) {
        std::memcpy(out, in, count);
    } else if (count >= 8) {
        CopyEnds<std::uint64_t>(out, in, count);
    } else if (count >= 4) {
        CopyEnds<std::uint32_t>(out, in, count);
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
