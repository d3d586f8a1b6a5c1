/*
 * Places an unknown station by weighted least squares on the angles between circle readings and on
 * measured distances, then takes its elevation as a mean over the height observations.
 * AddObservation builds a list that the object owns. Solve filters this list, gets a starting
 * position from directions or distances, and corrects it until the steps become small. It then
 * fills in the statistics, elevation and residuals. instrumentHeight has to be set before Solve,
 * which reads it for the elevation. The walking methods share one cursor, so starting a second
 * walk disturbs the first.
 */
#include "app/setup/Resection.h"

#include <cmath>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "compute/resect.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double DTR = kPi / 180.0;
constexpr double RTD = 180.0 / kPi;
// One minute of arc, about 0.00029 rad. It is in radians because the misclosures of the angle rows
// are too.
constexpr double kSigmaAngle = 60.0 / 3600.0 * DTR;  // radians
constexpr double kSigmaDistanceMetres = 0.03;
constexpr double kConverged = 0.0001;
constexpr int kMaxPasses = 20;
// Multiplies the standard errors, so sigmaEasting and sigmaNorthing are wider than one standard
// deviation.
constexpr double kConfidence = 2.45;
// Below this 1 - rho^2 of the normal matrix the two coordinates cannot be
// told apart: the station on the danger circle, or in line with the points.
constexpr double kIllConditioned = 1e-9;

// NaN compares unequal to UNSET_VALUE, so the sentinel test alone would let it through.
bool IsSet(double v) { return v != UNSET_VALUE && std::isfinite(v); }

// Into (-180, 180]: a difference of two directions near the 0/360 seam.
double Signed180(double degrees)
{
    // fmod keeps the sign and leaves less than one turn, so a single correction of 360 is enough:
    // -359.8 becomes 0.2, and -180 becomes 180.
    double a = std::fmod(degrees, 360.0);
    if (a <= -180.0)
        a += 360.0;
    else if (a > 180.0)
        a -= 360.0;
    return a;
}

CSurveyUtility* Util()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

CString FormatLength(double value)
{
    CString out;
    if (CSurveyUtility* util = Util())
        return util->FormatDistance(out, value, {});
    out.Format(L"%.3f", value);
    return out;
}

} // namespace

CResection::CResection() = default;

// The list holds raw pointers that it owns, which is also why the class cannot be copied.
CResection::~CResection() { Clear(); }

ResectionObs* CResection::AddObservation(CgPoint* point, Shot shot)
{
    if (!point)
        return nullptr;
    ResectionObs* obs = AddObservation(point->getName(), point->getEasting(), point->getNorthing(),
                                       point->getElevation(), shot);
    // Kept for identity and not owned: Clear deletes the observation and leaves the point alone.
    // GetNextDistinct compares this pointer.
    obs->point = point;
    return obs;
}

ResectionObs* CResection::AddObservation(const CString& name, double e, double n, double z,
                                         const Shot& shot)
{
    auto* obs = new ResectionObs;
    obs->name = name;
    obs->easting = e;
    obs->northing = n;
    obs->elevation = z;
    obs->shot = shot;
    // The first entry of an empty list gets the flag, so after Clear the next observation added
    // becomes the backsight.
    obs->isBacksight = m_obs.empty() ? 1 : 0;
    m_obs.push_back(obs);
    return obs;
}

void CResection::Clear()
{
    for (ResectionObs* obs : m_obs)
        delete obs;
    m_obs.clear();
    // Pointers handed out earlier are dangling from here on, and a walk has to begin again.
    m_cursor = 0;
}

ResectionObs* CResection::GetFirst()
{
    m_cursor = 0;
    return GetNext();
}

ResectionObs* CResection::GetNext()
{
    // At the end the cursor stays put, so further calls keep returning null until a walk is
    // restarted.
    return m_cursor < m_obs.size() ? m_obs[m_cursor++] : nullptr;
}

ResectionObs* CResection::GetFirstDistinct()
{
    m_cursor = 0;
    return GetNextDistinct();
}

ResectionObs* CResection::GetNextDistinct()
{
    auto sameTarget = [](const ResectionObs* a, const ResectionObs* b) {
        // Pointers decide as soon as either side has one; names count only between two directly
        // entered points. A stored point and a typed one of the same name therefore remain two
        // targets.
        return a->point || b->point ? a->point == b->point : a->name == b->name;
    };
    while (m_cursor < m_obs.size()) {
        ResectionObs* obs = m_obs[m_cursor++];
        if (!obs->useHorizontal && !obs->useVertical)
            continue;
        bool seen = false;
        // The cursor has already moved past obs, so the bound stops just before it: for the entry
        // at index 2 the cursor is 3 and i runs over 0 and 1.
        for (size_t i = 0; i + 1 < m_cursor && !seen; ++i) {
            const ResectionObs* earlier = m_obs[i];
            // An earlier entry that takes no part does not hide a later one to the same target.
            seen = (earlier->useHorizontal || earlier->useVertical) && sameTarget(earlier, obs);
        }
        if (!seen)
            return obs;
    }
    return nullptr;
}

ResectionObs* CResection::FindBacksight()
{
    for (ResectionObs* obs : m_obs)
        if (obs->isBacksight)
            return obs;
    return nullptr;
}

void CResection::ClearBacksightFlags()
{
    for (ResectionObs* obs : m_obs)
        obs->isBacksight = 0;
}

void CResection::ResetRows()
{
    for (ResectionObs* obs : m_obs)
        obs->row = -1;
}

void CResection::GetStation(Pnt* out) const
{
    if (!out)
        return;
    *out = Pnt();
    out->easting = easting;
    out->northing = northing;
    out->elevation = elevation;
}

double CResection::Dist2D(double e1, double n1, double e2, double n2)
{
    return std::sqrt((e1 - e2) * (e1 - e2) + (n1 - n2) * (n1 - n2));
}

double CResection::NormalizeAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    double a = std::fmod(degrees, 360.0);
    if (a < 0.0)
        a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which would fall outside [0, 360).
    return a >= 360.0 ? 0.0 : a;
}

double CResection::ReverseDirection(double degrees) { return degrees < 180.0 ? degrees + 180.0 : degrees - 180.0; }

double CResection::AngleBetween(double a, double b)
{
    a = NormalizeAngle(a);
    b = NormalizeAngle(b);
    // Lowering a by a turn keeps the result at or below zero: 350 and 10 give -20, while 10 and
    // 350 give -340. Angles must be compared with others formed the same way.
    if (a > b)
        a -= 360.0;
    return a - b;
}

double CResection::ScaleFactor() const { return JobFrame::Current().Scale(); }

double CResection::DistanceSigma() const
{
    CKVBaseApp* app = KVGetApp();
    // Without an application the metre value applies. The two foot units both give about 0.0984.
    switch (app ? app->Util_GetOldUnits(0) : 2) {
    case 0: return kSigmaDistanceMetres / 0.3048;
    case 1: return kSigmaDistanceMetres * 3937.0 / 1200.0;
    default: return kSigmaDistanceMetres;
    }
}

double CResection::HorizontalDistance(const Shot& shot) const
{
    // Reduced as a measured shot is (curvature and refraction when the job
    // says so), then carried onto the grid.
    const JobFrame frame = JobFrame::Current();
    double hd = 0.0;
    frame.Reduce(shot.zenith, shot.slopeDist, &hd, nullptr);
    // The sine of a zenith beyond 180 is negative, so the sign is dropped to keep the distance a
    // length.
    return frame.GridFromGround(std::fabs(hd));
}

double CResection::VerticalDistance(const Shot& shot) const
{
    // The shot reduction leaves heights unscaled; a scaled height would put
    // the station elevation off by (1 - k) times the height difference.
    double vd = 0.0;
    JobFrame::Current().Reduce(shot.zenith, shot.slopeDist, nullptr, &vd);
    return vd;
}

double CResection::FaceOneReading(const Shot& shot)
{
    const double hz = NormalizeAngle(shot.hz);
    // A zenith of 180 or more marks face two, where the circle reads half a turn off: 200 with
    // zenith 270 becomes 20.
    return shot.zenith >= 180.0 ? NormalizeAngle(ReverseDirection(hz)) : hz;
}

bool CResection::HasDistance(const Shot& shot)
{
    return IsSet(shot.slopeDist) && shot.slopeDist > 0.0 && IsSet(shot.zenith);
}

void CResection::SetMessage(unsigned id)
{
    // The number and the text are set together so that GetMessageId and GetMessage agree.
    m_messageId = id;
    message = CLoadStr(id);
}

int CResection::StartFromDirections(double* e, double* n)
{
    const ResectionObs* pick[3] = {};
    int found = 0;
    // Takes the first three differently named points in list order. Repeated readings to one point
    // add no geometry, so they are passed over.
    for (const ResectionObs* obs : m_obs) {
        if (!obs->useHorizontal || !IsSet(obs->shot.hz))
            continue;
        bool distinct = true;
        for (int i = 0; i < found; ++i)
            distinct = distinct && pick[i]->name != obs->name;
        if (distinct)
            pick[found++] = obs;
        if (found == 3)
            break;
    }
    if (found < 3)
        return 0;
    const double E0 = pick[0]->easting, N0 = pick[0]->northing;
    const double E1 = pick[1]->easting, N1 = pick[1]->northing;
    const double E2 = pick[2]->easting, N2 = pick[2]->northing;
    const double h0 = FaceOneReading(pick[0]->shot);
    const double ta = std::tan((FaceOneReading(pick[1]->shot) - h0) * DTR);
    const double tb = std::tan((FaceOneReading(pick[2]->shot) - h0) * DTR);
    // Equal or opposite readings leave no intersection to start from.
    if (std::fabs(ta) < 1e-12 || std::fabs(tb) < 1e-12)
        return 0;
    // Each angle from the first point puts the station on a circle through that point and the
    // other one. Both circles pass through the first point, so subtracting their equations leaves
    // the line to the station, with slope k. Points (0,100), (100,100) and (-100,100) read at 0,
    // 45 and 315 give k = 0 and W = -100, hence the station (0,0).
    const double X1 = (N1 - N0) - (E1 - E0) / ta;
    const double Y1 = (N1 - N0) / ta + (E1 - E0);
    const double X2 = (E2 - E0) / tb - (N2 - N0);
    const double Y2 = -(N2 - N0) / tb - (E2 - E0);
    if (std::fabs(Y1 + Y2) < 1e-12)
        return 0;
    const double k = (X1 + X2) / (Y1 + Y2);
    const double W = X1 - k * Y1;
    const double es = E0 - W * k / (k * k + 1.0);
    const double ns = N0 + W / (k * k + 1.0);
    if (!std::isfinite(es) || !std::isfinite(ns))
        return 0;
    *e = es;
    *n = ns;
    return 1;
}

int CResection::StartFromDistances(double* e, double* n)
{
    const ResectionObs* pick[2] = {};
    int found = 0;
    for (const ResectionObs* obs : m_obs) {
        if (!obs->useHorizontal || !HasDistance(obs->shot))
            continue;
        // One comparison is enough, since the loop ends as soon as a second point is found.
        if (found == 1 && pick[0]->name == obs->name)
            continue;
        pick[found++] = obs;
        if (found == 2)
            break;
    }
    if (found < 2)
        return 0;
    Shot shots[2];
    Pnt known[2];
    for (int i = 0; i < 2; ++i) {
        // The two-point solution takes ground distances and lays them off
        // with the scale factor itself.
        shots[i] = pick[i]->shot;
        shots[i].hz = FaceOneReading(pick[i]->shot);
        // Turned to face one together with the circle reading, so that the pair stays consistent:
        // 275 becomes 85.
        if (shots[i].zenith >= 180.0)
            shots[i].zenith = 360.0 - shots[i].zenith;
        known[i] = Pnt(pick[i]->easting, pick[i]->northing, pick[i]->elevation);
    }
    Pnt station;
    if (!resect_twoPnt(&station, nullptr, nullptr, nullptr, nullptr, &shots[0], &shots[1], &known[0],
                       &known[1], 0, 0))
        return 0;
    if (!IsSet(station.easting) || !IsSet(station.northing))
        return 0;
    *e = station.easting;
    *n = station.northing;
    return 1;
}

int CResection::Solve()
{
    // Cleared first, so that each early return leaves it 0. Station fields from a previous solve
    // may still be filled, so result has to be checked before they are used.
    result = 0;
    std::vector<ResectionObs*> used;
    for (ResectionObs* obs : m_obs)
        if (obs->useHorizontal && IsSet(obs->shot.hz) && IsSet(obs->easting) && IsSet(obs->northing))
            used.push_back(obs);
    // Drawn from used, so a distance counts for the plan only if its observation also has a usable
    // circle reading.
    std::vector<ResectionObs*> distances;
    for (ResectionObs* obs : used)
        if (HasDistance(obs->shot))
            distances.push_back(obs);
    // One direction serves as the zero, so it yields no angle. Two points with distances give 1 +
    // 2 = 3 and pass; three bare directions give 2 and are refused. Three is the minimum because
    // two unknowns must leave at least one redundant observation for the statistics.
    const int nAngles = used.empty() ? 0 : static_cast<int>(used.size()) - 1;
    const int nDist = static_cast<int>(distances.size());
    const int n = nAngles + nDist;
    if (n < 3) {
        SetMessage(kTooFew);
        return 0;
    }

    double Es = 0.0, Ns = 0.0;
    // Two distances are enough to select the distance start, and there is no second try with
    // directions if it fails.
    const int started = nDist < 2 ? StartFromDirections(&Es, &Ns) : StartFromDistances(&Es, &Ns);
    if (!started) {
        SetMessage(kNoStart);
        return 0;
    }

    // The first usable observation is the zero for the angles; isBacksight is not consulted here.
    const ResectionObs* ref = used.front();
    const double refReading = FaceOneReading(ref->shot);
    // Weights are inverse variances. They make length rows and radian rows comparable in one sum.
    const double pDist = 1.0 / (DistanceSigma() * DistanceSigma());
    const double pAngle = 1.0 / (kSigmaAngle * kSigmaAngle);

    // Misclosures and design rows at (e, n); false where a known point sits
    // on the trial station, which leaves its direction undefined.
    struct Row {
        double a0, a1, l, p;
    };
    // Sized for exactly the rows that build writes: first one per distance, then one per used
    // observation except ref. A change to either filter must keep n in step.
    std::vector<Row> rows(static_cast<size_t>(n));
    auto build = [&](double e, double nn) -> bool {
        size_t k = 0;
        for (const ResectionObs* obs : distances) {
            const double hd = HorizontalDistance(obs->shot);
            const double d = Dist2D(obs->easting, obs->northing, e, nn);
            if (d < 1e-9)
                return false;
            // The first two terms are the change of distance as the station moves east and north,
            // the third is observed minus computed. A point 3 east and 4 north gives -0.6 and
            // -0.8.
            rows[k++] = {-(obs->easting - e) / d, -(obs->northing - nn) / d, hd - d, pDist};
        }
        const double dEr = ref->easting - e, dNr = ref->northing - nn;
        const double r2 = dEr * dEr + dNr * dNr;
        // A squared length, so this is the same 1e-9 limit as for the distances.
        if (r2 < 1e-18)
            return false;
        for (const ResectionObs* obs : used) {
            if (obs == ref)
                continue;
            const double dEs = obs->easting - e, dNs = obs->northing - nn;
            const double s2 = dEs * dEs + dNs * dNs;
            if (s2 < 1e-18)
                return false;
            const double observed = AngleBetween(FaceOneReading(obs->shot), refReading);
            const double computed = AngleBetween(std::atan2(dEs, dNs) * RTD, std::atan2(dEr, dNr) * RTD);
            // Derivatives of the target's azimuth minus those of the reference's. Both angles lie
            // in (-360, 0], so near the seam -0.01 and -359.99 differ by 359.98; Signed180 turns
            // that into the true -0.02.
            rows[k++] = {dNr / r2 - dNs / s2, dEs / s2 - dEr / r2, Signed180(observed - computed) * DTR,
                         pAngle};
        }
        return true;
    };

    // Inverse of the normal matrix, declared outside the loop because the statistics need the one
    // from the last good pass.
    double Q00 = 0.0, Q01 = 0.0, Q11 = 0.0;
    bool haveQ = false;
    unsigned failure = 0;
    int count = 0;
    for (;;) {
        if (!build(Es, Ns)) {
            failure = kSingular;
            break;
        }
        // Only the sums of the 2 by 2 normal equations are kept; the matrix is symmetric, so N01
        // serves twice.
        double N00 = 0.0, N01 = 0.0, N11 = 0.0, u0 = 0.0, u1 = 0.0;
        for (const Row& r : rows) {
            N00 += r.a0 * r.p * r.a0;
            N01 += r.a0 * r.p * r.a1;
            N11 += r.a1 * r.p * r.a1;
            u0 += r.a0 * r.p * r.l;
            u1 += r.a1 * r.p * r.l;
        }
        const double det = N00 * N11 - N01 * N01;
        // Dividing det by N00 * N11 gives 1 - rho^2, which does not depend on the unit or the
        // weights' scale. The negated comparisons also catch NaN.
        if (!(N00 > 0.0) || !(N11 > 0.0) || !(det > kIllConditioned * N00 * N11)) {
            failure = kSingular;
            break;
        }
        Q00 = N11 / det;
        Q01 = -N01 / det;
        Q11 = N00 / det;
        haveQ = true;
        const double x0 = Q00 * u0 + Q01 * u1;
        const double x1 = Q01 * u0 + Q11 * u1;
        Es += x0;
        Ns += x1;
        if (!std::isfinite(Es) || !std::isfinite(Ns)) {
            failure = kSingular;
            break;
        }
        // Tested after the step is added, so the final small correction is part of the result.
        if (std::fabs(x0) < kConverged && std::fabs(x1) < kConverged)
            break;
        if (++count >= kMaxPasses) {
            failure = kNoConverge;
            break;
        }
    }

    // Statistics at the last iterate, whether or not it converged.
    if (haveQ && std::isfinite(Es) && std::isfinite(Ns) && build(Es, Ns)) {
        double vpv = 0.0;
        for (const Row& r : rows)
            vpv += r.l * r.p * r.l;
        // Two unknowns are solved for, and n is at least 3 here, so the divisor is never zero. The
        // rows were just rebuilt at the final position, while Q00 and Q11 come from the last pass.
        const double s0 = vpv / (n - 2);
        sigmaEasting = kConfidence * std::sqrt(Q00 * s0);
        sigmaNorthing = kConfidence * std::sqrt(Q11 * s0);
    }
    if (failure) {
        // The fields keep the last iterate for the statistics; result 0 says
        // that it is no station.
        if (std::isfinite(Es) && std::isfinite(Ns)) {
            easting = Es;
            northing = Ns;
        }
        SetMessage(failure);
        return 0;
    }
    easting = Es;
    northing = Ns;

    double sum = 0.0;
    int heights = 0;
    for (const ResectionObs* obs : m_obs) {
        // Heights are chosen independently of the plan: an observation left out of the position
        // can still contribute here.
        if (!obs->useVertical || !HasDistance(obs->shot) || !IsSet(obs->elevation))
            continue;
        // For example, a known elevation of 110, a height difference of 8, a target height of 1.5
        // and an instrument height of 1.6 put the station at 101.9.
        sum += obs->elevation - VerticalDistance(obs->shot) + obs->shot.targetHt - instrumentHeight;
        ++heights;
    }
    // Without heights the solve still succeeds with a plan position, so callers must check the
    // elevation for UNSET_VALUE.
    elevation = heights ? sum / heights : UNSET_VALUE;

    const double dEr = ref->easting - Es, dNr = ref->northing - Ns;
    for (ResectionObs* obs : m_obs) {
        // Reset for the whole list, so values from an earlier solve do not linger. Observations
        // excluded from the solution get residuals too, while ref keeps its angle unset because it
        // is the zero.
        obs->angleResidual = UNSET_VALUE;
        obs->distanceResidual = UNSET_VALUE;
        obs->elevationResidual = UNSET_VALUE;
        if (obs != ref && IsSet(obs->shot.hz)) {
            const double observed = AngleBetween(FaceOneReading(obs->shot), refReading);
            const double computed = AngleBetween(std::atan2(obs->easting - Es, obs->northing - Ns) * RTD,
                                                 std::atan2(dEr, dNr) * RTD);
            obs->angleResidual = Signed180(observed - computed);
        }
        if (HasDistance(obs->shot)) {
            // Computed minus observed, the opposite sign to the misclosure in build.
            obs->distanceResidual = Dist2D(obs->easting, obs->northing, Es, Ns) - HorizontalDistance(obs->shot);
            if (IsSet(elevation) && IsSet(obs->elevation))
                obs->elevationResidual = (obs->elevation - elevation) -
                                         (VerticalDistance(obs->shot) - obs->shot.targetHt + instrumentHeight);
        }
    }

    // Set directly instead of through SetMessage, because this text is a template that needs its
    // values. Northing goes in before easting, and swapping them would mislabel the figures.
    m_messageId = kSolved;
    message.Format(CLoadStr(kSolved).GetString(), FormatLength(sigmaNorthing).GetString(),
                   FormatLength(sigmaEasting).GetString());
    result = 1;
    return 1;
}
