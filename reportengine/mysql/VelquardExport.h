/*
 * Gives classes such as MysqlppReportDatasource the platform's own export mark.
 */
#pragma once

#include "platform/Export.h"

#define VELQUARD_API ZK_EXPORT
