// One node of a linework figure: the point it passes through and the kind of
// segment that ends there, linked to its neighbours in the figure.
#pragma once

#include <cstdint>

#include "compute/Pnt.h"

class FigInfo;

class SegmentPnt {
public:
    // Node types as the figure table stores them: the segment that ends here.
    enum : std::int16_t {
        kLine = 0,
        kArc1 = 1,  // arc turning one way
        kArc2 = 2,  // arc turning the other way
        kArc3Point = 3,
        kSpline = 6,
    };
    // Node kinds of a curve's chain (kArcCentre: the centre of the arc
    // between the node's neighbours).
    enum : std::int16_t {
        kVertex = 0,
        kArcCentre = 1,
    };

    SegmentPnt();
    SegmentPnt(const SegmentPnt&) = default;
    SegmentPnt& operator=(const SegmentPnt&) = default;
    ~SegmentPnt() = default;

    // No links, no figure, the point reset, every number 0.
    void InitSegmentPnt();

    SegmentPnt* prev = nullptr;
    SegmentPnt* next = nullptr;
    FigInfo* fig = nullptr;
    // A copy of the node's point (coordinates in job units).
    Pnt pnt;
    std::int16_t type = kLine;
    // The figure manager's own kind of the segment; not stored in the table.
    std::int16_t segKind = 0;
    // Node number within the figure, from 1.
    std::int16_t num = 0;
    // Key of the node's drawing in the 3D view.
    std::int32_t hKey = 0;
};
