#pragma once

// The keyed byte scrambler behind the stored MySQL password of the asset
// line. A text key gives one number generator per pair of its characters;
// the generators fill a key stream from which several chained passes over
// one block of bytes take their bytes. Only a few bytes pass through it per
// call, so the stream is built afresh each time.
//
// The generator constants M, N and A belong to the deployment: every program
// that reads or writes a settings file must use the same ones.

#include <cstdint>
#include <string>
#include <vector>

class IXOR256 {
public:
    virtual ~IXOR256();
    // Prepares the key stream for blocks of length bytes and passes rounds.
    // False, changing nothing, when length or rounds is not positive; false
    // for a key shorter than two characters (the scrambler must then be
    // initialised again before use). The key is taken as bytes.
    virtual bool Init(int length, int rounds, const unsigned char* startBlock, const std::string& key) = 0;
    // Scrambles the first L bytes of block in place; false (bytes unchanged)
    // when not initialised.
    virtual bool Encrypt(unsigned char* block) = 0;
    // The exact inverse of Encrypt with the same key, L and R.
    virtual bool Decrypt(unsigned char* block) = 0;

protected:
    int m_nLength = 0;      // L; 0 while not initialised
    int m_nRounds = 0;      // R
    int m_nGenerators = 0;  // C: one per pair of key characters
    std::vector<unsigned char> m_startBlock;
    std::vector<unsigned char> m_startCopy;
    std::vector<unsigned char> m_workBlock;
};

class CXOR256_1 : public IXOR256 {
public:
    // m below 2^10, n below 2^23 and not 0, a below 2^9.
    CXOR256_1(std::uint32_t m, std::uint32_t n, std::uint32_t a);

    bool Init(int length, int rounds, const unsigned char* startBlock, const std::string& key) override;
    bool Encrypt(unsigned char* block) override;
    bool Decrypt(unsigned char* block) override;

    // L x C x R bytes: pass r uses bytes [r x L x C, (r + 1) x L x C).
    const std::vector<unsigned char>& GetKeyStream() const { return m_keyStream; }

private:
    std::uint32_t m_m;
    std::uint32_t m_n;
    std::uint32_t m_a;
    std::vector<unsigned char> m_keyStream;
};
