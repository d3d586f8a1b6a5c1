// Bitmap and icon files (as resource modules hold them) made into drawable
// bitmaps.
#pragma once

#include <cstddef>

#include "core/wintypes.h"
#include "draw/wingdi.h"

namespace kv::draw {

// A Windows bitmap file (BMP: uncompressed 1, 4, 8, 24 or 32 bits a pixel);
// null when the bytes are not one. The caller deletes the bitmap.
HBITMAP DecodeBitmap(const BYTE* data, size_t size);
// The first picture of an icon file (ICO: PNG or bitmap pictures); null when
// the bytes are not one.
HBITMAP DecodeIcon(const BYTE* data, size_t size);

}  // namespace kv::draw
