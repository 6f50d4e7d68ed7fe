/*
 * Marks the print classes for export by way of ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define PELANDRO_API ZK_EXPORT
