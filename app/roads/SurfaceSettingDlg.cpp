/*
 * Shows the surface settings in force and writes them back together on OK. The lengths come from
 * the application object when there is one and straight from the surface library's dm functions
 * otherwise, and OnOK writes by the same choice. The check boxes for the grid and the side limit
 * enable their entries, and ReadEntry passes over a disabled entry, so the boxes also decide what
 * is checked. Leaving a field only checks it; nothing is stored before OnOK.
 */
#include "app/roads/SurfaceSettingDlg.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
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
ON_CONTROL_RANGE(EN_KILLFOCUS, CSurfaceSettingDlg::IDC_SS_MIN_ELEVATION, CSurfaceSettingDlg::IDC_SS_MAX_SIDE,
                 OnEntryKillFocus)
END_MESSAGE_MAP()

CSurfaceSettingDlg::CSurfaceSettingDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CSurfaceSettingDlg::~CSurfaceSettingDlg() = default;

void CSurfaceSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    kv::entry::DDX_Entry(pDX, IDC_SS_CONTOUR, m_contourText);
    kv::entry::DDX_Entry(pDX, IDC_SS_MIN_ELEVATION, m_minElevationText);
    kv::entry::DDX_Entry(pDX, IDC_SS_GRID_SIZE, m_gridSizeText);
    kv::entry::DDX_Entry(pDX, IDC_SS_MAX_SIDE, m_maxSideText);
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
    // The grid choice is read from the library itself, with or without an application object; any
    // value but 1 leaves the box clear.
    m_grid = dmGetTinOrTgrid() == 1 ? 1 : 0;
    // A longest side of 0 means no limit, so the box opens clear and its field disabled. Once the
    // box is ticked the field is read again, and a 0 left in it fails the above-zero check.
    m_limit = side == 0.0 ? 0 : 1;
    UpdateData(FALSE);
    // Has to follow the two assignments above, since it goes by m_grid and m_limit and not by the
    // controls.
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
    // The click has changed only the control; the member must take the new state over before the
    // fields are enabled by it.
    UpdateData(TRUE);
    EnableEntries();
}

void CSurfaceSettingDlg::OnLimit()
{
    UpdateData(TRUE);
    EnableEntries();
}

// True means no objection, not that *value was written: a missing or disabled field leaves it as
// the caller set it. OnOK relies on this by loading the settings in force first, so with the grid
// box clear a grid size of 5 stays 5.
bool CSurfaceSettingDlg::ReadEntry(int id, bool optional, bool positive, double* value)
{
    CWnd* field = GetDlgItem(id);
    if (!field || !field->IsWindowEnabled())
        return true;
    CString text;
    field->GetWindowText(text);
    const CString title = CLoadStr(IDS_TITLE);
    if (text.Trim().IsEmpty()) {
        if (optional) {
            *value = UNSET_VALUE;
            return true;
        }
        kv::entry::Refuse(field, title, kv::entry::NumberRefusalText(text, kv::number::Refusal::Empty));
        return false;
    }
    CSurveyUtility* u = roads::app_object() ? roads::app_object()->GetSurveyUtility() : nullptr;
    if (!u)
        return kv::entry::ReadNumber(field, title, value, {});
    double read = 0.0;
    if (!kv::entry::ReadDistance(*u, field, title, &read))
        return false;
    // The negated comparison refuses a NaN as well as zero and negative lengths.
    if (positive && !(read > 0.0)) {
        kv::entry::Refuse(field, title, kv::entry::NotAboveZeroText(text));
        return false;
    }
    *value = read;
    return true;
}

void CSurfaceSettingDlg::OnEntryKillFocus(UINT id)
{
    // Each entry is read as it is left, so a slip is told in its field.
    double value = 0.0;
    // The message range runs from 745 to 2843 and takes in far more ids than the four entries, so
    // the id is matched here and others are ignored. The value read is dropped.
    if (id == IDC_SS_CONTOUR || id == IDC_SS_GRID_SIZE || id == IDC_SS_MAX_SIDE)
        ReadEntry(static_cast<int>(id), false, true, &value);
    else if (id == IDC_SS_MIN_ELEVATION)
        ReadEntry(static_cast<int>(id), true, false, &value);
}

void CSurfaceSettingDlg::OnOK()
{
    UpdateData(TRUE);
    // Every entry is read whole before any setting changes: one that does
    // not read (or an interval, grid or side of 0) is refused in its field,
    // and the settings in force stay as they are.
    CKestrovaApp* app = roads::app_object();
    double contour = app ? app->GetContourInterval() : dmGetContourInterval();
    double minZ = app ? app->GetMinZ() : dmGetMinZ();
    double grid = app ? app->GetGridSize() : dmGetGridSize();
    double side = app ? app->GetMaxside() : dmGetMaxside();
    // An empty lowest elevation is none: every point that has one is taken.
    if (!ReadEntry(IDC_SS_CONTOUR, false, true, &contour) || !ReadEntry(IDC_SS_MIN_ELEVATION, true, false, &minZ) ||
        !ReadEntry(IDC_SS_GRID_SIZE, false, true, &grid) || !ReadEntry(IDC_SS_MAX_SIDE, false, true, &side))
        return;
    // An empty field comes back as UNSET_VALUE, which is exchanged for the library's own mark
    // before it is stored.
    if (minZ == UNSET_VALUE)
        minZ = dmUnsetElevation;
    // Without the limit box the sides are free, whatever the entry holds.
    if (!m_limit)
        side = 0.0;
    app ? app->SetContourInterval(contour) : dmSetContourInterval(contour);
    app ? app->SetMinZ(minZ) : dmSetMinZ(minZ);
    app ? app->SetGridSize(grid) : dmSetGridSize(grid);
    app ? app->SetMaxside(side) : dmSetMaxside(side);
    // Both calls are cast to void so that the two branches have one type, whatever the setters
    // return.
    app ? static_cast<void>(app->SetTinOrTgrid(m_grid ? 1 : 0)) : static_cast<void>(dmSetTinOrTgrid(m_grid ? 1 : 0));
    // Coloured faces and kept triangles are held by the application alone, so without it they are
    // not stored and SaveSettings is not called.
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
