/*
 * Maps this module's export mark onto the platform's ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define PLATFORM_PRINTUI_API ZK_EXPORT
