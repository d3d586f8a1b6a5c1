// The program's chain element: an ordered list of job point names walked as
// lines and three-point arcs, with its length, its points at a distance and
// offset and back, its directions and its drawing.
#pragma once

#include <vector>

#include "compute/Pnt.h"
#include "model/Chain.h"

class ChainKV : public Chain {
public:
    // One piece of the chain walk: a line a -> b, or the arc a -> middle -> b.
    struct Segment {
        bool arc = false;
        Pnt a, middle, b;
        // Neighbour points in the name list (before a's name, after b's
        // name), when they are job points.
        bool hasPrev = false, hasNext = false;
        Pnt prev, next;
        double length = 0.0;  // ground distance (job units)
    };

    explicit ChainKV(Object* parent);
    ChainKV(const ChainKV&) = delete;
    ChainKV& operator=(const ChainKV&) = delete;
    ~ChainKV() override;

    // The pieces of the chain in order: missing points are passed over, a
    // point marked "curve" is the middle of an arc to the name after it.
    std::vector<Segment> Walk() const;

    // Sum of the walk's lengths; 0.0 for an empty chain.
    double getLength() const override;
    // The point at distance along the walk (before its start: on the first
    // piece, extended backwards for a line) and offset; 0 at or beyond the
    // walk's end + 0.001.
    int getPntAtDistanceOffset(Pnt* pnt, double distance, double offset) override;
    // Distance along the walk and offset of the point: the piece giving the
    // smallest absolute offset (the first on a tie); 0 and the outputs
    // untouched when no piece gives one.
    int getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) override;

    // The end point referring to the last name, made on first use; null,
    // with the end as it was, when the chain is empty or its last point is
    // not in the job.
    End* UpdateEnd();
    // 1 when every name is a job point; 0 for an empty chain.
    int AllPointsExist() const;
    // Azimuth (degrees) of the first and of the last pair of names; 0.0 with
    // fewer than two names or a missing point.
    double StartDirection() const;
    double EndDirection() const;

    // The walk into the open segment: lines and three-point arcs.
    void DrawGeometry();
    // Redraws the chain in its own segment.
    void Redraw();
    // End of reading: the element text's blank-separated names (any length)
    // are appended to the name list.
    void OnEndElement(const wchar_t* text);

private:
    // The job point of that name, with its coordinates; false when missing.
    static bool JobPoint(const CString& name, Pnt& pnt, int* geometry = nullptr);
};
