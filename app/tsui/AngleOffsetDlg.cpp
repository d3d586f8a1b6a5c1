/*
 * Combines two sights taken one after the other into one computed shot, and stores it. A measure
 * button selects the slot, tells the instrument bar what kind of measurement to take and closes
 * the dialog; SetObservation then files a shot in that slot, and Refresh shows both sights with
 * the result so far. The two shots, the current slot and the mode are members, so they last from
 * one showing of the dialog to the next. The mode chooses the geometry, the texts and the way the
 * shot is stored. A successful store empties both slots for the next point.
 */
#include "app/tsui/AngleOffsetDlg.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/StatusRecords.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

// Marks a value not yet measured. It is compared for exact equality, so it must be passed on
// without arithmetic or conversion.
constexpr double kUnset = -99999999.0;
constexpr UINT IDS_TITLE_OFFSET = 20287, IDS_TITLE_HEIGHT = 20288;
// The first of five consecutive row labels, 20293 to 20297; OnInitDialog counts up from it.
constexpr UINT IDS_ROW_FIRST = 20293;
constexpr UINT IDS_HEAD_OFFSET = 20298, IDS_HEAD_HEIGHT = 20299, IDS_HEAD_DISTANCE = 20300;
constexpr UINT IDS_NO_RESULT = 20301, IDS_HUD_OFFSET = 20303, IDS_HUD_HEIGHT = 20304, IDS_HUD_DISTANCE = 20305;
constexpr UINT IDS_OFFSET_RESULT = 20306, IDS_HEIGHT_RESULT = 20307;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CT2DialogBar* Bar()
{
    CKestrovaApp* app = App();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetT2DialogBar() : nullptr;
}
void Hud(const CString& text)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(text, 0);
}
// Without a DPI helper the pixel count is returned unscaled.
int Scaled(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(pixels) : pixels;
}
// The point is initialised before anything can fail; 0 means there is no driver or no coordinates.
int ShotPoint(const Shot& s, Pnt* out)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    out->InitPnt();
    return t2 ? t2->ComputeShotCoordinates(s.hz, s.zenith, s.slopeDist, s.targetHt, out, 0, nullptr) : 0;
}

} // namespace

IMPLEMENT_DYNAMIC(CAngleOffsetDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAngleOffsetDlg, CXGDialog)
ON_BN_CLICKED(CAngleOffsetDlg::IDC_MEASURE_ANGLES, OnMeasureAngles)
ON_BN_CLICKED(CAngleOffsetDlg::IDC_MEASURE_DISTANCE, OnMeasureDistance)
ON_BN_CLICKED(CAngleOffsetDlg::IDC_STORE, OnStore)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAngleOffsetDlg::CAngleOffsetDlg(CWnd* pParent) : CXGDialog(IDD, pParent) { SetObservation(nullptr, 0, 1); }

// The mode is taken over in every case, even with a null shot. A shot goes to the slot chosen by
// the last measure button, so that choice has to be made before this call.
void CAngleOffsetDlg::SetObservation(const Shot* shot, int remoteHeight, int reset)
{
    m_remoteHeight = remoteHeight ? 1 : 0;
    if (reset == 1) {
        // Clearing these three values is enough to make a slot count as empty. Target height,
        // instrument heights and the current slot keep their values.
        for (Shot* s : {&m_angleShot, &m_distanceShot})
            s->hz = s->zenith = s->slopeDist = kUnset;
        m_resultText.Empty();
        return;
    }
    if (!shot)
        return;
    (m_currentSlot == kAngleSlot ? m_angleShot : m_distanceShot) = *shot;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    // The height is converted when the shot is filed, because Refresh formats it as it stands.
    // With no driver the shot is still taken and the slot keeps its earlier height.
    if (t2)
        m_instrumentHeights[m_currentSlot] = app->GetSurveyUtility()->ConvertLength(t2->GetTargetHeight(4), 1, 0);
}

// Does not test first whether both sights exist; the caller must look at the returned code before
// using the output.
int CAngleOffsetDlg::ComputeResult(Shot* out) const
{
    const JobFrame frame = JobFrame::Current();
    return m_remoteHeight ? mmgeo::RemoteHeightShot(m_angleShot, m_distanceShot, out, frame)
                          : mmgeo::AngleOffsetShot(m_angleShot, m_distanceShot, out, frame);
}

void CAngleOffsetDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RESULT, m_resultText);
}

BOOL CAngleOffsetDlg::OnInitDialog()
{
    // Title, help page and headings are chosen once here, so the mode must be set through
    // SetObservation before the dialog opens.
    SetTitle(CString(CLoadStr(m_remoteHeight ? IDS_TITLE_HEIGHT : IDS_TITLE_OFFSET)));
    SetHelpFile(m_remoteHeight ? L"Measurement_Mode_Remote_Height.htm" : L"Measurement_Mode_Angle_Offset.htm");
    SetButtonLayout(2);
    // Four buttons share the portrait bottom row: Cancel in words alone.
    CKVBaseApp* base = KVGetApp();
    if (base && !base->IsLandscape())
        SetCancelButton(GetDefaultText2(), 0, 0);
    SetGrid(&m_grid);
    SetGridTop(Scaled(22));
    CXGDialog::OnInitDialog();
    // The control is attached here only if the base class has not done so already; a window must
    // not be subclassed twice.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    if (m_grid.m_hWnd) {
        m_grid.SetRowCount(6);
        m_grid.SetColumnCount(3);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(1);
        m_grid.SetEditable(FALSE);
        // Row 0 holds the headings, so row r takes label 20293 + r - 1, and row 5 ends at 20297.
        for (int r = 1; r <= 5; ++r)
            m_grid.SetItemText(r, 0, CString(CLoadStr(IDS_ROW_FIRST + r - 1)));
        m_grid.SetItemText(0, 1, CString(CLoadStr(m_remoteHeight ? IDS_HEAD_HEIGHT : IDS_HEAD_OFFSET)));
        m_grid.SetItemText(0, 2, CString(CLoadStr(IDS_HEAD_DISTANCE)));
    }
    Refresh();
    // Removes the prompt that a measure button left on the map view.
    Hud(CString());
    return TRUE;
}

void CAngleOffsetDlg::LayoutGrid()
{
    CWnd* result = GetDlgItem(IDC_RESULT);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (!m_grid.m_hWnd || !result)
        return;
    CRect client;
    GetClientRect(&client);
    // The grid as tall as its rows, under the header.
    const int top = GetHeaderHeight();
    int rowsHeight = 0;
    for (int r = 0; r < m_grid.GetRowCount(); ++r)
        rowsHeight += m_grid.GetRowHeight(r);
    m_grid.MoveWindow(0, top, client.Width(), rowsHeight + 4);
    CRect rect;
    m_grid.GetClientRect(&rect);
    const int first = Scaled(40);
    m_grid.SetColumnWidth(0, first);
    m_grid.SetColumnWidth(1, (rect.Width() - first) / 2);
    // The last column takes the remainder: with a width of 241 and a first column of 40, the
    // others get 100 and 101, so no gap is left by the division.
    m_grid.SetColumnWidth(2, rect.Width() - first - (rect.Width() - first) / 2);
    // The three buttons and Cancel share the bottom row in equal widths.
    int rowTop = client.bottom - Scaled(33), rowBottom = client.bottom - Scaled(1);
    // Cancel's own rectangle sets the row, so the other buttons line up with it; the scaled values
    // serve only when there is no Cancel. GetWindowRect gives screen coordinates, hence the
    // conversion.
    if (cancel) {
        CRect c;
        cancel->GetWindowRect(&c);
        ScreenToClient(&c);
        rowTop = c.top;
        rowBottom = c.bottom;
    }
    const int ids[4] = {IDC_MEASURE_ANGLES, IDC_MEASURE_DISTANCE, IDC_STORE, IDCANCEL};
    // Rounded down; the fourth button takes the rest. A client width of 242 gives three places of
    // 60 and a last one of 62, each less 2 for the gaps.
    const int width = client.Width() / 4;
    for (int i = 0; i < 4; ++i)
        if (CWnd* button = GetDlgItem(ids[i]))
            // Above the frame's own bottom strip, which lies over that row.
            button->SetWindowPos(&CWnd::wndTop, i * width + 1, rowTop,
                                 (i == 3 ? client.Width() - 3 * width : width) - 2, rowBottom - rowTop, 0);
    // The result text fills what is left between them.
    const int margin = Scaled(10);
    const int below = top + rowsHeight + 4 + margin;
    // On a short page the space left can be negative, so the height is held at zero or more.
    result->MoveWindow(margin, below, client.Width() - 2 * margin, std::max(0, rowTop - margin - below));
}

void CAngleOffsetDlg::OnPaint()
{
    // After each layout of the frame, which spreads the grid over the page
    // and puts Cancel alone in the bottom row.
    const bool frameLaidOut = m_bLayoutDirty != 0;
    // The flag is copied before this call because the base class does its layout here, and the
    // flag may not tell afterwards.
    CXGDialog::OnPaint();
    if (frameLaidOut && m_grid.m_hWnd)
        LayoutGrid();
}

void CAngleOffsetDlg::Refresh()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    const bool haveAngle = mmgeo::HasAngles(m_angleShot) != 0;
    const bool haveDistance = mmgeo::HasAngles(m_distanceShot) != 0;
    if (m_grid.m_hWnd && util) {
        const Shot* shots[2] = {&m_angleShot, &m_distanceShot};
        for (int c = 0; c < 2; ++c) {
            const Shot& s = *shots[c];
            const bool present = c == 0 ? haveAngle : haveDistance;
            // The cells start empty and are written even when there is no shot, which wipes the
            // text of an earlier sight.
            CString cell[5];
            if (present) {
                util->FormatAngle(cell[0], s.hz, 1, 0, 0, -1);
                util->FormatAngle(cell[1], s.zenith, 0, 0, 0, -1);
                if (c == 1) {
                    if (s.slopeDist != kUnset)
                        util->FormatDistance(cell[2], s.slopeDist, CSurveyUtility::DistanceOptions());
                    util->FormatDistance(cell[3], s.targetHt, CSurveyUtility::DistanceOptions());
                } else {
                    cell[2] = cell[3] = L"--";
                }
                util->FormatDistance(cell[4], m_instrumentHeights[c], CSurveyUtility::DistanceOptions());
            }
            for (int r = 0; r < 5; ++r)
                m_grid.SetItemText(r + 1, c + 1, cell[r]);
        }
        m_grid.Invalidate();
    }
    // Store depends on both sights having angles, not on a result existing. OnStore can then tell
    // the surveyor why the geometry fails.
    if (CWnd* store = GetDlgItem(IDC_STORE))
        store->EnableWindow(haveAngle && haveDistance);
    m_resultText = CString(CLoadStr(IDS_NO_RESULT));
    Shot result;
    // With a sight missing nothing is computed and the neutral text set above stays.
    const int computed = haveAngle && haveDistance ? ComputeResult(&result) : mmgeo::kMissing;
    if (computed == mmgeo::kOk && util) {
        Pnt a, d;
        if (ShotPoint(result, &a) && ShotPoint(m_distanceShot, &d)) {
            CString value;
            // The height is the difference in elevation from the prism point to the wanted point:
            // 105.20 less 101.70 shows 3.50, and it is negative when the wanted point is lower.
            if (m_remoteHeight)
                util->FormatDistance(value, a.elevation - d.elevation, CSurveyUtility::DistanceOptions());
            else
                util->FormatDistance(value, dist(&a, &d, 1), CSurveyUtility::DistanceOptions());
            m_resultText.Format(CString(CLoadStr(m_remoteHeight ? IDS_HEIGHT_RESULT : IDS_OFFSET_RESULT)),
                                value.GetString());
        }
    } else if (computed != mmgeo::kMissing) {
        m_resultText = CString(CLoadStr(mmgeo::ResultMessage(computed)));
    }
    // The dialog may be refreshed while it has no window, and UpdateData needs one.
    if (m_hWnd)
        UpdateData(FALSE);
}

void CAngleOffsetDlg::OnMeasureAngles()
{
    // Set before the dialog closes, since SetObservation goes by it when the shot is filed.
    m_currentSlot = kAngleSlot;
    if (CT2DialogBar* bar = Bar())
        bar->m_offsetMeasureKind = CT2DialogBar::kAnglesOnly;
    Hud(CString(CLoadStr(m_remoteHeight ? IDS_HUD_HEIGHT : IDS_HUD_OFFSET)));
    CXGDialog::OnOK();
}

void CAngleOffsetDlg::OnMeasureDistance()
{
    m_currentSlot = kDistanceSlot;
    if (CT2DialogBar* bar = Bar())
        bar->m_offsetMeasureKind = CT2DialogBar::kAnglesAndDistance;
    Hud(CString(CLoadStr(IDS_HUD_DISTANCE)));
    CXGDialog::OnOK();
}

void CAngleOffsetDlg::OnStore()
{
    // Computed afresh from the two sights, as Refresh keeps only the text of its result.
    Shot result;
    const int computed = ComputeResult(&result);
    if (computed != mmgeo::kOk) {
        // Straight up or down there is no height to store.
        CPrompt tell(GetAppTitle(), 4);
        tell.ShowMessage(CString(CLoadStr(mmgeo::ResultMessage(computed))));
        return;
    }
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!setup)
        return;
    TscStat* stat = setup->GetStatus();
    // The status record gets the raw prism shot and the angle to the wanted point before StoreShot
    // is called: the zenith angle for a remote height, the horizontal one for an angle offset.
    stat->offsetShot = m_distanceShot;
    if (m_remoteHeight)
        stat->vertAngleOffset = m_angleShot.zenith;
    else
        stat->rightAngleOffset = m_angleShot.hz;
    // Only a return of 1 empties the slots. After any other outcome both sights remain, and Store
    // can be pressed again without measuring anew.
    if (setup->StoreShot(&result, m_remoteHeight ? 2007 : 2006, CString()) == 1) {
        SetObservation(nullptr, m_remoteHeight, 1);
        Refresh();
    }
}
