#pragma once

// Passwords in the client's settings files (global.properties,
// mail.properties, user.properties) are stored as Base64 text of the
// ciphertext of their GBK bytes. Texts here are UTF-8; the conversion to and
// from GBK happens inside.

#include <string>

#include "report/ReportExport.h"

class REPORT_API CryptoHelper {
public:
    // The pass phrase of the settings files: "crypto.passphrase" of the
    // deployment's secrets (common/secrets); empty when it is missing.
    static std::string getPassword();

    // Base64 of the ciphertext of text. An empty text gives "". A refusal
    // gives "" too, never the text itself: an unknown provider, a missing
    // key, or a cipher that fails. A caller that gets "" for a non-empty
    // text stores nothing and keeps the old value.
    [[nodiscard]] static std::string encrypt_Base64Encode(const char* text, const char* provider,
                                                          const char* key);

    // The plain text of a stored value. A value that is not Base64 comes back
    // unchanged (a password stored in the clear); when the provider is
    // unknown, the key missing or the cipher fails, the decoded bytes are
    // the result. Either way the bytes end at their first zero byte.
    static std::string base64Decode_Decrypt(const char* text, const char* provider, const char* key);
};
