#include "app/project/SpiralKV.h"

#include <algorithm>
#include <cmath>

#include "app/mapview/NDCModel.h"
#include "app/project/DesignSegment.h"
#include "app/project/DesignSettings.h"
#include "app/project/ProjectStrings.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_tolerance.h"
#include "compute/spiral.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/XmlAttrRead.h"
#include "ui/CLoadStr.h"

namespace {
// Offset (job units) of the second point that gives the spiral's normal.
constexpr double kNormalLength = 100.0;
}  // namespace

SpiralKV::SpiralKV(Object* parent) : Spiral(parent) {}

SpiralKV::SpiralKV(const Spiral* other) : Spiral(other) {}

SpiralKV::~SpiralKV() = default;

void SpiralKV::getHUDInfo(CString& info)
{
    Object::getHUDInfo(info);
    info += CString(CLoadStr(IDS_HUD_SPIRAL));
}

int SpiralKV::getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing)
{
    const double length = getLength();
    if ((radiusStartIsInfinite() && radiusEndIsInfinite()) || length <= 0.0 || !getStart() || !getEnd() ||
        !getPI())
        return 0;
    Pnt s, e;
    getStart()->getPnt(s);
    getEnd()->getPnt(e);
    const double chord = std::hypot(e.easting - s.easting, e.northing - s.northing);
    if (chord <= 0.0)
        return 0;
    // Start on the chord, then move along the spiral by the point's distance
    // along the tangent until that distance vanishes. Each step shrinks the
    // error by about offset x curvature, far below 1 for any offset a road
    // meets. The residual is formed from grid coordinates, so it settles only
    // to their resolution: at millions of metres or feet that is far coarser
    // than a fixed tiny tolerance, and the search would never end.
    const double tolerance =
        cogo_searchTolerance(cogo_coordMagnitude({s.easting, s.northing, e.easting, e.northing, easting, northing}));
    double t = ((easting - s.easting) * (e.easting - s.easting) + (northing - s.northing) * (e.northing - s.northing)) /
               chord * (length / chord);
    Pnt p, q;
    for (int i = 0; i < COGO_MAX_SEARCH_STEPS; ++i) {
        if (t < -length || t > 2.0 * length)
            return 0;
        if (!Spiral::getPntAtDistanceOffset(&p, t, 0.0) && t < length)
            return 0;
        // The normal from a point a long way out, so that the rounding of
        // the grid coordinates hardly turns it.
        Spiral::getPntAtDistanceOffset(&q, t, kNormalLength);
        const double ne = (q.easting - p.easting) / kNormalLength, nn = (q.northing - p.northing) / kNormalLength;
        const double te = -nn, tn = ne;
        const double de = easting - p.easting, dn = northing - p.northing;
        const double along = de * te + dn * tn;
        if (std::fabs(along) <= tolerance) {
            distance = t;
            offset = de * ne + dn * nn;
            return 1;
        }
        t += along;
    }
    // Did not settle: no station rather than a wrong one.
    return 0;
}

std::vector<Pnt> SpiralKV::SeriesPolyline(int n) const
{
    std::vector<Pnt> out;
    const double length = getLength();
    if ((radiusStartIsInfinite() && radiusEndIsInfinite()) || length == 0.0 ||
        (getRadiusStart() == 0.0 && getRadiusEnd() == 0.0))
        return out;
    if (!getStart() || !getEnd() || !getPI() || n < 1)
        return out;
    Pnt s, e, pi;
    getStart()->getPnt(s);
    getEnd()->getPnt(e);
    getPI()->getPnt(pi);
    if (!radiusStartIsInfinite() && !radiusEndIsInfinite()) {
        // Between two arcs there is no tangent end to run the series from:
        // the vertices are the spiral's own points along its length.
        if (spiral_calcFromLxmlParams(&s, &pi, &e, length, 0, getRadiusStart(), 0, getRadiusEnd(),
                                      getRot() == EnumClockwise::cw ? 1 : 0,
                                      getSpiType() == EnumSpiralType::clothoid ? 1 : 0) <= 0)
            return out;
        for (int i = 0; i <= n; ++i) {
            Pnt v = s;
            if (spiral_xy(length * i / n, 0.0, &v))
                out.push_back(v);
        }
        return out;
    }
    const bool fromStart = radiusStartIsInfinite();
    const Pnt& tangentEnd = fromStart ? s : e;
    const double R = fromStart ? getRadiusEnd() : getRadiusStart();
    const double T = azm(&tangentEnd, &pi);
    constexpr double kPi = 3.1415926535898;
    const double step = length / n;
    out.push_back(tangentEnd);
    for (int i = 1; i < n + 1; ++i) {
        const double l = step * i;
        if (!(l < length - step / 2.0))
            break;
        const double theta = 90.0 * l * l / (kPi * R * length);
        const double x = SpiralStationX(l, theta, 8);
        const double y = SpiralStationY(l, theta, 8);
        double deflection = std::atan(y / x) * 180.0 / kPi;
        if (!fromStart)
            deflection = -deflection;
        const double chord = std::sqrt(x * x + y * y);
        const double az = getRot() == EnumClockwise::cw ? T + deflection : T - deflection;
        Pnt v = tangentEnd;
        dcalc_trav(&tangentEnd, az, chord, &v, 0);
        out.push_back(v);
    }
    out.push_back(fromStart ? e : s);
    return out;
}

void SpiralKV::DrawGeometry()
{
    DrawPolyline(SeriesPolyline(DesignViewRes()));
}

void SpiralKV::DrawInSegment()
{
    if (!getStart() || !getPI() || !getEnd())
        return;
    DesignSegment segment(*this, true);
    if (segment.IsOpen())
        DrawGeometry();
}

void SpiralKV::OnEndElement()
{
    if (loadCache())
        setCache();
    // The directions, spiral angle and chord a file gives are its
    // designer's exact values; worked out again from its points, which a
    // file rounds (four decimals are common), they would change, kink the
    // joints by the rounding and be written back changed. Only what the file
    // leaves out is taken from the points.
    struct Given {
        bool (Spiral::*has)() const;
        double (Spiral::*get)() const;
        void (Spiral::*set)(double);
        bool was = false;
        double value = 0.0;
    } given[] = {{&Spiral::hasValue_DirStart, &Spiral::getDirStart, &Spiral::setDirStart},
                 {&Spiral::hasValue_DirEnd, &Spiral::getDirEnd, &Spiral::setDirEnd},
                 {&Spiral::hasValue_Theta, &Spiral::getTheta, &Spiral::setTheta},
                 {&Spiral::hasValue_Chord, &Spiral::getChord, &Spiral::setChord}};
    for (Given& g : given) {
        g.was = (this->*g.has)();
        g.value = (this->*g.get)();
    }
    // Completing marks the start station set; a file that gives none
    // leaves it to the road.
    const bool hadStation = hasValue_StaStart();
    Validate();
    for (const Given& g : given)
        if (g.was)
            (this->*g.set)(g.value);
    if (!hadStation)
        resetValue_StaStart();
    CheckReading(given[2].was);
    if (loadNDC() && !isLoadedNDC()) {
        DrawInSegment();
        setNDC();
    }
}

void SpiralKV::OnStartElement(const XML_Char** atts)
{
    Spiral::OnStartElement(atts);
    xmlread::text(atts, L"spiType", m_fileType);
    xmlread::text(atts, L"radiusStart", m_fileRadius[0]);
    xmlread::text(atts, L"radiusEnd", m_fileRadius[1]);
    xmlread::text(atts, L"length", m_fileLength);
}

void SpiralKV::CheckReading(bool thetaGiven)
{
    using designtext::Format;
    reading.Clear();
    if (!hasValue_SpiType() || getSpiType() != EnumSpiralType::clothoid) {
        reading.refused = Format(IDS_READ_SPIRAL_TYPE, {m_fileType.IsEmpty() ? CString(L"\"\"") : m_fileType});
        return;
    }
    if (!hasValue_Rot() || (getRot() != EnumClockwise::cw && getRot() != EnumClockwise::ccw)) {
        reading.refused = Format(IDS_READ_NO_ROTATION, {});
        return;
    }
    if (radiusStartIsInfinite() && radiusEndIsInfinite()) {
        reading.refused = Format(IDS_READ_SPIRAL_NO_RADIUS, {});
        return;
    }
    // A finite radius and the length are sizes a clothoid can have (the
    // model keeps no value that is not a finite number: the file's word
    // names it).
    const struct {
        const wchar_t* name;
        bool infinite, has;
        double value;
        const CString& text;
    } sizes[] = {{L"radiusStart", radiusStartIsInfinite(), hasValue_RadiusStart(), getRadiusStart(), m_fileRadius[0]},
                 {L"radiusEnd", radiusEndIsInfinite(), hasValue_RadiusEnd(), getRadiusEnd(), m_fileRadius[1]},
                 {L"length", false, hasValue_Length(), getLength(), m_fileLength}};
    for (const auto& size : sizes) {
        if (size.infinite)
            continue;
        if (!size.has || !std::isfinite(size.value) || !(size.value > 0.0) || size.value > kLargestDesignSize) {
            reading.refused = Format(IDS_READ_NO_SIZE, {size.name, size.text.IsEmpty() ? designtext::Given(size.value)
                                                                                        : size.text});
            return;
        }
    }
    Pnt s, pi, e;
    if (!PlanPositionOf(getStart(), s) || !PlanPositionOf(getPI(), pi) || !PlanPositionOf(getEnd(), e) || cogoCalc_samePnts(&s, &pi) != 0 ||
        cogoCalc_samePnts(&pi, &e) != 0) {
        reading.refused = Format(IDS_READ_SPIRAL_NO_POINTS, {});
        return;
    }
    const double sense = getRot() == EnumClockwise::cw ? 1.0 : -1.0;
    const double turn = difazm(azm(&s, &pi), azm(&pi, &e));
    const double length = getLength();
    const double k1 = radiusStartIsInfinite() ? 0.0 : 1.0 / getRadiusStart();
    const double k2 = radiusEndIsInfinite() ? 0.0 : 1.0 / getRadiusEnd();
    // A clothoid turns by its mean curvature times its length.
    const double theta = (k1 + k2) * length / 2.0 * 180.0 / M_PI;
    if (turn * sense < 0.0 && std::fabs(turn) > 1e-9) {
        reading.refused = Format(IDS_READ_SPIRAL_TURNS_AGAINST, {});
        return;
    }
    // The clothoid the computation lays out, against the file's points: it
    // is placed from its tangent end (its start between two arcs), so the
    // other end shows what does not agree.
    Pnt at0 = s, atL = e;
    if (!Spiral::getPntAtDistanceOffset(&at0, 0.0, 0.0) || !Spiral::getPntAtDistanceOffset(&atL, length, 0.0)) {
        reading.refused = Format(IDS_READ_SPIRAL_NO_POINTS, {});
        return;
    }
    double q = 0.0;
    for (const Pnt* p : {&s, &pi, &e})
        q = std::max({q, cogo_givenResolution(p->easting), cogo_givenResolution(p->northing)});
    const double u = 4.0 * q;
    const double tangent = std::min(dist(&s, &pi, 1), dist(&pi, &e, 1));
    const double spread = 2.0 * u + length * 2.0 * u / std::max(tangent, q);
    const double off = std::max(dist(&at0, &s, 1), dist(&atL, &e, 1));
    if (off > spread)
        reading.told.push_back(Format(IDS_READ_SPIRAL_END_OFF, {designtext::Length(off)}));
    // The file's spiral angle (a size, as a curve's delta).
    if (thetaGiven &&
        std::fabs(std::fabs(getTheta()) - theta) > spread / std::max(length, q) * 180.0 / M_PI + cogo_givenResolution(getTheta()))
        reading.told.push_back(
            Format(IDS_READ_SIZE_DIFFERS, {L"theta", designtext::Given(getTheta()), designtext::Angle(theta)}));
}
