#pragma once

// Both builds of the DBF library share these headers. DBF_BUILD_NS names the
// build a target links (Marsinth or Corbelle); DBF_CLIENT_LINE is set for the
// client-line build, whose keyed table, text setter and memo handling differ.

#include "platform/Export.h"

#define DBF_API ZK_EXPORT

#ifndef DBF_BUILD_NS
#error "link Marsinth or Corbelle: DBF_BUILD_NS names the build"
#endif

#define DBF_NAMESPACE_BEGIN inline namespace DBF_BUILD_NS {
#define DBF_NAMESPACE_END }
