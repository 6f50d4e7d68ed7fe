/*
 * Smooths series, fits straight lines and samples curves with plain functions over vectors that
 * keep no state between calls. The CArrayMath calls wrap the smoothing in a heap object: create
 * copies the values in, lowess replaces them, result exposes them and destroy frees them. Each of
 * these four calls also reports itself to an active recorder, before any null check on the handle.
 */
#include "platform/chartkit/Curves.h"

#include <algorithm>
#include <cmath>

#include "platform/chartkit/CallLine.h"
#include "platform/chartkit/Scene.h"

namespace ChartKit {

std::vector<double> Lowess(const std::vector<double>& y, double smoothness, int iterations)
{
    std::vector<double> out = y;
    std::vector<std::size_t> idx;
    for (std::size_t i = 0; i < y.size(); ++i)
        if (std::isfinite(y[i]))
            idx.push_back(i);
    const std::size_t n = idx.size();
    if (n < 3)
        return out;
    if (!std::isfinite(smoothness))
        smoothness = 0.25;
    // The window holds at least two points, enough for a line, and at most all n: smoothness 0.25
    // over 10 points gives ceil(2.5) = 3.
    const std::size_t span =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::clamp(smoothness, 0.0, 1.0) * n)), 2, n);
    iterations = std::clamp(iterations, 0, 4);
    std::vector<double> robust(n, 1.0), fitted(n, 0.0);
    for (int pass = 0; pass <= iterations; ++pass) {
        std::size_t left = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double xk = static_cast<double>(idx[k]);
            // The window of `span` points nearest xk slides right as k grows.
            while (left + span < n && xk - idx[left] > idx[left + span] - xk)
                ++left;
            const double h = std::max(xk - idx[left], static_cast<double>(idx[left + span - 1]) - xk);
            double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (std::size_t j = left; j < left + span; ++j) {
                // The factor just above 1 keeps d below 1, so the farthest point in the window
                // still gets a tiny positive tricube weight.
                const double d = h > 0 ? std::fabs(idx[j] - xk) / (h * 1.0000001) : 0;
                const double t = 1 - d * d * d;
                const double w = t * t * t * robust[j];
                const double xj = static_cast<double>(idx[j]);
                sw += w;
                sx += w * xj;
                sy += w * y[idx[j]];
                sxx += w * xj * xj;
                sxy += w * xj * y[idx[j]];
            }
            // Robustness weights can all be zero in a window; the point then keeps its own value,
            // which avoids dividing by zero.
            if (sw <= 0) {
                fitted[k] = y[idx[k]];
                continue;
            }
            const double mx = sx / sw, my = sy / sw;
            const double var = sxx / sw - mx * mx;
            // With practically all the weight on one x there is no usable slope, so the fit
            // becomes the weighted mean.
            const double b = var > 1e-12 ? (sxy / sw - mx * my) / var : 0;
            fitted[k] = my + b * (xk - mx);
            if (!std::isfinite(fitted[k]))
                fitted[k] = y[idx[k]];
        }
        if (pass == iterations)
            break;
        // Bisquare weights from the residuals for the next pass.
        std::vector<double> res(n);
        for (std::size_t k = 0; k < n; ++k)
            res[k] = std::fabs(y[idx[k]] - fitted[k]);
        std::vector<double> sorted = res;
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
        // Residuals of six medians or more lose all weight. With a median of 1, a residual of 3
        // gives u = 0.5 and weight 0.5625. A zero median leaves every weight at 1.
        const double s = 6 * sorted[n / 2];
        for (std::size_t k = 0; k < n; ++k) {
            const double u = s > 0 ? res[k] / s : 0;
            robust[k] = u < 1 ? (1 - u * u) * (1 - u * u) : 0;
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        out[idx[k]] = fitted[k];
    return out;
}

bool LinearFit(const std::vector<double>& x, const std::vector<double>& y, double& a, double& b)
{
    long double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        // An empty x stands for positions 0, 1, ...; a shorter non-empty x drops the y values past
        // its end.
        const double xi = i < x.size() ? x[i] : static_cast<double>(i);
        if (!std::isfinite(xi) || !std::isfinite(y[i]) || (!x.empty() && i >= x.size()))
            continue;
        n += 1;
        sx += xi;
        sy += y[i];
        sxx += static_cast<long double>(xi) * xi;
        sxy += static_cast<long double>(xi) * y[i];
    }
    if (n < 2)
        return false;
    // Zero when all x are equal. Points (0,1) and (1,3) give den = 1, b = 2 and a = 1.
    const long double den = n * sxx - sx * sx;
    if (!(std::fabs(den) > 0))
        return false;
    b = static_cast<double>((n * sxy - sx * sy) / den);
    a = static_cast<double>((sy - static_cast<long double>(b) * sx) / n);
    return std::isfinite(a) && std::isfinite(b);
}

std::vector<CurvePoint> SplinePoints(const std::vector<CurvePoint>& p, int steps)
{
    if (p.size() < 3 || steps < 1)
        return p;
    std::vector<CurvePoint> out;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // The end segments have no outer neighbour, so the end point is used twice.
        const CurvePoint& p0 = p[i ? i - 1 : i];
        const CurvePoint& p1 = p[i];
        const CurvePoint& p2 = p[i + 1];
        const CurvePoint& p3 = p[i + 2 < p.size() ? i + 2 : i + 1];
        // t stops short of 1 because the next segment starts there; only the final point is
        // appended afterwards. Four points at 5 steps give 16.
        for (int s = 0; s < steps; ++s) {
            const double t = static_cast<double>(s) / steps, t2 = t * t, t3 = t2 * t;
            auto at = [&](double a0, double a1, double a2, double a3) {
                return 0.5 * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                              (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
            };
            out.push_back({at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(p.back());
    return out;
}

}  // namespace ChartKit

using namespace ChartKit;

ArrayMath* CArrayMath_create(const double* data, int len)
{
    auto* m = new ArrayMath;
    if (data && len > 0)
        m->values.assign(data, data + len);
    if (ActiveRecorder())
        CallLine("CArrayMath_create").Reals(data, len).Send("m");
    return m;
}

void CArrayMath_destroy(ArrayMath* m)
{
    if (ActiveRecorder())
        CallLine("CArrayMath_destroy").H(m).Send();
    delete m;
}

ArrayMath* CArrayMath_lowess(ArrayMath* m, double smoothness, int iterations)
{
    if (ActiveRecorder())
        CallLine("CArrayMath_lowess").H(m).R(smoothness).I(iterations).Send();
    // Works in place and returns the same handle, so there is no second object to destroy.
    if (m)
        m->values = Lowess(m->values, smoothness, iterations);
    return m;
}

DoubleArray CArrayMath_result(ArrayMath* m)
{
    if (ActiveRecorder())
        CallLine("CArrayMath_result").H(m).Send();
    if (!m)
        return {};
    // The pointer refers to the object's own storage: a later lowess or destroy call invalidates
    // it.
    return {m->values.data(), static_cast<int>(m->values.size())};
}
