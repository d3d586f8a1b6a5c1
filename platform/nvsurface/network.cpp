/*
 * Answers plan-view questions about a triangle network: the height at a point, the plane of a
 * face, and a regular grid of heights sampled from it. Network::index hands the plan box of each
 * face to BoxIndex::build, which sorts them into uniform cells. zAt then tests only the faces the
 * index offers, and resampleToGrid calls zAt for each grid node. index() therefore has to run
 * again after vertices or faces change and before either of those two is called. facePlane needs
 * no index.
 */
#include "nvsurface/network.h"

#include <cmath>
#include <limits>

namespace nvsurface {

namespace {

// More items than this and the index is made coarser: a few long slivers
// along a hull must not make the index quadratic.
constexpr std::size_t kMaxIndexItems = 50'000'000;

// Positive when b points counter-clockwise from a: (1,0) and (0,1) give 1.
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

// Lists each box in every cell it overlaps. The lists lie end to end in m_items, that of cell c
// from m_start[c] up to m_start[c + 1]. Without boxes there are no cells.
void BoxIndex::build(std::vector<Box> boxes) {
    m_boxes = std::move(boxes);
    m_items.clear();
    m_start.clear();
    m_nx = m_ny = 0;
    if (m_boxes.empty()) return;
    m_extent = m_boxes.front();
    for (const Box& b : m_boxes) {
        m_extent.minX = std::min(m_extent.minX, b.minX);
        m_extent.minY = std::min(m_extent.minY, b.minY);
        m_extent.maxX = std::max(m_extent.maxX, b.maxX);
        m_extent.maxY = std::max(m_extent.maxY, b.maxY);
    }
    const double w = m_extent.maxX - m_extent.minX;
    const double h = m_extent.maxY - m_extent.minY;
    // About one cell per box, shaped like the extent.
    const double cells = std::clamp(static_cast<double>(m_boxes.size()), 1.0, 4'000'000.0);
    double nx = 1, ny = 1;
    if (w > 0 && h > 0) {
        // Keeps cells roughly square: 100 boxes over 400 by 100 give nx 20 and ny 5, each cell 20
        // by 20.
        nx = std::sqrt(cells * w / h);
        // For a very narrow extent nx falls below 1; dividing by at least 1 keeps ny within cells.
        ny = cells / std::max(nx, 1.0);
    } else if (w > 0) {
        nx = cells;
    } else if (h > 0) {
        ny = cells;
    }
    m_nx = static_cast<int>(std::clamp(std::round(nx), 1.0, cells));
    m_ny = static_cast<int>(std::clamp(std::round(ny), 1.0, cells));
    // Each box's cells, worked out once: the count and the fill below both
    // walk them.
    struct Span {
        int x0, y0, x1, y1;
    };
    std::vector<Span> spans(m_boxes.size());
    // Halves the cell counts until the lists fit the limit. It ends at one cell at the latest,
    // where each box is listed once.
    for (;;) {
        // An extent without width or height gets cells of size 1, so the inverse below stays
        // finite.
        m_cellW = w > 0 ? w / m_nx : 1.0;
        m_cellH = h > 0 ? h / m_ny : 1.0;
        m_perCellW = 1.0 / m_cellW;
        m_perCellH = 1.0 / m_cellH;
        const std::size_t width = static_cast<std::size_t>(m_nx);
        // One entry more than there are cells: counts are stored one place on, so that the running
        // sum turns them into starts.
        std::vector<std::size_t> count(width * static_cast<std::size_t>(m_ny) + 1, 0);
        std::size_t total = 0;
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            const Box& b = m_boxes[i];
            Span& s = spans[i];
            s = {cellX(b.minX), cellY(b.minY), cellX(b.maxX), cellY(b.maxY)};
            total += static_cast<std::size_t>(s.x1 - s.x0 + 1) * static_cast<std::size_t>(s.y1 - s.y0 + 1);
        }
        if (total > kMaxIndexItems && (m_nx > 1 || m_ny > 1)) {
            m_nx = std::max(1, m_nx / 2);
            m_ny = std::max(1, m_ny / 2);
            continue;
        }
        for (const Span& s : spans)
            for (int cy = s.y0; cy <= s.y1; ++cy)
                for (int cx = s.x0; cx <= s.x1; ++cx)
                    ++count[static_cast<std::size_t>(cy) * width + static_cast<std::size_t>(cx) + 1];
        // Cells with 2, 0 and 3 items hold 0, 2, 0, 3 here and become 0, 2, 2, 5. Filling moves
        // them on to 2, 2, 5, 5, and the shift at the end restores 0, 2, 2, 5.
        for (std::size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
        m_items.assign(total, 0);
        // count[cell] runs on to the cell's end as it is filled: the starts
        // are the ends of the cells before.
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const Span& s = spans[i];
            for (int cy = s.y0; cy <= s.y1; ++cy)
                for (int cx = s.x0; cx <= s.x1; ++cx)
                    m_items[count[static_cast<std::size_t>(cy) * width + static_cast<std::size_t>(cx)]++] =
                        static_cast<int>(i);
        }
        // Now count[cell] is the cell's end: shifted by one, its start.
        m_start.resize(count.size());
        m_start[0] = 0;
        for (std::size_t i = 1; i < count.size(); ++i) m_start[i] = count[i - 1];
        return;
    }
}

Box Network::faceBox(std::size_t face) const {
    const auto& f = faces[face];
    const XYZ& a = vertices[static_cast<std::size_t>(f[0])];
    const XYZ& b = vertices[static_cast<std::size_t>(f[1])];
    const XYZ& c = vertices[static_cast<std::size_t>(f[2])];
    return {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
}

// Covers only vertices that faces use. Without faces the box is inside out, its minimum at plus
// infinity.
Box Network::extent() const {
    Box box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const auto& f : faces)
        for (int k : f) {
            const XYZ& v = vertices[static_cast<std::size_t>(k)];
            box.minX = std::min(box.minX, v.x);
            box.minY = std::min(box.minY, v.y);
            box.maxX = std::max(box.maxX, v.x);
            box.maxY = std::max(box.maxY, v.y);
        }
    return box;
}

void Network::index() {
    std::vector<Box> boxes(faces.size());
    // Box i belongs to face i, so the numbers the index gives back are face numbers.
    for (std::size_t i = 0; i < faces.size(); ++i) boxes[i] = faceBox(i);
    faceIndex.build(std::move(boxes));
}

// Leaves z untouched and returns false when no face covers the point.
bool Network::zAt(double x, double y, double& z) const {
    bool found = false;
    faceIndex.visit(Box{x, y, x, y}, [&](int face) {
        // The visit goes on after a hit, so later faces are passed over. On a shared side the
        // first face offered decides.
        if (found) return;
        const auto& f = faces[static_cast<std::size_t>(face)];
        const XYZ& a = vertices[static_cast<std::size_t>(f[0])];
        const XYZ& b = vertices[static_cast<std::size_t>(f[1])];
        const XYZ& c = vertices[static_cast<std::size_t>(f[2])];
        const double area2 = cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
        // Skips faces with no area in plan, which would divide by zero below, as well as clockwise
        // ones and NaN.
        if (!(area2 > 0)) return;
        // Signed areas of the point with each side: the weights of the
        // opposite corners. A point on a side belongs to the face.
        const double wc = cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y);
        // For corners (0,0), (4,0), (0,4) and point (1,1) the weights are wa 8, wb 4 and wc 4,
        // which add up to area2, 16.
        const double wa = cross(c.x - b.x, c.y - b.y, x - b.x, y - b.y);
        const double wb = cross(a.x - c.x, a.y - c.y, x - c.x, y - c.y);
        const double longest = std::max({std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                                         std::hypot(a.x - c.x, a.y - c.y)});
        // The weights are areas, so the slack grows with the square of the longest side: 1e-8 for
        // a side of 100. Without it, rounding could make a point on a shared side miss both faces.
        const double tolerance = -1e-12 * longest * longest;
        if (wa < tolerance || wb < tolerance || wc < tolerance) return;
        z = (wa * a.z + wb * b.z + wc * c.z) / area2;
        found = true;
    });
    return found;
}

// Finds z = a * (x - ox) + b * (y - oy) + c. An origin close to the face keeps c from becoming a
// small difference of large numbers.
bool facePlane(const Network& net, std::size_t face, double ox, double oy, double& a, double& b, double& c) {
    const auto& f = net.faces[face];
    const XYZ& p = net.vertices[static_cast<std::size_t>(f[0])];
    const XYZ& q = net.vertices[static_cast<std::size_t>(f[1])];
    const XYZ& r = net.vertices[static_cast<std::size_t>(f[2])];
    const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
    const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    // nz is twice the area in plan. At zero the face is vertical or collapsed and has no single
    // height at a point.
    if (nz == 0 || !std::isfinite(nz)) return false;
    // The slopes come from the normal: corners (0,0,0), (1,0,2), (0,1,3) give the normal (-2, -3,
    // 1), so a is 2 and b is 3.
    a = -nx / nz;
    b = -ny / nz;
    c = p.z - a * (p.x - ox) - b * (p.y - oy);
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// Nodes lie at whole multiples of cellSize, not at offsets from the network's corner, so grids of
// the same size line up. grid is emptied first and must not be the same object as tin.
bool resampleToGrid(const Network& tin, double cellSize, std::size_t maxNodes, Network& grid) {
    grid = Network{};
    if (tin.empty() || !(cellSize > 0)) return false;
    const Box box = tin.extent();
    // With cellSize 10 and x from 12 to 47, i0 is 2 and i1 is 4: nodes at 20, 30 and 40.
    const double i0 = std::ceil(box.minX / cellSize), i1 = std::floor(box.maxX / cellSize);
    const double j0 = std::ceil(box.minY / cellSize), j1 = std::floor(box.maxY / cellSize);
    if (!(i1 >= i0) || !(j1 >= j0)) return true;  // no node falls on the network: an empty grid
    const double nxD = i1 - i0 + 1, nyD = j1 - j0 + 1;
    // Compared as doubles, before a huge count is turned into an integer or memory is taken.
    if (nxD * nyD > static_cast<double>(maxNodes)) return false;
    const std::size_t nx = static_cast<std::size_t>(nxD), ny = static_cast<std::size_t>(nyD);
    // Vertex number of each node, row by row; -1 where the network has no height.
    std::vector<int> node(nx * ny, -1);
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const double x = (i0 + static_cast<double>(i)) * cellSize;
            const double y = (j0 + static_cast<double>(j)) * cellSize;
            double z = 0;
            if (!tin.zAt(x, y, z)) continue;
            node[j * nx + i] = static_cast<int>(grid.vertices.size());
            grid.vertices.push_back({x, y, z});
        }
    }
    for (std::size_t j = 0; j + 1 < ny; ++j) {
        for (std::size_t i = 0; i + 1 < nx; ++i) {
            const int a = node[j * nx + i], b = node[j * nx + i + 1];
            const int c = node[(j + 1) * nx + i + 1], d = node[(j + 1) * nx + i];
            // A cell with a corner off the network gets no faces, so the grid may fall short of
            // the rim. Its other corners stay as vertices.
            if (a < 0 || b < 0 || c < 0 || d < 0) continue;
            // a, b, c, d run counter-clockwise from the lower left, so both halves, split along a
            // to c, do too.
            grid.faces.push_back({a, b, c});
            grid.faces.push_back({a, c, d});
        }
    }
    // The new grid has no index yet; index() must run on it before zAt.
    return true;
}

}  // namespace nvsurface
