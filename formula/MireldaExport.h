/*
 * Gives the exported classes here one short macro over the platform's.
 */
#pragma once

#include "platform/Export.h"

#define MIRELDA_API ZK_EXPORT
