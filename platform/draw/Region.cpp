/*
 * Builds areas of pixels as disjoint, non-empty rectangles and combines them. Rectangles are
 * half-open: left and top belong to the area, right and bottom do not, so neighbours share an edge
 * without overlapping. Curved and polygonal shapes are sampled at the centre of each pixel row,
 * giving one-pixel-high strips that merge_rows then joins. combine does the set arithmetic by
 * cutting the plane along the edges of both regions, and equality is built on it.
 */
#include "draw/Region.h"

#include <algorithm>
#include <cmath>

namespace kv::draw {

namespace {

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Shapes are built a pixel row at a time; rows beyond any screen or bitmap
// are not built, so a runaway coordinate cannot exhaust memory.
constexpr LONG kRowLimit = 1 << 15;
// Limits shapes to rows -32768 up to 32768; a box from -100000 to 100000 is built over those rows
// alone.
LONG clamp_row(LONG y) { return std::clamp<LONG>(y, -kRowLimit, kRowLimit); }

struct Span {
    LONG a, b;
};

// The x spans of a region's rectangles that cover the band [y0, y1); the band
// lies between edges of both regions, so a rectangle covers all of it or none.
std::vector<Span> spans_in_band(const std::vector<RECT>& rects, LONG y0, LONG y1) {
    std::vector<Span> out;
    for (const RECT& r : rects)
        if (r.top <= y0 && r.bottom >= y1) out.push_back({r.left, r.right});
    std::sort(out.begin(), out.end(), [](const Span& p, const Span& q) { return p.a < q.a; });
    return out;
}

bool in_spans(const std::vector<Span>& spans, LONG x) {
    for (const Span& s : spans)
        if (x >= s.a && x < s.b) return true;
    return false;
}

bool apply(int mode, bool a, bool b) {
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    // Modes other than the four above keep a; RGN_COPY does not get this far, as combine returns
    // before.
    default:
        return a;
    }
}

// Joins rows of equal spans that touch, so a rectangle stays one rectangle.
std::vector<RECT> merge_rows(std::vector<RECT> rects) {
    // Sorting by columns before rows puts strips with the same left and right next to each other
    // from top to bottom, so comparing with the last output rectangle finds every join.
    std::sort(rects.begin(), rects.end(), [](const RECT& p, const RECT& q) {
        if (p.left != q.left) return p.left < q.left;
        if (p.right != q.right) return p.right < q.right;
        return p.top < q.top;
    });
    std::vector<RECT> out;
    for (const RECT& r : rects) {
        // Strips {0,0,10,1} and {0,1,10,2} become {0,0,10,2}; a gap between bottom and top starts
        // a new rectangle.
        if (!out.empty() && out.back().left == r.left && out.back().right == r.right && out.back().bottom == r.top)
            out.back().bottom = r.bottom;
        else
            out.push_back(r);
    }
    // Back to reading order, top to bottom and then left to right.
    std::sort(out.begin(), out.end(), [](const RECT& p, const RECT& q) {
        return p.top != q.top ? p.top < q.top : p.left < q.left;
    });
    return out;
}

}  // namespace

// Corners may come in either order. A rectangle without width or height gives an empty region,
// which keeps empty rectangles out of m_rects.
Region::Region(const RECT& r) {
    RECT n = r;
    if (n.left > n.right) std::swap(n.left, n.right);
    if (n.top > n.bottom) std::swap(n.top, n.bottom);
    if (!rect_empty(n)) m_rects.push_back(n);
}

Region Region::ellipse(const RECT& box) {
    Region out;
    // Widened to double before adding, so large coordinates cannot overflow LONG.
    const double cx = (double(box.left) + box.right) / 2.0, cy = (double(box.top) + box.bottom) / 2.0;
    const double rx = (double(box.right) - box.left) / 2.0, ry = (double(box.bottom) - box.top) / 2.0;
    // A box that is flat or has its corners reversed gives an empty region; unlike the rectangle
    // constructor, nothing is swapped here.
    if (rx <= 0 || ry <= 0) return out;
    for (LONG y = clamp_row(box.top); y < clamp_row(box.bottom); ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1.0) continue;
        // Half the ellipse's width at the row's centre. In a box of 0,0,4,4, row 0 has dy = -0.75
        // and half about 1.32, so it covers x 1 to 3; row 1 has half about 1.94 and covers 0 to 4.
        const double half = rx * std::sqrt(1.0 - dy * dy);
        const LONG l = static_cast<LONG>(std::lround(cx - half)), r = static_cast<LONG>(std::lround(cx + half));
        if (r > l) out.m_rects.push_back(RECT{l, y, r, y + 1});
    }
    out.m_rects = merge_rows(std::move(out.m_rects));
    return out;
}

Region Region::polygon(const POINT* points, int count, int fillMode) {
    Region out;
    if (!points || count < 3) return out;
    LONG top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    for (LONG y = clamp_row(top); y < clamp_row(bottom); ++y) {
        // Vertices have whole coordinates, so the half-pixel sample line never passes through one,
        // and no corner is counted twice.
        const double sy = y + 0.5;
        std::vector<std::pair<double, int>> xs;  // crossing, direction
        for (int i = 0; i < count; ++i) {
            const POINT& p = points[i];
            // The modulo closes the outline from the last point to the first, so callers need not
            // repeat it.
            const POINT& q = points[(i + 1) % count];
            // Both ends on the same side of the sample line means no crossing. Horizontal edges
            // always end here, which keeps the division below from being by zero.
            if ((p.y <= sy) == (q.y <= sy)) continue;
            const double x = p.x + (sy - p.y) * (double(q.x) - p.x) / (double(q.y) - p.y);
            xs.push_back({x, q.y > p.y ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            winding += xs[k].second;
            // WINDING fills where the edges crossed so far do not cancel out; ALTERNATE fills
            // between the first and second crossing, the third and fourth, and so on.
            const bool inside = fillMode == WINDING ? winding != 0 : (k % 2) == 0;
            if (!inside) continue;
            // The first pixel whose centre is at or right of the crossing: 2.3 gives 2 and 2.6
            // gives 3. Both ends use the same rule, so spans that meet at a crossing neither
            // overlap nor leave a gap.
            const LONG l = static_cast<LONG>(std::ceil(xs[k].first - 0.5));
            const LONG r = static_cast<LONG>(std::ceil(xs[k + 1].first - 0.5));
            if (r > l) out.m_rects.push_back(RECT{l, y, r, y + 1});
        }
    }
    // Spans of one row may touch under WINDING; combining with nothing joins them.
    return combine(out, Region(), RGN_OR);
}

Region Region::combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    // A rectangle cutting a region, as every clip of a window does: each of
    // the region's rectangles is cut on its own.
    if (mode == RGN_AND && (a.m_rects.size() <= 1 || b.m_rects.size() <= 1)) {
        // With at most one rectangle on one side, no grid is needed. AND is symmetric, so it does
        // not matter which side plays the cutter.
        const Region& one = a.m_rects.size() <= 1 ? a : b;
        const Region& other = &one == &a ? b : a;
        Region out;
        if (one.m_rects.empty()) return out;
        const RECT& c = one.m_rects.front();
        for (const RECT& r : other.m_rects) {
            const RECT cut{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                           std::min(r.bottom, c.bottom)};
            if (!rect_empty(cut)) out.m_rects.push_back(cut);
        }
        // Rows cut to the same span join again.
        if (out.m_rects.size() > 1) out.m_rects = merge_rows(std::move(out.m_rects));
        return out;
    }
    // Every edge of both regions becomes a grid line. No edge runs inside a cell, so a cell is
    // wholly in or wholly out of each region.
    std::vector<LONG> ys, xs;
    for (const auto* reg : {&a, &b})
        for (const RECT& r : reg->m_rects) {
            ys.push_back(r.top);
            ys.push_back(r.bottom);
            xs.push_back(r.left);
            xs.push_back(r.right);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<RECT> rects;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const LONG y0 = ys[i], y1 = ys[i + 1];
        const auto sa = spans_in_band(a.m_rects, y0, y1);
        const auto sb = spans_in_band(b.m_rects, y0, y1);
        if (sa.empty() && sb.empty()) continue;
        LONG start = 0;
        bool open = false;
        for (size_t j = 0; j + 1 < xs.size(); ++j) {
            // Testing the cell's left edge therefore answers for the whole cell. With a =
            // {0,0,10,10}, b = {4,0,6,10} and RGN_DIFF, xs is 0, 4, 6, 10; the run opens at 0,
            // closes at 4 and opens again at 6.
            const bool in = apply(mode, in_spans(sa, xs[j]), in_spans(sb, xs[j]));
            if (in && !open) {
                start = xs[j];
                open = true;
            } else if (!in && open) {
                rects.push_back(RECT{start, y0, xs[j], y1});
                open = false;
            }
        }
        // A run still open after the last cell ends at the last grid line; in the example this
        // adds {6,0,10,10}.
        if (open) rects.push_back(RECT{start, y0, xs.back(), y1});
    }
    Region out;
    out.m_rects = merge_rows(std::move(rects));
    return out;
}

RECT Region::box() const {
    // An all-zero box stands for an empty region, so check empty() or kind() to tell the two cases
    // apart.
    if (m_rects.empty()) return RECT{0, 0, 0, 0};
    RECT b = m_rects[0];
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(int x, int y) const {
    for (const RECT& r : m_rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Every rectangle moves by the same amount, so they stay disjoint and in order, and no merging is
// needed.
void Region::offset(int dx, int dy) {
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

int Region::kind() const {
    if (m_rects.empty()) return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::operator==(const Region& o) const {
    // Both are kept merged; compare as areas to be safe against split shapes.
    return Region::combine(*this, o, RGN_XOR).empty();
}

}  // namespace kv::draw
