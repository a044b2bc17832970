// edgeform_skin_generator: renders every image of the editor's skin and the source file
// that compiles them into the module.
//
//   edgeform_skin_generator IMAGE_FOLDER GENERATED_SOURCE [RESOURCE_SCRIPT]
//
// writes IMAGE_FOLDER/<number>.png for each image at each of the window's scales (the
// numbers of gui::scaledImageId) and GENERATED_SOURCE, which defines
// gui::findImageResource over the PNG bytes. Each PNG is read back and its size checked
// against the window's fixed size for it; any failure exits non-zero so the build stops.
// With RESOURCE_SCRIPT (the Windows module), it also writes IMAGE_FOLDER/<number>.bmp for
// each image and a resource script naming each as a BITMAP resource of its number, and
// the one image with an alpha channel also as a PNG resource of the same number, which
// the kit prefers to the bitmap.

#include "resources/ControlArt.h"
#include "resources/PanelArt.h"
#include "resources/SkinDrawing.h"
#include "resources/SkinFonts.h"
#include "resources/SkinLayout.h"
#include "sdk/gui/ImageResources.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using skin::PresetButtonFace;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

/// One image of the skin: its number, the size the window expects, and how it is drawn.
struct ImageEntry {
    int id;
    int width;
    int height;
    std::function<cairo_surface_t*()> render;
};

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes through a temporary file and a rename, so an interrupted run never leaves a
// half-written file that looks up to date.
void writeFile(const std::string& path, const std::string& contents)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << contents;
        if (!out) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot replace " + path);
    }
}

void writePng(cairo_surface_t* surface, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    if (cairo_surface_write_to_png(surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot replace " + path);
    }
}

// The file as the module will decode it must have the window's size for the image, at
// the scale it was drawn for.
void checkWrittenSize(const ImageEntry& entry, const std::string& path)
{
    const int expectedWidth = skin::scaledPixels(entry.width);
    const int expectedHeight = skin::scaledPixels(entry.height);
    Surface decoded(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(decoded.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(path + " does not decode");
    }
    const int width = cairo_image_surface_get_width(decoded.get());
    const int height = cairo_image_surface_get_height(decoded.get());
    if (width != expectedWidth || height != expectedHeight) {
        std::ostringstream message;
        message << "image " << entry.id << " at scale " << skin::drawingScale() << " is " << width << "x" << height
                << ", the window needs " << expectedWidth << "x" << expectedHeight;
        throw std::runtime_error(message.str());
    }
}

void putLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A 24-bit bottom-up Windows bitmap file. The surface's pixels are premultiplied, so a
// pixel with alpha shows over white, the transparent colour of the one image that has
// any (its PNG resource carries the alpha itself).
std::string bitmapFile(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height);
    std::string out;
    out += "BM";
    putLittleEndian(out, 14 + 40 + imageBytes, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 14 + 40, 4);
    putLittleEndian(out, 40, 4);  // the info header
    putLittleEndian(out, static_cast<uint32_t>(width), 4);
    putLittleEndian(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 24, 2);
    putLittleEndian(out, 0, 4);  // no compression
    putLittleEndian(out, imageBytes, 4);
    putLittleEndian(out, 2835, 4);  // 72 dots per inch
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = format == CAIRO_FORMAT_ARGB32 ? pixel >> 24 : 255;
            for (int shift : {0, 8, 16}) {  // blue, green, red
                out.push_back(static_cast<char>(((pixel >> shift) & 0xFF) + (255 - alpha)));
            }
        }
        out.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    return out;
}

std::string resourceScript(const std::vector<ImageEntry>& entries, const std::vector<bool>& hasAlpha,
                           const std::string& folder)
{
    std::ostringstream out;
    out << "// Generated by edgeform_skin_generator from the skin's drawing code; not edited by hand.\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string base = folder + "/" + std::to_string(entries[i].id);
        out << entries[i].id << " BITMAP \"" << base << ".bmp\"\n";
        if (hasAlpha[i]) {
            out << entries[i].id << " PNG \"" << base << ".png\"\n";
        }
    }
    return out.str();
}

std::string generatedSource(const std::vector<ImageEntry>& entries, const std::vector<std::vector<unsigned char>>& pngs)
{
    std::ostringstream out;
    out << "// Generated by edgeform_skin_generator from the skin's drawing code; not edited by hand.\n"
           "#include \"sdk/gui/ImageResources.h\"\n\n"
           "namespace {\n\n";
    char hex[8];
    for (size_t i = 0; i < entries.size(); ++i) {
        out << "const uint8_t kImage" << entries[i].id << "[] = {";
        const std::vector<unsigned char>& bytes = pngs[i];
        for (size_t b = 0; b < bytes.size(); ++b) {
            if (b % 20 == 0) {
                out << "\n   ";
            }
            std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[b]);
            out << hex;
        }
        out << "\n};\n\n";
    }
    out << "}  // namespace\n\n"
           "gui::ImageResource gui::findImageResource(int32_t id)\n"
           "{\n"
           "    switch (id) {\n";
    for (const ImageEntry& entry : entries) {
        out << "    case " << entry.id << ": return {kImage" << entry.id << ", sizeof kImage" << entry.id << "};\n";
    }
    out << "    default: return {};\n"
           "    }\n"
           "}\n";
    return out.str();
}

// The scales each image is drawn at: pixels to a unit of the window's layout. The
// window's zooms are these; image n at scale s is resource gui::scaledImageId(n, s).
constexpr double kImageScales[] = {1.0, 1.5, 2.0, 3.0};

int run(const std::string& folder, const std::string& sourcePath, const std::string& resourceScriptPath)
{
    const skin::SkinFonts fonts;
    std::vector<ImageEntry> written;
    std::vector<std::vector<unsigned char>> pngs;
    std::vector<bool> hasAlpha;
    for (const double scale : kImageScales) {
        skin::setDrawingScale(scale);
        // The panel is drawn first: the In switch's frames are cut from it.
        Surface background(skin::renderBackground(fonts));
        cairo_surface_t* panel = background.get();

        const std::vector<ImageEntry> entries = {
            {skin::kImageBackground, skin::kWindowWidth, skin::kWindowHeight,
             [panel] { return cairo_surface_reference(panel); }},
            {skin::kImageInSwitch, 33, 88, [panel] { return skin::renderInSwitch(panel); }},
            {skin::kImageClipUnlit, 10, 6, [] { return skin::renderClipLight(false); }},
            {skin::kImageClipLit, 10, 6, [] { return skin::renderClipLight(true); }},
            {skin::kImageGainChangeUnlit, 10, 121, [] { return skin::renderGainChangeMeter(false); }},
            {skin::kImageGainChangeLit, 10, 121, [] { return skin::renderGainChangeMeter(true); }},
            {skin::kImagePeakUnlit, 10, 81, [] { return skin::renderPeakMeter(false); }},
            {skin::kImagePeakLit, 10, 81, [] { return skin::renderPeakMeter(true); }},
            {skin::kImageMeterScale, 13, 83, [&fonts] { return skin::renderMeterScale(fonts); }},
            {skin::kImageResetCap, 13, 13, [] { return skin::renderResetCap(); }},
            {skin::kImageHandle, 28, 43, [] { return skin::renderHandle(); }},
            {skin::kImageHandleShadow, 28, 43, [] { return skin::renderHandleShadow(); }},
            {skin::kImagePresetLabelButton, 31, 56,
             [] { return skin::renderPresetButton(31, PresetButtonFace::kBlank); }},
            {skin::kImagePresetWideLabelButton, 35, 56,
             [] { return skin::renderPresetButton(35, PresetButtonFace::kBlank); }},
            {skin::kImagePresetPrevious, 14, 56,
             [] { return skin::renderPresetButton(14, PresetButtonFace::kPrevious); }},
            {skin::kImagePresetNext, 14, 56, [] { return skin::renderPresetButton(14, PresetButtonFace::kNext); }},
            {skin::kImageAbout, 410, 230, [&fonts] { return skin::renderAbout(fonts); }},
        };

        for (const ImageEntry& entry : entries) {
            Surface image(entry.render());
            if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
                throw std::runtime_error("image " + std::to_string(entry.id) + " did not render");
            }
            const int resourceId = gui::scaledImageId(entry.id, scale);
            const std::string path = folder + "/" + std::to_string(resourceId) + ".png";
            writePng(image.get(), path);
            checkWrittenSize(entry, path);
            pngs.push_back(readFile(path));
            hasAlpha.push_back(cairo_image_surface_get_format(image.get()) == CAIRO_FORMAT_ARGB32);
            if (!resourceScriptPath.empty()) {
                writeFile(folder + "/" + std::to_string(resourceId) + ".bmp", bitmapFile(image.get()));
            }
            written.push_back(ImageEntry{resourceId, entry.width, entry.height, nullptr});
        }
    }
    writeFile(sourcePath, generatedSource(written, pngs));
    if (!resourceScriptPath.empty()) {
        writeFile(resourceScriptPath, resourceScript(written, hasAlpha, folder));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: edgeform_skin_generator IMAGE_FOLDER GENERATED_SOURCE [RESOURCE_SCRIPT]\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2], argc == 4 ? argv[3] : "");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "edgeform_skin_generator: %s\n", error.what());
        return 1;
    }
}
