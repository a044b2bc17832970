#include "dsp/Coefficients.h"
#include "dsp/RoundedExp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dsp {
namespace {

struct ExpCase {
    double x;
    double rounded; // e^x correctly rounded (worked out in 200-bit arithmetic)
};

// Arguments of every size, among them some whose exponential lies so close to the midpoint
// between two doubles that a C library's exp can round it the other way (this machine's
// does for the last three).
TEST(RoundedExp, GivesTheCorrectlyRoundedExponential)
{
    for (const ExpCase& c : {ExpCase{0.0, 1.0}, ExpCase{1.0, 0x1.5bf0a8b145769p+1},
                             ExpCase{-1.0, 0x1.78b56362cef38p-2}, ExpCase{700.0, 0x1.d945df4f8ec8ep+1009},
                             ExpCase{-700.0, 0x1.14f2b0fb9307fp-1010}, ExpCase{709.7, 0x1.d75ae7a50ee14p+1023},
                             ExpCase{-15.354209356670827, 0x1.ccfab6756a711p-23},
                             ExpCase{5.884090948034256, 0x1.6746a92d3da32p+8},
                             ExpCase{27.16572177001713, 0x1.246920cb4c772p+39}}) {
        EXPECT_EQ(roundedExp(c.x), c.rounded) << "x = " << c.x;
    }
}

TEST(RoundedExp, OverflowsUnderflowsAndPassesNaNOn)
{
    EXPECT_EQ(roundedExp(710.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(roundedExp(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_EQ(roundedExp(-746.0), 0.0);
    EXPECT_EQ(roundedExp(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_TRUE(std::isnan(roundedExp(std::numeric_limits<double>::quiet_NaN())));
}

// The output gain is the same double on every build: settings whose gain a C library's
// exp rounds the other way included (-23.95, -13.51, 1.59, 9.3 and 16.27 dB on this machine).
TEST(RoundedExp, OutputGainIsTheCorrectlyRoundedValueOfItsFormula)
{
    for (const ExpCase& c : {ExpCase{-24.0, 0x1.04e74cc73f080p-8}, ExpCase{-23.95, 0x1.0668e3ea8bb8ap-8},
                             ExpCase{-13.51, 0x1.b4772bed5a202p-7}, ExpCase{0.0, 0x1.0270ac3f8aaf4p-4},
                             ExpCase{1.59, 0x1.365b198c4b254p-4}, ExpCase{9.3, 0x1.78fd77948fbf9p-3},
                             ExpCase{16.27, 0x1.a4886ac5f967fp-2}, ExpCase{24.0, 1.0}}) {
        EXPECT_EQ(outputGainFromDecibels(c.x), c.rounded) << c.x << " dB";
    }
}

} // namespace
} // namespace dsp
