/*
 * Marks classes for export by making AMBRELITH_API an alias of ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define AMBRELITH_API ZK_EXPORT
