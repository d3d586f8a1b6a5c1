#include "compute/slopestk.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"
#include "compute/crds.h"

namespace {

// The one slope staking in progress.
struct SlopeStake {
    int side = 0;
    int active = 0;
    int usingCutSlope = 0;
    double sectionAzimuth = 0.0;
    double cutGradient = 0.0;
    double fillGradient = 0.0;
    Pnt hinge;
    Pnt catchPnt;
    Pnt lastRod;
};

SlopeStake& state()
{
    static SlopeStake s;
    return s;
}

bool hasEastingAndElevation(const Pnt* p)
{
    return p && defined(p->easting) && defined(p->elevation);
}

double atanDeg(double x)
{
    const double rad = std::atan(x);
    return r2d(&rad);
}

// A point of the cross-section plane: x across (positive on the staking
// side's outward direction times side), y the elevation.
Pnt sectionPoint(double x, double y) { return Pnt(x, y, 0.0); }

// Places the catch point from a solution of the section plane.
void placeCatch(SlopeStake& s, const Pnt& solved, int onCut)
{
    const double across = std::fabs(solved.easting);
    Pnt c = s.hinge;
    trav(&s.hinge, &s.sectionAzimuth, &across, &c);
    s.catchPnt.easting = c.easting;
    s.catchPnt.northing = c.northing;
    s.catchPnt.elevation = solved.northing;
    s.usingCutSlope = onCut;
}

// Intersects the ground through the last and this rod position with the cut
// slope, then the fill slope. A rod or hinge without an elevation gives no
// catch point and changes nothing, as its section would be meaningless.
int solve(SlopeStake& s, const Pnt* rod)
{
    if (!hasEastingAndElevation(&s.hinge) || !hasEastingAndElevation(rod))
        return 0;
    if (!hasEastingAndElevation(&s.lastRod))
        s.lastRod = *rod;

    const double side = s.side;
    const Pnt h = sectionPoint(0.0, s.hinge.elevation);
    const Pnt l = sectionPoint(side * dist(&s.lastRod, &s.hinge, 1), s.lastRod.elevation);
    const Pnt r = sectionPoint(side * dist(rod, &s.hinge, 1), rod->elevation);

    const double c = atanDeg(s.cutGradient);
    const double f = atanDeg(s.fillGradient);
    const double cutDir = side > 0 ? 90.0 - c : 270.0 + c;
    const double fillDir = side > 0 ? 90.0 + f : 270.0 - f;

    double groundDir;
    if (std::fabs(l.easting - r.easting) < 0.01)
        groundDir = side > 0 ? 90.0 : 270.0;
    else
        groundDir = azm(&l, &r);

    Pnt pc;
    Pnt pf;
    intersect(&l, &h, 1, &pc, nullptr, groundDir, cutDir);
    intersect(&l, &h, 1, &pf, nullptr, groundDir, fillDir);

    if (defined(pc.easting) && pc.easting * side > 0.0) {
        placeCatch(s, pc, 1);
        return 1;
    }
    if (defined(pf.easting) && pf.easting * side > 0.0) {
        placeCatch(s, pf, 0);
        return 1;
    }
    s.catchPnt.InitPnt();
    return 0;
}

} // namespace

void slopestk_activate(int side, const Pnt* hinge, double sectionAzimuth, double cutGradient,
                       double fillGradient)
{
    SlopeStake& s = state();
    if (side == 0 || !hinge)
        return;
    if (!crds_xyDefined(&s.hinge) || dist(hinge, &s.hinge, 1) > 0.1)
        s.lastRod.InitPnt();

    s.hinge = *hinge;
    s.side = side < 0 ? -1 : 1;
    s.sectionAzimuth = sectionAzimuth;
    s.cutGradient = cutGradient;
    s.fillGradient = fillGradient;
    s.active = 1;

    // The last catch point lies on the ground, so it serves as a rod
    // position for the new parameters.
    const Pnt lastCatch = s.catchPnt;
    if (solve(s, &lastCatch) == 0)
        s.catchPnt.easting = UNSET_VALUE;
}

int slopestk_pnt(const Pnt* rod)
{
    SlopeStake& s = state();
    if (!rod)
        return 0;
    double threshold = 0.25;
    crds_convDistUnits(CRDS_UNIT_METRE, &threshold);
    if (crds_xyDefined(&s.lastRod) && crds_xyDefined(rod) &&
        dist(rod, &s.lastRod, 1) < threshold) {
        // Too close to the last position to tell the ground's slope; report
        // what is held rather than success when there is no catch point.
        return (s.active && defined(s.catchPnt.easting)) ? 1 : 0;
    }
    if (!s.active)
        return 0;
    const int found = solve(s, rod);
    s.lastRod = *rod;
    return found;
}

int slopestk_getCalcdCatchPnt(Pnt* out)
{
    const SlopeStake& s = state();
    if (!s.active || !defined(s.catchPnt.easting))
        return 0;
    if (out) {
        out->easting = s.catchPnt.easting;
        out->northing = s.catchPnt.northing;
        out->elevation = s.catchPnt.elevation;
    }
    return 1;
}

int slopestk_getUsingCutSlope() { return state().usingCutSlope; }

double slopestk_getCutFillToSlope(const Pnt* rod)
{
    const SlopeStake& s = state();
    if (!s.active || !defined(s.catchPnt.easting) || !hasEastingAndElevation(rod))
        return UNSET_VALUE;
    const double L = dist(&s.catchPnt, &s.hinge, 1);
    if (L < 0.0001)
        return 0.0;
    return s.hinge.elevation + dist(rod, &s.hinge, 1) * (s.catchPnt.elevation - s.hinge.elevation) / L -
           rod->elevation;
}

void slopestk_done()
{
    SlopeStake& s = state();
    s.hinge.InitPnt();
    s.catchPnt.InitPnt();
    s.lastRod.InitPnt();
    s.side = 0;
    s.active = 0;
}
