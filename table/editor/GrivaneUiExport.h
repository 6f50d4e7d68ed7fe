/*
 * Gives the table editors' classes and functions their export mark.
 */
#pragma once

#include "platform/Export.h"

#define GRIVANE_UI_API ZK_EXPORT
