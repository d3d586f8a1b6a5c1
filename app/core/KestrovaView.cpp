/*
 * Hosts the map in the program's view window: the first activation creates the map view and
 * registers it with the application, and the handlers here fetch it from there through MapView().
 * Mouse messages are turned into map events and passed to the operator currently installed, which
 * decides what a tap or drag does. The mode setters swap that operator for selecting, panning,
 * zooming or orbiting, and record the kind and selection mode from which the cursor is chosen.
 * Fitting the plan view first pushes the current camera on a small stack, so that it can be
 * brought back.
 */
#include "app/core/KestrovaView.h"

#include <new>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/staking/StakeViewDlg.h"
#include "app/mapview/NDCOpCamera.h"
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCView.h"
#include "framework/CDC.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "os/system.h"
#include "ui/CLoadStr.h"
#include "ui/InputPanel.h"

namespace {

constexpr int kCursorCross = 32515;    // IDC_CROSS
constexpr int kCursorSizeAll = 32646;  // IDC_SIZEALL
constexpr UINT IDS_HUD_PAN = 22156;
constexpr UINT IDS_HUD_MAGNIFY = 22157;
constexpr UINT IDS_HUD_BOX_PLAN = 22158;
constexpr UINT IDS_HUD_BOX = 22159;
constexpr UINT IDS_HUD_ORBIT = 22162;
// Serves both as the argument of SetStandardView and as the value GetViewMode is compared with, so
// the two must keep the same numbering.
constexpr int kStandardViewTop = 2;
constexpr int kUIModeStaking = 9;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Null until CreateMapView has registered a view, and also when the application object is of
// another type, so callers test the result before using it.
NDCView* MapView()
{
    CKestrovaApp* app = App();
    return app ? app->GetNDCView() : nullptr;
}

CMainFrame* MainFrameOrNull()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// A camera mode switched off goes back to the default operator, and one whose
// operator cannot be made leaves the current operator in place; the map view
// comes back only once the new operator is installed.
template <class Make>
NDCView* StartCameraMode(CKestrovaView& owner, int on, int kind, Make make)
{
    // Only 1 switches a mode on. The null returned here tells the setter to stop, so it does not
    // overwrite the state the default operator has just set.
    if (on != 1) {
        owner.RestoreDefaultOperator();
        return nullptr;
    }
    NDCView* view = MapView();
    if (!view)
        return nullptr;
    HBaseOperator* op = make(view);
    if (!op)
        return nullptr;
    view->ReplaceOperator(op);
    view->SetOperatorKind(kind);
    return view;
}

}  // namespace

IMPLEMENT_DYNCREATE(CKestrovaView, CView)

BEGIN_MESSAGE_MAP(CKestrovaView, CView)
ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOVE()
END_MESSAGE_MAP()

CKestrovaView::CKestrovaView() = default;

CKestrovaView::~CKestrovaView() = default;

CKestrovaDoc* CKestrovaView::GetDocument() const { return dynamic_cast<CKestrovaDoc*>(CView::GetDocument()); }

// The map view is made on the first real activation and not in the constructor. It is made before
// the base class call, so the base handling already finds it in place.
void CKestrovaView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (bActivate == 1 && m_firstActivation) {
        m_firstActivation = false;
        CreateMapView(&nvgraphics::GraphicsDatabase::Default());
    }
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CKestrovaView::CreateMapView(nvgraphics::GraphicsDatabase* model)
{
    CKestrovaApp* app = App();
    if (!app || !m_mapViewPending || app->GetNDCView())
        return;
    auto* view = new (std::nothrow) NDCView(model, L"?project", L"msw", nullptr, this, nullptr);
    if (!view)
        return;
    // Cleared only once the allocation has succeeded, so a failed attempt does not mark the map
    // view as made.
    m_mapViewPending = false;
    // Registered before Init, so code that Init reaches through MapView() finds this view.
    app->SetNDCView(view);
    view->Init();
}

// The map is drawn by the map view onto the window.
void CKestrovaView::OnDraw(CDC*)
{
    CKestrovaApp* app = App();
    if (NDCView* view = MapView(); view && app->IsAutoRedraw())
        view->UpdateDisplay(0);
}

void CKestrovaView::OnPaint()
{
    {
        // Constructing and destroying the paint DC validates the window's update region. Without
        // it Windows would keep sending WM_PAINT; the inner scope ends it before the map is drawn.
        CPaintDC dc(this);
    }
    CKestrovaApp* app = App();
    if (!app)
        return;
    if (app->GetFullScreen() == 1) {
        if (CMainFrame* frame = MainFrameOrNull()) {
            int height = ::GetSystemMetrics(SM_CYSCREEN);
            // While the input panel is up the frame gives way to it: on a screen 320 high with a
            // panel of 80, the frame becomes 240 high.
            if (SIP_GetState())
                height -= SIP_GetHeight();
            frame->MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), height, TRUE);
            frame->Invalidate();
        }
    }
    if (app->IsProjectReady() == 1) {
        if (NDCView* view = MapView(); view && app->IsAutoRedraw())
            view->UpdateDisplay(1);
    }
}

void CKestrovaView::OnSize(UINT, int, int) { OnSizeOrMove(); }

void CKestrovaView::OnMove(int, int) { OnSizeOrMove(); }

void CKestrovaView::OnSizeOrMove()
{
    CMainFrame* frame = MainFrameOrNull();
    if (frame && frame->GetStakeViewDlg() && frame->IsStakeViewShown() == 1 && ::IsWindow(frame->GetSafeHwnd())) {
        // The same string yields the same message number for every window that registers it, so
        // the number is fetched once and kept.
        static const UINT update = ::RegisterWindowMessage(L"StakeViewDlgUpdate_Message");
        // Posted, not sent, so the dialog handles it after this size or move message has been
        // dealt with.
        if (::IsWindow(frame->GetStakeViewDlg()->GetSafeHwnd()))
            frame->GetStakeViewDlg()->PostMessage(update, 0, 0);
    }
    Default();
}

// Records the cursor id for the mode in force. Returning 1 marks the message as handled, so
// default processing does not put its own cursor back; only selection mode 0 outside the camera
// modes goes to the default.
LRESULT CKestrovaView::OnSetCursor(WPARAM, LPARAM)
{
    switch (m_operatorKind) {
    case KindMagnify:
    case KindBox:
        m_cursorId = kCursorCross;
        return 1;
    case KindPan:
        m_cursorId = kCursorSizeAll;
        return 1;
    default:
        if (m_selectionMode != 0) {
            m_cursorId = kCursorCross;
            return 1;
        }
        m_cursorId = 0;
        return Default();
    }
}

// Needs a map view with an operator installed; the button and move handlers check both before
// calling. Any type other than press and move is delivered as a release.
void CKestrovaView::ForwardMouse(int type, UINT flags, CPoint point)
{
    NDCView* view = MapView();
    HBaseOperator* op = view->GetOperator();
    HEventInfo event(view);
    event.SetPoint(type, point.x, point.y, NDCView::MapMouseFlags(flags));
    switch (type) {
    case HEventInfo::LButtonDown:
        op->OnLButtonDown(event);
        break;
    case HEventInfo::MouseMove:
        op->OnMouseMove(event);
        break;
    default:
        op->OnLButtonUp(event);
        break;
    }
}

void CKestrovaView::OnLButtonDown(UINT nFlags, CPoint point)
{
    NDCView* view = MapView();
    if (!view)
        return;
    m_buttonDown = true;
    if (HBaseOperator* op = view->GetOperator()) {
        // Read before the event is forwarded, because handling the press may replace the operator.
        const int capture = op->GetCaptureFlag();
        // A negative key state means the button is down. Down before the forward and up after it
        // shows that the release was consumed while the press was being handled.
        const bool pressing = ::GetKeyState(VK_LBUTTON) < 0;
        ForwardMouse(HEventInfo::LButtonDown, nFlags, point);
        if (pressing && ::GetKeyState(VK_LBUTTON) >= 0) {
            // What the press opened (the list of the points near it) took
            // its lift: the tap is over, and the map must not keep the mouse,
            // or the next tap (on a button) would come here instead.
            if (MapView() && MapView()->GetOperator())
                ForwardMouse(HEventInfo::LButtonUp, nFlags, point);
            m_buttonDown = false;
            return;
        }
        if (capture)
            SetCapture();
        return;
    }
    CView::OnLButtonDown(nFlags, point);
}

void CKestrovaView::OnMouseMove(UINT nFlags, CPoint point)
{
    NDCView* view = MapView();
    if (!view)
        return;
    if (view->GetOperator()) {
        ForwardMouse(HEventInfo::MouseMove, nFlags, point);
        return;
    }
    Default();
}

void CKestrovaView::OnLButtonUp(UINT nFlags, CPoint point)
{
    NDCView* view = MapView();
    if (!view)
        return;
    if (HBaseOperator* op = view->GetOperator()) {
        const int capture = op->GetCaptureFlag();
        ForwardMouse(HEventInfo::LButtonUp, nFlags, point);
        if (capture)
            ::ReleaseCapture();
    } else if (m_buttonDown) {
        // Without an operator, a release gets default handling only if its press arrived here too.
        Default();
    }
    m_buttonDown = false;
}

// Modes 0 to 5 pick by aperture and 6 to 8 by area, so 7 installs the area operator. Any other
// mode is stored but leaves the installed operator alone. The mode is kept even without a map
// view, and RestoreDefaultOperator applies it later.
void CKestrovaView::SetSelectOperator(int mode)
{
    m_operatorKind = KindSelect;
    m_selectionMode = mode;
    NDCView* view = MapView();
    if (!view)
        return;
    // An operator that cannot be made leaves the previous one working.
    HBaseOperator* op = nullptr;
    if (mode >= 0 && mode <= 5)
        op = new (std::nothrow) NDCOpSelectAperture(view, mode, 0, 1);
    else if (mode >= 6 && mode <= 8)
        op = new (std::nothrow) NDCOpSelectArea(view, mode, 0, 1);
    if (op)
        view->ReplaceOperator(op);
}

void CKestrovaView::RestoreDefaultOperator()
{
    NDCView* view = MapView();
    if (!view)
        return;
    view->SetOperatorKind(NDCView::KindDefault);
    view->SetHudMessage(CString(), 1);
    // The scale bar must be computed before it is drawn, as drawing follows directly.
    view->ComputeScaleBar();
    view->DrawScaleBar();
    SetSelectOperator(m_selectionMode);
}

void CKestrovaView::SetPanMode(int on)
{
    NDCView* view = StartCameraMode(*this, on, NDCView::KindPan, [](NDCView* v) {
        return new (std::nothrow) NDCOpCameraPan(v, 0, 1);
    });
    if (!view)
        return;
    // Set only after the operator is installed, so a failed switch leaves the cursor matching the
    // operator still at work.
    m_operatorKind = KindPan;
    view->SetHudMessage(CString(CLoadStr(IDS_HUD_PAN)), 1);
}

void CKestrovaView::SetMagnifyMode(int on)
{
    NDCView* view = StartCameraMode(*this, on, NDCView::KindMagnify, [](NDCView* v) {
        return new (std::nothrow) NDCOpCameraZoom(v, 0, 1);
    });
    if (!view)
        return;
    m_operatorKind = KindMagnify;
    view->SetHudMessage(CString(CLoadStr(IDS_HUD_MAGNIFY)), 1);
}

void CKestrovaView::SetBoxMode(int on)
{
    // Filled in by the lambda while the operator is being made, then used below to choose the
    // message that fits it.
    bool plan = false;
    NDCView* view = StartCameraMode(*this, on, NDCView::KindBox, [&plan](NDCView* v) {
        // Only the plan view keeps the previous camera for the box zoom.
        plan = v->GetViewMode() == kStandardViewTop;
        return plan ? static_cast<HBaseOperator*>(new (std::nothrow) NDCOpCameraZoomBox(v, 0, 1))
                    : new (std::nothrow) HOpCameraZoomBox(v, 0, 1);
    });
    if (!view)
        return;
    m_operatorKind = KindBox;
    view->SetHudMessage(CString(CLoadStr(plan ? IDS_HUD_BOX_PLAN : IDS_HUD_BOX)), 1);
}

void CKestrovaView::SetOrbitMode(int on)
{
    NDCView* view = StartCameraMode(*this, on, NDCView::KindOrbit, [](NDCView* v) {
        return new (std::nothrow) NDCOpCameraOrbit(v, 0, 1);
    });
    if (!view)
        return;
    view->SetHudMessage(CString(CLoadStr(IDS_HUD_ORBIT)), 1);
    // Reached only with the orbit operator installed, so a failed start leaves the projection
    // unchanged.
    view->SetProjection(NDCView::ProjectionPerspective);
}

// Pushes the camera when push is 1, otherwise pops the last one and redraws. m_cameraCount is the
// index of the top entry, not a count, and a negative value means the stack is empty.
void CKestrovaView::SaveRestoreCamera(int push)
{
    NDCView* view = MapView();
    if (!view)
        return;
    if (push == 1) {
        ++m_cameraCount;
        // When full, the oldest camera is dropped. With a size of 4, an index reaching 4 moves
        // slots 1 to 3 down to 0 to 2, and the new camera goes into slot 3.
        if (m_cameraCount > kCameraStackSize - 1) {
            for (int i = 1; i < kCameraStackSize; ++i)
                for (int j = 0; j < 8; ++j)
                    m_cameraStack[i - 1][j] = m_cameraStack[i][j];
            m_cameraCount = kCameraStackSize - 1;
        }
        float* e = m_cameraStack[m_cameraCount];
        view->GetCamera(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &e[6], &e[7]);
        return;
    }
    if (m_cameraCount < 0 || m_cameraCount > kCameraStackSize - 1)
        return;
    const float* e = m_cameraStack[m_cameraCount];
    view->SetCamera(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
    view->UpdateDisplay(1);
    --m_cameraCount;
}

void CKestrovaView::FitToExtents()
{
    NDCView* view = MapView();
    if (!view)
        return;
    // The first fit pushes nothing; later ones save the camera before the projection and view
    // below replace it.
    if (m_firstFit)
        m_firstFit = false;
    else
        SaveRestoreCamera(1);
    view->SetProjection(NDCView::ProjectionOrthographic);
    view->SetStandardView(kStandardViewTop);
    view->RefreshNorthArrow();
    view->DrawTarget(1, nullptr);
    view->SetHudMessage(CString(), 1);
    view->UpdateDisplay(1);
    CMainFrame* frame = MainFrameOrNull();
    // In staking mode selection mode 2 is installed and also stored, so a later
    // RestoreDefaultOperator returns to 2 and not to the mode used before.
    if (frame && frame->GetUIMode() == kUIModeStaking)
        SetSelectOperator(2);
    else
        RestoreDefaultOperator();
}

// A null is ignored, so the last picked object stays and cannot be cleared through this call.
void CKestrovaView::SetPickedObject(void* object)
{
    if (object)
        m_pickedObject = object;
}

// Copies the coordinates, so the caller's point need not outlive the call; a null keeps the
// previous tap.
void CKestrovaView::SetTapPoint(const CPoint* point)
{
    if (point)
        m_tapPoint = *point;
}
