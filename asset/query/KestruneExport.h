/*
 * Lets the query module's class declarations export their symbols through the platform's
 * ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define KESTRUNE_API ZK_EXPORT
