#pragma once

// Symbols of a deliverable are hidden unless marked; each deliverable defines
// its own macro in terms of this one.
#define ZK_EXPORT __attribute__((visibility("default")))
#define PLATFORM_API ZK_EXPORT
