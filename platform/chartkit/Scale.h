#pragma once

// Numbers on charts: round axis steps and the label formats.

#include <string>
#include <vector>

#include "platform/chartkit/ChartKitExport.h"

namespace ChartKit {

// An axis from lo to hi in steps of 1, 2 or 5 × 10^n, four to eight steps,
// covering the values given; bar and area axes pass includeZero.
struct CHARTKIT_API Scale {
    double lo = 0;
    double hi = 1;
    double step = 0.2;
    std::vector<double> Ticks() const;
};
CHARTKIT_API Scale RoundScale(double min, double max, bool includeZero);

// A number as labels show it: at most six decimals, trailing zeros and the
// point dropped; very large or small magnitudes in exponent form.
CHARTKIT_API std::string FormatNumber(double v);

// What "{value}" and the other fields of a label format stand for at one point.
struct LabelFields {
    double value = 0;
    double percent = 0;
    std::string label;
    std::string dataSetName;
    const std::vector<std::vector<std::string>>* fields = nullptr;
    int index = 0;
};
// "{value}", "{percent}", "{label}", "{xLabel}", "{dataSetName}", "{fieldN}"
// and "<*br*>" (a line feed); anything else is text.
CHARTKIT_API std::string ExpandLabel(const std::string& format, const LabelFields& f);

}  // namespace ChartKit
