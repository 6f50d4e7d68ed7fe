/*
 * Marks the finance module's functions and classes for use across the library boundary.
 */
#pragma once

#include "platform/Export.h"

#define FINANCE_API ZK_EXPORT
