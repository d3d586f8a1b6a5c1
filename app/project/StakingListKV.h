// The stake-out list: the job points whose stake order is set, in that order.
// Adds, removes and renumbers points, fills the stake-list grid, steps to the
// next and previous point to stake, marks points staked and finds the list
// point nearest to a position. The list lives in the point table: a point's
// stake order is kept with its record.
#pragma once

#include "model/HeaderElements.h"

class CGridCtrl;
class CgPointKV;
class CgPointsKV;
class Pnt;

class StakingListKV : public StakingList {
public:
    explicit StakingListKV(Object* parent);
    ~StakingListKV() override;

    // Gives the point the next order and the role "to stake out"; 0 when it
    // already has an order. Refills the grid when one is given.
    int AddPoint(CgPointKV* point, CGridCtrl* grid);
    // The active group's point named by the field point's identifier; 0
    // when there is none.
    int AddPointById(Pnt* point, CGridCtrl* grid);
    // Takes the point off the list: order 0, and "to stake out" becomes no
    // role (a staked point stays staked).
    void RemovePoint(CgPointKV* point);
    // Takes every point of the active group off the list.
    void ClearAll();
    // The order of the point named by the field point; 0 when none.
    int GetStakeOrder(Pnt* point);
    // One row per listed point (name, code, role image, order) sorted by
    // order.
    void FillGrid(CGridCtrl* grid);
    // Exchanges row and the row below (up 0) or above (up 1), and their
    // orders.
    void MoveRow(CGridCtrl* grid, int row, int up);
    // Orders the listed points by name (numbers as numbers).
    void RenumberByName(CGridCtrl* grid);
    // Orders the listed points from the one of startRow onward, each next
    // the nearest (plan distance) to the last one ordered.
    void OrderByNearest(CGridCtrl* grid, int startRow);
    // The next (previous) point to stake after the current one's order,
    // wrapping round; 1 with it in out, 0 when the list has none.
    int NextPoint(Pnt* current, Pnt* out);
    int PreviousPoint(Pnt* current, Pnt* out);
    // The point gets the role "staked out" and is saved and redrawn.
    void MarkStaked(Pnt* point);
    // The listed, not yet staked point nearest to the position (job units),
    // as the point store holds it; null when none.
    CgPointKV* FindNearestTarget(double northing, double easting);
    // Lets the user pick points with the find dialog; refills the grid.
    void AddFromFindDialog(CGridCtrl* grid);

    int GetAddedCount() const { return m_count; }

private:
    CgPointsKV* Group() const;
    int NextOrPrevious(Pnt* current, Pnt* out, bool next);
};
