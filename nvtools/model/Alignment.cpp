#include "model/Alignment.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/PointType.h"
#include "model/StaEquation.h"

namespace {
constexpr LandXMLElemType kAlignmentType = 1;
// A station this little before the start still lies on the alignment; a
// station this close to an equation's ahead station is its point.
constexpr double kStartTolerance = 0.0001;
}  // namespace

Alignment::Alignment(Object* parent) : Object(parent), m_staEquations(this), m_superelevations(this) {
    setType(kAlignmentType);
}

Alignment::~Alignment() {
    delete m_start;
    m_start = nullptr;
}

void Alignment::setStart(Start* start) {
    if (start == m_start) return;
    delete m_start;
    m_start = start;
}

void Alignment::CreateNDCSegment(CString) {}

std::vector<Alignment::Stretch> Alignment::Stretches() const {
    // The alignment is read in stretches from one equation's point to the
    // next; along each, the station runs from the one its equation gives
    // ahead, up or down as the equation says. Before the first equation it
    // is the start station plus the distance. The first stretch reaches back
    // before the start and the last on past the length.
    std::vector<Stretch> out;
    constexpr double inf = std::numeric_limits<double>::infinity();
    Stretch current{-inf, inf, getStaStart(), 0.0, 1.0};
    for (POSITION pos = m_staEquations.GetHeadPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetNext(pos);
        if (!eq) continue;
        const double at = eq->getStaInternal() - getStaStart();
        current.to = at;
        out.push_back(current);
        current = Stretch{at, inf, eq->getStaAhead(), at, eq->Decreasing() ? -1.0 : 1.0};
    }
    out.push_back(current);
    return out;
}

double Alignment::StationToDistance(double station) const {
    // The stretch a station lies on: the last that carries it (the one past
    // an equation that gives it twice).
    const std::vector<double> places = Places(station);
    if (!places.empty()) return places.back();
    // A station no stretch carries (StationInGap) has no place: this is no
    // answer, only the distance the equation before it would give.
    double s = station;
    for (POSITION pos = m_staEquations.GetTailPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetPrev(pos);
        if (!eq) continue;
        if (eq->getStaAhead() <= s + kStartTolerance) {
            s -= eq->getStaAhead() - eq->getStaInternal();
            break;
        }
    }
    return s - getStaStart();
}

std::vector<double> Alignment::EquationDistances() const {
    std::vector<double> out;
    for (POSITION pos = m_staEquations.GetHeadPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetNext(pos);
        if (eq) out.push_back(eq->getStaInternal() - getStaStart());
    }
    return out;
}

std::vector<double> Alignment::Places(double station) const {
    // A station is carried by every stretch whose reach of distances holds
    // it: two where an equation goes back or turns the stations round. A
    // station equal to an equation's ahead station is its point, and so is
    // one that only the rounding of a typed or shown station puts a hair
    // past the point.
    //
    // The first stretch runs on back before the start and the last on past
    // the end, so that a station off the road still reads as before its
    // start or beyond its end. Such a place is no second place of a station
    // the road has (past a decreasing equation the last stretch runs down
    // through every station the road gave before it): where the road has
    // the station, only its places on the road count; where it has none,
    // the one nearest the road.
    std::vector<double> out;
    const double length = ReachLength();
    double off = std::numeric_limits<double>::quiet_NaN(), offBy = std::numeric_limits<double>::infinity();
    for (const Stretch& r : Stretches()) {
        const double d = r.at + r.sign * (station - r.station);
        if (d > r.from - kStartTolerance && d < r.to + kStartTolerance) {
            const double by = d < 0.0 ? -d : d - length;
            if (by > kStartTolerance) {
                if (by < offBy) {
                    offBy = by;
                    off = d;
                }
                continue;
            }
            // An equation that only renames its point (ahead equal to back)
            // gives that point from both stretches: one place.
            if (out.empty() || std::fabs(out.back() - d) > kStartTolerance) out.push_back(d);
        }
    }
    if (out.empty() && !std::isnan(off)) out.push_back(off);
    return out;
}

double Alignment::ReachLength() const {
    return hasValue_Length() && getLength() > 0.0 ? getLength() : std::numeric_limits<double>::infinity();
}

int Alignment::StationPlaces(double station, double* back, double* ahead) const {
    const std::vector<double> places = Places(station);
    if (places.empty()) return 0;
    // Where three stretches hold it (two overlaps over one another) the
    // last two are the sides the surveyor is offered.
    const double b = places.size() >= 2 ? places[places.size() - 2] : places.back();
    if (back) *back = b;
    if (ahead) *ahead = places.back();
    return places.size() >= 2 ? 2 : 1;
}

double Alignment::StationToDistance(double station, int side) const {
    double back = 0.0, ahead = 0.0;
    if (side == kStationBack && StationPlaces(station, &back, &ahead) == 2) return back;
    if (side == kStationAhead && StationPlaces(station, &back, &ahead) == 2) return ahead;
    return StationToDistance(station);
}

int Alignment::SideAtDistance(double distance) const {
    double back = 0.0, ahead = 0.0;
    if (StationPlaces(DistanceToStation(distance), &back, &ahead) != 2) return kStationOnce;
    return std::fabs(distance - back) <= std::fabs(distance - ahead) ? kStationBack : kStationAhead;
}

double Alignment::DistanceToStation(double distance) const {
    // At an equation's point the station read there is its back one.
    const std::vector<Stretch> stretches = Stretches();
    for (const Stretch& r : stretches)
        if (distance <= r.to || &r == &stretches.back()) return r.station + r.sign * (distance - r.at);
    return distance + getStaStart();
}

std::vector<Alignment::BackAhead> Alignment::EquationStations() const {
    // Each equation's point is reached, from behind, at the station the
    // stretch before it runs to there.
    std::vector<BackAhead> out;
    const std::vector<Stretch> stretches = Stretches();
    for (size_t k = 0; k + 1 < stretches.size(); ++k) {
        const Stretch& r = stretches[k];
        out.push_back({r.station + r.sign * (r.to - r.at), stretches[k + 1].station, stretches[k + 1].sign < 0.0});
    }
    return out;
}

int Alignment::StationInGap(double station, double* back, double* ahead) const {
    // No stretch carries it: the station lies in the gap an equation leaves
    // where its ahead station jumps past its back one, or on the far side
    // of where the stations turn round.
    if (!Places(station).empty()) return 0;
    const std::vector<BackAhead> equations = EquationStations();
    const std::vector<Stretch> stretches = Stretches();
    size_t nearest = equations.size();
    double gap = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < equations.size(); ++k) {
        const BackAhead& e = equations[k];
        const double lo = std::min(e.back, e.ahead), hi = std::max(e.back, e.ahead);
        const double miss = station < lo ? lo - station : (station > hi ? station - hi : 0.0);
        if (miss < gap) {
            gap = miss;
            nearest = k;
        }
    }
    if (nearest == equations.size()) return 0;
    if (back) *back = equations[nearest].back;
    if (ahead) *ahead = equations[nearest].ahead;
    return 1;
}

int Alignment::StationInRange(double station) const {
    if (StationInGap(station)) return 0;
    const double d = StationToDistance(station);
    return (d > -kStartTolerance && d <= getLength()) ? 1 : 0;
}

int Alignment::GetStaEquationInfoInRange(CString&, double&, double, double) const { return 0; }

void Alignment::OnStartElement(const XML_Char** atts) {
    CString text;
    double value = 0.0;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"state", atts)) {
        const int state = EnumStateType::parseString(text);
        if (state >= 0) setState(state);
    }
    if (xmlGetAttr(text, L"staStart", atts) && _stscanf(text, L"%lf", &value) == 1) setStaStart(value);
    if (xmlGetAttr(text, L"length", atts) && _stscanf(text, L"%lf", &value) == 1) setLength(value);
    if (loadNDC() && getNDCkey() == 0) {
        CreateNDCSegment(CString(m_name.value));
        setVisible();
    }
}
