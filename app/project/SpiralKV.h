// The program's transition-spiral element: the model's clothoid with its
// drawing as a polyline from the spiral series and its heads-up text.
#pragma once

#include <vector>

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
    // from the series. Empty when both or neither radius is infinite, the
    // length is 0, both radii are 0, or a point is missing.
    std::vector<Pnt> SeriesPolyline(int n) const;
    // The polyline at the display resolution into the open segment.
    void DrawGeometry();
    // Redraws the spiral in its own segment (only with start, PI and end).
    void DrawInSegment();
    // End of reading: cache flag, solve from the points, first drawing.
    void OnEndElement();
};
