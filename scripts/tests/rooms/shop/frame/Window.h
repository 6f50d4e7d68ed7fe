#pragma once

#include "shop/core/Basket.h"
