// The one way the program gets a picture by number: from the application's
// image module (the English resource library whatever the language), decoded,
// with every number that is not there or does not decode recorded as missing
// (ui/ResourceMisses.h).
#pragma once

#include <cstddef>
#include <functional>

#include "core/wintypes.h"
#include "draw/Png.h"
#include "resources/ResFormat.h"

namespace kv::nvui {

// Hands the bytes of the image, bitmap or icon `imageId` to decode. An
// imageId of 0 or less asks for no picture: false, nothing recorded. False,
// and the number recorded, when there is no application or image module, the
// module has no such file, or decode refuses the bytes.
bool LoadResourceImage(kv::res::Kind kind, int imageId, const std::function<bool(const BYTE*, size_t)>& decode);
// The PNG image `imageId` into picture, as above.
bool LoadResourceImage(int imageId, kv::draw::PngPicture& picture);

}  // namespace kv::nvui
