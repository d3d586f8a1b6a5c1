// Everything that includes the triangulation library stands in this one
// file: it is slow to compile and nothing else needs to see it.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_face_base_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <deque>

#include "nvsurface/tin.h"

namespace nvsurface {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
// Triangulated in plan; each vertex keeps its elevation, and where break
// lines cross, the crossing takes the mean of their elevations there.
using Gt = CGAL::Projection_traits_xy_3<K>;
struct VertexInfo {
    int input = -1;  // the first given point at this vertex; -1 for a vertex break lines made
    int out = -1;    // scratch: the vertex's index in what is being handed out
    bool held = false;    // scratch: there before an outline was added
    bool noGround = false;  // made by an outline where there is no ground
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Gt>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Gt>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Gt, Tds, CGAL::Exact_predicates_tag>;
using Point = K::Point_3;
using Vertex = CDT::Vertex_handle;
using Face = CDT::Face_handle;

}  // namespace

struct Tin::Impl {
    CDT cdt;
    std::vector<Vertex> inputVertex;  // the vertex of each point given
    std::vector<std::pair<int, int>> merged;

    bool kept(const Face& f, double maxSide) const {
        if (cdt.is_infinite(f)) return false;
        for (int i = 0; i < 3; ++i)
            if (f->vertex(i)->info().noGround) return false;
        if (maxSide <= 0) return true;
        for (int i = 0; i < 3; ++i) {
            const Point& p = f->vertex(i)->point();
            const Point& q = f->vertex(CDT::ccw(i))->point();
            if (std::hypot(q.x() - p.x(), q.y() - p.y()) > maxSide) return false;
        }
        return true;
    }
};

Tin::Tin() : m(std::make_unique<Impl>()) {}
Tin::~Tin() = default;

std::size_t Tin::vertexCount() const { return m->cdt.number_of_vertices(); }

const std::vector<std::pair<int, int>>& Tin::merged() const { return m->merged; }

void Tin::build(const std::vector<XYZ>& points) {
    m->cdt.clear();
    m->merged.clear();
    m->inputVertex.assign(points.size(), Vertex());
    // Inserted in spatial order, as a range insertion does, sorting the
    // points themselves (with their index) rather than indices to them: the
    // sort then reads memory in order.
    std::vector<std::pair<Point, int>> items;
    items.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        items.emplace_back(Point(points[i].x, points[i].y, points[i].z), static_cast<int>(i));
    using Map = CGAL::First_of_pair_property_map<std::pair<Point, int>>;
    CGAL::spatial_sort(items.begin(), items.end(), CGAL::Spatial_sort_traits_adapter_2<Gt, Map>(Map(), Gt()));
    Face hint;
    for (const auto& [point, i] : items) {
        const Vertex v = m->cdt.insert(point, hint);
        hint = v->face();
        m->inputVertex[static_cast<std::size_t>(i)] = v;
        // Points at one place in plan meet one vertex: the first given owns
        // it, with its elevation, whichever came to it first.
        VertexInfo& info = v->info();
        if (info.input < 0 || i < info.input) {
            if (info.input >= 0) v->set_point(point);
            info.input = i;
        }
    }
    if (m->cdt.number_of_vertices() == points.size()) return;
    // Each point another owns is told with its owner, in the order given.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int owner = m->inputVertex[i]->info().input;
        if (owner != static_cast<int>(i)) m->merged.emplace_back(static_cast<int>(i), owner);
    }
}

void Tin::addPoint(const XYZ& point) {
    const Face hint = m->inputVertex.empty() ? Face() : m->inputVertex.back()->face();
    Vertex v = m->cdt.insert(Point(point.x, point.y, point.z), hint);
    if (v->info().input < 0) {
        v->info().input = static_cast<int>(m->inputVertex.size());
        v->set_point(Point(point.x, point.y, point.z));
    } else {
        m->merged.emplace_back(static_cast<int>(m->inputVertex.size()), v->info().input);
    }
    m->inputVertex.push_back(v);
}

void Tin::addBreakLine(const std::vector<XYZ>& line) {
    Vertex previous;
    for (const XYZ& p : line) {
        Vertex v = m->cdt.insert(Point(p.x, p.y, p.z), previous == Vertex() ? Face() : previous->face());
        if (previous != Vertex() && previous != v) m->cdt.insert_constraint(previous, v);
        previous = v;
    }
}

void Tin::addOutline(const std::vector<XY>& polygon, const std::function<bool(double, double, double&)>& elevation) {
    if (polygon.size() < 3) return;
    for (Vertex v : m->cdt.finite_vertex_handles()) v->info().held = true;
    std::vector<Vertex> corners;
    corners.reserve(polygon.size());
    Vertex previous;
    for (const XY& p : polygon) {
        // Placed at 0 for now: its elevation is read below, once every
        // vertex the outline makes is known.
        Vertex v = m->cdt.insert(Point(p.x, p.y, 0.0), previous == Vertex() ? Face() : previous->face());
        corners.push_back(v);
        previous = v;
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vertex a = corners[i], b = corners[(i + 1) % corners.size()];
        if (a != b) m->cdt.insert_constraint(a, b);
    }
    for (Vertex v : m->cdt.finite_vertex_handles()) {
        if (v->info().held) continue;
        double z = 0;
        const Point& p = v->point();
        if (elevation && elevation(p.x(), p.y(), z))
            v->set_point(Point(p.x(), p.y(), z));
        else
            v->info().noGround = true;
    }
}

Network Tin::network(double maxSide, const FaceFilter& keep) const {
    Network net;
    if (m->cdt.dimension() < 2) return net;
    for (Vertex v : m->cdt.finite_vertex_handles()) v->info().out = -1;
    net.faces.reserve(m->cdt.number_of_faces());
    for (Face f : m->cdt.finite_face_handles()) {
        if (!m->kept(f, maxSide)) continue;
        if (keep) {
            const Point& a = f->vertex(0)->point();
            const Point& b = f->vertex(1)->point();
            const Point& c = f->vertex(2)->point();
            if (!keep({a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()}, {c.x(), c.y(), c.z()})) continue;
        }
        std::array<int, 3> face{};
        for (int i = 0; i < 3; ++i) {
            VertexInfo& info = f->vertex(i)->info();
            if (info.out < 0) {
                info.out = static_cast<int>(net.vertices.size());
                const Point& p = f->vertex(i)->point();
                net.vertices.push_back({p.x(), p.y(), p.z()});
            }
            face[static_cast<std::size_t>(i)] = info.out;
        }
        net.faces.push_back(face);
    }
    return net;
}

void Tin::rings(const std::vector<XYZ>& points, double maxSide, std::vector<XYZ>& out,
                std::vector<unsigned long>& ringList, std::vector<unsigned long>& ringEnds) const {
    const std::size_t n = points.size();
    std::vector<Vertex> extra;
    for (Vertex v : m->cdt.finite_vertex_handles()) {
        if (v->info().input >= 0) {
            v->info().out = v->info().input;
        } else {
            v->info().out = static_cast<int>(n + extra.size());
            extra.push_back(v);
        }
    }
    out = points;
    for (Vertex v : extra) out.push_back({v->point().x(), v->point().y(), v->point().z()});
    ringList.clear();
    ringEnds.assign(out.size(), 0);
    if (m->cdt.dimension() < 2) return;  // no triangle: every ring is empty

    std::vector<unsigned long> a, b;  // per incident face, counter-clockwise: its two other corners
    std::vector<char> kept;
    for (std::size_t j = 0; j < out.size(); ++j) {
        const Vertex v = j < n ? m->inputVertex[j] : extra[j - n];
        a.clear();
        b.clear();
        kept.clear();
        CDT::Face_circulator fc = m->cdt.incident_faces(v), done = fc;
        if (fc != nullptr) {
            do {
                const Face f = fc;
                const int i = f->index(v);
                kept.push_back(m->kept(f, maxSide) ? 1 : 0);
                a.push_back(m->cdt.is_infinite(f->vertex(CDT::ccw(i))) ? 0ul
                                                                       : static_cast<unsigned long>(f->vertex(CDT::ccw(i))->info().out));
                b.push_back(m->cdt.is_infinite(f->vertex(CDT::cw(i))) ? 0ul
                                                                      : static_cast<unsigned long>(f->vertex(CDT::cw(i))->info().out));
            } while (++fc != done);
        }
        const std::size_t count = kept.size();
        std::size_t first = count;  // a kept face that follows one left out
        bool all = count > 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (!kept[k]) all = false;
            if (kept[k] && !kept[(k + count - 1) % count] && first == count) first = k;
        }
        if (all) {
            ringList.push_back(a[0]);
            for (std::size_t k = 0; k < count; ++k) ringList.push_back(b[k]);
        } else if (first < count) {
            bool inFan = false, anyFan = false;
            for (std::size_t step = 0; step < count; ++step) {
                const std::size_t k = (first + step) % count;
                if (!kept[k]) {
                    inFan = false;
                    continue;
                }
                if (!inFan) {
                    if (anyFan) ringList.push_back(static_cast<unsigned long>(j));
                    ringList.push_back(a[k]);
                    inFan = anyFan = true;
                }
                ringList.push_back(b[k]);
            }
        }
        ringEnds[j] = static_cast<unsigned long>(ringList.size());
    }
}

std::vector<std::array<XY, 3>> triangulatePolygon(const std::vector<XY>& polygon) {
    using K2 = CGAL::Exact_predicates_inexact_constructions_kernel;
    struct FaceInfo {
        int depth = -1;
    };
    using Vb2 = CGAL::Triangulation_vertex_base_2<K2>;
    using Fb2 = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K2, CGAL::Constrained_triangulation_face_base_2<K2>>;
    using Tds2 = CGAL::Triangulation_data_structure_2<Vb2, Fb2>;
    using CDT2 = CGAL::Constrained_Delaunay_triangulation_2<K2, Tds2, CGAL::Exact_predicates_tag>;

    std::vector<std::array<XY, 3>> out;
    if (polygon.size() < 3) return out;
    CDT2 cdt;
    std::vector<K2::Point_2> corners;
    corners.reserve(polygon.size());
    for (const XY& p : polygon) corners.emplace_back(p.x, p.y);
    cdt.insert_constraint(corners.begin(), corners.end(), true);
    if (cdt.dimension() < 2) return out;  // every corner on one line: nothing inside

    // Walk out from the outside: each boundary side crossed is one level
    // deeper, and the odd levels are inside.
    std::deque<CDT2::Face_handle> queue;
    cdt.infinite_face()->info().depth = 0;
    queue.push_back(cdt.infinite_face());
    std::deque<CDT2::Face_handle> next;
    int depth = 0;
    while (!queue.empty()) {
        while (!queue.empty()) {
            CDT2::Face_handle f = queue.front();
            queue.pop_front();
            for (int i = 0; i < 3; ++i) {
                CDT2::Face_handle g = f->neighbor(i);
                if (g->info().depth >= 0) continue;
                if (cdt.is_constrained({f, i})) {
                    next.push_back(g);
                } else {
                    g->info().depth = depth;
                    queue.push_back(g);
                }
            }
        }
        ++depth;
        for (CDT2::Face_handle g : next)
            if (g->info().depth < 0) {
                g->info().depth = depth;
                queue.push_back(g);
            }
        next.clear();
    }
    for (CDT2::Face_handle f : cdt.finite_face_handles()) {
        if (f->info().depth % 2 != 1) continue;
        std::array<XY, 3> t;
        for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] = {f->vertex(i)->point().x(), f->vertex(i)->point().y()};
        out.push_back(t);
    }
    return out;
}

}  // namespace nvsurface
