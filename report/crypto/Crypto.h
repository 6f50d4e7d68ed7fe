#pragma once

// A cipher and the factory that makes it. Ciphers are made by a factory of
// the provider registry (CryptoFactoryRegister) and deleted by whoever asked
// for them, through this interface.

#include <vector>

#include "report/ReportExport.h"

class REPORT_API Crypto {
public:
    virtual ~Crypto();
    // Prepares the cipher with the key bytes; 1 on success, 0 on failure.
    virtual int init(const unsigned char* key, int length) = 0;
    // 1 and the ciphertext in out; 0 and a copy of the input on failure.
    virtual int encrypt(const unsigned char* data, int length, std::vector<unsigned char>& out) = 0;
    // 1 and the plain bytes in out; 0 and a copy of the input on failure.
    virtual int decrypt(const unsigned char* data, int length, std::vector<unsigned char>& out) = 0;
};

class REPORT_API CryptoFactory {
public:
    virtual ~CryptoFactory();
    // A new cipher that the caller deletes.
    virtual Crypto* getCryptoInstance() = 0;
};
