/*
 * Gives a dialog a small map picture: a static control that owns one graphics segment, drawn
 * through a camera of its own. PreSubclassWindow creates the segment through the map view and
 * keeps its key. The camera setters open that segment, change it and close it again, while
 * painting and dragging go back to the view to have it rendered. Methods that need the segment or
 * the view test for it first and do nothing without it, so calls before creation or after
 * DestroyWindow have no effect on the picture.
 */
#include "app/mapview/NDCControl.h"

#include <cstdio>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/XGDialog.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "os/system.h"

namespace {

// Null when the application object is not a CKestrovaApp, so callers test the result before they
// use it.
NDCView* MapView()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetNDCView() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CNDCControl, CStatic)

BEGIN_MESSAGE_MAP(CNDCControl, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDBLCLK()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CNDCControl::CNDCControl() { m_dragAnchor.InitPnt(); }

CNDCControl::~CNDCControl() { DeleteSegment(); }

// A second call keeps the existing segment, because a key already held ends the method early.
// Without a view or its model the control stays inactive and OnPaint draws nothing into it.
void CNDCControl::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    NDCView* view = MapView();
    if (!view || !view->GetModel() || m_segmentKey != nvgraphics::kNoKey)
        return;
    m_db = view->GetModel();
    m_segmentKey = view->CreateDriverWindow(this);
    m_active = m_segmentKey != nvgraphics::kNoKey ? 1 : 0;
}

BOOL CNDCControl::DestroyWindow()
{
    DeleteSegment();
    return CStatic::DestroyWindow();
}

// Runs from both DestroyWindow and the destructor. The key is reset to kNoKey at the end, so the
// second run finds nothing to delete.
void CNDCControl::DeleteSegment()
{
    if (m_segmentKey != nvgraphics::kNoKey && m_db && m_db->IsValidKey(m_segmentKey)) {
        // A segment in the database that DPDatabase returns is deleted through the DP call, one in
        // another database directly.
        if (DPDatabase() == m_db)
            DPDeleteByKey(m_segmentKey);
        else
            m_db->DeleteByKey(m_segmentKey);
    }
    m_segmentKey = nvgraphics::kNoKey;
    m_active = 0;
}

LRESULT CNDCControl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) && m_active && ::IsWindow(m_hWnd)) {
        if (NDCView* view = MapView())
            view->RedrawEverything(m_segmentKey);
        return 1;
    }
    return CStatic::DefWindowProc(message, wParam, lParam);
}

void CNDCControl::OnPaint()
{
    CPaintDC dc(this);
    NDCView* view = MapView();
    if (!m_active || !view || !::IsWindow(m_hWnd))
        return;
    CRect r;
    GetClientRect(&r);
    view->RenderSegment(dc, CSize(r.Width(), r.Height()), m_segmentKey, ::GetSysColor(COLOR_BTNFACE));
}

BOOL CNDCControl::OnEraseBkgnd(CDC* pDC)
{
    CRect box;
    pDC->GetClipBox(&box);
    pDC->FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CNDCControl::Refresh()
{
    if (m_segmentKey == nvgraphics::kNoKey || !::IsWindow(m_hWnd))
        return;
    Invalidate(TRUE);
    if (NDCView* view = MapView()) {
        view->RedrawEverything(m_segmentKey);
        view->UpdateDisplay(0);
    }
}

void CNDCControl::CenterOn(double x, double y)
{
    // The opening stands last in the condition, so an early return leaves no segment open.
    // SetViewExtents and SetPhysicalSize rely on the same order.
    if (m_segmentKey == nvgraphics::kNoKey || !m_db || !m_db->OpenSegmentByKey(m_segmentKey))
        return;
    nvgraphics::Camera c;
    // Starts from the segment's own camera where it has one, so that its other settings survive
    // the move of target and position.
    if (const auto own = m_db->OwnAttributes(m_segmentKey); own && own->camera)
        c = *own->camera;
    c.target = {x, y, 0.0};
    c.position = {x, y, -5.0};
    m_db->SetCamera(c);
    m_db->CloseSegment();
}

void CNDCControl::SetViewExtents(double x1, double x2, double y1, double y2, double margin, int stretched)
{
    if (m_segmentKey == nvgraphics::kNoKey || !m_db || !m_db->OpenSegmentByKey(m_segmentKey))
        return;
    // With x from 0 to 100 and a margin of 0.1, dx is 10 and the camera covers -10 to 110.
    const double dx = (x2 - x1) * margin, dy = (y2 - y1) * margin;
    m_db->SetCameraByVolume(stretched == 1 ? nvgraphics::Projection::Stretched : nvgraphics::Projection::Orthographic,
                            x1 - dx, x2 + dx, y1 - dy, y2 + dy);
    m_db->CloseSegment();
    // Called after CloseSegment because SetPhysicalSize opens and closes the same segment itself.
    SetPhysicalSize();
}

void CNDCControl::SetPhysicalSize()
{
    if (m_segmentKey == nvgraphics::kNoKey || !m_db || !m_db->OpenSegmentByKey(m_segmentKey))
        return;
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    char option[96];
    // A screen 1640 pixels wide gives 1640 / 41 = 40.
    std::snprintf(option, sizeof option, "physical size = (%f, %f)", width / 41.0, height / 41.0);
    m_db->SetDriverOptions(option);
    m_db->CloseSegment();
}

// On false x and y keep the caller's values. The conversion uses the current camera, so the same
// pixel gives another world point after a pan.
bool CNDCControl::WorldAt(CPoint pixel, double& x, double& y)
{
    if (!m_db || !::IsWindow(m_hWnd))
        return false;
    CRect r;
    GetClientRect(&r);
    nvgraphics::Point3 out;
    if (!m_db->ConvertCoordinates(m_segmentKey, r.Width(), r.Height(), "local pixels",
                                  {static_cast<float>(pixel.x), static_cast<float>(pixel.y), 0.0f}, "world", out))
        return false;
    x = out.x;
    y = out.y;
    return true;
}

void CNDCControl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_segmentKey != nvgraphics::kNoKey) {
        double x = 0, y = 0;
        if (WorldAt(point, x, y)) {
            m_dragAnchor.InitPnt();
            m_dragAnchor.easting = x;
            m_dragAnchor.northing = y;
            m_dragging = 1;
        }
    }
    CStatic::OnLButtonDown(nFlags, point);
}

void CNDCControl::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_dragging = 0;
    CStatic::OnLButtonUp(nFlags, point);
}

void CNDCControl::OnMouseMove(UINT nFlags, CPoint point)
{
    double x = 0, y = 0;
    if (m_segmentKey != nvgraphics::kNoKey && m_dragging == 1 && m_panEnabled == 1 && WorldAt(point, x, y)) {
        // The point grabbed at button down follows the stylus.
        const float dx = static_cast<float>(x - m_dragAnchor.easting);
        const float dy = static_cast<float>(y - m_dragAnchor.northing);
        // The anchor stays fixed in world coordinates while the camera moves against the drag.
        // With the anchor at x 100 and the stylus now over 103, dx is 3. Target and position both
        // shift by -3, which brings 100 back under the stylus and keeps the viewing direction.
        if (const auto own = m_db->OwnAttributes(m_segmentKey); own && own->camera && m_db->OpenSegmentByKey(m_segmentKey)) {
            nvgraphics::Camera c = *own->camera;
            c.target[0] -= dx;
            c.target[1] -= dy;
            c.position[0] -= dx;
            c.position[1] -= dy;
            m_db->SetCamera(c);
            m_db->CloseSegment();
            Invalidate(TRUE);
            if (NDCView* view = MapView())
                view->RedrawEverything(m_segmentKey);
        }
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CNDCControl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_segmentKey != nvgraphics::kNoKey) {
        CRect r;
        GetClientRect(&r);
        if (point.x > r.left && point.x < r.right && point.y > r.top && point.y < r.bottom) {
            auto* dialog = dynamic_cast<CXGDialog*>(GetParent());
            auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
            if (dialog && frame) {
                dialog->HideModeless();
                frame->ShowMapViewBar(1, dialog);
            }
        }
    }
    CStatic::OnLButtonDblClk(nFlags, point);
}
