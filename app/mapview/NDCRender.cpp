// The map view's renderer: the scene's segments drawn through the window's
// device context with their inherited looks (colours, marker symbols, line
// patterns and weights, text alignment), the named draw callbacks of the
// map (arrow heads, sketch markers), then the heads-up display over them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <map>
#include <memory>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/MapColours.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/PointCollectionsKV.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"

namespace {

constexpr COLORREF kHudText = RGB(0, 0, 255);
constexpr COLORREF kTargetColour = RGB(255, 0, 0);
// Pixels of a marker of size 1.
constexpr double kMarkerPixels = 6.0;
// Segments nested deeper than this (through includes) are not drawn: a
// segment that includes its own parent would never end.
constexpr int kMaxIncludeDepth = 8;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

// Model to window pixels for one camera, worked out once per redraw.
struct NDCView::Projector {
    double t[3], p[3], r[3], u[3], f[3];
    double sx, sy, cx, cy, focus;
    bool perspective;
    CSize window;  // pixels of the window drawn into

    Projector(const NDCCamera& c, CSize window) : window(window)
    {
        for (int i = 0; i < 3; ++i) {
            t[i] = c.target[i];
            p[i] = c.position[i];
            f[i] = c.target[i] - c.position[i];
        }
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        if (fl > 0)
            for (double& v : f)
                v /= fl;
        else
            f[0] = f[1] = 0, f[2] = -1;
        double up[3] = {c.up[0], c.up[1], c.up[2]};
        Cross(f, up, r);
        if (Normalise(r) == 0) {
            const double alt[3] = {0, std::fabs(f[2]) < 0.9 ? 0.0 : 1.0, std::fabs(f[2]) < 0.9 ? 1.0 : 0.0};
            Cross(f, alt, r);
            Normalise(r);
        }
        Cross(r, f, u);
        focus = fl;
        perspective = c.projection == ProjectionPerspective;
        const double w = c.width > 0 ? c.width : 1.0, h = c.height > 0 ? c.height : 1.0;
        sx = window.cx / w;
        sy = window.cy / h;
        cx = window.cx / 2.0;
        cy = window.cy / 2.0;
    }
    static void Cross(const double* a, const double* b, double* out)
    {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    }
    static double Normalise(double* v)
    {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0)
            for (int i = 0; i < 3; ++i)
                v[i] /= l;
        return l;
    }
    // False for a point behind the camera or far outside any window.
    bool operator()(const nvgraphics::Point3& q, double& x, double& y) const
    {
        const double d[3] = {q.x - t[0], q.y - t[1], q.z - t[2]};
        double scale = 1.0;
        if (perspective) {
            const double depth = (q.x - p[0]) * f[0] + (q.y - p[1]) * f[1] + (q.z - p[2]) * f[2];
            if (depth <= 1e-9)
                return false;
            scale = focus / depth;
        }
        x = cx + (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) * scale * sx;
        y = cy - (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) * scale * sy;
        return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e7 && std::fabs(y) < 1e7;
    }
    // The same projection as one affine map onto the window's pixels (not
    // rounded); false for a perspective camera, which has none.
    bool Affine(nvgraphics::WindowMap& map) const
    {
        if (perspective)
            return false;
        for (int i = 0; i < 3; ++i) {
            map.x[i] = r[i] * sx;
            map.y[i] = -u[i] * sy;
        }
        map.x[3] = cx - (t[0] * r[0] + t[1] * r[1] + t[2] * r[2]) * sx;
        map.y[3] = cy + (t[0] * u[0] + t[1] * u[1] + t[2] * u[2]) * sy;
        return true;
    }
    bool operator()(const nvgraphics::Point3& q, CPoint& out) const
    {
        double x, y;
        if (!(*this)(q, x, y))
            return false;
        out = CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        return true;
    }
};

// ---- The named draw callbacks.

namespace {

using PolylineHook = int (*)(CDC& dc, CSize device, const std::vector<CPoint>& points);
using MarkerHook = void (*)(CDC& dc, CPoint at, int size, int contrast);

std::map<std::string, PolylineHook>& PolylineHooks()
{
    static std::map<std::string, PolylineHook> hooks;
    return hooks;
}
std::map<std::string, std::pair<MarkerHook, int>>& MarkerHooks()
{
    static std::map<std::string, std::pair<MarkerHook, int>> hooks;
    return hooks;
}

void DrawPolylinePixels(CDC& dc, const std::vector<CPoint>& points)
{
    if (points.size() >= 2)
        dc.Polyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace

void ArrowHeadPoints(CPoint head, CPoint tail, CPoint out[2])
{
    const double a = -std::atan2(static_cast<double>(head.y - tail.y), static_cast<double>(head.x - tail.x));
    const double along = -AppScaleX(12);
    const double across[2] = {static_cast<double>(AppScaleY(4)), -static_cast<double>(AppScaleY(4))};
    for (int i = 0; i < 2; ++i)
        out[i] = CPoint(static_cast<int>(std::lround(head.x + across[i] * std::sin(a) + along * std::cos(a))),
                        static_cast<int>(std::lround(head.y + across[i] * std::cos(a) - along * std::sin(a))));
}

namespace {

// The arrow hooks draw the line first, so the line shows also when the head
// does not.
int ArrowHead(CDC& dc, CSize device, const std::vector<CPoint>& p, std::size_t minimum, std::size_t head,
              std::size_t tail)
{
    DrawPolylinePixels(dc, p);
    if (p.size() < minimum)
        return 0;
    const CPoint h = p[head], t = p[tail];
    if (!(h.x > 0 && h.x < device.cx && h.y > 0 && h.y < device.cy))
        return 0;
    CPoint barbs[2];
    ArrowHeadPoints(h, t, barbs);
    const POINT triangle[3] = {h, barbs[0], barbs[1]};
    return dc.Polygon(triangle, 3);
}

int DrawArrowLine(CDC& dc, CSize device, const std::vector<CPoint>& p)
{
    return ArrowHead(dc, device, p, 2, p.size() - 1, p.size() >= 2 ? p.size() - 2 : 0);
}
int DrawArrowCcw(CDC& dc, CSize device, const std::vector<CPoint>& p)
{
    return ArrowHead(dc, device, p, 3, p.size() - 1, p.size() >= 3 ? p.size() - 3 : 0);
}
int DrawArrowCw(CDC& dc, CSize device, const std::vector<CPoint>& p)
{
    return ArrowHead(dc, device, p, 3, 0, 2);
}

// A sketch marker is a filled disc of the segment's marker size; the
// contrast form draws a ring of the background colour round it, so it stays
// visible on any line it sits on.
void DrawSketchMarker(CDC& dc, CPoint at, int size, int contrast)
{
    const int r = std::max(2, size / 2);
    if (contrast) {
        CPen ring(PS_SOLID, 3, dc.GetBkColor());
        CPen* old = dc.SelectObject(&ring);
        dc.Ellipse(at.x - r - 1, at.y - r - 1, at.x + r + 2, at.y + r + 2);
        dc.SelectObject(old);
    }
    dc.Ellipse(at.x - r, at.y - r, at.x + r + 1, at.y + r + 1);
}

void DrawSketchMarkerPlain(CDC& dc, CPoint at, int size, int) { DrawSketchMarker(dc, at, size, 0); }
void DrawSketchMarkerContrast(CDC& dc, CPoint at, int size, int) { DrawSketchMarker(dc, at, size, 1); }

}  // namespace

void NDCView::RegisterDrawCallbacks()
{
    PolylineHooks()["arrow_line"] = DrawArrowLine;
    PolylineHooks()["arrow_ccw"] = DrawArrowCcw;
    PolylineHooks()["arrow_cw"] = DrawArrowCw;
    MarkerHooks()["sketch_marker"] = {DrawSketchMarkerPlain, 0};
    MarkerHooks()["sketch_marker_contrast"] = {DrawSketchMarkerContrast, 1};
}

// ---- Drawing.

namespace {

COLORREF Resolve(const nvgraphics::Colour& c, const std::vector<nvgraphics::Rgb>& map, COLORREF fallback)
{
    if (c.index >= 0) {
        if (c.index < static_cast<int>(map.size())) {
            const nvgraphics::Rgb& m = map[static_cast<std::size_t>(c.index)];
            return RGB(std::lround(m.r * 255), std::lround(m.g * 255), std::lround(m.b * 255));
        }
        return c.index < 256 ? MapColour(c.index) : fallback;
    }
    if (c.index == -1 && c.rgb == nvgraphics::Rgb{} && fallback != RGB(0, 0, 0))
        return fallback;
    return RGB(std::lround(c.rgb.r * 255), std::lround(c.rgb.g * 255), std::lround(c.rgb.b * 255));
}

// Dash lengths in pixels, on then off, for a pattern; empty for solid.
std::vector<int> DashesOf(const std::string& pattern, int weight)
{
    const int w = std::max(1, weight);
    if (pattern == "- -")
        return {6 * w, 4 * w};
    if (pattern == "....")
        return {w, 2 * w};
    if (pattern == "-.")
        return {6 * w, 3 * w, w, 3 * w};
    if (pattern == "-..")
        return {6 * w, 3 * w, w, 3 * w, w, 3 * w};
    return {};
}

void DrawDashed(CDC& dc, const std::vector<CPoint>& points, const std::vector<int>& dashes)
{
    std::size_t dash = 0;
    double left = dashes[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        double x0 = points[i - 1].x, y0 = points[i - 1].y;
        const double dx = points[i].x - x0, dy = points[i].y - y0;
        double length = std::hypot(dx, dy);
        if (length == 0)
            continue;
        const double ux = dx / length, uy = dy / length;
        while (length > 0) {
            const double step = std::min(left, length);
            const double x1 = x0 + ux * step, y1 = y0 + uy * step;
            if (dash % 2 == 0) {
                dc.MoveTo(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
                dc.LineTo(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
            }
            x0 = x1;
            y0 = y1;
            length -= step;
            left -= step;
            if (left <= 0) {
                dash = (dash + 1) % dashes.size();
                left = dashes[dash];
            }
        }
    }
}

// The marker symbols the map draws; a symbol it does not know is a plus.
enum class MarkerShape { Square, Cross, Star, Ring, Disc, Box, FilledBox, Plus };

MarkerShape ShapeOf(const std::string& symbol, int size)
{
    if (symbol == "." || size <= 1)
        return MarkerShape::Square;
    if (symbol == "x" || symbol == "X")
        return MarkerShape::Cross;
    if (symbol == "*")
        return MarkerShape::Star;
    if (symbol == "o" || symbol == "()")
        return MarkerShape::Ring;
    if (symbol == "(*)" || symbol == "@")
        return MarkerShape::Disc;
    if (symbol == "[]")
        return MarkerShape::Box;
    if (symbol == "[*]")
        return MarkerShape::FilledBox;
    return MarkerShape::Plus;
}

// The filled squares are filled rectangles, drawn without the pen.
bool DrawnWithPen(MarkerShape shape) { return shape != MarkerShape::Square && shape != MarkerShape::FilledBox; }

void DrawMarkerShape(CDC& dc, CPoint p, MarkerShape shape, int size, COLORREF colour)
{
    const int h = std::max(1, size / 2);
    switch (shape) {
    case MarkerShape::Square:
        dc.FillSolidRect(p.x - 1, p.y - 1, 3, 3, colour);
        break;
    case MarkerShape::Cross:
        dc.MoveTo(p.x - h, p.y - h);
        dc.LineTo(p.x + h + 1, p.y + h + 1);
        dc.MoveTo(p.x - h, p.y + h);
        dc.LineTo(p.x + h + 1, p.y - h - 1);
        break;
    case MarkerShape::Star:
        dc.MoveTo(p.x - h, p.y);
        dc.LineTo(p.x + h + 1, p.y);
        dc.MoveTo(p.x, p.y - h);
        dc.LineTo(p.x, p.y + h + 1);
        dc.MoveTo(p.x - h, p.y - h);
        dc.LineTo(p.x + h + 1, p.y + h + 1);
        dc.MoveTo(p.x - h, p.y + h);
        dc.LineTo(p.x + h + 1, p.y - h - 1);
        break;
    case MarkerShape::Ring:
        dc.Arc(p.x - h, p.y - h, p.x + h + 1, p.y + h + 1, p.x + h, p.y, p.x + h, p.y);
        break;
    case MarkerShape::Disc: {
        CBrush brush(colour);
        CBrush* old = dc.SelectObject(&brush);
        dc.Ellipse(p.x - h, p.y - h, p.x + h + 1, p.y + h + 1);
        dc.SelectObject(old);
        break;
    }
    case MarkerShape::Box: {
        const POINT box[5] = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h},
                              {p.x - h, p.y - h}};
        dc.Polyline(box, 5);
        break;
    }
    case MarkerShape::FilledBox:
        dc.FillSolidRect(p.x - h, p.y - h, 2 * h + 1, 2 * h + 1, colour);
        break;
    case MarkerShape::Plus:
        dc.MoveTo(p.x - h, p.y);
        dc.LineTo(p.x + h + 1, p.y);
        dc.MoveTo(p.x, p.y - h);
        dc.LineTo(p.x, p.y + h + 1);
        break;
    }
}

void DrawMarkerSymbol(CDC& dc, CPoint p, const std::string& symbol, int size, COLORREF colour)
{
    DrawMarkerShape(dc, p, ShapeOf(symbol, size), size, colour);
}

// The points of the circle (full 1, else the arc from a to c) through three
// points, in steps of at most 5 degrees; the straight line a-c when they lie
// on one line.
std::vector<nvgraphics::Point3> CirclePoints(const nvgraphics::Geometry& g, bool full)
{
    const nvgraphics::Point3 &a = g.points[0], &b = g.points[1], &c = g.points[2];
    const double ax = b.x - a.x, ay = b.y - a.y, bx = c.x - a.x, by = c.y - a.y;
    const double d = 2.0 * (ax * by - ay * bx);
    const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
    if (scale == 0.0 || std::fabs(d) <= 1e-12 * scale * scale)
        return {a, c};
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
    const double cx = a.x + ux, cy = a.y + uy, r = std::hypot(ux, uy);
    const double kPi = 3.14159265358979323846;
    const double a0 = std::atan2(a.y - cy, a.x - cx);
    auto ccw = [&](double v) {
        double w = std::fmod(v - a0, 2 * kPi);
        return w < 0 ? w + 2 * kPi : w;
    };
    const double toB = ccw(std::atan2(b.y - cy, b.x - cx)), toC = ccw(std::atan2(c.y - cy, c.x - cx));
    const double sweep = full ? 2 * kPi : (toB < toC ? toC : toC - 2 * kPi);
    const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (5.0 * kPi / 180.0))));
    std::vector<nvgraphics::Point3> out;
    out.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double an = a0 + sweep * t;
        out.push_back({static_cast<float>(cx + r * std::cos(an)), static_cast<float>(cy + r * std::sin(an)),
                       static_cast<float>(a.z + (c.z - a.z) * t)});
    }
    return out;
}

// One triangle of a textured face, pixel by pixel: each pixel takes the
// texel its parameters interpolate to (nearest texel; "rgba" texels under
// half alpha are left out).
void DrawTexturedTriangle(CDC& dc, CSize device, const double (&x)[3], const double (&y)[3], const double (&u)[3],
                          const double (&v)[3], const nvgraphics::Texture& texture)
{
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 1e-9)
        return;
    const int left = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
    const int right = std::min(static_cast<int>(device.cx) - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    const int bottom = std::min(static_cast<int>(device.cy) - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    const int depth = texture.format == "rgba" ? 4 : 3;
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) {
            // Pixel centres, in barycentric weights of the corners.
            const double cx = px + 0.5, cy = py + 0.5;
            const double w1 = ((cx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (cy - y[0])) / area;
            const double w2 = ((x[1] - x[0]) * (cy - y[0]) - (cx - x[0]) * (y[1] - y[0])) / area;
            const double w0 = 1.0 - w1 - w2;
            if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
                continue;
            const double tu = w0 * u[0] + w1 * u[1] + w2 * u[2], tv = w0 * v[0] + w1 * v[1] + w2 * v[2];
            const int col = std::clamp(static_cast<int>(tu * texture.width), 0, texture.width - 1);
            const int row = std::clamp(static_cast<int>(tv * texture.height), 0, texture.height - 1);
            const std::size_t at = (static_cast<std::size_t>(row) * texture.width + col) * depth;
            if (depth == 4 && texture.pixels[at + 3] < 128)
                continue;
            dc.SetPixel(px, py, RGB(texture.pixels[at], texture.pixels[at + 1], texture.pixels[at + 2]));
        }
}

// Faces no more than this many pixels across either way are drawn pixel by
// pixel: a surface of a million points has two million of them in a
// whole-site view, where a path each would cost the redraw seconds.
constexpr long kSmallFace = 2;

// A face that small as its pixels, as a fill and a pixel-wide outline on
// pixel centres cover them: the pixels whose centres lie inside it in fill
// (none when fill is CLR_INVALID), then those its edges run through, each
// edge in the colour edgeColour gives it (none when CLR_INVALID); put(x, y,
// colour) paints a pixel.
template <typename Put, typename EdgeColour>
void DrawSmallFace(Put put, const std::vector<CPoint>& ring, const CRect& box, COLORREF fill, EdgeColour edgeColour)
{
    const std::size_t n = ring.size();
    if (fill != CLR_INVALID && n >= 3) {
        for (long y = box.top; y <= box.bottom; ++y)
            for (long x = box.left; x <= box.right; ++x) {
                // Strictly inside: on the same side of every edge (a face's
                // corners go round it one way or the other).
                int sides = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    const CPoint& a = ring[k];
                    const CPoint& b = ring[(k + 1) % n];
                    const long cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                    sides |= cross > 0 ? 1 : cross < 0 ? 2 : 4;
                }
                if (sides == 1 || sides == 2)
                    put(x, y, fill);
            }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const COLORREF colour = edgeColour(k);
        if (colour == CLR_INVALID)
            continue;
        // The pixels of the edge from corner to corner (Bresenham).
        long x = ring[k].x, y = ring[k].y;
        const long x1 = ring[(k + 1) % n].x, y1 = ring[(k + 1) % n].y;
        const long dx = std::labs(x1 - x), dy = -std::labs(y1 - y);
        const long sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        for (long error = dx + dy;;) {
            put(x, y, colour);
            if (x == x1 && y == y1)
                break;
            const long twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
}

// Pixels of the window: beyond this many more than a marker's size, no
// symbol or hook reaches into the window.
constexpr int kMarkerReach = 4;
// Segments with fewer items are looked at whole: asking the index would
// cost more than it saves.
constexpr std::size_t kIndexedFrom = 64;

// The window pixels markers of one segment were drawn at since the last
// other drawing: markers denser than the pixels are drawn once a pixel; and
// the colour a shell's small faces left at each.
// Forgetting is one count up, so a segment that mixes lines and markers pays
// nothing for it.
class PixelsTaken {
public:
    // Every pixel counts as free on a window of this size; the stamps are
    // kept from one redraw to the next while the size stays.
    void Resize(CSize device)
    {
        const long width = std::max(0L, static_cast<long>(device.cx)),
                   height = std::max(0L, static_cast<long>(device.cy));
        if (width != m_width || height != m_height) {
            m_width = width;
            m_height = height;
            m_stamps.clear();
            m_colours.clear();
            m_generation = 1;
        }
        Forget();
    }
    void Forget()
    {
        if (++m_generation == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_generation = 1;
        }
    }
    // False when a marker of the segment was drawn at this pixel already;
    // pixels outside the window are never counted.
    bool Take(CPoint p)
    {
        if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height)
            return true;
        if (m_stamps.empty())
            m_stamps.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0u);
        std::uint32_t& stamp = m_stamps[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(m_width) +
                                        static_cast<std::size_t>(p.x)];
        if (stamp == m_generation)
            return false;
        stamp = m_generation;
        return true;
    }

    // False when this pixel was painted in this colour since the last
    // forgetting (a shell's small faces paint each pixel many times over);
    // pixels outside the window are never counted.
    bool Paint(CPoint p, COLORREF colour)
    {
        if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height)
            return true;
        const std::size_t size = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
        if (m_stamps.empty())
            m_stamps.assign(size, 0u);
        if (m_colours.empty())
            m_colours.assign(size, 0u);
        const std::size_t at = static_cast<std::size_t>(p.y) * static_cast<std::size_t>(m_width) +
                               static_cast<std::size_t>(p.x);
        if (m_stamps[at] == m_generation && m_colours[at] == colour)
            return false;
        m_stamps[at] = m_generation;
        m_colours[at] = colour;
        return true;
    }

private:
    long m_width = 0, m_height = 0;
    std::uint32_t m_generation = 1;
    std::vector<std::uint32_t> m_stamps;
    std::vector<COLORREF> m_colours;  // what Paint painted at each stamp
};

}  // namespace

// Buffers of DrawSegmentTree, kept across redraws.
struct NDCView::DrawScratch {
    std::vector<CPoint> pixels;
    std::vector<int> face;   // a shell's face being drawn
    std::vector<CPoint> ring;  // its corners in pixels
    std::vector<CPoint> corners;     // a shell's points in pixels
    std::vector<char> cornerShown;  // and whether each is before the camera
    std::vector<nvgraphics::WindowItem> inWindow;
    PixelsTaken taken;
};

void NDCView::DrawSegmentTree(CDC& dc, const Projector& camera, nvgraphics::Key top, COLORREF background,
                              COLORREF foreground, const CRect* area) const
{
    // The window drawn into: the view's own, or a control's that one
    // segment is drawn into (a profile's graph), which may be larger.
    const CSize device = camera.window;
    // The part drawn: what lies off it draws nothing there.
    const CRect drawn = area ? *area : CRect(0, 0, device.cx, device.cy);
    std::vector<std::pair<nvgraphics::Key, int>> pending{{top, 0}};
    if (!m_drawScratch)
        m_drawScratch = std::make_shared<DrawScratch>();
    std::vector<CPoint>& pixels = m_drawScratch->pixels;
    PixelsTaken& taken = m_drawScratch->taken;
    taken.Resize(device);
    std::vector<nvgraphics::WindowItem>& inWindow = m_drawScratch->inWindow;
    while (!pending.empty()) {
        const auto [key, depth] = pending.back();
        pending.pop_back();
        if (key == m_hudKey && top != m_hudKey)
            continue;
        const auto shown = m_model->EffectiveVisibility(key);
        const auto looks = m_model->EffectiveAttributes(key);
        if (!shown || !looks)
            continue;
        // Read where it lies: a copy of a segment of a million markers on
        // every repaint would cost more than drawing them.
        const nvgraphics::GeometryList& geometry = m_model->GeometryAt(key);
        if (!geometry.empty()) {
            taken.Forget();
            // The segment's modelling matrices (the target arrow's turn and
            // scale, the north arrow's place) before the camera.
            const bool identity = looks->modelling == nvgraphics::Matrix4{};
            const auto project = [&](const nvgraphics::Point3& q, CPoint& out) {
                if (identity)
                    return camera(q, out);
                const auto m = looks->modelling.Apply(q.x, q.y, q.z);
                return camera(nvgraphics::Point3{static_cast<float>(m[0]), static_cast<float>(m[1]),
                                                 static_cast<float>(m[2])},
                              out);
            };
            auto colour = [&](nvgraphics::ColourPart part) {
                const COLORREF c = Resolve(looks->ColourOf(part), looks->colourMap, foreground);
                // Drawing in the background colour would hide the item.
                return c == background ? foreground : c;
            };
            const COLORREF lineColour = colour(nvgraphics::ColourPart::Lines);
            const COLORREF markerColour = colour(nvgraphics::ColourPart::Markers);
            const COLORREF textColour = colour(nvgraphics::ColourPart::Text);
            const COLORREF faceColour = colour(nvgraphics::ColourPart::Faces);
            const int weight = std::max(1, static_cast<int>(std::lround(looks->lineWeight)));
            const std::vector<int> dashes = DashesOf(looks->linePattern, weight);
            const int markerSize = std::max(1, static_cast<int>(std::lround(looks->markerSize * kMarkerPixels)));
            const auto polylineHook = looks->callbacks.find("draw dc polyline");
            const PolylineHook lineHook =
                polylineHook != looks->callbacks.end() && PolylineHooks().count(polylineHook->second)
                    ? PolylineHooks()[polylineHook->second]
                    : nullptr;
            const auto markerHookName = looks->callbacks.find("draw dc marker");
            const MarkerHook markerHook =
                markerHookName != looks->callbacks.end() && MarkerHooks().count(markerHookName->second)
                    ? MarkerHooks()[markerHookName->second].first
                    : nullptr;
            // A marker with a contrast ring paints over its neighbours in
            // two colours, so the last one drawn on a pixel shows.
            const bool markersOneColour =
                !markerHook || MarkerHooks()[markerHookName->second].second == 0;

            CPen linePen(PS_SOLID, weight, lineColour);
            CPen markerPen(PS_SOLID, 1, markerColour);
            CBrush lineBrush(lineColour);
            CPen* oldPen = dc.SelectObject(&linePen);
            CBrush* oldBrush = dc.SelectObject(&lineBrush);
            dc.SetBkColor(background);
            // Only what the window can show is looked at: the segment's
            // index by place finds the markers within a symbol's reach of
            // the window and the lines whose box comes within a mitred
            // join of it (texts and images all; their extent is the
            // drawer's). Anything left out would have drawn nothing.
            nvgraphics::WindowMap map;
            bool indexed = false;
            if (identity && geometry.size() >= kIndexedFrom && camera.Affine(map)) {
                const double margin = std::max(markerSize + kMarkerReach, 6 * weight + 4) + 2.0;
                const nvgraphics::WindowBox box{drawn.left - margin, drawn.right + margin, drawn.top - margin,
                                                drawn.bottom + margin};
                indexed = m_model->GeometryInWindow(key, map, box, inWindow);
            }
            const bool markersShown = shown->Shows(nvgraphics::Part::Markers);
            // The symbol is the segment's: a million markers of it are not
            // each looked up by name, and squares switch no pens.
            const MarkerShape markerShape = ShapeOf(looks->markerSymbol, markerSize);
            const auto drawMarker = [&](const nvgraphics::Point3& at) {
                CPoint p;
                if (indexed) {
                    // The camera's affine map, worked out once for the
                    // segment: a million markers each go through it.
                    const double x = map.x[0] * at.x + map.x[1] * at.y + map.x[2] * at.z + map.x[3];
                    const double y = map.y[0] * at.x + map.y[1] * at.y + map.y[2] * at.z + map.y[3];
                    if (!(std::fabs(x) < 1e7 && std::fabs(y) < 1e7))
                        return;
                    p = CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
                } else if (!project(at, p)) {
                    return;
                }
                // A marker wholly outside the window draws nothing, and one
                // on the very pixel of an earlier one of the segment
                // (nothing drawn between) draws the same pixels again.
                const int reach = markerSize + kMarkerReach;
                if (p.x < -reach || p.y < -reach || p.x > device.cx + reach || p.y > device.cy + reach)
                    return;
                if (markersOneColour && !taken.Take(p))
                    return;
                if (!markerHook && !DrawnWithPen(markerShape)) {
                    DrawMarkerShape(dc, p, markerShape, markerSize, markerColour);
                    return;
                }
                dc.SelectObject(&markerPen);
                if (markerHook) {
                    CBrush fill(markerColour);
                    CBrush* was = dc.SelectObject(&fill);
                    markerHook(dc, p, markerSize, 0);
                    dc.SelectObject(was);
                } else {
                    DrawMarkerShape(dc, p, markerShape, markerSize, markerColour);
                }
                dc.SelectObject(&linePen);
            };
            const std::size_t count = indexed ? inWindow.size() : geometry.size();
            for (std::size_t n = 0; n < count; ++n) {
                // The index holds a marker's point: its record is not read.
                if (indexed && inWindow[n].marker) {
                    if (markersShown)
                        drawMarker(inWindow[n].point);
                    continue;
                }
                const nvgraphics::Geometry& g = geometry[indexed ? inWindow[n].position : n];
                using nvgraphics::GeometryKind;
                switch (g.kind) {
                case GeometryKind::Marker: {
                    if (markersShown)
                        drawMarker(g.points.front());
                    break;
                }
                case GeometryKind::Polyline:
                case GeometryKind::Circle:
                case GeometryKind::CircularArc: {
                    if (!shown->Shows(nvgraphics::Part::Lines))
                        break;
                    const std::vector<nvgraphics::Point3> curve =
                        g.kind == GeometryKind::Polyline ? std::vector<nvgraphics::Point3>{}
                                                         : CirclePoints(g, g.kind == GeometryKind::Circle);
                    const std::vector<nvgraphics::Point3>& points = g.kind == GeometryKind::Polyline ? g.points : curve;
                    pixels.clear();
                    // A point behind the camera breaks the line.
                    auto flush = [&] {
                        if (pixels.size() >= 2) {
                            if (lineHook)
                                lineHook(dc, device, pixels);
                            else if (!dashes.empty())
                                DrawDashed(dc, pixels, dashes);
                            else
                                DrawPolylinePixels(dc, pixels);
                        }
                        pixels.clear();
                    };
                    taken.Forget();
                    // Off the window by more than a mitred join reaches, on
                    // the same sides as the two vertices before it, a
                    // vertex makes the one between it and them needless:
                    // the straight way there stays as far off. A line of
                    // many vertices mostly off the window (zoomed in)
                    // hands the drawing few of those. Only above, below
                    // and right of the window: the rasteriser sums a row's
                    // coverage from the left, so a change left of the
                    // window can move the shading of its edge pixels by a
                    // level, where the picture must stay the same. Dashes
                    // run on along the line's length and the arrow hooks
                    // count vertices, so theirs all stay.
                    const bool thinOut = !lineHook && dashes.empty();
                    const long off = 6L * weight + 4;
                    const auto sides = [&](CPoint p) {
                        return (p.x < -off ? 1 : 0) | (p.x > device.cx + off ? 2 : 0) | (p.y < -off ? 4 : 0) |
                               (p.y > device.cy + off ? 8 : 0);
                    };
                    for (const nvgraphics::Point3& q : points) {
                        CPoint p;
                        if (project(q, p)) {
                            // A vertex on the pixel of the one before adds
                            // nothing to a plain line; the arrow hooks count
                            // the vertices, so theirs stay.
                            if (!lineHook && !pixels.empty() && pixels.back() == p)
                                continue;
                            if (thinOut && pixels.size() >= 2) {
                                const int side = sides(p);
                                if ((side & ~1) != 0 && side == sides(pixels.back()) &&
                                    side == sides(pixels[pixels.size() - 2])) {
                                    pixels.back() = p;
                                    continue;
                                }
                            }
                            pixels.push_back(p);
                        } else {
                            flush();
                        }
                    }
                    flush();
                    break;
                }
                case GeometryKind::Text: {
                    if (!shown->Shows(nvgraphics::Part::Text))
                        break;
                    taken.Forget();
                    CPoint p;
                    if (!project(g.points.front(), p))
                        break;
                    const CString text = CString::FromUtf8(g.text());
                    const CSize extent = dc.GetTextExtent(text, text.GetLength());
                    const char h = looks->textAlignment.size() > 0 ? looks->textAlignment[0] : '*';
                    const char v = looks->textAlignment.size() > 1 ? looks->textAlignment[1] : '*';
                    const int x = h == '<' ? p.x : h == '>' ? p.x - extent.cx : p.x - extent.cx / 2;
                    const int y = v == '^' ? p.y : v == 'v' ? p.y - extent.cy : p.y - extent.cy / 2;
                    dc.SetBkMode(TRANSPARENT);
                    dc.SetTextColor(textColour);
                    dc.TextOut(x, y, text);
                    break;
                }
                case GeometryKind::Image: {
                    if (!shown->Shows(nvgraphics::Part::Images))
                        break;
                    taken.Forget();
                    CPoint p;
                    if (!project(g.points.front(), p))
                        break;
                    const int depth = g.format() == "rgba" ? 4 : 3;
                    const int x0 = p.x - g.width / 2, y0 = p.y - g.height / 2;
                    for (int row = 0; row < g.height; ++row)
                        for (int col = 0; col < g.width; ++col) {
                            const std::size_t at = (static_cast<std::size_t>(row) * g.width + col) * depth;
                            if (depth == 4 && g.pixels()[at + 3] < 128)
                                continue;
                            dc.SetPixel(x0 + col, y0 + row, RGB(g.pixels()[at], g.pixels()[at + 1], g.pixels()[at + 2]));
                        }
                    break;
                }
                case GeometryKind::Shell:
                case GeometryKind::Mesh: {
                    taken.Forget();
                    // Faces filled (when shown), edges over them. A shell's
                    // face list is walked where it lies and a face off the
                    // window is passed over: a surface of a million points
                    // has two million of them.
                    const std::vector<int>& list = g.faces();
                    const int meshColumns = g.kind == GeometryKind::Mesh ? g.width - 1 : 0;
                    const std::size_t faceCount =
                        g.kind == GeometryKind::Mesh
                            ? static_cast<std::size_t>(std::max(0, g.height - 1)) * static_cast<std::size_t>(std::max(0, meshColumns))
                            : 0;
                    // Faces with texture parameters show the segment's
                    // texture, when it names one that exists.
                    const nvgraphics::Texture* texture =
                        g.kind == GeometryKind::Shell && !g.parameters().empty() && !looks->faceTexture.empty()
                            ? m_model->FindTexture(looks->faceTexture)
                            : nullptr;
                    const bool facesShown = shown->Shows(nvgraphics::Part::Faces);
                    const bool edgesShown = shown->Shows(nvgraphics::Part::Edges);
                    CBrush faceBrush(faceColour);
                    const COLORREF edgeColour = colour(nvgraphics::ColourPart::Edges);
                    CPen edgePen(PS_SOLID, 1, edgeColour);
                    dc.SelectObject(&edgePen);
                    dc.SelectObject(facesShown ? static_cast<CGdiObject*>(&faceBrush) : dc.SelectStockObject(NULL_BRUSH));
                    const bool faceColoured = g.kind == GeometryKind::Shell && !g.faceColours().empty();
                    // Each colour the faces use, and its brush, made once.
                    std::vector<std::pair<int, COLORREF>> ownColours;
                    auto colourOf = [&](int index) {
                        for (const auto& [i, c] : ownColours)
                            if (i == index)
                                return c;
                        ownColours.emplace_back(index, Resolve(nvgraphics::Colour{index, {}}, looks->colourMap, faceColour));
                        return ownColours.back().second;
                    };
                    std::vector<std::pair<int, std::unique_ptr<CBrush>>> ownBrushes;
                    auto brushOf = [&](int index) -> CBrush* {
                        for (auto& [i, brush] : ownBrushes)
                            if (i == index)
                                return brush.get();
                        ownBrushes.emplace_back(index, std::make_unique<CBrush>(colourOf(index)));
                        return ownBrushes.back().second.get();
                    };
                    std::vector<int>& face = m_drawScratch->face;
                    std::vector<CPoint>& ring = m_drawScratch->ring;
                    // Each corner in pixels once: a surface's point is a
                    // corner of six faces or so.
                    std::vector<CPoint>& corners = m_drawScratch->corners;
                    std::vector<char>& cornerShown = m_drawScratch->cornerShown;
                    corners.resize(g.points.size());
                    cornerShown.resize(g.points.size());
                    for (std::size_t i = 0; i < g.points.size(); ++i)
                        cornerShown[i] = project(g.points[i], corners[i]) ? 1 : 0;
                    int selectedOwn = -1;  // the face colour whose brush is selected; -1 the segment's
                    std::size_t at = 0;
                    for (std::size_t f = 0;; ++f) {
                        face.clear();
                        if (g.kind == GeometryKind::Shell) {
                            if (at >= list.size())
                                break;
                            const int n = list[at];
                            if (n < 0 || list.size() - at - 1 < static_cast<std::size_t>(n))
                                break;
                            face.assign(list.begin() + static_cast<long>(at) + 1,
                                        list.begin() + static_cast<long>(at) + 1 + n);
                            at += static_cast<std::size_t>(n) + 1;
                        } else {
                            if (f >= faceCount)
                                break;
                            const int row = static_cast<int>(f / static_cast<std::size_t>(meshColumns));
                            const int col = static_cast<int>(f % static_cast<std::size_t>(meshColumns));
                            const int a = row * g.width + col;
                            face = {a, a + 1, a + 1 + g.width, a + g.width};
                        }
                        ring.clear();
                        bool ok = true;
                        long left = LONG_MAX, right = LONG_MIN, top = LONG_MAX, bottom = LONG_MIN;
                        for (int index : face) {
                            const CPoint p = corners[static_cast<std::size_t>(index)];
                            ok = ok && cornerShown[static_cast<std::size_t>(index)];
                            ring.push_back(p);
                            left = std::min<long>(left, p.x), right = std::max<long>(right, p.x);
                            top = std::min<long>(top, p.y), bottom = std::max<long>(bottom, p.y);
                        }
                        if (!ok || face.empty())
                            continue;
                        // Wholly off the part drawn: it would draw nothing.
                        if (right < drawn.left - 1 || bottom < drawn.top - 1 || left > drawn.right + 1 ||
                            top > drawn.bottom + 1)
                            continue;
                        if (!texture && right - left <= kSmallFace && bottom - top <= kSmallFace) {
                            const int own = facesShown && faceColoured && f < g.faceColours().size() ? g.faceColours()[f] : -1;
                            const COLORREF fill = !facesShown ? CLR_INVALID : own >= 0 ? colourOf(own) : faceColour;
                            const auto put = [&](long x, long y, COLORREF c) {
                                if (taken.Paint(CPoint(static_cast<int>(x), static_cast<int>(y)), c))
                                    dc.SetPixel(static_cast<int>(x), static_cast<int>(y), c);
                            };
                            DrawSmallFace(put, ring, CRect(left, top, right, bottom), fill, [&](std::size_t k) {
                                if (!edgesShown)
                                    return facesShown ? edgeColour : CLR_INVALID;
                                if (g.kind != GeometryKind::Shell || g.edgeColours().empty())
                                    return edgeColour;
                                const std::size_t n = (k + 1) % face.size();
                                const auto own = g.edgeColours().find({std::min(face[k], face[n]), std::max(face[k], face[n])});
                                return own == g.edgeColours().end()
                                           ? edgeColour
                                           : Resolve(nvgraphics::Colour{own->second, {}}, looks->colourMap, foreground);
                            });
                            continue;
                        }
                        // Drawn otherwise: the pixels painted before may be
                        // covered.
                        taken.Forget();
                        if (texture && facesShown) {
                            // A fan of triangles from the face's first corner.
                            for (std::size_t k = 1; k + 1 < face.size(); ++k) {
                                const int corner[3] = {face[0], face[k], face[k + 1]};
                                const std::size_t ring3[3] = {0, k, k + 1};
                                double px[3], py[3], pu[3], pv[3];
                                for (int c = 0; c < 3; ++c) {
                                    px[c] = ring[ring3[c]].x;
                                    py[c] = ring[ring3[c]].y;
                                    pu[c] = g.parameters()[2 * static_cast<std::size_t>(corner[c])];
                                    pv[c] = g.parameters()[2 * static_cast<std::size_t>(corner[c]) + 1];
                                }
                                DrawTexturedTriangle(dc, device, px, py, pu, pv, *texture);
                            }
                        } else if (facesShown) {
                            // A face of its own colour (a surface's elevation
                            // band), else the segment's; the brush is changed
                            // only where the colour changes.
                            const int own = faceColoured && f < g.faceColours().size() ? g.faceColours()[f] : -1;
                            if (own != selectedOwn) {
                                dc.SelectObject(own >= 0 ? brushOf(own) : &faceBrush);
                                selectedOwn = own;
                            }
                            dc.Polygon(ring.data(), static_cast<int>(ring.size()));
                        }
                        if (edgesShown) {
                            if (g.kind == GeometryKind::Shell && !g.edgeColours().empty()) {
                                for (std::size_t k = 0; k < face.size(); ++k) {
                                    const std::size_t n = (k + 1) % face.size();
                                    const auto own = g.edgeColours().find({std::min(face[k], face[n]), std::max(face[k], face[n])});
                                    CPen pen(PS_SOLID, 1,
                                             own == g.edgeColours().end()
                                                 ? colour(nvgraphics::ColourPart::Edges)
                                                 : Resolve(nvgraphics::Colour{own->second, {}}, looks->colourMap, foreground));
                                    CGdiObject* before = dc.SelectObject(&pen);
                                    const CPoint segment[2] = {ring[k], ring[n]};
                                    dc.Polyline(segment, 2);
                                    dc.SelectObject(before);
                                }
                            } else {
                                ring.push_back(ring.front());
                                dc.Polyline(ring.data(), static_cast<int>(ring.size()));
                            }
                        }
                    }
                    dc.SelectObject(&linePen);
                    dc.SelectObject(&lineBrush);
                    break;
                }
                }
            }
            dc.SelectObject(oldBrush);
            dc.SelectObject(oldPen);
        }
        const auto children = m_model->Subsegments(key);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, depth});
        if (depth < kMaxIncludeDepth)
            for (nvgraphics::Key included : m_model->IncludedSegments(key))
                pending.push_back({included, depth + 1});
    }
}

void NDCView::Draw(CDC& dc, int withScaleBar, bool fast, const CRect* area)
{
    LoadCamera();
    const CSize s = GetWindowSize();
    if (!area) {
        // A whole redraw: a part drawn later is true to the rest while the
        // camera and the size hold.
        m_drawnWhole = !fast;
        m_drawnCamera = m_camera;
        m_drawnSize = s;
    }
    CKestrovaApp* app = App();
    const COLORREF background = MapColour(app ? app->GetMapBackground() : 255);
    const COLORREF foreground = MapColour(app ? app->GetMapForeground() : 0);
    // While a camera drag runs the target follows the camera and nothing
    // else is rebuilt.
    if (fast)
        DrawTarget(1, nullptr);
    else if (withScaleBar)
        ComputeScaleBar();
    // The arrow's place is worked out in pixels from the corner.
    if (!fast && s != m_northArrowSize && m_model && m_model->IsValidKey(m_hudKey)) {
        const CString text = m_northText;
        DrawNorthArrow(m_mapRotation, &text);
    }
    if (area)
        dc.FillSolidRect(area->left, area->top, area->Width(), area->Height(), background);
    else
        dc.FillSolidRect(0, 0, s.cx, s.cy, background);
    if (m_model && m_sceneKey != nvgraphics::kNoKey && m_model->IsValidKey(m_sceneKey))
        DrawSegmentTree(dc, Projector(m_camera, s), m_sceneKey, background, foreground, area);
    // The heads-up display's own geometry, in window coordinates -1..1.
    if (m_model && m_model->IsValidKey(m_hudKey)) {
        NDCCamera hud;
        hud.position[2] = 10;
        hud.width = 2;
        hud.height = 2;
        DrawSegmentTree(dc, Projector(hud, s), m_hudKey, background, foreground);
        // The rubber band of a zoom window, over everything, in the same
        // window units.
        if (m_model->IsValidKey(m_windowSpaceKey))
            DrawSegmentTree(dc, Projector(hud, s), m_windowSpaceKey, background, foreground);
    }
    if (m_targetShown) {
        CPoint p;
        if (ProjectToWindow({static_cast<float>(m_target[0]), static_cast<float>(m_target[1]),
                             static_cast<float>(m_target[2])},
                            p)) {
            CPen pen(PS_SOLID, 2, kTargetColour);
            CPen* oldPen = dc.SelectObject(&pen);
            dc.Ellipse(p.x - 5, p.y - 5, p.x + 6, p.y + 6);
            dc.SelectObject(oldPen);
        }
    }
    if (!fast)
        DrawPointLabels(dc, s);
    DrawHudText(dc);
    DrawScaleLabel(dc, m_scaleLabel, m_scaleLabelX);
    if (app && app->GetMemoryStatusCheck())
        DrawMemoryStatus(dc);
}

void NDCView::DrawPointLabels(CDC& dc, CSize size)
{
    // The labels are text over the drawing, not geometry of the layer, so
    // they are drawn after it on every full redraw.
    LXDocKV& job = TheLXDoc();
    CgPointsKV* project = job.GetActivePoints();
    if (m_modelColours != 1) {
        if (project)
            project->DrawLabels(dc, size, 0, 0);
        return;
    }
    if (project)
        project->DrawLabels(dc, size, 1, 1);
    CgPointsCollectionKV& groups = job.PointGroups();
    for (POSITION pos = groups.GetStartPosition(); pos;) {
        CString name;
        CgPointsKV* group = nullptr;
        groups.GetNextAssoc(pos, name, group);
        if (group && group != project && group->isVisible())
            group->DrawLabels(dc, size, 0, 1);
    }
}

namespace {

// The HUD font of the overlay text, selected for the life of the object.
class HudText {
public:
    explicit HudText(CDC& dc) : m_dc(dc)
    {
        CKestrovaApp* app = App();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        LOGFONT lf{};
        lf.lfHeight = dpi ? dpi->ScaleY2(100) : 100;  // tenths of a point
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
        m_font.CreatePointFontIndirect(&lf);
        m_old = dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kHudText);
    }
    ~HudText() { m_dc.SelectObject(m_old); }
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;

private:
    CDC& m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
};

}  // namespace

void NDCView::DrawHudText(CDC& dc)
{
    if (m_hudMessage.IsEmpty())
        return;
    HudText font(dc);
    // Each line of the message wraps at its words within the map's width,
    // so a long prompt reads whole on the narrowest screen.
    const CSize size = GetWindowSize();
    const int margin = AppScaleX(5);
    CRect box(margin, 0, std::max(margin + 1, static_cast<int>(size.cx) - margin), std::max(1, static_cast<int>(size.cy)));
    dc.DrawText(m_hudMessage, &box, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

void NDCView::DrawScaleLabel(CDC& dc, const CString& label, int x)
{
    if (label.IsEmpty())
        return;
    HudText font(dc);
    const CSize s = GetWindowSize();
    const int width = static_cast<int>(dc.GetTextExtent(label, label.GetLength()).cx);
    int left = x - width / 2;
    if (left + width > s.cx)
        left = s.cx - width;
    dc.TextOut(left, s.cy - AppScaleY(20), label);
}

void NDCView::DrawMemoryStatus(CDC& dc)
{
    CKestrovaApp* app = App();
    const CString status = app ? app->GetMemoryStatusStr() : CString();
    if (status.IsEmpty())
        return;
    HudText font(dc);
    dc.TextOut(30, GetWindowSize().cy - AppScaleY(20), status);
}

void NDCView::RenderTo(CDC& dc, CSize size)
{
    m_renderSize = size;
    Draw(dc, 0);
}

namespace {

// Pixels about a point's place that a change of it may touch: its marker
// with the reach of any symbol, and its labels (the name right of it and up,
// the elevation left of it).
constexpr int kChangeReach = 24;
constexpr int kLabelReach = 220;

bool SameCamera(const NDCCamera& a, const NDCCamera& b)
{
    return std::equal(a.position, a.position + 3, b.position) && std::equal(a.target, a.target + 3, b.target) &&
           std::equal(a.up, a.up + 3, b.up) && a.width == b.width && a.height == b.height &&
           a.projection == b.projection;
}

}  // namespace

bool NDCView::DrawAround(CDC& dc, const std::vector<nvgraphics::Point3>& places, bool together)
{
    LoadCamera();
    const CSize s = GetWindowSize();
    if (!m_drawnWhole || s != m_drawnSize || !SameCamera(m_camera, m_drawnCamera))
        return false;
    CKestrovaApp* app = App();
    const bool labels = app && (app->m_labelId || app->m_labelDesc || app->m_labelElev);
    const int across = AppScaleX(labels ? kLabelReach : kChangeReach);
    const int up = AppScaleY(kChangeReach) + (labels && app ? AppScaleY(2 * app->m_hudFontSize) : 0);
    const CRect whole(0, 0, s.cx, s.cy);
    // The parts drawn: one about each place, those that meet made one (all
    // of them one when the places belong together, lines between them).
    std::vector<CRect> areas;
    for (const nvgraphics::Point3& place : places) {
        CPoint p;
        if (!ProjectToWindow(place, p))
            continue;
        const CRect around(p.x - across, p.y - up, p.x + across + 1, p.y + up + 1);
        CRect shown;
        if (shown.IntersectRect(&around, &whole))
            areas.push_back(shown);
    }
    for (bool merged = true; merged && areas.size() > 1;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
                CRect meet;
                if (together || meet.IntersectRect(&areas[i], &areas[j])) {
                    areas[i].UnionRect(&areas[i], &areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
    for (const CRect& area : areas) {
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(area.left, area.top, area.right, area.bottom);
        Draw(dc, 0, false, &area);
        dc.RestoreDC(saved);
    }
    return true;
}

void NDCView::RenderSegment(CDC& dc, CSize size, nvgraphics::Key segment, COLORREF background)
{
    dc.FillSolidRect(0, 0, size.cx, size.cy, background);
    if (!m_model || !m_model->IsValidKey(segment))
        return;
    const auto own = m_model->OwnAttributes(segment);
    if (!own || !own->camera)
        return;
    const nvgraphics::Camera& c = *own->camera;
    NDCCamera camera;
    for (std::size_t i = 0; i < 3; ++i) {
        camera.position[i] = static_cast<float>(c.position[i]);
        camera.target[i] = static_cast<float>(c.target[i]);
        camera.up[i] = static_cast<float>(c.up[i]);
    }
    camera.width = static_cast<float>(c.width);
    camera.height = static_cast<float>(c.height);
    camera.projection = c.projection == nvgraphics::Projection::Perspective ? ProjectionPerspective
                        : c.projection == nvgraphics::Projection::Stretched ? ProjectionStretched
                                                                              : ProjectionOrthographic;
    CKestrovaApp* app = App();
    const COLORREF foreground = MapColour(app ? app->GetMapForeground() : 0);
    DrawSegmentTree(dc, Projector(camera, size), segment, background, foreground);
}

void DrawMapMarkerSymbol(CDC& dc, int x, int y, const char* symbol, int size, COLORREF colour)
{
    DrawMarkerSymbol(dc, CPoint(x, y), symbol ? symbol : "", size, colour);
}
