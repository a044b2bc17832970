#include "CommonPluginCode/ParameterCurves.h"

#include "CommonPluginCode/ParameterDescriptor.h"

#include <cmath>
#include <utility>

namespace corvel {

namespace {

// Clamps into [lo, hi] by comparisons only, so a NaN passes unchanged.
double clampToRange(double value, double lo, double hi)
{
    if (value > hi) {
        return hi;
    }
    if (value < lo) {
        return lo;
    }
    return value;
}

// Centre-square inverse: s in [-1, 1] tells how far x lies from the middle
// towards a (negative) or towards b (positive). The forward curve mirrors v
// for a decreasing range, which keeps "towards a" at the v = 0 end, so the
// side is decided relative to a rather than by x < mid alone.
double centreSquareInverse(double x, double a, double b)
{
    const double mid = (a + b) * 0.5;
    const bool towardsA = (a < b) ? (x < mid) : (x > mid);
    const double s = towardsA ? -std::sqrt((x - mid) / (a - mid)) : std::sqrt((x - mid) / (b - mid));
    return (s * kInverseCurveStretchFactor + 1.0) * 0.5;
}

// Quadratic-ease inverse on u = (x - a) / (b - a), the fraction of the way
// from a to b. The forward curve is 1 - (v - 1)^2 for an increasing range; a
// decreasing range mirrors v, which turns the inverse into sqrt(u).
double quadraticEaseInverse(double x, double a, double b)
{
    const double u = (x - a) / (b - a);
    return (a <= b) ? 1.0 - std::sqrt(1.0 - u) : std::sqrt(u);
}

}  // namespace

double stretchValue(double v)
{
    const double w = ((2.0 * v - 1.0) * kCurveStretchFactor + 1.0) * 0.5;
    return clampToRange(w, 0.0, 1.0);
}

double toRealValue(float v, float minValue, float maxValue, int16_t curve, bool stretch,
                   float switchThreshold)
{
    double t = v;
    double lo = minValue;
    double hi = maxValue;
    if (lo > hi) {
        t = 1.0 - t;
        std::swap(lo, hi);
    }

    switch (curve) {
    case kCurveCentreSquare: {
        const double f = (2.0 * t - 1.0) * kCurveStretchFactor;
        const double mid = (lo + hi) * 0.5;
        const double end = (f >= 0.0) ? hi : lo;
        return clampToRange(mid + (end - mid) * f * f, lo, hi);
    }
    case kCurveLogarithmic:
        if (stretch) {
            t = stretchValue(t);
        }
        return clampToRange(lo * std::pow(hi / lo, t), lo, hi);
    case kCurveLinear:
        return clampToRange(lo + t * (hi - lo), lo, hi);
    case kCurveQuadraticEase: {
        const double d = t - 1.0;
        return clampToRange(lo + (1.0 - d * d) * (hi - lo), lo, hi);
    }
    case kCurveReciprocal:
        if (t >= 1.0) {
            return hi;
        }
        return clampToRange(1.0 / (1.0 - t), lo, hi);
    default:
        return (t > switchThreshold) ? 1.0 : 0.0;
    }
}

float toNormalisedValue(float x, float minValue, float maxValue, int16_t curve, bool stretch)
{
    const double a = minValue;
    const double b = maxValue;
    const double lower = (a < b) ? a : b;
    const double upper = (a < b) ? b : a;
    const double xd = x;

    double t = 0.0;
    switch (curve) {
    case kCurveLogarithmic:
        t = std::log(clampToRange(xd, lower, upper) / a) / std::log(b / a);
        if (stretch) {
            t = ((2.0 * t - 1.0) * kInverseCurveStretchFactor + 1.0) * 0.5;
        }
        break;
    case kCurveQuadraticEase:
        t = quadraticEaseInverse(clampToRange(xd, lower, upper), a, b);
        break;
    case kCurveCentreSquare:
        t = centreSquareInverse(xd, a, b);
        break;
    case kCurveReciprocal:
        t = 1.0 - 1.0 / clampToRange(xd, lower, upper);
        if (b < a) {
            t = 1.0 - t;
        }
        break;
    default:
        t = (xd - a) / (b - a);
        break;
    }
    // fmax/fmin drop a NaN operand, so a result that is not a number lands on 0.
    return static_cast<float>(std::fmin(std::fmax(t, 0.0), 1.0));
}

}  // namespace corvel
