// An index of one segment's geometry by place (internal to the graphics
// layer): a grid over the segment's single-point markers, so that a redraw
// or a pick looks only at the markers the window can show, however many the
// segment holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"

namespace nvgraphics {

class PlaceIndex {
public:
    // Indexes every item of the list, by its position in it.
    explicit PlaceIndex(const GeometryList& items);

    // Takes in the items appended to the list since it was indexed (the
    // list is otherwise unchanged). False when too many lie off the grid to
    // look at one by one; the index is then to be built anew.
    bool Append(const GeometryList& items);

    // The item at that position of the list (one the index covers) was
    // taken out of it: the index follows in place, the items after it one
    // position nearer the start. False when so many went that the index is
    // better built anew (it is then not to be used).
    bool Remove(std::size_t position);

    // The number of items of the list the index covers.
    std::size_t Count() const { return m_count; }

    // Adds to `out` the positions of the items that may show within the
    // window box under the map, in ascending order: every marker whose
    // point maps into it, every line, circle or face whose box may reach it,
    // and every text and image (their size in pixels is known only to the
    // drawer).
    // `positions` and `seen` are scratch the caller keeps across calls.
    void Query(const WindowMap& map, const WindowBox& box, std::vector<WindowItem>& out,
               std::vector<std::uint32_t>& positions, std::vector<std::uint64_t>& seen) const;

private:
    struct PointEntry {
        std::uint32_t position;
        float x, y, z;
    };
    struct BoxEntry {
        std::uint32_t position;
        Point3 lo, hi;
    };
    void Add(const Geometry& g, std::uint32_t position, std::vector<PointEntry>& points);
    int Column(float x) const;
    int Row(float y) const;

    std::size_t m_count = 0;
    // The grid: columns x rows cells from (m_x0, m_y0), cell by cell the
    // markers in it (m_cells[c] .. m_cells[c + 1] of m_points) and the
    // depth range they span.
    double m_x0 = 0, m_y0 = 0, m_cellWidth = 1, m_cellHeight = 1;
    int m_columns = 0, m_rows = 0;
    std::vector<std::uint32_t> m_cells;
    std::vector<PointEntry> m_points;
    std::vector<float> m_cellLow, m_cellHigh;  // z range of each cell's markers
    float m_zLow = 0, m_zHigh = 0;             // z range of all of them
    // Markers appended off the grid, looked at one by one.
    std::vector<PointEntry> m_loose;
    // Lines, circles, faces: each with its box, looked at one by one (a
    // segment holds few of them beside its markers).
    std::vector<BoxEntry> m_boxes;
    // Text and images: always candidates.
    std::vector<std::uint32_t> m_always;
    // The index files items under the position each had when it came in
    // (its slot); items taken out since leave their slots empty, and a
    // slot's position now is the slot less the empty slots before it.
    std::uint32_t SlotOf(std::size_t position) const;
    // By slot: whether the item is a marker, its point if so, and whether
    // it was taken out.
    std::vector<std::uint8_t> m_marker;
    std::vector<Point3> m_at;
    std::vector<std::uint8_t> m_gone;
    std::vector<std::uint32_t> m_removed;  // the empty slots, ascending
};

}  // namespace nvgraphics
