#pragma once

// The Base64 helpers of the web-service commands: the standard alphabet,
// "=" fill, no line breaks. Texts are encoded from their GBK form, as the
// server reads them; decoding gives bytes with their length.

#include <string>
#include <string_view>

// Base64 of the GBK form of a text.
std::string EncodeBase64(std::string_view text);
// The bytes of Base64 text; characters outside the alphabet are skipped and
// the first "=" ends it.
std::string DecodeBase64(std::string_view text);
// Base64 of every byte of a file; false when it cannot be read.
bool EncodeFileBase64(const std::string& path, std::string& base64);
