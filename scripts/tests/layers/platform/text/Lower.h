#pragma once

// A bottom-layer header that reaches up: the layer check must refuse it.

#include "table/Upper.h"
