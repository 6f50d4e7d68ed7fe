/*
 * Scrambles and restores one block of bytes in place with a key stream made beforehand. Init turns
 * each pair of key bytes into a generator and lets them all fill the stream; Encrypt and Decrypt
 * then read the same stream, Decrypt taking the rounds backwards. Init has to succeed first,
 * otherwise both return false and leave the block alone. The chaining starts at zero on every
 * call, so equal blocks under one key give equal results.
 */
#include "common/fileutil/XOR256.h"

#include <cstddef>

IXOR256::~IXOR256() = default;

CXOR256_1::CXOR256_1(std::uint32_t m, std::uint32_t n, std::uint32_t a)
    : m_m(m), m_n(n), m_a(a)
{
}

bool CXOR256_1::Init(int length, int rounds, const unsigned char* startBlock, const std::string& key)
{
    // Refused before any state is touched, so an earlier Init stays in force; the refusals further
    // down leave the object unusable.
    if (length <= 0 || rounds <= 0)
        return false;
    m_nLength = 0;  // not usable until the stream is made
    m_keyStream.clear();
    // Two key bytes make one generator and an odd last byte is ignored: 5 bytes give 2 generators,
    // a single byte gives none and is refused.
    const int generators = static_cast<int>(key.size() / 2);
    if (generators == 0 || m_n == 0)
        return false;
    const auto l = static_cast<std::size_t>(length);
    const auto r = static_cast<std::size_t>(rounds);
    const auto c = static_cast<std::size_t>(generators);
    // A stream that cannot be held is refused rather than wrapped.
    const std::size_t limit = std::size_t(1) << 30;
    // Compares by division because the product l * r * c itself could overflow.
    if (l > limit / c || l * c > limit / r)
        return false;

    std::vector<std::uint32_t> states(c);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < c; ++i) {
        // Key bytes count as signed: 0xFF adds -1, modulo 2^32, not 255. Reading them as unsigned
        // would change the stream for keys with bytes from 0x80 up, GBK text for example.
        const auto low = static_cast<std::int8_t>(key[2 * i]);
        const auto high = static_cast<std::int8_t>(key[2 * i + 1]);
        sum += static_cast<std::uint32_t>(low) + 256u * static_cast<std::uint32_t>(high) + m_a;
        // The sum runs on, so each seed depends on all key pairs up to its own.
        states[i] = sum;
    }
    // One byte per generator for each step of each round: a block of 8, 3 rounds and a 10-byte key
    // take 8 * 3 * 5 = 120 bytes. The bytes of one step lie side by side, as the block loops
    // expect.
    m_keyStream.resize(l * r * c);
    std::size_t pos = 0;
    for (std::size_t group = 0; group < l * r; ++group) {
        for (std::size_t j = 0; j < c; ++j) {
            states[j] = (states[j] * m_m) % m_n;
            m_keyStream[pos++] = static_cast<unsigned char>(states[j] & 0xFF);
        }
    }
    if (startBlock)
        m_startBlock.assign(startBlock, startBlock + l);
    else
        m_startBlock.assign(l, 0);
    m_startCopy = m_startBlock;
    m_workBlock.assign(l, 0);
    m_nLength = length;
    m_nRounds = rounds;
    m_nGenerators = generators;
    return true;
}

namespace {

// Mixes one byte with the c key bytes of its step, modulo 256. With x = 5, keys 3 and 2 and chain
// 0: 5 ^ 3 = 6, plus 3 is 9; 9 ^ 2 = 11, plus 2 is 13.
unsigned char Xor256Forward(unsigned char x, const unsigned char* k, int c, unsigned char chain)
{
    x = static_cast<unsigned char>(k[0] + (x ^ k[0] ^ chain));
    for (int j = 1; j < c; ++j)
        x = static_cast<unsigned char>((x ^ k[j]) + k[j]);
    return x;
}

// Undoes the keys in reverse order, the chain last: 13 - 2 = 11, ^ 2 is 9; 9 - 3 = 6, ^ 3 is 5.
unsigned char Xor256Inverse(unsigned char x, const unsigned char* k, int c, unsigned char chain)
{
    for (int j = c - 1; j >= 1; --j)
        x = static_cast<unsigned char>(static_cast<unsigned char>(x - k[j]) ^ k[j]);
    return static_cast<unsigned char>((static_cast<unsigned char>(x - k[0]) ^ k[0]) ^ chain);
}

}  // namespace

bool CXOR256_1::Encrypt(unsigned char* block)
{
    if (m_nLength <= 0 || !block)
        return false;
    const int l = m_nLength;
    const int c = m_nGenerators;
    for (int r = 0; r < m_nRounds; ++r) {
        const unsigned char* keys = m_keyStream.data() + static_cast<std::size_t>(r) * l * c;
        const bool last = r == m_nRounds - 1;
        unsigned char chain = 0;
        for (int step = 0; step < l; ++step) {
            // Odd rounds run from the end of the block to its start, so that changes spread both
            // ways. The key group follows step, not the position i.
            const int i = r % 2 == 0 ? step : l - 1 - step;
            const unsigned char in = block[i];
            block[i] = Xor256Forward(in, keys + static_cast<std::size_t>(step) * c, c, chain);
            // The last round chains on the byte as it was before mixing, the earlier ones on the
            // mixed byte. Decrypt mirrors this choice, so the two must change together.
            chain = last ? in : block[i];
        }
    }
    return true;
}

bool CXOR256_1::Decrypt(unsigned char* block)
{
    if (m_nLength <= 0 || !block)
        return false;
    const int l = m_nLength;
    const int c = m_nGenerators;
    for (int r = m_nRounds - 1; r >= 0; --r) {
        const unsigned char* keys = m_keyStream.data() + static_cast<std::size_t>(r) * l * c;
        const bool last = r == m_nRounds - 1;
        unsigned char chain = 0;
        // Within a round the direction is the same as in Encrypt, because each byte needs the
        // chain value of the one before it.
        for (int step = 0; step < l; ++step) {
            const int i = r % 2 == 0 ? step : l - 1 - step;
            const unsigned char in = block[i];
            block[i] = Xor256Inverse(in, keys + static_cast<std::size_t>(step) * c, c, chain);
            // Recovers the value Encrypt chained on: in the last round its input, which is the
            // byte just restored, otherwise its output, which is the byte as read.
            chain = last ? block[i] : in;
        }
    }
    return true;
}
