#include "compute/tscalc.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"

namespace {

double sinDeg(double degrees) { return std::sin(degrees * COGO_DEG2RAD); }

double atanDeg(double x)
{
    const double rad = std::atan(x);
    return r2d(&rad);
}

} // namespace

void tscalc_VHfromZS(double* vertDist, double* horizDist, double zenith, double slopeDist)
{
    double v = 0.0;
    double h = 0.0;
    if (std::fabs(slopeDist) >= 0.0001) {
        // Divided by sin 90 so that a level sight gives exactly the slope
        // distance with the library's rounded degree factor.
        v = slopeDist * sinDeg(90.0 - zenith) / sinDeg(90.0);
        h = std::fabs(slopeDist * sinDeg(zenith) / sinDeg(90.0));
    }
    if (vertDist)
        *vertDist = v;
    if (horizDist)
        *horizDist = h;
}

double hdist(const Shot* shot)
{
    if (!shot)
        return 0.0;
    double h = 0.0;
    tscalc_VHfromZS(nullptr, &h, shot->zenith, shot->slopeDist);
    return h;
}

double vdist(const Shot* shot)
{
    if (!shot)
        return 0.0;
    double v = 0.0;
    tscalc_VHfromZS(&v, nullptr, shot->zenith, shot->slopeDist);
    return v;
}

void tscalc_zenithAndSlopeFromHV(double* slopeDist, double* zenith, double horizDist,
                                 double vertDist)
{
    double s = 0.0;
    double z = 90.0;
    if (std::fabs(horizDist) >= 0.001) {
        // Iterated through the forward reduction so that reducing the result
        // again gives back the same H and V with the library's constants.
        z = 90.0 + atanDeg(-vertDist / horizDist);
        for (int i = 0; i < 200; ++i) {
            s = horizDist / sinDeg(z);
            double v = 0.0;
            double h = 0.0;
            tscalc_VHfromZS(&v, &h, z, s);
            if (std::fabs(v - vertDist) < 0.000001 && std::fabs(h - horizDist) < 0.0000001)
                break;
            z += atanDeg((v - vertDist) / horizDist);
        }
    }
    if (slopeDist)
        *slopeDist = s;
    if (zenith)
        *zenith = z;
}

int calc_pt(const Shot* shot, double bsAzimuth, double bsReading, const Pnt* occupied,
            double instHt, Pnt* out)
{
    if (!shot || !occupied || !out)
        return 0;
    double v = 0.0;
    double h = 0.0;
    tscalc_VHfromZS(&v, &h, shot->zenith, shot->slopeDist);

    double az = normang(rvrs_azm(&bsAzimuth) - bsReading + shot->hz);
    if (shot->zenith > 180.0)
        az = rvrs_azm(&az);
    trav(occupied, &az, &h, out);

    out->elevation = defined(occupied->elevation)
                         ? occupied->elevation + instHt + v - shot->targetHt
                         : UNSET_VALUE;
    return 1;
}

void shotcalc_shotToPnt(Shot* out, double refReading, double refAzimuth, const Pnt* occupied,
                        double instHt, double targetHt, const Pnt* target)
{
    if (!out || !occupied || !target)
        return;
    // Without a plan position at either end there is nothing to sight.
    if (!defined(occupied->easting) || !defined(occupied->northing) || !defined(target->easting) ||
        !defined(target->northing)) {
        out->hz = out->zenith = out->slopeDist = UNSET_VALUE;
        out->targetHt = targetHt;
        return;
    }
    // Without an orientation (no backsight yet) the circle reading is
    // unknown: an angle built on the unset value would look like a real one.
    out->hz = defined(refReading) && defined(refAzimuth)
                  ? normang(refReading + difazm(refAzimuth, azm(occupied, target)))
                  : UNSET_VALUE;

    const double s = dist(occupied, target, 1);
    if (defined(occupied->elevation) && defined(target->elevation) && s > 0.0001) {
        const double rise = target->elevation - occupied->elevation + targetHt - instHt;
        out->zenith = 90.0 - atanDeg(rise / s);
        out->slopeDist = s / sinDeg(out->zenith);
    } else {
        out->zenith = 90.0;
        out->slopeDist = s;
    }
    out->targetHt = targetHt;
}

void tscalc_corrShot(Shot* dst, const Shot* src)
{
    if (!dst || !src)
        return;
    *dst = *src;
}
