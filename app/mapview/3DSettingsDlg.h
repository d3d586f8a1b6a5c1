// The map grid settings of the 3D control bar: the plan grid and the vertical
// grid. The main window holds it for the whole run so that its values last
// between uses.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"

constexpr UINT IDD_3D_SETTINGS = 715;

class C3DSettingsDlg : public CXGDialog {
public:
    // Cells of one grid direction drawn at most; a grid that would need
    // more is not drawn.
    static constexpr long kMaxCells = 2000;

    explicit C3DSettingsDlg(CWnd* parent = nullptr);
    ~C3DSettingsDlg() override;

    // The plan grid "xygrid" in the scene: a quadrilateral mesh from the
    // origin, width x height (job units) in cells of spacing x by y. The
    // first time without an origin the defaults come from the scene's
    // extents. on 0 empties it.
    void ApplyXYGrid(int on);
    // The vertical grid "vertgrid" standing on a-b (job coordinates), the
    // vertical-grid height high; on 0 empties it.
    void ApplyVerticalGrid(int on, const Pnt& a, const Pnt& b);
    // Origin at the scene's lower corner, the scene's width and height, a
    // fifth of each as spacing.
    void ComputeDefaultGrid();
    // Cells along one direction: the length over the spacing, rounded up;
    // 0 for a spacing of 0 or less, a length that is not positive, or
    // anything that is not a finite number or exceeds kMaxCells.
    static long GridCells(double length, double spacing);

    // job units; the origin's easting unset: no grid chosen yet.
    Pnt gridOrigin;
    double gridHeight = UNSET_VALUE, gridWidth = UNSET_VALUE;
    double gridSpacingY = UNSET_VALUE, gridSpacingX = UNSET_VALUE;
    double vertGridHeight = 5.0;
    int xyGridFaces = 0, vertGridFaces = 1, vertGridEdges = 1;
    int xyGridOn = 0, vertGridOn = 0;
};
