/*
 * Checks the conversion from a timespec to millisecond ticks against fixed values, and then the
 * live clock against itself. Ticks are 32-bit unsigned numbers that wrap to 0, so the live tests
 * judge two readings by their unsigned difference and not by which one is larger.
 */
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/linux/TickConversion.h"

namespace {

// 2^32 ms is 4294967 s and 296 ms.
TEST(TickConversionTest, CountsWholeMillisecondsAndWrapsAt32Bits) {
    struct Case {
        time_t seconds;
        long nanoseconds;
        uint32_t ticks;
    };
    const Case cases[] = {
        {0, 0, 0u},
        {0, 999999, 0u},               // below one millisecond
        {1, 999999999, 1999u},         // truncated, not rounded
        {4294967, 295000000, 0xFFFFFFFFu},
        {4294967, 296000000, 0u},      // the wrap
        {4294967, 301000000, 5u},
        {10 * 4294967 + 123, 0, static_cast<uint32_t>((10ull * 4294967 + 123) * 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << c.nanoseconds << " ns");
        timespec time{};
        time.tv_sec = c.seconds;
        time.tv_nsec = c.nanoseconds;
        EXPECT_EQ(platform::ticksFromTimespec(time), c.ticks);
    }
}

// Readings compare by unsigned difference; a step backwards would show up as a huge one.
TEST(ClockTest, NeverStepsBackwards) {
    uint32_t previous = platform::tickCountMs();
    for (int i = 0; i < 100000; ++i) {
        const uint32_t now = platform::tickCountMs();
        // The subtraction survives the wrap: from 0xFFFFFFFF to 5 it gives 6. A step back from 5
        // to 4 gives 0xFFFFFFFF and fails.
        ASSERT_LT(static_cast<uint32_t>(now - previous), 0x80000000u) << previous << " then " << now;
        previous = now;
    }
}

TEST(ClockTest, AdvancesAtLeastByTheTimeSlept) {
    const uint32_t before = platform::tickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const uint32_t elapsed = platform::tickCountMs() - before;

    EXPECT_GE(elapsed, 25u);
    // A clock that went backwards would pass the check above with a huge difference.
    EXPECT_LT(elapsed, 0x80000000u);
}

} // namespace
