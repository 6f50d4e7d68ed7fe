/*
 * Picks round limits and steps for an axis, lists its tick positions and turns numbers and label
 * templates into text. RoundScale fills a Scale, from which Ticks counts upwards; ExpandLabel
 * formats its numbers through FormatNumber and KitPercent. Nothing is kept between calls, and
 * limits or numbers that are not finite give a default range, no ticks or an empty text.
 */
#include "platform/chartkit/Scale.h"

#include <cmath>
#include <cstdio>

namespace ChartKit {

std::vector<double> Scale::Ticks() const
{
    std::vector<double> ticks;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi))
        return ticks;
    // Each tick is computed from lo, so rounding errors do not add up, and the count stops at 65
    // however small the step is.
    for (int i = 0; i <= 64; ++i) {
        const double v = lo + step * i;
        if (v > hi + step * 1e-9)
            break;
        // Rounding can leave a trace where zero is meant: -0.6 + 0.2 * 3 gives about 1.1e-16,
        // which a label would show in exponent form.
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

Scale RoundScale(double min, double max, bool includeZero)
{
    if (!std::isfinite(min) || !std::isfinite(max) || min > max)
        min = max = 0;
    if (includeZero) {
        min = std::min(min, 0.0);
        max = std::max(max, 0.0);
    }
    if (min == max) {
        // One value: an axis from zero to it, or around it when it is zero.
        const double m = std::fabs(min);
        if (m == 0) {
            max = 1;
        } else if (min > 0) {
            min = 0;
        } else {
            max = 0;
        }
    }
    // The span in long double, so that ±1e308 do not overflow.
    const long double span = static_cast<long double>(max) - min;
    // For 0..30 raw is 6 and mag is 1; units 1 and 2 would need 30 and 15 steps, so 5 is taken
    // with six.
    const long double raw = span / 5;
    long double mag = std::pow(10.0L, std::floor(std::log10(raw)));
    Scale s;
    for (long double unit : {1.0L, 2.0L, 5.0L, 10.0L, 20.0L}) {
        const long double step = unit * mag;
        // A little slack, so that rounding never adds a step of its own.
        const long double lo = std::floor(min / step + 1e-9L) * step;
        const long double hi = std::ceil(max / step - 1e-9L) * step;
        if ((hi - lo) / step <= 8 || unit == 20.0L) {
            s.step = static_cast<double>(step);
            // Rounding outwards can leave the range of double: ±1.7e308 in steps of 5e307 would
            // reach ±2e308, infinite once cast.
            s.lo = static_cast<double>(std::max<long double>(lo, -1.7e308L));
            s.hi = static_cast<double>(std::min<long double>(hi, 1.7e308L));
            break;
        }
    }
    return s;
}

std::string FormatNumber(double v)
{
    if (!std::isfinite(v))
        return {};
    char buffer[64];
    // Zero must not count as small, and large magnitudes must leave here, since %.6f would need
    // over 300 digits for 1e300.
    if (v != 0 && (std::fabs(v) >= 1e15 || std::fabs(v) < 1e-6)) {
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    std::string text = buffer;
    // The point ends the trimming, so 100.000000 becomes 100 and keeps its own zeros.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
}

namespace {
std::string KitPercent(double p)
{
    if (!std::isfinite(p))
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", p);
    std::string text = buffer;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}
}  // namespace

// One pass from left to right; inserted text is not scanned again, so a label that holds "{value}"
// stays as it is.
std::string ExpandLabel(const std::string& format, const LabelFields& f)
{
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format.compare(i, 6, "<*br*>") == 0) {
            out += '\n';
            i += 6;
            continue;
        }
        if (format[i] == '{') {
            const std::size_t close = format.find('}', i);
            if (close != std::string::npos) {
                const std::string key = format.substr(i + 1, close - i - 1);
                bool known = true;
                if (key == "value")
                    out += FormatNumber(f.value);
                else if (key == "percent")
                    out += KitPercent(f.percent);
                else if (key == "label" || key == "xLabel")
                    out += f.label;
                else if (key == "dataSetName")
                    out += f.dataSetName;
                else if (key.size() > 5 && key.compare(0, 5, "field") == 0 &&
                         key.find_first_not_of("0123456789", 5) == std::string::npos && key.size() < 12) {
                    const std::size_t n = std::stoul(key.substr(5));
                    // The key's length allows six digits at most, so stoul cannot overflow; a
                    // number or index out of range expands to nothing.
                    if (f.fields && n < f.fields->size() && f.index >= 0 &&
                        static_cast<std::size_t>(f.index) < (*f.fields)[n].size())
                        out += (*f.fields)[n][static_cast<std::size_t>(f.index)];
                } else
                    known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the brace of an unknown field is copied, so "{a {value}" still expands the inner
        // field.
        out += format[i++];
    }
    return out;
}

}  // namespace ChartKit
