/*
 * Decodes JPEG and TIFF files into one top-down array of 8-bit RGBA pixels and answers pixel
 * queries counted from the bottom row. Load drops the old picture, identifies the file by its
 * first bytes and hands the path to LoadJpeg or LoadTiff, which open the file again themselves.
 * Both decoders build their pixels in a local buffer and swap it into m_rgba after the last check.
 * Failures go through Fail, so a failed load leaves an empty picture and a message.
 */
#include "nvimage/CxImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <tiffio.h>

#include "core/codepage.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoder with the message kept.
struct JpegError {
    // Must stay the first member: info->err points at this field, and JpegErrorExit casts that
    // pointer back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->back, 1);
}

extern "C" void JpegNoOutput(j_common_ptr) {}

// libtiff's messages would go to the standard error stream.
extern "C" void TiffSilent(const char*, const char*, va_list) {}

bool TooLarge(std::uint64_t width, std::uint64_t height)
{
    // The sides are tested singly before the product, which keeps width * height within 2.5e15 and
    // clear of 64-bit overflow. A zero side counts as too large, so the decoders refuse empty
    // pictures too.
    return width == 0 || height == 0 || width > CxImage::kMaxPixels || height > CxImage::kMaxPixels ||
           width * height > CxImage::kMaxPixels;
}

}  // namespace

unsigned CxImage::DetectFormat(const unsigned char* b, std::size_t n)
{
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return FormatJpeg;
    // TIFF names its byte order first: "II" puts the low byte of 42 (or BigTIFF's 43) first, "MM"
    // puts it last. The length is tested before the bytes are read.
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return FormatTiff;
    return FormatUnknown;
}

bool CxImage::Fail(const std::string& error)
{
    // Destroy leaves m_error alone, so the order matters little to it, but the pixels are gone
    // before the message is set.
    Destroy();
    m_error = error;
    return false;
}

void CxImage::Destroy()
{
    m_width = m_height = 0;
    m_format = FormatUnknown;
    // Swapping with an empty temporary frees the memory; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(m_rgba);
}

bool CxImage::Load(const wchar_t* path, unsigned format)
{
    // The temporary UTF-8 string lives until the end of the full expression, so its pointer stays
    // valid through the inner Load.
    return Load(path ? kv::wstring_to_utf8(path).c_str() : nullptr, format);
}

bool CxImage::Load(const char* path, unsigned format)
{
    Destroy();
    m_error.clear();
    if (!path || !*path)
        return Fail("no file named");
    unsigned char head[8] = {};
    std::size_t got = 0;
    {
        // This scope closes the file before a decoder opens it again. A file shorter than eight
        // bytes is still judged, by the `got` bytes read.
        File f(std::fopen(path, "rb"));
        if (!f)
            return Fail("the file cannot be opened");
        got = std::fread(head, 1, sizeof head, f.get());
    }
    const unsigned found = DetectFormat(head, got);
    if (found == FormatUnknown)
        return Fail("not a JPEG or TIFF picture");
    if (format != FormatUnknown && format != found)
        return Fail("the picture is of another format");
    const bool ok = found == FormatJpeg ? LoadJpeg(path) : LoadTiff(path);
    if (ok)
        m_format = found;
    return ok;
}

bool CxImage::LoadJpeg(const std::string& path)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return Fail("the file cannot be opened");
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegNoOutput;
    error.message[0] = '\0';
    // Everything that lives across the jump is made before it, so the
    // jump skips no constructor or destructor.
    std::vector<std::uint8_t> rgba, row;
    unsigned width = 0, height = 0;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return Fail(std::string("damaged JPEG picture: ") + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f.get());
    jpeg_read_header(&info, TRUE);
    if (TooLarge(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return Fail("the picture is too large");
    }
    // jpeg_read_header fills in a default output colour space, so the choice of RGB must follow it
    // and precede jpeg_start_decompress.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    if (info.output_components != 3 || TooLarge(width, height)) {
        jpeg_destroy_decompress(&info);
        return Fail("unsupported JPEG picture");
    }
    // Alpha gets its 255 here; the copy loop below writes the other three bytes of each pixel.
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    row.assign(static_cast<std::size_t>(width) * 3, 0);
    while (info.output_scanline < height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (unsigned x = 0; x < width; ++x) {
            out[4 * x] = row[3 * x];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 2];
        }
    }
    // A file cut short: libjpeg pads it with grey and warns; refuse it.
    const bool truncated = info.err->num_warnings > 0 || info.output_scanline < height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (truncated)
        return Fail("the JPEG picture is cut short or damaged");
    m_width = width;
    m_height = height;
    m_rgba.swap(rgba);
    return true;
}

bool CxImage::LoadTiff(const std::string& path)
{
    // libtiff keeps these handlers for the whole process, not for one open file.
    TIFFSetErrorHandler(TiffSilent);
    TIFFSetWarningHandler(TiffSilent);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return Fail("damaged TIFF picture");
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (TooLarge(width, height)) {
        TIFFClose(tif);
        return Fail("the picture is too large");
    }
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // ORIENTATION_TOPLEFT makes libtiff deliver the top row first, the order m_rgba keeps.
    const int ok = TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok)
        return Fail("damaged TIFF picture");
    std::vector<std::uint8_t> rgba(raster.size() * 4);
    for (std::size_t i = 0; i < raster.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
        rgba[4 * i + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
        rgba[4 * i + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
        rgba[4 * i + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
    }
    m_width = width;
    m_height = height;
    m_rgba.swap(rgba);
    return true;
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool getAlpha) const
{
    RGBQUAD c{};
    // Negative positions are refused before the casts, which would turn them into huge unsigned
    // values. The zeroed colour returned has alpha 0 even when getAlpha is set.
    if (x < 0 || y < 0 || static_cast<unsigned long>(x) >= m_width || static_cast<unsigned long>(y) >= m_height)
        return c;
    // Rows are kept from the top; callers count from the bottom.
    const std::size_t row = m_height - 1 - static_cast<std::size_t>(y);
    // With a height of 100, y = 0 reads stored row 99 and y = 99 reads row 0.
    const std::uint8_t* p = m_rgba.data() + (row * m_width + static_cast<std::size_t>(x)) * 4;
    c.rgbRed = p[0];
    c.rgbGreen = p[1];
    c.rgbBlue = p[2];
    c.rgbReserved = getAlpha ? p[3] : 0;
    return c;
}
