/*
 * Completes a clothoid spiral from its design values or from its points, and converts between plan
 * points and distance and offset along it. CalcSpiral is the centre: m_calcMethod tells it which
 * values are given and which to derive, and Validate and UpdateStart switch that method for one
 * run. Two infinity marks, one for each end, decide whether the spiral enters a curve, leaves it
 * or joins two arcs, and nearly every formula branches on them. Angles are in degrees, and each
 * attribute has a flag that toXml obeys.
 */
#include "model/Spiral.h"

#include <cmath>

#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"
#include "compute/spiral.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"
#include "ui/CDoubleRect.h"

namespace {
// The value of pi the spiral formulas have always used; stored spirals were
// completed with it.
constexpr double kPi = 3.1415926535898;
constexpr int kSeriesTerms = 8;
constexpr double kZeroTol = 1e-12;
// Beyond the end of the spiral a point is still placed but not accepted.
constexpr double kEndTolerance = 0.001;
// How far (degrees) a point may stray outside the fan of normals.
constexpr double kFanTolerance = 2.0;
// Sampling steps of the nearest-point search (job units), coarse to fine;
// the last ones settle the distance well below a micrometre.
constexpr double kSearchSteps[] = {100, 10, 1, 0.1, 0.01, 0.001, 0.0001, 1e-5, 1e-6, 1e-7, 1e-8};
// The search may reach the tangent end itself, which is the point T.
constexpr double kSearchStart = 0.0;

bool isZero(double v) {
    const double zero = 0.0;
    return dblsWithinTol(&v, &zero, kZeroTol);
}

bool planDefined(const Pnt& p) { return defined(p.easting) && defined(p.northing); }
}  // namespace

Spiral::Spiral(Object* parent) {
    lowInit();
    setParent(parent);
    setNDCkey(0);
    m_calcMethod = 369;
}

Spiral::Spiral(const Spiral* other) {
    lowInit();
    Copy(other);
}

Spiral::~Spiral() {
    delete m_pi;
    m_pi = nullptr;
    m_features.reset();
}

// Returns every attribute to unset and gives the spiral a new, empty feature list, which frees the
// old one. By default it is an entry spiral: infinite radius at the start, finite at the end. The
// three points are not touched, so a caller that holds some must delete them itself, as Copy does.
void Spiral::lowInit() {
    m_length = {};
    m_radiusEnd = {};
    m_radiusStart = {};
    m_rot = {};
    m_spiType = {};
    m_chord = {};
    m_constant = {};
    m_desc = {};
    m_dirEnd = {};
    m_dirStart = {};
    m_name = {};
    m_theta = {};
    m_totalY = {};
    m_totalX = {};
    m_staStart = {};
    m_state = {};
    m_tanLong = {};
    m_tanShort = {};
    m_OID = {};
    m_features = std::make_unique<FeatureCollection>();
    m_radiusStartInfinite = true;
    m_radiusEndInfinite = false;
    m_calcMethod = 369;
    setType(17);
}

void Spiral::lowCopy(const Spiral& other) {
    m_calcMethod = other.m_calcMethod;
    // The infinity marks are copied even when no radius is set, because CalcSpiral branches on
    // them whatever the flags say.
    m_radiusStartInfinite = other.m_radiusStartInfinite;
    m_radiusEndInfinite = other.m_radiusEndInfinite;
    if (other.hasValue_Chord()) setChord(other.getChord());
    if (other.hasValue_Constant()) setConstant(other.getConstant());
    if (other.hasValue_Desc()) setDesc(other.getDesc());
    if (other.hasValue_DirEnd()) setDirEnd(other.getDirEnd());
    if (other.hasValue_DirStart()) setDirStart(other.getDirStart());
    if (other.hasValue_Length()) setLength(other.getLength());
    if (other.hasValue_Name()) setName(other.getName());
    if (other.hasValue_OID()) setOID(other.getOID());
    if (other.hasValue_RadiusEnd()) setRadiusEnd(other.getRadiusEnd());
    if (other.hasValue_RadiusStart()) setRadiusStart(other.getRadiusStart());
    if (other.hasValue_Rot()) setRot(other.getRot());
    if (other.hasValue_SpiType()) setSpiType(other.getSpiType());
    if (other.hasValue_StaStart()) setStaStart(other.getStaStart());
    if (other.hasValue_State()) setState(other.getState());
    if (other.hasValue_TanLong()) setTanLong(other.getTanLong());
    if (other.hasValue_TanShort()) setTanShort(other.getTanShort());
    if (other.hasValue_Theta()) setTheta(other.getTheta());
    if (other.hasValue_TotalX()) setTotalX(other.getTotalX());
    if (other.hasValue_TotalY()) setTotalY(other.getTotalY());
}

namespace {
// A copy of a defining point standing where the source point resolves to.
template <class P>
P* copyPointAt(const P* source) {
    if (!source) return nullptr;
    P* copy = new P(source);
    copy->setNorthing(source->getNorthing());
    copy->setEasting(source->getEasting());
    return copy;
}
}  // namespace

void Spiral::Copy(const Spiral* other) {
    // Copying from itself would delete the points that are read further down.
    if (!other || other == this) return;
    // The points and features held so far would otherwise be lost.
    delete getStart();
    setStart(nullptr);
    delete getEnd();
    setEnd(nullptr);
    delete m_pi;
    m_pi = nullptr;
    // lowCopy only sets what the source has, so the old flags must be cleared first or stale
    // attributes would survive. The feature list stays empty: the source's features are not
    // copied.
    lowInit();
    lowCopy(*other);
    setParent(other->getParent());
    // The source's 3D segment is not shared; the copy starts without a key.
    setNDCkey(0);
    setStart(copyPointAt(other->getStart()));
    setEnd(copyPointAt(other->getEnd()));
    m_pi = copyPointAt(other->getPI());
}

// Raises the radius flag for true and false alike and leaves the stored number alone. With true,
// toXml then writes INF whatever that number is.
void Spiral::setRadiusStartInfinite(bool infinite) {
    m_radiusStartInfinite = infinite;
    m_radiusStart.has = true;
}

void Spiral::setRadiusEndInfinite(bool infinite) {
    m_radiusEndInfinite = infinite;
    m_radiusEnd.has = true;
}

void Spiral::toXml(FStream& out) {
    xmlattr::startTag(out, L"Spiral");
    if (m_length.has) xmlattr::real(out, L"length", m_length.value);
    if (m_radiusEnd.has) {
        if (m_radiusEndInfinite)
            xmlattr::text(out, L"radiusEnd", L"INF");
        else
            xmlattr::real(out, L"radiusEnd", m_radiusEnd.value);
    }
    if (m_radiusStart.has) {
        if (m_radiusStartInfinite)
            xmlattr::text(out, L"radiusStart", L"INF");
        else
            xmlattr::real(out, L"radiusStart", m_radiusStart.value);
    }
    if (m_rot.has) xmlattr::word<EnumClockwise>(out, L"rot", m_rot.value);
    if (m_spiType.has) xmlattr::word<EnumSpiralType>(out, L"spiType", m_spiType.value);
    if (m_chord.has) xmlattr::real(out, L"chord", m_chord.value);
    if (m_constant.has) xmlattr::real(out, L"constant", m_constant.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_dirEnd.has) xmlattr::real(out, L"dirEnd", m_dirEnd.value);
    if (m_dirStart.has) xmlattr::real(out, L"dirStart", m_dirStart.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_theta.has) xmlattr::real(out, L"theta", m_theta.value);
    if (m_totalY.has) xmlattr::real(out, L"totalY", m_totalY.value);
    if (m_totalX.has) xmlattr::real(out, L"totalX", m_totalX.value);
    if (m_staStart.has) xmlattr::real(out, L"staStart", m_staStart.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    if (m_tanLong.has) xmlattr::real(out, L"tanLong", m_tanLong.value);
    if (m_tanShort.has) xmlattr::real(out, L"tanShort", m_tanShort.value);
    if (m_OID.has) xmlattr::text(out, L"oID", m_OID.value);
    out.write(L">");
    if (Start* start = getStart()) start->toXml(out);
    if (m_pi) m_pi->toXml(out);
    if (End* end = getEnd()) end->toXml(out);
    m_features->toXml(out);
    xmlattr::endTag(out, L"Spiral");
}

// ---- Completing the spiral

void Spiral::Init() {
    // Replaces the three points by new ones at 0, 0 and zeroes the design values. The name,
    // directions, infinity marks and calculation method are kept. With a zero length, method 369
    // gives 0 until real values are set.
    delete getStart();
    delete getEnd();
    delete m_pi;
    auto* start = new Start();
    start->setNorthing(0.0);
    start->setEasting(0.0);
    auto* pi = new POI();
    pi->setNorthing(0.0);
    pi->setEasting(0.0);
    auto* end = new End();
    end->setNorthing(0.0);
    end->setEasting(0.0);
    setStart(start);
    m_pi = pi;
    setEnd(end);
    setStaStart(0.0);
    setRot(EnumClockwise::cw);
    setSpiType(EnumSpiralType::clothoid);
    setRadiusStart(0.0);
    setRadiusEnd(0.0);
    setLength(0.0);
}

// Works in double because the series needs up to 15!, or 1307674368000, which is beyond 32 bits.
// For n below 2 the loop does not run and the result is 1, as the first series terms need.
double Spiral::Factorial(double n) {
    double f = 1.0;
    for (double i = 2.0; i <= std::floor(n); i += 1.0) f *= i;
    return f;
}

// Distance along the tangent from the zero-curvature end to the point at this length, where theta
// is the spiral angle reached there. The series is length * (1 - t^2/10 + t^4/216 - ...) with t in
// radians. For length 100 and t = 0.1 it gives about 99.900.
double Spiral::SpiralStationX(double length, double theta, int terms) {
    const double t = theta * kPi / 180.0;
    double sum = 0.0;
    for (int i = 1; i <= terms; ++i)
        sum += std::pow(t, 2 * i - 2) / ((4 * i - 3) * Factorial(2 * i - 2) * std::pow(-1.0, i + 1));
    return length * sum;
}

// Distance square to the tangent for the same point: length * (t/3 - t^3/42 + ...). For length 100
// and t = 0.1 it gives about 3.331.
double Spiral::SpiralStationY(double length, double theta, int terms) {
    const double t = theta * kPi / 180.0;
    double sum = 0.0;
    for (int i = 1; i <= terms; ++i)
        sum += std::pow(t, 2 * i - 1) / ((4 * i - 1) * Factorial(2 * i - 1) * std::pow(-1.0, i + 1));
    return length * sum;
}

// Returns 1 when the spiral was completed and 0 otherwise. Method 15 takes the three points as
// given and derives chord, directions and theta; method 369 takes start, start direction, length,
// radii and rotation and moves the end and the PI. Results are stored only after the last check,
// so a failed run changes nothing. status is set to 0 just for zero inputs or when the library
// refuses an arc-to-arc spiral; other failures leave it alone.
int Spiral::CalcSpiral(int* status) {
    if (m_radiusStartInfinite && m_radiusEndInfinite) return 0;
    const bool arcToArc = !m_radiusStartInfinite && !m_radiusEndInfinite;
    if (m_spiType.value != EnumSpiralType::clothoid) return 0;
    Start* start = getStart();
    End* end = getEnd();
    if (!start || !end || !m_pi) return 0;
    Pnt ps, pe, ppi;
    start->getPnt(ps);
    end->getPnt(pe);
    m_pi->getPnt(ppi);
    // Only the start must have a position for method 369, since the end and the PI are
    // overwritten; method 15 checks those two itself.
    if (!planDefined(ps)) return 0;

    if (m_calcMethod == 15) {
        if (!planDefined(pe) || !planDefined(ppi)) return 0;
        m_chord.value = dist(&ps, &pe, 0);
        m_dirStart.value = azm(&ps, &ppi);
        m_dirEnd.value = azm(&ppi, &pe);
        // The spiral angle as a size, as a curve's delta is: the turn's
        // direction is rot's, so the entry and exit spirals of one turn
        // carry the same theta.
        m_theta.value = std::fabs(difazm(m_dirStart.value, m_dirEnd.value));
    } else if (m_calcMethod == 369) {
        const int rot = m_rot.value;
        if (rot != EnumClockwise::cw && rot != EnumClockwise::ccw) return 0;
        const double R = m_radiusStartInfinite ? m_radiusEnd.value : m_radiusStart.value;
        const double length = m_length.value;
        // The radius and length are divisors below: a zero radius breaks theta, and a zero length
        // makes Y / X and the tangent undefined.
        if (isZero(R) || isZero(length) || (arcToArc && isZero(m_radiusEnd.value))) {
            if (status) *status = 0;
            return 0;
        }
        if (arcToArc) return CalcArcToArc(ps, status);
        // The spiral angle is length / (2R) radians, here in degrees. Length 100 with R = 500
        // gives 0.1 radians, or about 5.730 degrees.
        double theta = length * 90.0 / (kPi * R);
        const double X = SpiralStationX(length, theta, kSeriesTerms);
        const double Y = SpiralStationY(length, theta, kSeriesTerms);
        double deflection = std::atan(Y / X) * 180.0 / kPi;
        // Distance from the zero-curvature end along its tangent to the PI. With the numbers
        // above: 99.900 - 3.331 / tan(5.730) = about 66.70.
        const double longTangent = X - Y / std::tan(theta * kPi / 180.0);
        const double chord = std::sqrt(X * X + Y * Y);
        // The angle from the tangent to the chord was found at the zero-curvature end. On an exit
        // spiral the start is the other end, where the chord makes the rest of the angle: 5.730 -
        // 1.910 = 3.820 degrees.
        if (!m_radiusStartInfinite) deflection = theta - deflection;

        const double dirStart = m_dirStart.value;
        double chordDir;
        double dirEnd;
        if (rot == EnumClockwise::cw) {
            chordDir = dirStart + deflection;
            dirEnd = dirStart + theta;
        } else {
            chordDir = dirStart - deflection;
            dirEnd = dirStart - theta;
        }
        // The design's length and radius are grid values: so are the chord
        // and tangent they give, laid off as they are.
        Pnt newEnd = pe;
        dcalc_trav(&ps, chordDir, chord, &newEnd, 0);
        Pnt newPI = ppi;
        // The long tangent lies at the zero-curvature end: forward from the start on an entry
        // spiral, back from the new end on an exit spiral.
        if (m_radiusStartInfinite)
            dcalc_trav(&ps, dirStart, longTangent, &newPI, 0);
        else
            dcalc_trav(&newEnd, dirEnd + 180.0, longTangent, &newPI, 0);

        m_theta.value = theta;
        m_chord.value = chord;
        m_dirEnd.value = dirEnd;
        // Only northing and easting are written back, so the end and the PI keep their elevations.
        end->setNorthing(newEnd.northing);
        end->setEasting(newEnd.easting);
        m_pi->setNorthing(newPI.northing);
        m_pi->setEasting(newPI.easting);
    } else {
        return 0;
    }
    // From here toXml writes the given values as well as the derived ones, even those that were
    // unset before. X, Y and the long tangent are not stored, so their attributes stay as they
    // were.
    for (auto* flag : {&m_length.has, &m_radiusEnd.has, &m_radiusStart.has, &m_rot.has, &m_spiType.has,
                       &m_chord.has, &m_dirEnd.has, &m_dirStart.has, &m_theta.has, &m_staStart.has})
        *flag = true;
    return 1;
}

// Completes a spiral with two finite radii for CalcSpiral, which has already checked that the
// points exist and that length and radii are not zero. The end comes from the spiral module, the
// PI from crossing the two end tangents.
int Spiral::CalcArcToArc(const Pnt& ps, int* status) {
    // The clothoid's piece from the one radius to the other, laid out from
    // the start along dirStart: any point on that tangent serves as the aim.
    const double length = m_length.value;
    Pnt aim = ps;
    dcalc_trav(&ps, m_dirStart.value, length, &aim, 1);
    const int cw = m_rot.value == EnumClockwise::cw ? 1 : 0;
    if (spiral_calcFromLxmlParams(&ps, &aim, &aim, length, 0, m_radiusStart.value, 0, m_radiusEnd.value, cw, 1) <= 0) {
        if (status) *status = 0;
        return 0;
    }
    Pnt newEnd = ps;
    // spiral_xy is given no spiral, so it relies on the spiral_calcFromLxmlParams call above; keep
    // the two in this order.
    if (!spiral_xy(length, 0.0, &newEnd)) return 0;
    // The turn of a clothoid is its mean curvature times its length.
    const double theta = (1.0 / m_radiusStart.value + 1.0 / m_radiusEnd.value) * length / 2.0 * 180.0 / kPi;
    // For radii 500 and 250 and length 60, theta is (0.002 + 0.004) * 60 / 2 = 0.18 radians, about
    // 10.31 degrees, added for clockwise and subtracted otherwise.
    const double dirEnd = m_dirStart.value + (cw ? theta : -theta);
    Pnt newPI = ps;
    if (intersect(&ps, &newEnd, 1, &newPI, nullptr, m_dirStart.value, dirEnd) == 0) return 0;
    m_theta.value = theta;
    m_chord.value = dist(&ps, &newEnd, 1);
    m_dirEnd.value = dirEnd;
    getEnd()->setNorthing(newEnd.northing);
    getEnd()->setEasting(newEnd.easting);
    m_pi->setNorthing(newPI.northing);
    m_pi->setEasting(newPI.easting);
    for (auto* flag : {&m_length.has, &m_radiusEnd.has, &m_radiusStart.has, &m_rot.has, &m_spiType.has,
                       &m_chord.has, &m_dirEnd.has, &m_dirStart.has, &m_theta.has, &m_staStart.has})
        *flag = true;
    return 1;
}

// Brings chord, directions and theta into line with the points as they stand, by one run of method
// 15, then restores the method. If a point is missing or undefined, the old values remain.
void Spiral::Validate() {
    const unsigned int method = m_calcMethod;
    m_calcMethod = 15;
    CalcSpiral(nullptr);
    m_calcMethod = method;
}

// Moves the start to point, when one is given, and lays the spiral out again from there with its
// length and radii. direction counts only when flag is 1; otherwise the held start direction is
// used. The end and the PI must already exist for CalcSpiral to move them.
void Spiral::UpdateStart(PointType* point, double direction, int flag) {
    const unsigned int method = m_calcMethod;
    if (point) {
        if (!getStart()) setStart(new Start());
        getStart()->setEasting(point->getEasting());
        getStart()->setNorthing(point->getNorthing());
        getStart()->setElevation(point->getElevation());
    }
    if (flag == 1) setDirStart(direction);
    m_calcMethod = 369;
    int status = 1;
    CalcSpiral(&status);
    m_calcMethod = method;
}

// ---- Points along the spiral and back

int Spiral::getPntAtDistanceOffset(Pnt* pnt, double distance, double offset) {
    if (!pnt || !getStart() || !getEnd() || !m_pi) return 0;
    Pnt ps, pe, ppi;
    getStart()->getPnt(ps);
    getEnd()->getPnt(pe);
    m_pi->getPnt(ppi);
    // The spiral module lays off ground distances (multiplied by the scale
    // factor onto the grid); the design's length, radii, distance along and
    // offset are grid values: given to it divided by the factor, they come
    // out as the design's spiral.
    const double k = cogo_jobScale();
    // This call must come before spiral_xy, which works on the spiral set up here. With a factor
    // of 0.9996, a length of 100 is passed as about 100.04 and comes back as 100 on the grid.
    if (spiral_calcFromLxmlParams(&ps, &ppi, &pe, m_length.value / k, m_radiusStartInfinite ? 1 : 0,
                                  m_radiusStart.value / k, m_radiusEndInfinite ? 1 : 0, m_radiusEnd.value / k,
                                  m_rot.value == EnumClockwise::cw ? 1 : 0,
                                  m_spiType.value == EnumSpiralType::clothoid ? 1 : 0) <= 0)
        return 0;
    Pnt q;
    if (!spiral_xy(distance / k, offset / k, &q)) return 0;
    pnt->easting = q.easting;
    pnt->northing = q.northing;
    pnt->elevation = q.elevation;
    // pnt is filled either way. On a spiral of length 100, a distance of 100.0005 returns 1 and
    // 100.01 returns 0.
    return distance < m_length.value + kEndTolerance ? 1 : 0;
}

// Samples the spiral from lo up to but not including hi, measuring t from the tangent end T along
// azimuth azT, and leaves the sample nearest to p in best and q. The caller passes a fresh best,
// as an earlier result would compete with these samples.
void Spiral::Iterate(const Pnt& T, double azT, double R, const Pnt& p, double lo, double hi, double step,
                     Nearest& best, Pnt& q) const {
    const double length = m_length.value;
    // Bounded, whatever the range and step.
    const long long samples = static_cast<long long>(std::ceil((hi - lo) / step));
    for (long long k = 0; k < samples && k < 100000; ++k) {
        const double t = lo + static_cast<double>(k) * step;
        // Rounding in lo + k * step can reach hi before the sample count is used up.
        if (!(t < hi)) break;
        // At t = 0 the sample is T itself (the formulas below divide by t).
        Pnt Q = T;
        if (t > 0.0) {
            // Curvature grows evenly from T, so the radius at t is R * length / t. With R = 500
            // and length 100, t = 50 has radius 1000 and an angle of about 1.43 degrees, a quarter
            // of the full 5.73.
            const double A = R * length / t;
            const double thetaT = t * 90.0 / (kPi * A);
            const double X = SpiralStationX(t, thetaT, kSeriesTerms);
            const double Y = SpiralStationY(t, thetaT, kSeriesTerms);
            double deflection = std::atan(Y / X) * 180.0 / kPi;
            // On an exit spiral T is the end and the samples run backwards, so the curve bends to
            // the opposite side from rot.
            if (!m_radiusStartInfinite) deflection = -deflection;
            double direction = deflection;
            if (m_rot.value == EnumClockwise::cw)
                direction = azT + deflection;
            else if (m_rot.value == EnumClockwise::ccw)
                direction = azT - deflection;
            // The design's grid length and radius give grid offsets.
            dcalc_trav(&T, direction, std::sqrt(X * X + Y * Y), &Q, 0);
        }
        const double d = dist(&p, &Q, 0);
        // The strict comparison keeps the sample nearer to T when two are equally far away.
        if (!best.found || d < best.d) {
            best.found = true;
            best.d = d;
            best.t = t;
            q = Q;
        }
    }
}

// Finds the place on the spiral nearest to a plan point. Returns 0 and leaves distance and offset
// unchanged when the spiral is incomplete or the point lies outside the area its normals cover.
// With one infinite radius it narrows a sampled search step by step; between two arcs it asks the
// spiral module.
int Spiral::getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) {
    if (m_radiusStartInfinite && m_radiusEndInfinite) return 0;
    if (!m_radiusStartInfinite && !m_radiusEndInfinite) {
        // Between two arcs: the computation library's spiral, found along
        // its own length.
        if (!getStart() || !getEnd() || !m_pi) return 0;
        Pnt ps, pe, ppi;
        getStart()->getPnt(ps);
        getEnd()->getPnt(pe);
        m_pi->getPnt(ppi);
        if (spiral_calcFromLxmlParams(&ps, &ppi, &pe, m_length.value, 0, m_radiusStart.value, 0, m_radiusEnd.value,
                                      m_rot.value == EnumClockwise::cw ? 1 : 0,
                                      m_spiType.value == EnumSpiralType::clothoid ? 1 : 0) <= 0)
            return 0;
        Pnt p;
        p.SetCoords(easting, northing, 0.0);
        double d = 0.0, o = 0.0;
        if (!spiral_distAlongAndOff(1, &p, &d, &o)) return 0;
        distance = d;
        offset = o;
        return 1;
    }
    const double length = m_length.value;
    if (length == 0.0) return 0;
    if (m_radiusStart.value == 0.0 && m_radiusEnd.value == 0.0) return 0;
    if (!getStart() || !getEnd() || !m_pi) return 0;
    const double R = m_radiusStartInfinite ? m_radiusEnd.value : m_radiusStart.value;
    // A zero finite radius would put every sample at infinity.
    if (isZero(R)) return 0;

    Pnt ps, pe, ppi;
    getStart()->getPnt(ps);
    getEnd()->getPnt(pe);
    m_pi->getPnt(ppi);
    // T is the end with zero curvature, C the end that meets the curve. The search runs from T
    // whichever way the spiral is travelled.
    const Pnt& T = m_radiusStartInfinite ? ps : pe;
    const Pnt& C = m_radiusStartInfinite ? pe : ps;
    const double azT = azm(&T, &ppi);
    const double azC = azm(&C, &ppi);
    Pnt K;
    // K is where the normals at both ends cross. Without a crossing there is no fan to test
    // against and no side for the offset's sign.
    if (intersect(&T, &C, 1, &K, nullptr, azT + 90.0, azC + 90.0) == 0) return 0;

    Pnt P;
    P.SetCoords(easting, northing, 0.0);
    const double a1 = std::fabs(shrtang(&T, &K, &C));
    const double a2 = std::fabs(shrtang(&T, &K, &P));
    const double a3 = std::fabs(shrtang(&C, &K, &P));
    // Inside the fan the two partial angles add up to the whole. For a fan of 6 degrees, a point
    // 0.5 outside gives 0.5 + 6.5 = 7, a gap of 1, and passes; 1.5 outside gives a gap of 3 and
    // fails. Written with a negation so that a NaN fails too.
    if (!(std::fabs(a1 - (a2 + a3)) < kFanTolerance)) return 0;

    double lo = kSearchStart;
    double hi = length;
    Nearest best;
    Pnt q;
    // Each pass searches one step either side of the last best sample. On a length of 250, the
    // first pass tries 0, 100 and 200; if 200 is nearest, the next covers 100 to 250 in steps of
    // 10. best is reset so that q and t come from the finer pass.
    for (double step : kSearchSteps) {
        best = Nearest();
        Iterate(T, azT, R, P, lo, hi, step, best, q);
        if (!best.found) return 0;
        lo = best.t - step;
        if (lo <= 0.0) lo = kSearchStart;
        hi = best.t + step;
        if (hi > length) hi = length;
    }

    // K lies on the inside of the turn, right of travel for clockwise and left for
    // counterclockwise. Comparing its distances to the point and to the spiral tells the side, and
    // the signs make an offset to the right positive in both cases.
    const double D1 = dist(&K, &P, 1);
    const double D2 = dist(&K, &q, 1);
    double off = best.d;
    if (m_rot.value == EnumClockwise::cw)
        off = D1 > D2 ? -best.d : best.d;
    else if (m_rot.value == EnumClockwise::ccw)
        off = D1 > D2 ? best.d : -best.d;
    offset = off;
    // An exit spiral was searched from its end, so the distance is turned round: t = 30 on a
    // length of 100 is 70 from the start.
    distance = m_radiusStartInfinite ? best.t : length - best.t;
    return 1;
}

int Spiral::getIntersect(Pnt*, double, Pnt*, Pnt*) { return 0; }

// ---- Reading

void Spiral::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"OID", text)) setOID(text);
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    int code = 0;
    if (xmlread::word<EnumClockwise>(atts, L"rot", code) && code > 0) setRot(code);
    if (xmlread::word<EnumSpiralType>(atts, L"spiType", code) && code > 0) setSpiType(code);

    struct Radius {
        const wchar_t* name;
        void (Spiral::*setInfinite)(bool);
        void (Spiral::*setValue)(double);
    };
    const Radius radii[] = {{L"radiusStart", &Spiral::setRadiusStartInfinite, &Spiral::setRadiusStart},
                            {L"radiusEnd", &Spiral::setRadiusEndInfinite, &Spiral::setRadiusEnd}};
    for (const Radius& r : radii) {
        if (!xmlread::text(atts, r.name, text)) continue;
        // The text is tested before any number is read, because an infinite radius has no number
        // to store. A finite one must lower the mark, since a new spiral begins with an infinite
        // start radius: 500 at the start and INF at the end needs both marks changed.
        if (text == L"INF" || text == L"-INF") {
            (this->*r.setInfinite)(true);
            continue;
        }
        (this->*r.setInfinite)(false);
        double value = 0.0;
        if (xmlread::real(atts, r.name, value)) (this->*r.setValue)(value);
    }

    struct Number {
        const wchar_t* name;
        Flagged<double> Spiral::*field;
    };
    const Number numbers[] = {{L"length", &Spiral::m_length},   {L"chord", &Spiral::m_chord},
                              {L"constant", &Spiral::m_constant}, {L"dirEnd", &Spiral::m_dirEnd},
                              {L"dirStart", &Spiral::m_dirStart}, {L"theta", &Spiral::m_theta},
                              {L"totalY", &Spiral::m_totalY},     {L"totalX", &Spiral::m_totalX},
                              {L"staStart", &Spiral::m_staStart}, {L"tanLong", &Spiral::m_tanLong},
                              {L"tanShort", &Spiral::m_tanShort}};
    // An attribute that is absent or not a number leaves its field and flag as they were.
    for (const Number& n : numbers) {
        double value = 0.0;
        if (xmlread::real(atts, n.name, value)) (this->*n.field).set(value);
    }
    if (xmlread::word<EnumStateType>(atts, L"state", code) && code > 0) setState(code);

    // Creates the 3D segment without a name, and only when it is wanted and not yet loaded.
    if (loadNDC() && !isLoadedNDC()) CreateNDCSegment(nullptr);
}
