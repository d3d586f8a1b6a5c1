// The program's transition-spiral element: the model's clothoid with its
// drawing as a polyline from the spiral series and its heads-up text.
#pragma once

#include <vector>

#include "app/project/DesignReading.h"
#include "compute/Pnt.h"
#include "model/Spiral.h"

class SpiralKV : public Spiral {
public:
    explicit SpiralKV(Object* parent);
    // A copy of other as the model copies a spiral.
    explicit SpiralKV(const Spiral* other);
    SpiralKV(const SpiralKV&) = delete;
    SpiralKV& operator=(const SpiralKV&) = delete;
    ~SpiralKV() override;

    void getHUDInfo(CString& info) override;
    // Distance along the spiral and offset (right positive) of the point at
    // easting, northing, found by walking along the spiral until the point
    // lies square to it: exact to the arithmetic, where the model's search
    // stops at its sampling step. 0 when the spiral cannot be set up or the
    // point lies on no normal of the spiral's length or its tangents.
    int getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) override;
    // The drawn polyline with n segments (job units): from the tangent end
    // (the end whose radius is infinite) to the other end, inner vertices
    // from the series; a spiral between two arcs from its start, its own
    // points at every n-th of its length. Empty when both radii are
    // infinite, the length is 0, both radii are 0, or a point is missing.
    std::vector<Pnt> SeriesPolyline(int n) const;
    // The polyline at the display resolution into the open segment.
    void DrawGeometry();
    // Redraws the spiral in its own segment (only with start, PI and end).
    void DrawInSegment();
    // The model's reading of the attributes; the file's own words of the
    // values it must have are kept to name them when they cannot be taken.
    void OnStartElement(const XML_Char** atts) override;
    // End of reading: cache flag, solve from the points, the checks of
    // CheckReading, first drawing.
    void OnEndElement();
    // Whether the spiral can be computed from what its file gives (a
    // clothoid, a rotation, a length, its radii and its start, PI and end),
    // and whether its end and its theta and chord agree with the clothoid
    // its start, start direction, length and radii give. What it finds is
    // in reading. thetaGiven: the file gave the spiral's angle.
    void CheckReading(bool thetaGiven);

    // What reading the spiral found.
    ElementReading reading;

private:
    // The file's text of spiType, radiusStart, radiusEnd and length.
    CString m_fileType, m_fileRadius[2], m_fileLength;
};
