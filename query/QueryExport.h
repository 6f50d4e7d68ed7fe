/*
 * Marks the query module's classes and functions with the platform's export macro.
 */
#pragma once

#include "platform/Export.h"

#define QUERY_API ZK_EXPORT
