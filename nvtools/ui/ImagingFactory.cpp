#include "ui/ImagingFactory.h"

#include <png.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "core/codepage.h"

namespace {

// Pictures of the user interface are small; anything beyond these is refused
// rather than decoded into memory.
constexpr UINT kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = 16ull * 1024 * 1024;
constexpr std::streamoff kMaxFileBytes = 64ll * 1024 * 1024;

class Image : public IImage {
public:
    Image(UINT width, UINT height, std::vector<std::uint32_t> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT GetImageInfo(ImageInfo* info) override {
        if (info == nullptr) {
            return E_INVALIDARG;
        }
        info->Width = m_width;
        info->Height = m_height;
        return S_OK;
    }
    const std::uint32_t* GetPixels() const override { return m_pixels.data(); }

private:
    std::atomic<ULONG> m_refs{1};
    UINT m_width;
    UINT m_height;
    std::vector<std::uint32_t> m_pixels;
};

class PngFactory : public IImagingFactory {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateImageFromBuffer(const void* buffer, UINT size, IImage** image) override {
        if (image == nullptr) {
            return E_INVALIDARG;
        }
        *image = nullptr;
        if (buffer == nullptr || size == 0) {
            return E_INVALIDARG;
        }
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, buffer, size)) {
            return E_FAIL;
        }
        if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
            static_cast<std::uint64_t>(png.width) * png.height > kMaxPixels) {
            png_image_free(&png);
            return E_FAIL;
        }
        // BGRA bytes are 0xAARRGGBB words on a little-endian machine; the
        // words are assembled explicitly so the layout never depends on it.
        png.format = PNG_FORMAT_BGRA;
        std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
            png_image_free(&png);
            return E_FAIL;
        }
        std::vector<std::uint32_t> pixels(static_cast<size_t>(png.width) * png.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const png_byte* p = &bytes[i * 4];
            pixels[i] = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                        static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        }
        auto* made = new (std::nothrow) Image(png.width, png.height, std::move(pixels));
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        *image = made;
        return S_OK;
    }

    HRESULT CreateImageFromFile(const wchar_t* path, IImage** image) override {
        if (image == nullptr) {
            return E_INVALIDARG;
        }
        *image = nullptr;
        if (path == nullptr) {
            return E_INVALIDARG;
        }
        std::ifstream in(kv::wstring_to_utf8(path), std::ios::binary | std::ios::ate);
        if (!in) {
            return E_FAIL;
        }
        const std::streamoff size = in.tellg();
        if (size <= 0 || size > kMaxFileBytes) {
            return E_FAIL;
        }
        std::vector<char> data(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(data.data(), size)) {
            return E_FAIL;
        }
        return CreateImageFromBuffer(data.data(), static_cast<UINT>(data.size()), image);
    }

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace

IImagingFactory* KVCreateImagingFactory() { return new (std::nothrow) PngFactory(); }
