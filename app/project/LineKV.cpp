#include "app/project/LineKV.h"

#include <cmath>

#include "app/mapview/NDCModel.h"
#include "app/project/DesignSegment.h"
#include "app/project/ProjectStrings.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"
#include "compute/cogo_line.h"
#include "compute/stacalc.h"
#include "model/PointType.h"
#include "ui/CLoadStr.h"
#include "ui/SegmentPnt.h"

LineKV::LineKV(Object* parent) : Line(parent) {}

LineKV::~LineKV() = default;

bool LineKV::Ends(Pnt& start, Pnt& end) const
{
    if (!getStart() || !getEnd())
        return false;
    getStart()->getPnt(start);
    getEnd()->getPnt(end);
    return true;
}

int LineKV::getPntAtDistanceOffset(Pnt* pnt, double distance, double offset)
{
    Pnt s, e;
    if (!pnt || !Ends(s, e))
        return 0;
    // The line routine lays off ground distances; the design's are grid.
    const double k = cogo_jobScale();
    stacalc_lineXYZ(distance / k, offset / k, &s, &e, pnt);
    const double d = dist(&s, &e, 0);
    if (s.elevation != UNSET_VALUE && e.elevation != UNSET_VALUE && d > 0.0)
        pnt->elevation = s.elevation + distance / d * (e.elevation - s.elevation);
    else
        pnt->elevation = s.elevation;
    return 1;
}

int LineKV::getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing)
{
    Pnt s, e;
    if (!Ends(s, e))
        return 0;
    if (!stacalc_initWithPnts(STACALC_LINE, 0, 0.0, &s, nullptr, nullptr, nullptr, &e))
        return 0;
    Pnt p(easting, northing, 0.0);
    double sta = 0.0, off = 0.0;
    if (!stacalc_staoff(&p, &sta, &off))
        return 0;
    // Measured on the ground by the routine; the design's are grid.
    const double k = cogo_jobScale();
    distance = sta * k;
    offset = off * k;
    return 1;
}

int LineKV::IntersectBearing(const Pnt* point, double azimuth, Pnt* out, Pnt* second)
{
    Pnt s, e;
    if (!point || !out || !Ends(s, e))
        return 0;
    if (!intersect(point, &s, 1, out, second, azimuth, azm(&s, &e)))
        return 0;
    return dist(&s, out, 0) + dist(out, &e, 0) <= dist(&s, &e, 0) + 0.0001 ? 1 : 0;
}

double LineKV::SetFromPoints(const Pnt& first, const Pnt& second)
{
    auto* start = new Start;
    start->setEasting(first.easting);
    start->setNorthing(first.northing);
    start->setElevation(first.elevation);
    auto* end = new End;
    end->setEasting(second.easting);
    end->setNorthing(second.northing);
    end->setElevation(second.elevation);
    // The base's setters do not delete what they replace.
    delete getStart();
    delete getEnd();
    setStart(start);
    setEnd(end);
    setStaStart(0.0);
    getDir();
    return getLength();
}

void LineKV::CalcEndPoint()
{
    if (!hasValue_Length() || !getStart())
        return;
    if (!getEnd())
        setEnd(new End);
    constexpr double kRad = 0.01745329251994;
    const double length = getLength(), dir = getDir();
    getEnd()->setNorthing(getStart()->getNorthing() + length * std::cos(dir * kRad));
    getEnd()->setEasting(getStart()->getEasting() + length * std::sin(dir * kRad));
}

void LineKV::SetStartAndDirection(const PointType* point, double direction, int setDirection)
{
    // Taken before anything moves: without a length or direction attribute
    // they follow the points.
    const double length = getLength();
    const double dir = setDirection == 1 ? direction : getDir();
    if (!getStart())
        setStart(new Start);
    if (point) {
        if (point->hasValue_PntRef()) {
            getStart()->setPntRef(point->getPntRef());
        } else {
            if (point->getEasting() != UNSET_VALUE)
                getStart()->setEasting(point->getEasting());
            if (point->getNorthing() != UNSET_VALUE)
                getStart()->setNorthing(point->getNorthing());
            if (point->getElevation() != UNSET_VALUE)
                getStart()->setElevation(point->getElevation());
        }
    }
    setDir(dir);
    if (!getEnd())
        setEnd(new End);
    Pnt s, e;
    getStart()->getPnt(s);
    getEnd()->getPnt(e);
    dcalc_trav(&s, dir, length, &e, 0);
    getEnd()->setEasting(e.easting);
    getEnd()->setNorthing(e.northing);
    CalcEndPoint();
}

SegmentPnt* LineKV::ToSegmentPoints() const
{
    Pnt s, e;
    if (!Ends(s, e))
        return nullptr;
    auto* first = new SegmentPnt;
    auto* second = new SegmentPnt;
    first->pnt = s;
    second->pnt = e;
    first->next = second;
    second->prev = first;
    return first;
}

void LineKV::getHUDInfo(CString& info)
{
    Object::getHUDInfo(info);
    CString text;
    text.Format(CLoadStr(IDS_HUD_LINE), getLength());
    info += text;
}

void LineKV::DrawGeometry()
{
    Pnt s, e;
    NDCModel* model = NDCModel::Get();
    if (!model || !Ends(s, e) || cogoCalc_samePnts(&s, &e) == 1)
        return;
    model->InsertLine(s, e, 1);
}

void LineKV::DrawInSegment()
{
    if (!getStart() || !getEnd())
        return;
    DesignSegment segment(*this, true);
    if (segment.IsOpen())
        DrawGeometry();
}

void LineKV::OnEndElement()
{
    if (loadCache())
        setCache();
    // A direction the file gives is kept, as a spiral's are (SpiralKV);
    // only a line without one takes it from its points.
    if (!hasValue_Dir())
        Validate();
    reading.Clear();
    Pnt a, b;
    if (!PlanPositionOf(getStart(), a) || !PlanPositionOf(getEnd(), b))
        reading.refused = designtext::Format(IDS_READ_LINE_NO_ENDS, {});
    if (loadNDC() && !isLoadedNDC()) {
        DrawInSegment();
        setNDC();
    }
}
