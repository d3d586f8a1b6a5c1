// A surface's network: triangles over points, with the look-ups that
// elevations, contours and volumes need.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace nvsurface {

struct XYZ {
    double x = 0, y = 0, z = 0;  // easting, northing, elevation
};
struct XY {
    double x = 0, y = 0;
};
struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool overlaps(const Box& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

// Boxes bucketed on a uniform grid, so that a query touches only the boxes
// near it. Each box is reported once per query.
class BoxIndex {
public:
    void build(std::vector<Box> boxes);
    template <class F>
    void visit(const Box& query, F&& f) const;
    bool empty() const { return m_boxes.empty(); }

private:
    // Inline: a build and a visit ask for a cell several times a box.
    int cellX(double x) const { return cell((x - m_extent.minX) * m_perCellW, m_nx); }
    int cellY(double y) const { return cell((y - m_extent.minY) * m_perCellH, m_ny); }
    static int cell(double at, int cells)
    {
        // Written so that a NaN lands in the first cell, as clamping would.
        if (!(at >= 1.0)) return 0;
        return at < static_cast<double>(cells - 1) ? static_cast<int>(at) : cells - 1;
    }
    std::vector<Box> m_boxes;
    Box m_extent;
    int m_nx = 0, m_ny = 0;
    double m_cellW = 1, m_cellH = 1;
    double m_perCellW = 1, m_perCellH = 1;  // cells a unit
    std::vector<std::size_t> m_start;  // m_nx * m_ny + 1 offsets into m_items
    std::vector<int> m_items;
};

struct Network {
    std::vector<XYZ> vertices;
    std::vector<std::array<int, 3>> faces;  // counter-clockwise in plan

    bool empty() const { return faces.empty(); }
    // Makes the face index; the look-ups below need it.
    void index();
    // The elevation at (x, y) when the position lies on a face (its edges
    // included).
    bool zAt(double x, double y, double& z) const;
    Box extent() const;
    Box faceBox(std::size_t face) const;

    BoxIndex faceIndex;
};

// The face's plane z = a x + b y + c, in coordinates less (ox, oy); false
// for a face of no area.
bool facePlane(const Network& net, std::size_t face, double ox, double oy, double& a, double& b, double& c);

// The network resampled at the nodes of a grid of the given cell size,
// each cell whose four corners lie on the network making two triangles.
// false when the grid would hold more than maxNodes nodes.
bool resampleToGrid(const Network& tin, double cellSize, std::size_t maxNodes, Network& grid);

template <class F>
void BoxIndex::visit(const Box& query, F&& f) const {
    if (m_boxes.empty() || !query.overlaps(m_extent)) return;
    const int x0 = cellX(query.minX), x1 = cellX(query.maxX);
    const int y0 = cellY(query.minY), y1 = cellY(query.maxY);
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const std::size_t cell = static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_nx) + static_cast<std::size_t>(cx);
            for (std::size_t k = m_start[cell]; k < m_start[cell + 1]; ++k) {
                const int item = m_items[k];
                const Box& b = m_boxes[static_cast<std::size_t>(item)];
                if (!b.overlaps(query)) continue;
                // A box lies in every cell it touches: report it from the
                // first cell that both it and the query touch.
                if (cx != std::max(x0, cellX(b.minX)) || cy != std::max(y0, cellY(b.minY))) continue;
                f(item);
            }
        }
    }
}

}  // namespace nvsurface
