// Drawing into pixels through Cairo: memory contexts, sections with direct
// pixel access, copies, and a sample drawing against its reference picture.
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <functional>

#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "draw/Png.h"

namespace {

// A memory context over a fresh bitmap of w x h pixels filled white.
struct MemoryDC {
    CDC dc;
    CBitmap bitmap;
    MemoryDC(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
};

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

TEST(Pixels, RectangleOutlineAndFillCoverTheirPixels) {
    MemoryDC m(20, 20);
    CBrush red(kRed);
    m.dc.SelectObject(&red);
    m.dc.Rectangle(2, 2, 10, 10);  // outline 2..9, fill inside
    EXPECT_EQ(m.dc.GetPixel(2, 2), kBlack);
    EXPECT_EQ(m.dc.GetPixel(9, 9), kBlack);
    EXPECT_EQ(m.dc.GetPixel(5, 5), kRed);
    EXPECT_EQ(m.dc.GetPixel(10, 10), kWhite);
    EXPECT_EQ(m.dc.GetPixel(1, 5), kWhite);
    m.dc.MoveTo(0, 15);
    m.dc.LineTo(20, 15);
    EXPECT_EQ(m.dc.GetPixel(7, 15), kBlack);
    EXPECT_EQ(m.dc.GetPixel(7, 14), kWhite);
    EXPECT_EQ(m.dc.GetPixel(7, 16), kWhite);
    EXPECT_EQ(m.dc.GetPixel(25, 5), CLR_INVALID);
}

TEST(Pixels, ClipKeepsDrawingInside) {
    MemoryDC m(20, 20);
    m.dc.IntersectClipRect(5, 5, 10, 10);
    m.dc.FillSolidRect(0, 0, 20, 20, kRed);
    m.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(m.dc.GetPixel(5, 5), kRed);
    EXPECT_EQ(m.dc.GetPixel(9, 9), kRed);
    EXPECT_EQ(m.dc.GetPixel(10, 9), kWhite);
    EXPECT_EQ(m.dc.GetPixel(4, 5), kWhite);
    CRgn disc;
    disc.CreateEllipticRgn(0, 0, 20, 20);
    m.dc.SelectClipRgn(&disc);
    m.dc.FillSolidRect(0, 0, 20, 20, kBlack);
    EXPECT_EQ(m.dc.GetPixel(10, 10), kBlack);
    m.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(m.dc.GetPixel(0, 0), kWhite);
    EXPECT_EQ(m.dc.GetPixel(19, 0), kWhite);
}

// A context works its clip out once and keeps it while drawing: every way of
// changing the clip or the target after a drawing call must reach the next
// one. Each case draws once under the old clip, changes it, fills the whole
// canvas red and looks at a pixel the new clip lets through and one it does
// not (or one the old clip held back that the new one frees).
TEST(Pixels, EveryChangeOfTheClipReachesTheNextDrawing) {
    struct Case {
        const char* name;
        std::function<void(CDC&)> before;  // the clip the first drawing works out
        std::function<void(CDC&)> change;
        POINT red, white;
    };
    auto intersect = [](int l, int t, int r, int b) { return [=](CDC& dc) { dc.IntersectClipRect(l, t, r, b); }; };
    auto nothing = [](CDC&) {};
    const Case cases[] = {
        {"narrowed", nothing, intersect(5, 5, 10, 10), {7, 7}, {12, 7}},
        {"narrowed again", intersect(0, 0, 15, 15), intersect(5, 5, 20, 20), {12, 12}, {3, 12}},
        {"a hole cut", nothing, [](CDC& dc) { dc.ExcludeClipRect(5, 5, 10, 10); }, {2, 2}, {7, 7}},
        {"let go", intersect(5, 5, 10, 10), [](CDC& dc) { dc.SelectClipRgn(nullptr); }, {15, 15}, {-1, -1}},
        {"a region chosen", intersect(0, 0, 5, 5),
         [](CDC& dc) {
             CRgn disc;
             disc.CreateEllipticRgn(0, 0, 20, 20);
             dc.SelectClipRgn(&disc);
         },
         {10, 10}, {0, 0}},
        {"a region combined", nothing,
         [](CDC& dc) {
             CRgn band;
             band.CreateRectRgn(0, 8, 20, 12);
             dc.SelectClipRgn(&band, RGN_AND);
         },
         {3, 10}, {3, 3}},
        {"restored",
         [](CDC& dc) {
             dc.SaveDC();
             dc.IntersectClipRect(5, 5, 10, 10);
         },
         [](CDC& dc) { dc.RestoreDC(-1); }, {15, 15}, {-1, -1}},
        {"given back by a clipped text", intersect(0, 0, 20, 20),
         [](CDC& dc) {
             RECT r{2, 2, 6, 6};
             dc.DrawText(L"x", -1, &r, DT_SINGLELINE);
             dc.ExtTextOut(2, 2, ETO_CLIPPED, &r, L"x", 1, nullptr);
         },
         {15, 15}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC m(20, 20);
        c.before(m.dc);
        m.dc.FillSolidRect(0, 0, 20, 20, kWhite);  // works the old clip out
        c.change(m.dc);
        m.dc.FillSolidRect(0, 0, 20, 20, kRed);
        m.dc.SelectClipRgn(nullptr);  // pixels are read within the clip
        EXPECT_EQ(m.dc.GetPixel(c.red.x, c.red.y), kRed);
        if (c.white.x >= 0)
            EXPECT_EQ(m.dc.GetPixel(c.white.x, c.white.y), kWhite);
    }

    // A window's context: its target's clip changes with the window's place.
    kv::draw::OwnedImage screen(30, 30, kv::draw::pixel_of(kWhite));
    CDC window;
    auto canvas = kv::draw::make_cairo_canvas(screen.view());
    window.SetTarget({canvas, {10, 10}, kv::draw::Region(RECT{10, 10, 20, 20})});
    window.FillSolidRect(0, 0, 30, 30, kBlack);
    window.SetTarget({canvas, {0, 0}, kv::draw::Region(RECT{0, 0, 5, 5})});
    window.FillSolidRect(0, 0, 30, 30, kRed);
    canvas->flush();
    EXPECT_EQ(kv::draw::colorref_of(screen.view().at(2, 2)), kRed);
    EXPECT_EQ(kv::draw::colorref_of(screen.view().at(15, 15)), kBlack);
    EXPECT_EQ(kv::draw::colorref_of(screen.view().at(25, 25)), kWhite);

    // Another bitmap, of another size, in a memory context.
    MemoryDC m(10, 10);
    m.dc.FillSolidRect(0, 0, 10, 10, kBlack);
    CBitmap larger;
    larger.CreateCompatibleBitmap(&m.dc, 20, 20);
    m.dc.SelectObject(&larger);
    m.dc.FillSolidRect(0, 0, 20, 20, kRed);
    EXPECT_EQ(m.dc.GetPixel(15, 15), kRed);
}

// A solid fill is written into the pixels without Cairo: every word of the
// picture must be what Cairo itself writes (the top byte too), within every
// kind of clip, for rectangles given either way round and partly or wholly
// off the canvas.
TEST(Pixels, SolidFillsWriteTheWordsCairoWrites) {
    struct Case {
        const char* name;
        RECT rect;
        std::vector<RECT> clip;  // none: no clip set
        bool clipped;
        COLORREF colour;
    };
    const Case cases[] = {
        {"a marker", {4, 5, 7, 8}, {}, false, RGB(18, 52, 86)},
        {"right to left", {9, 12, 3, 2}, {}, false, RGB(255, 255, 255)},
        {"over the edges", {-3, -2, 40, 50}, {}, false, RGB(0, 0, 0)},
        {"off the canvas", {-9, 3, -1, 8}, {}, false, RGB(1, 2, 3)},
        {"in a window's clip", {0, 0, 24, 20}, {{2, 3, 10, 9}}, true, RGB(200, 100, 50)},
        {"in a clip of two bands", {1, 1, 23, 19}, {{0, 0, 24, 4}, {5, 10, 12, 15}}, true, RGB(7, 250, 128)},
        {"in an empty clip", {1, 1, 23, 19}, {}, true, RGB(90, 90, 90)},
    };
    constexpr int kW = 24, kH = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::draw::OwnedImage ours(kW, kH, 0x5A5A5A5Au), theirs(kW, kH, 0x5A5A5A5Au);
        {
            auto canvas = kv::draw::make_cairo_canvas(ours.view());
            kv::draw::Region clip;
            for (const RECT& r : c.clip) clip = kv::draw::Region::combine(clip, kv::draw::Region(r), RGN_OR);
            canvas->set_clip(c.clipped ? &clip : nullptr);
            canvas->fill_rect(c.rect, kv::draw::BrushSpec(BS_SOLID, c.colour));
            canvas->flush();
        }
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(theirs.view().data), CAIRO_FORMAT_RGB24, kW, kH, theirs.view().stride);
        cairo_t* cr = cairo_create(surface);
        if (c.clipped) {
            for (const RECT& r : c.clip) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (c.clip.empty()) cairo_rectangle(cr, 0, 0, 0, 0);
            cairo_clip(cr);
        }
        cairo_set_source_rgb(cr, GetRValue(c.colour) / 255.0, GetGValue(c.colour) / 255.0, GetBValue(c.colour) / 255.0);
        cairo_rectangle(cr, c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                differ += ours.view().at(x, y) != theirs.view().at(x, y);
        EXPECT_EQ(differ, 0);
    }
}

// A 24-bit bottom-up section: rows padded to 4 bytes, the top row last.
TEST(Sections, PixelMemoryFollowsTheHeaderLayout) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 8;  // a 5-pixel buffer rounded up to 8, as the screen buffer does
    bi.bmiHeader.biHeight = 3;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* p = static_cast<uint8_t*>(bits);
    const int stride = 24;
    CBitmap bmp;
    bmp.Attach(h);
    BITMAP info;
    ASSERT_EQ(bmp.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidthBytes, stride);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bmp);
    // Drawing lands in the caller's memory: pixel (4, 0) is in the last row.
    dc.SetPixel(4, 0, RGB(10, 20, 30));
    const uint8_t* px = p + (4 + 8 * (3 - 1 - 0)) * 3;
    EXPECT_EQ(px[0], 30);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
    dc.FillSolidRect(0, 2, 8, 1, RGB(1, 2, 3));
    EXPECT_EQ(p[0], 3);  // bottom row first in memory
    // Direct writes are seen by the next call.
    p[stride * 1 + 0] = 0x33;
    p[stride * 1 + 1] = 0x22;
    p[stride * 1 + 2] = 0x11;
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(0x11, 0x22, 0x33));

    // A bitmap belongs to one context at a time.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    EXPECT_EQ(other.SelectObject(&bmp), nullptr);

    BITMAPINFO bad = bi;
    bad.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(Copies, OwnedImagesCopyTheirPixelsAndMoveThemAway) {
    kv::draw::OwnedImage a(3, 2, 0x112233);
    kv::draw::OwnedImage b = a;
    b.view().at(1, 1) = 0xABCDEF;
    EXPECT_EQ(a.view().at(1, 1), 0x112233u);
    EXPECT_NE(a.view().data, b.view().data);
    kv::draw::OwnedImage c;
    c = b;
    EXPECT_EQ(c.view().at(1, 1), 0xABCDEFu);
    EXPECT_NE(c.view().data, b.view().data);
    const uint32_t* pixels = c.view().data;
    kv::draw::OwnedImage d = std::move(c);
    EXPECT_EQ(d.view().data, pixels);
    EXPECT_TRUE(c.view().empty());  // NOLINT(bugprone-use-after-move): what is left is checked on purpose
    d = std::move(b);
    EXPECT_EQ(d.view().at(1, 1), 0xABCDEFu);
    EXPECT_EQ(d.view().width, 3);
}

TEST(Copies, BlitStretchAndMirror) {
    MemoryDC src(4, 2);
    src.dc.SetPixel(0, 0, kRed);
    src.dc.SetPixel(3, 1, kBlack);
    MemoryDC dst(16, 8);
    ASSERT_TRUE(dst.dc.BitBlt(1, 1, 4, 2, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(dst.dc.GetPixel(4, 2), kBlack);
    EXPECT_EQ(dst.dc.GetPixel(0, 0), kWhite);

    // Twice the size: each source pixel covers 2 x 2.
    ASSERT_TRUE(dst.dc.StretchBlt(8, 0, 8, 4, &src.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(dst.dc.GetPixel(8, 0), kRed);
    EXPECT_EQ(dst.dc.GetPixel(9, 1), kRed);
    EXPECT_EQ(dst.dc.GetPixel(10, 0), kWhite);
    EXPECT_EQ(dst.dc.GetPixel(15, 3), kBlack);
    EXPECT_EQ(dst.dc.GetPixel(14, 2), kBlack);

    // A negative width mirrors.
    MemoryDC mirror(4, 2);
    mirror.dc.StretchBlt(3, 0, -4, 2, &src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(mirror.dc.GetPixel(3, 0), kRed);
    EXPECT_EQ(mirror.dc.GetPixel(0, 1), kBlack);

    // Halving with HALFTONE averages.
    MemoryDC checker(2, 2);
    checker.dc.SetPixel(0, 0, kBlack);
    checker.dc.SetPixel(1, 1, kBlack);
    MemoryDC half(1, 1);
    half.dc.SetStretchBltMode(HALFTONE);
    half.dc.StretchBlt(0, 0, 1, 1, &checker.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_NEAR(GetRValue(half.dc.GetPixel(0, 0)), 128, 1);

    // Raster operations.
    dst.dc.PatBlt(0, 6, 2, 2, BLACKNESS);
    EXPECT_EQ(dst.dc.GetPixel(1, 7), kBlack);
    dst.dc.PatBlt(0, 6, 1, 1, DSTINVERT);
    EXPECT_EQ(dst.dc.GetPixel(0, 6), kWhite);
    dst.dc.BitBlt(0, 0, 4, 2, &src.dc, 0, 0, SRCAND);
    EXPECT_EQ(dst.dc.GetPixel(0, 0), kRed);
}

// One-to-one copies, with the source or the target only partly reached and
// through a clip of two pieces: each pixel of the target is the source pixel
// its offset names (alpha dropped), or stays as it was where the source, the
// target or the clip does not reach.
TEST(Copies, OneToOneCopiesTakeEachPixelFromItsOffset) {
    struct Case {
        const char* what;
        RECT dst, src;
        bool clipped;
    };
    const Case cases[] = {
        {"inside both", {2, 3, 8, 7}, {1, 1, 7, 5}, false},
        {"source runs out right and below", {0, 0, 9, 7}, {5, 3, 14, 10}, false},
        {"source starts left and above its image", {4, 4, 10, 9}, {-3, -2, 3, 3}, false},
        {"target runs past its image on every side", {-2, -1, 12, 11}, {0, 0, 14, 12}, false},
        {"whole source, clipped in two pieces", {0, 0, 10, 8}, {0, 0, 10, 8}, true},
        {"shifted and clipped", {-1, 2, 9, 9}, {2, -1, 12, 6}, true},
    };
    const int sw = 10, sh = 8, tw = 11, th = 9;
    const uint32_t before = 0x00123456;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::draw::OwnedImage source(sw, sh);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) source.view().at(x, y) = 0xFF000000u | uint32_t(x + 1) << 8 | uint32_t(y + 1);
        kv::draw::OwnedImage target(tw, th, before);
        const RECT pieces[2] = {{0, 0, 4, 9}, {6, 5, 11, 9}};
        kv::draw::Region clip = kv::draw::Region::combine(kv::draw::Region(pieces[0]), kv::draw::Region(pieces[1]), RGN_OR);
        kv::draw::blit_pixels(target.view(), c.dst, &source.view(), c.src, SRCCOPY, COLORONCOLOR,
                              c.clipped ? &clip : nullptr);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                const int sx = x - c.dst.left + c.src.left, sy = y - c.dst.top + c.src.top;
                const bool inDst = x >= c.dst.left && x < c.dst.right && y >= c.dst.top && y < c.dst.bottom;
                const bool inSrc = sx >= 0 && sx < sw && sy >= 0 && sy < sh;
                const bool inClip = !c.clipped || clip.contains(x, y);
                const uint32_t expected =
                    inDst && inSrc && inClip ? (uint32_t(sx + 1) << 8 | uint32_t(sy + 1)) : before;
                ASSERT_EQ(target.view().at(x, y), expected) << "at " << x << "," << y;
            }
    }
}

TEST(Copies, GradientRunsFromFirstToSecondColour) {
    MemoryDC m(100, 10);
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {100, 10, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(m.dc.GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_LT(GetRValue(m.dc.GetPixel(0, 5)), 10);
    EXPECT_GT(GetRValue(m.dc.GetPixel(99, 5)), 245);
    EXPECT_NEAR(GetRValue(m.dc.GetPixel(50, 5)), 128, 6);
}

TEST(Text, DrawsInsideItsRectangleWithRealMetrics) {
    MemoryDC m(200, 60);
    LOGFONT lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    wcscpy(lf.lfFaceName, L"Tahoma");
    CFont f;
    f.CreateFontIndirect(&lf);
    m.dc.SelectObject(&f);
    const CSize wide = m.dc.GetTextExtent(CString(L"WWWW"));
    const CSize narrow = m.dc.GetTextExtent(CString(L"iiii"));
    EXPECT_GT(wide.cx, narrow.cx);
    EXPECT_GE(wide.cy, 20);
    wcscpy(lf.lfFaceName, L"Courier New");
    CFont mono;
    mono.CreateFontIndirect(&lf);
    m.dc.SelectObject(&mono);
    EXPECT_EQ(m.dc.GetTextExtent(CString(L"WWWW")).cx, m.dc.GetTextExtent(CString(L"iiii")).cx);

    m.dc.SetBkMode(TRANSPARENT);
    RECT r{50, 10, 150, 50};
    m.dc.DrawText(CString(L"Hi"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int dark = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool isDark = GetRValue(m.dc.GetPixel(x, y)) < 128;
            if (isDark && x >= 50 && x < 150 && y >= 10 && y < 50) ++dark;
            if (isDark && !(x >= 50 && x < 150 && y >= 10 && y < 50)) ++outside;
        }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(outside, 0);
}

// A character the font has no glyph for is named by its code where it is
// drawn, not shown as an empty box: full-width digits typed into a field
// read "[U+FF11]" in the message that quotes them, measured as drawn; a
// character the font has keeps its own glyph.
TEST(Text, CharactersTheFontLacksAreNamedByTheirCode) {
    LOGFONT lf{};
    lf.lfHeight = -16;
    wcscpy(lf.lfFaceName, L"Tahoma");
    CFont f;
    f.CreateFontIndirect(&lf);
    auto draw = [&](const wchar_t* text, MemoryDC& m) {
        m.dc.SelectObject(&f);
        m.dc.SetBkMode(TRANSPARENT);
        m.dc.TextOut(2, 2, CString(text));
        return m.dc.GetTextExtent(CString(text)).cx;
    };
    const struct {
        const wchar_t* text;
        const wchar_t* shownAs;
        bool same;
    } cases[] = {
        {L"\xFF11\xFF12", L"[U+FF11][U+FF12]", true},
        {L"1\xFF10.5", L"1[U+FF10].5", true},
        {L"\x00E9t\x00E9", L"[U+00E9]t[U+00E9]", false},  // the font has these
        {L"12.5", L"12.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.shownAs).ToUtf8());
        MemoryDC a(300, 24), b(300, 24);
        const int wa = draw(c.text, a), wb = draw(c.shownAs, b);
        int differ = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 300; ++x) differ += a.dc.GetPixel(x, y) != b.dc.GetPixel(x, y);
        EXPECT_EQ(wa == wb && differ == 0, c.same) << wa << " " << wb << " " << differ;
    }
}

// A 4 x 4 picture: opaque red at the top left, half-transparent blue at
// the bottom left, fully transparent on the right.
TEST(Pictures, PngWithTransparencyIsBlendedWhenStretched) {
    std::FILE* f = std::fopen((std::string(KV_TEST_DATA_DIR) + "/draw/alpha_4x4.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    kv::draw::PngPicture pic;
    ASSERT_TRUE(pic.load(bytes.data(), bytes.size()));
    EXPECT_EQ(pic.width(), 4);
    MemoryDC m(8, 8);
    const RECT r{0, 0, 8, 8};
    ASSERT_TRUE(m.dc.DrawPicture(pic.pixels(), &r));
    EXPECT_EQ(m.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(m.dc.GetPixel(6, 1), kWhite);
    const COLORREF half = m.dc.GetPixel(1, 5);
    EXPECT_NEAR(GetRValue(half), 127, 3);
    EXPECT_NEAR(GetBValue(half), 255, 3);

    // Not a PNG: refused, and nothing to draw.
    const unsigned char junk[] = "\x89PNG but not really a picture";
    EXPECT_FALSE(pic.load(junk, sizeof junk));
    EXPECT_FALSE(m.dc.DrawPicture(pic.pixels(), &r));
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(pic.load(bytes.data(), bytes.size()));
}

// The sample: a header strip with a gradient, a sky-plot-like disc with
// rings and a dashed mask ring, an arrow polygon, a pie, and text.
void draw_sample(CDC& dc) {
    dc.FillSolidRect(0, 0, 160, 120, GetSysColor(COLOR_WINDOW));
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x4000, 0x8000, 0}, {160, 24, 0x8000, 0xC000, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    dc.GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_V);
    LOGFONT lf{};
    lf.lfHeight = -14;
    lf.lfWeight = FW_BOLD;
    wcscpy(lf.lfFaceName, L"Tahoma");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    RECT header{4, 0, 156, 24};
    dc.DrawText(CString(L"Sample drawing with a long title"), &header, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);

    CPen grey(PS_SOLID, 1, RGB(180, 180, 180));
    CPen dashed(PS_DASH, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&grey);
    CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(WHITE_BRUSH));
    dc.Ellipse(10, 30, 90, 110);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(30, 50, 70, 90);
    dc.MoveTo(50, 30);
    dc.LineTo(50, 110);
    dc.MoveTo(10, 70);
    dc.LineTo(90, 70);
    dc.SelectObject(&dashed);
    dc.Ellipse(20, 40, 80, 100);
    CBrush green(RGB(0, 160, 0));
    dc.SelectObject(&green);
    CPen black(PS_SOLID, 2, RGB(0, 0, 0));
    dc.SelectObject(&black);
    const POINT arrow[] = {{130, 30}, {150, 50}, {140, 50}, {140, 70}, {120, 70}, {120, 50}, {110, 50}};
    dc.Polygon(arrow, 7);
    CBrush blue(RGB(0, 64, 160));
    dc.SelectObject(&blue);
    dc.Pie(105, 75, 155, 115, 155, 95, 130, 75);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetTextColor(RGB(0, 0, 0));
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    CFont small;
    small.CreateFontIndirect(&lf);
    dc.SelectObject(&small);
    RECT label{92, 96, 160, 120};
    dc.DrawText(CString(L"N 12.5"), &label, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    dc.SelectObject(oldFont);
}

TEST(Pictures, SampleDrawingMatchesItsReference) {
    MemoryDC m(160, 120);
    draw_sample(m.dc);
    const std::string reference = std::string(KV_TEST_DATA_DIR) + "/draw/sample.png";
    // Named for this process: another test run may be writing its own.
    const std::string written =
        (std::filesystem::temp_directory_path() / ("kv_draw_sample_" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(kv::draw::savePng(m.dc, written));
    if (std::getenv("KV_UPDATE_PICTURES")) {
        ASSERT_TRUE(kv::draw::savePng(m.dc, reference));
    }

    kv::draw::OwnedImage back, ref;
    ASSERT_TRUE(kv::draw::loadPng(written, back));
    ASSERT_TRUE(kv::draw::loadPng(reference, ref)) << "missing " << reference;
    // What was written reads back exactly.
    EXPECT_EQ(kv::draw::comparePictures(back.view(), *m.dc.GetCanvas()->image(), 0).differing, 0);
    EXPECT_TRUE(kv::draw::comparePictures(back.view(), ref.view(), 255).sameSize);
    // Text rasterising may differ a little between font library versions.
    const kv::draw::PictureDifference d = kv::draw::comparePictures(back.view(), ref.view(), 40);
    EXPECT_LE(d.differing, 160 * 120 / 100) << "max channel delta " << d.maxChannelDelta;
    std::filesystem::remove(written);

    // A clearly different picture is caught.
    m.dc.FillSolidRect(0, 0, 40, 40, RGB(255, 0, 255));
    ASSERT_TRUE(kv::draw::savePng(m.dc, written));
    ASSERT_TRUE(kv::draw::loadPng(written, back));
    EXPECT_GT(kv::draw::comparePictures(back.view(), ref.view(), 40).differing, 1000);
    std::filesystem::remove(written);
    EXPECT_FALSE(kv::draw::loadPng(reference + ".missing", back));
}

}  // namespace

namespace {
// Font caches live until the program ends; freeing them keeps the leak
// checker to what the drawing layer itself allocates.
struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);
}  // namespace
