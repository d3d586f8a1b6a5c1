// Completing a circular curve from a chosen set of given quantities.
//
// Every quantity is first computed into a Solution and checked; the curve's
// attributes and points change only once the whole solve is known to succeed,
// so a solve that fails leaves the curve exactly as it was and no result 1
// carries a value that is not a number.
#include <cmath>

#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"
#include "model/Curve.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "ui/CDoubleRect.h"

struct Curve::Solution {
    double radius = 0.0;
    double delta = 0.0;
    double length = 0.0;
    double chord = 0.0;
    double tangent = 0.0;
    double degreeArc = 0.0;
    double degreeChord = UNSET_VALUE;
    // Three-point solve only: the directions it finds.
    double dirStart = 0.0;
    double dirEnd = 0.0;
    double dirChord = 0.0;
};

namespace {
constexpr double DTR = 0.017453292519943334;
constexpr double RTD = 57.295779513082195;
// Below this a radius, angle, length or degree of curve counts as zero.
constexpr double kTolerance = 1e-12;
// A curve's radius, chord and length are the design's grid values, as the
// file gives them and the road's stations count them.
constexpr int kGridDistance = 0;
// Below this radius no 100-unit chord fits: there is no chord-definition
// degree of curve.
constexpr double kHalfStation = 50.0;

// The library's formulas, evaluated as the field software always has.
double DaOfR(double R) { return 36000.0 / (COGO_TWO_PI * R); }
double DcOfR(double R) { return R < kHalfStation ? UNSET_VALUE : 2.0 * std::asin(kHalfStation / R) * RTD; }
double ROfDa(double Da) { return 36000.0 / (COGO_TWO_PI * Da); }
double ROfDc(double Dc) { return kHalfStation / std::sin(Dc / 2.0 * DTR); }
double ROfLDelta(double L, double delta) { return L * 360.0 / (COGO_TWO_PI * delta); }
double ROfCDelta(double C, double delta) { return C / 2.0 / std::sin(delta / 2.0 * COGO_PI / 180.0); }
double DeltaOfLR(double L, double R) { return 360.0 * L / (COGO_TWO_PI * R); }
double DeltaOfCR(double C, double R) { return 2.0 * std::asin(C / 2.0 / R) * 180.0 / COGO_PI; }
double LOfDeltaR(double delta, double R) { return delta / 360.0 * 2.0 * COGO_PI * R; }
double COfDeltaR(double delta, double R) { return 2.0 * R * std::sin(delta / 2.0 * COGO_PI / 180.0); }
double TOfDeltaR(double delta, double R) { return R * std::tan(delta / 2.0 * DTR); }

bool Positive(double v) {
    const double zero = 0.0;
    return std::isfinite(v) && v > 0.0 && !dblsWithinTol(&v, &zero, kTolerance);
}
// A chord fits a circle of radius R.
bool ChordFits(double C, double R) { return Positive(C) && C <= 2.0 * R; }
// A chord-definition degree of curve: a 100-unit chord subtends at most a
// half circle.
bool DegreeChordValid(double Dc) { return Positive(Dc) && Dc <= 180.0; }

// An azimuth in [0, 360): a direction a hair west of north, which normang can
// round up to 360.0 exactly, is north.
double Azimuth(double angle) {
    const double a = normang(angle);
    return a >= 360.0 ? 0.0 : a;
}

bool IsRotation(int rot) { return rot == EnumClockwise::cw || rot == EnumClockwise::ccw; }

// The plan position of a point as a record; false without one.
bool PlanPosition(const PointType* point, Pnt& pnt) {
    if (!point) return false;
    pnt.key = 0;
    point->getPnt(pnt);
    return defined(pnt.easting) && defined(pnt.northing);
}

// Places point at azimuth (degrees) and grid distance from `from`; only its
// northing and easting change.
void PlaceAt(PointType* point, const Pnt& from, double azimuth, double distance) {
    Pnt at;
    dcalc_trav(&from, azimuth, distance, &at, kGridDistance);
    point->setNorthing(at.northing);
    point->setEasting(at.easting);
}
}  // namespace

bool Curve::computeThreePoint(Solution& s) const {
    // The three points must carry their own positions: a curve read from a
    // job file holds them.
    const PointType* points[] = {getStart(), getEnd(), m_center};
    for (const PointType* point : points)
        if (!point || !point->hasValue_Northing() || !point->hasValue_Easting()) return false;
    Pnt start, end, center;
    if (!PlanPosition(getStart(), start) || !PlanPosition(getEnd(), end) || !PlanPosition(m_center, center))
        return false;
    // The end on the centre, or the start on it, gives no arc.
    if (cogoCalc_samePnts(&end, &center) != 0 || cogoCalc_samePnts(&start, &center) != 0) return false;

    s.chord = dist(&start, &end, kGridDistance);
    s.dirChord = azm(&start, &end);
    s.radius = dist(&start, &center, kGridDistance);
    const double toStart = azm(&center, &start);
    const double toEnd = azm(&center, &end);
    if (m_rot.value == EnumClockwise::cw) {
        s.delta = Azimuth(difazm(toStart, toEnd));
        s.dirStart = s.dirChord - s.delta / 2.0;
        s.dirEnd = s.dirStart + s.delta;
    } else {
        s.delta = Azimuth(difazm(toEnd, toStart));
        s.dirStart = s.dirChord + s.delta / 2.0;
        s.dirEnd = s.dirStart - s.delta;
    }
    s.dirStart = Azimuth(s.dirStart);
    s.dirEnd = Azimuth(s.dirEnd);
    if (!Positive(s.radius) || !Positive(s.delta)) return false;
    s.degreeArc = DaOfR(s.radius);
    s.degreeChord = DcOfR(s.radius);
    s.length = s.delta / 360.0 * 2.0 * COGO_PI * s.radius;
    s.tangent = s.radius * std::tan(s.delta / 2.0 * DTR);
    return true;
}

bool Curve::computeSolution(Solution& s) const {
    if (!IsRotation(m_rot.value)) return false;
    if (m_calcMethod == kCalcThreePoints) return computeThreePoint(s);

    // Every other solve lays the curve out from its start point along its
    // start direction and places the end point.
    Pnt start;
    if (!PlanPosition(getStart(), start) || !getEnd() || !std::isfinite(m_dirStart.value)) return false;

    const double R = m_radius.value, L = m_length.value, C = m_chord.value, delta = m_delta.value;
    const double Da = m_degreeArc, Dc = m_degreeChord;
    switch (m_calcMethod) {
    case 2091:  // centre point, length
    case 2123:  // centre point, chord
    case 3083: {  // centre point, delta
        Pnt center;
        if (!PlanPosition(m_center, center)) return false;
        s.radius = dist(&start, &center, kGridDistance);
        if (!Positive(s.radius)) return false;
        if (m_calcMethod == 2091) {
            if (!Positive(L)) return false;
            s.length = L;
            s.delta = DeltaOfLR(L, s.radius);
            s.chord = COfDeltaR(s.delta, s.radius);
        } else if (m_calcMethod == 2123) {
            if (!ChordFits(C, s.radius)) return false;
            s.chord = C;
            s.delta = DeltaOfCR(C, s.radius);
            s.length = LOfDeltaR(s.delta, s.radius);
        } else {
            s.delta = delta;
            s.length = LOfDeltaR(delta, s.radius);
            s.chord = COfDeltaR(delta, s.radius);
        }
        break;
    }
    case 2105:  // radius, length
    case 2137:  // radius, chord
    case 3097:  // radius, delta
        if (!m_center || !Positive(R)) return false;
        s.radius = R;
        if (m_calcMethod == 2105) {
            if (!Positive(L)) return false;
            s.length = L;
            s.delta = DeltaOfLR(L, R);
            s.chord = COfDeltaR(s.delta, R);
        } else if (m_calcMethod == 2137) {
            if (!ChordFits(C, R)) return false;
            s.chord = C;
            s.delta = DeltaOfCR(C, R);
            s.length = LOfDeltaR(s.delta, R);
        } else {
            s.delta = delta;
            s.length = LOfDeltaR(delta, R);
            s.chord = COfDeltaR(delta, R);
        }
        break;
    case 2345:  // degree of curve (arc), length
    case 2377:  // degree of curve (arc), chord
    case 3337:  // degree of curve (arc), delta
    case 2601:  // degree of curve (chord), length
    case 2633:  // degree of curve (chord), chord
    case 3593: {  // degree of curve (chord), delta
        if (!m_center) return false;
        const bool arcDefinition = (m_calcMethod & kGivenDegreeArc) != 0;
        if (arcDefinition ? !Positive(Da) : !DegreeChordValid(Dc)) return false;
        s.radius = arcDefinition ? ROfDa(Da) : ROfDc(Dc);
        if (!Positive(s.radius)) return false;
        if (m_calcMethod & kGivenLength) {
            if (!Positive(L)) return false;
            s.length = L;
            s.delta = DeltaOfLR(L, s.radius);
            s.chord = COfDeltaR(s.delta, s.radius);
        } else if (m_calcMethod & kGivenChord) {
            if (!ChordFits(C, s.radius)) return false;
            s.chord = C;
            s.delta = DeltaOfCR(C, s.radius);
            s.length = LOfDeltaR(s.delta, s.radius);
        } else {
            s.delta = delta;
            s.length = LOfDeltaR(delta, s.radius);
            s.chord = COfDeltaR(delta, s.radius);
        }
        break;
    }
    case 3113:  // length, delta
        if (!m_center || !Positive(L) || !Positive(delta)) return false;
        s.length = L;
        s.delta = delta;
        s.radius = ROfLDelta(L, delta);
        s.chord = COfDeltaR(delta, s.radius);
        break;
    case 3145:  // chord, delta
        if (!m_center || !Positive(C) || !Positive(delta) || delta >= 360.0) return false;
        s.chord = C;
        s.delta = delta;
        s.radius = ROfCDelta(C, delta);
        s.length = LOfDeltaR(delta, s.radius);
        break;
    default:  // 2153 (length and chord) and every other value
        return false;
    }

    // An arc sweeps more than nothing and less than a full circle.
    if (!Positive(s.radius) || !Positive(s.delta) || s.delta >= 360.0 || !Positive(s.length)) return false;
    s.tangent = TOfDeltaR(s.delta, s.radius);
    s.degreeArc = (m_calcMethod & kGivenDegreeArc) ? Da : DaOfR(s.radius);
    s.degreeChord = (m_calcMethod & kGivenDegreeChord) ? Dc : DcOfR(s.radius);
    return std::isfinite(s.chord) && std::isfinite(s.tangent) && std::isfinite(s.degreeArc) &&
           std::isfinite(s.degreeChord);
}

int Curve::CalcCurv() {
    Solution s;
    if (!computeSolution(s)) return 0;

    m_radius.value = s.radius;
    m_delta.value = s.delta;
    m_length.value = s.length;
    m_chord.value = s.chord;
    m_tangent.value = s.tangent;
    m_degreeArc = s.degreeArc;
    m_degreeChord = s.degreeChord;
    if (m_calcMethod == kCalcThreePoints) {
        // The three points stay where they are.
        m_dirChord = s.dirChord;
        m_dirStart.value = s.dirStart;
        m_dirEnd.value = s.dirEnd;
    } else {
        const bool centerGiven = (m_calcMethod & kGivenCenter) != 0;
        // Checked by computeSolution: laying out cannot fail now.
        layOut(!centerGiven);
    }
    for (Flagged<double>* field : {&m_length, &m_chord, &m_delta, &m_dirEnd, &m_dirStart, &m_radius, &m_staStart,
                                   &m_tangent})
        field->has = true;
    m_rot.has = true;
    return 1;
}

int Curve::CalcCurvCommon() { return layOut(true); }

int Curve::layOut(bool placeCenter) {
    const int rot = m_rot.value;
    Pnt start;
    if (!IsRotation(rot) || !PlanPosition(getStart(), start) || !getEnd() || (placeCenter && !m_center)) return 0;

    const double dirStart = m_dirStart.value, delta = m_delta.value;
    const double sense = rot == EnumClockwise::cw ? 1.0 : -1.0;
    m_dirChord = Azimuth(dirStart + sense * delta / 2.0);
    m_dirEnd.value = Azimuth(dirStart + sense * delta);
    if (placeCenter) PlaceAt(m_center, start, dirStart + sense * 90.0, m_radius.value);
    if (m_pi) PlaceAt(m_pi, start, dirStart, m_tangent.value);
    PlaceAt(getEnd(), start, m_dirChord, m_chord.value);
    return 1;
}
