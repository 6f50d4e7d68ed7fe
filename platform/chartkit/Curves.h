#pragma once

// Curves the kit computes: the locally weighted regression of
// CArrayMath_lowess, straight-line fits of the trend layers and the smooth
// curves of the spline layers. Values that are no finite numbers are left out.

#include <utility>
#include <vector>

namespace ChartKit {

// Lowess over x = 0, 1, ...: each point fitted by a weighted straight line
// over the share `smoothness` of the points nearest it (tricube weights),
// `iterations` robustness passes after the first. Points that are no finite
// number stay as they were.
std::vector<double> Lowess(const std::vector<double>& y, double smoothness, int iterations);

// Least squares y = a + b x; false with fewer than two finite points or
// all x equal.
bool LinearFit(const std::vector<double>& x, const std::vector<double>& y, double& a, double& b);

struct CurvePoint {
    double x;
    double y;
};
// Points of a Catmull-Rom curve through the given points, `steps` per segment.
std::vector<CurvePoint> SplinePoints(const std::vector<CurvePoint>& through, int steps);

}  // namespace ChartKit
