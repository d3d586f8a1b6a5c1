#include "model/Alignment.h"

#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/PointType.h"
#include "model/StaEquation.h"

namespace {
constexpr LandXMLElemType kAlignmentType = 1;
// A station this little before the start still lies on the alignment.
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
    // jumps twice. A station equal to staAhead is the equation's point.
    double s = station;
    for (POSITION pos = m_staEquations.GetTailPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetPrev(pos);
        if (!eq) continue;
        if (eq->getStaAhead() <= s) {
            s -= eq->getStaAhead() - eq->getStaInternal();
            break;
        }
    }
    return s - getStaStart();
}

double Alignment::DistanceToStation(double distance) const {
    const double st = distance + getStaStart();
    for (POSITION pos = m_staEquations.GetTailPosition(); pos;) {
        const StaEquation* eq = m_staEquations.GetPrev(pos);
        if (eq && eq->getStaInternal() < st) return st + eq->getStaAhead() - eq->getStaInternal();
    }
    return st;
}

int Alignment::StationInRange(double station) const {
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
