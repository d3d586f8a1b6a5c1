#include "app/core/JobFrame.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "compute/cogo_angles.h"
#include "compute/tscalc.h"
#include "ui/CKVBaseApp.h"

namespace {
constexpr double kDegrees = M_PI / 180.0;
constexpr double kEarthRadiusMetres = 6370000.0;
} // namespace

JobFrame::JobFrame(const CSurveyUtility* util)
{
    if (!util)
        return;
    m_direction = util->GetDirection(0);
    const double k = util->GetScaleFactor(0);
    // A factor that is no factor would put every point at infinity or on
    // the station; the job's settings refuse one, and so does the frame.
    m_scale = std::isfinite(k) && k > 0.0 ? k : 1.0;
    m_curvature = util->GetCorrection(0) == 1 ? 1 : 0;
    m_earthRadius = util->ConvertLength(kEarthRadiusMetres, UNIT_METRE, 0);
}

JobFrame JobFrame::Current()
{
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()))
        return JobFrame(app->GetSurveyUtility());
    // Another host of the tools library tells its scale factor only.
    JobFrame frame(nullptr);
    if (CKVBaseApp* base = KVGetApp()) {
        const double k = base->Util_GetScale(0);
        frame.m_scale = std::isfinite(k) && k > 0.0 ? k : 1.0;
    }
    return frame;
}

double JobFrame::ToShown(double northAzimuth) const
{
    // The unset value is no direction: turned, it would read as one.
    constexpr double kUnset = -99999999.0;
    if (m_direction != 1 || northAzimuth == kUnset || !std::isfinite(northAzimuth))
        return northAzimuth;
    return CSurveyUtility::NormalizeAngle(northAzimuth + 180.0, UNIT_DEG_DECIMAL);
}

// Half a turn is its own inverse.
double JobFrame::FromShown(double shown) const { return ToShown(shown); }

void JobFrame::ReduceWith(double zenith, double slope, int correct, double earthRadius, double* horizontal,
                          double* vertical)
{
    const double z = zenith * kDegrees;
    double hd = slope * std::sin(z);
    double vd = slope * std::cos(z);
    if (correct == 1 && earthRadius > 0.0) {
        hd -= 1.86 * slope * slope * std::sin(z) * std::cos(z) / (2.0 * earthRadius);
        vd += 0.86 * slope * slope * std::sin(z) * std::sin(z) / (2.0 * earthRadius);
    }
    if (horizontal)
        *horizontal = hd;
    if (vertical)
        *vertical = vd;
}

void JobFrame::Reduce(double zenith, double slope, double* horizontal, double* vertical) const
{
    ReduceWith(zenith, slope, m_curvature, m_earthRadius, horizontal, vertical);
}

namespace {
bool Reducible(const Shot& shot)
{
    constexpr double kUnset = -99999999.0;
    return shot.slopeDist != kUnset && shot.zenith != kUnset && std::isfinite(shot.slopeDist) &&
           std::isfinite(shot.zenith);
}
} // namespace

double JobFrame::GroundHorizontal(const Shot& shot) const
{
    if (!Reducible(shot))
        return 0.0;
    double hd = 0.0;
    Reduce(shot.zenith, shot.slopeDist, &hd, nullptr);
    return std::fabs(hd);
}

double JobFrame::HeightDifference(const Shot& shot) const
{
    if (!Reducible(shot))
        return 0.0;
    double vd = 0.0;
    Reduce(shot.zenith, shot.slopeDist, nullptr, &vd);
    return vd;
}

int JobFrame::Observation(double horizontal, double vertical, double* zenith, double* slope) const
{
    if (!std::isfinite(horizontal) || !std::isfinite(vertical) || horizontal <= 0.0)
        return 0;
    // In the plain parts h = S sin z and v = S cos z the reduction reads
    // H = h (1 - 1.86 v / 2R) and V = v + 0.86 h^2 / 2R; each step below
    // shrinks the error by about h / R, so a few steps reach round-off.
    double h = horizontal, v = vertical;
    if (m_curvature == 1 && m_earthRadius > 0.0) {
        const double twoR = 2.0 * m_earthRadius;
        bool settled = false;
        for (int step = 0; step < 50 && !settled; ++step) {
            const double v2 = vertical - 0.86 * h * h / twoR;
            const double h2 = horizontal / (1.0 - 1.86 * v2 / twoR);
            settled = std::fabs(h2 - h) + std::fabs(v2 - v) <= 1e-14 * (h2 + std::fabs(v2));
            h = h2;
            v = v2;
        }
        if (!settled || !(h > 0.0))
            return 0;
    }
    if (zenith)
        *zenith = std::atan2(h, v) / kDegrees;
    if (slope)
        *slope = std::hypot(h, v);
    return 1;
}

double JobFrame::SlopeToHorizontal(double zenith, double horizontal) const
{
    const double b = std::sin(zenith * kDegrees);
    if (!std::isfinite(horizontal) || horizontal < 0.0 || !(b > 0.0))
        return -1.0;
    // H = b S - a S^2: the smaller root, written so that a of 0 (no
    // curvature, or a level sight) loses nothing.
    const double a = m_curvature == 1 && m_earthRadius > 0.0
                         ? 1.86 * b * std::cos(zenith * kDegrees) / (2.0 * m_earthRadius)
                         : 0.0;
    const double d = b * b - 4.0 * a * horizontal;
    if (d < 0.0)
        return -1.0;
    return 2.0 * horizontal / (b + std::sqrt(d));
}

void JobFrame::Sight(double refReading, double refAzimuth, const Pnt& station, double instHt, double targetHt,
                     const Pnt& target, Shot* out) const
{
    if (!out)
        return;
    out->InitShot();
    shotcalc_shotToPnt(out, refReading, refAzimuth, &station, instHt, targetHt, &target);
    // The plain geometry there is the sight without the earth: the zenith
    // and distance that reduce to the target are the ones to turn to.
    if (!defined(out->slopeDist) || !defined(target.elevation) || !defined(station.elevation))
        return;
    const double h = dist(&station, &target, 1);
    const double v = target.elevation + targetHt - station.elevation - instHt;
    if (h > 0.0001)
        Observation(h, v, &out->zenith, &out->slopeDist);
}
