/*
 * Maps this module's export mark to the platform's common one.
 */
#pragma once

#include "platform/Export.h"

#define LISSERAND_API ZK_EXPORT
