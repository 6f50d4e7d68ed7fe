/*
 * Gives the chart model's classes one macro that expands to ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define TAVIMOR_API ZK_EXPORT
