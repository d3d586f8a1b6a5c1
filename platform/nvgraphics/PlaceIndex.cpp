#include "nvgraphics/PlaceIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace nvgraphics {

namespace {

// About this many markers a cell: few enough that a cell on the window's
// edge costs little to look through, many enough that the cells of a
// window wholly inside cost little beside the markers they hold.
constexpr double kMarkersPerCell = 8.0;
constexpr int kMaxCellsAcross = 2048;
// Markers appended off the grid (or after it was built) looked at one by one
// before the grid is built anew.
constexpr std::size_t kMaxLoose = 8192;
// Items taken out before the index is built anew: each query passes over
// their slots once.
constexpr std::size_t kMaxRemoved = 8192;

bool IsPoint(const Geometry& g) { return g.kind == GeometryKind::Marker && g.points.size() == 1; }

bool AlwaysCandidate(const Geometry& g) { return g.kind == GeometryKind::Text || g.kind == GeometryKind::Image; }

// The box an item covers. A circle or an arc may bulge past its three
// points: its whole round is taken (the circle through them in plan, as it
// is drawn).
void BoxOf(const Geometry& g, Point3& lo, Point3& hi)
{
    lo = hi = g.points.front();
    for (const Point3& p : g.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    if ((g.kind == GeometryKind::Circle || g.kind == GeometryKind::CircularArc) && g.points.size() == 3) {
        const Point3 &a = g.points[0], &b = g.points[1], &c = g.points[2];
        const double ax = b.x - a.x, ay = b.y - a.y, bx = c.x - a.x, by = c.y - a.y;
        const double d = 2.0 * (ax * by - ay * bx);
        if (d != 0.0) {
            const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
            const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
            const double r = std::hypot(ux, uy) * (1 + 1e-6);
            const double cx = a.x + ux, cy = a.y + uy;
            if (std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r)) {
                lo.x = std::min(lo.x, static_cast<float>(std::nextafter(cx - r, -HUGE_VAL)));
                lo.y = std::min(lo.y, static_cast<float>(std::nextafter(cy - r, -HUGE_VAL)));
                hi.x = std::max(hi.x, static_cast<float>(std::nextafter(cx + r, HUGE_VAL)));
                hi.y = std::max(hi.y, static_cast<float>(std::nextafter(cy + r, HUGE_VAL)));
            }
        }
    }
}

// The window range a box maps onto: its centre's image (u, v) plus how far
// the half extents reach along each axis (ru, rv).
struct BoxImage {
    double u, v, ru, rv;
};
BoxImage ImageOf(const WindowMap& m, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
    const double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2, hz = (z1 - z0) / 2;
    return {m.x[0] * cx + m.x[1] * cy + m.x[2] * cz + m.x[3], m.y[0] * cx + m.y[1] * cy + m.y[2] * cz + m.y[3],
            std::fabs(m.x[0]) * hx + std::fabs(m.x[1]) * hy + std::fabs(m.x[2]) * hz,
            std::fabs(m.y[0]) * hx + std::fabs(m.y[1]) * hy + std::fabs(m.y[2]) * hz};
}

bool BoxMeets(const WindowMap& m, const WindowBox& w, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const BoxImage b = ImageOf(m, x0, y0, z0, x1, y1, z1);
    return b.u + b.ru >= w.xmin && b.u - b.ru <= w.xmax && b.v + b.rv >= w.ymin && b.v - b.rv <= w.ymax;
}

bool BoxWithin(const WindowMap& m, const WindowBox& w, double x0, double y0, double z0, double x1, double y1,
               double z1)
{
    const BoxImage b = ImageOf(m, x0, y0, z0, x1, y1, z1);
    return b.u - b.ru >= w.xmin && b.u + b.ru <= w.xmax && b.v - b.rv >= w.ymin && b.v + b.rv <= w.ymax;
}

bool PointMeets(const WindowMap& m, const WindowBox& w, float x, float y, float z)
{
    const double u = m.x[0] * x + m.x[1] * y + m.x[2] * z + m.x[3];
    const double v = m.y[0] * x + m.y[1] * y + m.y[2] * z + m.y[3];
    return u >= w.xmin && u <= w.xmax && v >= w.ymin && v <= w.ymax;
}

}  // namespace

PlaceIndex::PlaceIndex(const GeometryList& items)
{
    std::vector<PointEntry> points;
    m_marker.reserve(items.size());
    m_at.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        Add(items[i], static_cast<std::uint32_t>(i), points);
    m_count = items.size();
    if (points.empty())
        return;

    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const PointEntry& p : points) {
        x0 = std::min<double>(x0, p.x);
        x1 = std::max<double>(x1, p.x);
        y0 = std::min<double>(y0, p.y);
        y1 = std::max<double>(y1, p.y);
    }
    // Square cells over the markers' extent, as many as the markers ask
    // for; a line of markers gets a row of cells.
    const double width = x1 - x0, height = y1 - y0;
    const double cells = std::max(1.0, static_cast<double>(points.size()) / kMarkersPerCell);
    double side = width > 0 && height > 0 ? std::sqrt(width * height / cells) : std::max(width, height) / cells;
    if (!(side > 0) || !std::isfinite(side))
        side = 1.0;
    m_columns = std::clamp(static_cast<int>(std::ceil(width / side)), 1, kMaxCellsAcross);
    m_rows = std::clamp(static_cast<int>(std::ceil(height / side)), 1, kMaxCellsAcross);
    m_x0 = x0;
    m_y0 = y0;
    // A little over the extent, so the far edge falls in the last cell.
    m_cellWidth = width > 0 ? width * (1 + 1e-9) / m_columns : 1.0;
    m_cellHeight = height > 0 ? height * (1 + 1e-9) / m_rows : 1.0;

    // Counted, then placed: one pass each, no list per cell.
    const std::size_t count = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    m_cells.assign(count + 1, 0);
    std::vector<std::uint32_t> cellOf(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint32_t c = static_cast<std::uint32_t>(Row(points[i].y) * m_columns + Column(points[i].x));
        cellOf[i] = c;
        ++m_cells[c + 1];
    }
    for (std::size_t c = 0; c < count; ++c)
        m_cells[c + 1] += m_cells[c];
    m_points.resize(points.size());
    m_cellLow.assign(count, std::numeric_limits<float>::infinity());
    m_cellHigh.assign(count, -std::numeric_limits<float>::infinity());
    std::vector<std::uint32_t> next(m_cells.begin(), m_cells.end() - 1);
    m_zLow = m_zHigh = points.front().z;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint32_t c = cellOf[i];
        m_points[next[c]++] = points[i];
        m_cellLow[c] = std::min(m_cellLow[c], points[i].z);
        m_cellHigh[c] = std::max(m_cellHigh[c], points[i].z);
        m_zLow = std::min(m_zLow, points[i].z);
        m_zHigh = std::max(m_zHigh, points[i].z);
    }
}

int PlaceIndex::Column(float x) const
{
    const double c = std::floor((x - m_x0) / m_cellWidth);
    return c <= 0 ? 0 : c >= m_columns - 1 ? m_columns - 1 : static_cast<int>(c);
}

int PlaceIndex::Row(float y) const
{
    const double r = std::floor((y - m_y0) / m_cellHeight);
    return r <= 0 ? 0 : r >= m_rows - 1 ? m_rows - 1 : static_cast<int>(r);
}

void PlaceIndex::Add(const Geometry& g, std::uint32_t position, std::vector<PointEntry>& points)
{
    m_marker.push_back(IsPoint(g) ? 1 : 0);
    m_at.push_back(g.points.empty() ? Point3{} : g.points.front());
    m_gone.push_back(0);
    if (g.points.empty())
        return;
    if (IsPoint(g)) {
        const Point3& p = g.points.front();
        points.push_back({position, p.x, p.y, p.z});
    } else if (AlwaysCandidate(g)) {
        m_always.push_back(position);
    } else {
        BoxEntry box{position, {}, {}};
        BoxOf(g, box.lo, box.hi);
        m_boxes.push_back(box);
    }
}

bool PlaceIndex::Append(const GeometryList& items)
{
    // Appended items come after every slot there is.
    for (std::size_t i = m_count; i < items.size(); ++i)
        Add(items[i], static_cast<std::uint32_t>(m_marker.size()), m_loose);
    m_count = items.size();
    return m_loose.size() <= kMaxLoose && m_marker.size() < std::numeric_limits<std::uint32_t>::max();
}

std::uint32_t PlaceIndex::SlotOf(std::size_t position) const
{
    // Each empty slot at or before the one sought moves it on by one.
    std::size_t slot = position;
    for (const std::uint32_t empty : m_removed) {
        if (empty > slot)
            break;
        ++slot;
    }
    return static_cast<std::uint32_t>(slot);
}

bool PlaceIndex::Remove(std::size_t position)
{
    if (position >= m_count)
        return true;
    const std::uint32_t slot = SlotOf(position);
    m_gone[slot] = 1;
    m_removed.insert(std::upper_bound(m_removed.begin(), m_removed.end(), slot), slot);
    --m_count;
    return m_removed.size() <= kMaxRemoved;
}

void PlaceIndex::Query(const WindowMap& map, const WindowBox& box, std::vector<WindowItem>& items,
                       std::vector<std::uint32_t>& out, std::vector<std::uint64_t>& seen) const
{
    items.clear();
    out.clear();
    const std::size_t first = 0;
    out.insert(out.end(), m_always.begin(), m_always.end());
    for (const BoxEntry& b : m_boxes)
        if (BoxMeets(map, box, b.lo.x, b.lo.y, b.lo.z, b.hi.x, b.hi.y, b.hi.z))
            out.push_back(b.position);
    for (const PointEntry& p : m_loose)
        if (PointMeets(map, box, p.x, p.y, p.z))
            out.push_back(p.position);

    if (m_columns > 0) {
        // The cells the window can reach. Where the map's plan part turns
        // back (any view but one from the side), the window's corners at
        // the markers' lowest and highest depth map back to a range of
        // columns and rows; otherwise every cell is asked.
        int c0 = 0, c1 = m_columns - 1, r0 = 0, r1 = m_rows - 1;
        const double det = map.x[0] * map.y[1] - map.x[1] * map.y[0];
        const double zLow = m_zLow, zHigh = m_zHigh;
        if (std::isfinite(det) && std::fabs(det) > 0 && std::isfinite(zLow) && std::isfinite(zHigh)) {
            double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
            for (const double z : {zLow, zHigh})
                for (const double u : {box.xmin, box.xmax})
                    for (const double v : {box.ymin, box.ymax}) {
                        const double du = u - map.x[2] * z - map.x[3], dv = v - map.y[2] * z - map.y[3];
                        const double x = (map.y[1] * du - map.x[1] * dv) / det;
                        const double y = (map.x[0] * dv - map.y[0] * du) / det;
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
                // A cell past either end holds nothing to find.
                const double w = m_cellWidth * m_columns, h = m_cellHeight * m_rows;
                if (x1 < m_x0 - w * 1e-9 || x0 > m_x0 + w * (1 + 1e-9) || y1 < m_y0 - h * 1e-9 ||
                    y0 > m_y0 + h * (1 + 1e-9)) {
                    c1 = r1 = -1;
                } else {
                    c0 = std::max(0, static_cast<int>(std::floor((x0 - m_x0) / m_cellWidth)) - 1);
                    c1 = std::min(m_columns - 1, static_cast<int>(std::floor((x1 - m_x0) / m_cellWidth)) + 1);
                    r0 = std::max(0, static_cast<int>(std::floor((y0 - m_y0) / m_cellHeight)) - 1);
                    r1 = std::min(m_rows - 1, static_cast<int>(std::floor((y1 - m_y0) / m_cellHeight)) + 1);
                }
            }
        }
        for (int r = r0; r <= r1; ++r) {
            const double y0 = m_y0 + r * m_cellHeight, y1 = y0 + m_cellHeight;
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) +
                                         static_cast<std::size_t>(c);
                const std::uint32_t begin = m_cells[cell], end = m_cells[cell + 1];
                if (begin == end)
                    continue;
                const double x0 = m_x0 + c * m_cellWidth, x1 = x0 + m_cellWidth;
                const double z0 = m_cellLow[cell], z1 = m_cellHigh[cell];
                if (!BoxMeets(map, box, x0, y0, z0, x1, y1, z1))
                    continue;
                if (BoxWithin(map, box, x0, y0, z0, x1, y1, z1)) {
                    for (std::uint32_t i = begin; i < end; ++i)
                        out.push_back(m_points[i].position);
                } else {
                    for (std::uint32_t i = begin; i < end; ++i) {
                        const PointEntry& p = m_points[i];
                        if (PointMeets(map, box, p.x, p.y, p.z))
                            out.push_back(p.position);
                    }
                }
            }
        }
    }

    // Items taken out since are no candidates.
    if (!m_removed.empty())
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                 [this](std::uint32_t slot) { return m_gone[slot] != 0; }),
                  out.end());
    // Back to the drawing order: sorted when few, through a bit a slot when
    // many (a pass over the bits costs less than the sort then).
    const std::size_t slots = m_marker.size();
    const std::size_t found = out.size() - first;
    if (found < slots / 64) {
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    } else {
        seen.assign((slots + 63) / 64, 0);
        for (std::size_t i = first; i < out.size(); ++i)
            seen[out[i] / 64] |= std::uint64_t{1} << (out[i] % 64);
        out.resize(first);
        for (std::size_t word = 0; word < seen.size(); ++word)
            for (std::uint64_t bits = seen[word]; bits != 0; bits &= bits - 1)
                out.push_back(static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
    // Slots to positions: ascending, so one pass over the empty slots.
    items.resize(out.size());
    std::size_t before = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint32_t at = out[i];
        while (before < m_removed.size() && m_removed[before] < at)
            ++before;
        items[i] = {static_cast<std::uint32_t>(at - before), m_marker[at] != 0, m_at[at]};
    }
}

}  // namespace nvgraphics
