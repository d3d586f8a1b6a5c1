// Pixel memory the drawing layer draws into: 32 bits a pixel, top row first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "draw/wingdi.h"

namespace kv::draw {

// A view of pixels owned elsewhere; each pixel is 0x00RRGGBB in native byte
// order (blue first in memory).
struct Image {
    int width = 0;   // pixels
    int height = 0;  // pixels
    int stride = 0;  // bytes from one row to the next
    uint32_t* data = nullptr;

    bool empty() const { return !data || width <= 0 || height <= 0; }
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(data) + static_cast<ptrdiff_t>(y) * stride); }
    // Callers keep 0 <= x < width, 0 <= y < height.
    uint32_t& at(int x, int y) const { return row(y)[x]; }
};

// Pixel values and colour references.
inline uint32_t pixel_of(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }
inline COLORREF colorref_of(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// An image with its own memory.
class OwnedImage {
public:
    OwnedImage() = default;
    // width, height in pixels; filled with fill.
    OwnedImage(int width, int height, uint32_t fill = 0);
    // A copy has pixels of its own; a moved-from image is empty.
    OwnedImage(const OwnedImage& other) : m_pixels(other.m_pixels), m_view(other.m_view) { rebind(); }
    OwnedImage(OwnedImage&& other) noexcept : m_pixels(std::move(other.m_pixels)), m_view(other.m_view) {
        other.m_view = Image{};
        rebind();
    }
    OwnedImage& operator=(const OwnedImage& other) {
        if (this != &other) {
            m_pixels = other.m_pixels;
            m_view = other.m_view;
            rebind();
        }
        return *this;
    }
    OwnedImage& operator=(OwnedImage&& other) noexcept {
        if (this != &other) {
            m_pixels = std::move(other.m_pixels);
            m_view = other.m_view;
            other.m_view = Image{};
            rebind();
        }
        return *this;
    }
    const Image& view() const { return m_view; }
    Image& view() { return m_view; }

private:
    void rebind() { m_view.data = m_pixels.empty() ? nullptr : m_pixels.data(); }

    std::vector<uint32_t> m_pixels;
    Image m_view;
};

}  // namespace kv::draw
