#pragma once

#include "shop/frame/Window.h"
