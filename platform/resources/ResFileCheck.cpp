/*
 * Walks the structure of a PNG, BMP, ICO or WAV held in memory and gives the first fault it meets
 * as a short reason. A switch on the kind picks the checker; a BMP is handed on to the bitmap
 * check after its file header, and an icon's pictures go through the PNG or the bitmap check. No
 * state is kept between calls. Recorded lengths are compared with the bytes left instead of being
 * added to a position, so a huge one cannot wrap. PNGs are also decoded in full by libpng, while
 * the other kinds are judged by headers and sizes.
 */
#include "resources/ResFileCheck.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

namespace kv::res {
namespace {

// Larger pictures are no resource of this program, and the bound keeps a
// hostile header from making the check allocate without end.
constexpr uint32_t kMaxSide = 4096;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Needs four readable bytes at p, which the caller must have checked. The top byte is widened to
// unsigned first, so 0x80 or more is not shifted into the sign bit of an int.
uint32_t u32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool png_ok(const uint8_t* data, size_t size, std::string& why) {
    if (!file_signature_ok(Kind::Image, data, size)) {
        why = "no PNG signature";
        return false;
    }
    // The chunks first: the decoder stops at the last row and would not
    // notice a file cut after it, or damage to a chunk it skips.
    bool header = false;
    // The signature check has proved at least 8 bytes, and each round leaves at no larger than
    // size, so size - at cannot wrap.
    size_t at = 8;
    for (;;) {
        // The smallest chunk is 12 bytes: length, type and CRC of 4 each, with no data. Running
        // out here means IEND never came.
        if (size - at < 12) {
            why = "the PNG has no end chunk";
            return false;
        }
        const uint8_t* chunk = data + at;
        // PNG numbers are big-endian, so the little-endian u32 above does not serve here.
        const uint32_t length = static_cast<uint32_t>(chunk[0]) << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
        // With 100 bytes left a length of 88 just fits and 89 is refused.
        if (length > size - at - 12) {
            why = "a PNG chunk runs past the end of the file";
            return false;
        }
        const uint8_t* crc = chunk + 8 + length;
        const uint32_t stored = static_cast<uint32_t>(crc[0]) << 24 | crc[1] << 16 | crc[2] << 8 | crc[3];
        // The CRC covers the type and the data but not the length field, hence the start at 4 and
        // the 4 added bytes.
        if (crc32(chunk + 4, 4 + static_cast<size_t>(length)) != stored) {
            why = "the PNG chunk " + std::string(reinterpret_cast<const char*>(chunk + 4), 4) + " is damaged";
            return false;
        }
        if (!header && std::memcmp(chunk + 4, "IHDR", 4) != 0) {
            why = "the PNG does not start with its header";
            return false;
        }
        header = true;
        at += 12 + static_cast<size_t>(length);
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    }
    if (at != size) {
        why = "bytes after the PNG's end chunk";
        return false;
    }
    png_image image;
    // libpng wants the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        why = std::string("not a readable PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // Must come before the pixel buffer is sized: at four bytes a pixel the largest accepted
    // picture already takes 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        why = "a PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels";
        png_image_free(&image);
        return false;
    }
    // Decoding every row is what finds a cut or damaged picture stream.
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on image.format, so the format has to be set first. The row stride of
    // 0 below asks for the packed rows this size counts.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        why = std::string("a PNG that does not decode (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}

// A device-independent bitmap: header, palette and rows (the bytes of a
// bitmap file after its file header, or one picture of an icon).
// pixelOffset 0: the rows follow the palette. iconHalf: the height counts the
// picture and its mask.
bool dib_ok(const uint8_t* d, size_t n, size_t pixelOffset, bool iconHalf, std::string& why) {
    if (n < 4) {
        why = "the bitmap header is cut short";
        return false;
    }
    const uint32_t header = u32(d);
    if (header == 12) {
        why = "an OS/2 bitmap header, which the program does not read";
        return false;
    }
    // Every accepted length is at least 40 and lies within n, which is what allows the fixed
    // fields below, up to byte 36, to be read unchecked.
    if ((header != 40 && header != 52 && header != 56 && header != 108 && header != 124) || header > n) {
        why = "a bitmap header of " + std::to_string(header) + " bytes";
        return false;
    }
    const auto width = static_cast<int32_t>(u32(d + 4));
    const auto rawHeight = static_cast<int32_t>(u32(d + 8));
    const uint16_t planes = u16(d + 12);
    const uint16_t bits = u16(d + 14);
    const uint32_t compression = u32(d + 16);
    uint32_t colours = u32(d + 32);
    if (planes != 1) {
        why = "a bitmap of " + std::to_string(planes) + " planes";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        why = "a bitmap of " + std::to_string(bits) + " bits a pixel";
        return false;
    }
    if (compression != 0) {
        why = "a compressed bitmap";
        return false;
    }
    // Has to precede the negation below, because -INT32_MIN does not fit an int32_t. Other
    // negative heights mean rows stored top down and take the same space.
    if (rawHeight == INT32_MIN) {
        why = "a bitmap height out of range";
        return false;
    }
    uint32_t height = static_cast<uint32_t>(rawHeight < 0 ? -rawHeight : rawHeight);
    if (iconHalf) height /= 2;
    if (width <= 0 || static_cast<uint32_t>(width) > kMaxSide || height == 0 || height > kMaxSide) {
        why = "a bitmap of " + std::to_string(width) + "x" + std::to_string(rawHeight) + " pixels";
        return false;
    }
    // Above 8 bits a pixel the recorded colour count is ignored. At 8 or fewer, 0 means a full
    // palette: 4 bits give 16 colours, 64 bytes.
    if (bits > 8) colours = 0;
    else if (colours == 0) colours = 1u << bits;
    if ((bits <= 8 && colours > (1u << bits)) || header + static_cast<size_t>(colours) * 4 > n) {
        why = "the bitmap's palette does not fit the file";
        return false;
    }
    const size_t paletteEnd = header + static_cast<size_t>(colours) * 4;
    if (pixelOffset == 0) pixelOffset = paletteEnd;
    if (pixelOffset < paletteEnd) {
        why = "the bitmap's pixel rows overlap its palette";
        return false;
    }
    // Rows are padded to 4 bytes. A width of 10 at 24 bits is 240 bits; (240 + 31) / 32 is 8,
    // times 4 gives 32 bytes.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    size_t rows = stride * height;
    // An icon's picture is followed by its 1-bit mask.
    if (iconHalf) rows += (static_cast<size_t>(width) + 31) / 32 * 4 * height;
    if (pixelOffset > n || rows > n - pixelOffset) {
        why = "the bitmap's pixel rows run past the end of the file";
        return false;
    }
    return true;
}

bool bmp_ok(const uint8_t* d, size_t n, std::string& why) {
    if (n < 14 + 40 || d[0] != 'B' || d[1] != 'M') {
        why = "not a BMP file";
        return false;
    }
    const uint32_t offset = u32(d + 10);
    if (offset < 14 + 40 || offset > n) {
        why = "the BMP's pixel offset lies outside the file";
        return false;
    }
    // The file counts the offset from its own start and dib_ok from the bitmap header, so 14 comes
    // off both. The check above leaves at least 40, so the special value 0 is never passed by
    // accident.
    return dib_ok(d + 14, n - 14, offset - 14, false, why);
}

bool ico_ok(const uint8_t* d, size_t n, std::string& why) {
    if (!file_signature_ok(Kind::Icon, d, n)) {
        why = "no icon directory";
        return false;
    }
    const size_t count = u16(d + 4);
    if (6 + count * 16 > n) {
        why = "the icon directory runs past the end of the file";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = d + 6 + i * 16;
        const uint32_t length = u32(entry + 8);
        const uint32_t offset = u32(entry + 12);
        const std::string which = "icon picture " + std::to_string(i + 1) + ": ";
        // offset > n is tested before n - offset is formed, which keeps the subtraction from
        // wrapping. Pictures may not start inside the directory.
        if (offset < 6 + count * 16 || offset > n || length > n - offset || length < 8) {
            why = which + "lies outside the file";
            return false;
        }
        const uint8_t* picture = d + offset;
        // A picture without the PNG signature is taken as a bitmap with no file header, whose rows
        // follow its palette.
        const bool ok = file_signature_ok(Kind::Image, picture, length) ? png_ok(picture, length, why)
                                                                         : dib_ok(picture, length, 0, true, why);
        if (!ok) {
            why = which + why;
            return false;
        }
    }
    return true;
}

bool wav_ok(const uint8_t* d, size_t n, std::string& why) {
    if (!file_signature_ok(Kind::Sound, d, n)) {
        why = "not a RIFF WAVE file";
        return false;
    }
    const uint32_t riff = u32(d + 4);
    // The recorded size counts from byte 8 and includes the 4 bytes of "WAVE", so 4 is the least
    // it can be.
    if (riff < 4 || riff > n - 8) {
        why = "the RIFF size does not match the file";
        return false;
    }
    const size_t end = 8 + static_cast<size_t>(riff);
    bool format = false;
    // Starts after "WAVE". A chunk of length 5 advances by 8 + 5 + 1 = 14. The padding byte may
    // carry at one past end, which the loop condition takes as the end.
    for (size_t at = 12; at + 8 <= end;) {
        const uint32_t length = u32(d + at + 4);
        if (length > end - at - 8) {
            why = "a chunk runs past the end of the file";
            return false;
        }
        const uint8_t* body = d + at + 8;
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            if (length < 16) {
                why = "the format chunk is cut short";
                return false;
            }
            const uint16_t tag = u16(body);
            const uint16_t channels = u16(body + 2);
            const uint16_t bits = u16(body + 14);
            if (tag != 1 || channels == 0 || (bits != 8 && bits != 16)) {
                why = "not 8 or 16-bit PCM sound";
                return false;
            }
            format = true;
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            if (!format) {
                why = "sound data before its format";
                return false;
            }
            // The length was checked against the end above, so the walk can stop here; later
            // chunks are not looked at.
            return true;
        }
        // Chunks are padded to an even length.
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    why = format ? "no sound data" : "no format chunk";
    return false;
}

}  // namespace

// The reason is written on failure only; on success why keeps what the caller had in it. Kinds
// that are not files, such as strings and menus, are refused.
bool file_well_formed(Kind kind, const uint8_t* data, size_t size, std::string& why) {
    switch (kind) {
    case Kind::Image:
        return png_ok(data, size, why);
    case Kind::Bitmap:
        return bmp_ok(data, size, why);
    case Kind::Icon:
        return ico_ok(data, size, why);
    case Kind::Sound:
        return wav_ok(data, size, why);
    default:
        why = "not a file kind";
        return false;
    }
}

}  // namespace kv::res
