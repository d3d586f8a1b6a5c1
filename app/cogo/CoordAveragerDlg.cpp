// The averaging dialog.
#include "app/cogo/CoordAveragerDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 15510;
constexpr UINT IDS_OK = 24610;
constexpr UINT IDS_MEAN_NORTHING = 15514, IDS_MEAN_EASTING = 15515, IDS_MEAN_ELEVATION = 15516;
constexpr UINT IDS_NOTE_NORTHING = 15517, IDS_NOTE_EASTING = 15518, IDS_NOTE_ELEVATION = 15519;
constexpr UINT IDS_NOTE_POINT = 15520;
// The grid has toggled a check cell: its notification comes before the
// toggle, so the flags are read once the click is done.
constexpr UINT WM_CHECKS_CHANGED = WM_APP + 0x110;

// Indexed by column number, so the entries must stand in the order of the kColumn values in the
// header; a new column needs its entry at the same place.
const struct {
    UINT header;
    int width;  // base pixels; 0 the grid's default
} kColumnSpec[CCoordAveragerDlg::kColumns] = {
    {23245, 40}, {22339, 40}, {15076, 0}, {15511, 0}, {15512, 80}, {15513, 0},
};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

int sx(int v)
{
    // The width stays unscaled when the application offers no scaling helper.
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

CString Distance(double value)
{
    CString text;
    if (CSurveyUtility* util = Utility())
        util->FormatDistance(text, value, CSurveyUtility::DistanceOptions());
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCoordAveragerDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCoordAveragerDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CCoordAveragerDlg::IDC_CA_GRID, OnGridClick)
ON_MESSAGE(WM_CHECKS_CHANGED, OnChecksChanged)
END_MESSAGE_MAP()

CCoordAveragerDlg::CCoordAveragerDlg(CWnd* parent)
    : CXGDialog(OrientedTemplate(IDD_PORTRAIT, IDD_LANDSCAPE), parent)
{
}

CCoordAveragerDlg::~CCoordAveragerDlg() = default;

// Recompute builds these three texts and pushes them out with UpdateData(FALSE); nothing in the
// dialog reads them back as numbers.
void CCoordAveragerDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CA_NORTHING, m_strNorthing);
    DDX_Text(pDX, IDC_CA_EASTING, m_strEasting);
    DDX_Text(pDX, IDC_CA_ELEVATION, m_strElevation);
}

// The rows are laid out once, from the averager's count at this moment, so the points have to be
// added through GetAverager before the dialog is initialised.
BOOL CCoordAveragerDlg::OnInitDialog()
{
    SetTitle(CLoadStr(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(CLoadStr(IDS_OK));
    SetHelpFile(L"Point_Averaging.htm");
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();

    const int count = m_averager.GetCount();
    // Element i belongs to grid row i + 1, because row 0 holds the headers. An element stays null
    // when the grid gives no check cell, and OnChecksChanged then skips it.
    m_checkCells.assign(static_cast<size_t>(count), nullptr);
    m_grid.SetRowCount(count + 1);
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetItemText(0, c, CLoadStr(kColumnSpec[c].header));
    for (int i = 0; i < count; ++i) {
        auto* check = dynamic_cast<CGridCellCheck*>(m_grid.SetCellType(i + 1, kColumnCheck, GridCellKind::Check));
        m_checkCells[static_cast<size_t>(i)] = check;
        // Add puts entries in as included, so the boxes start ticked to agree with the flags.
        if (check)
            check->SetCheck(TRUE);
    }
    Recompute();
    PlaceControls();
    return TRUE;
}

void CCoordAveragerDlg::PlaceControls()
{
    if (!m_grid.m_hWnd)
        return;
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    m_grid.MoveWindow(area.left + 1, area.top + 1, area.Width() - 2, area.Height() / 2 - 2);
    for (int c = 0; c < kColumns; ++c)
        if (kColumnSpec[c].width > 0)
            m_grid.SetColumnWidth(c, sx(kColumnSpec[c].width));
    // OnPaint lays the controls out again whenever this flag is set; clearing it here keeps an
    // ordinary repaint from moving them.
    m_bLayoutDirty = 0;
}

void CCoordAveragerDlg::OnPaint()
{
    if (m_bLayoutDirty)
        PlaceControls();
    CXGDialog::OnPaint();
}

// Single place where the results are derived: it takes the mean of the entries now included, fills
// every row and then the three mean texts. It runs at the start and after each change of a check
// box.
void CCoordAveragerDlg::Recompute()
{
    Pnt mean;
    mean.InitPnt();
    const int computed = m_averager.ComputeMean(mean);
    CSurveyUtility* util = Utility();
    const int count = m_averager.GetCount();
    // Goes over all entries, not just the included ones, so a point left out still shows how far
    // it lies from the mean of the others.
    for (int i = 0; i < count; ++i) {
        const int row = i + 1;
        const Pnt p = m_averager.GetPnt(i);
        m_grid.SetItemText(row, kColumnId, p.GetIdTxt());
        m_grid.SetItemText(row, kColumnDesc, p.GetDesc());
        // Without an included point there is no mean to measure from.
        CString distance, azimuth, height;
        if (computed) {
            Pnt residual;
            m_averager.Residual(mean, i, residual);
            distance = Distance(residual.easting);
            // The residual travels in a Pnt whose members are reused: northing holds an azimuth in
            // degrees and easting a distance.
            if (util)
                util->FormatAngle(azimuth, residual.northing, 0, UNIT_DEG_DECIMAL, UNIT_DMS, -1);
            height = Distance(residual.elevation);
        }
        m_grid.SetItemText(row, kColumnDistance, distance);
        m_grid.SetItemText(row, kColumnAzimuth, azimuth);
        m_grid.SetItemText(row, kColumnHeight, height);
    }
    const double n = computed ? mean.northing : 0.0;
    const double e = computed ? mean.easting : 0.0;
    const double z = computed ? mean.elevation : 0.0;
    m_strNorthing = CString(CLoadStr(IDS_MEAN_NORTHING)) + Distance(n);
    m_strEasting = CString(CLoadStr(IDS_MEAN_EASTING)) + Distance(e);
    m_strElevation = CString(CLoadStr(IDS_MEAN_ELEVATION)) + Distance(z);
    // Before the window exists only the member texts are updated; there is nothing to push them
    // to.
    if (m_hWnd) {
        UpdateData(FALSE);
        m_grid.Refresh();
    }
}

void CCoordAveragerDlg::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    // Only the check column includes or leaves out a point.
    if (!view || view->iColumn != kColumnCheck || view->iRow < 1 || view->iRow > m_averager.GetCount())
        return;
    PostMessage(WM_CHECKS_CHANGED);
}

LRESULT CCoordAveragerDlg::OnChecksChanged(WPARAM, LPARAM)
{
    // Every box is read again, not just the one clicked, so the flags match the grid even if
    // several clicks were made before this message arrived.
    for (size_t i = 0; i < m_checkCells.size(); ++i)
        if (m_checkCells[i])
            m_averager.SetCheck(static_cast<int>(i), m_checkCells[i]->GetCheck() ? 1 : 0);
    Recompute();
    return 0;
}

void CCoordAveragerDlg::OnOK()
{
    Pnt mean;
    mean.InitPnt();
    // With no entry included there is no mean to store, so OK does nothing and the dialog stays
    // open.
    if (!m_averager.ComputeMean(mean))
        return;
    CDlgEditPnts edit(nullptr);
    {
        // The points averaged go in front of the mean's record.
        const CSvPnts::LogAs log([this](const Pnt& stored) { LogAveraging(stored); });
        // Anything but 1 from the point dialog closes this one as cancelled, and m_pStoredPoint
        // keeps its earlier value. The block around this call ends the life of log, whose callback
        // refers to this dialog, before the map is updated.
        if (edit.EditPoint(&mean, EDITPNT_ROLE_CALCULATED, nullptr, nullptr, CString()) != 1) {
            CXGDialog::OnCancel();
            return;
        }
    }
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
    m_pStoredPoint = edit.GetStoredPoint();
    CXGDialog::OnOK();
    HideModeless();
}

// Writes a heading, one note per included entry, and last the store record of the mean, so a
// reader of the raw file meets the observations before the point derived from them. Does nothing
// when there is no raw file.
void CCoordAveragerDlg::LogAveraging(const Pnt& mean)
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    raw->WriteNoteText(L"Coordinate Averaging");
    for (int i = 0; i < m_averager.GetCount(); ++i) {
        if (!m_averager.GetCheck(i))
            continue;
        const Pnt p = m_averager.GetPnt(i);
        // Mean minus point, as in Residual: a mean northing of 100.00 and a point at 99.98 give
        // 0.02. An unset value on either side gives an unset difference, not a huge number.
        auto difference = [](double m, double v) { return defined(m) && defined(v) ? m - v : UNSET_VALUE; };
        const CString note = CString(CLoadStr(IDS_NOTE_POINT)) + p.GetIdTxt() + CLoadStr(IDS_NOTE_NORTHING) +
                             Distance(difference(mean.northing, p.northing)) + CLoadStr(IDS_NOTE_EASTING) +
                             Distance(difference(mean.easting, p.easting)) + CLoadStr(IDS_NOTE_ELEVATION) +
                             Distance(difference(mean.elevation, p.elevation));
        raw->WriteNote(note);
    }
    raw->WriteStorePoint(mean);
}
