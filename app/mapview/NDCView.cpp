/*
 * Draws and steers one map view over a shared graphics database: camera, fit and zoom, heads-up
 * display, tracked target, and picking. The scene's camera lives in the database and m_camera is a
 * working copy, so a change runs LoadCamera, edits the fields, then StoreCamera; projection and
 * picking read the copy as it was last loaded. Init opens the segments and saves their keys, which
 * the drawing methods later reopen by key. A tracked position flows from UpdateTrackedPosition
 * through DrawTarget to UpdateDisplay. Screen drawing is serialised by a named mutex, and the
 * record of fitted fields by a separate lock.
 */
#include "app/mapview/NDCView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mapview/DPStore.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCViewFrames.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "core/sync.h"
#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "framework/session.h"

namespace {

constexpr double kDegToRad = 0.01745329251994;
// Kept short because a redraw request that cannot get the lock in this time is dropped, not
// queued.
constexpr DWORD kUpdateLockWaitMs = 10;
// A tracked position closer than this to the last one (each coordinate, job
// units) redraws nothing.
constexpr double kTrackThreshold = 0.001;
// Room Fit leaves round the scene, design pixels: a point's name (the map
// font's 9 pixels and its gap above the mark; a few characters to its right)
// and half a mark on the other sides.
constexpr int kFitLabelHeight = 18;
constexpr int kFitLabelWidth = 40;
constexpr int kFitSideRoom = 8;

// Camera arithmetic runs in double although NDCCamera holds floats; results are narrowed when they
// are written back.
struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back as zero instead of dividing by zero. Callers test Length(...) == 0 on
// the result to detect a missing direction and put a default in its place.
Vec Normalised(const Vec& a)
{
    const double l = Length(a);
    return l > 0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0, 0, 0};
}
Vec FromFloats(const float* f) { return {f[0], f[1], f[2]}; }

// Null when no application object exists or it is of another class, so callers carry their own
// fallback values for colours, instrument type and desktop mode.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The camera's screen axes: right and up, both unit and perpendicular to the
// viewing direction; a degenerate up vector is replaced by one that works.
void ScreenAxes(const NDCCamera& c, Vec& forward, Vec& right, Vec& up)
{
    forward = Normalised(Sub(FromFloats(c.target), FromFloats(c.position)));
    if (Length(forward) == 0)
        forward = {0, 0, -1};
    Vec u = FromFloats(c.up);
    right = Normalised(Cross(forward, u));
    if (Length(right) == 0) {
        // Reached when up is zero or parallel to the viewing direction. The axis chosen must not
        // itself be parallel to forward: looking straight down, forward is (0,0,-1), |z| is 1, so
        // y is taken and gives right = (1,0,0) and up = (0,1,0).
        u = std::fabs(forward.z) < 0.9 ? Vec{0, 0, 1} : Vec{0, 1, 0};
        right = Normalised(Cross(forward, u));
    }
    up = Cross(right, forward);
}

// The window size each view's camera field was last shaped to, so a resize
// keeps the ground size of a pixel; and whether the field is Fit's, untouched
// since, so a resize keeps all of it in sight instead. The tracking thread
// draws too.
struct CameraFrame {
    CSize size;
    bool fitted = false;
};
// Guards the map and the entries in it. It is not recursive, so no method may call LoadCamera or
// StoreCamera while holding it.
std::mutex g_cameraFramesLock;
// Entries are created by LoadCamera and FitScene; MarkPixelRead and StoreCamera look one up
// without creating it. The view pointer serves as a key and is not dereferenced.
std::map<const NDCView*, CameraFrame>& CameraFrames()
{
    static std::map<const NDCView*, CameraFrame> frames;
    return frames;
}

}  // namespace

// Drops Fit's claim on the view's field, so the next resize keeps the ground size of a pixel
// rather than the whole field in sight. A view that has no entry yet is left without one.
void kv::mapview::MarkPixelRead(const NDCView* view)
{
    std::lock_guard<std::mutex> lock(g_cameraFramesLock);
    if (const auto it = CameraFrames().find(view); it != CameraFrames().end())
        it->second.fitted = false;
}

// A null alias falls back to "?project" and a null driver to an empty string. The window handle is
// kept rather than the CWnd pointer, because GetWindow can ask the system whether a handle still
// exists.
NDCView::NDCView(nvgraphics::GraphicsDatabase* model, const wchar_t* alias, const wchar_t* driver, const wchar_t*,
                 CWnd* window, void*)
    : m_model(model), m_alias(alias ? alias : L"?project"), m_driver(driver ? driver : L""),
      m_hwnd(window ? window->GetSafeHwnd() : nullptr)
{
    // The mutex is named, so views creating it under this name share one kernel object and do not
    // draw at the same moment. Windows lets the owning thread take it again, with one release
    // needed for each successful wait.
    m_updateMutex = ::CreateMutex(nullptr, FALSE, L"MutexToProtectUpdate");
    // Only the desktop build has the drawing speed to animate a zoom.
    CKestrovaApp* app = App();
    m_smoothTransition = app && app->IsDesktop() ? 1 : 0;
}

NDCView::~NDCView()
{
    {
        // Without this, a later view allocated at the same address would inherit this one's size
        // and Fit mark.
        std::lock_guard<std::mutex> lock(g_cameraFramesLock);
        CameraFrames().erase(this);
    }
    m_operator.reset();
    ReleaseTemporaryPoints();
    if (m_updateMutex)
        ::CloseHandle(m_updateMutex);
}

// Builds the segment tree once the database is known; without a database it does nothing. The
// order matters: the scene key must be set before StoreCamera, the work area key before
// BuildWorkareaSegments, and the HUD key before the north arrow is drawn at the end.
void NDCView::Init()
{
    if (!m_model)
        return;
    CKestrovaApp* app = App();
    const int lineColour = app ? app->GetMapForeground() : 0;
    const int windowColour = app ? app->GetMapBackground() : 255;
    m_model->SetErrorHandler(&NDCView::ErrorHandler);
    RegisterDrawCallbacks();
    // Exact coordinates are kept for the graphics this view shows.
    DPSetDatabase(m_model);
    LoadColourMap(1);

    // The view segment: the driver window's top segment.
    if (m_model->OpenSegment("/driver/msw/window0") != nvgraphics::kNoKey) {
        m_model->SetSystemOptions("font directory = windows");
        m_model->SetHeuristics("related selection limit=5");
        m_model->SetHandedness("right");
        m_model->SetDriverOptions("selection proximity=0." + std::to_string(AppScaleX(15)));
        const CSize screen = GetWindowSize();
        char size[96];
        std::snprintf(size, sizeof size, "physical size = (%f, %f)", screen.cx / 41.0, screen.cy / 41.0);
        m_model->SetDriverOptions(size);
        m_model->SetDriverOptions("no double-buffering, debug=80, disable input");
        m_model->SetRenderingOptions("no lighting interpolation, hsra = software z buffer, technology = sfb");
        m_model->SetHeuristics("no backplane culls, no concave polygons, hidden surfaces=on");
        m_model->SetVisibility("lines=on, faces=on, text=on, edges=on, markers=on");
        m_model->SetColourByIndex("windows", windowColour);
        m_model->SetColourByIndex("lines,edges,markers,text", lineColour);
        m_model->SetSelectability("everything=off,geometry=on");
        // OpenKey returns the key of the segment open at this moment, so it has to be read before
        // the close.
        m_viewKey = m_model->OpenKey();
        m_model->CloseSegment();
    }

    // The scene segment stays open while the work area, HUD and model segments are opened by
    // relative name, which places them under it. The second of the two closes after the model
    // segment is the one that ends it.
    m_sceneKey = m_model->OpenSegment(m_alias.GetString());
    if (m_sceneKey == nvgraphics::kNoKey)
        return;
    m_model->SetColour("ambient=white");
    // The defaults are written to the database at once, because LoadCamera takes its values from
    // there and leaves m_camera alone when the scene has no camera of its own.
    m_camera = NDCCamera{};
    StoreCamera();
    m_model->SetRenderingOptions("no color interpolation, no color index interpolation");
    m_model->SetVisibility("lights=off, markers=on, faces=on, edges=on, lines=on, text=on, images=on");
    m_model->SetSelectability("everything = off");
    m_workareaKey = m_model->OpenSegment("workarea");
    m_model->CloseSegment();
    BuildWorkareaSegments();
    m_hudKey = m_model->OpenSegment("hud");
    if (m_hudKey != nvgraphics::kNoKey) {
        m_model->SetHandedness("left");
        // The HUD has its own stretched field from -1 to 1 on both axes, so its contents keep
        // their relative place in a window of whatever shape. The scale bar and the north arrow
        // are laid out in these units.
        m_model->SetCameraByVolume(nvgraphics::Projection::Stretched, -1, 1, -1, 1);
        m_model->SetSelectability("everything=off");
        m_model->SetVisibility("text=on,faces=on,lines=on,edges=on,markers=on,images=on");
        m_model->StyleSegment("?style library/hudfont");
        m_model->SetColourByIndex("text", lineColour);
        m_model->SetColourByIndex("geometry", lineColour);
        m_model->CloseSegment();
    }
    m_modelKey = m_model->OpenSegment("model");
    m_model->CloseSegment();
    m_model->CloseSegment();

    // The window-space segment, for rubber bands.
    m_windowSpaceKey = m_model->OpenSegment("/driver/msw/window0/windowspace");
    if (m_windowSpaceKey != nvgraphics::kNoKey) {
        m_model->SetColourByIndex("geometry", app && app->GetMapColourScheme() == 2 ? 5 : 2);
        m_model->SetMarkerSymbol("+");
        m_model->CloseSegment();
    }
    m_sectionKey = m_model->OpenSegment("?include library/section");
    if (m_sectionKey != nvgraphics::kNoKey) {
        m_model->StyleSegment("?style library/mapfont");
        m_model->SetColourByIndex("geometry", 5);
        m_model->CloseSegment();
    }
    m_modelColours = 1;
    if (m_model->OpenSegmentByKey(m_modelKey)) {
        m_model->UnSetColour();
        m_model->CloseSegment();
    }
    // Comes last since it draws into the HUD segment and, in the plan view, turns the scene
    // camera; both have to exist by now.
    RefreshNorthArrow();
}

void NDCView::ErrorHandler(const nvgraphics::Error&)
{
    // The map shows and logs nothing; drawing goes on.
}

// Empties and refills the work area segment. Init calls it for the first build and ResetTarget for
// a fresh start, so it must bear being run again. The orientation and target keys are read anew
// each time because the flush comes first, and the target starts hidden.
void NDCView::BuildWorkareaSegments()
{
    if (!m_model || !m_model->OpenSegmentByKey(m_workareaKey))
        return;
    DPFlushContents(".", "everything");
    CKestrovaApp* app = App();
    m_model->StyleSegment("?style library/mapfont");
    m_model->SetTextAlignment("<v");
    m_model->SetColourByIndex("geometry", 5);
    m_model->SetColourByIndex("text", app ? app->GetMapForeground() : 0);
    m_model->SetMarkerSymbol("()");
    m_model->SetMarkerSize((app && app->IsDesktop() ? 0.2 : 0.5) * AppScaleY(1000) / 1000.0);
    m_model->SetVisibility("text=off");
    m_orientationKey = m_model->OpenSegment("orientation");
    m_model->CloseSegment();
    m_targetKey = m_model->OpenSegment("target");
    m_model->SetVisibility("off");
    m_model->SetColourByIndex("geometry", 5);
    // A unit arrow along +y; the target scales and turns it.
    if (m_model->OpenSegment("arrow") != nvgraphics::kNoKey) {
        // The face list is a point count followed by that many indices, here one triangle of
        // points 0, 1 and 2. The heights -0.5, -0.5 and 1 average to zero, so the origin is the
        // triangle's centre and DrawTarget turns it about its middle.
        m_model->InsertShell({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 1, 0}}, {3, 0, 1, 2});
        m_model->CloseSegment();
    }
    m_model->CloseSegment();
    m_model->CloseSegment();
}

// Copies the scene's camera into m_camera, then fits its field to the window. Though const, it can
// write to the database: a field of the wrong shape is stored back reshaped. When the scene has no
// camera of its own, m_camera stays as it was.
void NDCView::LoadCamera() const
{
    if (!m_model || m_sceneKey == nvgraphics::kNoKey)
        return;
    const auto own = m_model->OwnAttributes(m_sceneKey);
    if (!own || !own->camera)
        return;
    const nvgraphics::Camera& c = *own->camera;
    for (int i = 0; i < 3; ++i) {
        m_camera.position[i] = static_cast<float>(c.position[static_cast<std::size_t>(i)]);
        m_camera.target[i] = static_cast<float>(c.target[static_cast<std::size_t>(i)]);
        m_camera.up[i] = static_cast<float>(c.up[static_cast<std::size_t>(i)]);
    }
    m_camera.width = static_cast<float>(c.width);
    m_camera.height = static_cast<float>(c.height);
    m_camera.projection = c.projection == nvgraphics::Projection::Perspective ? ProjectionPerspective
                          : c.projection == nvgraphics::Projection::Stretched ? ProjectionStretched
                                                                                : ProjectionOrthographic;

    // The field takes the window's shape: one ground size a pixel in x and
    // y, round the same centre. After a resize the ground size a pixel stays
    // as it was; a field of another shape (set before the window was known,
    // or a zoom box) is widened to the window's shape, so all of it stays in
    // sight. The scene camera, which selection and the other readers of the
    // scene project by, takes the same shape.
    // A stretched camera fills whatever window it is given, by intent.
    if (m_camera.projection == ProjectionStretched || !(c.width > 0) || !(c.height > 0) || !std::isfinite(c.width) ||
        !std::isfinite(c.height))
        return;
    // No window yet (or one shrunk to nothing): no shape to follow.
    if ((m_renderSize.cx <= 0 || m_renderSize.cy <= 0) && !GetWindow())
        return;
    // GetWindowSize answers 1 by 1 when it has no usable size, so anything that small is treated
    // as no shape at all and is not recorded in the frame.
    const CSize now = GetWindowSize();
    if (now.cx <= 1 || now.cy <= 1)
        return;
    // With no earlier size on record the present one stands in for it, so a first call widens the
    // field to the window's shape without treating it as a resize.
    CSize before = now;
    bool fitted = false;
    {
        std::lock_guard<std::mutex> lock(g_cameraFramesLock);
        CameraFrame& frame = CameraFrames()[this];
        if (frame.size.cx > 1 && frame.size.cy > 1)
            before = frame.size;
        fitted = frame.fitted;
        // Recorded even when the field turns out to need no change, so that the next resize is
        // measured from this size.
        frame.size = now;
    }
    // A 200 by 100 field in a 200 by 100 window has one unit a pixel. If the window shrinks to 100
    // by 100, a fitted field takes max(200/100, 100/100) = 2 and becomes 200 by 200, still showing
    // everything; another keeps max(200/200, 100/100) = 1 and becomes 100 by 100.
    const double perPixel =
        fitted ? std::max(c.width / now.cx, c.height / now.cy) : std::max(c.width / before.cx, c.height / before.cy);
    const double width = perPixel * now.cx, height = perPixel * now.cy;
    // The tolerance is relative, so rounding in the division and multiplication above does not
    // cause a database write on each load.
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b)); };
    if (same(width, c.width) && same(height, c.height))
        return;
    // Starts from the database's own camera in double precision, so position, target and up are
    // not rounded through the floats of m_camera.
    nvgraphics::Camera shaped = c;
    shaped.width = width;
    shaped.height = height;
    m_camera.width = static_cast<float>(width);
    m_camera.height = static_cast<float>(height);
    if (m_model->OpenSegmentByKey(m_sceneKey)) {
        m_model->SetCamera(shaped);
        m_model->CloseSegment();
    }
}

// Writes m_camera to the scene after repairing values the graphics could not use. The repairs go
// into the camera stored, not into m_camera itself. It compares with the camera still in the
// database to decide whether Fit's mark survives, so that comparison has to run before SetCamera.
void NDCView::StoreCamera()
{
    if (!m_model || m_sceneKey == nvgraphics::kNoKey)
        return;
    // A field moved or sized is no longer Fit's; one only turned (a standard
    // view, a rotated plan) still is.
    {
        const auto own = m_model->OwnAttributes(m_sceneKey);
        const nvgraphics::Camera* was = own && own->camera ? &*own->camera : nullptr;
        // Loose enough to absorb the rounding between the stored doubles and the floats here:
        // values up to 1 may differ by 0.00001, a value of 1000 by 0.01.
        const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(a)); };
        // Position and up are left out of the test on purpose of turning: SetStandardView and
        // SetMapRotation change those while target and size stay, and the field still counts as
        // fitted.
        const bool kept = was && same(was->width, m_camera.width) && same(was->height, m_camera.height) &&
                          same(was->target[0], m_camera.target[0]) && same(was->target[1], m_camera.target[1]) &&
                          same(was->target[2], m_camera.target[2]);
        std::lock_guard<std::mutex> lock(g_cameraFramesLock);
        if (const auto it = CameraFrames().find(this); it != CameraFrames().end() && !kept)
            it->second.fitted = false;
    }
    if (!m_model->OpenSegmentByKey(m_sceneKey))
        return;
    nvgraphics::Camera c;
    Vec forward, right, up;
    // The graphics keep only cameras with a usable up vector.
    ScreenAxes(m_camera, forward, right, up);
    for (std::size_t i = 0; i < 3; ++i) {
        c.position[i] = m_camera.position[i];
        c.target[i] = m_camera.target[i];
    }
    // The caller's up vector is kept as given when it is not parallel to the viewing direction;
    // otherwise the perpendicular one from ScreenAxes replaces it.
    const Vec given = FromFloats(m_camera.up);
    c.up = Length(Cross(forward, given)) > 0 ? std::array<double, 3>{given.x, given.y, given.z}
                                             : std::array<double, 3>{up.x, up.y, up.z};
    // An eye standing on its target gives no viewing direction. Lifting it one unit makes the
    // camera look down -z, the same direction ScreenAxes assumes in that case.
    if (Length(Sub(FromFloats(m_camera.target), FromFloats(m_camera.position))) == 0)
        c.position[2] = c.target[2] + 1.0;
    c.width = m_camera.width > 0 && std::isfinite(m_camera.width) ? m_camera.width : 1.0;
    c.height = m_camera.height > 0 && std::isfinite(m_camera.height) ? m_camera.height : 1.0;
    c.projection = m_camera.projection == ProjectionPerspective ? nvgraphics::Projection::Perspective
                   : m_camera.projection == ProjectionStretched ? nvgraphics::Projection::Stretched
                                                                : nvgraphics::Projection::Orthographic;
    m_model->SetCamera(c);
    m_model->CloseSegment();
}

CWnd* NDCView::GetWindow() const
{
    // The view window may be destroyed before this view (at shut-down).
    return m_hwnd && ::IsWindow(m_hwnd) ? CWnd::FromHandle(m_hwnd) : nullptr;
}

// A render size, when set, wins over the real window. The answer is at least 1 in both directions,
// so callers may divide by it; 1 by 1 also stands for a missing window.
CSize NDCView::GetWindowSize() const
{
    if (m_renderSize.cx > 0 && m_renderSize.cy > 0)
        return m_renderSize;
    CWnd* window = GetWindow();
    if (!window)
        return CSize(1, 1);
    CRect r;
    window->GetClientRect(&r);
    return CSize(std::max(1, static_cast<int>(r.Width())), std::max(1, static_cast<int>(r.Height())));
}

double NDCView::AspectRatio() const
{
    const CSize s = GetWindowSize();
    return s.cy > 0 ? static_cast<double>(s.cx) / s.cy : 1.0;
}

// Having an operator is not enough: a button must also be held in it and an operator code be
// active.
bool NDCView::IsDragging() const { return ActiveOperatorCode != 0 && m_operator && m_operator->IsButtonDown(); }

// Redraws the whole map. A request is dropped, not postponed, when automatic redraw is off, the
// session is ending, the window is gone or the lock is busy. Bit 0 of flags asks for the scale
// bar, which also needs the application's own setting.
void NDCView::UpdateDisplay(int flags)
{
    CKestrovaApp* app = App();
    if (!app || !app->IsAutoRedraw())
        return;
    // A map of a million points takes a second or more to draw: the end of
    // the session waits for the work it stopped to come back to the message
    // loop, and a window about to go is not drawn again on the way.
    if (kv::ui::session_ending())
        return;
    CWnd* window = GetWindow();
    if (!window)
        return;
    // Another thread drawing: this request is covered by its redraw.
    if (m_updateMutex) {
        // An abandoned mutex still passes to the waiting thread, so that result counts as success
        // and must be released like the other. A timeout gives no ownership and must not reach
        // ReleaseMutex.
        const DWORD wait = ::WaitForSingleObject(m_updateMutex, kUpdateLockWaitMs);
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0)
            return;
    }
    // The stake bar's guidance, once its start timer asked for it.
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    if (CStakeBar* bar = frame ? frame->GetStakeBar() : nullptr; bar && bar->GetGuidanceRefresh() == 1)
        bar->DrawGuidance(0);
    {
        // The inner scope gives the device context back before the mutex is released and another
        // thread may begin drawing.
        CClientDC dc(window);
        Draw(dc, (flags & 1) && app->m_scaleBar, IsDragging());
    }
    ++m_redrawCount;
    if (m_updateMutex)
        ::ReleaseMutex(m_updateMutex);
}

// Redraws near the given places when DrawAround can manage it, and the whole map when it returns
// false. It uses the same lock as UpdateDisplay, and a busy lock drops the request here too.
void NDCView::UpdateDisplayAround(const std::vector<nvgraphics::Point3>& places, bool together)
{
    CKestrovaApp* app = App();
    if (!app || !app->IsAutoRedraw())
        return;
    CWnd* window = GetWindow();
    if (!window)
        return;
    // A drag needs the full redraw with its dragging flag. It is handed over before the lock is
    // taken, since UpdateDisplay does its own locking.
    if (IsDragging()) {
        UpdateDisplay(0);
        return;
    }
    if (m_updateMutex) {
        const DWORD wait = ::WaitForSingleObject(m_updateMutex, kUpdateLockWaitMs);
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0)
            return;
    }
    {
        CClientDC dc(window);
        if (!DrawAround(dc, places, together))
            Draw(dc, 0);
    }
    ++m_redrawCount;
    if (m_updateMutex)
        ::ReleaseMutex(m_updateMutex);
}

// Finds the point's offset from the target along the screen axes and scales field units to pixels.
// With a field 200 wide in a 400 pixel window, a point 50 units right of the target lands at 200 +
// 50 * 400 / 200 = 300. It uses m_camera as last loaded, and out is written only on success.
bool NDCView::ProjectToWindow(const nvgraphics::Point3& p, CPoint& out) const
{
    Vec forward, right, up;
    ScreenAxes(m_camera, forward, right, up);
    const Vec target = FromFloats(m_camera.target);
    const Vec position = FromFloats(m_camera.position);
    const Vec pt{p.x, p.y, p.z};
    Vec d = Sub(pt, target);
    double scale = 1.0;
    if (m_camera.projection == ProjectionPerspective) {
        const double depth = Dot(Sub(pt, position), forward);
        const double focus = Length(Sub(target, position));
        // A point level with the eye or behind it has no place on the screen, and dividing by its
        // depth would mirror it or blow it up.
        if (depth <= 1e-9)
            return false;
        // At the target's depth the scale is 1, so the field's width and height hold there; a
        // point twice as far from the eye shows at half the offset.
        scale = focus / depth;
    }
    const CSize s = GetWindowSize();
    const double w = m_camera.width > 0 ? m_camera.width : 1.0;
    const double h = m_camera.height > 0 ? m_camera.height : 1.0;
    const double sx = Dot(d, right) * scale;
    const double sy = Dot(d, up) * scale;
    const double px = s.cx / 2.0 + sx * s.cx / w;
    const double py = s.cy / 2.0 - sy * s.cy / h;
    // The bound keeps the rounded values well inside the range of an int.
    if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 1e7 || std::fabs(py) > 1e7)
        return false;
    out = CPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
    return true;
}

// Gives ProjectToWindow's result as two rows of coefficients, so a pixel coordinate is three
// products plus a constant. This works for parallel projections, stretched ones included;
// perspective divides by a depth that differs from point to point, so it is refused. Unlike
// ProjectToWindow, the rows neither round nor check range.
bool NDCView::WindowMapOf(nvgraphics::WindowMap& map) const
{
    if (m_camera.projection == ProjectionPerspective)
        return false;
    Vec forward, right, up;
    ScreenAxes(m_camera, forward, right, up);
    const Vec target = FromFloats(m_camera.target);
    const CSize s = GetWindowSize();
    const double w = m_camera.width > 0 ? m_camera.width : 1.0;
    const double h = m_camera.height > 0 ? m_camera.height : 1.0;
    const double kx = s.cx / w, ky = s.cy / h;
    const double r[3] = {right.x, right.y, right.z}, u[3] = {up.x, up.y, up.z};
    for (int i = 0; i < 3; ++i) {
        map.x[i] = r[i] * kx;
        map.y[i] = -u[i] * ky;
    }
    // The constants place the target at the window's middle. Pixel y grows downwards, which is why
    // the up terms have the opposite signs to those for x.
    map.x[3] = s.cx / 2.0 - Dot(target, right) * kx;
    map.y[3] = s.cy / 2.0 + Dot(target, up) * ky;
    return true;
}

// The inverse of ProjectToWindow for points in the plane through the target, square to the viewing
// direction; a pixel alone cannot tell the depth. Pixel 300 in a 400 pixel window over a field 200
// wide gives (300 - 200) * 200 / 400 = 50 units right of the target.
nvgraphics::Point3 NDCView::WindowToModel(CPoint pixel) const
{
    Vec forward, right, up;
    ScreenAxes(m_camera, forward, right, up);
    const CSize s = GetWindowSize();
    const double sx = (pixel.x - s.cx / 2.0) * m_camera.width / s.cx;
    const double sy = (s.cy / 2.0 - pixel.y) * m_camera.height / s.cy;
    const Vec t = FromFloats(m_camera.target);
    return {static_cast<float>(t.x + sx * right.x + sy * up.x), static_cast<float>(t.y + sx * right.y + sy * up.y),
            static_cast<float>(t.z + sx * right.z + sy * up.z)};
}

// The view takes ownership of op and lets go of the operator it held before; null leaves it with
// none.
void NDCView::ReplaceOperator(HBaseOperator* op) { m_operator.reset(op); }

// Turns the Windows MK_ button and key bits into the operators' own flags. The result is built
// separately because the two sets overlap: 0x10 is the middle button coming in and the left button
// going out. Left with shift, 0x05, becomes 0x14.
UINT NDCView::MapMouseFlags(UINT keyFlags)
{
    UINT out = 0;
    if (keyFlags & 0x01)
        out |= 0x10;  // left button
    if (keyFlags & 0x02)
        out |= 0x40;  // right button
    if (keyFlags & 0x10)
        out |= 0x20;  // middle button
    if (keyFlags & 0x04)
        out |= 0x04;  // shift
    if (keyFlags & 0x08)
        out |= 0x02;  // control
    return out;
}

// Mode 0 sets the lasting message as well as the one shown. Mode 1 shows a passing message, and an
// empty text brings the lasting one back. Other modes show the text as given, even when empty, and
// leave the lasting one alone.
void NDCView::SetHudMessage(const CString& text, int mode)
{
    if (mode == 0) {
        m_persistentHud = text;
        m_hudMessage = text;
    } else if (mode == 1) {
        m_hudMessage = text.IsEmpty() ? m_persistentHud : text;
    } else {
        m_hudMessage = text;
    }
    UpdateDisplay(0);
}

// Empties what was drawn in the HUD segment. The message strings kept by SetHudMessage are not
// touched.
void NDCView::ClearHud()
{
    if (m_model && m_model->IsValidKey(m_hudKey) && m_model->OpenSegmentByKey(m_hudKey)) {
        DPFlushContents(".", "text,geometry");
        m_model->CloseSegment();
    }
    UpdateDisplay(0);
}

// Adapts the map to the instrument type: orientation graphics show for total stations, and the
// lasting HUD message is cleared for the types DrawTarget treats as receivers. The old target is
// dropped in either case, as its position came from before the connection.
void NDCView::OnInstrumentConnected()
{
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    const bool totalStation = type == 2 || type == 3 || type == 256;
    if (type == 4 || type == 16 || type == 32)
        SetHudMessage(CString(), 0);
    if (m_model && m_model->OpenSegmentByKey(m_orientationKey)) {
        m_model->SetVisibility(totalStation ? "everything=on" : "everything=off");
        m_model->CloseSegment();
    }
    ClearTargetArrow();
}

// Rounds e up to a whole number of round steps: 0.37 gives 0.4, 3.7 gives 4, 37 gives 40 and 370
// gives 400. decimals may be null; otherwise it receives the places the label needs. For zero,
// negative or non-finite input the length is 0 and decimals is not written.
double NDCView::ScaleBarLength(double e, int* decimals)
{
    int places = 0;
    double step;
    if (!(e > 0) || !std::isfinite(e))
        return 0.0;
    if (e < 1) {
        // For 0.37 the logarithm's floor is -1, giving a step of 0.1 and one decimal place.
        const double power = std::floor(std::log10(e));
        step = std::pow(10.0, power);
        places = static_cast<int>(std::fabs(power));
    } else if (e < 10) {
        step = 2;
    } else if (e < 100) {
        step = 10;
    } else {
        // The step is half the leading power of ten: for 370 it is 5 * 10 = 50, and 7.4 steps
        // round up to 8.
        step = 5 * std::pow(10.0, std::floor(std::log10(e)) - 1);
    }
    // Rounded through the step's decimals, so 0.37 / 0.1 does not become
    // 3.7000000000000006 and grow a step.
    const double steps = std::ceil(std::round(e / step * 1e9) / 1e9);
    const double length = steps * step;
    // 0.95 rounds up to ten steps of 0.1, and the label should then read 1, not 1.0.
    if (e < 1 && length == 1.0)
        places = 0;
    if (decimals)
        *decimals = places;
    return length;
}

// Builds the bar in the HUD segment and keeps its label, length and pixel position for
// DrawScaleBar. The camera is loaded first so that the width already matches the window. Clearing
// the results up front means a view without a bar reports an empty label, not the previous one.
void NDCView::ComputeScaleBar()
{
    LoadCamera();
    const CSize s = GetWindowSize();
    m_scaleLabel.Empty();
    m_scaleLength = 0;
    m_scalePixels = 0;
    m_scaleLabelX = 0;
    const bool haveHud = m_model && m_model->IsValidKey(m_hudKey);
    nvgraphics::Key bar = nvgraphics::kNoKey;
    if (haveHud && m_model->OpenSegmentByKey(m_hudKey)) {
        bar = m_model->OpenSegment("scalebar");
        if (bar != nvgraphics::kNoKey) {
            // The segment is reused between calls, so the old bar has to go before a new one is
            // inserted.
            m_model->FlushContents(bar, "everything");
            m_model->SetColourByIndex("geometry", 5);
            CKestrovaApp* app = App();
            m_model->SetLineWeight(AppScaleY(app && app->IsDesktop() ? 4 : 2));
        }
    }
    // World units per window unit: the field spans the window's -1..1.
    const double a = m_camera.width / 2.0;
    // The bar covers at least 0.35 of half the field before rounding up. A field 200 wide gives a
    // = 100 and e = 35, which becomes a bar of 40 units.
    const double e = 0.35 * a;
    int decimals = 0;
    // Only view mode 2, the plan, gets a bar; a length of zero skips the rest.
    const double length = m_viewMode == 2 ? ScaleBarLength(e, &decimals) : 0.0;
    if (length > 0 && a > 0) {
        CKestrovaApp* app = App();
        const double y = app && app->IsDesktop() ? -0.97 : -0.95;
        // The right end is fixed and the bar grows leftwards. For 40 units with a = 100 the left
        // end is 0.95 - 0.4 = 0.55.
        const double x0 = 0.95, x1 = 0.95 - length / a;
        if (bar != nvgraphics::kNoKey) {
            if (NDCModel* model = NDCModel::Get(); model && model->GetDatabase() == m_model)
                model->InsertPatternLineXYZ(x0, y, -1000.0, x1, y, -1000.0, 5, 0, 0);
            else
                m_model->InsertPolyline({{static_cast<float>(x0), static_cast<float>(y), -1000.0f},
                                         {static_cast<float>(x1), static_cast<float>(y), -1000.0f}});
        }
        m_scaleLength = length;
        // HUD units become pixels by half the window's width, as the field is 2 units across. In a
        // 400 pixel window the bar above is 80 pixels long and its middle, at 0.75, is at pixel
        // 350.
        m_scalePixels = static_cast<int>(std::lround(length / a * s.cx / 2.0));
        // The bar's middle in window pixels.
        m_scaleLabelX = static_cast<int>(((x0 + x1) / 2.0 + 1.0) / 2.0 * s.cx);
        wchar_t text[64];
        std::swprintf(text, 64, L"%.*f", decimals, length);
        m_scaleLabel = text;
    }
    if (bar != nvgraphics::kNoKey)
        m_model->CloseSegment();
    // Also covers the case where the HUD opened but the bar's segment did not. Asking for the open
    // key first avoids closing a segment that belongs to the caller.
    if (haveHud && m_model->OpenKey() == m_hudKey)
        m_model->CloseSegment();
}

void NDCView::DrawScaleBar(CString* label, int* x)
{
    ComputeScaleBar();
    if (label && x) {
        *label = m_scaleLabel;
        *x = m_scaleLabelX;
    }
}

// The pointers must all be valid, as none is checked. Since it goes through LoadCamera, the width
// and height returned already have the window's shape.
void NDCView::GetCamera(float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* w, float* h) const
{
    LoadCamera();
    *px = m_camera.position[0];
    *py = m_camera.position[1];
    *pz = m_camera.position[2];
    *tx = m_camera.target[0];
    *ty = m_camera.target[1];
    *tz = m_camera.target[2];
    *w = m_camera.width;
    *h = m_camera.height;
}

void NDCView::SetCamera(float px, float py, float pz, float tx, float ty, float tz, float w, float h)
{
    // Loading first keeps the up vector and the projection, which the parameters do not carry.
    LoadCamera();
    m_camera.position[0] = px;
    m_camera.position[1] = py;
    m_camera.position[2] = pz;
    m_camera.target[0] = tx;
    m_camera.target[1] = ty;
    m_camera.target[2] = tz;
    m_camera.width = w;
    m_camera.height = h;
    StoreCamera();
}

void NDCView::SetProjection(int mode)
{
    if (mode != ProjectionPerspective && mode != ProjectionOrthographic && mode != ProjectionStretched)
        return;
    LoadCamera();
    m_camera.projection = mode;
    StoreCamera();
}

// Frames the scene's x and y extent while keeping the viewing direction. centre, if given, gets
// the middle of the extent with z as 0, and is filled even when the camera is then left alone. An
// empty scene changes nothing.
void NDCView::FitScene(double* centre)
{
    if (!m_model || m_sceneKey == nvgraphics::kNoKey)
        return;
    LoadCamera();
    nvgraphics::Point3 lo, hi;
    const bool any = m_model->ComputeCircumcuboid(m_sceneKey, lo, hi);
    if (!any)
        return;
    double x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
    double y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
    const double w = x1 - x0, h = y1 - y0;
    // A tiny scene (a point or two) is framed with room around it.
    const double s = (w <= 2.0 && h <= 2.0) ? 500.0 : 1.0;
    const double mx = 0.05 * w * s, my = 0.05 * h * s;
    x0 -= mx;
    x1 += mx;
    y0 -= my;
    y1 += my;
    const double bw = x1 - x0, bh = y1 - y0;
    const double d = std::sqrt(bw * bw + bh * bh);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    if (centre) {
        centre[0] = cx;
        centre[1] = cy;
        centre[2] = 0;
    }
    // A lone point has no extent even after the margin, since the margin is a share of it, so
    // there is no size to derive a field from.
    if (d == 0)
        return;
    // Room in window pixels round the scene: a point's name stands above and
    // right of its mark, so the edge points keep their names on the map
    // instead of under the bars beside it. A window too small for that room
    // (or none) frames the scene alone.
    const CSize px = GetWindowSize();
    double left = AppScaleX(kFitSideRoom), right = AppScaleX(kFitLabelWidth);
    double top = AppScaleY(kFitLabelHeight), bottom = AppScaleY(kFitSideRoom);
    if (!GetWindow() || px.cx < 3 * (left + right) || px.cy < 3 * (top + bottom))
        left = right = top = bottom = 0;
    // With unscaled pixels a 400 by 300 window leaves 352 by 274 for the scene.
    const double innerW = px.cx - left - right, innerH = px.cy - top - bottom;
    // Ground units a pixel, so the scene fills the room left for it.
    const double perPixel = std::max(bw / innerW, bh / innerH);
    Vec v = Normalised(Sub(FromFloats(m_camera.position), FromFloats(m_camera.target)));
    if (Length(v) == 0)
        v = {0, 0, 1};
    Vec forward, screenRight, screenUp;
    ScreenAxes(m_camera, forward, screenRight, screenUp);
    // The window's middle lies this far right of and above the scene's.
    const double shiftRight = ((px.cx / 2.0) - (left + innerW / 2.0)) * perPixel;
    const double shiftUp = ((top + innerH / 2.0) - (px.cy / 2.0)) * perPixel;
    const Vec target{cx + shiftRight * screenRight.x + shiftUp * screenUp.x,
                     cy + shiftRight * screenRight.y + shiftUp * screenUp.y,
                     shiftRight * screenRight.z + shiftUp * screenUp.z};
    // The eye is set back along the old viewing direction by two and a half diagonals, which
    // leaves the scene's extent in front of it.
    m_camera.position[0] = static_cast<float>(target.x + 2.5 * d * v.x);
    m_camera.position[1] = static_cast<float>(target.y + 2.5 * d * v.y);
    m_camera.position[2] = static_cast<float>(target.z + 2.5 * d * v.z);
    m_camera.target[0] = static_cast<float>(target.x);
    m_camera.target[1] = static_cast<float>(target.y);
    m_camera.target[2] = static_cast<float>(target.z);
    m_camera.width = static_cast<float>(perPixel * px.cx);
    m_camera.height = static_cast<float>(perPixel * px.cy);
    StoreCamera();
    // Must follow StoreCamera, which clears the mark when target or size changed and takes this
    // same lock. The size goes in with the mark so that the next LoadCamera does not see a resize.
    std::lock_guard<std::mutex> lock(g_cameraFramesLock);
    CameraFrame& frame = CameraFrames()[this];
    frame.size = px;
    frame.fitted = GetWindow() != nullptr;
}

// Records the view mode, fits the scene, then moves the eye round the target at the distance
// FitScene chose. Target and size stay, so the field remains fitted. Type 1 records the mode and
// leaves the camera untouched; a type without a case below is fitted but keeps its direction.
void NDCView::SetStandardView(int type)
{
    m_viewMode = type;
    if (type == 1)
        return;
    FitScene();
    LoadCamera();
    const Vec t = FromFloats(m_camera.target);
    const double d = Length(Sub(FromFloats(m_camera.position), t));
    // Handedness swaps which side of the target the eye stands on for the views along an axis.
    const double side = m_handedness == 1 ? 1.0 : -1.0;
    Vec p{0, 0, 0};
    Vec up{0, 1, 0};
    switch (type) {
    case 2:
        p = {t.x, t.y, t.z + side * d};
        break;
    case 3:
        p = {t.x, t.y, t.z - side * d};
        break;
    case 4:
        p = {t.x, t.y - side * d, t.z};
        // Looking along y, the default up vector would be parallel to the viewing direction, so z
        // is up here.
        up = {0, 0, 1};
        break;
    case 5:
        p = {t.x, t.y + side * d, t.z};
        up = {0, 0, 1};
        break;
    case 6:
        p = {t.x + side * d, t.y, t.z};
        break;
    case 7:
        p = {t.x - side * d, t.y, t.z};
        break;
    case 8:
        // The three equal parts have a combined length of about 1, so the eye keeps its distance
        // d.
        p = {t.x + 0.5774 * d, t.y + 0.5774 * d, t.z + 0.5774 * d};
        break;
    default:
        return;  // the direction stays
    }
    m_camera.position[0] = static_cast<float>(p.x);
    m_camera.position[1] = static_cast<float>(p.y);
    m_camera.position[2] = static_cast<float>(p.z);
    m_camera.up[0] = static_cast<float>(up.x);
    m_camera.up[1] = static_cast<float>(up.y);
    m_camera.up[2] = static_cast<float>(up.z);
    StoreCamera();
}

// The key may name a single geometry or a whole segment; anything without an extent leaves the
// view as it is. A geometry found here must have at least one point, because the first one seeds
// the box.
void NDCView::ZoomToItem(nvgraphics::Key key)
{
    if (!m_model)
        return;
    nvgraphics::Point3 lo, hi;
    if (const nvgraphics::Geometry* g = m_model->FindGeometry(key)) {
        lo = hi = g->points.front();
        for (const nvgraphics::Point3& p : g->points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    } else if (!m_model->ComputeCircumcuboid(key, lo, hi)) {
        return;
    }
    LoadCamera();
    const Vec m{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    const Vec e{std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z)};
    // The box's diagonal serves as both width and height, so the item fits whichever way it is
    // turned: 30 by 40 gives a field of 50 with the eye 125 away. The next LoadCamera widens this
    // square to the window's shape.
    double l = Length(e);
    if (l == 0)
        l = 1.0;  // a single point: a field of one unit around it
    Vec v = Normalised(Sub(m, FromFloats(m_camera.position)));
    if (Length(v) == 0)
        v = {0, 0, -1};
    Vec p;
    // The direction to an item off the centre is slanted. Using just its z part puts the eye
    // straight above the item, so the plan stays a plan.
    if (m_viewMode == 2)
        p = {m.x, m.y, m.z + std::fabs(2.5 * l * v.z)};
    else
        p = {m.x - 2.5 * l * v.x, m.y - 2.5 * l * v.y, m.z - 2.5 * l * v.z};
    SetCamera(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(m.x),
              static_cast<float>(m.y), static_cast<float>(m.z), static_cast<float>(l), static_cast<float>(l));
    UpdateDisplay(0);
}

// Turns the plan and relabels the north arrow. The rotation is saved in any view mode, for
// RefreshNorthArrow. A null label means a refresh with the kept one, while an empty label removes
// it; without one, the text is a compass letter for quarter turns and degrees otherwise.
void NDCView::SetMapRotation(double rotation, const CString* label)
{
    m_mapRotation = rotation;
    // Only the plan view turns; the up vector of a view from the side must
    // stay vertical.
    if (m_viewMode == 2) {
        CKestrovaApp* app = App();
        const double angle = (rotation - (app ? app->GetCoordinatesOriented() : 0.0)) * kDegToRad;
        LoadCamera();
        // The up vector points along the bearing that belongs at the top of the screen: a rotation
        // of 90 with no coordinate orientation gives (1, 0), so +x points up.
        m_camera.up[0] = static_cast<float>(std::sin(angle));
        m_camera.up[1] = static_cast<float>(std::cos(angle));
        m_camera.up[2] = 0;
        StoreCamera();
    }
    CString text;
    // A given label is kept for later refreshes; an empty one takes the kept
    // one away, so that a label of a task that ended does not outlive it.
    if (label)
        m_northLabel = *label;
    if (label && !label->IsEmpty()) {
        text = *label;
    } else if (!m_northLabel.IsEmpty()) {
        text = m_northLabel;
    } else if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270) {
        static const wchar_t* const kQuarters[] = {L"N", L"E", L"S", L"W"};
        // A rotation of 180 gives index 2, which selects resource 28267 with "S" as the fallback.
        // Values outside the four quarters do not reach this branch, so the index stays within the
        // array.
        const int quarter = static_cast<int>(rotation / 90);
        // Without the application there is no resource library to ask.
        text = App() ? CString(CLoadStr(28265 + static_cast<UINT>(quarter), kQuarters[quarter]))
                     : CString(kQuarters[quarter]);
    } else {
        wchar_t degrees[32];
        std::swprintf(degrees, 32, L"%3.0f\u00b0", rotation);
        text = degrees;
    }
    DrawNorthArrow(rotation, &text);
}

void NDCView::RefreshNorthArrow() { SetMapRotation(m_mapRotation, nullptr); }

// The angle is unused; the text is what changes. The window size is remembered as the one this
// arrow was laid out for.
void NDCView::DrawNorthArrow(double, const CString* label)
{
    m_northText = label ? *label : CString(L"N");
    m_northArrowSize = GetWindowSize();
    NDCModel* model = NDCModel::Get();
    if (!m_model || !m_model->IsValidKey(m_hudKey) || !m_model->OpenSegmentByKey(m_hudKey))
        return;
    if (m_model->OpenSegment("northarrow") != nvgraphics::kNoKey) {
        DPFlushContents(".", "everything");
        m_model->SetVisibility("faces=on,markers=off,edges=off,lines=off,text=on");
        m_model->SetColourByIndex("geometry", 5);
        CKestrovaApp* app = App();
        const bool desktop = app && app->IsDesktop();
        const bool legacy = app && app->IsHD_UseLegacyBitmap();
        const int bitmap = desktop ? (legacy ? 3190 : 2869) : (legacy ? 3189 : 2868);
        const CSize window = GetWindowSize();
        nvgraphics::Point3 corner{0, 0, 0};
        if (m_model->OpenSegment("arrow") != nvgraphics::kNoKey) {
            int width = 0, height = 0;
            if (model) {
                model->InsertSymbolXYZ(0, 0, 0, bitmap, 0);
                model->GetSymbolSize(bitmap, width, height);
            }
            // One image width and height in from the top right corner,
            // whatever the window's size.
            m_model->ConvertCoordinates(m_hudKey, window.cx, window.cy, "local pixels",
                                        {static_cast<float>(width), static_cast<float>(height), 0}, "local window",
                                        corner);
            // The converted point lies one image in from the left, and negating x mirrors it to
            // the right. With a 40 pixel image in a 400 pixel window, corner.x is -0.8 and the
            // arrow goes to 0.8.
            m_model->TranslateObject(-corner.x, corner.y, -1000);
            m_model->CloseSegment();
        }
        // Plain "N" gets no text of its own; other labels are written beside the image.
        if (label && *label != L"N" && m_model->OpenSegment("text") != nvgraphics::kNoKey) {
            m_model->SetTextFont("name=sans serif,size=" + std::to_string(AppScaleY(10)) + "px");
            m_model->SetTextAlignment(">*");
            m_model->InsertText(0, 0, 0, label->ToUtf8());
            // Two image widths in from the right edge: with corner.x at -0.8 the text ends at 0.6,
            // clear of the arrow.
            m_model->TranslateObject(-(2 * corner.x + 1), corner.y, -1000);
            m_model->CloseSegment();
        }
        m_model->CloseSegment();
    }
    m_model->CloseSegment();
}

// Takes model coordinates, x before y, and stores them twice: m_target as given, and m_track as
// north, east, elevation with the model's origin added. Nothing is drawn here, but marking the
// target shown lets a later DrawTarget refresh pick it up. Speed and heading keep their earlier
// values.
void NDCView::SetTrackedTarget(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    NDCModel* model = NDCModel::Get();
    m_track[0] = y + (model ? model->GetOriginY() : 0.0);
    m_track[1] = x + (model ? model->GetOriginX() : 0.0);
    m_track[2] = z + (model ? model->GetOriginZ() : 0.0);
    m_target[0] = x;
    m_target[1] = y;
    m_target[2] = z;
    m_targetShown = 1;
}

void NDCView::DrawTarget(int refresh, const void*)
{
    DrawTarget(refresh, m_track[0], m_track[1], m_track[2], m_track[3], m_track[4]);
}

// With refresh equal to 1 the saved track is redrawn and the arguments are ignored; otherwise they
// are saved first. Returns true when the graphics were rebuilt. It changes the database but does
// not repaint, which is left to the caller.
bool NDCView::DrawTarget(int refresh, double north, double east, double elevation, double speed, double heading)
{
    if (refresh == 1 && !m_targetShown)
        return false;
    const bool wasShown = m_targetShown != 0;
    if (refresh != 1) {
        m_track[0] = north;
        m_track[1] = east;
        m_track[2] = elevation;
        m_track[3] = speed;
        m_track[4] = heading;
        m_targetShown = 1;
    } else {
        north = m_track[0];
        east = m_track[1];
        elevation = m_track[2];
        speed = m_track[3];
        heading = m_track[4];
    }
    float width = 0, height = 0;
    GetFieldAndTarget(&width, &height, nullptr);
    const double m = std::min(width, height);
    // A target that moved less than a hundredth of the field, slowly, is
    // not worth rebuilding.
    if (refresh != 1 && wasShown && std::fabs(north - m_lastDrawn[0]) < 0.01 * m &&
        std::fabs(east - m_lastDrawn[1]) < 0.01 * m && speed < 0.1 && m_lastDrawn[3] < 0.1)
        return false;
    m_lastDrawn[0] = north;
    m_lastDrawn[1] = east;
    m_lastDrawn[2] = elevation;
    m_lastDrawn[3] = speed;
    if (!m_model || !m_model->OpenSegmentByKey(m_targetKey))
        return false;
    const nvgraphics::Key arrow = m_model->OpenSegment("arrow");
    // The previous turn, size and place are removed so that the ones below start from the unit
    // arrow.
    m_model->UnSetModellingMatrix();
    m_model->CloseSegment();
    // Takes away the last marker and station line; the arrow is in its own segment and is reopened
    // by key further down.
    DPFlushContents(".", "geometry");
    m_model->SetMarkerSymbol(".");
    m_model->SetVisibility("edges=on,lines=on,markers=on");
    m_model->SetLinePattern("....");
    m_model->SetColourByIndex("edges", 5);
    CKestrovaApp* app = App();
    m_model->SetColourByIndex("lines", app ? app->GetMapForeground() : 0);
    NDCModel* model = NDCModel::Get();
    // The track is in job coordinates and the drawing is relative to the model's origin, so the
    // origin comes off again.
    m_target[0] = east - (model ? model->GetOriginX() : 0.0);
    m_target[1] = north - (model ? model->GetOriginY() : 0.0);
    m_target[2] = elevation - (model ? model->GetOriginZ() : 0.0);
    DPInsertMarker(".", m_target[0], m_target[1], m_target[2]);
    // A total station's target is tied to the station by a dotted line;
    // a receiver has no station.
    const UINT type = app ? app->GetInstType() : 0;
    const bool gnss = type == 4 || type == 16 || type == 32;
    const Pnt here(east, north, elevation);
    const Pnt* station = nullptr;
    if (!gnss && app && app->GetSetupManager()) {
        station = app->GetSetupManager()->GetOrientate()->GetStationPnt();
        // This value in either coordinate marks a station without a position, which then gets no
        // line and does not steer the arrow.
        if (station && (station->easting == -99999999.0 || station->northing == -99999999.0))
            station = nullptr;
    }
    if (station && model)
        model->InsertLine(here, *station, 1);
    if (m_model->OpenSegmentByKey(arrow)) {
        const G2* g2 = app ? app->GetG2() : nullptr;
        if (g2 && g2->IsConnected() && g2->m_bReverseTargetArrow)
            m_model->RotateObject(0, 0, 180.0);
        // Moving: filled and along the heading; standing: hollow, pointing
        // at the station.
        if (speed > 0.1) {
            m_model->SetVisibility("faces=on");
            // Negated because a heading runs clockwise from north, while a positive turn about z
            // runs the other way.
            m_model->RotateObject(0, 0, -heading);
        } else {
            m_model->SetVisibility("faces=off");
            if (station)
                m_model->RotateObject(0, 0, -azm(&here, station));
        }
        // One arrow unit is 15 pixels whatever the zoom.
        const double scale = height / std::max(1, static_cast<int>(GetWindowSize().cy)) * 15.0;
        m_model->ScaleObject(scale, scale, 0);
        m_model->TranslateObject(m_target[0], m_target[1], m_target[2]);
        m_model->CloseSegment();
    }
    m_model->CloseSegment();
    return true;
}

// Entry point for positions from the instrument; non-finite ones are ignored. A position that has
// not moved is noted without a redraw, unless no target is shown, the instrument type always
// draws, or a redraw was forced.
void NDCView::UpdateTrackedPosition(double north, double east, double elevation, double speed, double heading)
{
    if (!std::isfinite(north) || !std::isfinite(east) || !std::isfinite(elevation))
        return;
    const bool moved = std::fabs(north - m_lastTracked[0]) > kTrackThreshold ||
                       std::fabs(east - m_lastTracked[1]) > kTrackThreshold ||
                       std::fabs(elevation - m_lastTracked[2]) > kTrackThreshold;
    // A manual instrument, and a total station that cannot search for its
    // prism, report only positions worth showing: every one is drawn.
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    // Without an application the type is 0, so the part that dereferences app is not reached.
    const bool always = type == 3 || ((type == 2 || type == 256) && app->GetT2() && !app->GetT2()->HasSearch());
    if (m_targetShown && !always && !moved && !m_forceTrackedRedraw) {
        m_lastTracked[0] = north;
        m_lastTracked[1] = east;
        m_lastTracked[2] = elevation;
        return;
    }
    // The force flag holds for one redraw.
    m_forceTrackedRedraw = 0;
    // Staking learns where the rod is only from here: its distance to go,
    // cut or fill and tolerance follow each position drawn.
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (CStakeBar* bar = frame ? frame->GetStakeBar() : nullptr)
        bar->RefreshGuidance(north, east, elevation, speed, heading);
    DrawTarget(0, north, east, elevation, speed, heading);
    m_lastTracked[0] = north;
    m_lastTracked[1] = east;
    m_lastTracked[2] = elevation;
    UpdateDisplay(0);
}

// Hides the target and zeroes its track, and returns whether it was shown. With the shown flag
// down, the next tracked position is drawn even if it equals the last one. The screen is not
// repainted here.
int NDCView::ClearTargetArrow()
{
    const int was = m_targetShown;
    m_targetShown = 0;
    for (double& v : m_track)
        v = 0.0;
    if (m_model && m_model->OpenSegmentByKey(m_targetKey)) {
        if (m_model->OpenSegment("arrow") != nvgraphics::kNoKey) {
            m_model->UnSetModellingMatrix();
            m_model->CloseSegment();
        }
        DPFlushContents(".", "geometry");
        m_model->SetVisibility("geometry=off");
        m_model->CloseSegment();
    }
    return was;
}

// The target is cleared first, while its key is still the current one; the rebuild then replaces
// the segments and keys.
void NDCView::ResetTarget()
{
    ClearTargetArrow();
    BuildWorkareaSegments();
}

namespace {

// Distance in pixels from p to the segment a-b.
double PixelDistance(CPoint p, CPoint a, CPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    // Keeps the nearest point between the ends. For a = (0,0), b = (10,0) and p = (13,4), t is cut
    // from 1.3 to 1 and the distance is 5, measured to b. When a and b coincide, the result is the
    // distance to that point.
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
    return std::sqrt(x * x + y * y);
}

// Reads the object pointer stored as user data under index 0 of a segment, or null when there is
// none. Ownership does not pass to the caller.
void* OwnerOf(const nvgraphics::GraphicsDatabase& db, nvgraphics::Key key)
{
    const auto data = db.NetUserData(key, 0);
    return data ? reinterpret_cast<void*>(*data) : nullptr;
}

// Picking and window selection look only at the project's drawing: the
// heads-up display and the work area sit in the same scene but are nobody's
// objects. visit(key, geometry) for every geometry of the scene's segments.
template <class Visit>
void ForEachObjectGeometry(nvgraphics::GraphicsDatabase& model, nvgraphics::Key scene, nvgraphics::Key hud,
                           nvgraphics::Key workarea, Visit visit)
{
    // An explicit stack walks the tree in place of recursion. Skipping a key also skips everything
    // below it, because its children are not pushed.
    std::vector<nvgraphics::Key> pending{scene};
    while (!pending.empty()) {
        const nvgraphics::Key key = pending.back();
        pending.pop_back();
        if (key == hud || key == workarea)
            continue;
        for (const nvgraphics::Geometry& g : model.GeometryAt(key))
            visit(key, g);
        const auto children = model.Subsegments(key);
        pending.insert(pending.end(), children.begin(), children.end());
    }
}

}  // namespace

// Returns the owner of the nearest line or point within the aperture, or null. Points are joined
// in sequence to the one before, all measured in window pixels. On success the geometry's key is
// kept in m_lastPickedKey; a miss leaves the earlier key in place.
void* NDCView::PickObject(CPoint pixel, int aperture) const
{
    if (!m_model || m_sceneKey == nvgraphics::kNoKey || !m_model->IsValidKey(m_sceneKey))
        return nullptr;
    // An aperture of 3 accepts distances below 3.5. The limit then shrinks to the best hit, and on
    // a tie the first one met stays.
    double best = aperture + 0.5;
    void* found = nullptr;
    nvgraphics::Key foundKey = nvgraphics::kNoKey;
    ForEachObjectGeometry(*m_model, m_sceneKey, m_hudKey, m_workareaKey,
                          [&](nvgraphics::Key key, const nvgraphics::Geometry& g) {
        CPoint previous;
        bool have = false;
        for (const nvgraphics::Point3& q : g.points) {
            CPoint p;
            if (!ProjectToWindow(q, p)) {
                // A point that cannot be projected breaks the line, so no segment is measured
                // across the gap.
                have = false;
                continue;
            }
            const double d = have ? PixelDistance(pixel, previous, p) : PixelDistance(pixel, p, p);
            if (d < best) {
                // Geometry without an owner must not lower the limit, or it would hide an object
                // lying slightly further away.
                if (void* owner = OwnerOf(*m_model, key)) {
                    best = d;
                    found = owner;
                    foundKey = g.key;
                }
            }
            previous = p;
            have = true;
        }
    });
    if (found)
        m_lastPickedKey = foundKey;
    return found;
}

// Collects the owners that have at least one geometry wholly inside the rectangle, each owner once
// and in the order met. Lines that merely cross the rectangle do not count.
std::vector<void*> NDCView::ObjectsInRect(const CRect& rect) const
{
    std::vector<void*> out;
    if (!m_model || m_sceneKey == nvgraphics::kNoKey || !m_model->IsValidKey(m_sceneKey))
        return out;
    CRect r = rect;
    // A rectangle dragged up or to the left has its sides swapped, and the comparisons below need
    // left <= right and top <= bottom.
    r.NormalizeRect();
    ForEachObjectGeometry(*m_model, m_sceneKey, m_hudKey, m_workareaKey,
                          [&](nvgraphics::Key key, const nvgraphics::Geometry& g) {
        const bool inside = std::all_of(g.points.begin(), g.points.end(), [&](const nvgraphics::Point3& q) {
            CPoint p;
            // Points on the rectangle's edges count as inside; a point that cannot be projected
            // rules its geometry out.
            return ProjectToWindow(q, p) && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
        });
        if (!inside)
            return;
        void* owner = OwnerOf(*m_model, key);
        if (owner && std::find(out.begin(), out.end(), owner) == out.end())
            out.push_back(owner);
    });
    return out;
}
