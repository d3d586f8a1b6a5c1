// Drawing helpers: the 24-bit screen buffer's layout and bounds, the double
// buffer and the bitmap context.
#include <gtest/gtest.h>

#include <memory>

#include "../support/TestApp.h"
#include "ui/CBitmapDC.h"
#include "framework/menu.h"
#include "ui/CMemDC2.h"
#include "ui/CMenuOD.h"
#include "ui/CSTScreenBuffer.h"
#include "ui/CStaticTrans.h"

namespace {

// Answers the program's bitmap loading hook with whatever the test put in `bitmap`, null by
// default, and remembers the id asked for. It does not take over the bitmap; the test keeps
// ownership.
class BitmapApp : public TestApp {
public:
    HBITMAP bitmap = nullptr;
    UINT askedFor = 0;
    HBITMAP LoadBitmapNV(UINT id) override {
        askedFor = id;
        return bitmap;
    }
};

TEST(ScreenBuffer, RowsArePaddedAndStoredBottomUp) {
    CSTScreenBuffer buffer;
    // Rows are widened to a multiple of four pixels: 5 becomes 8, while 8 stays 8. Code that walks
    // the raw array must step by the corrected width, not the visible one.
    buffer.Create(5, 3, RGB(0, 0, 0));
    ASSERT_NE(buffer.GetPointsArray(), nullptr);
    EXPECT_EQ(buffer.GetWidth(), 5);
    EXPECT_EQ(buffer.GetCorrectedWidth(), 8);
    EXPECT_EQ(CSTScreenBuffer::CorrectedWidth(8), 8);

    buffer.SetPointRGB(4, 0, RGB(1, 2, 3));
    // The top row is the last in memory; rows are 8 pixels of 3 bytes.
    const BYTE* p = buffer.GetPointsArray() + (4 + 8 * 2) * 3;
    // Bytes lie in the order blue, green, red, so RGB(1, 2, 3) is stored as 3, 2, 1. The offset
    // used is (4 + 16) * 3 = 60.
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 1);

    buffer.SetPoint(2, 1, 10, 20, 30);
    EXPECT_EQ(buffer.GetPointRGB(2, 1), RGB(10, 20, 30));
    const BGRColor c = buffer.GetPoint(2, 1);
    EXPECT_EQ(c.m_B, 30);
    EXPECT_EQ(c.m_R, 10);
    EXPECT_EQ(buffer.GetPointRGB(0, 0), RGB(0, 0, 0));
}

TEST(ScreenBuffer, PixelsOutsideTheBufferAreRefused) {
    CSTScreenBuffer buffer;
    buffer.Create(4, 2, RGB(9, 9, 9));
    // Both coordinates have to be checked on their own. (7, 1) is past the end of its row, yet
    // with rows stored one after another its plain offset could fall on a pixel of the row above.
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 2}, {7, 1}, {100000, 100000}};
    for (const auto& o : outside) {
        buffer.SetPointRGB(o.x, o.y, RGB(255, 255, 255));
        // A refused read gives black, which differs from the (9, 9, 9) fill, so the test can tell
        // a refusal from a real pixel.
        EXPECT_EQ(buffer.GetPointRGB(o.x, o.y), RGB(0, 0, 0)) << o.x << "," << o.y;
    }
    // The padding of each row stays untouched and every real pixel is as set.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(buffer.GetPointRGB(x, y), RGB(9, 9, 9));
        }
    }
}

TEST(ScreenBuffer, AFailedCreateLeavesAnEmptyUsableBuffer) {
    // A zero width, a negative height and a size whose pixel count, 2 to the power 60, overflows a
    // 32-bit int.
    for (const auto& size : {std::pair{0, 10}, std::pair{10, -3}, std::pair{1 << 30, 1 << 30}}) {
        CSTScreenBuffer buffer;
        // The buffer first holds a good image, so the failing call also has to let go of the old
        // one and cannot leave its size or bitmap behind.
        buffer.Create(4, 4, RGB(1, 1, 1));
        buffer.Create(size.first, size.second, RGB(5, 5, 5));
        EXPECT_EQ(buffer.GetWidth(), 0);
        EXPECT_EQ(buffer.GetHeight(), 0);
        EXPECT_EQ(buffer.GetHBitmap(), nullptr);
        buffer.SetPoint(0, 0, 1, 2, 3);
        EXPECT_EQ(buffer.GetPointRGB(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(buffer.GetDC(), nullptr);
        CBitmapDC target(4, 4, nullptr, RGB(0, 0, 0));
        EXPECT_EQ(buffer.Draw(&target, CPoint(0, 0)), 0);
    }
    CSTScreenBuffer fromNothing;
    // A null bitmap and a null byte array also end in an empty buffer, and reading a pixel from it
    // still gives black.
    fromNothing.Create(static_cast<HBITMAP>(nullptr), 1.0);
    EXPECT_EQ(fromNothing.GetWidth(), 0);
    fromNothing.CreateRGB(nullptr, 3, 3);
    EXPECT_EQ(fromNothing.GetPointRGB(1, 1), RGB(0, 0, 0));
}

TEST(ScreenBuffer, RgbRowsComeTopRowFirstAndDrawWhereAsked) {
    // The input is packed with no padding, 2 pixels of 3 bytes per row, with red first and the top
    // row first. The buffer's own memory differs in all three respects, so CreateRGB has to
    // reorder the data.
    const BYTE rgb[] = {255, 0, 0, 0, 255, 0,   // top row: red, green
                        0, 0, 255, 7, 8, 9};    // bottom row: blue, (7, 8, 9)
    CSTScreenBuffer buffer;
    buffer.CreateRGB(rgb, 2, 2);
    EXPECT_EQ(buffer.GetPointRGB(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(buffer.GetPointRGB(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(buffer.GetPointRGB(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(buffer.GetPointRGB(1, 1), RGB(7, 8, 9));

    CBitmapDC target(6, 6, nullptr, RGB(255, 255, 255));
    // The 2 by 2 image covers x 3 to 4 and y 2 to 3. The pixel at (2, 2), just left of it, must
    // keep the white background.
    EXPECT_NE(buffer.Draw(&target, CPoint(3, 2)), 0);
    EXPECT_EQ(target.GetPixel(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(4, 3), RGB(7, 8, 9));
    EXPECT_EQ(target.GetPixel(2, 2), RGB(255, 255, 255));

    // Drawing through the buffer's own context reaches its pixels.
    CDC* dc = buffer.GetDC();
    ASSERT_NE(dc, nullptr);
    // GetDC and ReleaseDC come as a pair. The pixel is read back only after the release.
    dc->FillSolidRect(0, 0, 1, 1, RGB(40, 50, 60));
    buffer.ReleaseDC();
    EXPECT_EQ(buffer.GetPointRGB(0, 0), RGB(40, 50, 60));

    // The returned handle belongs to the caller, so the test deletes it at the end.
    HBITMAP handed = CSTScreenBuffer::CreateBitmapByRGBArray(rgb, 2, 2);
    ASSERT_NE(handed, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObject(handed, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmHeight, 2);
    ::DeleteObject(handed);
}

TEST(ScreenBuffer, CopiesAndScalesABitmap) {
    CBitmapDC source(31, 17, nullptr, RGB(20, 40, 60));
    // Close hands over the finished bitmap, and the unique_ptr frees it after the last buffer has
    // copied from it.
    std::unique_ptr<CBitmap> bitmap(source.Close());
    ASSERT_TRUE(bitmap);

    CSTScreenBuffer half;
    // Scaled sizes are cut down, not rounded: 31 * 0.5 = 15.5 gives 15 and 17 * 0.5 = 8.5 gives 8.
    // The last pixel is therefore (14, 7).
    half.Create(static_cast<HBITMAP>(bitmap->GetSafeHandle()), 0.5);
    EXPECT_EQ(half.GetWidth(), 15);
    EXPECT_EQ(half.GetHeight(), 8);
    EXPECT_EQ(half.GetPointRGB(14, 7), RGB(20, 40, 60));

    BitmapApp app;
    CSTScreenBuffer loaded;
    // The application has no bitmap yet, so loading reports 0, but the id was still passed on to
    // it.
    EXPECT_EQ(loaded.LoadBmp(301), 0);
    EXPECT_EQ(app.askedFor, 301u);
    app.bitmap = static_cast<HBITMAP>(bitmap->GetSafeHandle());
    EXPECT_EQ(loaded.LoadBmp(302), 1);
    EXPECT_EQ(loaded.GetWidth(), 31);
    EXPECT_EQ(loaded.GetPointRGB(30, 16), RGB(20, 40, 60));
}

TEST(MemDC2, DrawingReachesTheTargetOnlyWhenTheBufferGoes) {
    CBitmapDC target(10, 10, nullptr, RGB(255, 255, 255));
    CRect rect(0, 0, 10, 10);
    {
        // The block sets the lifetime: the destructor at its closing brace copies the buffer to
        // the target. Until then the target stays white, so code that reads the target must first
        // let the buffer go.
        CMemDC2 buffer(&target, &rect);
        buffer.FillSolidRect(2, 2, 3, 3, RGB(200, 0, 0));
        EXPECT_EQ(target.GetPixel(3, 3), RGB(255, 255, 255));
    }
    EXPECT_EQ(target.GetPixel(3, 3), RGB(200, 0, 0));
    // The rest was filled with the button face.
    EXPECT_EQ(target.GetPixel(8, 8), ::GetSysColor(COLOR_BTNFACE));
    // Construction and destruction with no target and no rectangle must both do nothing.
    CMemDC2 nothing(nullptr, nullptr);
}

TEST(MenuOD, ItemsWithTextBecomeTouchSizedSeparatorsStay) {
    CMenuOD menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 8, L"Pick");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 256, L"Keypad");
    // Items are converted where they stand, so positions and command ids survive. The separator at
    // position 1 is passed over and keeps its type.
    menu.SetupOwnerDraw();
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    EXPECT_NE(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW, 0u);
    EXPECT_EQ(menu.GetMenuState(1, MF_BYPOSITION) & MF_OWNERDRAW, 0u);
    EXPECT_NE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(menu.GetMenuItemID(0), 8u);
    EXPECT_EQ(menu.GetMenuItemID(2), 256u);

    CString text(L"Keypad");
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    // A menu item's data is a pointer to its text, so the string has to live as long as the item
    // can be measured.
    measure.itemData = reinterpret_cast<ULONG_PTR>(&text);
    menu.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 30u);
    EXPECT_EQ(measure.itemWidth, 60u);
}

TEST(StaticTrans, PaintsNoBackgroundAndOwnsItsFont) {
    CStaticTrans label;
    label.SetTextColor(RGB(200, 10, 10));
    CBitmapDC dc(4, 4, nullptr, RGB(0, 0, 0));
    HBRUSH brush = label.CtlColor(&dc, 0);
    // A hollow brush and a transparent text background leave whatever lies behind the label
    // visible.
    EXPECT_EQ(brush, ::GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.GetTextColor(), RGB(200, 10, 10));
    // The font is made with new and handed to the label, which owns it from then on. The test must
    // not delete it.
    auto* font = new CFont;
    ASSERT_TRUE(font->CreatePointFont(80, L"Tahoma"));
    label.ST_SetFont(font);
    label.ST_SetFont(font);  // the same font again is kept, not deleted
    EXPECT_EQ(label.GetFont(), font);
}

}  // namespace
