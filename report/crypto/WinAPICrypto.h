#pragma once

// The one cipher provider: RC4 with a 128-bit key equal to the MD5 digest of
// the key bytes, which is the key the old installations derived (an MD5 hash
// turned into a 128-bit RC4 key without salt), so values they stored read
// back unchanged. It keeps the provider name of those installations; the
// work is done by OpenSSL, whose RC4 lives in its legacy provider.
//
// Each encrypt or decrypt starts the key stream afresh, as a final block of
// the old provider did.

#include <array>

#include "report/crypto/Crypto.h"

class REPORT_API WinAPICrypto : public Crypto {
public:
    WinAPICrypto();
    ~WinAPICrypto() override;

    // 1 when the digest is made and the cipher is available, else 0.
    int init(const unsigned char* key, int length) override;
    int encrypt(const unsigned char* data, int length, std::vector<unsigned char>& out) override;
    int decrypt(const unsigned char* data, int length, std::vector<unsigned char>& out) override;

protected:
    // Makes the session key from the key bytes; 1 on success.
    int genSessionKey(const unsigned char* key, int length);

private:
    int Run(const unsigned char* data, int length, std::vector<unsigned char>& out);

    std::array<unsigned char, 16> m_sessionKey{};
    bool m_bHasKey = false;
};

class REPORT_API WinAPICryptoFactory : public CryptoFactory {
public:
    Crypto* getCryptoInstance() override;
};
