// Volumes between a network and an elevation or a second network, over
// the whole network or inside a boundary. Each face is planar, so the
// difference of the two is linear over every piece of their overlay, and
// each piece is integrated exactly.
#include <cmath>

#include "core/codepage.h"
#include "nvsurface/nvsurface.h"
#include "nvsurface/store.h"

using namespace nvsurface;

namespace {

// A convex piece of the overlay: a face (3 corners) clipped by another face
// (each side adds at most one corner: 6), by a boundary triangle (9) and
// split at the level (10). Held in place: the overlay makes a few of these
// for every face, and the heap would cost more than the arithmetic.
class Polygon {
public:
    Polygon() = default;
    Polygon(std::initializer_list<XY> corners) {
        for (const XY& p : corners) push_back(p);
    }
    std::size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    const XY& operator[](std::size_t i) const { return m_p[i]; }
    XY& operator[](std::size_t i) { return m_p[i]; }
    const XY* begin() const { return m_p.data(); }
    const XY* end() const { return m_p.data() + m_n; }
    // A convex piece cannot outgrow the room; a degenerate one that would
    // is cut short rather than written past it.
    void push_back(const XY& p) {
        if (m_n < m_p.size()) m_p[m_n++] = p;
    }
    void clear() { m_n = 0; }

private:
    std::array<XY, 16> m_p{};
    std::size_t m_n = 0;
};

double cross(const XY& o, const XY& a, const XY& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double signedArea(const Polygon& p) {
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const XY& a = p[i];
        const XY& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice / 2;
}

// The part of subject inside the convex, counter-clockwise clip polygon.
Polygon clip(const Polygon& subject, const Polygon& clipper) {
    Polygon out = subject;
    for (std::size_t e = 0; e < clipper.size() && !out.empty(); ++e) {
        const XY& a = clipper[e];
        const XY& b = clipper[(e + 1) % clipper.size()];
        const Polygon in = out;
        out.clear();
        for (std::size_t i = 0; i < in.size(); ++i) {
            const XY& p = in[i];
            const XY& q = in[(i + 1) % in.size()];
            const double dp = cross(a, b, p), dq = cross(a, b, q);
            if (dp >= 0) out.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                const double t = dp / (dp - dq);
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
    }
    return out.size() >= 3 ? out : Polygon{};
}

// d = a x + b y + c over a polygon: the integrals of its positive and of
// its negative part.
struct Linear {
    double a, b, c;
    double at(const XY& p) const { return a * p.x + b * p.y + c; }
};

double integral(const Polygon& p, const Linear& d) {
    double sum = 0;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const double area = cross(p[0], p[i], p[i + 1]) / 2;
        sum += area * (d.at(p[0]) + d.at(p[i]) + d.at(p[i + 1])) / 3;
    }
    return sum;
}

Polygon keepSign(const Polygon& p, const Linear& d, double sign) {
    Polygon out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const XY& u = p[i];
        const XY& v = p[(i + 1) % p.size()];
        const double du = sign * d.at(u), dv = sign * d.at(v);
        if (du >= 0) out.push_back(u);
        if ((du >= 0) != (dv >= 0)) {
            const double t = du / (du - dv);
            out.push_back({u.x + t * (v.x - u.x), u.y + t * (v.y - u.y)});
        }
    }
    return out.size() >= 3 ? out : Polygon{};
}

struct Sums {
    double cut = 0, fill = 0, area = 0;
    void add(const Polygon& piece, const Linear& d) {
        if (piece.empty()) return;
        area += signedArea(piece);
        cut += integral(keepSign(piece, d, 1), d);
        fill -= integral(keepSign(piece, d, -1), d);
    }
};

Polygon faceOf(const Network& net, std::size_t face, double ox, double oy) {
    Polygon p;
    for (int k : net.faces[face]) {
        const XYZ& v = net.vertices[static_cast<std::size_t>(k)];
        p.push_back({v.x - ox, v.y - oy});
    }
    return p;
}

// The part above the level of a face whose corner 1 alone is above it
// (d1 > 0 >= d2, d3), as a multiple of its area over 3: the plane crosses
// the level on the sides from corner 1, cutting off a triangle of
// d1^2 / ((d1 - d2)(d1 - d3)) of the area, with mean depth d1 / 3.
double aloneAbove(double d1, double d2, double d3) { return d1 * d1 * d1 / ((d1 - d2) * (d1 - d3)); }

// Against a level over the whole network, the overlay is each face alone
// and the difference is planar over it: its cut and fill in closed form.
void levelVolume(const Network& a, double elevation, double ox, double oy, Sums& sums) {
    for (const auto& f : a.faces) {
        const XYZ& p = a.vertices[static_cast<std::size_t>(f[0])];
        const XYZ& q = a.vertices[static_cast<std::size_t>(f[1])];
        const XYZ& r = a.vertices[static_cast<std::size_t>(f[2])];
        const double px = p.x - ox, py = p.y - oy;
        const double area = ((q.x - ox - px) * (r.y - oy - py) - (q.y - oy - py) * (r.x - ox - px)) / 2;
        // A face of no area in plan has no plane: it adds nothing.
        if (area == 0 || !std::isfinite(area)) continue;
        const double dp = p.z - elevation, dq = q.z - elevation, dr = r.z - elevation;
        if (!std::isfinite(dp) || !std::isfinite(dq) || !std::isfinite(dr)) continue;
        const int up = (dp > 0) + (dq > 0) + (dr > 0);
        const double net = area * (dp + dq + dr) / 3;
        double cut = 0;
        if (up == 3) {
            cut = net;
        } else if (up == 1) {
            cut = area / 3 * (dp > 0 ? aloneAbove(dp, dq, dr) : dq > 0 ? aloneAbove(dq, dr, dp) : aloneAbove(dr, dp, dq));
        } else if (up == 2) {
            const double fill = area / 3 * (dp <= 0   ? aloneAbove(-dp, -dq, -dr)
                                            : dq <= 0 ? aloneAbove(-dq, -dr, -dp)
                                                      : aloneAbove(-dr, -dp, -dq));
            cut = net + fill;
        }
        sums.area += area;
        sums.cut += cut;
        sums.fill += cut - net;
    }
}

bool finishSums(const Sums& sums, double result[5]) {
    if (!(sums.area > 0)) return false;
    result[0] = sums.cut;
    result[1] = sums.fill;
    result[2] = sums.cut - sums.fill;
    result[3] = result[2] / sums.area;
    result[4] = sums.area;
    return true;
}

int finish(bool ok, const double r[5], double* cut, double* fill, double* net, double* meanDepth, double* area) {
    if (!ok) return 0;
    if (cut) *cut = r[0];
    if (fill) *fill = r[1];
    if (net) *net = r[2];
    if (meanDepth) *meanDepth = r[3];
    if (area) *area = r[4];
    return 1;
}

thread_local int t_failure = dmVolOk;
thread_local std::wstring t_failedName;

bool fail(int why, const std::wstring& name = {}) {
    t_failure = why;
    t_failedName = name;
    return false;
}

// The network of a name, with the reason when there is none. Only the
// second network is looked up by position (its faces under each of the
// first's): the first needs no face index, which costs as much to make as
// a volume against a level.
const Network* networkOf(const std::wstring& key, bool indexed) {
    Surface* s = find(key);
    if (!s) return fail(dmVolNoSurface, key), nullptr;
    if ((indexed ? indexedNetwork(*s) : network(*s)).empty()) return fail(dmVolNoNetwork, key), nullptr;
    return &s->net;
}

// The networks of the names, the second null for an empty name; false
// when a named one has no network.
bool networks(const char* name1, const char* name2, const Network*& a, const Network*& b) {
    a = networkOf(libraryName(name1), false);
    if (!a) return false;
    b = nullptr;
    if (name2 && *name2) {
        b = networkOf(libraryName(name2), true);
        if (!b) return false;
    }
    return true;
}

}  // namespace

bool nvsurface::computeVolume(const Network& a, const Network* b, double elevation,
                              const std::vector<std::array<XY, 3>>* boundary, double result[5]) {
    if (a.empty() || (b && b->empty())) return false;
    // Large coordinates lose digits in products: work from a place on the
    // network (any of its corners is near enough, and the first costs no
    // pass over the faces).
    const double ox = a.vertices.front().x, oy = a.vertices.front().y;

    std::vector<Polygon> pieces;  // boundary triangles, counter-clockwise
    BoxIndex pieceIndex;
    if (boundary) {
        std::vector<Box> boxes;
        for (const auto& t : *boundary) {
            Polygon p{{t[0].x - ox, t[0].y - oy}, {t[1].x - ox, t[1].y - oy}, {t[2].x - ox, t[2].y - oy}};
            if (signedArea(p) < 0) std::swap(p[1], p[2]);
            boxes.push_back({std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                             std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})});
            pieces.push_back(std::move(p));
        }
        pieceIndex.build(boxes);
    }

    Sums sums;
    if (!b && !boundary) {
        levelVolume(a, elevation, ox, oy, sums);
        return finishSums(sums, result);
    }
    auto addInside = [&](const Polygon& region, const Linear& d) {
        if (!boundary) {
            sums.add(region, d);
            return;
        }
        Box box{region[0].x, region[0].y, region[0].x, region[0].y};
        for (const XY& p : region)
            box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x), std::max(box.maxY, p.y)};
        pieceIndex.visit(box, [&](int k) { sums.add(clip(region, pieces[static_cast<std::size_t>(k)]), d); });
    };

    for (std::size_t i = 0; i < a.faces.size(); ++i) {
        double pa = 0, pb = 0, pc = 0;
        if (!facePlane(a, i, ox, oy, pa, pb, pc)) continue;
        const Polygon faceA = faceOf(a, i, ox, oy);
        if (!b) {
            addInside(faceA, {pa, pb, pc - elevation});
            continue;
        }
        b->faceIndex.visit(a.faceBox(i), [&](int j) {
            double qa = 0, qb = 0, qc = 0;
            if (!facePlane(*b, static_cast<std::size_t>(j), ox, oy, qa, qb, qc)) return;
            const Polygon both = clip(faceA, faceOf(*b, static_cast<std::size_t>(j), ox, oy));
            if (!both.empty()) addInside(both, {pa - qa, pb - qb, pc - qc});
        });
    }
    return finishSums(sums, result);
}

int dmGetVolumeFailure() { return t_failure; }

std::string dmVolFailedName() { return kv::wstring_to_ansi(t_failedName); }

int dmVolSurface(const char* name1, const char* name2, double elevation, double* cut, double* fill, double* net,
                 double* meanDepth, double* area) {
    fail(dmVolOk);
    beforeRead(name1);
    beforeRead(name2);
    std::lock_guard<std::mutex> guard(state().lock);
    const Network *a = nullptr, *b = nullptr;
    double r[5] = {};
    const bool ok = (std::isfinite(elevation) || fail(dmVolBadElevation)) && networks(name1, name2, a, b) &&
                    (computeVolume(*a, b, elevation, nullptr, r) || fail(dmVolNoOverlap));
    return finish(ok, r, cut, fill, net, meanDepth, area);
}

int dmVolAreaStart(const char* name1, const char* name2, double elevation) {
    fail(dmVolOk);
    beforeRead(name1);
    beforeRead(name2);
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    st.volume1 = libraryName(name1);
    st.volume2 = libraryName(name2);
    st.volumeElevation = elevation;
    st.volumeStarted = !st.volume1.empty();
    st.boundary.clear();
    return st.volumeStarted ? 1 : 0;
}

void dmVolAreaResetVertexList() {
    std::lock_guard<std::mutex> guard(state().lock);
    state().boundary.clear();
}

void dmVolAreaAddVertex(double northing, double easting, double /*elevation*/) {
    if (!std::isfinite(northing) || !std::isfinite(easting)) return;
    std::lock_guard<std::mutex> guard(state().lock);
    state().boundary.push_back({easting, northing});
}

int dmVolAreaEnd(double* cut, double* fill, double* net, double* meanDepth, double* area) {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    fail(dmVolOk);
    if (!st.volumeStarted) return fail(dmVolBadBoundary), 0;
    // Repeated corners, the closing one too, add no side.
    std::vector<XY> corners;
    for (const XY& p : st.boundary)
        if (corners.empty() || corners.back().x != p.x || corners.back().y != p.y) corners.push_back(p);
    while (corners.size() > 1 && corners.front().x == corners.back().x && corners.front().y == corners.back().y)
        corners.pop_back();
    if (corners.size() < 3) return fail(dmVolBadBoundary), 0;
    if (!std::isfinite(st.volumeElevation)) return fail(dmVolBadElevation), 0;
    const Network* a = networkOf(st.volume1, false);
    const Network* b = !a || st.volume2.empty() ? nullptr : networkOf(st.volume2, true);
    if (!a || (!st.volume2.empty() && !b)) return 0;
    const auto triangles = triangulatePolygon(corners);
    if (triangles.empty()) return fail(dmVolBadBoundary), 0;
    double r[5] = {};
    const bool ok = computeVolume(*a, b, st.volumeElevation, &triangles, r) || fail(dmVolNoOverlap);
    return finish(ok, r, cut, fill, net, meanDepth, area);
}
