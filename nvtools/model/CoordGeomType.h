// The common base of the geometry elements of a coordinate geometry (lines,
// curves, spirals, chains): an owned start and end point, a length, and the
// point at a distance along the element and back.
#pragma once

#include "model/Object.h"

class End;
class Pnt;
class Start;

class CoordGeomType : public Object {
public:
    // No parent (the element sets it), element type none, no points.
    CoordGeomType();
    CoordGeomType(const CoordGeomType&) = delete;
    CoordGeomType& operator=(const CoordGeomType&) = delete;
    // Deletes the start and end points.
    ~CoordGeomType() override;

    // Length along the element (job units); the base has none
    // (-99999999.0) and ignores a new one.
    virtual double getLength() const;
    virtual void setLength(double length);
    virtual bool hasValue_Length() const;
    virtual void resetValue_Length();
    // The point at distance along the element and offset to its right (job
    // units); 0 when not available (the base), pnt untouched.
    virtual int getPntAtDistanceOffset(Pnt* pnt, double distance, double offset);
    // Distance along and offset from the element of the point at easting,
    // northing; 0 when not available (the base), outputs untouched.
    virtual int getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing);
    // The points, or null. The setters take ownership of the new point; a
    // point they replace is not deleted.
    virtual Start* getStart() const { return m_start; }
    virtual void setStart(Start* start) { m_start = start; }
    virtual End* getEnd() const { return m_end; }
    virtual void setEnd(End* end) { m_end = end; }

private:
    Start* m_start = nullptr;
    End* m_end = nullptr;
};
