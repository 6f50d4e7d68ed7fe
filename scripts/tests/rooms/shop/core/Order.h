#pragma once

// The same reach written with angle brackets is refused as well.

#include <shop/Prices.h>
#include <shop/frame/Window.h>
