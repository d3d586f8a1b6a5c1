// Whether a picture or sound file a resource script names is whole and
// readable as its kind, so that a damaged file stops the build instead of
// leaving a blank where the program draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/ResFormat.h"

namespace kv::res {

// Image: a PNG that decodes to its last row. Bitmap: a BMP whose headers,
// palette and pixel rows lie inside the file. Icon: an ICO whose every
// picture is such a PNG or bitmap. Sound: a RIFF WAVE with a PCM format and a
// data chunk inside the file. False with the reason otherwise.
bool file_well_formed(Kind kind, const uint8_t* data, size_t size, std::string& why);

}  // namespace kv::res
