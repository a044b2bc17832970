// The queue between the thread that makes parameter events and the one that hands them on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/common/ParameterEventQueue.h"

namespace {

using formats::ParameterEvent;
using formats::ParameterEventQueue;
using Type = ParameterEvent::Type;

TEST(ParameterEventQueue, EventsComeOutWhole)
{
    ParameterEventQueue<4> queue;
    // The values are ones a packed or converted event could lose: a 24-bit index, negative zero
    // and the smallest denormal. Six events through four slots, one at a time, also make the queue
    // reuse its slots.
    const ParameterEvent events[] = {{Type::kValue, 0, 0.0f},
                                     {Type::kGestureBegin, 0xFFFFFF, 0.0f},
                                     {Type::kValue, 8, -0.0f},
                                     {Type::kGestureEnd, 3, 0.0f},
                                     {Type::kValue, 5, std::numeric_limits<float>::denorm_min()},
                                     {Type::kValue, 6, 1.0f}};
    for (const ParameterEvent& sent : events) {
        ASSERT_TRUE(queue.push(sent));
        ParameterEvent got;
        ASSERT_TRUE(queue.peek(got));
        EXPECT_EQ(got.type, sent.type);
        EXPECT_EQ(got.index, sent.index);
        // Negative zero compares equal to zero, so the value check alone would miss a lost sign.
        EXPECT_EQ(std::signbit(got.value), std::signbit(sent.value));
        EXPECT_EQ(got.value, sent.value);
        queue.pop();
        EXPECT_TRUE(queue.empty());
    }
}

TEST(ParameterEventQueue, AFullQueueRefusesAndKeepsItsOrderAcrossTheWrap)
{
    ParameterEventQueue<4> queue;
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 5; ++round) {
        // The refused push does not advance next, so the same index is offered again in the
        // following round and the sequence has no gap.
        while (queue.push({Type::kValue, next, 0.5f}))
            ++next;
        // Round 0 pushes 0 to 3 and takes 0 to 2; round 1 pushes 4 to 6, giving 7 - 3 = 4 held.
        // After five rounds next is 16, expected is 15, and event 15 is left.
        EXPECT_EQ(next - expected, 4);
        // Take three, leaving one: the next round's pushes wrap around the slots.
        for (int i = 0; i < 3; ++i) {
            ParameterEvent got;
            ASSERT_TRUE(queue.peek(got));
            EXPECT_EQ(got.index, expected++);
            queue.pop();
        }
    }
    ParameterEvent got;
    ASSERT_TRUE(queue.peek(got));
    EXPECT_EQ(got.index, expected);
    queue.pop();
    queue.pop();  // popping an empty queue changes nothing
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.peek(got));
    EXPECT_TRUE(queue.push({Type::kValue, 1, 0.0f}));
}

}  // namespace
