#pragma once

// A lower room that reaches into a later one: the check must refuse the
// second include and accept the first.

#include "shop/Prices.h"
#include "shop/frame/Window.h"
