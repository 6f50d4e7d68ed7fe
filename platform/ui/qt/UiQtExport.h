/*
 * Gives the Qt classes and functions the shared export macro.
 */
#pragma once

#include "platform/Export.h"

#define PLATFORM_UIQT_API ZK_EXPORT
