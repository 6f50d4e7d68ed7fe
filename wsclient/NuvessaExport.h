/*
 * Maps the client library's export macro to the platform's ZK_EXPORT.
 */
#pragma once

#include "platform/Export.h"

#define NUVESSA_API ZK_EXPORT
