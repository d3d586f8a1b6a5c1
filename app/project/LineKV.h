// The program's straight element of an alignment or geometry group: points at
// a station and offset and back, its meeting with a bearing, its end from its
// start, direction and length, and its drawing.
#pragma once

#include "app/project/DesignReading.h"
#include "model/Line.h"

class PointType;
class SegmentPnt;

// Element type codes of the geometry elements, as the job reader gives them.
inline constexpr LandXMLElemType kLandXMLElemChain = 12;
inline constexpr LandXMLElemType kLandXMLElemSpiral = 17;
inline constexpr LandXMLElemType kLandXMLElemCurve = 18;
inline constexpr LandXMLElemType kLandXMLElemLine = 19;

// Distances and offsets in job units (ground), offsets positive to the right
// of the direction start -> end; directions azimuths in degrees.
class LineKV : public Line {
public:
    explicit LineKV(Object* parent);
    LineKV(const LineKV&) = delete;
    LineKV& operator=(const LineKV&) = delete;
    ~LineKV() override;

    // The point at distance from the start (negative or beyond the end: on
    // the extension) and offset; the elevation is interpolated along the
    // line. 0 without both points.
    int getPntAtDistanceOffset(Pnt* pnt, double distance, double offset) override;
    // Distance from the start and offset of the point at easting, northing;
    // not limited to the line. 0 without both points.
    int getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) override;

    // 1 when the line through point along azimuth (degrees) meets this line
    // between its ends (0.0001 allowed), with the point in out; second is
    // left as the intersection leaves it (unset).
    int IntersectBearing(const Pnt* point, double azimuth, Pnt* out, Pnt* second);
    // New start and end from the two points, start station 0; the length.
    double SetFromPoints(const Pnt& first, const Pnt& second);
    // Places the end at the length along the direction from the start, when
    // the length has a value; the end elevation is kept.
    void CalcEndPoint();
    // Moves the start to point (its reference when it has one, else its
    // coordinates that are set), takes direction when setDirection is 1, and
    // places the end from the direction and length.
    void SetStartAndDirection(const PointType* point, double direction, int setDirection);
    // Figure nodes start -> end (the caller owns them); null without both
    // points.
    SegmentPnt* ToSegmentPoints() const;

    // The parent's heads-up text and the length.
    void getHUDInfo(CString& info) override;
    // One line from start to end into the open segment; nothing when the
    // ends coincide.
    void DrawGeometry();
    // Redraws the line in its own segment.
    void DrawInSegment();
    // End of reading: cache flag, direction from the points, first drawing;
    // a line without both its ends is refused in reading.
    void OnEndElement();

    // What reading the line found.
    ElementReading reading;

private:
    bool Ends(Pnt& start, Pnt& end) const;
};
