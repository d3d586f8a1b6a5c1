// The drawing model's lines, arcs, circles, ink lines and styled linework.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "compute/cogo_angles.h"
#include "compute/spline.h"
#include "compute/stacalc.h"
#include "model/CgPoint.h"
#include "nvsurface/nvsurface.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

// Stands for a coordinate that was never given. Elevations are tested for it before any
// arithmetic, because a mean or a difference taken with it would look like an ordinary, very large
// negative height.
constexpr double kUnset = -99999999.0;
// Inked points closer than this on every axis to the previous one are the
// same point.
constexpr double kInkDuplicate = 0.001;
// Azimuths closer than this (degrees) make three points a straight line.
constexpr double kStraight = 0.001;
// Every break-line call of the program passes this count.
constexpr int kBreakListCount = 1000;
constexpr double kDegToRad = 0.017453292519943295;

// Null when the application object is of another class; the callers then take 10 as the view
// resolution.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Works on its own copy, so the caller's point keeps its unset elevation. Unset plan coordinates
// pass through unchanged.
Pnt ZeroElevation(Pnt p)
{
    if (p.elevation == kUnset)
        p.elevation = 0.0;
    return p;
}

// Nearly straight: the azimuth from start to middle and from middle to end
// agree within the tolerance, with no wrap at north.
bool NearlyStraight(const Pnt& start, const Pnt& middle, const Pnt& end)
{
    // Azimuths of 45.0000 and 45.0005 differ by 0.0005 and count as straight. A path that doubles
    // back differs by 180 and does not.
    return std::fabs(azm(&middle, &end) - azm(&start, &middle)) <= kStraight;
}

}  // namespace

// Any number outside 1 to 3, negative ones included, gives the solid pattern. Construction and
// pattern lines take their text from LineTypePattern instead, which knows no dash-dot.
const char* NDCModel::PatternText(int pattern)
{
    switch (pattern) {
    case 1: return "- -";
    case 2: return "....";
    case 3: return "-.";
    default: return "---";
    }
}

nvgraphics::Point3 NDCModel::ShiftedPoint(const Pnt& p)
{
    // The unset elevation is replaced before the shift, so it counts as a real height of 0. With
    // an origin elevation of 100 the point lands at model height -100, whereas ShiftToModel on its
    // own would put an unset elevation at the origin's height.
    double d[3] = {p.easting, p.northing, p.elevation == kUnset ? 0.0 : p.elevation};
    ShiftToModel(d);
    return {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
}

void NDCModel::RestartInk()
{
    // The database is told only while a segment is open, but the model's own memory is cleared in
    // every case. The next point is therefore never taken for a duplicate of the line before.
    if (m_db && m_db->OpenKey() != nvgraphics::kNoKey)
        m_db->RestartInk();
    m_havePrevious = false;
    m_lastInk = nvgraphics::kNoKey;
}

nvgraphics::Key NDCModel::InkPoint(double x, double y, double z, int shift)
{
    // The break-line list gets the coordinates as they came: no shift to the origin, no duplicate
    // test, and an unset elevation stays unset. The returned flag is kept for the next point,
    // which is why callers set m_breakLineStart to 1 before a new line.
    if (m_breakLineMode == 1) {
        m_breakLineStart = dmAddBrkListPnt_multiple(m_breakLineStart, x, y, z, kBreakListCount);
        return nvgraphics::kNoKey;
    }
    // Compared in the caller's coordinates, before any shift, and in double precision. All three
    // axes must agree, so two points at one plan position with different heights are both inked.
    const bool duplicate = m_havePrevious && std::fabs(x - m_previous[0]) <= kInkDuplicate &&
                           std::fabs(y - m_previous[1]) <= kInkDuplicate &&
                           std::fabs(z - m_previous[2]) <= kInkDuplicate;
    // The point is remembered even when it is skipped, so each point is measured against the one
    // given just before it and not against the last one drawn. With x at 0, 0.0006 and 0.0012 both
    // later points are skipped.
    m_previous[0] = x;
    m_previous[1] = y;
    m_previous[2] = z;
    m_havePrevious = true;
    // Zero here can simply mean a skipped duplicate. Callers that need a key for the whole line
    // must keep the last nonzero one, or read m_lastInk.
    if (duplicate || !m_db)
        return nvgraphics::kNoKey;
    double p[3] = {x, y, z};
    // ShiftToModel deals with an unset elevation itself; without a shift it has to be replaced
    // here, or the huge negative value would reach the graphics.
    if (shift == 1) {
        ShiftToModel(p);
    } else if (p[2] <= kUnset) {
        p[2] = 0.0;
    }
    const nvgraphics::Key key =
        m_db->InsertInk(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    if (key != nvgraphics::kNoKey)
        m_lastInk = key;
    return key;
}

nvgraphics::Key NDCModel::AddInkPoint(const Pnt* point, int shift)
{
    return point ? InkPoint(point->easting, point->northing, point->elevation, shift) : nvgraphics::kNoKey;
}

nvgraphics::Key NDCModel::InkLine(double x1, double y1, double z1, double x2, double y2, double z2, int shift)
{
    // A new line must be announced before its first point: by the start flag in break-line mode,
    // by ending the current ink line otherwise. Without this the segment would be joined to
    // whatever was inked before.
    if (m_breakLineMode == 1)
        m_breakLineStart = 1;
    else
        RestartInk();
    if (z1 == kUnset)
        z1 = 0.0;
    if (z2 == kUnset)
        z2 = 0.0;
    // The first point's key is the result, so it holds even when the second point is skipped as a
    // duplicate. In break-line mode it is 0.
    const nvgraphics::Key first = InkPoint(x1, y1, z1, shift);
    InkPoint(x2, y2, z2, shift);
    return first;
}

nvgraphics::Key NDCModel::InsertLine(const Pnt& from, const Pnt& to, int shift)
{
    return InkLine(from.easting, from.northing, from.elevation, to.easting, to.northing, to.elevation, shift);
}

nvgraphics::Key NDCModel::InsertPolylineDP(int count, const double* points, int shift)
{
    if (count <= 0 || !points)
        return nvgraphics::kNoKey;
    // The shift runs on a copy, so the caller's array of 3 * count doubles stays in its own
    // coordinates. Any nonzero shift counts here, not just 1.
    std::vector<double> copy(points, points + 3 * count);
    if (shift)
        for (int i = 0; i < count; ++i)
            ShiftToModel(copy.data() + 3 * i);
    return DPInsertPolyline(".", count, copy.data());
}

nvgraphics::Key NDCModel::InsertArc3(const Pnt& start, const Pnt& middle, const Pnt& end)
{
    if (!m_db)
        return nvgraphics::kNoKey;
    // Shifted in this order, so with no origin set the start point is the one that fixes it, and
    // the other two are taken relative to it.
    const nvgraphics::Point3 a = ShiftedPoint(start), b = ShiftedPoint(middle), c = ShiftedPoint(end);
    // Three points in a line give no usable circle, so they are inked instead. The ink goes
    // straight to the database and bypasses InkPoint: neither the duplicate test nor break-line
    // mode applies, and m_lastInk has to be set by hand.
    if (NearlyStraight(start, middle, end)) {
        RestartInk();
        m_db->InsertInk(a.x, a.y, a.z);
        m_db->InsertInk(b.x, b.y, b.z);
        return m_lastInk = m_db->InsertInk(c.x, c.y, c.z);
    }
    return m_db->InsertCircularArc(a, b, c);
}

nvgraphics::Key NDCModel::InsertArcDP(const double* start, const double* middle, const double* end, int shift)
{
    if (!start || !middle || !end)
        return nvgraphics::kNoKey;
    double p[3][3];
    const double* in[3] = {start, middle, end};
    for (int i = 0; i < 3; ++i) {
        std::copy(in[i], in[i] + 3, p[i]);
        if (shift)
            ShiftToModel(p[i]);
    }
    // Straightness is judged on the values as floats, the precision the graphics layer keeps,
    // while the double-precision store below still receives the full doubles.
    auto narrowed = [](const double* q) {
        return Pnt(static_cast<float>(q[0]), static_cast<float>(q[1]), q[2] == kUnset ? 0.0 : static_cast<float>(q[2]));
    };
    if (NearlyStraight(narrowed(p[0]), narrowed(p[1]), narrowed(p[2]))) {
        RestartInk();
        nvgraphics::Key key = nvgraphics::kNoKey;
        for (auto& q : p)
            key = DPInsertInk(".", q[0], q[1], q[2]);
        return key;
    }
    return DPInsertArc(".", p[0], p[1], p[2]);
}

nvgraphics::Key NDCModel::InsertCircleF(float* a, float* b, float* c, int shift)
{
    if (!m_db || !a || !b || !c)
        return nvgraphics::kNoKey;
    // Overwrites the caller's three arrays with model coordinates. Passing the same arrays again
    // with shift 1 would take the origin off twice.
    if (shift == 1) {
        ShiftToModelF(a);
        ShiftToModelF(b);
        ShiftToModelF(c);
    }
    // Collinear plan points have no circle.
    const double cross = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
    // For (0,0), (1,1), (2,2) this is 1*2 - 1*2 = 0. The test is exact and looks at the plan only,
    // so almost collinear points still give a very large circle.
    if (cross == 0.0)
        return nvgraphics::kNoKey;
    return m_db->InsertCircle({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]});
}

nvgraphics::Key NDCModel::InsertCircle3(const Pnt& a, const Pnt& b, const Pnt& c, int shift)
{
    Pnt p[3] = {ZeroElevation(a), ZeroElevation(b), ZeroElevation(c)};
    float f[3][3];
    for (int i = 0; i < 3; ++i) {
        // The shift is done in double before narrowing to float: near 500000 neighbouring floats
        // lie 0.03125 apart, so narrowing first would lose centimetres. The points are in model
        // units afterwards, hence the shift of 0 passed on below.
        if (shift == 1)
            ShiftPntToModel(p[i]);
        f[i][0] = static_cast<float>(p[i].easting);
        f[i][1] = static_cast<float>(p[i].northing);
        f[i][2] = static_cast<float>(p[i].elevation);
    }
    return InsertCircleF(f[0], f[1], f[2], 0);
}

int NDCModel::IsCounterClockwise(const Pnt& start, const Pnt& end, const Pnt& middle)
{
    // Compares the directions from the start to the end and to the middle, folded into -180 to
    // 180. With the middle at azimuth 350 and the end at 20, d is -330, folded to 30, so the arc
    // turns clockwise. Equal azimuths also give 0. Note the argument order: the middle comes last,
    // unlike InsertArc3.
    double d = azm(&start, &end) - azm(&start, &middle);
    if (d < -180)
        d += 360;
    else if (d > 180)
        d -= 360;
    return d < 0 ? 1 : 0;
}

nvgraphics::Key NDCModel::InkAlongElement(double s0, double s1)
{
    // The element must have been set up just before, as the stations refer to whichever one
    // stacalc holds. s1 may be less than s0: the step is then negative and the line runs
    // backwards.
    const double length = s1 - s0;
    if (std::fabs(length) < 0.001)
        return nvgraphics::kNoKey;
    CKestrovaApp* app = App();
    // At least 1, so that the division below cannot be by zero.
    const int res = std::max(1, app ? app->GetViewRes() : 10);
    const double step = length / res;
    if (m_breakLineMode == 1)
        m_breakLineStart = 1;
    else
        RestartInk();
    nvgraphics::Key key = nvgraphics::kNoKey;
    auto ink = [&](double s) {
        Pnt p(0, 0, 0);
        // A station without a position is left out, and the ink line then runs directly between
        // its neighbours.
        if (stacalc_xy(s, 0.0, &p))
            key = InkPoint(p.easting, p.northing, p.elevation == kUnset ? 0.0 : p.elevation, 1);
    };
    // Counted steps, so rounding never adds or drops a point.
    for (int i = 0; i < res; ++i)
        ink(s0 + i * step);
    // The end station is inked from s1 itself and not from the sum of steps. From 0 to 100 with a
    // resolution of 10 the loop gives 0, 10 to 90, and this line adds exactly 100.
    ink(s1);
    return key;
}

// ---- Styled linework.

nvgraphics::Key NDCModel::OpenStyled(nvgraphics::Key key, int colour, int pattern, int weight)
{
    // On success two segments are left open, the given one and the new one inside it, so each
    // caller must close twice on every path. On failure nothing stays open and the caller must not
    // close.
    if (!m_db || key == nvgraphics::kNoKey || !m_db->OpenSegmentByKey(key))
        return nvgraphics::kNoKey;
    const nvgraphics::Key styled = m_db->OpenSegment("");
    if (styled == nvgraphics::kNoKey) {
        m_db->CloseSegment();
        return styled;
    }
    m_db->SetColourByIndex("geometry", std::max(0, colour));
    m_db->SetLinePattern(PatternText(pattern));
    m_db->SetLineWeight(std::max(1, weight));
    return styled;
}

// Only creates and styles the segment; both levels are closed again, and the caller draws into it
// later by the returned key.
nvgraphics::Key NDCModel::OpenStyledSegment(nvgraphics::Key parent, int colour, int pattern, int weight)
{
    const nvgraphics::Key key = OpenStyled(parent, colour, pattern, weight);
    if (key != nvgraphics::kNoKey) {
        m_db->CloseSegment();
        m_db->CloseSegment();
    }
    return key;
}

void NDCModel::SetSketchSelectability(nvgraphics::Key key, int markers, int lines)
{
    if (!m_db || !m_db->OpenSegmentByKey(key))
        return;
    // Everything goes off first and single kinds come back after it; in the other order this line
    // would undo them.
    m_db->SetSelectability("everything=off");
    if (markers == 1)
        m_db->SetSelectability("markers=on");
    if (lines == 1)
        m_db->SetSelectability("lines=on");
    m_db->CloseSegment();
}

nvgraphics::Key NDCModel::InsertStyledLine(nvgraphics::Key key, const Pnt& from, const Pnt& to, int colour,
                                           int pattern, int weight, int arrow)
{
    const nvgraphics::Key styled = OpenStyled(key, colour, pattern, weight);
    if (styled == nvgraphics::kNoKey)
        return styled;
    // Set on the new subsegment, so the arrow head applies to this line alone and not to its
    // siblings under key.
    if (arrow == 1)
        m_db->SetCallback("draw dc polyline = arrow_line");
    InsertLine(ZeroElevation(from), ZeroElevation(to), 1);
    m_db->CloseSegment();
    m_db->CloseSegment();
    return styled;
}

nvgraphics::Key NDCModel::InsertStyledLineCg(nvgraphics::Key key, CgPoint* from, CgPoint* to, int colour,
                                             int pattern, int weight, int arrow)
{
    if (!from || !to)
        return nvgraphics::kNoKey;
    const Pnt a(from->getEasting(), from->getNorthing(), from->getElevation());
    const Pnt b(to->getEasting(), to->getNorthing(), to->getElevation());
    return InsertStyledLine(key, a, b, colour, pattern, weight, arrow);
}

nvgraphics::Key NDCModel::InsertStyledArc(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& centre,
                                          int counterClockwise, int colour, int pattern, int weight, int arrow)
{
    const nvgraphics::Key styled = OpenStyled(key, colour, pattern, weight);
    if (styled == nvgraphics::kNoKey)
        return styled;
    if (arrow == 1)
        m_db->SetCallback(counterClockwise == 1 ? "draw dc polyline = arrow_ccw" : "draw dc polyline = arrow_cw");
    // The radius comes from the start point only. The end contributes its direction from the
    // centre and its elevation.
    const double r = std::hypot(start.easting - centre.easting, start.northing - centre.northing);
    const double as = azm(&centre, &start), ae = azm(&centre, &end);
    double middle = as;
    // The middle lies half the sweep onward from the start. Clockwise from 350 to 20, ae - as is
    // -330, made 30, and the middle is 365, which sine and cosine read as 5. Counter-clockwise
    // from 20 to 350 the sweep is also 30 and the middle is 20 - 15 = 5.
    if (counterClockwise == 0) {
        double d = ae - as;
        if (d < 0)
            d += 360;
        middle = as + d / 2;
    } else if (counterClockwise == 1) {
        double d = as - ae;
        if (d < 0)
            d += 360;
        middle = as - d / 2;
    }
    const double zs = start.elevation == kUnset ? 0.0 : start.elevation;
    const double ze = end.elevation == kUnset ? 0.0 : end.elevation;
    // Azimuths are clockwise from north.
    const Pnt mid(centre.easting + r * std::sin(middle * kDegToRad), centre.northing + r * std::cos(middle * kDegToRad),
                  (zs + ze) / 2);
    // The middle goes second and the end third here, whereas this method takes the end before the
    // centre.
    InsertArc3(start, mid, end);
    m_db->CloseSegment();
    m_db->CloseSegment();
    return styled;
}

nvgraphics::Key NDCModel::InsertStyledCurve(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& middle,
                                            int colour, int pattern, int weight, int arrow)
{
    const nvgraphics::Key styled = OpenStyled(key, colour, pattern, weight);
    if (styled == nvgraphics::kNoKey)
        return styled;
    // Twice the cross product of start-middle and middle-end, zero exactly when the three lie on
    // one line in plan. For (0,0), (1,1), (2,0) as start, middle, end it is 2 * (-1 - 1) = -4.
    // InsertArc3 applies its own azimuth tolerance on top of this.
    const double v = 2 * ((end.northing - middle.northing) * (middle.easting - start.easting) -
                          (end.easting - middle.easting) * (middle.northing - start.northing));
    if (v != 0) {
        InsertArc3(start, middle, end);
        if (arrow == 1)
            m_db->SetCallback(IsCounterClockwise(start, end, middle) ? "draw dc polyline = arrow_ccw"
                                                                     : "draw dc polyline = arrow_cw");
    } else {
        // The middle is dropped here: the line runs from start to end directly.
        InsertLine(start, end, 1);
        if (arrow == 1)
            m_db->SetCallback("draw dc polyline = arrow_line");
    }
    m_db->CloseSegment();
    m_db->CloseSegment();
    return styled;
}

nvgraphics::Key NDCModel::InsertStyledCircle(nvgraphics::Key key, const Pnt& centre, double radius, int colour,
                                             int pattern, int weight, int filled, int faceColour)
{
    // Written as a negation so that a NaN radius is refused along with zero and negative ones. It
    // comes before OpenStyled, so a refused circle leaves no empty subsegment behind.
    if (!(radius > 0))
        return nvgraphics::kNoKey;
    const nvgraphics::Key styled = OpenStyled(key, colour, pattern, weight);
    if (styled == nvgraphics::kNoKey)
        return styled;
    m_db->SetColourByIndex("faces", std::max(0, faceColour));
    m_db->SetVisibility(filled == 1 ? "faces=on" : "faces=off");
    const double z = centre.elevation == kUnset ? 0.0 : centre.elevation;
    // The north, east and south points of the circle. A centre of (100, 200) with radius 5 gives
    // (100, 205), (105, 200) and (100, 195), which can never be collinear for a radius of ordinary
    // size.
    InsertCircle3(Pnt(centre.easting, centre.northing + radius, z), Pnt(centre.easting + radius, centre.northing, z),
                  Pnt(centre.easting, centre.northing - radius, z), 1);
    m_db->CloseSegment();
    m_db->CloseSegment();
    return styled;
}

// ---- Construction lines.

const char* NDCModel::LineTypePattern(int lineType)
{
    // Line type 8 takes the solid pattern; its heaviness comes from the line weight the
    // construction methods set.
    switch (lineType) {
    case 1: return "- -";
    case 2: return "....";
    default: return "----";
    }
}

nvgraphics::Key NDCModel::InsertConstructionLine(const Pnt& from, const Pnt& to, int colour, int lineType, int id)
{
    if (from.easting == kUnset || from.northing == kUnset || to.easting == kUnset || to.northing == kUnset)
        return nvgraphics::kNoKey;
    if (OpenWorkarea(id == 0 ? "constructionlines" : "constructionlines/" + std::to_string(id)) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    m_db->SetLinePattern(LineTypePattern(lineType));
    // Set for every type, so that a heavy line drawn earlier in the same segment does not leave
    // its weight to a later light one.
    m_db->SetLineWeight(lineType == 8 ? 2.0 : 1.0);
    m_db->SetColourByIndex("geometry", std::max(0, colour));
    const nvgraphics::Key key = InsertLine(from, to, 1);
    CloseWorkarea();
    return key;
}

namespace {

// The point halfway along the element set up last, with the mean of the two
// elevations (0 for an unset one).
Pnt ElementMiddle(const Pnt& start, const Pnt& end)
{
    Pnt middle(0, 0, 0);
    // Reads whatever element stacalc holds, so it must directly follow a successful
    // stacalc_initWithPnts for the same start and end. The elevation is overwritten below, so one
    // coming from stacalc_xy does not matter.
    stacalc_xy(stacalc_endStation() / 2, 0.0, &middle);
    const double zs = start.elevation == kUnset ? 0.0 : start.elevation;
    const double ze = end.elevation == kUnset ? 0.0 : end.elevation;
    middle.elevation = (zs + ze) / 2;
    return middle;
}

}  // namespace

void NDCModel::InsertConstructionArc(const Pnt& start, const Pnt& centre, const Pnt& end, int longArc, int colour,
                                     int lineType, int id)
{
    if (start.easting == kUnset || start.northing == kUnset || end.easting == kUnset || end.northing == kUnset)
        return;
    const nvgraphics::Key lines = OpenWorkarea("constructionlines");
    if (lines == nvgraphics::kNoKey)
        return;
    m_db->BringToFront(lines);
    // m_depth goes up only when the child really opened, keeping the count of open levels right
    // for CloseWorkarea. If the child cannot be opened, the arc goes into the common segment.
    if (id != 0 && m_db->OpenSegment(std::to_string(id)) != nvgraphics::kNoKey)
        ++m_depth;
    m_db->SetLinePattern(LineTypePattern(lineType));
    if (lineType == 8)
        m_db->SetLineWeight(2.0);
    m_db->SetColourByIndex("geometry", std::max(0, colour));
    // longArc matters only for the middle point: InsertArc3 draws through three points, so the
    // middle alone decides which way round the arc goes.
    if (stacalc_initWithPnts(STACALC_ARC, longArc, 0.0, &start, nullptr, &centre, nullptr, &end))
        InsertArc3(start, ElementMiddle(start, end), end);
    CloseWorkarea();
}

void NDCModel::InsertConstructionArcThrough(const Pnt& start, const Pnt& onArc, const Pnt& end, int longArc,
                                            int colour, int lineType, int id)
{
    if (start.easting == kUnset || start.northing == kUnset || end.easting == kUnset || end.northing == kUnset)
        return;
    if (OpenWorkarea("constructionlines") == nvgraphics::kNoKey)
        return;
    if (id != 0 && m_db->OpenSegment(std::to_string(id)) != nvgraphics::kNoKey)
        ++m_depth;
    m_db->SetLinePattern(LineTypePattern(lineType));
    if (lineType == 8)
        m_db->SetLineWeight(2.0);
    m_db->SetColourByIndex("geometry", std::max(0, colour));
    // The given point only defines the circle. The arc is drawn through the computed midpoint,
    // which cannot fall close to one end, and the height of onArc is not used.
    if (stacalc_initWithPnts(STACALC_ARC_3PNT, longArc, 0.0, &start, nullptr, &onArc, nullptr, &end))
        InsertArc3(start, ElementMiddle(start, end), end);
    CloseWorkarea();
}

std::vector<nvgraphics::Point3> NDCModel::ConstructionPlaces()
{
    std::vector<nvgraphics::Point3> places;
    const nvgraphics::Key top = OpenWorkarea("constructionlines");
    if (top == nvgraphics::kNoKey)
        return places;
    // The segment was opened only to learn its key; the walk below reads by key and needs nothing
    // open. As OpenWorkarea creates what is missing, a mere query can create the empty segment.
    CloseWorkarea();
    std::vector<nvgraphics::Key> pending{top};
    while (!pending.empty()) {
        // Visits the common segment and, through the stack, the children of each id. The places
        // come in no meaningful order.
        const nvgraphics::Key key = pending.back();
        pending.pop_back();
        for (const nvgraphics::Geometry& g : m_db->GeometryAt(key))
            places.insert(places.end(), g.points.begin(), g.points.end());
        for (const nvgraphics::Key child : m_db->Subsegments(key))
            pending.push_back(child);
    }
    return places;
}

void NDCModel::ClearConstructionLines(int id)
{
    if (OpenWorkarea(id == 0 ? "constructionlines" : "constructionlines/" + std::to_string(id)) == nvgraphics::kNoKey)
        return;
    // For id 0 the lines of all ids have to go as well, hence everything; for a single id only its
    // geometry is named. Clearing an id that was never drawn creates its empty segment first.
    DPFlushContents(".", id == 0 ? "everything" : "geometry");
    CloseWorkarea();
}

// ---- Pattern lines and shells, into the open segment.

nvgraphics::Key NDCModel::InsertPatternLine(const Pnt& from, const Pnt& to, int colour, int lineType, int shift)
{
    if (!m_db || m_db->OpenKey() == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    // Pattern and colour are set on the segment the caller has open, so they also change the look
    // of what is already in it. Callers wanting different styles side by side need a segment for
    // each.
    m_db->SetLinePattern(LineTypePattern(lineType));
    m_db->SetColourByIndex("geometry", std::max(0, colour));
    return InsertLine(from, to, shift);
}

nvgraphics::Key NDCModel::InsertPatternLineCg(CgPoint* from, CgPoint* to, int colour, int lineType, int shift)
{
    if (!from || !to)
        return nvgraphics::kNoKey;
    return InsertPatternLine(Pnt(from->getEasting(), from->getNorthing(), from->getElevation()),
                             Pnt(to->getEasting(), to->getNorthing(), to->getElevation()), colour, lineType, shift);
}

nvgraphics::Key NDCModel::InsertPatternLineXYZ(double x1, double y1, double z1, double x2, double y2, double z2,
                                               int colour, int lineType, int shift)
{
    return InsertPatternLine(Pnt(x1, y1, z1), Pnt(x2, y2, z2), colour, lineType, shift);
}

nvgraphics::Key NDCModel::InsertShell(int count, float* points, int faceListLength, const int* faces, int shift)
{
    if (!m_db || count <= 0 || !points || faceListLength <= 0 || !faces)
        return nvgraphics::kNoKey;
    std::vector<nvgraphics::Point3> vertices;
    vertices.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        float* p = points + 3 * i;
        // Shifts the caller's array itself, so the same array must not come back with shift 1. The
        // face list is passed on unchanged: a single triangle is 3, 0, 1, 2.
        if (shift == 1)
            ShiftToModelF(p);
        vertices.push_back({p[0], p[1], p[2]});
    }
    return m_db->InsertShell(vertices, std::vector<int>(faces, faces + faceListLength));
}

// ---- Arcs with the origin subtracted directly, splines and figures.

nvgraphics::Key NDCModel::InsertArcPnts(const Pnt& start, const Pnt& middle, const Pnt& end)
{
    if (!m_db)
        return nvgraphics::kNoKey;
    // The subtraction is done in double and only the difference is narrowed to float. While no
    // origin is set it is 0, and the world coordinates go through as they are.
    auto direct = [this](const Pnt& p) {
        return nvgraphics::Point3{static_cast<float>(p.easting - m_originX), static_cast<float>(p.northing - m_originY),
                                  static_cast<float>(p.elevation - m_originZ)};
    };
    const nvgraphics::Point3 a = direct(start), b = direct(middle), c = direct(end);
    if (NearlyStraight(start, middle, end)) {
        RestartInk();
        m_db->InsertInk(a.x, a.y, a.z);
        m_db->InsertInk(b.x, b.y, b.z);
        return m_lastInk = m_db->InsertInk(c.x, c.y, c.z);
    }
    return m_db->InsertCircularArc(a, b, c);
}

nvgraphics::Key NDCModel::InkSplineSegment(const Pnt& p0, const Pnt& p1, const Pnt& p2, const Pnt& p3, int first)
{
    nvgraphics::Key key = nvgraphics::kNoKey;
    // Only the first span inks its own start; every later one begins where the span before it
    // ended.
    if (first == 1)
        key = AddInkPoint(&p1, 1);
    CKestrovaApp* app = App();
    // The spline functions hold one span at a time, so it must be drained below before another is
    // set up.
    spline_init(&p0, &p1, &p2, &p3, static_cast<double>(app ? app->GetViewRes() : 10));
    double e = 0, n = 0, z = 0;
    // The span hands out ViewRes points at most; the bound keeps a faulty
    // span from inking for ever.
    for (int guard = 0; guard < 100000 && spline_getNextXY(&e, &n, &z); ++guard)
        if (const nvgraphics::Key k = InkPoint(e, n, z == kUnset ? 0.0 : z, 1); k != nvgraphics::kNoKey)
            key = k;
    // Ends the span exactly on P2. If the spline already handed that point out, InkPoint skips it
    // and returns 0, so the earlier key is kept.
    if (const nvgraphics::Key k = AddInkPoint(&p2, 1); k != nvgraphics::kNoKey)
        key = k;
    return key;
}

namespace {

// p reflected away from q: the point as far beyond p as q lies on the other
// side.
Pnt ReflectAway(const Pnt& p, const Pnt& q)
{
    Pnt out = p;
    // Travels on from p in the direction q to p by the distance between them. With q at (10, 0)
    // and p at (0, 0) the azimuth is 270, the distance 10 and the result (-10, 0).
    dcalc_trav(&p, azm(&q, &p), dist(&q, &p, 0), &out, 0);
    return out;
}

}  // namespace

nvgraphics::Key NDCModel::InsertSplineFigure(const SegmentPnt* node)
{
    if (!node || !node->next)
        return nvgraphics::kNoKey;
    const SegmentPnt* second = node->next;
    // Two nodes give no curve, just a straight line.
    if (!second->next)
        return InsertLine(node->pnt, second->pnt, 1);
    if (m_breakLineMode == 1)
        m_breakLineStart = 1;
    else
        RestartInk();
    const FigInfo* figure = node->fig;
    const bool closed = figure && figure->closed == 1;
    const SegmentPnt* third = second->next;
    Pnt p1 = node->pnt, p2 = second->pnt, p3 = third->pnt, p0;
    if (closed && figure->first) {
        const SegmentPnt* last = figure->first;
        while (last->next)
            last = last->next;
        p0 = last->pnt;
    } else {
        // An open figure has no neighbour before its first node, so one is made up by mirroring
        // the second node through the first; the end of the run is treated likewise.
        p0 = ReflectAway(p1, p2);
    }
    nvgraphics::Key key = InkSplineSegment(p0, p1, p2, p3, 1);
    const SegmentPnt* at = third;
    // Each pass moves the four-point window on by one node and inks its middle pair. For nodes A,
    // B, C, D the first call inks A-B, the loop B-C, and the call after it C-D. The first three
    // nodes belong to the run whatever their type.
    while (at->next && at->next->type == SegmentPnt::kSpline) {
        at = at->next;
        p0 = p1;
        p1 = p2;
        p2 = p3;
        p3 = at->pnt;
        if (const nvgraphics::Key k = InkSplineSegment(p0, p1, p2, p3, 0); k != nvgraphics::kNoKey)
            key = k;
    }
    p0 = p1;
    p1 = p2;
    p2 = p3;
    p3 = closed && figure->first && figure->first->next ? figure->first->next->pnt : ReflectAway(p2, p1);
    if (const nvgraphics::Key k = InkSplineSegment(p0, p1, p2, p3, 0); k != nvgraphics::kNoKey)
        key = k;
    if (m_db && m_db->OpenKey() != nvgraphics::kNoKey)
        m_db->SetVisibility("edges=on,markers=on");
    return key;
}

nvgraphics::Key NDCModel::InsertFigureArc(const SegmentPnt* node, int* counterClockwise)
{
    if (!node || !node->next || !node->next->next)
        return nvgraphics::kNoKey;
    const SegmentPnt* centre = node->next;
    const Pnt& start = node->pnt;
    const Pnt& end = centre->next->pnt;
    const int longArc = centre->type == SegmentPnt::kArc2 ? 1 : 0;
    if (!stacalc_initWithPnts(STACALC_ARC, longArc, 0.0, &start, nullptr, &centre->pnt, nullptr, &end))
        return nvgraphics::kNoKey;
    // The break-line list takes points, not arcs, so the element is sampled instead. On this path,
    // as on the early returns, counterClockwise is not written, so the caller must give it a value
    // beforehand.
    if (m_breakLineMode == 1) {
        m_breakLineStart = 1;
        return InkAlongElement(0.0, stacalc_endStation());
    }
    const Pnt middle = ElementMiddle(start, end);
    if (counterClockwise)
        *counterClockwise = IsCounterClockwise(start, end, middle);
    return InsertArc3(start, middle, end);
}

nvgraphics::Key NDCModel::InsertFigureCurve(const SegmentPnt* node, int* counterClockwise)
{
    if (!node || !node->next || !node->next->next || !m_db)
        return nvgraphics::kNoKey;
    const Pnt& start = node->pnt;
    const Pnt& middle = node->next->pnt;
    const Pnt& end = node->next->next->pnt;
    if (m_breakLineMode == 1) {
        m_breakLineStart = 1;
        if (!stacalc_initWithPnts(STACALC_ARC_3PNT, 0, 0.0, &start, nullptr, &middle, nullptr, &end))
            return nvgraphics::kNoKey;
        InkAlongElement(0.0, stacalc_endStation());
        return m_lastInk;
    }
    // For nearly straight points there is no turning direction and counterClockwise keeps the
    // caller's value.
    if (!NearlyStraight(start, middle, end) && counterClockwise) {
        // Copies, so the figure's nodes stay in world coordinates. The shift may fix the origin,
        // which InsertArcPnts then subtracts.
        Pnt s = start, m = middle, e = end;
        ShiftPntToModel(s);
        ShiftPntToModel(m);
        ShiftPntToModel(e);
        *counterClockwise = IsCounterClockwise(s, e, m);
    }
    return InsertArcPnts(start, middle, end);
}

nvgraphics::Key NDCModel::InsertMarker(double x, double y, double z, int shift)
{
    // Only the plan position is required; a point without an elevation is still marked.
    if (!m_db || m_db->OpenKey() == nvgraphics::kNoKey || x == kUnset || y == kUnset)
        return nvgraphics::kNoKey;
    double p[3] = {x, y, z};
    if (shift == 1)
        ShiftToModel(p);
    else if (p[2] <= kUnset)
        p[2] = 0.0;
    return m_db->InsertMarker(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

nvgraphics::Key NDCModel::InsertMarkerDP(double x, double y, double z, int shift)
{
    double p[3] = {x, y, z};
    if (shift == 1) {
        ShiftToModel(p);
        // Rounded through float, so the stored position equals the one the graphics layer can
        // hold. Unshifted coordinates keep their full precision.
        for (double& v : p)
            v = static_cast<float>(v);
    }
    return DPInsertMarker(".", p[0], p[1], p[2]);
}

nvgraphics::Key NDCModel::InsertText(double x, double y, double z, const char* text)
{
    if (!text || !m_db)
        return nvgraphics::kNoKey;
    // An unset elevation becomes model height 0, which is the origin's own elevation, not world
    // height 0.
    return m_db->InsertText(static_cast<float>(x - m_originX), static_cast<float>(y - m_originY),
                            static_cast<float>(z <= kUnset ? 0.0 : z - m_originZ), std::string_view(text));
}
