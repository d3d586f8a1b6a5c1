// Drawing calls as the recording canvas sees them: what was drawn, with
// which pen, brush and font, where, and clipped to what.
#include <gtest/gtest.h>

#include "draw/CDC.h"

using kv::draw::Record;
using kv::draw::RecordingCanvas;

namespace {

// Gives each test a fresh 200 x 100 canvas behind a context with origin (0, 0) and no clip of its
// own, so an untouched clip box reads {0, 0, 200, 100}. A reference taken from records() may not
// survive another drawing call, because the vector can grow; take it after the last one.
struct RecordingDC : ::testing::Test {
    std::shared_ptr<RecordingCanvas> canvas = std::make_shared<RecordingCanvas>(200, 100);
    CDC dc;
    void SetUp() override { dc.SetTarget({canvas, {0, 0}, std::nullopt}); }
    const std::vector<Record>& records() const { return canvas->records(); }
    // A font of character height h: cells h high, (h + 1) / 2 per character.
    static LOGFONT font(int h) {
        LOGFONT lf{};
        // A negative lfHeight asks for a character height, a positive one for a cell height, hence
        // the sign.
        lf.lfHeight = -h;
        lf.lfWeight = FW_NORMAL;
        wcscpy(lf.lfFaceName, L"Tahoma");
        return lf;
    }
    // Copies out the Text records only. DrawText also records the call itself ahead of its lines,
    // and that record must not be counted as a line.
    std::vector<Record> texts() const {
        std::vector<Record> out;
        for (const Record& r : records())
            if (r.kind == Record::Text) out.push_back(r);
        return out;
    }
};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(RecordingDC, ShapesCarryTheSelectedPenAndBrushAndTheOrigin) {
    CPen dashed(PS_DASH, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    CPen* oldPen = dc.SelectObject(&dashed);
    CBrush* oldBrush = dc.SelectObject(&blue);
    // Records hold device pixels: with this origin the line from (0, 0) to (5, 6) is recorded from
    // (10, 20) to (15, 26).
    dc.SetViewportOrg(10, 20);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 6);
    const POINT tri[] = {{0, 0}, {4, 0}, {2, 3}};
    dc.Polygon(tri, 3);
    dc.Ellipse(1, 2, 11, 12);
    dc.FillSolidRect(0, 0, 3, 3, RGB(1, 2, 3));

    // MoveTo only sets the current position, so the line, polygon, ellipse and fill make four
    // records.
    ASSERT_EQ(records().size(), 4u);
    const Record& line = records()[0];
    EXPECT_EQ(line.kind, Record::Path);
    EXPECT_FALSE(line.closed);
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[0].x, 10);
    EXPECT_EQ(line.points[1].y, 26);
    EXPECT_EQ(line.pen.style, PS_DASH);
    EXPECT_EQ(line.pen.color, RGB(255, 0, 0));
    // An open path is never filled, so the record carries an invisible brush although the blue one
    // is selected.
    EXPECT_FALSE(line.brush.visible());

    const Record& poly = records()[1];
    EXPECT_TRUE(poly.closed);
    EXPECT_EQ(poly.brush.color, RGB(0, 0, 255));
    EXPECT_EQ(poly.points[2].x, 12);
    EXPECT_EQ(records()[2].kind, Record::Ellipse);
    EXPECT_TRUE(same(records()[2].rect, RECT{11, 22, 21, 32}));
    EXPECT_EQ(records()[3].kind, Record::FillRect);
    // FillSolidRect brings its own colour and ignores the selected brush.
    EXPECT_EQ(records()[3].brush.color, RGB(1, 2, 3));
    // The current position stays in logical units, 5 and not 15, and the shapes drawn after LineTo
    // leave it alone.
    EXPECT_EQ(dc.GetCurrentPosition().x, 5);

    // The previous selections come back as objects that restore the defaults.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(records().back().pen.color, RGB(0, 0, 0));
    EXPECT_EQ(records().back().pen.style, PS_SOLID);
}

TEST_F(RecordingDC, SaveAndRestoreBringBackSelectionsColoursAndClip) {
    CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    LOGFONT lf = font(20);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    ASSERT_TRUE(bold.CreateFontIndirect(&lf));
    const int level = dc.SaveDC();
    EXPECT_EQ(level, 1);
    dc.SelectObject(&red);
    dc.SelectObject(&bold);
    dc.SetTextColor(RGB(9, 9, 9));
    dc.IntersectClipRect(0, 0, 10, 10);
    dc.TextOut(0, 0, CString(L"ab"));
    EXPECT_EQ(records().back().font.lfWeight, FW_BOLD);
    EXPECT_TRUE(records().back().clipped);
    // -1 undoes the most recent SaveDC, whatever its level. The same text is then drawn again, so
    // any difference in its record comes from the restored state.
    ASSERT_TRUE(dc.RestoreDC(-1));
    dc.TextOut(0, 0, CString(L"ab"));
    EXPECT_EQ(records().back().font.lfWeight, FW_NORMAL);
    EXPECT_EQ(records().back().color, RGB(0, 0, 0));
    EXPECT_TRUE(same(records().back().clipBox, RECT{0, 0, 200, 100}));
    // The single saved level is already used up, so a second restore has nothing to return to and
    // fails.
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST_F(RecordingDC, DeletedObjectsAreRefusedAndSelectedOnesStayUsable) {
    auto* pen = new CPen(PS_SOLID, 2, RGB(0, 128, 0));
    // The handle is copied first because the pen object is gone when the handle is tried again
    // below.
    HGDIOBJ handle = pen->m_hObject;
    dc.SelectObject(pen);
    delete pen;  // deletes the handle while selected
    dc.LineTo(3, 3);
    // The context goes on drawing with the deleted pen; only new uses of its handle, selecting it
    // or deleting it again, are refused.
    EXPECT_EQ(records().back().pen.color, RGB(0, 128, 0));
    EXPECT_EQ(dc.SelectObject(handle), nullptr);
    EXPECT_FALSE(DeleteObject(handle));
    // Deleting a stock object reports success but has no effect, which the type query on the next
    // line confirms.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST_F(RecordingDC, TextOutAlignsAndFillsTheBackgroundWhenOpaque) {
    CFont f;
    const LOGFONT lf = font(10);
    f.CreateFontIndirect(&lf);
    dc.SelectObject(&f);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.TextOut(50, 50, CString(L"abcd"));  // 20 wide, ascent 8
    const Record& t = records().back();
    // Four characters of 5 make 20, so centring on 50 puts the left edge at 40. The baseline at 50
    // less the ascent of 8 gives the top, 42, and the cell height of 10 the bottom, 52.
    EXPECT_TRUE(same(t.rect, RECT{40, 42, 60, 52}));
    EXPECT_FALSE(t.opaque);
    EXPECT_EQ(dc.GetTextExtent(CString(L"abc")), CSize(15, 10));
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmAscent, 8);
}

struct DrawTextCase {
    const wchar_t* text;
    RECT rect;
    UINT format;
    // What DrawText returns: the distance from the top of the rectangle to the bottom of the text.
    // One line of 10 in a box 30 high gives 10 at the top, 20 when centred and 30 at the bottom.
    int result;
    std::vector<std::pair<std::wstring, POINT>> lines;  // text and top-left
};

// Widths follow from 5 per character. In 50 pixels "one two" (35) fits but "one two three" (65)
// does not, so the last word wraps; centring rounds down, (50 - 35) / 2 = 7 and (50 - 25) / 2 =
// 12. In 40 pixels eight characters fit, so an ellipsis leaves five letters and three dots. A word
// wider than the box overflows whole unless DT_EDITCONTROL lets it break between characters.
TEST_F(RecordingDC, DrawTextLaysOutLines) {
    // Font 10: characters 5 wide, lines 10 high.
    const std::vector<DrawTextCase> cases = {
        {L"one two three", {0, 0, 50, 100}, DT_WORDBREAK, 20, {{L"one two", {0, 0}}, {L"three", {0, 10}}}},
        {L"one two three", {0, 0, 50, 100}, DT_WORDBREAK | DT_CENTER, 20, {{L"one two", {7, 0}}, {L"three", {12, 10}}}},
        {L"ab", {0, 0, 50, 30}, DT_SINGLELINE | DT_VCENTER | DT_RIGHT, 20, {{L"ab", {40, 10}}}},
        {L"ab", {0, 0, 50, 30}, DT_SINGLELINE | DT_BOTTOM, 30, {{L"ab", {0, 20}}}},
        {L"abcdefghijkl", {0, 0, 40, 20}, DT_SINGLELINE | DT_END_ELLIPSIS, 10, {{L"abcde...", {0, 0}}}},
        {L"a\r\nbc\nd", {5, 5, 100, 100}, DT_LEFT, 30, {{L"a", {5, 5}}, {L"bc", {5, 15}}, {L"d", {5, 25}}}},
        {L"&File && more", {0, 0, 200, 20}, DT_SINGLELINE, 10, {{L"File & more", {0, 0}}}},
        {L"&File", {0, 0, 200, 20}, DT_SINGLELINE | DT_NOPREFIX, 10, {{L"&File", {0, 0}}}},
        {L"extraordinary x", {0, 0, 30, 100}, DT_WORDBREAK, 20, {{L"extraordinary", {0, 0}}, {L"x", {0, 10}}}},
        {L"abcdefgh", {0, 0, 20, 100}, DT_WORDBREAK | DT_EDITCONTROL, 20, {{L"abcd", {0, 0}}, {L"efgh", {0, 10}}}},
        {L"", {0, 0, 20, 100}, DT_WORDBREAK, 0, {}},
        // Wrapped text taller than its box ends in an ellipsis on the last whole line.
        {L"one two three four", {0, 0, 40, 25}, DT_WORDBREAK | DT_END_ELLIPSIS | DT_CENTER, 20,
         {{L"one two", {2, 0}}, {L"three...", {0, 10}}}},
    };
    CFont f;
    const LOGFONT lf = font(10);
    f.CreateFontIndirect(&lf);
    dc.SelectObject(&f);
    for (const DrawTextCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\" format " << c.format);
        // Without this the lines of earlier cases would be counted again.
        canvas->clear();
        // DrawText takes a pointer it may write through, so it gets a copy and the table stays
        // constant.
        RECT r = c.rect;
        EXPECT_EQ(dc.DrawText(c.text, -1, &r, c.format), c.result);
        const auto lines = texts();
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i].first);
            EXPECT_EQ(lines[i].rect.left, c.lines[i].second.x);
            EXPECT_EQ(lines[i].rect.top, c.lines[i].second.y);
            // Clipped to the rectangle.
            EXPECT_TRUE(lines[i].clipped);
            EXPECT_LE(lines[i].clipBox.right, c.rect.right);
        }
        // Empty text expects no lines and may leave no record at all, and front() on an empty
        // vector is undefined.
        if (!c.lines.empty()) {
            EXPECT_EQ(records().front().kind, Record::DrawText);
            EXPECT_EQ(records().front().format, c.format);
        }
    }
}

TEST_F(RecordingDC, DrawTextCalcRectMeasuresWithoutDrawing) {
    CFont f;
    const LOGFONT lf = font(10);
    f.CreateFontIndirect(&lf);
    dc.SelectObject(&f);
    // The rectangle starts with no height: when measuring, only its width of 50 limits the text,
    // and the bottom is an output.
    RECT r{10, 10, 60, 10};
    EXPECT_EQ(dc.DrawText(L"one two three", -1, &r, DT_WORDBREAK | DT_CALCRECT), 20);
    EXPECT_TRUE(same(r, RECT{10, 10, 45, 30}));  // widest line "one two": 35
    RECT single{0, 0, 0, 0};
    // A count of 2 measures just "ab", hence a width of 10 and not 15.
    EXPECT_EQ(dc.DrawText(L"abc", 2, &single, DT_SINGLELINE | DT_CALCRECT), 10);
    EXPECT_TRUE(same(single, RECT{0, 0, 10, 10}));
    RECT cut{0, 0, 40, 0};
    // The full text would be 60 wide; shortened to "abcde..." it is exactly 40.
    dc.DrawText(L"abcdefghijkl", -1, &cut, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(cut.right, 40);
    EXPECT_TRUE(records().empty());
}

TEST_F(RecordingDC, ClippingCombinesRectanglesAndRegions) {
    dc.IntersectClipRect(10, 10, 50, 50);
    // The strip cut away spans the full width of the clip, so one rectangle remains and the region
    // still counts as simple. Its top edge, 20, is inside and 19 is not.
    dc.ExcludeClipRect(10, 10, 50, 20);
    RECT box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_TRUE(same(box, RECT{10, 20, 50, 50}));
    EXPECT_TRUE(dc.PtVisible(10, 20));
    EXPECT_FALSE(dc.PtVisible(10, 19));

    CRgn hole;
    // This hole lies wholly inside the clip {10, 20, 50, 50}, so what is left can no longer be a
    // single rectangle.
    hole.CreateRectRgn(20, 30, 30, 40);
    EXPECT_EQ(dc.SelectClipRgn(&hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(dc.PtVisible(25, 35));
    EXPECT_TRUE(dc.PtVisible(35, 35));

    // Logical clip rectangles move with the origin; the clip stays in device pixels.
    dc.SelectClipRgn(nullptr);
    // Logical x 100 now falls on device x 0. GetClipBox answers in logical units, 100 to 110,
    // while the record holds the same clip as device pixels 0 to 10.
    dc.SetWindowOrg(100, 0);
    dc.IntersectClipRect(100, 0, 110, 10);
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_TRUE(same(box, RECT{100, 0, 110, 10}));
    dc.FillSolidRect(90, 0, 40, 5, RGB(0, 0, 0));
    EXPECT_TRUE(same(records().back().clipBox, RECT{0, 0, 10, 10}));
    // The recorded rectangle is the one asked for, logical 90 to 130 shifted by -100, not cut to
    // the clip or the canvas.
    EXPECT_TRUE(same(records().back().rect, RECT{-10, 0, 30, 5}));
}

TEST(Regions, CombineAndShapes) {
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so the target is first created empty.
    c.CreateRectRgn(0, 0, 0, 0);
    // The squares overlap in 5 to 10 on both axes. Each mode is checked with a point it must keep
    // and one it must drop: (7, 7) is in both squares, so AND keeps it while XOR and DIFF lose it.
    struct Case {
        int mode, kind;
        POINT in, out;
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        EXPECT_EQ(c.CombineRgn(&a, &b, k.mode), k.kind);
        EXPECT_TRUE(c.PtInRegion(k.in));
        EXPECT_FALSE(c.PtInRegion(k.out));
    }
    // A rectangle cutting an L to one of its arms leaves one rectangle, from
    // either side of the combination.
    CRgn l, arm, wide, cut;
    l.CreateRectRgn(0, 0, 10, 5);
    arm.CreateRectRgn(0, 5, 5, 10);
    l.CombineRgn(&l, &arm, RGN_OR);
    // Cuts the L to x 0 to 5 over its whole height. The upper and lower parts then have equal
    // width and must be joined into one rectangle, or the result would count as complex.
    wide.CreateRectRgn(-3, -3, 5, 30);
    cut.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(cut.CombineRgn(&l, &wide, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(cut.CombineRgn(&wide, &l, RGN_AND), SIMPLEREGION);
    RECT armBox;
    cut.GetRgnBox(&armBox);
    EXPECT_TRUE(same(armBox, RECT{0, 0, 5, 10}));
    wide.SetRectRgn(20, 20, 30, 30);
    EXPECT_EQ(cut.CombineRgn(&l, &wide, RGN_AND), NULLREGION);

    CRgn e;
    e.CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(e.PtInRegion(10, 5));
    EXPECT_FALSE(e.PtInRegion(0, 0));
    RECT box;
    e.GetRgnBox(&box);
    EXPECT_TRUE(same(box, RECT{0, 0, 20, 10}));
    // The points are the corners of a 10 x 10 square with the first repeated, so the polygon must
    // equal the plain rectangle region.
    const POINT star[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    CRgn p;
    p.CreatePolygonRgn(star, 5, ALTERNATE);
    CRgn r;
    r.CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(p.EqualRgn(&r));
    // AND needs two sources; a null second one is an error and not an empty region.
    EXPECT_EQ(CombineRgn(c.m_hObject, a.m_hObject, nullptr, RGN_AND), RGN_ERROR);
}

TEST_F(RecordingDC, BlitsAndGradientsAreRecorded) {
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 8, 8));
    // A null result would mean that the bitmap was refused.
    ASSERT_NE(mem.SelectObject(&bmp), nullptr);
    dc.StretchBlt(0, 0, 16, 16, &mem, 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(records().back().kind, Record::Blit);
    EXPECT_TRUE(same(records().back().rect, RECT{0, 0, 16, 16}));
    EXPECT_TRUE(same(records().back().srcRect, RECT{0, 0, 8, 8}));

    // Vertex colours have 16 bits per channel and the high byte is what counts: 0xFF00 is recorded
    // as 255.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    EXPECT_TRUE(dc.GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(records().back().kind, Record::Gradient);
    EXPECT_EQ(records().back().color, RGB(255, 0, 0));
    // A gradient record keeps the first vertex's colour in color and the second's in background.
    EXPECT_EQ(records().back().background, RGB(0, 0, 255));
    kv::draw::OwnedImage pic(3, 2, 0xFF000000u);
    const RECT into{5, 5, 11, 9};
    EXPECT_TRUE(dc.DrawPicture(pic.view(), &into));
    EXPECT_EQ(records().back().kind, Record::Picture);
    EXPECT_TRUE(same(records().back().srcRect, RECT{0, 0, 3, 2}));
    // Index 2 is past the two vertices, so the call must fail.
    GRADIENT_RECT bad{0, 2};
    EXPECT_FALSE(dc.GradientFill(v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
}

TEST(DeviceCaps, ReportTheScreen) {
    CDC dc;
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 480);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 640);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    CFont f;
    // The size is given in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16 pixels.
    ASSERT_TRUE(f.CreatePointFont(120, L"Tahoma", &dc));
    LOGFONT lf;
    f.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 96 pixels per inch
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
}

}  // namespace
