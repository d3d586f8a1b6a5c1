// A decoded picture: JPEG or TIFF read into 8-bit red, green, blue and alpha
// pixels, for the map's georeferenced backgrounds.
//
// Not thread-safe per object; separate objects may decode on separate
// threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/wingdi.h"

class CxImage {
public:
    // Formats of Load; 0 lets the file's first bytes decide.
    enum Format : unsigned { FormatUnknown = 0, FormatJpeg = 3, FormatTiff = 6 };
    // Pictures with more pixels are refused before any pixel memory is
    // taken (about 200 MB of decoded picture).
    static constexpr std::uint64_t kMaxPixels = 50'000'000;

    CxImage() = default;
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;
    ~CxImage() = default;

    // Decodes the file (UTF-8 or wide path); the picture held before is
    // dropped first. False with GetLastError set for a file that cannot be
    // opened, is of another or another than the given format, is damaged or
    // cut short, or is too large.
    bool Load(const char* path, unsigned format = FormatUnknown);
    bool Load(const wchar_t* path, unsigned format = FormatUnknown);
    bool IsValid() const { return m_width > 0 && m_height > 0; }
    // Pixels; 0 without a picture.
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    unsigned GetType() const { return m_format; }
    // The pixel in column x and row y, row 0 being the bottom row of the
    // picture; alpha 0 unless getAlpha (then 255 for opaque pictures). A
    // position outside the picture gives black.
    RGBQUAD GetPixelColor(long x, long y, bool getAlpha = true) const;
    // Releases the pixels.
    void Destroy();
    const std::string& GetLastError() const { return m_error; }

    // The format the first bytes of a file announce (FormatUnknown for
    // anything else).
    static unsigned DetectFormat(const unsigned char* bytes, std::size_t count);

private:
    bool LoadJpeg(const std::string& path);
    bool LoadTiff(const std::string& path);
    bool Fail(const std::string& error);

    unsigned m_width = 0, m_height = 0;
    unsigned m_format = FormatUnknown;
    std::vector<std::uint8_t> m_rgba;  // rows from the top, 4 bytes a pixel
    std::string m_error;
};
