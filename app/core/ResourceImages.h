// Bitmaps and icons of the resource library made into drawable bitmaps (the
// drawing layer decodes them; the launcher, which links no app library,
// shares the decoders).
#pragma once

#include "draw/BitmapFile.h"

namespace kv::app {

using kv::draw::DecodeBitmap;
using kv::draw::DecodeIcon;

}  // namespace kv::app
