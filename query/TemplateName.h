#pragma once

// The names of templates and groups that users type. A name becomes a file
// or folder name inside the template folder, so it must stay there and stay
// portable to the older installations that share task folders: no
// separators, none of the characters those could not store, no leading dot
// (the scan hides such entries) and at most 250 bytes.

#include <string_view>

#include "query/QueryExport.h"

namespace Query {

// "名称不合法!": the refusal of a name that fails IsValidTemplateName.
inline constexpr const char* MSG_INVALID_NAME = "名称不合法!";

// False for an empty name, "." and "..", a name beginning with ".", one
// holding / \ : * ? " < > | or a control character, and one longer than
// 250 bytes.
QUERY_API bool IsValidTemplateName(std::string_view name);

}  // namespace Query
