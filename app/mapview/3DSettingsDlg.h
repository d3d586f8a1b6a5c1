// The map grid settings of the 3D control bar: the plan grid and the vertical
// grid. The main window holds it for the whole run so that its values last
// between uses.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_3D_SETTINGS = 715;

class C3DSettingsDlg : public CXGDialog {
public:
    // Cells of one grid direction drawn at most; a grid that would need
    // more is not drawn.
    static constexpr long kMaxCells = 2000;

    // Edits: origin easting, northing, elevation; grid width, height,
    // spacing x, y; vertical-grid height.
    enum : int {
        IDC_3DS_EAST = 2901, IDC_3DS_NORTH = 2900, IDC_3DS_ELEV = 1284, IDC_3DS_HEIGHT = 764,
        IDC_3DS_WIDTH = 1837, IDC_3DS_SPACING_Y = 791, IDC_3DS_SPACING_X = 782, IDC_3DS_VERT_HEIGHT = 2659,
        IDC_3DS_PICK = 1835, IDC_3DS_XY_FACES = 1420, IDC_3DS_VERT_FACES = 1415, IDC_3DS_VERT_EDGES = 1426,
        IDC_3DS_DEFAULTS = 1151, IDC_3DS_LABEL1 = 2661, IDC_3DS_LABEL2 = 2662,
    };
    // The dialog's end code that asks for the grid origin from the map.
    static constexpr int kPickOrigin = 3;

    explicit C3DSettingsDlg(CWnd* parent = nullptr);
    ~C3DSettingsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The eight values into the edits (job units).
    void UpdateFields();
    // The vertical grid on the projection plane of the survey status.
    void ApplyVerticalGrid(int on);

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

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnEditKillFocus();
    // Every field read into its value; false when one does not read (it is
    // refused, its value kept).
    bool ReadFields();
    afx_msg void OnPickOrigin();
    afx_msg void OnXYFaces();
    afx_msg void OnVertFaces();
    afx_msg void OnVertEdges();
    afx_msg void OnDefaults();
    DECLARE_MESSAGE_MAP()

private:
    // Sets a grid segment's visibility option and redraws.
    void SetGridOption(const char* grid, const char* option);

    CEditEx m_edits[8];
    CBtn m_btnPick;
    CString m_texts[8];
    CString m_label1, m_label2;
    Pnt m_backupOrigin;
    double m_backup[4] = {UNSET_VALUE, UNSET_VALUE, UNSET_VALUE, UNSET_VALUE};
};
