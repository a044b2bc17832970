// Bitmaps of one resource image made on several threads at once (instances of the module
// created on different host threads) share one decoded image (run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/ImageResources.h"

namespace {

// An image the test program holds among its resources: the module's background on Linux,
// the PNG image of the test resources on Windows.
#ifdef _WIN32
constexpr int32_t kImageId = 12;
#else
constexpr int32_t kImageId = 128;
#endif

uint32_t pixelAt(const gui::Canvas& canvas, int32_t x, int32_t y)
{
    return canvas.pixels()[static_cast<size_t>(y) * (canvas.stride() / 4) + x];
}

TEST(SharedImageThreadingTest, BitmapsMadeOnManyThreadsAtOnceShareOneImage)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<const gui::Canvas*> seen(kThreads, nullptr);
    std::vector<uint32_t> corners(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            CBitmap* bitmap = new CBitmap(kImageId);
            seen[static_cast<size_t>(i)] = &bitmap->pixels();
            corners[static_cast<size_t>(i)] = pixelAt(bitmap->pixels(), 0, 0);
            // Held until every thread has its own: the image is shared, never freed between.
            ready.fetch_add(1);
            while (ready.load() < 2 * kThreads) {
                std::this_thread::yield();
            }
            bitmap->forget();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    gui::DecodedImage decoded;
    ASSERT_TRUE(gui::loadImageResource(kImageId, decoded));
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[static_cast<size_t>(i)], seen[0]) << "thread " << i;
        EXPECT_EQ(corners[static_cast<size_t>(i)], decoded.pixels[0]) << "thread " << i;
    }
}

} // namespace
