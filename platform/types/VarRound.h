#pragma once

// Decimal rounding of doubles in the manner of the OLE variant library:
// the value is scaled by 10^decimals, rounded half to even and scaled back,
// so 2.5 with 0 decimals gives 2, 3.5 gives 4 and 0.125 with 2 decimals
// gives 0.12. Cell numbers that scripts read by label are rounded this way.

#include "platform/Export.h"

// False, with the result untouched, for negative decimals. NaN and
// infinities come back unchanged, as do values whose scaled form leaves the
// range of doubles (nothing is left to round there).
PLATFORM_API bool VarR8Round(double value, int decimals, double* result);
