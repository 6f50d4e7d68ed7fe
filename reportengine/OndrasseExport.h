/*
 * Maps the report engine's export marking onto the platform's own macro.
 */
#pragma once

#include "platform/Export.h"

#define ONDRASSE_API ZK_EXPORT
