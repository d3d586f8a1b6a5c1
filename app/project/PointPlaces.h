// A point group's points by plan position: a grid of cells over where they
// lie, so that the points near a place are found by looking at the few
// cells around it rather than at every point of a job of a million. It is
// told of every point that comes, moves or goes (the group does that where
// it writes its table) and follows in place; made anew, at its next use,
// only after many changes or a bulk one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CgPointKV;
class CgPointCollectionKV;

class PointPlaces {
public:
    // Everything is looked at again at the next use (points read in bulk,
    // or the points deleted all at once).
    void Invalidate();
    // The point came or its coordinates changed: filed where it lies now.
    void Place(CgPointKV* point);
    // The point goes (before it is deleted).
    void Forget(CgPointKV* point);
    // Visits each point of all whose plan position lies within the box
    // (job units, edges included), once, until visit gives false; points
    // without a plan position are never visited.
    void Visit(const CgPointCollectionKV& all, double minE, double minN, double maxE, double maxN,
               const std::function<bool(CgPointKV*)>& visit);

private:
    struct Entry {
        CgPointKV* point;
        double e, n;  // where it was filed
    };
    void Build(const CgPointCollectionKV& all);
    int Column(double e) const;
    int Row(double n) const;

    bool m_valid = false;
    // The grid: m_columns x m_rows cells from (m_e0, m_n0), cell by cell
    // the entries in it (m_start[c] .. m_start[c + 1] of m_grid).
    double m_e0 = 0, m_n0 = 0, m_cellE = 1, m_cellN = 1;
    int m_columns = 0, m_rows = 0;
    std::vector<std::uint32_t> m_start;
    std::vector<Entry> m_grid;
    std::vector<std::uint8_t> m_gridGone;
    // Points filed since the grid was made, looked at one by one.
    std::vector<Entry> m_loose;
    std::vector<std::uint8_t> m_looseGone;
};
