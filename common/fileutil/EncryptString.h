#pragma once

// The stored form of the MySQL password in the asset line's
// "config.properties", which the asset host reads as well: the first 8 bytes
// of the GBK text (its terminating zeros included, for a shorter text) are
// scrambled with the deployment's scrambler secrets (common/secrets); bytes
// from the ninth on stay as they are, so a caller storing a longer password
// warns that its rest is kept in the clear.
//
// Texts are UTF-8; the scrambled bytes are carried in the lossless UTF-8
// form (bytes that are no GBK as U+DC80 + byte), which the settings file
// writes back as the same bytes.

#include <string>

class CEncryptString {
public:
    // The scrambled form, or "" when it cannot be stored: the scrambler
    // secrets are missing, the GBK text holds 1,024 bytes or more or a zero
    // byte, or the scrambled form would not survive the settings file (it
    // would hold a zero byte, a CR or LF, white space at either end, a
    // trailing backslash or "${"). A stored form is never empty, so "" is a
    // refusal.
    [[nodiscard]] static std::string EncryptBlock(const std::string& text);
    // The plain text of a stored form; "" when the scrambler secrets are
    // missing or the stored form holds 1,024 bytes or more. A wrong key is
    // not detected: it gives other bytes, cut at the first zero.
    static std::string DecryptBlock(const std::string& stored);
};
