// The tangency repair of an alignment and its station markers.
#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CurveKV.h"
#include "app/project/DesignReading.h"
#include "app/project/DesignSettings.h"
#include "app/project/LineKV.h"
#include "app/project/ProjectStrings.h"
#include "app/project/SpiralKV.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_tolerance.h"
#include "compute/crds.h"
#include "framework/CWinApp.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "ui/CLoadStr.h"

namespace {

// Joints whose directions differ by less (degrees) meet tangentially.
constexpr double kTangentJoint = 1e-6;
// A given start station this close (job units) to the one the lengths give
// stands.
constexpr double kSameStation = 0.001;

bool Movable(const Object* element)
{
    // An element its file does not let be computed has no directions to
    // join by: it is not turned, and the joints beside it are not compared.
    if (!element || !ElementComputable(element))
        return false;
    const LandXMLElemType t = element->getType();
    return t == kLandXMLElemSpiral || t == kLandXMLElemCurve || t == kLandXMLElemLine;
}

// LandXML leaves a spiral's and a curve's dirStart and dirEnd optional: a
// file that gives only the points has them from its points (a spiral's
// tangents meet at its PI; a curve's run square to its radii), never as the
// zero an absent attribute reads as, which would make every joint a kink.
bool PointOf(const PointType* p, Pnt& out)
{
    if (!p)
        return false;
    p->getPnt(out);
    return crds_xyDefined(&out) != 0;
}

double SpiralDirection(Spiral* s, bool atStart)
{
    if (atStart ? s->hasValue_DirStart() : s->hasValue_DirEnd())
        return atStart ? s->getDirStart() : s->getDirEnd();
    Pnt end, pi;
    if (PointOf(atStart ? static_cast<PointType*>(s->getStart()) : static_cast<PointType*>(s->getEnd()), end) &&
        PointOf(s->getPI(), pi))
        return atStart ? azm(&end, &pi) : azm(&pi, &end);
    return atStart ? s->getDirStart() : s->getDirEnd();
}

double CurveDirection(Curve* c, bool atStart)
{
    if (atStart ? c->hasValue_DirStart() : c->hasValue_DirEnd())
        return atStart ? c->getDirStart() : c->getDirEnd();
    Pnt centre, end;
    if (PointOf(c->getCenter(), centre) &&
        PointOf(atStart ? static_cast<PointType*>(c->getStart()) : static_cast<PointType*>(c->getEnd()), end) &&
        (c->getRot() == EnumClockwise::cw || c->getRot() == EnumClockwise::ccw))
        return normang(azm(&centre, &end) + (c->getRot() == EnumClockwise::cw ? 90.0 : -90.0));
    return atStart ? c->getDirStart() : c->getDirEnd();
}

double StartDirection(Object* element)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        return SpiralDirection(static_cast<Spiral*>(element), true);
    case kLandXMLElemCurve:
        return CurveDirection(static_cast<Curve*>(element), true);
    default:
        return static_cast<Line*>(element)->getDir();
    }
}

double EndDirection(Object* element)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        return SpiralDirection(static_cast<Spiral*>(element), false);
    case kLandXMLElemCurve:
        return CurveDirection(static_cast<Curve*>(element), false);
    default:
        return static_cast<Line*>(element)->getDir();
    }
}

// Moves the element's start to joint (when given) and, with applyDirection
// 1, gives it the start direction; the element then recomputes itself.
void UpdateStart(Object* element, PointType* joint, double direction, int applyDirection)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        static_cast<Spiral*>(element)->UpdateStart(joint, direction, applyDirection);
        break;
    case kLandXMLElemCurve:
        static_cast<Curve*>(element)->UpdateStart(joint, direction, applyDirection);
        break;
    case kLandXMLElemLine:
        if (auto* line = dynamic_cast<LineKV*>(element))
            line->SetStartAndDirection(joint, direction, applyDirection);
        break;
    default:
        break;
    }
}

void SetStaStart(Object* element, double station)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        static_cast<Spiral*>(element)->setStaStart(station);
        break;
    case kLandXMLElemCurve:
        static_cast<Curve*>(element)->setStaStart(station);
        break;
    default:
        static_cast<Line*>(element)->setStaStart(station);
        break;
    }
}

bool HasStaStart(Object* element)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        return static_cast<Spiral*>(element)->hasValue_StaStart();
    case kLandXMLElemCurve:
        return static_cast<Curve*>(element)->hasValue_StaStart();
    default:
        return static_cast<Line*>(element)->hasValue_StaStart();
    }
}

// The element's start station (an internal station) as its file gave it;
// `otherwise` where it gave none (staStart is optional in LandXML).
double GetStaStart(Object* element, double otherwise)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral: {
        auto* s = static_cast<Spiral*>(element);
        return s->hasValue_StaStart() ? s->getStaStart() : otherwise;
    }
    case kLandXMLElemCurve: {
        auto* c = static_cast<Curve*>(element);
        return c->hasValue_StaStart() ? c->getStaStart() : otherwise;
    }
    default: {
        auto* l = static_cast<Line*>(element);
        return l->hasValue_StaStart() ? l->getStaStart() : otherwise;
    }
    }
}

// How finely the file gave the alignment's points: the finest resolution
// (cogo_givenResolution) among their coordinates. One file writes all its
// points alike, and a coordinate that merely ends in zeros (a whole number)
// does not make the others coarser.
double PointResolution(ObjectCollection& elements)
{
    double finest = 0.0;
    bool found = false;
    const auto take = [&](const PointType* p) {
        if (!p)
            return;
        for (double v : {p->getNorthing(), p->getEasting()}) {
            if (v == UNSET_VALUE || !std::isfinite(v))
                continue;
            const double r = cogo_givenResolution(v);
            finest = found ? std::min(finest, r) : r;
            found = true;
        }
    };
    for (POSITION pos = elements.GetHeadPosition(); pos;) {
        Object* element = elements.GetNext(pos);
        if (!Movable(element))
            continue;
        auto* g = static_cast<CoordGeomType*>(element);
        // Only the points the file gave tell its rounding: one worked out
        // from them carries a double's digits.
        const auto* read = dynamic_cast<const CurveKV*>(element);
        const auto given = [read](unsigned bit) { return !read || (read->givenPoints & bit) != 0; };
        if (given(Curve::kGivenStart))
            take(g->getStart());
        if (given(Curve::kGivenEnd))
            take(g->getEnd());
        if (element->getType() == kLandXMLElemSpiral)
            take(static_cast<Spiral*>(element)->getPI());
        else if (element->getType() == kLandXMLElemCurve) {
            if (given(Curve::kGivenCenter))
                take(static_cast<Curve*>(element)->getCenter());
            if (given(CurveKV::kGivenPI))
                take(static_cast<Curve*>(element)->getPI());
        }
    }
    return finest;
}

// How far (degrees) the element's start or end direction may be off through
// the rounding of the points it comes from (each of resolution q in both
// coordinates): the two points a direction runs between can each be
// q * sqrt(2) aside. A direction the file gave is known better than that,
// and one worked out from the points no better.
double DirectionUncertainty(Object* element, bool atStart, double q)
{
    Pnt a, b;
    bool have = false;
    switch (element->getType()) {
    case kLandXMLElemSpiral: {
        auto* s = static_cast<Spiral*>(element);
        have = PointOf(atStart ? static_cast<PointType*>(s->getStart()) : static_cast<PointType*>(s->getEnd()), a) &&
               PointOf(s->getPI(), b);
        break;
    }
    case kLandXMLElemCurve: {
        // Square to the radius from the centre; a centre worked out from
        // the other points is known as well as the shortest span among the
        // points the file gave.
        auto* c = static_cast<Curve*>(element);
        const auto* read = dynamic_cast<const CurveKV*>(element);
        have = PointOf(atStart ? static_cast<PointType*>(c->getStart()) : static_cast<PointType*>(c->getEnd()), a) &&
               PointOf(c->getCenter(), b);
        if (have && read && (read->givenPoints & Curve::kGivenCenter) == 0) {
            double span = std::hypot(a.easting - b.easting, a.northing - b.northing);
            Pnt other;
            for (const PointType* p : {static_cast<const PointType*>(c->getPI()),
                                       atStart ? static_cast<const PointType*>(c->getEnd())
                                               : static_cast<const PointType*>(c->getStart())})
                if (PointOf(p, other))
                    span = std::min(span, std::hypot(a.easting - other.easting, a.northing - other.northing));
            return (span > 0.0 ? 2.0 * std::sqrt(2.0) * q / span * 180.0 / M_PI : 0.0) + read->directionSpread;
        }
        break;
    }
    default: {
        auto* l = static_cast<Line*>(element);
        have = PointOf(l->getStart(), a) && PointOf(l->getEnd(), b);
        break;
    }
    }
    const double span = have ? std::hypot(a.easting - b.easting, a.northing - b.northing) : 0.0;
    const auto* read = dynamic_cast<const CurveKV*>(element);
    const double sizes = read ? read->directionSpread : 0.0;
    if (span <= 0.0)
        return sizes;
    return 2.0 * std::sqrt(2.0) * q / span * 180.0 / M_PI + sizes;
}

}  // namespace

int AlignmentKV::TurnElementsFrom(Object* element, double delta, int fromElementItself, int applyDirection)
{
    ObjectCollection* elements = Elements();
    if (!elements || !element)
        return 0;
    POSITION pos = elements->Find(element);
    if (!pos)
        return 0;
    PointType* joint = nullptr;
    POSITION before = pos;
    elements->GetPrev(before);
    if (before) {
        if (auto* previous = dynamic_cast<CoordGeomType*>(elements->GetAt(before)))
            joint = previous->getEnd();
    }
    if (!fromElementItself) {
        auto* given = dynamic_cast<CoordGeomType*>(element);
        joint = given ? given->getEnd() : nullptr;
        elements->GetNext(pos);
    }
    while (pos) {
        Object* current = elements->GetNext(pos);
        if (!Movable(current))
            continue;
        UpdateStart(current, joint, StartDirection(current) + delta, applyDirection);
        joint = static_cast<CoordGeomType*>(current)->getEnd();
    }
    return 1;
}

int AlignmentKV::WalkTangency(int mode, CString* text)
{
    if (text)
        text->Empty();
    if (!DesignForceTangential())
        return 0;
    ObjectCollection* elements = Elements();
    if (!elements)
        return 0;
    const bool change = mode != kTangencyFind;
    // A kink the rounding of the file's points explains is no kink; below
    // that, the joints must meet to a millionth of a degree.
    const double q = PointResolution(*elements);
    double running = getStaStart();
    Object* previous = nullptr;
    bool startPlaced = false;
    int fixes = 0;
    CString lines;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        Object* element = elements->GetNext(pos);
        if (element && !ElementComputable(element)) {
            // Its length still carries the stations on; no joint is
            // judged across it.
            if (auto* g = dynamic_cast<CoordGeomType*>(element))
                running += g->getLength();
            previous = nullptr;
            startPlaced = true;
            continue;
        }
        if (!Movable(element))
            continue;
        const double oldStation = GetStaStart(element, running);
        if (!previous && getStart() && !startPlaced) {
            if (mode == kTangencyRepair)
                UpdateStart(element, getStart(), 0.0, 0);
            startPlaced = true;
        }
        if (previous &&
            !(previous->getType() == kLandXMLElemLine && element->getType() == kLandXMLElemLine)) {
            // Wrapped, so that 359.9999999 against 0.0 counts as the
            // tangent joint it is.
            double diff = EndDirection(previous) - StartDirection(element);
            diff = std::fmod(diff, 360.0);
            if (diff <= -180.0)
                diff += 360.0;
            else if (diff > 180.0)
                diff -= 360.0;
            const double tolerance =
                std::max(kTangentJoint, DirectionUncertainty(previous, false, q) + DirectionUncertainty(element, true, q));
            // Turning an element turns everything after it by the same
            // angle, so the later joints are found as they will be.
            if (std::fabs(diff) >= tolerance &&
                (mode != kTangencyRepair || TurnElementsFrom(element, diff, 1, 1) == 1)) {
                ++fixes;
                UINT id = IDS_TANGENCY_LINE;
                if (element->getType() == kLandXMLElemSpiral)
                    id = IDS_TANGENCY_SPIRAL;
                else if (element->getType() == kLandXMLElemCurve)
                    id = IDS_TANGENCY_CURVE;
                // The joint by the station the surveyor reads there, and the
                // angle of its kink.
                CString kink;
                kink.Format(CString(CLoadStr(IDS_TANGENCY_KINK)).GetString(),
                            designtext::Angle(std::fabs(diff)).GetString());
                lines += CString(CLoadStr(id)) + designtext::Station(InternalToStation(StaInternal(oldStation))) +
                         kink + L"\r\n";
            }
        }
        // A start station the file gave is kept when the lengths before it
        // reach it to within their rounding: renumbered, it would be
        // written back changed for nothing.
        if (change && (!HasStaStart(element) || std::fabs(oldStation - running) > kSameStation))
            SetStaStart(element, running);
        running += static_cast<CoordGeomType*>(element)->getLength();
        previous = element;
    }
    if (text)
        *text = lines;
    return fixes;
}

int AlignmentKV::CheckTangency(int report, CString* text)
{
    // With report 1 the caller asks the surveyor first: only the joints
    // that would be turned are listed, and nothing changes.
    return WalkTangency(report == 1 ? kTangencyFind : kTangencyRepair, text) ? 1 : 0;
}

int AlignmentKV::CheckTangency(int report)
{
    // Nobody to ask: the joints are made tangent, as without a report.
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (report != 1 || (app && app->GetNoQuestions()))
        return CheckTangency(0, nullptr);
    // Turning elements moves the road: it is done only on the surveyor's
    // yes. Without it the stations are still renumbered, which changes no
    // position.
    CString lines;
    if (WalkTangency(kTangencyFind, &lines) == 0) {
        WalkTangency(kTangencyStations, nullptr);
        return 0;
    }
    CString message;
    message.Format(CLoadStr(IDS_TANGENCY_ASK), getName().GetString());
    message += L"\r\n\r\n" + lines;
    CPrompt prompt(CString(CLoadStr(IDS_TANGENCY_TITLE)), 4);
    if (prompt.AskYesNo(message, 0) != 1) {
        WalkTangency(kTangencyStations, nullptr);
        return 0;
    }
    return WalkTangency(kTangencyRepair, nullptr) ? 1 : 0;
}

void AlignmentKV::DrawStationLabels(int clearOnly)
{
    ObjectCollection* elements = Elements();
    NDCModel* model = NDCModel::Get();
    if (!elements || !model)
        return;
    model->ClearMarkers(7);
    model->ClearMarkers(8);
    if (clearOnly)
        return;
    auto* app = dynamic_cast<CKVBaseApp*>(AfxGetApp());
    const bool legacy = app && app->IsHD_UseLegacyBitmap() == 1;
    const int startBitmap = legacy ? 3178 : 1448;
    const int elementBitmap = legacy ? 3176 : 1443;
    if (getStart()) {
        Pnt start;
        getStart()->getPnt(start);
        model->InsertImageMarker(start, startBitmap, 7, 0, designtext::Station(getStaStart()), 1);
    }
    // Each element's end by the distance along, labelled with the station
    // the surveyor reads there.
    double running = 0.0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        Object* element = elements->GetNext(pos);
        if (!element)
            continue;
        const LandXMLElemType t = element->getType();
        if (Movable(element) || t == kLandXMLElemChain || !ElementComputable(element))
            running += static_cast<CoordGeomType*>(element)->getLength();
        Pnt p;
        if (PointAtDistance(&p, running, 0.0, 0))
            model->InsertImageMarker(p, elementBitmap, 8, 0, designtext::Length(DistanceToStation(running)), 1);
    }
}
