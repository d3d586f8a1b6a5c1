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

double Alignment::StationToDistance(double station) const {
    // staInternal is measured along the alignment itself, so one equation
    // (the last one at or behind the station) turns the station back into
    // an internal station; applying earlier ones too would count their
    // jumps twice. A station equal to staAhead is the equation's point, and
    // so is one that only the rounding of a typed or shown station puts a
    // hair below it.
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
    // The alignment is read in stretches from one equation's point to the
    // next; along each, station = distance + start station + the jump of
    // the equation that opened it. A station is carried by every stretch
    // whose reach of distances holds it: two where an equation goes back.
    // The first stretch reaches back before the start and the last on past
    // the length, as StationToDistance does.
    std::vector<double> out;
    const std::vector<double> at = EquationDistances();
    double jump = 0.0;
    double from = -std::numeric_limits<double>::infinity();
    POSITION pos = m_staEquations.GetHeadPosition();
    for (size_t k = 0; k <= at.size(); ++k) {
        const double to = k < at.size() ? at[k] : std::numeric_limits<double>::infinity();
        const double d = station - getStaStart() - jump;
        if (d > from - kStartTolerance && d < to + kStartTolerance) {
            // An equation that only renames its point (ahead equal to back)
            // gives that point from both stretches: one place.
            if (out.empty() || std::fabs(out.back() - d) > kStartTolerance) out.push_back(d);
        }
        if (k == at.size()) break;
        const StaEquation* eq = nullptr;
        while (pos && !eq) eq = m_staEquations.GetNext(pos);
        if (eq) jump = eq->getStaAhead() - eq->getStaInternal();
        from = to;
    }
    return out;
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
    const double st = distance + getStaStart();
    for (POSITION pos = m_staEquations.GetTailPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetPrev(pos);
        if (eq && eq->getStaInternal() < st) return st + eq->getStaAhead() - eq->getStaInternal();
    }
    return st;
}

std::vector<Alignment::BackAhead> Alignment::EquationStations() const {
    // The equations stand in the order of their internal stations (the job
    // reader keeps them so); each one's point is reached, from behind, at
    // its internal station plus the jump of the equation before it.
    std::vector<BackAhead> out;
    double jump = 0.0;
    for (POSITION pos = m_staEquations.GetHeadPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetNext(pos);
        if (!eq) continue;
        out.push_back({eq->getStaInternal() + jump, eq->getStaAhead()});
        jump = eq->getStaAhead() - eq->getStaInternal();
    }
    return out;
}

int Alignment::StationInGap(double station, double* back, double* ahead) const {
    for (const BackAhead& e : EquationStations()) {
        if (e.ahead - e.back > 2.0 * kStartTolerance && station > e.back + kStartTolerance &&
            station < e.ahead - kStartTolerance) {
            if (back) *back = e.back;
            if (ahead) *ahead = e.ahead;
            return 1;
        }
    }
    return 0;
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
