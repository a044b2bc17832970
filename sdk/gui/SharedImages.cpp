#include "sdk/gui/SharedImages.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "sdk/gui/ImageResources.h"

namespace gui {
namespace {

/// The images decoded so far, by id and scale, held weakly: an image lives as long as a
/// bitmap holds it. The keys are the few dozen images the module has, so entries whose
/// image is gone are simply reused at the next request. Static storage of this module,
/// destroyed when it is unloaded; a canvas still held then is freed by its last holder.
struct ImageCache {
    std::mutex mutex;
    std::map<std::pair<int32_t, double>, std::weak_ptr<const Canvas>> images;
};

ImageCache& cache()
{
    static ImageCache instance;
    return instance;
}

/// The decoded image in a canvas of its own, or null when it has no pixels or no canvas
/// could hold them.
std::unique_ptr<Canvas> canvasOf(const DecodedImage& image, double scale)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        return nullptr;
    }
    std::unique_ptr<Canvas> canvas = createCanvas(image.width, image.height, scale);
    uint32_t* target = canvas != nullptr ? canvas->mutablePixels() : nullptr;
    if (target == nullptr || canvas->width() != image.width || canvas->height() != image.height) {
        return nullptr;
    }
    const int32_t strideWords = canvas->stride() / 4;
    for (int32_t y = 0; y < image.height; ++y) {
        std::memcpy(&target[static_cast<size_t>(y) * strideWords], &image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<size_t>(image.width) * sizeof(uint32_t));
    }
    canvas->pixelsChanged();
    return canvas;
}

} // namespace

std::shared_ptr<const Canvas> sharedImageResource(int32_t id, double scale)
{
    ImageCache& images = cache();
    // Decoding under the lock: a second instance created meanwhile on another thread
    // waits for this decoding instead of doing its own.
    std::lock_guard<std::mutex> lock(images.mutex);
    std::weak_ptr<const Canvas>& entry = images.images[{id, scale}];
    std::shared_ptr<const Canvas> image = entry.lock();
    if (image != nullptr) {
        return image;
    }
    DecodedImage decoded;
    if (!loadImageResource(id, decoded)) {
        return nullptr;
    }
    // Its own control block (not make_shared): the pixels go with the last holder even
    // while the cache's weak entry stays.
    image = std::shared_ptr<const Canvas>(canvasOf(decoded, scale));
    entry = image;
    return image;
}

} // namespace gui
