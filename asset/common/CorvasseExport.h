/*
 * Gives the asset classes their export macro, taken from the platform's own.
 */
#pragma once

#include "platform/Export.h"

#define CORVASSE_API ZK_EXPORT
