// The tangency repair of an alignment and its station markers.
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CurveKV.h"
#include "app/project/DesignSettings.h"
#include "app/project/LineKV.h"
#include "app/project/ProjectStrings.h"
#include "app/project/SpiralKV.h"
#include "compute/cogo_angles.h"
#include "framework/CWinApp.h"
#include "model/PointType.h"
#include "ui/CLoadStr.h"

namespace {

bool Movable(const Object* element)
{
    if (!element)
        return false;
    const LandXMLElemType t = element->getType();
    return t == kLandXMLElemSpiral || t == kLandXMLElemCurve || t == kLandXMLElemLine;
}

double StartDirection(Object* element)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        return static_cast<Spiral*>(element)->getDirStart();
    case kLandXMLElemCurve:
        return static_cast<Curve*>(element)->getDirStart();
    default:
        return static_cast<Line*>(element)->getDir();
    }
}

double EndDirection(Object* element)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        return static_cast<Spiral*>(element)->getDirEnd();
    case kLandXMLElemCurve:
        return static_cast<Curve*>(element)->getDirEnd();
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

double GetStaStart(Object* element)
{
    switch (element->getType()) {
    case kLandXMLElemSpiral:
        return static_cast<Spiral*>(element)->getStaStart();
    case kLandXMLElemCurve:
        return static_cast<Curve*>(element)->getStaStart();
    default:
        return static_cast<Line*>(element)->getStaStart();
    }
}

CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

CString Distance(double value, int station)
{
    CString text;
    if (CSurveyUtility* utility = Utility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = station ? 1 : 0;
        utility->FormatDistance(text, value, options);
    } else if (station) {
        d2sta(value, &text);
    } else {
        text.Format(L"%.3f", value);
    }
    return text;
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
    double running = getStaStart();
    Object* previous = nullptr;
    bool startPlaced = false;
    int fixes = 0;
    CString lines;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        Object* element = elements->GetNext(pos);
        if (!Movable(element))
            continue;
        const double oldStation = GetStaStart(element);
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
            // Turning an element turns everything after it by the same
            // angle, so the later joints are found as they will be.
            if (std::fabs(diff) >= 1e-6 &&
                (mode != kTangencyRepair || TurnElementsFrom(element, diff, 1, 1) == 1)) {
                ++fixes;
                UINT id = IDS_TANGENCY_LINE;
                if (element->getType() == kLandXMLElemSpiral)
                    id = IDS_TANGENCY_SPIRAL;
                else if (element->getType() == kLandXMLElemCurve)
                    id = IDS_TANGENCY_CURVE;
                lines += CString(CLoadStr(id)) + Distance(oldStation, 1) + L"\r\n";
            }
        }
        if (change)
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
        model->InsertImageMarker(start, startBitmap, 7, 0, Distance(getStaStart(), 1), 1);
    }
    double running = getStaStart();
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        Object* element = elements->GetNext(pos);
        if (!element)
            continue;
        const LandXMLElemType t = element->getType();
        if (Movable(element) || t == kLandXMLElemChain)
            running += static_cast<CoordGeomType*>(element)->getLength();
        Pnt p;
        if (StaOffsetToPoint(&p, running, 0.0, 0))
            model->InsertImageMarker(p, elementBitmap, 8, 0, Distance(running, 0), 1);
    }
}
