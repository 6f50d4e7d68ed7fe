/*
 * Checks a name byte by byte; 83 three-byte UTF-8 characters fit (249 bytes), 84 do not.
 */
#include "query/TemplateName.h"

namespace Query {

bool IsValidTemplateName(std::string_view name)
{
    if (name.empty() || name.size() > 250 || name.front() == '.')
        return false;
    for (const char ch : name) {
        // A signed char would make UTF-8 bytes negative and so refuse them as below 0x20.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        if (std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos)
            return false;
    }
    return true;
}

}  // namespace Query
