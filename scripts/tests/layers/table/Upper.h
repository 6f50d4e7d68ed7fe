#pragma once

#include "platform/text/Lower.h"
