// The program's coordinate-geometry group: the ordered lines, curves, spirals
// and chains of an alignment or drawing, built from a linework figure or
// copied from another group, and drawn.
#pragma once

#include "model/CoordGeom.h"

class Pnt;
class SegmentPnt;

// Draws one element of a geometry group into the open segment: spirals,
// curves and lines, and chains when withChains.
void DrawDesignElement(Object* element, bool withChains);

class FigInfo;

class CoordGeomKV : public CoordGeom {
public:
    explicit CoordGeomKV(Object* parent);
    CoordGeomKV(const CoordGeomKV&) = delete;
    CoordGeomKV& operator=(const CoordGeomKV&) = delete;
    ~CoordGeomKV() override;

    // Appends the lines and arcs of the figure whose nodes start at first:
    // a line to a line node, an arc about a centre node (the long way for
    // its second kind), an arc through an arc-point node; spline runs are
    // passed over.
    void BuildFromFigure(const SegmentPnt* first);
    // Appends a line start -> end that starts at the group's running station.
    void AddLine(const Pnt& start, const Pnt& end);
    // Appends the arc start -> end about centre: the short way round, or the
    // long way when major is 1.
    void AddArc(const Pnt& start, const Pnt& centre, const Pnt& end, int major);
    // Appends the arc start -> onArc -> end; nothing when the three points
    // give no circle.
    void AddThreePointArc(const Pnt& start, const Pnt& onArc, const Pnt& end);
    // Start station of an element about to be appended: the alignment's
    // internal station after the elements already here, 0.0 outside an
    // alignment.
    double NextElementStation() const;
    // Takes other's desc, name and state where set, and replaces its elements
    // by copies of other's (of the program's classes, irregular lines sharing
    // their points, parented here). The elements it had are deleted.
    void CopyFrom(const CoordGeom& other);
    // Stores the vertices of the lines and curves (start, arc centre, end) as
    // job points, a shared joint once, and unless noFigure adds them to the
    // current linework figure (centres as arc-centre nodes). The figure the
    // vertices went into, null with noFigure or when none was made.
    FigInfo* StoreVertices(int noFigure);
    // The spirals, curves and lines into the open segment.
    void DrawGeometry();
};
