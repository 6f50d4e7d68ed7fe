/*
 * Maps the export mark on this library's declarations to the platform's own.
 */
#pragma once

#include "platform/Export.h"

#define GRIVANE_API ZK_EXPORT
