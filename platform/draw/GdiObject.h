// The objects behind the drawing handles: pens, brushes, fonts, bitmaps and
// regions, reference-counted so a device context keeps what it selected.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "draw/Image.h"
#include "draw/Region.h"
#include "draw/wingdi.h"

namespace kv::draw {

// The pixels of a bitmap. A device-independent section keeps its pixels in
// the layout its header gave (the caller writes them directly); drawing goes
// to a 32-bit copy, brought in before and written back after each call.
struct BitmapData {
    OwnedImage own;
    Image image;  // what drawing and copying use
    bool dib = false;
    bool aliased = false;  // the section's memory is the image itself
    int bpp = 32;
    bool bottomUp = false;
    int dibStride = 0;  // bytes
    std::vector<uint8_t> dibBits;
    const void* owner = nullptr;  // the context it is selected into

    void dib_to_image();
    void image_to_dib();
};

struct GdiObject {
    DWORD type = 0;
    bool stock = false;
    std::atomic<int> refs{1};
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    std::unique_ptr<BitmapData> bitmap;
    Region region;
};

// A new object registered as live, holding one reference for its creator.
HGDIOBJ new_object(DWORD type);
// The object when the handle is live (not deleted), else null.
GdiObject* live(HGDIOBJ h);
// A device context's hold on an object: it outlives DeleteObject until released.
HGDIOBJ acquire(HGDIOBJ h);
void release(HGDIOBJ h);

// The face the drawing back-ends use for a font's face name: a monospace face
// for the typewriter faces and fixed pitch, a sans face otherwise.
const char* face_family(const LOGFONT& font);
// The font used when a context has none selected.
LOGFONT default_font();

}  // namespace kv::draw
