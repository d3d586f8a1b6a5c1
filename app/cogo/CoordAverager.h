// The mean of several stored observations of one point, with each
// observation's residual from the mean; the surveyor includes or leaves out
// each observation.
#pragma once

#include <vector>

#include "compute/Pnt.h"

class CGridCtrl;
class CgPoint;

class CCoordAverager {
public:
    CCoordAverager();
    virtual ~CCoordAverager();

    // Appends a stored point (not owned: the point store keeps it while the
    // averager lives), included.
    void Add(CgPoint* point);
    // Entries; 0 when the flags and the points do not pair up.
    int GetCount() const;
    // Include flag of entry i (1 included); 0 for an index out of range.
    int GetCheck(int i) const;
    void SetCheck(int i, int flag);
    // The point of entry i; an unset Pnt for an index out of range.
    Pnt GetPnt(int i) const;
    CgPoint* GetPoint(int i) const;
    // The mean position of the included entries (job units); elevations only
    // of those that have one (unset when none has). The mean is no stored
    // point (key 0) and carries the next point identifier. 1 when at least
    // one entry is included; otherwise 0 and mean untouched.
    int ComputeMean(Pnt& mean) const;
    // Residual of entry i from the mean: easting the horizontal distance
    // (job units, scale factor applied), northing the azimuth from the mean
    // to the point as the job shows directions (degrees), elevation the mean
    // minus the point's (unset when either is). Always 1.
    int Residual(const Pnt& mean, int i, Pnt& out) const;
    // Adds the stored points of the selected rows of the point browser's
    // grid (row r is record r of the active point group's table in the
    // browser's order).
    void AddSelected(CGridCtrl* browserGrid);

private:
    std::vector<int> m_checks;
    std::vector<CgPoint*> m_points;
};
