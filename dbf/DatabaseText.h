#pragma once

// The keyed table holds GBK bytes in its records and index while its callers
// speak UTF-8: the two conversions every part of MnDatabase uses.

#include <string>

#include "dbf/DbfExport.h"
#include "platform/text/Text.h"

DBF_NAMESPACE_BEGIN

namespace DatabaseText {

inline std::string Bytes(const std::string& utf8) { return Text::Utf8ToGbk(utf8); }
inline std::string Utf8(const std::string& bytes) { return Text::GbkToUtf8(bytes); }

}  // namespace DatabaseText

DBF_NAMESPACE_END
