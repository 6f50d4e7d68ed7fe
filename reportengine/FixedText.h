#pragma once

// The "%f" text of a number (six decimals, exactly rounded half to even, as
// the C library writes it in the C locale), which is how a fill writes the
// numbers of its cells. Numbers below 2^63 in magnitude are written by
// integer arithmetic on the number's binary form, which gives the same
// digits at a fraction of the cost of printf; others (and infinities and
// NaN) go to printf itself.

#include <string>

#include "reportengine/OndrasseExport.h"

ONDRASSE_API std::string FixedText(double value);
