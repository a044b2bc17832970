// PNG decoding through the Windows Imaging Component, and the module's images from its
// Windows resources: a "PNG" resource of the number, else the BITMAP resource of it.

#include <wincodec.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "sdk/gui/ImageResources.h"

namespace gui {
namespace {

constexpr int32_t kMaximumSide = 8192;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

/// COM for the current thread while it lives. A thread that already has COM in another
/// apartment model can use it all the same; only a successful start is undone here.
class ComScope {
public:
    ComScope()
    {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        started = SUCCEEDED(result);
        usable = started || result == RPC_E_CHANGED_MODE;
    }
    ~ComScope()
    {
        if (started) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool usable = false;

private:
    bool started = false;
};

/// One COM interface pointer, released at the end of its scope.
template <typename Interface> class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer()
    {
        if (pointer != nullptr) {
            pointer->Release();
        }
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* operator->() const { return pointer; }
    Interface* get() const { return pointer; }
    Interface** out() { return &pointer; }

private:
    Interface* pointer = nullptr;
};

bool decodeWithWic(const uint8_t* data, size_t size, DecodedImage& image)
{
    ComScope com;
    if (!com.usable) {
        return false;
    }
    ComPointer<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out())))) {
        return false;
    }
    ComPointer<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)))) {
        return false;
    }
    // The PNG decoder itself, not whichever decoder recognises the bytes.
    ComPointer<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.out())) ||
        FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) {
        return false;
    }
    ComPointer<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.out()))) {
        return false;
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaximumSide ||
        height > kMaximumSide) {
        return false;
    }
    // Straight alpha, premultiplied below with the Linux build's rounding.
    ComPointer<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return false;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(width) * height * 4);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(buffer.size()), buffer.data()))) {
        return false;
    }
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = premultipliedPixel(&buffer[i * 4]);
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    return true;
}

/// Decodes a packed DIB (a BITMAPINFOHEADER, an optional colour table, the rows), the
/// form of a BITMAP resource: 24 or 32 bits per pixel uncompressed, bottom-up or
/// top-down. Such images have no alpha: every pixel is opaque.
bool decodePackedDib(const uint8_t* data, size_t size, DecodedImage& image)
{
    BITMAPINFOHEADER header;
    if (data == nullptr || size < sizeof header) {
        return false;
    }
    std::memcpy(&header, data, sizeof header);
    if (header.biSize < sizeof header || header.biSize > size || header.biPlanes != 1 ||
        header.biCompression != BI_RGB || (header.biBitCount != 24 && header.biBitCount != 32)) {
        return false;
    }
    const int64_t width = header.biWidth;
    const int64_t height = std::llabs(static_cast<int64_t>(header.biHeight));
    const bool topDown = header.biHeight < 0;
    if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide) {
        return false;
    }
    const uint64_t bytesPerPixel = header.biBitCount / 8;
    // Rows are padded to whole 32-bit words.
    const uint64_t stride = (static_cast<uint64_t>(width) * header.biBitCount + 31) / 32 * 4;
    const uint64_t start = uint64_t{header.biSize} + uint64_t{header.biClrUsed} * 4;
    if (start > size || stride * static_cast<uint64_t>(height) > size - start) {
        return false;
    }
    image.pixels.resize(static_cast<size_t>(width * height));
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + start + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* p = row + bytesPerPixel * static_cast<uint64_t>(x);
            image.pixels[static_cast<size_t>(y * width + x)] =
                0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    return true;
}

/// The module holding this code: the plug-in's DLL, or the program it is linked into.
HMODULE ownModule()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ownModule), &module)) {
        return nullptr;
    }
    return module;
}

/// The bytes of resource `id` of `type` in `module`, or false when it has none.
bool findResource(HMODULE module, int32_t id, LPCSTR type, const uint8_t*& data, size_t& size)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return false;
    }
    data = static_cast<const uint8_t*>(bytes);
    size = SizeofResource(module, found);
    return true;
}

} // namespace

bool decodePngImage(const uint8_t* data, size_t size, DecodedImage& image)
{
    image = DecodedImage();
    if (data == nullptr || size < sizeof kPngSignature || size > 0xFFFFFFFFu ||
        std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        return false;
    }
    if (!decodeWithWic(data, size, image)) {
        image = DecodedImage();
        return false;
    }
    return true;
}

bool loadImageResource(int32_t id, DecodedImage& image)
{
    image = DecodedImage();
    HMODULE module = ownModule();
    // Resource numbers are 16 bits.
    if (module == nullptr || id <= 0 || id > 0xFFFF) {
        return false;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A PNG image of the number comes first: it has the alpha channel the bitmap lacks.
    if (findResource(module, id, "PNG", data, size)) {
        return decodePngImage(data, size, image);
    }
    // RT_BITMAP, spelt out so that it is the narrow form whatever UNICODE is.
    if (findResource(module, id, MAKEINTRESOURCEA(2), data, size) && decodePackedDib(data, size, image)) {
        return true;
    }
    image = DecodedImage();
    return false;
}

} // namespace gui
