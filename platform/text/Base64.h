#pragma once

// Base64 of the standard alphabet (RFC 4648): "=" fills the last group and
// no line breaks are written.

#include <string>
#include <string_view>

#include "platform/Export.h"

namespace Base64 {

PLATFORM_API std::string Encode(std::string_view bytes);

// The forgiving reading of exchanged texts: every character outside the
// alphabet is skipped and the first "=" ends the text; a last group of a
// single character gives nothing.
PLATFORM_API std::string DecodeLenient(std::string_view text);

// The strict reading: false, with `out` cleared, when the text holds a
// character outside the alphabet, has a length that is no multiple of four
// or misplaces its "=" fill.
[[nodiscard]] PLATFORM_API bool Decode(std::string_view text, std::string& out);

}  // namespace Base64
