// How the graphical stake view draws its three styles and their symbols.
// Sizes and coordinates are whole pixels; products with a fraction are
// truncated towards zero, symbol points rounded as each rule says.
#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/staking/StakeViewDlg.h"
#include "app/staking/StkManager.h"
#include "ui/CLoadStr.h"
#include "ui/CSTScreenBuffer.h"

namespace {

// Paints the guidance in one of three layouts, DrawOffsets, DrawTurnAngle or DrawNavigation, which
// work out their pixel sizes from the rectangle they are given. They read texts, directions and
// tolerance states from the dialog's fields and hand the symbols to the static Draw functions,
// which scale a table of points and fill it as polygons. A negative direction, bearing or heading
// means there is no value, and what depends on it is left out. The layouts share TextFont and
// overwrite its weight and height, so each sets both before it creates a font.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kNavRight = RGB(55, 55, 55);
constexpr COLORREF kNavLeft = RGB(97, 97, 97);
constexpr COLORREF kInside = RGB(0, 128, 0);
constexpr COLORREF kOutside = RGB(202, 0, 0);

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Res(UINT id) { return CString(CLoadStr(id)); }
// Without an application object this gives 0, so the drawing then behaves as in reference mode 0.
int RefMode()
{
    CKestrovaApp* app = App();
    return app ? app->GetStkManager()->GetRefMode() : 0;
}

// An odd size gives a symbol a true centre pixel, so it reaches equally far to both sides of cx
// and cy; 50 becomes 51.
int Odd(int s) { return s % 2 == 0 ? s + 1 : s; }

// A point as a fraction of the symbol size, with y growing downwards as on the screen.
struct Rel {
    double x, y;
};

// The points relative to the centre, in multiples of s, turned by a and
// moved onto the centre.
void Place(const Rel* rel, int n, int cx, int cy, double a, int s, POINT* out)
{
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        // Truncation happens twice, once when scaling and once inside RotatePoint, so a turned
        // point can lie a pixel nearer the centre than the exact result.
        CStakeViewDlg::RotatePoint(static_cast<int>(rel[i].x * s), static_cast<int>(rel[i].y * s), a, &x, &y);
        out[i].x = cx + x;
        out[i].y = cy + y;
    }
}

// Halves go up for negative values too: 25.5 gives 26 and -25.5 gives -25. Disc relies on this.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Tolerance marks are not turned; each offset is rounded to the pixel.
void PlaceRounded(const Rel* rel, int n, int cx, int cy, int s, POINT* out)
{
    for (int i = 0; i < n; ++i) {
        out[i].x = cx + Round(rel[i].x * s);
        out[i].y = cy + Round(rel[i].y * s);
    }
}

// Leaves the stock black pen and null brush selected, not the caller's objects, so callers wrap it
// in SaveDC and RestoreDC.
void Filled(CDC* dc, const POINT* pts, int n, int penWidth, COLORREF pen, int filled, COLORREF fill)
{
    CPen p(PS_SOLID, penWidth, pen);
    CBrush b(fill);
    dc->SelectObject(&p);
    if (filled)
        dc->SelectObject(&b);
    else
        dc->SelectStockObject(NULL_BRUSH);
    dc->Polygon(pts, n);
    // The local pen and brush are deleted on return, and GDI must not delete an object that is
    // still selected, so stock objects take their place first.
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(NULL_BRUSH);
}

void Disc(CDC* dc, int cx, int cy, int s, COLORREF colour)
{
    CPen p(PS_SOLID, 1, colour);
    CBrush b(colour);
    dc->SelectObject(&p);
    dc->SelectObject(&b);
    // Ellipse leaves out the right and bottom edges. With s = 51 the box runs from cx - 25 to cx +
    // 26, which paints cx - 25 to cx + 25, exactly 51 pixels around the centre.
    dc->Ellipse(cx + Round(-s / 2.0), cy + Round(-s / 2.0), cx + Round(s / 2.0), cy + Round(s / 2.0));
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(NULL_BRUSH);
}

// Uses the font and colour the caller has selected. The rectangle is empty, so the text is centred
// on the point itself, and DT_NOCLIP is what keeps it visible.
void CentredText(CDC* dc, const CString& text, int x, int y)
{
    CRect r(x, y, x, y);
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

}  // namespace

// Because y grows downwards, a positive angle turns clockwise on the screen: (0, -10) turned by 90
// becomes (10, 0). The factor atan(1) / 45 converts degrees to radians.
void CStakeViewDlg::RotatePoint(int x, int y, double degrees, int* outX, int* outY)
{
    const double a = degrees * std::atan(1.0) / 45.0;
    *outX = static_cast<int>(x * std::cos(a) - y * std::sin(a));
    *outY = static_cast<int>(x * std::sin(a) + y * std::cos(a));
}

// At angle 0 the arrow points up, at 90 to the right. The size s is its full length and width
// before turning.
void CStakeViewDlg::DrawArrow(CDC* dc, int cx, int cy, double a, int s, int penWidth, int filled, COLORREF pen,
                              COLORREF fill)
{
    static const Rel kShape[7] = {{0, -0.5},    {0.5, 0.15},   {0.25, 0.15}, {0.25, 0.5},
                                  {-0.25, 0.5}, {-0.25, 0.15}, {-0.5, 0.15}};
    s = Odd(s);
    POINT pts[7];
    Place(kShape, 7, cx, cy, a, s, pts);
    // Restoring this state also gives the caller back its own pen and brush, which Filled has
    // replaced.
    const int saved = dc->SaveDC();
    Filled(dc, pts, 7, penWidth, pen, filled, fill);
    dc->RestoreDC(saved);
}

// At angle 0 a bar lies above a triangle whose tip touches it; at 180 the whole mark is upside
// down. Both parts turn about the same centre, so they stay joined.
void CStakeViewDlg::DrawLevelMark(CDC* dc, int cx, int cy, double a, int s, int penWidth, int filled, COLORREF pen,
                                  COLORREF fill)
{
    static const Rel kBar[4] = {{-0.5, -0.3}, {0.5, -0.3}, {0.5, -0.2}, {-0.5, -0.2}};
    static const Rel kTriangle[3] = {{0, -0.2}, {0.5, 0.3}, {-0.5, 0.3}};
    s = Odd(s);
    POINT bar[4], triangle[3];
    Place(kBar, 4, cx, cy, a, s, bar);
    Place(kTriangle, 3, cx, cy, a, s, triangle);
    const int saved = dc->SaveDC();
    Filled(dc, bar, 4, penWidth, pen, filled, fill);
    Filled(dc, triangle, 3, penWidth, pen, filled, fill);
    dc->RestoreDC(saved);
}

// The two halves share the tip and the notch at the tail, and meet along the centre line. c1 fills
// the right half and c2 the left, as seen with the arrow pointing up.
void CStakeViewDlg::DrawNavigationArrow(CDC* dc, int cx, int cy, double a, int s, COLORREF c1, COLORREF c2)
{
    static const Rel kRight[3] = {{0, -0.55}, {0.3, 0.45}, {0, 0.25}};
    static const Rel kLeft[3] = {{0, -0.55}, {-0.3, 0.45}, {0, 0.25}};
    s = Odd(s);
    POINT right[3], left[3];
    Place(kRight, 3, cx, cy, a, s, right);
    Place(kLeft, 3, cx, cy, a, s, left);
    const int saved = dc->SaveDC();
    Filled(dc, right, 3, 1, c1, 1, c1);
    Filled(dc, left, 3, 1, c2, 1, c2);
    dc->RestoreDC(saved);
}

void CStakeViewDlg::DrawInToleranceMark(CDC* dc, int cx, int cy, int s)
{
    static const Rel kCheck[6] = {{0.19, -0.22}, {0.31, -0.13}, {-0.07, 0.25},
                                  {-0.31, 0.02}, {-0.2, -0.1},  {-0.07, 0.03}};
    s = Odd(s);
    const int saved = dc->SaveDC();
    // The disc has to come first, since the white check mark is painted over it.
    Disc(dc, cx, cy, s, kInside);
    POINT pts[6];
    PlaceRounded(kCheck, 6, cx, cy, s, pts);
    Filled(dc, pts, 6, 1, kWhite, 1, kWhite);
    dc->RestoreDC(saved);
}

void CStakeViewDlg::DrawOutOfToleranceMark(CDC* dc, int cx, int cy, int s)
{
    static const Rel kCross[12] = {{0.17, -0.27}, {0.27, -0.17}, {0.1, 0},     {0.27, 0.17},
                                   {0.17, 0.27},  {0, 0.1},      {-0.17, 0.27}, {-0.27, 0.17},
                                   {-0.1, 0},     {-0.27, -0.17}, {-0.17, -0.27}, {0, -0.1}};
    s = Odd(s);
    const int saved = dc->SaveDC();
    Disc(dc, cx, cy, s, kOutside);
    POINT pts[12];
    PlaceRounded(kCross, 12, cx, cy, s, pts);
    Filled(dc, pts, 12, 1, kWhite, 1, kWhite);
    dc->RestoreDC(saved);
}

// Any state other than 1 or -1 draws nothing, so a row with state 0 keeps an empty space there.
void CStakeViewDlg::DrawToleranceMark(CDC* dc, int state, int cx, int cy, int s)
{
    if (state == 1)
        DrawInToleranceMark(dc, cx, cy, s);
    else if (state == -1)
        DrawOutOfToleranceMark(dc, cx, cy, s);
}

// ---------------------------------------------------------------- styles

void CStakeViewDlg::DrawOffsets(CDC* dc, const CRect& r)
{
    const int W = r.right - r.left;
    const int h = (r.bottom - r.top) / 3;
    int F = static_cast<int>(W * 0.125);
    // Low, wide areas would make the text taller than its row. With W = 400 and h = 40, F starts
    // at 50 and is cut to 37.
    if (F > h)
        F = h - 3;
    const int m = static_cast<int>(F * 0.25), g = static_cast<int>(F * 0.5);
    int A = static_cast<int>(F * 1.25);
    if (A > h)
        A = h - 3;
    // The text gets the width left over by the symbol, the margins, the gap and the tolerance
    // mark. For W = 400 and h = 100: F = 50, m = 12, g = 25 and A = 62, so T = 238.
    const int T = W - A - 2 * m - g - F - 1;
    const int x0 = r.left + m;
    const int saved = dc->SaveDC();
    // The fonts are destroyed when the method returns, after RestoreDC has taken them out of the
    // device context.
    CFont valueFont, labelFont;
    TextFont.lfWeight = FW_BOLD;
    TextFont.lfHeight = F;
    valueFont.CreateFontIndirect(&TextFont);
    TextFont.lfHeight = A;
    labelFont.CreateFontIndirect(&TextFont);
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    // Rows are one pixel apart, and the last one takes what remains. An area 300 high gives rows
    // of 100, 100 and 96.
    const int tops[3] = {r.top + 1, r.top + h + 2, r.top + 2 * h + 3};
    const int heights[3] = {h, h, r.bottom - 1 - tops[2]};
    const int refMode = RefMode();
    for (int i = 0; i < 3; ++i) {
        const int top = tops[i], rowH = heights[i];
        const int cy = top + rowH / 2;
        if (RowDirection[i] >= 0) {
            // The third row has its own mark in every reference mode; the first two show their
            // label in mode 0 and an arrow otherwise.
            if (i == 2) {
                DrawLevelMark(dc, x0 + A / 2, cy, RowDirection[i], A, 2, 1, kBlack, kGrey);
            } else if (refMode == 0) {
                dc->SelectObject(&labelFont);
                CentredText(dc, RowLabel[i], x0 + A / 2, top + h / 2);
            } else {
                DrawArrow(dc, x0 + A / 2, cy, RowDirection[i], A, 2, 1, kBlack, kGrey);
            }
        }
        // Selected again for each row, because the label branch may have left the larger label
        // font in place.
        dc->SelectObject(&valueFont);
        CRect text(x0 + A + g, top, x0 + A + g + T, top + rowH);
        dc->DrawText(RowValue[i], &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | TextFormat);
        DrawToleranceMark(dc, RowTolerance[i], x0 + A + g + T + F / 2 + 1, cy, F);
    }
    dc->RestoreDC(saved);
}

void CStakeViewDlg::DrawTurnAngle(CDC* dc, const CRect& r)
{
    const int W = r.right - r.left;
    const int h = (r.bottom - r.top) / 3;
    int F = static_cast<int>(W * 0.125);
    if (F > h)
        F = h - 3;
    const int m = static_cast<int>(F * 0.25), g = static_cast<int>(F * 0.5);
    int A = static_cast<int>(F * 1.25);
    if (A > h)
        A = h - 3;
    const int T = W - A - 2 * m - g - F - 1;
    const int saved = dc->SaveDC();
    CFont font;
    TextFont.lfWeight = FW_BOLD;
    TextFont.lfHeight = F;
    font.CreateFontIndirect(&TextFont);
    dc->SelectObject(&font);
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    // The design angle in the middle of the upper two thirds.
    CRect measured = r;
    // DT_CALCRECT only measures: it fits the rectangle to the wrapped text and draws nothing. The
    // offset below then centres that rectangle; with an area 300 high and text 60 high it moves
    // down by 70.
    dc->DrawText(AngleText, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    measured.OffsetRect((W - measured.Width()) / 2,
                        static_cast<int>(((r.bottom - r.top) * 0.67 - measured.Height()) * 0.5));
    dc->DrawText(AngleText, &measured, DT_CENTER | DT_WORDBREAK | TextFormat);
    // An empty TurnText drops the whole lower line, arrow included. With text but a negative
    // TurnDirection, the text still appears, at the same place.
    if (!TurnText.IsEmpty()) {
        const int top = r.top + 2 * h + 3, bottom = r.bottom - 1;
        const int cy = (top + bottom) / 2;
        if (TurnDirection >= 0)
            DrawArrow(dc, r.left + m + F + A / 2, cy, TurnDirection, A, 2, 1, kBlack, kGrey);
        // The line is indented by F, the width DrawOffsets keeps for its tolerance mark, so the
        // text still ends m + 1 pixels before the right edge.
        CRect text(r.left + m + F + A + g, top, r.left + m + F + A + g + T, bottom);
        dc->DrawText(TurnText, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | TextFormat);
    }
    dc->RestoreDC(saved);
}

void CStakeViewDlg::DrawNavigation(CDC* dc, const CRect& r)
{
    const int W = r.right - r.left;
    // An area taller than wide splits the distance band into two lines, so k doubles the band
    // height and halves the font's share of it. For 240 by 320, D is 64 and the font height 28.
    const int k = (r.bottom - r.top) > W ? 2 : 1;
    const int D = std::max(static_cast<int>((r.bottom - r.top) * k * 0.1), 20 * k);
    const CRect band(r.left, r.bottom - D, r.right, r.bottom);
    const int saved = dc->SaveDC();
    CFont font;
    TextFont.lfWeight = FW_BOLD;
    TextFont.lfHeight = static_cast<int>(D * 0.9 / k);
    font.CreateFontIndirect(&TextFont);
    dc->SelectObject(&font);
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    CPen pen(PS_SOLID, 2, kBlack);
    dc->SelectObject(&pen);
    // The compass gives way to a message while Stationary is set; the distance band below is drawn
    // in both cases.
    if (Stationary == 0) {
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom - D) / 2;
        const int S = std::min(r.bottom - D - r.top, W);
        const int R1 = static_cast<int>(S * 0.9), R2 = static_cast<int>(S * 0.6);
        // The reference marks sit midway between the arrow's half size and the ring. With S = 240,
        // R1 is 216 and R2 is 144, so L = 90 lies between 72 and 108.
        const int L = ((R1 + R2) / 2) / 2;
        // A null brush keeps the ring from painting over the background inside it.
        dc->SelectStockObject(NULL_BRUSH);
        dc->Ellipse(cx - R1 / 2, cy - R1 / 2, cx + R1 / 2, cy + R1 / 2);
        // The bearing is used as it stands, without subtracting LastHeading, so 0 must mean
        // straight up on the screen.
        if (TargetBearing >= 0)
            DrawNavigationArrow(dc, cx, cy, TargetBearing, R2, kNavRight, kNavLeft);
        const int rel[4][2] = {{0, -L}, {0, L}, {-L, 0}, {L, 0}};
        POINT at[4];
        for (int i = 0; i < 4; ++i) {
            int x = 0, y = 0;
            // The marks turn against the heading: at heading 90 the top mark moves to the left, to
            // cx - L. Only their positions turn; the texts and the picture stay upright.
            RotatePoint(rel[i][0], rel[i][1], -LastHeading, &x, &y);
            at[i].x = cx + x;
            at[i].y = cy + y;
        }
        if (LastHeading >= 0) {
            switch (RefMode()) {
            case 0:
            case 8:
                CentredText(dc, Res(28265), at[0].x, at[0].y);
                CentredText(dc, Res(28267), at[1].x, at[1].y);
                CentredText(dc, Res(28268), at[2].x, at[2].y);
                CentredText(dc, Res(28266), at[3].x, at[3].y);
                break;
            case 1:
            case 2: {
                CSTScreenBuffer picture;
                const int height = static_cast<int>(D * 0.9 / k);
                // If the bitmap cannot be loaded the mark is left out; the height test also guards
                // the division below.
                if (picture.LoadBmp(RefMode() == 1 ? 2866 : 521) && picture.GetHeight() > 0) {
                    const double factor = static_cast<double>(height) / picture.GetHeight();
                    const int w = static_cast<int>(picture.GetWidth() * factor);
                    if (CDC* src = picture.GetDC()) {
                        // The picture is scaled to the text height with its proportions kept: 40
                        // by 56 drawn at height 28 becomes 20 wide. SRCAND leaves the background
                        // unchanged under white pixels.
                        dc->StretchBlt(at[0].x - w / 2, at[0].y - height / 2, w, height, src, 0, 0,
                                       picture.GetWidth(), picture.GetHeight(), SRCAND);
                        picture.ReleaseDC();
                    }
                }
                break;
            }
            case 4:
                CentredText(dc, L"Pnt", at[0].x, at[0].y);
                break;
            default:
                CentredText(dc, L"Ref", at[0].x, at[0].y);
                break;
            }
        }
    } else {
        CKestrovaApp* app = App();
        const CString text = Res(app && app->GetInstType() == 2 ? 27036 : 27034);
        CRect area(r.left + 10, r.top + static_cast<int>((r.bottom - r.top) * 0.25), r.right - 10, r.bottom);
        dc->DrawText(text, &area, DT_CENTER | DT_WORDBREAK | TextFormat);
    }
    if (k == 1) {
        CRect line = band;
        dc->DrawText(Res(27031) + L" " + DistanceText, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        const int half = band.Height() / 2;
        CRect upper(band.left, band.top, band.right, band.top + half);
        CRect lower(band.left, band.top + half, band.right, band.bottom);
        dc->DrawText(Res(27031), &upper, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->DrawText(DistanceText, &lower, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The local pen must be out of the device context before it is destroyed at the end of the
    // method.
    dc->SelectStockObject(BLACK_PEN);
    dc->RestoreDC(saved);
}
