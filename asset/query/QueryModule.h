#pragma once

// The module-wide state of the query module: the host parameter handed to
// the entry and the query-setting type whose queries the next catalogue
// shows. One instance per loaded module; user-interface thread only.

#include <string>
#include <string_view>

#include "asset/query/KestruneExport.h"

class MysqlKestruneParam;

namespace Kestrune {

KESTRUNE_API MysqlKestruneParam* HostParam();
KESTRUNE_API void SetHostParam(MysqlKestruneParam* param);

// The catalogue type keeps at most 14 bytes of the type's GBK form (the
// width of the type column's buffer), cut before a character that would not
// fit whole; it is kept as UTF-8.
KESTRUNE_API const std::string& QueryCatalogType();
KESTRUNE_API void SetQueryCatalogType(std::string_view type);

}  // namespace Kestrune
