/*
 * Turns a profile's PVI and vertical curve elements into grade-line geometry. Vertices reads the
 * elements into a list of places, kinds and curve reaches, and the elevation look-up, key points,
 * validity check and drawing start from a fresh copy of that list. The curve formulas work in
 * distance along the alignment, converted from internal stations through the owning AlignmentKV. A
 * grade of UNSET_VALUE means there is no usable grade, and the formulas refuse it. Profile and
 * PVIKV at the end handle the surrounding element's reading and writing and the HUD text of a PVI.
 */
#include "app/project/ProfAlignKV.h"

#include <cmath>

#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/DesignAttributes.h"
#include "app/project/DesignSegment.h"
#include "app/project/DesignSettings.h"
#include "app/project/ProjectStrings.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "model/CircCurve.h"
#include "model/EnumTypes.h"
#include "model/ProfSurf.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"
#include "ui/CLoadStr.h"

namespace {

bool Unset(double v) { return v == UNSET_VALUE; }

}  // namespace

ProfAlignKV::ProfAlignKV(Object* parent) : ProfAlign(parent) {}

ProfAlignKV::~ProfAlignKV() = default;

// The alignment is looked for four levels up: the direct parent and three steps more. A shorter
// chain or another type there gives null, and the conversions below then hand the station back
// unchanged.
AlignmentKV* ProfAlignKV::ParentAlignment() const
{
    Object* o = getParent();
    for (int i = 0; i < 3 && o; ++i)
        o = o->getParent();
    return o ? dynamic_cast<AlignmentKV*>(o) : nullptr;
}

double ProfAlignKV::StationToDistance(double station) const
{
    const AlignmentKV* alignment = ParentAlignment();
    return alignment ? alignment->StationToDistance(station) : station;
}

double ProfAlignKV::InternalToDistance(StaInternal station) const
{
    const AlignmentKV* alignment = ParentAlignment();
    return alignment ? alignment->InternalToDistance(station) : station.value;
}

double ProfAlignKV::InternalToStation(StaInternal station) const
{
    const AlignmentKV* alignment = ParentAlignment();
    return alignment ? alignment->InternalToStation(station) : station.value;
}

StaInternal ProfAlignKV::StationToInternal(double station) const
{
    const AlignmentKV* alignment = ParentAlignment();
    return alignment ? alignment->StationToInternal(station) : StaInternal(station);
}

// Vertices come out in list order, unsorted. Null elements, other kinds and elements without a
// place are left out, so an index here need not match the position in PVIElements.
std::vector<ProfAlignKV::Vertex> ProfAlignKV::Vertices() const
{
    std::vector<Vertex> out;
    const PVIElementCollection& list = PVIElements();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const Object* element = list.GetNext(pos);
        if (!element)
            continue;
        Vertex v;
        v.element = element;
        v.type = element->getType();
        // The range test relies on the enum placing the curve kinds between PVI and CircCurve.
        if (v.type < kLandXMLElemPVI || v.type > kLandXMLElemCircCurve)
            continue;
        // The file's PVI and curve stations are internal ones: the
        // equations have no part in where they lie.
        v.internal = GetStation(element);
        v.distance = InternalToDistance(StaInternal(v.internal));
        v.elevation = GetElev(element);
        // An element without its place (one the editor has just added) is
        // no vertex: the unset value would bend the grade line through a
        // point a hundred million below the road.
        if (v.internal <= UNSET_VALUE || v.elevation <= UNSET_VALUE)
            continue;
        if (v.type == kLandXMLElemParaCurve) {
            v.in = v.out = static_cast<const ParaCurve*>(element)->getLength() / 2.0;
        } else if (v.type == kLandXMLElemUnsymParaCurve) {
            v.in = static_cast<const UnsymParaCurve*>(element)->getLengthIn();
            v.out = static_cast<const UnsymParaCurve*>(element)->getLengthOut();
        } else if (v.type == kLandXMLElemCircCurve) {
            const auto* circle = static_cast<const CircCurve*>(element);
            v.radius = circle->hasValue_Radius() && circle->getRadius() > 0.0 ? circle->getRadius() : 0.0;
        }
        out.push_back(v);
    }
    // At either end of the grade line there is no second grade for a curve
    // to turn to: the line ends at the element's own station and elevation,
    // whatever its kind.
    for (Vertex* end : {out.empty() ? nullptr : &out.front(), out.empty() ? nullptr : &out.back()})
        if (end) {
            end->type = kLandXMLElemPVI;
            end->in = end->out = end->radius = 0.0;
        }
    // A circular curve reaches as far along each grade as its radius and
    // the turn between the grades take it.
    for (std::size_t k = 1; k + 1 < out.size(); ++k) {
        // This needs a second pass because the turn depends on the next vertex, which is not known
        // while the list is being filled.
        Vertex& v = out[k];
        if (v.type != kLandXMLElemCircCurve || v.radius <= 0.0)
            continue;
        Circle c;
        if (CircleOf(v.distance, v.elevation, v.radius, GradeBetween(out[k - 1].element, v.element),
                     GradeBetween(v.element, out[k + 1].element), &c)) {
            v.in = c.in;
            v.out = c.out;
        }
    }
    return out;
}

// Index is the 1-based position in PVIElements, skipped elements counted too. The three figures
// are the horizontal reach, the arc length and the radius times the change of grade: radius 1000
// between grades 0.03 and -0.02 gives about 49.98, 49.99 and 50.
std::vector<ProfAlignKV::CircularReach> ProfAlignKV::CircularReaches() const
{
    std::vector<CircularReach> out;
    const std::vector<Vertex> vertices = Vertices();
    int index = 0;
    for (POSITION pos = PVIElements().GetHeadPosition(); pos;) {
        const Object* element = PVIElements().GetNext(pos);
        ++index;
        for (std::size_t k = 1; k + 1 < vertices.size(); ++k) {
            const Vertex& v = vertices[k];
            if (v.element != element || v.type != kLandXMLElemCircCurve || v.radius <= 0.0)
                continue;
            const double g1 = GradeBetween(vertices[k - 1].element, element);
            const double g2 = GradeBetween(element, vertices[k + 1].element);
            if (Unset(g1) || Unset(g2))
                continue;
            out.push_back({index, element, v.in + v.out, v.radius * std::fabs(std::atan(g2) - std::atan(g1)),
                           v.radius * std::fabs(g2 - g1)});
        }
    }
    return out;
}

// Grade as a ratio over distance, not station: elevation 10 at 100 and 12 at 200 give 0.02.
// Elements practically at one distance have no grade, which keeps the division away from zero.
double ProfAlignKV::GradeBetween(const Object* a, const Object* b) const
{
    if (!a || !b)
        return UNSET_VALUE;
    const double da = InternalToDistance(StaInternal(GetStation(a)));
    const double db = InternalToDistance(StaInternal(GetStation(b)));
    if (std::fabs(db - da) < 0.00001)
        return UNSET_VALUE;
    return (GetElev(b) - GetElev(a)) / (db - da);
}

// D and E place the PVI, and t runs from the curve's start B. With D 100, E 10, L 40 and grades
// 0.02 and -0.02, B is 80 and EB 9.6, so x 100 gives 9.6 + 0.4 - 0.2 = 9.8. The range of x is not
// checked: past the curve the parabola simply runs on, so callers must bound it.
bool ProfAlignKV::Symmetric(double D, double E, double L, double g1, double g2, double x, double* elevation)
{
    if (Unset(g1) || Unset(g2) || L == 0.0)
        return false;
    const double B = D - L / 2.0;
    const double EB = E - g1 * L / 2.0;
    const double t = x - B;
    *elevation = EB + g1 * t + (g2 - g1) / (2.0 * L) * t * t;
    return true;
}

bool ProfAlignKV::Unsymmetric(double D, double E, double L1, double L2, double g1, double g2, double x,
                              double* elevation)
{
    if (Unset(g1) || Unset(g2) || L1 == 0.0 || L2 == 0.0)
        return false;
    // Two symmetric parabolas meeting under the PVI on the common grade of
    // the chord between their own PVIs.
    const double P1 = D - L1 / 2.0, E1 = E - g1 * L1 / 2.0;
    // With D 100, E 10, L1 40, L2 20 and grades 0.02 and -0.01, the half PVIs lie at 80, 9.6 and
    // 110, 9.9, so gm is 0.01. Both halves give 9.8 at D, so the join has no step.
    const double P2 = D + L2 / 2.0, E2 = E + g2 * L2 / 2.0;
    const double gm = (E2 - E1) / (P2 - P1);
    if (x < D)
        return Symmetric(P1, E1, L1, g1, gm, x, elevation);
    return Symmetric(P2, E2, L2, gm, g2, x, elevation);
}

// The centre lies one radius square to the first grade from the first tangent point. With R 100
// and grades 0 and 1, T is 41.42, so in is 41.42 and out 29.29, and the centre stands 100 above E
// at D - 41.42. Equal grades have no circle and give false.
bool ProfAlignKV::CircleOf(double D, double E, double R, double g1, double g2, Circle* circle)
{
    if (Unset(g1) || Unset(g2) || !(R > 0.0))
        return false;
    // In the vertical plane of the road: each grade a line at its angle,
    // the circle touching both at a tangent length T from where they meet.
    const double a1 = std::atan(g1), a2 = std::atan(g2);
    const double turn = a2 - a1;
    if (turn == 0.0)
        return false;
    const double T = R * std::tan(std::fabs(turn) / 2.0);
    // A sag turns up (its centre above the grades), a crest down.
    const double sign = turn > 0.0 ? 1.0 : -1.0;
    const double x1 = -T * std::cos(a1), z1 = -T * std::sin(a1);
    circle->in = T * std::cos(a1);
    circle->out = T * std::cos(a2);
    circle->cx = D + x1 - sign * R * std::sin(a1);
    circle->cz = E + z1 + sign * R * std::cos(a1);
    circle->sign = sign;
    return true;
}

// The sign picks the lower half of the circle for a sag and the upper half for a crest. The max
// with 0 keeps the square root real when x falls just beyond the radius.
bool ProfAlignKV::Circular(double D, double E, double R, double g1, double g2, double x, double* elevation)
{
    Circle c;
    if (!CircleOf(D, E, R, g1, g2, &c))
        return false;
    // Worked from the centre, which lies within a radius of every point of
    // the arc: no large numbers are squared.
    const double dx = x - c.cx;
    *elevation = c.cz - c.sign * std::sqrt(std::max(0.0, R * R - dx * dx));
    return true;
}

// Takes the first pair of neighbouring vertices that spans x, with 0.01 of slack at both ends,
// then asks whether x lies within a curve at either of them; if not, it runs straight along the
// grade. On 0 the elevation is left untouched, and a null elevation just tests for coverage.
int ProfAlignKV::GetVerticalCurveAt(double* elevation, double x) const
{
    const std::vector<Vertex> v = Vertices();
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        const Vertex& q = v[k];
        const Vertex& r = v[k + 1];
        if (!(q.distance - 0.01 <= x && x <= r.distance + 0.01))
            continue;
        const Vertex* p = k > 0 ? &v[k - 1] : nullptr;
        const Vertex* n = k + 2 < v.size() ? &v[k + 2] : nullptr;
        double e = 0.0;
        bool ok = false;
        // Where curve reaches overlap, the order of these tests decides: parabolas, then
        // unsymmetric curves, then circles, and within a kind the curve ahead before the one
        // behind.
        if (r.type == kLandXMLElemParaCurve && r.distance - x < r.in) {
            ok = n && Symmetric(r.distance, r.elevation, 2.0 * r.in, GradeBetween(q.element, r.element),
                                GradeBetween(r.element, n->element), x, &e);
        } else if (q.type == kLandXMLElemParaCurve && x - q.distance < q.out) {
            ok = p && Symmetric(q.distance, q.elevation, 2.0 * q.out, GradeBetween(p->element, q.element),
                                GradeBetween(q.element, r.element), x, &e);
        } else if (r.type == kLandXMLElemUnsymParaCurve && r.distance - x < r.in) {
            ok = n && Unsymmetric(r.distance, r.elevation, r.in, r.out, GradeBetween(q.element, r.element),
                                  GradeBetween(r.element, n->element), x, &e);
        } else if (q.type == kLandXMLElemUnsymParaCurve && x - q.distance < q.out) {
            ok = p && Unsymmetric(q.distance, q.elevation, q.in, q.out, GradeBetween(p->element, q.element),
                                  GradeBetween(q.element, r.element), x, &e);
        } else if (r.type == kLandXMLElemCircCurve && r.distance - x < r.in) {
            ok = n && Circular(r.distance, r.elevation, r.radius, GradeBetween(q.element, r.element),
                               GradeBetween(r.element, n->element), x, &e);
        } else if (q.type == kLandXMLElemCircCurve && x - q.distance < q.out) {
            ok = p && Circular(q.distance, q.elevation, q.radius, GradeBetween(p->element, q.element),
                               GradeBetween(q.element, r.element), x, &e);
        } else {
            const double g = GradeBetween(q.element, r.element);
            if (!Unset(g)) {
                e = q.elevation + (x - q.distance) * g;
                ok = true;
            }
        }
        // A curve that cannot be worked out ends the search; no straight grade is put in its
        // place.
        if (!ok)
            return 0;
        if (elevation)
            *elevation = e;
        return 1;
    }
    return 0;
}

// Beyond the ends the end elevation is held level. If the line ends at 500, then 510 gives the
// last elevation, while 500.005 is still read along the grade. A single vertex gives its elevation
// everywhere, an empty line gives 0.
int ProfAlignKV::GetElevationHeldPastEnds(double* elevation, double distance) const
{
    const std::vector<Vertex> v = Vertices();
    if (v.empty())
        return 0;
    if (v.size() == 1 || distance < v.front().distance || distance > v.back().distance) {
        const Vertex& end = distance < v.front().distance ? v.front() : v.back();
        // Within the look-up's tolerance the grade runs on to the end.
        if (v.size() == 1 || std::fabs(distance - end.distance) > 0.01) {
            if (elevation)
                *elevation = end.elevation;
            return 1;
        }
    }
    return GetVerticalCurveAt(elevation, distance);
}

// Fails outside the alignment's length and where the grade line does not reach. When the elevation
// look-up fails, the plan position may already have been written to out, so use it only on 1.
int ProfAlignKV::PointAtDistance(double distance, Pnt* out) const
{
    AlignmentKV* alignment = ParentAlignment();
    if (!alignment || !out || distance < 0.0 || distance > alignment->getLength())
        return 0;
    double elevation = 0.0;
    if (!alignment->StaOffsetToPoint(out, alignment->DistanceToStation(distance), 0.0, 0))
        return 0;
    if (!GetVerticalCurveAt(&elevation, distance))
        return 0;
    out->elevation = elevation;
    return 1;
}

// Finds the highest or lowest point of a curve. The symmetric parabola is not clamped, so its
// result lies on the curve only when the grades have opposite signs, which NextKeyPoint ensures by
// asking just for vertices above or below both neighbours.
bool ProfAlignKV::TurningPoint(const Vertex& v, double g1, double g2, StaInternal* station, double* elevation) const
{
    if (Unset(g1) || Unset(g2) || g1 == g2)
        return false;
    if (v.type == kLandXMLElemCircCurve) {
        // The top of a crest (the bottom of a sag) lies straight above (below)
        // the centre.
        Circle c;
        if (!CircleOf(v.distance, v.elevation, v.radius, g1, g2, &c))
            return false;
        *station = StaInternal(v.internal + (c.cx - v.distance));
        *elevation = c.cz - c.sign * v.radius;
        return true;
    }
    if (v.type == kLandXMLElemParaCurve) {
        const double L = 2.0 * v.in;
        if (L == 0.0)
            return false;
        const double a = (g2 - g1) / (2.0 * L);
        // The slope g1 + 2at is zero here. With the PVI at 100, elevation 10, L 40 and grades 0.03
        // and -0.01, t0 is 30, giving station 110 and elevation 9.85.
        const double t0 = -g1 / (2.0 * a);
        const double EB = v.elevation - g1 * L / 2.0;
        *station = StaInternal(v.internal - L / 2.0 + t0);
        *elevation = EB + g1 * t0 + a * t0 * t0;
        return true;
    }
    const double L1 = v.in, L2 = v.out;
    if (L1 == 0.0 || L2 == 0.0)
        return false;
    const double P1 = v.distance - L1 / 2.0, E1 = v.elevation - g1 * L1 / 2.0;
    const double P2 = v.distance + L2 / 2.0, E2 = v.elevation + g2 * L2 / 2.0;
    const double gm = (E2 - E1) / (P2 - P1);
    // Each half's turning point is kept within its own half.
    double t1 = gm == g1 ? L1 : -g1 / (2.0 * ((gm - g1) / (2.0 * L1)));
    // For the unsymmetric example above, t1 comes to 80 and is held at 40, elevation 9.8, while t2
    // is 10, elevation 9.85. It is a crest, so the higher second half wins and the station is 10
    // past the PVI.
    t1 = std::min(std::max(t1, 0.0), L1);
    double t2 = g2 == gm ? 0.0 : -gm / (2.0 * ((g2 - gm) / (2.0 * L2)));
    t2 = std::max(std::min(t2, L2), 0.0);
    double e1 = 0.0, e2 = 0.0;
    Symmetric(P1, E1, L1, g1, gm, v.distance - L1 + t1, &e1);
    Symmetric(P2, E2, L2, gm, g2, v.distance + t2, &e2);
    const bool crest = g1 > g2;
    const bool first = crest ? e1 > e2 : e1 < e2;
    if (first) {
        *station = StaInternal(v.internal - L1 + t1);
        *elevation = e1;
    } else {
        *station = StaInternal(v.internal + t2);
        *elevation = e2;
    }
    return true;
}

// Steps through the key points, one a call, with m_cursor as the shared place; set it to 0 before
// a new round. The first and last vertices are always reported, high when above their one
// neighbour. Inner ones count only when strictly above or below both neighbours, so a level
// stretch is passed over.
int ProfAlignKV::NextKeyPoint(StaInternal* station, double* elevation, int* high)
{
    const std::vector<Vertex> v = Vertices();
    const int n = static_cast<int>(v.size());
    if (n < 2)
        return 0;
    while (m_cursor >= 0 && m_cursor < n) {
        const int k = m_cursor++;
        const Vertex& cur = v[k];
        if (k == 0 || k == n - 1) {
            const Vertex& other = k == 0 ? v[1] : v[n - 2];
            *station = StaInternal(cur.internal);
            *elevation = cur.elevation;
            *high = cur.elevation > other.elevation ? 1 : 0;
            return 1;
        }
        const Vertex& u = v[k - 1];
        const Vertex& w = v[k + 1];
        int isHigh = -1;
        if (cur.elevation > u.elevation && cur.elevation > w.elevation)
            isHigh = 1;
        else if (cur.elevation < u.elevation && cur.elevation < w.elevation)
            isHigh = 0;
        if (isHigh < 0)
            continue;
        StaInternal s(cur.internal);
        double e = cur.elevation;
        if (cur.type == kLandXMLElemParaCurve || cur.type == kLandXMLElemUnsymParaCurve ||
            (cur.type == kLandXMLElemCircCurve && cur.radius > 0.0)) {
            if (!TurningPoint(cur, GradeBetween(u.element, cur.element), GradeBetween(cur.element, w.element), &s,
                              &e)) {
                // With no turning point to be had, the vertex itself stands in.
                s = StaInternal(cur.internal);
                e = cur.elevation;
            }
        }
        *station = s;
        *elevation = e;
        *high = isHigh;
        return 1;
    }
    return 0;
}

// Starts from inverted limits that the first key point replaces. It uses up the NextKeyPoint
// cursor, so a round already under way cannot be carried on afterwards.
void ProfAlignKV::ComputeExtents()
{
    m_minElevation = 99999999.0;
    m_maxElevation = -99999999.0;
    m_minStation = 99999999.0;
    m_maxStation = -99999999.0;
    m_cursor = 0;
    StaInternal s;
    double e = 0.0;
    int high = 0;
    while (NextKeyPoint(&s, &e, &high)) {
        m_minStation = std::min(m_minStation, s.value);
        m_maxStation = std::max(m_maxStation, s.value);
        m_minElevation = std::min(m_minElevation, e);
        m_maxElevation = std::max(m_maxElevation, e);
    }
}

// Gives the first inner element that is out of order or whose curve runs into a neighbour's.
// Curves may touch: a reach of 30 from 100 and one of 20 back from 150 meet at 130 and pass, while
// 25 back fails. Fewer than three vertices give null.
Object* ProfAlignKV::FindInvalidPVI() const
{
    const std::vector<Vertex> v = Vertices();
    for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        const Vertex& a = v[k - 1];
        const Vertex& b = v[k];
        const Vertex& c = v[k + 1];
        if (a.internal >= b.internal || b.internal >= c.internal || a.internal + a.out > b.internal - b.in ||
            b.internal + b.out > c.internal - c.in)
            return const_cast<Object*>(b.element);
    }
    return nullptr;
}

// Both ends are included exactly: 0 to 10 in 4 steps gives 0, 2.5, 5, 7.5 and 10. A span under
// minimum gives nothing, and with c below a just the two ends come back.
std::vector<double> ProfAlignKV::Samples(double a, double c, int n, double minimum)
{
    std::vector<double> out;
    if (std::fabs(c - a) < minimum || n < 1)
        return out;
    const double step = (c - a) / n;
    out.push_back(a);
    for (int i = 1; i < n && a + i * step < c; ++i)
        out.push_back(a + i * step);
    out.push_back(c);
    return out;
}

void ProfAlignKV::DrawProfileView(double exaggeration)
{
    const std::vector<Vertex> v = Vertices();
    if (v.empty())
        return;
    // The extents must be fresh here, as the two axis lines at the end are drawn from them.
    ComputeExtents();
    setVertExaggeration(exaggeration);
    // Drawn over internal stations, which run on through the equations as
    // the distances do.
    auto range = [&](double a, double c) {
        std::vector<Pnt> points;
        for (double station : Samples(a, c, 48, 0.0001)) {
            double e = 0.0;
            if (GetVerticalCurveAt(&e, InternalToDistance(StaInternal(station))))
                points.emplace_back(station, e * exaggeration, 0.0);
        }
        // Stations and heights, drawn where they are.
        DrawPolyline(points, 0);
    };
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        const Vertex& q = v[k];
        const Vertex& r = v[k + 1];
        double tangentStart = q.internal;
        // Each turn draws the curve around q, then the straight from its end to where the next
        // curve begins. The last vertex needs no turn, since Vertices strips end curves of their
        // reach.
        if (q.in > 0.0 || q.out > 0.0) {
            range(q.internal - q.in, q.internal + q.out);
            tangentStart = q.internal + q.out;
        }
        range(tangentStart, r.internal - r.in);
    }
    if (NDCModel* model = NDCModel::Get()) {
        const Pnt origin(m_minStation, m_minElevation * exaggeration, 0.0);
        model->InsertLine(origin, Pnt(m_maxStation, m_minElevation * exaggeration, 0.0), 0);
        model->InsertLine(origin, Pnt(m_minStation, m_maxElevation * exaggeration, 0.0), 0);
    }
}

void ProfAlignKV::DrawDraped()
{
    const std::vector<Vertex> v = Vertices();
    AlignmentKV* alignment = ParentAlignment();
    if (v.size() < 2 || !alignment)
        return;
    DesignSegment segment(*this, true);
    if (!segment.IsOpen())
        return;
    const int n = DesignViewRes();
    auto range = [&](double a, double c) {
        std::vector<Pnt> points;
        for (double d : Samples(a, c, n, 0.001)) {
            Pnt p;
            if (PointAtDistance(d, &p))
                points.push_back(p);
        }
        DrawPolyline(points);
    };
    NDCModel* model = NDCModel::Get();
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        const Vertex& q = v[k];
        const Vertex& r = v[k + 1];
        double start = q.distance;
        if (q.in > 0.0 || q.out > 0.0) {
            range(q.distance - q.in, q.distance + q.out);
            start = q.distance + q.out;
        }
        // PointAtDistance gives nothing past the alignment's end, so an uncut end would lose the
        // closing point and its marker.
        const double end = std::min(r.distance - r.in, alignment->getLength());
        range(start, end);
        Pnt p;
        if (model && PointAtDistance(start, &p))
            model->InsertPntMarker(p);
        if (model && PointAtDistance(end, &p))
            model->InsertPntMarker(p);
    }
}

void ProfAlignKV::getHUDInfo(CString& info)
{
    Object::getHUDInfo(info);
    info += CString(CLoadStr(IDS_HUD_GRADE_LINE)) + getName();
}

// Drawing waits for the closing tag, when the elements inside have been read; the isLoadedNDC test
// keeps it from being drawn twice.
void ProfAlignKV::OnEndElement(const wchar_t*)
{
    if (loadCache())
        setCache();
    if (loadNDC() && !isLoadedNDC()) {
        DrawDraped();
        setNDC();
    }
}

// ---- Profile

Profile::Profile(Object* parent)
    : Object(parent),
      m_surfaces(std::make_unique<ProfSurfCollection>(this)),
      m_alignments(std::make_unique<ProfAlignCollectionKV>(this))
{
    setType(kLandXMLElemProfile);
}

Profile::~Profile() = default;

void Profile::OnStartElement(const XML_Char** atts)
{
    ReadNameDescState(*this, atts);
    double value = 0.0;
    if (xmlread::real(atts, L"staStart", value))
        setStaStart(value);
    if (loadNDC() && !getNDCkey())
        CreateNDCSegment(getName());
}

// Both collections share the profile's own segment key. If no segment was made, they are left
// unmarked.
void Profile::CreateNDCSegment(CString name)
{
    Object::CreateNDCSegment(name.GetString());
    if (!getNDCkey())
        return;
    m_alignments->setNDC();
    m_alignments->setNDCkey(getNDCkey());
    m_surfaces->setNDC();
    m_surfaces->setNDCkey(getNDCkey());
}

void Profile::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Profile");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_StaStart())
        xmlattr::real(out, L"staStart", getStaStart());
    if (hasValue_State())
        xmlattr::word<EnumStateType>(out, L"state", getState());
    out.write(L">");
    m_surfaces->toXml(out);
    m_alignments->toXml(out);
    xmlattr::endTag(out, L"Profile");
}

// ---- PVIKV

PVIKV::PVIKV(Object* parent) : PVI(parent) {}

PVIKV::~PVIKV() = default;

void PVIKV::getHUDInfo(CString& info)
{
    Object::getHUDInfo(info);
    CString station;
    const auto* line = dynamic_cast<const ProfAlignKV*>(getParent());
    // The station shown goes through the alignment's equations; without a ProfAlignKV as parent
    // the internal one is shown as it stands.
    d2sta(line ? line->InternalToStation(StaInternal(getStation())) : getStation(), &station);
    info += CString(CLoadStr(IDS_HUD_PVI)) + station;
}
