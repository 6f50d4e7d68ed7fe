/*
 * Names the export mark of the report module, REPORT_API, after ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define REPORT_API ZK_EXPORT
