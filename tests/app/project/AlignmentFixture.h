// Alignments built in code for the design-model tests: elements chained
// start to end, and an independent clothoid by numerical integration.
#pragma once

#include <cmath>

#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CurveKV.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"

namespace fixture {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

inline Pnt Along(const Pnt& from, double azimuth, double distance)
{
    return Pnt(from.easting + distance * std::sin(azimuth * kRad), from.northing + distance * std::cos(azimuth * kRad),
               from.elevation);
}

// Clothoid by Simpson's rule on the tangent direction: x along the start
// tangent, y to the turning side, at length l of a spiral of length L ending
// at radius R.
inline void Clothoid(double l, double R, double L, double* x, double* y)
{
    const int n = 20000;
    const double h = l / n;
    double sx = 0, sy = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = i * h, phi = t * t / (2 * R * L);
        const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        sx += w * std::cos(phi);
        sy += w * std::sin(phi);
    }
    *x = sx * h / 3;
    *y = sy * h / 3;
}

// A geometry group under a new alignment starting at station staStart.
struct Built {
    AlignmentKV alignment{nullptr};
    CoordGeomKV* group = nullptr;
    explicit Built(double staStart)
    {
        alignment.setStaStart(staStart);
        group = new CoordGeomKV(&alignment.getCoordGeoms());
        alignment.getCoordGeoms().AddTail(group);
    }
    ObjectCollection& Elements() { return group->GeomList(); }

    LineKV* AddLine(const Pnt& a, const Pnt& b)
    {
        auto* line = new LineKV(group);
        line->SetFromPoints(a, b);
        group->GeomList().AddTail(line);
        return line;
    }
    // A spiral from start along dirStart (degrees): entry (tangent at its
    // start) or exit (tangent at its end), turning cw (1) or ccw (2).
    SpiralKV* AddSpiral(const Pnt& start, double dirStart, double length, double R, bool entry, int rot)
    {
        auto* spiral = new SpiralKV(group);
        spiral->Init();
        spiral->setRadiusStartInfinite(entry);
        spiral->setRadiusEndInfinite(!entry);
        if (entry)
            spiral->setRadiusEnd(R);
        else
            spiral->setRadiusStart(R);
        spiral->setLength(length);
        spiral->setRot(rot);
        Start at;
        at.setEasting(start.easting);
        at.setNorthing(start.northing);
        at.setElevation(start.elevation);
        spiral->UpdateStart(&at, dirStart, 1);
        group->GeomList().AddTail(spiral);
        return spiral;
    }
    CurveKV* AddCurve(const Pnt& start, double dirStart, double R, double length, int rot)
    {
        auto* curve = new CurveKV(group);
        curve->Init();
        curve->setRadius(R);
        curve->setLength(length);
        curve->setRot(rot);
        Start at;
        at.setEasting(start.easting);
        at.setNorthing(start.northing);
        curve->UpdateStart(&at, dirStart, 1);
        group->GeomList().AddTail(curve);
        return curve;
    }
};

inline Pnt EndOf(const CoordGeomType* element)
{
    Pnt p;
    element->getEnd()->getPnt(p);
    return p;
}

// Line 100, entry spiral 60 to R 200, curve 80, exit spiral 60, line 100,
// turning right from azimuth 45, start at E 1000 N 2000 (or where given),
// station 1000.
struct LSCSL : Built {
    static constexpr double R = 200, Ls = 60, Lc = 80, Lt = 100, Dir0 = 45;
    LineKV* l1;
    SpiralKV* s1;
    CurveKV* c;
    SpiralKV* s2;
    LineKV* l2;
    Pnt start{1000, 2000, 0};
    explicit LSCSL(const Pnt& at = Pnt(1000, 2000, 0)) : Built(1000.0), start(at)
    {
        l1 = AddLine(start, Along(start, Dir0, Lt));
        s1 = AddSpiral(EndOf(l1), Dir0, Ls, R, true, EnumClockwise::cw);
        c = AddCurve(EndOf(s1), s1->getDirEnd(), R, Lc, EnumClockwise::cw);
        s2 = AddSpiral(EndOf(c), c->getDirEnd(), Ls, R, false, EnumClockwise::cw);
        l2 = AddLine(EndOf(s2), Along(EndOf(s2), s2->getDirEnd(), Lt));
        alignment.setLength(2 * Lt + 2 * Ls + Lc);
    }
};

}  // namespace fixture
