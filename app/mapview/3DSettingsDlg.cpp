/*
 * Holds the values of two map grids, moves them between the dialog's edits and the scene, and
 * draws the grids. An edit that loses focus has all eight values read back and the plan grid
 * redrawn if it is on; Cancel puts the plan grid's backup back. The apply methods also work with
 * the dialog closed, as the values live in the object. Drawing runs between OpenGrid and
 * CloseGrid, which open and close two nested segments.
 */
#include "app/mapview/3DSettingsDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CgPointsKV.h"
#include "compute/StatusRecords.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

NDCView* View()
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetNDCView() : nullptr;
}

// Opens the scene and its grid segment; false (nothing open) without them.
bool OpenGrid(NDCView* view, const char* name)
{
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    if (!db || !db->OpenSegmentByKey(view->GetSceneKey()))
        return false;
    // The scene segment is open by now, so it must be closed again on failure; the callers make no
    // CloseGrid call then.
    if (db->OpenSegment(name) == nvgraphics::kNoKey) {
        db->CloseSegment();
        return false;
    }
    return true;
}

// Closes the grid segment and then the scene. Call it once for each OpenGrid that returned true,
// which also proves that the view and its model are not null.
void CloseGrid(NDCView* view)
{
    view->GetModel()->CloseSegment();
    view->GetModel()->CloseSegment();
}

}  // namespace

namespace {
// The title of a refused distance: the distance evaluator's.
constexpr UINT kDistanceTitle = 15594;
// The edits in the order of their values.
constexpr int kEditIds[8] = {C3DSettingsDlg::IDC_3DS_EAST,      C3DSettingsDlg::IDC_3DS_NORTH,
                             C3DSettingsDlg::IDC_3DS_ELEV,      C3DSettingsDlg::IDC_3DS_HEIGHT,
                             C3DSettingsDlg::IDC_3DS_WIDTH,     C3DSettingsDlg::IDC_3DS_SPACING_Y,
                             C3DSettingsDlg::IDC_3DS_SPACING_X, C3DSettingsDlg::IDC_3DS_VERT_HEIGHT};

CSurveyUtility* Survey()
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(C3DSettingsDlg, CXGDialog)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_HEIGHT, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_WIDTH, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_SPACING_Y, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_SPACING_X, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_NORTH, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_EAST, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_ELEV, OnEditKillFocus)
ON_EN_KILLFOCUS(C3DSettingsDlg::IDC_3DS_VERT_HEIGHT, OnEditKillFocus)
ON_BN_CLICKED(C3DSettingsDlg::IDC_3DS_PICK, OnPickOrigin)
ON_BN_CLICKED(C3DSettingsDlg::IDC_3DS_XY_FACES, OnXYFaces)
ON_BN_CLICKED(C3DSettingsDlg::IDC_3DS_VERT_FACES, OnVertFaces)
ON_BN_CLICKED(C3DSettingsDlg::IDC_3DS_VERT_EDGES, OnVertEdges)
ON_BN_CLICKED(C3DSettingsDlg::IDC_3DS_DEFAULTS, OnDefaults)
END_MESSAGE_MAP()

C3DSettingsDlg::C3DSettingsDlg(CWnd* parent) : CXGDialog(IDD_3D_SETTINGS, parent)
{
    gridOrigin.InitPnt();
    m_backupOrigin.InitPnt();
    for (CString& t : m_texts)
        t = L"0";
}

void C3DSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    for (int i = 0; i < 8; ++i) {
        // This runs at every UpdateData, in both directions, so an edit is subclassed only while
        // it has no window yet.
        if (!m_edits[i].m_hWnd)
            m_edits[i].SubclassDlgItem(kEditIds[i], this);
        DDX_Text(pDX, kEditIds[i], m_texts[i]);
    }
    DDX_Check(pDX, IDC_3DS_XY_FACES, xyGridFaces);
    DDX_Check(pDX, IDC_3DS_VERT_FACES, vertGridFaces);
    DDX_Check(pDX, IDC_3DS_VERT_EDGES, vertGridEdges);
    DDX_Text(pDX, IDC_3DS_LABEL1, m_label1);
    DDX_Text(pDX, IDC_3DS_LABEL2, m_label2);
}

BOOL C3DSettingsDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(20035)));
    SetHelpFile(L"Map_Grid_Settings.htm");
    CXGDialog::OnInitDialog();
    if (m_btnPick.m_hWnd || m_btnPick.SubclassDlgItem(IDC_3DS_PICK, this))
        m_btnPick.Initialize(this, IDC_3DS_PICK, 633, CString(CLoadStr(20036)), 0, 32, 1);
    // Taken before ComputeDefaultGrid, so that Cancel brings back an unset origin as unset, not
    // the computed one.
    m_backupOrigin = gridOrigin;
    m_backup[0] = gridHeight;
    m_backup[1] = gridWidth;
    m_backup[2] = gridSpacingY;
    m_backup[3] = gridSpacingX;
    m_label1 = CString(CLoadStr(20037));
    m_label2 = CString(CLoadStr(20038));
    if (gridOrigin.easting == UNSET_VALUE)
        ComputeDefaultGrid();
    for (CEditEx& e : m_edits)
        if (e.m_hWnd)
            e.SetLimitText(256);
    UpdateFields();
    return TRUE;
}

void C3DSettingsDlg::UpdateFields()
{
    // The order must match kEditIds and the targets in ReadFields: height stands before width and
    // spacing Y before spacing X. An entry moved in one of them alone would put a value under the
    // wrong edit.
    const double values[8] = {gridOrigin.easting, gridOrigin.northing, gridOrigin.elevation, gridHeight,
                              gridWidth,          gridSpacingY,        gridSpacingX,        vertGridHeight};
    CSurveyUtility* survey = Survey();
    for (int i = 0; i < 8; ++i) {
        if (values[i] == UNSET_VALUE || !survey)
            m_texts[i] = L"0";
        else
            survey->FormatDistance(m_texts[i], values[i], CSurveyUtility::DistanceOptions());
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

bool C3DSettingsDlg::ReadFields()
{
    UpdateData(TRUE);
    CSurveyUtility* survey = Survey();
    if (!survey)
        return false;
    double* targets[8] = {&gridOrigin.easting, &gridOrigin.northing, &gridOrigin.elevation, &gridHeight,
                          &gridWidth,          &gridSpacingY,        &gridSpacingX,        &vertGridHeight};
    // Every field reads whole or keeps its value: a text that does not read
    // is refused where it was typed (once), and the grid is not drawn from
    // the others meanwhile.
    bool all = true;
    for (int i = 0; i < 8; ++i) {
        CString error;
        const double value = survey->EvalDistanceInput(m_texts[i], 0, 0, 0, &error, 1, 1);
        if (error.IsEmpty()) {
            *targets[i] = value;
            continue;
        }
        all = false;
        CWnd* field = GetDlgItem(kEditIds[i]);
        if (!kv::entry::HoldsRefusedEntry(field))
            kv::entry::Refuse(field, CString(CLoadStr(kDistanceTitle)), error);
    }
    return all;
}

void C3DSettingsDlg::OnEditKillFocus()
{
    // The plan grid follows the edits at once. A new vertical-grid height is only stored here and
    // shows at the next ApplyVerticalGrid.
    if (ReadFields() && xyGridOn == 1)
        ApplyXYGrid(1);
}

void C3DSettingsDlg::OnPickOrigin()
{
    if (!ReadFields())
        return;
    EndDialog(kPickOrigin);
}

void C3DSettingsDlg::SetGridOption(const char* grid, const char* option)
{
    NDCView* view = View();
    if (!OpenGrid(view, grid))
        return;
    // Changes only the segment's option and leaves the mesh alone; the apply methods set the same
    // flags again when they rebuild it.
    view->GetModel()->SetVisibility(option);
    CloseGrid(view);
    view->UpdateDisplay(0);
}

void C3DSettingsDlg::OnXYFaces()
{
    UpdateData(TRUE);
    SetGridOption("xygrid", xyGridFaces ? "faces=on" : "faces=off");
}

void C3DSettingsDlg::OnVertFaces()
{
    UpdateData(TRUE);
    SetGridOption("vertgrid", vertGridFaces ? "faces=on" : "faces=off");
}

void C3DSettingsDlg::OnVertEdges()
{
    UpdateData(TRUE);
    SetGridOption("vertgrid", vertGridEdges ? "edges=on" : "edges=off");
}

void C3DSettingsDlg::OnDefaults()
{
    ComputeDefaultGrid();
    UpdateFields();
}

void C3DSettingsDlg::OnOK()
{
    // A field holding a refused entry keeps the dialog open: nothing is
    // drawn or kept from it.
    if (!ReadFields())
        return;
    ApplyXYGrid(xyGridOn);
    CXGDialog::OnOK();
}

void C3DSettingsDlg::OnCancel()
{
    // The values of the dialog's start come back, and the plan grid with
    // them.
    gridOrigin = m_backupOrigin;
    gridHeight = m_backup[0];
    gridWidth = m_backup[1];
    gridSpacingY = m_backup[2];
    gridSpacingX = m_backup[3];
    // Needed because the edits may have redrawn the grid while the dialog was open; with xyGridOn
    // 0 this only empties it.
    ApplyXYGrid(xyGridOn);
    CXGDialog::OnCancel();
}

void C3DSettingsDlg::ApplyVerticalGrid(int on)
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    TscStat* state = app ? app->GetState() : nullptr;
    Pnt a, b;
    // Without a status both points stay unset, and the overload then empties the grid instead of
    // drawing one.
    a.InitPnt();
    b.InitPnt();
    if (state) {
        a = state->pntA;
        b = state->pntB;
    }
    ApplyVerticalGrid(on, a, b);
}

C3DSettingsDlg::~C3DSettingsDlg() = default;

long C3DSettingsDlg::GridCells(double length, double spacing)
{
    if (!std::isfinite(length) || !std::isfinite(spacing) || length <= 0 || spacing <= 0 || length == UNSET_VALUE)
        return 0;
    // Rounded up, the mesh may reach past the length: 100 with a spacing of 30 gives 3.33, so 4
    // cells and 120 drawn. 100 with 0.04 gives 2500, over kMaxCells, so 0. The range is tested
    // before the cast, as a quotient too large for long has no defined conversion.
    const double cells = std::ceil(length / spacing);
    return cells >= 1 && cells <= kMaxCells ? static_cast<long>(cells) : 0;
}

void C3DSettingsDlg::ComputeDefaultGrid()
{
    // The plan grid itself must not count in the scene's extents.
    const int wasOn = xyGridOn;
    // ApplyXYGrid stores its argument in xyGridOn, hence the copy put back. The two methods call
    // each other, but a call with 0 does not lead back here, so the calls end after one round.
    ApplyXYGrid(0);
    xyGridOn = wasOn;
    NDCView* view = View();
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    nvgraphics::Point3 lo, hi;
    if (!db || !db->ComputeCircumcuboid(view->GetSceneKey(), lo, hi))
        return;
    // With lo.x -50 and hi.x 50 the width is 100 and the spacing 20, which GridCells turns into 5
    // cells.
    gridWidth = static_cast<double>(hi.x) - lo.x;
    gridHeight = static_cast<double>(hi.y) - lo.y;
    gridSpacingX = 0.2 * gridWidth;
    gridSpacingY = 0.2 * gridHeight;
    const NDCModel& model = CgPointsKV::DrawingModel();
    // The extents are in model coordinates, the members in job coordinates, so the model's origin
    // is added; ApplyXYGrid takes it off again. A lo.x of -50 with an origin of 1000 gives an
    // easting of 950.
    gridOrigin.SetCoords(lo.x + model.GetOriginX(), lo.y + model.GetOriginY(), lo.z + model.GetOriginZ());
}

void C3DSettingsDlg::ApplyXYGrid(int on)
{
    xyGridOn = on;
    if (gridOrigin.easting == UNSET_VALUE && on == 1)
        ComputeDefaultGrid();
    NDCView* view = View();
    if (!OpenGrid(view, "xygrid"))
        return;
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    // The old mesh goes first whatever the value of on: repeated calls do not pile up meshes, and
    // 0 or a failed test below leaves the segment empty.
    DPFlushContents(".", "geometry");
    const long m1 = GridCells(gridWidth, gridSpacingX);
    const long m2 = GridCells(gridHeight, gridSpacingY);
    // A scene without extent or a spacing of 0 gives no cells: no grid,
    // rather than an endless or undefined one.
    if (on == 1 && gridOrigin.easting != UNSET_VALUE && gridOrigin.northing != UNSET_VALUE && m1 > 0 && m2 > 0) {
        const NDCModel& model = CgPointsKV::DrawingModel();
        // The origin is taken off in double before the points become floats. Near 500000 a float
        // steps by about 0.03, so full job coordinates would lose detail that small model
        // coordinates keep.
        const double ox = gridOrigin.easting - model.GetOriginX();
        const double oy = gridOrigin.northing - model.GetOriginY();
        const double oz = (gridOrigin.elevation == UNSET_VALUE ? 0.0 : gridOrigin.elevation) - model.GetOriginZ();
        std::vector<nvgraphics::Point3> points;
        // There is one more corner than cells in each direction: 4 by 3 cells need 5 * 4 = 20
        // points. At the limit of 2000 cells each way it is about 4 million.
        points.reserve(static_cast<std::size_t>((m1 + 1) * (m2 + 1)));
        // Goes row by row with x running fastest. Each point is computed from the origin, not from
        // its neighbour, so rounding does not add up.
        for (long r = 0; r <= m2; ++r)
            for (long c = 0; c <= m1; ++c)
                points.push_back({static_cast<float>(ox + c * gridSpacingX), static_cast<float>(oy + r * gridSpacingY),
                                  static_cast<float>(oz)});
        db->InsertMesh(static_cast<int>(m2 + 1), static_cast<int>(m1 + 1), points);
        db->SetVisibility("edges=on,markers=off");
        db->SetVisibility(xyGridFaces ? "faces=on" : "faces=off");
        db->SetSelectability("off");
        db->SetColourByIndex("edges", 146);
        db->SetColourByIndex("faces", 145);
    }
    CloseGrid(view);
    view->UpdateDisplay(0);
}

void C3DSettingsDlg::ApplyVerticalGrid(int on, const Pnt& a, const Pnt& b)
{
    vertGridOn = on;
    NDCView* view = View();
    if (!OpenGrid(view, "vertgrid"))
        return;
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    DPFlushContents(".", "geometry");
    // Elevations are not tested here: an unset one becomes 0 below, while a missing easting or
    // northing in either point leaves the grid empty.
    if (on == 1 && a.easting != UNSET_VALUE && a.northing != UNSET_VALUE && b.easting != UNSET_VALUE &&
        b.northing != UNSET_VALUE && std::isfinite(vertGridHeight) && vertGridHeight > 0) {
        NDCModel& model = CgPointsKV::DrawingModel();
        // Copies, because ShiftPntToModel changes the point it is given, and a and b stay in job
        // coordinates.
        Pnt p = a, q = b;
        model.ShiftPntToModel(p);
        model.ShiftPntToModel(q);
        const double pa[3] = {p.easting, p.northing, p.elevation == UNSET_VALUE ? 0.0 : p.elevation};
        const double pb[3] = {q.easting, q.northing, q.elevation == UNSET_VALUE ? 0.0 : q.elevation};
        view->ShowVerticalGrid(pa, pb, vertGridHeight);
        db->SetVisibility("edges=on,markers=off");
        db->SetVisibility(vertGridFaces ? "faces=on" : "faces=off");
        // Must follow the general options above, which switch the edges on: the last setting
        // holds.
        db->SetVisibility(vertGridEdges ? "edges=on" : "edges=off");
        db->SetSelectability("off");
        db->SetColourByIndex("edges", 146);
        db->SetColourByIndex("faces", 145);
    }
    CloseGrid(view);
    view->UpdateDisplay(0);
}
