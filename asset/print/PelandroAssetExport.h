/*
 * Gives the asset print classes and functions their export marking.
 */
#pragma once

#include "platform/Export.h"

#define PELANDRO_ASSET_API ZK_EXPORT
