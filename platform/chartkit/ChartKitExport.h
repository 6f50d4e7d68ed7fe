/*
 * Maps the chart kit's export mark onto the platform-wide one.
 */
#pragma once

#include "platform/Export.h"

#define CHARTKIT_API ZK_EXPORT
