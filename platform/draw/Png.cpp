/*
 * Moves pictures between PNG files and the drawing layer's pixels, with Cairo doing the encoding
 * and decoding. The context and bitmap forms of savePng first bring the pixels up to date, then
 * hand them to the Image form, which writes the file. Reading has two paths: loadPng flattens
 * transparency over white and leaves the top byte zero, while PngPicture goes through take_argb
 * and keeps premultiplied alpha. comparePictures works on the colour channels alone, so it ignores
 * what the top byte holds.
 */
#include "draw/Png.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "draw/GdiObject.h"

namespace kv::draw {

bool savePng(const Image& image, const std::string& path) {
    if (image.empty() || path.empty()) return false;
    // A copy, as the source may be a section whose layout Cairo cannot read.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    // Cairo needs a flush before its memory is touched directly and a mark_dirty afterwards, or it
    // may work from stale content.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Cairo chooses its own row length, so rows are copied one by one and not as a single block.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        std::copy_n(image.row(y), image.width, row);
        for (int x = 0; x < image.width; ++x) row[x] &= 0xFFFFFF;
    }
    cairo_surface_mark_dirty(s);
    // The temporary file sits beside the target, so the rename stays within one file system and a
    // reader sees the old picture or the whole new one. The process id keeps two processes writing
    // the same path apart.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    const bool ok = cairo_surface_write_to_png(s, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool savePng(CDC& dc, const std::string& path) {
    const auto& canvas = dc.GetCanvas();
    Image* img = canvas ? canvas->image() : nullptr;
    if (!img) return false;
    // A section's pixels may have been written directly: draw nothing to
    // bring them in, through an empty pixel read.
    dc.GetPixel(0, 0);
    canvas->flush();
    return savePng(*img, path);
}

bool savePng(HBITMAP bitmap, const std::string& path) {
    GdiObject* o = live(bitmap);
    if (!o || o->type != OBJ_BITMAP) return false;
    BitmapData& b = *o->bitmap;
    // Code may have written to the section's bits directly, so they are copied into the image
    // first. An aliased section needs no copy, as its image is the same memory.
    if (b.dib && !b.aliased && !b.owner) b.dib_to_image();
    return savePng(b.image, path);
}

bool loadPng(const std::string& path, OwnedImage& out) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even on failure, with the error in its status, and that
    // object must be destroyed as well.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const cairo_format_t format = cairo_image_surface_get_format(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data || (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)) {
        cairo_surface_destroy(s);
        return false;
    }
    // Assigned after the checks above, so a failed load leaves the caller's image as it was.
    out = OwnedImage(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint32_t* dst = out.view().row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            if (format == CAIRO_FORMAT_ARGB32) {
                // Premultiplied: lay the picture over white, as it would show on a page.
                const uint32_t a = p >> 24, inv = 255 - a;
                // The colours are already multiplied by alpha, so white adds just 255 - a to each
                // channel. Half-transparent red 0x80800000 has a = 128 and inv = 127, which gives
                // 255, 127, 127, or 0xFF7F7F. The cap at 255 below keeps a channel from spilling
                // into its neighbour.
                const uint32_t r = ((p >> 16) & 0xFF) + inv, g = ((p >> 8) & 0xFF) + inv, b = (p & 0xFF) + inv;
                p = (std::min<uint32_t>(r, 255) << 16) | (std::min<uint32_t>(g, 255) << 8) | std::min<uint32_t>(b, 255);
            }
            dst[x] = p & 0xFFFFFF;
        }
    }
    cairo_surface_destroy(s);
    return true;
}

HBITMAP loadPngBitmap(const std::string& path) {
    OwnedImage img;
    if (!loadPng(path, img)) return nullptr;
    // Null too when a side is longer than CreateBitmap accepts, even though the PNG itself was
    // read.
    HBITMAP h = CreateBitmap(img.view().width, img.view().height, 1, 32, nullptr);
    if (!h) return nullptr;
    Image& dst = h->bitmap->image;
    for (int y = 0; y < dst.height; ++y) std::copy_n(img.view().row(y), dst.width, dst.row(y));
    return h;
}

namespace {

// A read position in memory the caller owns; the bytes must stay valid until decoding returns.
struct ByteSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

cairo_status_t read_bytes(void* closure, unsigned char* out, unsigned int length) {
    auto* src = static_cast<ByteSource*>(closure);
    // pos stays at or below size, so the subtraction cannot wrap. A request beyond the end fails
    // whole, which makes a truncated PNG an error.
    if (length > src->size - src->pos) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(src->data + src->pos, length, out);
    src->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Keeps a decoded surface's pixels, alpha included; false when decoding failed.
bool take_argb(cairo_surface_t* s, OwnedImage& out) {
    // Emptied before anything can fail, so a failed load does not leave the previous picture in
    // place. The function takes over the surface and destroys it on every return.
    out = OwnedImage();
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data || w <= 0 || h <= 0) {
        cairo_surface_destroy(s);
        return false;
    }
    out = OwnedImage(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint32_t* dst = out.view().row(y);
        // RGB24 leaves the top byte undefined, so it is set to full alpha; ARGB32 pixels are
        // already premultiplied and are kept as they are.
        for (int x = 0; x < w; ++x) dst[x] = opaque ? (row[x] | 0xFF000000u) : row[x];
    }
    cairo_surface_destroy(s);
    return true;
}

}  // namespace

bool PngPicture::load(const std::string& path) { return take_argb(cairo_image_surface_create_from_png(path.c_str()), m_pixels); }

bool PngPicture::load(const void* data, size_t size) {
    // A PNG signature alone takes 8 bytes, so anything shorter is refused without asking Cairo.
    if (!data || size < 8) {
        m_pixels = OwnedImage();
        return false;
    }
    ByteSource src{static_cast<const unsigned char*>(data), size, 0};
    return take_argb(cairo_image_surface_create_from_png_stream(read_bytes, &src), m_pixels);
}

PictureDifference comparePictures(const Image& a, const Image& b, int channelTolerance) {
    PictureDifference d;
    d.sameSize = a.width == b.width && a.height == b.height;
    // Two empty pictures of one size count as equal, with nothing differing.
    if (!d.sameSize || a.empty()) return d;
    // Tests compare many pictures that are mostly or wholly the same, several
    // a second: equal rows and pixels are passed over first.
    const size_t rowBytes = static_cast<size_t>(a.width) * sizeof(uint32_t);
    for (int y = 0; y < a.height; ++y) {
        const uint32_t* pa = a.row(y);
        const uint32_t* pb = b.row(y);
        if (std::memcmp(pa, pb, rowBytes) == 0) continue;
        for (int x = 0; x < a.width; ++x) {
            const uint32_t p = pa[x], q = pb[x];
            // memcmp looks at the top byte as well, so a row can get here with no colour
            // difference at all.
            if (((p ^ q) & 0xFFFFFFu) == 0) continue;
            int worst = 0;
            // The largest channel difference decides: 0x102030 against 0x112033 differs by 3, 0
            // and 1, so worst is 3. That counts as differing at tolerance 2 but not at 3.
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            // Recorded even within the tolerance, so a caller can see how close a passing
            // comparison was.
            d.maxChannelDelta = std::max(d.maxChannelDelta, worst);
            if (worst > channelTolerance) ++d.differing;
        }
    }
    return d;
}

}  // namespace kv::draw
