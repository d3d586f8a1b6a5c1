/*
 * Works out a circular curve's middle point and draws the arc through start, middle and end into
 * the map's model. At the end of reading the curve is completed first and drawn afterwards, once,
 * into a segment that Redraw opens before DrawGeometry inserts the arc.
 */
#include "app/project/CurveKV.h"

#include <cmath>

#include "app/mapview/NDCModel.h"
#include "app/project/DesignSegment.h"
#include "app/project/ProjectStrings.h"
#include "compute/cogo_angles.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "ui/CLoadStr.h"

CurveKV::CurveKV(Object* parent) : Curve(parent) {}

CurveKV::CurveKV(const Curve* other) : Curve(other) {}

CurveKV::~CurveKV() = default;

void CurveKV::getHUDInfo(CString& info)
{
    Object::getHUDInfo(info);
    info += CString(CLoadStr(IDS_HUD_CURVE));
}

bool CurveKV::MiddlePoint(Pnt& s, Pnt& m, Pnt& e) const
{
    if (!getStart() || !getEnd() || !getCenter())
        return false;
    Pnt c;
    getStart()->getPnt(s);
    getEnd()->getPnt(e);
    getCenter()->getPnt(c);
    const double chord = dist(&s, &e, 0);
    const double a = azm(&s, &e);
    double delta = 0.0, dir = 0.0;
    bool known = true;
    // Azimuths grow clockwise, so the central angle runs from start to end for cw and from end to
    // start for ccw. With the centre at 0,0, the start 100 north and the end 100 east, cw gives
    // delta 90, a 135 and dir 112.5; the distance is 70.71 / cos 22.5 = 76.54.
    if (getRot() == EnumClockwise::cw) {
        delta = normang(azm(&c, &e) - azm(&c, &s));
        dir = a - delta / 4.0;
    } else if (getRot() == EnumClockwise::ccw) {
        delta = normang(azm(&c, &s) - azm(&c, &e));
        dir = a + delta / 4.0;
    } else {
        known = false;
    }
    m = s;
    // Delta/4 in radians: the chord to the middle leaves the long chord at a
    // quarter of the central angle.
    dcalc_trav(&s, dir, chord * 0.5 / std::cos(delta * 0.004363323129985833), &m, 0);
    return known;
}

void CurveKV::DrawGeometry()
{
    Pnt s, m, e;
    if (!getStart() || !getEnd() || !getCenter())
        return;
    MiddlePoint(s, m, e);
    Pnt c;
    getCenter()->getPnt(c);
    if (e.easting == UNSET_VALUE || e.northing == UNSET_VALUE)
        return;
    // When start and end coincide the chord is 0, so the middle falls on the start and no arc is
    // fixed.
    if ((e.easting == c.easting && e.northing == c.northing) || (m.easting == s.easting && m.northing == s.northing))
        return;
    if (NDCModel* model = NDCModel::Get())
        model->InsertArc(s, m, e);
}

void CurveKV::Redraw()
{
    if (!getStart() || !getCenter() || !getEnd())
        return;
    DesignSegment segment(*this, true);
    if (segment.IsOpen())
        DrawGeometry();
}

void CurveKV::OnEndElement()
{
    if (loadCache())
        setCache();
    // Has to precede Redraw: a curve read with start, PI and end has no centre until this places
    // it.
    CompleteFromFile();
    if (loadNDC() && !isLoadedNDC()) {
        Redraw();
        setNDC();
    }
}
