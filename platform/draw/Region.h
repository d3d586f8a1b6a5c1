// An area of pixels as a set of disjoint rectangles: clipping and the
// regions of the drawing calls.
#pragma once

#include <vector>

#include "draw/wingdi.h"

namespace kv::draw {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    // An ellipse inside the bounding box, one rectangle a pixel row.
    static Region ellipse(const RECT& box);
    // A polygon by its vertices (pixels), filled ALTERNATE or WINDING,
    // sampled at the pixel centres.
    static Region polygon(const POINT* points, int count, int fillMode);
    // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY (a only).
    static Region combine(const Region& a, const Region& b, int mode);

    bool empty() const { return m_rects.empty(); }
    const std::vector<RECT>& rects() const { return m_rects; }
    RECT box() const;
    bool contains(int x, int y) const;
    void offset(int dx, int dy);
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int kind() const;
    bool operator==(const Region& o) const;

private:
    std::vector<RECT> m_rects;  // disjoint, none empty
};

}  // namespace kv::draw
