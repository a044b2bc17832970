#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace dsp {
namespace {

struct Sweep {
    const char* name;
    double from;
    double to;
    int steps;
};

// The gain stage uses exponents from -200 to 0; the rest of the accepted range is covered
// more coarsely. Each sweep also runs through a pack, whose lanes must match the scalar path.
TEST(FastExp2, StaysWithinItsRelativeErrorOverTheAcceptedRange)
{
    for (const Sweep& sweep : {Sweep{"gain exponents", -200.0, 0.0, 400001},
                               Sweep{"whole range", kFastExp2Min, 1023.0, 200001},
                               Sweep{"near zero", -1.0, 1.0, 100001}}) {
        SCOPED_TRACE(sweep.name);
        double worst = 0.0;
        for (int i = 0; i < sweep.steps; ++i) {
            const double x = sweep.from + (sweep.to - sweep.from) * i / (sweep.steps - 1);
            const double exact = std::exp2(x);
            const double fast = fastExp2(x);
            worst = std::fmax(worst, std::fabs(fast - exact) / exact);
            double lanes[2];
            fastExp2(DoublePack<1>::splat(x)).store(lanes);
            ASSERT_EQ(lanes[0], fast) << x;
        }
        EXPECT_LT(worst, 8e-9);
    }
    EXPECT_EQ(fastExp2(0.0), 1.0);
}

TEST(FastLog10, AgreesWithTheLibraryOverThePositiveRange)
{
    double worst = 0.0;
    // Powers of two from the smallest subnormal up, each with a spread of mantissas.
    for (int e = -1074; e <= 1023; ++e) {
        for (double mantissa : {1.0, 1.1, 1.41421, 1.41422, 1.5, 1.9999999}) {
            const double x = std::ldexp(mantissa, e);
            if (!(x > 0.0) || !std::isfinite(x)) {
                continue;
            }
            const double exact = std::log10(x);
            const double fast = fastLog10(x);
            const double ulp = std::fabs(std::nextafter(exact, 0.0) - exact);
            worst = std::fmax(worst, std::fabs(fast - exact) / (ulp > 0.0 ? ulp : 1.0));
            double lanes[2];
            fastLog10(DoublePack<1>::splat(x)).store(lanes);
            ASSERT_EQ(lanes[0], fast) << x;
        }
    }
    EXPECT_LE(worst, 2.0);
    EXPECT_EQ(fastLog10(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(fastLog10(1.0), 0.0);
}

} // namespace
} // namespace dsp
