/*
 * Turns the buttons of a toolbar into changes of the 3D map; the commands look up the main window,
 * view and settings dialog anew and pass the work on. Activate builds the buttons and asks for a
 * layout, which the next paint carries out. A map pick runs through shared state: pickPurpose is
 * set first, the select-point tool is started, and the static PickCallback then either moves the
 * orbit centre of the bar in g_bar or stores the grid origin and opens the settings again.
 */
#include "app/mapview/3DCtrlBar.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/3DSettingsDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "framework/CWinApp.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kOrbitCode = 12;
constexpr int kPickedCode = 2382;
constexpr int kOrbitMarkerClass = 7;

C3DCtrlBar* g_bar = nullptr;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
NDCView* View() { return App() ? App()->GetNDCView() : nullptr; }

int ScaleX(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int ScaleY(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

void SetOrbitMode(int on)
{
    CMainFrame* frame = Frame();
    if (auto* view = frame ? dynamic_cast<CKestrovaView*>(frame->GetMapView()) : nullptr)
        view->SetOrbitMode(on);
}

C3DSettingsDlg* Settings()
{
    CMainFrame* frame = Frame();
    return frame ? &frame->Get3DSettingsDlg() : nullptr;
}

TscStat* State() { return App() ? App()->GetState() : nullptr; }

void RunSettings();

}  // namespace

int C3DCtrlBar::pickPurpose = 0;

IMPLEMENT_DYNAMIC(C3DCtrlBar, CXGToolbar)

BEGIN_MESSAGE_MAP(C3DCtrlBar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(C3DCtrlBar::IDC_3D_CLOSE, OnClose)
ON_COMMAND(C3DCtrlBar::IDC_3D_XYGRID, OnXYGrid)
ON_COMMAND(C3DCtrlBar::IDC_3D_ORBIT, OnOrbit)
ON_COMMAND(C3DCtrlBar::IDC_3D_VIEW_PLANE, OnViewPlane)
ON_COMMAND(C3DCtrlBar::IDC_3D_UNUSED, OnUnused)
ON_COMMAND(C3DCtrlBar::IDC_3D_SETTINGS, OnSettings)
ON_COMMAND(C3DCtrlBar::IDC_3D_VERTGRID, OnVertGrid)
ON_COMMAND(C3DCtrlBar::IDC_3D_PICK_CENTRE, OnPickOrbitCentre)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_SETTINGS, OnUpdateEnable)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_XYGRID, OnUpdateEnable)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_CLOSE, OnUpdateEnable)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_PICK_CENTRE, OnUpdateEnable)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_VIEW_PLANE, OnUpdateViewPlane)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_VERTGRID, OnUpdateVertGrid)
ON_UPDATE_COMMAND_UI(C3DCtrlBar::IDC_3D_ORBIT, OnUpdateOrbit)
END_MESSAGE_MAP()

C3DCtrlBar::C3DCtrlBar() { g_bar = this; }

C3DCtrlBar::~C3DCtrlBar()
{
    // Only the bar that still holds the pointer clears it, so destroying an older bar does not cut
    // off a newer one.
    if (g_bar == this)
        g_bar = nullptr;
}

C3DCtrlBar* C3DCtrlBar::Current() { return g_bar; }

void C3DCtrlBar::Activate()
{
    // The controls can be subclassed only once the window exists. A call before that leaves
    // m_buttonsBuilt at 0, and a later call builds the buttons.
    if (!m_buttonsBuilt && m_hWnd) {
        // Each row has either a bitmap or a caption, with 0 for the other; check is 1 for the
        // three buttons that stay pressed: orbit and both grids.
        struct {
            CBtn& button;
            int id, bitmap;
            UINT tooltip;
            int check;
            UINT caption;
        } buttons[] = {
            {m_btnOrbit, IDC_3D_ORBIT, 691, 20000, 1, 0},
            {m_btnXYGrid, IDC_3D_XYGRID, 0, 20001, 1, 20002},
            {m_btnVertGrid, IDC_3D_VERTGRID, 0, 20003, 1, 20004},
            {m_btnPickCentre, IDC_3D_PICK_CENTRE, 633, 20005, 0, 0},
            {m_btnSettings, IDC_3D_SETTINGS, 589, 20006, 0, 0},
            {m_btnViewPlane, IDC_3D_VIEW_PLANE, 0, 20007, 0, 20008},
            {m_btnUnused, IDC_3D_UNUSED, 0, 20009, 0, 20010},
            {m_btnClose, IDC_3D_CLOSE, 595, 20011, 0, 0},
        };
        for (auto& b : buttons) {
            if (!b.button.m_hWnd && !b.button.SubclassDlgItem(b.id, this))
                continue;
            b.button.Initialize(this, b.id, b.bitmap, CString(CLoadStr(b.tooltip)), b.check, 32, 1);
            if (b.caption) {
                b.button.SetWindowText(CLoadStr(b.caption));
                b.button.EnableLargeFont(TRUE);
            }
        }
        // The button has no function: it stays hidden.
        if (m_btnUnused.m_hWnd)
            m_btnUnused.ShowWindow(SW_HIDE);
        m_buttonsBuilt = 1;
    }
    SetEscapeCmd(IDC_3D_CLOSE);
    SetInitialized(1);
    // Layout does not run here: the flag and the Invalidate below bring a paint message, and
    // OnPaint does the layout.
    layoutPending = 1;
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Places two rows on four columns with a gap of one scaled pixel, using at most 400 scaled pixels
// of the width. At scale 1 and a client area of 400 by 100, d is 99 and h is 49: the top row
// starts at x 1, 101, 201 and 301, the lower row at y 50.
void C3DCtrlBar::Layout()
{
    CRect r;
    GetClientRect(&r);
    int left = r.left, right = r.right;
    const int top = r.top, bottom = r.bottom;
    if (right - left > ScaleX(400))
        right = left + ScaleX(400);
    const int sx = ScaleX(1), sy = ScaleY(1);
    const int d = (right - left) / 4 - sx;
    const int h = (bottom - top) / 2 - sy;
    auto place = [&](CBtn& b, int x, int y, int w) {
        if (b.m_hWnd)
            b.SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
    };
    int y = top + sy;
    int x = left + sx;
    place(m_btnOrbit, x, y, d);
    x += d + sx;
    place(m_btnXYGrid, x, y, d);
    x += d + sx;
    place(m_btnVertGrid, x, y, d);
    x += d + sx;
    place(m_btnSettings, x, y, right - sx - x);
    y = bottom - sy - h;
    x = left + sx;
    place(m_btnPickCentre, x, y, d);
    x += d + sx;
    // Spans two columns and the gap between them, 2 * 99 + 1 = 199 in the example, which puts the
    // close button at 301 under the settings button. The last button of each row takes the width
    // that is left, 98.
    place(m_btnViewPlane, x, y, 2 * d + sx);
    x += 2 * d + ScaleX(2);
    place(m_btnClose, x, y, right - sx - x);
}

void C3DCtrlBar::OnPaint()
{
    // CPaintDC must be made even though nothing is drawn with it: it validates the window, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (layoutPending == 1 && m_hWnd) {
        Layout();
        layoutPending = 0;
        SetLayoutPending(0);
    }
}

void C3DCtrlBar::OnClose()
{
    CMainFrame* frame = Frame();
    CViewControlDlg* control = frame ? frame->GetViewControlDlg() : nullptr;
    if (control)
        control->SetOrbit(0);
    NDCView* view = View();
    if (view && view->GetOperatorKind() == kOrbitCode) {
        if (control)
            control->SetNavigationMode(0);
        SetOrbitMode(0);
    }
    orbitOn = 0;
    CgPointsKV::DrawingModel().ClearMarkers(kOrbitMarkerClass);
    if (frame)
        frame->Show3DCtrlBar(0);
}

void C3DCtrlBar::OnXYGrid()
{
    if (C3DSettingsDlg* settings = Settings())
        settings->ApplyXYGrid(m_btnXYGrid.GetCheck() ? 1 : 0);
}

void C3DCtrlBar::OnVertGrid()
{
    if (C3DSettingsDlg* settings = Settings())
        settings->ApplyVerticalGrid(m_btnVertGrid.GetCheck() ? 1 : 0);
}

void C3DCtrlBar::OnOrbit()
{
    orbitOn = m_btnOrbit.GetCheck() ? 1 : 0;
    CMainFrame* frame = Frame();
    if (CViewControlDlg* control = frame ? frame->GetViewControlDlg() : nullptr) {
        control->SetOrbit(orbitOn);
        // Switching off returns to mode 0 only if the mode is still orbit; a mode chosen elsewhere
        // in the meantime is left alone.
        if (orbitOn)
            control->SetNavigationMode(kOrbitCode);
        else if (control->GetNavigationMode() == kOrbitCode)
            control->SetNavigationMode(0);
    }
    SetOrbitMode(orbitOn);
}

void C3DCtrlBar::OnViewPlane()
{
    NDCView* view = View();
    TscStat* state = State();
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    const Pnt* station = setup ? setup->GetOrientate()->GetStationPnt() : nullptr;
    C3DSettingsDlg* settings = Settings();
    if (view && state && station)
        view->SetPerspectiveView(state->pntA, state->pntB, *station, settings ? settings->vertGridHeight : 5.0);
    if (settings)
        settings->ApplyVerticalGrid(m_btnVertGrid.GetCheck() ? 1 : 0);
    if (view)
        view->UpdateDisplay(0);
}

void C3DCtrlBar::OnSettings() { RunSettings(); }

void C3DCtrlBar::OnPickOrbitCentre()
{
    pickPurpose = 1;
    if (CMainFrame* frame = Frame())
        frame->ActivateSelectPointTool(1, CString(CLoadStr(20013)), nullptr, &C3DCtrlBar::PickCallback, 0, nullptr);
}

void C3DCtrlBar::OnUpdateEnable(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

bool C3DCtrlBar::PlanePointsDiffer()
{
    // Compares the keys, not the coordinates: two stored points at the same place still count as
    // different, and without a status the answer is false.
    TscStat* state = State();
    return state && state->pntA.key != state->pntB.key;
}

void C3DCtrlBar::OnUpdateViewPlane(CCmdUI* pCmdUI)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    pCmdUI->Enable(PlanePointsDiffer() && t2 && t2->IsStationOriented());
}

void C3DCtrlBar::OnUpdateVertGrid(CCmdUI* pCmdUI) { pCmdUI->Enable(PlanePointsDiffer()); }

void C3DCtrlBar::OnUpdateOrbit(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    NDCView* view = View();
    // The button follows the operator the view is running, so it pops up when orbiting ends by
    // another route. SetCheck runs only on a difference, as this handler is called again and
    // again.
    const int orbiting = view && view->GetOperatorKind() == kOrbitCode ? 1 : 0;
    if (m_btnOrbit.m_hWnd && m_btnOrbit.GetCheck() != orbiting)
        m_btnOrbit.SetCheck(orbiting);
}

void C3DCtrlBar::PickCallback(int code, CgPointKV* point)
{
    CMainFrame* frame = Frame();
    if (code != kPickedCode && frame)
        frame->ResetPickMode();
    C3DSettingsDlg* settings = Settings();
    // The origin is stored before the settings open again below, so that the dialog starts with
    // it; without a point the earlier origin stays.
    if (point && pickPurpose == 2 && settings) {
        Pnt picked;
        point->getPnt(picked);
        settings->gridOrigin = picked;
    }
    // The tool is switched off before RunSettings, whose modal dialog would otherwise hold this
    // call up with the tool still active.
    if (frame)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    if (pickPurpose == 2)
        RunSettings();
    else if (g_bar)
        g_bar->SetOrbitCentre(point);
}

void C3DCtrlBar::SetOrbitCentre(CgPointKV* point)
{
    if (!point)
        return;
    NDCModel& model = CgPointsKV::DrawingModel();
    model.ClearMarkers(kOrbitMarkerClass);
    orbitCentreName = point->getName();
    if (NDCView* view = View()) {
        float px, py, pz, tx, ty, tz, w, h;
        // Reads the whole camera to change only its target: position, width and height go back as
        // they were, so the view turns towards the point without moving or zooming.
        view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
        view->SetCamera(px, py, pz, static_cast<float>(model.ModelX(point->getEasting())),
                        static_cast<float>(model.ModelY(point->getNorthing())),
                        static_cast<float>(model.ModelZ(point->getElevation())), w, h);
    }
    CKestrovaApp* app = App();
    const int bitmap = app && app->IsHD_UseLegacyBitmap() == 1 ? 3178 : 1448;
    model.InsertPointTypeMarker(point, bitmap, kOrbitMarkerClass, 0, CString(), 1);
}

namespace {

void RunSettings()
{
    C3DSettingsDlg* settings = Settings();
    C3DCtrlBar* bar = C3DCtrlBar::Current();
    if (!settings)
        return;
    const INT_PTR result = settings->DoModal();
    // OnOK has already applied the plan grid from xyGridOn; here the bar's own buttons decide, and
    // without a bar both grids go off. Cancel needs nothing more, since OnCancel redraws the plan
    // grid itself.
    if (result == IDOK) {
        settings->ApplyXYGrid(bar ? bar->GetXYGridCheck() : 0);
        settings->ApplyVerticalGrid(bar ? bar->GetVertGridCheck() : 0);
    } else if (result == 3) {
        // The result 3 is the dialog's kPickOrigin. The dialog has closed so that the map can take
        // the pick; PickCallback then sees purpose 2 and calls RunSettings again.
        C3DCtrlBar::pickPurpose = 2;
        if (CMainFrame* frame = Frame())
            frame->ActivateSelectPointTool(1, CString(CLoadStr(20012)), nullptr, &C3DCtrlBar::PickCallback, 0,
                                           nullptr);
    }
}

}  // namespace
