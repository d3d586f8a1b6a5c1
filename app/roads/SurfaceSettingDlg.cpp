#include "app/roads/SurfaceSettingDlg.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TITLE = 15077;
}

IMPLEMENT_DYNAMIC(CSurfaceSettingDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSurfaceSettingDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CSurfaceSettingDlg::IDC_SS_GRID, OnGrid)
ON_BN_CLICKED(CSurfaceSettingDlg::IDC_SS_LIMIT, OnLimit)
END_MESSAGE_MAP()

CSurfaceSettingDlg::CSurfaceSettingDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CSurfaceSettingDlg::~CSurfaceSettingDlg() = default;

void CSurfaceSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SS_CONTOUR, m_contourText);
    DDX_Text(pDX, IDC_SS_MIN_ELEVATION, m_minElevationText);
    DDX_Text(pDX, IDC_SS_GRID_SIZE, m_gridSizeText);
    DDX_Text(pDX, IDC_SS_MAX_SIDE, m_maxSideText);
    DDX_Check(pDX, IDC_SS_COLOURS, m_colours);
    DDX_Check(pDX, IDC_SS_GRID, m_grid);
    DDX_Check(pDX, IDC_SS_PRESERVE, m_preserve);
    DDX_Check(pDX, IDC_SS_LIMIT, m_limit);
}

BOOL CSurfaceSettingDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"Surface_Settings.htm");
    CXGDialog::OnInitDialog();
    CKestrovaApp* app = roads::app_object();
    const double contour = app ? app->GetContourInterval() : dmGetContourInterval();
    const double minZ = app ? app->GetMinZ() : dmGetMinZ();
    const double grid = app ? app->GetGridSize() : dmGetGridSize();
    const double side = app ? app->GetMaxside() : dmGetMaxside();
    m_contourText = roads::FormatLength(contour, 0);
    m_minElevationText = roads::FormatLength(minZ, 0);
    m_gridSizeText = roads::FormatLength(grid, 0);
    m_maxSideText = roads::FormatLength(side, 0);
    m_colours = app ? app->GetSurfaceColours() : 1;
    m_preserve = app ? app->GetSurfacePreserveTIN() : 1;
    for (auto [box, id] : {std::pair<CEditEx*, int>{&m_minElevation, IDC_SS_MIN_ELEVATION},
                           {&m_contour, IDC_SS_CONTOUR},
                           {&m_gridSize, IDC_SS_GRID_SIZE},
                           {&m_maxSide, IDC_SS_MAX_SIDE}})
        if (box->SubclassDlgItem(id, this))
            box->Init(256, this);
    m_grid = dmGetTinOrTgrid() == 1 ? 1 : 0;
    m_limit = side == 0.0 ? 0 : 1;
    UpdateData(FALSE);
    EnableEntries();
    return TRUE;
}

void CSurfaceSettingDlg::EnableEntries()
{
    if (m_gridSize.m_hWnd)
        m_gridSize.EnableWindow(m_grid ? TRUE : FALSE);
    if (m_maxSide.m_hWnd)
        m_maxSide.EnableWindow(m_limit ? TRUE : FALSE);
}

void CSurfaceSettingDlg::OnGrid()
{
    UpdateData(TRUE);
    EnableEntries();
}

void CSurfaceSettingDlg::OnLimit()
{
    UpdateData(TRUE);
    EnableEntries();
}

void CSurfaceSettingDlg::OnOK()
{
    UpdateData(TRUE);
    CKestrovaApp* app = roads::app_object();
    double value = 0.0;
    auto read = [&value](const CString& text) { return roads::ReadLength(text, 0, &value) && value != UNSET_VALUE; };
    if (read(m_contourText))
        app ? app->SetContourInterval(value) : dmSetContourInterval(value);
    // An empty entry is no lowest elevation: every point that has one is
    // taken.
    if (CString(m_minElevationText).Trim().IsEmpty())
        app ? app->SetMinZ(dmUnsetElevation) : dmSetMinZ(dmUnsetElevation);
    else if (read(m_minElevationText))
        app ? app->SetMinZ(value) : dmSetMinZ(value);
    if (read(m_gridSizeText))
        app ? app->SetGridSize(value) : dmSetGridSize(value);
    // Without the limit box the sides are free, whatever the entry holds.
    double side = 0.0;
    if (m_limit) {
        side = app ? app->GetMaxside() : dmGetMaxside();
        if (read(m_maxSideText))
            side = value;
    }
    app ? app->SetMaxside(side) : dmSetMaxside(side);
    app ? static_cast<void>(app->SetTinOrTgrid(m_grid ? 1 : 0)) : static_cast<void>(dmSetTinOrTgrid(m_grid ? 1 : 0));
    if (app) {
        app->SetSurfacePreserveTIN(m_preserve);
        app->SetSurfaceColours(m_colours);
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}

void CSurfaceSettingDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_bLayoutDirty = 0;
}
