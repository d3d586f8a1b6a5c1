/*
 * Turns the bytes of BMP and ICO files into 32-bit bitmaps, checking sizes and offsets against the
 * buffer before pixels are read. DecodeBitmap strips the file header and DecodeIcon finds the
 * first picture; both hand device-independent bitmaps to decode_dib, while a PNG picture inside an
 * icon goes through PngPicture. Both routes end in make_bitmap with rows from top to bottom, four
 * bytes a pixel in the order blue, green, red, zero. A null result means the data was refused.
 */
#include "draw/BitmapFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/Png.h"

namespace kv::draw {
namespace {

// Larger pictures are no resource of this program.
constexpr int32_t kMaxSide = 4096;

// Little-endian, byte by byte, so the pointer needs no alignment. The top byte is widened to
// unsigned first, as shifting it as an int could run into the sign bit.
uint32_t u32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

HBITMAP make_bitmap(int width, int height, const std::vector<uint8_t>& bgra)
{
    return ::CreateBitmap(width, height, 1, 32, bgra.data());
}

// A device-independent bitmap: its header, palette and pixels (the bytes of
// a bitmap file after its 14-byte file header). iconHalf: the height holds
// the picture and its mask, of which only the picture is taken.
HBITMAP decode_dib(const BYTE* data, size_t size, size_t pixelOffset, bool iconHalf)
{
    if (size < 40)
        return nullptr;
    const uint32_t headerSize = u32(data);
    if (headerSize < 40 || headerSize > size)
        return nullptr;
    const int32_t width = static_cast<int32_t>(u32(data + 4));
    int32_t height = static_cast<int32_t>(u32(data + 8));
    const uint16_t planes = u16(data + 12);
    const uint16_t bpp = u16(data + 14);
    const uint32_t compression = u32(data + 16);
    uint32_t colours = u32(data + 32);
    // INT32_MIN is refused because the negation below has no 32-bit result for it.
    if (planes != 1 || compression != 0 || width <= 0 || width > kMaxSide || height == 0 || height == INT32_MIN)
        return nullptr;
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // A 32-pixel icon states a height of 64: 32 rows of picture and 32 of mask.
    if (iconHalf)
        height /= 2;
    if (height <= 0 || height > kMaxSide)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return nullptr;
    // Zero stands for a full palette, such as 16 entries at 4 bits; a count too large for the
    // depth is treated the same way.
    if (bpp <= 8 && (colours == 0 || colours > (1u << bpp)))
        colours = 1u << bpp;
    if (bpp > 8)
        colours = 0;
    const size_t paletteAt = headerSize;
    if (paletteAt + static_cast<size_t>(colours) * 4 > size)
        return nullptr;
    if (pixelOffset == 0)
        pixelOffset = paletteAt + static_cast<size_t>(colours) * 4;
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, which take 12 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (pixelOffset > size || stride * static_cast<size_t>(height) > size - pixelOffset)
        return nullptr;

    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom row first unless the height was negative.
        const int srcRow = topDown ? y : height - 1 - y;
        const BYTE* row = data + pixelOffset + stride * static_cast<size_t>(srcRow);
        uint8_t* dst = out.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, dst += 4) {
            uint8_t b = 0, g = 0, r = 0;
            if (bpp >= 24) {
                const BYTE* p = row + static_cast<size_t>(x) * (bpp / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            } else {
                const size_t bit = static_cast<size_t>(x) * bpp;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives bit 4, a
                // shift of 0 and so the low half of the first byte. An index past the palette
                // stays black.
                const unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index < colours) {
                    const BYTE* c = data + paletteAt + static_cast<size_t>(index) * 4;
                    b = c[0];
                    g = c[1];
                    r = c[2];
                }
            }
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
            dst[3] = 0;
        }
    }
    return make_bitmap(width, height, out);
}

}  // namespace

HBITMAP DecodeBitmap(const BYTE* data, size_t size)
{
    if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    const uint32_t offset = u32(data + 10);
    if (offset < 14 || offset > size)
        return nullptr;
    // The file counts the offset from its own start, decode_dib from the header after it. An
    // offset of 14 becomes 0, which there means right after the palette.
    return decode_dib(data + 14, size - 14, offset - 14, false);
}

HBITMAP DecodeIcon(const BYTE* data, size_t size)
{
    if (!data || size < 6 || u16(data) != 0 || u16(data + 2) != 1 || u16(data + 4) == 0)
        return nullptr;
    if (size < 6 + 16)
        return nullptr;
    const BYTE* entry = data + 6;
    const uint32_t length = u32(entry + 8);
    const uint32_t offset = u32(entry + 12);
    // At least 8 bytes are required because the PNG signature is compared without a further length
    // check.
    if (offset > size || length > size - offset || length < 8)
        return nullptr;
    const BYTE* picture = data + offset;
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(kPng, kPng + 8, picture)) {
        PngPicture png;
        if (!png.load(picture, length))
            return nullptr;
        const Image& img = png.pixels();
        std::vector<uint8_t> out(static_cast<size_t>(img.width) * img.height * 4);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint32_t p = img.at(x, y);
                uint8_t* d = out.data() + (static_cast<size_t>(y) * img.width + x) * 4;
                d[0] = p & 0xFF;
                d[1] = (p >> 8) & 0xFF;
                d[2] = (p >> 16) & 0xFF;
                d[3] = 0;
            }
        return make_bitmap(img.width, img.height, out);
    }
    return decode_dib(picture, length, 0, true);
}

}  // namespace kv::draw
