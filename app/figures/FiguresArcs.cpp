// Segment geometry of the figures: lengths, stations and offsets, arc
// centres and senses, areas and the segment report, all through the station
// calculator and the area accumulator of the computation library.
#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_area.h"
#include "compute/crds.h"
#include "compute/spline.h"
#include "compute/stacalc.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

// In degrees, as the azimuths are; CheckArcDirection uses it to recognise an arc of half a turn.
constexpr double kHalfTurnTolerance = 1e-7;
// Plan distances below this (job units) count as one place: such an arc has
// no circle.
constexpr double kCoincident = 1e-9;
// Bounds a walk along a node chain whose links may have been damaged.
constexpr int kMaxNodes = 1000000;
// Compared with crds_distUnits() in the segment report to choose between square metres with
// hectares and the foot-based area texts.
constexpr int kMetres = 2;

// The type that describes a segment sits on the node after its start, so callers pass
// a->next->type, not the type of the start node. An arc takes three nodes: start, centre or
// through point, and end.
bool is_arc_node(int type)
{
    return type == SegmentPnt::kArc1 || type == SegmentPnt::kArc2 || type == SegmentPnt::kArc3Point;
}

// Splines go the same way as lines here, so lengths, stations and areas follow the chord between
// two neighbouring nodes and not the drawn curve.
bool is_straight(int type) { return type == SegmentPnt::kLine || type == SegmentPnt::kSpline; }

double plan(const Pnt& a, const Pnt& b) { return std::hypot(b.easting - a.easting, b.northing - a.northing); }

// An elevation may be the UNSET_VALUE marker or not finite; both count as no height, so neither
// can enter a slope length or a grade.
bool height_set(const Pnt& p) { return p.elevation != UNSET_VALUE && std::isfinite(p.elevation); }

// The centre of the circle through three plan points; false when they lie in
// one line or two coincide (no circle, nothing written).
bool circle_centre(const Pnt& a, const Pnt& b, const Pnt& c, double* e, double* n)
{
    // Relative to a, to keep the products small for large coordinates.
    const double bx = b.easting - a.easting, by = b.northing - a.northing;
    const double cx = c.easting - a.easting, cy = c.northing - a.northing;
    const double lb = bx * bx + by * by, lc = cx * cx + cy * cy;
    // Twice the cross product of the vectors from a to b and from a to c, which is zero when the
    // three points lie in one line. With a (0,0), b (2,0) and c (0,2), lb and lc are 4 and d is 8,
    // so ux and uy both come to 1, the centre (1,1).
    const double d = 2.0 * (bx * cy - by * cx);
    const double scale = std::sqrt(lb * lc);
    // The line test is relative to the side lengths, so a small triangle is judged like a large
    // one. Writing it as a negated greater-than also refuses a NaN. Equal b and c need no test of
    // their own because they make d zero.
    if (lb <= kCoincident * kCoincident || lc <= kCoincident * kCoincident || !(std::fabs(d) > 1e-12 * scale))
        return false;
    const double ux = (cy * lb - by * lc) / d;
    const double uy = (bx * lc - cx * lb) / d;
    if (!std::isfinite(ux) || !std::isfinite(uy))
        return false;
    *e = a.easting + ux;
    *n = a.northing + uy;
    return true;
}

// Null when the running application object is missing or of another class; the text helpers then
// fall back to plain fixed decimals.
CSurveyUtility* utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

CString distance_text(double value)
{
    CString out;
    if (CSurveyUtility* u = utility())
        return u->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    out.Format(L"%.3f", value);
    return out;
}

// A grid azimuth as the job shows directions.
CString direction_text(double value)
{
    CString out;
    if (CSurveyUtility* u = utility())
        return u->FormatDirection(out, value);
    out.Format(L"%.4f", value);
    return out;
}

// The resource text is the format string and takes the arguments in the order given, up to four
// strings. Unused ones stay empty, and surplus arguments are ignored by the formatting, so one
// helper serves texts with fewer insertions.
CString format_res(UINT id, const CString& a, const CString& b = CString(), const CString& c = CString(),
                   const CString& d = CString())
{
    CString out;
    out.Format(CString(CLoadStr(id)), a.GetString(), b.GetString(), c.GetString(), d.GetString());
    return out;
}

// Appends carriage return and line feed, in that order.
CString line_end(CString text) { return AppendChar(AppendChar(text, 13), 10); }

}  // namespace

// The text comes in by value, so the caller's string is unchanged and calls can be nested, as
// line_end does.
CString AppendChar(CString text, wchar_t character)
{
    text += character;
    return text;
}

// Loads the segment starting at a into the station calculator, which holds one element at a time.
// The stacalc getters answer for whatever was loaded last, so callers must read them before
// anything else loads another segment. Returns 0 when the segment is incomplete, of an unknown
// type or refused by the calculator.
int CFigures::InitSegmentCalc(const SegmentPnt* a)
{
    const SegmentPnt* b = a ? a->next : nullptr;
    if (!b)
        return 0;
    if (is_straight(b->type))
        return stacalc_initWithPnts(STACALC_LINE, 0, 0.0, &a->pnt, nullptr, nullptr, nullptr, &b->pnt) ? 1 : 0;
    const SegmentPnt* c = b->next;
    if (!is_arc_node(b->type) || !c)
        return 0;
    // An arc whose points define no circle is refused here, before the
    // calculator could make up an element of zero radius.
    if (b->type == SegmentPnt::kArc3Point) {
        double e = 0, n = 0;
        if (!circle_centre(a->pnt, b->pnt, c->pnt, &e, &n))
            return 0;
        return stacalc_initWithPnts(STACALC_ARC_3PNT, 0, 0.0, &a->pnt, nullptr, &b->pnt, nullptr, &c->pnt) ? 1 : 0;
    }
    // For these types b is the centre. It must lie apart from both ends or there is no radius, and
    // start and end must differ too, so a full circle cannot be given as one arc.
    if (plan(a->pnt, b->pnt) <= kCoincident || plan(c->pnt, b->pnt) <= kCoincident ||
        plan(a->pnt, c->pnt) <= kCoincident)
        return 0;
    // Centre and end points alone fit two arcs, a short and a long one; kArc2 selects the long
    // one.
    const int longArc = b->type == SegmentPnt::kArc2 ? 1 : 0;
    return stacalc_initWithPnts(STACALC_ARC, longArc, 0.0, &a->pnt, nullptr, &b->pnt, nullptr, &c->pnt) ? 1 : 0;
}

// The result is also the start of the following segment. It is null for an unknown type and for an
// arc whose end node has not been added yet.
SegmentPnt* CFigures::GetSegmentEndNode(const SegmentPnt* a)
{
    SegmentPnt* b = a ? a->next : nullptr;
    if (!b)
        return nullptr;
    if (is_straight(b->type))
        return b;
    if (is_arc_node(b->type))
        return b->next;
    return nullptr;
}

// Null once no segment follows, even though the end node itself exists; this is what ends the
// walks over a figure.
SegmentPnt* CFigures::GetNextSegmentStart(const SegmentPnt* a)
{
    SegmentPnt* end = GetSegmentEndNode(a);
    return end && end->next ? end : nullptr;
}

// Works on the plan length first and then adds the height difference. It reloads the station
// calculator, so results needed from an earlier InitSegmentCalc must be read before calling it.
double CFigures::GetSegmentLength(const SegmentPnt* a, int horizontalOnly)
{
    const SegmentPnt* b = a ? a->next : nullptr;
    if (!b)
        return 0.0;
    double h = 0.0;
    const SegmentPnt* end = GetSegmentEndNode(a);
    if (is_straight(b->type)) {
        h = InitSegmentCalc(a) ? stacalc_getTotallen() : dist(&a->pnt, &b->pnt, 1);
    } else if (is_arc_node(b->type)) {
        if (end && InitSegmentCalc(a)) {
            h = stacalc_getArclen();
        } else {
            // Drawn as the straight line to its last node, so measured as one.
            end = end ? end : b;
            h = dist(&a->pnt, &end->pnt, 1);
        }
    } else {
        return 0.0;
    }
    // A length that is not finite would spoil the total of the whole figure, so it counts as zero.
    if (!std::isfinite(h))
        h = 0.0;
    // The height difference stays zero when only the plan length is wanted or either end has no
    // height. Otherwise the rise is spread evenly over the plan length: 3 along and 4 up give 5.
    double d = 0.0;
    if (horizontalOnly == 0 && end && height_set(a->pnt) && height_set(end->pnt))
        d = std::fabs(end->pnt.elevation - a->pnt.elevation);
    return std::sqrt(h * h + d * d);
}

// Adds segment by segment, and stops early at a node type that GetSegmentEndNode does not know. An
// empty or null figure gives 0.
double CFigures::GetFigureLength(const FigInfo* figure, int horizontalOnly)
{
    double total = 0.0;
    int guard = 0;
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n && guard < kMaxNodes;
         n = GetNextSegmentStart(n), ++guard)
        total += GetSegmentLength(n, horizontalOnly);
    return total;
}

// The station counts from the start of this segment, not of the figure; PointAtFigureStation does
// the conversion.
int CFigures::PointAtStationOffset(const SegmentPnt* a, double station, double offset, Pnt* out)
{
    if (!a || !out || !InitSegmentCalc(a))
        return 0;
    return stacalc_xy(station, offset, out) ? 1 : 0;
}

// Each output may be null. None is written when the segment cannot be loaded or the calculator
// finds no station for the point; the foot is the point on the segment at the station found, with
// zero offset.
int CFigures::StationOffsetToFigure(const SegmentPnt* a, Pnt point, double* station, double* offset, Pnt* foot)
{
    if (!a || !InitSegmentCalc(a))
        return 0;
    double s = 0.0, o = 0.0;
    if (!stacalc_staoff(&point, &s, &o))
        return 0;
    if (station)
        *station = s;
    if (offset)
        *offset = o;
    if (foot)
        stacalc_xy(s, 0.0, foot);
    return 1;
}

// Walks the plan lengths until the station falls within a segment, then passes on the remainder.
// With segments of 30 and 20, station 42 passes the first and becomes 12 on the second.
int CFigures::PointAtFigureStation(const FigInfo* figure, double station, double offset, Pnt* out)
{
    if (!figure || !figure->first)
        return 0;
    double c = 0.0;
    int guard = 0;
    for (const SegmentPnt* n = figure->first; n && guard < kMaxNodes; ++guard) {
        const double length = GetSegmentLength(n, 1);
        const SegmentPnt* following = GetNextSegmentStart(n);
        // A station exactly on a joint belongs to the earlier segment. The last segment takes
        // everything beyond it and the first takes negative stations, so range checks are left to
        // PointAtDistanceOffset.
        if (station <= c + length || !following)
            return PointAtStationOffset(n, station - c, offset, out);
        c += length;
        n = following;
    }
    return 0;
}

// The strict form of PointAtFigureStation: a distance outside the figure is refused instead of
// being handed to the first or last segment.
int CFigures::PointAtDistanceOffset(const FigInfo* figure, double distance, double offset, Pnt* out)
{
    if (!figure || !figure->first || !out || !std::isfinite(distance) || !std::isfinite(offset))
        return 0;
    // A small tolerance keeps a distance typed to the figure's end (rounded to the displayed places) on it.
    const double length = GetFigureLength(figure, 1);
    constexpr double kEdge = 1e-6;
    if (distance < -kEdge || distance > length + kEdge)
        return 0;
    // Brings a value accepted within the tolerance back onto the figure: with a length of 50,
    // 50.0000005 becomes 50.
    distance = std::clamp(distance, 0.0, length);
    return PointAtFigureStation(figure, distance, offset, out);
}

// For kArc1 and kArc2 the centre is stored as the middle node and is copied whole. For a
// three-point arc it is calculated and only the coordinates of out are set; its other fields stay
// as the caller left them.
int CFigures::GetArcCentre(const SegmentPnt* a, Pnt* out)
{
    const SegmentPnt* b = a ? a->next : nullptr;
    if (!b || !out)
        return 0;
    if (b->type == SegmentPnt::kArc1 || b->type == SegmentPnt::kArc2) {
        *out = b->pnt;
        return 1;
    }
    const SegmentPnt* c = b->next;
    if (b->type != SegmentPnt::kArc3Point || !c)
        return 0;
    double e = 0, n = 0;
    if (!circle_centre(a->pnt, b->pnt, c->pnt, &e, &n))
        return 0;
    out->easting = e;
    out->northing = n;
    out->elevation = (a->pnt.elevation + b->pnt.elevation + c->pnt.elevation) * (1.0 / 3.0);
    return 1;
}

// Measured in plan from the centre to the start node. The radius is left untouched when there is
// no centre.
int CFigures::GetArcRadius(const SegmentPnt* a, double* radius)
{
    Pnt centre;
    const int ok = GetArcCentre(a, &centre);
    if (ok == 1 && radius)
        *radius = plan(a->pnt, centre);
    return ok;
}

// Tells whether the arc swept from start to end in the given sense is the long one: 1 above half a
// turn, otherwise 0. Sense 0 sweeps clockwise, with growing azimuth, and 1 counter-clockwise. With
// start at azimuth 90 and end at 0, sense 0 gives -90, made 270, so 1; sense 1 gives 90, so 0.
int CFigures::CheckArcDirection(const Pnt* start, const Pnt* centre, const Pnt* end, int sense)
{
    if (!start || !centre || !end)
        return 0;
    const double b = azm(centre, start);
    const double c = azm(centre, end);
    double w = 0.0;
    if (sense == 0)
        w = c - b;
    else if (sense == 1)
        w = b - c;
    else
        return 0;
    if (w < 0)
        w += 360.0;
    // At half a turn both arcs are equally long and rounding would decide the comparison, so the
    // sense itself is returned.
    if (std::fabs(w - 180.0) < kHalfTurnTolerance)
        return sense;
    return w > 180.0 ? 1 : 0;
}

// Finds the side of the chord on which the arc's midpoint lies. It replaces the element loaded in
// the station calculator.
int CFigures::IsArcCounterClockwise(const Pnt* start, const Pnt* centre, const Pnt* end, int longArc)
{
    if (!start || !centre || !end)
        return 0;
    if (!stacalc_initWithPnts(STACALC_ARC, longArc ? 1 : 0, 0.0, start, nullptr, centre, nullptr, end))
        return 0;
    Pnt middle;
    if (!stacalc_xy(stacalc_endStation() * 0.5, 0.0, &middle))
        return 0;
    // A clockwise arc bulges to the left of its chord, so its midpoint has the smaller azimuth.
    // From west to east over the north the chord is 90 and the midpoint 45, giving 45 and the
    // answer 0; over the south it is 90 less 135, giving 1.
    double h = azm(start, end) - azm(start, &middle);
    // Keeps the difference within half a turn when north lies between the two directions: 10 less
    // 350 is -340, which becomes 20.
    if (h < -180.0)
        h += 360.0;
    if (h > 180.0)
        h -= 360.0;
    return h < 0 ? 1 : 0;
}

// Only closed figures have an area. The accumulator is shared and keeps its own current point, so
// the start must be set first and the segments added in chain order.
int CFigures::GetFigureArea(const FigInfo* figure, double* area, double* perimeter)
{
    if (!figure || figure->closed == 0 || !figure->first)
        return 0;
    cogoArea_init(&figure->first->pnt);
    int guard = 0;
    for (const SegmentPnt* n = figure->first; n && n->next && guard < kMaxNodes; ++guard) {
        const SegmentPnt* b = n->next;
        const SegmentPnt* c = b->next;
        if (is_straight(b->type)) {
            cogoArea_addLine(&b->pnt);
        } else if (b->type == SegmentPnt::kArc1 || b->type == SegmentPnt::kArc2) {
            if (c)
                cogoArea_addArc(&b->pnt, &c->pnt, b->type == SegmentPnt::kArc2 ? 1 : 0);
        } else if (b->type == SegmentPnt::kArc3Point) {
            if (c)
                cogoArea_add3ptArc(&b->pnt, &c->pnt);
        }
        // Moves on by one node even after an arc, so the arc's end node comes up next and is
        // handled by its own type.
        n = b;
    }
    double a = 0.0, p = 0.0;
    area_closeArea(&a, &p, nullptr, nullptr);
    // The sign depends on the direction in which the figure was drawn; only the size is handed
    // out.
    if (area)
        *area = std::fabs(a);
    if (perimeter)
        *perimeter = p;
    return 1;
}

double CFigures::GetDirectionAtNode(const SegmentPnt* node)
{
    const SegmentPnt* p = node ? node->prev : nullptr;
    if (!p)
        return UNSET_VALUE;
    if (is_straight(p->type))
        return azm(&p->pnt, &node->pnt);
    if (!is_arc_node(p->type))
        return UNSET_VALUE;
    const SegmentPnt* q = p->prev;
    // For an arc given by its centre, p is the centre, and the tangent at the end stands at a
    // right angle to the radius. An end due north of the centre has azimuth 0, so a clockwise arc
    // leaves it at 90, due east.
    if (q && q->pnt.key != 0 && InitSegmentCalc(q))
        return azm(&p->pnt, &node->pnt) + (stacalc_getDir() == 1 ? 90.0 : -90.0);
    return azm(&p->pnt, &node->pnt);
}

void CFigures::GetSegmentReport(CString& report, const SegmentPnt* a)
{
    report.Empty();
    const SegmentPnt* b = a ? a->next : nullptr;
    if (!b)
        return;
    const FigInfo* f = a->fig;
    const int kind = f ? f->type : 0;
    // The calculator values for this segment are read in the branches below, before the figure
    // totals load other segments.
    const int ok = InitSegmentCalc(a);
    CString r;
    if (is_straight(b->type)) {
        const double h = dist(&a->pnt, &b->pnt, 1);
        const double dz = b->pnt.elevation - a->pnt.elevation;
        r = kind == 6 ? CString(CLoadStr(22271)) : format_res(22272, a->pnt.GetIdTxt(), b->pnt.GetIdTxt());
        const double length = ok ? stacalc_getTotallen() : h;
        r += line_end(format_res(22273, distance_text(length), direction_text(azm(&a->pnt, &b->pnt))));
        if (height_set(a->pnt) && height_set(b->pnt)) {
            CString grade;
            // Avoids dividing by a plan length near zero; a text from the resources stands in for
            // the grade then. A rise of 2 over 50 gives 4.0%.
            if (h > 0.001)
                grade.Format(L"%.1lf%%", dz / h * 100.0);
            else
                grade = CLoadStr(22275);
            r += line_end(format_res(22276, distance_text(std::sqrt(dz * dz + h * h)), grade, distance_text(dz)));
        }
    } else if (is_arc_node(b->type)) {
        const SegmentPnt* c = b->next;
        // An arc without its end, or one that defines no circle, has no
        // arc figures to report.
        if (!c || !ok)
            return;
        // The two kinds of arc have parallel sets of texts, one for arcs with a centre node and
        // one for three-point arcs.
        const bool centre = b->type != SegmentPnt::kArc3Point;
        const UINT left = centre ? 22261 : 22254, right = centre ? 22262 : 22255;
        const UINT dxf = centre ? 22263 : 22256, ids = centre ? 22264 : 22257;
        const UINT arclen = centre ? 22265 : 22258, radius = centre ? 22266 : 22259, dz = centre ? 22267 : 22260;
        r = CLoadStr(stacalc_getDir() == -1 ? left : right);
        r += kind == 6 ? CString(CLoadStr(dxf))
                       : format_res(ids, a->pnt.GetIdTxt(), b->pnt.GetIdTxt(), c->pnt.GetIdTxt());
        r += CString(CLoadStr(arclen)) + distance_text(stacalc_getArclen());
        r += CString(CLoadStr(radius)) + distance_text(stacalc_getRadius());
        const double height = height_set(a->pnt) && height_set(c->pnt) ? c->pnt.elevation - a->pnt.elevation : 0.0;
        r = line_end(r + CString(CLoadStr(dz)) + distance_text(height));
    }
    // Open figures get their plan and slope lengths, closed ones their area and perimeter. Both
    // come after the segment's own lines because the length walk reloads the calculator.
    if (f && f->closed == 0) {
        const SegmentPnt* first = f->first;
        const SegmentPnt* last = first;
        for (int guard = 0; last && last->next && guard < kMaxNodes; ++guard)
            last = last->next;
        const double hl = GetFigureLength(f, 1);
        if (hl > 0 && first)
            r += format_res(22285, first->pnt.GetIdTxt(), last->pnt.GetIdTxt(), distance_text(hl));
        const double sl = GetFigureLength(f, 0);
        if (sl > 0 && first)
            r += format_res(22286, first->pnt.GetIdTxt(), last->pnt.GetIdTxt(), distance_text(sl));
    } else if (f) {
        double area = 0, perimeter = 0;
        if (GetFigureArea(f, &area, &perimeter)) {
            CString w;
            CString v;
            if (crds_distUnits() == kMetres) {
                // Smaller areas are shown in both the square and the land unit, those from 1e9
                // upwards in the land unit alone. 25000 square metres give 2.5 hectares.
                if (area < 1e9) {
                    v.Format(L"%.3f", area);
                    w = format_res(22277, v);
                    v.Format(L"%.4f", area * 0.0001);
                    w += format_res(22278, v);
                } else {
                    v.Format(L"%.4f", area * 0.0001);
                    w = format_res(22279, v);
                }
                w += format_res(22280, distance_text(perimeter));
            } else {
                if (area < 1e9) {
                    v.Format(L"%.3f", area);
                    w = format_res(22281, v);
                    // An acre has 43560 square feet, so 87120 gives 2 acres.
                    v.Format(L"%.4f", area * (1.0 / 43560.0));
                    w += format_res(22282, v);
                } else {
                    v.Format(L"%.4f", area / 43560.0);
                    w = format_res(22283, v);
                }
                w += format_res(22284, distance_text(perimeter));
            }
            r += w;
        }
    }
    // Assigned only here, so the early return for an unusable arc leaves the report empty.
    report = r;
}

// A line node directly after a spline node counts as well as a spline node.
bool CFigures::EndsSplineSpan(const SegmentPnt* node)
{
    return node && node->prev &&
           (node->type == SegmentPnt::kSpline ||
            (node->type == SegmentPnt::kLine && node->prev->type == SegmentPnt::kSpline));
}

std::vector<Pnt> CFigures::SplineSpanVertices(const SegmentPnt* node, double density)
{
    // A span holds no more points than a drawing could use.
    constexpr int kMaxSpanPoints = 100000;
    std::vector<Pnt> out;
    if (!EndsSplineSpan(node))
        return out;
    const SegmentPnt* prev = node->prev;
    // The neighbours shape the span where the curve goes on through them.
    const Pnt* p0 = prev->type == SegmentPnt::kSpline && prev->prev ? &prev->prev->pnt : nullptr;
    // A missing neighbour is passed as null, which marks an end of the curve.
    const Pnt* p3 = node->type == SegmentPnt::kSpline && node->next ? &node->next->pnt : nullptr;
    spline_init(p0, &prev->pnt, &node->pnt, p3, density);
    double e = 0, n = 0, z = 0;
    bool first = true;
    // The spline generator keeps its position between calls, so one span must be read out before
    // another is started. The start node is skipped below, so consecutive spans can be joined
    // without a doubled point.
    for (int i = 0; i < kMaxSpanPoints && spline_getNextXY(&e, &n, &z); ++i) {
        // The first point handed out is the span's start node itself.
        if (first) {
            first = false;
            continue;
        }
        Pnt p;
        p.InitPnt();
        p.SetCoords(e, n, z);
        out.push_back(p);
    }
    return out;
}
