// PNG pictures of what was drawn: writing, reading and comparing within a
// tolerance, so tests can keep reference pictures.
#pragma once

#include <string>

#include "draw/CDC.h"
#include "draw/Image.h"

namespace kv::draw {

// Writes the pixels as a PNG (UTF-8 path), through a temporary file renamed
// into place; false when it cannot be written.
bool savePng(const Image& image, const std::string& path);
// The pixels of a device context with pixels (a memory context, a window's
// surface); false for one without (a recording canvas).
bool savePng(CDC& dc, const std::string& path);
// The pixels of a bitmap.
bool savePng(HBITMAP bitmap, const std::string& path);

// Reads a PNG into `out`; false when the file is missing or not a PNG.
bool loadPng(const std::string& path, OwnedImage& out);
// A bitmap holding the picture (the caller deletes it), NULL on failure.
HBITMAP loadPngBitmap(const std::string& path);

// A decoded PNG keeping its transparency: pixels with premultiplied alpha in
// the top byte, drawn with CDC::DrawPicture.
class PngPicture {
public:
    // From a file (UTF-8 path) or from bytes in memory (a resource); false
    // and empty when they are not a PNG.
    bool load(const std::string& path);
    bool load(const void* data, size_t size);
    int width() const { return m_pixels.view().width; }
    int height() const { return m_pixels.view().height; }
    const Image& pixels() const { return m_pixels.view(); }

private:
    OwnedImage m_pixels;
};

struct PictureDifference {
    bool sameSize = false;
    int differing = 0;      // pixels whose channels differ by more than the tolerance
    int maxChannelDelta = 0;
};

// Compares two pictures pixel by pixel; a channel may differ by up to
// `channelTolerance` (0..255) without the pixel counting as different.
PictureDifference comparePictures(const Image& a, const Image& b, int channelTolerance);

}  // namespace kv::draw
