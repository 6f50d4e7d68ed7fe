/*
 * Maps this module's export macro to the platform's own.
 */
#pragma once

#include "platform/Export.h"

#define VOSSITER_API ZK_EXPORT
