/*
 * Finds a group's points inside a plan box through a uniform grid held in flat arrays, with a
 * short loose list beside it for later changes. Visit builds the grid when it is not valid; from
 * then on Place and Forget just append loose entries or set gone flags, so no entry shifts. A
 * point carries its slot number, which takes Forget straight to its entry. When the loose list is
 * full, everything is dropped until the next Visit.
 */
#include "app/project/PointPlaces.h"

#include <algorithm>
#include <cmath>

#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "compute/Pnt.h"

namespace {

// About this many points a cell.
constexpr double kPointsPerCell = 8.0;
constexpr int kMaxCellsAcross = 4096;
// Points filed one by one since the grid was made, before it is made anew:
// each look passes over them all.
constexpr std::size_t kMaxLoose = 4096;

// A point's slot: >= 0 its entry in the grid, <= -2 its entry among the
// loose ones (-2 - i), -1 not filed.
constexpr int kNotFiled = -1;

bool Placed(const CgPointKV* point, double& e, double& n)
{
    e = point->getEasting();
    n = point->getNorthing();
    return defined(e) && defined(n) && std::isfinite(e) && std::isfinite(n);
}

}  // namespace

// The slots kept in the points are left stale here; Forget does not read them while m_valid is
// false, and Build resets them.
void PointPlaces::Invalidate()
{
    m_valid = false;
    m_grid.clear();
    m_gridGone.clear();
    m_loose.clear();
    m_looseGone.clear();
    m_start.clear();
    m_columns = m_rows = 0;
}

void PointPlaces::Forget(CgPointKV* point)
{
    if (!point || !m_valid)
        return;
    const int slot = point->GetPlaceSlot();
    // A slot counts only when the entry it names points back at this same point. Slot 7 is grid
    // entry 7, slot -5 is loose entry 3. The entry is flagged rather than erased, since erasing
    // would shift the slots of the others.
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_gridGone.size() && m_grid[static_cast<std::size_t>(slot)].point == point)
        m_gridGone[static_cast<std::size_t>(slot)] = 1;
    else if (const std::size_t loose = static_cast<std::size_t>(-2 - static_cast<long>(slot));
             slot <= -2 && loose < m_looseGone.size() && m_loose[loose].point == point)
        m_looseGone[loose] = 1;
    point->SetPlaceSlot(kNotFiled);
}

void PointPlaces::Place(CgPointKV* point)
{
    if (!point || !m_valid)
        return;
    // The old entry goes first, so a moved point is not visited twice.
    Forget(point);
    double e = 0, n = 0;
    if (!Placed(point, e, n))
        return;
    if (m_loose.size() >= kMaxLoose) {
        // Made anew at the next look.
        Invalidate();
        return;
    }
    point->SetPlaceSlot(-2 - static_cast<int>(m_loose.size()));
    m_loose.push_back({point, e, n});
    m_looseGone.push_back(0);
}

int PointPlaces::Column(double e) const
{
    // Clamped while still a double, so a far-off box edge does not overflow the int. With m_e0
    // 100, cells 10 wide and 3 columns, 125 gives 2, 999 gives 2 and 50 gives 0.
    const double c = std::floor((e - m_e0) / m_cellE);
    return c <= 0 ? 0 : c >= m_columns - 1 ? m_columns - 1 : static_cast<int>(c);
}

int PointPlaces::Row(double n) const
{
    const double r = std::floor((n - m_n0) / m_cellN);
    return r <= 0 ? 0 : r >= m_rows - 1 ? m_rows - 1 : static_cast<int>(r);
}

void PointPlaces::Build(const CgPointCollectionKV& all)
{
    Invalidate();
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(all.GetCount()));
    for (const auto& [name, point] : all) {
        double e = 0, n = 0;
        if (!point)
            continue;
        point->SetPlaceSlot(kNotFiled);
        if (Placed(point, e, n))
            entries.push_back({point, e, n});
    }
    // Valid even without entries: Place can then file loose points, and m_columns of 0 keeps Visit
    // out of the grid.
    m_valid = true;
    if (entries.empty())
        return;
    double e0 = entries.front().e, e1 = e0, n0 = entries.front().n, n1 = n0;
    for (const Entry& p : entries) {
        e0 = std::min(e0, p.e), e1 = std::max(e1, p.e);
        n0 = std::min(n0, p.n), n1 = std::max(n1, p.n);
    }
    // Square cells over the points' extent, as many as they ask for; a
    // line of points gets a row of cells.
    const double width = e1 - e0, height = n1 - n0;
    const double cells = std::max(1.0, static_cast<double>(entries.size()) / kPointsPerCell);
    // 800 points over 200 by 50 ask for 100 cells, so side is 10 and the grid 20 by 5.
    double side = width > 0 && height > 0 ? std::sqrt(width * height / cells) : std::max(width, height) / cells;
    if (!(side > 0) || !std::isfinite(side))
        side = 1.0;
    m_columns = std::clamp(static_cast<int>(std::ceil(width / side)), 1, kMaxCellsAcross);
    m_rows = std::clamp(static_cast<int>(std::ceil(height / side)), 1, kMaxCellsAcross);
    m_e0 = e0;
    m_n0 = n0;
    m_cellE = width > 0 ? width * (1 + 1e-9) / m_columns : 1.0;
    m_cellN = height > 0 ? height * (1 + 1e-9) / m_rows : 1.0;
    const std::size_t count = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    // A counting sort: entry counts go one place up, so the running sum turns counts 2, 0, 3 into
    // starts 0, 2, 2, 5.
    m_start.assign(count + 1, 0);
    std::vector<std::uint32_t> cellOf(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cellOf[i] = static_cast<std::uint32_t>(Row(entries[i].n) * m_columns + Column(entries[i].e));
        ++m_start[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < count; ++c)
        m_start[c + 1] += m_start[c];
    m_grid.resize(entries.size());
    m_gridGone.assign(entries.size(), 0);
    std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t at = next[cellOf[i]]++;
        m_grid[at] = entries[i];
        entries[i].point->SetPlaceSlot(static_cast<int>(at));
    }
}

void PointPlaces::Visit(const CgPointCollectionKV& all, double minE, double minN, double maxE, double maxN,
                        const std::function<bool(CgPointKV*)>& visit)
{
    if (!visit || !(minE <= maxE) || !(minN <= maxN))
        return;
    if (!m_valid)
        Build(all);
    auto inside = [&](const Entry& p) { return p.e >= minE && p.e <= maxE && p.n >= minN && p.n <= maxN; };
    // Column and Row clamp, so a box wholly off the grid would otherwise search the edge cells for
    // nothing.
    if (m_columns > 0 && maxE >= m_e0 && maxN >= m_n0 && minE <= m_e0 + m_cellE * m_columns &&
        minN <= m_n0 + m_cellN * m_rows) {
        const int c0 = Column(minE), c1 = Column(maxE), r0 = Row(minN), r1 = Row(maxN);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) +
                                         static_cast<std::size_t>(c);
                for (std::uint32_t i = m_start[cell]; i < m_start[cell + 1]; ++i)
                    if (!m_gridGone[i] && inside(m_grid[i]) && !visit(m_grid[i].point))
                        return;
            }
    }
    for (std::size_t i = 0; i < m_loose.size(); ++i)
        if (!m_looseGone[i] && inside(m_loose[i]) && !visit(m_loose[i].point))
            return;
}
