// Coordinate conversion and picking through a segment's camera in force.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "nvgraphics/CameraSpace.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvgraphics/SegmentRecord.h"

namespace nvgraphics {

namespace {

// The inverse of an affine modelling matrix; none when it is singular.
std::optional<Matrix4> Inverse(const Matrix4& m)
{
    // Gauss-Jordan elimination on the matrix with the identity set beside it: the row steps that
    // turn the left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m.m[static_cast<std::size_t>(r * 4 + c)] : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        // The largest entry left in the column becomes the pivot. This limits rounding error and
        // copes with a zero on the diagonal, as a rotation by a quarter turn has.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // Even the largest candidate is practically zero, so the column depends on the earlier
        // ones and there is no inverse. The bound is tiny so that a matrix that merely scales by
        // very little still passes.
        if (std::fabs(a[pivot][c]) < 1e-300) return std::nullopt;
        std::swap(a[c], a[pivot]);
        // Copied first, because the loop below overwrites a[c][c] itself; dividing by the live
        // element would leave the rest of the row undivided. The factor f further down is copied
        // for the same reason.
        const double d = a[c][c];
        for (double& v : a[c]) v /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[static_cast<std::size_t>(r * 4 + c)] = a[r][c + 4];
    return out;
}

// Serves both the visibility and the selectability of a segment. A shell or mesh counts as shown
// when either its faces or its edges are; kinds without a case of their own follow the lines
// setting.
bool ShowsKind(const Visibility& v, GeometryKind kind)
{
    switch (kind) {
    case GeometryKind::Marker: return v.Shows(Part::Markers);
    case GeometryKind::Text: return v.Shows(Part::Text);
    case GeometryKind::Image: return v.Shows(Part::Images);
    case GeometryKind::Shell:
    case GeometryKind::Mesh: return v.Shows(Part::Faces) || v.Shows(Part::Edges);
    default: return v.Shows(Part::Lines);
    }
}

// Distance from p to the stretch a-b, not to the endless line through it: t is the foot of the
// perpendicular, clamped to the ends. For p (5,4), a (0,0), b (2,0), t is 10/4, clamped to 1, so
// the distance is measured from b and is 5.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    // When a and b coincide l2 is 0; t = 0 then avoids the division and gives the plain distance
    // to a.
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

}  // namespace

bool GraphicsDatabase::BringToFront(Key key)
{
    Segment* seg = Find(key);
    if (seg == nullptr || key == m_root) return Fail({ErrorCode::InvalidKey, "no segment to bring to the front"});
    Segment* parent = Find(seg->parent);
    if (parent == nullptr) return false;
    auto& c = parent->children;
    const auto it = std::find(c.begin(), c.end(), key);
    // Moves the key to the end and shifts those behind it down one place, keeping their order:
    // bringing B forward in A B C D gives A C D B. A key already last stays where it is.
    if (it != c.end()) std::rotate(it, it + 1, c.end());
    return true;
}

bool GraphicsDatabase::ConvertCoordinates(Key segment, int widthPixels, int heightPixels, std::string_view from,
                                          const Point3& in, std::string_view to, Point3& out)
{
    const std::optional<Space> source = SpaceByName(from), target = SpaceByName(to);
    if (!source || !target) return Fail({ErrorCode::BadOptions, "unknown coordinate space"});
    const std::optional<ResolvedAttributes> looks = EffectiveAttributes(segment);
    if (!looks) return Fail({ErrorCode::InvalidKey, "no segment to convert in"});
    // Without a camera in force the answer is a plain false with no call to Fail, even for
    // conversions between object and world.
    if (!looks->camera) return false;
    const CameraSpace view(*looks->camera, widthPixels, heightPixels);
    // Everything goes through world coordinates; the window depth of a
    // window point is the target plane.
    double x = in.x, y = in.y, z = in.z;
    switch (*source) {
    case Space::Object: {
        const auto w = looks->modelling.Apply(x, y, z);
        x = w[0], y = w[1], z = w[2];
        break;
    }
    case Space::World: break;
    case Space::LocalPixels: {
        double wx, wy;
        view.PixelsToWindow(x, y, wx, wy);
        // z goes in as the window depth and comes back as the world z; pixels carry the same depth
        // as window points.
        view.WindowToWorld(wx, wy, x, y, z);
        break;
    }
    case Space::LocalWindow: view.WindowToWorld(x, y, x, y, z); break;
    }
    switch (*target) {
    case Space::Object: {
        // A singular modelling matrix, such as one that scales an axis by zero, has no way back to
        // object coordinates, so the conversion fails and out is left untouched.
        const std::optional<Matrix4> inverse = Inverse(looks->modelling);
        if (!inverse) return false;
        const auto o = inverse->Apply(x, y, z);
        out = {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
        return true;
    }
    case Space::World: out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; return true;
    case Space::LocalWindow:
    case Space::LocalPixels: {
        double wx, wy, depth;
        if (!view.WorldToWindow(x, y, z, wx, wy, depth)) return false;
        if (*target == Space::LocalPixels) view.WindowToPixels(wx, wy, wx, wy);
        out = {static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(depth)};
        return true;
    }
    }
    return false;
}

namespace {

// The selectable geometry of a subtree in window coordinates: visit(item,
// segment, window points) for each. Only items that may have a point in
// `reach` (window -1..1) are worked out: the segment's index by place
// finds them, where the camera lets it.
template <class Visit>
void ForEachSelectable(const GraphicsDatabase& db, Key top, const CameraSpace& view, const WindowBox& reach,
                       Visit visit)
{
    // A stack rather than recursion, so deep trees don't use up the call stack.
    std::vector<Key> pending{top};
    std::vector<std::pair<double, double>> window;
    std::vector<WindowItem> near;
    while (!pending.empty()) {
        const Key key = pending.back();
        pending.pop_back();
        const auto looks = db.EffectiveAttributes(key);
        const auto shown = db.EffectiveVisibility(key);
        if (!looks || !shown) continue;
        // A subsegment with its own camera is left out along with everything below it, since its
        // children are never pushed: its points would not fit the view passed in. The top is
        // exempt, as view is built from the camera in force there.
        if (key != top && db.OwnAttributes(key) && db.OwnAttributes(key)->camera) continue;
        const GeometryList& geometry = db.GeometryAt(key);
        const std::optional<WindowMap> map = view.ObjectToWindow(looks->modelling);
        // The index only narrows the candidates. When it can't be used the whole list is gone
        // through and reach is not applied, so visit must make the exact test itself.
        const bool indexed = map && db.GeometryInWindow(key, *map, reach, near);
        const std::size_t count = indexed ? near.size() : geometry.size();
        for (std::size_t n = 0; n < count; ++n) {
            const Geometry& g = geometry[indexed ? near[n].position : n];
            // An item must be both visible and selectable by its kind.
            if (!ShowsKind(*shown, g.kind) || !ShowsKind(looks->selectability, g.kind)) continue;
            window.clear();
            bool ok = true;
            for (const Point3& p : g.points) {
                const auto w = looks->modelling.Apply(p.x, p.y, p.z);
                double wx, wy, depth;
                // One point that can't be brought into the window rules out the whole item.
                // Visitors therefore get every point of an item, and at least one, and may read
                // the first unchecked.
                ok = ok && view.WorldToWindow(w[0], w[1], w[2], wx, wy, depth);
                window.push_back({wx, wy});
            }
            if (ok && !window.empty()) visit(g, key, window);
        }
        const auto children = db.Subsegments(key);
        // Pushed in reverse so that the first child is popped first; segments are visited parent
        // first, then children in their order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// The most items a point selection may return: the one picked plus the related ones, so "3" gives
// 4. An unset option gives the largest size_t, which means no limit; a negative number gives 1.
std::size_t SelectionLimit(const GraphicsDatabase& db, Key segment)
{
    const auto looks = db.EffectiveAttributes(segment);
    if (!looks) return 0;
    const std::string limit = looks->Option(OptionGroup::Heuristics, "related selection limit");
    if (limit.empty()) return static_cast<std::size_t>(-1);
    char* end = nullptr;
    const long n = std::strtol(limit.c_str(), &end, 10);
    return n < 0 ? 1 : static_cast<std::size_t>(n) + 1;
}

}  // namespace

std::vector<Selected> GraphicsDatabase::ComputeSelectionByPoint(Key segment, int widthPixels, int heightPixels,
                                                                double x, double y, double aperture)
{
    std::vector<Selected> found;
    const auto looks = EffectiveAttributes(segment);
    // The comma runs Fail first and then returns the still empty list.
    if (!looks) return Fail({ErrorCode::InvalidKey, "no segment to select in"}), found;
    if (!looks->camera) return found;
    const CameraSpace view(*looks->camera, widthPixels, heightPixels);
    // The window's -1..1 spans its width across and its height up, so a
    // window unit is longer across a wide window than up it. Distances are
    // measured on the screen instead: in units of half the shorter side, the
    // same number of pixels in every direction.
    const double width = std::max(widthPixels, 1), height = std::max(heightPixels, 1);
    // In an 800 by 400 window across is 2 and up is 1: a window offset of 0.1 is 40 pixels across
    // but 20 up, and scales to 0.2 and 0.1. An aperture of 0.1 thus reaches 0.05 across and 0.1
    // up.
    const double across = width / std::min(width, height), up = height / std::min(width, height);
    // What lies within the aperture lies within this box, with a margin for
    // the rounding of its corners.
    const double slack = 1e-9 * (1.0 + std::fabs(x) + std::fabs(y) + aperture);
    const WindowBox reach{x - aperture / across - slack, x + aperture / across + slack, y - aperture / up - slack,
                          y + aperture / up + slack};
    ForEachSelectable(*this, segment, view, reach, [&](const Geometry& g, Key owner, const auto& w) {
        const auto apart = [&](std::size_t i) { return std::hypot((w[i].first - x) * across, (w[i].second - y) * up); };
        double best = apart(0);
        std::size_t at = 0;
        const bool linear = g.kind == GeometryKind::Polyline || g.kind == GeometryKind::CircularArc;
        for (std::size_t i = 1; i < w.size(); ++i) {
            // Polylines and arcs are measured along the stretches between neighbouring points,
            // other kinds at their points only. For a stretch, at becomes the index of its end
            // point, so the position reported is that point and not the nearest spot on the line.
            const double d = linear ? SegmentDistance(x * across, y * up, w[i - 1].first * across, w[i - 1].second * up,
                                                      w[i].first * across, w[i].second * up)
                                    : apart(i);
            if (d < best) best = d, at = i;
        }
        if (best <= aperture) found.push_back({g.key, owner, w[at].first, w[at].second, best});
    });
    // Stable, so items equally far away stay in the order visited. Sorting has to come before the
    // cut below, which then drops the farthest.
    std::stable_sort(found.begin(), found.end(), [](const Selected& a, const Selected& b) { return a.distance < b.distance; });
    if (found.size() > SelectionLimit(*this, segment)) found.resize(SelectionLimit(*this, segment));
    return found;
}

std::vector<Selected> GraphicsDatabase::ComputeSelectionByArea(Key segment, int widthPixels, int heightPixels,
                                                               double left, double right, double bottom, double top)
{
    std::vector<Selected> found;
    const auto looks = EffectiveAttributes(segment);
    if (!looks) return Fail({ErrorCode::InvalidKey, "no segment to select in"}), found;
    if (!looks->camera) return found;
    // The corners may come in either order, as from a drag in any direction; the box and the test
    // below rely on left <= right and bottom <= top.
    if (left > right) std::swap(left, right);
    if (bottom > top) std::swap(bottom, top);
    const CameraSpace view(*looks->camera, widthPixels, heightPixels);
    const double slack = 1e-9 * (1.0 + std::fabs(left) + std::fabs(right) + std::fabs(bottom) + std::fabs(top));
    const WindowBox reach{left - slack, right + slack, bottom - slack, top + slack};
    ForEachSelectable(*this, segment, view, reach, [&](const Geometry& g, Key owner, const auto& w) {
        // Every point must lie inside, borders included, so an item that merely crosses the area
        // is not selected. The test uses the exact bounds; the slack only widens the search for
        // candidates.
        const bool inside = std::all_of(w.begin(), w.end(), [&](const auto& p) {
            return p.first >= left && p.first <= right && p.second >= bottom && p.second <= top;
        });
        if (inside) found.push_back({g.key, owner, w[0].first, w[0].second, 0.0});
    });
    return found;
}

}  // namespace nvgraphics
