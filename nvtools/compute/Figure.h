// A linework figure as a chain of geometric segments, each defined by the
// stored points it passes through and carrying the cross-section and cut/fill
// templates that apply from it. The figure owns its segments.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CString.h"

// The geometry of one segment. Point slots follow the stationing element's
// P1..P5: a line uses P1 and P5; an arc by centre P1, P3 (centre) and P5; an
// arc through three points P1, P3 (on the arc) and P5; a spiral-arc-spiral
// all five (TS, SC, centre, CS, ST).
class align_figseg {
public:
    static constexpr int POINT_SLOTS = 5;

    align_figseg() { InitAlignFigSeg(); }
    void InitAlignFigSeg();

    // 0 line, 1 arc by centre, 2 arc through three points, 3 spiral-arc-spiral;
    // 5 and 6 mark template segments.
    int16_t kind;
    int option1;
    // The arc argument of the segment builder, for arcs.
    int arcOption;
    int segNumber;
    // Station at the segment's first point (job units).
    double startStation;
    CString pntIds[POINT_SLOTS];
    // Keys of the stored points; 0 for none.
    int32_t pntKeys[POINT_SLOTS];
};

// The cross-section template applied from a segment.
class template_figseg {
public:
    template_figseg() { InitTemplateFigSeg(); }
    void InitTemplateFigSeg();

    int16_t kind;
    // Signed; the program keeps it away from zero (+-0.00001).
    double value1;
    double value2;
    CString templateName;
};

// The cut/fill template applied from a segment.
class template_cutfill_figseg {
public:
    template_cutfill_figseg() { InitTemplateCutFillFigSeg(); }
    void InitTemplateCutFillFigSeg();

    int16_t kind;
    double value1;
    double value2;
};

// One segment of a figure. Copies are independent (texts are copied).
class FigSeg {
public:
    FigSeg() { InitFigSeg(); }
    void InitFigSeg();

    align_figseg align;
    template_figseg templ;
    template_cutfill_figseg cutfill;
};

class Figure {
public:
    Figure() { InitFigure(); }
    // A figure owns its segments; a copy would either share them or cost a
    // deep copy nobody needs, so there is none.
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;
    ~Figure() = default;

    // Deletes the segments and brings every header field back to its default.
    void InitFigure();
    // Deletes every segment.
    void DeleteContents();

    unsigned GetSegCount() const { return static_cast<unsigned>(m_segs.size()); }
    // The segment at index (still owned by the figure); null past the end.
    FigSeg* GetSegment(unsigned index) const;
    // The figure takes ownership of seg (which may be null).
    void AppendSegment(FigSeg* seg);
    // Inserts a default segment before the one at index: 1, or 0 with nothing
    // inserted when index is not below the count (it never appends).
    int InsertNewSegment(unsigned index);

    // Number in the project's figure table.
    int16_t number;
    int16_t headerValue;
    CString name;
    // Station at the figure's first point (job units).
    double startStation;
    // Feature code.
    CString code;
    int16_t reserved;
    int setting1;
    // Figure kind from the table record; segments are built for 0, 3 and 5.
    int kind;
    int setting3;
    int setting4;

private:
    std::vector<std::unique_ptr<FigSeg>> m_segs;
};
