// One node of a linework figure: a vertex or the centre of the arc between
// its neighbours, linked to the next node of the figure.
#pragma once

#include <cstdint>

#include "compute/Pnt.h"

class SegmentPnt {
public:
    // Node kinds.
    enum : std::int16_t {
        kVertex = 0,     // a vertex of the figure
        kArcCentre = 1,  // the centre of the arc between its neighbours
    };

    // No next node, kind 0, the point reset (no key, coordinates unset).
    SegmentPnt();
    SegmentPnt(const SegmentPnt&) = default;
    SegmentPnt& operator=(const SegmentPnt&) = default;
    ~SegmentPnt() = default;

    SegmentPnt* next = nullptr;
    // The node's position (job units).
    Pnt pnt;
    std::int16_t type = kVertex;
};
