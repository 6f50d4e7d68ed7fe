/*
 * Rounds by taking the floor of the scaled value and deciding from the remaining fraction whether
 * to step up.
 */
#include "platform/types/VarRound.h"

#include <cmath>

bool VarR8Round(double value, int decimals, double* result)
{
    if (decimals < 0 || !result)
        return false;
    if (!std::isfinite(value)) {
        *result = value;
        return true;
    }
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scale) || !std::isfinite(scaled)) {
        *result = value;
        return true;
    }
    // Half to even without depending on the floating-point rounding mode.
    double whole = std::floor(scaled);
    // The floor keeps the fraction non-negative for negative values too: -2.5 gives whole -3 and
    // fraction 0.5, and the odd -3 steps up to -2.
    const double fraction = scaled - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    *result = whole / scale;
    return true;
}
