/*
 * Marks the drawing layer's public functions and classes for export.
 */
#pragma once

#include "platform/Export.h"

#define PLATFORM_GDI_API ZK_EXPORT
