/*
 * Maps the asset library's export mark onto the platform's own.
 */
#pragma once

#include "platform/Export.h"

#define TESSILON_API ZK_EXPORT
