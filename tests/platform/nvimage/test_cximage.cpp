// Decoding the background pictures: pixels where they belong, rows counted
// from the bottom, and hostile files refused.
#include <gtest/gtest.h>

#include <string>

#include "nvimage/CxImage.h"

namespace {

// Builds the full path of a test picture under the data folder fixed at compile time by
// KV_TEST_DATA_DIR.
std::string Picture(const char* name) { return std::string(KV_TEST_DATA_DIR) + "/mapview/images/" + name; }

}  // namespace

TEST(CxImage, TiffPixelsExactlyWithRowsFromTheBottom)
{
    CxImage image;
    ASSERT_TRUE(image.Load(Picture("grid4x3.tif").c_str(), CxImage::FormatUnknown)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), CxImage::FormatTiff);
    ASSERT_EQ(image.GetWidth(), 4u);
    ASSERT_EQ(image.GetHeight(), 3u);
    // Written as (60 x, 100 y, 200) with y from the top.
    for (long x = 0; x < 4; ++x)
        for (long yTop = 0; yTop < 3; ++yTop) {
            // GetPixelColor counts rows from the bottom, so with a height of 3 the top row is 2 -
            // 0 = 2. The pixel at x = 3, yTop = 2 is read from row 0 and must be (180, 200, 200).
            const RGBQUAD c = image.GetPixelColor(x, 2 - yTop);
            EXPECT_EQ(c.rgbRed, 60 * x) << x << "," << yTop;
            EXPECT_EQ(c.rgbGreen, 100 * yTop) << x << "," << yTop;
            EXPECT_EQ(c.rgbBlue, 200);
            EXPECT_EQ(c.rgbReserved, 255);
        }
    EXPECT_EQ(image.GetPixelColor(4, 0).rgbBlue, 0);  // outside: black
    // Passing false as the third argument gives 0 in rgbReserved, where the default call above
    // gave 255 for the same kind of pixel.
    EXPECT_EQ(image.GetPixelColor(0, 0, false).rgbReserved, 0);
    image.Destroy();
    EXPECT_FALSE(image.IsValid());
}

TEST(CxImage, JpegBlocksWithinCompressionNoise)
{
    CxImage image;
    ASSERT_TRUE(image.Load(Picture("quads16x8.jpg").c_str())) << image.GetLastError();
    EXPECT_EQ(image.GetType(), CxImage::FormatJpeg);
    ASSERT_EQ(image.GetWidth(), 16u);
    ASSERT_EQ(image.GetHeight(), 8u);
    struct Case {
        long x, y;  // y from the bottom
        int r, g, b;
    };
    // The left half is red from top to bottom; the right half is blue above and green below. A
    // decoder that left the rows upside down would swap the last two cases. The samples stay well
    // away from the colour borders at x = 8 and y = 4, where lossy compression blurs most.
    const Case cases[] = {{1, 1, 255, 0, 0}, {1, 6, 255, 0, 0}, {14, 6, 0, 0, 255}, {14, 1, 0, 255, 0}};
    for (const Case& c : cases) {
        const RGBQUAD p = image.GetPixelColor(c.x, c.y);
        EXPECT_NEAR(p.rgbRed, c.r, 40) << c.x << "," << c.y;
        EXPECT_NEAR(p.rgbGreen, c.g, 40) << c.x << "," << c.y;
        EXPECT_NEAR(p.rgbBlue, c.b, 40) << c.x << "," << c.y;
    }
}

TEST(CxImage, HostileFilesAreRefused)
{
    struct Case {
        const char* file;
        unsigned format;
        const char* reason;
    };
    // The last row names a sound TIFF that loads when the format is left open, so its refusal
    // comes from the JPEG format asked for.
    const Case cases[] = {
        {"cut.jpg", 0, "damaged"},
        {"cut_late.jpg", 0, "cut short"},
        {"cut.tif", 0, "damaged"},
        {"huge.tif", 0, "too large"},
        {"missing.jpg", 0, "cannot be opened"},
        {"README.md", 0, "not a JPEG or TIFF"},
        {"grid4x3.tif", CxImage::FormatJpeg, "another format"},
    };
    for (const Case& c : cases) {
        // A fresh image for each file keeps one case's error text from satisfying the next.
        CxImage image;
        EXPECT_FALSE(image.Load(Picture(c.file).c_str(), c.format)) << c.file;
        EXPECT_NE(image.GetLastError().find(c.reason), std::string::npos) << c.file << ": " << image.GetLastError();
        EXPECT_FALSE(image.IsValid());
    }
}

TEST(CxImage, FormatFromTheFirstBytes)
{
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
    // TIFF stores the number 42 in the byte order its first two letters announce: low byte first
    // after II, high byte first after MM.
    const unsigned char tiffLittle[] = {'I', 'I', 42, 0};
    const unsigned char tiffBig[] = {'M', 'M', 0, 42};
    const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(CxImage::DetectFormat(jpeg, 4), CxImage::FormatJpeg);
    EXPECT_EQ(CxImage::DetectFormat(tiffLittle, 4), CxImage::FormatTiff);
    EXPECT_EQ(CxImage::DetectFormat(tiffBig, 4), CxImage::FormatTiff);
    EXPECT_EQ(CxImage::DetectFormat(png, 4), CxImage::FormatUnknown);
    // The same bytes were recognised at length 4; given only two of them, the answer must be
    // unknown.
    EXPECT_EQ(CxImage::DetectFormat(jpeg, 2), CxImage::FormatUnknown);
}
