// A curve read from a LandXML file, completed from what the file gives of
// it. The schema lets a curve carry any three of its start, centre, end and
// PI, with or without its radius, length, chord and delta; so a curve may
// come with no centre (start, PI, end), or with two points and one of its
// sizes, or with its start, start direction and two sizes. Whatever it
// comes with is turned into its start, centre and end, from which the curve
// is solved; a size the file also gives is then checked against that
// geometry, and one that differs beyond what the file's rounding explains is
// told. A curve that cannot be completed is refused with its reason: it has
// no geometry, never a length of 0.
#include <algorithm>
#include <cmath>

#include "app/project/CurveKV.h"
#include "app/project/DesignReading.h"
#include "app/project/ProjectStrings.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"
#include "compute/cogo_intersect.h"
#include "compute/cogo_tolerance.h"
#include "compute/crds.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"

namespace {

constexpr int kGround = 1;
constexpr double kLargestRadius = kLargestDesignSize;
// A turn below this (degrees) is no turn: the tangents run on as one line.
constexpr double kNoTurn = 1e-9;
// How many times the rounding of the file's coordinates a size or a place
// worked out from them may be off.
constexpr double kRoundings = 4.0;

// X mirrored in the line through A along azimuth az (degrees), grid.
Pnt Mirrored(const Pnt& A, double az, const Pnt& X)
{
    Pnt out = X;
    const double d = dist(&A, &X, 0);
    dcalc_trav(&A, 2.0 * az - azm(&A, &X), d, &out, 0);
    return out;
}

// The turn (degrees, 0 to 360) of a chord c of a circle of radius R, the
// short way, and of the arc of length L over chord c (bisection: the ratio
// chord / length falls from 1 at no turn to 0 at a whole circle).
double TurnOfChordAndLength(double c, double L)
{
    const double want = c / L;
    double lo = 0.0, hi = 2.0 * COGO_PI;
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = (lo + hi) / 2.0;
        const double ratio = mid > 0.0 ? std::sin(mid / 2.0) / (mid / 2.0) : 1.0;
        if (ratio > want)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0 / COGO_DEG2RAD;
}

// Creates the point of the curve's slot when it has none and places it.
template <class P, class Setter>
void Place(P*& held, Setter set, Curve& curve, const Pnt& at)
{
    if (!held) {
        held = new P();
        (curve.*set)(held);
    }
    held->setEasting(at.easting);
    held->setNorthing(at.northing);
}

}  // namespace

void CurveKV::CompleteFromFile()
{
    using designtext::Format;
    using designtext::Given;
    reading.Clear();
    directionSpread = 0.0;
    const int rot = getRot();
    if (!hasValue_Rot() || (rot != EnumClockwise::cw && rot != EnumClockwise::ccw)) {
        reading.refused = Format(IDS_READ_NO_ROTATION, {});
        return;
    }
    const double sense = rot == EnumClockwise::cw ? 1.0 : -1.0;

    // The sizes the file gives: each one a size an arc can have.
    struct Size {
        const wchar_t* name;
        bool has;
        double value;
    };
    const Size sizes[] = {{L"radius", hasValue_Radius(), getRadius()},
                          {L"length", hasValue_Length(), hasValue_Length() ? getLength() : 0.0},
                          {L"chord", hasValue_Chord(), getChord()},
                          {L"delta", hasValue_Delta(), getDelta()},
                          {L"tangent", hasValue_Tangent(), getTangent()}};
    for (const Size& s : sizes) {
        if (!s.has)
            continue;
        const bool angle = CString(s.name) == L"delta";
        if (!std::isfinite(s.value) || !(s.value > 0.0) || (angle && s.value >= 360.0) ||
            (!angle && s.value > kLargestRadius)) {
            reading.refused = Format(IDS_READ_NO_SIZE, {s.name, Given(s.value)});
            return;
        }
    }
    // The file's directions, checked as its sizes are.
    const Size dirs[] = {{L"dirStart", hasValue_DirStart() && std::isfinite(getDirStart()), getDirStart()},
                         {L"dirEnd", hasValue_DirEnd() && std::isfinite(getDirEnd()), getDirEnd()}};
    const bool hasR = sizes[0].has, hasL = sizes[1].has, hasC = sizes[2].has, hasD = sizes[3].has;
    const double givenR = sizes[0].value, givenL = sizes[1].value, givenC = sizes[2].value, givenD = sizes[3].value;

    Pnt S, C, E, P;
    const bool hasS = PlanPositionOf(getStart(), S), hasCe = PlanPositionOf(getCenter(), C), hasE = PlanPositionOf(getEnd(), E),
               hasP = PlanPositionOf(getPI(), P);
    givenPoints = (hasS ? kGivenStart : 0u) | (hasCe ? kGivenCenter : 0u) | (hasE ? kGivenEnd : 0u) |
                  (hasP ? kGivenPI : 0u);
    // Solving marks every size set, the start station among them; a file
    // that gives no start station leaves it to the road.
    const bool hadStation = hasValue_StaStart();
    const double station = getStaStart();
    struct StationBack {
        CurveKV& curve;
        bool had;
        double value;
        ~StationBack()
        {
            if (had)
                curve.setStaStart(value);
            else
                curve.resetValue_StaStart();
        }
    } stationBack{*this, hadStation, station};
    // The rounding of the file's own coordinates: the coarsest of them.
    double q = 0.0;
    for (const auto& [has, p] : {std::pair{hasS, &S}, {hasCe, &C}, {hasE, &E}, {hasP, &P}})
        if (has)
            q = std::max({q, cogo_givenResolution(p->easting), cogo_givenResolution(p->northing)});
    const double u = kRoundings * q;

    const int ends = (hasS ? 1 : 0) + (hasCe ? 1 : 0) + (hasE ? 1 : 0);
    bool piUsed = false;
    if (ends == 3) {
        // Solved from its three points below.
    } else if (ends == 2 && hasP) {
        piUsed = true;
        if (hasS && hasE) {
            // Its tangents meet at the PI: the centre lies square to both.
            const double a1 = azm(&S, &P), a2 = azm(&P, &E);
            const double turn = difazm(a1, a2);
            if (std::fabs(turn) < kNoTurn || cogoCalc_samePnts(&S, &P) != 0 || cogoCalc_samePnts(&P, &E) != 0) {
                reading.refused = Format(IDS_READ_CURVE_NO_TURN, {});
                return;
            }
            if ((turn > 0.0) != (sense > 0.0)) {
                reading.refused = Format(IDS_READ_CURVE_TURNS_AGAINST, {});
                return;
            }
            const double t1 = dist(&S, &P, kGround), t2 = dist(&P, &E, kGround);
            if (std::fabs(t1 - t2) > 2.0 * u) {
                reading.refused = Format(IDS_READ_CURVE_UNEQUAL_TANGENTS,
                                         {designtext::Length(t1), designtext::Length(t2)});
                return;
            }
            if (intersect(&S, &E, 1, &C, nullptr, a1 + 90.0 * sense, a2 + 90.0 * sense) == 0) {
                reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
                return;
            }
        } else {
            // A point of its circle and the PI: the other end is that point
            // mirrored in the line from the centre to the PI, once the PI is
            // seen to lie on its tangent there.
            const Pnt& A = hasS ? S : E;
            const double R = dist(&C, &A, kGround), t = dist(&A, &P, kGround);
            const double tangentAz = azm(&C, &A) + 90.0 * sense;
            const double along = hasS ? azm(&A, &P) : azm(&P, &A);
            const double off = std::fabs(difazm(tangentAz, along)) * COGO_DEG2RAD;
            if (!(R > 0.0) || !(t > 0.0) || off * std::min(R, t) > u) {
                reading.refused = Format(hasS ? IDS_READ_CURVE_PI_OFF_START : IDS_READ_CURVE_PI_OFF_END, {});
                return;
            }
            const Pnt other = Mirrored(C, azm(&C, &P), A);
            (hasS ? E : S) = other;
        }
    } else if (ends == 2) {
        if (hasS && hasE) {
            // The chord and the turn it spans give the centre.
            const double c = dist(&S, &E, kGround), chordAz = azm(&S, &E);
            // The turn from the chord c and the sizes, each as given or moved
            // by its rounding: how far off the rounding may turn the tangents.
            const auto turnOf = [&](double chord, double dR, double dL, double dD) {
                if (hasD)
                    return givenD + dD;
                if (hasL && hasR)
                    return (givenL + dL) / (givenR + dR) / COGO_DEG2RAD;
                if (hasR && 2.0 * (givenR + dR) >= chord)
                    return 2.0 * std::asin(chord / (2.0 * (givenR + dR))) / COGO_DEG2RAD;
                if (dirs[0].has)
                    return 2.0 * sense * difazm(dirs[0].value, chordAz);
                if (dirs[1].has)
                    return 2.0 * sense * difazm(chordAz, dirs[1].value);
                if (hasL && givenL + dL > chord)
                    return TurnOfChordAndLength(chord, givenL + dL);
                return 0.0;
            };
            const double turn = turnOf(c, 0.0, 0.0, 0.0);
            const double moved = std::max({std::fabs(turnOf(c + u, 0.0, 0.0, 0.0) - turn),
                                           std::fabs(turnOf(c, cogo_givenResolution(givenR), 0.0, 0.0) - turn),
                                           std::fabs(turnOf(c, 0.0, cogo_givenResolution(givenL), 0.0) - turn),
                                           std::fabs(turnOf(c, 0.0, 0.0, cogo_givenResolution(givenD)) - turn)});
            if (std::isfinite(moved))
                directionSpread = moved / 2.0;
            if (!(c > 0.0) || !(turn > kNoTurn) || !(turn < 360.0)) {
                reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
                return;
            }
            const double R = c / (2.0 * std::sin(turn * COGO_DEG2RAD / 2.0));
            dcalc_trav(&S, chordAz + sense * (90.0 - turn / 2.0), R, &C, kGround);
        } else {
            // The centre and one end: the turn from the sizes.
            const Pnt& A = hasS ? S : E;
            const double R = dist(&C, &A, kGround);
            double turn = 0.0;
            if (hasD)
                turn = givenD;
            else if (hasL && R > 0.0)
                turn = givenL / R / COGO_DEG2RAD;
            else if (hasC && R > 0.0 && givenC <= 2.0 * R)
                turn = 2.0 * std::asin(givenC / (2.0 * R)) / COGO_DEG2RAD;
            if (!(R > 0.0) || !(turn > kNoTurn) || !(turn < 360.0)) {
                reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
                return;
            }
            // The worked-out end turns by what the rounding moves the turn.
            if (hasL && !hasD)
                directionSpread = (cogo_givenResolution(givenL) + givenL * u / R) / R / COGO_DEG2RAD;
            else if (hasC && !hasD)
                directionSpread = 2.0 * (cogo_givenResolution(givenC) + u) / (R * std::cos(turn * COGO_DEG2RAD / 2.0)) /
                                  COGO_DEG2RAD;
            else
                directionSpread = cogo_givenResolution(givenD);
            Pnt other = A;
            dcalc_trav(&C, azm(&C, &A) + (hasS ? sense : -sense) * turn, R, &other, kGround);
            (hasS ? E : S) = other;
        }
    } else if (hasS && dirs[0].has) {
        // Laid out from its start along its start direction by two sizes.
        unsigned method = 0;
        if (hasR && hasL)
            method = 2105;
        else if (hasR && hasD)
            method = 3097;
        else if (hasR && hasC)
            method = 2137;
        else if (hasL && hasD)
            method = 3113;
        else if (hasC && hasD)
            method = 3145;
        if (!method) {
            reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
            return;
        }
        Center* centre = getCenter();
        End* end = getEnd();
        POI* pi = getPI();
        const bool hadCentre = centre, hadEnd = end, hadPI = pi;
        Place(centre, &Curve::setCenter, *this, S);
        Place(end, &Curve::setEnd, *this, S);
        Place(pi, &Curve::setPI, *this, S);
        const unsigned saved = GetCalcMethod();
        SetCalcMethod(method);
        const int solved = CalcCurv();
        SetCalcMethod(saved);
        if (!solved || !PlanPositionOf(getCenter(), C) || !PlanPositionOf(getEnd(), E)) {
            // Nothing the file did not give stays with the refused curve.
            if (!hadCentre) {
                delete getCenter();
                setCenter(nullptr);
            }
            if (!hadEnd) {
                delete getEnd();
                setEnd(nullptr);
            }
            if (!hadPI) {
                delete getPI();
                setPI(nullptr);
            }
            reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
            return;
        }
        piUsed = true;
    } else {
        reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
        return;
    }

    // The three points the curve is solved from.
    Start* start = getStart();
    Center* centre = getCenter();
    End* end = getEnd();
    Place(start, &Curve::setStart, *this, S);
    Place(centre, &Curve::setCenter, *this, C);
    Place(end, &Curve::setEnd, *this, E);
    // The sizes are worked out anew from the points.
    for (void (Curve::*reset)() : {&Curve::resetValue_Radius, &Curve::resetValue_Length, &Curve::resetValue_Chord,
                                   &Curve::resetValue_Delta, &Curve::resetValue_Tangent})
        (this->*reset)();
    Validate();
    const double R = getRadius(), turn = getDelta(), c = getChord();
    if (!hasValue_Length() || !(getLength() > 0.0) || !std::isfinite(getLength()) || !(R > 0.0) ||
        R > kLargestRadius) {
        reading.refused = Format(IDS_READ_CURVE_NOT_FIXED, {});
        return;
    }

    // What the file gives beside the geometry, checked against it.
    if (ends == 3) {
        const double off = std::fabs(dist(&C, &E, kGround) - R);
        if (off > 2.0 * u)
            reading.told.push_back(Format(IDS_READ_CURVE_END_OFF_CIRCLE, {designtext::Length(off)}));
    }
    if (hasP && !piUsed) {
        Pnt meet = S;
        dcalc_trav(&S, getDirStart(), getTangent(), &meet, kGround);
        const double off = dist(&meet, &P, kGround);
        if (off > 2.0 * u + kRoundings * cogo_givenResolution(getTangent()))
            reading.told.push_back(Format(IDS_READ_CURVE_PI_OFF, {designtext::Length(off)}));
    }
    const double rad = turn * COGO_DEG2RAD;
    const double span = std::max(std::min(R, c), q);
    struct Check {
        const Size& size;
        double computed;
        double spread;  // what the points' rounding moves it by
        bool angle;
    } checks[] = {{sizes[0], R, 2.0 * u, false},
                  {sizes[1], getLength(), u * (2.0 + rad), false},
                  {sizes[2], c, 2.0 * u, false},
                  {sizes[3], turn, 2.0 * u / span / COGO_DEG2RAD, true},
                  {sizes[4], getTangent(), u * (2.0 + 1.0 / std::pow(std::cos(rad / 2.0), 2.0)), false}};
    // A size or direction the geometry bears out is kept as the file gave
    // it, so that the job is written back as it was read; one it does not
    // is told, and the geometry's stands.
    void (Curve::*const setSize[])(double) = {&Curve::setRadius, &Curve::setLength, &Curve::setChord,
                                              &Curve::setDelta, &Curve::setTangent};
    for (size_t i = 0; i < std::size(checks); ++i) {
        const Check& k = checks[i];
        if (!k.size.has)
            continue;
        const double off = std::fabs(k.size.value - k.computed);
        if (off > k.spread + cogo_givenResolution(k.size.value))
            reading.told.push_back(Format(IDS_READ_SIZE_DIFFERS,
                                          {k.size.name, Given(k.size.value),
                                           k.angle ? designtext::Angle(k.computed) : designtext::Length(k.computed)}));
        else
            (this->*setSize[i])(k.size.value);
    }
    const double dirSpread = 2.0 * u / span / COGO_DEG2RAD;
    const double computedDirs[] = {getDirStart(), getDirEnd()};
    void (Curve::*const setDir[])(double) = {&Curve::setDirStart, &Curve::setDirEnd};
    for (size_t i = 0; i < 2; ++i) {
        if (!dirs[i].has)
            continue;
        if (std::fabs(difazm(dirs[i].value, computedDirs[i])) > dirSpread + cogo_givenResolution(dirs[i].value))
            reading.told.push_back(
                Format(IDS_READ_SIZE_DIFFERS, {dirs[i].name, Given(dirs[i].value), designtext::Angle(computedDirs[i])}));
        else
            (this->*setDir[i])(dirs[i].value);
    }
}
